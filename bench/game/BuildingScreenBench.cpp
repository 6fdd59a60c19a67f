// The building screen's active frame over Sample's town against the map frame behind it, both on
// the same offscreen device at 1500 x 1050. The map frame runs its campaign step on the render worker
// beside the drawing of "MAP": Sample's own land cells through the map's passes, at the camera in
// front of the town. The building frame draws the window, the army panel and the two market lists
// and renders the "2D" scene. The building frame should cost at most 1.2 times the map frame:
// compare the median_ms counters of BM_BuildingFrame and BM_MapFrameBehind.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/game/FrameTimes.h"
#include "bench/game/OffscreenGame.h"
#include "bench/landscape_render/MapBenchScene.h"
#include "campaign/CampaignDriver.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/Files.h"
#include "game/Map/MapCommands.h"
#include "game/Map/MapScreen.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Town/BuildingRules.h"
#include "game/Town/BuildingWindow.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/TimeSource.h"
#include "gamedata/Support/SupportRender.h"
#include "landscape/Light.h"
#include "landscape/Render/LandCells.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Terrain.h"
#include "tests/game_map/MapSampleGame.h"

namespace {

namespace fs = std::filesystem;

uint32_t VirtualClock = 1000;

const fs::path& Scratch() {
  static const fs::path folder =
      fs::temp_directory_path() / ("tv_bench_building_" + std::to_string(::getpid()));
  return folder;
}

// The offscreen device, the "2D" scene and the fonts, once for the program.
bool StartDevice() {
  static const bool ready = [] {
    if (!OffscreenGame_Start(Scratch())) return false;
    Load_Fonts(NativeToEnginePath(TV_PROGRAM_DIR) + "\\Interface\\Common\\Fonts\\");
    return true;
  }();
  return ready;
}
constexpr int32_t Frames = 100;
constexpr int32_t DeviceFrames = 100;  // the software device draws the whole board each frame

// The map's drawing of a map: its land cells placed in the pipe's "MAP" scene, lit at two in the
// afternoon, the camera at distance 34 in front of building 1 as the screen's flight ends.
struct TMapDrawing {
  TMapRenderHost Host;
  TMapPipe Pipe;
  TTerrainState Terrain;
  TLandCells Cells;
  TLightState Light;
  T3D_Scene* Scene = nullptr;

  bool Start(TMapState& map) {
    T3D_Render* render = SupportRender().Render.get();
    if (!render) return false;
    Host.Render = render;
    Host.Folders = GameData().Folders;
    Pipe.ShadowMapSize = 1024;
    if (!MapPipe_Create(Pipe, Host, 1500, 1050)) return false;
    Scene = MapPipe_Scene(Host);
    if (!Scene) return false;
    Land_CalkTexturesAndNormals(map, Terrain);
    Cells_BuildLand(Cells, map, Terrain.LandCellsPerRow, Host);
    MapBench_PlaceLand(*Scene, *render, Host, Cells);
    Load_RavOzavOptions(Light, NativeToEnginePath(TV_PROGRAM_DIR) + "\\");
    Light_SetTimeOfDay(Light, int64_t(14 * 60) * 10000);
    const TMapBuilding& town = map.MapBuildings[1];
    Pipe.MapCameraPos = {town.X, town.Y + 5, town.Z};
    Pipe.MapCameraDistance = 34;
    Pipe.MapCameraPitch = 0.4f;
    Pipe.MapCameraYaw = -town.Angle;
    MapPipe_UpdateCamera(Pipe);
    MapBench_AimSun(Pipe, Host, Light);
    return true;
  }
  void Draw() {
    MapPipe_Invalidate(Host);
    Scene->RenderPass_Find("PIPE")->Pipeline_Calculate();
    Scene->Render(false);
  }
};

// Sample as the map's running game, the hero standing in the town with gold to spend.
struct TTownGame {
  game_map::TSampleGame Sample;
  bool Ready = false;
  TTownGame() {
    if (!Sample.Start()) return;
    TimeSource = [](bool) { return VirtualClock; };
    Map_BindSession(Sample.Session.get());
    MapSuspended = false;
    Map_ResetState();
    MapPauseMode = false;
    MapLastClock = int32_t(VirtualClock);
    Sample.Session->State.ArmyTable[HeroArmy].Building = 1;
    Sample.Session->State.ArmyTable[HeroArmy].Gold = 100000;
    // The device keeps the cells' meshes: made once for both benchmarks.
    static TMapDrawing drawing;
    static const bool drawn = drawing.Start(*Sample.Map);
    Ready = drawn;
    MapScreenLinks.RenderScene = [](bool) { drawing.Draw(); };
  }
  ~TTownGame() {
    Map_StopWorker();
    Map_BindSession(nullptr);
    MapScreenLinks = {};
  }
};

void BM_MapFrameBehind(benchmark::State& state) {
  if (!StartDevice()) return state.SkipWithError("no offscreen device");
  TTownGame game;
  if (!game.Ready) return state.SkipWithError("Sample or its map drawing could not be made");
  Map_StartWorker(*game.Sample.Session);
  std::vector<double> frames;
  for (auto _ : state)
    for (int32_t i = 0; i < Frames; ++i)
      game_bench::TimeFrame(frames, [] {
        VirtualClock += 25;
        Map_Frame();
        SupportRender().Render->Present(nullptr, nullptr);
      });
  game_bench::ReportFrameTimes(state, frames);
}
BENCHMARK(BM_MapFrameBehind)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BuildingFrame(benchmark::State& state) {
  if (!StartDevice()) return state.SkipWithError("no offscreen device");
  TTownGame game;
  if (!game.Ready) return state.SkipWithError("Sample or its map drawing could not be made");
  TGUI_GraphicWindow* window = Building_CreateWindow();
  if (!window) return state.SkipWithError("no building window");
  Building_Open(1);
  window->WindowProc(GUI_WND_SHOW, window);
  VirtualClock += 1000;
  window->WindowProc(1, window);
  if (Building_Folder != FolderMarket) state.SkipWithError("the town did not open on its market");
  std::vector<double> frames;
  for (auto _ : state)
    for (int32_t i = 0; i < DeviceFrames; ++i)
      game_bench::TimeFrame(frames, [window] {
        VirtualClock += 25;
        window->WindowProc(GUI_WND_ACTIVE, window);
        SupportRender().Render->Present(nullptr, nullptr);
      });
  game_bench::ReportFrameTimes(state, frames);
  Building_FreeWindow();
}
BENCHMARK(BM_BuildingFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  Engine_Startup();
  return game_bench::RunBenchmarks(argc, argv, Scratch());
}
