#include <gtest/gtest.h>

#include <cstring>

#include "BattleTestSupport.h"
#include "battle/BattleHealth.h"

namespace {

void SetForecastValue(TUnit& unit, int64_t value) { std::memcpy(unit.Forecast, &value, sizeof(value)); }

struct BattleHealthTest : ::testing::Test, TBattleTestWorld {
  void SetUp() override {
    PlaceUnit(1, 1, -1, 3, 20);
    PlaceUnit(1, 2, -1, 4, 20);
    PlaceUnit(2, 1, 0, 3, 20);
  }
};

TEST_F(BattleHealthTest, ReactionsByStepKind) {
  struct TCase {
    uint8_t kind, reaction;
  };
  const TCase cases[] = {{mFight, mDefense},       {mFightBack, mDefense}, {mShootAimed, mDefense},
                         {mQuake, mDefense},       {mEnemy, mCursed},      {mEnemySpecial, mCursed},
                         {mAlly, mBlessed},        {mAllyAll, mBlessed},   {mNone, mNone},
                         {mEnemyInstantly, mNone}, {mFightWill, mNone}};
  for (const TCase& c : cases) {
    Unit(1, 1).Health = 20;
    EXPECT_EQ(BattleUnit_ChangeHealth(Battle, 1, 1, -1, c.kind, 0, 0), c.reaction) << int(c.kind);
  }
}

TEST_F(BattleHealthTest, LossesAreCountedUpToTheHealthLeft) {
  EXPECT_EQ(BattleUnit_ChangeHealth(Battle, 1, 1, -5, mFight, 2, 1), mDefense);
  EXPECT_EQ(Unit(1, 1).Health, 15);
  EXPECT_EQ(Unit(1, 1).HitsSinceActed, 1);
  EXPECT_EQ(State->Sides[0].DamageTaken, 5);
  EXPECT_EQ(State->RoundLoss[0], 5);
  // A loss larger than the health counts only the health.
  EXPECT_EQ(BattleUnit_ChangeHealth(Battle, 1, 2, -50, mFight, 2, 1), mDie);
  EXPECT_EQ(Unit(1, 2).Health, 0);
  EXPECT_EQ(State->Sides[0].DamageTaken, 25);
  EXPECT_EQ(State->Sides[0].LiveCount, 1);
  EXPECT_EQ(State->Sides[0].LiveUnits[0], 1);
  EXPECT_EQ(CellMap_Get(State->Occupancy, Cell_Make(-1, 4)), 0);
  EXPECT_EQ(Unit(1, 2).Fate, 5);  // one wound of four: knocked out
  EXPECT_FALSE(State->Ended);
  // A unit already out changes nothing and reports its death.
  EXPECT_EQ(BattleUnit_ChangeHealth(Battle, 1, 2, -3, mFight, 2, 1), mDie);
  EXPECT_EQ(State->Sides[0].DamageTaken, 25);
  // Healing goes to the health gained and stops at HP.
  EXPECT_EQ(BattleUnit_ChangeHealth(Battle, 1, 1, 9, mAlly, 1, 1), mBlessed);
  EXPECT_EQ(Unit(1, 1).Health, 20);
  EXPECT_EQ(State->Sides[0].HealthPool, 9);
}

TEST_F(BattleHealthTest, HeavyWoundsAndIronHealth) {
  TUnit& u = Unit(1, 1);
  GiveBonus(u, TBonusType::tIronHealth);
  // More than half the unwounded HP in one blow.
  BattleUnit_ChangeHealth(Battle, 1, 1, -11, mFight, 2, 1);
  EXPECT_EQ(u.HeavyWounds, 0);
  EXPECT_EQ(u.WoundedInBattle, 1);
  EXPECT_EQ(u.Fate, 0);
  u.Health = 20;
  u.CurrentStats.Hits = 20;
  BattleUnit_ChangeHealth(Battle, 1, 1, -11, mFight, 2, 1);
  EXPECT_EQ(u.HeavyWounds, 1);
  EXPECT_EQ(u.Fate, 2);
  // Healing never wounds, whoever heals.
  GiveBonus(Unit(2, 1), TBonusType::pStrength);
  const int32_t wounds = u.HeavyWounds;
  BattleUnit_ChangeHealth(Battle, 1, 1, 30, mAlly, 2, 1);
  EXPECT_EQ(u.HeavyWounds, wounds);
  // A small blow of a pStrength unit wounds.
  Unit(1, 2).Health = 20;
  BattleUnit_ChangeHealth(Battle, 1, 2, -1, mFight, 2, 1);
  EXPECT_EQ(Unit(1, 2).HeavyWounds, 1);
}

TEST_F(BattleHealthTest, TheLastWoundKillsInTheSameCall) {
  TUnit& u = Unit(1, 1);
  u.HeavyWounds = 3;
  EXPECT_EQ(BattleUnit_ChangeHealth(Battle, 1, 1, -11, mFight, 2, 1), mDie);
  EXPECT_EQ(u.Health, 0);
  EXPECT_EQ(u.Fate, 6);
  // One that cannot die is knocked out however it falls.
  TUnit& npc = Unit(1, 2);
  npc.ImportantNPC = 1;
  npc.HeavyWounds = 3;
  BattleUnit_ChangeHealth(Battle, 1, 2, -11, mFight, 2, 1);
  EXPECT_EQ(npc.Fate, 5);
  EXPECT_TRUE(State->Ended);  // side 1 has nobody left
}

TEST_F(BattleHealthTest, KillsCountForTheKillersSideEvenOnACounterStrike) {
  PlaceUnit(2, 2, 1, 3, 20);
  BattleUnit_ChangeHealth(Battle, 1, 2, -30, mFightCounter, 2, 2);
  EXPECT_EQ(State->SideBlocks[1].Kills, 1);
  EXPECT_EQ(Unit(2, 1).SideKills, 1);
  EXPECT_EQ(Unit(2, 2).SideKills, 1);
  EXPECT_EQ(Unit(2, 2).Merit, 0);  // no experience for a counter-strike
  EXPECT_EQ(State->Sides[1].AwardCount, 0);
}

TEST_F(BattleHealthTest, DeathCodesOfGhosts) {
  EXPECT_EQ(BattleUnit_DeathCode(*State, 1, 1), mDie);
  Unit(1, 1).CurrentBonus[4] = uint8_t(TBonusType::bInvincible);
  EXPECT_EQ(BattleUnit_DeathCode(*State, 1, 1), mDieGhost);
  Unit(1, 1).Mounted = 1;
  EXPECT_EQ(BattleUnit_DeathCode(*State, 1, 1), mDieGhostHorse);
}

TEST_F(BattleHealthTest, RoundLimitEndsTheBattleOnADeath) {
  State->Round = 25;
  PlaceUnit(1, 3, -2, 3, 10);
  BattleUnit_ChangeHealth(Battle, 1, 3, -50, mShoot, 2, 1);
  EXPECT_TRUE(State->Ended);
}

TEST_F(BattleHealthTest, ExperienceForDamageGoesToTheSourceTheTargetAndTheirSupporters) {
  SetForecastValue(Unit(2, 1), 40000);  // wiping out its 20 HP is worth 4 points
  PlaceUnit(1, 3, -2, 3, 10);
  PlaceUnit(2, 2, 1, 3, 10);
  // Unit 3 of side 1 supported unit 1; unit 2 of side 2 supported the target.
  BattleUnit_AddExp(*State, 1, 3, 1, 1, 0);
  BattleUnit_AddExp(*State, 2, 2, 2, 1, 0);
  EXPECT_EQ(State->SideBlocks[0].Units[0].Supporters[0], 3);
  EXPECT_EQ(State->SideBlocks[1].Units[0].Supporters[0], 2);
  BattleUnit_ChangeHealth(Battle, 2, 1, -5, mFight, 1, 1);
  const int64_t e1 = 5 * 40000 / 20 + 200000;
  const int64_t e2 = 5 * 40000 / 20 + 100000;
  EXPECT_EQ(Unit(1, 1).Merit, e1);
  EXPECT_EQ(Unit(1, 3).Merit, e1);
  EXPECT_EQ(State->SideBlocks[0].Units[0].Supporters[0], 0);  // used up
  EXPECT_EQ(Unit(2, 1).Merit, e2);
  EXPECT_EQ(Unit(2, 2).Merit, e2);
  EXPECT_EQ(State->SideBlocks[1].Units[0].Supporters[0], 2);  // kept
  EXPECT_EQ(State->Sides[0].AwardCount, 2);
  EXPECT_EQ(State->Sides[0].ActionCount, 2);
  EXPECT_EQ(Unit(1, 1).ExperienceAwards[0], 1);
  // An enemy supporter is noted with a minus; a full list takes no more.
  BattleUnit_AddExp(*State, 2, 2, 1, 2, 0);
  EXPECT_EQ(State->SideBlocks[0].Units[1].Supporters[0], -2);
  for (int i = 0; i < 20; ++i) BattleUnit_AddExp(*State, 1, 3, 1, 2, 0);
  EXPECT_EQ(State->SideBlocks[0].Units[1].Supporters[11], 3);
}

TEST_F(BattleHealthTest, PolearmsBringDownHorses) {
  Tables->UnitCount = 1;
  Tables->UnitTypeTable[1].TypeIndex = 1;
  TUnit& rider = Unit(2, 1);
  rider.Mounted = 1;
  rider.HorseHitsInBattle = 2;
  rider.Equipment[12] = 5;
  GiveBonus(Unit(1, 1), TBonusType::bSpear);
  EXPECT_EQ(BattleUnit_HorseHit(Battle, 1, 1, 2, 1, mDefense), mDefense);
  EXPECT_EQ(rider.HorseHitsInBattle, 1);
  EXPECT_EQ(BattleUnit_HorseHit(Battle, 1, 1, 2, 1, mDie), mHorseDie);
  EXPECT_EQ(rider.Mounted, 0);
  EXPECT_EQ(rider.Equipment[12], -5);
  EXPECT_EQ(rider.HeavyWounds, 1);
  // Without a polearm a killed rider stays on the horse.
  TUnit& second = PlaceUnit(2, 2, 1, 3, 20);
  second.Mounted = 1;
  second.HorseHitsInBattle = 1;
  EXPECT_EQ(BattleUnit_HorseHit(Battle, 1, 2, 2, 2, mDie), mHorseDie);
  EXPECT_EQ(second.HorseHitsInBattle, 1);
  EXPECT_EQ(BattleUnit_HorseHit(Battle, 1, 2, 2, 2, mDefense), mDefense);
  // A ghost horse is not hurt.
  second.CurrentBonus[4] = uint8_t(TBonusType::bInvincible);
  EXPECT_EQ(BattleUnit_HorseHit(Battle, 1, 1, 2, 2, mDefense), mDefense);
  EXPECT_EQ(second.HorseHitsInBattle, 1);
}

// A rider at its wound limit dies with its horse: the death is counted like any other.
TEST_F(BattleHealthTest, AFallAtTheWoundLimitKillsTheRider) {
  Tables->UnitCount = 1;
  Tables->UnitTypeTable[1].TypeIndex = 1;
  TUnit& rider = Unit(2, 1);  // the side's only unit, at (0, 3)
  rider.Mounted = 1;
  rider.HorseHitsInBattle = 1;
  rider.HeavyWounds = 3;  // of four
  GiveBonus(Unit(1, 1), TBonusType::bSpear);
  const int32_t health = rider.Health;
  ASSERT_GT(health, 0);
  EXPECT_EQ(BattleUnit_HorseHit(Battle, 1, 1, 2, 1, mDefense), mHorseDie);
  EXPECT_EQ(rider.Health, 0);
  EXPECT_EQ(rider.Fate, 6);
  EXPECT_EQ(CellMap_Get(State->Occupancy, Cell_Make(0, 3)), 0);
  EXPECT_EQ(State->Sides[1].LiveCount, 0);
  EXPECT_EQ(State->SideBlocks[0].Kills, 1);
  EXPECT_EQ(State->Sides[1].DamageTaken, health);
  EXPECT_TRUE(State->Ended);
}

TEST_F(BattleHealthTest, DismountWithoutWound) {
  Tables->UnitCount = 1;
  TUnit& rider = Unit(2, 1);
  rider.Mounted = 1;
  rider.Equipment[0] = 3;
  rider.Equipment[13] = 4;
  EXPECT_EQ(BattleUnit_HorseFall(Battle, 2, 1, 1), 1);
  EXPECT_EQ(rider.Equipment[0], 4);
  EXPECT_EQ(rider.Equipment[13], 3);
  EXPECT_EQ(rider.HeavyWounds, 0);
  EXPECT_EQ(std::memcmp(rider.BattleStatsCopy, &rider.CurrentStats, 32), 0);
}

TEST_F(BattleHealthTest, TerribleNeighboursFrighten) {
  TUnit& monster = Unit(2, 1);  // at (0, 3), next to unit 1 at (-1, 3)
  GiveBonus(monster, TBonusType::Terrible);
  Battle_UpdateFear(Battle, 1, 1);
  EXPECT_EQ(Unit(1, 1).FearLevel, 2);
  // Unit 2 at (-1, 4) is also next to (0, 3)? (-1, 4) direction 1 is (0, 4): no.
  Battle_UpdateFear(Battle, 1, 2);
  EXPECT_EQ(Unit(1, 2).FearLevel, 0);
  // Moved away, the fear fades one level per update.
  CellMap_Set(State->Occupancy, Cell_Make(0, 3), 0);
  Battle_UpdateFear(Battle, 1, 1);
  EXPECT_EQ(Unit(1, 1).FearLevel, 1);
  CellMap_Set(State->Occupancy, Cell_Make(0, 3), -1);
  GiveBonus(Unit(1, 1), TBonusType::bUndead);
  Battle_UpdateFear(Battle, 1, 1);
  EXPECT_EQ(Unit(1, 1).FearLevel, 0);
  // A terrible unit frightens its enemy neighbour and recomputes it.
  TUnit& terrible = Unit(1, 2);
  GiveBonus(terrible, TBonusType::pTerrible);
  CellMap_Set(State->Occupancy, Cell_Make(-1, 4), 0);
  terrible.FormationColumn = -1;
  terrible.FormationRow = 2;
  CellMap_Set(State->Occupancy, Cell_Make(-1, 2), 2);
  Battle_UpdateFear(Battle, 1, 2);
  EXPECT_EQ(monster.FearLevel, 2);
  EXPECT_TRUE(BonusSet_Has(monster.BonusSet, int(TBonusType::eFear)));
}

TEST_F(BattleHealthTest, FriendlyFearCommandersAndCohesion) {
  TUnit& leader = Unit(1, 1);
  GiveBonus(leader, TBonusType::tCommander);
  GiveBonus(leader, TBonusType::tCohesion);
  GiveBonus(leader, TBonusType::Terrible);
  Battle_UpdateFear(Battle, 1, 2);  // (-1, 4) sees (-1, 3) in direction 6
  EXPECT_EQ(Unit(1, 2).CommanderNear, 1);
  EXPECT_EQ(Unit(1, 2).CohesionAllies, 1);
  EXPECT_EQ(Unit(1, 2).FearLevel, 0);
  Rules.FriendlyFear = true;
  Battle_UpdateFear(Battle, 1, 2);
  EXPECT_EQ(Unit(1, 2).FearLevel, 1);
  // Refreshing the side: the leader's cohesion refreshes everyone.
  Unit(1, 2).CommanderNear = 0;
  State->SideBlocks[0].Units[1].Refresh = 0;
  Battle_RefreshNeighbours(Battle, 1, 1);
  EXPECT_EQ(Unit(1, 2).CommanderNear, 1);
  EXPECT_EQ(State->SideBlocks[0].Units[1].Refresh, 0);
  EXPECT_TRUE(BonusSet_Has(Unit(1, 2).BonusSet, int(TBonusType::eCommander)));
}

}  // namespace
