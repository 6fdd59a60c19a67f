// The editor at rest: the main window on the sample map, shown and left alone for 10 s of its own
// event loop (under an X server, e.g. xvfb-run). The process's CPU time over that wall time is the
// share of a core it used; the view draws only what changed, so the share must stay under 5 %.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

#include "editor/RavOzav/EditorMain.h"
#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "engine/Tv6_System/Engine.h"

namespace fs = std::filesystem;

namespace {

constexpr int IdleMs = 10000;
constexpr double MostCorePercent = 5.0;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void RunEvents(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The build's program folder linked into a scratch one, its settings file copied: what the
// editor writes stays there.
std::string ScratchProgramFolder() {
  const fs::path folder = fs::temp_directory_path() / "thornvale_idle_bench";
  fs::remove_all(folder);
  fs::create_directories(folder / "user");
  for (const auto& entry : fs::directory_iterator(TV_PROGRAM_DIR)) {
    const fs::path target = folder / entry.path().filename();
    if (entry.path().filename() == "Options_RavOzav.ini")
      fs::copy_file(entry.path(), target);
    else
      fs::create_symlink(entry.path(), target);
  }
  return folder.string() + "/";
}

struct TIdleEditor {
  std::unique_ptr<TGameEdit> Form;
  bool Ready = false;

  TIdleEditor() {
    static int argc = 1;
    static char name[] = "bench_editor_idle";
    static char* argv[] = {name, nullptr};
    Editor_SetSurfaceFormat();
    new QApplication(argc, argv);  // lives as long as the program: the GL driver outlives it
    Engine_Startup();
    TEditorEnvironment e;
    e.ProgramFolder = ScratchProgramFolder();
    e.UserFolder = e.ProgramFolder + "user/";
    e.Arguments.push_back(std::string(TV_PROGRAM_DIR) + "Scenarios/Sample.Zvl");
    e.UserName = "bench";
    Form = std::make_unique<TGameEdit>(e);
    Form->ShowError = [](const QString&) {};
    if (!Form->FormCreate()) return;
    Form->show();
    QElapsedTimer waited;
    waited.start();
    while (!(Form->Scene && Form->Scene->HasMap()) && waited.elapsed() < 120000) RunEvents(50);
    // The first frames, the icon sheets and the minimap settle before the count.
    RunEvents(2000);
    Ready = Form->Scene && Form->Scene->HasMap();
  }
};

void BM_IdleEditor(benchmark::State& state) {
  static TIdleEditor editor;
  if (!editor.Ready) {
    state.SkipWithError("no editor window with the sample map (is there an X server?)");
    return;
  }
  double percent = 0;
  for (auto _ : state) {
    const double cpu = ProcessCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    RunEvents(IdleMs);
    percent = (ProcessCpuSeconds() - cpu) / (double(wall.elapsed()) / 1000.0) * 100.0;
    state.SetIterationTime(double(wall.elapsed()) / 1000.0);
  }
  state.counters["core_percent"] = percent;
  if (percent >= MostCorePercent) state.SkipWithError("the idle editor keeps a core busy above 5 %");
}
BENCHMARK(BM_IdleEditor)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
