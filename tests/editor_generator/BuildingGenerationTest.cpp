/*
 * Gives the building generator flat maps with a path grid of known costs, then checks the records
 * it leaves in the map. Each test builds a TBuiltMap, changes its Input or grid where the case
 * needs it, and calls Gen_Buildings, which reads the grid and model counts through Input and fills
 * MapBuildings from index 1. The checks cover footprints, spacing, refusal of unsuitable ground,
 * repeatability by seed, clearing of old references and the upper bound on the count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "GeneratorFixture.h"
#include "campaign/PathGrid.h"
#include "editor/LandscapeEdit/BuildingGeneration.h"
#include "engine/Tv6_PathFinder/Tv6_PathFinder.h"
#include "landscape/TerrainGrid.h"

namespace {
// Model counts indexed by building category: category 9 has 2, so its buildings may carry model 0
// or 1.
constexpr TBuildingModelCounts kModels{0, 3, 2, 2, 2, 1, 1, 1, 1, 2, 3, 3, 3, 2, 4, 2, 1,
                                       1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1};
// The categories a building that is not large may have; each has at least one model in kModels.
const std::set<int32_t> kSmall{9, 12, 13, 14, 15, 29};

// A map of side n at height 5 whose path grid holds one cost everywhere.
struct TBuiltMap : TGenMap {
  explicit TBuiltMap(int32_t side, uint16_t cost = 1) : TGenMap(side) {
    for (int32_t x = 0; x <= N; ++x)
      for (int32_t z = 0; z <= N; ++z) Map->MapVertices(x, z).Position[1] = 5.0f;
    // The grid leaves out a band of 128 vertices on each side: side 512 gives 257 cells, standing
    // for vertices 128 to 384.
    const int32_t cells = N - 255;
    Grid.reset(PF_CreateGrid(int16_t(cells), int16_t(cells)));
    for (int32_t gx = 0; gx < cells; ++gx)
      for (int32_t gz = 0; gz < cells; ++gz) PF_SetCell(Grid.get(), gx, gz, cost);
    Input.PathGrid = Grid.get();
    Input.Models = kModels;
    Input.Seed = 1234;
  }
  // The grid comes from PF_CreateGrid, so the smart pointer must release it with PF_FreeGrid.
  // Input.PathGrid only borrows it.
  struct TFree {
    void operator()(TPF_Grid* grid) const { PF_FreeGrid(grid); }
  };
  std::unique_ptr<TPF_Grid, TFree> Grid;
  TBuildingGenInput Input;
  // Takes map vertices and shifts them into grid cells, so x and z must lie inside the band.
  uint16_t Cost(int32_t x, int32_t z) const {
    return PF_GetCell(Grid.get(), x - PathGrid_Band, z - PathGrid_Band);
  }
};
// Half the side of the square a building occupies: 12 covers 25 by 25 vertices, 6 covers 13 by 13.
int32_t Half(const TMapBuilding& b) { return b.Category == 1 ? 12 : 6; }
}  // namespace

TEST(BuildingGeneration, EveryBuildingStandsOnItsOwnEasyGround) {
  TBuiltMap m(512);
  // A lake and a strip of hard ground inside the grid.
  for (int32_t x = 200; x <= 260; ++x)
    for (int32_t z = 150; z <= 300; ++z) PF_SetCell(m.Grid.get(), x - 128, z - 128, x < 230 ? 0 : 3);
  // Side 512 makes 8 by 8 chunks of 64, hence 64 announced steps and as many taken.
  int32_t started = 0, steps = 0;
  m.Input.ProgressStart = [&](int32_t maximum) { started = maximum; };
  m.Input.ProgressStep = [&] { ++steps; };
  const int32_t count = Gen_Buildings(*m.Map, m.Input);
  EXPECT_EQ(started, 64);
  EXPECT_EQ(steps, 64);
  ASSERT_EQ(count, m.Map->MapBuildingCount);
  ASSERT_GE(count, 36);  // the nine chunks well inside the grid get four each, others may too
  int32_t large = 0;
  std::set<int32_t> uids;
  for (int32_t i = 1; i <= count; ++i) {
    const TMapBuilding b = m.Map->MapBuildings[i];
    const int32_t x = int32_t(b.X), z = int32_t(b.Z), s = Half(b);
    // The whole footprint is tested, not just its centre, so a building may not overlap the lake
    // (cost 0) or the hard strip (cost 3) even at its edge.
    for (int32_t a = x - s; a <= x + s; ++a)
      for (int32_t c = z - s; c <= z + s; ++c) {
        const uint16_t cost = m.Cost(a, c);
        ASSERT_TRUE(cost == 1 || cost == 2) << "building " << i << " at " << a << ", " << c;
      }
    for (int32_t j = 1; j < i; ++j) {
      const TMapBuilding o = m.Map->MapBuildings[j];
      // Two squares are disjoint once their centres differ by more than the sum of the halves on
      // one axis: a large and a small one need at least 19.
      const int32_t apart = s + Half(o);
      ASSERT_TRUE(std::abs(int32_t(o.X) - x) > apart || std::abs(int32_t(o.Z) - z) > apart)
          << i << " on " << j;
    }
    // The base sits 0.1 below the ground, which the fixture put at 5.
    EXPECT_EQ(+b.Y, 4.9f);
    EXPECT_EQ(+b.Scale, 1.0f);
    EXPECT_GE(+b.Angle, 0.0f);
    EXPECT_LT(+b.Angle, 6.2832f);
    EXPECT_EQ(+b.LandCell, Land_ChunkIndex64(*m.Map, +b.X, b.Z));
    EXPECT_TRUE(+b.Category == 1 || kSmall.count(+b.Category)) << b.Category;
    EXPECT_GE(+b.Model, 0);
    EXPECT_LT(+b.Model, kModels[size_t(+b.Category)]);
    EXPECT_EQ(MapPoint_Pack(x, z), MapPoint_Pack(b.CellX, b.CellZ));
    // The vertex at the centre refers back to the building by its index in the table, so both must
    // agree.
    EXPECT_EQ(int32_t(m.Map->MapVertices(x, z).Building), i);
    EXPECT_EQ(+b.Owner, -1);
    uids.insert(b.UID);
    large += b.Category == 1;
  }
  EXPECT_EQ(uids.size(), size_t(count));
  // One large and three small ones a chunk at most (a spiral may end in the next chunk).
  EXPECT_LE(count, 4 * 64);
  EXPECT_LE(large, 64);
  EXPECT_GE(large, 9);
}

TEST(BuildingGeneration, OnlyEasyGroundTakesBuildings) {
  struct {
    uint16_t Cost;
    bool Some;
  } const cases[] = {{0, false}, {1, true}, {2, true}, {3, false}, {100, false}};
  // Costs 1 and 2 take buildings; 0, 3 and anything higher refuse them.
  for (const auto& c : cases) {
    TBuiltMap m(512, c.Cost);
    EXPECT_EQ(Gen_Buildings(*m.Map, m.Input) > 0, c.Some) << c.Cost;
  }
  // Without a path grid or without models nothing is placed.
  TBuiltMap noGrid(512);
  noGrid.Input.PathGrid = nullptr;
  EXPECT_EQ(Gen_Buildings(*noGrid.Map, noGrid.Input), 0);
  TBuiltMap noModels(512);
  noModels.Input.Models = {};
  EXPECT_EQ(Gen_Buildings(*noModels.Map, noModels.Input), 0);
  // Towns only: the large buildings come, the small ones need models of their own.
  TBuiltMap towns(512);
  towns.Input.Models = {};
  // Category 1 alone has models, so every record must be of that category.
  towns.Input.Models[1] = 2;
  const int32_t count = Gen_Buildings(*towns.Map, towns.Input);
  ASSERT_GT(count, 0);
  for (int32_t i = 1; i <= count; ++i) EXPECT_EQ(+towns.Map->MapBuildings[i].Category, 1);
}

TEST(BuildingGeneration, TheSeedDecides) {
  TBuiltMap a(512), b(512), c(512);
  c.Input.Seed = 99;
  Gen_Buildings(*a.Map, a.Input);
  Gen_Buildings(*b.Map, b.Input);
  Gen_Buildings(*c.Map, c.Input);
  // Counts are compared first so that both tables can be walked with one index. Floats are
  // compared exactly, since equal seeds must repeat every draw.
  auto same = [](const TBuiltMap& p, const TBuiltMap& q) {
    if (p.Map->MapBuildingCount != q.Map->MapBuildingCount) return false;
    for (int32_t i = 1; i <= p.Map->MapBuildingCount; ++i) {
      const TMapBuilding x = p.Map->MapBuildings[i], y = q.Map->MapBuildings[i];
      if (x.X != y.X || x.Z != y.Z || x.Category != y.Category || x.Model != y.Model || x.Angle != y.Angle)
        return false;
    }
    return true;
  };
  EXPECT_TRUE(same(a, b));
  EXPECT_FALSE(same(a, c));
}

// The old buildings are gone: nothing keeps their numbers or their records' settings.
TEST(BuildingGeneration, ReplacedBuildingsAreNamedByNothing) {
  // Three old buildings are referred to by an army's home (2) and an event requirement (3); both
  // references must drop to 0.
  TBuiltMap m(512);
  m.Map->MapBuildingCount = 3;
  for (int32_t i = 1; i <= 3; ++i) {
    m.Map->MapBuildings[i].GarrisonGold = 999;
    m.Map->MapBuildings[i].BuildingType = 4;
    m.Map->MapBuildings[i].Owner = 2;
  }
  m.Map->MapArmyCount = 1;
  m.Map->MapArmies[1].HomeBuilding = 2;
  m.Map->StoryEventRows.resize(2);
  TStoryRequire row{};
  row.Kind = 5;  // a building's requirement
  row.Values[0] = 3;
  m.Map->StoryEventRows[1].Requires.push_back(row);
  // More than three new buildings guarantees that records 1 to 3 are in use again, so the values
  // checked below belong to new buildings.
  ASSERT_GT(Gen_Buildings(*m.Map, m.Input), 3);
  EXPECT_EQ(int32_t(m.Map->MapArmies[1].HomeBuilding), 0);
  EXPECT_EQ(m.Map->StoryEventRows[1].Requires[0].Values[0], 0);
  for (int32_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(+m.Map->MapBuildings[i].GarrisonGold, 0);
    EXPECT_EQ(int32_t(+m.Map->MapBuildings[i].Owner), -1);
  }
}

// The largest map: at most four a chunk, well within the table.
TEST(BuildingGeneration, ALargeMapStaysWithinTheTable) {
  // Side 1024 has 16 by 16 chunks, and four buildings in each make the limit of 1024.
  TBuiltMap m(1024);
  const int32_t count = Gen_Buildings(*m.Map, m.Input);
  EXPECT_GT(count, 500);
  EXPECT_LE(count, 1024);
}
