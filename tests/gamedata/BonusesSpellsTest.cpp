/*
 * Checks how the bonus and spell files turn into places, icons and derived flags in the rules
 * tables. Each test writes small Ini texts into its own program folder, runs a loader over them
 * and reads the tables back. Most also compare the gathered error lines, since a refused entry has
 * to leave a message as well as an empty place. The two icon tests load with graphics on and check
 * sprite paths and sizes instead. A file must be written before its load, and the tables keep
 * their content between loads within one test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gamedata/Global/BonusesSpells.h"
#include "tests/gamedata/RulesTestSupport.h"

namespace {

// Holds the folder, the rules tables and the error collector, all new for each test.
class BonusesSpellsTest : public ::testing::Test {
 protected:
  // The file is written first because the loader reads it from the folder. Without graphics the
  // window icons stay at -1.
  void LoadBonuses(const std::string& text, bool graphics = false) {
    folder_.Write("Config\\Bonuses.Ini", text);
    Load_Bonuses(*rules_, folder_.Data, graphics);
  }
  void LoadSpells(const std::string& text, bool graphics = false) {
    folder_.Write("Config\\Spells.Ini", text);
    Load_Spells(*rules_, folder_.Data, graphics);
  }
  const TSpell& Spell(int32_t n) const { return rules_->SpellTable[n]; }

  TProgramFolder folder_{"bonuses"};
  std::unique_ptr<TRulesTables> rules_ = std::make_unique<TRulesTables>();
  TErrorLines errors_;
};

TEST_F(BonusesSpellsTest, BonusesTakePlacesInTheirGroups) {
  // The section name joins a language entry to its bonus: [2] replaces the name Base with Iron
  // skin, and its empty Descript is taken from the fallback language.
  folder_.Write("Config\\Eng\\Bonuses.Eng", "[2]\r\nName=Iron skin\r\nDescript=\r\n");
  folder_.Write("Config\\Rus\\Bonuses.Rus", "[2]\r\nName=Железо\r\nDescript=Кожа как железо.\r\n");
  folder_.Data.TextLanguage = langEng;
  folder_.Data.FallbackLanguage = langRus;
  // A section takes the next free place in its group: 1 and 2 become places 1 and 2 of group 3, 3
  // becomes place 1 of group 7, and 5 place 1 of group 9.
  LoadBonuses(
      "[1]\r\nGroup=3\r\nMode=Regeneration\r\nName=Regeneration\r\nValue=5\r\nActive=No\r\n"
      "[2]\r\nGroup=3\r\nMode=StrongArmor\r\nName=Base\r\nValue=2\r\nPrevious=1\r\n"
      "[3]\r\nGroup=7\r\nMode=Regeneration\r\nValue=9\r\n"
      "[4]\r\nGroup=7\r\nMode=No\r\n"
      "[5]\r\nGroup=9\r\nMode=bLance\r\nActive=Yes\r\nFileName=Lance\r\n");
  EXPECT_EQ(rules_->BonusGroupCounts[3], 2);
  EXPECT_EQ(rules_->BonusGroupCounts[7], 1);  // the "No" section takes no place
  const TBonusTTX& armour = rules_->BonusTTXTable[3][2];
  EXPECT_EQ(armour.Type, static_cast<uint8_t>(TBonusType::StrongArmor));
  EXPECT_EQ(armour.Name, u"Iron skin");
  EXPECT_EQ(armour.Descript, u"Кожа как железо.");  // empty in Eng, filled from Rus
  EXPECT_EQ(armour.Previous, 1);
  EXPECT_EQ(armour.WindowIcon, -1);
  const auto regeneration = static_cast<size_t>(TBonusType::Regeneration);
  EXPECT_EQ(rules_->BonusTypeIndex[regeneration], (TBonusPlace{7, 1}));  // the later one
  // Regeneration stands in sections 1 and 3, and the value, like the index, follows the last one
  // read, so 9 replaces 5.
  EXPECT_EQ(rules_->BonusValueByType[regeneration], 9);
  // A weapon type maps to itself once a bonus of that type has been loaded; bBow has none here and
  // stays 0.
  EXPECT_EQ(rules_->WeaponBonusTable[static_cast<size_t>(TBonusType::bLance)],
            static_cast<uint8_t>(TBonusType::bLance));
  EXPECT_EQ(rules_->WeaponBonusTable[static_cast<size_t>(TBonusType::bBow)], 0);
  EXPECT_TRUE(rules_->BonusTTXTable[9][1].Active);
  EXPECT_EQ(errors_.Count(), 0u) << errors_.Text();
}

TEST_F(BonusesSpellsTest, BonusIconsByActivity) {
  // Sprites made during the load are listed with their path and size, which is what the checks
  // read.
  TScopedGraphics scoped;
  folder_.Write("Interface\\Windows\\Common\\Icons\\Ability_Lance.TGA");
  folder_.Write("Interface\\Windows\\Common\\Icons\\Aura.TGA");
  // The sections take different ways to the window icon: the Ability_ file, a clone of the simple
  // icon where no such file exists, a file without the prefix for an inactive bonus, and no icon
  // for None or for a section with no FileName.
  LoadBonuses(
      "[1]\r\nGroup=1\r\nMode=bLance\r\nActive=Yes\r\nFileName=Lance\r\n"
      "[2]\r\nGroup=1\r\nMode=bBow\r\nActive=Yes\r\nFileName=Bow.dds\r\n"
      "[3]\r\nGroup=1\r\nMode=tLeader\r\nFileName=Aura\r\n"
      "[4]\r\nGroup=1\r\nMode=tRage\r\nFileName=None\r\n"
      "[5]\r\nGroup=1\r\nMode=eRage\r\nActive=Yes\r\n",
      true);
  const auto& table = rules_->BonusTTXTable[1];
  const auto& sprites = scoped.Graphics.Sprites;
  const std::string abilities = folder_.Engine("Interface\\Common\\Icons\\Abilities\\");
  EXPECT_EQ(sprites[static_cast<size_t>(table[1].IconSimple)].Path, abilities + "Lance_Simple.DDS");
  EXPECT_EQ(sprites[static_cast<size_t>(table[1].IconPutted)].Path, abilities + "Lance_Putted.DDS");
  EXPECT_EQ(sprites[static_cast<size_t>(table[1].WindowIcon)].Path,
            folder_.Engine("Interface\\Windows\\Common\\Icons\\Ability_Lance.TGA"));
  const auto& clone = sprites[static_cast<size_t>(table[2].WindowIcon)];
  EXPECT_EQ(clone.Path, "clone of " + std::to_string(table[2].IconSimple));
  EXPECT_EQ(clone.Width, 32);
  EXPECT_EQ(sprites[static_cast<size_t>(table[3].WindowIcon)].Path,
            folder_.Engine("Interface\\Windows\\Common\\Icons\\Aura.TGA"));
  EXPECT_EQ(table[4].WindowIcon, -1);
  EXPECT_EQ(table[5].IconSimple, 0);
  EXPECT_EQ(table[5].WindowIcon, -1);
}

TEST_F(BonusesSpellsTest, HostileBonusFilesAreRefusedWithOneLineEach) {
  std::string text =
      "[a]\r\nGroup=0\r\nMode=Evasive\r\n[b]\r\nGroup=22\r\nMode=Evasive\r\n"
      "[c]\r\nGroup=4\r\nMode=Flying\r\n";
  // One more than a group can hold. Repeating a type is no error; only the 204th section is
  // refused.
  for (int i = 1; i <= 204; ++i) text += "[g" + std::to_string(i) + "]\r\nGroup=5\r\nMode=Ambush\r\n";
  LoadBonuses(text);
  EXPECT_EQ(rules_->BonusGroupCounts[5], 203);
  // A section with an unknown Mode takes no place in its group.
  EXPECT_EQ(rules_->BonusGroupCounts[4], 0);
  const auto lines = errors_.Lines();
  ASSERT_EQ(lines.size(), 4u) << errors_.Text();
  EXPECT_EQ(lines[0], "Load_Bonuses(Bonuses.Ini [a]) -> GROUP 0 OUTSIDE 1..21!");
  EXPECT_EQ(lines[1], "Load_Bonuses(Bonuses.Ini [b]) -> GROUP 22 OUTSIDE 1..21!");
  EXPECT_EQ(lines[2], "Load_Bonuses(Bonuses.Ini [c]) -> UNKNOWN BONUS Flying OF KEY Mode!");
  EXPECT_EQ(lines[3], "Load_Bonuses(Bonuses.Ini [g204]) -> MORE THAN 203 BONUSES IN GROUP 5!");
}

TEST_F(BonusesSpellsTest, SpellsReadEffectsConditionsAndDerivedFlags) {
  folder_.Write("Effects\\Fire_Burst.aes");
  folder_.Write("Effects\\Holy.AES");
  LoadSpells(
      "[1]\r\nName=Bless\r\nDescript=Blesses.\r\nMode=Healing\r\nGlobal=BattleSpell\r\n"
      "File=Bless\r\nImage=3\r\nPrevious=0\r\nCostGold=100\r\nCostMana=4\r\nLevel=1\r\nTime=3\r\n"
      "MassEffect=No\r\nBlessSpell=Yes\r\nTested=Yes\r\nBonusOk=Yes\r\n"
      "Effect1=eAttack,2,1,10\r\nEffect2=eBogus,5,5,5\r\nCondition=cAll,cLive,cNearby\r\n"
      "CostManaDecrease=1\r\nResultMultiply=2\r\nSpellPower=1,2,3,4\r\nSpellStrength=5,6,7,8\r\n"
      "VideoEffect=Holy\r\n"
      "[2]\r\nName=Drain will\r\nMode=Witchcraft\r\nGlobal=BattleSpell\r\nPrevious=0,1,Bless\r\n"
      "Effect1=eDamage,10\r\nEffect2=eWill,0,-2,0,eWillLost\r\nEffect3=eSummonGhost\r\n"
      "Condition=cEnemyShoot\r\nCurseSpell=Y\r\n"
      "[Witchcraft]\r\nPreset1=Curses,2,3\r\nPreset5=Last,1,2,3,4,5,6,7,8,9\r\n"
      "[3]\r\nName=Ward\r\nMode=Witchcraft\r\nGlobal=RitualSpell\r\nCondition=cAlly\r\n");
  // The school's preset section is spell 3, an empty one; the section after it is spell 4.
  ASSERT_EQ(rules_->SpellCount, 4);
  EXPECT_EQ(rules_->SpellCountLoaded, 4);
  const TSpell& school = Spell(3);
  EXPECT_EQ(school.Name, u"");
  EXPECT_EQ(school.School, 0);
  EXPECT_EQ(school.Kind, 0);
  EXPECT_EQ(school.Effect[0], 0);
  EXPECT_EQ(school.TargetSide, 31);
  EXPECT_EQ(Spell(4).Name, u"Ward");
  const TSpell& bless = Spell(1);
  EXPECT_EQ(bless.Name, u"Bless");
  EXPECT_EQ(bless.Descript, u"Blesses.");
  EXPECT_EQ(bless.School, 3);
  EXPECT_EQ(bless.Kind, 9);
  EXPECT_TRUE(bless.Tested);
  EXPECT_TRUE(bless.BonusOk);
  EXPECT_TRUE(bless.BlessSpell);
  EXPECT_EQ(bless.Effect[0], static_cast<uint8_t>(TSpellEffect::eAttack));
  // Effect1=eAttack,2,1,10 splits into value, addition and percent. The arrays start at 0, so
  // Effect1 is index 0 and the refused eBogus leaves index 1 empty.
  EXPECT_EQ(bless.EffectValue[0], 2);
  EXPECT_EQ(bless.EffectAdd[0], 1);
  EXPECT_EQ(bless.EffectPercent[0], 10);
  EXPECT_EQ(bless.Effect[1], 0);  // unknown effect: no values
  EXPECT_EQ(bless.EffectValue[1], 0);
  EXPECT_EQ(bless.Condition[0], static_cast<uint8_t>(TSpellCondition::cAll));
  // The side comes from the condition: cAll gives 31, cEnemyShoot 17 and cAlly 19. The empty spell
  // 3 has 31 too, so that is also the value with no condition. cNearby sets a flag of its own.
  EXPECT_EQ(bless.TargetSide, 31);
  EXPECT_EQ(bless.NeedsNearby, 1);
  EXPECT_EQ(bless.SpellPower[3], 4);
  EXPECT_EQ(bless.SpellStrength[0], 5);
  EXPECT_EQ(bless.CostManaDecrease, 1);
  EXPECT_EQ(bless.ResultMultiply, 2);
  EXPECT_EQ(bless.VideoEffect, "holy");
  EXPECT_EQ(bless.Icon, -1);
  const TSpell& drain = Spell(2);
  EXPECT_EQ(drain.Previous, 1);  // the whole value "0,1,Bless", every digit kept
  EXPECT_EQ(drain.TargetSide, 17);
  EXPECT_EQ(drain.WillLoss, 1);
  EXPECT_EQ(drain.WillLossEffect, 2);
  EXPECT_EQ(drain.EffectAdd[1], -2);
  EXPECT_EQ(drain.Summons, 1);
  EXPECT_EQ(drain.NeedsNearby, 0);
  EXPECT_TRUE(drain.CurseSpell);
  EXPECT_EQ(Spell(4).TargetSide, 19);
  EXPECT_EQ(rules_->SchoolBattleSpells[4].Count, 1);  // the ritual spell is not listed
  EXPECT_EQ(rules_->SchoolBattleSpells[4].Spells[0], 2);
  EXPECT_EQ(rules_->SchoolBattleSpells[3].Spells[0], 1);
  // Presets are filed under the school named by their section, with preset and value numbers from
  // 1: Curses,2,3 puts 3 at value 2, and value 3 stays 0.
  EXPECT_EQ(rules_->SpellPresetNames[4][1], u"Curses");
  EXPECT_EQ(rules_->SpellPresetValues[4][1][2], 3);
  EXPECT_EQ(rules_->SpellPresetValues[4][1][3], 0);
  EXPECT_EQ(rules_->SpellPresetValues[4][5][9], 9);
  EXPECT_EQ(rules_->SpellPresetNames[1][1], u"");
  // File names come out in lower case and without their extension, which matches the lower-case
  // VideoEffect of Bless.
  EXPECT_EQ(rules_->EffectFiles, (TStringArray{"fire_burst", "holy"}));
  const auto lines = errors_.Lines();
  ASSERT_EQ(lines.size(), 1u) << errors_.Text();
  EXPECT_EQ(lines[0], "Load_Spells(Spells.Ini [1]) -> UNKNOWN NAME eBogus OF KEY Effect2!");
}

TEST_F(BonusesSpellsTest, SpellIconsAndTheUnknownPicture) {
  TScopedGraphics scoped;
  folder_.Write("Interface\\Common\\Icons\\Spells\\Bless.DDS");
  folder_.Write("Interface\\Windows\\Common\\Icons\\Spell_Bless.tga");
  // Spell 1 finds its files. Spell 2 finds none and falls back to the unknown picture, with a
  // putted icon of 0 and a window icon 27 wide.
  LoadSpells("[1]\r\nFile=Bless\r\n[2]\r\nFile=Gone\r\n", true);
  const auto& sprites = scoped.Graphics.Sprites;
  const std::string spells = folder_.Engine("Interface\\Common\\Icons\\Spells\\");
  EXPECT_EQ(sprites[static_cast<size_t>(Spell(1).IconPutted)].Path, spells + "Bless_putted.DDS");
  EXPECT_EQ(sprites[static_cast<size_t>(Spell(1).WindowIcon)].Path,
            folder_.Engine("Interface\\Windows\\Common\\Icons\\Spell_Bless.tga"));
  EXPECT_EQ(sprites[static_cast<size_t>(Spell(2).Icon)].Path, folder_.Engine("Interface\\Unknown.tga"));
  EXPECT_EQ(Spell(2).IconPutted, 0);
  EXPECT_EQ(sprites[static_cast<size_t>(Spell(2).WindowIcon)].Width, 27);
}

TEST_F(BonusesSpellsTest, HostileSpellFilesAreCut) {
  std::string text;
  for (int i = 1; i <= 110; ++i)
    text += "[" + std::to_string(i) + "]\r\nMode=Alchemy\r\nGlobal=BattleSpell\r\n";
  LoadSpells(text);
  EXPECT_EQ(rules_->SpellCount, 100);
  EXPECT_EQ(rules_->SchoolBattleSpells[1].Count, 20);
  const auto lines = errors_.Lines();
  // Sections 1 to 20 fill the school's list. Sections 21 to 100 still load but give one line each,
  // 80 in all. Section 101 adds the last line and 102 to 110 add none, hence 81.
  ASSERT_EQ(lines.size(), 81u);
  EXPECT_EQ(lines[0], "Load_Spells(Spells.Ini [21]) -> MORE THAN 20 BATTLE SPELLS OF SCHOOL Alchemy!");
  EXPECT_EQ(lines[80], "Load_Spells(Spells.Ini [101]) -> MORE THAN 100 SPELLS!");
}

TEST_F(BonusesSpellsTest, MissingFilesChangeNothing) {
  LoadSpells("[1]\r\nName=Bless\r\n");
  LoadBonuses("[1]\r\nGroup=1\r\nMode=Evasive\r\n");
  std::filesystem::remove(folder_.Native("Config\\Spells.Ini"));
  std::filesystem::remove(folder_.Native("Config\\Bonuses.Ini"));
  Load_Spells(*rules_, folder_.Data, false);
  Load_Bonuses(*rules_, folder_.Data, false);
  // The second load finds no file and must leave the tables as the first load made them, rather
  // than set the counts to 0.
  EXPECT_EQ(rules_->SpellCount, 1);
  EXPECT_EQ(rules_->BonusGroupCounts[1], 1);
}

}  // namespace
