/*
 * Plans army paths in two layers: ReplanArmies picks which armies get a turn and in what order,
 * and PlanPath plans one of them. A plan gathers goals and penalties in the army's tracker,
 * spreads a wave from them and, if that reaches the army, builds the path and starts its first
 * leg. Plans share the campaign state, including relation flags, measured distances and path
 * cells, so their order can affect the result. TPlanCounts only observes and never steers a plan.
 */
#pragma once
// The strategic planner written out step by step with nothing left out and nothing saved: every
// goal of every region goes into the wave, every plan runs alone on the army's own tracker, one
// after another in queue order. The game's planner, with its region filter, its skipped waves and
// its waves side by side on workers, must plan exactly as this one does.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "campaign/ArmyMovement.h"
#include "campaign/Contacts.h"
#include "campaign/EconomySupport.h"
#include "campaign/MapDistance.h"
#include "campaign/PathGrid.h"
#include "campaign/Relations.h"
#include "campaign/StrategicPlan.h"
#include "campaign/TargetScores.h"

namespace reference_planner {

// What the plans met that the game's shortcuts are about: goals outside the army's region (the
// region filter drops them) and crowd penalties.
struct TPlanCounts {
  int64_t Plans = 0;
  int64_t Goals = 0;
  int64_t GoalsInOtherRegions = 0;
  int64_t CrowdPenalties = 0;
};

// Divides the weight of a near goal by a factor that grows as the distance shrinks and is 1 at
// distance 32, so there is no jump at the border. At distance 16 a building's weight 60 is divided
// by 1 + 16 x 4 / 32 = 3 to give 20, an army's by 1 + 32 / 32 = 2 to give 30. Other goal kinds
// keep their weight.
inline void AddGoal(TCampaignState& state, TPF_Tracker& tracker, int32_t a, uint32_t point, int32_t w,
                    uint8_t kind) {
  const int32_t d = Map_Distance(point, Army_MapPoint(state.ArmyTable[size_t(a)]));
  if (kind == GoalBuilding && d < 32) {
    const double f = std::nearbyint((1.0 + (32.0 - d) * 4.0 / 32.0) * 10000.0) / 10000.0;
    w = int32_t(std::nearbyint(w / f));
  } else if (kind == GoalArmy && d < 32) {
    w = int32_t(std::nearbyint(w / (1.0 + (64.0 - 2.0 * d) / 32.0)));
  }
  tracker.AddSource(point, w);
}

// Returns true only when the path has at least one waypoint and its leg was started. The numbered
// steps depend on their order: distances come before the loops that read them, goal flags before
// the crowd penalties that skip flagged armies.
inline bool PlanPath(TStrategicAI& ai, int32_t a, TPlanCounts& counts) {
  TCampaign& campaign = ai.Campaign();
  TCampaignState& state = campaign.State;
  TGameContext& context = campaign.Context;
  TGameArmy& army = state.ArmyTable[size_t(a)];
  TPF_Tracker& tracker = state.Paths.ArmyTrackerTable[size_t(a)];
  const uint32_t own = Army_MapPoint(army);
  ++counts.Plans;
  // 1.
  if (a == 0 && own == context.PlayerDestination) return false;
  // 2, 3.
  AI_Army_MeasureDistances(state, a);
  // The tracker belongs to the army and outlives the plan, so goals and penalties of its previous
  // plan must go first.
  tracker.ClearSources();
  tracker.ResetPenalty();
  const TMapVertex* destination = Map_VertexAt(campaign.Map, context.PlayerDestination);
  // The null test is part of heroTarget, so the later uses of destination run only when the vertex
  // exists.
  const bool heroTarget = a == 0 && context.PlayerTargetArmy > 0 && destination;
  if (a == 0) {
    // 4.
    if (heroTarget) {
      // The target's cell may be closed (cost 0), so it is opened for this plan with its base cost
      // or at least 1. Step 9 puts the cost back; an early return added in between would leave the
      // cell open.
      PathMap_SetCell(state, context.PlayerDestination,
                      destination->MoveCost != 0 ? destination->MoveCost : 1);
      // Step 7 skips armies with this flag, so the army being chased gets no crowd penalty.
      state.ArmyRelationTable[0][size_t(context.PlayerTargetArmy)].Goal = 1;
    }
    tracker.AddSource(context.PlayerDestination, 0);
  } else {
    // 5.
    switch (army.TaskKind) {
      case TaskBuilding:
        if (const TMapBuilding* building = Economy_ScenarioBuilding(campaign, army.TaskTarget))
          tracker.AddSource(Building_MapPoint(*building), 1);
        break;
      case TaskFollow:
        tracker.AddSource(Army_MapPoint(state.ArmyTable[size_t(army.TaskTarget)]), 1);
        state.ArmyRelationTable[size_t(a)][size_t(army.TaskTarget)].Goal = 1;
        break;
      case TaskPoint: {
        const TMapPoint& point = campaign.Map.MapPoints[size_t(army.TaskTarget)];
        const float position[3] = {point.X, point.Y, point.Z};
        tracker.AddSource(Vec3_ToMapPoint(position), 1);
        break;
      }
      default:
        break;
    }
    // 6.
    if (army.TaskKind == TaskNone || army.FreeTargeting) {
      if (!army.Hidden)
        for (int32_t d = 0; d <= state.ArmyCount; ++d) {
          const int32_t distance = state.NearDistances[size_t(d)];
          if (distance <= 0 || distance > SightRanges[std::min<int32_t>(army.Behaviour, 14)]) continue;
          const int32_t w = AI_Army_TargetToArmy(ai, a, d);
          const uint32_t point = Army_MapPoint(state.ArmyTable[size_t(d)]);
          // The sign of the weight decides: negative makes a penalty of the same size, so -8 adds
          // 8; zero adds nothing; positive makes a goal, if the point lies in the patrol area.
          if (w < 1) {
            state.ArmyRelationTable[size_t(a)][size_t(d)].Goal = 0;
            if (w < 0) tracker.AddPenalty(point, -w, 4);
          } else if (Army_InPatrolArea(campaign, a, point)) {
            state.ArmyRelationTable[size_t(a)][size_t(d)].Goal = 1;
            AddGoal(state, tracker, a, point, w, GoalArmy);
          }
        }
      for (int32_t b = 1; b <= state.BuildingCount; ++b) {
        const TMapBuilding& building = *Economy_ScenarioBuilding(campaign, b);
        const uint32_t entrance = Building_MapPoint(building);
        if (campaign.Map.BuildingTexts[size_t(b)].Name.empty() || !Army_InPatrolArea(campaign, a, entrance))
          continue;
        const int32_t w = AI_Army_TargetToBuilding(ai, a, b);
        if (w > 0)
          AddGoal(state, tracker, a, entrance, w, GoalBuilding);
        else if (w < 0)
          tracker.AddPenalty(entrance, -w, 4);
        // This penalty comes on top of whatever the weight above added, so such a building can be
        // goal and penalty at once.
        if (army.Behaviour >= 12 && army.Behaviour <= 14 && building.BuildingType >= 3 &&
            building.BuildingType <= 5)
          tracker.AddPenalty(entrance, 32, 2);
      }
      const TMainAIRules& rules = campaign.Rules.MainAIRules[std::min<size_t>(army.Attitude, 4)];
      for (int32_t i = 0; i < std::min<int32_t>(army.RandomWayPointMode, 4); ++i) {
        TRandomWayPoint& way = army.RandomWayPoints[i];
        // X = 0 marks an empty slot. A waypoint that the army has reached or whose cell is closed
        // is erased below in the army itself, so later plans no longer see it.
        if (way.X == 0) continue;
        const uint32_t point = MapPoint_Pack(way.X, way.Y);
        if (PathMap_GetCell(state, point) != 0 && point != own)
          AddGoal(state, tracker, a, point, rules.RandomTargetPriority, GoalPlain);
        else
          way = TRandomWayPoint{0, 0};
      }
    }
  }
  // 7.
  if (context.CrowdAvoidance && Map_Distance(own, Army_MapPoint(state.ArmyTable[0])) <= HeroAvoidRange)
    for (int32_t g = 0; g <= state.ArmyCount; ++g) {
      const int32_t distance = state.NearDistances[size_t(g)];
      const TGameArmy& other = state.ArmyTable[size_t(g)];
      if (distance <= 1 || distance > AvoidRangeNear || state.ArmyRelationTable[size_t(a)][size_t(g)].Goal ||
          other.Building != 0)
        continue;
      const uint32_t point = Army_MapPoint(other);
      tracker.AddPenalty(point, 4, 1);
      ++counts.CrowdPenalties;
      if (Army_HasPath(state, g) && (a != 0 || distance <= 5)) {
        // Heading is in ten-thousandths of a radian, and the second penalty lies two cells ahead
        // of the moving army. Heading 15708 is about a quarter turn: x + 2, y + 0.
        const double heading = double(other.Heading) / 10000.0;
        tracker.AddPenalty(MapPoint_Pack(MapPoint_X(point) + int32_t(std::nearbyint(2 * std::sin(heading))),
                                         MapPoint_Y(point) + int32_t(std::nearbyint(2 * std::cos(heading)))),
                           4, 1);
      }
    }
  counts.Goals += tracker.SourceCount;
  const int32_t region = PathMap_Region(state, own);
  for (int32_t i = 0; i < tracker.SourceCount; ++i) {
    const TPF_Source& source = tracker.Sources[i];
    // Sources are stored relative to the tracker's origin, which must be added back before asking
    // for a map region.
    if (PathMap_Region(state, MapPoint_Pack(source.X + tracker.Origin, source.Y + tracker.Origin)) != region)
      ++counts.GoalsInOtherRegions;
  }
  // 8.
  bool planned = false;
  // When the wave fails, the old path is dropped and the waypoint cleared, so the army does not go
  // on along a stale route.
  if (!tracker.Spread(own, true)) {
    tracker.Reset(own);
    state.ArmyMoveStates[size_t(a)].WayPoint = 0;
  } else {
    tracker.BuildPath(own, true);
    planned = tracker.LastWayPoint >= 1;
    if (planned) Army_StartLeg(ai, a, false);
  }
  // 9.
  if (heroTarget) PathMap_SetCell(state, context.PlayerDestination, destination->PassabilityCopy);
  return planned;
}

// Takes armies by falling urgency and returns whether the hero was among them, not whether he got
// a path. In each queue entry 0 holds the number of armies that follow.
inline bool ReplanArmies(TStrategicAI& ai, TPlanCounts& counts) {
  TCampaignState& state = ai.State();
  std::vector<int32_t> queues[2] = {{0}, {0}};
  // With 40 armies besides the hero this is 41 / 15 + 1 = 3. Level 5 ignores the budget but still
  // uses it up.
  const int32_t budget = (state.ArmyCount + 1) / 15 + 1;
  int32_t taken = 0;
  bool hero = false;
  for (int32_t level = 5; level >= 1; --level)
    for (int32_t a = 0; a <= state.ArmyCount; ++a) {
      int32_t& pending = state.ReplanLevels[size_t(a)];
      if (pending != level || state.ArmyTable[size_t(a)].WaitEnd > state.GameClock) continue;
      if (level == 5 || taken < budget) {
        // Turns alternate between the queues, and the first is planned to its end before the
        // second: armies taken as 3, 7, 9 are planned as 3, 9, 7.
        queues[taken % 2].push_back(a);
        ++queues[taken % 2][0];
        pending = 0;
        --state.PendingReplans;
        ++taken;
        hero = hero || a == 0;
      } else {
        // An army passed over rises one level, so level 1 reaches 5 after four such calls and is
        // then taken. Because levels run downwards, the raised army is not met again in this call.
        ++pending;
      }
    }
  state.ReplanQueues = {queues[0], queues[1]};
  for (const std::vector<int32_t>& queue : queues)
    for (size_t i = 1; i < queue.size(); ++i) PlanPath(ai, queue[i], counts);
  return hero;
}

}  // namespace reference_planner
