// Costs of the engine's small process-wide services.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/Tv6_System/Crc32.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/GameClock.h"
#include "engine/Tv6_System/Random.h"
#include "platform/System/FileSystem.h"
#include "platform/System/Sync.h"

namespace fs = std::filesystem;

// Calc_CRC32 takes one byte and the running value, so the checksum is carried by feeding each
// result into the next call. Setting crc inside the timed loop starts every pass afresh over the
// same megabyte.
static void BM_Crc32PerMegabyte(benchmark::State& state) {
  std::vector<uint8_t> data(1 << 20);
  // Because 31 is odd, i * 31 + 7 cut to a byte runs through all 256 values before it repeats (7,
  // 38, 69, ...), so a lookup by byte value is not confined to a few entries.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
  for (auto _ : state) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : data) crc = Calc_CRC32(b, crc);
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Crc32PerMegabyte);

static void BM_RandomIntLocked(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RandomInt(1000));
}
// The same body runs first on one thread and then on four at once, so the gap between the two
// results shows what concurrent callers of RandomInt cost each other.
BENCHMARK(BM_RandomIntLocked)->Threads(1)->Threads(4);

static void BM_RandomGeneral(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Random(1000));
}
BENCHMARK(BM_RandomGeneral);

static void BM_GetGameTimeRefresh(benchmark::State& state) {
  GameClock_Reset();
  for (auto _ : state) benchmark::DoNotOptimize(GetGameTime(true));
}
BENCHMARK(BM_GetGameTimeRefresh);

// A data path written in another letter case than on disk, four folders deep.
static void BM_NativePathCaseMismatch(benchmark::State& state) {
  // The process id keeps two runs at the same time from sharing a folder, which matters because
  // remove_all below deletes the whole tree.
  fs::path root = fs::temp_directory_path() / ("tv_bench_" + std::to_string(::getpid()));
  fs::create_directories(root / "Data" / "Models" / "Units" / "Heroes");
  for (int i = 0; i < 50; ++i)
    std::ofstream(root / "Data" / "Models" / "Units" / "Heroes" / ("Hero" + std::to_string(i) + ".D3D"))
        << "x";
  // Only the part below root is in the wrong case: DATA, models, UNITS, heroes and HERO25.d3d
  // differ from disk at all five levels, and the last must be found among 50 files.
  std::string path = NativeToEnginePath(root.string()) + "\\DATA\\models\\UNITS\\heroes\\HERO25.d3d";
  for (auto _ : state) benchmark::DoNotOptimize(Platform_NativePath(path));
  fs::remove_all(root);
}
BENCHMARK(BM_NativePathCaseMismatch);

// Odd numbers get the extension .Zvl, so 100 of the 200 files fit the mask once letter case is
// ignored; the other 100 are there to be passed over.
static void BM_FindFilesList200(benchmark::State& state) {
  fs::path root = fs::temp_directory_path() / ("tv_bench_list_" + std::to_string(::getpid()));
  fs::create_directories(root);
  for (int i = 0; i < 200; ++i)
    std::ofstream(root / ("Map" + std::to_string(i) + (i % 2 ? ".Zvl" : ".txt"))) << "x";
  std::string mask = NativeToEnginePath(root.string()) + "\\*.zvl";
  TStringArray list;
  for (auto _ : state) benchmark::DoNotOptimize(FindFilesList(mask, list, false));
  fs::remove_all(root);
}
BENCHMARK(BM_FindFilesList200);

// One start/done event round trip with a waiting worker, as the worker pool does per run.
static void BM_AutoEventRoundTrip(benchmark::State& state) {
  TAutoEvent start, done;
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    for (;;) {
      start.Wait();
      // The flag is looked at only after a wake-up, so the worker never leaves while it sleeps:
      // ending it takes both stop and one more start.Set().
      if (stop) break;
      done.Set();
    }
  });
  for (auto _ : state) {
    start.Set();
    done.Wait();
  }
  // The flag must be set before the event. The other way round, the worker could wake, still read
  // false, answer with done and wait again, and join would never return.
  stop = true;
  start.Set();
  worker.join();
}
BENCHMARK(BM_AutoEventRoundTrip);

BENCHMARK_MAIN();
