/*
 * Puts an army back into play: it is marked alive, placed in a building or left where it is, freed
 * of its task, and given a new roster or cut down to its leader. The steps depend on each other:
 * the position is set before the tracker is reset, the task is cleared before re-planning and the
 * stationary rule look at it, and the roster is complete before the formation is built and the map
 * updated.
 */
#include "campaign/Respawn.h"

#include <cstring>
#include <string>

#include "campaign/EconomyServices.h"
#include "campaign/EconomySupport.h"
#include "campaign/Formation.h"
#include "campaign/Hiring.h"
#include "campaign/Relations.h"
#include "campaign/UnitRecalc.h"

void Army_Respawn(const TUnitContext& context, const TEconomyServices& services, int32_t a, int32_t b) {
  const TCampaign& campaign = context.Campaign;
  TCampaignState& state = campaign.State;
  TGameArmy* army = context.Army(a);
  if (!army || a > state.ArmyCount || size_t(a) >= state.ArmyUnitsTable.size()) {
    Economy_ReportOnce("Army_Respawn", std::to_string(a), "ARMY OUT OF RANGE");
    return;
  }
  const TMapBuilding* building = nullptr;
  // A building number that cannot be found is reported, but the army still respawns, in the field.
  if (b >= 1) {
    building = Economy_ScenarioBuilding(campaign, b);
    if (!building) Economy_ReportOnce("Army_Respawn", std::to_string(b), "BUILDING OUT OF RANGE");
  }

  army->Alive = 1;
  army->Defeated = 0;
  army->DeathTime = 0;
  if (building) {
    army->Position[0] = building->X;
    army->Position[1] = building->Y;
    army->Position[2] = building->Z;
    // The map cell comes from X and Z; Y goes only into the position.
    army->CellX = int16_t(std::lrint(building->X));
    army->CellY = int16_t(std::lrint(building->Z));
    army->Building = b;
    army->BuildingChanged = 1;
  } else {
    army->Building = 0;
    army->BuildingChanged = 0;
  }

  // Cleared first because Army_RequestReplan and Army_UpdateStationary both read it. An army other
  // than 0 without patrol points is therefore not marked for re-planning and becomes stationary.
  army->TaskKind = 0;
  Army_RequestReplan(state, a, 5);
  if (services.AI_Army_RollWaypoints) services.AI_Army_RollWaypoints(a);
  if (size_t(a) < state.Paths.ArmyTrackerTable.size())
    state.Paths.ArmyTrackerTable[size_t(a)].Reset(Army_MapPoint(*army));
  if (services.Relation_MarkChanged) services.Relation_MarkChanged(a);
  Army_UpdateStationary(state, a);

  TArmyUnits& roster = state.ArmyUnitsTable[size_t(a)];
  const TUnitRules rules = context.UnitRules();
  std::vector<int32_t> removed;
  const TMapArmy* scenario = Economy_ScenarioArmy(campaign, a);
  if (army->RespawnRebuildRoster) {
    // Roster, formation and count are emptied together so that Army_AddUnit starts from an army
    // without units.
    std::memset(&roster, 0, sizeof roster);
    std::memset(army->Formation, 0, sizeof army->Formation);
    army->UnitCount = 0;
    if (scenario) {
      for (const TUnitSlot& group : scenario->Units) {
        if (group.UnitType == 0) continue;
        for (int32_t n = 0; n < group.UnitCount; ++n) {
          const int32_t place = Army_AddUnit(context, a, group.UnitType, group.RecruitKind, group.Medals);
          // Place 0 means no unit was added; the rest of this group is dropped, but the next
          // groups are still tried.
          if (place == 0) break;
          TUnit& unit = roster.Place(place);
          // Units of sort group 13 and types below 1 ignore the scenario's weapon choice.
          if (unit.SortGroup == 13 || group.UnitType < 1)
            Unit_Recalc(rules, unit, RecalcNewDefault, -1, removed);
          else
            Unit_Recalc(rules, unit, RecalcNewChosen, group.WeaponChoice, removed);
        }
      }
    }
  } else if (army->UnitCount >= 1) {
    // Place 1, the leader, is kept and recalculated; an army whose UnitCount is 0 skips this and
    // stays as it is.
    for (int32_t p = 2; p <= RosterPlaces; ++p) std::memset(&roster.Place(p), 0, sizeof(TUnit));
    std::memset(army->Formation, 0, sizeof army->Formation);
    army->UnitCount = 1;
    Unit_Recalc(rules, roster.Place(1), RecalcNewRandom, -1, removed);
  }

  // Needed after either branch, since both cleared the formation.
  Army_Reform(context, a, 6);
  if (context.Services.Army_UpdateOnMap) context.Services.Army_UpdateOnMap(a);
}
