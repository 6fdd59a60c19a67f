// One planning pass of the strategic AI over the "Bench" world built in code (1024 map, 60
// computer armies, 40 buildings): every army asks for an urgent re-plan; "cold" passes also mark
// every cached score stale, so each hostile army in sight is forecast again by the battle rules and
// the battle AI, "warm" passes read the cached scores. Warm passes are timed in turn and with the
// waves side by side on one worker per processor.
#include <benchmark/benchmark.h>

#include "tests/campaign_battle/CampaignBattleWorld.h"

namespace {

using namespace campaign_battle;

void RequestAll(TCampaignBattleWorld& world, bool stale) {
  for (int32_t a = 1; a <= world.State.ArmyCount; ++a) {
    Army_RequestReplan(world.State, a, 5);
    if (stale) Relation_MarkChanged(world.State, a);
  }
}

// Cells the wavefronts of one pass reached, planned army by army.
int64_t WavefrontCells(TCampaignBattleWorld& world) {
  int64_t cells = 0;
  for (int32_t a = 1; a <= world.State.ArmyCount; ++a) {
    AI_Army_PlanPath(world.Strategic, a);
    for (uint16_t d : world.State.Paths.PathFinderMap.Distance->Cells) cells += d != PF_UNREACHED ? 1 : 0;
  }
  return cells;
}

void PlanningPass(benchmark::State& bench, bool stale, bool sideBySide) {
  TCampaignBattleWorld world;
  if (sideBySide) world.PlanSideBySide(Parallel_ProcessorCount());
  RequestAll(world, true);
  const int64_t cells = WavefrontCells(world);
  int64_t plans = 0;
  world.Battles.Forecasts = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    RequestAll(world, stale);
    bench.ResumeTiming();
    AI_ReplanArmies(world.Strategic);
    for (const std::vector<int32_t>& queue : world.State.ReplanQueues) plans += queue.empty() ? 0 : queue[0];
  }
  const double passes = double(bench.iterations());
  bench.counters["plans_per_pass"] = double(plans) / passes;
  bench.counters["forecasts_per_pass"] = double(world.Battles.Forecasts) / passes;
  bench.counters["wavefront_cells_per_pass"] = double(cells);
}

void BM_PlanningPassCold(benchmark::State& bench) { PlanningPass(bench, true, false); }
void BM_PlanningPassWarm(benchmark::State& bench) { PlanningPass(bench, false, false); }
void BM_PlanningPassWarmSideBySide(benchmark::State& bench) { PlanningPass(bench, false, true); }

BENCHMARK(BM_PlanningPassCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanningPassWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanningPassWarmSideBySide)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
