#pragma once
// Runs game days of a headless game as benchmark iterations and reports what one day took: the
// plans with their forecast battles and wave entries, the encounters, the time of the re-plans,
// the army steps, the hourly and daily passes, and the slowest single step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/Tv6_PathFinder/Wavefront.h"
#include "tests/campaign_battle/CampaignBattleGame.h"

namespace campaign_battle {

inline void CampaignDay_Run(benchmark::State& bench, TCampaignBattleGame& game, int64_t ticksPerDay) {
  game.Driver.Stats = {};
  game.Driver.Nanoseconds = CampaignDriver_SteadyNanoseconds;
  const auto entriesMade = [&game] {
    int64_t entries = game.State.Paths.PathFinderMap.Fronts->EntriesMade;
    for (const TPF_Map& set : game.Strategic.WaveSlots.WorkerMaps) entries += set.Fronts->EntriesMade;
    return entries;
  };
  const int64_t entriesBefore = entriesMade();
  const int64_t forecastsBefore = game.Battles.Forecasts;
  const int64_t aheadBefore = game.Battles.ForecastsAhead;
  for (auto _ : bench) CampaignDriver_RunUntil(game.Driver, game.State.GameClock + ticksPerDay);
  const TCampaignDriverStats& stats = game.Driver.Stats;
  const double days = double(bench.iterations());
  bench.counters["plans_per_day"] = double(stats.PlannedArmies) / days;
  bench.counters["replan_passes_per_day"] = double(stats.Replans) / days;
  bench.counters["forecasts_per_day"] = double(game.Battles.Forecasts - forecastsBefore) / days;
  bench.counters["forecasts_ahead_per_day"] = double(game.Battles.ForecastsAhead - aheadBefore) / days;
  bench.counters["wave_entries_per_day"] = double(entriesMade() - entriesBefore) / days;
  bench.counters["encounters_per_day"] = double(stats.Encounters) / days;
  bench.counters["replan_ms_per_day"] = double(stats.ReplanNs) / 1e6 / days;
  bench.counters["armies_ms_per_day"] = double(stats.ArmiesNs) / 1e6 / days;
  bench.counters["hourly_ms_per_day"] = double(stats.HourlyNs) / 1e6 / days;
  bench.counters["daily_ms_per_day"] = double(stats.DailyNs) / 1e6 / days;
  bench.counters["slowest_step_ms"] = double(stats.SlowestStepNs) / 1e6;
}

// Each iteration runs the game on for the span step by step and reports the time of each step as
// the map screen would feel it: the slowest, the 99th percentile and the mean.
inline void CampaignSteps_Run(benchmark::State& bench, TCampaignBattleGame& game, int64_t ticks) {
  std::vector<int64_t> steps;
  for (auto _ : bench) {
    const int64_t until = game.State.GameClock + ticks;
    while (game.State.GameClock < until) {
      const int64_t start = CampaignDriver_SteadyNanoseconds();
      if (!CampaignDriver_Step(game.Driver)) {
        bench.SkipWithError("a step was refused");
        return;
      }
      steps.push_back(CampaignDriver_SteadyNanoseconds() - start);
    }
  }
  if (steps.empty()) return;
  std::sort(steps.begin(), steps.end());
  int64_t total = 0;
  for (const int64_t ns : steps) total += ns;
  bench.counters["steps"] = double(steps.size());
  bench.counters["max_step_ms"] = double(steps.back()) / 1e6;
  bench.counters["p99_step_ms"] = double(steps[steps.size() * 99 / 100]) / 1e6;
  bench.counters["mean_step_ms"] = double(total) / 1e6 / double(steps.size());
}

}  // namespace campaign_battle
