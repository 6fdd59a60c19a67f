/*
 * Drives armies over a flat cost map one time step at a time and checks where they end up, which
 * way they face and what they ask for next. A test sets up the army, gives it a path, steps it
 * with Army_Move and reads the campaign state back. Walking uses the step's game time, 10000 units
 * a minute, while turning follows the real-time clock NowMs. Later tests cover waiting, tasks,
 * building visits, night armies, respawning and the roster counts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "campaign/ArmyMovement.h"
#include "campaign/Contacts.h"
#include "tests/campaign/StrategicTestSupport.h"

namespace {

class ArmyMovementTest : public ::testing::Test, protected TStrategicFixture {
 protected:
  void SetUp() override {
    MakeWorld(2, 1);
    Place(0, 150.0f, 150.0f);
    Place(1, 200.0f, 200.0f);
    Place(2, 330.0f, 330.0f);
    MakeMap(512, 4);
    for (int32_t a = 0; a <= 2; ++a) {
      // Speed is stored in ten-thousandths, so 75000 is 7.5, and on cells of cost 4 that makes 7.5
      // / 4 = 1.875 cells a minute. Army_SyncSpeed has to follow every direct change of Speed to
      // bring the derived speed up to date.
      Army(a).Speed = 75000;
      Army_SyncSpeed(Game.State, a);
    }
    Army(1).PatrolCount = 1;
    Army(1).PatrolPoints[0] = {200, 200, 0, 50};
  }
  TArmyMoveState& Move(int32_t a) { return Game.State.ArmyMoveStates[size_t(a)]; }
};

TEST_F(ArmyMovementTest, SpeedOnCostFourWalksOnePointEightSevenFiveCellsAMinute) {
  GivePath(1, {MapPoint_Pack(220, 200)});
  // Headings are in ten-thousandths of a radian, so a quarter turn is 15708.
  EXPECT_EQ(Army(1).Heading, 15708);  // a quarter turn towards +x
  EXPECT_TRUE(Army_Move(AI, 1, 10000));
  EXPECT_NEAR(Army(1).Position[0], 201.875f, 1e-4);
  EXPECT_NEAR(Army(1).Position[2], 200.0f, 1e-4);
  EXPECT_EQ(Move(1).Walked, 356);  // 1.875 cells x 190
  EXPECT_TRUE(Army_Move(AI, 1, 10000));
  // Cells are rounded, not truncated: two steps reach 203.75, which is cell 204.
  EXPECT_EQ(Army(1).CellX, 204);
  EXPECT_EQ(Army(1).ReplanCountdown, ReplanSteps - 2);
  // The result tells whether the army changed its cell, not whether it moved.
  EXPECT_FALSE(Army_Move(AI, 1, 1000));  // 204.06: the same cell
}

TEST_F(ArmyMovementTest, CostZeroWalksAsFourAndCostTwoTwiceAsFast) {
  GivePath(1, {MapPoint_Pack(200, 230)});
  // The cost is set on the way point's cell, not on the one the army stands on, and it still sets
  // the pace. Cost 0 is treated as 4, and cost 2 gives 7.5 / 2 = 3.75 cells a minute.
  PathMap_SetCellXY(Game.State, 200, 230, 0);
  Army_Move(AI, 1, 10000);
  EXPECT_NEAR(Army(1).Position[2], 201.875f, 1e-4);
  PathMap_SetCellXY(Game.State, 200, 230, 2);
  Army_Move(AI, 1, 10000);
  EXPECT_NEAR(Army(1).Position[2], 205.625f, 1e-4);
}

TEST_F(ArmyMovementTest, TurnsUpToAFifteenthOfPiAreImmediateLargerOnesTakeTime) {
  struct Case {
    int64_t angle, expectedMs;
    bool turning;
  };
  // The limit lies between 2617 and 2619, about 15 degrees. Above it the times fit a full circle
  // of 62832 in 1000 ms: 2619 takes 41.7 ms, rounded to 42. The direction of the turn makes no
  // difference.
  const Case cases[] = {{2617, 0, false}, {2619, 42, true}, {2793, 44, true}, {-2793, 44, true}};
  for (const Case& c : cases) {
    // The shown heading must be set before the path is given, because GivePath compares it with
    // the new heading and starts the turn.
    Army(1).HeadingShown = -c.angle;  // the way point lies straight ahead along +z: heading 0
    GivePath(1, {MapPoint_Pack(200, 230)});
    EXPECT_EQ(Army(1).Heading, 0);
    EXPECT_EQ(Move(1).Turning != 0, c.turning) << c.angle;
    if (c.turning) {
      EXPECT_EQ(Move(1).TurnEnd - Move(1).TurnStart, c.expectedMs * 10000) << c.angle;
      EXPECT_EQ(Move(1).TurnStart, int64_t(NowMs) * 10000);
    } else {
      EXPECT_EQ(Army(1).HeadingShown, 0);
    }
  }
  // Half way through the turn the shown heading is half way; after it, the target.
  Army(1).HeadingShown = -20000;
  GivePath(1, {MapPoint_Pack(200, 230)});
  const int64_t duration = (Move(1).TurnEnd - Move(1).TurnStart) / 10000;
  NowMs += uint32_t(duration / 2);
  // A step of zero game time walks nowhere but still advances the turn, which depends only on
  // NowMs.
  Army_Move(AI, 1, 0);
  EXPECT_NEAR(double(Army(1).HeadingShown), -10000.0, 300.0);
  NowMs += uint32_t(duration);
  Army_Move(AI, 1, 0);
  EXPECT_EQ(Army(1).HeadingShown, 0);
  EXPECT_EQ(Move(1).Turning, 0);
}

TEST_F(ArmyMovementTest, SpeedZeroStaysButStillTurns) {
  Army(1).Speed = 0;
  Army_SyncSpeed(Game.State, 1);
  Army(1).HeadingShown = -20000;
  GivePath(1, {MapPoint_Pack(200, 230)});
  // A turn of 20000 takes about 318 ms, so one second is enough to finish it.
  NowMs += 1000;
  EXPECT_FALSE(Army_Move(AI, 1, 100000));
  EXPECT_EQ(Army(1).Position[2], 200.0f);
  EXPECT_EQ(Army(1).HeadingShown, 0);
}

TEST_F(ArmyMovementTest, NegativeDeltaWaitingAndStationaryArmiesDoNotMove) {
  GivePath(1, {MapPoint_Pack(200, 230)});
  EXPECT_FALSE(Army_Move(AI, 1, -10000));
  EXPECT_EQ(Army(1).Position[2], 200.0f);
  Army(1).WaitEnd = 10;
  EXPECT_FALSE(Army_Move(AI, 1, 100000));
  EXPECT_EQ(Army(1).Position[2], 200.0f);
  Army(1).WaitEnd = 0;
  GivePath(0, {MapPoint_Pack(150, 180)});
  Army(0).Stationary = 1;
  EXPECT_FALSE(Army_Move(AI, 0, 100000));
  EXPECT_EQ(Army(0).Position[2], 150.0f);
}

TEST_F(ArmyMovementTest, OneStepWalksSeveralWayPointsAndArrivalAsksForAReplan) {
  GivePath(1, {MapPoint_Pack(200, 203), MapPoint_Pack(203, 203), MapPoint_Pack(203, 210)});
  // 13 cells at 1.875 a minute: 6.93 minutes; give 7.
  EXPECT_TRUE(Army_Move(AI, 1, 70000));
  EXPECT_NEAR(Army(1).Position[0], 203.0f, 1e-3);
  EXPECT_NEAR(Army(1).Position[2], 210.0f, 1e-3);
  // The index stands one past the last of the three way points, so the path is used up and a
  // replan is requested.
  EXPECT_EQ(Move(1).WayPoint, 3);
  EXPECT_EQ(Game.State.ReplanLevels[1], 3);
  EXPECT_NEAR(Move(1).Walked, 13 * 190, 2);
  // The hero's path ends at its own cell instead.
  GivePath(0, {MapPoint_Pack(150, 152)});
  Army_Move(AI, 0, 60000);
  EXPECT_NEAR(Army(0).Position[2], 152.0f, 1e-3);
  EXPECT_FALSE(Army_HasPath(Game.State, 0));
}

TEST_F(ArmyMovementTest, WithoutAPathTheArmyAsksForAPlanRollsWayPointsAndWaits) {
  int32_t rolled = 0;
  AI.Economy.AI_Army_RollWaypoints = [&](int32_t) { ++rolled; };
  Army(1).AIOptions[4] = 1;
  Game.Rules.MainAIRules[0].TimeWaitInField = 30;
  Game.State.GameClock = 1000;
  EXPECT_FALSE(Army_Move(AI, 1, 10000));
  EXPECT_EQ(Game.State.ReplanLevels[1], 2);
  EXPECT_EQ(rolled, 1);
  // The rule's 30 minutes become 300000 clock units, counted from the current clock of 1000.
  EXPECT_EQ(Army(1).WaitEnd, 1000 + 300000);
  EXPECT_EQ(Army(1).Waiting, 1);
  // An army coming nearer than the rule's distance ends the wait.
  Game.Rules.WaitMinArmyDist = 10;
  Army(1).WaitEnd = 500;  // due: the step runs and measures
  Army(1).Waiting = 1;
  GivePath(1, {MapPoint_Pack(200, 230)});
  Army(1).WaitEnd = 0;
  Place(2, 203.0f, 200.0f);
  Army_Move(AI, 1, 100);
  EXPECT_EQ(Game.State.NearestDistance, 3);
}

TEST_F(ArmyMovementTest, TasksEndWithinTwoCells) {
  Army(1).TaskKind = TaskFollow;
  Army(1).TaskTarget = 2;
  Place(2, 200.0f, 206.0f);
  GivePath(1, {MapPoint_Pack(200, 230)});
  EXPECT_EQ(Army(1).ReplanCountdown, 7);
  // The first step ends at 201.875, cell 202, four cells short of the followed army at 206, so the
  // task goes on.
  Army_Move(AI, 1, 10000);
  EXPECT_EQ(Army(1).TaskKind, TaskFollow);
  Army_Move(AI, 1, 10000);  // at 203.75 -> cell 204, 1 cell from the followed army
  EXPECT_EQ(Army(1).TaskKind, TaskNone);
  EXPECT_FALSE(Army_HasPath(Game.State, 1));
  EXPECT_EQ(Game.State.ReplanLevels[1], 1);
}

TEST_F(ArmyMovementTest, EnteringABuildingRecordsTheVisitAndTheHeroReveals) {
  Scenario(1).CellX = 200;
  Scenario(1).CellZ = 202;
  Game.Map.MapVertices(200, 202).CoveringBuilding = 1;
  Building(1).Undiscovered = 1;
  Game.Rules.DetectionRange = 5;
  Game.State.GameClock = 777;
  GivePath(1, {MapPoint_Pack(200, 230)});
  Army_Move(AI, 1, 10000);
  EXPECT_EQ(Army(1).Building, 1);
  EXPECT_EQ(Army(1).BuildingChanged, 1);
  EXPECT_EQ(Army(1).EnteredBuilding, 1);
  EXPECT_EQ(Game.State.BuildingRelationTable[1][1].LastVisit, 777);
  EXPECT_EQ(Building(1).Undiscovered, 1);  // only the hero discovers
  // From 196 the hero steps to cell 198. That is four cells from the building at 202 and within
  // the detection range of 5, whereas the start was six cells away.
  Place(0, 200.0f, 196.0f);
  GivePath(0, {MapPoint_Pack(200, 230)});
  Army_Move(AI, 0, 10000);
  EXPECT_EQ(Building(1).Undiscovered, 0);
  EXPECT_EQ(Game.Context.HeroLastMoveTime, 777);
}

TEST_F(ArmyMovementTest, NightArmiesShowOnlyAtNight) {
  std::vector<int32_t> refreshed;
  Context.Services.Army_UpdateOnMap = [&](int32_t a) { refreshed.push_back(a); };
  Army(1).Behaviour = 13;
  for (uint8_t part = 0; part < 8; ++part) {
    Game.State.DayPart = part;
    Army_Move(AI, 1, 0);
    EXPECT_EQ(Army(1).Hidden, part < 5 ? 1 : 0) << int(part);
  }
  // The map is refreshed only when the hidden state changes: once on hiding in part 0 and once on
  // showing in part 5.
  EXPECT_EQ(refreshed, std::vector<int32_t>({1, 1}));
}

TEST_F(ArmyMovementTest, ActiveGateAndRespawnInTheGroupsRichestBuilding) {
  Army(1).WakeMinute = 5;
  Game.State.GameClock = 50000;
  // The gate opens only after the wake minute has passed: 5 x 10000 is still too early, one unit
  // more is enough.
  EXPECT_FALSE(AI_Army_Active(AI, 1));
  Game.State.GameClock = 50001;
  EXPECT_TRUE(AI_Army_Active(AI, 1));

  const int32_t soldier = AddType();
  Type(soldier).Strength = 50;
  TGameArmy& army = Army(1);
  army.Alive = 0;
  army.Defeated = 1;
  army.RespawnPending = 1;
  army.RespawnCount = 1;
  army.RespawnDelayDays = 1;
  army.RespawnRules[1] = 1;
  army.Faction = 2;
  army.DeathTime = 0;
  Game.State.BehaviourBuildings[0] = {1, 1};
  Building(1).OwnerFaction = 2;
  Building(1).HireSlots[0] = {int16_t(soldier), 3, 0, {}};
  Scenario(1).X = 250.0f;
  Scenario(1).Z = 260.0f;
  Game.State.GameClock = 14400000;  // exactly one day: not yet
  EXPECT_FALSE(AI_Army_Active(AI, 1));
  EXPECT_EQ(army.Alive, 0);
  Game.State.GameClock = 14400001;
  // The call that brings the army back still returns false, so a respawned army does not act in
  // that same call.
  EXPECT_FALSE(AI_Army_Active(AI, 1));
  EXPECT_EQ(army.Alive, 1);
  EXPECT_EQ(army.Building, 1);
  EXPECT_EQ(army.CellX, 250);
  // Nowhere to go: the respawn is given up.
  army.Alive = 0;
  army.Defeated = 1;
  // With the only building held by another faction there is no place to return to. The pending
  // mark is cleared, so the respawn is not left waiting.
  Building(1).OwnerFaction = 3;
  EXPECT_FALSE(AI_Army_Active(AI, 1));
  EXPECT_EQ(army.RespawnPending, 0);
}

TEST_F(ArmyMovementTest, CountsFollowTheRoster) {
  TUnit& a = Enlist(1, 7);
  TUnit& b = Enlist(1, 7);
  TUnit& c = Enlist(1, 7);
  // The three units are one healthy, one at health 1 and one dead. Health 1 counts as living but
  // not as healthy, and the dead unit counts only towards UnitCount, so its elite class does not
  // show up.
  a.Health = 10;
  a.HireClass = 0;
  b.Health = 1;
  b.HireClass = 2;
  c.Health = 0;
  c.HireClass = 3;
  a.CurrentStats.Hits = 10;
  b.CurrentStats.Hits = 10;
  Army(1).Speed = 12345;
  Army_UpdateCounts(Game.State, 1);
  const TGameArmy& army = Army(1);
  EXPECT_EQ(army.UnitCount, 3);
  EXPECT_EQ(army.LivingCount, 2);
  EXPECT_EQ(army.HealthyCount, 1);
  EXPECT_EQ(army.LivingRecruits, 1);
  EXPECT_EQ(army.LivingMercenaries, 1);
  EXPECT_EQ(army.LivingElite, 0);
  EXPECT_EQ(army.Strength, a.Strength + b.Strength);
  EXPECT_EQ(army.WoundPercent, 45);  // 100 - 11 x 100 div 20
  EXPECT_FLOAT_EQ(army.MapSpeed, 1.2345f);
}

}  // namespace
