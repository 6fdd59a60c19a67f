// A scan of the story events of a large scenario: 400 events of six requirement rows each (dates,
// variables, meetings, distances and item counts) over 60 armies, none of which holds, so every
// event is tested; and the battle terrain sampler on a map of mixed vertex kinds.
#include <benchmark/benchmark.h>

#include <memory>

#include "campaign/BattleTerrain.h"
#include "campaign/StoryConditions.h"
#include "campaign/StoryScan.h"
#include "gamedata/Global/GameData.h"
#include "tests/campaign/CampaignTables.h"

namespace {

constexpr int32_t Armies = 60;
constexpr int32_t Buildings = 40;
constexpr int32_t Events = 400;

// The first three small arguments go to Params, but the fourth goes to SubKind. They are signed on
// the way in and stored as bytes, so -1 would be kept as 255.
TStoryRow MakeRow(uint8_t kind, int8_t b1, int8_t b2, int8_t b3, int8_t b4, int32_t v8, int32_t v12,
                  int32_t v16) {
  TStoryRow row{};
  row.Kind = kind;
  row.Params[0] = uint8_t(b1);
  row.Params[1] = uint8_t(b2);
  row.Params[2] = uint8_t(b3);
  row.SubKind = uint8_t(b4);
  row.Values[0] = v8;
  row.Values[1] = v12;
  row.Values[2] = v16;
  return row;
}

struct TStoryWorld : TCampaignTables {
  TStoryWorld() {
    State.ArmyCount = Armies;
    State.BuildingCount = Buildings;
    Map->MapArmyCount = Armies;
    Map->MapBuildingCount = Buildings;
    CampaignState_SizeTables(State);
    // The loop includes slot 0, although armies are numbered from 1. They stand on a slanting
    // line, 7 cells apart in x and 3 in y, from (200, 300) for slot 0 to (620, 480) for army 60.
    for (int32_t a = 0; a <= Armies; ++a) {
      TGameArmy& army = State.ArmyTable[size_t(a)];
      army.Alive = 1;
      army.CellX = int16_t(200 + 7 * a);
      army.CellY = int16_t(300 + 3 * a);
      army.Faction = uint8_t(a % 4);
    }
    // Eleven places serve ten variables because numbering starts at 1; the event tables below get
    // their extra entry for the same reason. All values are zero, while the variable rows compare
    // with 1 and 2.
    Map->EventVariableValues.assign(11, 0);
    Map->EventVariableCount = 10;
    Map->StoryEvents.assign(Events + 1, TStoryEventStart{});
    Map->StoryEventRows.assign(Events + 1, TStoryEventRows{});
    Map->StoryEventCalk.assign(Events + 1, TStoryEventCalkData{});
    Map->StoryEventCount = Events;
    State.StoryEventStates.assign(Events + 1, TStoryEventState{0, -1, 0, -10000, {}, 0});
    State.GameClock = 3 * 14400000 + 5400000;
    for (int32_t e = 1; e <= Events; ++e) {
      TStoryEventStart& record = Map->StoryEvents[size_t(e)];
      record.Repetitions = -1;
      auto& rows = Map->StoryEventRows[size_t(e)].Requires;
      rows = {MakeRow(rqDateTime, 0, 0, 0, 0, 0, 1, 1),
              MakeRow(rqVariable, 1, 2, 0, 0, e % 10, 1, 0),
              MakeRow(rqVariable, 1, 2, 0, 0, (e + 3) % 10, 2, 0),
              MakeRow(rqItemCount, 0, 2, 0, 0, 77, 1 + e % 4, 0),
              MakeRow(rqCalculation, 2, 0, 0, 0, e % Armies + 1, (e + 7) % Armies + 1, 5),
              MakeRow(rqArmyMet, 0, 0, 0, 0, e % Armies + 1, 0, 0)};
      // Taking the count from the list keeps the two in step when a row is added or removed.
      record.RequireCount = int32_t(rows.size());
      Map->StoryEventCalk[size_t(e)] = {1, {0, 0, 0, 0, 1, 0}};
    }
  }
};

void BM_StoryScanNoneHolds(benchmark::State& bench) {
  TStoryWorld world;
  // As no event holds, none fires, so there is nothing to reset between passes and each one goes
  // through all 400 events again.
  for (auto _ : bench) benchmark::DoNotOptimize(StoryEvent_ScanAll(world.Campaign));
  bench.SetItemsProcessed(int64_t(bench.iterations()) * Events);
}
BENCHMARK(BM_StoryScanNoneHolds);

void BM_BattleSampleTerrain(benchmark::State& bench) {
  auto map = std::make_unique<TMapState>();
  map->MapInitRecord.MapSide = 512;
  for (int32_t x = 0; x <= 512; ++x)
    for (int32_t y = 0; y <= 512; ++y) map->MapVertices(x, y).VertexKind = uint8_t(1 + (x / 7 + y / 5) % 13);
  map->MapBuildingCount = 200;
  for (int32_t b = 1; b <= 200; ++b) {
    // The remainder by 500 keeps buildings inside the 512 map while scattering them: building 1 is
    // at (13, 29), and building 39 wraps to (7, 131).
    map->MapBuildings[size_t(b)].CellX = int16_t(b * 13 % 500);
    map->MapBuildings[size_t(b)].CellZ = int16_t(b * 29 % 500);
    map->MapBuildings[size_t(b)].BuildingType = uint8_t(b % 19);
  }
  TBattleTerrain terrain{};
  int32_t x = 20;
  for (auto _ : bench) {
    Battle_SampleTerrain(*map, x, 250, terrain, DefaultArenaSkipKinds);
    benchmark::DoNotOptimize(terrain.SceneKind);
    // The sample point walks along row 250 from 20 to 480 and then starts over, so successive
    // calls meet different mixes of terrain and buildings and stay clear of the map's edge.
    x = x >= 480 ? 20 : x + 1;
  }
}
BENCHMARK(BM_BattleSampleTerrain);

}  // namespace

BENCHMARK_MAIN();
