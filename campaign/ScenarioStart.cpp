/*
 * Turns a scenario just read, or a save just loaded, into a running campaign. AI_StartScenario
 * binds the hooks, fills the event states and then branches: a new game takes its counts,
 * relations and clock from the map, while a loaded one keeps its tables and lays its saved event
 * states over the fresh ones. The two paths meet to size the tables and walk the armies upward
 * from 0, the hero; NewArmy builds them on the new path, RecalcRoster refreshes them on the loaded
 * one. Order matters: counts come before tables, the clock before armies that hide by day, map
 * points before the first paths.
 */
#include "campaign/ScenarioStart.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "campaign/AIRandom.h"
#include "campaign/ArmyMovement.h"
#include "campaign/Buildings.h"
#include "campaign/CampaignClock.h"
#include "campaign/Economy.h"
#include "campaign/EconomySupport.h"
#include "campaign/Formation.h"
#include "campaign/Hiring.h"
#include "campaign/MapDistance.h"
#include "campaign/PathGrid.h"
#include "campaign/Relations.h"
#include "campaign/StoryScan.h"
#include "campaign/StrategicPlan.h"

namespace {

constexpr int32_t DateRequirement = 2;
// At 10,000 ticks a minute this is 100,000,000 minutes, about 69,444 days, so a start date set to
// it lies beyond ordinary play.
constexpr int64_t NeverDate = 1000000000000;
constexpr int32_t HeroStartPoint = 1;

// The bit position doubles as the index into BehaviourBuildings: BehaviourBuildings_Add puts a
// building on list k for bit k. Moving an entry would send buildings to another behaviour's list.
enum : uint16_t {
  bHero = 1u << 0,
  bFeudal = 1u << 1,
  bGuard = 1u << 2,
  bWatch = 1u << 3,
  bChruch = 1u << 4,
  bMonk = 1u << 5,
  bTrader = 1u << 6,
  bTraveler = 1u << 7,
  bCourier = 1u << 8,
  bBandits = 1u << 9,
  bHeretic = 1u << 10,
  bPeasant = 1u << 11,
  bWerwolf = 1u << 12,
  bGhosts = 1u << 13,
  bUndeads = 1u << 14,
};

// The plain remainder is negative for a negative value; the second step lifts it into 0..m-1. With
// m = 1440, -60 becomes 1380.
int64_t PositiveMod(int64_t value, int64_t m) { return ((value % m) + m) % m; }

// A pair outside the scenario's table counts as relation 0, so callers may pass faction numbers
// taken from records without checking them first.
int32_t GroupTableEntry(const TMapState& map, int32_t f, int32_t g) {
  const auto& table = map.ScenarioTexts.GroupTable;
  if (f < 0 || g < 0 || size_t(f) >= table.size() || size_t(g) >= table[size_t(f)].size()) return 0;
  return table[size_t(f)][size_t(g)];
}

// Gives the events fresh states, indexed like the scenario's event table with entry 0 unused. It
// runs for loaded games too, because MatchSavedEvents needs the sized table to copy into and
// events the save does not know keep these defaults.
void FillEventStates(TCampaign& campaign) {
  TCampaignState& state = campaign.State;
  const TMapState& map = campaign.Map;
  // The event table carries an unused entry 0, so its usable count is size - 1. The smaller of
  // that and the declared count wins, and an empty table gives 0.
  const int32_t events =
      std::max(0, std::min<int32_t>(map.StoryEventCount, int32_t(map.StoryEvents.size()) - 1));
  state.StoryEventStates.assign(size_t(events) + 1, TStoryEventState{});
  for (int32_t e = 1; e <= events; ++e) {
    TStoryEventState& s = state.StoryEventStates[size_t(e)];
    s.FireCount = 0;
    s.LastChoice = -1;
    // One minute before tick 0. StoryEvent_Check refuses an event whose LastFired is not below the
    // clock, so a 0 here would hold back events at the very first tick.
    s.LastFired = -10000;
    if (size_t(e) < map.StoryEventRows.size())
      for (const TStoryRequire& row : map.StoryEventRows[size_t(e)].Requires) {
        if (row.Kind != DateRequirement) continue;
        const int64_t day = row.Values[0];
        const int8_t subKind = int8_t(row.Params[0]);
        const int8_t hour = int8_t(row.Params[1]);
        // Start dates are kept in ticks. Day 3 with hour 8 and sub kind 1 gives (3 * 1440 + 480) *
        // 10000 = 48,000,000; sub kind 0 ignores the hour and starts at midnight. With several
        // date rows the last one decides.
        s.DateStart = subKind == 0   ? day * 1440 * 10000
                      : subKind == 1 ? (day * 1440 + int64_t(hour) * 60) * 10000
                                     : NeverDate;
      }
    s.Identifier = map.StoryEvents[size_t(e)].UID;
  }
}

// Saved states are matched by the event's unique number and not by position, so a scenario whose
// events were reordered still finds them. Saved entries without a positive number, or whose number
// the scenario lacks, are dropped. The whole state is copied, start date included.
void MatchSavedEvents(TCampaign& campaign) {
  TCampaignState& state = campaign.State;
  const TMapState& map = campaign.Map;
  for (const TStoryEventState& saved : state.SavedEventStates) {
    if (saved.Identifier <= 0) continue;
    for (size_t e = 1; e < state.StoryEventStates.size() && e < map.StoryEvents.size(); ++e) {
      if (map.StoryEvents[e].UID != saved.Identifier) continue;
      state.StoryEventStates[e] = saved;
      // LastChoice counts from 0, so it must stay below ChoiceCount: a saved 3 with three choices
      // falls back to 0, while -1, no choice yet, passes. The wider type keeps the + 1 from
      // overflowing.
      if (int64_t(saved.LastChoice) + 1 > map.StoryEvents[e].ChoiceCount)
        state.StoryEventStates[e].LastChoice = 0;
      break;
    }
  }
  state.SavedEventStates.clear();
}

// Adds UnitCount units of one type, each recalculated in the place it was given. An empty group
// (type 0) adds nothing.
void AddGroupUnits(TStrategicAI& ai, int32_t a, const TUnitSlot& group) {
  if (group.UnitType == 0) return;
  const TUnitRules rules = ai.Units.UnitRules();
  std::vector<int32_t> removed;
  for (int32_t n = 0; n < group.UnitCount; ++n) {
    const int32_t place = Army_AddUnit(ai.Units, a, group.UnitType, group.RecruitKind, group.Medals);
    // Place 0 means that the unit was not added, so the rest of the group is given up.
    if (place == 0) break;
    TUnit& unit = ai.State().ArmyUnitsTable[size_t(a)].Place(place);
    if (unit.SortGroup == 13 || group.UnitType < 1)
      Unit_Recalc(rules, unit, RecalcNewDefault, -1, removed);
    else
      Unit_Recalc(rules, unit, RecalcNewChosen, group.WeaponChoice, removed);
  }
}

// The first slot of an army describes a single unit, its leader. It must be added before the other
// groups so that it takes the first place, which is where StoryEvent_HeroValue looks for the hero.
void AddLeader(TStrategicAI& ai, int32_t a, const TUnitSlot& group) {
  if (group.UnitType == 0) return;
  const int32_t place = Army_AddUnit(ai.Units, a, group.UnitType, group.RecruitKind, group.Medals);
  if (place == 0) return;
  TUnit& unit = ai.State().ArmyUnitsTable[size_t(a)].Place(place);
  // For a leader UnitCount is not a head count but a level: 1 leaves the level as it was, 4 raises
  // it by 3, and 0 would lower it by one, stopped at 0. The recalculation follows so that it works
  // from the final level.
  unit.ExperienceLevel = std::max(0, unit.ExperienceLevel + int32_t(group.UnitCount) - 1);
  std::vector<int32_t> removed;
  Unit_Recalc(ai.Units.UnitRules(), unit, RecalcNewChosen, group.WeaponChoice, removed);
}

// The records are packed: the items are copied out rather than bound by reference.
void AppendItems(TStrategicAI& ai, int32_t a, const void* source) {
  int16_t items[8];
  std::memcpy(items, source, sizeof items);
  std::vector<int32_t> list;
  for (int16_t item : items)
    if (item != 0) list.push_back(item);
  // Empty slots were left out above, so the inventory grows just by real items, in slot order.
  ai.Units.Inventory_Append(a, list);
}

// Places and equips army 0 from its class set-up. Without a matching start point the position
// stays at the zeros NewArmy wrote; without a set-up the hero gets neither gold nor units, and one
// error is reported.
void SetUpHero(TStrategicAI& ai) {
  TCampaign& campaign = ai.Campaign();
  TCampaignState& state = campaign.State;
  TGameArmy& hero = state.ArmyTable[0];
  const TMapState& map = campaign.Map;
  const int32_t heroType = campaign.Context.HeroType;
  // The first start point that fits wins. HeroClass 0 on a point accepts any hero type.
  for (int32_t p = 1; p <= map.MapPointCount && size_t(p) < map.MapPoints.size(); ++p) {
    const TMapPoint& point = map.MapPoints[size_t(p)];
    if (point.Kind == HeroStartPoint && (point.HeroClass == 0 || point.HeroClass == heroType)) {
      hero.Position[0] = point.X;
      hero.Position[1] = point.Y;
      hero.Position[2] = point.Z;
      break;
    }
  }
  hero.RandomWayPointMode = 4;
  hero.MeetingTargets = 1;
  hero.CaptureBuildings = 1;
  hero.Alive = 1;
  hero.SpeedPercent = 100;
  const THeroClassEntry* setup = Economy_HeroSetup(campaign, heroType);
  if (!setup) {
    Economy_ReportOnce("AI_StartScenario", std::to_string(heroType), "NO SET-UP FOR THE HERO TYPE");
  } else {
    hero.Gold = setup->StartGold;
    AddLeader(ai, 0, setup->Units[0]);
    // A hero carried over from before gets just the leader and the gold here; the set-up's troops
    // and items are left out.
    if (!state.CarryOverPresent) {
      for (int32_t g = 1; g < 7; ++g) AddGroupUnits(ai, 0, setup->Units[g]);
      AppendItems(ai, 0, setup->Items);
    }
  }
  // Starts the history level at the opening gold, so it shows no jump from zero.
  state.GoldHistory.fill(hero.Gold);
  hero.CoatOfArms = campaign.Context.ChosenCoat > 0 ? campaign.Context.ChosenCoat
                                                    : (setup ? HeroSetup_DefaultCoat(*setup) : 0);
}

// Copies a scenario record into the army and then adds its units and items. Army 0 must have been
// set up first, since its faction is read below, and state.DayPart must already be right.
void SetUpComputerArmy(TStrategicAI& ai, int32_t a, const TMapArmy& record) {
  TCampaign& campaign = ai.Campaign();
  TCampaignState& state = campaign.State;
  TGameArmy& army = state.ArmyTable[size_t(a)];
  army.Position[0] = record.X;
  army.Position[1] = record.Y;
  army.Position[2] = record.Z;
  army.Behaviour = record.ArmyType;
  army.Faction = record.Group;
  army.Gold = uint16_t(record.Gold);
  army.Attitude = record.Behaviour;
  // The state holds four patrol points, so a larger count in the record would lead past them.
  army.PatrolCount = std::min<uint8_t>(record.PatrolCount, 4);
  for (int32_t i = 0; i < 4; ++i) {
    const TPatrolPoint& p = record.Patrol[i];
    army.PatrolPoints[i] = TArmyPatrolPoint{p.X, p.Z, p.Stay[0], p.Stay[1]};
  }
  std::memcpy(army.ScenarioOptions, record.Carried157, sizeof army.ScenarioOptions);
  army.RandomWayPointMode = record.RandomTargets;
  army.MeetingTargets = record.TargetsAllies;
  army.CaptureBuildings = record.TargetsCastles;
  army.Alive = record.Active;
  army.Aggression = record.Aggression;
  army.Independent = record.Independent;
  army.Hierarchy = record.Hierarchy;
  army.LordArmy = record.Owner;
  army.Vanguard = record.Vanguard;
  army.Reserve = record.Reserve;
  army.HomeBuilding = uint16_t(record.HomeBuilding);
  army.SpeedPercent = record.Speed;
  army.AIOptions[0] = record.TargetsEnemies;
  army.AIOptions[1] = record.Defends;
  army.AIOptions[2] = record.Bypasses;
  army.AIOptions[3] = record.Guards;
  army.AIOptions[4] = record.Waits;
  army.RespawnCount = record.RespawnCount;
  army.RespawnDelayDays = record.RespawnTime;
  army.RespawnRebuildRoster = record.PresentAtStart;
  army.RespawnRules[0] = record.MayStayHome;
  army.RespawnRules[1] = record.MayStayGroup;
  army.RespawnRules[2] = record.MayStayNeutral;
  army.ScenarioValue192 = record.UID;
  army.Heading = Economy_Round((long double)record.Facing * 10000);
  army.HeadingShown = army.Heading;
  const TGameArmy& hero = state.ArmyTable[0];
  // An army without an owner wears the hero's coat in two cases: Hierarchy 2 within the hero's
  // faction, or Hierarchy 3 in any faction. Other armies keep the coat from the record.
  const bool boundToHero =
      record.Owner == 0 && ((army.Faction == hero.Faction && record.Hierarchy == 2) || record.Hierarchy == 3);
  army.CoatOfArms = record.CoatByte;
  if (boundToHero) {
    const TGameContext& context = campaign.Context;
    if (context.ChosenCoat > 0)
      army.CoatOfArms = context.ChosenCoat;
    else if (const THeroClassEntry* setup = Economy_HeroSetup(campaign, context.HeroType))
      army.CoatOfArms = HeroSetup_DefaultCoat(*setup);
  }
  AddLeader(ai, a, record.Units[0]);
  for (int32_t g = 1; g < 7; ++g) AddGroupUnits(ai, a, record.Units[g]);
  AppendItems(ai, a, record.Items);
  army.RespawnPending = army.RespawnCount != 0 ? 1 : 0;
  // These two behaviours start out of sight unless it is night. DayPart is therefore worked out
  // before the armies are built.
  if ((army.Behaviour == 13 || army.Behaviour == 14) && !DayPart_IsNight(state.DayPart)) army.Hidden = 1;
}

// Builds one army from nothing. The zeroing comes first because the set-up functions fill only
// some fields and rely on the rest being 0; an army without a scenario record stays empty.
void NewArmy(TStrategicAI& ai, int32_t a) {
  TCampaignState& state = ai.State();
  std::memset(&state.ArmyTable[size_t(a)], 0, sizeof(TGameArmy));
  std::memset(&state.ArmyUnitsTable[size_t(a)], 0, sizeof(TArmyUnits));
  // Inventories count from 1, so even an empty one keeps its entry 0.
  state.ArmyItemsTable[size_t(a)].assign(1, 0);
  if (a == 0) {
    SetUpHero(ai);
  } else if (const TMapArmy* record = Economy_ScenarioArmy(ai.Campaign(), a)) {
    SetUpComputerArmy(ai, a, *record);
  }
  TGameArmy& army = state.ArmyTable[size_t(a)];
  army.ReplanCountdown = 0;
  // Full speed is 30000 * 2.5 = 75000; an army at 80 percent gets 60000.
  army.Speed = Economy_Round((long double)army.SpeedPercent * 30000 * 2.5L / 100);
  army.CellX = int16_t(MapPoint_X(Vec3_ToMapPoint(army.Position)));
  army.CellY = int16_t(MapPoint_Y(Vec3_ToMapPoint(army.Position)));
  army.Victor = -1;
  // The hero is left out, so his units keep the equipment that the set-up gave them.
  if (a >= 1) Army_AutoEquip(ai.Units, a);
  Army_Reform(ai.Units, a, a == 0 ? 7 : 6);
}

// Recalculates the units of a stored roster in place, as restored rather than new. Places count
// from 1, and empty ones (type 0) are skipped.
void RecalcRoster(TStrategicAI& ai, int32_t a) {
  TCampaignState& state = ai.State();
  if (size_t(a) >= state.ArmyUnitsTable.size()) return;
  const TUnitRules rules = ai.Units.UnitRules();
  std::vector<int32_t> removed;
  TArmyUnits& roster = state.ArmyUnitsTable[size_t(a)];
  for (int32_t p = 1; p <= Army_RosterCount(state.ArmyTable[size_t(a)]); ++p)
    if (roster.Place(p).TypeIndex != 0) Unit_Recalc(rules, roster.Place(p), RecalcRestored, -1, removed);
}

// Rebuilds two lookups from the scenario: which buildings each behaviour may hire in, and which
// larger buildings control a small one. Neither is saved, so this runs for new and loaded games
// alike.
void BuildWorkLists(TCampaign& campaign) {
  TCampaignState& state = campaign.State;
  const TMapState& map = campaign.Map;
  // Entry 0 of these lists is the count. Resetting them here matters because
  // BehaviourBuildings_Add does not look for duplicates.
  for (std::vector<int32_t>& list : state.BehaviourBuildings) list.assign(1, 0);
  for (int32_t b = 1; b <= state.BuildingCount; ++b) {
    const TMapBuilding* building = Economy_ScenarioBuilding(campaign, b);
    if (building && Building_HasHireSlots(*building))
      BehaviourBuildings_Add(state, b, BehaviourBuildings_MaskOfKind(building->BuildingType));
  }
  // Unlike the lists above, these hold building numbers from index 0, with no count in front.
  state.LinkedBuildings.assign(size_t(std::max(state.BuildingCount, 0)) + 1, {});
  const auto named = [&](int32_t b) {
    return size_t(b) < map.BuildingTexts.size() && !map.BuildingTexts[size_t(b)].Name.empty();
  };
  for (int32_t b = 1; b <= state.BuildingCount; ++b) {
    const TMapBuilding* small = Economy_ScenarioBuilding(campaign, b);
    // Links run from named buildings of kinds 6 to 10 to named ones of kinds up to 4.
    if (!small || !named(b) || small->BuildingType < 6 || small->BuildingType > 10) continue;
    for (int32_t l = 1; l <= state.BuildingCount; ++l) {
      const TMapBuilding* large = Economy_ScenarioBuilding(campaign, l);
      if (l == b || !large || !named(l) || large->BuildingType > 4 || large->ControlDistance <= 0) continue;
      // The larger building's own reach decides, limit included. With a ControlDistance of 30, a
      // small building at 30 is linked and one at 31 is not. A building may have several links.
      if (Map_Distance(Building_MapPoint(*small), Building_MapPoint(*large)) <= large->ControlDistance)
        state.LinkedBuildings[size_t(b)].push_back(l);
    }
  }
}

// Gives buildings their opening income and gold in a new game with manual income.
void PrimeTreasuries(TStrategicAI& ai) {
  TCampaign& campaign = ai.Campaign();
  // The ticks fill the income fields that are read below; the treasuries they build up are
  // replaced afterwards for the fortified and collecting buildings.
  for (int32_t pass = 0; pass < 3; ++pass) Economy_DailyTick(ai.Units, 0);
  for (int32_t b = 1; b <= campaign.State.BuildingCount; ++b) {
    TGameBuilding* building = Economy_BuildingState(campaign.State, b);
    const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, b);
    if (!building || !scenario) continue;
    // Whole division drops the remainder: an income of 10 becomes 2.
    building->IncomePerDay = int16_t(building->IncomePerDay / 4);
    building->LinkedGoldPerDay = int16_t(building->LinkedGoldPerDay / 4);
    if (Building_Fortified(*scenario))
      building->Treasury =
          Economy_ToInt16(int64_t(Building_GarrisonGoldBase(*scenario)) + scenario->GoldIncome);
    else if (Building_CollectsInPerson(*scenario))
      building->Treasury = Economy_ToInt16(Building_GarrisonGoldBase(*scenario));
  }
}

}  // namespace

// Kinds that share a row are open to the same behaviours. Kind 11 and anything above 15 give 0, so
// such a building joins no list.
uint16_t BehaviourBuildings_MaskOfKind(int32_t kind) {
  switch (kind) {
    case 0:
    case 1:
      return bHero | bFeudal | bGuard | bWatch;
    case 2:
      return bHero | bFeudal | bGuard | bWatch | bBandits;
    case 3:
      return bHero | bFeudal | bChruch | bMonk;
    case 4:
      return bChruch | bMonk;
    case 5:
      return bWatch | bChruch | bMonk | bCourier;
    case 6:
    case 7:
    case 9:
      return bCourier | bBandits | bHeretic | bPeasant;
    case 8:
    case 10:
    case 12:
      return bTrader | bTraveler | bCourier;
    case 13:
      return bBandits | bHeretic | bWerwolf | bGhosts | bUndeads;
    case 14:
    case 15:
      return bHeretic | bWerwolf | bGhosts | bUndeads;
    default:
      return 0;
  }
}

void BehaviourBuildings_Add(TCampaignState& state, int32_t b, uint16_t mask) {
  for (int32_t k = 0; k < BehaviourCount; ++k) {
    if (!((mask >> k) & 1u)) continue;
    std::vector<int32_t>& list = state.BehaviourBuildings[size_t(k)];
    if (list.empty()) list.push_back(0);
    list.push_back(b);
    // The count must follow each append, as readers trust entry 0: adding building 7 to an empty
    // list goes from {0} to {1, 7}.
    list[0] = int32_t(list.size()) - 1;
  }
}

// The lambdas hold ai by reference, so it must outlive the hooks. The single assignments come
// after the shared binders, so they have the last word.
void Strategic_BindServices(TStrategicAI& ai) {
  UnitRules_BindHooks(ai.Hooks, ai.Units);
  Economy_BindUnitServices(ai.Units);
  Economy_BindHooks(ai.Hooks, ai.Units, ai.Economy);
  ai.Economy.AI_Army_RollWaypoints = [&ai](int32_t a) { AI_Army_RollWaypoints(ai, a); };
  ai.Economy.Relation_MarkChanged = [&ai](int32_t target) { Relation_MarkChanged(ai.State(), target); };
  ai.Units.Services.Army_UpdateCounts = [&ai](int32_t a) { Army_UpdateCounts(ai.State(), a); };
  ai.Units.Services.Army_UpdateOnMap = [&ai](int32_t a) {
    // Looked up at call time, so a map scene may be attached later or not at all.
    if (ai.Services.MapScene_UpdateArmy) ai.Services.MapScene_UpdateArmy(a);
  };
  ai.Units.Services.Map_Distance = [](uint32_t p, uint32_t q) { return Map_Distance(p, q); };
}

// Runs once the map is read and, for a load, the saved tables are in state. A load trusts the
// counts, clock and relations already there.
void AI_StartScenario(TStrategicAI& ai, uint8_t loaded, int32_t seed) {
  Strategic_BindServices(ai);
  TCampaign& campaign = ai.Campaign();
  TCampaignState& state = campaign.State;
  TMapState& map = campaign.Map;
  if (map.ScenarioHeader.PersonalizationMode == 0) map.ScenarioHeader.PersonalizationMode = 1;
  state.Paths.MapLimit = std::clamp(map.MapSide(), 0, Map_MaxSide) - PathGrid_Band;

  FillEventStates(campaign);
  if (loaded) {
    MatchSavedEvents(campaign);
    // For saves of any other version the healing flag is taken from the scenario instead; a flag
    // already set is not cleared.
    if (campaign.Context.SaveVersion != 4)
      for (int32_t b = 1; b <= state.BuildingCount; ++b) {
        const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, b);
        TGameBuilding* building = Economy_BuildingState(state, b);
        if (scenario && building && scenario->Healing) building->HealingOffered = 1;
      }
  } else {
    Economy_ForgetReports();
    // The generator is seeded before the draw below, which would otherwise come from its earlier
    // state.
    AI_Randomize();
    // A seed of 1 or more is used as given; zero and negative ones are replaced by a drawn
    // multiple of 10000.
    state.GameSeed = seed >= 1 ? seed : AI_RandomInt(100000) * 10000;
    // The clock starts at the time of day alone, while GameStartMinute keeps the full date. A
    // StartDate of 2000 minutes starts the clock at minute 560, which is 09:20 on day 0.
    state.GameClock = PositiveMod(map.ScenarioHeader.StartDate, 1440) * 10000;
    state.GameStartMinute = map.ScenarioHeader.StartDate;
    GameClock_SetMarks(state);
    state.ArmyCount = std::max(map.MapArmyCount, 0);
    state.BuildingCount = std::max(map.MapBuildingCount, 0);
    state.GroupCount = map.ScenarioHeader.GroupCount;
    state.FactionRelationTable.assign(size_t(state.GroupCount) + 1,
                                      std::vector<int32_t>(size_t(state.GroupCount) + 1));
    for (int32_t f = 0; f <= state.GroupCount; ++f)
      for (int32_t g = 0; g <= state.GroupCount; ++g)
        state.FactionRelationTable[size_t(f)][size_t(g)] = GroupTableEntry(map, f, g);
    map.EventVariableValues.assign(size_t(std::max(map.EventVariableCount, 0)) + 1, 0);
    state.DailyBattleCount = 0;
  }
  // Derived from the clock on both paths, ahead of the army loop that reads DayPart.
  state.GameMinutes = int32_t(state.GameClock / Clock_TicksPerMinute);
  state.GameHour = int32_t((state.GameClock / Clock_TicksPerHour) % 24);
  state.DayPart = DayPart_OfHour(state.GameHour);

  // Needs the three counts, so it follows the branch that sets them for a new game; the army loop
  // then indexes the tables freely.
  CampaignState_SizeTables(state);
  state.ArmyMoveStates.assign(size_t(state.ArmyCount) + 1, TArmyMoveState{});
  StoryEvent_BuildFollowUps(campaign);
  std::fill(state.ReplanLevels.begin(), state.ReplanLevels.end(), 0);
  state.PendingReplans = 0;

  for (int32_t a = 0; a <= state.ArmyCount; ++a) {
    if (!loaded && a <= map.MapArmyCount) NewArmy(ai, a);
    Army_UpdateStationary(state, a);
    if (loaded) RecalcRoster(ai, a);
    TPF_Tracker& tracker = state.Paths.ArmyTrackerTable[size_t(a)];
    tracker.Init(state.Paths.PathFinderMap, PathGrid_Band, false);
    tracker.Reset(Army_MapPoint(state.ArmyTable[size_t(a)]));
    Relation_MarkChanged(state, a);
  }

  // Loaded armies are already in place, so they are only re-formed and their speeds brought in
  // line. The hero is not re-formed.
  if (loaded) {
    Army_SyncSpeed(state, 0);
    for (int32_t a = 1; a <= state.ArmyCount; ++a) {
      Army_Reform(ai.Units, a, 5);
      Army_SyncSpeed(state, a);
    }
    for (int32_t b = 1; b <= state.BuildingCount; ++b) {
      // A building's garrison is an army too, stored behind the field armies, and was not reached
      // by the loop above.
      const int32_t g = Target_Index(state, b);
      RecalcRoster(ai, g);
      Army_AutoEquip(ai.Units, g);
      Army_Reform(ai.Units, g, 5);
    }
    // The hero starts a loaded game standing still: his destination is where he is, and the old
    // path is dropped.
    campaign.Context.PlayerDestination = Army_MapPoint(state.ArmyTable[0]);
    Army_ResetPath(state, 0);
  } else {
    for (int32_t b = 1; b <= state.BuildingCount; ++b) Building_InitState(ai.Units, b);
    for (int32_t a = 0; a <= state.ArmyCount; ++a) {
      Army_RecalcLimits(ai.Units, a, -1);
      const int32_t fa = state.ArmyTable[size_t(a)].Faction;
      // Needs the factions of both armies, which is why it waits until the loop above has built
      // them all. Row a holds how a's faction regards b's, so the two directions may differ.
      for (int32_t b = 0; b <= state.ArmyCount; ++b)
        state.ArmyRelationTable[size_t(a)][size_t(b)].Value =
            Economy_ToInt16(GroupTableEntry(map, fa, state.ArmyTable[size_t(b)].Faction));
      Army_SyncSpeed(state, a);
    }
    Buildings_DailyRestock(ai.Units, 1);
    const int32_t points =
        std::max(0, std::min<int32_t>(map.MapPointCount, int32_t(map.MapPoints.size()) - 1));
    state.PointStates.assign(size_t(points) + 1, TPointState{0, 0});
    for (int32_t p = 1; p <= points; ++p) {
      const TMapPoint& point = map.MapPoints[size_t(p)];
      // A point without a radius covers no ground; its state stays zero, and the loop below skips
      // it as well.
      if (point.Radius == 0) continue;
      state.PointStates[size_t(p)].Blocked = point.Impassable ? 1 : 0;
      state.PointStates[size_t(p)].ObjectsHidden = point.ObjectsHidden ? 1 : 0;
    }
  }

  if (state.Paths.PassabilityCopyOn) BuildWorkLists(campaign);
  if (!loaded && map.ScenarioHeader.ManualIncome) PrimeTreasuries(ai);
  // Loaded point states come from the save and may number more or fewer than the map's points, so
  // both bounds are checked.
  for (int32_t p = 1; p < int32_t(state.PointStates.size()) && p <= map.MapPointCount; ++p) {
    if (map.MapPoints[size_t(p)].Radius == 0) continue;
    MapPoint_ShowObjects(campaign, p);
    MapPoint_SetBlocked(campaign, p);
  }

  for (int32_t a = 0; a <= state.ArmyCount; ++a) {
    // Comes after the points are blocked or opened, so the first paths respect them. The hero is
    // left to the player.
    if (a != 0 && AI_Army_Active(ai, a)) AI_Army_PlanPath(ai, a);
    if (ai.Services.Loading_Progress) ai.Services.Loading_Progress();
  }
  AI_FitWaveSlots(ai);
  // No meeting is under way at the start; the story conditions read 0 as no contact.
  state.ContactArmy = 0;
  state.SiegeInfo = TSiegeInfo{SiegeInfo_NoAssault, SiegeInfo_NoAssault, 0, 0, 0, {0, 0, 0}};
}
