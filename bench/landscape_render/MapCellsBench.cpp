// All terrain cell meshes of a full-size map (N = 1024, 256 cells): the cells' geometry on the
// calling thread and on 2 and 4 workers (cells share no vertices), and the whole build with the
// meshes. The first run checks that the workers give the same meshes as one thread.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/landscape/ThreadTimes.h"
#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/Parallelizer.h"
#include "landscape/Render/LandCells.h"
#include "landscape/Terrain.h"
#include "landscape/TerrainWorkers.h"
#include "tests/landscape/TerrainTestSupport.h"

namespace {

// At 64 to a cell this gives 16 cells per row and 16 x 16 = 256 cells.
constexpr int32_t kSide = 1024;

// Built once and then only read, which is what lets several workers share it. The terrain pass
// runs here, before any cell is built from the map.
const TMapState& Map() {
  static const std::unique_ptr<TMapState> map = [] {
    auto m = Terrain_RandomMap(kSide, 2024, 0);
    TTerrainState terrain;
    Land_CalkTexturesAndNormals(*m, terrain);
    return m;
  }();
  return *map;
}

// The meshes of one build, as bytes, to compare builds.
std::vector<std::vector<uint8_t>> Built(T3D_Render& render, TParallelizer* workers) {
  // Returns two byte vectors per mesh, vertices then indices, with all water meshes first, then
  // plain, then hill. Slot lists are read from index 1, as cells are numbered from 1.
  TMapRenderHost host;
  host.Render = &render;
  TLandCells cells;
  Cells_BuildLand(cells, Map(), kSide / 64, host, workers);
  std::vector<std::vector<uint8_t>> out;
  for (const auto* slots : {&cells.WaterCellMeshes, &cells.PlainCellMeshes, &cells.HillCellMeshes})
    for (size_t c = 1; c < slots->size(); ++c) {
      const T3D_Mesh* mesh = render.Mesh_Get((*slots)[c]);
      out.push_back(mesh->VertexBlock);
      out.emplace_back(reinterpret_cast<const uint8_t*>(mesh->Indices.data()),
                       reinterpret_cast<const uint8_t*>(mesh->Indices.data() + mesh->Indices.size()));
      // Freed only after both copies are made, since mesh points into the renderer. It also leaves
      // no meshes of this build behind for the next one on the same renderer.
      render.Mesh_Free((*slots)[c]);
    }
  return out;
}

bool WorkersMatchOneThread() {
  static const bool same = [] {
    T3D_Render render;
    TParallelizer workers;
    workers.InitExact(4);
    // The two calls may run in either order; each frees its own meshes, so the result does not
    // depend on it.
    const bool equal = Built(render, nullptr) == Built(render, &workers);
    workers.Done();
    return equal;
  }();
  return same;
}

void BM_CellGeometry(benchmark::State& state) {
  const int32_t workerCount = static_cast<int32_t>(state.range(0));
  if (!WorkersMatchOneThread()) {
    state.SkipWithError("workers built other meshes than one thread");
    return;
  }
  TParallelizer workers;
  if (workerCount > 1) workers.InitExact(workerCount);
  const int32_t perRow = kSide / 64;
  // One slot per cell. Each call writes only the slots of its own range, so the workers need no
  // lock.
  std::vector<TLandCellGeometry> cells(static_cast<size_t>(perRow * perRow));
  int64_t triangles = 0;
  const auto start = ThreadTimes_Now();
  for (auto _ : state) {
    auto work = [&](int32_t first, int32_t last) {
      // The range includes last. Slots count from 0 and cells from 1: slot 0 holds cell 1, slot
      // 255 holds cell 256.
      for (int32_t c = first; c <= last; ++c) Cell_BuildLandGeometry(Map(), perRow, c + 1, cells[size_t(c)]);
    };
    Terrain_ForChunks(workerCount > 1 ? &workers : nullptr, perRow * perRow, 1, work);
    benchmark::DoNotOptimize(cells.data());
  }
  // Must come before workers.Done: a thread that has ended is gone from /proc/self/task, and its
  // time would be missing from the counters. It also keeps the triangle count below out of them.
  ThreadTimes_Report(state, start);
  for (const TLandCellGeometry& g : cells)
    for (const TIntArray& i : g.Indices) triangles += int64_t(i.size() / 3);
  // Counted from the geometry of the last iteration, three indices to a triangle, so it is the
  // figure for one build and not a sum.
  state.counters["triangles"] = double(triangles);
  if (workerCount > 1) workers.Done();
}
BENCHMARK(BM_CellGeometry)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole build: geometry, meshes, import and block sub-meshes (no device: nothing uploaded).
void BM_CellsBuildLand(benchmark::State& state) {
  const int32_t workerCount = static_cast<int32_t>(state.range(0));
  TParallelizer workers;
  if (workerCount > 1) workers.InitExact(workerCount);
  T3D_Render render;
  TMapRenderHost host;
  host.Render = &render;
  const auto start = ThreadTimes_Now();
  for (auto _ : state) {
    TLandCells cells;
    Cells_BuildLand(cells, Map(), kSide / 64, host, workerCount > 1 ? &workers : nullptr);
    // The new TLandCells of each iteration brings new meshes, so the old ones are freed here to
    // keep them from piling up in render. The benchmark's clock stops meanwhile, but the
    // per-thread counters still include this work.
    state.PauseTiming();
    for (const auto* slots : {&cells.WaterCellMeshes, &cells.PlainCellMeshes, &cells.HillCellMeshes})
      for (size_t c = 1; c < slots->size(); ++c) render.Mesh_Free((*slots)[c]);
    state.ResumeTiming();
  }
  ThreadTimes_Report(state, start);
  if (workerCount > 1) workers.Done();
}
BENCHMARK(BM_CellsBuildLand)->Arg(1)->Arg(4)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
