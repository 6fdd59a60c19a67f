// The building screen's active frame over Sample's town against the map frame behind it. The map
// frame runs its campaign step on the render worker beside a stand-in for the device's drawing of
// "MAP" (2 ms busy); the building frame draws the window, the army panel and the two market lists
// and renders the "2D" scene on an offscreen device. The building frame should cost at most 1.2
// times the map frame: compare the median_ms counters of BM_BuildingFrame and BM_MapFrameBehind.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/game/FrameTimes.h"
#include "bench/game/OffscreenGame.h"
#include "campaign/CampaignDriver.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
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
constexpr int64_t DrawNs = 2'000'000;
constexpr int32_t Frames = 600;
constexpr int32_t DeviceFrames = 100;  // the software device draws the whole board each frame

void Draw() {
  const int64_t end = CampaignDriver_SteadyNanoseconds() + DrawNs;
  while (CampaignDriver_SteadyNanoseconds() < end) {
  }
}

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
    MapScreenLinks.RenderScene = [](bool) { Draw(); };
    Ready = true;
  }
  ~TTownGame() {
    Map_StopWorker();
    Map_BindSession(nullptr);
    MapScreenLinks = {};
  }
};

void BM_MapFrameBehind(benchmark::State& state) {
  TTownGame game;
  if (!game.Ready) return state.SkipWithError("Sample could not be read");
  Map_StartWorker(*game.Sample.Session);
  std::vector<double> frames;
  for (auto _ : state)
    for (int32_t i = 0; i < Frames; ++i)
      game_bench::TimeFrame(frames, [] {
        VirtualClock += 25;
        Map_Frame();
      });
  game_bench::ReportFrameTimes(state, frames);
}
BENCHMARK(BM_MapFrameBehind)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BuildingFrame(benchmark::State& state) {
  if (!StartDevice()) return state.SkipWithError("no offscreen device");
  TTownGame game;
  if (!game.Ready) return state.SkipWithError("Sample could not be read");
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
