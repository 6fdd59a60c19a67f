/*
 * Works out what an army runs into where it stands. AI_Army_MeasureDistances fills NearDistances
 * for one army and Army_CheckContact reads that array, so the measuring must come first and for
 * the same army, or the meetings come out wrong. The check judges the building on the army's cell,
 * then goes through the other armies, and last lets a building to be taken decide the code. Its
 * results also go into ContactList, SiegeInfo and the meeting times of the relation table.
 */
#include "campaign/Contacts.h"

#include <algorithm>
#include <string>

#include "campaign/Campaign.h"
#include "campaign/EconomySupport.h"
#include "campaign/MapDistance.h"
#include "campaign/Relations.h"

namespace {

constexpr int32_t BridgeCategory = 31;
constexpr int32_t NoNearArmy = 1111;

void ClearSiege(TCampaignState& state) {
  state.SiegeInfo = TSiegeInfo{SiegeInfo_NoAssault, SiegeInfo_NoAssault, 0, 0, 0, {0, 0, 0}};
}

// Both indexes must already fit ArmyRelationTable. A meeting with army 0 also puts the other army
// into ContactArmy, and the time is written in both directions so that either side can look it up.
void RecordMeeting(TCampaign& campaign, int32_t a, int32_t c) {
  TCampaignState& state = campaign.State;
  if (a == 0) campaign.State.ContactArmy = c;
  if (c == 0) campaign.State.ContactArmy = a;
  state.ArmyRelationTable[size_t(a)][size_t(c)].LastMeeting = state.GameClock;
  state.ArmyRelationTable[size_t(c)][size_t(a)].LastMeeting = state.GameClock;
}

// The defenders' shooting at the gate: melee guards a third of their attack, archers all of it.
int32_t DefendersVolley(const TCampaignState& state, int32_t army) {
  if (army < 0 || size_t(army) >= state.ArmyTable.size() || size_t(army) >= state.ArmyUnitsTable.size())
    return 0;
  const TGameArmy& record = state.ArmyTable[size_t(army)];
  if (!record.Alive) return 0;
  int32_t volley = 0;
  const TArmyUnits& roster = state.ArmyUnitsTable[size_t(army)];
  for (int32_t p = 1; p <= Army_RosterCount(record); ++p) {
    const TUnit& unit = roster.Place(p);
    if (unit.TypeIndex == 0) continue;
    // An AttackBlow of 20 adds 6, since the division drops the remainder, while an AttackShot of
    // 30 adds all 30.
    if (unit.AttackClass == 4 && BonusSet_Has(unit.BonusSet, int(TBonusType::pGuard)))
      volley += unit.CurrentStats.AttackBlow / 3;
    else if (unit.AttackClass == 13)
      volley += unit.CurrentStats.AttackShot;
  }
  return volley;
}

}  // namespace

void ContactList_Add(TCampaignState& state, int32_t value) { state.ContactList.push_back(value); }

void AI_Army_MeasureDistances(TCampaignState& state, int32_t a) {
  state.NearestDistance = NoNearArmy;
  const int32_t last = std::min<int32_t>(state.ArmyCount, int32_t(state.ArmyTable.size()) - 1);
  if (state.NearDistances.size() < size_t(std::max(last, 0)) + 1)
    state.NearDistances.resize(size_t(std::max(last, 0)) + 1);
  if (a < 0 || a > last) {
    Economy_ReportOnce("AI_Army_MeasureDistances", std::to_string(a), "ARMY OUT OF RANGE");
    std::fill(state.NearDistances.begin(), state.NearDistances.end(), 0);
    return;
  }
  const uint32_t from = Army_MapPoint(state.ArmyTable[size_t(a)]);
  for (int32_t c = 0; c <= last; ++c) {
    const TGameArmy& other = state.ArmyTable[size_t(c)];
    if (c == a || !other.Alive || other.Hidden) {
      state.NearDistances[size_t(c)] = 0;
      continue;
    }
    const int32_t d = Map_Distance(from, Army_MapPoint(other));
    state.NearDistances[size_t(c)] = d;
    state.NearestDistance = std::min(state.NearestDistance, d);
  }
}

int32_t Army_CheckContact(TCampaign& campaign, int32_t a) {
  TCampaignState& state = campaign.State;
  if (a < 0 || a > state.ArmyCount || size_t(a) >= state.ArmyTable.size() ||
      size_t(a) >= state.ArmyRelationTable.size()) {
    Economy_ReportOnce("Army_CheckContact", std::to_string(a), "ARMY OUT OF RANGE");
    ClearSiege(state);
    return ContactNone;
  }
  const TGameArmy& army = state.ArmyTable[size_t(a)];
  if (army.Hidden) {
    ClearSiege(state);
    return ContactFriendly;
  }
  // The list is emptied only here, so the two returns above leave the entries of an earlier call
  // in it.
  state.ContactList.clear();
  const bool atBuilding = army.BuildingChanged != 0 && army.Building >= 1;
  int32_t code = ContactNone;
  int32_t b = 0;
  bool toTake = false;
  if (atBuilding) {
    // The building comes from the cell under the army, not from army.Building. A bridge, or a
    // number without scenario or state data, counts as none.
    const TMapVertex* vertex = Map_VertexAt(campaign.Map, Army_MapPoint(army));
    b = vertex ? vertex->CoveringBuilding : 0;
    const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, b);
    const TGameBuilding* building = Economy_BuildingState(state, b);
    if (!scenario || !building || scenario->Category == BridgeCategory) b = 0;
    if (b != 0) {
      // An owner pair of -1 and -1 means nobody owns it, so it is taken without asking for
      // relations. One held by an army or faction is entered at relation 0 or above and taken
      // below 0; buildings are passed as negative numbers.
      const bool owned = !(building->OwnerArmy == -1 && building->OwnerFaction == -1);
      if (owned &&
          ((building->OwnerArmy < 0 && building->OwnerFaction < 0) || Relation_Get(state, a, -b, 0) >= 0)) {
        code = ContactEnter;
      } else {
        toTake = true;
        // A village does not defend with its garrison.
        if (!Building_CollectsInPerson(*scenario)) ContactList_Add(state, -b);
      }
    }
  } else {
    b = army.Building;
  }

  const int32_t last = std::min<int32_t>(state.ArmyCount, int32_t(state.ArmyRelationTable.size()) - 1);
  for (int32_t c = 0; c <= last; ++c) {
    if (c == a || size_t(c) >= state.ArmyTable.size()) continue;
    const TGameArmy& other = state.ArmyTable[size_t(c)];
    // Armies meet only with the same Building value, so one inside does not meet one outside.
    if (!other.Alive || other.Hidden || other.Building != army.Building) continue;
    const int32_t r = Relation_Get(state, a, c, 0);
    if (atBuilding && r < 0) {
      code = ContactBattle;
      ContactList_Add(state, c);
      RecordMeeting(campaign, a, c);
      continue;
    }
    const int32_t distance =
        size_t(c) < state.NearDistances.size() ? state.NearDistances[size_t(c)] : NoNearArmy;
    if (distance >= Contact_MeetingRange) continue;
    RecordMeeting(campaign, a, c);
    if (r < 0) {
      code = ContactBattle;
      ContactList_Add(state, c);
    } else if (code != ContactEnter) {
      // One side's wish is enough for a talk, and both armies then replan. ContactEnter is kept,
      // so friends nearby do not stop the army from entering.
      const bool wantsTalk = state.ArmyRelationTable[size_t(c)][size_t(a)].Meeting != 0 ||
                             state.ArmyRelationTable[size_t(a)][size_t(c)].Meeting != 0;
      code = wantsTalk ? ContactMeeting : ContactFriendly;
      if (wantsTalk) {
        Army_RequestReplan(state, a, 5);
        Army_RequestReplan(state, c, 5);
      }
    }
  }

  if (toTake) {
    const TMapBuilding& scenario = *Economy_ScenarioBuilding(campaign, b);
    if (Building_Fortified(scenario)) {
      const TGameBuilding& building = *Economy_BuildingState(state, b);
      // Summed in 64 bits and clamped to 65535, as SiegeInfo takes 16. A negative list entry is a
      // building, whose garrison army Target_Index finds.
      int64_t volley = building.SiegeVolley;
      for (int32_t e : state.ContactList)
        volley += DefendersVolley(state, e < 0 ? Target_Index(state, e) : e);
      state.SiegeInfo = TSiegeInfo{a,
                                   a,
                                   uint16_t(std::clamp<int64_t>(volley, 0, 65535)),
                                   building.SiegeValue,
                                   building.SiegeLevel,
                                   {0, 0, 0}};
      return ContactAssault;
    }
    ClearSiege(state);
    // A building that does not collect in person has put its garrison on the list, so only one
    // that does can be undefended, and only if no hostile army was met.
    return state.ContactList.empty() ? ContactUndefended : ContactDefended;
  }
  ClearSiege(state);
  return code;
}
