/*
 * Builds block grids over small maps and checks the water share, centre, distance and flow of the
 * blocks. Each map is flat or random, a predicate floods chosen vertices, and the grid is then
 * built and read block by block. The wet shapes are simple enough for the expected numbers to be
 * worked out by hand. The last test compares a grid built with workers to one built without.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/Tv6_System/Parallelizer.h"
#include "landscape/BlockGrid.h"
#include "landscape/Terrain.h"
#include "tests/landscape/TerrainTestSupport.h"

namespace {

// Floods the vertices for which wet(x, z) holds (water 0, ground -100) and builds the grid.
TBlockGrid Build(TMapState& map, const std::function<bool(int32_t, int32_t)>& wet) {
  const int32_t n = map.MapSide();
  // Vertices run from 0 to n inclusive, one more than the cells on a side, so the far edge can be
  // flooded too.
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z)
      if (wet(x, z)) {
        map.MapCells(x, z).Height = -100;
        map.MapCells(x, z).WaterHeight = 0;
      }
  TBlockGrid grid;
  BlockGrid_Build(map, n / 16, grid, true);
  return grid;
}

}  // namespace

TEST(BlockGrid, SizeAndBorderRing) {
  auto map = Terrain_FlatMap(512);
  TBlockGrid grid;
  BlockGrid_Build(*map, 32, grid, false);
  ASSERT_EQ(grid.size(), 32u);
  EXPECT_EQ(grid[31].size(), 32u);
  // The ring visits each border block once, 4 * 31 = 124 in all: along z = 0, up x = 31, back
  // along z = 31 and down x = 0. The order matters, because the search for the river's entry
  // follows it.
  const auto ring = BlockGrid_BorderRing(32);
  ASSERT_EQ(ring.size(), 124u);
  EXPECT_EQ(ring[0], std::make_pair(0, 0));
  EXPECT_EQ(ring[31], std::make_pair(31, 0));
  EXPECT_EQ(ring[32], std::make_pair(31, 1));
  EXPECT_EQ(ring[62], std::make_pair(31, 31));
  EXPECT_EQ(ring[63], std::make_pair(30, 31));
  EXPECT_EQ(ring[123], std::make_pair(0, 1));
  // A grid asked larger than the map shrinks to it; a smaller map shrinks a previous grid.
  auto small = Terrain_FlatMap(64);
  BlockGrid_Build(*small, 32, grid, true);
  EXPECT_EQ(grid.size(), 4u);
}

TEST(BlockGrid, DryMap) {
  auto map = Terrain_FlatMap(64);
  const TBlockGrid grid = Build(*map, [](int32_t, int32_t) { return false; });
  for (int32_t bx = 0; bx < 4; ++bx)
    for (int32_t bz = 0; bz < 4; ++bz) {
      const TBlockCell& cell = grid[bx][bz];
      // The unary plus passes a promoted copy of the field, since EXPECT_EQ takes its arguments by
      // reference.
      EXPECT_EQ(+cell.WaterShare, 0.0f);
      // Without wet vertices the centre falls back to the middle of the block: 8, 24, 40 and 56.
      EXPECT_EQ(+cell.CentreX, 16 * bx + 8);
      EXPECT_EQ(+cell.CentreZ, 16 * bz + 8);
      EXPECT_EQ(+cell.Distance, 0);
      EXPECT_EQ(+cell.FlowAngle, 0.0f);
      EXPECT_EQ(+cell.FlowX, 0);
    }
}

TEST(BlockGrid, LakeAwayFromTheBorderHasNoFlow) {
  auto map = Terrain_FlatMap(64);
  const TBlockGrid grid =
      Build(*map, [](int32_t x, int32_t z) { return x >= 20 && x <= 28 && z >= 20 && z <= 28; });
  const TBlockCell& lake = grid[1][1];
  // 9 x 9 wet vertices, all inside this block, over 256. The centre is their mean, (20 + 28) / 2 =
  // 24.
  EXPECT_EQ(+lake.WaterShare, 81.0f / 256.0f);
  EXPECT_EQ(+lake.CentreX, 24);
  EXPECT_EQ(+lake.CentreZ, 24);
  // Distances spread from a wet border block. The lake touches none, so it stays at 0, which means
  // not reached.
  EXPECT_EQ(+lake.Distance, 0);
  EXPECT_EQ(+lake.FlowAngle, 0.0f);
}

TEST(BlockGrid, RiverFlowsAwayFromItsNarrowEntry) {
  // A channel along z in block column 3 that widens over block columns 1..5 at z = 0: the water
  // enters at the narrow top end.
  auto map = Terrain_FlatMap(128);
  const TBlockGrid grid = Build(
      *map, [](int32_t x, int32_t z) { return (x >= 50 && x <= 62) || (z <= 14 && x >= 18 && x <= 94); });
  // The end at z = 7 is one block wide on the border, against five at z = 0, so it becomes the
  // entry with distance 1. A straight step adds 2 and a diagonal one 3: (3, 0) is 1 + 7 * 2 = 15,
  // and (2, 0) is 13 + 3 = 16, less than the 17 through (3, 0).
  EXPECT_EQ(+grid[3][7].Distance, 1);
  EXPECT_EQ(+grid[3][6].Distance, 3);
  EXPECT_EQ(+grid[3][0].Distance, 15);
  EXPECT_EQ(+grid[2][0].Distance, 16);  // diagonal from (3, 1)
  // A block also counts the vertices on its far edge: 13 columns by 17 rows is 221, still divided
  // by 256.
  EXPECT_EQ(+grid[3][3].WaterShare, 221.0f / 256.0f);
  EXPECT_LT(+grid[3][1].FlowZ, -120);  // the widening below pulls a little sideways
  for (int32_t bz = 2; bz <= 6; ++bz) {
    // Flow is a unit direction scaled to 127. Here it points straight towards smaller z, an angle
    // of minus a quarter turn.
    EXPECT_EQ(+grid[3][bz].FlowZ, -127) << bz;
    EXPECT_EQ(+grid[3][bz].FlowX, 0) << bz;
    EXPECT_NEAR(+grid[3][bz].FlowAngle, -M_PI / 2, 1e-6);
  }
  EXPECT_EQ(+grid[0][3].WaterShare, 0.0f);
}

// Both ends are one block wide. The walk starts at (0, 0) and meets (3, 0) first, so the flow runs
// towards larger z.
TEST(BlockGrid, EqualRunsSeedTheFirstOnTheWalk) {
  auto map = Terrain_FlatMap(128);
  const TBlockGrid grid = Build(*map, [](int32_t x, int32_t) { return x >= 50 && x <= 62; });
  EXPECT_EQ(+grid[3][0].Distance, 1);
  EXPECT_EQ(+grid[3][7].Distance, 15);
  EXPECT_EQ(+grid[3][4].FlowZ, 127);
}

TEST(BlockGrid, CoincidingCentresAddNoPull) {
  // One wet vertex on the border between blocks (1, 0) and (1, 1): both centres are that vertex.
  auto map = Terrain_FlatMap(64);
  const TBlockGrid grid = Build(*map, [](int32_t x, int32_t z) { return x == 20 && z == 16; });
  const TBlockCell& edge = grid[1][0];
  const TBlockCell& inner = grid[1][1];
  EXPECT_EQ(+edge.CentreX, 20);
  EXPECT_EQ(+edge.CentreZ, 16);
  EXPECT_EQ(+inner.CentreX, 20);
  EXPECT_EQ(+inner.CentreZ, 16);
  EXPECT_EQ(+edge.Distance, 1);
  EXPECT_EQ(+inner.Distance, 3);
  // Between equal centres there is no direction, and scaling a zero vector to length 1 would
  // divide by zero. The angle stays 0 instead, which as a direction is 127 along x.
  for (const TBlockCell* cell : {&edge, &inner}) {
    EXPECT_EQ(+cell->FlowAngle, 0.0f);
    EXPECT_EQ(+cell->FlowX, 127);
    EXPECT_EQ(+cell->FlowZ, 0);
  }
}

TEST(BlockGrid, WorkersFindTheSameCentres) {
  auto map = Terrain_RandomMap(256, 3, 0);
  TBlockGrid single, parallel;
  BlockGrid_Build(*map, 16, single, true);
  TParallelizer workers;
  workers.InitExact(3);
  BlockGrid_Build(*map, 16, parallel, true, &workers);
  int32_t wet = 0, reached = 0;
  for (int32_t bx = 0; bx < 16; ++bx) {
    // Each row has its own storage, so rows are compared one at a time, byte for byte.
    ASSERT_EQ(0, std::memcmp(single[bx].data(), parallel[bx].data(), 16 * sizeof(TBlockCell)));
    for (const TBlockCell& cell : single[bx]) {
      wet += cell.WaterShare > 0;
      reached += cell.Distance > 0;
    }
  }
  // Guards against an empty success: two dry or unreached grids would also be equal.
  EXPECT_GT(wet, 0);
  EXPECT_GT(reached, 0);
}
