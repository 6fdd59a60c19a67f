/*
 * Checks how computer armies get their turn to plan, how targets become weighted sources in an
 * army's tracker, and how the resulting way points lead it over the map. Build makes the world,
 * the grid and the trackers; a test then changes armies, relations or cells, plans, and reads
 * Sources and WayPoints from the tracker and the Goal marks from the relation tables. Scores that
 * need a battle take their forecast from a lambda, so the test decides who wins.
 */
#include <gtest/gtest.h>

#include "campaign/AIRandom.h"
#include "campaign/Contacts.h"
#include "campaign/MainAIOptions.h"
#include "campaign/MapDistance.h"
#include "campaign/Relations.h"
#include "campaign/StrategicPlan.h"
#include "campaign/TargetScores.h"
#include "engine/Tv6_PathFinder/Wavefront.h"
#include "engine/Tv6_System/Script.h"
#include "tests/campaign/StrategicTestSupport.h"

namespace {

class StrategicPlanTest : public ::testing::Test, protected TStrategicFixture {
 protected:
  void Build(int32_t armies, int32_t buildings) {
    MakeWorld(armies, buildings);
    // Armies must stand in place before MakeMap, which resets each tracker to its army's cell. A
    // later Place moves the army but not its tracker.
    for (int32_t a = 0; a <= armies; ++a) Place(a, 150.0f + 3 * a, 150.0f);
    MakeMap(512, 2);
    for (int32_t a = 0; a <= armies; ++a) {
      // Set after MakeMap, because InitTrackers replaces the move state of every army.
      Army(a).Speed = 75000;
      Army_SyncSpeed(Game.State, a);
    }
    // The hero's destination is his own cell, so he has nothing to plan until a test moves it.
    Game.Context.PlayerDestination = Army_MapPoint(Army(0));
    AI.Economy.AI_Army_RollWaypoints = [this](int32_t a) { AI_Army_RollWaypoints(AI, a); };
  }
  // Goes through Army_RequestReplan instead of writing ReplanLevels, so that PendingReplans stays
  // in step with the levels.
  void Request(int32_t a, int32_t level) {
    Army(a).PatrolCount = 1;
    Army(a).PatrolPoints[0] = {200, 200, 0, 100};
    Army_RequestReplan(Game.State, a, level);
  }
  const TPF_Tracker& Tracker(int32_t a) { return Game.State.Paths.ArmyTrackerTable[size_t(a)]; }
  // A zone over the whole playable ground.
  void Roam(int32_t a) {
    Army(a).PatrolCount = 1;
    // The corners of the playable square lie about 181 cells in a straight line from its centre at
    // 256, 256, so a radius of 200 takes them in.
    Army(a).PatrolPoints[0] = {256, 256, 0, 200};
  }
};

// The twenty-nine are army 0 and the 28 others. A request that is not served climbs one level per
// call, so a low one cannot wait for ever.
TEST_F(StrategicPlanTest, BudgetServesTwoOfTwentyNineAndAllUrgentOnes) {
  Build(28, 0);
  for (int32_t a = 1; a <= 4; ++a) Request(a, 3);
  for (int32_t a = 5; a <= 7; ++a) Request(a, 5);
  Request(8, 1);
  EXPECT_EQ(Game.State.PendingReplans, 8);
  EXPECT_FALSE(AI_ReplanArmies(AI));
  // Level 5 all at once (they count against the budget), then nothing left for the others.
  for (int32_t a = 5; a <= 7; ++a) EXPECT_EQ(Game.State.ReplanLevels[size_t(a)], 0) << a;
  // Unserved, so 3 has become 4; army 8 goes from 1 to 2 in the same way.
  for (int32_t a = 1; a <= 4; ++a) EXPECT_EQ(Game.State.ReplanLevels[size_t(a)], 4) << a;
  EXPECT_EQ(Game.State.ReplanLevels[8], 2);
  // Eight requests less the three urgent ones.
  EXPECT_EQ(Game.State.PendingReplans, 5);
  EXPECT_EQ(Game.State.ReplanQueues[0], std::vector<int32_t>({2, 5, 7}));
  EXPECT_EQ(Game.State.ReplanQueues[1], std::vector<int32_t>({1, 6}));
  // With no urgent ones the first two at the top level are taken.
  EXPECT_FALSE(AI_ReplanArmies(AI));
  EXPECT_EQ(Game.State.ReplanLevels[1], 0);
  EXPECT_EQ(Game.State.ReplanLevels[2], 0);
  // Passed over a second time: 3, then 4, now 5.
  EXPECT_EQ(Game.State.ReplanLevels[3], 5);
  // A waiting army keeps its request as it is.
  Army(3).WaitEnd = Game.State.GameClock + 1;
  AI_ReplanArmies(AI);
  EXPECT_EQ(Game.State.ReplanLevels[3], 5);
}

TEST_F(StrategicPlanTest, AnUnservedLevelTwoRequestReachesFiveAfterThreeSteps) {
  Build(28, 0);
  Request(3, 2);
  for (int32_t step = 1; step <= 3; ++step) {
    // Two fresh urgent requests use up the budget of two in each step, so army 3 is passed over
    // and climbs from 2 to 5.
    Request(1, 5);
    Request(2, 5);
    AI_ReplanArmies(AI);
    EXPECT_EQ(Game.State.ReplanLevels[3], 2 + step) << step;
  }
  // The same two rivals as before, yet army 3 is served: at level 5 it no longer depends on what
  // the budget has left.
  Request(1, 5);
  Request(2, 5);
  AI_ReplanArmies(AI);
  EXPECT_EQ(Game.State.ReplanLevels[3], 0);
}

TEST_F(StrategicPlanTest, NearGoalsWeighMore) {
  Build(1, 0);
  Place(1, 200.0f, 200.0f);
  // Starts from an empty list, so that the source count can be compared with the row number below.
  Game.State.Paths.ArmyTrackerTable[1].ClearSources();
  struct Case {
    int32_t dx;
    uint8_t kind;
    int32_t w, expected;
  };
  // Just inside 32 cells a building goal gets 125 nearer and an army goal 63; at 32 cells the
  // weight stays as it was. A plain goal gets no such bonus, even at 5 cells.
  const Case cases[] = {{31, GoalBuilding, 1125, 1000}, {31, GoalArmy, 1063, 1000},
                        {32, GoalBuilding, 1125, 1125}, {0, GoalBuilding, 500, 100},
                        {0, GoalArmy, 300, 100},        {5, GoalPlain, 700, 700}};
  int32_t index = 0;
  for (const Case& c : cases) {
    AI_Army_AddGoal(AI, MapPoint_Pack(200 + c.dx, 200 + index), c.w, c.kind, 1);
    ASSERT_EQ(Tracker(1).SourceCount, index + 1);
    // Each case sits on its own row so the distance grows by the row too: keep dx the larger.
    ++index;
  }
  // A source stores its weight plus 1: 1125 less 125 gives 1000, stored as 1001.
  EXPECT_EQ(Tracker(1).Sources[0].Distance, 1000 + 1);
  EXPECT_EQ(Tracker(1).Sources[1].Distance, 1000 + 1);
  EXPECT_EQ(Tracker(1).Sources[2].Distance, 1125 + 1);
  EXPECT_EQ(Tracker(1).Sources[5].Distance, 700 + 1);
}

TEST_F(StrategicPlanTest, HeroPlansToHisDestinationOnly) {
  Build(1, 0);
  EXPECT_FALSE(AI_Army_PlanPath(AI, 0));  // standing on it
  Game.Context.PlayerDestination = MapPoint_Pack(170, 160);
  EXPECT_TRUE(AI_Army_PlanPath(AI, 0));
  EXPECT_EQ(Tracker(0).WayPoints.back(), MapPoint_Pack(170, 160));
  EXPECT_EQ(Game.State.ArmyMoveStates[0].WayPoint, 1);
  // A target army's cell is opened for the plan and closed again.
  PathMap_SetCellXY(Game.State, 180, 160, 0);
  Game.Map.MapVertices(180, 160).PassabilityCopy = 0;
  Game.Context.PlayerDestination = MapPoint_Pack(180, 160);
  // Army 1 still stands at 153, 150; the path ends at the destination cell, not at the army.
  Game.Context.PlayerTargetArmy = 1;
  EXPECT_TRUE(AI_Army_PlanPath(AI, 0));
  EXPECT_EQ(Tracker(0).WayPoints.back(), MapPoint_Pack(180, 160));
  // Closed again, so the plan leaves no lasting hole in the grid.
  EXPECT_EQ(PathMap_GetCell(Game.State, MapPoint_Pack(180, 160)), 0);
  EXPECT_EQ(Game.State.ArmyRelationTable[0][1].Goal, 1);
}

// A goal beyond a wall round the army spreads no wave; once the wall opens the army goes there.
TEST_F(StrategicPlanTest, GoalsOutsideTheArmysRegionSpreadNothing) {
  Build(1, 0);
  Place(1, 150.0f, 150.0f);
  Army(1).RandomWayPointMode = 1;
  Army(1).RandomWayPoints[0] = TRandomWayPoint{250, 250};
  // Draws the four sides of a square from 140 to 160, corners included, so the ring round 150, 150
  // has no gap.
  for (int32_t i = 140; i <= 160; ++i)
    for (const auto [x, y] : {std::pair{i, 140}, std::pair{i, 160}, std::pair{140, i}, std::pair{160, i}})
      PathMap_SetCellXY(Game.State, x, y, 0);
  // The counter is compared with its value before the plan; an unchanged one shows that no search
  // ran, not just that none reached the goal.
  const int64_t before = Tracker(1).Fronts->EntriesMade;
  EXPECT_FALSE(AI_Army_PlanPath(AI, 1));
  EXPECT_EQ(Tracker(1).Fronts->EntriesMade, before);
  EXPECT_FALSE(Army_HasPath(Game.State, 1));

  // One open cell in the ring is enough to join the two regions.
  PathMap_SetCellXY(Game.State, 160, 150, 2);
  EXPECT_TRUE(AI_Army_PlanPath(AI, 1));
  EXPECT_EQ(Tracker(1).WayPoints.back(), MapPoint_Pack(250, 250));
}

TEST_F(StrategicPlanTest, ArmyWithoutZonesTakesNoArmyOrBuildingGoal) {
  Build(2, 1);
  int32_t forecasts = 0;
  AI.Services.Battle_Forecast = [&](int32_t, int32_t, TForecastOutcome& f) {
    ++forecasts;
    f.Side1Outcome = 0;
    f.Sides[0].StartCount = 0;
    return true;
  };
  Army(1).AIOptions[0] = 1;
  Relate(1, 2, -40);
  // Scores are cached for each pair, so the new relation counts only once the pair is marked
  // stale.
  Relation_MarkChanged(Game.State, 1);
  Place(2, 170.0f, 150.0f);
  EXPECT_FALSE(AI_Army_PlanPath(AI, 1));
  EXPECT_EQ(forecasts, 1);  // scored, but no point is allowed for it
  EXPECT_EQ(Tracker(1).SourceCount, 0);
  EXPECT_EQ(Game.State.ArmyRelationTable[1][2].Goal, 0);
  EXPECT_FALSE(Army_HasPath(Game.State, 1));
}

TEST_F(StrategicPlanTest, AvoidedTargetsGetPenaltiesAndHolyGroundKeepsUndeadAway) {
  Build(2, 1);
  Roam(1);
  AI.Services.Battle_Forecast = [&](int32_t, int32_t, TForecastOutcome& f) {
    // Outcome 3 is a defeat for the planning army, which turns the target's weight negative: a
    // penalty on the ground instead of a goal.
    f.Side1Outcome = 3;
    f.Sides[1].StartCount = 0;  // nothing lost on their side: a hopeless fight
    return true;
  };
  Army(1).AIOptions[0] = 1;
  Army(1).Behaviour = 14;
  Relate(1, 2, -40);
  Relation_MarkChanged(Game.State, 1);
  Place(2, 170.0f, 150.0f);
  Scenario(1).BuildingType = 4;  // a church
  Scenario(1).CellX = 200;
  Scenario(1).CellZ = 150;
  Building(1).OwnerFaction = 0;
  Game.State.FactionRelationTable.assign(1, std::vector<int32_t>(1, 0));
  AI_Army_PlanPath(AI, 1);
  const int32_t w = AI_Army_TargetToArmy(AI, 1, 2);
  EXPECT_LT(w, 0);
  const TPF_Tracker& tracker = Tracker(1);
  // The cost grid starts at map cell 128 in both directions and is stored row by row: cell 170,
  // 150 is at 22 x Width + 42.
  const auto effective = [&](int32_t x, int32_t y) {
    return tracker.EffectiveCost->Cells[size_t(y - 128) * size_t(tracker.Width) + size_t(x - 128)];
  };
  // After the spread the grid holds cost x penalty: the open ground costs 2.
  EXPECT_GT(effective(170, 150), 2);
  EXPECT_GT(effective(200, 150), 2);
  // Far from both the army and the church, so the plain cost is left.
  EXPECT_EQ(effective(300, 300), 2);
}

TEST_F(StrategicPlanTest, RandomWayPointsStayOnTheMapAndInsideZones) {
  Build(2, 0);
  // A fixed seed makes the rolled points the same in each run.
  AI_ReseedRandom(Game.State, 1, 0, 0);
  AI_Army_RollWaypoints(AI, 1);
  for (const TRandomWayPoint p : Army(1).RandomWayPoints) {
    const int32_t x = p.X, y = p.Y;
    EXPECT_GE(x, 32);
    EXPECT_LT(x, 512 - 32);
    EXPECT_GE(y, 32);
    EXPECT_LT(y, 512 - 32);
  }
  Army(2).PatrolCount = 1;
  Army(2).PatrolPoints[0] = {220, 220, 1, 6};
  AI_Army_RollWaypoints(AI, 2);
  for (const TRandomWayPoint p : Army(2).RandomWayPoints)
    EXPECT_LE(Map_Distance(MapPoint_Pack(p.X, p.Y), MapPoint_Pack(220, 220)), 6);
  // A zone outside the playable ground has no allowed cell: the points stay as they were.
  Army(2).PatrolPoints[0] = {20, 20, 1, 6};
  const TRandomWayPoint before = Army(2).RandomWayPoints[0];
  AI_Army_RollWaypoints(AI, 2);
  const TRandomWayPoint after = Army(2).RandomWayPoints[0];
  EXPECT_EQ(int32_t(after.X), int32_t(before.X));
  EXPECT_EQ(int32_t(after.Y), int32_t(before.Y));
}

TEST_F(StrategicPlanTest, MarkingAnArmyOrAGarrisonStale) {
  Build(2, 2);
  // An army's change makes its own row stale and its column in the other armies' rows, but not
  // pairs it has no part in, such as 0 and 2.
  Relation_MarkChanged(Game.State, 1);
  EXPECT_EQ(Game.State.ArmyRelationTable[1][2].Recompute, 1);
  EXPECT_EQ(Game.State.ArmyRelationTable[0][1].Recompute, 1);
  EXPECT_EQ(Game.State.ArmyRelationTable[0][2].Recompute, 0);
  EXPECT_EQ(Game.State.BuildingRelationTable[1][2].Recompute, 1);
  EXPECT_EQ(Game.State.BuildingRelationTable[2][2].Recompute, 0);
  // A garrison is named by its target index. Its change makes the building's column stale for the
  // armies and leaves other buildings alone.
  Relation_MarkChanged(Game.State, Target_Index(Game.State, 2));
  EXPECT_EQ(Game.State.BuildingRelationTable[2][2].Recompute, 1);
  EXPECT_EQ(Game.State.BuildingRelationTable[0][2].Recompute, 1);
  EXPECT_EQ(Game.State.BuildingRelationTable[0][1].Recompute, 0);
}

TEST_F(StrategicPlanTest, AComputerArmyWalksToItsTaskAlongThePathAroundAWall) {
  Build(1, 1);
  Place(1, 160.0f, 200.0f);
  // A wall across x = 200 with a gap at y = 250.
  for (int32_t y = 130; y <= 380; ++y)
    if (y != 250) PathMap_SetCellXY(Game.State, 200, y, 0);
  Scenario(1).CellX = 240;
  Scenario(1).CellZ = 200;
  Game.Map.MapVertices(240, 200).CoveringBuilding = 1;
  Army(1).TaskKind = 4;
  Army(1).TaskTarget = 1;
  ASSERT_TRUE(AI_Army_PlanPath(AI, 1));
  const std::vector<uint32_t> path = Tracker(1).WayPoints;
  EXPECT_EQ(path.back(), MapPoint_Pack(240, 200));
  bool throughGap = false;
  // The limit of 400 steps makes an army that gets stuck fail the checks below instead of looping
  // for ever.
  for (int32_t step = 0; step < 400 && Army(1).TaskKind != 0; ++step) {
    if (Army_Move(AI, 1, 10000)) {
      const uint32_t cell = Army_MapPoint(Army(1));
      EXPECT_NE(PathMap_GetCell(Game.State, cell), 0) << MapPoint_X(cell) << "," << MapPoint_Y(cell);
      // Three cells either side of the gap are accepted. Each step on x = 200 sets the flag anew,
      // so the last one decides.
      if (MapPoint_X(cell) == 200) throughGap = MapPoint_Y(cell) >= 247 && MapPoint_Y(cell) <= 253;
    }
    // Re-plans on the way aim at the same task.
    if (Game.State.PendingReplans > 0) AI_ReplanArmies(AI);
  }
  EXPECT_TRUE(throughGap);
  EXPECT_EQ(Army(1).TaskKind, 0);
  EXPECT_EQ(Army(1).Building, 1);
  EXPECT_LE(Map_Distance(Army_MapPoint(Army(1)), MapPoint_Pack(240, 200)), 2);
}

TEST_F(StrategicPlanTest, HostileArmiesPlanTowardsEachOther) {
  Build(2, 0);
  Place(1, 200.0f, 200.0f);
  Place(2, 260.0f, 230.0f);
  Roam(1);
  Roam(2);
  Army(1).Faction = 1;
  Army(2).Faction = 2;
  Army(1).AIOptions[0] = 1;
  Army(2).AIOptions[0] = 1;
  // A stored -100 is r = -5. The factor grows by 625 a step from 6875 at 0, so it is 10000 here.
  Relate(1, 2, -100);
  Relation_MarkChanged(Game.State, 1);
  Relation_MarkChanged(Game.State, 2);
  Game.Rules.MainAIRules[0].AtackArmyPriorityNormal = 500;
  // Whichever army asks, the forecast is a victory with its one unit unhurt, so both sides want
  // the fight.
  AI.Services.Battle_Forecast = [](int32_t, int32_t, TForecastOutcome& f) {
    f.Side1Outcome = 0;
    f.Sides[0].StartCount = 1;
    f.Sides[0].Units = {{0, 10, 10}};
    return true;
  };
  ASSERT_TRUE(AI_Army_PlanPath(AI, 1));
  ASSERT_TRUE(AI_Army_PlanPath(AI, 2));
  EXPECT_EQ(Tracker(1).WayPoints.back(), Army_MapPoint(Army(2)));
  EXPECT_EQ(Tracker(2).WayPoints.back(), Army_MapPoint(Army(1)));
  EXPECT_EQ(Game.State.ArmyRelationTable[1][2].Goal, 1);
  EXPECT_EQ(Game.State.ArmyRelationTable[2][1].Goal, 1);
  const int32_t before = Map_Distance(Army_MapPoint(Army(1)), Army_MapPoint(Army(2)));
  // Both walk along the paths planned above, each towards the cell where the other stood then, so
  // the distance must shrink.
  for (int32_t step = 0; step < 10; ++step) {
    Army_Move(AI, 1, 10000);
    Army_Move(AI, 2, 10000);
  }
  EXPECT_LT(Map_Distance(Army_MapPoint(Army(1)), Army_MapPoint(Army(2))), before - 30);
}

// The shipped priorities 85, 75, 65, 55, 45 of the five attitudes: a random way point starts at
// (100 - priority) x 10, so the attitude that likes random targets most gets the nearest start.
TEST_F(StrategicPlanTest, RandomWayPointsWeighByTheAttitudesPriority) {
  Build(1, 0);
  // The priorities pass through the script reader, so the test covers the reading of the list as
  // well as the weight made from it.
  TScript script = TScript::FromBuffer("[MainAI]\nRandomTargetPriority = 85, 75, 65, 55, 45\n", true);
  MainAIOptions_ReadRules(script, Game.Rules);
  Place(1, 150.0f, 150.0f);
  Army(1).RandomWayPointMode = 1;
  const int32_t expected[] = {150, 250, 350, 450, 550};
  for (uint8_t attitude = 0; attitude < 5; ++attitude) {
    Army(1).Attitude = attitude;
    Army(1).RandomWayPoints[0] = TRandomWayPoint{250, 250};
    ASSERT_TRUE(AI_Army_PlanPath(AI, 1)) << int(attitude);
    // The army has no zone, so its way point is the one source. The count stays 1 in each round
    // because a plan does not add to the sources of the last.
    ASSERT_EQ(Tracker(1).SourceCount, 1) << int(attitude);
    EXPECT_EQ(Tracker(1).Sources[0].Distance, expected[attitude] + 1) << int(attitude);
  }
}

}  // namespace
