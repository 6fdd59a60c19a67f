/*
 * Decides whether a story event may fire now. StoryEvent_Check first turns away events that are
 * unknown, have no rows, have just fired or are used up, then hands the requirement rows in order
 * to a TCheck. Plain rows act on its verdict at once, while grouped rows, meetings and distance
 * calculations just leave marks that Finish settles after the last row. Rows share the day numbers
 * in TCheck, and a night-time date row shifts them for the rows after it, so row order matters. A
 * row that names something out of range is reported and, as a rule, counts neither for nor
 * against.
 */
#include "campaign/StoryConditions.h"

#include <array>
#include <cmath>

#include "campaign/CampaignClock.h"
#include "campaign/EconomySupport.h"
#include "campaign/Relations.h"

namespace {

constexpr int64_t NightShiftTicks = 1800000;  // three hours: a night counts as one day

// The three army tables run in parallel, so an index is usable when it lies in all of them.
// Garrisons pass as well, since ArmyCount is not consulted.
bool ArmyExists(const TCampaignState& state, int32_t a) {
  return a >= 0 && size_t(a) < state.ArmyTable.size() && size_t(a) < state.ArmyUnitsTable.size() &&
         size_t(a) < state.ArmyItemsTable.size();
}

// Needs both the scenario record and the live state, as callers read one or the other.
bool BuildingExists(const TCampaign& campaign, int32_t b) {
  return Economy_ScenarioBuilding(campaign, b) && size_t(b) < campaign.State.BuildingStateTable.size();
}

bool PointExists(const TCampaign& campaign, int32_t p) {
  return p >= 1 && p <= campaign.Map.MapPointCount && size_t(p) < campaign.Map.MapPoints.size();
}

// Unknown comparison codes hold. Callers for which that would be wrong, such as the distance rows
// in Calculation, check the code's range first.
bool CompareValue(int64_t v, int64_t value, int32_t comparison) {
  switch (comparison) {
    case 0:
      return v < value;
    case 1:
      return v > value;
    case 2:
      return v == value;
    case 3:
      return v != value;
    default:
      return true;
  }
}

uint32_t PointOf(const TMapPoint& point) { return Economy_PackPoint(point.CellX, point.CellZ); }

// Group counters of one row family: rows and failed rows per group 0..2.
struct TGroupCounters {
  std::array<int32_t, 3> Rows{};
  std::array<int32_t, 3> Failed{};
};

// Starts at None, turns to Needed with the first meeting row and to Met once one of them holds. It
// does not go back, so several meeting rows are alternatives.
enum class TMeeting { None, Needed, Met };
// The same idea per calculation slot: rows that share a slot and a target kind are alternatives,
// while different slots, or different kinds within one slot, must all be met.
enum class TSlot : uint8_t { Untouched, Needed, Met };

// The working state of one check of one event. Verdict starts true and is never set back to true,
// so a single failed plain row is final.
struct TCheck {
  TCheck(TCampaign& campaign, int32_t e, const TStoryEventStart& record)
      : Campaign(campaign), Event(e), Record(record) {}
  TCampaign& Campaign;
  int32_t Event;
  const TStoryEventStart& Record;
  bool Verdict = true;
  TGroupCounters EventGroups;
  TGroupCounters ValueGroups;
  TMeeting Meeting = TMeeting::None;
  // Building, point and army targets per slot 1..5.
  std::array<std::array<TSlot, StoryCalkSlots + 1>, 3> Slots{};
  // Day numbers of the clock and of the last firing, -1 for never fired. DateTime may replace both
  // with shifted values, which Row then uses for the once-a-day test.
  int64_t Today = 0;
  int64_t LastDay = -1;

  const TCampaignState& State() const { return Campaign.State; }
  std::string Arg(int32_t value) const { return std::to_string(Event) + ", " + std::to_string(value); }

  // A grouped row: counted in its group; outside 0..2 it acts on the verdict like other kinds.
  void Grouped(TGroupCounters& groups, int32_t group, bool holds) {
    if (group < 0 || group > 2) {
      if (!holds) Verdict = false;
      return;
    }
    ++groups.Rows[size_t(group)];
    if (!holds) ++groups.Failed[size_t(group)];
  }
  void Plain(bool holds) {
    if (!holds) Verdict = false;
  }

  void Row(const TStoryRequire& row, int32_t index, bool followUp);
  void EventDone(const TStoryRequire& row);
  bool DateTime(const TStoryRequire& row);
  void ArmyMet(const TStoryRequire& row);
  void ArmyFate(const TStoryRequire& row);
  bool ReturnBlocked(int32_t a) const;
  int64_t CountItems(int32_t item, int32_t factionSelector, int32_t enough) const;
  int64_t CountUnits(const TStoryRequire& row) const;
  void Calculation(const TStoryRequire& row, int32_t index);
  void Finish();
};

// A positive target asks that the event has fired, a negative one that it has not. The answer
// counts from 1 while LastChoice counts from 0, so target -7 with answer 2 holds if event 7 has
// not fired or its last choice was not 1.
void TCheck::EventDone(const TStoryRequire& row) {
  const int32_t target = StoryRow_V8(row);
  const int32_t f = target > 0 ? target : -target;
  if (!StoryEvent_Exists(Campaign, f)) {
    StoryEvent_Report("StoryEvent_Check", Arg(target), "EVENT OUT OF RANGE");
    return;
  }
  const TStoryEventState& other = State().StoryEventStates[size_t(f)];
  const int32_t answer = StoryRow_B2(row);
  bool holds;
  if (target > 0)
    holds = other.FireCount > 0 && (answer <= 0 || other.LastChoice == answer - 1);
  else if (answer == 0)
    holds = other.FireCount == 0;
  else
    holds = other.FireCount == 0 || other.LastChoice != answer - 1;
  Grouped(EventGroups, StoryRow_B1(row), holds);
}

// Tests the clock against the event's start date, its repeat rule and, for sub kinds 0 and 2, a
// window of hours. Sub kind 1 wants a certain minute of the day, 3 never holds, and other values
// always do.
bool TCheck::DateTime(const TStoryRequire& row) {
  const TCampaignState& state = State();
  const int64_t clock = state.GameClock;
  const int64_t start = state.StoryEventStates[size_t(Event)].DateStart;
  const int64_t lastFired = state.StoryEventStates[size_t(Event)].LastFired;
  const bool oncePerDay = Record.OncePerDay != 0;
  const int32_t sub = StoryRow_B1(row);
  const int32_t repeat = StoryRow_V12(row);
  // Days are full 24-hour spans since the start, not calendar days. From day 3, 08:00 to day 5,
  // 09:00 is 2,940 minutes, so 2 days: repeat 2 holds and repeat 3 does not. Repeat 0 allows just
  // the first span; 1 and values outside 2..9 allow any.
  auto repeatHolds = [&]() {
    const int64_t days = ((clock - start) / Clock_TicksPerMinute) / 1440;
    if (repeat == 0) return days <= 0;
    if (repeat >= 2 && repeat <= 9) return days % repeat == 0;
    return true;
  };
  if (sub == 0 || sub == 2) {
    if (Today < StoryClock_Day(start) || clock < start) return false;
    if (!repeatHolds()) return false;
    const int32_t hour = StoryClock_Hour(clock);
    const int32_t window = StoryRow_V16(row);
    if (window == 6) {
      // The shift keeps a night in one piece. 22:00 on day 4 and 02:00 on day 5 both land on day
      // 5, so an event that fired before midnight does not fire again after it. It has to come
      // before the once-a-day test, and it stays in force for later rows.
      Today = StoryClock_Day(clock + NightShiftTicks);
      LastDay = lastFired > 0 ? StoryClock_Day(lastFired + NightShiftTicks) : -1;
      if (oncePerDay && LastDay == Today) return false;
      // Night is what window 1 leaves over: 21:00 to 05:59.
      return !(hour >= 6 && hour <= 20);
    }
    if (oncePerDay && LastDay == Today) return false;
    // Hours are whole and both ends count, so 6 to 8 means 06:00 to 08:59. Unlisted windows accept
    // any hour.
    switch (window) {
      case 1:
        return hour >= 6 && hour <= 20;
      case 2:
        return hour >= 6 && hour <= 8;
      case 3:
        return hour >= 9 && hour <= 17;
      case 4:
        return hour >= 12 && hour <= 14;
      case 5:
        return hour >= 18 && hour <= 20;
      case 7:
        return hour >= 0 && hour <= 2;
      default:
        return true;
    }
  }
  if (sub == 1) {
    if (oncePerDay && LastDay == Today) return false;
    const int32_t minute = StoryClock_MinuteOfDay(clock);
    const int32_t startMinute = StoryClock_MinuteOfDay(start);
    // The event has six minutes to be noticed: a start at 08:00 is minute 480 and accepts 480 to
    // 485. The LastDay test limits it to once a day even without OncePerDay. The window does not
    // run past midnight, so a start at 23:57 leaves three minutes.
    if (clock < start || minute < startMinute || minute > startMinute + 5 || LastDay == Today) return false;
    return repeatHolds();
  }
  return sub != 3;
}

// Holds while the army named by the row is the one in contact. A row that does not match just
// leaves Meeting at Needed, so that another meeting row can still satisfy it.
void TCheck::ArmyMet(const TStoryRequire& row) {
  if (Meeting == TMeeting::None) Meeting = TMeeting::Needed;
  const TCampaignState& state = State();
  const int32_t contact = state.ContactArmy;
  // Contact 0 means no meeting, and numbers above ArmyCount are garrisons, so neither can satisfy
  // a row.
  if (contact <= 0 || contact > state.ArmyCount || contact != StoryRow_V8(row)) return;
  if (!ArmyExists(state, contact)) {
    StoryEvent_Report("StoryEvent_Check", Arg(contact), "CONTACT ARMY OUT OF RANGE");
    return;
  }
  // Contact alone is enough unless the player has to choose. Then the army must be the player's
  // target, or it must not be waiting and must itself be meeting the hero, who is column 0 of its
  // relation row.
  bool met = Record.PlayerSelects == 0 || Campaign.Context.PlayerTargetArmy == contact;
  if (!met && state.ArmyTable[size_t(contact)].Waiting == 0 &&
      size_t(contact) < state.ArmyRelationTable.size() && !state.ArmyRelationTable[size_t(contact)].empty())
    met = state.ArmyRelationTable[size_t(contact)][0].Meeting != 0;
  if (met) Meeting = TMeeting::Met;
}

// True when an army due to come back finds no building that its respawn rules accept. It walks the
// buildings open to the army's behaviour, and the first acceptable one ends the search. Without a
// pending respawn, a scenario record or a listed building it answers false, so nothing counts as
// blocked.
bool TCheck::ReturnBlocked(int32_t a) const {
  const TCampaignState& state = State();
  const TGameArmy& army = state.ArmyTable[size_t(a)];
  if (!army.RespawnPending || army.RespawnCount == 0) return false;
  const TMapArmy* scenario = Economy_ScenarioArmy(Campaign, a);
  if (!scenario || scenario->ArmyType >= BehaviourCount) return false;
  const std::vector<int32_t>& list = state.BehaviourBuildings[scenario->ArmyType];
  if (list.empty()) return false;
  // Entry 0 is the stored count; capping it by the real length keeps the loop inside the list.
  const int32_t count = std::min<int32_t>(list[0], int32_t(list.size()) - 1);
  if (count <= 0) return false;
  for (int32_t i = 1; i <= count; ++i) {
    const int32_t b = list[size_t(i)];
    if (b < 1 || size_t(b) >= state.BuildingStateTable.size()) continue;
    const TGameBuilding& building = state.BuildingStateTable[size_t(b)];
    const int32_t owner = building.OwnerArmy;
    // First rule: the building belongs to the army itself or to an army whose lord it is.
    if (army.RespawnRules[0] && (owner == a || (owner >= 0 && size_t(owner) < state.ArmyTable.size() &&
                                                state.ArmyTable[size_t(owner)].LordArmy == a)))
      return false;
    if (army.RespawnRules[1] && building.OwnerFaction == army.Faction) return false;
    // Third rule: any relation that is not negative will do. Buildings are passed to Relation_Get
    // as negative numbers.
    if (army.RespawnRules[2] && Relation_Get(state, a, -b, 0) >= 0) return false;
  }
  return true;
}

// Sub kinds 3 and 4 are answered first because they do not require a defeat; all the others fail
// for an army that is undefeated.
void TCheck::ArmyFate(const TStoryRequire& row) {
  const TCampaignState& state = State();
  const int32_t a = StoryRow_V8(row);
  if (!ArmyExists(state, a)) {
    StoryEvent_Report("StoryEvent_Check", Arg(a), "ARMY OUT OF RANGE");
    return;
  }
  const TGameArmy& army = state.ArmyTable[size_t(a)];
  const int32_t sub = StoryRow_B1(row);
  const bool defeated = army.Defeated != 0;
  if (sub == 4) return Plain(!defeated);
  if (sub == 3) return Plain((defeated || !army.Alive) && ReturnBlocked(a));
  if (!defeated) return Plain(false);
  const int32_t victor = army.Victor;
  switch (sub) {
    case 0:
      return Plain(victor == 0);
    // Also holds for Victor -1, the starting value that names no victor; sub kind 2 excludes that
    // case.
    case 1:
      return Plain(victor != 0);
    case 2:
      return Plain(victor >= 0);
    case 5:
      return Plain(state.ArmyTable[0].Victor == a);
    default:
      // From 6 up, the sub kind carries the victor's faction: 6 asks for faction 1, 8 for faction
      // 3. Negative sub kinds have no effect.
      if (sub < 6) return;
      if (!ArmyExists(state, victor)) return Plain(false);
      return Plain(int32_t(state.ArmyTable[size_t(victor)].Faction) == sub - 5);
  }
}

// Counts worn and carried copies of an item. Selector 0 looks at the hero's army alone; n above 0
// looks at living field armies of faction n - 1, so 1 means faction 0. Garrisons are not searched.
int64_t TCheck::CountItems(int32_t item, int32_t factionSelector, int32_t enough) const {
  const TCampaignState& state = State();
  int64_t found = 0;
  auto countArmy = [&](int32_t a) {
    const TGameArmy& army = state.ArmyTable[size_t(a)];
    for (int32_t p = 1; p <= Army_RosterCount(army); ++p)
      for (int32_t s = 0; s < UnitEquipSlots; ++s)
        if (state.ArmyUnitsTable[size_t(a)].Place(p).Equipment[s] == item) ++found;
    const auto& items = state.ArmyItemsTable[size_t(a)];
    const int32_t n = std::min<int32_t>(army.ItemCount, int32_t(items.size()) - 1);
    for (int32_t i = 1; i <= n; ++i)
      if (items[size_t(i)] == item) ++found;
  };
  if (factionSelector == 0) {
    if (ArmyExists(state, 0)) countArmy(0);
    return found;
  }
  // Stops between armies once enough are found. The result may then be below the true total, which
  // is harmless because Row just asks whether it reaches enough.
  for (int32_t a = 0; a <= state.ArmyCount && ArmyExists(state, a) && found < enough; ++a) {
    const TGameArmy& army = state.ArmyTable[size_t(a)];
    if (army.Alive && int32_t(army.Faction) == factionSelector - 1) countArmy(a);
  }
  return found;
}

// Follows CountItems in its selector and early stop, but counts units of one type that are in the
// wanted state.
int64_t TCheck::CountUnits(const TStoryRequire& row) const {
  const TCampaignState& state = State();
  const int32_t enough = StoryRow_B2(row);
  const int32_t unitState = StoryRow_B4(row);
  const int32_t type = StoryRow_V8(row);
  const int32_t factionSelector = StoryRow_V12(row);
  const int32_t classFilter = StoryRow_V16(row);
  int64_t found = 0;
  auto countArmy = [&](int32_t a) {
    const TGameArmy& army = state.ArmyTable[size_t(a)];
    for (int32_t p = 1; p <= Army_RosterCount(army); ++p) {
      const TUnit& unit = state.ArmyUnitsTable[size_t(a)].Place(p);
      if (unit.TypeIndex != type) continue;
      bool holds;
      // State 0 wants full health, 1 any positive health, 2 exactly 1, and 3 below zero.
      switch (unitState) {
        case 0:
          holds = unit.Health >= unit.CurrentStats.Hits;
          break;
        case 1:
          holds = unit.Health > 0;
          break;
        case 2:
          holds = unit.Health == 1;
          break;
        case 3:
          holds = unit.Health < 0;
          break;
        default:
          holds = false;
          break;  // an unknown state counts no unit
      }
      // The filter counts from 1 so that 0 can mean any class: filter 3 keeps units of HireClass
      // 2.
      if (holds && classFilter > 0) holds = unit.HireClass + 1 == classFilter;
      if (holds) ++found;
    }
  };
  if (factionSelector == 0) {
    if (ArmyExists(state, 0)) countArmy(0);
    return found;
  }
  for (int32_t a = 0; a <= state.ArmyCount && ArmyExists(state, a) && found < enough; ++a) {
    const TGameArmy& army = state.ArmyTable[size_t(a)];
    if (army.Alive && int32_t(army.Faction) == factionSelector - 1) countArmy(a);
  }
  return found;
}

// Compares distances on the map. Comparisons 4 and 5 set two armies against each other and act at
// once; the others compare one army's distance with a limit and mark a slot that Finish reads.
void TCheck::Calculation(const TStoryRequire& row, int32_t index) {
  const TCampaignState& state = State();
  const int32_t comparison = StoryRow_B4(row);
  const int32_t targetKind = StoryRow_B1(row);
  const int32_t a = StoryRow_V8(row);
  const int32_t target = StoryRow_V12(row);
  const int32_t value = StoryRow_V16(row);
  if (!ArmyExists(state, a)) {
    StoryEvent_Report("StoryEvent_Check", Arg(a), "ARMY OUT OF RANGE");
    return;
  }
  const TGameArmy& subject = state.ArmyTable[size_t(a)];
  // The packed point of the row's target; false when the target does not exist.
  auto targetPoint = [&](uint32_t& point) {
    if (targetKind == 0) {
      if (!BuildingExists(Campaign, target)) return false;
      point = Building_MapPoint(Campaign.Map.MapBuildings[size_t(target)]);
    } else if (targetKind == 1) {
      if (!PointExists(Campaign, target)) return false;
      point = PointOf(Campaign.Map.MapPoints[size_t(target)]);
    } else {
      if (!ArmyExists(state, target)) return false;
      point = Army_MapPoint(state.ArmyTable[size_t(target)]);
    }
    return true;
  };

  // Here the row's third value is the second army's number, not a distance.
  if (comparison == 4 || comparison == 5) {
    if (targetKind < 0 || targetKind > 2) return;
    if (!ArmyExists(state, value)) {
      StoryEvent_Report("StoryEvent_Check", Arg(value), "ARMY OUT OF RANGE");
      return;
    }
    const TGameArmy& second = state.ArmyTable[size_t(value)];
    if (!subject.Alive || subject.Hidden || !second.Alive || second.Hidden) return Plain(false);
    uint32_t point = 0;
    if (!targetPoint(point)) {
      StoryEvent_Report("StoryEvent_Check", Arg(target), "TARGET OUT OF RANGE");
      return;
    }
    const int64_t dA = int64_t(Map_OctileDistance(Army_MapPoint(subject), point)) * 10000;
    const int64_t dB = int64_t(Map_OctileDistance(Army_MapPoint(second), point)) * 10000;
    // Comparison 4 holds when the first army is nearer, 5 when the second is. At equal distance
    // neither holds.
    return Plain(comparison == 4 ? dB > dA : dB < dA);
  }

  const auto& calk = Campaign.Map.StoryEventCalk;
  int32_t slot = 0;
  // The slot comes from a table that runs parallel to the event's rows, so index must be the row's
  // place in the full list.
  if (size_t(Event) < calk.size() && size_t(index) < calk[size_t(Event)].Index.size())
    slot = calk[size_t(Event)].Index[size_t(index)];
  if (slot == 0) return;  // a comparison the reader gave no slot: the row counts nowhere
  if (slot < 0 || slot > StoryCalkSlots) {
    StoryEvent_Report("StoryEvent_Check", Arg(slot), "CALCULATION SLOT OUT OF RANGE");
    return;
  }
  // Marks the slot as wanted without undoing an earlier success, so the order of alternative rows
  // does not matter.
  auto need = [&](int32_t table) {
    TSlot& cell = Slots[size_t(table)][size_t(slot)];
    if (cell == TSlot::Untouched) cell = TSlot::Needed;
  };
  auto meet = [&](int32_t table) { Slots[size_t(table)][size_t(slot)] = TSlot::Met; };
  // A dead or hidden army cannot meet its row. The mark goes to the army table whatever the target
  // kind, so the slot fails unless an army row in it is met.
  if (!subject.Alive || subject.Hidden) return need(2);
  if (targetKind < 0 || targetKind > 2) return;

  uint32_t point = 0;
  if (!targetPoint(point)) {
    StoryEvent_Report("StoryEvent_Check", Arg(target), "TARGET OUT OF RANGE");
    return;
  }
  // Both sides are scaled by 10000 in 64 bits; in 32 bits a limit above 214,748 would already
  // overflow.
  const int64_t d = int64_t(Map_OctileDistance(Army_MapPoint(subject), point)) * 10000;
  const int64_t limit = int64_t(value) * 10000;
  if (targetKind == 0) {
    need(0);
    // With a limit the row is a distance test. A limit of 0 asks instead whether the army is in
    // the building, which the branches below decide.
    if (value != 0) {
      if (comparison >= 0 && comparison <= 3 && CompareValue(d, limit, comparison)) meet(0);
      return;
    }
    if (subject.Building != target) {
      // Comparison 3 asks for an army that is not in this building.
      if (comparison == 3) meet(0);
    } else if (a == 0 && Record.PlayerSelects) {
      meet(0);
      // Tells the caller that the player must be offered the event. It stays set if a later row
      // fails; the next StoryEvent_Check clears it.
      Campaign.State.Story.EventOfferedFlag = true;
    } else if ((comparison == 2 && subject.EnteredBuilding) || comparison == 6) {
      meet(0);
    }
  } else if (targetKind == 1) {
    need(1);
    // Codes outside the range must not reach CompareValue, which would let them pass.
    if (comparison >= 0 && comparison <= 2 && CompareValue(d, limit, comparison)) meet(1);
  } else {
    need(2);
    const TGameArmy& other = state.ArmyTable[size_t(target)];
    if (other.Alive && !other.Hidden && (comparison == 0 || comparison == 1) &&
        CompareValue(d, limit, comparison))
      meet(2);
  }
}

// Sends one row to its test. Kinds and sub kinds not handled here leave the verdict alone.
void TCheck::Row(const TStoryRequire& row, int32_t index, bool followUp) {
  const TCampaignState& state = State();
  if (row.Kind == rqDateTime) return Plain(DateTime(row));
  // Date rows are handled above this test because they may shift LastDay and Today, for instance
  // for a night. From then on the shifted days count.
  if (Record.OncePerDay && LastDay == Today) {
    Verdict = false;
    return;
  }
  switch (row.Kind) {
    case rqEventDone:
      return EventDone(row);
    case rqVariable: {
      const int32_t v = StoryRow_V8(row);
      const auto& values = Campaign.Map.EventVariableValues;
      if (v < 0 || size_t(v) >= values.size()) {
        StoryEvent_Report("StoryEvent_Check", Arg(v), "VARIABLE OUT OF RANGE");
        return;
      }
      return Grouped(ValueGroups, StoryRow_B1(row),
                     CompareValue(values[size_t(v)], StoryRow_V12(row), StoryRow_B2(row)));
    }
    case rqArmyMet:
      return ArmyMet(row);
    case rqArmyFate:
      return ArmyFate(row);
    case rqBuildingOwner: {
      const int32_t b = StoryRow_V8(row);
      if (!BuildingExists(Campaign, b)) {
        StoryEvent_Report("StoryEvent_Check", Arg(b), "BUILDING OUT OF RANGE");
        return;
      }
      const TGameBuilding& building = state.BuildingStateTable[size_t(b)];
      const int32_t sub = StoryRow_B1(row);
      // 0 asks for the hero as owner, 1 for anyone else, no owner included, and 2 or 3 for any
      // owning army. From 4 up the value carries the faction, so 6 means faction 2.
      if (sub == 0) return Plain(building.OwnerArmy == 0);
      if (sub == 1) return Plain(building.OwnerArmy != 0);
      if (sub == 2 || sub == 3) return Plain(building.OwnerArmy >= 0);
      if (sub >= 4) return Plain(building.OwnerFaction == sub - 4);
      return;
    }
    case rqItemCount:
    case rqUnitCount: {
      const int32_t enough = StoryRow_B2(row);
      const int64_t found =
          row.Kind == rqItemCount ? CountItems(StoryRow_V8(row), StoryRow_V12(row), enough) : CountUnits(row);
      const int32_t direction = StoryRow_B3(row);
      if (direction == 0) return Plain(found >= enough);
      if (direction == 1) return Plain(found < enough);
      return;
    }
    case rqCalculation:
      return Calculation(row, index);
    case rqHeroValue:
      return Grouped(ValueGroups, StoryRow_B1(row),
                     CompareValue(StoryEvent_HeroValue(Campaign, StoryRow_V8(row), StoryRow_V16(row)),
                                  StoryRow_V12(row), StoryRow_B2(row)));
    case rqDiplomacy: {
      const int32_t sub = StoryRow_B1(row);
      // Sub kind 0 compares factions and 3 compares armies, each in the direction first towards
      // second. Both comparisons below are strict, so an equal relation fails either way.
      if (sub != 0 && sub != 3) return;
      const int32_t first = StoryRow_V8(row);
      const int32_t second = StoryRow_V12(row);
      int64_t relation = 0;
      if (sub == 0) {
        const auto& table = state.FactionRelationTable;
        if (first < 0 || second < 0 || size_t(first) >= table.size() ||
            size_t(second) >= table[size_t(first)].size()) {
          StoryEvent_Report("StoryEvent_Check", Arg(first), "FACTION OUT OF RANGE");
          return;
        }
        relation = table[size_t(first)][size_t(second)];
      } else {
        const auto& table = state.ArmyRelationTable;
        if (first < 0 || second < 0 || size_t(first) >= table.size() ||
            size_t(second) >= table[size_t(first)].size()) {
          StoryEvent_Report("StoryEvent_Check", Arg(first), "ARMY OUT OF RANGE");
          return;
        }
        relation = table[size_t(first)][size_t(second)].Value;
      }
      const int64_t value = StoryRow_V16(row);
      return Plain(StoryRow_B4(row) == 0 ? relation < value : relation > value);
    }
    case rqFollowUp:
      return Plain(followUp);
    default:
      return;
  }
}

// Group 0 needs all its rows, group 1 at least one. Group 2 needs exactly one among value rows and
// at most one among event rows: of three rows, two failures pass both, three failures pass just
// the event rows, and one failure passes neither. Groups without rows are ignored.
bool GroupFails(const TGroupCounters& groups, bool eventRows) {
  for (size_t g = 0; g < 3; ++g) {
    const int32_t rows = groups.Rows[g];
    const int32_t failed = groups.Failed[g];
    if (rows == 0) continue;
    if (g == 0 && failed > 0) return true;
    if (g == 1 && failed == rows) return true;
    if (g == 2 && (eventRows ? failed < rows - 1 : failed != rows - 1)) return true;
  }
  return false;
}

// Settles what single rows could not. It must run after the last row, since until then a Needed
// mark may still turn into Met.
void TCheck::Finish() {
  if (Meeting == TMeeting::Needed) Verdict = false;
  const auto& calk = Campaign.Map.StoryEventCalk;
  const int32_t slots =
      size_t(Event) < calk.size() ? std::min(calk[size_t(Event)].GroupCount, StoryCalkSlots) : 0;
  for (int32_t s = 1; s <= slots; ++s)
    for (const auto& table : Slots)
      if (table[size_t(s)] == TSlot::Needed) Verdict = false;
  if (GroupFails(EventGroups, true) || GroupFails(ValueGroups, false)) Verdict = false;
}

}  // namespace

void StoryEvent_Report(const char* routine, const std::string& argument, const char* reason) {
  Economy_ReportOnce(routine, argument, reason);
}

// Scenario record, rows and live state are separate tables, and the check reads all three. Entry 0
// passes.
bool StoryEvent_Exists(const TCampaign& campaign, int32_t e) {
  const TMapState& map = campaign.Map;
  return e >= 0 && e <= map.StoryEventCount && size_t(e) < map.StoryEvents.size() &&
         size_t(e) < map.StoryEventRows.size() && size_t(e) < campaign.State.StoryEventStates.size();
}

int64_t StoryClock_Day(int64_t t) { return t / Clock_TicksPerDay; }
int32_t StoryClock_Hour(int64_t t) { return int32_t((t / Clock_TicksPerHour) % 24); }
// Rounds to the nearest minute, where StoryClock_Hour cuts off. The remainder is taken after
// rounding, so a time just short of midnight becomes minute 0 and not 1440.
int32_t StoryClock_MinuteOfDay(int64_t t) {
  const int64_t minutes = int64_t(std::nearbyint(double(t) / double(Clock_TicksPerMinute)));
  return int32_t(minutes % 1440);
}

// Counts buildings of one kind that army 0 owns, stopping at the first number without a record or
// state.
int32_t Buildings_CountPlayerOfKind(const TCampaign& campaign, uint8_t kind) {
  int32_t count = 0;
  for (int32_t b = 1; b <= campaign.State.BuildingCount; ++b) {
    if (!BuildingExists(campaign, b)) break;
    if (campaign.Map.MapBuildings[size_t(b)].BuildingType == kind &&
        campaign.State.BuildingStateTable[size_t(b)].OwnerArmy == 0)
      ++count;
  }
  return count;
}

// Supplies the left side of a hero value row. Unknown selectors and missing armies give 0, and
// that 0 is then compared like a real value, so the row still counts.
int64_t StoryEvent_HeroValue(const TCampaign& campaign, int32_t selector, int32_t argument) {
  const TCampaignState& state = campaign.State;
  if (!ArmyExists(state, 0)) return 0;
  const TGameArmy& army = state.ArmyTable[0];
  // Place 1 is the leader, who is added before any other unit.
  const TUnit& hero = state.ArmyUnitsTable[0].Place(1);
  switch (selector) {
    case 0:
      return army.Gold;
    case 1:
      return hero.ExperienceLevel;
    case 2:
      return army.Strength / 10;
    case 3:
      return army.LivingCount;
    case 4:
      return hero.Health;
    // The attack value depends on how the hero fights, so one selector reads three different
    // stats.
    case 5:
      if (hero.AttackClass == AttackMelee) return hero.CurrentStats.AttackBlow;
      if (hero.AttackClass == AttackRanged) return hero.CurrentStats.AttackShot;
      if (hero.AttackClass == AttackMagic) return hero.CurrentStats.MagicPower;
      return 0;
    case 6:
      return hero.CurrentStats.Defense;
    case 7:
      return hero.CurrentStats.Will;
    case 8:
      return Buildings_CountPlayerOfKind(campaign, 1);
    case 9:
      return Buildings_CountPlayerOfKind(campaign, 6);
    case 10:
    case 11: {
      // Selector 10 takes an army number; 11 takes a building number and looks at its garrison.
      const int32_t a = selector == 10 ? argument : Target_Index(state, argument);
      if (!ArmyExists(state, a) || (selector == 11 && !BuildingExists(campaign, argument))) {
        StoryEvent_Report("StoryEvent_HeroValue", std::to_string(argument), "ARMY OUT OF RANGE");
        return 0;
      }
      return state.ArmyTable[size_t(a)].Strength / 10;
    }
    case 12:
      return state.DailyBattleCount;
    default:
      return 0;
  }
}

// The main entry. followUp says that the event is being tried as the sequel of another, which is
// what a follow-up row asks for.
bool StoryEvent_Check(TCampaign& campaign, int32_t e, bool followUp) {
  TCampaignState& state = campaign.State;
  state.Story.EventOfferedFlag = false;
  if (!StoryEvent_Exists(campaign, e)) {
    StoryEvent_Report("StoryEvent_Check", std::to_string(e), "EVENT OUT OF RANGE");
    return false;
  }
  const TStoryEventStart& record = campaign.Map.StoryEvents[size_t(e)];
  const std::vector<TStoryRequire>& rows = campaign.Map.StoryEventRows[size_t(e)].Requires;
  if (rows.empty()) return false;
  const TStoryEventState& eventState = state.StoryEventStates[size_t(e)];
  // Keeps an event from firing twice at the same moment.
  if (state.GameClock <= eventState.LastFired) return false;
  // Repetitions count the firings after the first: 0 allows one firing, 2 allows three, and -1
  // sets no limit.
  if (record.Repetitions != -1 && eventState.FireCount > record.Repetitions) return false;

  TCheck check(campaign, e, record);
  check.Today = StoryClock_Day(state.GameClock);
  // An event that never fired has a negative LastFired, and dividing that would give day 0. The -1
  // keeps it from looking fired on the first day.
  check.LastDay = eventState.LastFired > 0 ? StoryClock_Day(eventState.LastFired) : -1;
  // An ordinary check stops at the first failed row. A follow-up goes through them all, so later
  // rows still report errors and can set EventOfferedFlag, though the verdict stays false.
  for (size_t i = 0; i < rows.size() && (check.Verdict || followUp); ++i)
    check.Row(rows[i], int32_t(i), followUp);
  check.Finish();
  return check.Verdict;
}
