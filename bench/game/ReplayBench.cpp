// The main menu's frame (drawn, rendered and presented) with the game's frame hooks, with and
// without the input recorder: the recorder may add at most 2 % to a frame. Both cases draw the
// same screen; only the recorder differs. The worst case is timed: the key table changes every
// frame, so every frame takes a snapshot, and the records are written to a file once a second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/game/FrameTimes.h"
#include "bench/game/MainMenuGame.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/ErrorText.h"
#include "game/Shell/FrameHooks.h"
#include "game/Shell/Replay.h"
#include "game/Shell/ShellGlobals.h"
#include "platform/Video/VirtualKeys.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Scratch() {
  static const fs::path folder =
      fs::temp_directory_path() / ("tv_bench_replay_" + std::to_string(::getpid()));
  return folder;
}

// The menu with the game's hooks around each frame; made by the first benchmark, freed by main.
std::unique_ptr<game_bench::TMainMenuGame> TheMenu;

game_bench::TMainMenuGame* Menu(benchmark::State& state) {
  if (!TheMenu) {
    TheMenu = std::make_unique<game_bench::TMainMenuGame>(Scratch());
    if (TheMenu->Ready) {
      TheMenu->Processor->OnBeforeFrame = Frame_BeforeGui;
      TheMenu->Processor->OnAfterFrame = Frame_AfterGui;
    }
  }
  if (!TheMenu->Ready) {
    state.SkipWithError("the main menu was not built");
    return nullptr;
  }
  return TheMenu.get();
}

std::string TempRecording() { return (Scratch() / "bench.replay").string(); }

void RunFrames(benchmark::State& state, game_bench::TMainMenuGame& menu) {
  for (auto _ : state) {
    GUI_Keys[VK_SHIFT].Held ^= 1;  // input that changes every frame
    menu.Frame();
  }
  GUI_Keys[VK_SHIFT].Held = 0;
  if (Engine_HasErrors()) state.SkipWithError(Engine_ErrorText().c_str());
}

void BM_Frame(benchmark::State& state) {
  game_bench::TMainMenuGame* menu = Menu(state);
  if (menu == nullptr) return;
  Replay_Init({});
  RunFrames(state, *menu);
}

void BM_FrameRecording(benchmark::State& state) {
  game_bench::TMainMenuGame* menu = Menu(state);
  if (menu == nullptr) return;
  const std::string file = TempRecording();
  Replay_Init({"gamerecord", file});
  RunFrames(state, *menu);
  Replay_WriteBlock(true);
  Replay_Close();
  Replay_Init({});
  fs::remove(file);
}

// The recorder's own share of a frame, for the same changing input.
void BM_RecorderOnly(benchmark::State& state) {
  if (Menu(state) == nullptr) return;
  const std::string file = TempRecording();
  Replay_Init({"gamerecord", file});
  for (auto _ : state) {
    GUI_Keys[VK_SHIFT].Held ^= 1;
    Replay_Capture();
    Replay_WriteBlock(false);
    game_bench::TMainMenuGame::Now += 25;
  }
  GUI_Keys[VK_SHIFT].Held = 0;
  Replay_Close();
  Replay_Init({});
  fs::remove(file);
}

BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_FrameRecording)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_RecorderOnly)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  Engine_Startup();
  const int result = game_bench::RunBenchmarks(argc, argv, Scratch());
  TheMenu.reset();
  return result;
}
