/*
 * Checks that the unit record keeps its fixed byte layout and that the number of each rules name
 * stays put. The layout tests fill a record through its fields and read the raw bytes, or copy a
 * whole roster image in and out. The others cover the length-prefixed string, the bonus bit set
 * and a table of name lookups. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gamedata/Global/RulesNames.h"
#include "gamedata/Global/UnitRecord.h"

namespace {

TEST(UnitRecordTest, FieldsLandOnTheirBytes) {
  // Offsets are pinned at compile time; this checks the values go where a saved game has them.
  TUnit unit{};
  // Four different bytes show the byte order: the lowest, 0x04, must come first at offset 4 and
  // 0x01 last at offset 7.
  unit.TypeIndex = 0x01020304;
  // A short string is a length byte followed by its characters, so 8 lands at offset 16 and the
  // text starts at 17.
  unit.Name.Set("Spearman");
  unit.BaseStats.Hits = 30;
  unit.GrowthWhole.Hits = 2;
  unit.GrowthTenths.Hits = 5;
  unit.AttackClass = 13;
  unit.Equipment[12] = 77;  // slot 13, the horse
  unit.Material.Scale = 100;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&unit);
  EXPECT_EQ(bytes[4], 0x04);
  EXPECT_EQ(bytes[7], 0x01);
  EXPECT_EQ(bytes[16], 8);
  EXPECT_EQ(std::memcmp(bytes + 17, "Spearman", 8), 0);
  EXPECT_EQ(bytes[372], 30);
  EXPECT_EQ(bytes[404], 2);
  EXPECT_EQ(bytes[420], 5);
  EXPECT_EQ(bytes[632], 13);
  EXPECT_EQ(bytes[808], 77);
  EXPECT_EQ(bytes[1560 + 52], 100);
}

TEST(UnitRecordTest, RosterRoundTripKeepsEveryByte) {
  // Reserved bytes and characters past a short string's length travel unchanged.
  std::vector<uint8_t> image(sizeof(TArmyUnits));
  // 131 is odd, so 256 neighbouring bytes all get different values and a shifted or cleared byte
  // shows up in the comparison.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 131 + 7);
  TArmyUnits roster;
  std::memcpy(&roster, image.data(), image.size());
  // Place counts from 1: the first record is the one at the start of the image. Set may touch only
  // the length byte and the three characters, because the rest of the field still has to hold the
  // pattern.
  roster.Place(1).Name.Set("Ann");
  // Writing a name back over itself must change nothing. The std::string copy keeps the source
  // apart from the field being written.
  roster.Place(1).Name.Set(std::string(roster.Place(1).Name.Get()));
  std::vector<uint8_t> back(sizeof(TArmyUnits));
  std::memcpy(back.data(), &roster, back.size());
  // The same edit is made by hand in the expected image: length 3 at offset 16, then the letters.
  image[16] = 3;
  std::memcpy(image.data() + 17, "Ann", 3);
  EXPECT_EQ(back, image);
  EXPECT_EQ(back.size(), 25680u);
}

TEST(UnitRecordTest, ShortStringCutsToItsWidth) {
  TShortString<20> s{};
  s.Set("A name far longer than twenty characters");
  EXPECT_EQ(s.Length, 20);
  EXPECT_EQ(s.Get(), "A name far longer th");
  s.Length = 250;  // a hostile length byte never reads past the field
  EXPECT_EQ(s.Get().size(), 20u);
}

// Bonus n is bit n % 8 of byte n / 8: 173 is bit 5 of byte 21 and 203 is bit 3 of byte 25.
// Comparing the whole byte also shows that no neighbouring bit was set.
TEST(UnitRecordTest, BonusSetBitsFollowTheBonusNumbers) {
  TUnit unit{};
  BonusSet_Include(unit.BonusSet, static_cast<int>(TBonusType::tCohesion));
  BonusSet_Include(unit.BonusSet, static_cast<int>(TBonusType::pMagicRecoil));
  EXPECT_EQ(unit.BonusSet[173 / 8], 1 << (173 % 8));
  EXPECT_EQ(unit.BonusSet[203 / 8], 1 << (203 % 8));
  EXPECT_TRUE(BonusSet_Has(unit.BonusSet, 203));
  EXPECT_FALSE(BonusSet_Has(unit.BonusSet, 204));
  BonusSet_Exclude(unit.BonusSet, 173);
  EXPECT_FALSE(BonusSet_Has(unit.BonusSet, 173));
}

// Names are looked up by exact spelling, odd ones such as "Chruchman" and "Hiler" included, so
// correcting one in the tables would break the lookup. For bonuses, "NoBonus", "No" and empty text
// all give 0.
TEST(RulesNamesTest, NumbersAndSpellingsAreFixed) {
  struct Case {
    int32_t found;
    int32_t expected;
  };
  const Case cases[] = {
      {Names_Find(UnitKindNames, "Chruchman"), 10},
      {Names_Find(UnitKindNames, "Hiler"), 11},
      {Names_Find(UnitKindNames, "Garrison"), 20},
      {Names_Find(UnitKindNames, "Merchant"), 22},
      {Names_Find(LevelUpNames, "MagicHealing"), 4},
      {Names_Find(LevelUpNames, "MagicGhost"), 9},
      {Names_Find(GarrisonRoleNames, "guMerchant"), 6},
      {Names_Find(ArmorNames, "HeavyArmor"), 5},
      {Names_Find(ShieldNames, "Pavise"), 3},
      {Names_Find(AlignmentNames, "MaxEvil"), 4},
      {Names_Find(SexNames, "None"), 2},
      {Names_Find(WeaponKindNames, "Book"), 22},
      {Names_Find(WeaponKindNames, "AllAxe"), 30},
      {Names_Find(SortGroupNames, "Bowmens"), 3},
      {Names_Find(SortGroupNames, "Bosses"), 13},
      {Names_Find(ItemTypeNames, "Shield"), 23},
      {Names_Find(ItemTypeNames, "Potion"), 29},
      {Names_Find(ItemTypeNames, "Horse"), 32},
      {Names_Find(ItemTypeNames, "NPC"), 36},
      {Names_Find(SpellSchoolNames, "RitualSpell"), 10},
      {Names_Find(SpellEffectNames, "eImmediatelyAttack"), 25},
      {Names_Find(SpellConditionNames, "cNearby"), 21},
      {Names_Find(SpellConditionNames, "cNoWill"), 22},
      {Names_Find(BuildingKindNames, "None"), 20},
      {Names_Find(ArmyBehaviourNames, "Undeads"), 14},
      {Names_Find(ArenaKindNames, "Forest"), 15},
      {Names_Find(BuildingCategoryNames, "Bridge"), 31},
      {Names_Find(ItemTypeNames, "sword"), 0},  // case matters
      {static_cast<int32_t>(BonusType_FromName("bSword")), 114},
      {static_cast<int32_t>(BonusType_FromName("bHand")), 139},
      {static_cast<int32_t>(BonusType_FromName("bBook")), 157},
      {static_cast<int32_t>(BonusType_FromName("bHeavyArmor")), 166},
      {static_cast<int32_t>(BonusType_FromName("bInvincible")), 168},
      {static_cast<int32_t>(BonusType_FromName("pMagicRecoil")), 203},
      {static_cast<int32_t>(BonusType_FromName("NoBonus")), 0},
      {static_cast<int32_t>(BonusType_FromName("No")), 0},
      {static_cast<int32_t>(BonusType_FromName("")), 0},
  };
  // The cases carry no label, so the position in the table is printed to find a failing one.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].found, cases[i].expected) << "case " << i;
  // Bonus numbers are also bit positions in the set, so an enumerator inserted before this one
  // would shift the meaning of stored bits.
  EXPECT_EQ(static_cast<int>(TBonusType::eWillLost), 38);
}

}  // namespace
