/*
 * Checks the rules of the hex battlefield on small hand-made states: cell geometry, unit and cell
 * queries, reach, flanks, facing and the change of rounds, then how cells and headings map into
 * the 3D world. A typical test creates an empty state, places units through PlaceUnit and compares
 * a query with a worked answer. A unit's place is held twice, in its own record and in the
 * occupancy map, so a test that moves a unit by hand has to think of both. Columns run from -3 to
 * 3 and rows from 1 to 6, with sides and units numbered from 1.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

#include "battle/BattleField.h"
#include "battle/BattleField3D.h"

namespace {

// Tests lean on the start values of fields they do not set; the initiative test, for example,
// expects HasWaited to begin at 0.
std::unique_ptr<TBattleState> NewState() { return std::make_unique<TBattleState>(); }

// Puts unit u of side s at (x, y) with the given attack class and health, and marks the cell.
TUnit& PlaceUnit(TBattleState& state, int32_t side, int32_t unit, int32_t x, int32_t y,
                 uint8_t attackClass = 4) {
  // The pointer is used unchecked, so side and unit must be valid numbers.
  TUnit& u = *Battle_Unit(state, side, unit);
  u.FormationColumn = x;
  u.FormationRow = y;
  u.AttackClass = attackClass;
  u.Health = 10;
  // The sign carries the side: positive for side 1, negative for side 2, and 0 for an empty cell.
  // Placing the same unit again leaves its old mark behind.
  CellMap_Set(state.Occupancy, Cell_Make(x, y), side == 1 ? unit : -unit);
  return u;
}

TEST(BattleFieldTest, FieldHasThirtyCells) {
  struct TCase {
    int32_t x, y;
    bool valid;
  };
  // The cases probe the slanted rims of the field. Together with the count below they fit columns
  // of 6, 5, 4 and 3 cells from the middle outwards: 6 + 2*5 + 2*4 + 2*3 = 30.
  const TCase cases[] = {{0, 6, true},  {1, 6, false}, {-2, 1, false}, {3, 5, false}, {-3, 1, false},
                         {-3, 2, true}, {3, 4, true},  {0, 1, true},   {0, 0, false}, {4, 3, false},
                         {-1, 5, true}, {2, 5, true},  {2, 6, false}};
  for (const TCase& c : cases) EXPECT_EQ(Hex_CellValid(c.x, c.y, 0), c.valid) << c.x << ", " << c.y;
  int32_t count = 0;
  for (int32_t x = -3; x <= 3; ++x)
    for (int32_t y = 1; y <= 6; ++y) count += Hex_CellValid(x, y, 0);
  EXPECT_EQ(count, 30);
  EXPECT_FALSE(Hex_CellValid(0, 3, 7));  // only directions 0..6
}

TEST(BattleFieldTest, NeighboursFollowTheColumnParity) {
  struct TCase {
    int32_t x, y, direction, wantX, wantY;
    bool valid;
  };
  // Sideways steps depend on whether the column is even. Direction 1 leads from (0, 3) to (1, 2),
  // one row up, but from (1, 3) to (2, 3) in the same row. Direction 0 is the cell itself, and 7
  // to 18 reach two cells out. An unknown direction such as 19, or a start as far off as column
  // 20, hands back the start and false.
  const TCase cases[] = {
      {0, 3, 1, 1, 2, true},
      {1, 3, 1, 2, 3, true},
      {0, 3, 3, 0, 4, true},
      {1, 3, 6, 1, 2, true},
      {0, 3, 7, 2, 3, true},
      {1, 3, 8, 2, 5, true},
      {0, 3, 15, 0, 5, true},
      {0, 3, 0, 0, 3, true},
      {0, 6, 3, 0, 7, false},
      {3, 4, 2, 4, 5, false},
      {-1, 3, 4, -2, 4, true},
      {0, 3, 19, 0, 3, false},
      // Starts off the 7 x 6 grid still step, and may land on the field.
      {-4, 3, 2, -3, 3, true},
      {5, 3, 4, 4, 4, false},
      {20, 3, 1, 20, 3, false},
      {0, 0, 3, 0, 1, true},
  };
  for (const TCase& c : cases) {
    // The value -99 cannot be a real answer, so a call that leaves its outputs unwritten shows up.
    // Note that the row output comes before the column output.
    int32_t outX = -99, outY = -99;
    EXPECT_EQ(Hex_Neighbour(c.x, c.y, c.direction, outY, outX), c.valid)
        << c.x << "," << c.y << " d" << c.direction;
    // The outputs are checked for refused steps too: (0, 6) in direction 3 returns false and still
    // reports (0, 7).
    EXPECT_EQ(outX, c.wantX) << c.direction;
    EXPECT_EQ(outY, c.wantY) << c.direction;
  }
  // Over the whole field: a step in direction d is undone by the opposite one, d + 3; the six
  // near directions land at distance 1 and the twelve far ones at distance 2, all distinct; a
  // cell's validity in directions 0..6 is that of the step.
  for (int32_t x = -3; x <= 3; ++x)
    for (int32_t y = 1; y <= 6; ++y) {
      if (!Hex_CellValid(x, y, 0)) continue;
      std::set<std::pair<int32_t, int32_t>> seen;
      for (int32_t d = 1; d <= 18; ++d) {
        int32_t nx = 0, ny = 0;
        const bool on = Hex_Neighbour(x, y, d, ny, nx);
        EXPECT_TRUE(seen.insert({nx, ny}).second) << x << "," << y << " d" << d;
        EXPECT_EQ(Hex_Distance(Cell_Make(x, y), Cell_Make(nx, ny)), d <= 6 ? 1 : 2)
            << x << "," << y << " d" << d;
        if (d > 6) continue;
        // With a direction given, Hex_CellValid judges the neighbour in that direction instead of
        // the cell itself.
        EXPECT_EQ(Hex_CellValid(x, y, d), on) << x << "," << y << " d" << d;
        if (!on) continue;
        int32_t bx = 0, by = 0;
        // This formula adds 3 and wraps within 1..6: 1 gives 4, 4 gives 1 and 6 gives 3. Only
        // steps that stay on the field are walked back.
        EXPECT_TRUE(Hex_Neighbour(nx, ny, (d + 2) % 6 + 1, by, bx));
        EXPECT_EQ(Cell_Make(bx, by), Cell_Make(x, y)) << x << "," << y << " d" << d;
      }
    }
}

TEST(BattleFieldTest, TwoStepDirectionNeedsTheCellBetweenEmpty) {
  auto state = NewState();
  TCell out;
  // Direction 15 goes two rows down, from (0, 1) to (0, 3), so the cell between is (0, 2). A unit
  // placed there blocks it in the next check.
  EXPECT_TRUE(Cell_Neighbour(*state, Cell_Make(0, 1), 15, out));
  EXPECT_EQ(out, Cell_Make(0, 3));
  CellMap_Set(state->Occupancy, Cell_Make(0, 2), 4);
  EXPECT_FALSE(Cell_Neighbour(*state, Cell_Make(0, 1), 15, out));
  EXPECT_TRUE(Cell_Neighbour(*state, Cell_Make(0, 1), 3, out));  // one step is not blocked
  // Unlike Hex_Neighbour, this function does not accept direction 0 as the cell itself.
  EXPECT_FALSE(Cell_Neighbour(*state, Cell_Make(0, 1), 0, out));
}

TEST(BattleFieldTest, HexDistance) {
  struct TCase {
    TCell a, b;
    int32_t distance;
  };
  // Row differences alone mislead: from (0, 3) the cell (1, 2) is a neighbour while (1, 4) is two
  // steps away, because an even column touches rows y - 1 and y of the next one. Both orders are
  // checked, as distance must be symmetric.
  const TCase cases[] = {{{0, 3}, {1, 4}, 2}, {{0, 3}, {1, 2}, 1}, {{-3, 3}, {3, 3}, 6},
                         {{0, 1}, {0, 6}, 5}, {{1, 3}, {1, 3}, 0}, {{-1, 1}, {0, 1}, 1}};
  for (const TCase& c : cases) {
    EXPECT_EQ(Hex_Distance(c.a, c.b), c.distance);
    EXPECT_EQ(Hex_Distance(c.b, c.a), c.distance);
  }
}

TEST(BattleFieldTest, CellMapsAreColumnMajorAndIgnorePairsOutsideTheGrid) {
  TCellMap map{};
  CellMap_Set(map, Cell_Make(-3, 1), 7);
  CellMap_Add(map, Cell_Make(3, 6), 5);
  CellMap_Sub(map, Cell_Make(3, 6), 2);
  EXPECT_EQ(map[0], 7);
  EXPECT_EQ(map[41], 3);
  // The index is (x + 3) * 6 + (y - 1), here 4 * 6 + 1 = 25. The corners (-3, 1) and (3, 6) give 0
  // and 41.
  EXPECT_EQ(CellMap_Index(Cell_Make(1, 2)), 25);
  // By the index formula (4, 1) would land on 42, past the last slot, and (0, 0) on 17, which
  // belongs to (-1, 6). Checking the index alone would miss the second, so the pair itself has to
  // be in range.
  CellMap_Set(map, Cell_Make(4, 1), 9);
  CellMap_Set(map, Cell_Make(0, 0), 9);
  EXPECT_EQ(CellMap_Get(map, Cell_Make(0, 7)), 0);
  TByteCellMap bytes{};
  CellMap_SetByte(bytes, Cell_Make(0, 3), 35);
  EXPECT_EQ(CellMap_GetByte(bytes, Cell_Make(0, 3)), 35);
  EXPECT_EQ(CellMap_GetByte(bytes, Cell_Make(-4, 3)), 0);
}

TEST(BattleFieldTest, FindMaxKeepsTheFirstOfEquals) {
  TCellMap map{};
  // Negative values fill the map to show that they do not count as a maximum; the result is then
  // (0, 0), which is not a cell of the field.
  map.fill(-4);
  EXPECT_EQ(CellMap_FindMax(map), Cell_Make(0, 0));  // nothing positive
  CellMap_Set(map, Cell_Make(1, 2), 9);
  CellMap_Set(map, Cell_Make(-1, 5), 9);
  CellMap_Set(map, Cell_Make(2, 4), 3);
  // (-1, 5) was set later but has index 16 against 25 for (1, 2), so the scan meets it first and
  // an equal value does not replace it.
  EXPECT_EQ(CellMap_FindMax(map), Cell_Make(-1, 5));
  CellMap_Set(map, Cell_Make(3, 4), 10);
  EXPECT_EQ(CellMap_FindMax(map), Cell_Make(3, 4));
}

TEST(BattleFieldTest, StatAndBonusQueriesReadTheWorkingCopyOnlyForTheWorkUnit) {
  auto state = NewState();
  TUnit& a = PlaceUnit(*state, 1, 2, -1, 3, AttackRanged);
  a.CurrentStats.AttackShot = 9;
  a.CurrentStats.AttackBlow = 4;
  BonusSet_Include(a.BonusSet, int(TBonusType::bPike));
  TUnitStats work = a.CurrentStats;
  work.AttackShot = 20;
  // The working copy is kept as raw storage, so the changed stats are copied in as bytes. They
  // differ from the real ones in AttackShot, 20 against 9, and PreviewHealth differs from Health,
  // 3 against 10.
  std::memcpy(a.PreviewStats, &work, sizeof(work));
  a.PreviewHealth = 3;
  EXPECT_EQ(BattleUnit_GetStat(*state, 1, 2, 0), 9);
  EXPECT_EQ(BattleUnit_GetStat(*state, 1, 2, 3), 4);
  EXPECT_TRUE(BattleUnit_HasBonus(*state, 1, 2, TBonusType::bPike));
  EXPECT_EQ(BattleUnit_Health(*state, 1, 2), 10);
  // From here on, the same queries for this unit answer from the working copy. The pike bonus was
  // put only into the real set, so it is no longer found.
  state->WorkSide = 1;
  state->WorkUnit = 2;
  EXPECT_EQ(BattleUnit_GetStat(*state, 1, 2, 0), 20);
  EXPECT_FALSE(BattleUnit_HasBonus(*state, 1, 2, TBonusType::bPike));
  EXPECT_EQ(BattleUnit_Health(*state, 1, 2), 3);
  // Without an attack class stat 0 reads as 0. The lines after it show that unit 16, side 3 and
  // bonus 208 are out of range and give 0 or false.
  a.AttackClass = 0;
  EXPECT_EQ(BattleUnit_GetStat(*state, 1, 2, 0), 0);
  EXPECT_EQ(BattleUnit_GetStat(*state, 1, 16, 1), 0);
  EXPECT_EQ(BattleUnit_GetStat(*state, 3, 1, 1), 0);
  EXPECT_FALSE(BattleUnit_HasBonus(*state, 1, 2, 208));
}

TEST(BattleFieldTest, InitiativeKeyOrdersByStatUnitAndSide) {
  auto state = NewState();
  Battle_Unit(*state, 2, 3)->CurrentStats.Initiative = 5;
  Battle_Unit(*state, 1, 4)->CurrentStats.Initiative = 5;
  // At equal Initiative unit 3 comes out one above unit 4. Having waited takes 3000 off, 3174 -
  // 3000 = 174, which drops it below the 3173 of the other unit.
  EXPECT_EQ(BattleUnit_Initiative(*state, 2, 3), 3174);
  EXPECT_EQ(BattleUnit_Initiative(*state, 1, 4), 3173);
  Battle_Unit(*state, 2, 3)->HasWaited = 1;
  EXPECT_EQ(BattleUnit_Initiative(*state, 2, 3), 174);
}

TEST(BattleFieldTest, CellQueriesTellFriendFromFoeAndInsanitySwapsThem) {
  auto state = NewState();
  PlaceUnit(*state, 1, 1, -1, 3, AttackMelee);
  PlaceUnit(*state, 2, 1, 0, 3, AttackRanged);
  // An attack class of 0 accepts any class; another value must match that of the unit in the cell.
  EXPECT_TRUE(Cell_HoldsUnit(*state, 1, Cell_Make(0, 3), 0, RelationEnemy));
  EXPECT_TRUE(Cell_HoldsUnit(*state, 1, Cell_Make(0, 3), AttackRanged, RelationEnemy));
  EXPECT_FALSE(Cell_HoldsUnit(*state, 1, Cell_Make(0, 3), AttackMelee, RelationEnemy));
  EXPECT_FALSE(Cell_HoldsUnit(*state, 1, Cell_Make(0, 3), 0, RelationAlly));
  // Mind the argument order: the column follows the side, and the row comes last, after the
  // relation.
  EXPECT_TRUE(Cell_HoldsUnitXY(*state, 2, -1, AttackMelee, RelationEnemy, 3));
  EXPECT_TRUE(BattleUnit_CellHolds(*state, 1, 1, Cell_Make(0, 3), 0, RelationEnemy));
  // Insanity belongs to the asking unit, so it affects the BattleUnit_ queries, which know that
  // unit; the Cell_ queries get only a side.
  BonusSet_Include(Battle_Unit(*state, 1, 1)->BonusSet, int(TBonusType::eInsanity));
  EXPECT_FALSE(BattleUnit_CellHolds(*state, 1, 1, Cell_Make(0, 3), 0, RelationEnemy));
  EXPECT_TRUE(BattleUnit_CellHolds(*state, 1, 1, Cell_Make(0, 3), AttackRanged, RelationAlly));
  // Here the row comes before the column. The cell (-1, 3) is the unit's own, an ally's cell that
  // insanity turns into an enemy's.
  EXPECT_TRUE(BattleUnit_CellHoldsXY(*state, 1, 1, 0, RelationEnemy, 3, -1));
}

TEST(BattleFieldTest, ReachByAttackClass) {
  auto state = NewState();
  PlaceUnit(*state, 1, 1, -1, 3, AttackRanged);
  PlaceUnit(*state, 2, 1, 0, 3, AttackMelee);
  PlaceUnit(*state, 2, 2, 2, 3, AttackMelee);
  // An enemy melee unit next to the archer: only the adjacent enemy can be shot.
  EXPECT_TRUE(BattleUnit_CanHit(*state, 1, 1, 2, 1));
  EXPECT_FALSE(BattleUnit_CanHit(*state, 1, 1, 2, 2));
  // Both records are changed: the mark at (0, 3) is cleared and the unit's column moved, so no
  // enemy stands next to the archer and the far target can be shot.
  CellMap_Set(state->Occupancy, Cell_Make(0, 3), 0);
  Battle_Unit(*state, 2, 1)->FormationColumn = 3;
  EXPECT_TRUE(BattleUnit_CanHit(*state, 1, 1, 2, 2));
  // Melee: distance 1; a pike two out in a line with the cell between empty.
  TUnit& pike = PlaceUnit(*state, 1, 3, 0, 3, AttackMelee);
  EXPECT_FALSE(BattleUnit_CanHit(*state, 1, 3, 2, 2));
  BonusSet_Include(pike.BonusSet, int(TBonusType::bPike));
  EXPECT_TRUE(BattleUnit_CanHit(*state, 1, 3, 2, 2));
  CellMap_Set(state->Occupancy, Cell_Make(1, 3), -5);  // not between (0,3) and (2,3): direction 7
  EXPECT_TRUE(BattleUnit_CanHit(*state, 1, 3, 2, 2));
  EXPECT_FALSE(BattleUnit_CanHit(*state, 1, 3, 1, 3));  // itself
  // The mark at (2, 3) stays in the map, so it is the lack of health that rules the target out.
  Battle_Unit(*state, 2, 2)->Health = 0;
  EXPECT_FALSE(BattleUnit_CanHit(*state, 1, 3, 2, 2));
  TUnit& mage = PlaceUnit(*state, 1, 4, -3, 2, AttackMagic);
  // This goes from one outer column to the other, six steps, so magic is not held back by
  // distance. Without an attack class even the adjacent cell is refused below.
  EXPECT_TRUE(BattleUnit_CanHitCell(*state, 1, 4, Cell_Make(3, 4)));
  mage.AttackClass = 0;
  EXPECT_FALSE(BattleUnit_CanHitCell(*state, 1, 4, Cell_Make(-3, 3)));
}

TEST(BattleFieldTest, AttackDirectionAndFlanks) {
  auto state = NewState();
  PlaceUnit(*state, 1, 1, 0, 3);
  PlaceUnit(*state, 2, 1, 1, 2);  // direction 1 from (0, 3)
  EXPECT_EQ(BattleUnit_AttackDir(*state, 1, 1, 2, 1, 0), 1);
  // The last argument selects the target itself (0) or a flank query. With no enemy beside the
  // target, query 1 gives 0.
  EXPECT_EQ(BattleUnit_AttackDir(*state, 1, 1, 2, 1, 1), 0);
  PlaceUnit(*state, 2, 2, 1, 3);  // direction 2: the next flank
  // With an enemy at direction 2, query 1 gives the target's direction 1 and query 3 the flank's
  // direction 2. Query 2 looks to the other side and stays 0 until a unit stands at direction 6,
  // since the step before 1 wraps round to 6.
  EXPECT_EQ(BattleUnit_AttackDir(*state, 1, 1, 2, 1, 1), 1);
  EXPECT_EQ(BattleUnit_AttackDir(*state, 1, 1, 2, 1, 3), 2);
  EXPECT_EQ(BattleUnit_AttackDir(*state, 1, 1, 2, 1, 2), 0);
  PlaceUnit(*state, 2, 3, 0, 2);  // direction 6: the previous flank
  EXPECT_EQ(BattleUnit_AttackDir(*state, 1, 1, 2, 1, 2), 6);
  PlaceUnit(*state, 2, 4, 3, 3);
  EXPECT_EQ(BattleUnit_AttackDir(*state, 1, 1, 2, 4, 0), 0);  // not adjacent
}

// Facings are in ten-thousandths of a radian, so a full turn is 62832 and 31416 is half a turn.
// Half a turn swaps front and back.
TEST(BattleFieldTest, BehindMeansOutsideTheFrontHalf) {
  // A defender at (1, 3) facing 0 looks towards -Z, at side 1: an attacker at (-1, 3) is in
  // front, one at (3, 3) behind.
  EXPECT_FALSE(Cell_IsBehind(Cell_Make(-1, 3), Cell_Make(1, 3), 0));
  EXPECT_TRUE(Cell_IsBehind(Cell_Make(3, 3), Cell_Make(1, 3), 0));
  EXPECT_FALSE(Cell_IsBehind(Cell_Make(3, 3), Cell_Make(1, 3), 31416));
  EXPECT_FALSE(Cell_IsBehind(Cell_Make(-1, 3), Cell_Make(1, 3), 62000));  // 62000 is nearly 0
  EXPECT_TRUE(Cell_IsBehind(Cell_Make(-1, 3), Cell_Make(1, 3), 31416));
  // Cells off the grid (a damaged record) are measured the same way as those on it.
  EXPECT_TRUE(Cell_IsBehind(Cell_Make(5, 3), Cell_Make(1, 3), 0));
  EXPECT_FALSE(Cell_IsBehind(Cell_Make(-5, 3), Cell_Make(1, 3), 0));
  // Facings far outside a turn (a damaged record) only compare, they do not overflow.
  EXPECT_FALSE(Cell_IsBehind(Cell_Make(-1, 3), Cell_Make(1, 3), INT64_MIN));
  EXPECT_FALSE(Cell_IsBehind(Cell_Make(-1, 3), Cell_Make(1, 3), INT64_MAX));
}

TEST(BattleFieldTest, NewRoundRefreshesActionsKeepsWorstLossAndEndsAtTheRoundLimit) {
  auto state = NewState();
  TBattleRules rules;
  for (int32_t side = 1; side <= 2; ++side) {
    TBattleArmy& army = *Battle_Side(*state, side);
    army.LiveCount = 1;
    // The live list holds unit numbers counted from 1, so number 2 is the record Units[1] prepared
    // below.
    army.LiveUnits[0] = 2;
    army.Units[1].ActionsPerRound = 1;
    army.Units[1].MovesMade = 3;
  }
  // Against a WorstRound of 5 on both sides, the loss of 7 replaces it and the loss of 2 does not.
  // The round's losses are then cleared for the next count.
  state->RoundLoss = {7, 2};
  state->Sides[0].WorstRound = 5;
  state->Sides[1].WorstRound = 5;
  EXPECT_FALSE(Battle_NewRound(*state, rules));
  EXPECT_EQ(state->Round, 1);
  EXPECT_EQ(state->Sides[0].WorstRound, 7);
  EXPECT_EQ(state->Sides[1].WorstRound, 5);
  EXPECT_EQ(state->RoundLoss[0], 0);
  EXPECT_EQ(state->Sides[0].Units[1].ActionsLeft, 1);
  EXPECT_EQ(state->Sides[0].Units[1].MovesMade, 0);
  // The round is counted up before the limit is tested: the first call makes it 24 and goes on,
  // the second makes it 25 and ends the battle.
  state->Round = 23;
  EXPECT_FALSE(Battle_NewRound(*state, rules));
  EXPECT_TRUE(Battle_NewRound(*state, rules));  // round 25 starts with both sides standing
  EXPECT_EQ(state->Round, 25);
  EXPECT_TRUE(state->Ended);
  // Side 2 has no live units here, so the battle ends at once, far below the round limit.
  auto wiped = NewState();
  wiped->Sides[0].LiveCount = 1;
  EXPECT_TRUE(Battle_NewRound(*wiped, rules));
  // A live list with numbers outside 1..15 is skipped.
  auto hostile = NewState();
  hostile->Sides[0].LiveCount = 99;
  hostile->Sides[0].LiveUnits[0] = 40;
  hostile->Sides[1].LiveCount = 1;
  EXPECT_FALSE(Battle_NewRound(*hostile, rules));
}

TEST(BattleField3DTest, CellsInTheWorld) {
  // Rows run along X and columns along Z. An odd column is shifted by half a row, from -0.5125 to
  // 0.5125, which is 1.025 and so makes a row 2.05 deep. The column step is 2.05 * sin 60 =
  // 1.775352, which puts all neighbouring centres 2.05 apart.
  const TVec3 middle = Cell_ToWorld(0, 3);
  EXPECT_FLOAT_EQ(middle.x, -0.5125f);
  EXPECT_FLOAT_EQ(middle.y, 0.0f);
  EXPECT_FLOAT_EQ(middle.z, 0.0f);
  const TVec3 right = Cell_ToWorld(1, 3);
  EXPECT_FLOAT_EQ(right.x, 0.5125f);
  EXPECT_NEAR(right.z, 1.775352, 1e-6);
  const TVec3 left = Cell_ToWorld(-1, 3);
  EXPECT_FLOAT_EQ(left.x, 0.5125f);
  EXPECT_NEAR(left.z, -1.775352, 1e-6);
}

TEST(BattleField3DTest, TurnsTakeTheShortWay) {
  struct TCase {
    int64_t from, to, delta;
  };
  // A difference beyond half a turn is taken the other way round: 62000 - 1000 = 61000, less
  // 62832, is -1832. Exactly half a turn, 31416, stays positive, and one unit more flips to
  // -31415.
  const TCase cases[] = {
      {1000, 62000, -1832}, {62000, 1000, 1832}, {0, 31416, 31416}, {0, 31417, -31415}, {5000, 5000, 0}};
  for (const TCase& c : cases) EXPECT_EQ(Facing_TurnDelta(c.from, c.to), c.delta) << c.from << " -> " << c.to;
}

TEST(BattleField3DTest, PlaceAndFace) {
  auto state = NewState();
  TUnit& a = PlaceUnit(*state, 1, 1, -1, 3);
  TUnit& b = PlaceUnit(*state, 2, 1, 1, 3);
  // The arguments after the unit are the target's side and number, then a cell to look at. All
  // zeros place the unit without giving it anything to face.
  BattleUnit_PlaceAndFace(*state, 2, 1, 0, 0, 0, 0);
  a.Facing = 1000;
  BattleUnit_PlaceAndFace(*state, 1, 1, 2, 1, 0, 0);
  EXPECT_FLOAT_EQ(a.Position[0], 0.5125f);
  // The target lies towards +Z, which is heading 31416, so the turn is what remains from the
  // current 1000.
  EXPECT_EQ(a.TurnDelta, 31416 - 1000);
  EXPECT_EQ(a.TurnStartFacing, 1000);
  EXPECT_EQ(a.Facing, 1000);  // the animation turns it
  b.Facing = 0;
  BattleUnit_FaceTo(*state, 2, 1, 1, 1);
  EXPECT_EQ(b.TurnDelta, 0);  // heading towards -Z is 0
  // The target is the unit itself, which asks for no turn.
  BattleUnit_FaceTo(*state, 2, 1, 2, 1);
  EXPECT_EQ(b.TurnDelta, 0);
  // Towards a cell down the rows (+X): heading 47124, reached by a quarter turn back from 0.
  BattleUnit_PlaceAndFace(*state, 2, 1, 0, 0, 1, 5);
  EXPECT_EQ(b.TurnDelta, -15708);
}

}  // namespace
