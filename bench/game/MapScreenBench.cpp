// The map screen's frame on the sample world's "Sample" and "Bench" scenarios at speed 4 with 25 ms frames:
// the campaign step alone, the drawing alone (the MAP pipe frame of the scenario's world on the offscreen
// device) and the whole frame with the step on the render worker beside the drawing. The whole frame should
// cost little more than the larger of the two. Over a scripted minute of frames the spread of the whole frame
// is reported as p99 / median.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/game/FrameTimes.h"
#include "bench/game/MapSceneOnDevice.h"
#include "game/Map/MapCommands.h"
#include "game/Map/MapScreen.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/TimeSource.h"
#include "tests/game_map/MapSampleGame.h"
#include "tests/sampleworld/BenchScenarioGame.h"

namespace {

using namespace sampleworld;

uint32_t VirtualClock = 1000;

// The Sample scenario (without its story events) or the Bench scenario as the map's running game,
// the map reset and running at speed 4.
struct TMapBenchGame {
  game_map::TSampleGame Sample;
  std::unique_ptr<TBenchScenarioGame> Bench;
  std::unique_ptr<TGameSession> BenchSession;
  TGameSession* Session = nullptr;

  explicit TMapBenchGame(bool sample) {
    if (sample) {
      if (Sample.Start()) Session = Sample.Session.get();
    } else {
      Bench = std::make_unique<TBenchScenarioGame>();
      if (Bench->Loaded) {
        BenchSession = std::make_unique<TGameSession>(*Bench->Map, *Bench->Rules);
        BenchSession->Hooks.Land_CalkPassability = Bench->Hooks.Land_CalkPassability;
        BenchSession->Context.HeroType = 1;
        BenchSession->Strategic.Services.TimeSource = [] { return 1000u; };
        GameSession_StartNew(*BenchSession, 5);
        Session = BenchSession.get();
      }
    }
    if (Session == nullptr) return;
    TimeSource = [](bool) { return VirtualClock; };
    Map_BindSession(Session);
    MapSuspended = false;
    Map_ResetState();
    MapPauseMode = false;
    MapSpeed = 4.0f;
    MapClockDivisor = Map_ClockDivisor(4.0f);
    VirtualClock += 25;
    MapLastClock = int32_t(VirtualClock);
  }
  ~TMapBenchGame() {
    Map_StopWorker();
    Map_BindSession(nullptr);
    MapScreenLinks = {};
  }
};

void Frame() {
  VirtualClock += 25;
  Map_Frame();
}

// mode 0: the campaign step alone; 1: the drawing alone; 2: both, the step on the worker.
void MapFrames(benchmark::State& bench, int32_t mode) {
  const bool sample = bench.range(0) != 0;
  bench.SetLabel(sample ? "Sample" : "Bench");
  game_bench::TMapSceneOnDevice* scene =
      mode != 0 ? game_bench::MapSceneOnDevice_Kept(sample ? "Sample.Zvl" : "Bench.Zvl") : nullptr;
  if (mode != 0 && scene == nullptr) {
    bench.SkipWithError("the scenario's scene could not be made");
    return;
  }
  TMapBenchGame game(sample);
  if (game.Session == nullptr) {
    bench.SkipWithError("the scenario could not be read");
    return;
  }
  // One MAP frame, the camera turned a little further, as a scripted camera would.
  if (mode != 0) MapScreenLinks.RenderScene = [scene](bool) { scene->Draw(0.01f); };
  if (mode == 1) MapSuspended = true;  // no step: the drawing alone
  if (mode == 2) Map_StartWorker(*game.Session);
  // The first frame makes the device's resources: it is not one of the timed frames.
  Frame();
  std::vector<double> frames;
  for (auto _ : bench) {
    // A scripted minute of frames: 2400 of 25 ms.
    for (int i = 0; i < 2400; ++i) game_bench::TimeFrame(frames, Frame);
  }
  bench.SetItemsProcessed(int64_t(frames.size()));
  game_bench::ReportFrameTimes(bench, frames);
}

void BM_MapCampaignStepAlone(benchmark::State& bench) { MapFrames(bench, 0); }
void BM_MapDrawingAlone(benchmark::State& bench) { MapFrames(bench, 1); }
void BM_MapWholeFrame(benchmark::State& bench) { MapFrames(bench, 2); }

// Argument: 1 Sample, 0 Bench. Wall time: the device draws on threads of its own.
BENCHMARK(BM_MapCampaignStepAlone)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_MapDrawingAlone)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MapWholeFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
