// Saved games of the sample world's "Bench" scenario two days into its game: the whole save
// written (built on the caller's thread, packed and written as the writer thread does), the
// container only unpacked, its tables read and checked, a whole load; and a frame of the map's
// campaign step with and without a save starting in it while the writer packs beside it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "game/Saves/SaveGame.h"
#include "game/Shell/GameSession.h"
#include "tests/sampleworld/BenchScenarioGame.h"

namespace {

namespace fs = std::filesystem;
using namespace sampleworld;

// One map frame at the map's usual speed: 40 ms of real time, 1/25 game minute each.
constexpr int64_t FrameTicks = 10000 / 25;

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

// A map frame's campaign step, each timed for the 99th percentile. Starting: every frame starts a
// save (the copy on the caller's thread; waiting for the last one is not timed). Beside: the
// frames run while the writer packs, a new save started untimed whenever it is done.
enum class TFrameSave { None, Starting, Beside };
void Frame(benchmark::State& bench, TFrameSave save) {
  TSaveBenchWorld& w = World();
  if (!w.Ready(bench)) return;
  TGameSession& s = *w.Session;
  std::vector<double> times;
  const auto start = [&] { SaveGame_Write(s, u"Bench", w.Path, u"Hero", nullptr, nullptr, 1.0f); };
  for (auto _ : bench) {
    if (save != TFrameSave::None && (save == TFrameSave::Starting || SaveGame_State.load() != 1)) {
      bench.PauseTiming();
      SaveGame_Finish();
      if (save == TFrameSave::Beside) start();
      bench.ResumeTiming();
    }
    const auto t0 = std::chrono::steady_clock::now();
    if (save == TFrameSave::Starting) start();
    CampaignDriver_Step(s.Driver, FrameTicks);
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  SaveGame_Finish();
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  bench.counters["p99_us"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
}
void BM_Frame(benchmark::State& bench) { Frame(bench, TFrameSave::None); }
void BM_FrameStartingASave(benchmark::State& bench) { Frame(bench, TFrameSave::Starting); }
void BM_FrameWhileTheWriterPacks(benchmark::State& bench) { Frame(bench, TFrameSave::Beside); }

BENCHMARK(BM_SaveCallersCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveWhole)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LoadUnpackOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadTables)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadWhole)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond)->Iterations(400);
BENCHMARK(BM_FrameStartingASave)->Unit(benchmark::kMicrosecond)->Iterations(100);
BENCHMARK(BM_FrameWhileTheWriterPacks)->Unit(benchmark::kMicrosecond)->Iterations(400);

}  // namespace

BENCHMARK_MAIN();
