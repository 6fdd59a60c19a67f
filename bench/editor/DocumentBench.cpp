// The scenario document against what it wraps, on the "Bench" map (1024): a save against the
// writer alone, an open (header check, reader, scene, minimap) against the reader and scene
// alone, and a minimap patch of radius 20 against the whole minimap.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/Minimap.h"
#include "editor/RavOzav/ScenarioDocument.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/Files.h"

namespace {

// Compares the document layer's save and open with the bare calls beneath them, and a small
// minimap patch with a whole redraw. One TWorld, built on first use, holds the renderer, the scene
// with the open map and the minimap. The benchmarks share it and give up with an error when it is
// not Ready. The load benchmarks reopen the map in that same scene, so those after them work on
// the reopened map.
const std::array<float, 3> Sun{0.4f, 0.8f, 0.2f};

// Render comes before Scene, which is created on it, so the scene is also destroyed first. Bench
// and Out stay native paths, while Folder is already in engine form.
struct TWorld {
  T3D_Render Render;
  TEditorScene Scene;
  TMinimap Minimap;
  std::string Folder, Bench, Out;
  bool Ready = false;

  // Any failed step returns early and leaves Ready false; the error text is dropped.
  TWorld() {
    Engine_Startup();
    if (!Render.Init(nullptr, 640, 480, false, 0, 0, D3DFMT_D24S8)) return;
    std::string error;
    Folder = NativeToEnginePath(TV_PROGRAM_DIR);
    Bench = std::string(TV_PROGRAM_DIR) + "Scenarios/Bench.Zvl";
    // Ends in a slash because file names are simply appended to it.
    Out = (std::filesystem::temp_directory_path() / "tv_bench_document").string() + "/";
    std::filesystem::create_directories(Out);
    if (!Scene.Create(Render, Folder, 640, 480, {}, error)) return;
    Ready = Scene.OpenScenario(NativeToEnginePath(Bench), error);
    // Entries 16 to 20 are zero; the count passed below must match the table.
    const int32_t colours[23] = {0x8080F0, 0x808080, 0x406040, 0x408040, 0x40A060, 0x30A030,
                                 0x50C060, 0x30803A, 0x206020, 0x3C5878, 0x48B4A8, 0x607098,
                                 0x7A7A7A, 0x6F80A8, 0x587058, 0x707070, 0,        0,
                                 0,        0,        0,        0xB0603A, 0x702F1A};
    Minimap.Colours = Minimap_Colours(colours, 23);
  }
  ~TWorld() { std::filesystem::remove_all(Out); }
};

TWorld& World() {
  static TWorld world;
  return world;
}

// Each pass overwrites the same file. Real time is reported because CPU time would leave out
// waiting for the disk.
void BM_SaveMap_Document(benchmark::State& state) {
  TWorld& w = World();
  if (!w.Ready) return state.SkipWithError("no map");
  for (auto _ : state)
    if (!Document_Save(w.Scene.Map(), w.Out + "Doc.Zvl", {}).Saved) return state.SkipWithError("not saved");
}
BENCHMARK(BM_SaveMap_Document)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveMap_WriterAlone(benchmark::State& state) {
  TWorld& w = World();
  if (!w.Ready) return state.SkipWithError("no map");
  for (auto _ : state)
    if (!Map_WriteScenario(w.Scene.Map(), w.Out + "Alone.Zvl")) return state.SkipWithError("not saved");
}
BENCHMARK(BM_SaveMap_WriterAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadMap_Document(benchmark::State& state) {
  TWorld& w = World();
  if (!w.Ready) return state.SkipWithError("no map");
  std::string error;
  int32_t code = 0;
  for (auto _ : state) {
    // The check takes the native path, the scene an engine one. A failed check skips the open and
    // ends the run.
    if (!Document_CheckScenarioFile(w.Bench, code, error) ||
        !w.Scene.OpenScenario(NativeToEnginePath(w.Bench), error))
      return state.SkipWithError("not opened");
    benchmark::DoNotOptimize(w.Minimap.Generate(w.Scene.Map(), Sun, true, 290).data());
  }
}
BENCHMARK(BM_LoadMap_Document)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadMap_ReaderAndScene(benchmark::State& state) {
  TWorld& w = World();
  if (!w.Ready) return state.SkipWithError("no map");
  std::string error;
  for (auto _ : state)
    if (!w.Scene.OpenScenario(NativeToEnginePath(w.Bench), error)) return state.SkipWithError("not opened");
}
BENCHMARK(BM_LoadMap_ReaderAndScene)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Minimap_Whole(benchmark::State& state) {
  TWorld& w = World();
  if (!w.Ready) return state.SkipWithError("no map");
  for (auto _ : state) benchmark::DoNotOptimize(w.Minimap.Generate(w.Scene.Map(), Sun, true, 300).data());
}
BENCHMARK(BM_Minimap_Whole)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Minimap_Radius20(benchmark::State& state) {
  TWorld& w = World();
  if (!w.Ready) return state.SkipWithError("no map");
  // Draws the whole minimap once, untimed, so that the patches have a full picture to update.
  w.Minimap.Generate(w.Scene.Map(), Sun, true, 300);
  int32_t x = 100;
  for (auto _ : state) {
    // Moves the patch each pass: 137, 174 and so on up to 914, then back to 100. With 1024 - x as
    // the other coordinate, a radius of 20 stays inside the map.
    x = x >= 900 ? 100 : x + 37;
    benchmark::DoNotOptimize(w.Minimap.UpdateCells(w.Scene.Map(), Sun, x, 1024 - x, 20));
  }
}
BENCHMARK(BM_Minimap_Radius20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
