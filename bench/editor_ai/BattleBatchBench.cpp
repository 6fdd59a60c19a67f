// The battle test's batch unit test over the project's melee unit types: every type and weapon
// against every other, five against five, on a pool of one worker and of four. The report must
// come out byte for byte the same; the four workers should take at most a third of the time.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "../../tests/battle/AIBattleWorld.h"
#include "editor/AIBattle_Test/BattleTestFiles.h"
#include "editor/AIBattle_Test/BattleTestReport.h"
#include "engine/Tv6_System/Parallelizer.h"

namespace {

TAIBattleWorld& World() {
  static TAIBattleWorld* world = new TAIBattleWorld();
  return *world;
}

// The report of each worker count, to compare the bytes.
std::map<int64_t, std::string>& Reports() {
  static std::map<int64_t, std::string> reports;
  return reports;
}

void BM_BattleBatch(benchmark::State& state) {
  TAIBattleWorld& world = World();
  auto setup = std::make_unique<TBattleTestSetup>();
  BattleTest_Clear(*setup);
  TBattleTestContext context;
  context.UnitRules = world.UnitRules.get();
  const TBattleTest test(*setup, context);
  TParallelizer pool;
  pool.InitExact(int32_t(state.range(0)));
  size_t battles = 0;
  std::string report;
  for (auto _ : state) {
    TBattleTestBatch batch(test, pool);
    batch.RunAll();
    battles += batch.Pairings().size();
    report = BattleTest_ReportText(batch.ReportLines());
  }
  pool.Done();
  Reports()[state.range(0)] = report;
  for (const auto& [workers, other] : Reports())
    if (other != report) state.SkipWithError("the report differs between worker counts");
  state.counters["battles"] = benchmark::Counter(double(battles), benchmark::Counter::kAvgIterations);
  state.counters["battles_per_s"] = benchmark::Counter(double(battles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BattleBatch)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
