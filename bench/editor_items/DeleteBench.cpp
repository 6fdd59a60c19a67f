// Deleting building 1 of 1,500 in a scenario of 200 events, against moving the records (with
// their texts) alone: the references cost a pass over the rows and the armies on top of the move.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "editor/RavOzav/DeleteItems.h"
#include "editor/RavOzav/ScenarioDocument.h"

namespace {

std::unique_ptr<TMapScenario> FullScenario() {
  auto map = std::make_unique<TMapScenario>();
  map->MapBuildingCount = Map_MaxBuildings;
  for (int32_t b = 1; b <= Map_MaxBuildings; ++b) {
    map->MapBuildings[b].Category = b % 32 + 1;
    map->MapBuildings[b].Owner = int16_t(b % 40 - 1);
    map->BuildingTexts[b].Name = "Building " + std::to_string(b);
  }
  map->MapArmyCount = Map_MaxArmies;
  for (int32_t a = 1; a <= Map_MaxArmies; ++a) map->MapArmies[a].HomeBuilding = int16_t(a * 5);
  map->StoryEventCount = 200;
  map->StoryEvents.resize(201);
  map->StoryEventRows.resize(201);
  for (int32_t e = 1; e <= 200; ++e) {
    TStoryEventRows& rows = map->StoryEventRows[e];
    for (uint8_t kind : {3, 5, 8, 10}) {
      TStoryRow row{};
      row.Kind = kind;
      row.Values[0] = row.Values[1] = e * 7;
      rows.Requires.push_back(row);
    }
    rows.Choices.resize(2);
    for (TStoryChoice& choice : rows.Choices)
      for (uint8_t kind : {0, 4, 5, 8, 13}) {
        TStoryRow row{};
        row.Kind = kind;
        row.Params[0] = 2, row.Params[1] = 1, row.Params[2] = 1;
        row.Values[0] = row.Values[1] = e * 7;
        choice.Results.push_back(row);
      }
  }
  return map;
}

// Every deletion starts from the same references: repeated deletions of building 1 would
// otherwise bring every reference down to none, leaving nothing to renumber.
void BM_DeleteFirstBuilding(benchmark::State& state) {
  const auto pristine = FullScenario();
  auto map = FullScenario();
  for (auto _ : state) {
    DeleteBuilding(*map, 1);
    benchmark::DoNotOptimize(map->MapBuildings.data());
    // Only what names buildings is restored: the moved records' contents do not change the cost.
    state.PauseTiming();
    map->MapBuildingCount = Map_MaxBuildings;
    for (int32_t a = 1; a <= Map_MaxArmies; ++a)
      map->MapArmies[a].HomeBuilding = pristine->MapArmies[a].HomeBuilding;
    map->StoryEventRows = pristine->StoryEventRows;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteFirstBuilding)->Iterations(3000);

// The move step of a deletion without its references: the records and their texts move down.
void BM_MoveBuildingRecords(benchmark::State& state) {
  auto map = FullScenario();
  for (auto _ : state) {
    const int32_t c = map->MapBuildingCount;
    std::memmove(static_cast<void*>(&map->MapBuildings[1]), &map->MapBuildings[2],
                 sizeof(TMapBuilding) * size_t(c - 1));
    map->MapBuildings[size_t(c)] = TMapBuilding{};
    std::move(map->BuildingTexts.begin() + 2, map->BuildingTexts.begin() + c + 1,
              map->BuildingTexts.begin() + 1);
    benchmark::DoNotOptimize(map->MapBuildings.data());
    benchmark::DoNotOptimize(map->BuildingTexts.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MoveBuildingRecords);

// The record bytes alone, for comparison.
void BM_MoveBuildingRecordBytes(benchmark::State& state) {
  auto map = FullScenario();
  for (auto _ : state) {
    std::memmove(static_cast<void*>(&map->MapBuildings[1]), &map->MapBuildings[2],
                 sizeof(TMapBuilding) * size_t(Map_MaxBuildings - 1));
    benchmark::DoNotOptimize(map->MapBuildings.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MoveBuildingRecordBytes);

// The references' pass alone.
void BM_RenumberReferences(benchmark::State& state) {
  auto map = FullScenario();
  for (auto _ : state) {
    TItemRenumbering r;
    r.Buildings.resize(Map_MaxBuildings + 1);
    for (int32_t k = 2; k <= Map_MaxBuildings; ++k) r.Buildings[size_t(k)] = k - 1;
    Map_RenumberReferences(*map, r);
    benchmark::DoNotOptimize(map->MapBuildings.data());
  }
}
BENCHMARK(BM_RenumberReferences);

}  // namespace

BENCHMARK_MAIN();
