// One planning pass of the strategic AI over a large scenario built in code: a 1024 map with
// scattered obstacles, 60 computer armies of three factions (two at war) roaming wide zones, and
// 40 named buildings. Every army asks for an urgent re-plan; "cold" passes also mark every cached
// score stale, so each hostile army in sight is forecast again (by a stub, since the battle rules
// are another library), "warm" passes read the cached scores.
#include <benchmark/benchmark.h>

#include <memory>

#include "campaign/AIRandom.h"
#include "campaign/MapDistance.h"
#include "campaign/PathGrid.h"
#include "campaign/Relations.h"
#include "campaign/ScenarioStart.h"
#include "campaign/StrategicPlan.h"
#include "engine/Tv6_System/Random.h"

namespace {

// Times AI_ReplanArmies over one world that the cold and warm benchmarks share. TStrategicWorld
// fills the rule tables and the map by plain arithmetic and a fixed random seed, puts a counting
// stub in place of the battle forecast, and then starts the scenario. PlanningPass first plans the
// armies once untimed, which counts the wavefront cells and lets the scores be worked out. Its
// loop then queues the requests with the clock paused and times only the re-plan and the summing
// of the queues. The world is not rebuilt between runs, so a run starts from the state the last
// one left.
constexpr int32_t MapSide = 1024;
constexpr int32_t Armies = 60;
constexpr int32_t Buildings = 40;

// Serves as the AI's randomize source during the scenario start: a request for a fresh seed gets
// this constant, so the start draws the same numbers on every run.
void FixedRandomize() { RandomSeed = 20261213; }

// Member order matters. Campaign is built from State, Context, AI, Map and Hooks, Units from
// Campaign and Rules, and Strategic from Units and Hooks, so each must stay below what it uses.
// The forecast hook captures this, so a world must not be copied or moved.
struct TStrategicWorld {
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  std::unique_ptr<TMapState> Map = std::make_unique<TMapState>();
  TCampaignState State;
  TGameContext Context;
  TMainAIOptions AI;
  TCampaignHooks Hooks;
  TCampaign Campaign{State, Context, AI, *Map, Hooks};
  TUnitContext Units{Campaign, *Rules};
  TStrategicAI Strategic{Units, Hooks, {}, {}, {}};
  int64_t Forecasts = 0;

  TStrategicWorld() {
    for (int32_t t = 1; t <= 8; ++t) {
      TUnit& type = Rules->UnitTypeTable[t];
      type.TypeIndex = type.BaseType = t;
      type.Level = 1;
      type.StrengthMultipler = 100;
      type.WoundCapacity = 4;
      type.BaseStats.Hits = int16_t(10 + t);
      type.BaseStats.Initiative = 5;
      type.BaseStats.AttackBlow = int16_t(3 + t);
    }
    Rules->UnitCount = 8;
    for (TMainAIRules& rules : AI.MainAIRules) {
      rules.AtackArmyPriorityNormal = 500;
      rules.AtackArmyPrioritySuicidal = 900;
      rules.AtackBuildingPriorityNormal = 400;
      rules.MaxTalkingTarget = 100;
      rules.MinHealingTarget = 100;
      rules.MaxHealingTarget = 300;
      rules.RandomTargetPriority = 700;
    }

    TMapState& map = *Map;
    map.MapInitRecord.MapSide = MapSide;
    // Fixes the terrain. Each vertex takes two draws, first for blocked and then for cost, so a
    // draw added or reordered in the loop changes the whole map.
    RandomSeed = 77;
    for (int32_t x = 0; x <= MapSide; ++x)
      for (int32_t y = 0; y <= MapSide; ++y) {
        TMapVertex& v = map.MapVertices(x, y);
        const bool blocked = RandomInt(100) < 8;
        v.MoveCost = uint8_t(2 + RandomInt(3));
        v.Passability = blocked ? 0 : v.MoveCost;
        v.PassabilityCopy = v.Passability;
      }
    map.ScenarioHeader.GroupCount = 3;
    // Rows and columns are group numbers, with 0 left blank. Groups 1 and 2 hold -100 towards each
    // other, group 3 is at 0 with both, and each group has 100 with itself.
    map.ScenarioTexts.GroupTable = {{0, 0, 0, 0}, {0, 100, -100, 0}, {0, -100, 100, 0}, {0, 0, 0, 100}};
    map.ScenarioHeader.StartDate = 600;
    Context.HeroType = 1;
    map.ScenarioHeader.HeroClasses[0].StartGold = 500;
    map.ScenarioHeader.HeroClasses[0].Units[0] = TUnitSlot{1, 1, 2, -1, {}, {}};
    map.MapPointCount = 1;
    map.MapPoints[1] = TMapPoint{};
    map.MapPoints[1].Kind = 1;
    map.MapPoints[1].X = map.MapPoints[1].Z = 512.0f;

    map.MapArmyCount = Armies;
    // Armies are numbered from 1, hence one entry more than the count; buildings below do the
    // same.
    map.ArmyTexts.assign(Armies + 1, TTextInfo{});
    for (int32_t a = 1; a <= Armies; ++a) {
      TMapArmy& army = map.MapArmies[size_t(a)];
      army = TMapArmy{};
      // A grid of ten columns, so no two armies start on one spot: army 23 stands at X 180 + 3 *
      // 70 = 390 and Z 180 + 2 * 100 = 380.
      army.X = float(180 + (a % 10) * 70);
      army.Z = float(180 + (a / 10) * 100);
      army.ArmyType = 1;
      army.Group = uint8_t(1 + a % 3);
      army.Active = 1;
      army.Speed = 100;
      army.Gold = 200;
      army.Owner = -1;
      army.TargetsEnemies = 1;
      army.TargetsAllies = 1;
      army.RandomTargets = 2;
      army.PatrolCount = 1;
      army.Patrol[0] = TPatrolPoint{int16_t(army.X), int16_t(army.Z), {0, 200}};
      // Both types stay within the 1 to 8 filled above and always differ, being three apart modulo
      // 8: army 7 gets types 8 and 3.
      army.Units[0] = TUnitSlot{int16_t(1 + a % 8), 1, 2, -1, {}, {}};
      army.Units[1] = TUnitSlot{int16_t(1 + (a + 3) % 8), 3, 0, -1, {}, {}};
      map.ArmyTexts[size_t(a)].Name = "Army";
    }
    map.MapBuildingCount = Buildings;
    map.BuildingTexts.assign(Buildings + 1, TTextInfo{});
    for (int32_t b = 1; b <= Buildings; ++b) {
      TMapBuilding& building = map.MapBuildings[size_t(b)];
      building = TMapBuilding{};
      // Eight columns of buildings: number 13 lands on cell 200 + 5 * 80 = 600, 200 + 1 * 120 =
      // 320.
      building.CellX = int16_t(200 + (b % 8) * 80);
      building.CellZ = int16_t(200 + (b / 8) * 120);
      building.X = building.CellX;
      building.Z = building.CellZ;
      building.BuildingType = uint8_t(b % 11);
      building.Owner = -1;
      building.Group = 1 + b % 3;
      building.Healing = uint8_t(b % 2);
      building.Services[2] = 1;
      building.Hire[0] = THireEntry{int16_t(1 + b % 8), 4, 2, 1, 0, 0, 1, 1, 0, {}};
      building.Garrison[0] = TUnitSlot{int16_t(1 + b % 8), 2, 0, -1, {}, {}};
      map.BuildingTexts[size_t(b)].Name = "Building";
    }
    map.StoryEventCount = 0;
    map.StoryEvents.assign(1, TStoryEventStart{});
    map.StoryEventRows.assign(1, TStoryEventRows{});

    // A target of 0 or more is used as an army number directly; a negative one is first turned
    // into an index by Target_Index.
    Strategic.Services.Battle_Forecast = [this](int32_t a, int32_t target, TForecastOutcome& f) {
      ++Forecasts;
      // The stronger side (by total strength) wins and loses a quarter of its units.
      const int32_t other = target >= 0 ? target : Target_Index(State, target);
      // Equal strengths count as a win for the asking army.
      const bool won = State.ArmyTable[size_t(a)].Strength >= State.ArmyTable[size_t(other)].Strength;
      f.Side1Outcome = won ? 0 : 3;
      // Both sides get the same four units with the first in state 3, whoever wins; only
      // Side1Outcome tells the two results apart.
      for (TBattleForecastSide& side : f.Sides) {
        side.StartCount = 4;
        side.Units.assign(4, TBattleForecastUnit{0, 10, 10});
        side.Units[0].State = 3;
      }
      return true;
    };
    // The fixed source is in force only for the start and is taken away right after it. The path
    // map is rebuilt in between, once the vertices are filled and before the AI starts.
    AI_SetRandomizeSource(&FixedRandomize);
    State.Paths.PathFindingOn = 1;
    State.Paths.PassabilityCopyOn = 1;
    PathMap_Rebuild(Campaign);
    AI_StartScenario(Strategic, 0, 5);
    AI_SetRandomizeSource(nullptr);
  }

  void RequestAll(bool stale) {
    for (int32_t a = 1; a <= Armies; ++a) {
      Army_RequestReplan(State, a, 5);
      if (stale) Relation_MarkChanged(State, a);
    }
  }

  // Cells the wavefronts of one pass reached, planned army by army.
  int64_t WavefrontCells() {
    // The cells are counted straight after each plan because the armies' plans go through the one
    // distance map in State. A cell reached by several armies counts once for each.
    int64_t cells = 0;
    for (int32_t a = 1; a <= Armies; ++a) {
      AI_Army_PlanPath(Strategic, a);
      for (uint16_t d : State.Paths.PathFinderMap.Distance->Cells) cells += d != PF_UNREACHED ? 1 : 0;
    }
    return cells;
  }
};

TStrategicWorld& World() {
  // Built on the first call, before any timed loop begins, and kept for later runs, since the
  // benchmark library may call a function several times.
  static TStrategicWorld world;
  return world;
}

void PlanningPass(benchmark::State& bench, bool stale) {
  TStrategicWorld& world = World();
  // Marks the scores stale even for the warm run, so the planning on the next line works them out
  // before the clock starts.
  world.RequestAll(true);
  const int64_t cells = world.WavefrontCells();
  int64_t plans = 0;
  // Cleared after the untimed planning, so its forecasts stay out of the counter.
  world.Forecasts = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    world.RequestAll(stale);
    bench.ResumeTiming();
    AI_ReplanArmies(world.Strategic);
    // Element 0 of a queue is added up as its number of plans; an empty queue adds nothing.
    for (const std::vector<int32_t>& queue : world.State.ReplanQueues) plans += queue.empty() ? 0 : queue[0];
  }
  const double passes = double(bench.iterations());
  bench.counters["plans_per_pass"] = double(plans) / passes;
  bench.counters["forecasts_per_pass"] = double(world.Forecasts) / passes;
  // Not divided by the passes, because the cells come from the single planning before the loop.
  bench.counters["wavefront_cells_per_pass"] = double(cells);
}

void BM_PlanningPassCold(benchmark::State& bench) { PlanningPass(bench, true); }
void BM_PlanningPassWarm(benchmark::State& bench) { PlanningPass(bench, false); }

BENCHMARK(BM_PlanningPassCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanningPassWarm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
