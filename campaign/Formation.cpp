#include "campaign/Formation.h"

#include <array>
#include <cstring>
#include <string>

#include "campaign/AIRandom.h"
#include "campaign/EconomySupport.h"
#include "campaign/UnitRecalc.h"

namespace {

using B = TBonusType;

struct TStyleRows {
  std::array<int32_t, 5> Rows;
  int32_t Count;
};
// [style][column - 1]: the rows a column tries, in order.
constexpr TStyleRows StyleRows[FormationStyleCount][3] = {
    {{{3, 4, 2, 5, 1}, 5}, {{3, 4, 2, 5, 0}, 4}, {{3, 4, 2, 0, 0}, 3}},
    {{{1, 2, 3, 4, 5}, 5}, {{2, 3, 4, 5, 0}, 4}, {{2, 3, 4, 0, 0}, 3}},
    {{{5, 4, 3, 2, 1}, 5}, {{5, 4, 3, 2, 0}, 4}, {{4, 3, 2, 0, 0}, 3}},
    {{{5, 1, 2, 4, 3}, 5}, {{5, 2, 3, 4, 0}, 4}, {{4, 2, 3, 0, 0}, 3}},
    {{{1, 5, 4, 2, 3}, 5}, {{2, 5, 4, 3, 0}, 4}, {{2, 4, 3, 0, 0}, 3}},
};

// Column orders of the placement classes: melee, ranged, magic, pike and paired weapons.
constexpr std::array<int32_t, 3> ColumnOrders[5] = {{3, 2, 1}, {1, 2, 3}, {2, 3, 1}, {3, 2, 1}, {2, 1, 3}};

// The battle field's cells seen from one side: column 1 rows 1..5, column 2 rows 2..5, column 3
// rows 2..4 (the field is a hexagon cut to 30 cells).
bool FormationCell_OnField(int32_t column, int32_t row) {
  switch (column) {
    case 1:
      return row >= 1 && row <= 5;
    case 2:
      return row >= 2 && row <= 5;
    case 3:
      return row >= 2 && row <= 4;
    default:
      return false;
  }
}

bool PairedWeapon(uint8_t bonus) {
  return bonus == uint8_t(B::bSwordDagger) || bonus == uint8_t(B::bAxeDagger) ||
         bonus == uint8_t(B::bCrowbillDagger) || bonus == uint8_t(B::bMaceDagger);
}

int32_t& Cell(TGameArmy& army, int32_t column, int32_t row) { return army.Formation[column - 1][row - 1]; }

void SetCell(TUnit& unit, int32_t column, int32_t row) {
  unit.FormationColumn = column;
  unit.FormationRow = row;
}

// Roster ranged + roster magic + paired-weapon melee already in the formation: fewer than 7 lets a
// paired-weapon fighter keep a front cell free.
bool PairRuleApplies(const TGameArmy& army, const TArmyUnits& roster) {
  const int32_t units = Army_RosterCount(army);
  int32_t rosterShooters = 0;
  for (int32_t p = 1; p <= units; ++p) {
    const TUnit& unit = roster.Place(p);
    if (unit.TypeIndex == 0 || unit.Health <= 0) continue;
    if (unit.AttackClass == AttackRanged || unit.AttackClass == AttackMagic) ++rosterShooters;
  }
  int32_t placedPairs = 0;
  for (int32_t c = 1; c <= 3; ++c)
    for (int32_t r = 1; r <= 6; ++r) {
      if (!FormationCell_OnField(c, r)) continue;
      const int32_t place = army.Formation[c - 1][r - 1];
      if (place < 1 || place > RosterPlaces) continue;
      const TUnit& unit = roster.Place(place);
      if (unit.AttackClass == AttackMelee && PairedWeapon(unit.CurrentBonus[2])) ++placedPairs;
    }
  return rosterShooters + placedPairs < 7;
}

void HoldFrontCell(TGameArmy& army, int32_t row) {
  int32_t first = row - 1;
  int32_t second = row;
  if (row == 4 || row == 5)
    std::swap(first, second);
  else if (row != 2 && row != 3)
    return;
  if (Cell(army, 1, first) == 0)
    Cell(army, 1, first) = FormationHeldCell;
  else if (Cell(army, 1, second) == 0)
    Cell(army, 1, second) = FormationHeldCell;
}

bool IsMeleeAt(TGameArmy& army, TArmyUnits& roster, int32_t column, int32_t row) {
  const int32_t place = Cell(army, column, row);
  return place >= 1 && place <= RosterPlaces && roster.Place(place).AttackClass == AttackMelee;
}

}  // namespace

void Formation_PlaceUnit(TGameArmy& army, TArmyUnits& roster, int32_t u, int32_t style) {
  if (u < 1 || u > RosterPlaces) {
    Economy_ReportOnce("Formation_PlaceUnit", std::to_string(u), "ROSTER PLACE OUT OF RANGE");
    return;
  }
  if (style == FormationOwnStyle) style = army.FormationStyle;
  if (style < 0 || style >= FormationStyleCount) style = 0;
  TUnit& unit = roster.Place(u);

  // Placement class: 1 melee, 2 ranged, 3 magic, 4 pike and paired weapons. A unit that cannot
  // strike stands as far back as a caster.
  int32_t placement = 3;
  if (unit.AttackClass == AttackMelee) placement = 1;
  if (unit.AttackClass == AttackRanged) placement = 2;
  bool pairRule = false;
  const uint8_t weaponBonus = unit.CurrentBonus[2];
  if (PairedWeapon(weaponBonus) && PairRuleApplies(army, roster)) {
    placement = 4;
    pairRule = true;
  } else if (weaponBonus == uint8_t(B::bPike)) {
    placement = 4;
  }

  for (int32_t column : ColumnOrders[placement]) {
    const TStyleRows& rows = StyleRows[style][column - 1];
    for (int32_t i = 0; i < rows.Count; ++i) {
      const int32_t row = rows.Rows[size_t(i)];
      if (Cell(army, column, row) != 0) continue;
      Cell(army, column, row) = u;
      SetCell(unit, column, row);
      if (pairRule) HoldFrontCell(army, row);
      return;
    }
  }

  // Every column is full: a held front cell goes to the melee fighter behind it, whose cell u takes.
  const TStyleRows& front = StyleRows[style][0];
  for (int32_t i = front.Count - 1; i >= 0; --i) {
    const int32_t row = front.Rows[size_t(i)];
    if (Cell(army, 1, row) != FormationHeldCell) continue;
    int32_t from = 0;
    if (row < 5 && IsMeleeAt(army, roster, 2, row + 1))
      from = row + 1;
    else if (row >= 2 && IsMeleeAt(army, roster, 2, row))
      from = row;
    if (from == 0) continue;
    // Only u's record is set: the fighter who steps forward keeps its old column and row until
    // the formation is arranged before a battle, which reads them from the cells.
    Cell(army, 1, row) = Cell(army, 2, from);
    Cell(army, 2, from) = u;
    SetCell(unit, 2, from);
    return;
  }
  // No cell: the unit keeps whatever column and row it had.
}

void Army_PlaceUnit(const TUnitContext& context, int32_t a, int32_t u, int32_t style) {
  TGameArmy* army = context.Army(a);
  if (!army || size_t(a) >= context.Campaign.State.ArmyUnitsTable.size()) {
    Economy_ReportOnce("Army_PlaceUnit", std::to_string(a), "ARMY OUT OF RANGE");
    return;
  }
  Formation_PlaceUnit(*army, context.Campaign.State.ArmyUnitsTable[size_t(a)], u, style);
}

void Army_Reform(const TUnitContext& context, int32_t a, int32_t mode) {
  TGameArmy* army = context.Army(a);
  if (!army || size_t(a) >= context.Campaign.State.ArmyUnitsTable.size()) {
    Economy_ReportOnce("Army_Reform", std::to_string(a), "ARMY OUT OF RANGE");
    return;
  }
  if (context.Services.Army_UpdateCounts) context.Services.Army_UpdateCounts(a);
  TArmyUnits& roster = context.Campaign.State.ArmyUnitsTable[size_t(a)];
  const int32_t units = Army_RosterCount(*army);

  std::array<int64_t, RosterPlaces + 1> key{};
  int32_t melee = 0;
  for (int32_t p = 1; p <= units; ++p) {
    const TUnit& unit = roster.Place(p);
    int64_t base = 0;
    if (unit.AttackClass == AttackMelee) {
      base = 300000;
      ++melee;
    } else if (unit.AttackClass == AttackRanged) {
      base = 200000;
    } else if (unit.AttackClass == AttackMagic) {
      base = 100000;
    }
    key[size_t(p)] = base == 0 ? 0 : base + unit.Strength;
  }

  std::array<bool, RosterPlaces + 1> pending{};
  int32_t style = FormationOwnStyle;
  if (mode == 5) {
    std::array<bool, RosterPlaces + 1> placed{};
    for (const auto& column : army->Formation)
      for (int32_t place : column)
        if (place >= 1 && place <= RosterPlaces) placed[size_t(place)] = true;
    for (int32_t p = 1; p <= units; ++p) pending[size_t(p)] = !placed[size_t(p)];
  } else {
    std::memset(army->Formation, 0, sizeof army->Formation);
    if (mode == 6)
      style = AI_RandomInt(FormationStyleCount);
    else if (mode >= 0 && mode < FormationStyleCount)
      style = mode;
    if ((style == 3 || style == 4) && melee < 4 && melee + 1 < units) style = 0;
    for (int32_t p = 1; p <= units; ++p) pending[size_t(p)] = true;
  }

  // Highest key first; the first of equal keys goes first.
  for (int32_t round = 0; round < units; ++round) {
    int32_t best = 0;
    for (int32_t p = 1; p <= units; ++p)
      if (pending[size_t(p)] && (best == 0 || key[size_t(p)] > key[size_t(best)])) best = p;
    if (best == 0) break;
    pending[size_t(best)] = false;
    Formation_PlaceUnit(*army, roster, best, style);
  }

  if (mode != 5)
    for (auto& column : army->Formation)
      for (int32_t& place : column)
        if (place == FormationHeldCell) place = 0;
}
