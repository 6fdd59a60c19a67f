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
#include "tests/landscape/TerrainTestSupport.h"

namespace {

void NoSleep(int32_t) {}
void NoHalt() {}

int32_t Place(T3D_Scene& scene, T3D_Render& render, const TMapRenderHost& host, int32_t slot, bool water) {
  const int32_t index = scene.Mesh_Add(slot, render.Mesh_Get(slot)->MeshName);
  T3D_SceneMesh* sm = scene.Mesh_Get(index);
  sm->Groups = 8;
  const std::string& shaders = host.Folders.LandscapeShadersFolder;
  sm->SetShader(shaders + (water ? "Water_VS.bin" : "Land_VS.bin"), "MAIN", 1);
  sm->SetShader(shaders + (water ? "Water_PS.bin" : "Land_PS.bin"), "MAIN", 0);
  sm->SetShader(shaders + "Shadow_Land_PS.bin", "1DEPTH", 0);
  sm->SetState(RS_CULL, 4), sm->SetState(RS_ALPHAMODE, 0);
  sm->Constants.SetMatrix(1, 4, "WORLD", -1);
  sm->Constants.SetMatrix(1, 0, "Proj", -1);
  sm->Constants.BindName("Proj", "WORLD");
  sm->Constants.BindMatrix("Proj", scene.Camera.m);
  sm->Constants.BindMatrix("Proj", scene.Projection.m);
  return index;
}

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
  for (int32_t c = 1; c <= cells.LandCellCount; ++c) {
    Place(scene, render, host, cells.PlainCellMeshes[size_t(c)], false);
    Place(scene, render, host, cells.HillCellMeshes[size_t(c)], false);
    Place(scene, render, host, cells.WaterCellMeshes[size_t(c)], true);
  }
  TLightState light;
  Load_RavOzavOptions(light, NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data") + "\\");
  Light_SetTimeOfDay(light, int64_t(14 * 60) * 10000);
  pipe.MapCameraPos = {200, 0, 200};
  pipe.MapCameraDistance = 120;
  pipe.MapCameraPitch = 1.1f;
  MapPipe_UpdateCamera(pipe);
  const TVec3 sun = Vec3_Normalize(light.CurrentLight.LightPos);
  Matrix_LookAt(Vec3_Add(pipe.MapCameraPos, Vec3_Scale(sun, 300)), pipe.MapCameraPos, {0, 1, 0},
                pipe.LightViewMatrix);
  pipe.LightProjMatrix = Matrix_Identity();
  pipe.LightProjMatrix(0, 0) = pipe.LightProjMatrix(1, 1) = 2.0f / 200;
  pipe.LightProjMatrix(2, 2) = 1.0f / 600, pipe.LightProjMatrix(2, 3) = -1.0f / 600;
  pipe.ShadowMatrix =
      Matrix_Multiply(Matrix_Multiply(pipe.LightViewMatrix, pipe.LightProjMatrix), pipe.ProjPixelBias);
  light.LightChanged = true;
  MapPipe_SetLightConstants(pipe, host, light, {}, {});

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
