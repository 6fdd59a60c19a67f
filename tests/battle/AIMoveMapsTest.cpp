/*
 * Checks the step-distance maps the battle AI moves by, and the flag for units in contact. A flood
 * numbers cells by their steps from a start and leaves markers in the rest. Trimming then cuts
 * such a map down to the way to the nearest attack position, and pruning drops numbered cells that
 * no route joins to the start. The cases place units or fill a map by hand, run a stage or two and
 * compare cells.
 */
#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/AIMoveMaps.h"

namespace {

struct AIMoveMapsTest : ::testing::Test {
  // W must stay above S: members are initialised in declaration order, and S binds to the state W
  // holds.
  TBattleTestWorld W;
  TBattleState& S = *W.State;
  int32_t At(const TCellMap& map, int32_t x, int32_t y) { return CellMap_Get(map, Cell_Make(x, y)); }
};

TEST_F(AIMoveMapsTest, FloodGoesRoundAnObstacle) {
  W.PlaceUnit(1, 1, 0, 3);
  W.PlaceUnit(2, 1, 1, 2);
  W.PlaceUnit(2, 2, 1, 3);
  TCellMap map;
  Battle_CalkUnitMoveMap(S, 1, 1, map);
  EXPECT_EQ(At(map, 0, 3), 0);
  EXPECT_EQ(At(map, 1, 2), MoveMapHeld);
  EXPECT_EQ(At(map, 1, 3), MoveMapHeld);
  // The way round runs (0, 4) = 1, (1, 4) = 2, (2, 4) = 3, (2, 3) = 4.
  EXPECT_EQ(At(map, 0, 4), 1);
  EXPECT_EQ(At(map, 1, 4), 2);
  // Straight through the wall it would be two steps; round it, four.
  EXPECT_EQ(Hex_Distance(Cell_Make(0, 3), Cell_Make(2, 3)), 2);
  EXPECT_EQ(At(map, 2, 3), 4);
  EXPECT_EQ(At(map, -3, 1), MoveMapOffField);
  EXPECT_EQ(At(map, 2, 6), MoveMapOffField);
  EXPECT_EQ(MoveMap_MaxDistance(map), 4);
}

// Two of the three cells round the corner are held by the unit's own side, so friends block the
// flood just as enemies do.
TEST_F(AIMoveMapsTest, WalledInUnitReachesNothing) {
  W.PlaceUnit(1, 1, -3, 2);
  W.PlaceUnit(1, 2, -3, 3);
  W.PlaceUnit(1, 3, -2, 2);
  W.PlaceUnit(2, 1, -2, 1 + 1 + 1);
  TCellMap map;
  Battle_CalkUnitMoveMap(S, 1, 1, map);
  // The markers lie at or above MoveMapFree, so one comparison tells them from a step count.
  for (int32_t i = 0; i < CellMapSize; ++i)
    EXPECT_TRUE(map[size_t(i)] == 0 || map[size_t(i)] >= MoveMapFree) << i;
  EXPECT_EQ(At(map, 3, 3), MoveMapFree);
  EXPECT_EQ(MoveMap_MaxDistance(map), 0);
}

TEST_F(AIMoveMapsTest, FreeCellAndStopCell) {
  W.PlaceUnit(1, 1, -2, 3);
  W.PlaceUnit(2, 1, -1, 3);
  TCellMap map;
  Battle_CalkMoveMapFree(S, 1, 1, map, Cell_Make(-1, 3));
  EXPECT_EQ(At(map, -1, 3), 1);  // counted empty
  // From a free cell as start (side 0): the flood stops after the round that numbers the stop cell.
  TCellMap fromGoal, full;
  // The stop cell comes before the start cell. Side 0 and unit 0 name no unit, so the start has to
  // be given; the default TCell in the next call means no stop.
  Battle_CalkMoveMap(S, 0, 0, fromGoal, Cell_Make(3, 3), Cell_Make(-3, 3));
  Battle_CalkMoveMap(S, 0, 0, full, TCell{}, Cell_Make(-3, 3));
  EXPECT_EQ(At(fromGoal, -3, 3), 0);
  EXPECT_EQ(At(fromGoal, 3, 3), At(full, 3, 3));
  for (int32_t i = 0; i < CellMapSize; ++i) {
    // A stopped flood leaves farther cells at MoveMapFree, so only the cells it numbered can be
    // compared with the full map.
    const int32_t v = fromGoal[size_t(i)];
    if (v < MoveMapFree) {
      EXPECT_EQ(v, full[size_t(i)]) << i;  // values once given never change
    }
  }
  EXPECT_EQ(At(fromGoal, -2, 3), MoveMapHeld);
}

// The enemy is five steps away, so the nearest cell to strike it from is at 4.
TEST_F(AIMoveMapsTest, TrimToAttackPositions) {
  W.PlaceUnit(1, 1, -3, 3);
  W.PlaceUnit(2, 1, 2, 3);
  TCellMap map;
  Battle_CalkUnitMoveMap(S, 1, 1, map);
  const TCellMap before = map;
  TCellMap shooter = map;
  W.Unit(1, 1).AttackClass = 13;
  const int32_t measured = MoveMap_TrimToNearestAttack(S, 1, 1, false, shooter);
  EXPECT_EQ(shooter, before);  // a shooter without the flag only measures
  W.Unit(1, 1).AttackClass = 4;
  const int32_t d = MoveMap_TrimToNearestAttack(S, 1, 1, false, map);
  EXPECT_EQ(d, measured);
  EXPECT_EQ(d, 4);
  for (int32_t i = 0; i < CellMapSize; ++i) {
    const int32_t v = map[size_t(i)];
    EXPECT_TRUE(v >= MoveMapFree || v <= d) << i;
    if (v == d) {
      // Turns an index back into a cell: six rows to a column, columns from -3, rows from 1. Index
      // 32 gives 32 / 6 - 3 = 2 and 32 % 6 + 1 = 3, the enemy's own cell.
      const TCell c{i / 6 - 3, i % 6 + 1};
      EXPECT_EQ(Hex_Distance(c, Cell_Make(2, 3)), 1) << i;
    }
  }
  // Every kept position lies on a route from the start.
  TCellMap pruned = map;
  MoveMap_Prune(pruned);
  EXPECT_EQ(pruned, map);
}

TEST_F(AIMoveMapsTest, NoTargetMeansSixSixSixAndNothingTrimmed) {
  W.PlaceUnit(1, 1, -3, 3);
  TCellMap map;
  Battle_CalkUnitMoveMap(S, 1, 1, map);
  const TCellMap before = map;
  EXPECT_EQ(MoveMap_TrimToNearestAttack(S, 1, 1, true, map), MoveMapNoTarget);
  EXPECT_EQ(map, before);
}

// A cell numbered n needs a neighbour numbered n - 1 that is itself kept, so one cut can bring
// down the cells behind it.
TEST_F(AIMoveMapsTest, PruneCutsLooseCells) {
  TCellMap map;
  map.fill(MoveMapFree);
  CellMap_Set(map, Cell_Make(0, 3), 0);
  CellMap_Set(map, Cell_Make(0, 4), 1);
  CellMap_Set(map, Cell_Make(0, 5), 2);
  CellMap_Set(map, Cell_Make(-3, 2), 2);  // nothing at 1 beside it
  CellMap_Set(map, Cell_Make(-3, 3), 3);  // hangs on the loose cell
  MoveMap_Prune(map);
  EXPECT_EQ(At(map, 0, 5), 2);
  EXPECT_EQ(At(map, -3, 2), MoveMapFree);
  EXPECT_EQ(At(map, -3, 3), MoveMapFree);
}

// Ties go to the lower column, then the lower row, and a default TCell means that no value above
// zero was found.
TEST_F(AIMoveMapsTest, BestCellSearchesKeepTheFirstOfEquals) {
  TCellMap map{};
  EXPECT_EQ(CellMap_FindMinPositive(map), TCell{});
  CellMap_Set(map, Cell_Make(1, 2), -5);
  EXPECT_EQ(CellMap_FindMinPositive(map), TCell{});
  EXPECT_EQ(CellMap_FindMax(map), TCell{});
  CellMap_Set(map, Cell_Make(2, 2), 7);
  CellMap_Set(map, Cell_Make(-1, 4), 3);
  CellMap_Set(map, Cell_Make(0, 1), 3);
  CellMap_Set(map, Cell_Make(3, 3), 7);
  EXPECT_EQ(CellMap_FindMinPositive(map), Cell_Make(-1, 4));
  EXPECT_EQ(CellMap_FindMax(map), Cell_Make(2, 2));
}

// The flag is worked out anew on each call and can fall back to 0. An enemy two steps off does not
// set it, nor does the friend at (0, 4).
TEST_F(AIMoveMapsTest, EngagedFlagAndInsanity) {
  W.PlaceUnit(1, 1, 0, 3);
  W.PlaceUnit(1, 2, 0, 4);
  W.PlaceUnit(2, 1, 2, 3);
  BattleUnit_CalkEngaged(S, 1, 1);
  EXPECT_EQ(W.Unit(1, 1).Engaged, 0);
  W.PlaceUnit(2, 2, 1, 3);
  BattleUnit_CalkEngaged(S, 1, 1);
  EXPECT_EQ(W.Unit(1, 1).Engaged, 1);
  W.Unit(2, 2).Health = 0;  // the dead engage nobody
  BattleUnit_CalkEngaged(S, 1, 1);
  EXPECT_EQ(W.Unit(1, 1).Engaged, 0);
  // Unit 2 of side 2 is still dead, so only the friend at (0, 4) can set the flag now.
  GiveBonus(W.Unit(1, 1), TBonusType::eInsanity);  // the mad fight their own side
  BattleUnit_CalkEngaged(S, 1, 1);
  EXPECT_EQ(W.Unit(1, 1).Engaged, 1);
}

}  // namespace
