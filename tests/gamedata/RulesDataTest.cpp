/*
 * Loads the project's rules data through the real loaders and checks that the tables are complete
 * and agree with each other. The parameterised fixture repeats the load in Russian and in English,
 * and its tests then read the filled tables without changing them. They look for coverage, such as
 * a unit for every kind, and for sensible relations, such as a swordsman costing less than a
 * knight. Two further tests load their own tables, one for text decoding and one for copying,
 * comparing and clearing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/CoatsAchievements.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "platform/System/CodePage.h"
#include "tests/gamedata/RulesTestSupport.h"

namespace {

// The project's own rules set, loaded as the game loads it.
class RulesDataTest : public ::testing::TestWithParam<uint8_t> {
 protected:
  // The language is chosen before the loaders run, because the names they store come from the
  // language variant.
  void SetUp() override {
    GameData_Init(data_, NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data") + "\\");
    ASSERT_TRUE(Language_Switch(data_, GetParam()));
    Load_Achievements(*rules_, data_);
    Load_Coats(*rules_, data_);
    Load_Bonuses(*rules_, data_, false);
    Load_Spells(*rules_, data_, false);
    Load_Items(*rules_, data_, false);
    Load_Units(*rules_, data_, false, false);
    // The second pass, with the last flag set, adds the named characters at negative indices. They
    // refer to ordinary unit types, so those are loaded first.
    Load_Units(*rules_, data_, false, true);
  }
  // The code page is a global setting that the Russian run changes, so it is put back for the
  // tests that follow.
  void TearDown() override { Platform_SetCodePage(CODEPAGE_WESTERN); }

  // Gives null when the index found is zero or negative, so a named character counts as not found
  // here.
  const TUnit* UnitByTag(const std::string& tag) const {
    const int32_t index = Unit_FindByTag(*rules_, tag);
    return index > 0 ? &rules_->UnitTypeTable[index] : nullptr;
  }

  // Built with the fixture, before SetUp runs, so it also counts the error lines written during
  // loading.
  TErrorLines errors_;
  TGameData data_;
  // The tables are held on the heap, which keeps their size off the stack.
  std::unique_ptr<TRulesTables> rules_ = std::make_unique<TRulesTables>();
};

TEST_P(RulesDataTest, LoadsWithoutAnErrorLine) {
  EXPECT_EQ(errors_.Count(), 0u) << errors_.Text();
  EXPECT_GE(rules_->UnitCount, 40);
  EXPECT_GE(rules_->ItemCount, 150);
  // 56 spells, then the eight schools' preset sections, which take spell numbers 57..64 as empty spells.
  EXPECT_EQ(rules_->SpellCount, 64);
  EXPECT_GE(rules_->AchievementList.size(), 10u);
  for (const TAchievement& achievement : rules_->AchievementList) {
    EXPECT_FALSE(achievement.Name.empty()) << achievement.UID;
    EXPECT_FALSE(achievement.Text.empty()) << achievement.UID;
  }
  // Every name comes from the language variant, so none is left empty.
  for (int32_t i = 1; i <= rules_->UnitCount; ++i) EXPECT_FALSE(rules_->UnitTypeNames[i].Name.empty());
  for (int32_t i = 1; i <= rules_->ItemCount; ++i) EXPECT_FALSE(rules_->ItemNames[i].Name.empty());
  for (int32_t i = 1; i <= rules_->SpellCount; ++i) {
    const TSpell& spell = rules_->SpellTable[i];
    // Both sides are truth values: spells 1 to 56 must have a description, and 57 to 64 must have
    // none. The next check applies the same split to the school.
    EXPECT_EQ(spell.Descript.empty(), i > 56) << i;
    EXPECT_EQ(spell.School == 0, i > 56) << i;
  }
  // The names files of both languages exist for the strategic AI.
  EXPECT_FALSE(Config_GetLangPath(data_, "Thornvale_Names.Ini", GetParam(), CONFIG_FALLBACK).empty());
}

TEST_P(RulesDataTest, UnitsCoverEveryKindPathAndAttack) {
  std::set<int> kinds, paths, attacks;
  int riders = 0, upgrades = 0;
  for (int32_t i = 1; i <= rules_->UnitCount; ++i) {
    const TUnit& unit = rules_->UnitTypeTable[i];
    // Sets keep distinct values, so comparing their sizes with the name tables shows whether every
    // listed kind and path is used by at least one unit.
    kinds.insert(unit.Kind);
    paths.insert(unit.LevelUp);
    attacks.insert(unit.AttackClass);
    // A rider is a mounted unit with weapon type 13 in either of its two weapon slots.
    if (unit.Horse && (unit.Weapon[0] == 13 || unit.Weapon[1] == 13)) ++riders;
    if (unit.NextUnit[0] != 0) ++upgrades;
  }
  EXPECT_EQ(kinds.size(), UnitKindNames.size());
  EXPECT_EQ(paths.size(), LevelUpNames.size());
  // The attack classes are compared as a whole set, so an additional class fails just as a missing
  // one does.
  EXPECT_EQ(attacks, (std::set<int>{4, 13, 16}));
  EXPECT_GE(riders, 3);
  EXPECT_GE(upgrades, 15);
  // The first six places belong to the heroes, so a unit inserted before them in the rules breaks
  // this.
  for (int32_t hero = 1; hero <= 6; ++hero)
    EXPECT_EQ(rules_->UnitTypeTable[hero].Kind, static_cast<uint8_t>(TUnitKind::Hero));
  ASSERT_NE(UnitByTag("Swordsman"), nullptr);
  ASSERT_NE(UnitByTag("Knight"), nullptr);
  // Units are compared with each other and not with fixed numbers, so values may be tuned as long
  // as the order holds.
  EXPECT_LT(UnitByTag("Swordsman")->Strength, UnitByTag("Knight")->Strength);
  EXPECT_LT(UnitByTag("Swordsman")->Cost, UnitByTag("Knight")->Cost);
  EXPECT_LT(UnitByTag("Militia")->BaseStats.AttackBlow, UnitByTag("Swordsman")->BaseStats.AttackBlow);
  // The named characters fill the negative half and keep their base types.
  EXPECT_GT(rules_->UnitTypeTable[-1].TypeIndex, 0);
  EXPECT_EQ(rules_->UnitTypeTable[-1].SortGroup, static_cast<uint8_t>(TSortGroup::NamedNPC));
}

TEST_P(RulesDataTest, ItemsCoverEveryKindTheRulesName) {
  std::set<int> types, shieldSubtypes;
  // The starting price is 1,073,741,824, high enough for the first real sword to replace it.
  int questItems = 0, uniques = 0, cheapestSword = 1 << 30;
  int64_t potionCosts = 0, potions = 0, swordCosts = 0, swords = 0;
  for (int32_t i = 1; i <= rules_->ItemCount; ++i) {
    const TItems& item = rules_->ItemTable[i];
    types.insert(item.MainType);
    if (item.MainType == static_cast<uint8_t>(TItemType::Shield)) shieldSubtypes.insert(item.SubType);
    if (item.MainType == static_cast<uint8_t>(TItemType::Item) && item.Cost == 0) ++questItems;
    if (item.Unique >= 2) ++uniques;
    // Only swords with Unique equal to 1 enter the price figures, so the special ones counted
    // above don't raise the average.
    if (item.MainType == static_cast<uint8_t>(TItemType::Sword) && item.Unique == 1) {
      cheapestSword = std::min(cheapestSword, item.Cost);
      swordCosts += item.Cost;
      ++swords;
    }
    if (item.MainType == static_cast<uint8_t>(TItemType::Potion)) {
      potionCosts += item.Cost;
      ++potions;
    }
  }
  EXPECT_EQ(types.size(), ItemTypeNames.size());
  EXPECT_TRUE(shieldSubtypes.count(1) && shieldSubtypes.count(2) && shieldSubtypes.count(3));
  EXPECT_GE(questItems, 3);
  EXPECT_GE(uniques, 5);
  EXPECT_GT(cheapestSword, 0);
  // The item's number itself is pinned: adding or removing an entry before 283 moves another item
  // into this place.
  EXPECT_EQ(rules_->ItemTable[283].MainType, static_cast<uint8_t>(TItemType::Head));
  // The first potion (the one that heals least) costs less than an ordinary sword.
  int32_t firstPotion = 0;
  // Counting down means that the last assignment is the potion with the lowest index. Zero remains
  // if there is none.
  for (int32_t i = rules_->ItemCount; i >= 1; --i)
    if (rules_->ItemTable[i].MainType == static_cast<uint8_t>(TItemType::Potion)) firstPotion = i;
  ASSERT_GT(firstPotion, 0);
  EXPECT_LT(rules_->ItemTable[firstPotion].Cost, cheapestSword);
  // The product is positive only when both counts are, which protects the two divisions below from
  // a zero divisor.
  ASSERT_GT(potions * swords, 0);
  // Averages are whole numbers, rounded down: 25 over two potions would count as 12.
  EXPECT_LT(potionCosts / potions, swordCosts / swords);
}

TEST_P(RulesDataTest, SpellsAndBonusesAreComplete) {
  std::set<int> effects, conditions;
  // The school number indexes this array directly, so it has to stay within 0 to 10. Place 0
  // gathers the spells without a school.
  int perSchool[11] = {};
  for (int32_t i = 1; i <= rules_->SpellCount; ++i) {
    const TSpell& spell = rules_->SpellTable[i];
    ++perSchool[spell.School];
    for (int n = 0; n < 3; ++n) {
      // Zero marks an unused place among the three, so it is left out of the set.
      if (spell.Effect[n]) effects.insert(spell.Effect[n]);
      if (spell.Condition[n]) conditions.insert(spell.Condition[n]);
    }
  }
  // One is subtracted for the name at index 0, which stands for no effect and is not collected
  // above. Conditions work the same way.
  EXPECT_EQ(effects.size(), SpellEffectNames.size() - 1);
  EXPECT_EQ(conditions.size(), SpellConditionNames.size() - 1);
  for (int school = 1; school <= 8; ++school) {
    EXPECT_GE(perSchool[school], 6) << school;
    EXPECT_GE(rules_->SchoolBattleSpells[static_cast<size_t>(school)].Count, 5) << school;
    EXPECT_FALSE(rules_->SpellPresetNames[static_cast<size_t>(school)][1].empty()) << school;
  }
  for (int32_t type = 1; type < BonusTypeCount; ++type) {
    // The index leads from a bonus type to its group and place, and the entry found there must
    // carry the same type. This catches an index that no longer fits the table.
    const TBonusPlace place = rules_->BonusTypeIndex[static_cast<size_t>(type)];
    // Group 0 means that the type was given no place. The test stops here, before such a place is
    // used to look up an entry.
    ASSERT_GE(place.Group, 1) << BonusTypeNames[static_cast<size_t>(type)];
    const TBonusTTX& entry = rules_->BonusTTXTable[place.Group][place.Place];
    EXPECT_EQ(entry.Type, type);
    EXPECT_FALSE(entry.Name.empty());
    EXPECT_FALSE(entry.Descript.empty());
  }
  EXPECT_EQ(rules_->WeaponBonusTable[static_cast<size_t>(TBonusType::bHeavyArmor)],
            static_cast<uint8_t>(TBonusType::bHeavyArmor));
}

// The whole suite runs once for each language, and the language code becomes part of the test
// name.
INSTANTIATE_TEST_SUITE_P(BothLanguages, RulesDataTest, ::testing::Values(langRus, langEng),
                         [](const ::testing::TestParamInfo<uint8_t>& info) {
                           return std::string(LanguageCodes[info.param]);
                         });

TEST(RulesDataTextTest, RussianNamesDecodeAndNarrowToCodePage1251) {
  TGameData data;
  GameData_Init(data, NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data") + "\\");
  ASSERT_TRUE(Language_Switch(data, langRus));
  auto rules = std::make_unique<TRulesTables>();
  Load_Units(*rules, data, false, false);
  const int32_t knight = Unit_FindByTag(*rules, "Knight");
  ASSERT_GT(knight, 0);
  EXPECT_EQ(rules->UnitTypeNames[knight].Name, u"Рыцарь");
  // The same six letters as one byte each in code page 1251, while the wide name above holds them
  // as UTF-16.
  EXPECT_EQ(rules->UnitTypeTable[knight].Name.Get(), "\xD0\xFB\xF6\xE0\xF0\xFC");
  // There is no fixture here to restore the code page, so the test does it itself.
  Platform_SetCodePage(CODEPAGE_WESTERN);
}

}  // namespace

namespace {

TEST(RulesTablesTest, CopyCompareAndClear) {
  TGameData data;
  GameData_Init(data, NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data") + "\\");
  auto rules = std::make_unique<TRulesTables>();
  Load_Bonuses(*rules, data, false);
  Load_Spells(*rules, data, false);
  Load_Items(*rules, data, false);
  Load_Units(*rules, data, false, false);
  auto copy = std::make_unique<TRulesTables>(*rules);
  EXPECT_TRUE(*copy == *rules);
  copy->UnitTypeTable[1].Reserved565[3] = 1;  // reserved bytes count too
  EXPECT_FALSE(*copy == *rules);
  *copy = *rules;
  // The assignment above made both sides equal again, so the longer name is now the single
  // difference. It shows that the comparison reaches the text of nested entries.
  copy->BonusTTXTable[1][1].Name += u"!";
  EXPECT_FALSE(*copy == *rules);
  // Loading again gives the same tables.
  *copy = *rules;
  // Loading into filled tables must replace their content. Units added after the existing ones
  // would make the copy differ.
  Load_Units(*copy, data, false, false);
  EXPECT_TRUE(*copy == *rules);
  copy->Clear();
  EXPECT_TRUE(*copy == *std::make_unique<TRulesTables>());
}

}  // namespace
