// Starting "Sample" the way the scenario loading screen's thread starts it, without a window: the
// header read, the bare scenario read, the terrain and the campaign start, and the whole start with
// its restart copy. The whole start should cost little more than the bare read, and a header read
// (the scenario list reads one per file) a small part of it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/game/FrameTimes.h"
#include "campaign/MainAIOptions.h"
#include "campaign/PathGrid.h"
#include "campaign/UnitRecalc.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/Files.h"
#include "game/Front/ScenarioStart.h"
#include "game/Front/SelectHero.h"
#include "game/Front/SelectScenario.h"
#include "game/Saves/SaveGame.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "gamedata/Support/SupportRender.h"
#include "landscape/ScenarioHeader.h"
#include "landscape/ScenarioReader.h"

namespace {

namespace fs = std::filesystem;

struct TStartWorld {
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  std::unique_ptr<TMapState> Map = std::make_unique<TMapState>();
  std::unique_ptr<TGameSession> Session;
  std::string Program = NativeToEnginePath(TV_PROGRAM_DIR) + "\\";
  std::string Sample = Program + "Scenarios\\Sample.Zvl";
  fs::path User = fs::temp_directory_path() / ("tv_bench_start_" + std::to_string(::getpid()));

  TStartWorld() {
    GameData_Init(GameData(), Program);
    Load_Bonuses(*Rules, GameData(), false);
    Load_Spells(*Rules, GameData(), false);
    Load_Items(*Rules, GameData(), false);
    Load_Units(*Rules, GameData(), false, false);
    Session = std::make_unique<TGameSession>(*Map, *Rules);
    Session->ProgramFolder = Program;
    Load_MainAIOptions(Session->AI, GameData(), *Rules, Unit_TypeRecalcHook(*Rules, Session->AI));
    fs::create_directories(User);
    UserFolder = NativeToEnginePath(User.string()) + "\\";
    PlayerName = "bench";
  }
  // What the start reads, set again by each benchmark that starts: another one run before it (the
  // loading screen's frees its screens, the scenario list with them) leaves none chosen.
  void Choose() {
    TScenarioRow row;
    row.Folder = Program + "Scenarios\\";
    row.FileName = "Sample.Zvl";
    MainScenarioList.Data.Rows = {row};
    ChosenScenarioRow = 0;
    ChosenHero = 1;
    ScenarioStart_Session = Session.get();
    ScenarioStart_Seed = 5;
  }
  ~TStartWorld() {
    SaveGame_Finish();
    ScenarioStart_Session = nullptr;
    MainScenarioList = {};
    std::error_code ignored;
    fs::remove_all(User, ignored);
  }
};

TStartWorld& World() {
  static TStartWorld world;
  return world;
}

void BM_HeaderRead(benchmark::State& state) {
  TStartWorld& world = World();
  for (auto _ : state) benchmark::DoNotOptimize(Map_ReadHeader(*world.Map, world.Sample));
}
BENCHMARK(BM_HeaderRead)->Unit(benchmark::kMillisecond);

// The bare read: what the start cannot do without.
void BM_ScenarioRead(benchmark::State& state) {
  TStartWorld& world = World();
  for (auto _ : state)
    if (!Map_ReadScenario(*world.Map, world.Sample, world.Session->Read)) state.SkipWithError("refused");
}
BENCHMARK(BM_ScenarioRead)->Unit(benchmark::kMillisecond);

// The campaign's start over a read scenario: the path grid and every table.
void BM_CampaignStart(benchmark::State& state) {
  TStartWorld& world = World();
  Map_ReadScenario(*world.Map, world.Sample, world.Session->Read);
  world.Session->Context.HeroType = 1;
  for (auto _ : state) GameSession_StartNew(*world.Session, 5);
}
BENCHMARK(BM_CampaignStart)->Unit(benchmark::kMillisecond);

// The thread's whole work: header, scenario, campaign, the restart copy handed to its writer.
void BM_StartThread(benchmark::State& state) {
  World().Choose();
  for (auto _ : state) {
    Scenario_StartThread();
    // The restart copy is written on the save writer's thread, beside the loading screen's frames.
    state.PauseTiming();
    SaveGame_Finish();
    state.ResumeTiming();
    if (!ScenarioStart_Succeeded) state.SkipWithError("start refused");
  }
}
BENCHMARK(BM_StartThread)->Unit(benchmark::kMillisecond);

// The loading screen's frames while the start thread runs beside them (each frame also makes the
// device objects the thread queued): the slowest frames (p99) against the median frame.
void BM_LoadingScreenFrames(benchmark::State& state) {
  TStartWorld& world = World();
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("ALSOFT_DRIVERS", "null", 0);
  Shell_OpenOptions(NativeToEnginePath((world.User / "options").string()) + "\\");
  Shell_LoadTexts();
  Shell_SetLanguage("eng");
  Support_InitRender(nullptr, 1280, 1024, false);
  ScreenWidth = 1280, ScreenHeight = 1024;
  Shell_SetVirtualScreen(ScreenWidth, ScreenHeight);
  Loading_CreateScene2D();
  TGUI_GraphicWindow* window = ScenarioLoading_CreateWindow();
  std::vector<double> frames;
  world.Choose();
  for (auto _ : state) {
    ScenarioLoading_WindowProc(GUI_WND_SHOW, window);
    for (int32_t frame = 0; frame < 100000; ++frame) {
      game_bench::TimeFrame(frames, [&] { ScenarioLoading_WindowProc(GUI_WND_ACTIVE, window); });
      if (StartState == 4 && SupportRender().Render->Deferred_IsEmpty()) break;
    }
    SaveGame_Finish();
    if (!ScenarioStart_Succeeded) state.SkipWithError("start refused");
  }
  ScenarioStart_FreeScreens();
  Loading_Free();
  Support_Shutdown(SupportRender());
  game_bench::ReportFrameTimes(state, frames);
}
BENCHMARK(BM_LoadingScreenFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
