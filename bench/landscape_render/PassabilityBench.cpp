// Passability of a whole N = 1024 map with trees, buildings and objects: the index map drawn at
// its full 2560 texels, read back and walked vertex by vertex.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_System/Files.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/MapScene.h"
#include "landscape/Render/PassabilityMap.h"
#include "landscape/Render/WorldResources.h"
#include "landscape/Terrain.h"
#include "tests/landscape/TerrainTestSupport.h"

namespace {

// Installed in D3D_SleepProc and D3D_HaltProc, so whatever the renderer calls through them returns
// at once and adds no waiting to the timing.
void NoSleep(int32_t) {}
void NoHalt() {}

// One flat square at y = height, reaching from -half to half in x and z: half 3 and height 2 give
// a 6 x 6 square two units up. The returned slot is what the model tables below store.
int32_t Box(T3D_Render& render, const std::string& name, float half, float height) {
  const int32_t slot = render.Mesh_Create(MESH_NORMALMAPPED, name, 1);
  T3D_VertexArray v;
  TIntArray indices;
  for (const TVec3 p : {TVec3{-half, height, -half}, TVec3{half, height, -half}, TVec3{half, height, half},
                        TVec3{-half, height, half}}) {
    T3D_Vertex vertex;
    vertex.Position = p, vertex.Normal = {0, 1, 0}, vertex.Color = 0xFFFFFFFF;
    v.push_back(vertex);
  }
  // Two triangles that share the diagonal from corner 0 to corner 2 and wind the same way, so both
  // face the same side.
  for (int32_t i : {0, 2, 1, 0, 3, 2}) indices.push_back(i);
  render.Mesh_Get(slot)->ImportGeometry(v, indices);
  return slot;
}

void BM_PassabilityWholeMap(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  D3D_SleepProc = NoSleep, D3D_HaltProc = NoHalt;
  T3D_Render render;
  if (!render.Init(nullptr, 256, 256, false, 0, 0, D3DFMT_D24S8)) {
    state.SkipWithError("no device");
    return;
  }
  TMapRenderHost host;
  host.Render = &render;
  host.Folders.LandscapeShadersFolder =
      NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data/Landscape/Shaders") + "\\";
  TMapPipe pipe;
  pipe.ShadowMapSize = 512;
  MapPipe_Create(pipe, host, 256, 256);

  constexpr int32_t side = 1024;
  auto map = Terrain_RandomMap(side, 11, 20000);
  TTerrainState terrain;
  Land_CalkTexturesAndNormals(*map, terrain);
  TWorldResources world;
  world.BuildingModels.push_back({Box(render, "House", 3, 2), Box(render, "House_Collision", 2, 1),
                                  Box(render, "House_Enter", 1, 0.1f)});
  world.BuildingModelCount = 1;
  world.ObjectModels.push_back({Box(render, "Rock", 1.5f, 1)});
  world.ObjectModelCount = 1;
  // Entry 0 is left as it was: categories and kinds count from 1, and each gets the same range
  // because there is only one model of either sort.
  for (int32_t c = 1; c <= BUILDING_CATEGORY_COUNT; ++c) world.BuildingModelRanges[size_t(c)] = {1, 1};
  for (int32_t k = 1; k <= OBJECT_KIND_COUNT; ++k) world.ObjectModelRanges[size_t(k)] = {1, 1};
  // Replaces whatever models the random map gave, as the tables above hold a single building and a
  // single object.
  for (int32_t b = 1; b <= map->MapBuildingCount; ++b) map->MapBuildings[size_t(b)].Model = 0;
  for (int32_t o = 1; o <= map->MapObjectCount; ++o) map->MapObjects[size_t(o)].Model = 0;
  TMapScene items;
  TMapSceneContext context;
  context.Host = host, context.Pipe = &pipe, context.Scene = &items, context.Map = map.get(),
  context.World = &world;
  MapScene_AddLandscape(context);

  // Only this call is timed; the map, models and scene above are built once and serve every
  // iteration.
  for (auto _ : state) Land_CalkPassabilityOnMap(*map, terrain, {}, &pipe, host, &world, {});
  // Vertices run to side inclusive, so 1025 x 1025 = 1,050,625 are checked. The count is taken
  // after the timed loop and shows the result of its last run.
  int64_t blocked = 0;
  for (int32_t x = 0; x <= side; ++x)
    for (int32_t z = 0; z <= side; ++z) blocked += map->MapVertices(x, z).Passability == 0;
  state.counters["blocked"] = double(blocked);
}
BENCHMARK(BM_PassabilityWholeMap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
