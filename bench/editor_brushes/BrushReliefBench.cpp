// A relief stroke with all its repairs (levels, cliffs, texturing, passability and path grid, the
// re-seat of the items) on maps of 512 and 1024: the stroke's cost follows the brush, not the map;
// and radius 5 against radius 20 on the large map.
#include <benchmark/benchmark.h>

#include "campaign/CampaignState.h"
#include "editor/LandscapeEdit/BrushRelief.h"
#include "editor/LandscapeEdit/EditorRandom.h"
#include "tests/landscape/TerrainTestSupport.h"

namespace {

// A rough map with its path grid.
struct TBenchMap {
  explicit TBenchMap(int32_t n) : map(Terrain_RandomMap(n, 7, 20000)) {
    Land_CalkTexturesAndNormals(*map, terrain);
    tool.View.Map = map.get();
    tool.Terrain = &terrain;
    paths.Paths.MapLimit = n - 128;
    paths.Paths.MakeGrid(n - 255, n - 255);
    tool.Paths = &paths;
    brush.Force = 40;
    EdRandom_SetSeed(11);
  }
  std::unique_ptr<TMapState> map;
  TTerrainState terrain;
  TCampaignState paths;
  TToolContext tool;
  TBrushSettings brush;
};

// Noise strokes (stamp 0) raise and lower alike, so the ground stays rough however long it runs.
void Stroke(benchmark::State& state, int32_t n, int32_t radius) {
  TBenchMap m(n);
  const int32_t c = n / 2 + 5;
  for (auto _ : state) Brush_Relief(m.tool, m.brush, c, c, radius, 7, 2, 0, false, true);
}

void BM_ReliefStrokeRadius10(benchmark::State& state) { Stroke(state, int32_t(state.range(0)), 10); }
BENCHMARK(BM_ReliefStrokeRadius10)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_ReliefStrokeN1024(benchmark::State& state) { Stroke(state, 1024, int32_t(state.range(0))); }
BENCHMARK(BM_ReliefStrokeN1024)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
