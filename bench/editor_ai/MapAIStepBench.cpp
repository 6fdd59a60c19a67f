// A game minute of the map AI test with the redraw of its 850-pixel picture (both followed armies'
// paths on), against the landed driver's step of the same minute without a window, over the same
// half day of the sample scenario (seed 7, the knight moved by the AI). The test may take at most
// half again the step's time.
#include <benchmark/benchmark.h>

#include <memory>

#include "editor/AIMain_Test/MapAIPicture.h"
#include "tests/editor_mapai/MapAISample.h"

namespace {

using mapai_test::World;

constexpr int32_t Minutes = 720;
constexpr int32_t PictureSide = 850;

void BM_HeadlessStep(benchmark::State& bench) {
  mapai_test::TPinnedClocks clocks;
  auto map = World().ReadSample();
  if (!map) return bench.SkipWithError("the sample was not read");
  mapai_test::THeadlessRun run(*map);
  run.Run(1, 7, 0);
  for (auto _ : bench) CampaignDriver_Step(run.Session->Driver, MapAITest_StepTicks);
}
BENCHMARK(BM_HeadlessStep)->Iterations(Minutes)->Unit(benchmark::kMicrosecond);

void BM_MapAIStepWithRedraw(benchmark::State& bench) {
  mapai_test::TPinnedClocks clocks;
  auto map = World().ReadSample();
  if (!map) return bench.SkipWithError("the sample was not read");
  auto session = mapai_test::PinnedSession(*map);
  TMapAITest test(*session);
  test.Unit = TMapAITestUnit{};
  test.HeroChoice = 1;
  test.Seed = 7;
  test.FillParties();
  test.Rebuild();
  test.SelectedRow = {1, 0};
  test.TakeSelection(1);
  test.TakeSelection(2);
  const TMapAIPicture base =
      MapAIPicture_Sample(session->State.Paths.PathGrid.get(), map->MapSide(), PictureSide, TMapAIGrid::Terrain);
  TMapAIPicture image;
  for (auto _ : bench) {
    test.StepMinute();
    MapAIPicture_Draw(test, base, {true, true}, image);
    benchmark::DoNotOptimize(image.Pixels.data());
  }
}
BENCHMARK(BM_MapAIStepWithRedraw)->Iterations(Minutes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
