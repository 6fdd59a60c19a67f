// The campaign's per-step and per-load costs on a full-sized scenario (250 armies, 1500 buildings
// with their garrisons, 15 units each): the hourly pass over every unit, copying the passability
// of a 1024 map into the path grid, and writing and reading the saved tables.
#include <benchmark/benchmark.h>

#include <memory>

#include "campaign/AIMain.h"
#include "campaign/Campaign.h"
#include "campaign/CampaignClock.h"
#include "campaign/PathGrid.h"
#include "campaign/SavedTables.h"
#include "engine/Tv6_System/DatFile.h"

namespace {

// The game's campaign model, filled with full rosters.
struct TBenchCampaign : TAIMainUnit {
  explicit TBenchCampaign(int32_t armies, int32_t buildings) {
    State->ArmyCount = armies;
    State->BuildingCount = buildings;
    CampaignState_SizeTables(*State);
    Rules.DifficultyRules[2].EnemyExperienceGrowth = 12;
    Map->ScenarioHeader.ArmyAutoExperience = 50;
    for (size_t a = 0; a < State->ArmyTable.size(); ++a) {
      State->ArmyTable[a].Alive = 1;
      State->ArmyTable[a].UnitCount = RosterPlaces;
      for (TUnit& unit : State->ArmyUnitsTable[a].Places) {
        unit.CurrentStats.Hits = 100;
        unit.Health = int16_t(40 + a % 60);
      }
    }
  }
};

void BM_HourlyTick(benchmark::State& bench) {
  TBenchCampaign c(250, 1500);
  c.State->GameClock = 0;
  for (auto _ : bench) {
    c.State->GameClock += 600000;
    Armies_HourlyTick(c.Campaign);
    benchmark::ClobberMemory();
  }
  bench.SetItemsProcessed(bench.iterations() * int64_t(c.State->ArmyTable.size()) * RosterPlaces);
}
BENCHMARK(BM_HourlyTick)->Unit(benchmark::kMillisecond);

void BM_CopyPassability(benchmark::State& bench) {
  TBenchCampaign c(0, 0);
  c.Map->MapInitRecord.MapSide = 1024;
  for (int32_t x = 0; x <= 1024; ++x)
    for (int32_t z = 0; z <= 1024; ++z) c.Map->MapVertices(x, z).PassabilityCopy = uint8_t(1 + (x ^ z) % 7);
  for (auto _ : bench) {
    PathMap_Rebuild(c.Campaign);
    benchmark::DoNotOptimize(c.State->Paths.PathGrid->Cells.data());
  }
}
BENCHMARK(BM_CopyPassability)->Unit(benchmark::kMillisecond);

void BM_SavedTablesRoundTrip(benchmark::State& bench) {
  TBenchCampaign c(250, 1500);
  const std::vector<int32_t> variables(200, 1);
  for (auto _ : bench) {
    TDatFile file;
    file.Init();
    SavedTables_Write(file, *c.State, variables);
    auto read = std::make_unique<TCampaignState>();
    std::vector<int32_t> readVariables;
    if (!SavedTables_Read(file, *read, readVariables)) bench.SkipWithError("refused");
    file.Done();
  }
  bench.SetBytesProcessed(bench.iterations() * int64_t(c.State->ArmyUnitsTable.size() * sizeof(TArmyUnits)));
}
BENCHMARK(BM_SavedTablesRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
