// One game day of the campaign run by itself on the "Bench" world (1024 map, 40 buildings) with
// 60 and with 240 computer armies: re-plans with their forecast battles, army steps, encounters
// fought by the battle rules, and the hourly and daily passes. Each iteration is a fresh day of
// the same running game. The plans of a step are made in turn, or with their waves side by side
// on one worker per processor.
#include <benchmark/benchmark.h>

#include "engine/Tv6_PathFinder/Wavefront.h"
#include "tests/campaign_battle/CampaignBattleWorld.h"

namespace {

using namespace campaign_battle;

void CampaignDay(benchmark::State& bench, int32_t armies, bool sideBySide) {
  TCampaignBattleWorld world(armies);
  if (sideBySide) world.PlanSideBySide(Parallel_ProcessorCount());
  world.Driver.Nanoseconds = CampaignDriver_SteadyNanoseconds;
  const auto entriesMade = [&world] {
    int64_t entries = world.State.Paths.PathFinderMap.Fronts->EntriesMade;
    for (const TPF_Map& set : world.Strategic.WaveSlots.WorkerMaps) entries += set.Fronts->EntriesMade;
    return entries;
  };
  const int64_t entriesBefore = entriesMade();
  for (auto _ : bench) CampaignDriver_RunUntil(world.Driver, world.State.GameClock + TicksPerDay);
  const TCampaignDriverStats& stats = world.Driver.Stats;
  const double days = double(bench.iterations());
  bench.counters["plans_per_day"] = double(stats.PlannedArmies) / days;
  bench.counters["replan_passes_per_day"] = double(stats.Replans) / days;
  bench.counters["forecasts_per_day"] = double(world.Battles.Forecasts) / days;
  bench.counters["wave_entries_per_day"] = double(entriesMade() - entriesBefore) / days;
  bench.counters["encounters_per_day"] = double(stats.Encounters) / days;
  bench.counters["replan_ms_per_day"] = double(stats.ReplanNs) / 1e6 / days;
  bench.counters["armies_ms_per_day"] = double(stats.ArmiesNs) / 1e6 / days;
  bench.counters["hourly_ms_per_day"] = double(stats.HourlyNs) / 1e6 / days;
  bench.counters["daily_ms_per_day"] = double(stats.DailyNs) / 1e6 / days;
  bench.counters["slowest_step_ms"] = double(stats.SlowestStepNs) / 1e6;
}

void BM_CampaignDay60Armies(benchmark::State& bench) { CampaignDay(bench, BenchArmies, false); }
void BM_CampaignDay240Armies(benchmark::State& bench) { CampaignDay(bench, 4 * BenchArmies, false); }
void BM_CampaignDay60ArmiesSideBySide(benchmark::State& bench) { CampaignDay(bench, BenchArmies, true); }
void BM_CampaignDay240ArmiesSideBySide(benchmark::State& bench) { CampaignDay(bench, 4 * BenchArmies, true); }

BENCHMARK(BM_CampaignDay60Armies)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CampaignDay240Armies)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CampaignDay60ArmiesSideBySide)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CampaignDay240ArmiesSideBySide)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
