#pragma once
// The hexagonal battle field: 30 cells in columns -3..3 and rows 1..6, directions 0..18 round a
// cell, distances, maps with one value per cell, and the small unit queries every battle rule
// uses (statistics, bonuses, health, turn order, friend or foe in a cell, reach), with the start
// of a new round.
#include <cstdint>
#include <cstring>

#include "battle/BattleState.h"

struct TCell {
  int32_t X = 0;  // column -3..3
  int32_t Y = 0;  // row 1..6; 0 means no cell
  bool operator==(const TCell&) const = default;
};

inline TCell Cell_Make(int32_t x, int32_t y) { return TCell{x, y}; }
inline bool Cell_Equal(const TCell& a, const TCell& b) { return a.X == b.X && a.Y == b.Y; }

inline constexpr int32_t HexDirections = 19;  // 0..18

// The cell geometry below is inline: the battle AI walks the field millions of times in one
// simulated battle, from every file of the rules.
namespace battlefield_detail {

struct TDirectionOffset {
  int32_t Dx;
  int32_t DyEven;
  int32_t DyOdd;
};

// Odd columns sit half a row lower (towards larger y), so the row offsets depend on the parity.
inline constexpr TDirectionOffset DirectionOffsets[HexDirections] = {
    {0, 0, 0}, {1, -1, 0}, {1, 0, 1},  {0, 1, 1},    {-1, 0, 1},   {-1, -1, 0}, {0, -1, -1},
    {2, 0, 0}, {1, 1, 2},  {-1, 1, 2}, {-2, 0, 0},   {-1, -2, -1}, {1, -2, -1}, {2, -1, -1},
    {2, 1, 1}, {0, 2, 2},  {-2, 1, 1}, {-2, -1, -1}, {0, -2, -2},
};

constexpr bool IsFieldCell(int32_t x, int32_t y) {
  if (y < 1 || y > 6 || x < -3 || x > 3) return false;
  const int32_t column = x < 0 ? -x : x;
  if (column == 1 && y == 6) return false;
  if (column == 2 && (y == 1 || y == 6)) return false;
  if (column == 3 && (y == 1 || y == 5 || y == 6)) return false;
  return true;
}

// The offset cell; false for a direction outside 0..18 (the out values are then the start cell).
constexpr bool OffsetCell(int32_t x, int32_t y, int32_t direction, int32_t& outX, int32_t& outY) {
  outX = x;
  outY = y;
  if (direction < 0 || direction >= HexDirections) return false;
  // Two steps at most: a start this far out has no neighbour on the field (and cannot overflow).
  if (x < -8 || x > 8 || y < -8 || y > 14) return false;
  const TDirectionOffset& offset = DirectionOffsets[direction];
  const bool odd = (x % 2) != 0;
  outX = x + offset.Dx;
  outY = y + (odd ? offset.DyOdd : offset.DyEven);
  return true;
}

// The offset cells of every cell of the 7 x 6 grid, made by the two functions above: the walks of
// the battle AI start from cells of the grid nearly always.
struct TNeighbourEntry {
  int8_t X = 0;
  int8_t Y = 0;
  bool OnField = false;
};
struct TNeighbourTable {
  TNeighbourEntry Cells[CellMapSize][HexDirections]{};
  constexpr TNeighbourTable() {
    for (int32_t i = 0; i < CellMapSize; ++i)
      for (int32_t d = 0; d < HexDirections; ++d) {
        int32_t nx = 0, ny = 0;
        const bool inside = OffsetCell(i / 6 - 3, i % 6 + 1, d, nx, ny);
        Cells[i][d] = {int8_t(nx), int8_t(ny), inside && IsFieldCell(nx, ny)};
      }
  }
};
inline constexpr TNeighbourTable Neighbours{};

// The table's entry of direction 0..18 from a cell of the grid; null for anything else.
inline const TNeighbourEntry* NeighbourEntry(int32_t x, int32_t y, int32_t direction) {
  if (x < -3 || x > 3 || y < 1 || y > 6 || direction < 0 || direction >= HexDirections) return nullptr;
  return &Neighbours.Cells[(x + 3) * 6 + (y - 1)][direction];
}

}  // namespace battlefield_detail

// Whether the cell one step from (x, y) in direction 0..6 (0: the cell itself) is on the field.
inline bool Hex_CellValid(int32_t x, int32_t y, int32_t direction) {
  if (direction < 0 || direction > 6) return false;
  if (const battlefield_detail::TNeighbourEntry* n = battlefield_detail::NeighbourEntry(x, y, direction))
    return n->OnField;
  int32_t nx = 0;
  int32_t ny = 0;
  return battlefield_detail::OffsetCell(x, y, direction, nx, ny) && battlefield_detail::IsFieldCell(nx, ny);
}
// The offset cell of direction 0..18 from (x, y); true when it is on the field.
inline bool Hex_Neighbour(int32_t x, int32_t y, int32_t direction, int32_t& outY, int32_t& outX) {
  if (const battlefield_detail::TNeighbourEntry* n = battlefield_detail::NeighbourEntry(x, y, direction)) {
    outX = n->X;
    outY = n->Y;
    return n->OnField;
  }
  return battlefield_detail::OffsetCell(x, y, direction, outX, outY) &&
         battlefield_detail::IsFieldCell(outX, outY);
}
inline int32_t Hex_Distance(const TCell& a, const TCell& b) {
  const bool oddStart = (a.X % 2) != 0;
  const int32_t t = ((oddStart && a.Y < b.Y) || (!oddStart && a.Y > b.Y)) ? 1 : 0;
  // 64-bit, so cells far off the field (from a damaged record) cannot overflow.
  const int64_t dx = int64_t(a.X) < b.X ? int64_t(b.X) - a.X : int64_t(a.X) - b.X;
  const int64_t dy = int64_t(a.Y) < b.Y ? int64_t(b.Y) - a.Y : int64_t(a.Y) - b.Y;
  const int64_t r = dy - (dx + t) / 2;
  const int64_t distance = r > 0 ? dx + r : dx;
  return static_cast<int32_t>(distance < INT32_MAX ? distance : INT32_MAX);
}

// Entry of a pair of the 7 x 6 grid; -1 outside it.
inline int32_t CellMap_Index(const TCell& cell) {
  if (cell.X < -3 || cell.X > 3 || cell.Y < 1 || cell.Y > 6) return -1;
  return (cell.X + 3) * 6 + (cell.Y - 1);
}
// Accessors read 0 and ignore writes for a pair outside the grid.
inline int32_t CellMap_Get(const TCellMap& map, const TCell& cell) {
  const int32_t index = CellMap_Index(cell);
  return index < 0 ? 0 : map[size_t(index)];
}
inline uint8_t CellMap_GetByte(const TByteCellMap& map, const TCell& cell) {
  const int32_t index = CellMap_Index(cell);
  return index < 0 ? 0 : map[size_t(index)];
}
inline void CellMap_Set(TCellMap& map, const TCell& cell, int32_t value) {
  const int32_t index = CellMap_Index(cell);
  if (index >= 0) map[size_t(index)] = value;
}
inline void CellMap_SetByte(TByteCellMap& map, const TCell& cell, uint8_t value) {
  const int32_t index = CellMap_Index(cell);
  if (index >= 0) map[size_t(index)] = value;
}
inline void CellMap_Add(TCellMap& map, const TCell& cell, int32_t value) {
  const int32_t index = CellMap_Index(cell);
  if (index >= 0) map[size_t(index)] += value;
}
inline void CellMap_Sub(TCellMap& map, const TCell& cell, int32_t value) {
  const int32_t index = CellMap_Index(cell);
  if (index >= 0) map[size_t(index)] -= value;
}

// Hex_Neighbour for directions 1..18; a two-step direction 13..18 also needs the cell between
// empty.
inline bool Cell_Neighbour(const TBattleState& state, const TCell& cell, int32_t direction, TCell& out) {
  if (direction < 1 || direction >= HexDirections) {
    out = cell;
    return false;
  }
  if (!Hex_Neighbour(cell.X, cell.Y, direction, out.Y, out.X)) return false;
  if (direction >= 13) {
    TCell between;
    battlefield_detail::OffsetCell(cell.X, cell.Y, direction - 12, between.X, between.Y);
    if (CellMap_Get(state.Occupancy, between) != 0) return false;
  }
  return true;
}
inline bool Cell_NeighbourXY(const TBattleState& state, int32_t x, int32_t y, TCell& out, int32_t direction) {
  return Cell_Neighbour(state, Cell_Make(x, y), direction, out);
}

// The cell with the largest positive entry, scanning x -3..3 outer and y 1..6 inner; ties keep
// the cell met first; (0, 0) when no entry is positive.
TCell CellMap_FindMax(const TCellMap& map);

// Relations of the cell queries.
inline constexpr int32_t RelationEnemy = 17;
inline constexpr int32_t RelationAlly = 19;

// The unit queries below are inline: the battle AI asks them millions of times in one battle.

// Whether the unit is the one whose working copy (preview) the state is weighing.
inline bool BattleUnit_IsWorkUnit(const TBattleState& state, int32_t side, int32_t unit) {
  return state.WorkSide > 0 && state.WorkSide == side && state.WorkUnit == unit;
}

// The unit's own cell.
inline TCell BattleUnit_Cell(const TBattleState& state, int32_t side, int32_t unit) {
  const TUnit* u = Battle_Unit(state, side, unit);
  return u ? Cell_Make(u->FormationColumn, u->FormationRow) : TCell{};
}

// Statistic 1..8 (HP, IN, AT, SH, MP, DF, DS, WP), or 0 for the attack statistic of the unit's
// attack class; the working copy for the unit WorkSide/WorkUnit name. 0 for a unit not there.
inline int32_t BattleUnit_GetStat(const TBattleState& state, int32_t side, int32_t unit, int32_t stat) {
  const TUnit* u = Battle_Unit(state, side, unit);
  if (!u || stat < 0 || stat > UnitStatCount) return 0;
  state.UnitReads.Mask |= UnitRead_Bit(side, unit);
  if (stat == 0) {
    switch (u->AttackClass) {
      case AttackMelee:
        stat = 3;
        break;
      case AttackRanged:
        stat = 4;
        break;
      case AttackMagic:
        stat = 5;
        break;
      default:
        return 0;
    }
  }
  state.UnitReads.Fields[size_t(UnitRead_Index(side, unit))] |= uint16_t(1u << (stat - 1));
  TUnitStats stats = u->CurrentStats;
  if (BattleUnit_IsWorkUnit(state, side, unit)) std::memcpy(&stats, u->PreviewStats, sizeof(stats));
  return stats[stat - 1];
}
// For code that asks one unit for many bonuses: the set BattleUnit_HasBonus answers from, with the
// unit counted as read; nullptr for a unit not there.
using TBonusSetBytes = uint8_t[BonusSetBytes];
inline const TBonusSetBytes* BattleUnit_BonusSet(const TBattleState& state, int32_t side, int32_t unit) {
  const TUnit* u = Battle_Unit(state, side, unit);
  if (!u) return nullptr;
  state.UnitReads.Mask |= UnitRead_Bit(side, unit);
  state.UnitReads.Fields[size_t(UnitRead_Index(side, unit))] |= UnitRead_BonusSet;
  return BattleUnit_IsWorkUnit(state, side, unit) ? &u->PreviewBonusSet : &u->BonusSet;
}
inline bool BattleUnit_HasBonus(const TBattleState& state, int32_t side, int32_t unit, int32_t bonus) {
  const auto* set = BattleUnit_BonusSet(state, side, unit);
  return set && BonusSet_Has(*set, bonus);
}
inline bool BattleUnit_HasBonus(const TBattleState& state, int32_t side, int32_t unit, TBonusType bonus) {
  return BattleUnit_HasBonus(state, side, unit, static_cast<int32_t>(bonus));
}
inline int32_t BattleUnit_Health(const TBattleState& state, int32_t side, int32_t unit) {
  const TUnit* u = Battle_Unit(state, side, unit);
  if (!u) return 0;
  state.UnitReads.HealthMask |= UnitRead_Bit(side, unit);
  return state.WorkSide > 0 ? u->PreviewHealth : u->Health;
}
// The turn-order key: higher acts first.
int32_t BattleUnit_Initiative(const TBattleState& state, int32_t side, int32_t unit);

// Whether the cell holds a unit of the other side (relation 17) or of side (any other relation),
// of the attack class when it is not 0.
// Inline: engagement asks it of six cells for every blow the battle AI weighs.
inline bool Cell_HoldsUnit(const TBattleState& state, int32_t side, const TCell& cell, int32_t attackClass,
                           int32_t relation) {
  const int32_t v = CellMap_Get(state.Occupancy, cell);
  bool holds;
  if (relation == RelationEnemy)
    holds = (side == 1 && v < 0) || (side == 2 && v > 0);
  else
    holds = (side == 1 && v > 0) || (side == 2 && v < 0);
  if (!holds || attackClass == 0) return holds;
  const int32_t owner = relation == RelationEnemy ? 3 - side : side;
  const int64_t number = Occupancy_UnitNumber(v);
  const TUnit* u = number <= BattleUnitsPerSide ? Battle_Unit(state, owner, int32_t(number)) : nullptr;
  return u && u->AttackClass == attackClass;
}
bool Cell_HoldsUnitXY(const TBattleState& state, int32_t side, int32_t x, int32_t attackClass,
                      int32_t relation, int32_t y);
// Cell_HoldsUnit seen by the unit: an insane unit takes its own side for the enemy.
bool BattleUnit_CellHolds(const TBattleState& state, int32_t side, int32_t unit, const TCell& cell,
                          int32_t attackClass, int32_t relation);
bool BattleUnit_CellHoldsXY(const TBattleState& state, int32_t side, int32_t unit, int32_t attackClass,
                            int32_t relation, int32_t y, int32_t x);
bool BattleUnit_CanHitFrom(const TBattleState& state, int32_t side, int32_t unit, const TCell& from,
                           const TCell& target);
bool BattleUnit_CanHitCell(const TBattleState& state, int32_t side, int32_t unit, const TCell& target);
bool BattleUnit_CanHit(const TBattleState& state, int32_t side, int32_t unit, int32_t targetSide,
                       int32_t targetUnit);
// Mode 1: the direction of an adjacent target when the target's side holds one of its flanks;
// 2, 3: the previous or next flank direction when held; other modes: the direction. 0 when none.
int32_t BattleUnit_AttackDir(const TBattleState& state, int32_t side, int32_t unit, int32_t targetSide,
                             int32_t targetUnit, int32_t mode);
// Whether cell a lies behind the front half of a unit in cell b facing `facing` (1/10000 rad).
bool Cell_IsBehind(const TCell& a, const TCell& b, int64_t facing);

// Starts the next round; true when the battle has ended.
bool Battle_NewRound(TBattleState& state, const TBattleRules& rules);
