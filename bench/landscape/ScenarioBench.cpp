// Reading and writing a full-size scenario against the container's own unpacking and packing of
// the same entries: the reader and writer should add little to the container's work.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/Files.h"
#include "landscape/ScenarioReader.h"
#include "landscape/ScenarioWriter.h"

namespace {

// A linear congruential generator; the unsigned product wraps modulo 2^32, which is well defined.
// It returns bits 16 to 30, so 0 to 32767. From seed 12345 the state becomes 2644521496 and the
// first result is 7584.
uint32_t NextRandom(uint32_t& seed) {
  seed = seed * 214013u + 2531011u;
  return (seed >> 16) & 0x7FFF;
}

// N = 1024, 65,535 trees, 1,500 buildings, 3,000 objects, 250 armies, 250 points, 200 events.
std::unique_ptr<TMapScenario> MakeFullScenario() {
  auto map = std::make_unique<TMapScenario>();
  // A fixed seed, drawn from in a fixed order, gives the same map in every run. An extra
  // NextRandom call shifts all values after it.
  uint32_t seed = 12345;
  const int32_t n = 1024;
  map->MapInitRecord.MapSide = n;
  map->ScenarioTexts.Name = u"Full map";
  map->ScenarioTexts.Description = u"Every table at its capacity.";
  // Both loops include n, so 1025 x 1025 = 1,050,625 cells are filled, one row and one column more
  // than the side.
  for (int32_t x = 0; x <= n; ++x) {
    for (int32_t z = 0; z <= n; ++z) {
      TMapCell& cell = map->MapCells(x, z);
      // At most 1999 + 15 = 2014, well inside int16_t. The slope gives smooth ground and the
      // random part keeps it from packing too easily.
      cell.Height = static_cast<int16_t>((x * 7 + z * 3) % 2000 + NextRandom(seed) % 16);
      // Blocks of 64 x 64 cells share a kind, in diagonal bands, with values 0 to 12.
      cell.Kind = static_cast<uint8_t>(((x / 64) + (z / 64)) % 13);
      cell.Slope = static_cast<uint8_t>(NextRandom(seed) % 45);
      cell.SkyLight = static_cast<uint8_t>(200 + NextRandom(seed) % 55);
      // The assignment must come before the addition. At x = 40, z = 0 slot 1 gets 70 and slot 0
      // gets 30; at x = 0, z = 0 both hit slot 0, which ends at 70 + 30 = 100.
      cell.TextureWeights[(x / 32) % 16] = 70;
      cell.TextureWeights[(z / 32) % 16] += 30;
      cell.WaterHeight = -300;
    }
  }
  // Results lie between 0.25 and 1023.75, inside the side of 1024 and off whole coordinates.
  // Quarters are exact in a float at this size.
  auto position = [&](float& x, float& z) {
    x = static_cast<float>(NextRandom(seed) % 1024) + 0.25f;
    z = static_cast<float>(NextRandom(seed) % 1024) + 0.75f;
  };
  map->MapTreeCount = Map_MaxTrees;
  // Tables are filled from index 1 to the capacity inclusive; entry 0 is left alone, here and in
  // the loops below.
  for (int32_t i = 1; i <= Map_MaxTrees; ++i) {
    TMapTree& tree = map->MapTrees[i];
    position(tree.X, tree.Z);
    tree.Scale = 1.0f;
    // Kind covers 1 to 13 and Block 1 to 4096; neither is ever 0.
    tree.Kind = 1 + i % 13;
    tree.Block = 1 + i % 4096;
  }
  map->MapBuildingCount = Map_MaxBuildings;
  for (int32_t i = 1; i <= Map_MaxBuildings; ++i) {
    TMapBuilding& building = map->MapBuildings[i];
    position(building.X, building.Z);
    building.Category = 1 + i % 32;
    building.UID = i;
    map->BuildingTexts[i] = {"Building " + std::to_string(i), "", "A building of the full map."};
  }
  map->MapObjectCount = Map_MaxObjects;
  for (int32_t i = 1; i <= Map_MaxObjects; ++i) {
    position(map->MapObjects[i].X, map->MapObjects[i].Z);
    map->MapObjects[i].Kind = 1 + i % 6;
  }
  map->MapArmyCount = Map_MaxArmies;
  for (int32_t i = 1; i <= Map_MaxArmies; ++i) {
    position(map->MapArmies[i].X, map->MapArmies[i].Z);
    map->MapArmies[i].UID = i;
    map->ArmyTexts[i] = {"Army " + std::to_string(i), "", "An army."};
  }
  map->MapPointCount = Map_MaxPoints;
  for (int32_t i = 1; i <= Map_MaxPoints; ++i) {
    position(map->MapPoints[i].X, map->MapPoints[i].Z);
    map->MapPoints[i].UID = i;
    map->PointTexts[i] = "Point " + std::to_string(i);
  }
  const int32_t events = 200;
  map->StoryEventCount = events;
  // The three event tables run in parallel and share index e, so they are sized together, with one
  // extra entry because events start at 1.
  map->StoryEvents.assign(events + 1, TStoryEventStart{});
  map->StoryEventRows.assign(events + 1, TStoryEventRows());
  map->StoryEventTexts.assign(events + 1, TStoryEventText());
  for (int32_t e = 1; e <= events; ++e) {
    map->StoryEvents[e].ChoiceMode = 1;
    map->StoryEvents[e].UID = e;
    TStoryEventRows& rows = map->StoryEventRows[e];
    // With e from 1 to 200 the first value runs from 2 to 201 and the second from 1 to 200, so the
    // remainder never wraps at this event count.
    rows.Requires = {TStoryRequire{8, {}, 0, {}, {1 + e % 250, 1, 10}},
                     TStoryRequire{3, {}, 0, {}, {e % 250, 0, 0}}};
    rows.Choices.resize(2);
    rows.Choices[0].Results = {TStoryResult{0, {}, 0, {}, {100, 0, 0}}};
    // Names the next event: e = 1 gives 2, and e = 200 wraps to 1, so the number is always that of
    // an existing event.
    rows.Choices[1].Results = {TStoryResult{12, {}, 0, {}, {1 + e % events, 0, 0}}};
    // The two answers match the two Choices made above; change both counts together.
    map->StoryEventTexts[e] = {u"Event", u"Something happens on the road.", {}, {u"Yes", u"No"}, {u"", u""}};
  }
  return map;
}

struct TFixture {
  std::string Folder;
  std::string Path;  // engine form
  std::unique_ptr<TMapScenario> Map;
  // The written file's entries, for the container-alone measures.
  std::vector<TDatFileEntry> Entries;
  // Data[i] holds the unpacked bytes of Entries[i]; BM_PackEntries reads the two by the same
  // index.
  std::vector<std::vector<uint8_t>> Data;
};

TFixture& Fixture() {
  // Runs once, on the first call. Benchmarks ask for the fixture before their loops, so building
  // the map and writing its file is not timed.
  static TFixture fixture = [] {
    TFixture f;
    f.Folder = (std::filesystem::temp_directory_path() / "scenario_bench").string();
    std::filesystem::create_directories(f.Folder);
    f.Path = NativeToEnginePath(f.Folder + "/Full.Zvl");
    f.Map = MakeFullScenario();
    TScenarioWriteContext write;
    // A constant clock, so the time handed to the writer is the same on every write.
    write.Now = [] { return int64_t{1}; };
    Map_WriteScenario(*f.Map, f.Path, write);
    TDatFile file;
    file.Init();
    file.Open(f.Path);
    for (int32_t i = 0; i < file.EntryCount(); ++i) {
      f.Entries.push_back(file.Entry(i));
      f.Data.emplace_back();
      file.ReadEntry(i, f.Data.back());
    }
    file.Save(0x00);
    return f;
  }();
  return fixture;
}

void BM_ReadScenario(benchmark::State& run) {
  TFixture& f = Fixture();
  // One map state is read into again and again, so its allocation is not part of the measure.
  auto state = std::make_unique<TMapState>();
  for (auto _ : run) {
    if (!Map_ReadScenario(*state, f.Path)) run.SkipWithError("read failed");
    benchmark::DoNotOptimize(state->MapTreeCount);
  }
}

// The floor for BM_ReadScenario: the same file with all entries unpacked, but the bytes never
// interpreted. One buffer is reused for all entries.
void BM_UnpackEntries(benchmark::State& run) {
  TFixture& f = Fixture();
  std::vector<uint8_t> bytes;
  for (auto _ : run) {
    TDatFile file;
    file.Init();
    file.Open(f.Path);
    for (int32_t i = 0; i < file.EntryCount(); ++i) file.ReadEntry(i, bytes);
    file.Save(0x00);
    benchmark::DoNotOptimize(bytes.data());
  }
}

void BM_WriteScenario(benchmark::State& run) {
  TFixture& f = Fixture();
  // Written beside Full.Zvl under another name, so the file the reading benchmarks open stays as
  // the fixture made it.
  const std::string path = NativeToEnginePath(f.Folder + "/Written.Zvl");
  TScenarioWriteContext write;
  write.Now = [] { return int64_t{1}; };
  for (auto _ : run)
    if (!Map_WriteScenario(*f.Map, path, write)) run.SkipWithError("write failed");
}

void BM_PackEntries(benchmark::State& run) {
  TFixture& f = Fixture();
  const std::string path = NativeToEnginePath(f.Folder + "/Packed.Zvl");
  for (auto _ : run) {
    TDatFile file;
    file.Init();
    // Uses the element sizes and counts taken from the written file, so the container gets the
    // same blocks as in that file, without the work of building them from the map.
    for (size_t i = 0; i < f.Entries.size(); ++i)
      file.WriteBlock(f.Entries[i].NameText(), f.Data[i].data(), f.Entries[i].ElementSize,
                      f.Entries[i].ElementCount);
    file.ChunkSize = 10;
    file.Save(0x30, path);
  }
}

// Real time is used because processor time would leave out waits for the disk and work done on
// other threads.
BENCHMARK(BM_ReadScenario)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnpackEntries)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteScenario)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PackEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
