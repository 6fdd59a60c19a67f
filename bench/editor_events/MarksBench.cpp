// The event tree of 1,000 events of 30 rows painted as it is after a commit: its search and
// broken-reference marks recomputed, then painted; against painting alone. The marks should
// stay within a fifth of the painting.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>
#include <cstdlib>
#include <memory>

#include "bench/editor_events/FullStory.h"
#include "editor/Edit_Events/EditEvents.h"

namespace {

struct TWindowFixture {
  std::unique_ptr<TMapScenario> map = FullStory();
  TIniFile texts;
  std::unique_ptr<TEditEvents> window;
  TWindowFixture() {
    map->MapArmyCount = 50;
    map->MapBuildingCount = 50;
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
