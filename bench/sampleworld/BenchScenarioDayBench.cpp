// One game day of the sample world's "Bench" scenario (1024 map, 60 computer armies patrolling
// their zones, 40 buildings) run by itself: re-plans with their forecast battles, army steps,
// encounters fought by the battle rules and the battle AI, and the hourly and daily passes. The
// first days, when every army plans and weighs up its neighbours for the first time, and days
// after ten days of play, when they have settled into their patrols. The plans of a step are made
// in turn, or with their waves side by side on one worker per processor.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/campaign_battle/CampaignDayRun.h"
#include "tests/sampleworld/BenchScenarioGame.h"

namespace {

using namespace sampleworld;

void BenchScenarioDay(benchmark::State& bench, int32_t daysBefore, bool sideBySide) {
  auto game = std::make_unique<TBenchScenarioGame>();
  if (!game->Loaded) {
    bench.SkipWithError("the Bench scenario could not be read");
    return;
  }
  if (sideBySide) game->PlanSideBySide(Parallel_ProcessorCount());
  CampaignDriver_RunUntil(game->Driver, game->State.GameClock + daysBefore * BenchTicksPerDay);
  campaign_battle::CampaignDay_Run(bench, *game, BenchTicksPerDay);
}

void BM_BenchFirstDays(benchmark::State& bench) { BenchScenarioDay(bench, 0, false); }
void BM_BenchFirstDaysSideBySide(benchmark::State& bench) { BenchScenarioDay(bench, 0, true); }
void BM_BenchAfterTenDays(benchmark::State& bench) { BenchScenarioDay(bench, 10, false); }
void BM_BenchAfterTenDaysSideBySide(benchmark::State& bench) { BenchScenarioDay(bench, 10, true); }

// Every step of the first ten days.
void BenchScenarioSteps(benchmark::State& bench, bool sideBySide) {
  auto game = std::make_unique<TBenchScenarioGame>();
  if (!game->Loaded) {
    bench.SkipWithError("the Bench scenario could not be read");
    return;
  }
  if (sideBySide) game->PlanSideBySide(Parallel_ProcessorCount());
  campaign_battle::CampaignSteps_Run(bench, *game, 10 * BenchTicksPerDay);
}

void BM_BenchTenDaysSteps(benchmark::State& bench) { BenchScenarioSteps(bench, false); }
void BM_BenchTenDaysStepsSideBySide(benchmark::State& bench) { BenchScenarioSteps(bench, true); }

BENCHMARK(BM_BenchFirstDays)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BenchFirstDaysSideBySide)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BenchAfterTenDays)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_BenchAfterTenDaysSideBySide)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_BenchTenDaysSteps)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BenchTenDaysStepsSideBySide)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
