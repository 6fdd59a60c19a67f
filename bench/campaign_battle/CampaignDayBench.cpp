// One game day of the campaign run by itself on the "Bench" world built in code (1024 map, 40
// buildings) with 60 and with 240 computer armies: re-plans with their forecast battles, army
// steps, encounters fought by the battle rules, and the hourly and daily passes. Each iteration is
// a fresh day of the same running game. The plans of a step are made in turn, or with their waves
// side by side on one worker per processor.
#include <benchmark/benchmark.h>

#include "bench/campaign_battle/CampaignDayRun.h"
#include "tests/campaign_battle/CampaignBattleWorld.h"

namespace {

using namespace campaign_battle;

void CampaignDay(benchmark::State& bench, int32_t armies, bool sideBySide) {
  TCampaignBattleWorld world(armies);
  if (sideBySide) world.PlanSideBySide(Parallel_ProcessorCount());
  CampaignDay_Run(bench, world, TicksPerDay);
}

void BM_CampaignDay60Armies(benchmark::State& bench) { CampaignDay(bench, BenchArmies, false); }
void BM_CampaignDay240Armies(benchmark::State& bench) { CampaignDay(bench, 4 * BenchArmies, false); }
void BM_CampaignDay60ArmiesSideBySide(benchmark::State& bench) { CampaignDay(bench, BenchArmies, true); }
void BM_CampaignDay240ArmiesSideBySide(benchmark::State& bench) { CampaignDay(bench, 4 * BenchArmies, true); }

// The steps of the 240-army world's first two days, when every army plans and weighs up its
// neighbours.
void CampaignSteps240(benchmark::State& bench, bool sideBySide) {
  TCampaignBattleWorld world(4 * BenchArmies);
  if (sideBySide) world.PlanSideBySide(Parallel_ProcessorCount());
  CampaignSteps_Run(bench, world, 2 * TicksPerDay);
}

void BM_CampaignSteps240Armies(benchmark::State& bench) { CampaignSteps240(bench, false); }
void BM_CampaignSteps240ArmiesSideBySide(benchmark::State& bench) { CampaignSteps240(bench, true); }

BENCHMARK(BM_CampaignDay60Armies)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CampaignDay240Armies)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CampaignDay60ArmiesSideBySide)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CampaignDay240ArmiesSideBySide)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CampaignSteps240Armies)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CampaignSteps240ArmiesSideBySide)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
