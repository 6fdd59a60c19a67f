// The map screen's frame on "Sample" at speed 4 with 25 ms frames against the real drawing: the
// MAP pipe frame of the generated world (land, water, forest, buildings, army figures) on the
// offscreen device alone, the campaign step alone, and the whole frame with the step on the render
// worker beside the drawing. The camera turns a little each frame, as a scripted camera would. The
// whole frame should cost at most 1.1 times the larger of the two (no frame waits for a slow step):
// compare the median_ms counters; p99_over_median is the spread over the frames.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/game/FrameTimes.h"
#include "bench/game/MapRunning.h"
#include "bench/game/MapSceneOnDevice.h"
#include "game/Map/MapCommands.h"
#include "game/Map/MapInput.h"
#include "game/Map/MapScreen.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/TimeSource.h"
#include "tests/game_map/MapSampleGame.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
// A repetition is a minute of the game's frames: a count of frames, 40 a second of 25 ms each, so
// p99 is the 24th slowest of 2400 frames and not the slowest of a handful.
constexpr int32_t kFrames = 60 * 40;
uint32_t VirtualClock = 1000;

// Sample's map scene on the offscreen device; the camera on its first army.
struct TSampleScene : game_bench::TMapSceneOnDevice {
  bool Ready = false;

  TSampleScene() {
    if (!Open(kWidth, kHeight, 1024, 256) || !Build("Sample.Zvl")) return;
    const TMapArmy& first = Map.MapArmies[1];
    LookAt(first.X, first.Y, first.Z);
    Ready = true;
  }

  // One MAP frame, the camera turned a little further.
  void Draw() { TMapSceneOnDevice::Draw(0.01f); }
};

TSampleScene& Scene() {
  static TSampleScene scene;
  return scene;
}

// mode 0: the campaign step alone; 1: the drawing alone; 2: both, the step on the worker.
void MapFrames(benchmark::State& bench, int32_t mode) {
  TSampleScene& scene = Scene();
  game_map::TSampleGame game;
  if (!scene.Ready || !game.Start()) {
    bench.SkipWithError("the Sample scene or game could not be made");
    return;
  }
  TimeSource = [](bool) { return VirtualClock; };
  game_bench::MapRunning_Start(*game.Session, VirtualClock);
  if (mode != 0) MapScreenLinks.RenderScene = [&scene](bool) { scene.Draw(); };
  if (mode == 1) MapSuspended = true;
  if (mode == 2) Map_StartWorker(*game.Session);
  // The first frame makes the device's resources: it is not one of the timed frames.
  VirtualClock += 25;
  Map_Frame();
  std::vector<double> frames;
  for (auto _ : bench)
    for (int32_t i = 0; i < kFrames; ++i)
      game_bench::TimeFrame(frames, [] {
        VirtualClock += 25;
        Map_Frame();
      });
  Map_StopWorker();
  Map_BindSession(nullptr);
  MapScreenLinks = {};
  TimeSource_Reset();
  game_bench::ReportFrameTimes(bench, frames);
}

void BM_MapFrameCampaignStep(benchmark::State& bench) { MapFrames(bench, 0); }
void BM_MapFrameDrawing(benchmark::State& bench) { MapFrames(bench, 1); }
void BM_MapFrameWhole(benchmark::State& bench) { MapFrames(bench, 2); }

BENCHMARK(BM_MapFrameCampaignStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MapFrameDrawing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MapFrameWhole)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
