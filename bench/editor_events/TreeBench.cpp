// Moving one event in a story of 1,000 events of 30 rows each, against one pass that reads every
// row: the move renumbers every row once and moves the slots, it should stay within three passes.
#include <benchmark/benchmark.h>

#include <memory>

#include "editor/Edit_Events/EventTree.h"

namespace {

constexpr int32_t kEvents = 1000;

std::unique_ptr<TMapScenario> FullStory() {
  auto map = std::make_unique<TMapScenario>();
  map->StoryEventCount = kEvents;
  map->StoryEvents.resize(kEvents + 1);
  map->StoryEventRows.resize(kEvents + 1);
  map->StoryEventTexts.resize(kEvents + 1);
  map->StoryEventCalk.resize(kEvents + 1);
  for (int32_t e = 1; e <= kEvents; ++e) {
    map->StoryEvents[size_t(e)].Parent = uint8_t(e % 3 == 0 ? 1 : 0);
    map->StoryEventTexts[size_t(e)].Title = u"Event title";
    map->StoryEventTexts[size_t(e)].Text = u"A longer text that the event shows when it starts.";
    TStoryEventRows& rows = map->StoryEventRows[size_t(e)];
    auto row = [e](int32_t r) {
      TStoryRow row{};
      row.Kind = uint8_t(r % 14);
      row.Params[0] = uint8_t(r % 4);
      row.Values[0] = (e * 7 + r) % kEvents + 1;
      return row;
    };
    for (int32_t r = 0; r < 10; ++r) rows.Requires.push_back(row(r));
    rows.Choices.resize(2);
    for (int32_t c = 0; c < 2; ++c)
      for (int32_t r = 0; r < 10; ++r) rows.Choices[size_t(c)].Results.push_back(row(r + 10 * c));
  }
  return map;
}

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
