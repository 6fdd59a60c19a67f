// Packing and unpacking a 64 MB table at level 9 (chunks of 64 KB, as an owner may set, and of
// 1 MB): through the container on 1 and 4 workers, and straight through libbz2 on the same
// chunks for comparison. Arguments: workers, chunk size in KB.
#include <benchmark/benchmark.h>
#include <bzlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Tv6_System/DatFile.h"

namespace {

// Builds one fixed table in memory, sends it through TDatFile or directly through libbz2, and
// compares the result with the source after the timed loop. SaveTable and LoadTable meet only in
// the file at BenchPath(), so a save has to come before a load. The same table, level and chunk
// sizes serve both routes, which makes their times comparable.
constexpr int64_t kTableBytes = int64_t{64} << 20;
constexpr int32_t kRecordSize = 64;
constexpr int kLevel = 9;

// Records of a few smooth fields and some noise, packing roughly as game tables do.
const std::vector<uint8_t>& Table() {
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> bytes(kTableBytes);
    uint32_t seed = 12345;
    for (int64_t i = 0; i < kTableBytes; ++i) {
      // A linear congruential generator modulo 2^32. Its low bits repeat after short periods, so
      // the noise below is taken from the top byte.
      seed = seed * 134775813u + 1;
      const int64_t record = i / kRecordSize, field = i % kRecordSize;
      if (field < 16) {
        // Changes only every 7 records, so it packs well: in record 14, field 3 holds 14 / 7 + 3 =
        // 5.
        bytes[i] = static_cast<uint8_t>((record / 7 + field) & 0xFF);
      } else if (field < 48) {
        bytes[i] = static_cast<uint8_t>((seed >> 24) % 6);
      } else {
        bytes[i] = static_cast<uint8_t>(seed >> 24);
      }
    }
    return bytes;
  }();
  return table;
}

// Prefers the memory-backed folder of Linux, which keeps disk speed out of the timings.
std::string BenchPath() {
  const char* shm = "/dev/shm";
  std::filesystem::path folder = std::filesystem::exists(shm) ? shm : std::filesystem::temp_directory_path();
  return (folder / "thornvale_bench_datfile.dat").string();
}

void SaveTable(int32_t workers, int32_t chunkKB) {
  const std::vector<uint8_t>& table = Table();
  TDatFile file;
  file.Init();
  file.Workers = workers;
  file.ChunkSize = chunkKB;
  file.WriteBlock("Table", table.data(), kRecordSize, static_cast<int32_t>(kTableBytes / kRecordSize));
  if (!file.Save(0x40 | kLevel, BenchPath())) std::abort();
  file.Done();
}

// The caller sizes out to the whole table beforehand. A failed open or read aborts the run, since
// its time would mean nothing.
void LoadTable(int32_t workers, std::vector<uint8_t>& out) {
  TDatFile file;
  file.Init();
  file.Workers = workers;
  if (!file.Open(BenchPath())) std::abort();
  if (!file.ReadBlock("Table", out.data(), out.size(), static_cast<int32_t>(kTableBytes / kRecordSize), 0))
    std::abort();
  file.Save(0x00);
  file.Done();
}

void BM_Libbz2Direct(benchmark::State& state) {
  const std::vector<uint8_t>& table = Table();
  const int64_t chunk = state.range(0) * 1024;
  // libbz2 asks for room of 1% plus 600 bytes over the input, as data that will not pack can grow:
  // 66,791 bytes for a 64 KB chunk.
  std::vector<uint8_t> packed(chunk + chunk / 100 + 600), back(kTableBytes);
  for (auto _ : state) {
    // Both chunk sizes divide the table evenly, so the <= adds a final empty chunk: 1025 passes at
    // 64 KB, 65 at 1 MB.
    for (int64_t start = 0; start <= kTableBytes; start += chunk) {
      const unsigned int length = static_cast<unsigned int>(std::min(chunk, kTableBytes - start));
      // Goes in as the room available and comes out as the packed size, so it must be set anew for
      // each chunk.
      unsigned int packedLength = static_cast<unsigned int>(packed.size());
      char none = 0;
      // An empty chunk has no byte of the table to point at, so a local one lends its address.
      char* source = length ? (char*)table.data() + start : &none;
      BZ2_bzBuffToBuffCompress((char*)packed.data(), &packedLength, source, length, kLevel, 0, 0);
      unsigned int backLength = length;
      char* target = length ? (char*)back.data() + start : &none;
      BZ2_bzBuffToBuffDecompress(target, &backLength, (char*)packed.data(), packedLength, 0, 0);
    }
    benchmark::DoNotOptimize(back.data());
  }
  if (back != table) state.SkipWithError("round trip differs");
}

void BM_DatFileSaveLoad(benchmark::State& state) {
  const int32_t workers = static_cast<int32_t>(state.range(0));
  std::vector<uint8_t> back(kTableBytes);  // the reader's table exists before it reads
  for (auto _ : state) {
    SaveTable(workers, static_cast<int32_t>(state.range(1)));
    LoadTable(workers, back);
  }
  if (back != Table()) state.SkipWithError("round trip differs");
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(BenchPath())) / (1 << 20);
}

void BM_DatFileSave(benchmark::State& state) {
  for (auto _ : state) SaveTable(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
}

void BM_DatFileLoad(benchmark::State& state) {
  // The file is written once before the loop, with the chunk size under test, so only loading is
  // timed.
  SaveTable(4, static_cast<int32_t>(state.range(1)));
  std::vector<uint8_t> back(kTableBytes);
  for (auto _ : state) LoadTable(static_cast<int32_t>(state.range(0)), back);
}

}  // namespace

// Wall time is used because CPU time is by default that of the main thread, which would leave out
// what the workers do.
BENCHMARK(BM_Libbz2Direct)->Arg(64)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DatFileSaveLoad)
    ->ArgsProduct({{1, 4}, {64, 1024}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DatFileSave)
    ->ArgsProduct({{1, 4}, {64, 1024}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DatFileLoad)
    ->ArgsProduct({{1, 4}, {64, 1024}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Removed only after all benchmarks have run, as they share this one path.
  std::filesystem::remove(BenchPath());
  return 0;
}
