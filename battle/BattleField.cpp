/*
 * Answers the battle rules' questions about cells and units: who acts first, who stands where, who
 * can strike whom and from which side, and it also opens each new round. The reach queries narrow
 * down step by step: BattleUnit_CanHit checks the target, then passes both units' cells to
 * BattleUnit_CanHitFrom, which decides by attack class. The queries only read the battle state
 * through the inline cell helpers, while Battle_NewRound changes it.
 */
#include "battle/BattleField.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "battle/BattleField3D.h"

namespace {

// Makes no health test of its own; callers that need a living unit check Health themselves.
const TUnit* LiveUnit(const TBattleState& state, int32_t side, int32_t unit) {
  return Battle_Unit(state, side, unit);
}

}  // namespace

TCell CellMap_FindMax(const TCellMap& map) {
  TCell best{0, 0};
  int32_t bestValue = 0;
  for (int32_t x = -3; x <= 3; ++x)
    for (int32_t y = 1; y <= 6; ++y) {
      const int32_t value = map[size_t(CellMap_Index(Cell_Make(x, y)))];
      // Y == 0 marks that nothing has been found yet, and the strict comparison keeps the first of
      // equal values.
      if (value > 0 && (best.Y == 0 || value > bestValue)) {
        best = Cell_Make(x, y);
        bestValue = value;
      }
    }
  return best;
}

int32_t BattleUnit_Initiative(const TBattleState& state, int32_t side, int32_t unit) {
  const TUnit* u = LiveUnit(state, side, unit);
  if (!u) return 0;
  // For units 1..15 the last two terms add at most 28 + 1 = 29, less than one statistic point
  // (30), so they only break ties: lower unit number first, then side 1. Unit 1 of side 1 with
  // statistic 50 gets 1500 + 28 + 1 = 1529.
  int32_t key = BattleUnit_GetStat(state, side, unit, 2) * 30 + (15 - unit) * 2 + (2 - side);
  // Worth 100 statistic points, which puts units that have not waited ahead of those that have,
  // unless the statistics differ by more than that.
  if (!u->HasWaited) key += 3000;
  return key;
}

// x and y are separated by the attack class and the relation; all are int32_t, so the compiler
// accepts swapped arguments.
bool Cell_HoldsUnitXY(const TBattleState& state, int32_t side, int32_t x, int32_t attackClass,
                      int32_t relation, int32_t y) {
  return Cell_HoldsUnit(state, side, Cell_Make(x, y), attackClass, relation);
}

bool BattleUnit_CellHolds(const TBattleState& state, int32_t side, int32_t unit, const TCell& cell,
                          int32_t attackClass, int32_t relation) {
  const TUnit* u = LiveUnit(state, side, unit);
  if (!u) return false;
  if (!BonusSet_Has(u->BonusSet, int(TBonusType::eInsanity)))
    return Cell_HoldsUnit(state, side, cell, attackClass, relation);
  // Insane: the own side is the enemy, the other side the friends.
  if (relation == RelationEnemy) return Cell_HoldsUnit(state, side, cell, attackClass, RelationAlly);
  return Cell_HoldsUnit(state, side, cell, attackClass, RelationEnemy);
}

// Here y comes before x, unlike in Cell_HoldsUnitXY.
bool BattleUnit_CellHoldsXY(const TBattleState& state, int32_t side, int32_t unit, int32_t attackClass,
                            int32_t relation, int32_t y, int32_t x) {
  return BattleUnit_CellHolds(state, side, unit, Cell_Make(x, y), attackClass, relation);
}

bool BattleUnit_CanHitFrom(const TBattleState& state, int32_t side, int32_t unit, const TCell& from,
                           const TCell& target) {
  const TUnit* u = LiveUnit(state, side, unit);
  if (!u || u->Health < 1) return false;
  const int32_t distance = Hex_Distance(from, target);
  switch (u->AttackClass) {
    case AttackMelee:
      if (distance == 1) return true;
      if (distance == 2 && BattleUnit_HasBonus(state, side, unit, TBonusType::bPike)) {
        // Directions 7..18 are the twelve cells two steps away. Those in a straight line, 13..18,
        // fail when any unit, friend or foe, stands in between; 7..12 have no such test.
        for (int32_t d = 7; d <= 18; ++d) {
          TCell reach;
          if (Cell_Neighbour(state, from, d, reach) && Cell_Equal(reach, target)) return true;
        }
      }
      return false;
    case AttackRanged:
      // Point-blank targets skip the check below, so a shooter with enemy melee units beside it
      // can still hit an adjacent cell.
      if (distance <= 1) return true;
      for (int32_t d = 1; d <= 6; ++d) {
        TCell next;
        if (Cell_Neighbour(state, from, d, next) &&
            Cell_HoldsUnit(state, side, next, AttackMelee, RelationEnemy))
          return false;
      }
      return true;
    case AttackMagic:
      return true;
    default:
      return false;
  }
}

bool BattleUnit_CanHitCell(const TBattleState& state, int32_t side, int32_t unit, const TCell& target) {
  return BattleUnit_CanHitFrom(state, side, unit, BattleUnit_Cell(state, side, unit), target);
}

// A unit cannot target itself, but a target on its own side is not refused.
bool BattleUnit_CanHit(const TBattleState& state, int32_t side, int32_t unit, int32_t targetSide,
                       int32_t targetUnit) {
  const TUnit* target = LiveUnit(state, targetSide, targetUnit);
  if (!target || target->Health < 1 || (side == targetSide && unit == targetUnit)) return false;
  return BattleUnit_CanHitFrom(state, side, unit, BattleUnit_Cell(state, side, unit),
                               BattleUnit_Cell(state, targetSide, targetUnit));
}

int32_t BattleUnit_AttackDir(const TBattleState& state, int32_t side, int32_t unit, int32_t targetSide,
                             int32_t targetUnit, int32_t mode) {
  const TCell from = BattleUnit_Cell(state, side, unit);
  const TCell to = BattleUnit_Cell(state, targetSide, targetUnit);
  int32_t direction = 0;
  for (int32_t d = 1; d <= 6 && direction == 0; ++d) {
    TCell next;
    if (Cell_Neighbour(state, from, d, next) && Cell_Equal(next, to)) direction = d;
  }
  if (direction == 0) return 0;
  // Gives the side standing on the neighbour cell in direction d, or 0 when that cell is empty or
  // off the field.
  auto owner = [&](int32_t d) {
    TCell flank;
    if (!Cell_Neighbour(state, from, d, flank)) return 0;
    const int32_t v = CellMap_Get(state.Occupancy, flank);
    return v > 0 ? 1 : v < 0 ? 2 : 0;
  };
  // Directions 1..6 form a ring, so both steps wrap: from 6 the next is 1, and from 1 the previous
  // is (1 + 4) % 6 + 1 = 6.
  const int32_t next = direction % 6 + 1;
  const int32_t previous = (direction + 4) % 6 + 1;
  switch (mode) {
    case 1:
      return owner(next) == targetSide || owner(previous) == targetSide ? direction : 0;
    case 2:
      return owner(previous) == targetSide ? previous : 0;
    case 3:
      return owner(next) == targetSide ? next : 0;
    default:
      return direction;
  }
}

namespace {

// The heading from cell b to cell a.
int64_t HeadingFromCell(const TCell& a, const TCell& b) {
  const TVec3 attacker = Cell_ToWorld(a.X, a.Y);
  const TVec3 defender = Cell_ToWorld(b.X, b.Y);
  return Facing_Heading(double(attacker.x) - defender.x, double(attacker.z) - defender.z);
}

// The headings between the cells of the 7 x 6 grid, made once by the same arithmetic: the battle
// AI asks for them on every blow it weighs, and each takes an arc tangent.
struct THeadingTable {
  int64_t Heading[CellMapSize][CellMapSize];
  THeadingTable() {
    for (int32_t i = 0; i < CellMapSize; ++i)
      for (int32_t j = 0; j < CellMapSize; ++j)
        Heading[i][j] = HeadingFromCell(Cell_Make(i / 6 - 3, i % 6 + 1), Cell_Make(j / 6 - 3, j % 6 + 1));
  }
};

}  // namespace

bool Cell_IsBehind(const TCell& a, const TCell& b, int64_t facing) {
  static const THeadingTable table;
  const int32_t ia = CellMap_Index(a), ib = CellMap_Index(b);
  // Cells outside the grid have no table entry, so their heading is computed on the spot.
  const int64_t angle = ia >= 0 && ib >= 0 ? table.Heading[ia][ib] : HeadingFromCell(a, b);
  // 128 bits: a facing read from a dump may be any 64-bit value.
  __int128 diff = static_cast<__int128>(angle) - facing;
  if (diff < 0) diff = -diff;
  // Takes the shorter way round the circle: heading 60000 against facing 1000 differs by 59000,
  // which becomes 3832, not behind. Only one full turn (62832) is folded. Exactly a quarter turn,
  // 15708, still counts as the front.
  if (diff > 31416) diff = 62832 - diff;
  return diff > 15708;
}

bool Battle_NewRound(TBattleState& state, const TBattleRules& rules) {
  ++state.Round;
  for (int32_t side = 1; side <= BattleSides; ++side) {
    TBattleArmy& army = *Battle_Side(state, side);
    int32_t& loss = state.RoundLoss[size_t(side - 1)];
    // The finished round's loss must go into the maximum before it is cleared for the next round.
    army.WorstRound = std::max(int32_t(army.WorstRound), loss);
    loss = 0;
    // Clamped because the count bounds the index into LiveUnits.
    const int32_t live = std::clamp(int32_t(army.LiveCount), 0, BattleUnitsPerSide);
    for (int32_t i = 0; i < live; ++i) {
      TUnit* u = Battle_Unit(state, side, army.LiveUnits[i]);
      if (!u) continue;
      u->ActionsLeft = u->ActionsPerRound;
      u->MovesMade = 0;
    }
  }
  // Once set, Ended stays set. Round was already raised above, so with BattleEndTurn 30 the call
  // that moves Round from 29 to 30 ends the battle.
  const bool ended = state.Ended || state.Sides[0].LiveCount == 0 || state.Sides[1].LiveCount == 0 ||
                     state.Round >= rules.BattleEndTurn;
  state.Ended = ended ? 1 : 0;
  return ended;
}
