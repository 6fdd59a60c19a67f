/*
 * Turns the state of the map AI test into what its two party columns show, and carries out the
 * clicks on them. A selected row gives a party value: a negative one is a building's number
 * negated, any other is an army number. The value is looked up in the campaign state and rules
 * tables, and a failed lookup ends in an empty text or cell, -1 or false. ScoreClick writes the
 * relation cell that BattleButtons shows as a caption, and SelectAt changes the selected row that
 * other functions start from.
 */
#include "editor/AIMain_Test/MapAIPanels.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/BattleSides.h"
#include "campaign/CampaignState.h"
#include "campaign/EconomySupport.h"
#include "campaign/MapDistance.h"
#include "campaign/PathGrid.h"
#include "campaign/Relations.h"
#include "campaign/TargetScores.h"
#include "editor/AIBattle_Test/BattleTestSetup.h"
#include "editor/RavOzav/ItemDefaults.h"
#include "platform/System/CodePage.h"

namespace {

// Indexed by the same j as the item's statistics in MapAIPanel_ItemHint, so the order here has to
// follow the index order of TUnitStats.
constexpr std::array<const char16_t*, 8> StatNames = {
    u"Жизнь", u"Инициатива", u"Атака", u"Стрельба", u"Колдунства", u"Защита в бою", u"Защита от стрел", u"Воля"};

const TGameArmy* ArmyAt(const TCampaignState& state, int32_t a) {
  return a >= 0 && size_t(a) < state.ArmyTable.size() ? &state.ArmyTable[size_t(a)] : nullptr;
}

// Places count from 1, so a formation or selection value of 0 yields null and the callers show an
// empty cell. The pointer refers into the state's own table.
const TUnit* RosterUnit(const TCampaignState& state, int32_t a, int32_t n) {
  if (a < 0 || size_t(a) >= state.ArmyUnitsTable.size() || n < 1 || n > RosterPlaces) return nullptr;
  return &state.ArmyUnitsTable[size_t(a)].Place(n);
}

// The side's party value, false without a selected row.
bool SideValue(const TMapAITest& test, int32_t side, int32_t& value) {
  return test.RowValue(test.SelectedRow[size_t(side - 1)], value);
}

std::u16string Signed(int32_t v) { return (v > 0 ? u"+" : u"") + MapAITest_Number(v); }

// A plain cast would wrap: 40000 would become -25536, turning a high score into a low one.
// Clamped, it becomes 32767.
int16_t ToScore(int32_t score) {
  return int16_t(std::clamp<int32_t>(score, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// The last army in number order from the first AI army whose last cell lies within 3 of the cell.
int32_t ArmyNear(const TMapAITest& test, uint32_t cell, bool livingOnly) {
  const TCampaignState& state = test.State();
  int32_t found = -1;
  for (int32_t i = std::max(test.Session.Driver.FirstAIArmy, 0);
       i <= state.ArmyCount && size_t(i) < state.ArmyTable.size(); ++i) {
    const TGameArmy& army = state.ArmyTable[size_t(i)];
    if (livingOnly && !army.Alive) continue;
    // Each later match replaces the earlier one, so of two armies in reach the higher number wins,
    // not the nearer. The test is strict: distance 2 matches, 3 does not.
    if (Map_Distance(Army_MapPoint(army), cell) < 3) found = i;
  }
  return found;
}

}  // namespace

// One minute is 10000 clock units, rounded to the nearest: 1250000 units give 125 minutes, shown
// as 2:5, since the minutes are not padded.
std::u16string MapAIPanel_ReplanText(int64_t ticksAhead) {
  if (ticksAhead <= 0) return {};
  const int64_t w = std::llrint(double(ticksAhead) / 10000.0);
  return u" " + MapAITest_Number(w / 60) + u":" + MapAITest_Number(w % 60);
}

TMapAIColumn MapAIPanel_Column(const TMapAITest& test, int32_t side) {
  TMapAIColumn column;
  int32_t v = 0;
  if (!SideValue(test, side, v)) return column;
  const TCampaignState& state = test.State();
  column.Valid = true;
  if (v < 0) {
    // A building is shown by its number with its garrison's army in brackets. Group, Mode and Goal
    // stay empty here, so KeepInfo tells the caller not to take them as new texts.
    const int32_t b = -v;
    column.Army = Target_Index(state, b);
    column.Number = u"Здание № " + MapAITest_Number(b) + u"(" + MapAITest_Number(column.Army) + u")";
    column.KeepInfo = true;
    return column;
  }
  column.Army = v;
  const TGameArmy* army = ArmyAt(state, v);
  if (!army) return column;
  column.Number = u"Отряд № " + MapAITest_Number(v) + u"  сила: " + MapAITest_Number(army->Strength) +
                  MapAIPanel_ReplanText(army->WaitEnd - state.GameClock);
  const size_t items = size_t(v) < state.ArmyItemsTable.size() ? state.ArmyItemsTable[size_t(v)].size() : 0;
  column.Support = MapAITest_Number(army->Gold) + u"$ " + MapAITest_Number(army->DailyIncome) + u"$ " +
                   MapAITest_Number(army->RecruitLimit) + u"u" + u" I" + MapAITest_Number(army->ItemCount) + u" " +
                   MapAITest_Number(int64_t(items));
  const auto& groups = test.Session.Map.ScenarioTexts.GroupNames;
  column.Group = army->Faction < groups.size() ? Narrow_ToWide(groups[army->Faction]) : std::u16string();
  // Tested before the task, so a defeated army shows its time of death and its victor even if a
  // task is still recorded.
  if (army->Defeated) {
    column.Mode = u"Побеждена";
    column.Goal = MapAITest_TimeText(army->DeathTime) + u" " + test.ArmyCaption(army->Victor);
    return column;
  }
  column.Mode = u"Цель";
  // The kind decides what TaskTarget means: a building number for 4, an army number for 6.
  // MapAIPanel_GoalRow relies on the same 6.
  switch (army->TaskKind) {
    case 4:
      column.Goal = test.BuildingCaption(army->TaskTarget);
      break;
    case 6:
      column.Goal = test.ArmyCaption(army->TaskTarget);
      break;
    case 7:
      column.Goal = u"случайная точка";
      break;
    default:
      column.Goal = u" отсутсвует";
      break;
  }
  return column;
}

// 40 of 100 gives 11.6, so a width of 12. The clamp keeps health above the maximum at 29 and
// negative health at 0.
int32_t MapAIPanel_HealthWidth(int32_t health, int32_t hits) {
  if (hits <= 0) return 0;
  return int32_t(std::lrint(std::clamp(double(health) * 29.0 / hits, 0.0, 29.0)));
}

// The scale runs downwards, 0 for a full bar and 25 for an empty one: 40 of 100 leaves 0.6, which
// gives row 15.
int32_t MapAIPanel_ExpRow(int32_t experience, int32_t nextLevel) {
  // No next level, or experience past it: the bar is full.
  if (nextLevel <= 0 || experience >= nextLevel) return 0;
  return int32_t(std::lrint(std::clamp(1.0 - double(experience) / nextLevel, 0.0, 1.0) * 25.0));
}

TMapAICell MapAIPanel_UnitCell(const TMapAITest& test, int32_t army, int32_t x, int32_t y) {
  TMapAICell cell;
  const TCampaignState& state = test.State();
  const TGameArmy* record = ArmyAt(state, army);
  if (!record || x < 1 || x > 3 || y < 1 || y > 6) return cell;
  const TUnit* unit = RosterUnit(state, army, record->Formation[x - 1][y - 1]);
  if (!unit) return cell;
  const TRulesTables& rules = test.Session.Rules;
  const int32_t type = unit->TypeIndex;
  if (type < -255 || type > 255 || !rules.UnitTypeTable.InRange(type)) return cell;
  cell.Empty = false;
  cell.Picture = rules.UnitTypeTable[type].TypeIndex;
  cell.HealthBar = MapAIPanel_HealthWidth(unit->Health, unit->CurrentStats.Hits);
  cell.ExpBar = MapAIPanel_ExpRow(unit->Experience, unit->NextLevelExperience);
  cell.Level = unit->ExperienceLevel;
  cell.Hint = u"#[" + MapAITest_Number(type) + u"] " + Narrow_ToWide(unit->Name.Get()) + u"\nstr. " +
              MapAITest_Number(unit->Strength);
  return cell;
}

std::u16string MapAIPanel_ItemHint(const TRulesTables& rules, int32_t item) {
  if (!rules.ItemTable.InRange(item)) return {};
  const TItems& it = rules.ItemTable[item];
  std::u16string hint = u"#[" + MapAITest_Number(item) + u"] " + Narrow_ToWide(it.Name.Get());
  std::u16string stats, bonuses;
  // The packed record's statistics copied out: an element is read from an aligned copy.
  const TUnitStats maxes = it.Max, adds = it.Abs, percents = it.Prc;
  for (int32_t j = 0; j < 8; ++j) {
    const int32_t max = maxes[j], abs = adds[j], prc = percents[j];
    // A maximum below 1 counts as none. With no maximum, an addition of 5 and a percentage of -10,
    // the entry for j = 2 reads "Атака +5 -10%; ".
    if (max < 1 && abs == 0 && prc == 0) continue;
    stats += StatNames[size_t(j)];
    if (max >= 1) stats += u" =" + MapAITest_Number(max);
    if (abs != 0) stats += u" " + Signed(abs);
    if (prc != 0) stats += u" " + Signed(prc) + u"%";
    stats += u"; ";
  }
  for (const uint8_t bonus : it.Bonus) {
    // Bonus 0 is skipped. Other numbers go through BonusTypeIndex to a group and a place, and both
    // are checked before the name is read.
    if (bonus == 0 || bonus >= rules.BonusTypeIndex.size()) continue;
    const TBonusPlace& place = rules.BonusTypeIndex[bonus];
    if (rules.BonusTTXTable.InRange(place.Group) && rules.BonusTTXTable[place.Group].InRange(place.Place))
      bonuses += rules.BonusTTXTable[place.Group][place.Place].Name + u"; ";
  }
  if (!stats.empty()) hint += u"\n" + stats;
  if (!bonuses.empty()) hint += u"\n" + bonuses;
  return hint;
}

TMapAICell MapAIPanel_Slot(const TMapAITest& test, int32_t side, int32_t k) {
  TMapAICell cell;
  if (side < 1 || side > 2) return cell;
  // The slots follow TestedArmy and SelectedUnit, not SelectedRow; PartyArmy turns the party value
  // into the army whose roster is read.
  const int32_t army = test.PartyArmy(test.TestedArmy[size_t(side - 1)]);
  const int32_t n = test.SelectedUnit[size_t(side - 1)];
  const TUnit* unit = RosterUnit(test.State(), army, n);
  if (!unit) return cell;
  if (k == 0) {
    cell.Empty = false;
    cell.Hint = u"#[" + MapAITest_Number(n) + u"] " + Narrow_ToWide(unit->Name.Get()) + u" " +
                MapAITest_Number(unit->Health) + u"/" + MapAITest_Number(unit->CurrentStats.Hits);
    return cell;
  }
  if (k < 1 || k > UnitEquipSlots) return cell;
  // Slot k is entry k - 1. The sign of an entry plays no part in naming the item, so it is dropped
  // before the lookup.
  const int32_t item = std::abs(unit->Equipment[k - 1]);
  const TRulesTables& rules = test.Session.Rules;
  if (item == 0 || !rules.ItemTable.InRange(item)) return cell;
  cell.Empty = false;
  cell.Picture = rules.ItemTable[item].Image;
  cell.Hint = MapAIPanel_ItemHint(rules, item);
  return cell;
}

// Two armies enable both buttons, each with the score of its own direction. An army against a
// building enables just the army's button, and two buildings leave both at "-". With values 4 and
// -7, the first caption is army 4's score for building 7.
TMapAIBattleButtons MapAIPanel_BattleButtons(const TMapAITest& test) {
  TMapAIBattleButtons buttons;
  int32_t p1 = 0, p2 = 0;
  if (!SideValue(test, 1, p1) || !SideValue(test, 2, p2)) return buttons;
  const TCampaignState& state = test.State();
  const auto armyScore = [&state](int32_t a, int32_t d) -> std::u16string {
    if (size_t(a) >= state.ArmyRelationTable.size() || size_t(d) >= state.ArmyRelationTable[size_t(a)].size())
      return u"0";
    return MapAITest_Number(state.ArmyRelationTable[size_t(a)][size_t(d)].Score);
  };
  const auto buildingScore = [&state](int32_t a, int32_t b) -> std::u16string {
    if (size_t(a) >= state.BuildingRelationTable.size() ||
        size_t(b) >= state.BuildingRelationTable[size_t(a)].size())
      return u"0";
    return MapAITest_Number(state.BuildingRelationTable[size_t(a)][size_t(b)].Score);
  };
  if (p1 >= 0 && p2 >= 0) {
    buttons.Caption = {armyScore(p1, p2), armyScore(p2, p1)};
    buttons.Enabled = {true, true};
  } else if (p1 >= 0) {
    buttons.Caption[0] = buildingScore(p1, -p2);
    buttons.Enabled[0] = true;
  } else if (p2 >= 0) {
    buttons.Caption[1] = buildingScore(p2, -p1);
    buttons.Enabled[1] = true;
  }
  return buttons;
}

bool MapAIPanel_ScoreClick(TMapAITest& test, int32_t side, int32_t& score) {
  int32_t a = 0, b = 0;
  if (!SideValue(test, 1, a) || !SideValue(test, 2, b) || a < 0 || b < 0) return false;
  // After the swap a is the clicked side's army and b the one it scores. The table is directional:
  // cell (a, b) is not cell (b, a).
  if (side == 2) std::swap(a, b);
  TCampaignState& state = test.State();
  // Checked before scoring, so a pair without a cell returns with score untouched.
  if (size_t(a) >= state.ArmyRelationTable.size() || size_t(b) >= state.ArmyRelationTable[size_t(a)].size())
    return false;
  // A score past 16 bits is kept at the nearest bound the cell holds.
  const int16_t kept = ToScore(AI_Army_TargetToArmy(test.Session.Strategic, a, b));
  state.ArmyRelationTable[size_t(a)][size_t(b)].Score = kept;
  score = kept;
  return true;
}

int32_t MapAIPanel_GoalRow(const TMapAITest& test, int32_t side) {
  int32_t v = 0;
  if (!SideValue(test, side, v) || v < 0) return -1;
  const TGameArmy* army = ArmyAt(test.State(), v);
  if (!army) return -1;
  // A living army leads to the army it targets, a defeated one to its victor, in line with the
  // caption MapAIPanel_Column puts in Goal.
  if (army->Alive && army->TaskKind == 6) return test.RowOf(army->TaskTarget);
  if (!army->Alive && army->Defeated) return test.RowOf(army->Victor);
  return -1;
}

bool MapAIPanel_SelectAt(TMapAITest& test, int32_t side, uint32_t cell) {
  // Dead armies can be picked here, unlike in MapAIPanel_HintAt.
  const int32_t army = ArmyNear(test, cell, false);
  const int32_t row = army < 0 ? -1 : test.RowOf(army);
  // An army that is not listed leaves the old selection in place. The side is checked before it
  // indexes SelectedRow.
  if (row < 0 || side < 1 || side > 2) return false;
  test.SelectedRow[size_t(side - 1)] = row;
  test.TakeSelection(side);
  return true;
}

std::u16string MapAIPanel_HintAt(const TMapAITest& test, uint32_t cell) {
  const int32_t army = ArmyNear(test, cell, true);
  if (army >= 0) return test.ArmyCaption(army);
  const TMapState& map = test.Session.Map;
  const int32_t x = MapPoint_X(cell), y = MapPoint_Y(cell);
  if (x < 0 || y < 0 || x > map.MapSide() || y > map.MapSide() || x >= Map_GridSide || y >= Map_GridSide) return {};
  const int32_t b = map.MapVertices(x, y).Building;
  if (b > 0 && size_t(b) < map.BuildingTexts.size() && !map.BuildingTexts[size_t(b)].Name.empty())
    return test.BuildingCaption(b);
  return {};
}

// Category 13 gives row 5. Categories 0, 31 and 32, and those outside the table, give -1, which
// MapAIPanel_RowIcon turns into no picture.
int32_t MapAIPanel_BuildingIconRow(int32_t category) {
  static constexpr std::array<int8_t, 33> Rows = {-1, 0, 1, 1, 1, 1, 3, 3, 3, 3, 2,  2, 2, 5, 7, 4, 6,
                                                  8,  8, 8, 8, 2, 2, 2, 7, 8, 8, 8, 10, 9, 11, -1, -1};
  return category >= 0 && category < int32_t(Rows.size()) ? Rows[size_t(category)] : -1;
}

TMapAIRowIcon MapAIPanel_RowIcon(const TMapAITest& test, int32_t row, int32_t otherRow) {
  TMapAIRowIcon icon;
  int32_t v = 0, c = 0;
  if (!test.RowValue(row, v)) return icon;
  test.RowValue(otherRow, c);
  const TMapState& map = test.Session.Map;
  if (v < 0) {
    const int32_t b = -v;
    if (b > map.MapBuildingCount || size_t(b) >= map.MapBuildings.size()) return icon;
    icon.Row = MapAIPanel_BuildingIconRow(map.MapBuildings[size_t(b)].Category);
    if (icon.Row >= 0) icon.Sheet = 2;
    return icon;
  }
  icon.Sheet = 1;
  icon.Row = v == 0 || v > map.MapArmyCount || size_t(v) >= map.MapArmies.size()
                 ? 1
                 : Army_KindGroup(map.MapArmies[size_t(v)]);
  // The row's own army, not the army numbered like the row.
  const TCampaignState& state = test.State();
  const TGameArmy* army = ArmyAt(state, v);
  const bool alive = army && army->Alive;
  // Column 1 is a living army whose relation to the other row's party is 0 or more, 2 a living one
  // with a negative relation, 4 a defeated army, and 3 any other that is not alive, including one
  // without a record.
  if (alive)
    icon.Column = Relation_Get(state, v, c, 0) >= 0 ? 1 : 2;
  else
    icon.Column = army && army->Defeated ? 4 : 3;
  return icon;
}

bool MapAIPanel_FillBattleSetup(const TMapAITest& test, int32_t button, TBattleTestSetup& setup) {
  int32_t p1 = 0, p2 = 0;
  if (!SideValue(test, 1, p1) || !SideValue(test, 2, p2)) return false;
  p1 = test.PartyArmy(p1);
  p2 = test.PartyArmy(p2);
  if (button == 2) std::swap(p1, p2);
  const TCampaignState& state = test.State();
  // Both armies are checked before either side is prepared, so a false result leaves setup as it
  // was.
  if (!ArmyAt(state, p1) || !ArmyAt(state, p2)) return false;
  Battle_PrepareSide(test.Session.Campaign, test.Session.Rules, p1, false, setup.Side1);
  Battle_PrepareSide(test.Session.Campaign, test.Session.Rules, p2, true, setup.Side2);
  return true;
}
