#include "landscape/ScenarioReaderChecks.h"

#include <cstdlib>

namespace {

// Army references: 1..count, 0 the hero's army, -1 and -2 the two current-army entries.
bool ArmyOk(int64_t value, const TScenarioCounts& counts) { return value >= -2 && value <= counts.Armies; }
bool BuildingOk(int64_t value, const TScenarioCounts& counts) {
  return value >= 0 && value <= counts.Buildings;
}
bool PointOk(int64_t value, const TScenarioCounts& counts) { return value >= 0 && value <= counts.Points; }
bool EventOk(int64_t value, const TScenarioCounts& counts) { return value >= 0 && value <= counts.Events; }
// Variables by position; -1 is what the editor stores when the scenario has none.
bool VariableOk(int64_t value, const TScenarioCounts& counts) {
  return value >= -1 && value <= counts.Variables;
}

// A target: type 1 building, 2 event point, 3 army; other types name nothing.
bool TargetOk(int32_t type, int64_t number, const TScenarioCounts& counts) {
  switch (type) {
    case 1:
      return BuildingOk(number, counts);
    case 2:
      return PointOk(number, counts);
    case 3:
      return ArmyOk(number, counts);
    default:
      return true;
  }
}

std::string Bad(const char* row, int32_t kind) {
  return std::string(row) + " OF KIND " + std::to_string(kind) + " NAMES AN ITEM THE SCENARIO DOES NOT HAVE";
}

}  // namespace

std::string Scenario_CheckRequire(const TStoryRequire& row, const TScenarioCounts& counts) {
  const int32_t* v = row.Values;
  const int8_t param1 = static_cast<int8_t>(row.Params[0]);
  bool ok = true;
  switch (row.Kind) {
    case 0:  // another event has run (negative: has not)
      ok = EventOk(std::llabs(int64_t{v[0]}), counts);
      break;
    case 1:  // a variable
      ok = v[0] >= 0 && VariableOk(v[0], counts);
      break;
    case 3:  // contact with an army
    case 4:  // an army's state
      ok = ArmyOk(v[0], counts);
      break;
    case 5:  // a building's owner
      ok = BuildingOk(v[0], counts);
      break;
    case 8:  // distances: army A to a building, point or army B; operators 4 and 5 name army C
      ok = ArmyOk(v[0], counts) && TargetOk(param1 + 1, v[1], counts) &&
           (static_cast<int8_t>(row.SubKind) != 4 && static_cast<int8_t>(row.SubKind) != 5
                ? true
                : ArmyOk(v[2], counts));
      break;
    case 9:  // property 10 reads an army, 11 a building
      if (v[0] == 10) ok = ArmyOk(v[2], counts);
      if (v[0] == 11) ok = BuildingOk(v[2], counts);
      break;
    case 10:  // relation between two sides: a group or an army each
      if (param1 >= 0 && param1 <= 3) {
        if (param1 / 2 == 1) ok = ArmyOk(v[0], counts);
        if (param1 % 2 == 1) ok = ok && ArmyOk(v[1], counts);
      }
      break;
    case 11:  // follows another event
      ok = EventOk(v[0], counts);
      break;
    default:
      break;
  }
  return ok ? std::string() : Bad("REQUIREMENT", row.Kind);
}

std::string Scenario_CheckResult(const TStoryResult& row, const TScenarioCounts& counts) {
  const int32_t* v = row.Values;
  const int8_t param1 = static_cast<int8_t>(row.Params[0]);
  const int8_t param2 = static_cast<int8_t>(row.Params[1]);
  const int8_t param3 = static_cast<int8_t>(row.Params[2]);
  bool ok = true;
  switch (row.Kind) {
    case 0:  // gold
    case 1:  // experience
    case 2:  // items
      ok = ArmyOk(v[1], counts);
      break;
    case 3:  // units of an army, or of a building's garrison (negative)
      ok = v[1] >= 0 ? ArmyOk(v[1], counts) : BuildingOk(-int64_t{v[1]}, counts);
      break;
    case 4:  // an army's action; actions 2 and 5 carry a target
      ok = ArmyOk(v[0], counts) && (param1 == 2 || param1 == 5 ? TargetOk(param3, v[1], counts) : true);
      break;
    case 5:  // a building's action; action 7 names the new owner army
      ok = BuildingOk(v[0], counts) && (param1 == 7 ? ArmyOk(v[1], counts) : true);
      break;
    case 6:  // a variable
      ok = VariableOk(v[0], counts);
      break;
    case 8:  // journal: events, a target or a variable by action
      if (param1 == 0 || param1 == 1 || param1 == 3) ok = EventOk(v[0], counts);
      if (param1 == 2) ok = TargetOk(param2, v[0], counts);
      if (param1 == 4) ok = VariableOk(v[0], counts);
      break;
    case 9:  // relation between two parties: a group or an army each
      if (param1 >= 0 && param1 <= 3) {
        if (param1 / 2 == 1) ok = ArmyOk(v[0], counts);
        if (param1 % 2 == 1) ok = ok && ArmyOk(v[1], counts);
      }
      break;
    case 10:  // delay an event
    case 12:  // start an event
      ok = EventOk(v[0], counts);
      break;
    case 11:  // an event point
      ok = PointOk(v[0], counts);
      break;
    case 13:  // the hero: actions 1 and 2 carry a target
      if (param1 == 1 || param1 == 2) ok = TargetOk(param2, v[0], counts);
      break;
    default:
      break;
  }
  return ok ? std::string() : Bad("RESULT", row.Kind);
}
