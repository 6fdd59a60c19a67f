/*
 * Applies story result rows to an army, a building or the hero's army by writing straight into the
 * campaign tables. In each row handler B1 picks the action, and the meaning of the other row
 * fields depends on that action. Army rows first turn their code into an army number, then place,
 * remove, order, move, heal or wound that army; the hero's healing and wounding share the same
 * spread routine. What the event screen has to show or run is appended as map results, whose order
 * is the order of the calls. A target that is out of range is reported and its row changes
 * nothing.
 */
#include "campaign/StoryResultsMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "campaign/AIRandom.h"
#include "campaign/CampaignClock.h"
#include "campaign/EconomySupport.h"
#include "campaign/PathGrid.h"
#include "campaign/Relations.h"
#include "campaign/Respawn.h"
#include "campaign/StoryConditions.h"
#include "gamedata/Global/Steam.h"

namespace {

// Retried draws of a qualifying unit and single steps of a spread: bounds normal play never meets.
constexpr int32_t SpreadMaxDraws = 10000;
constexpr int32_t SpreadMaxSteps = 100000;

// Where an army moved next to another tries to stand, tried from the last entry to the first.
constexpr int8_t NextToArmyOffsets[29][2] = {
    {0, 0},  {1, 0},  {0, 1},  {-1, 0},  {0, -1}, {1, 1},  {1, -1}, {-1, -1}, {-1, 1},  {2, 0},
    {0, 2},  {-2, 0}, {0, -2}, {1, 2},   {2, 1},  {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1},
    {-1, 2}, {2, 2},  {2, -2}, {-2, -2}, {-2, 2}, {3, 0},  {0, 3},  {-3, 0},  {0, -3}};

std::string Arg(int32_t value) { return std::to_string(value); }

void Report(const char* routine, int32_t value, const char* reason) {
  StoryEvent_Report(routine, Arg(value), reason);
}

uint8_t TaskKindOf(int32_t task) {
  switch (task) {
    case 1:
      return 4;  // go to a building
    case 2:
      return 7;  // go to a map point
    case 3:
      return 6;  // follow an army
    default:
      return 0;
  }
}

void SetPosition(TGameArmy& army, float x, float y, float z) {
  army.Position[0] = x;
  army.Position[1] = y;
  army.Position[2] = z;
}

// Cells are stored in 16 bits, so callers working from world coordinates pass them through
// RoundCoord first.
void SetCell(TGameArmy& army, int32_t x, int32_t y) {
  army.CellX = int16_t(x);
  army.CellY = int16_t(y);
}

// The clamp keeps the result inside the 16-bit range that SetCell narrows to, and a NaN or
// infinity becomes 0 because lrint has no usable result for it. In the default rounding mode
// halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundCoord(float value) {
  if (!std::isfinite(value)) return 0;
  return int32_t(std::lrint(std::clamp(value, -32768.0f, 32767.0f)));
}

// Map points are numbered from 1, so 0 is rejected like a number past the end. Callers must handle
// the null.
const TMapPoint* EventPoint(const TCampaign& campaign, int32_t p) {
  if (p < 1 || p > campaign.Map.MapPointCount || size_t(p) >= campaign.Map.MapPoints.size()) return nullptr;
  return &campaign.Map.MapPoints[size_t(p)];
}

// Map_MaxSide itself is still a valid coordinate on both axes. Anything outside yields null, which
// callers read as no building on that spot.
const TMapVertex* VertexAt(const TCampaign& campaign, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x > Map_MaxSide || y > Map_MaxSide) return nullptr;
  return &campaign.Map.MapVertices(x, y);
}

// The army's level and the pending counter change together: the counter drops only when this army
// really had a request waiting, so calling this twice for one army counts it once.
void DropReplan(TCampaignState& state, int32_t a) {
  if (a < 0 || size_t(a) >= state.ReplanLevels.size()) return;
  if (state.ReplanLevels[size_t(a)] > 0) {
    state.ReplanLevels[size_t(a)] = 0;
    if (state.PendingReplans > 0) --state.PendingReplans;
  }
}

// The building a placed army goes to: its owned home, else the nearest owned castle, owned
// building, castle of its faction, building of its faction; 0 when none.
int32_t PlacementBuilding(const TCampaign& campaign, int32_t a) {
  const TCampaignState& state = campaign.State;
  const TGameArmy& army = state.ArmyTable[size_t(a)];
  const int32_t home = army.HomeBuilding;
  // An unknown home may not be used as an index, so this is tested before both the ownership check
  // and the choice of starting point below.
  const bool homeKnown =
      Economy_ScenarioBuilding(campaign, home) && size_t(home) < state.BuildingStateTable.size();
  if (homeKnown && state.BuildingStateTable[size_t(home)].OwnerArmy == a) return home;
  // Distances are measured from the home even when somebody else owns it now; the army's own
  // position serves only when the home is unknown.
  const uint32_t from =
      homeKnown ? Building_MapPoint(campaign.Map.MapBuildings[size_t(home)]) : Army_MapPoint(army);
  // One nearest candidate per preference class, where building number 0 means none found yet. The
  // class outweighs distance: an owned castle at distance 90 is chosen over an owned plain
  // building at distance 10.
  int32_t best[4] = {0, 0, 0, 0};
  int32_t bestDistance[4] = {0, 0, 0, 0};
  for (int32_t b = 1; b <= state.BuildingCount; ++b) {
    const TMapBuilding* record = Economy_ScenarioBuilding(campaign, b);
    if (!record || size_t(b) >= state.BuildingStateTable.size()) break;
    // A building without a name in the texts is no candidate and is passed over, while running out
    // of records ends the search.
    if (size_t(b) >= campaign.Map.BuildingTexts.size() || campaign.Map.BuildingTexts[size_t(b)].Name.empty())
      continue;
    const TGameBuilding& building = state.BuildingStateTable[size_t(b)];
    const bool castle = Building_Fortified(*record);
    int32_t kind = -1;
    if (building.OwnerArmy == a)
      kind = castle ? 0 : 1;
    else if (building.OwnerFaction == army.Faction)
      kind = castle ? 2 : 3;
    if (kind < 0) continue;
    const int32_t distance = Map_OctileDistance(from, Building_MapPoint(*record));
    // The strict comparison leaves the lower building number in place when two are equally far
    // away.
    if (best[kind] == 0 || distance < bestDistance[kind]) {
      best[kind] = b;
      bestDistance[kind] = distance;
    }
  }
  for (int32_t choice : best)
    if (choice != 0) return choice;
  return 0;
}

// Dead units and empty places never qualify. For healing the unit must also be below its full
// hits, so that no draw is spent on somebody who has nothing to heal.
bool Qualifies(const TUnit& unit, bool healing) {
  return unit.TypeIndex != 0 && unit.Health > 0 && (!healing || unit.Health < unit.CurrentStats.Hits);
}

// A qualifying roster place drawn at random; 0 when no unit qualifies.
int32_t DrawQualifying(const TCampaignState& state, int32_t a, bool healing) {
  const TGameArmy& army = state.ArmyTable[size_t(a)];
  const int32_t count = Army_RosterCount(army);
  const TArmyUnits& roster = state.ArmyUnitsTable[size_t(a)];
  // Looking for a qualifying unit first avoids running through all the draws in vain, and covers
  // an empty roster, for which no number could be drawn.
  bool any = false;
  for (int32_t p = 1; p <= count && !any; ++p) any = Qualifies(roster.Place(p), healing);
  if (!any) return 0;
  // Draws that hit an unsuitable place are repeated, which gives the qualifying units equal
  // chances. With five places of which 2 and 4 qualify, a draw of 1, 3 or 5 is thrown away.
  // Running out of tries gives 0, the same answer as no candidate.
  for (int32_t tries = 0; tries < SpreadMaxDraws; ++tries) {
    const int32_t p = AI_RandomInt(count) + 1;
    if (Qualifies(roster.Place(p), healing)) return p;
  }
  return 0;
}

// Brings an absent army onto the map; one that is already alive is left alone. Placement 0 uses
// its scenario position, 2 the building found by PlacementBuilding, and other values keep the
// position it has. If no position can be found the army stays absent, because Alive is set only
// afterwards.
void PlaceArmy(const TStoryContext& context, int32_t a, int32_t placement) {
  TCampaign& campaign = context.Campaign();
  TCampaignState& state = campaign.State;
  TGameArmy& army = state.ArmyTable[size_t(a)];
  if (army.Alive) return;
  if (placement == 0) {
    const TMapArmy* scenario = Economy_ScenarioArmy(campaign, a);
    if (!scenario) return Report("StoryResult_Army", a, "ARMY HAS NO SCENARIO PLACE");
    SetPosition(army, scenario->X, scenario->Y, scenario->Z);
    SetCell(army, RoundCoord(scenario->X), RoundCoord(scenario->Z));
  } else if (placement == 2) {
    const int32_t b = PlacementBuilding(campaign, a);
    if (b == 0) return;
    const TMapBuilding& building = campaign.Map.MapBuildings[size_t(b)];
    SetPosition(army, building.X, building.Y, building.Z);
    SetCell(army, building.CellX, building.CellZ);
  }
  army.Alive = 1;
  // A defeated army has to be respawned before it can be used again. The flag is cleared after the
  // call, and also for numbers outside 1..ArmyCount, which are not respawned.
  if (army.Defeated) {
    if (a >= 1 && a <= state.ArmyCount) Army_Respawn(context.Units, context.Economy, a, 0);
    army.Defeated = 0;
  }
  // These two behaviours are visible only in day parts 5 to 7, so the flag is set at once to match
  // the current time.
  if (army.Behaviour == 13 || army.Behaviour == 14)
    army.Hidden = state.DayPart >= 5 && state.DayPart <= 7 ? 0 : 1;
  // Numbers above ArmyCount have rows in the army tables but get no replan request.
  if (a <= state.ArmyCount) Army_RequestReplan(state, a, 5);
  StoryResult_RefreshModel(context, a);
  EventMapResult_Add(state, MapResultArmyModel, MapResultArmySub, a);
}

// Target kind 1 is a building, 2 a map point, 3 a place near another army. The position is written
// even for an army that is not alive; the replan, the building update and the map result follow
// only for a living one.
void MoveArmy(const TStoryContext& context, int32_t a, int32_t targetKind, int32_t target) {
  TCampaign& campaign = context.Campaign();
  TCampaignState& state = campaign.State;
  TGameArmy& army = state.ArmyTable[size_t(a)];
  if (targetKind == 1) {
    const TMapBuilding* building = Economy_ScenarioBuilding(campaign, target);
    if (!building) return Report("StoryResult_Army", target, "BUILDING OUT OF RANGE");
    SetPosition(army, building->X, building->Y, building->Z);
    SetCell(army, building->CellX, building->CellZ);
  } else if (targetKind == 2) {
    const TMapPoint* point = EventPoint(campaign, target);
    if (!point) return Report("StoryResult_Army", target, "POINT OUT OF RANGE");
    SetPosition(army, point->X, point->Y, point->Z);
    SetCell(army, RoundCoord(point->X), RoundCoord(point->Z));
  } else if (targetKind == 3) {
    if (!StoryResult_ArmyExists(state, target))
      return Report("StoryResult_Army", target, "ARMY OUT OF RANGE");
    const TGameArmy& other = state.ArmyTable[size_t(target)];
    int32_t x = other.CellX;
    int32_t y = other.CellY;
    // Going backwards tries the farthest places first and the other army's own cell last. For an
    // army at (10, 10) the order starts with (10, 7), (7, 10), (10, 13). If no cell is accepted, x
    // and y keep the other army's cell.
    for (int32_t i = 28; i >= 0; --i) {
      const int32_t cx = other.CellX + NextToArmyOffsets[i][0];
      const int32_t cy = other.CellY + NextToArmyOffsets[i][1];
      if (PathMap_GetCell(state, MapPoint_Pack(cx, cy)) != 0) {
        x = cx;
        y = cy;
        break;
      }
    }
    // The cell's y is the world's third coordinate. The middle one is the height, kept from the
    // old place until the terrain service corrects it, so that call must come after this line.
    SetPosition(army, float(x), army.Position[1], float(y));
    if (context.Services.Land_PointOnSurface) context.Services.Land_PointOnSurface(army.Position);
    SetCell(army, x, y);
  }
  if (!army.Alive) return;
  if (a <= state.ArmyCount) Army_RequestReplan(state, a, 5);
  const TMapVertex* vertex = VertexAt(campaign, army.CellX, army.CellY);
  const int32_t under = vertex ? vertex->CoveringBuilding : 0;
  // The comparison needs the old building and therefore comes before the assignment. Moving from
  // building 12 to open ground stores 0 and sets the flag; staying inside 12 clears it.
  army.BuildingChanged = under != army.Building ? 1 : 0;
  army.Building = under;
  EventMapResult_Add(state, MapResultArmyModel, MapResultArmySub, a);
}

}  // namespace

// Codes other than -1 and -2 are returned unchecked, so the caller must test the result with
// StoryResult_ArmyExists before indexing with it.
int32_t StoryResult_ResolveArmy(const TStoryContext& context, int32_t code) {
  const TCampaignState& state = context.State();
  if (code == -2) {
    if (state.ArmyTable.empty()) return -1;
    const uint32_t hero = Army_MapPoint(state.ArmyTable[0]);
    int32_t nearest = -1;
    int32_t nearestDistance = 0;
    // Starts at 1 because row 0 is the hero's army, from which the distance is taken. On equal
    // distances the lower number wins.
    for (int32_t a = 1; a <= state.ArmyCount && size_t(a) < state.ArmyTable.size(); ++a) {
      const TGameArmy& army = state.ArmyTable[size_t(a)];
      if (!army.Alive) continue;
      const int32_t distance = Map_OctileDistance(hero, Army_MapPoint(army));
      if (nearest < 0 || distance < nearestDistance) {
        nearest = a;
        nearestDistance = distance;
      }
    }
    return nearest;
  }
  if (code == -1) return state.ContactArmy > 0 ? state.ContactArmy : -1;
  return code;
}

// The sign of v picks healing or wounding for the whole call. Changes go through
// Unit_ChangeWounds, which keeps wounds within their limits, so a large v cannot push a unit past
// them.
void StoryResult_SpreadWounds(const TStoryContext& context, int32_t a, int32_t spread, int32_t v) {
  TCampaignState& state = context.State();
  if (!StoryResult_ArmyExists(state, a)) return Report("StoryResult_SpreadWounds", a, "ARMY OUT OF RANGE");
  const TUnitContext& units = context.Units;
  const bool healing = v < 0;
  const int32_t count = Army_RosterCount(state.ArmyTable[size_t(a)]);
  const TArmyUnits& roster = state.ArmyUnitsTable[size_t(a)];
  switch (spread) {
    // Rule 0 gives every living unit the full amount, without asking whether it is hurt.
    case 0:
      for (int32_t p = 1; p <= count; ++p)
        if (roster.Place(p).TypeIndex != 0 && roster.Place(p).Health > 0) Unit_ChangeWounds(units, a, p, v);
      break;
    // Rule 1 walks the roster once and rolls for each qualifying unit. A hit halves the chance for
    // the next one and a miss moves it halfway to 100: from 50 a hit leads to 25, a miss to 75 and
    // a second miss to 87. This evens out streaks, but the number of units hit is not fixed.
    case 1: {
      AI_ReseedRandom(state, a, 0, 0);
      int32_t chance = 50;
      for (int32_t p = 1; p <= count; ++p) {
        if (!Qualifies(roster.Place(p), healing)) continue;
        if (AI_RandomInt(100) < chance) {
          Unit_ChangeWounds(units, a, p, v);
          chance /= 2;
        } else {
          chance += (100 - chance) / 2;
        }
      }
      break;
    }
    // Rule 2 gives the full amount to a single random qualifying unit.
    case 2: {
      AI_ReseedRandom(state, a, 0, 0);
      const int32_t p = DrawQualifying(state, a, healing);
      if (p != 0) Unit_ChangeWounds(units, a, p, v);
      break;
    }
    // Rule 3 takes roster place 1 whatever its state, provided the roster is not empty.
    case 3:
      if (count >= 1) Unit_ChangeWounds(units, a, 1, v);
      break;
    // Rule 4 hands out the amount one point at a time, each to a newly drawn unit. Candidates are
    // checked again at every step, so a unit that dies or is fully healed drops out, and the rest
    // of the amount lapses once nobody qualifies.
    case 4: {
      // Widening before taking the absolute value matters, since the lowest 32-bit number has no
      // positive counterpart in 32 bits.
      const int64_t steps = std::min<int64_t>(std::llabs(int64_t(v)), SpreadMaxSteps);
      for (int64_t i = 0; i < steps; ++i) {
        const int32_t p = DrawQualifying(state, a, healing);
        if (p == 0) break;
        Unit_ChangeWounds(units, a, p, healing ? -1 : 1);
      }
      break;
    }
    default:
      break;
  }
}

void StoryResult_Army(const TStoryContext& context, const TStoryResult& row) {
  TCampaign& campaign = context.Campaign();
  TCampaignState& state = campaign.State;
  const int32_t a = StoryResult_ResolveArmy(context, StoryRow_V8(row));
  // A code for the met or nearest army that finds none is a normal outcome and ends quietly. Any
  // other bad number is reported below.
  if (a < 0 && (StoryRow_V8(row) == -1 || StoryRow_V8(row) == -2)) return;
  if (!StoryResult_ArmyExists(state, a))
    return Report("StoryResult_Army", StoryRow_V8(row), "ARMY OUT OF RANGE");
  TGameArmy& army = state.ArmyTable[size_t(a)];
  switch (StoryRow_B1(row)) {
    case 0:
      return PlaceArmy(context, a, StoryRow_V12(row));
    case 1:
      if (!army.Alive) return;
      army.Alive = 0;
      // An army taken off the map must not leave a replan waiting or remain the met army, which a
      // later row with code -1 would otherwise still resolve to.
      DropReplan(state, a);
      if (state.ContactArmy == a) state.ContactArmy = 0;
      StoryResult_RefreshModel(context, a);
      EventMapResult_Add(state, MapResultArmyModel, MapResultArmySub, a);
      return;
    case 2: {
      if (!army.Alive) return;
      if (context.Services.Army_SetWait) context.Services.Army_SetWait(a, false, 0);
      const uint8_t kind = TaskKindOf(StoryRow_B3(row));
      const int32_t target = StoryRow_V12(row);
      // Has to be worked out before the fields are overwritten. Repeating the order the army
      // already has causes no replan, and neither does a change of FreeTargeting alone.
      const bool changed = kind != army.TaskKind || target != army.TaskTarget;
      army.TaskKind = kind;
      // Runs with the new task kind already stored but the target still the old one; the hero's
      // task row keeps the same order.
      Army_UpdateStationary(state, a);
      army.TaskTarget = target;
      army.FreeTargeting = uint8_t(StoryRow_B4(row));
      if (changed && a <= state.ArmyCount) Army_RequestReplan(state, a, 5);
      return;
    }
    case 3: {
      const TMapArmy* scenario = Economy_ScenarioArmy(campaign, a);
      if (!scenario) return Report("StoryResult_Army", a, "ARMY HAS NO SCENARIO PATROL");
      const int32_t mode = StoryRow_B3(row);
      const uint8_t value = uint8_t(StoryRow_V12(row) & 0xFF);
      // A patrol point counts as defined when its scenario X is not 0. The range test comes first,
      // so numbers beyond 4 never reach the array.
      auto defined = [&](int32_t i) { return i >= 1 && i <= 4 && scenario->Patrol[i - 1].X != 0; };
      // Mode 0 rebuilds each radius from the scenario value plus the row's value, so repeating the
      // row does not add up. With a scenario value of 10 and a row value of 5 the radius is 15
      // each time.
      if (mode == 0) {
        for (int32_t i = 1; i <= 4; ++i)
          if (defined(i)) army.PatrolPoints[i - 1].Radius = uint8_t(scenario->Patrol[i - 1].Stay[1] + value);
      } else if (mode == 1) {
        // The requested count is lowered until it ends on a defined point. With points 1 and 2
        // defined, asking for 4 gives 2; with none defined it ends at 0.
        army.PatrolCount = value;
        while (army.PatrolCount > 0 && !defined(army.PatrolCount)) --army.PatrolCount;
      }
      Army_UpdateStationary(state, a);
      Army_RequestReplan(state, a, 5);
      return;
    }
    case 4:
      return EventMapResult_Add(state, MapResultBattle, MapResultArmySub, a);
    case 5:
      return MoveArmy(context, a, StoryRow_B3(row), StoryRow_V12(row));
    // Healing is passed on as a negative amount, so the row itself holds a positive number.
    case 6:
      return StoryResult_SpreadWounds(context, a, StoryRow_B3(row), -StoryRow_V12(row));
    case 7:
      return StoryResult_SpreadWounds(context, a, StoryRow_B3(row), StoryRow_V12(row));
    default:
      return;
  }
}

void StoryResult_Building(const TStoryContext& context, const TStoryResult& row) {
  TCampaign& campaign = context.Campaign();
  TCampaignState& state = campaign.State;
  const int32_t b = StoryRow_V8(row);
  TGameBuilding* building = Economy_BuildingState(state, b);
  if (!building || !Economy_ScenarioBuilding(campaign, b))
    return Report("StoryResult_Building", b, "BUILDING OUT OF RANGE");
  // True when B2 is 0, and it stands for the unrestricted state: the services below are then open
  // and the garrison is present. Only the entrance flag is set the other way round, and only by a
  // B2 of exactly 1.
  const bool off = StoryRow_B2(row) == 0;
  // The building's garrison is a row in the army tables too; its index is checked where it is
  // used.
  const int32_t garrison = Target_Index(state, b);
  switch (StoryRow_B1(row)) {
    case 0:
      building->EntranceClosed = StoryRow_B2(row) == 1 ? 1 : 0;
      return;
    case 1:
      if (!StoryResult_ArmyExists(state, garrison))
        return Report("StoryResult_Building", b, "GARRISON OUT OF RANGE");
      state.ArmyTable[size_t(garrison)].Alive = off ? 1 : 0;
      return;
    case 2:
      building->HiringOpen = off ? 1 : 0;
      return;
    case 3:
      building->TradeOpen = off ? 1 : 0;
      return;
    case 4:
      building->HealingOffered = off ? 1 : 0;
      return;
    case 5:
      building->FourthService = off ? 1 : 0;
      return;
    // With B2 at 0 the due time lies one day in the past, so it has already been reached;
    // otherwise it is pushed 30 days ahead of the present clock.
    case 6:
      building->IncomeDueTime =
          off ? state.GameClock - Clock_TicksPerDay : state.GameClock + 30 * Clock_TicksPerDay;
      return;
    // Faction and coat of arms are copied from the new owner as they are now, so a later change to
    // that army does not reach the building through this row. A missing garrison is no obstacle to
    // the change of owner.
    case 7: {
      const int32_t owner = StoryRow_V12(row);
      if (!StoryResult_ArmyExists(state, owner))
        return Report("StoryResult_Building", owner, "ARMY OUT OF RANGE");
      const TGameArmy& army = state.ArmyTable[size_t(owner)];
      building->OwnerArmy = owner;
      building->OwnerFaction = army.Faction;
      building->CoatOfArms = army.CoatOfArms;
      if (StoryResult_ArmyExists(state, garrison))
        state.ArmyTable[size_t(garrison)].CoatOfArms = army.CoatOfArms;
      return;
    }
    default:
      return;
  }
}

namespace {

// Strips the hero's army of items that have a cost, first from the inventory and then from the
// units' equipment. Items without a cost or a rules record stay. Each loss is noted as a single
// piece with -1 for the results panel.
void LoseValuables(const TStoryContext& context) {
  TCampaignState& state = context.State();
  const TRulesTables& rules = context.Units.Rules;
  TStoryState& story = state.Story;
  auto valuable = [&](int32_t item) {
    const TItems* record = item != 0 ? Item_Of(rules, item) : nullptr;
    return record && record->Cost != 0;
  };
  TGameArmy& army = state.ArmyTable[HeroArmy];
  std::vector<int32_t>& inventory = state.ArmyItemsTable[HeroArmy];
  army.ItemCount = std::clamp<int32_t>(army.ItemCount, 0, int32_t(inventory.size()) - 1);
  // Inventory places start at 1. The last item fills the gap, so i stays put after a removal to
  // examine the item moved in. With C and A costly and B free, the list A, B, C becomes C, B and
  // then just B.
  for (int32_t i = 1; i <= army.ItemCount;) {
    const int32_t item = inventory[size_t(i)];
    if (!valuable(item)) {
      ++i;
      continue;
    }
    story.EventItemChanges.push_back({item, 1, -1});
    inventory[size_t(i)] = inventory[size_t(army.ItemCount)];
    --army.ItemCount;
  }
  // The extra entry is the unused place 0.
  inventory.resize(size_t(army.ItemCount) + 1);
  const TUnitRules unitRules = context.Units.UnitRules();
  std::vector<int32_t> removed;
  for (int32_t p = Army_RosterCount(army); p >= 1; --p) {
    TUnit& unit = state.ArmyUnitsTable[HeroArmy].Place(p);
    for (int32_t slot = 1; slot <= UnitEquipSlots; ++slot) {
      const int32_t item = unit.Equipment[slot - 1];
      const int32_t builtIn = unit.DefaultEquipment[slot - 1];
      // In the first four slots a unit's built-in item is left alone even if it has a cost.
      if (!valuable(item) || (slot <= 4 && item == builtIn)) continue;
      // Slots 1 to 4 and 14 fall back to the unit's default item, while the others become empty.
      unit.Equipment[slot - 1] = (slot <= 4 || slot == 14) ? builtIn : 0;
      story.EventItemChanges.push_back({item, 1, -1});
    }
    // Refreshes the unit once all its slots are settled, so its values match the equipment left to
    // it.
    Unit_Recalc(unitRules, unit, RecalcRefresh, -1, removed);
  }
}

}  // namespace

void StoryResult_Hero(const TStoryContext& context, const TStoryResult& row) {
  TCampaign& campaign = context.Campaign();
  TCampaignState& state = campaign.State;
  if (!StoryResult_ArmyExists(state, HeroArmy)) return Report("StoryResult_Hero", 0, "ARMY OUT OF RANGE");
  TGameArmy& hero = state.ArmyTable[HeroArmy];
  // Queues a command for the event screen rather than acting here, so the order of these calls is
  // the order in the list.
  auto command = [&](uint8_t kind, int32_t value) {
    EventMapResult_Add(state, kind, MapResultCommandSub, value);
  };
  switch (StoryRow_B1(row)) {
    case 0: {
      // V8 counts days and B2 hours: 2 and 5 give 2880 + 300 = 3180 minutes. The sum is made in 64
      // bits and only then brought into 32-bit range.
      const int64_t minutes = int64_t(StoryRow_V8(row)) * 1440 + int64_t(StoryRow_B2(row)) * 60;
      command(15, 0);
      command(12, Economy_ToInt32(minutes));
      command(16, 0);
      command(12, 1);
      return;
    }
    // Moves the hero to a building (1) or a map point (2). Other kinds return before the camera
    // result is added, so the view follows only a real move.
    case 1: {
      const int32_t kind = StoryRow_B2(row);
      const int32_t target = StoryRow_V8(row);
      if (kind == 1) {
        const TMapBuilding* building = Economy_ScenarioBuilding(campaign, target);
        if (!building) return Report("StoryResult_Hero", target, "BUILDING OUT OF RANGE");
        SetPosition(hero, building->X, building->Y, building->Z);
        SetCell(hero, building->CellX, building->CellZ);
        hero.Building = target;
      } else if (kind == 2) {
        const TMapPoint* point = EventPoint(campaign, target);
        if (!point) return Report("StoryResult_Hero", target, "POINT OUT OF RANGE");
        SetPosition(hero, point->X, point->Y, point->Z);
        SetCell(hero, point->CellX, point->CellZ);
        // A map point may lie under a building, so the hero's current building is read from the
        // map there; open ground or a cell off the map gives 0.
        const TMapVertex* vertex = VertexAt(campaign, point->CellX, point->CellZ);
        hero.Building = vertex ? vertex->CoveringBuilding : 0;
      } else {
        return;
      }
      EventMapResult_Add(state, MapResultCamera, MapResultArmySub, HeroArmy);
      return;
    }
    case 2:
      hero.TaskKind = TaskKindOf(StoryRow_B2(row));
      Army_UpdateStationary(state, HeroArmy);
      hero.TaskTarget = StoryRow_V8(row);
      command(11, 0);
      return;
    case 3:
      if (StoryRow_B2(row) == 0) {
        command(8, 0);
        command(10, 0);
        command(14, 0);
      } else if (StoryRow_B2(row) == 1) {
        command(7, 0);
        command(9, 0);
        command(13, 0);
      }
      return;
    case 4:
      if (StoryRow_V8(row) == 0) command(16, 0);
      if (StoryRow_V8(row) == 1) command(15, 0);
      return;
    // The number is a 0-based position in the achievement list. The service entry replaces the
    // Steam call when it is set, and the hook hears of the achievement either way, whatever the
    // call returned.
    case 5: {
      const int32_t index = StoryRow_V8(row);
      const auto& list = context.Units.Rules.AchievementList;
      if (index < 0 || size_t(index) >= list.size())
        return Report("StoryResult_Hero", index, "ACHIEVEMENT OUT OF RANGE");
      const std::string& uid = list[size_t(index)].UID;
      if (context.Services.Steam_SetAchievement)
        context.Services.Steam_SetAchievement(uid);
      else
        Steam_SetAchievement(uid);
      if (context.Campaign().Hooks.Achievement_Reported) context.Campaign().Hooks.Achievement_Reported(index);
      return;
    }
    case 6:
      return LoseValuables(context);
    case 7:
      hero.Alive = 1;
      return;
    case 8:
      return StoryResult_SpreadWounds(context, HeroArmy, StoryRow_B3(row), -StoryRow_V12(row));
    case 9:
      return StoryResult_SpreadWounds(context, HeroArmy, StoryRow_B3(row), StoryRow_V12(row));
    default:
      return;
  }
}
