// One MAP frame at a fixed camera on maps of N = 512 and N = 1024: the culling pass and the
// shadow and main passes as the frame draws them. Cells outside the view are culled, so the
// frame's cost should barely grow with the map. Draw calls and triangles are counted per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_System/Files.h"
#include "landscape/Light.h"
#include "landscape/Render/LandCells.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Terrain.h"
#include "bench/landscape_render/MapBenchScene.h"
#include "tests/landscape/TerrainTestSupport.h"

namespace {

void NoSleep(int32_t) {}
void NoHalt() {}

void BM_MapFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  D3D_SleepProc = NoSleep, D3D_HaltProc = NoHalt;
  const int32_t side = static_cast<int32_t>(state.range(0));
  T3D_Render render;
  if (!render.Init(nullptr, 512, 512, false, 0, 0, D3DFMT_D24S8)) {
    state.SkipWithError("no device");
    return;
  }
  TMapRenderHost host;
  host.Render = &render;
  host.Folders.LandscapeShadersFolder =
      NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data/Landscape/Shaders") + "\\";
  TMapPipe pipe;
  pipe.ShadowMapSize = 1024;
  MapPipe_Create(pipe, host, 512, 512);
  T3D_Scene& scene = *MapPipe_Scene(host);

  auto map = Terrain_RandomMap(side, 7, 0);
  TTerrainState terrain;
  Land_CalkTexturesAndNormals(*map, terrain);
  TLandCells cells;
  Cells_BuildLand(cells, *map, terrain.LandCellsPerRow, host);
  MapBench_PlaceLand(scene, render, host, cells);
  TLightState light;
  Load_RavOzavOptions(light, NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data") + "\\");
  Light_SetTimeOfDay(light, int64_t(14 * 60) * 10000);
  pipe.MapCameraPos = {200, 0, 200};
  pipe.MapCameraDistance = 120;
  pipe.MapCameraPitch = 1.1f;
  MapPipe_UpdateCamera(pipe);
  MapBench_AimSun(pipe, host, light);

  for (auto _ : state) {
    MapPipe_Invalidate(host);
    scene.RenderPass_Find("PIPE")->Pipeline_Calculate();
    scene.Render(false);
  }
  state.counters["draw_calls"] = double(scene.StatDrawCalls);
  state.counters["triangles"] = double(scene.StatPrimitives);
  state.counters["scene_meshes"] = double(cells.LandCellCount * 3);
}
BENCHMARK(BM_MapFrame)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
