// Moving one event in a story of 1,000 events of 30 rows each, against one pass that reads every
// row: the move renumbers every row once and moves the slots, it should stay within three passes.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/editor_events/FullStory.h"
#include "editor/Edit_Events/EventTree.h"

namespace {

// Event 1 and 2 change places every time.
void BM_TreeMove(benchmark::State& state) {
  auto map = FullStory();
  bool changed = false;
  for (auto _ : state) {
    ChangeTree(*map, TTreeOp::Up, 2, u"New", changed);
    benchmark::DoNotOptimize(map->StoryEvents.data());
  }
}
BENCHMARK(BM_TreeMove);

void BM_ReadEveryRow(benchmark::State& state) {
  auto map = FullStory();
  for (auto _ : state) {
    int64_t sum = 0;
    for (int32_t e = 1; e <= map->StoryEventCount; ++e) {
      const TStoryEventRows& rows = map->StoryEventRows[size_t(e)];
      for (const TStoryRow& row : rows.Requires) sum += row.Kind + row.Values[0];
      for (const TStoryChoice& choice : rows.Choices)
        for (const TStoryRow& row : choice.Results) sum += row.Kind + row.Values[0];
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ReadEveryRow);

}  // namespace
BENCHMARK_MAIN();
