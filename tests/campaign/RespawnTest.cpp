/*
 * Brings a defeated army back into play and checks what it keeps, loses and recomputes, then runs
 * the clock with its hooks bound. The fixture leaves army 1 dead, with an old task, a patrol point
 * and a last cell, beside a scenario record that holds its first roster. The tests choose between
 * keeping just the leader and rebuilding from that record. The service stubs write to one shared
 * list, so their order shows too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "campaign/CampaignClock.h"
#include "campaign/Economy.h"
#include "campaign/Hiring.h"
#include "campaign/Respawn.h"
#include "tests/campaign/EconomyTestSupport.h"

namespace {

class RespawnTest : public ::testing::Test, protected TEconomyFixture {
 protected:
  void SetUp() override {
    MakeWorld(1, 1);
    Soldier = AddType();
    Archer = AddType(10, 1);
    Type(Archer).BaseStats.AttackShot = 6;
    TMapArmy& scenario = ScenarioArmy(1);
    // One Soldier of hire class 2 leads and two Archers follow, which makes the three units a
    // rebuild must give.
    scenario.Units[0] = TUnitSlot{int16_t(Soldier), 1, 2, -1, {}, {}};
    scenario.Units[1] = TUnitSlot{int16_t(Archer), 2, 0, 0, {}, {}};
    TGameArmy& army = Army(1);
    army.Alive = 0;
    army.Defeated = 1;
    army.DeathTime = 777;
    army.TaskKind = 4;
    army.PatrolCount = 1;
    army.PatrolPoints[0] = {300, 300, 0, 6};
    army.CellX = 310;
    army.CellY = 320;
    // Entry 1 must exist before the respawn, which writes the army's way point there.
    Game.State.Paths.ArmyTrackerTable.resize(2);
    Services.AI_Army_RollWaypoints = [this](int32_t a) { called.push_back(a); };
    // The offset of 100 tells this call from the one above in the same list: {1, 101} means way
    // points first, then relations.
    Services.Relation_MarkChanged = [this](int32_t a) { called.push_back(100 + a); };
  }
  int32_t Soldier = 0;
  int32_t Archer = 0;
  std::vector<int32_t> called;
};

TEST_F(RespawnTest, WithoutRebuildOnlyTheLeaderStaysFullyRecomputed) {
  Army_AddUnitOfClass(Context, 1, Soldier, 2);
  Army_AddUnitOfClass(Context, 1, Soldier, 0);
  Unit(1, 1).Health = 0;
  Unit(1, 2).Health = 0;
  Army_Respawn(Context, Services, 1, 0);
  const TGameArmy& army = Army(1);
  EXPECT_EQ(army.Alive, 1);
  EXPECT_EQ(army.Defeated, 0);
  EXPECT_EQ(army.DeathTime, 0);
  EXPECT_EQ(army.TaskKind, 0);
  EXPECT_EQ(army.Building, 0);
  EXPECT_EQ(army.CellX, 310);  // stays where it fell
  EXPECT_EQ(army.UnitCount, 1);
  EXPECT_EQ(Unit(1, 1).Health, Unit(1, 1).CurrentStats.Hits);
  EXPECT_GT(Unit(1, 1).Health, 0);
  EXPECT_EQ(Unit(1, 2).TypeIndex, 0);
  // The patrol point has radius 6, so the army is not stationary and its replan request counts.
  EXPECT_EQ(Game.State.ReplanLevels[1], 5);
  EXPECT_EQ(army.Stationary, 0);
  EXPECT_EQ(called, (std::vector<int32_t>{1, 101}));
  ASSERT_EQ(Game.State.Paths.ArmyTrackerTable[1].WayPoints.size(), 1u);
  EXPECT_EQ(Game.State.Paths.ArmyTrackerTable[1].WayPoints[0], Economy_PackPoint(310, 320));
  EXPECT_EQ(Game.State.Paths.ArmyTrackerTable[1].LastWayPoint, 0);
}

TEST_F(RespawnTest, WithRebuildTheRosterComesBackFromTheScenarioInABuilding) {
  Army(1).RespawnRebuildRoster = 1;
  Scenario(1).X = 400.4f;
  Scenario(1).Y = 3.0f;
  Scenario(1).Z = 401.6f;
  Army_Respawn(Context, Services, 1, 1);
  const TGameArmy& army = Army(1);
  EXPECT_EQ(army.UnitCount, 3);  // the leader group counts like the others
  EXPECT_EQ(Unit(1, 1).TypeIndex, Soldier);
  EXPECT_EQ(Unit(1, 1).HireClass, 2);
  EXPECT_EQ(Unit(1, 3).TypeIndex, Archer);
  EXPECT_EQ(army.Building, 1);
  EXPECT_EQ(army.BuildingChanged, 1);
  // Cells come from X and Z, rounded to the nearest: 400.4 gives 400 and 401.6 gives 402.
  EXPECT_EQ(army.CellX, 400);
  EXPECT_EQ(army.CellY, 402);
  EXPECT_FLOAT_EQ(army.Position[1], 3.0f);
  int32_t placed = 0;
  for (const auto& column : army.Formation)
    for (int32_t cell : column) placed += cell > 0;
  EXPECT_EQ(placed, 3);

  Army_Respawn(Context, Services, 7, 0);  // no such army: nothing happens
  EXPECT_EQ(Army(1).UnitCount, 3);
}

// The clock's hooks run these rules once they are bound.
TEST_F(RespawnTest, BoundHooksRunTheDailyAndHourlyPasses) {
  TEconomyServices services;
  Economy_BindHooks(Game.Hooks, Context, services);
  Scenario(1).GoldIncome = 30;
  Building(1).OwnerArmy = 1;
  Difficulty().EnemyIncome = 100;
  Difficulty().HeroSupport = 3;
  Game.Map.ScenarioHeader.MaxUnitSupport = 10;
  Army(1).Alive = 1;
  Game.State.GameClock = 0;
  GameClock_SetMarks(Game.State);
  // A minute is 10000 clock units, so this is nine hours and one unit, just past the daily mark at
  // 9:00.
  int64_t step = 9 * 600000 + 1;
  EXPECT_TRUE(GameClock_Advance(Game.Campaign, step));
  EXPECT_EQ(Army(1).Gold, 30);
  EXPECT_EQ(Army(HeroArmy).RecruitLimit, 3);  // the hourly pass recomputed the hero's limits
}

}  // namespace
