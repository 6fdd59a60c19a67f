/*
 * Walks armies over the campaign map and decides when a dead one may come back. AI_Army_Active is
 * the gate for a step; Army_Move spends the given game ticks along the tracker's way points, calls
 * Army_StartLeg at those it passes, and checks buildings and task targets when the cell changes.
 * Routes are not computed here: an army that has used up its path or wants another one raises a
 * replan request. Game time runs at 10000 ticks a minute, while turns use a separate millisecond
 * clock scaled by 10000. The tables share the army number as index, with 0 for the hero.
 */
#include "campaign/ArmyMovement.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "campaign/AIRandom.h"
#include "campaign/Contacts.h"
#include "campaign/Descriptions.h"
#include "campaign/EconomySupport.h"
#include "campaign/MapDistance.h"
#include "campaign/PathGrid.h"
#include "campaign/Relations.h"
#include "campaign/Respawn.h"
#include "gamedata/Global/TimeSource.h"

namespace {

// Headings are kept as whole numbers of radians x 10000; HalfTurn and FullTurn are pi and two pi
// on the same scale.
constexpr double TicksPerRadian = 10000.0;
constexpr double HalfTurn = 31415.926535;
constexpr double FullTurn = 62831.853071;
constexpr int32_t WalkUnitsPerCell = 190;

// ArmyCount itself is a valid number because army 0 comes on top of the counted ones. The table
// sizes are checked too, so the three tables can be indexed by a after this.
bool ArmyExists(const TCampaignState& state, int32_t a) {
  return a >= 0 && a <= state.ArmyCount && size_t(a) < state.ArmyTable.size() &&
         size_t(a) < state.Paths.ArmyTrackerTable.size() && size_t(a) < state.ArmyMoveStates.size();
}

int64_t NowTicks(const TStrategicAI& ai) {
  // The clock of the services goes before the global one; with neither the time is 0. Widening to
  // 64 bits before the multiplication keeps the product from wrapping.
  const uint32_t ms =
      ai.Services.TimeSource ? ai.Services.TimeSource() : (TimeSource ? TimeSource(false) : 0);
  return int64_t(ms) * 10000;
}

const TMainAIRules& AttitudeRules(const TCampaign& campaign, const TGameArmy& army) {
  // An attitude past the end of the table uses the last row.
  return campaign.Rules.MainAIRules[std::min<size_t>(army.Attitude, campaign.Rules.MainAIRules.size() - 1)];
}

void StartFieldWait(TStrategicAI& ai, int32_t a) {
  const TGameArmy& army = ai.State().ArmyTable[size_t(a)];
  // Only an army without a task waits, so a caller that ends a task must set TaskNone first.
  // Army_SetWait also drops the path.
  if (army.AIOptions[4] != 0 && army.TaskKind == TaskNone)
    Army_SetWait(ai, a, true, AttitudeRules(ai.Campaign(), army).TimeWaitInField);
}

void RollWaypoints(TStrategicAI& ai, int32_t a) {
  if (ai.Economy.AI_Army_RollWaypoints) ai.Economy.AI_Army_RollWaypoints(a);
}

// Units of the hire slots 1..9 weighed by their types' strength without equipment.
int64_t HireValue(const TStrategicAI& ai, const TGameBuilding& building) {
  int64_t value = 0;
  for (const THireSlotState& slot : building.HireSlots) {
    // The type is checked before it indexes the table; empty slots add nothing, so a result of 0
    // means there is nobody worth hiring.
    if (slot.UnitType < 0 || slot.Available <= 0 || !ai.Units.Rules.UnitTypeTable.InRange(slot.UnitType))
      continue;
    value += int64_t(slot.Available) * ai.Units.Rules.UnitTypeTable[slot.UnitType].Strength;
  }
  return value;
}

// The building a dead army comes back in, 0 when none: its own (or its vassals') strongest
// garrison, else its group's richest hiring, else the richest friendly one nearby.
int32_t ChooseRespawnBuilding(const TStrategicAI& ai, int32_t a) {
  const TCampaignState& state = ai.State();
  const TGameArmy& army = state.ArmyTable[size_t(a)];
  // Element 0 of the list holds the number of entries and the buildings start at 1. The count is
  // clamped to the real size, so a wrong count cannot lead past the end.
  const std::vector<int32_t>& listed =
      state.BehaviourBuildings[std::min<size_t>(army.Behaviour, BehaviourCount - 1)];
  const int32_t count = listed.empty() ? 0 : std::clamp<int32_t>(listed[0], 0, int32_t(listed.size()) - 1);
  const auto building = [&](int32_t i) -> const TGameBuilding* {
    const int32_t b = listed[size_t(i)];
    return b >= 1 && b <= state.BuildingCount && size_t(b) < state.BuildingStateTable.size()
               ? &state.BuildingStateTable[size_t(b)]
               : nullptr;
  };
  // The three rules run in order, and a later one is tried only while chosen is still 0.
  int32_t chosen = 0;
  if (army.RespawnRules[0]) {
    // Starting at -1 lets a garrison of strength 0 win. The two hiring rules start at 0 and so
    // need a positive value.
    int64_t best = -1;
    for (int32_t i = 1; i <= count; ++i) {
      const TGameBuilding* b = building(i);
      if (!b) continue;
      const int32_t owner = b->OwnerArmy;
      const bool ours = owner == a || (owner >= 0 && size_t(owner) < state.ArmyTable.size() &&
                                       state.ArmyTable[size_t(owner)].LordArmy == a);
      const int32_t garrison = Target_Index(state, listed[size_t(i)]);
      // A negative garrison index becomes a huge size_t, so this one comparison rejects both ends
      // of the range.
      if (!ours || size_t(garrison) >= state.ArmyTable.size()) continue;
      if (state.ArmyTable[size_t(garrison)].Strength > best) {
        best = state.ArmyTable[size_t(garrison)].Strength;
        chosen = listed[size_t(i)];
      }
    }
  }
  if (chosen == 0 && army.RespawnRules[1]) {
    int64_t best = 0;
    for (int32_t i = 1; i <= count; ++i) {
      const TGameBuilding* b = building(i);
      if (!b || b->OwnerFaction != army.Faction) continue;
      const int64_t value = HireValue(ai, *b);
      if (value > best) {
        best = value;
        chosen = listed[size_t(i)];
      }
    }
  }
  if (chosen == 0 && army.RespawnRules[2]) {
    int64_t best = 0;
    for (int32_t i = 1; i <= count; ++i) {
      const TGameBuilding* b = building(i);
      const TMapBuilding* scenario = Economy_ScenarioBuilding(ai.Campaign(), listed[size_t(i)]);
      // Relation_Get takes a building as a negative number; a building with a relation below 0 is
      // passed over.
      if (!b || !scenario || Relation_Get(state, a, -listed[size_t(i)], 0) < 0) continue;
      // Hiring value is weighed against distance, and the + 1 avoids a division by zero on the
      // army's own cell. Value 900 at distance 2 gives 300 and beats 500 at distance 1, which
      // gives 250.
      const int64_t value =
          HireValue(ai, *b) / (Map_Distance(Army_MapPoint(army), Building_MapPoint(*scenario)) + 1);
      if (value > best) {
        best = value;
        chosen = listed[size_t(i)];
      }
    }
  }
  return chosen;
}

bool ActiveStep(TStrategicAI& ai, int32_t a) {
  TCampaignState& state = ai.State();
  AI_ReseedRandom(state, a, state.GameMinutes, 0);
  TGameArmy& army = state.ArmyTable[size_t(a)];
  // A living army acts once the clock is strictly past its wake minute: with WakeMinute 5 that is
  // from tick 50001.
  if (army.Alive) return state.GameClock > int64_t(army.WakeMinute) * 10000;
  const std::vector<int32_t>& listed =
      state.BehaviourBuildings[std::min<size_t>(army.Behaviour, BehaviourCount - 1)];
  const bool listEmpty = listed.empty() || listed[0] <= 0;
  if (!army.Defeated || !army.RespawnPending || !army.RespawnCount || listEmpty) return false;
  // A delay of 2 days is 2 x 1440 x 10000 = 28,800,000 ticks after DeathTime.
  if (state.GameClock <= army.DeathTime + int64_t(army.RespawnDelayDays) * 1440 * 10000) return false;
  // With no building to return to, the pending flag is cleared, so later calls stop at the check
  // above instead of searching again. A respawned army still gets false here and can be active
  // from the next call on.
  const int32_t b = ChooseRespawnBuilding(ai, a);
  if (b >= 1)
    Army_Respawn(ai.Units, ai.Economy, a, b);
  else
    army.RespawnPending = 0;
  return false;
}

double CostAt(const TStrategicAI& ai, const TGameArmy& army, const TArmyUnits& roster, uint32_t point) {
  // The cost is a divisor in Army_Move, so a cell of 0 is read as 4.
  double c = PathMap_GetCell(ai.State(), point);
  if (c == 0) c = 4;
  // Only the unit in place 1 can bring the traveler bonus. It lowers costs above 5 and never below
  // 5: with a bonus of 2, cost 8 becomes 6 and cost 6 becomes 5.
  if (army.UnitCount >= 1 && BonusSet_Has(roster.Place(1).BonusSet, int(TBonusType::tTraveler)) && c > 5)
    c = std::max(5.0, c - ai.Units.UnitRules().BV(TBonusType::tTraveler));
  return c;
}

// Heading 0 points along position[2], which is why sine goes with X; Army_StartLeg passes its
// atan2 arguments to match. The height in position[1] is left alone.
void MoveAlong(float (&position)[3], double heading, double d) {
  position[0] = float(position[0] + std::sin(heading) * d);
  position[2] = float(position[2] + std::cos(heading) * d);
}

void ClearTask(TStrategicAI& ai, int32_t a, bool resetPath, bool wait) {
  TCampaignState& state = ai.State();
  TGameArmy& army = state.ArmyTable[size_t(a)];
  // The task has to be cleared before StartFieldWait, which does nothing while a task is set.
  army.TaskKind = TaskNone;
  army.TaskTarget = 0;
  if (resetPath) Army_ResetPath(state, a);
  Army_RequestReplan(state, a, 1);
  if (wait) StartFieldWait(ai, a);
  Army_UpdateStationary(state, a);
}

void CheckTaskArrival(TStrategicAI& ai, int32_t a) {
  TCampaignState& state = ai.State();
  const TGameArmy& army = state.ArmyTable[size_t(a)];
  const uint32_t here = Army_MapPoint(army);
  switch (army.TaskKind) {
    case TaskBuilding: {
      const TMapBuilding* target = Economy_ScenarioBuilding(ai.Campaign(), army.TaskTarget);
      // Being near is not enough: the army's Building must be the target as well, so Army_Move
      // updates Building before it calls this.
      if (target && Map_Distance(here, Building_MapPoint(*target)) <= TaskArrivalCells &&
          army.Building == army.TaskTarget)
        ClearTask(ai, a, true, false);
      break;
    }
    case TaskFollow: {
      const int32_t f = army.TaskTarget;
      if (f < 0 || f > state.ArmyCount || size_t(f) >= state.ArmyTable.size()) break;
      const TGameArmy& followed = state.ArmyTable[size_t(f)];
      // Both must be in the same building or both outside, so a follower does not finish in the
      // field while the followed army is in a town.
      if (Map_Distance(here, Army_MapPoint(followed)) <= TaskArrivalCells &&
          followed.Building == army.Building)
        ClearTask(ai, a, true, false);
      break;
    }
    case TaskPoint: {
      const TMapState& map = ai.Campaign().Map;
      const int32_t p = army.TaskTarget;
      if (p < 1 || p > map.MapPointCount || size_t(p) >= map.MapPoints.size()) break;
      const TMapPoint& point = map.MapPoints[size_t(p)];
      const float position[3] = {point.X, point.Y, point.Z};
      // The path is not reset directly, but the field wait resets it if the army's options allow
      // one.
      if (Map_Distance(here, Vec3_ToMapPoint(position)) <= TaskArrivalCells) ClearTask(ai, a, false, true);
      break;
    }
    default:
      break;
  }
}

void RevealBuildings(TStrategicAI& ai) {
  TCampaign& campaign = ai.Campaign();
  TCampaignState& state = campaign.State;
  const uint32_t hero = Army_MapPoint(state.ArmyTable[0]);
  for (int32_t b = 1; b <= state.BuildingCount; ++b) {
    TGameBuilding* building = Economy_BuildingState(state, b);
    const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, b);
    // Discovery goes one way: the flag is only cleared here. The time of the hero's move below is
    // stored even when nothing was found.
    if (building && scenario && building->Undiscovered &&
        Map_Distance(hero, Building_MapPoint(*scenario)) <= campaign.Rules.DetectionRange)
      building->Undiscovered = 0;
  }
  campaign.Context.HeroLastMoveTime = state.GameClock;
}

void AvoidCrowd(TStrategicAI& ai, int32_t a) {
  TCampaignState& state = ai.State();
  const TGameArmy& army = state.ArmyTable[size_t(a)];
  const TGameArmy& hero = state.ArmyTable[0];
  // Crowding is looked at only within 64 cells of the hero. NearDistances holds one row, not one
  // per army, so Army_Move measures distances for this army just before the call.
  if (!ai.Campaign().Context.CrowdAvoidance ||
      Map_Distance(Army_MapPoint(army), Army_MapPoint(hero)) > HeroAvoidRange)
    return;
  const double heading = double(army.Heading) / TicksPerRadian;
  for (int32_t t = 0; t <= state.ArmyCount && size_t(t) < state.NearDistances.size(); ++t) {
    const int32_t distance = state.NearDistances[size_t(t)];
    if (distance <= 0 || distance > AvoidRangeMax) continue;
    const TGameArmy& other = state.ArmyTable[size_t(t)];
    // h is half the gap between the armies, and p1 is where this army would be after walking that
    // far straight ahead.
    const double h = std::hypot(double(other.Position[0]) - army.Position[0],
                                double(other.Position[2]) - army.Position[2]) /
                     2;
    const double p1x = army.Position[0] + std::sin(heading) * h,
                 p1z = army.Position[2] + std::cos(heading) * h;
    // A standing army keeps d at h / 2, which is below h, so it leads to a request whatever this
    // army's heading.
    double d = h / 2;
    if (Army_HasPath(state, t)) {
      const double otherHeading = double(other.Heading) / TicksPerRadian;
      const double p2x = other.Position[0] + std::sin(otherHeading) * h;
      const double p2z = other.Position[2] + std::cos(otherHeading) * h;
      d = std::hypot(p1x - p2x, p1z - p2z);
    }
    // Two armies 8 cells apart and walking head-on give h = 4 and meet at d = 0, so level 4 is
    // requested; side by side d stays 8 and nothing happens. At 5 cells or less the level is 5.
    if (h > d) Army_RequestReplan(state, a, distance > AvoidRangeNear ? 4 : 5);
  }
}

}  // namespace

bool DayPart_IsNight(uint8_t dayPart) { return dayPart >= 5 && dayPart <= 7; }

bool Army_HasPath(const TCampaignState& state, int32_t a) {
  if (a < 0 || size_t(a) >= state.Paths.ArmyTrackerTable.size() || size_t(a) >= state.ArmyMoveStates.size())
    return false;
  const TPF_Tracker& tracker = state.Paths.ArmyTrackerTable[size_t(a)];
  // An index below 1 means no path and one past LastWayPoint means the path is used up; the
  // vector's size is checked as well before anyone reads the point.
  const int32_t index = state.ArmyMoveStates[size_t(a)].WayPoint;
  return index >= 1 && index <= tracker.LastWayPoint && size_t(index) < tracker.WayPoints.size();
}

void Army_ResetPath(TCampaignState& state, int32_t a) {
  if (a < 0 || size_t(a) >= state.Paths.ArmyTrackerTable.size() || size_t(a) >= state.ArmyTable.size())
    return;
  state.Paths.ArmyTrackerTable[size_t(a)].Reset(Army_MapPoint(state.ArmyTable[size_t(a)]));
  // WayPoint 0 is what makes Army_HasPath answer false from now on.
  if (size_t(a) < state.ArmyMoveStates.size()) state.ArmyMoveStates[size_t(a)].WayPoint = 0;
}

bool AI_Army_Active(TStrategicAI& ai, int32_t a) {
  TCampaign& campaign = ai.Campaign();
  if (!ArmyExists(campaign.State, a)) {
    Economy_ReportOnce("AI_Army_Active", std::to_string(a), "ARMY OUT OF RANGE");
    return false;
  }
  try {
    return ActiveStep(ai, a);
  } catch (const std::exception&) {
    // A failed step counts as inactive, so an exception from one army does not reach the caller's
    // loop.
    campaign.Context.AIErrorText = "AI_Army_Active, " + Army_Caption(campaign, a, 1);
    Economy_ReportOnce("AI_Army_Active", std::to_string(a), "STEP FAILED");
    return false;
  }
}

void Army_StartLeg(TStrategicAI& ai, int32_t a, bool next) {
  TCampaignState& state = ai.State();
  if (!ArmyExists(state, a)) {
    Economy_ReportOnce("Army_StartLeg", std::to_string(a), "ARMY OUT OF RANGE");
    return;
  }
  TGameArmy& army = state.ArmyTable[size_t(a)];
  TArmyMoveState& move = state.ArmyMoveStates[size_t(a)];
  const TPF_Tracker& tracker = state.Paths.ArmyTrackerTable[size_t(a)];
  if (next) {
    ++move.WayPoint;
  } else {
    move.WayPoint = 1;
    // A follower re-plans after 15 / 2 = 7 cells, because its target may move.
    army.ReplanCountdown = uint8_t(army.TaskKind == TaskFollow ? ReplanSteps / 2 : ReplanSteps);
  }
  // Stepping past the last way point ends here, with the former heading and turn left as they
  // were.
  if (!Army_HasPath(state, a)) return;
  const uint32_t point = tracker.WayPoints[size_t(move.WayPoint)];
  const double dx = std::nearbyint((MapPoint_X(point) - double(army.Position[0])) * 10000.0) / 10000.0;
  const double dy = std::nearbyint((MapPoint_Y(point) - double(army.Position[2])) * 10000.0) / 10000.0;
  // X comes first, so heading 0 runs along map Y and a quarter turn, 15708, along X.
  army.Heading = std::llrint(std::atan2(dx, dy) * TicksPerRadian);
  double turn = double(army.Heading - army.HeadingShown);
  // Takes the shorter way round: from -30000 to 30000 the plain difference is 60000, which becomes
  // about -2832.
  if (turn > HalfTurn)
    turn -= FullTurn;
  else if (turn < -HalfTurn)
    turn += FullTurn;
  move.TurnAngle = std::llrint(turn);
  if (std::llabs(move.TurnAngle) < TurnImmediateAngle) {
    army.HeadingShown = army.Heading;
    move.Turning = 0;
    return;
  }
  move.TurnStart = NowTicks(ai);
  // A quarter turn takes 1.5708 x 159.2, about 250 ms, stored as 2,500,000.
  move.TurnEnd = move.TurnStart + std::llrint(std::fabs(turn) / TicksPerRadian * TurnMsPerRadian) * 10000;
  move.Turning = 1;
}

bool Army_Move(TStrategicAI& ai, int32_t a, int64_t dt) {
  TCampaign& campaign = ai.Campaign();
  TCampaignState& state = campaign.State;
  if (!ArmyExists(state, a)) {
    Economy_ReportOnce("Army_Move", std::to_string(a), "ARMY OUT OF RANGE");
    return false;
  }
  TGameArmy& army = state.ArmyTable[size_t(a)];
  TArmyMoveState& move = state.ArmyMoveStates[size_t(a)];
  TPF_Tracker& tracker = state.Paths.ArmyTrackerTable[size_t(a)];
  if (army.WaitEnd > state.GameClock || army.Stationary) return false;
  if (a != 0 && (army.Behaviour == 13 || army.Behaviour == 14)) {
    // Armies of behaviours 13 and 14 are hidden by day and shown at night; the map is told only
    // when that changes.
    const uint8_t hidden = DayPart_IsNight(state.DayPart) ? 0 : 1;
    if (hidden != army.Hidden) {
      army.Hidden = hidden;
      if (ai.Units.Services.Army_UpdateOnMap) ai.Units.Services.Army_UpdateOnMap(a);
    }
  }
  if (dt < 0) return false;

  bool moved = false;
  if (!Army_HasPath(state, a)) {
    Army_RequestReplan(state, a, army.TaskKind == TaskFollow ? 5 : 2);
    RollWaypoints(ai, a);
    StartFieldWait(ai, a);
  } else {
    // MapSpeed is Speed / 10000, so s is Speed again. With s = 20000, cost 4 and 10000 ticks the
    // army covers 10000 x 20000 / 4 / 1e8 = 0.5 cells.
    double s = double(army.MapSpeed) * 10000.0;
    if (a != 0 && campaign.Context.PlayerTargetArmy == a) {
      const int32_t r = Relation_Get(state, a, 0, 0);
      if (r < 0)
        s *= 0.8;
      else if (r == 0)
        s *= 0.9;
    }
    const int64_t now = NowTicks(ai);
    if (move.Turning && now < move.TurnEnd && move.TurnEnd > move.TurnStart) {
      // Only the shown heading turns gradually; the walk uses Heading at once. Halfway through a
      // turn from 0 to 15708 it shows 7854. The TurnEnd > TurnStart test above prevents a division
      // by zero.
      army.HeadingShown = army.Heading - std::llrint(double(move.TurnAngle) * double(move.TurnEnd - now) /
                                                     double(move.TurnEnd - move.TurnStart));
    } else {
      army.HeadingShown = army.Heading;
      move.Turning = 0;
    }

    const TArmyUnits& roster = state.ArmyUnitsTable[size_t(a)];
    double t = double(dt);
    double c = CostAt(ai, army, roster, tracker.WayPoints[size_t(move.WayPoint)]);
    // One pass per way point at most: the loop cannot outrun the path.
    for (int32_t guard = 0; guard <= tracker.LastWayPoint + 1 && Army_HasPath(state, a); ++guard) {
      const uint32_t point = tracker.WayPoints[size_t(move.WayPoint)];
      const double length = std::hypot(MapPoint_X(point) - double(army.Position[0]),
                                       MapPoint_Y(point) - double(army.Position[2])) *
                            10000.0;
      // Both length and step are in 1/10000 of a cell, so they can be compared directly.
      const double step = t * s / c / 10000.0;
      if (!(length < step)) break;
      if (move.WayPoint < tracker.LastWayPoint) {
        // The army is put exactly on the way point before Army_StartLeg, which takes the new
        // heading from this position.
        army.Position[0] = float(MapPoint_X(point));
        army.Position[2] = float(MapPoint_Y(point));
        Army_StartLeg(ai, a, true);
        // Time is spent in proportion: with t = 10000, length 3000 and step 5000, 6000 ticks are
        // used and 4000 go to the next leg. The old cost c still applies to this part and is
        // replaced afterwards.
        const double used = t * length / step;
        t -= used;
        move.Walked += int32_t(std::lrint(used * WalkUnitsPerCell * s / c / 1e8));
        c = CostAt(ai, army, roster, tracker.WayPoints[size_t(move.WayPoint)]);
        continue;
      }
      // On the last leg the time is cut so that the move below ends on the way point. Resetting
      // the path does not touch Heading, which that move still needs.
      t = t * length / step;
      if (a == 0) {
        Army_ResetPath(state, a);
      } else {
        Army_RequestReplan(state, a, army.TaskKind == TaskFollow ? 5 : 3);
        RollWaypoints(ai, a);
        StartFieldWait(ai, a);
      }
      break;
    }

    const double d = t * s / c / 1e8;
    MoveAlong(army.Position, double(army.Heading) / TicksPerRadian, d);
    move.Walked += int32_t(std::lrint(t * WalkUnitsPerCell * s / c / 1e8));
    if (ai.Services.Land_PointOnSurface) ai.Services.Land_PointOnSurface(army.Position);

    const uint32_t cell = Vec3_ToMapPoint(army.Position);
    if (cell != Army_MapPoint(army)) {
      army.CellX = int16_t(MapPoint_X(cell));
      army.CellY = int16_t(MapPoint_Y(cell));
      ++move.CellCounter;
      if (a != 0) {
        // A countdown of 15 reaches 0 on the fifteenth cell, so the request comes on the
        // sixteenth.
        if (army.ReplanCountdown == 0)
          Army_RequestReplan(state, a, 1);
        else
          --army.ReplanCountdown;
      }
      const TMapVertex* vertex = Map_VertexAt(campaign.Map, cell);
      if (vertex && vertex->PassabilityCopy != 0) {
        const int32_t covering = vertex->CoveringBuilding;
        army.BuildingChanged = covering != army.Building ? 1 : 0;
        army.EnteredBuilding = army.BuildingChanged;
        if (army.BuildingChanged) {
          const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, covering);
          // A building of category 31 is entered in the army as 0, as if it stood in the open.
          army.Building = scenario && scenario->Category == 31 ? 0 : covering;
          if (army.Building > 0 && size_t(army.Building) < state.BuildingRelationTable[size_t(a)].size())
            state.BuildingRelationTable[size_t(a)][size_t(army.Building)].LastVisit = state.GameClock;
        }
      }
      moved = true;
      CheckTaskArrival(ai, a);
      if (a == 0) RevealBuildings(ai);
    }
  }

  AI_Army_MeasureDistances(state, a);
  // A running wait ended this method at its start, so one found here began in this very call; an
  // army too close cancels it, though the path stays reset.
  if (state.NearestDistance < campaign.Rules.WaitMinArmyDist && army.WaitEnd > state.GameClock)
    Army_SetWait(ai, a, false, 0);
  if (moved) AvoidCrowd(ai, a);
  move.Moved = moved ? 1 : 0;
  return moved;
}

void Army_SetWait(TStrategicAI& ai, int32_t a, bool on, int32_t minutes) {
  TCampaignState& state = ai.State();
  if (!ArmyExists(state, a)) {
    Economy_ReportOnce("Army_SetWait", std::to_string(a), "ARMY OUT OF RANGE");
    return;
  }
  TGameArmy& army = state.ArmyTable[size_t(a)];
  if (on) {
    // A wait of 30 minutes ends 300,000 ticks from now. The path is dropped, so the army needs a
    // new one afterwards.
    army.WaitEnd = state.GameClock + int64_t(minutes) * 10000;
    army.Waiting = 1;
    Army_ResetPath(state, a);
  } else {
    army.Waiting = 0;
    army.WaitEnd = 0;
  }
}

void Army_SyncSpeed(TCampaignState& state, int32_t a) {
  if (a < 0 || size_t(a) >= state.ArmyTable.size()) return;
  TGameArmy& army = state.ArmyTable[size_t(a)];
  army.MapSpeed = float(double(army.Speed) / 10000.0);
}

void Army_UpdateCounts(TCampaignState& state, int32_t a) {
  if (a < 0 || size_t(a) >= state.ArmyTable.size() || size_t(a) >= state.ArmyUnitsTable.size()) {
    Economy_ReportOnce("Army_UpdateCounts", std::to_string(a), "ARMY OUT OF RANGE");
    return;
  }
  TGameArmy& army = state.ArmyTable[size_t(a)];
  const TArmyUnits& roster = state.ArmyUnitsTable[size_t(a)];
  int32_t units = 0, living = 0, fit = 0, recruits = 0, mercenaries = 0, elite = 0;
  int64_t strength = 0, health = 0, capacity = 0;
  for (int32_t p = 1; p <= 12; ++p) {
    const TUnit& unit = roster.Place(p);
    // TypeIndex 0 marks an empty place. Dead units count in UnitCount only, and a unit with health
    // 1 is living but not fit.
    if (unit.TypeIndex == 0) continue;
    ++units;
    if (unit.Health > 1) ++fit;
    if (unit.Health <= 0) continue;
    ++living;
    strength += unit.Strength;
    health += unit.Health;
    capacity += unit.CurrentStats.Hits;
    if (unit.HireClass == 0 || unit.HireClass == 5)
      ++recruits;
    else if (unit.HireClass == 1 || unit.HireClass == 2)
      ++mercenaries;
    else if (unit.HireClass == 3 || unit.HireClass == 4)
      ++elite;
  }
  army.UnitCount = uint8_t(units);
  army.LivingCount = uint8_t(living);
  army.HealthyCount = uint8_t(fit);
  army.Strength = Economy_ToInt32(strength);
  army.LivingRecruits = recruits;
  army.LivingMercenaries = mercenaries;
  army.LivingElite = elite;
  // Only living units enter the sums: 45 health of 60 gives 100 - 75 = 25. With nobody living the
  // share is 100.
  army.WoundPercent =
      uint8_t(capacity <= 0 ? 100 : std::clamp<int64_t>(100 - health * 100 / capacity, 0, 100));
  Army_SyncSpeed(state, a);
}
