// A tree stroke with its repairs (forest floor, passability, path grid) on a map of 1024 holding
// 1,000 or 60,000 trees: a stroke's cost follows the brush, not the tree table.
#include <benchmark/benchmark.h>

#include "campaign/CampaignState.h"
#include "editor/LandscapeEdit/BrushTrees.h"
#include "editor/LandscapeEdit/EditorRandom.h"
#include "landscape/Render/WorldResources.h"
#include "tests/landscape/TerrainTestSupport.h"

namespace {

void BM_TreeStroke(benchmark::State& state) {
  const int32_t n = 1024;
  auto map = Terrain_RandomMap(n, 11, int32_t(state.range(0)));
  TTerrainState terrain;
  Land_CalkTexturesAndNormals(*map, terrain);
  TWorldResources world;
  world.TreeModelRanges[4] = {1, 4};
  world.TreeModelCount = 4;
  TCampaignState paths;
  paths.Paths.MapLimit = n - 128;
  paths.Paths.MakeGrid(n - 255, n - 255);
  TToolContext tool;
  tool.View.Map = map.get();
  tool.View.World = &world;
  tool.Terrain = &terrain;
  tool.Paths = &paths;
  const TTreeBrush brush{100, state.range(2) != 0, TGenLevels{}};
  EdRandom_SetSeed(5);
  for (auto _ : state) Brush_Trees(tool, brush, 500, 530, int32_t(state.range(1)), 4);
  state.counters["trees"] = double(map->MapTreeCount);
}
BENCHMARK(BM_TreeStroke)
    ->Args({1000, 10, 1})
    ->Args({60000, 10, 1})
    ->Args({60000, 20, 1})
    ->Args({1000, 10, 0})
    ->Args({60000, 10, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
