/*
 * Exercises how armies gain units and how the computer weighs an offer: adding a unit by hire
 * class, copying one from a building's hire slot, scoring a slot, and deriving an army's recruit
 * limit, income and upkeep. Each test starts from a small world with one purchasable soldier type,
 * sets the few rules and army fields its formula reads, then calls one function and compares exact
 * numbers. Rates left unset stay as the fixture made them, so a test has to set those it relies
 * on. Places and slots count from 1, and 0 as a returned place means that nobody was added.
 */
#include <gtest/gtest.h>

#include "campaign/Formation.h"
#include "campaign/Hiring.h"
#include "tests/campaign/EconomyTestSupport.h"

namespace {

using B = TBonusType;
using K = TUnitKind;

class HiringTest : public ::testing::Test, protected TEconomyFixture {
 protected:
  void SetUp() override {
    MakeWorld(2, 1);
    Soldier = AddType();
    // A cost of 100 lets percentage rates be read directly as gold, and the strength of 7 is the
    // last factor in the slot scores below.
    Type(Soldier).Cost = 100;
    Type(Soldier).Strength = 7;
  }
  // Building 1 offers the soldier in slot 1 with the hire class.
  void OfferSoldier(uint8_t hireClass, int16_t available = 3) {
    // An offer lives in two records: the scenario's entry carries the hire class and the maximum,
    // the running building's slot the type and the number still available. Both must name the same
    // type.
    Scenario(1).Hire[0].UnitType = int16_t(Soldier);
    Scenario(1).Hire[0].MaxCount = 5;
    Scenario(1).Hire[0].RecruitMode = hireClass;
    Building(1).HireSlots[0].UnitType = int16_t(Soldier);
    Building(1).HireSlots[0].Available = available;
  }
  int32_t Soldier = 0;
};

TEST_F(HiringTest, TheThirteenthUnitFindsNoPlace) {
  // The returned value is the place taken, so it runs from 1 to 12 as the army fills up.
  for (int32_t n = 1; n <= HireablePlaces; ++n) EXPECT_EQ(Army_AddUnitOfClass(Context, 1, Soldier, 0), n);
  EXPECT_EQ(Army_AddUnitOfClass(Context, 1, Soldier, 0), 0);
  EXPECT_EQ(Army(1).UnitCount, 12);
  OfferSoldier(1);
  EXPECT_EQ(Army_HireUnit(Context, 1, 1, 1), 0);
  EXPECT_EQ(Unit(1, 13).TypeIndex, 0);
  EXPECT_EQ(Army_AddUnitOfClass(Context, 1, 999, 0), 0);  // no such type
}

TEST_F(HiringTest, AddedLeadersOfScenarioArmiesTakeTheLeaderNameAndNewUnitsAPlace) {
  Game.Map.ArmyTexts[1].SecondName = "Grimwald";
  ASSERT_EQ(Army_AddUnitOfClass(Context, 1, Soldier, 1), 1);
  EXPECT_EQ(Unit(1, 1).Name.Get(), "Grimwald");
  EXPECT_EQ(Unit(1, 1).ImportantNPC, 1);
  // The named leader carries no personal seed, while the ordinary recruit below must get one of at
  // least 1.
  EXPECT_EQ(Unit(1, 1).PersonalSeed, 0);
  EXPECT_EQ(Unit(1, 1).HireClass, 1);
  EXPECT_EQ(Army(1).Formation[0][2], 1);  // a melee soldier in front, style 0

  ASSERT_EQ(Army_AddUnitOfClass(Context, 1, Soldier, 0), 2);
  EXPECT_NE(Unit(1, 2).Name.Get(), "Grimwald");
  EXPECT_GE(Unit(1, 2).PersonalSeed, 1);  // types from 7 on are personalised
  EXPECT_EQ(Unit(1, 2).Experience, 0);    // recruits start without experience
  EXPECT_EQ(Army(1).UnitCount, 2);
}

TEST_F(HiringTest, HiringCopiesTheSlotsUnitTheSameWayEveryTime) {
  OfferSoldier(1);
  // The type's figure is not handed over as it stands: with 3000 here the created unit still ends
  // up between 0 and 1000.
  Type(Soldier).StartExpirience = 3000;
  TUnit first, second;
  // Two creations from an untouched slot must match in full, so a unit created for display is the
  // one the army gets; the hire by army 2 below yields the same seed.
  Unit_CreateFromHireSlot(Context, 1, 1, first);
  Unit_CreateFromHireSlot(Context, 1, 1, second);
  EXPECT_TRUE(first == second);
  EXPECT_EQ(first.TypeIndex, Soldier);
  EXPECT_EQ(first.HireClass, 1);
  EXPECT_GE(first.Experience, 0);
  EXPECT_LE(first.Experience, 1000);

  const int32_t place = Army_HireUnit(Context, 2, 1, 1);
  ASSERT_EQ(place, 1);
  EXPECT_EQ(Unit(2, 1).PersonalSeed, first.PersonalSeed);
  EXPECT_EQ(Building(1).HireSlots[0].Available, 3);  // the slot is the caller's to lower

  Building(1).HireSlots[0].UnitType = 0;
  EXPECT_EQ(Army_HireUnit(Context, 2, 1, 1), 0);  // a slot without a type offers nobody
  EXPECT_EQ(Army(2).UnitCount, 1);
}

TEST_F(HiringTest, HireScoreTableByLeaderKind) {
  // The first kind is that of the army's leader, the second that of the unit on offer. The flag
  // matters for the garrison pair, which scores 5 with it and 0 without.
  struct {
    K leader, unit;
    bool owns;
    int32_t score;
  } const cases[] = {
      {K::Lich, K::Necromant, false, 2},   {K::Lich, K::Recruit, false, 0},
      {K::Lich, K::Ghost, false, 10},      {K::Leader, K::Garrison, true, 5},
      {K::Leader, K::Garrison, false, 0},  {K::Hero, K::Chruchman, false, 7},
      {K::Military, K::Hiler, false, 8},   {K::Witch, K::Rogue, false, 7},
      {K::Beast, K::Animal, false, 10},    {K::Rogue, K::Recruit, false, 0},
      {K::Merchant, K::Recruit, false, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AI_HireKindScore(uint8_t(c.leader), uint8_t(c.unit), c.owns), c.score)
        << int(c.leader) << " " << int(c.unit);
}

TEST_F(HiringTest, HireGateWeighsGoldAgainstFiveDaysOfBalance) {
  Context.Services.Relation_Get = [](int32_t, int32_t, int32_t) { return 0; };
  // Both classes get the same rates, price 100 and upkeep 10, so the cases differ only in how the
  // class treats the balance. With 300 gold, 200 remain after the price; class 1 subtracts five
  // days of the balance after hiring, class 2 adds them, and a result below zero refuses. At a
  // balance of 51 class 1 gets 200 - 5 x 41 = -5.
  Game.Rules.MercenaryHiring = 100;
  Game.Rules.LeaderHiring = 100;
  Game.Rules.MercenaryMaintenance = 10;
  Game.Rules.LeaderMaintenance = 10;
  const int32_t captain = AddType();
  Type(captain).Kind = uint8_t(K::Military);
  ASSERT_EQ(Army_AddUnitOfClass(Context, 1, captain, 2), 1);
  Army(1).Gold = 300;
  struct {
    uint8_t hireClass;
    int32_t balance;
    bool allowed;
  } const cases[] = {
      {1, -20, true},   // (300 - 100) - 5 x (-30) = 350
      {2, -20, true},   // 200 + 5 x (-30) = 50
      {2, -40, false},  // 200 - 250
      {1, 50, true},    // 200 - 200 = 0
      {1, 51, false},
  };
  for (const auto& c : cases) {
    OfferSoldier(c.hireClass);
    Army(1).DailyBalance = c.balance;
    const int64_t score = AI_HireSlotScore(Context, 1, 1, 1, Army_HireStrengthSums(Context, 1));
    EXPECT_EQ(score, c.allowed ? 10 * 7 : 0) << int(c.hireClass) << " " << c.balance;
  }
  OfferSoldier(1);
  Army(1).DailyBalance = 0;
  Army(1).Gold = 100;  // the price is not below the gold
  EXPECT_EQ(AI_HireSlotScore(Context, 1, 1, 1, Army_HireStrengthSums(Context, 1)), 0);
  Army(1).Gold = 300;
  // Class 0 is bound by the recruit limit: one living recruit at a limit of 1 closes the slot,
  // none opens it again.
  OfferSoldier(0);
  Army(1).RecruitLimit = 1;
  Army(1).LivingRecruits = 1;
  EXPECT_EQ(AI_HireSlotScore(Context, 1, 1, 1, Army_HireStrengthSums(Context, 1)), 0);
  Army(1).LivingRecruits = 0;
  EXPECT_EQ(AI_HireSlotScore(Context, 1, 1, 1, Army_HireStrengthSums(Context, 1)), 70);
  // A garrison entry scores 0 even though the same offer scored 70 just before.
  Scenario(1).Hire[0].GarrisonEntry = 1;
  EXPECT_EQ(AI_HireSlotScore(Context, 1, 1, 1, Army_HireStrengthSums(Context, 1)), 0);
}

TEST_F(HiringTest, MeleeSlotsWeighTheArmysStrengthAgainstItsMelee) {
  Context.Services.Relation_Get = [](int32_t, int32_t, int32_t) { return 0; };
  Game.Rules.RecruitHiring = 100;
  const int32_t captain = AddType();
  Type(captain).Kind = uint8_t(K::Military);
  Army_AddUnitOfClass(Context, 1, captain, 2);
  Army(1).Gold = 1000;
  Army(1).RecruitLimit = 5;
  OfferSoldier(0);
  Type(Soldier).AttackClass = AttackMelee;
  // The sums are filled by hand instead of taken from the army, so the ratio is known: 100 + 300
  // gives the 400 used below.
  THireStrengthSums sums;
  sums.Melee = 100;
  sums.Ranged = 300;
  sums.MeleeCount = 2;
  // 10 x 400 div 200 = 20, times the type's strength 7.
  EXPECT_EQ(AI_HireSlotScore(Context, 1, 1, 1, sums), 140);
  // More melee units make another one less wanted: with the same strengths the factor drops from
  // 20 to 5, and 5 x 7 = 35.
  sums.MeleeCount = 5;
  EXPECT_EQ(AI_HireSlotScore(Context, 1, 1, 1, sums), 35);
}

TEST_F(HiringTest, HasRoomCountsDeadRecruitsToo) {
  Army_AddUnitOfClass(Context, 1, Soldier, 0);
  Army_AddUnitOfClass(Context, 1, Soldier, 5);
  Army_AddUnitOfClass(Context, 1, Soldier, 1);
  Unit(1, 2).Health = 0;
  // Classes 0 and 5 count as recruits and class 1 does not: two of the three units fill a limit of
  // 2, although the one in place 2 is dead, and a limit of 3 leaves room.
  Army(1).RecruitLimit = 2;
  EXPECT_FALSE(Army_HasRoom(Context, 1));
  Army(1).RecruitLimit = 3;
  EXPECT_TRUE(Army_HasRoom(Context, 1));
}

TEST_F(HiringTest, LimitsIncomeAndUpkeepOfHeroAndComputerArmy) {
  Game.Map.ScenarioHeader.MaxUnitSupport = 8;
  THeroClassEntry& setup = Game.Map.ScenarioHeader.HeroClasses[0];
  setup.Upkeep = 3;
  setup.Carried3[0] = 20;  // base income
  Difficulty().HeroSupport = 2;
  Difficulty().HeroIncome = 100;
  Difficulty().EnemySupport = 1;
  Difficulty().EnemyIncome = 50;
  Game.Rules.RecruitMaintenance = 50;
  Game.Rules.MercenaryMaintenance = 10;
  Rules->BonusValueByType[size_t(B::tLeader)] = 2;
  Scenario(1).BuildingType = uint8_t(TBuildingKind::Castle);
  Scenario(1).UnitSupport = 4;
  Scenario(1).GoldIncome = 50;
  Building(1).OwnerArmy = HeroArmy;

  // Added first so that it takes place 1, where the leader bonus is set next. With the ten
  // recruits the army holds eleven units, still below the twelve places.
  Army_AddUnitOfClass(Context, HeroArmy, 1, 2);  // the hero, type 1
  BonusSet_Include(Unit(HeroArmy, 1).BonusSet, int(B::tLeader));
  for (int32_t n = 0; n < 10; ++n) Army_AddUnitOfClass(Context, HeroArmy, Soldier, 0);
  ScenarioArmy(2).Support = 3;
  ScenarioArmy(2).GoldIncome = 7;
  Army_AddUnitOfClass(Context, 2, Soldier, 1);

  Army_RecalcLimits(Context, HeroArmy, 2);
  const TGameArmy& hero = Army(HeroArmy);
  EXPECT_EQ(hero.RecruitLimit, 8);  // 3 + 2 + 2 (tLeader) + 4 (castle) = 11, capped at the army cap
  EXPECT_EQ(hero.OwnedCastles, 1);
  // Ten recruits against a limit of 8 leave the two that are paid for.
  EXPECT_EQ(hero.DailyIncome, 70);
  // Two recruits over the limit at 100 x 50 div 100 each; the hero's own class 2 costs its maintenance.
  EXPECT_EQ(hero.DailyUpkeep, -100 - Unit(HeroArmy, 1).Cost * 10 / 100);
  // Upkeep is stored as a negative number, so the balance is a plain sum.
  EXPECT_EQ(hero.DailyBalance, hero.DailyIncome + hero.DailyUpkeep);

  const TGameArmy& other = Army(2);
  // The army's own support of 3 plus EnemySupport 1. Its income stays 7, not halved by EnemyIncome
  // 50, and its class 1 soldier costs 100 x 10 div 100 = 10.
  EXPECT_EQ(other.RecruitLimit, 4);
  EXPECT_EQ(other.DailyIncome, 7);
  EXPECT_EQ(other.DailyUpkeep, -10);
  EXPECT_EQ(other.OwnedCastles, 0);
}

TEST_F(HiringTest, HireLevelByBehaviourAndBuildingKind) {
  Scenario(1).UnitSupport = 6;
  // The army's behaviour decides whether a building kind counts; the level is then either the
  // building's whole UnitSupport or 0.
  struct {
    uint8_t behaviour;
    TBuildingKind kind;
    int32_t level;
  } const cases[] = {
      {0, TBuildingKind::Fort, 6},   {1, TBuildingKind::Church, 0},  {5, TBuildingKind::Chapel, 6},
      {7, TBuildingKind::Camp, 6},   {8, TBuildingKind::Town, 0},    {9, TBuildingKind::Cave, 6},
      {10, TBuildingKind::Altar, 6}, {11, TBuildingKind::Tavern, 0}, {20, TBuildingKind::Bridge, 6},
  };
  for (const auto& c : cases) {
    Army(1).Behaviour = c.behaviour;
    Scenario(1).BuildingType = uint8_t(c.kind);
    EXPECT_EQ(Building_HireLevelFor(Context, 1, 1), c.level) << int(c.behaviour) << " " << int(c.kind);
  }
}

TEST_F(HiringTest, AlchemyFactorFollowsTheLeadersTalent) {
  Rules->BonusValueByType[size_t(B::tAlchemy)] = 25;
  Army_AddUnitOfClass(Context, 1, Soldier, 2);
  // Still 1 although the rule value is set, because the leader lacks the talent; with it the
  // factor is 1 + 25 / 100.
  EXPECT_FLOAT_EQ(Army_AlchemyFactor(Context, 1), 1.0f);
  BonusSet_Include(Unit(1, 1).BonusSet, int(B::tAlchemy));
  EXPECT_FLOAT_EQ(Army_AlchemyFactor(Context, 1), 1.25f);
}

}  // namespace
