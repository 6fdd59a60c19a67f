// The main window's redraw (mode 0: the map pipe's frame, the status texts and, when the camera
// moved, the minimap frame) against the map pipe's frame alone, on the sample map, with one
// camera and with the camera moving every frame. The moving runs report p99 / median.
#include <benchmark/benchmark.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/Files.h"

namespace {

constexpr int32_t Width = 1024, Height = 768;

struct TWorld {
  T3D_Render Render;
  TEditorScene Scene;
  QImage Minimap{290, 290, QImage::Format_RGB32};
  bool Ready = false;

  TWorld() {
    Engine_Startup();
    if (!Render.Init(nullptr, Width, Height, false, 0, 0, D3DFMT_D24S8)) return;
    std::string error;
    const std::string folder = NativeToEnginePath(TV_PROGRAM_DIR);
    if (!Scene.Create(Render, folder, Width, Height, {}, error)) return;
    Ready = Scene.OpenScenario(folder + "Scenarios\\Sample.Zvl", error);
    Minimap.fill(Qt::darkGreen);
  }
};

TWorld& World() {
  static auto* world = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return new TWorld();
  }();
  return *world;
}

TEditorCamera StartCamera(int32_t n) {
  TEditorCamera c;
  c.TargetX = -float(n) / 2, c.TargetZ = -float(n) / 2;
  c.Distance = 200, c.Pitch = 0.87f, c.ViewAngle = 0.785f, c.InvViewAngle = 1 / c.ViewAngle;
  c.ViewportWidth = Width, c.ViewportHeight = Height;
  return c;
}

// What the window's redraw adds to the pipe's frame.
void RedrawExtras(TWorld& w, const TEditorCamera& camera, bool cameraMoved) {
  const auto panels =
      StatusBar_Panels({"Position:", "Distance:", "Pitch:", "Turn:", "View angle:"}, 12, 340, camera);
  benchmark::DoNotOptimize(panels);
  if (cameraMoved) {
    QImage framed = Minimap_WithFrame(w.Minimap, w.Scene.ViewCorners(), w.Scene.MapSize(), false);
    benchmark::DoNotOptimize(framed);
  }
}

void Run(benchmark::State& state, bool redraw, bool moving) {
  TWorld& w = World();
  if (!w.Ready) {
    state.SkipWithError("no renderer or no sample map");
    return;
  }
  TEditorCamera camera = StartCamera(w.Scene.MapSize());
  w.Scene.SetCamera(camera);
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (moving) {
      camera.Yaw += 0.01f;
      camera.TargetX -= 0.5f;
      w.Scene.SetCamera(camera);
    }
    w.Scene.RenderFrame();
    if (redraw) RedrawExtras(w, camera, moving);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2],
               p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
  state.counters["median_ms"] = median;
  state.counters["p99_ms"] = p99;
  state.counters["p99_over_median"] = median > 0 ? p99 / median : 0;
}

void BM_PipeFrame(benchmark::State& state) { Run(state, false, false); }
void BM_RedrawMode0(benchmark::State& state) { Run(state, true, false); }
void BM_PipeFrameMoving(benchmark::State& state) { Run(state, false, true); }
void BM_RedrawMode0Moving(benchmark::State& state) { Run(state, true, true); }
BENCHMARK(BM_PipeFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RedrawMode0)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// The moving camera over a fixed count of frames: the offscreen software device takes seconds a
// frame on a busy machine, where a minute of frames outgrew any run.
BENCHMARK(BM_PipeFrameMoving)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_RedrawMode0Moving)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
