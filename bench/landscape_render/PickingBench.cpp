// Picking after a camera change (the pass drawn and its target read back from the offscreen
// context with glReadPixels), the read-back of the target alone, and a pick between camera changes
// against a bare read of one texel from the copy: between changes a pick costs the texel only.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_System/Files.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/Picking.h"

namespace {

void NoSleep(int32_t) {}
void NoHalt() {}

struct TPickingBench {
  T3D_Render Render;
  TMapRenderHost Host;
  TMapPipe Pipe;
  bool Ready = false;
  TPickingBench() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    D3D_SleepProc = NoSleep, D3D_HaltProc = NoHalt;
    if (!Render.Init(nullptr, 256, 256, false, 0, 0, D3DFMT_D24S8)) return;
    Host.Render = &Render;
    Host.Folders.LandscapeShadersFolder =
        NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data/Landscape/Shaders") + "\\";
    Host.Program = TMapProgram::Editor;
    Pipe.ShadowMapSize = 512;
    Ready = MapPipe_Create(Pipe, Host, 256, 256);
    Pipe.MapCameraChanged = 0;
  }
};

TPickingBench& Bench() {
  static TPickingBench bench;
  return bench;
}

void BM_PickObjectAfterCameraMove(benchmark::State& state) {
  TPickingBench& b = Bench();
  if (!b.Ready) return state.SkipWithError("no device");
  TPickResult result;
  int32_t x = 0;
  for (auto _ : state) {
    b.Pipe.MapCameraChanged = 1;
    benchmark::DoNotOptimize(Pick_Object(b.Pipe, b.Host, (x++) & 255, 100, result));
  }
  b.Pipe.MapCameraChanged = 0;
  if (result.Renders != int32_t(state.iterations())) state.SkipWithError("a pick did not draw its pass");
}
BENCHMARK(BM_PickObjectAfterCameraMove)->Unit(benchmark::kMicrosecond);

// The read-back a pick waits for: the whole target (256 x 256) through glReadPixels.
void BM_ReadBackTarget(benchmark::State& state) {
  TPickingBench& b = Bench();
  if (!b.Ready) return state.SkipWithError("no device");
  for (auto _ : state) b.Render.Texture_GetRenderTargetData(b.Pipe.PickIndexTarget, b.Pipe.PickIndexCopy);
  state.SetBytesProcessed(int64_t(state.iterations()) * 256 * 256 * 2);
}
BENCHMARK(BM_ReadBackTarget)->Unit(benchmark::kMicrosecond);

void BM_PickObject(benchmark::State& state) {
  TPickingBench& b = Bench();
  if (!b.Ready) return state.SkipWithError("no device");
  TPickResult result;
  int32_t x = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Pick_Object(b.Pipe, b.Host, (x++) & 255, 100, result));
}
BENCHMARK(BM_PickObject);

void BM_ReadOneTexel(benchmark::State& state) {
  TPickingBench& b = Bench();
  if (!b.Ready) return state.SkipWithError("no device");
  int32_t x = 0;
  uint16_t code = 0;
  for (auto _ : state) {
    b.Render.Texture_GetPixel(b.Pipe.PickIndexCopy, (x++) & 255, 100, &code);
    benchmark::DoNotOptimize(code);
  }
}
BENCHMARK(BM_ReadOneTexel);

}  // namespace

BENCHMARK_MAIN();
