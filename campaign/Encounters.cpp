/*
 * Works through an army's pending contacts as battles without the hero, and hands a building to
 * its new owner. Each contact is resolved to an army record, fought through the supplied hook and
 * passed to the battle result rules, whose code decides whether the series goes on. An army that
 * cannot fight is marked beaten instead. Only after the series may a building that was the first
 * contact change sides, with its garrison's coat of arms, hire slots, limits and notices
 * following.
 */
#include "campaign/Encounters.h"

#include <memory>
#include <string>

#include "campaign/EconomySupport.h"
#include "campaign/Hiring.h"

namespace {

bool ArmyInTable(const TCampaignState& state, int32_t a) {
  return a >= 0 && size_t(a) < state.ArmyTable.size();
}

// The army record a contact names: the army, or the garrison of building -value.
int32_t ContactArmy(const TCampaignState& state, int32_t contact) {
  // A contact of 12 is army 12, while -7 means the garrison of building 7. The negation is done in
  // 64 bits because the lowest int32 has no positive counterpart.
  if (contact >= 0) return contact;
  const int64_t building = -int64_t(contact);
  if (building > state.BuildingCount) return -1;
  return Target_Index(state, int32_t(building));
}

}  // namespace

void Army_MarkBeaten(TCampaignState& state, int32_t a, int32_t victor) {
  // The hero's defeat belongs to the screens, and garrisons never die.
  if (a <= 0 || a > state.ArmyCount || !ArmyInTable(state, a)) return;
  TGameArmy& army = state.ArmyTable[size_t(a)];
  army.Victor = victor;
  army.Alive = 0;
  army.Defeated = 1;
  army.DeathTime = state.GameClock;
  // PendingReplans counts armies with a level above 0, so it drops only when this army still had
  // one; a second call therefore does not subtract twice.
  if (size_t(a) < state.ReplanLevels.size() && state.ReplanLevels[size_t(a)] > 0) {
    state.ReplanLevels[size_t(a)] = 0;
    state.PendingReplans -= 1;
  }
}

bool AI_ResolveEncounter(const TUnitContext& context, TBattleOutcome& outcome, const TBattleFightHook& fight,
                         int32_t a) {
  TCampaignState& state = context.Campaign.State;
  if (state.ContactList.empty()) return true;
  if (!fight) {
    // A game without its battles is a fault of its start-up, not a lost battle.
    Economy_ReportOnce("AI_ResolveEncounter", std::to_string(a), "NO BATTLE BINDING");
    return false;
  }
  if (a <= 0 || a > state.ArmyCount || !ArmyInTable(state, a)) {
    Economy_ReportOnce("AI_ResolveEncounter", std::to_string(a), "ARMY OUT OF RANGE");
    return true;
  }
  // The battle records are large; one pair serves the whole series.
  std::unique_ptr<TBattleArmy> side1, side2;
  // A copy is walked, so the series stays fixed even if the state's own list changes during a
  // battle.
  const std::vector<int32_t> contacts = state.ContactList;
  int32_t result = 0;
  for (const int32_t contact : contacts) {
    const int32_t target = ContactArmy(state, contact);
    if (!ArmyInTable(state, target) || target == a) {
      Economy_ReportOnce("AI_ResolveEncounter", std::to_string(contact), "CONTACT OUT OF RANGE");
      continue;
    }
    // A target without healthy units is passed over without a fight and leaves the result as it
    // was, which is how an undefended building can still fall below.
    if (state.ArmyTable[size_t(target)].HealthyCount > 0) {
      if (state.ArmyTable[size_t(a)].HealthyCount == 0) {
        // No unit of a can fight: the battle would divide by its empty side, so it is lost.
        Army_MarkBeaten(state, a, target);
        result = 3;
      } else {
        if (!side1) {
          side1 = std::make_unique<TBattleArmy>();
          side2 = std::make_unique<TBattleArmy>();
        }
        if (fight(a, contact, *side1, *side2)) {
          result = AI_GetBattleResult(context, outcome, TBattleEnd{*side1, *side2, 0});
        } else {
          Army_MarkBeaten(state, a, target);
          result = 3;
        }
      }
    }
    // Results 1 to 3 end the series, as does an army with no units left; 0 and values above 3 let
    // it meet the next contact.
    const bool goesOn = state.ArmyTable[size_t(a)].UnitCount > 0 && (result == 0 || result > 3);
    if (!goesOn) break;
  }
  // The result is that of the last fight, so with contacts -7 and 12 building 7 passes only if the
  // fight with army 12 also ends in 0.
  if (contacts.front() < 0 && result == 0) {
    Building_ChangeOwner(context, outcome.Notices, a, -contacts.front(), 0);
  }
  return true;
}

void Building_ChangeOwner(const TUnitContext& context, std::vector<TNotice>& notices, int32_t a, int32_t b,
                          int32_t cause) {
  TCampaignState& state = context.Campaign.State;
  if (!ArmyInTable(state, a)) {
    Economy_ReportOnce("Building_ChangeOwner", std::to_string(a), "ARMY OUT OF RANGE");
    return;
  }
  TGameArmy& army = state.ArmyTable[size_t(a)];
  if (b == 0) b = army.Building;
  if (b == 0) return;
  if (b < 0 || b > state.BuildingCount || size_t(b) >= state.BuildingStateTable.size()) {
    Economy_ReportOnce("Building_ChangeOwner", std::to_string(b), "BUILDING OUT OF RANGE");
    return;
  }
  TGameBuilding& building = state.BuildingStateTable[size_t(b)];
  // Must be read before the owner is overwritten: the limits, the hook and the notice all need the
  // previous owner.
  const int32_t oldOwner = building.OwnerArmy;
  building.OwnerArmy = a;
  building.OwnerFaction = army.Faction;
  building.CoatOfArms = army.CoatOfArms;
  building.OwnerChangeTime = state.GameClock;
  building.TakenOverBy = 0;
  const int32_t garrison = Target_Index(state, b);
  if (ArmyInTable(state, garrison)) state.ArmyTable[size_t(garrison)].CoatOfArms = army.CoatOfArms;
  const TMapBuilding* scenario = Economy_ScenarioBuilding(context.Campaign, b);
  // Hire slots survive the change only where the scenario has service 4 set and Reserved282 is 0;
  // otherwise every slot is emptied.
  const bool keepsSlots = scenario && scenario->Services[4] != 0 && building.Reserved282 == 0;
  if (!keepsSlots)
    for (THireSlotState& slot : building.HireSlots) {
      slot.UnitType = 0;
      slot.Available = 0;
    }
  Army_RecalcLimits(context, a, oldOwner);
  if (const auto& changed = context.Campaign.Hooks.Building_OwnerChanged)
    changed(a, b, oldOwner, scenario && scenario->Owner == a);
  // Only the hero's losses produce a notice; a cause of 1 or more names the building that pressed
  // this one.
  if (oldOwner == HeroArmy) {
    if (cause < 1)
      Notice_Add(notices, NoticeBuildingTaken, a, b, 0);
    else
      Notice_Add(notices, NoticeBuildingTakenBy, a, b, cause);
  }
}
