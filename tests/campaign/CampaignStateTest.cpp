/*
 * Checks how the campaign state is sized, cleared, copied and moved. Tables take their lengths
 * from ArmyCount and BuildingCount, so a test sets the counts first and then calls
 * CampaignState_SizeTables. The path tests start from StateWithPaths, whose trackers point into
 * the grids of their own state; a copy must aim them at its new grids, while a move carries grids
 * and trackers over together.
 */
#include <gtest/gtest.h>

#include "campaign/CampaignState.h"
#include "campaign/PathGrid.h"

namespace {

TEST(CampaignStateTest, TablesAreSizedFromTheCounts) {
  struct Case {
    int32_t armies, buildings;
  };
  for (const Case c : {Case{0, 0}, Case{3, 2}, Case{250, 1500}}) {
    TCampaignState state;
    state.ArmyCount = c.armies;
    state.BuildingCount = c.buildings;
    CampaignState_SizeTables(state);
    // Armies 0 to ArmyCount come first and one garrison per building follows, so 3 armies and 2
    // buildings need 6 entries, and even the empty case keeps entry 0.
    const size_t all = size_t(c.armies + c.buildings + 1);
    EXPECT_EQ(state.ArmyTable.size(), all);
    EXPECT_EQ(state.ArmyUnitsTable.size(), all);
    ASSERT_EQ(state.ArmyItemsTable.size(), all);
    EXPECT_EQ(state.ArmyItemsTable.back().size(), 1u);  // element 0 only
    EXPECT_EQ(state.Paths.ArmyTrackerTable.size(), size_t(c.armies + 1));
    EXPECT_EQ(state.NearDistances.size(), size_t(c.armies + 1));
    EXPECT_EQ(state.ReplanLevels.size(), size_t(c.armies + 1));
    // Integer division: 3 armies give 5 / 2 + 1 = 3 entries, no armies give 2.
    EXPECT_EQ(state.ReplanQueues[1].size(), size_t((c.armies + 2) / 2 + 1));
    ASSERT_EQ(state.ArmyRelationTable.size(), size_t(c.armies + 1));
    EXPECT_EQ(state.ArmyRelationTable[0].size(), size_t(c.armies + 1));
    ASSERT_EQ(state.BuildingRelationTable.size(), size_t(c.armies + 1));
    EXPECT_EQ(state.BuildingRelationTable[0].size(), size_t(c.buildings + 1));
    EXPECT_EQ(state.BuildingStateTable.size(), size_t(c.buildings + 1));
    EXPECT_EQ(state.SiegeInfo.Attacker, SiegeInfo_NoAssault);
    EXPECT_EQ(state.SiegeInfo.AttackerSide, SiegeInfo_NoAssault);
  }
}

TEST(CampaignStateTest, ResizingKeepsEntriesAndRemakesRelationsOnlyWhenTheArmyCountChanges) {
  TCampaignState state;
  state.ArmyCount = 2;
  state.BuildingCount = 1;
  CampaignState_SizeTables(state);
  state.ArmyTable[1].Gold = 50;
  state.ArmyRelationTable[1][2].Value = 7;
  state.BuildingCount = 3;  // buildings only: the army rows stay as they are
  CampaignState_SizeTables(state);
  EXPECT_EQ(state.ArmyTable.size(), 6u);
  EXPECT_EQ(state.ArmyTable[1].Gold, 50);
  EXPECT_EQ(state.ArmyRelationTable[1][2].Value, 7);
  // The row was made for one building and still has 1 + 1 entries although BuildingCount is 3; the
  // change of ArmyCount below remakes it with 4.
  EXPECT_EQ(state.BuildingRelationTable[1].size(), 2u);
  state.ArmyCount = 3;
  CampaignState_SizeTables(state);
  EXPECT_EQ(state.ArmyRelationTable[1][2].Value, 0);
  EXPECT_EQ(state.BuildingRelationTable[1].size(), 4u);
}

TEST(CampaignStateTest, ClearingAGameKeepsOnlyTheCarriedHero) {
  TCampaignState state;
  state.ArmyCount = 4;
  CampaignState_SizeTables(state);
  state.GameClock = 99;
  state.HeroCarryOver.Gold = 1234;
  state.CarryOverPresent = 1;
  CampaignState_ClearGame(state);
  // Compared with a fresh state, so the army count, the sized tables and the clock must all be
  // back at their defaults.
  TCampaignState expected;
  expected.HeroCarryOver.Gold = 1234;
  expected.CarryOverPresent = 1;
  EXPECT_EQ(state, expected);
}

// A state with a path grid and two trackers on it, one with a path.
TCampaignState StateWithPaths() {
  TCampaignState state;
  state.ArmyCount = 1;
  CampaignState_SizeTables(state);
  state.Paths.MakeGrid(16, 16);
  for (int32_t x = 0; x < 16; ++x)
    for (int32_t y = 0; y < 16; ++y) PF_SetCell(state.Paths.PathGrid.get(), x, y, 1);
  // Runs after MakeGrid, because each tracker is tied to the grids of the map it is given here.
  for (TPF_Tracker& tracker : state.Paths.ArmyTrackerTable) tracker.Init(state.Paths.PathFinderMap, 0, false);
  TPF_Tracker& tracker = state.Paths.ArmyTrackerTable[1];
  tracker.ClearSources();
  tracker.AddSource(MapPoint_Pack(12, 12), 0);
  tracker.Spread(MapPoint_Pack(2, 2), true);
  // EXPECT and not ASSERT: a fatal assertion returns without a value, which this function's return
  // type does not allow.
  EXPECT_TRUE(tracker.BuildPath(MapPoint_Pack(2, 2), true));
  return state;
}

TEST(CampaignStateTest, CopiesHaveTheirOwnPathGridsAndCompareEqual) {
  auto original = std::make_unique<TCampaignState>(StateWithPaths());
  TCampaignState copy = *original;
  EXPECT_EQ(copy, *original);
  EXPECT_NE(copy.Paths.PathGrid.get(), original->Paths.PathGrid.get());
  for (const TPF_Tracker& tracker : copy.Paths.ArmyTrackerTable) {
    EXPECT_EQ(tracker.Cost, copy.Paths.PathFinderMap.Cost);
    EXPECT_EQ(tracker.Distance, copy.Paths.PathFinderMap.Distance);
    EXPECT_EQ(tracker.Fronts, copy.Paths.PathFinderMap.Fronts);
  }
  // Kept before the search is run again, which must find the same way on the copy's grids alone.
  const std::vector<uint32_t> wayPoints = copy.Paths.ArmyTrackerTable[1].WayPoints;
  original.reset();  // the copy's trackers must not lean on the original's grids
  TPF_Tracker& tracker = copy.Paths.ArmyTrackerTable[1];
  tracker.ClearSources();
  tracker.AddSource(MapPoint_Pack(12, 12), 0);
  tracker.Spread(MapPoint_Pack(2, 2), true);
  ASSERT_TRUE(tracker.BuildPath(MapPoint_Pack(2, 2), true));
  EXPECT_EQ(tracker.WayPoints, wayPoints);

  // Built separately, with grids at other addresses, and still equal to the copy: the comparison
  // goes by contents.
  TCampaignState other = StateWithPaths();
  EXPECT_EQ(copy, other);
  PF_SetCell(other.Paths.PathGrid.get(), 5, 5, 0);
  EXPECT_NE(copy, other);
  other = copy;
  EXPECT_EQ(copy, other);
  other.ArmyTable[0].Reserved0[2] = 1;  // reserved bytes count too
  EXPECT_NE(copy, other);
}

TEST(CampaignStateTest, MovedStateKeepsItsTrackersOnItsGrids) {
  TCampaignState state = StateWithPaths();
  // The address is noted before the move, as the moved state must hold this same allocation and
  // not a copy of it.
  const TPF_Grid* grid = state.Paths.PathGrid.get();
  TCampaignState moved = std::move(state);
  EXPECT_EQ(moved.Paths.PathGrid.get(), grid);
  EXPECT_EQ(moved.Paths.ArmyTrackerTable[1].Cost, grid);
}

}  // namespace
