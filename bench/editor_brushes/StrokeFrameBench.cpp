// A radius-20 relief stroke with every repair the editor's view makes after it (the touched
// chunks' terrain meshes rebuilt on the device, their overlays, passability and the path grid)
// against one MAP frame of the same map at the editor's camera on the same device: a stroke that
// costs no more than a frame keeps up with the mouse.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "campaign/CampaignState.h"
#include "editor/LandscapeEdit/BrushRelief.h"
#include "editor/LandscapeEdit/ChunkRebuild.h"
#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/Folders.h"
#include "landscape/Light.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/MapRender.h"
#include "landscape/Render/MapScene.h"
#include "tests/landscape/TerrainTestSupport.h"

namespace {

void NoSleep(int32_t) {}
void NoHalt() {}

constexpr int32_t kSide = 512, kWidth = 640, kHeight = 480;

// A rough map drawn in the editor's "MAP" scene with its overlays and path grid, wired into a tool
// context as the main window wires its own.
struct TStrokeScene {
  bool Start() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    D3D_SleepProc = NoSleep, D3D_HaltProc = NoHalt;
    if (!render.Init(nullptr, kWidth, kHeight, false, 0, 0, D3DFMT_D24S8)) return false;
    // The project's own landscape textures and shaders.
    const std::string data = NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data") + "\\";
    host.Render = &render;
    host.Folders = Folders_Build(data);
    host.Folders.LandscapeShadersFolder = data + "Landscape\\Shaders\\";
    host.Program = TMapProgram::Editor;
    pipe.ShadowMapSize = 1024;
    if (!MapPipe_Create(pipe, host, kWidth, kHeight)) return false;
    map = Terrain_RandomMap(kSide, 7, 20000);
    Land_CalkTexturesAndNormals(*map, terrain);
    Cells_BuildLand(land, *map, terrain.LandCellsPerRow, host);
    context.Host = host, context.Pipe = &pipe, context.Scene = &items, context.Map = map.get();
    context.World = &world, context.Land = &land;
    for (int32_t c = 1; c <= land.LandCellCount; ++c) MapScene_AddLandCell(context, c);
    tool.View = context;
    tool.Terrain = &terrain;
    Cells_BuildGrid(tool.Overlays, *map, terrain.LandCellsPerRow, 0, host);
    Cells_BuildMove(tool.Overlays, *map, terrain.LandCellsPerRow, 0, host);
    Cells_BuildFlow(tool.Overlays, *map, terrain.BlockGrid, terrain.LandCellsPerRow, 0, host);
    paths.Paths.MapLimit = kSide - 128;
    paths.Paths.MakeGrid(kSide - 255, kSide - 255);
    tool.Paths = &paths;
    Tool_RebuildForest(tool);
    brush.Force = 40;
    EdRandom_SetSeed(11);

    Load_RavOzavOptions(light, data);
    Light_SetTimeOfDay(light, int64_t(14 * 60) * 10000);
    pipe.MapCameraPos = {float(kSide / 2), 0, float(kSide / 2)};
    pipe.MapCameraDistance = 120;
    pipe.MapCameraPitch = 1.1f;
    MapPipe_UpdateCamera(pipe);
    light.LightChanged = true;
    MapPipe_SetLightConstants(pipe, host, light, {}, {});
    return true;
  }
  void Frame() {
    T3D_Scene& scene = *MapPipe_Scene(host);
    MapPipe_Invalidate(host);
    scene.RenderPass_Find("PIPE")->Pipeline_Calculate();
    scene.Render(false);
  }

  T3D_Render render;
  TMapRenderHost host;
  TMapPipe pipe;
  std::unique_ptr<TMapState> map;
  TTerrainState terrain;
  TWorldResources world;
  TMapScene items;
  TMapSceneContext context;
  TLandCells land;
  TCampaignState paths;
  TToolContext tool;
  TBrushSettings brush;
  TLightState light;
};

// Each case makes its own device, map and scene, warms them untimed and frees them at its end, so
// cases run in any order or interleaved measure the same: a device draws into the context made
// current last on the thread, and a scene kept from another case would draw into a freed one.

// Noise strokes raise and lower alike, so the ground stays rough however long the run.
void BM_Stroke20WithMeshes(benchmark::State& state) {
  TStrokeScene s;
  if (!s.Start()) return state.SkipWithError("no device");
  const int32_t c = kSide / 2 + 5;
  // The first repair makes the touched chunks' device buffers: not one of the timed strokes.
  Brush_Relief(s.tool, s.brush, c, c, 20, 7, 2, 0, false, true);
  for (auto _ : state) Brush_Relief(s.tool, s.brush, c, c, 20, 7, 2, 0, false, true);
  state.counters["chunks"] = double(DirtyChunks().size());
}
// Wall time: the device draws on threads of its own.
BENCHMARK(BM_Stroke20WithMeshes)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void BM_MapFrameOfTheSameMap(benchmark::State& state) {
  TStrokeScene s;
  if (!s.Start()) return state.SkipWithError("no device");
  // The first frame compiles the shaders and fills the device's buffers: not one of the timed frames.
  s.Frame();
  for (auto _ : state) s.Frame();
  state.counters["draw_calls"] = double(MapPipe_Scene(s.host)->StatDrawCalls);
}
BENCHMARK(BM_MapFrameOfTheSameMap)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
