/*
 * Works out how far a unit must walk to each cell and how near it can get to an enemy it could
 * strike. A flood numbers the cells in steps from the unit; trimming then finds the smallest
 * number within reach of an enemy, frees what lies beyond it and prunes cells cut off from the
 * start. The small queries on reach, enemy side and living occupants are shared by these steps, so
 * a pike or insanity changes them all alike. Occupancy, unit cells and health must agree before
 * any of this runs.
 */
#include "battle/AIMoveMaps.h"

#include <algorithm>

namespace {

// Cells are stored column by column, six rows each: index 20 is column 20 / 6 - 3 = 0, row 20 % 6
// + 1 = 3.
inline TCell CellOfIndex(int32_t index) { return Cell_Make(index / 6 - 3, index % 6 + 1); }

}  // namespace

// Directions 1 to 6 are the adjacent cells; a pike's 18 take in the ring beyond them too.
int32_t BattleUnit_Reach(const TBattleState& state, int32_t side, int32_t unit) {
  return BattleUnit_HasBonus(state, side, unit, TBonusType::bPike) ? 18 : 6;
}

// An insane unit fights its own side, so callers that walk the returned side must leave out the
// unit itself.
int32_t BattleUnit_EnemySide(const TBattleState& state, int32_t side, int32_t unit) {
  if (BattleUnit_HasBonus(state, side, unit, TBonusType::eInsanity)) return side;
  return side == 1 ? 2 : 1;
}

bool Cell_HoldsLivingOf(const TBattleState& state, const TCell& cell, int32_t targetSide) {
  const int32_t entry = CellMap_Get(state.Occupancy, cell);
  // The sign of an occupancy entry tells the side: positive for side 1, negative for side 2.
  if (entry == 0 || (entry > 0) != (targetSide == 1)) return false;
  const int64_t unit = Occupancy_UnitNumber(entry);
  if (unit > BattleUnitsPerSide) return false;
  return BattleUnit_Health(state, targetSide, int32_t(unit)) > 0;
}

// One set of counters per thread, so battles worked out in parallel do not disturb each other's
// counts.
TBattleAICounters& BattleAI_Counters() {
  thread_local TBattleAICounters counters;
  return counters;
}

void Battle_CalkMoveMap(const TBattleState& state, int32_t side, int32_t unit, TCellMap& map,
                        const TCell& stop, const TCell& free) {
  ++BattleAI_Counters().Floods;
  static const TCellMap empty = [] {
    TCellMap m{};
    for (int32_t i = 0; i < CellMapSize; ++i) {
      const TCell c = CellOfIndex(i);
      m[size_t(i)] = Hex_CellValid(c.X, c.Y, 0) ? MoveMapFree : MoveMapOffField;
    }
    return m;
  }();
  map = empty;
  for (int32_t s = 1; s <= BattleSides; ++s) {
    const TBattleArmy* army = Battle_Side(state, s);
    const int32_t count = army ? std::clamp<int32_t>(army->UnitCount, 0, BattleUnitsPerSide) : 0;
    for (int32_t u = 1; u <= count; ++u) {
      // The dead do not block the way.
      if (BattleUnit_Health(state, s, u) <= 0) continue;
      const TCell c = BattleUnit_Cell(state, s, u);
      if (Hex_CellValid(c.X, c.Y, 0)) CellMap_Set(map, c, MoveMapHeld);
    }
  }
  TCell start = free;
  // For a real side, the free cell is treated as vacant even if a unit holds it. With any other
  // side number there is no unit, and the free cell is itself the start.
  if (side == 1 || side == 2) {
    if (free.Y > 0 && Hex_CellValid(free.X, free.Y, 0)) CellMap_Set(map, free, MoveMapFree);
    start = BattleUnit_Cell(state, side, unit);
  }
  if (!Hex_CellValid(start.X, start.Y, 0)) return;
  // This must come after the living units are marked, since the moving unit's own cell was marked
  // as held too.
  CellMap_Set(map, start, 0);
  // Round k numbers the free neighbours of the cells numbered k, taken in cell order (the cells of
  // each round as a bit set); a round that ends on the stop cell is the last. Every round numbers
  // at least one new cell, so there are at most 30 of them.
  static_assert(CellMapSize <= 64);
  uint64_t level = uint64_t(1) << CellMap_Index(start);
  for (int32_t k = 0; k < CellMapSize; ++k) {
    uint64_t next = 0;
    bool done = true;
    for (uint64_t cells = level; cells != 0; cells &= cells - 1) {
      const TCell c = CellOfIndex(__builtin_ctzll(cells));
      for (int32_t dir = 1; dir <= 6; ++dir) {
        TCell n;
        if (!Hex_Neighbour(c.X, c.Y, dir, n.Y, n.X)) continue;
        const int32_t index = CellMap_Index(n);
        if (map[size_t(index)] != MoveMapFree) continue;
        map[size_t(index)] = k + 1;
        next |= uint64_t(1) << index;
        // Each newly numbered cell overwrites the flag, so only the last one of a round can end
        // the flood; reaching the stop cell earlier in the round does not.
        done = Cell_Equal(n, stop);
      }
    }
    if (next == 0 || done) break;
    level = next;
  }
}

void Battle_CalkMoveMapFree(const TBattleState& state, int32_t side, int32_t unit, TCellMap& map,
                            const TCell& free) {
  // An empty stop cell matches no field cell, so the flood runs until nothing new can be reached.
  Battle_CalkMoveMap(state, side, unit, map, TCell{}, free);
}

void Battle_CalkUnitMoveMap(const TBattleState& state, int32_t side, int32_t unit, TCellMap& map) {
  Battle_CalkMoveMap(state, side, unit, map, TCell{}, TCell{});
}

int32_t MoveMap_MaxDistance(const TCellMap& map) {
  int32_t best = 0;
  for (int32_t v : map)
    if (v < MoveMapFree && v > best) best = v;
  return best;
}

void MoveMap_Prune(TCellMap& map) {
  const int32_t max = std::max(MoveMap_MaxDistance(map), 1);
  // Distances are handled in rising order so that a removal carries outward: once a 2 loses its
  // last 1, a 3 that hung on it alone goes in the next round.
  for (int32_t k = 1; k <= max; ++k)
    for (int32_t i = 0; i < CellMapSize; ++i) {
      if (map[size_t(i)] != k) continue;
      const TCell c = CellOfIndex(i);
      bool linked = false;
      for (int32_t dir = 1; dir <= 6 && !linked; ++dir) {
        TCell n;
        linked = Hex_Neighbour(c.X, c.Y, dir, n.Y, n.X) && CellMap_Get(map, n) == k - 1;
      }
      if (!linked) map[size_t(i)] = MoveMapFree;
    }
}

// Returns the fewest steps to a cell from which some enemy can be struck, or MoveMapNoTarget. A
// given excluded cell takes the enemy standing there out of the search. The map is changed only
// when trim is set or the unit is a melee one.
int32_t MoveMap_TrimToAttack(const TBattleState& state, int32_t side, int32_t unit, bool trim,
                             const TCell& excluded, TCellMap& map) {
  const TUnit* self = Battle_Unit(state, side, unit);
  if (!self) return MoveMapNoTarget;
  const int32_t targetSide = BattleUnit_EnemySide(state, side, unit);
  const int32_t reach = BattleUnit_Reach(state, side, unit);
  int32_t result = MoveMapNoTarget;
  for (int32_t u = 1; u <= BattleUnitsPerSide; ++u) {
    if (BattleUnit_Health(state, targetSide, u) <= 0) continue;
    if (targetSide == side && u == unit) continue;
    const TCell at = BattleUnit_Cell(state, targetSide, u);
    if (excluded.Y != 0 && Cell_Equal(at, excluded)) continue;
    for (int32_t dir = 1; dir <= reach; ++dir) {
      TCell c;
      if (!Cell_Neighbour(state, at, dir, c)) continue;
      const int32_t v = CellMap_Get(map, c);
      if (v >= 0 && v < result) result = v;
    }
  }
  if (!trim && self->AttackClass != mFight) return result;
  for (int32_t& v : map)
    if (v > result && v < MoveMapFree) v = MoveMapFree;
  // Other cells can lie at the same distance without any enemy in reach; they are freed so that
  // the cells left at that distance are real attack positions.
  if (excluded.Y == 0) {
    for (int32_t i = 0; i < CellMapSize; ++i) {
      if (map[size_t(i)] != result) continue;
      const TCell c = CellOfIndex(i);
      bool strikes = false;
      for (int32_t dir = 1; dir <= reach && !strikes; ++dir) {
        TCell n;
        strikes = Cell_Neighbour(state, c, dir, n) && Cell_HoldsLivingOf(state, n, targetSide) &&
                  !(targetSide == side && Cell_Equal(n, BattleUnit_Cell(state, side, unit)));
      }
      if (!strikes) map[size_t(i)] = MoveMapFree;
    }
  }
  // Freeing cells above may have broken routes, so this comes last.
  MoveMap_Prune(map);
  return result;
}

int32_t MoveMap_TrimToNearestAttack(const TBattleState& state, int32_t side, int32_t unit, bool trim,
                                    TCellMap& map) {
  return MoveMap_TrimToAttack(state, side, unit, trim, TCell{}, map);
}

// Equal values go to the first cell by column, then row, which keeps the choice repeatable. An
// empty cell means nothing was positive.
TCell CellMap_FindMinPositive(const TCellMap& map) {
  TCell best{0, 0};
  int32_t bestValue = 0;
  for (int32_t x = -3; x <= 3; ++x)
    for (int32_t y = 1; y <= 6; ++y) {
      const int32_t value = map[size_t(CellMap_Index(Cell_Make(x, y)))];
      if (value > 0 && (best.Y == 0 || value < bestValue)) {
        best = Cell_Make(x, y);
        bestValue = value;
      }
    }
  return best;
}

// Only the six adjacent cells count, even for a pike. The flag is cleared first, so the call also
// releases a unit whose neighbours have died or left.
void BattleUnit_CalkEngaged(TBattleState& state, int32_t side, int32_t unit) {
  TUnit* self = Battle_Unit(state, side, unit);
  if (!self) return;
  self->Engaged = 0;
  const int32_t targetSide = BattleUnit_EnemySide(state, side, unit);
  const TCell at = BattleUnit_Cell(state, side, unit);
  for (int32_t dir = 1; dir <= 6; ++dir) {
    TCell n;
    if (!Hex_Neighbour(at.X, at.Y, dir, n.Y, n.X)) continue;
    if (Cell_HoldsLivingOf(state, n, targetSide)) {
      self->Engaged = 1;
      return;
    }
  }
}
