// Whole battles fought by the battle AI, as the strategic AI's forecasts run them: the golden
// 12 v 12 battle, and a 6 v 6 battle of the same kinds of units to show how the cost grows.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "../../tests/battle/AIBattleWorld.h"

namespace {
// Every allocation of the program is counted, so that a decision that allocates shows.
int64_t Allocations = 0;
}  // namespace

// Out of line, so that the compiler pairs no malloc it sees with a delete.
[[gnu::noinline]] void* operator new(std::size_t size) {
  ++Allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

TAIBattleWorld& World() {
  static TAIBattleWorld* world = new TAIBattleWorld();
  return *world;
}

void RunBattles(benchmark::State& state, const std::vector<int32_t>& first,
                const std::vector<int32_t>& second) {
  TAIBattleWorld& w = World();
  w.Prepare(first, second, 500);
  BattleAI_Counters() = {};
  int64_t rounds = 0, inDecisions = 0;
  const TBattleDecide decide = [&inDecisions](TBattle& battle, TBattleTurn& turn) {
    const int64_t before = Allocations;
    const bool decided = AI_ChooseAction(battle, turn);
    inDecisions += Allocations - before;
    return decided;
  };
  for (auto _ : state) {
    w.Fight(decide);
    rounds += w.State->Round;
    benchmark::DoNotOptimize(w.State->Sides[0].Outcome);
  }
  const TBattleAICounters c = BattleAI_Counters();
  const auto perBattle = benchmark::Counter::kAvgIterations;
  state.counters["rounds"] = benchmark::Counter(double(rounds), perBattle);
  state.counters["decisions"] = benchmark::Counter(double(c.Decisions), perBattle);
  state.counters["calk_hits"] = benchmark::Counter(double(c.Hits), perBattle);
  state.counters["forecasts"] = benchmark::Counter(double(c.ForecastPasses), perBattle);
  state.counters["floods"] = benchmark::Counter(double(c.Floods), perBattle);
  state.counters["decision_allocs"] = benchmark::Counter(double(inDecisions), perBattle);
}

std::vector<int32_t> Half(const std::vector<int32_t>& army) {
  // Half of each kind: three melee units, a shooter and a half, a mage and a half (rounded to two
  // shooters and one mage, then the other way round, in the two benchmarks).
  return {army[0], army[1], army[3], army[4], army[5], army[6]};
}

void BM_GoldenBattle12v12(benchmark::State& state) {
  TAIBattleWorld& w = World();
  RunBattles(state, w.GoldenArmy(0), w.GoldenArmy(1));
}
BENCHMARK(BM_GoldenBattle12v12)->Unit(benchmark::kMillisecond);

void BM_SameMixBattle6v6(benchmark::State& state) {
  TAIBattleWorld& w = World();
  RunBattles(state, Half(w.GoldenArmy(0)), Half(w.GoldenArmy(1)));
}
BENCHMARK(BM_SameMixBattle6v6)->Unit(benchmark::kMillisecond);

void BM_SameMixBattle6v6MoreMages(benchmark::State& state) {
  TAIBattleWorld& w = World();
  const std::vector<int32_t> a = w.GoldenArmy(0), b = w.GoldenArmy(1);
  RunBattles(state, {a[0], a[1], a[3], a[4], a[6], a[9]}, {b[0], b[1], b[3], b[4], b[6], b[9]});
}
BENCHMARK(BM_SameMixBattle6v6MoreMages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
