// The game's start: each step of the loader thread on its own and all of them in a row (with the
// device objects made at once, as the loading screen makes them from its queue), and the whole
// program from its start to the main menu, run as a child process with a script that ends there.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/game/FrameTimes.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/Handshake/StartHandshake.h"
#include "platform/System/NamedLock.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A private user and run-time folder for the process and the games it starts.
const fs::path& Scratch() {
  static const fs::path folder = [] {
    fs::path path = fs::temp_directory_path() / ("tv_bench_startup_" + std::to_string(::getpid()));
    fs::create_directories(path / "runtime");
    ::setenv("XDG_DATA_HOME", (path / "user").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (path / "runtime").c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    return path;
  }();
  return folder;
}

// The state the loader thread starts from: options, texts, language, a renderer and the "2D" scene.
void Prepare() {
  Scratch();
  GameData_Init(GameData(), NativeToEnginePath(TV_PROGRAM_DIR));
  Shell_OpenOptions(NativeToEnginePath((Scratch() / "user" / "Thornvale").string()) + "\\");
  Shell_LoadTexts();
  Shell_SetLanguage("eng");
  Support_InitRender(nullptr, 1280, 1024, false);
  ScreenWidth = 1280;
  ScreenHeight = 1024;
  Shell_SetVirtualScreen(ScreenWidth, ScreenHeight);
  Loading_CreateScene2D();
}

void Finish() {
  Loading_Free();
  Support_Shutdown(SupportRender());
}

void BM_LoaderStep(benchmark::State& state) {
  const TLoaderStep& step = LoaderSteps[static_cast<size_t>(state.range(0))];
  state.SetLabel(step.Name);
  for (auto _ : state) {
    state.PauseTiming();
    Prepare();
    // The later steps find what the earlier ones made.
    for (const TLoaderStep& earlier : LoaderSteps) {
      if (&earlier == &step) break;
      earlier.Run();
    }
    state.ResumeTiming();
    step.Run();
    state.PauseTiming();
    Finish();
    state.ResumeTiming();
  }
  if (Engine_HasErrors()) state.SkipWithError(Engine_ErrorText().c_str());
}
// Each iteration makes a renderer of its own: a few are enough.
BENCHMARK(BM_LoaderStep)
    ->DenseRange(0, static_cast<int>(LoaderSteps.size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Every step of the loader thread one after another on one thread: the figure a loader that runs
// independent steps side by side is measured against.
void BM_LoaderSerial(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Prepare();
    state.ResumeTiming();
    for (const TLoaderStep& step : LoaderSteps) step.Run();
    state.PauseTiming();
    Finish();
    state.ResumeTiming();
  }
  if (Engine_HasErrors()) state.SkipWithError(Engine_ErrorText().c_str());
}
BENCHMARK(BM_LoaderSerial)->Unit(benchmark::kMillisecond)->Iterations(3);

// The loading screen's frames while the loader thread runs beside them: each frame draws the
// screen and makes up to 10,000,000 bytes of the device objects the thread queued. The figure is
// the slowest frames (p99) against the median frame.
void BM_LoadingScreenFrames(benchmark::State& state) {
  std::vector<double> frames;
  for (auto _ : state) {
    Prepare();
    Loading_CreateWindow();
    LoaderState = 0;
    Loading_WindowProc(GUI_WND_SHOW, Loading_Window);
    Loading_Window->State = GUI_WND_ACTIVE;
    for (int32_t frame = 0; frame < 100000 && Loading_Window->State == GUI_WND_ACTIVE; ++frame) {
      game_bench::TimeFrame(frames, [] { Loading_WindowProc(GUI_WND_ACTIVE, Loading_Window); });
      if (LoaderState == 4 && SupportRender().Render->Deferred_IsEmpty()) break;
    }
    Finish();
  }
  game_bench::ReportFrameTimes(state, frames);
  if (Engine_HasErrors()) state.SkipWithError(Engine_ErrorText().c_str());
}
BENCHMARK(BM_LoadingScreenFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_StartToMainMenu(benchmark::State& state) {
  const fs::path script = Scratch() / "menu.script";
  std::ofstream(script) << "wait MainMenu_Window\n";
  TNamedLock handshake;
  if (!handshake.TryAcquire(StartHandshakeName)) {
    state.SkipWithError("the start handshake is held elsewhere");
    return;
  }
  const std::string game = std::string(TV_PROGRAM_DIR) + "/Thornvale";
  const std::string scriptPath = script.string(), frames = (Scratch() / "frames").string();
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(game.c_str()),       const_cast<char*>("--script"),
                    const_cast<char*>(scriptPath.c_str()), const_cast<char*>("--frames"),
                    const_cast<char*>(frames.c_str()),     nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, game.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the game did not reach its main menu");
      break;
    }
  }
}
BENCHMARK(BM_StartToMainMenu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  Engine_Startup();
  return game_bench::RunBenchmarks(argc, argv, Scratch());
}
