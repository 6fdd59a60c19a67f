// The battle screen's F3 against the simulation it must match: the rest of a 12 v 12 battle
// resolved from the first turn of a shown battle, and the same sides fought by the simulation.
#include <benchmark/benchmark.h>

#include <memory>

#include "battle/Hits.h"
#include "battle/Simulate.h"
#include "bench/battle/MeleeSides.h"
#include "campaign/MainAIOptions.h"
#include "game/Battle/BattleStep.h"
#include "gamedata/Global/RulesTables.h"
#include "gamedata/Global/TimeSource.h"
#include "tests/battle/NearestEnemyDecide.h"

namespace {

struct TScreenBench {
  std::unique_ptr<TRulesTables> Tables = std::make_unique<TRulesTables>();
  TMainAIOptions AI;
  TBattleRules Rules;
  std::unique_ptr<TBattleSides> Sides = std::make_unique<TBattleSides>();

  TScreenBench() {
    TimeSource = [](bool) { return 1000u; };
    MeleeSides_Fill(*Sides, 12, 6);
    TBattleScreenModel& model = BattleModel();
    model.UnitRules.emplace(TUnitRules{*Tables, AI});
    model.Rules = &Rules;
    model.Hooks = Battle_StandardHooks(*model.UnitRules);
    model.Decide = NearestEnemyDecide;
  }
  ~TScreenBench() {
    TBattleScreenModel& model = BattleModel();
    model.Decide = nullptr;
    model.Rules = nullptr;
    model.UnitRules.reset();
    TimeSource_Reset();
  }
  TBattleSimContext Context() const {
    TBattleSimContext context;
    context.Decide = NearestEnemyDecide;
    return context;
  }
};

void BM_ResolveFast12v12(benchmark::State& state) {
  TScreenBench bench;
  const TBattleSimContext context = bench.Context();
  for (auto _ : state) {
    state.PauseTiming();
    // The shown battle's start, as the loading screen leaves it.
    TBattle battle = Battle_Current();
    Battle_Simulate(battle, (*bench.Sides)[0], (*bench.Sides)[1], 0, 1, 0, context);
    BattleStepState = 0;
    state.ResumeTiming();
    Battle_ResolveFast();
    benchmark::DoNotOptimize(BattleModel().Record.Sides[0].Outcome);
  }
}
BENCHMARK(BM_ResolveFast12v12)->Unit(benchmark::kMicrosecond);

void BM_SimulateMode2_12v12(benchmark::State& state) {
  TScreenBench bench;
  const TBattleSimContext context = bench.Context();
  for (auto _ : state) {
    TBattle battle = Battle_Current();
    Battle_Simulate(battle, (*bench.Sides)[0], (*bench.Sides)[1], 0, 1, 2, context);
    benchmark::DoNotOptimize(BattleModel().Record.Sides[0].Outcome);
  }
}
BENCHMARK(BM_SimulateMode2_12v12)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
