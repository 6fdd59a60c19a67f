// A game frame step with the frame hooks, with and without the input recorder: the recorder may
// add at most 2 % to a frame. The worst case is timed: the key table changes every frame, so
// every frame takes a snapshot, and the records are written to a file once a second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_Render/Render.h"
#include "game/Shell/FrameHooks.h"
#include "game/Shell/Replay.h"
#include "game/Shell/ShellGlobals.h"
#include "platform/Video/GameWindow.h"
#include "platform/Video/VirtualKeys.h"

namespace {

constexpr int32_t Width = 640, Height = 480;
// The screens' clock: 25 ms a frame, as in a game at 40 frames a second.
int32_t Clock = 1000;

// The game window, its renderer and one window that clears and presents the frame while on top.
struct TFrameRig {
  std::unique_ptr<TGUI_Processor> processor = std::make_unique<TGUI_Processor>("Thornvale frame bench");
  std::unique_ptr<T3D_Render> render = std::make_unique<T3D_Render>();
  std::unique_ptr<TGUI_Window> window;

  TFrameRig() {
    processor->Init(Width, Height, true, render.get());
    if (!render->Init(Window_Handle(), Width, Height, false, 0, 0, 75)) std::abort();
    window = std::make_unique<TGUI_Window>(render.get(), "Bench_Window");
    T3D_Render* r = render.get();
    window->WindowProc = [r](int32_t code, TGUI_Window*) {
      if (code != GUI_WND_ACTIVE) return;
      r->Device->SetRenderTarget(0, r->BackBuffer);
      r->Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF304050, 1, 0);
      r->Present(nullptr, nullptr);
    };
    processor->Clock = [](bool) { return Clock; };
    processor->OnBeforeFrame = Frame_BeforeGui;
    processor->OnAfterFrame = Frame_AfterGui;
    window->Open();
    window->State = GUI_WND_ACTIVE;
  }
};

TFrameRig& Rig() {
  static TFrameRig rig;
  return rig;
}

std::string TempRecording() {
  return (std::filesystem::temp_directory_path() / ("tv_bench_" + std::to_string(::getpid()) + ".replay"))
      .string();
}

void RunFrames(benchmark::State& state) {
  Rig();
  for (auto _ : state) {
    GUI_Keys[VK_SHIFT].Held ^= 1;  // input that changes every frame
    GUI_Frame();
    Clock += 25;
  }
}

void BM_Frame(benchmark::State& state) {
  Replay_Init({});
  RunFrames(state);
}

void BM_FrameRecording(benchmark::State& state) {
  ScreenWidth = Width, ScreenHeight = Height;
  const std::string file = TempRecording();
  Replay_Init({"gamerecord", file});
  RunFrames(state);
  Replay_WriteBlock(true);
  Replay_Close();
  std::filesystem::remove(file);
}

// The recorder's own share of a frame, for the same changing input.
void BM_RecorderOnly(benchmark::State& state) {
  ScreenWidth = Width, ScreenHeight = Height;
  const std::string file = TempRecording();
  Rig();
  Replay_Init({"gamerecord", file});
  for (auto _ : state) {
    GUI_Keys[VK_SHIFT].Held ^= 1;
    Replay_Capture();
    Replay_WriteBlock(false);
    Clock += 25;
  }
  Replay_Close();
  std::filesystem::remove(file);
}

BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_FrameRecording)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_RecorderOnly)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  // Headless unless told otherwise.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
