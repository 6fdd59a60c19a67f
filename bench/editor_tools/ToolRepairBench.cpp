// The repairs after placing a building against the whole-map passability and path grid they
// replace (N 1024), and levelling under a building on maps of 512 and 1024: the tools' work
// follows the item, not the map.
#include <benchmark/benchmark.h>

#include "campaign/CampaignState.h"
#include "editor/LandscapeEdit/ChunkRebuild.h"
#include "editor/LandscapeEdit/LevelGround.h"
#include "landscape/Render/WorldResources.h"
#include "tests/landscape/TerrainTestSupport.h"

namespace {

// A rough map with its path grid and one building of footprint radius 6 at the centre.
struct TBenchMap {
  explicit TBenchMap(int32_t n) : map(Terrain_RandomMap(n, 7, 20000)) {
    Land_CalkTexturesAndNormals(*map, terrain);
    world.BuildingModels.push_back({});
    world.BuildingModelCount = 1;
    world.BuildingModelRanges[1] = {1, 1};
    tool.View.Map = map.get();
    tool.View.World = &world;
    tool.Terrain = &terrain;
    tool.ModelRadius = {0, 6};
    paths.Paths.MapLimit = n - 128;
    paths.Paths.MakeGrid(n - 255, n - 255);
    tool.Paths = &paths;
    const int32_t b = map->MapBuildingCount = 1;
    TMapBuilding& record = map->MapBuildings[size_t(b)];
    record = TMapBuilding{};
    record.X = record.Z = float(n / 2) + 0.3f, record.Scale = 1, record.Category = 1;
  }
  std::unique_ptr<TMapState> map;
  TTerrainState terrain;
  TWorldResources world;
  TCampaignState paths;
  TToolContext tool;
};

void BM_ItemPassability(benchmark::State& state) {
  TBenchMap m(1024);
  for (auto _ : state) Tool_UpdateItemPassability(m.tool, TOOL_BUILDING, 1);
}
BENCHMARK(BM_ItemPassability)->Unit(benchmark::kMillisecond);

// What a tool would do without its chunk list: the whole map's passability and path grid.
void BM_WholeMapPassability(benchmark::State& state) {
  TBenchMap m(1024);
  for (auto _ : state) Tool_RebuildForest(m.tool);
}
BENCHMARK(BM_WholeMapPassability)->Unit(benchmark::kMillisecond);

void BM_LevelUnderBuilding(benchmark::State& state) {
  TBenchMap m(int32_t(state.range(0)));
  for (auto _ : state) Tool_LevelUnderBuilding(m.tool, 1);
}
BENCHMARK(BM_LevelUnderBuilding)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
