#include "campaign/StrategicPlan.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "campaign/AIRandom.h"
#include "campaign/ArmyMovement.h"
#include "campaign/Contacts.h"
#include "campaign/EconomySupport.h"
#include "campaign/MapDistance.h"
#include "campaign/PathGrid.h"
#include "campaign/Relations.h"
#include "campaign/TargetScores.h"
#include "engine/Tv6_System/Parallelizer.h"

namespace {

constexpr int32_t NearGoalCells = 32;
constexpr int32_t HolyPenaltyRadius = 32;

bool PlannableArmy(const TCampaignState& state, int32_t a) {
  return a >= 0 && a <= state.ArmyCount && size_t(a) < state.ArmyTable.size() &&
         size_t(a) < state.Paths.ArmyTrackerTable.size() && size_t(a) < state.ArmyRelationTable.size() &&
         size_t(a) < state.BuildingRelationTable.size() && size_t(a) < state.ArmyMoveStates.size();
}

const TMainAIRules& AttitudeRules(const TCampaign& campaign, const TGameArmy& army) {
  return campaign.Rules.MainAIRules[std::min<size_t>(army.Attitude, campaign.Rules.MainAIRules.size() - 1)];
}

void AddTaskSource(TStrategicAI& ai, int32_t a) {
  TCampaign& campaign = ai.Campaign();
  TCampaignState& state = campaign.State;
  TGameArmy& army = state.ArmyTable[size_t(a)];
  TPF_Tracker& tracker = state.Paths.ArmyTrackerTable[size_t(a)];
  switch (army.TaskKind) {
    case TaskBuilding:
      if (const TMapBuilding* building = Economy_ScenarioBuilding(campaign, army.TaskTarget))
        tracker.AddSource(Building_MapPoint(*building), 1);
      break;
    case TaskFollow:
      if (army.TaskTarget >= 0 && army.TaskTarget <= state.ArmyCount &&
          size_t(army.TaskTarget) < state.ArmyRelationTable[size_t(a)].size()) {
        tracker.AddSource(Army_MapPoint(state.ArmyTable[size_t(army.TaskTarget)]), 1);
        state.ArmyRelationTable[size_t(a)][size_t(army.TaskTarget)].Goal = 1;
      }
      break;
    case TaskPoint: {
      const TMapState& map = campaign.Map;
      const int32_t p = army.TaskTarget;
      if (p >= 1 && p <= map.MapPointCount && size_t(p) < map.MapPoints.size()) {
        const TMapPoint& point = map.MapPoints[size_t(p)];
        const float position[3] = {point.X, point.Y, point.Z};
        tracker.AddSource(Vec3_ToMapPoint(position), 1);
      }
      break;
    }
    default:
      break;
  }
}

void AddTargetGoals(TStrategicAI& ai, int32_t a) {
  TCampaign& campaign = ai.Campaign();
  TCampaignState& state = campaign.State;
  TGameArmy& army = state.ArmyTable[size_t(a)];
  TPF_Tracker& tracker = state.Paths.ArmyTrackerTable[size_t(a)];
  if (!army.Hidden) {
    const int32_t sight = SightRanges[std::min<size_t>(army.Behaviour, 14)];
    for (int32_t d = 0; d <= state.ArmyCount && size_t(d) < state.NearDistances.size(); ++d) {
      const int32_t distance = state.NearDistances[size_t(d)];
      if (distance <= 0 || distance > sight) continue;
      const int32_t w = AI_Army_TargetToArmy(ai, a, d);
      if (w != 0 && ai.Services.Plan_TargetScored) ai.Services.Plan_TargetScored(a, d, w);
      TArmyRelation& cell = state.ArmyRelationTable[size_t(a)][size_t(d)];
      const uint32_t point = Army_MapPoint(state.ArmyTable[size_t(d)]);
      if (w < 1) {
        cell.Goal = 0;
        if (w < 0) tracker.AddPenalty(point, -w, 4);
      } else if (Army_InPatrolArea(campaign, a, point)) {
        cell.Goal = 1;
        AI_Army_AddGoal(ai, point, w, GoalArmy, a);
      }
    }
  }
  const TMapState& map = campaign.Map;
  for (int32_t b = 1; b <= state.BuildingCount; ++b) {
    const TMapBuilding* building = Economy_ScenarioBuilding(campaign, b);
    if (!building || size_t(b) >= map.BuildingTexts.size() || map.BuildingTexts[size_t(b)].Name.empty())
      continue;
    const uint32_t entrance = Building_MapPoint(*building);
    if (!Army_InPatrolArea(campaign, a, entrance)) continue;
    const int32_t w = AI_Army_TargetToBuilding(ai, a, b);
    if (w != 0 && ai.Services.Plan_TargetScored) ai.Services.Plan_TargetScored(a, -b, w);
    if (w > 0)
      AI_Army_AddGoal(ai, entrance, w, GoalBuilding, a);
    else if (w < 0)
      tracker.AddPenalty(entrance, -w, 4);
    // Night creatures keep away from holy ground.
    if (army.Behaviour >= 12 && army.Behaviour <= 14 && building->BuildingType >= 3 &&
        building->BuildingType <= 5)
      tracker.AddPenalty(entrance, HolyPenaltyRadius, 2);
  }
  // Kept as (100 - the file's priority) x 10 already: a higher priority is a nearer start.
  const int32_t weight = AttitudeRules(campaign, army).RandomTargetPriority;
  const uint32_t own = Army_MapPoint(army);
  for (int32_t i = 0; i < std::min<int32_t>(army.RandomWayPointMode, 4); ++i) {
    TRandomWayPoint& way = army.RandomWayPoints[i];
    if (way.X == 0) continue;
    const uint32_t point = MapPoint_Pack(way.X, way.Y);
    if (PathMap_GetCell(state, point) != 0 && point != own)
      AI_Army_AddGoal(ai, point, weight, GoalPlain, a);
    else
      way = TRandomWayPoint{0, 0};
  }
}

void AddCrowdPenalties(TStrategicAI& ai, int32_t a) {
  TCampaign& campaign = ai.Campaign();
  TCampaignState& state = campaign.State;
  const TGameArmy& army = state.ArmyTable[size_t(a)];
  if (!campaign.Context.CrowdAvoidance ||
      Map_Distance(Army_MapPoint(army), Army_MapPoint(state.ArmyTable[0])) > HeroAvoidRange)
    return;
  TPF_Tracker& tracker = state.Paths.ArmyTrackerTable[size_t(a)];
  for (int32_t g = 0; g <= state.ArmyCount && size_t(g) < state.NearDistances.size(); ++g) {
    const int32_t distance = state.NearDistances[size_t(g)];
    const TGameArmy& other = state.ArmyTable[size_t(g)];
    if (distance <= 1 || distance > AvoidRangeNear || state.ArmyRelationTable[size_t(a)][size_t(g)].Goal ||
        other.Building != 0)
      continue;
    const uint32_t point = Army_MapPoint(other);
    tracker.AddPenalty(point, 4, 1);
    if (Army_HasPath(state, g) && (a != 0 || distance <= AvoidRangeNear)) {
      const double heading = double(other.Heading) / 10000.0;
      const int32_t x = MapPoint_X(point) + int32_t(std::lrint(2 * std::sin(heading)));
      const int32_t y = MapPoint_Y(point) + int32_t(std::lrint(2 * std::cos(heading)));
      tracker.AddPenalty(MapPoint_Pack(x, y), 4, 1);
    }
  }
}

}  // namespace

void AI_Army_AddGoal(TStrategicAI& ai, uint32_t point, int32_t w, uint8_t kind, int32_t a) {
  TCampaignState& state = ai.State();
  if (!PlannableArmy(state, a)) return;
  const int32_t d = Map_Distance(point, Army_MapPoint(state.ArmyTable[size_t(a)]));
  if (d < NearGoalCells && kind == GoalBuilding) {
    const double f = std::nearbyint((1.0 + (32.0 - d) * 4.0 / 32.0) * 10000.0) / 10000.0;
    w = int32_t(std::lrint(w / f));
  } else if (d < NearGoalCells && kind == GoalArmy) {
    const double f = 1.0 + (64.0 - 2.0 * d) / 32.0;
    w = int32_t(std::lrint(w / f));
  }
  state.Paths.ArmyTrackerTable[size_t(a)].AddSource(point, w);
}

namespace {

// What the goals of one plan left for its wave.
struct TPlanWave {
  int32_t Army = 0;
  uint32_t Own = 0;
  bool HeroTarget = false;
  bool Reached = false;
};

// A goal in another region of the grid than the army's is never reached: its part of the wave
// would only fill that region. Without it the army's region is spread in the same order, so the
// plan comes out the same.
void KeepGoalsInArmyRegion(TCampaignState& state, TPF_Tracker& tracker, uint32_t own) {
  const int32_t region = PathMap_Region(state, own);
  if (region == 0) return;  // a blocked cell: no wave runs
  int32_t kept = 0;
  for (int32_t i = 0; i < tracker.SourceCount; ++i) {
    const TPF_Source& source = tracker.Sources[i];
    if (PathMap_Region(state, MapPoint_Pack(source.X + tracker.Origin, source.Y + tracker.Origin)) == region)
      tracker.Sources[kept++] = source;
  }
  tracker.SourceCount = kept;
}

// Steps 1 to 7 of a plan: the distances, the sources and every penalty. False when the hero's army
// already stands on its destination (nothing else happens then).
bool PlanGoals(TStrategicAI& ai, int32_t a, TPlanWave& wave, bool penaltiesReset = false) {
  TCampaign& campaign = ai.Campaign();
  TCampaignState& state = campaign.State;
  TGameArmy& army = state.ArmyTable[size_t(a)];
  if (ai.Services.Plan_Started) ai.Services.Plan_Started(a);
  wave = TPlanWave{a, Army_MapPoint(army), false, false};
  TGameContext& context = campaign.Context;
  if (a == 0 && wave.Own == context.PlayerDestination) return false;
  AI_Army_MeasureDistances(state, a);
  TPF_Tracker& tracker = state.Paths.ArmyTrackerTable[size_t(a)];
  tracker.ClearSources();
  if (!penaltiesReset) tracker.ResetPenalty();
  const TMapVertex* destination = Map_VertexAt(campaign.Map, context.PlayerDestination);
  wave.HeroTarget = a == 0 && context.PlayerTargetArmy > 0 && destination;
  if (a == 0) {
    if (wave.HeroTarget) {
      // The target army stands on the cell: make it enterable for this plan.
      PathMap_SetCell(state, context.PlayerDestination,
                      destination->MoveCost != 0 ? destination->MoveCost : 1);
      if (context.PlayerTargetArmy <= state.ArmyCount &&
          size_t(context.PlayerTargetArmy) < state.ArmyRelationTable[0].size())
        state.ArmyRelationTable[0][size_t(context.PlayerTargetArmy)].Goal = 1;
    }
    tracker.AddSource(context.PlayerDestination, 0);
  } else {
    AddTaskSource(ai, a);
    if (army.TaskKind == TaskNone || army.FreeTargeting) AddTargetGoals(ai, a);
  }
  AddCrowdPenalties(ai, a);
  if (a != 0) KeepGoalsInArmyRegion(state, tracker, wave.Own);
  return true;
}

// Step 8's wave and path walk: touches only the army's tracker and the grids it is bound to.
void PlanWave(const TCampaignState& state, TPF_Tracker& tracker, TPlanWave& wave) {
  // No wave can enter a blocked cell, so an army standing on one is never reached: spare the
  // spread that would fill the whole grid to learn it.
  wave.Reached = PathMap_GetCell(state, wave.Own) != 0 && tracker.FindPath(wave.Own, true);
}

// The rest of steps 8 and 9.
bool PlanFinish(TStrategicAI& ai, const TPlanWave& wave) {
  TCampaign& campaign = ai.Campaign();
  TCampaignState& state = campaign.State;
  const int32_t a = wave.Army;
  bool planned = false;
  if (!wave.Reached) {
    Army_ResetPath(state, a);
  } else {
    planned = state.Paths.ArmyTrackerTable[size_t(a)].LastWayPoint >= 1;
    if (planned) Army_StartLeg(ai, a, false);
  }
  if (wave.HeroTarget)
    if (const TMapVertex* destination = Map_VertexAt(campaign.Map, campaign.Context.PlayerDestination))
      PathMap_SetCell(state, campaign.Context.PlayerDestination, destination->PassabilityCopy);
  return planned;
}

void BindTracker(TPF_Tracker& tracker, const TPF_Map& map) {
  tracker.EffectiveCost = map.EffectiveCost;
  tracker.PenaltiesOnly = false;
  tracker.Distance = map.Distance;
  tracker.Fronts = map.Fronts;
}

// A plan whose crowd penalties look at other armies' paths and headings must wait for the plans
// before it; only armies near the hero's have them.
bool PlanReadsOtherPaths(const TCampaign& campaign, int32_t a) {
  const TCampaignState& state = campaign.State;
  return campaign.Context.CrowdAvoidance && Map_Distance(Army_MapPoint(state.ArmyTable[size_t(a)]),
                                                         Army_MapPoint(state.ArmyTable[0])) <= HeroAvoidRange;
}

struct TWaveBatch {
  const TCampaignState* State = nullptr;
  TPlanWaveSlots* Slots = nullptr;
  std::vector<TPlanWave> Waves;
  std::atomic<size_t> Next{0};
};

// Each worker takes the next wave not yet taken, so that one long wave does not hold the others
// up, and spreads it on its own distance grid and work area.
void RunBatchWaves(int32_t index, void* data) {
  TWaveBatch& batch = *static_cast<TWaveBatch*>(data);
  const TPF_Map& set = batch.Slots->WorkerMap(index);
  TCampaignState& state = const_cast<TCampaignState&>(*batch.State);
  for (size_t w = batch.Next++; w < batch.Waves.size(); w = batch.Next++) {
    TPlanWave& wave = batch.Waves[w];
    TPF_Tracker& tracker = state.Paths.ArmyTrackerTable[size_t(wave.Army)];
    tracker.Distance = set.Distance;
    tracker.Fronts = set.Fronts;
    PlanWave(state, tracker, wave);
    // The penalties are reset here, off the planning thread, for the plan that takes the grid next.
    tracker.ResetPenalty();
    batch.Slots->PenaltiesReset[w] = 1;
  }
}

// Plans the queued armies in order; the waves of consecutive plans run side by side on the
// workers, each plan's penalties on a grid of its own, and every plan is finished in queue order
// before a plan that could see it gathers its goals.
void PlanQueueSideBySide(TStrategicAI& ai, const std::vector<int32_t>& armies) {
  TCampaign& campaign = ai.Campaign();
  TCampaignState& state = campaign.State;
  TParallelizer& workers = *ai.Services.Workers;
  AI_FitWaveSlots(ai);
  TPlanWaveSlots& slots = ai.WaveSlots;
  TWaveBatch batch;
  batch.State = &state;
  batch.Slots = &slots;
  auto flush = [&] {
    if (batch.Waves.empty()) return;
    batch.Next = 0;
    // The pool cuts a range by its length over its workers, giving the last one the remainder:
    // over 0..count each worker is called once (the last one twice, in turn).
    workers.Run(&RunBatchWaves, 0, workers.WorkerCount(), &batch, true);
    for (const TPlanWave& wave : batch.Waves) {
      BindTracker(state.Paths.ArmyTrackerTable[size_t(wave.Army)], state.Paths.PathFinderMap);
      PlanFinish(ai, wave);
    }
    batch.Waves.clear();
  };
  for (const int32_t a : armies) {
    if (!PlannableArmy(state, a)) {
      AI_Army_PlanPath(ai, a);  // reports it
      continue;
    }
    // The hero's plan changes the shared path grid while it runs.
    if (a == 0 || (!batch.Waves.empty() && PlanReadsOtherPaths(campaign, a))) flush();
    if (a == 0) {
      AI_Army_PlanPath(ai, a);
      continue;
    }
    TPF_Tracker& tracker = state.Paths.ArmyTrackerTable[size_t(a)];
    const size_t slot = batch.Waves.size();
    tracker.UsePenaltyGrid(slots.Penalties[slot], slots.PenaltiesReset[slot] != 0);
    TPlanWave wave;
    const bool planned = PlanGoals(ai, a, wave, slots.PenaltiesReset[slot] != 0);
    slots.PenaltiesReset[slot] = 0;
    if (!planned) {
      BindTracker(tracker, state.Paths.PathFinderMap);
      continue;
    }
    batch.Waves.push_back(wave);
    if (batch.Waves.size() == slots.Penalties.size()) flush();
  }
  flush();
}

}  // namespace

bool TPlanWaveSlots::Fit(TPF_Grid* grid, int32_t workers) {
  if (grid == Grid && grid && grid->Width == Width && grid->Height == Height &&
      int32_t(WorkerMaps.size()) == workers)
    return false;
  Clear();
  if (!grid || workers < 1) return false;
  Grid = grid;
  Width = grid->Width;
  Height = grid->Height;
  for (int32_t i = 0; i < workers; ++i) WorkerMaps.push_back(PF_CreateMap(grid));
  const int32_t plans = std::max(workers * PlansPerWorker, MinBatchPlans);
  for (int32_t i = 0; i < plans; ++i) {
    Penalties.push_back(PF_CreateGrid(grid->Width, grid->Height));
    std::fill(Penalties.back()->Cells.begin(), Penalties.back()->Cells.end(), uint16_t(1));
  }
  PenaltiesReset.assign(Penalties.size(), 1);
  return true;
}

void TPlanWaveSlots::Clear() {
  for (TPF_Map& map : WorkerMaps) PF_FreeMap(map);
  for (TPF_Grid*& penalties : Penalties) PF_FreeGrid(penalties);
  WorkerMaps.clear();
  Penalties.clear();
  PenaltiesReset.clear();
  Grid = nullptr;
  Width = Height = 0;
}

void AI_FitWaveSlots(TStrategicAI& ai) {
  TCampaignState& state = ai.State();
  TParallelizer* workers = ai.Services.Workers;
  if (!workers || workers->WorkerCount() < 2 || !state.Paths.PathGrid) return;
  TPlanWaveSlots& slots = ai.WaveSlots;
  if (!slots.Fit(state.Paths.PathGrid.get(), workers->WorkerCount()) &&
      workers->RunningThreads() >= workers->WorkerCount())
    return;
  // The pool starts its threads on its first run, and a work area's first long wave ran at half
  // speed: both took longer than a step's waves. Each worker spreads one wave over the whole map
  // on its own work area now, while the scenario loads.
  workers->Run(
      [](int32_t index, void* data) {
        TPF_Tracker tracker;
        tracker.Init(static_cast<TPlanWaveSlots*>(data)->WorkerMap(index), 0, false);
        tracker.ResetPenalty();
        tracker.Spread(MapPoint_Pack(tracker.Width / 2, tracker.Height / 2), false);
        tracker.ResetPenalty();
      },
      0, workers->WorkerCount(), &slots, true);
}

bool AI_Army_PlanPath(TStrategicAI& ai, int32_t a) {
  TCampaignState& state = ai.State();
  if (!PlannableArmy(state, a)) {
    Economy_ReportOnce("AI_Army_PlanPath", std::to_string(a), "ARMY OUT OF RANGE");
    return false;
  }
  TPlanWave wave;
  if (!PlanGoals(ai, a, wave)) return false;
  PlanWave(state, state.Paths.ArmyTrackerTable[size_t(a)], wave);
  return PlanFinish(ai, wave);
}

namespace {

// The forecasts the target goals of these plans will ask for, fought ahead side by side: a
// forecast reads rosters, buildings and relation values, which no plan changes, and each plan
// takes its own in turn. Only the relation cells' flags choose them, never a score.
void ForecastAhead(TStrategicAI& ai, const std::vector<int32_t>& armies) {
  ai.ForecastsAhead.clear();
  const auto ask = [&ai](int32_t a, int32_t target) {
    TForecastJob& job = ai.ForecastsAhead.emplace_back();
    job.Army = a;
    job.Target = target;
  };
  if (!ai.Services.Battle_ForecastBatch) return;
  TCampaign& campaign = ai.Campaign();
  TCampaignState& state = campaign.State;
  const TMapState& map = campaign.Map;
  for (const int32_t a : armies) {
    if (a == 0 || !PlannableArmy(state, a)) continue;
    const TGameArmy& army = state.ArmyTable[size_t(a)];
    if (army.TaskKind != TaskNone && !army.FreeTargeting) continue;
    if (!army.Hidden) {
      AI_Army_MeasureDistances(state, a);
      const int32_t sight = SightRanges[std::min<size_t>(army.Behaviour, 14)];
      for (int32_t d = 0; d <= state.ArmyCount && size_t(d) < state.NearDistances.size(); ++d) {
        const int32_t distance = state.NearDistances[size_t(d)];
        if (distance > 0 && distance <= sight && AI_ArmyForecastDue(state, a, d)) ask(a, d);
      }
    }
    for (int32_t b = 1; b <= state.BuildingCount; ++b) {
      const TMapBuilding* building = Economy_ScenarioBuilding(campaign, b);
      if (building && size_t(b) < map.BuildingTexts.size() && !map.BuildingTexts[size_t(b)].Name.empty() &&
          Army_InPatrolArea(campaign, a, Building_MapPoint(*building)) &&
          AI_BuildingForecastDue(campaign, a, b))
        ask(a, -b);
    }
  }
  if (!ai.ForecastsAhead.empty()) ai.Services.Battle_ForecastBatch(ai.ForecastsAhead);
}

}  // namespace

bool AI_ReplanArmies(TStrategicAI& ai) {
  TCampaignState& state = ai.State();
  for (std::vector<int32_t>& queue : state.ReplanQueues) queue.assign(1, 0);
  const int32_t budget = (state.ArmyCount + 1) / ReplanSteps + 1;
  int32_t taken = 0;
  bool hero = false;
  const int32_t last = std::min<int32_t>(
      state.ArmyCount, int32_t(std::min(state.ReplanLevels.size(), state.ArmyTable.size())) - 1);
  for (int32_t level = 5; level >= 1; --level) {
    for (int32_t a = 0; a <= last; ++a) {
      int32_t& pending = state.ReplanLevels[size_t(a)];
      if (pending != level || state.ArmyTable[size_t(a)].WaitEnd > state.GameClock) continue;
      if (level == 5 || taken < budget) {
        std::vector<int32_t>& queue = state.ReplanQueues[size_t(taken % 2)];
        queue.push_back(a);
        ++queue[0];
        pending = 0;
        --state.PendingReplans;
        ++taken;
        if (a == 0) hero = true;
      } else {
        ++pending;
      }
    }
  }
  state.PendingReplans = std::max(state.PendingReplans, 0);
  const bool sideBySide = ai.Services.Workers && ai.Services.Workers->WorkerCount() >= 2 &&
                          state.Paths.PathGrid && state.Paths.PathFinderMap.Cost;
  std::vector<int32_t> armies;
  for (const std::vector<int32_t>& queue : state.ReplanQueues)
    armies.insert(armies.end(), queue.begin() + 1, queue.end());
  ForecastAhead(ai, armies);
  if (sideBySide) {
    PlanQueueSideBySide(ai, armies);
  } else {
    for (const int32_t a : armies) AI_Army_PlanPath(ai, a);
  }
  ai.ForecastsAhead.clear();
  return hero;
}

void Relation_MarkChanged(TCampaignState& state, int32_t target) {
  const int32_t rows = std::min<int32_t>(state.ArmyCount, int32_t(state.ArmyRelationTable.size()) - 1);
  if (target > state.ArmyCount) {
    const int32_t b = target - state.ArmyCount;
    for (int32_t a = 0; a <= rows && size_t(a) < state.BuildingRelationTable.size(); ++a)
      if (size_t(b) < state.BuildingRelationTable[size_t(a)].size())
        state.BuildingRelationTable[size_t(a)][size_t(b)].Recompute = 1;
    return;
  }
  if (target < 0 || target > rows) {
    Economy_ReportOnce("Relation_MarkChanged", std::to_string(target), "TARGET OUT OF RANGE");
    return;
  }
  for (int32_t j = 0; j <= rows; ++j) {
    if (size_t(j) < state.ArmyRelationTable[size_t(target)].size())
      state.ArmyRelationTable[size_t(target)][size_t(j)].Recompute = 1;
    if (size_t(target) < state.ArmyRelationTable[size_t(j)].size())
      state.ArmyRelationTable[size_t(j)][size_t(target)].Recompute = 1;
  }
  if (size_t(target) < state.BuildingRelationTable.size())
    for (TBuildingRelation& cell : state.BuildingRelationTable[size_t(target)]) cell.Recompute = 1;
}

void AI_Army_RollWaypoints(TStrategicAI& ai, int32_t a) {
  TCampaign& campaign = ai.Campaign();
  TCampaignState& state = campaign.State;
  if (a < 0 || size_t(a) >= state.ArmyTable.size()) {
    Economy_ReportOnce("AI_Army_RollWaypoints", std::to_string(a), "ARMY OUT OF RANGE");
    return;
  }
  TGameArmy& army = state.ArmyTable[size_t(a)];
  const int32_t zones = Army_PatrolCount(army);
  const int32_t side = campaign.Map.MapSide();
  for (TRandomWayPoint& way : army.RandomWayPoints) {
    if (zones == 0) {
      const int32_t x = 32 + AI_RandomInt(std::max(side - 64, 0));
      const int32_t y = 32 + AI_RandomInt(std::max(side - 64, 0));
      way = TRandomWayPoint{int16_t(x), int16_t(y)};
      continue;
    }
    const TArmyPatrolPoint& zone = army.PatrolPoints[AI_RandomInt(zones)];
    const int32_t reach = zone.Kind == 0 && zone.Radius >= 5 ? zone.Radius / 4 : zone.Radius;
    if (reach == 0) continue;
    // A zone without an allowed cell would draw for ever: after the bound the point stays.
    for (int32_t tries = 0; tries < Strategic_MaxDrawTries; ++tries) {
      const int32_t x = zone.CellX - reach + AI_RandomInt(2 * reach);
      const int32_t y = zone.CellY - reach + AI_RandomInt(2 * reach);
      if (x >= 1 && y >= 1 && Army_InPatrolArea(campaign, a, MapPoint_Pack(x, y))) {
        way = TRandomWayPoint{int16_t(x), int16_t(y)};
        break;
      }
    }
  }
}
