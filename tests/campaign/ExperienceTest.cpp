#include <gtest/gtest.h>

#include "campaign/Experience.h"
#include "engine/Tv6_System/Random.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

using B = TBonusType;

class ExperienceTest : public ::testing::Test, protected TUnitCampaignFixture {
 protected:
  void SetUp() override {
    Game.MakeArmies(1, 0);
    Plain = AddType();
  }
  TUnit& Unit(int32_t place = 1) { return Game.State.ArmyUnitsTable[1].Place(place); }
  void LevelUp(int32_t choice, int32_t place = 1) {
    std::vector<int32_t> removed;
    Unit_LevelUp(Context, 1, place, choice, removed);
    EXPECT_TRUE(removed.empty());
  }
  int32_t Plain = 0;
};

TEST_F(ExperienceTest, ThresholdsOfTheLevelCurve) {
  TUnit unit{};
  unit.StartExpirience = 100;
  unit.LevelMultipler = 150;
  const int32_t expected[] = {100, 150, 225, 340};
  for (int32_t level = 0; level < 4; ++level) EXPECT_EQ(Unit_LevelThreshold(unit, level), expected[level]);
  unit.StartExpirience = 0;
  EXPECT_EQ(Unit_LevelThreshold(unit, 3), 1);
  unit.StartExpirience = 100;
  unit.LevelMultipler = 10000;
  EXPECT_GT(Unit_LevelThreshold(unit, 50), 0);  // saturates instead of overflowing
}

TEST_F(ExperienceTest, AUnitThatCannotChooseRisesSeveralLevelsAtOnce) {
  TUnit& unit = Enlist(1, Plain);
  unit.Experience = 100 + 150 + 225 + 25;
  LevelUp(-1);
  EXPECT_EQ(unit.ExperienceLevel, 3);
  EXPECT_EQ(unit.Experience, 25);
  EXPECT_EQ(unit.NextLevelExperience, 340);
  EXPECT_EQ(unit.PendingUpgrades, 0);
  EXPECT_EQ(unit.NewLevelUnseen, 1);
}

TEST_F(ExperienceTest, AZeroThresholdNeverHoldsTheLoop) {
  const int32_t cheap = AddType();
  Type(cheap).StartExpirience = 0;
  TUnit& unit = Enlist(1, cheap);
  EXPECT_EQ(unit.NextLevelExperience, 1);
  unit.Experience = 1000000;
  LevelUp(-1);
  EXPECT_EQ(unit.ExperienceLevel, LevelUp_MaxLevelsPerCall);
  EXPECT_EQ(unit.Experience, 1000000 - LevelUp_MaxLevelsPerCall);

  const int32_t shrinking = AddType();
  Type(shrinking).StartExpirience = 10;
  Type(shrinking).LevelMultipler = 10;  // the threshold rounds to 0 from level 2 on
  TUnit& other = Enlist(1, shrinking);
  other.Experience = 50;
  LevelUp(-1, 2);
  EXPECT_GE(other.ExperienceLevel, 2);
  EXPECT_GE(other.NextLevelExperience, 1);
  EXPECT_GE(other.Experience, 0);
}

TEST_F(ExperienceTest, ASpendingCallRaisesAPlainUnitByOneLevel) {
  TUnit& unit = Enlist(1, Plain);
  unit.Experience = 130;
  LevelUp(0);
  EXPECT_EQ(unit.ExperienceLevel, 1);
  EXPECT_EQ(unit.Experience, 30);
  LevelUp(0);  // not enough experience, nothing waiting
  EXPECT_EQ(unit.ExperienceLevel, 1);
}

TEST_F(ExperienceTest, UpgradesWaitForAChoiceAndReplaceTheType) {
  const int32_t veteran = AddType(20, 8);
  Type(Plain).NextUnit[0] = veteran;
  TUnit& unit = Enlist(1, Plain);
  unit.Experience = 260;
  LevelUp(-1);
  EXPECT_EQ(unit.ExperienceLevel, 2);
  EXPECT_EQ(unit.PendingUpgrades, 2);
  LevelUp(0);  // a random upgrade: the only one
  EXPECT_EQ(unit.TypeIndex, veteran);
  EXPECT_EQ(unit.ExperienceLevel, 0);
  EXPECT_EQ(unit.CurrentStats.Hits, 20);
  EXPECT_EQ(unit.PendingUpgrades, 1);
  EXPECT_EQ(unit.NewLevelUnseen, 1);
  LevelUp(-5);  // below 1: a plain level
  EXPECT_EQ(unit.ExperienceLevel, 1);
  EXPECT_EQ(unit.PendingUpgrades, 0);
  EXPECT_EQ(unit.NewLevelUnseen, 0);
}

// A magic unit's level-up learns from the school it has before its recomputation (the old type's
// on an upgrade), as many spells as the new type's level allows, one draw each. The recomputation
// that follows rebuilds the book from the new type, so the draws are what shows.
TEST_F(ExperienceTest, AnUpgradedMageLearnsFromItsOldSchoolOneDrawPerSpell) {
  const int32_t root = AddSpell(2, -1);
  const int32_t child = AddSpell(2, root);
  AddSpell(2, child);
  AddSpell(2, root);
  const int32_t mage = AddType(10, 0);
  Type(mage).BaseStats.MagicPower = 6;
  Type(mage).MagicSchool = 2;
  Type(mage).Level = 3;  // root and one spell
  const int32_t adept = AddType(10, 0);
  Type(adept).BaseStats.MagicPower = 8;
  Type(adept).Level = 5;  // room for four; no school of its own, so its book stays empty
  Type(mage).NextUnit[0] = adept;
  TUnit& unit = Enlist(1, mage);
  ASSERT_EQ(unit.AttackClass, AttackMagic);
  ASSERT_EQ(unit.SpellBook[0].Spell, root);
  ASSERT_NE(unit.SpellBook[1].Spell, 0);
  unit.Experience = unit.NextLevelExperience;
  RandomSeed = 12345;
  uint32_t expected = RandomSeed;
  for (int draw = 0; draw < 2; ++draw) expected = expected * 214013u + 2531011u;  // two spells learnt
  LevelUp(adept);
  EXPECT_EQ(unit.TypeIndex, adept);
  EXPECT_EQ(RandomSeed, expected);
}

TEST_F(ExperienceTest, AHeroLearnsOneRandomSkillPerWaitingLevel) {
  const int32_t hero = 2;  // hero types are 1..6; group 2 + 13 is its own
  Rules->BonusGroupCounts[15] = 2;
  Rules->BonusTTXTable[15][1].Type = uint8_t(B::tLeader);
  Rules->BonusTTXTable[15][2].Type = uint8_t(B::tMerchant);
  Rules->BonusTTXTable[15][2].Previous = 1;  // needs tLeader first
  TUnit& unit = Enlist(1, hero);
  unit.ExperienceLevel = 4;
  unit.PendingUpgrades = 2;
  LevelUp(0);
  EXPECT_EQ(unit.Talents[2], uint8_t(B::tLeader));  // the only open skill, at level - 2
  EXPECT_TRUE(BonusSet_Has(unit.BonusSet, int(B::tLeader)));
  LevelUp(0);  // now both are open (a learnt skill stays a candidate)
  EXPECT_TRUE(unit.Talents[3] == uint8_t(B::tMerchant) || unit.Talents[3] == uint8_t(B::tLeader));
  EXPECT_EQ(unit.ExperienceLevel, 4);
  EXPECT_EQ(unit.PendingUpgrades, 0);

  // A chosen skill whose position falls outside the 24 bytes is refused.
  unit.ExperienceLevel = 40;
  unit.PendingUpgrades = 1;
  const TUnit before = unit;
  LevelUp(1501);
  EXPECT_EQ(std::memcmp(before.Talents, unit.Talents, sizeof unit.Talents), 0);
  EXPECT_EQ(unit.PendingUpgrades, 0);
}

TEST_F(ExperienceTest, ADeadUnitIsNeverChanged) {
  TUnit& unit = Enlist(1, Plain);
  unit.Health = 0;
  unit.Experience = 5000;
  unit.PendingUpgrades = 3;
  const TUnit before = unit;
  LevelUp(-1);
  LevelUp(0);
  EXPECT_EQ(std::memcmp(&before, &unit, sizeof unit), 0);
}

TEST_F(ExperienceTest, TheLeadersLevelRefreshesTheArmysModel) {
  int32_t refreshed = -1;
  Context.Services.Army_UpdateOnMap = [&](int32_t army) { refreshed = army; };
  TUnit& unit = Enlist(1, Plain);
  unit.Experience = 100;
  LevelUp(0);
  EXPECT_EQ(refreshed, 1);
}

}  // namespace
