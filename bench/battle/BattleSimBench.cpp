// A whole simulated battle as the strategic AI runs it for its forecasts, and the damage
// computation every forecast and decision repeats.
#include <benchmark/benchmark.h>

#include <memory>

#include "battle/BattleField.h"
#include "battle/Hits.h"
#include "battle/Simulate.h"
#include "bench/battle/MeleeSides.h"
#include "campaign/MainAIOptions.h"
#include "gamedata/Global/RulesTables.h"
#include "gamedata/Global/TimeSource.h"
#include "tests/battle/NearestEnemyDecide.h"

namespace {

// Battle is built from the members declared above it, so their order matters. Sides stays apart
// from State: it holds the starting armies that are handed to Battle_Simulate.
struct TSimBench {
  std::unique_ptr<TRulesTables> Tables = std::make_unique<TRulesTables>();
  TMainAIOptions AI;
  TUnitRules UnitRules{*Tables, AI};
  TBattleRules Rules;
  TSiegeInfo Siege{SiegeInfo_NoAssault, SiegeInfo_NoAssault, 0, 0, 0, {0, 0, 0}};
  TBattleHooks Hooks = Battle_StandardHooks(UnitRules);
  std::unique_ptr<TBattleState> State = std::make_unique<TBattleState>();
  TBattle Battle{*State, UnitRules, Rules, Siege, Hooks};
  std::unique_ptr<TBattleSides> Sides = std::make_unique<TBattleSides>();

  TSimBench() {
    // The clock is pinned to 1000 for the whole process, so nothing that asks TimeSource depends
    // on real time. The destructor has to put it back, or benchmarks run later would see a frozen
    // clock.
    TimeSource = [](bool) { return 1000u; };
    // Six units in columns of four: units 1 to 4 stand in the first column and units 5 and 6 in
    // the second.
    MeleeSides_Fill(*Sides, 6, 4);
  }
  ~TSimBench() { TimeSource_Reset(); }
};

void BM_SimulateMeleeBattle6v6(benchmark::State& state) {
  TSimBench bench;
  TBattleSimContext context;
  context.Decide = NearestEnemyDecide;
  int64_t rounds = 0;
  for (auto _ : state) {
    Battle_Simulate(bench.Battle, (*bench.Sides)[0], (*bench.Sides)[1], 0, 0, 2, context);
    rounds += bench.State->Round;
    benchmark::DoNotOptimize(bench.State->Sides[0].Outcome);
  }
  // The sum covers all passes, and kAvgIterations divides it by their number, so the counter reads
  // as rounds per battle.
  state.counters["rounds"] = benchmark::Counter(double(rounds), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SimulateMeleeBattle6v6)->Unit(benchmark::kMicrosecond);

void BM_CalkHit(benchmark::State& state) {
  TSimBench bench;
  TBattleSimContext context;
  // The exception is the way out of Battle_Simulate: it leaves from the first turn, after the
  // armies have been placed, and bench.Battle keeps that position for the hits timed below.
  context.BeforeTurn = [](int32_t) { throw 0; };
  // Set the field up without fighting: the first turn stops the loop.
  try {
    Battle_Simulate(bench.Battle, (*bench.Sides)[0], (*bench.Sides)[1], 0, 0, 2, context);
  } catch (...) {
  }
  int32_t target = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Battle_CalkHit(bench.Battle, 1, 1, 2, target, 0));
    // Targets run 1 to 6 and wrap, since 6 % 6 + 1 = 1. The 6 is the unit count given to
    // MeleeSides_Fill, so the two must change together.
    target = target % 6 + 1;
  }
}
BENCHMARK(BM_CalkHit);

}  // namespace

BENCHMARK_MAIN();
