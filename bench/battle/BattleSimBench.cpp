// A whole simulated battle as the strategic AI runs it for its forecasts, and the damage
// computation every forecast and decision repeats.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "battle/BattleField.h"
#include "battle/Hits.h"
#include "battle/Simulate.h"
#include "campaign/MainAIOptions.h"
#include "gamedata/Global/RulesTables.h"
#include "gamedata/Global/TimeSource.h"
#include "tests/battle/NearestEnemyDecide.h"

namespace {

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
    TimeSource = [](bool) { return 1000u; };
    for (int32_t side = 1; side <= 2; ++side) {
      TBattleArmy& army = (*Sides)[size_t(side - 1)];
      army.ArmyId = side;
      const int32_t sign = side == 1 ? -1 : 1;
      for (int32_t k = 1; k <= 6; ++k) {
        TUnit& u = army.Units[k - 1];
        const TUnitStats stats{
            int16_t(30 + k), int16_t(4 + k % 3), int16_t(10 + k % 4), 0, 0, int16_t(3 + k % 3), 3, 0};
        u.TypeIndex = 1;
        u.AttackClass = 4;
        u.Health = stats.Hits;
        u.CurrentStats = stats;
        std::memcpy(u.BattleStatsCopy, &stats, sizeof stats);
        u.FullHealth = stats.Hits;
        u.WoundCapacity = 4;
        u.ActionsPerRound = u.ActionsLeft = 1;
        u.Strength = 100;
        u.FormationColumn = sign * (1 + (k - 1) / 4);
        u.FormationRow = 1 + (k - 1) % 4;
      }
    }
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
  state.counters["rounds"] = benchmark::Counter(double(rounds), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SimulateMeleeBattle6v6)->Unit(benchmark::kMicrosecond);

void BM_CalkHit(benchmark::State& state) {
  TSimBench bench;
  TBattleSimContext context;
  context.BeforeTurn = [](int32_t) { throw 0; };
  // Set the field up without fighting: the first turn stops the loop.
  try {
    Battle_Simulate(bench.Battle, (*bench.Sides)[0], (*bench.Sides)[1], 0, 0, 2, context);
  } catch (...) {
  }
  int32_t target = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Battle_CalkHit(bench.Battle, 1, 1, 2, target, 0));
    target = target % 6 + 1;
  }
}
BENCHMARK(BM_CalkHit);

}  // namespace

BENCHMARK_MAIN();
