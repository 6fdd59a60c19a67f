// Saved games of the sample world's "Bench" scenario two days into its game: the whole save
// written (built on the caller's thread, packed and written as the writer thread does), the
// container only unpacked, its tables read and checked, a whole load; and the map's whole frame
// (the campaign step on the render worker beside the drawing of the Bench scene on the offscreen
// device) at the saved minute: with an autosave starting in it, while the writer packs beside it,
// and the same frame with neither.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/game/MapRunning.h"
#include "bench/game/MapSceneOnDevice.h"
#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "game/Map/MapCommands.h"
#include "game/Map/MapInput.h"
#include "game/Map/MapScreen.h"
#include "game/Map/MapState.h"
#include "game/Saves/SaveGame.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/TimeSource.h"
#include "tests/sampleworld/BenchScenarioGame.h"

namespace {

namespace fs = std::filesystem;
using namespace sampleworld;

struct TSaveBenchWorld {
  std::unique_ptr<TBenchScenarioGame> Game = std::make_unique<TBenchScenarioGame>();
  std::unique_ptr<TGameSession> Session;
  fs::path Folder = fs::temp_directory_path() / ("tv_bench_save_" + std::to_string(::getpid()));
  std::string Path;
  int64_t FileBytes = 0, TableBytes = 0;

  TSaveBenchWorld() {
    if (!Game->Loaded) return;
    fs::create_directories(Folder);
    Path = NativeToEnginePath((Folder / "bench.sav").string());
    Session = std::make_unique<TGameSession>(*Game->Map, *Game->Rules);
    TGameSession& s = *Session;
    s.Read = TScenarioReadContext{};
    s.Read.Rules = Game->Rules.get();
    s.ProgramFolder = EnginePath("") + "\\";
    s.Hooks.Land_CalkPassability = Game->Hooks.Land_CalkPassability;
    s.Strategic.Services.TimeSource = [] { return 1000u; };
    s.Context.HeroType = 1;
    GameSession_StartNew(s, 5);
    CampaignDriver_RunUntil(s.Driver, s.State.GameClock + 2 * BenchTicksPerDay);
    SaveGame_Write(s, u"Bench", Path, u"Hero", nullptr, nullptr, 1.0f);
    SaveGame_Finish();
    FileBytes = int64_t(fs::file_size(Folder / "bench.sav"));
    TDatFile file;
    file.Init();
    if (file.Open(Path))
      for (int32_t i = 0; i < file.EntryCount(); ++i) TableBytes += file.Entry(i).Appended;
    file.Done();
  }
  ~TSaveBenchWorld() {
    SaveGame_Finish();
    std::error_code ignored;
    fs::remove_all(Folder, ignored);
  }
  bool Ready(benchmark::State& bench) const {
    if (Session && SaveGame_State.load() == 0 && !Engine_HasErrors()) return true;
    bench.SkipWithError(("the Bench scenario could not be saved: " + Engine_ErrorText()).c_str());
    return false;
  }
};

TSaveBenchWorld& World() {
  static TSaveBenchWorld world;
  return world;
}

void BM_SaveWhole(benchmark::State& bench) {
  TSaveBenchWorld& w = World();
  if (!w.Ready(bench)) return;
  for (auto _ : bench) {
    SaveGame_Write(*w.Session, u"Bench", w.Path, u"Hero", nullptr, nullptr, 1.0f);
    SaveGame_Finish();
  }
  bench.SetBytesProcessed(bench.iterations() * w.TableBytes);
  bench.counters["file_bytes"] = double(w.FileBytes);
}

// The share of a save on the caller's thread: the container built in memory.
void BM_SaveCallersCopy(benchmark::State& bench) {
  TSaveBenchWorld& w = World();
  if (!w.Ready(bench)) return;
  for (auto _ : bench) {
    TDatFile file;
    file.Init();
    file.Workers = 1;
    SaveGame_Build(*w.Session, file, u"Bench", u"Hero", nullptr, nullptr, 1.0f);
    file.Done();
  }
  bench.SetBytesProcessed(bench.iterations() * w.TableBytes);
}

// The container opened and every entry unpacked, nothing more: what reading the tables adds is
// measured against it.
void BM_LoadUnpackOnly(benchmark::State& bench) {
  TSaveBenchWorld& w = World();
  if (!w.Ready(bench)) return;
  std::vector<uint8_t> bytes;
  for (auto _ : bench) {
    TDatFile file;
    file.Init();
    file.Open(w.Path);
    for (int32_t i = 0; i < file.EntryCount(); ++i) file.ReadEntry(i, bytes);
    file.Done();
    benchmark::DoNotOptimize(bytes.data());
  }
  bench.SetBytesProcessed(bench.iterations() * w.TableBytes);
}

void BM_LoadTables(benchmark::State& bench) {
  TSaveBenchWorld& w = World();
  if (!w.Ready(bench)) return;
  for (auto _ : bench) {
    TDatFile file;
    file.Init();
    TSaveGameData data;
    if (!file.Open(w.Path) || !SaveGame_ReadData(file, data)) bench.SkipWithError("the save was refused");
    file.Done();
    benchmark::DoNotOptimize(data.Tables.get());
  }
  bench.SetBytesProcessed(bench.iterations() * w.TableBytes);
}

// The running game replaced by the save of its own scenario.
void BM_LoadWhole(benchmark::State& bench) {
  TSaveBenchWorld& w = World();
  if (!w.Ready(bench)) return;
  float speed = 0;
  std::u16string hero;
  for (auto _ : bench)
    if (!SaveGame_Read(*w.Session, w.Path, speed, hero)) bench.SkipWithError("the save was refused");
  bench.SetBytesProcessed(bench.iterations() * w.TableBytes);
}

uint32_t VirtualClock = 1000;

// One map frame of 25 ms.
void MapFrame() {
  VirtualClock += 25;
  Map_Frame();
}

// The map's whole frame at speed 4, every fourth frame after the game is loaded back to the saved
// minute timed for the 99th percentile: the cases play the same frames from the same minute, so
// each timed frame is at the same game minute in every case. Before a timed frame the last save is
// waited for, untimed. Starting: an autosave starts in the timed frame on the main thread before
// the drawing, where the map's keys start it (the save's copy on the caller's thread; the writer
// packs beside the next frames); it is started from the frame's overlay, which runs in every frame,
// since the keys are skipped while a battle or a story event holds the map. Beside: a
// save is started just before the timed frame, the writer packs while it runs. None: the same
// frames with neither. Manual time: the timed frames' sum.
enum class TFrameSave { None, Starting, Beside };
constexpr int32_t TimedFrames = 200, FramesApart = 4;
void Frame(benchmark::State& bench, TFrameSave save) {
  TSaveBenchWorld& w = World();
  if (!w.Ready(bench)) return;
  game_bench::TMapSceneOnDevice* scene = game_bench::MapSceneOnDevice_Kept("Bench.Zvl");
  if (scene == nullptr) {
    bench.SkipWithError("the Bench scene could not be made");
    return;
  }
  TGameSession& s = *w.Session;
  // The frames' saves go beside the saved minute, which every case loads.
  const std::string autosavePath = NativeToEnginePath((w.Folder / "autosave.sav").string());
  const auto start = [&] { SaveGame_Write(s, u"Bench", autosavePath, u"Hero", nullptr, nullptr, 1.0f); };
  bool autosave = false;
  TimeSource = [](bool) { return VirtualClock; };
  MapScreenLinks.RenderScene = [scene](bool) { scene->Draw(0.01f); };
  MapFrameLinks.DrawOverlay = [&] {
    if (autosave) start();
  };
  std::vector<double> times;
  int32_t saving = 0, stepping = 0;
  for (auto _ : bench) {
    SaveGame_Finish();
    float speed = 0;
    std::u16string hero;
    if (!SaveGame_Read(s, w.Path, speed, hero)) {
      bench.SkipWithError("the save was refused");
      break;
    }
    Map_StartWorker(s);
    game_bench::MapRunning_Start(s, VirtualClock);
    scene->Pipe.MapCameraYaw = 0;
    double sum = 0;
    for (int32_t i = 1; i <= TimedFrames * FramesApart; ++i) {
      if (i % FramesApart != 0) {
        MapFrame();
        continue;
      }
      SaveGame_Finish();
      if (save == TFrameSave::Beside) start();
      autosave = save == TFrameSave::Starting;
      const auto t0 = std::chrono::steady_clock::now();
      MapFrame();
      times.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
      sum += times.back();
      autosave = false;
      // A save under way once the frame is over: it started in the frame or packed beside it.
      saving += SaveGame_State.load() != 0 ? 1 : 0;
      stepping += MapStepAllowed ? 1 : 0;
    }
    bench.SetIterationTime(sum * 1e-6);
  }
  SaveGame_Finish();
  Map_StopWorker();
  Map_BindSession(nullptr);
  MapScreenLinks = {};
  MapFrameLinks.DrawOverlay = nullptr;
  TimeSource_Reset();
  // The game back at the saved minute for the benchmarks that follow.
  float speed = 0;
  std::u16string hero;
  SaveGame_Read(s, w.Path, speed, hero);
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  bench.counters["p99_us"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
  bench.counters["median_us"] = times[times.size() / 2];
  bench.counters["frames_with_a_save"] = saving;
  // The timed frames in which the campaign step ran beside the drawing.
  bench.counters["frames_stepping"] = stepping;
}
void BM_Frame(benchmark::State& bench) { Frame(bench, TFrameSave::None); }
void BM_FrameStartingASave(benchmark::State& bench) { Frame(bench, TFrameSave::Starting); }
void BM_FrameWhileTheWriterPacks(benchmark::State& bench) { Frame(bench, TFrameSave::Beside); }

BENCHMARK(BM_SaveCallersCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveWhole)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LoadUnpackOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadTables)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadWhole)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_FrameStartingASave)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_FrameWhileTheWriterPacks)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
