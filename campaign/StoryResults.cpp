/*
 * Carries out the chosen answer of a story event by applying its result rows to the campaign
 * state. StoryEvent_Execute clears the record of the previous event, marks the event as fired,
 * then passes the rows in stored order to TExecution::Row, which picks a handler by kind. Handlers
 * write straight into the campaign, so a later row sees what an earlier one did. What the hero's
 * army gains or loses in gold, units and items is also noted in the story state, and map effects
 * are queued in MapResultList. Armies touched by item rows are collected and settled once, after
 * the last row.
 */
#include "campaign/StoryResults.h"

#include <algorithm>
#include <string>
#include <vector>

#include "campaign/CampaignClock.h"
#include "campaign/EconomySupport.h"
#include "campaign/Experience.h"
#include "campaign/Formation.h"
#include "campaign/Hiring.h"
#include "campaign/PathGrid.h"
#include "campaign/StoryConditions.h"
#include "campaign/StoryResultsMap.h"
#include "campaign/UnitStrength.h"

namespace {

constexpr int32_t UnitCodeClasses = 250;  // unit codes from here select hire classes

// Working state for one run of StoryEvent_Execute. It holds the context by reference, so it must
// not outlive that call; Event serves only to name the event in error lines.
struct TExecution {
  const TStoryContext& Context;
  int32_t Event;
  std::vector<int32_t> ChangedArmies;

  TCampaign& Campaign() const { return Context.Campaign(); }
  TCampaignState& State() const { return Context.State(); }
  TStoryState& Story() const { return Context.State().Story; }
  std::string Arg(int32_t value) const { return std::to_string(Event) + ", " + std::to_string(value); }

  // Handlers call this before they index the army tables and drop their row when it returns false.
  // The remaining rows still run.
  bool Army(int32_t a) const {
    if (StoryResult_ArmyExists(State(), a)) return true;
    StoryEvent_Report("StoryEvent_Execute", Arg(a), "ARMY OUT OF RANGE");
    return false;
  }
  // Keeps the list free of duplicates, so an army named by several item rows is settled only once
  // in Finish.
  void Changed(int32_t a) {
    if (std::find(ChangedArmies.begin(), ChangedArmies.end(), a) == ChangedArmies.end())
      ChangedArmies.push_back(a);
  }

  void Row(const TStoryResult& row);
  void Gold(const TStoryResult& row);
  void Experience(const TStoryResult& row);
  void Items(const TStoryResult& row);
  int32_t TakeItems(int32_t a, int32_t item, int32_t count);
  void Units(const TStoryResult& row);
  void Diplomacy(const TStoryResult& row);
  void EventTime(const TStoryResult& row);
  void Finish();
};

// The weakest unit (lowest strength without equipment, first of equals) that passes the filter.
template <class Filter>
int32_t WeakestUnit(const TCampaignState& state, int32_t a, Filter filter) {
  const TGameArmy& army = state.ArmyTable[size_t(a)];
  int32_t chosen = 0;
  for (int32_t p = 1; p <= Army_RosterCount(army); ++p) {
    const TUnit& unit = state.ArmyUnitsTable[size_t(a)].Place(p);
    if (!filter(p, unit)) continue;
    // Places count from 1, which leaves 0 free to mean that no unit has passed the filter. The
    // strict comparison keeps the earlier of two equally strong units.
    if (chosen == 0 || unit.Strength < state.ArmyUnitsTable[size_t(a)].Place(chosen).Strength) chosen = p;
  }
  return chosen;
}

void TExecution::Gold(const TStoryResult& row) {
  const int32_t a = StoryRow_V12(row);
  if (!Army(a)) return;
  TGameArmy& army = State().ArmyTable[size_t(a)];
  const int64_t amount = StoryRow_V8(row);
  const int64_t before = army.Gold;
  // The sum is made in 64 bits so that it cannot overflow, and gold never drops below zero.
  const int64_t after = std::max<int64_t>(before + amount, 0);
  army.Gold = Economy_ToInt32(after);
  // The noted change is what was really paid. With 30 gold and an amount of -50, the army ends at
  // 0 and the note says -30, not -50.
  if (a == HeroArmy) Story().EventGoldChange = Economy_ToInt32(before + amount < 0 ? -before : amount);
}

void TExecution::Experience(const TStoryResult& row) {
  const int32_t a = StoryRow_V12(row);
  if (!Army(a)) return;
  const int64_t amount = StoryRow_V8(row);
  std::vector<int32_t> removed;
  // The roster count is read again on each pass, because Unit_LevelUp works on the army between
  // passes.
  for (int32_t p = 1; p <= Army_RosterCount(State().ArmyTable[size_t(a)]); ++p) {
    TUnit& unit = State().ArmyUnitsTable[size_t(a)].Place(p);
    unit.Experience = Economy_ToInt32(int64_t(unit.Experience) + amount);
    Unit_LevelUp(Context.Units, a, p, a == HeroArmy ? -1 : 0, removed);
  }
}

// Takes up to count pieces, first from the inventory, then from worn equipment, going from the
// last roster place to the first. Returns how many were really taken, which may be fewer than
// asked.
int32_t TExecution::TakeItems(int32_t a, int32_t item, int32_t count) {
  TCampaignState& state = State();
  TGameArmy& army = state.ArmyTable[size_t(a)];
  std::vector<int32_t>& inventory = state.ArmyItemsTable[size_t(a)];
  int32_t taken = 0;
  // Inventory entries count from 1 and entry 0 is not used, so the highest valid index is the size
  // less one.
  army.ItemCount = std::clamp<int32_t>(army.ItemCount, 0, int32_t(inventory.size()) - 1);
  for (int32_t i = 1; i <= army.ItemCount && taken < count;) {
    if (inventory[size_t(i)] != item) {
      ++i;
      continue;
    }
    // The last entry fills the gap and i stays put, because the moved entry has not been looked at
    // yet. Taking two A from A, B, A first gives A, B, then B alone. The order of the inventory is
    // therefore not kept.
    inventory[size_t(i)] = inventory[size_t(army.ItemCount)];
    inventory[size_t(army.ItemCount)] = 0;
    --army.ItemCount;
    ++taken;
  }
  // Cuts off the emptied tail, restoring a size of ItemCount plus the unused entry 0.
  inventory.resize(size_t(army.ItemCount) + 1);
  const TUnitRules rules = Context.Units.UnitRules();
  std::vector<int32_t> removed;
  for (int32_t p = Army_RosterCount(army); p >= 1 && taken < count; --p) {
    TUnit& unit = state.ArmyUnitsTable[size_t(a)].Place(p);
    for (int32_t slot = 1; slot <= UnitEquipSlots && taken < count; ++slot) {
      int32_t& worn = unit.Equipment[slot - 1];
      if (worn != item) continue;
      // The weapon carried while riding (slot 14) is not for the taking.
      const int32_t builtIn = unit.DefaultEquipment[slot - 1];
      // Slots 1 to 4 fall back to the unit's default piece when emptied. If the worn piece is that
      // default, taking it would put the same piece back and still count as taken, so it is passed
      // over.
      if (slot == 14 || (slot <= 4 && item == builtIn)) continue;
      worn = slot <= 4 ? builtIn : 0;
      ++taken;
      // Run after each piece taken, since the unit's values must follow its changed equipment.
      Unit_Recalc(rules, unit, RecalcRefresh, -1, removed);
    }
  }
  return taken;
}

void TExecution::Items(const TStoryResult& row) {
  const int32_t a = StoryRow_V12(row);
  if (!Army(a)) return;
  const int32_t item = StoryRow_V8(row);
  // A stored count of 0 means one piece.
  const int32_t count = StoryRow_B3(row) == 0 ? 1 : StoryRow_B3(row);
  if (count < 0) {
    StoryEvent_Report("StoryEvent_Execute", Arg(count), "ITEM COUNT OUT OF RANGE");
    return;
  }
  if (StoryRow_B2(row) == 0) {
    // Only giving needs a known item. Taking merely compares numbers, and an item nobody holds
    // yields zero.
    if (!Item_Of(Context.Units.Rules, item)) {
      StoryEvent_Report("StoryEvent_Execute", Arg(item), "ITEM OUT OF RANGE");
      return;
    }
    // A gift is noted with its full count, a loss further down only with the number TakeItems
    // really found.
    if (a == HeroArmy) Story().EventItemChanges.push_back({item, count, +1});
    Context.Units.Inventory_Append(a, std::vector<int32_t>(size_t(count), item));
  } else {
    const int32_t taken = TakeItems(a, item, count);
    if (a == HeroArmy && taken > 0) Story().EventItemChanges.push_back({item, taken, -1});
  }
  EventMapResult_Add(State(), MapResultArmyModel, MapResultArmySub, a);
  Changed(a);
}

void TExecution::Units(const TStoryResult& row) {
  const int32_t code = StoryRow_V12(row);
  // A negative code names a building: -7 means the garrison of building 7, and Target_Index turns
  // the code into the index used in the army tables.
  const bool garrison = code < 0;
  const int32_t a = garrison ? Target_Index(State(), code) : code;
  if (garrison && !Economy_ScenarioBuilding(Campaign(), -code)) {
    StoryEvent_Report("StoryEvent_Execute", Arg(code), "BUILDING OUT OF RANGE");
    return;
  }
  if (!Army(a)) return;
  TCampaignState& state = State();
  const TUnitContext& units = Context.Units;
  TGameArmy& army = state.ArmyTable[size_t(a)];
  const int32_t type = StoryRow_V8(row);
  const int32_t hireClass = StoryRow_B4(row);
  int32_t count = StoryRow_B3(row) == 0 ? 1 : StoryRow_B3(row);
  std::vector<int32_t> items;

  if (StoryRow_B2(row) == 0) {
    // Valid types are nonzero, above -MaxUnitTypes and, when positive, no higher than UnitCount.
    // Codes from 250 up select classes and make sense only when units are removed.
    if (type >= UnitCodeClasses || type <= -MaxUnitTypes || type == 0 ||
        (type > 0 && type > units.Rules.UnitCount)) {
      StoryEvent_Report("StoryEvent_Execute", Arg(type), "UNIT TYPE OUT OF RANGE");
      return;
    }
    // Elite units push out the weakest common ones; others only those weaker than their own type.
    const bool elite = hireClass == 3 || hireClass == 4;
    const int32_t reference = units.Rules.UnitTypeTable[type].Strength;
    // Counts the places still lacking: with 3 free places and 5 units to add, missing starts at 2,
    // so up to two units are pushed out.
    for (int32_t missing = count - (HireablePlaces - army.UnitCount); missing > 0; --missing) {
      const int32_t weakest = WeakestUnit(state, a, [&](int32_t, const TUnit& unit) {
        // Units of hire class 3 and above are never pushed out, not even by elite newcomers.
        return unit.HireClass < 3 && (elite || unit.Strength < reference);
      });
      if (weakest == 0) break;
      Army_StoreUnitItems(units, a, weakest, true, items);
    }
    const TUnitRules rules = units.UnitRules();
    // If too few units could be pushed out, the loop stops at the full roster and the rest of the
    // newcomers are dropped.
    for (; count > 0 && army.UnitCount < HireablePlaces; --count) {
      const int32_t place = Army_AddUnitOfClass(units, a, type, hireClass);
      if (place == 0) break;
      if (a == HeroArmy) Story().EventUnitChanges.push_back({type, +1});
      TUnit& unit = state.ArmyUnitsTable[size_t(a)].Place(place);
      // The new unit is recalculated before Army_Reform, while place still surely refers to it;
      // reforming may rearrange the roster.
      Unit_Recalc(rules, unit,
                  (unit.SortGroup == 13 || unit.TypeIndex <= 0) ? RecalcNewDefault : RecalcNewRandom, -1,
                  items);
      Army_Reform(units, a, 5);
    }
  } else {
    // Type 251 gives class code 1 and picks hire class 0, 252 picks classes 1 and 2, 253 picks 3
    // and 4. Other codes from 250 up take any unit the default case does not spare.
    const bool byClass = type >= UnitCodeClasses;
    const int32_t classCode = type - UnitCodeClasses;
    const bool mapArmy = a <= state.ArmyCount;
    for (; count > 0; --count) {
      const int32_t weakest = WeakestUnit(state, a, [&](int32_t p, const TUnit& unit) {
        if (!byClass) return unit.TypeIndex == type;
        switch (classCode) {
          case 1:
            return unit.HireClass == 0;
          case 2:
            return unit.HireClass == 1 || unit.HireClass == 2;
          case 3:
            return unit.HireClass == 3 || unit.HireClass == 4;
          default:
            // Spares the unit in first place of a map army, types 1 to 6 and important characters.
            return !(p == 1 && mapArmy) && !(unit.TypeIndex >= 1 && unit.TypeIndex <= 6) &&
                   !unit.ImportantNPC;
        }
      });
      if (weakest == 0) break;
      // The type is read before Army_StoreUnitItems, since the place may hold another unit
      // afterwards.
      const int32_t leaving = state.ArmyUnitsTable[size_t(a)].Place(weakest).TypeIndex;
      Army_StoreUnitItems(units, a, weakest, true, items);
      if (a == HeroArmy) Story().EventUnitChanges.push_back({leaving, -1});
    }
  }

  if (units.Services.Army_UpdateCounts) units.Services.Army_UpdateCounts(a);
  // Limits are recalculated only for indices up to ArmyCount; tables may reach further, as for
  // garrisons.
  if (a <= state.ArmyCount) Army_RecalcLimits(units, a, -1);
  if (!garrison) {
    StoryResult_RefreshModel(Context, a);
    EventMapResult_Add(state, MapResultArmyModel, MapResultArmySub, a);
  }
}

// Moves a relation and stops at the end of the scale it moves towards: 90 raised by 20 gives 100,
// -95 lowered by 10 gives -100.
int64_t ShiftRelation(int64_t value, int64_t amount, bool raise) {
  return raise ? std::min<int64_t>(value + amount, 100) : std::max<int64_t>(value - amount, -100);
}

// Sub-kind 0 shifts the relation of one faction to another, sub-kind 3 that of one army to
// another, and other sub-kinds do nothing. Relations are directed: only the cell from first to
// second changes, not its opposite.
void TExecution::Diplomacy(const TStoryResult& row) {
  TCampaignState& state = State();
  const int32_t sub = StoryRow_B1(row);
  const bool raise = StoryRow_B4(row) == 0;
  const int32_t first = StoryRow_V8(row);
  const int32_t second = StoryRow_V12(row);
  const int32_t amount = StoryRow_V16(row);
  const int16_t amount16 = int16_t(amount);  // the army cells take the amount as 16 bits
  // Returns null for a pair outside the table, whose rows may differ in length, so callers must
  // test the result.
  auto armyCell = [&](int32_t i, int32_t j) -> TArmyRelation* {
    auto& table = state.ArmyRelationTable;
    if (i < 0 || j < 0 || size_t(i) >= table.size() || size_t(j) >= table[size_t(i)].size()) return nullptr;
    return &table[size_t(i)][size_t(j)];
  };
  auto shiftCell = [&](TArmyRelation& cell) {
    cell.Value = int16_t(ShiftRelation(cell.Value, amount16, raise));
  };
  if (sub == 0) {
    auto& table = state.FactionRelationTable;
    if (first < 0 || second < 0 || size_t(first) >= table.size() ||
        size_t(second) >= table[size_t(first)].size()) {
      StoryEvent_Report("StoryEvent_Execute", Arg(first), "FACTION OUT OF RANGE");
      return;
    }
    int32_t& relation = table[size_t(first)][size_t(second)];
    relation = int32_t(ShiftRelation(relation, amount, raise));
    // The faction shift is carried down to the armies: those of the first faction that are not
    // independent change their view of each army of the second. Independent armies keep their own
    // relations, though others' views of them still shift.
    for (int32_t i = 0; i <= state.ArmyCount && size_t(i) < state.ArmyTable.size(); ++i) {
      const TGameArmy& from = state.ArmyTable[size_t(i)];
      if (from.Faction != first || from.Independent != 0) continue;
      for (int32_t j = 0; j <= state.ArmyCount && size_t(j) < state.ArmyTable.size(); ++j)
        if (state.ArmyTable[size_t(j)].Faction == second)
          if (TArmyRelation* cell = armyCell(i, j)) shiftCell(*cell);
    }
  } else if (sub == 3) {
    TArmyRelation* cell = armyCell(first, second);
    // A cell may exist beyond ArmyCount, yet such a pair is still refused.
    if (!cell || first > state.ArmyCount || second > state.ArmyCount) {
      StoryEvent_Report("StoryEvent_Execute", Arg(first), "ARMY OUT OF RANGE");
      return;
    }
    shiftCell(*cell);
  }
}

void TExecution::EventTime(const TStoryResult& row) {
  const int32_t f = StoryRow_V8(row);
  if (!StoryEvent_Exists(Campaign(), f)) {
    StoryEvent_Report("StoryEvent_Execute", Arg(f), "EVENT OUT OF RANGE");
    return;
  }
  // The shift is given in days and hours and turned into clock ticks by way of minutes: 2 days and
  // 3 hours make 2880 + 180 = 3060 minutes.
  const int64_t shift =
      (int64_t(StoryRow_V12(row)) * 1440 + int64_t(StoryRow_B3(row)) * 60) * Clock_TicksPerMinute;
  bool fromNow = false;
  // One date row of sub-kind 2 is enough to make the new start count from the present clock.
  // Without it the shift is added to the start already stored, so repeated rows add up.
  for (const TStoryRequire& require : Campaign().Map.StoryEventRows[size_t(f)].Requires)
    if (require.Kind == rqDateTime && StoryRow_B1(require) == 2) fromNow = true;
  TStoryEventState& target = State().StoryEventStates[size_t(f)];
  target.DateStart = (fromNow ? State().GameClock : target.DateStart) + shift;
}

// Picks the handler by kind. Kinds without a case are passed over silently, so an unfamiliar row
// does not stop the ones after it.
void TExecution::Row(const TStoryResult& row) {
  TCampaignState& state = State();
  switch (row.Kind) {
    case rsGold:
      return Gold(row);
    case rsExperience:
      return Experience(row);
    case rsItems:
      return Items(row);
    case rsUnits:
      return Units(row);
    case rsArmy:
      return StoryResult_Army(Context, row);
    case rsBuilding:
      return StoryResult_Building(Context, row);
    case rsVariable: {
      const int32_t v = StoryRow_V8(row);
      auto& values = Campaign().Map.EventVariableValues;
      if (v < 0 || size_t(v) >= values.size()) {
        StoryEvent_Report("StoryEvent_Execute", Arg(v), "VARIABLE OUT OF RANGE");
        return;
      }
      int32_t& variable = values[size_t(v)];
      const int64_t value = StoryRow_V12(row);
      // Operation 0 adds, 1 subtracts and 2 sets; any other leaves the variable as it was.
      switch (StoryRow_B2(row)) {
        case 0:
          variable = Economy_ToInt32(variable + value);
          break;
        case 1:
          variable = Economy_ToInt32(variable - value);
          break;
        case 2:
          variable = int32_t(value);
          break;
        default:
          break;
      }
      return;
    }
    case rsDiplomacy:
      return Diplomacy(row);
    case rsEventTime:
      return EventTime(row);
    case rsPoint: {
      const int32_t p = StoryRow_V8(row);
      if (p < 1 || p > Campaign().Map.MapPointCount || size_t(p) >= state.PointStates.size()) {
        StoryEvent_Report("StoryEvent_Execute", Arg(p), "POINT OUT OF RANGE");
        return;
      }
      const int32_t action = StoryRow_B2(row);
      // Actions 0 and 1 clear or set the block. Of the others, 3 hides the objects and the rest
      // show them. The flag is stored before the map call that goes with it.
      if (action == 0 || action == 1) {
        state.PointStates[size_t(p)].Blocked = action == 1 ? 1 : 0;
        MapPoint_SetBlocked(Campaign(), p);
      } else {
        state.PointStates[size_t(p)].ObjectsHidden = action == 3 ? 1 : 0;
        MapPoint_ShowObjects(Campaign(), p);
      }
      return;
    }
    case rsEvent: {
      const int32_t f = StoryRow_V8(row);
      const int32_t action = StoryRow_B2(row);
      // Tested before the event number, so a row with another action is ignored without an error
      // line.
      if (action != 0 && action != 1) return;
      if (!StoryEvent_Exists(Campaign(), f)) {
        StoryEvent_Report("StoryEvent_Execute", Arg(f), "EVENT OUT OF RANGE");
        return;
      }
      if (action == 0) {
        // The other event is not run here, only left in the story state for the caller. A later
        // row of this kind overwrites the number.
        Story().ForcedEventFlag = true;
        Story().ForcedEventNumber = f;
      } else {
        // Marks the other event as fired now with choice 0, without carrying out its results.
        TStoryEventState& fired = state.StoryEventStates[size_t(f)];
        ++fired.FireCount;
        fired.LastChoice = 0;
        fired.LastFired = state.GameClock;
      }
      return;
    }
    case rsHero:
      return StoryResult_Hero(Context, row);
    default:
      return;  // the journal reads kinds 7 and 8; later kinds mean nothing
  }
}

// Must run after the last row, so that armies are equipped from their final inventory. The hero's
// army has its counts updated but is not equipped automatically.
void TExecution::Finish() {
  for (int32_t a : ChangedArmies) {
    if (a > HeroArmy) Army_AutoEquip(Context.Units, a);
    if (Context.Units.Services.Army_UpdateCounts) Context.Units.Services.Army_UpdateCounts(a);
  }
}

}  // namespace

bool StoryResult_ArmyExists(const TCampaignState& state, int32_t a) {
  // The three army tables are indexed side by side, so an army counts only if all of them reach
  // its index. Index 0 is accepted.
  return a >= 0 && size_t(a) < state.ArmyTable.size() && size_t(a) < state.ArmyUnitsTable.size() &&
         size_t(a) < state.ArmyItemsTable.size();
}

void StoryResult_RefreshModel(const TStoryContext& context, int32_t a) {
  // The service is optional; without a map renderer attached the call does nothing.
  if (context.Services.MapArmyRender_Refresh) context.Services.MapArmyRender_Refresh(a);
}

void EventMapResult_Add(TCampaignState& state, uint8_t kind, uint8_t sub, int32_t value) {
  state.Story.MapResultList.push_back({kind, sub, value});
}

void Unit_ChangeWounds(const TUnitContext& context, int32_t army, int32_t slot, int32_t amount) {
  TUnit* unit = context.Place(army, slot);
  if (!unit) {
    StoryEvent_Report("Unit_ChangeWounds", std::to_string(army) + ", " + std::to_string(slot),
                      "UNIT OUT OF RANGE");
    return;
  }
  // A positive amount wounds and a negative one heals. The result stays between 0 and the unit's
  // capacity: 8 wounds plus 5 with a capacity of 10 gives 10. A negative capacity counts as 0.
  const int64_t wounds = int64_t(unit->HeavyWounds) + amount;
  unit->HeavyWounds = int32_t(std::clamp<int64_t>(wounds, 0, std::max(unit->WoundCapacity, 0)));
  Unit_ApplyWounds(context.UnitRules(), *unit, amount > 0 ? 26 : 25);
}

void StoryEvent_Execute(const TStoryContext& context, int32_t e, int32_t c) {
  TCampaign& campaign = context.Campaign();
  TCampaignState& state = campaign.State;
  TStoryState& story = state.Story;
  // Cleared before the event number is checked, so even a refused call leaves no changes or forced
  // event from the previous one. Callers must read these fields before the next call.
  story.EventGoldChange = 0;
  story.EventUnitChanges.clear();
  story.EventItemChanges.clear();
  story.ForcedEventFlag = false;
  if (!StoryEvent_Exists(campaign, e)) {
    StoryEvent_Report("StoryEvent_Execute", std::to_string(e), "EVENT OUT OF RANGE");
    return;
  }
  TStoryEventState& fired = state.StoryEventStates[size_t(e)];
  // Noted before the choice is checked, so an event without choices, or one given a bad choice,
  // still counts as fired.
  ++fired.FireCount;
  fired.LastChoice = c;
  fired.LastFired = state.GameClock;

  const std::vector<TStoryChoice>& choices = campaign.Map.StoryEventRows[size_t(e)].Choices;
  if (c < 0 || size_t(c) >= choices.size()) {
    // An event without choices is answered by a plain yes or no and has nothing to carry out.
    if (!choices.empty())
      StoryEvent_Report("StoryEvent_Execute", std::to_string(e) + ", " + std::to_string(c),
                        "CHOICE OUT OF RANGE");
    return;
  }
  // A copy: results may not change the rows, but the rows must not move under the loop either.
  const TStoryChoice choice = choices[size_t(c)];
  // Only choices marked as quest raise the count of new journal entries.
  if (choice.Select.Quest) ++story.JournalNewEntries;
  TExecution execution{context, e, {}};
  for (const TStoryResult& row : choice.Results) execution.Row(row);
  execution.Finish();
}
