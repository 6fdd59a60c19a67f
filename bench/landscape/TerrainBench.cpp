// The terrain pass on a full-size map (N = 1024): one thread on the calling thread, then the
// engine's worker pool with 2, 4 and 8 workers. The first run checks that the workers give the
// same bytes as one thread. The speed-up on a busy machine: compare critical_ms (ThreadTimes.h).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/landscape/ThreadTimes.h"
#include "engine/Tv6_System/Parallelizer.h"
#include "landscape/Terrain.h"
#include "tests/landscape/TerrainTestSupport.h"

namespace {

constexpr int32_t kSide = 1024;

const TMapState& SourceMap() {
  static const std::unique_ptr<TMapState> map = Terrain_RandomMap(kSide, 2024, 60000);
  return *map;
}

bool WorkersMatchOneThread() {
  static const bool same = [] {
    auto single = std::make_unique<TMapState>(SourceMap());
    auto parallel = std::make_unique<TMapState>(SourceMap());
    TTerrainState terrain;
    Land_CalkTexturesAndNormals(*single, terrain);
    TParallelizer workers;
    workers.InitExact(4);
    TLandPassOptions options;
    options.Workers = &workers;
    Land_CalkTexturesAndNormals(*parallel, terrain, options);
    return *single == *parallel;
  }();
  return same;
}

void BM_TerrainPass(benchmark::State& state) {
  const int32_t workerCount = static_cast<int32_t>(state.range(0));
  if (!WorkersMatchOneThread()) {
    state.SkipWithError("workers and one thread differ");
    return;
  }
  auto map = std::make_unique<TMapState>(SourceMap());
  TTerrainState terrain;
  TParallelizer workers;
  TLandPassOptions options;
  if (workerCount > 0) {
    workers.InitExact(workerCount);
    options.Workers = &workers;
  }
  const auto start = ThreadTimes_Now();
  for (auto _ : state) {
    Land_CalkTexturesAndNormals(*map, terrain, options);
    benchmark::DoNotOptimize(map->MapVertices.Data());
  }
  ThreadTimes_Report(state, start);
  state.SetItemsProcessed(state.iterations() * int64_t(kSide + 1) * (kSide + 1));
}

}  // namespace

// 0 = no pool: the calling thread alone.
BENCHMARK(BM_TerrainPass)->Arg(0)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
