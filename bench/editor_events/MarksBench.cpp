// The event tree of 1,000 events of 30 rows painted as it is after a commit: its search and
// broken-reference marks recomputed, then painted; against painting alone. The marks should
// stay within a fifth of the painting.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>
#include <cstdlib>
#include <memory>

#include "editor/Edit_Events/EditEvents.h"

namespace {

constexpr int32_t kEvents = 1000;

std::unique_ptr<TMapScenario> FullStory() {
  auto map = std::make_unique<TMapScenario>();
  map->StoryEventCount = kEvents;
  map->MapArmyCount = 50;
  map->MapBuildingCount = 50;
  map->StoryEvents.resize(kEvents + 1);
  map->StoryEventRows.resize(kEvents + 1);
  map->StoryEventTexts.resize(kEvents + 1);
  map->StoryEventCalk.resize(kEvents + 1);
  for (int32_t e = 1; e <= kEvents; ++e) {
    map->StoryEvents[size_t(e)].UID = e;
    map->StoryEventTexts[size_t(e)].Title = u"Event title";
    TStoryEventRows& rows = map->StoryEventRows[size_t(e)];
    auto row = [e](int32_t r) {
      TStoryRow row{};
      row.Kind = uint8_t(r % 12);
      row.Params[0] = uint8_t(r % 3);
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

struct TWindowFixture {
  std::unique_ptr<TMapScenario> map = FullStory();
  TIniFile texts;
  std::unique_ptr<TEditEvents> window;
  TWindowFixture() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "bench_editor_events_marks";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
    window = std::make_unique<TEditEvents>(nullptr, *map, texts, TEditEventsContext{});
    window->show();
  }
};

void BM_PaintTree(benchmark::State& state) {
  TWindowFixture f;
  for (auto _ : state) benchmark::DoNotOptimize(f.window->TreeView->viewport()->grab());
}
BENCHMARK(BM_PaintTree);

void BM_PaintTreeWithMarks(benchmark::State& state) {
  TWindowFixture f;
  for (auto _ : state) {
    f.window->PaintMarks();
    benchmark::DoNotOptimize(f.window->TreeView->viewport()->grab());
  }
}
BENCHMARK(BM_PaintTreeWithMarks);

}  // namespace
BENCHMARK_MAIN();
