#include "campaign/FormationCells.h"

namespace {

// The battle field's neighbour rule for rows 1..3 (the campaign model sits below the battle rules,
// so it keeps its own copy): directions 1 and 2 lead one row further from the middle, 3 right,
// 6 left; on odd rows the row behind is shifted half a cell to the right.
bool FormationNeighbour(int32_t row, int32_t column, int32_t direction, int32_t& outRow, int32_t& outColumn) {
  const bool odd = row % 2 != 0;
  outRow = row;
  outColumn = column;
  switch (direction) {
    case 1:
      outRow = row + 1;
      outColumn = odd ? column : column - 1;
      break;
    case 2:
      outRow = row + 1;
      outColumn = odd ? column + 1 : column;
      break;
    case 3:
      outColumn = column + 1;
      break;
    case 6:
      outColumn = column - 1;
      break;
    default:
      return false;
  }
  if (outRow < 1 || outRow > 3 || outColumn < 1) return false;
  // Columns of rows 1, 2 and 3 away from the middle: 1..5, 2..5, 2..4.
  static constexpr int32_t kFirst[4] = {1, 1, 2, 2};
  static constexpr int32_t kLast[4] = {6, 5, 5, 4};
  return outColumn >= kFirst[outRow] && outColumn <= kLast[outRow];
}

}  // namespace

bool Army_FormationCells(const TBattleArmy& army, TFormationMarks& marks) {
  for (auto& row : marks) row.fill(0);
  const int32_t count =
      army.LiveCount < 0 ? 0 : (army.LiveCount > RosterPlaces ? RosterPlaces : army.LiveCount);
  for (int32_t u = 0; u < count; ++u) {
    const TUnit& unit = army.Units[u];
    if (unit.Health <= 0) continue;
    if (unit.FormationColumn < -3 || unit.FormationColumn > 3 || unit.FormationRow < 1 ||
        unit.FormationRow > 6)
      return false;
  }
  marks[0][2] = 1;
  auto living = [&](int32_t u, int32_t& row, int32_t& column) {
    const TUnit& unit = army.Units[u];
    row = unit.FormationColumn < 0 ? -unit.FormationColumn : unit.FormationColumn;
    column = unit.FormationRow;
    return unit.Health > 0 && row != 0;
  };
  for (int32_t u = 0; u < count; ++u) {
    int32_t row = 0, column = 0;
    if (!living(u, row, column)) continue;
    static constexpr int32_t kFront[4] = {6, 1, 2, 3};
    static constexpr int32_t kBehind[2] = {1, 2};
    const int32_t* directions = row == 1 ? kFront : kBehind;
    const int32_t directionCount = row == 1 ? 4 : 2;
    for (int32_t d = 0; d < directionCount; ++d) {
      int32_t r = 0, c = 0;
      if (FormationNeighbour(row, column, directions[d], r, c)) marks[size_t(r - 1)][size_t(c - 1)] = 1;
    }
  }
  for (int32_t u = 0; u < count; ++u) {
    int32_t row = 0, column = 0;
    if (living(u, row, column)) marks[size_t(row - 1)][size_t(column - 1)] = 0;
  }
  return true;
}

bool Unit_WeaponKindsByIndex(const TRulesTables& rules, int32_t typeIndex, TItemKindSet& kinds) {
  kinds = 0;
  if (typeIndex < -MaxUnitTypes || typeIndex > MaxUnitTypes) return false;
  kinds = Unit_WeaponKinds(rules.UnitTypeTable[typeIndex]);
  return true;
}
