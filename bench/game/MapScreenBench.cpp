// The map screen's frame on the sample world's "Sample" and "Bench" scenarios at speed 4 with 25 ms frames:
// the campaign step alone, a drawing of fixed length alone (standing in for the MAP pipe frame), and the
// whole frame with the step on the render worker beside the drawing. The whole frame should cost little more
// than the larger of the two. Over a scripted minute of frames the spread of the whole frame is reported as
// p99 / median.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "campaign/CampaignDriver.h"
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

int64_t Nanoseconds() { return CampaignDriver_SteadyNanoseconds(); }

// The drawing's stand-in: busy for the given time, as a device frame keeps its thread.
void Draw(int64_t ns) {
  const int64_t end = Nanoseconds() + ns;
  while (Nanoseconds() < end) {
  }
}

int64_t DrawNs(const benchmark::State& bench) { return bench.range(0) * 1000; }

void Frame() {
  VirtualClock += 25;
  Map_Frame();
}

void Report(benchmark::State& bench, std::vector<int64_t>& frames) {
  if (frames.empty()) return;
  std::sort(frames.begin(), frames.end());
  const double median = double(frames[frames.size() / 2]);
  const double p99 = double(frames[std::min(frames.size() - 1, frames.size() * 99 / 100)]);
  bench.counters["median_ms"] = median / 1e6;
  bench.counters["p99_ms"] = p99 / 1e6;
  bench.counters["p99_over_median"] = median > 0 ? p99 / median : 0;
}

// mode 0: the campaign step alone; 1: the drawing alone; 2: both, the step on the worker.
void MapFrames(benchmark::State& bench, int32_t mode) {
  const bool sample = bench.range(1) != 0;
  bench.SetLabel(sample ? "Sample" : "Bench");
  TMapBenchGame game(sample);
  if (game.Session == nullptr) {
    bench.SkipWithError("the scenario could not be read");
    return;
  }
  const int64_t draw = DrawNs(bench);
  if (mode != 0) MapScreenLinks.RenderScene = [draw](bool) { Draw(draw); };
  if (mode == 1) MapSuspended = true;  // no step: the drawing alone
  if (mode == 2) Map_StartWorker(*game.Session);
  Frame();
  std::vector<int64_t> frames;
  for (auto _ : bench) {
    // A scripted minute of frames.
    for (int i = 0; i < 2400; ++i) {
      const int64_t start = Nanoseconds();
      Frame();
      frames.push_back(Nanoseconds() - start);
    }
  }
  bench.SetItemsProcessed(int64_t(frames.size()));
  Report(bench, frames);
}

void BM_MapCampaignStepAlone(benchmark::State& bench) { MapFrames(bench, 0); }
void BM_MapDrawingAlone(benchmark::State& bench) { MapFrames(bench, 1); }
void BM_MapWholeFrame(benchmark::State& bench) { MapFrames(bench, 2); }

// Arguments: the drawing's length in microseconds; 1 Sample, 0 Bench.
BENCHMARK(BM_MapCampaignStepAlone)->Args({0, 1})->Args({0, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MapDrawingAlone)->Args({2000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MapWholeFrame)->Args({2000, 1})->Args({2000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
