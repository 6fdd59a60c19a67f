// Spread and path timings on a 1024 x 1024 map of mixed terrain, against a plain Dijkstra.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <random>
#include <vector>

#include "engine/Tv6_PathFinder/Tv6_PathFinder.h"

// Counts heap allocations so that the benchmarks can show none happen per spread.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
static std::atomic<int64_t> g_allocations{0};
void* operator new(size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

constexpr int kSize = 1024;
constexpr uint16_t kOpen = 2, kForest = 5, kMarsh = 9;

uint32_t Packed(int x, int y) { return uint32_t(x) | (uint32_t(y) << 16); }

// Open land with forests, lakes, marshes and cliff lines, always the same for the same seed.
TPF_Grid* MakeTerrain() {
  TPF_Grid* grid = PF_CreateGrid(kSize, kSize);
  std::fill(grid->Cells.begin(), grid->Cells.end(), kOpen);
  std::mt19937 random(1130);
  auto disc = [&](int cx, int cy, int r, uint16_t value) {
    for (int y = std::max(0, cy - r); y < std::min(kSize, cy + r + 1); ++y)
      for (int x = std::max(0, cx - r); x < std::min(kSize, cx + r + 1); ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) PF_SetCell(grid, x, y, value);
  };
  for (int i = 0; i < 900; ++i) disc(random() % kSize, random() % kSize, 4 + random() % 28, kForest);
  for (int i = 0; i < 250; ++i) disc(random() % kSize, random() % kSize, 3 + random() % 12, kMarsh);
  for (int i = 0; i < 120; ++i) disc(random() % kSize, random() % kSize, 3 + random() % 20, 0);  // lakes
  for (int i = 0; i < 300; ++i) {  // cliffs: short ragged lines
    int x = random() % kSize, y = random() % kSize;
    int dx = int(random() % 3) - 1, dy = int(random() % 3) - 1;
    for (int s = 0, n = 20 + random() % 80; s < n; ++s) {
      PF_SetCell(grid, x, y, 0);
      x += dx + (random() % 5 == 0 ? int(random() % 3) - 1 : 0);
      y += dy + (random() % 5 == 0 ? int(random() % 3) - 1 : 0);
    }
  }
  // Keep the cells the benchmarks start from open.
  disc(100, 100, 3, kOpen);
  disc(512, 512, 3, kOpen);
  disc(950, 950, 3, kOpen);
  disc(560, 330, 3, kOpen);
  return grid;
}

struct Terrain {
  TPF_Grid* cost = MakeTerrain();
  TPF_Map map = PF_CreateMap(cost);
  TPF_Tracker tracker;
  Terrain() { tracker.Init(map, 0, false); }
};

Terrain& World() {
  static Terrain* world = new Terrain;
  return *world;
}

void CountAllocations(benchmark::State& state, int64_t before) {
  state.counters["allocs_per_iter"] =
      benchmark::Counter(double(g_allocations.load() - before) / double(state.iterations()));
}

void BM_FullSpread(benchmark::State& state) {
  TPF_Tracker& t = World().tracker;
  t.ResetPenalty();
  t.Spread(Packed(512, 512), false);  // the first spread may size the work area
  int64_t before = g_allocations.load();
  for (auto _ : state) {
    t.ResetPenalty();
    t.Spread(Packed(512, 512), false);
    benchmark::DoNotOptimize(t.Distance->Cells.data());
  }
  CountAllocations(state, before);
}
BENCHMARK(BM_FullSpread)->Unit(benchmark::kMillisecond);

// The same distances with a binary heap: the yardstick for the full spread.
void BM_DijkstraReference(benchmark::State& state) {
  const TPF_Grid* cost = World().cost;
  std::vector<uint32_t> dist(size_t(kSize) * kSize);
  using Item = std::pair<uint32_t, int32_t>;
  std::vector<Item> heap;
  heap.reserve(size_t(kSize) * kSize);
  const std::greater<Item> later;
  for (auto _ : state) {
    std::fill(dist.begin(), dist.end(), 0xFFFFu);
    int32_t start = 512 * kSize + 512;
    dist[start] = 0;
    heap.clear();
    heap.push_back({0, start});
    while (!heap.empty()) {
      std::pop_heap(heap.begin(), heap.end(), later);
      auto [d, cell] = heap.back();
      heap.pop_back();
      if (d > dist[cell]) continue;
      int x = cell % kSize, y = cell / kSize;
      for (int k = 7; k >= 0; --k) {
        int nx = x + PF_DirX[k], ny = y + PF_DirY[k];
        if (nx < 0 || ny < 0 || nx >= kSize || ny >= kSize) continue;
        int32_t n = ny * kSize + nx;
        uint16_t c = cost->Cells[n];
        if (c == 0) continue;
        uint32_t candidate = d + uint32_t(c) * PF_DirWeight[k];
        if (candidate < dist[n]) {
          dist[n] = candidate;
          heap.push_back({candidate, n});
          std::push_heap(heap.begin(), heap.end(), later);
        }
      }
    }
    benchmark::DoNotOptimize(dist.data());
  }
}
BENCHMARK(BM_DijkstraReference)->Unit(benchmark::kMillisecond);

void BM_SpreadToFarTarget(benchmark::State& state) {
  TPF_Tracker& t = World().tracker;
  auto plan = [&t] {
    t.ResetPenalty();
    t.ClearSources();
    t.AddSource(Packed(100, 100), 0);
    return t.Spread(Packed(950, 950), true);
  };
  bool reached = plan();
  int64_t before = g_allocations.load();
  for (auto _ : state) reached = plan();
  CountAllocations(state, before);
  state.counters["reached"] = reached;
  state.counters["target_distance"] = PF_GetCell(t.Distance, 950, 950);
}
BENCHMARK(BM_SpreadToFarTarget)->Unit(benchmark::kMillisecond);

// The same wave and the path walked back from the target, as the campaign's plans find them: no
// front order is kept and the map's distance grid is not written.
void BM_FindPathToFarTarget(benchmark::State& state) {
  TPF_Tracker& t = World().tracker;
  auto plan = [&t] {
    t.ResetPenalty();
    t.ClearSources();
    t.AddSource(Packed(100, 100), 0);
    return t.FindPath(Packed(950, 950), true);
  };
  bool reached = plan();
  int64_t before = g_allocations.load();
  for (auto _ : state) reached = plan();
  CountAllocations(state, before);
  state.counters["reached"] = reached;
  state.counters["path_cost"] = t.PathCost;
}
BENCHMARK(BM_FindPathToFarTarget)->Unit(benchmark::kMillisecond);

// The first spread on a new work area, as when a scenario starts or the planning workers start.
void BM_FirstSpreadToFarTarget(benchmark::State& state) {
  TPF_Grid* cost = World().cost;
  int64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TPF_Map map = PF_CreateMap(cost);
    TPF_Tracker t;
    t.Init(map, 0, false);
    t.ResetPenalty();
    t.AddSource(Packed(100, 100), 0);
    const int64_t before = g_allocations.load();
    state.ResumeTiming();
    benchmark::DoNotOptimize(t.Spread(Packed(950, 950), true));
    state.PauseTiming();
    allocations += g_allocations.load() - before;
    PF_FreeMap(map);
    state.ResumeTiming();
  }
  state.counters["allocs_per_iter"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}
BENCHMARK(BM_FirstSpreadToFarTarget)->Unit(benchmark::kMillisecond);

void BM_BuildPath500(benchmark::State& state) {
  TPF_Tracker& t = World().tracker;
  t.ResetPenalty();
  t.ClearSources();
  t.AddSource(Packed(100, 100), 0);
  t.Spread(Packed(560, 330), true);
  for (auto _ : state) {
    t.BuildPath(Packed(560, 330), true);
    benchmark::DoNotOptimize(t.WayPoints.data());
  }
  state.counters["path_cells"] = t.StepCount + 1;
  state.counters["way_points"] = double(t.WayPoints.size());
}
BENCHMARK(BM_BuildPath500)->Unit(benchmark::kMicrosecond);

void BM_NoPath(benchmark::State& state) {
  Terrain& w = World();
  // Wall in the target with a ring of cliffs, for this benchmark only.
  std::vector<uint16_t> saved = w.cost->Cells;
  for (int y = 945; y <= 955; ++y)
    for (int x = 945; x <= 955; ++x)
      if (std::max(std::abs(x - 950), std::abs(y - 950)) == 4) PF_SetCell(w.cost, x, y, 0);
  auto plan = [&w] {
    w.tracker.ResetPenalty();
    w.tracker.ClearSources();
    w.tracker.AddSource(Packed(100, 100), 0);
    return w.tracker.Spread(Packed(950, 950), true);
  };
  bool reached = plan();
  int64_t before = g_allocations.load();
  for (auto _ : state) reached = plan();
  CountAllocations(state, before);
  w.cost->Cells = saved;
  state.counters["reached"] = reached;
}
BENCHMARK(BM_NoPath)->Unit(benchmark::kMillisecond);

// Labelling the map's regions: what a plan pays once after a cell turned blocked or enterable.
void BM_LabelRegions(benchmark::State& state) {
  std::vector<int32_t> labels;
  PF_LabelRegions(*World().cost, labels);
  for (auto _ : state) {
    PF_LabelRegions(*World().cost, labels);
    benchmark::DoNotOptimize(labels.data());
  }
  state.counters["regions"] = *std::max_element(labels.begin(), labels.end());
}
BENCHMARK(BM_LabelRegions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
