// A whole map made from one number is playable: after its passability is computed, the campaign's
// path finder finds a way between the settlements the building generator put on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "GeneratorFixture.h"
#include "campaign/PathGrid.h"
#include "editor/LandscapeEdit/BuildingGeneration.h"
#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/MapGenerator.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "engine/Tv6_PathFinder/Tv6_PathFinder.h"
#include "landscape/Passability.h"
#include "landscape/Terrain.h"
#include "landscape/TerrainGrid.h"

namespace {

constexpr TBuildingModelCounts kModels{0, 3, 2, 2, 2, 1, 1, 1, 1, 2, 3, 3, 3, 2, 4, 2, 1,
                                       1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1};

struct TFreeGrid {
  void operator()(TPF_Grid* grid) const { PF_FreeGrid(grid); }
};

TEST(PlayableMap, SettlementsOfAGeneratedMapAreJoinedByPaths) {
  for (const int32_t type : {0, 3}) {
    TGenMap m(512);
    TGenSettings settings;
    m.Map->MapInitRecord.MapNumber = 774691862;
    m.Context.Levels = GenLevels_Make(settings.LowLand, settings.HighLand);
    Gen_StoreSettings(m.Map->MapInitRecord, settings, true, false, false);
    EdRandom_SetSeed(1);
    TTerrainState terrain;
    TGenRun run;
    run.TreeModels = kTestTreeModels;
    run.Terrain = &terrain;
    ASSERT_TRUE(Gen_RunStages(m.Context, run, type, 0, ""));

    // The passability the editor's command and the game compute, copied into a path grid.
    TMapState& map = *m.Map;
    const int32_t n = m.N, cells = n - 255;
    for (int32_t x = 0; x <= n; ++x)
      for (int32_t z = 0; z <= n; ++z) Land_CalkMoveCost(map, x, z);
    Land_CalkPassability(map, terrain, {}, {});
    std::unique_ptr<TPF_Grid, TFreeGrid> grid(PF_CreateGrid(int16_t(cells), int16_t(cells)));
    int32_t open = 0;
    for (int32_t gx = 0; gx < cells; ++gx)
      for (int32_t gz = 0; gz < cells; ++gz) {
        const uint8_t p = map.MapVertices(gx + PathGrid_Band, gz + PathGrid_Band).PassabilityCopy;
        PF_SetCell(grid.get(), gx, gz, p);
        open += p > 0;
      }
    ASSERT_GT(open, cells * cells / 3) << "type " << type;

    const auto ground = Gen_BuildingGround(map);
    TBuildingGenInput input;
    input.PathGrid = ground.get();
    input.Models = kModels;
    input.Seed = 4321;
    const int32_t count = Gen_Buildings(map, input);
    ASSERT_GE(count, 6) << "type " << type;

    for (int32_t b = 1; b <= count; ++b) {
      const TMapBuilding& building = map.MapBuildings[b];
      ASSERT_GT(PF_GetCell(grid.get(), int32_t(building.X) - PathGrid_Band, int32_t(building.Z) - PathGrid_Band), 0)
          << "building " << b << " stands on blocked ground";
    }
    // The path finder's wave from each settlement; deep water and cliffs may part the land, but
    // from the best placed one most of the others are reached, each by a path it walks.
    TPF_Map pathMap = PF_CreateMap(grid.get());
    pathMap.CostIsCallers = true;
    TPF_Tracker tracker;
    tracker.Init(pathMap, PathGrid_Band, false);
    auto point = [&](int32_t b) {
      return MapPoint_Pack(int32_t(map.MapBuildings[b].X), int32_t(map.MapBuildings[b].Z));
    };
    auto cell = [&](int32_t b) {
      return std::pair{int32_t(map.MapBuildings[b].X) - PathGrid_Band, int32_t(map.MapBuildings[b].Z) - PathGrid_Band};
    };
    // Every wave starts from plain costs: a spread leaves them multiplied by its penalties.
    auto spread = [&](int32_t home) {
      tracker.ResetPenalty();
      tracker.Spread(point(home), false);
    };
    auto reachedFrom = [&](int32_t home) {
      spread(home);
      std::vector<int32_t> reached;
      for (int32_t b = 1; b <= count; ++b)
        // 0: the home cell, or a row no wave has written yet; PF_UNREACHED: walled off.
        if (const uint16_t d = PF_GetCell(tracker.Distance, cell(b).first, cell(b).second);
            b != home && d != 0 && d != PF_UNREACHED)
          reached.push_back(b);
      return reached;
    };
    int32_t home = 1;
    size_t best = 0;
    for (int32_t b = 1; b <= count; ++b)
      if (const size_t r = reachedFrom(b).size(); r > best) best = r, home = b;
    EXPECT_GE((best + 1) * 2, size_t(count)) << "type " << type;
    // The walks end at the settlement the wave started from.
    const std::vector<int32_t> reached = reachedFrom(home);
    ASSERT_EQ(reached.size(), best);
    int32_t walked = 0;
    for (const int32_t b : reached) {
      spread(home);
      ASSERT_TRUE(tracker.BuildPath(point(b), false));
      EXPECT_GT(tracker.StepCount, 0);
      const TPF_PathStep last = tracker.PathSteps[size_t(tracker.StepCount)];
      // The walk's steps are map points; it stops beside the wave's start.
      const int32_t hx = cell(home).first + PathGrid_Band, hz = cell(home).second + PathGrid_Band;
      EXPECT_LE(std::max(std::abs(last.X - hx), std::abs(last.Y - hz)), 1) << "type " << type << " building " << b;
      ++walked;
    }
    // Half the settlements are joined (above), and their walks are followed: on this map at
    // least three of them.
    EXPECT_GE(walked, 3) << "type " << type;
    std::printf("type %d: %d buildings, %d reached from building %d\n", type, count, walked, home);
    tracker.Done();
    PF_FreeMap(pathMap);
  }
}

}  // namespace
