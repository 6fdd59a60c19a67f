/*
 * Checks how a map's cells, trees and placed items are turned into vertices with positions,
 * texture layers, normals, move costs and kinds. A typical test builds a flat or seeded random
 * map, changes its cells, runs either the whole pass or the single-vertex step, and then reads the
 * vertex grid. The cells have to be set first, because the vertices are derived from them and the
 * pass also writes back into the cells. Small hand-made maps pin down one rule at a time, while
 * random maps compare whole grids with a plain reference loop or with a run on worker threads.
 * Cell heights are whole hundredths and vertex heights are floats, so 250 in a cell becomes 2.5.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "engine/Tv6_System/Parallelizer.h"
#include "landscape/Terrain.h"
#include "tests/landscape/TerrainTestSupport.h"

namespace {

// Writes the vertex heights directly, without a pass. The corners of quad (x, z) are numbered 1 at
// (x, z), 2 at (x + 1, z), 3 at (x, z + 1) and 4 at (x + 1, z + 1), the numbering used throughout
// these tests.
void SetHeights(TMapState& map, int32_t x, int32_t z, float h1, float h2, float h3, float h4) {
  map.MapVertices(x, z).Position[1] = h1;
  map.MapVertices(x + 1, z).Position[1] = h2;
  map.MapVertices(x, z + 1).Position[1] = h3;
  map.MapVertices(x + 1, z + 1).Position[1] = h4;
}

// Clears all the weights first, so a texture not named ends up at 0. Textures count from 1 and the
// array from 0: {12, 61} puts 61 into entry 11.
void SetWeights(TMapCell& cell, std::initializer_list<std::pair<int32_t, int32_t>> weights) {
  std::memset(cell.TextureWeights, 0, sizeof(cell.TextureWeights));
  for (const auto& [texture, weight] : weights)
    cell.TextureWeights[texture - 1] = static_cast<uint8_t>(weight);
}

// Takes just the first LayerCount entries, in stored order, so whatever the unused slots hold does
// not affect a comparison.
std::vector<std::pair<int32_t, int32_t>> Layers(const TMapVertex& v) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int32_t i = 0; i < v.LayerCount; ++i) out.emplace_back(v.Layers[i].Texture, v.Layers[i].Weight);
  return out;
}

using TLayers = std::vector<std::pair<int32_t, int32_t>>;

}  // namespace

// A single lowest corner is itself the answer. If the lowest height is shared, the answer is 5
// minus the first highest corner, which is the corner diagonally opposite. Flat ground follows the
// second rule: corner 1 is the first highest, and 5 - 1 = 4.
TEST(TerrainGrid, QuadSplitRule) {
  struct Case {
    float h1, h2, h3, h4;
    int32_t split;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 4},  // flat: corner 2 to corner 3
      {1, 0, 2, 3, 2},  // corner 2 alone lowest
      {0, 0, 2, 1, 2},  // lowest shared, highest corner 3: 5 - 3
      {0, 0, 0, 1, 1},  // lowest shared, highest corner 4
      {5, 5, 5, 2, 4},  // corner 4 alone lowest
      {1, 1, 0, 0, 4},  // lowest shared, first of the highest is corner 1
  };
  auto map = Terrain_FlatMap(8);
  for (const Case& c : cases) {
    // All four corners are rewritten for each row, so no height carries over from the row before.
    SetHeights(*map, 2, 3, c.h1, c.h2, c.h3, c.h4);
    EXPECT_EQ(Land_QuadSplit(*map, 2, 3), c.split) << c.h1 << " " << c.h2 << " " << c.h3 << " " << c.h4;
    EXPECT_EQ(Land_QuadSplitHeights(c.h1, c.h2, c.h3, c.h4), c.split);
  }
  // A side of 8 has quads 0 to 7. Index 8 is a valid vertex but starts no quad, so it gives 0, as
  // does -1.
  for (int32_t z : {0, 3, 7}) {
    EXPECT_EQ(Land_QuadSplit(*map, 8, z), 0);
    EXPECT_EQ(Land_QuadSplit(*map, -1, z), 0);
    EXPECT_EQ(Land_QuadSplit(*map, z, 8), 0);
  }
}

TEST(TerrainGrid, NeighbourRings) {
  std::set<std::pair<int32_t, int32_t>> seen;
  for (int32_t k = 0; k < NEIGHBOUR_COUNT; ++k) {
    // The larger of the two distances is the square ring an offset lies on: entry 0 is the centre,
    // 1 to 8 the first ring, 9 to 24 the second and the rest the third.
    const int32_t ring = std::max(std::abs(NeighbourDX[k]), std::abs(NeighbourDZ[k]));
    const int32_t expected = k == 0 ? 0 : k <= 8 ? 1 : k <= 24 ? 2 : 3;
    EXPECT_EQ(ring, expected) << k;
    seen.insert({NeighbourDX[k], NeighbourDZ[k]});
  }
  // No offset goes further than 3, so 49 different ones fill the 7 x 7 square with no repeats.
  EXPECT_EQ(seen.size(), 49u);
  EXPECT_EQ(NeighbourDX[13], 1);
  EXPECT_EQ(NeighbourDZ[13], 2);
  EXPECT_EQ(NeighbourDX[44], -2);
  EXPECT_EQ(NeighbourDZ[44], 3);

  auto map = Terrain_FlatMap(16);
  EXPECT_FALSE(Land_NeighbourInMap(*map, 0, 0, 3, 1));
  EXPECT_TRUE(Land_NeighbourInMap(*map, 16, 16, 0, 5));
  // Entry 45 reaches 3 further in x: from 13 it lands on 16, the last vertex, and from 14 it would
  // land on 17. Entry 49 is past the table's last index, 48, and is refused even in the middle of
  // the map.
  EXPECT_TRUE(Land_NeighbourInMap(*map, 13, 13, 45, 1));
  EXPECT_FALSE(Land_NeighbourInMap(*map, 14, 13, 45, 1));
  EXPECT_FALSE(Land_NeighbourInMap(*map, 5, 5, 49, 1));
}

// Block and land cell numbers count from 1, with x as the major direction, and leave 0 for points
// off the map. Side 512 has 32 blocks a row, so (16, 0) is 1 * 32 + 1 = 33. With 8 land cells a
// row, 63.6 rounds to 64 and gives 1 * 8 + 1 = 9. Point and vertex indices count from 0 instead, x
// * 513 + z.
TEST(TerrainGrid, PointAndCellIndices) {
  auto map = Terrain_FlatMap(512);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    int32_t got, expected;
  };
  const Case cases[] = {
      {"block of the far corner", Land_CellIndex16(*map, 512, 512), 1024},
      {"first land cell", Land_ChunkIndex64(*map, 0, 0), 1},
      {"63.6 rounds into row 1", Land_ChunkIndex64(*map, 63.6f, 0), 9},
      {"63.4 stays in row 0", Land_ChunkIndex64(*map, 63.4f, 0), 1},
      {"block of (16, 0)", Land_CellIndex16(*map, 16, 0), 33},
      {"off the map", Land_CellIndex16(*map, 512.6f, 3), 0},
      {"not a number", Land_ChunkIndex64(*map, nan, 3), 0},
      {"below 0", Land_PointIndex(*map, -0.1f, 5), 0},
      {"halves to even", Land_PointIndex(*map, 2.5f, 3.5f), 2 * 513 + 4},
      {"not a number", Land_PointIndex(*map, 3, nan), 0},
      {"huge", Land_PointIndex(*map, 1e30f, 3), 0},
      {"vertex index", Land_VertexIndex(*map, 3, 7), 3 * 513 + 7},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;

  // A side that is no multiple of the cell: the remainder strip falls into the last cell.
  auto odd = Terrain_FlatMap(100);
  // Side 100 has one whole land cell, which therefore takes in 99 as well. It has six whole blocks
  // a row: 99 / 16 is 6, held to the last index 5, and 5 * 6 + 5 + 1 = 36.
  EXPECT_EQ(Land_ChunkIndex64(*odd, 99, 99), 1);
  EXPECT_EQ(Land_CellIndex16(*odd, 99, 99), 36);
  EXPECT_EQ(Land_Max64(-5, 3), 3);
  // Subtracting -1 from INT64_MAX would overflow, so this pair needs a real comparison rather than
  // the sign of a difference.
  EXPECT_EQ(Land_Max64(INT64_MAX, -1), INT64_MAX);
}

// Weights are scaled to percent, and what rounding loses is given back so that they still add up
// to 100: three equal weights become 33 each and the missing 1 goes to texture 1. A vertex carries
// at most three layers, highest texture number first. With four quarters, texture 16 gets no layer
// although the cell keeps its 25.
TEST(TerrainTextures, WeightsAndLayers) {
  struct Case {
    const char* what;
    std::initializer_list<std::pair<int32_t, int32_t>> weights;
    std::vector<int32_t> percent;  // textures 1..16 after normalising
    TLayers layers;
  };
  const Case cases[] = {
      {"thirds", {{1, 1}, {2, 1}, {3, 1}}, {34, 33, 33}, {{3, 33}, {2, 33}, {1, 34}}},
      {"halves", {{1, 50}, {2, 50}}, {50, 50}, {{2, 50}, {1, 50}}},
      {"nothing painted", {}, {100}, {{1, 100}}},
      {"four quarters",
       {{2, 25}, {5, 25}, {9, 25}, {16, 25}},
       {0, 25, 0, 0, 25, 0, 0, 0, 25, 0, 0, 0, 0, 0, 0, 25},
       {{9, 25}, {5, 25}, {2, 25}}},
      {"scaled", {{4, 200}, {12, 50}}, {0, 0, 0, 80, 0, 0, 0, 0, 0, 0, 0, 20}, {{12, 20}, {4, 80}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto map = Terrain_FlatMap(4);
    SetWeights(map->MapCells(2, 2), c.weights);
    // The single-vertex step changes both grids: it normalises the cell's weights in place and
    // fills the vertex's layers.
    Land_CalkVertexTextures(*map, 2, 2);
    const TMapCell& cell = map->MapCells(2, 2);
    for (int32_t t = 0; t < 16; ++t)
      EXPECT_EQ(+cell.TextureWeights[t], t < int32_t(c.percent.size()) ? c.percent[t] : 0)
          << "texture " << t + 1;
    EXPECT_EQ(Layers(map->MapVertices(2, 2)), c.layers);
  }
  auto map = Terrain_FlatMap(4);
  SetWeights(map->MapCells(1, 1), {{1, 10}, {2, 20}, {3, 70}});
  Land_CalkVertexTextures(*map, 1, 1);
  // The code is a base 17 number with the first layer as its lowest digit, which leaves room for
  // textures 1 to 16 and 0. Layers 3, 2, 1 give 3 + 34 + 289 = 326.
  EXPECT_EQ(+map->MapVertices(1, 1).TextureCode, 3 + 17 * 2 + 289 * 1);
}

// Textures 1, 2 and 3 fit on the vertex until a neighbour brings in a fourth. The vertex then
// loses its weakest layer. Textures 2 and 3 tie at 30, and it is 3 that goes. The remaining
// weights are not scaled up again, so they add up to 70.
TEST(TerrainTextures, LimitDropsTheWeakestLayerAmongFourTextures) {
  for (bool fourth : {true, false}) {
    SCOPED_TRACE(fourth);
    auto map = Terrain_FlatMap(4);
    SetWeights(map->MapCells(1, 1), {{1, 40}, {2, 30}, {3, 30}});
    // The vertex before it on its column brings texture 5 (always counted).
    if (fourth) SetWeights(map->MapCells(1, 0), {{5, 100}});
    TTerrainState terrain;
    // Needs the whole pass: the limit depends on the textures of a neighbouring vertex, which has
    // to be computed as well.
    Land_CalkTexturesAndNormals(*map, terrain);
    const TMapVertex& v = map->MapVertices(1, 1);
    if (fourth) {
      EXPECT_EQ(Layers(v), (TLayers{{2, 30}, {1, 40}}));
      EXPECT_EQ(+v.TextureCode, 2 + 17);
    } else {
      EXPECT_EQ(Layers(v), (TLayers{{3, 30}, {2, 30}, {1, 40}}));
    }
  }
}

// Ground kind, slope and texture all take part in the cost. Texture 6 at full weight costs 5 on
// flat land, 6 on high land and 0 on a cliff. The share matters too: texture 3 at 80 percent gives
// 0, but at 50 percent gives 7.
TEST(TerrainTextures, MoveCosts) {
  struct Case {
    const char* what;
    uint8_t kind, slope;
    std::initializer_list<std::pair<int32_t, int32_t>> weights;
    int32_t cost;
  };
  const Case cases[] = {
      {"grass", LandFlat, 0, {{6, 100}}, 5},
      {"road", LandFlat, 0, {{12, 100}}, 3},
      {"stone road", LandFlat, 0, {{13, 100}}, 2},
      {"hummocks on a slope", LandFlat, 30, {{4, 100}}, 14},
      {"deep swamp", LandFlat, 0, {{3, 80}, {5, 20}}, 0},
      {"swamp and grass", LandFlat, 0, {{3, 50}, {5, 50}}, 7},
      {"deep water", WaterDeep, 0, {{1, 100}}, 1},
      {"shallow water", WaterShalow, 10, {{1, 100}}, 12},
      {"steep shallow water", WaterShalow, 45, {{1, 100}}, 1},
      {"cliff", BreakHill, 0, {{6, 100}}, 0},
      {"high land", LandHigh, 0, {{6, 100}}, 6},
  };
  for (const Case& c : cases) {
    auto map = Terrain_FlatMap(4);
    TMapCell& cell = map->MapCells(2, 2);
    cell.Kind = c.kind;
    cell.Slope = c.slope;
    SetWeights(cell, c.weights);
    Land_CalkVertexTextures(*map, 2, 2);
    EXPECT_EQ(+map->MapVertices(2, 2).MoveCost, c.cost) << c.what;
  }
}

// The rows fix the order in which the rules apply. Deep water and cliffs keep their kind whatever
// trees stand around them. A road has to cover more than 60 percent, so 61 gives kind 6 and 60
// falls through to 8. Tree kinds 7 to 12 are not counted, even six of them.
TEST(TerrainKinds, TexturesAndTrees) {
  struct Case {
    const char* what;
    uint8_t kind;
    std::initializer_list<std::pair<int32_t, int32_t>> weights;
    std::vector<int32_t> treeKinds;
    int32_t vertexKind;
  };
  const Case cases[] = {
      {"61 percent road", LandFlat, {{12, 61}, {6, 39}}, {}, 6},
      {"60 percent road", LandFlat, {{12, 60}, {6, 40}}, {}, 8},
      {"swamp", LandHill, {{3, 70}, {1, 30}}, {}, 3},
      {"field", LandFlat, {{11, 90}, {1, 10}}, {}, 7},
      {"deep water", WaterDeep, {{3, 100}}, {5, 5, 5, 5, 5, 5}, 1},
      {"shallow water", WaterShalow, {{1, 100}}, {}, 2},
      {"cliff", BreakSnow, {{1, 100}}, {4, 4, 4}, 9},
      {"three spruces, three oaks", LandFlat, {{6, 100}}, {5, 5, 5, 4, 4, 4}, 10},
      {"three oaks", LandFlat, {{6, 100}}, {4, 4, 4}, 11},
      {"six pines", LandFlat, {{6, 100}}, {6, 6, 6, 6, 6, 6}, 12},
      {"six apples", LandFlat, {{6, 100}}, {13, 13, 13, 13, 13, 13}, 13},
      {"bushes and grass do not count", LandFlat, {{6, 100}}, {7, 8, 9, 10, 11, 12}, 8},
  };
  for (const Case& c : cases) {
    auto map = Terrain_FlatMap(16);
    TMapCell& cell = map->MapCells(8, 8);
    cell.Kind = c.kind;
    SetWeights(cell, c.weights);
    // Trees on the ring of 3 x 3 .. 7 x 7 neighbours (one per vertex).
    map->MapTreeCount = static_cast<int32_t>(c.treeKinds.size());
    // Entries 1, 8, 15, 22, 29 and 36 of the neighbour table are used, two on each ring, so no two
    // trees share a vertex, where one would displace the other. From (8, 8) on a side of 16 all of
    // them stay on the map.
    for (size_t i = 0; i < c.treeKinds.size(); ++i) {
      TMapTree& tree = map->MapTrees[i + 1];
      tree.Kind = c.treeKinds[i];
      tree.X = static_cast<float>(8 + NeighbourDX[1 + 7 * i]);
      tree.Z = static_cast<float>(8 + NeighbourDZ[1 + 7 * i]);
    }
    TTerrainState terrain;
    // The whole pass is run because it is what places the trees on the vertices, and the kind
    // depends on them.
    Land_CalkTexturesAndNormals(*map, terrain);
    EXPECT_EQ(+map->MapVertices(8, 8).VertexKind, c.vertexKind) << c.what;
  }
}

TEST(TerrainPass, CountsTreesItemsAndHeights) {
  auto map = Terrain_FlatMap(100);
  map->MapCells(3, 4).Height = -900;
  map->MapCells(5, 5).Height = 250;
  map->MapCells(5, 5).WaterHeight = 300;
  map->MapTreeCount = 3;
  map->MapTrees[1] = {};
  // Position 10.4, 20.5 rounds to vertex (10, 20), as halves go to the even number.
  map->MapTrees[1].X = 10.4f, map->MapTrees[1].Z = 20.5f, map->MapTrees[1].Kind = 1,
  map->MapTrees[1].Variant = 7;
  map->MapTrees[2] = map->MapTrees[1];
  map->MapTrees[2].X = 9.6f;  // same rounded vertex (10, 20): the later tree wins
  map->MapTrees[3] = map->MapTrees[1];
  map->MapTrees[3].X = 250.0f, map->MapTrees[3].Z = -4.0f;  // off the map: held to its edge
  map->MapBuildingCount = 2;
  map->MapBuildings[1].X = 30, map->MapBuildings[1].Z = 31, map->MapBuildings[1].Category = 5;
  map->MapBuildings[1].Model = 3;
  map->MapBuildings[2].X = 40, map->MapBuildings[2].Z = 41, map->MapBuildings[2].Category = 0;
  map->MapObjectCount = 1;
  // Rounds to vertex (50, 50), where the object is expected below.
  map->MapObjects[1].X = 50.2f, map->MapObjects[1].Z = 49.7f, map->MapObjects[1].Kind = 2;
  TLandModelCounts models;
  // The counts are indexed by kind. Kind 1 has five models, so variant 7 is out of range and is
  // reset to 0. With three models for every building category, model 3 is one past the last and is
  // reset too.
  models.TreeKinds = {0, 5};
  models.BuildingCategories.assign(32, 3);
  int32_t steps = 0;
  TLandPassOptions options;
  options.Models = &models;
  options.ProgressStep = [&] { ++steps; };
  TTerrainState terrain;
  Land_CalkTexturesAndNormals(*map, terrain, options);

  EXPECT_EQ(terrain.LandCellsPerRow, 1);
  // Only whole blocks count: 100 / 16 is 6 a row, 36 in all.
  EXPECT_EQ(terrain.ForestCellCount, 36);
  EXPECT_EQ(steps, 7 + 4 + 2);
  // A depth below -300 is raised to -300 in the cell itself, and the vertex then gets -3.0.
  EXPECT_EQ(+map->MapCells(3, 4).Height, -300);
  EXPECT_EQ(+map->MapVertices(3, 4).Position[1], -3.0f);
  EXPECT_EQ(+map->MapVertices(5, 5).Position[1], 2.5f);
  EXPECT_EQ(+map->MapVertices(5, 5).WaterHeight, 3.0f);
  EXPECT_EQ(+map->MapVertices(7, 9).Position[0], 7.0f);
  EXPECT_EQ(+map->MapVertices(7, 9).Position[2], 9.0f);
  EXPECT_EQ(+map->MapVertices(10, 20).Tree, 2);
  EXPECT_EQ(+map->MapVertices(100, 0).Tree, 3);
  EXPECT_EQ(+map->MapTrees[1].Block, Land_CellIndex16(*map, 10.4f, 20.5f));
  EXPECT_EQ(+map->MapTrees[1].Variant, 0);  // 5 models of kind 1
  EXPECT_EQ(+map->MapVertices(30, 31).Building, 1);
  EXPECT_EQ(+map->MapBuildings[1].Model, 0);
  EXPECT_EQ(+map->MapVertices(40, 41).Building, 0);  // no category: not placed
  EXPECT_EQ(+map->MapVertices(50, 50).Object, 1);
  // Nothing past the map's vertices was written.
  EXPECT_EQ(+map->MapVertices(101, 0).Position[0], 0.0f);
  EXPECT_EQ(+map->MapVertices(0, 101).LayerCount, 0);
}

// Normals are left as sums, not scaled to length 1, so on flat ground the y part counts the
// triangles meeting at a vertex. Flat quads are cut from corner 2 to corner 3. Vertex (0, 0) is
// therefore in one triangle, and corner 4 shares none with corner 1 of the same quad.
TEST(TerrainNormals, FlatGroundAndCliffBorders) {
  auto map = Terrain_FlatMap(4);
  map->MapCells(1, 1).Kind = BreakRock;  // corner 1 of quad (1, 1)
  TTerrainState terrain;
  Land_CalkTexturesAndNormals(*map, terrain);
  const TMapVertex& inner = map->MapVertices(3, 3);
  EXPECT_EQ(+inner.Normal[0], 0.0f);
  EXPECT_EQ(+inner.Normal[1], 6.0f);  // six triangles meet at an inner vertex
  EXPECT_EQ(+map->MapVertices(0, 0).Normal[1], 1.0f);
  EXPECT_EQ(+map->MapVertices(1, 1).CliffBorder, 0);  // the cliff itself
  EXPECT_EQ(+map->MapVertices(2, 1).CliffBorder, 1);  // corner 2 of quad (1, 1)
  EXPECT_EQ(+map->MapVertices(1, 2).CliffBorder, 1);  // corner 3
  EXPECT_EQ(+map->MapVertices(2, 2).CliffBorder, 0);  // corner 4: not in a triangle with the cliff
}

TEST(TerrainNormals, GatheredNormalsEqualTrianglesAddedInOrder) {
  auto map = Terrain_RandomMap(48, 7);
  TTerrainState terrain;
  Land_CalkTexturesAndNormals(*map, terrain);
  // Copied after the pass, so positions, layers and everything else already agree. Just the
  // normals and cliff borders are cleared and built again.
  auto reference = std::make_unique<TMapState>(*map);
  const int32_t n = 48;
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) {
      TMapVertex& v = reference->MapVertices(x, z);
      v.Normal[0] = v.Normal[1] = v.Normal[2] = 0;
      v.CliffBorder = 0;
    }
  // The order of the quads matters: float sums depend on the order of their terms, and the
  // comparison at the end is exact.
  for (int32_t z = 0; z < n; ++z)
    for (int32_t x = 0; x < n; ++x) {
      const int32_t t = Land_QuadSplit(*reference, x, z);
      // Results 1 and 4 cut the quad between corners 2 and 3, the others between corners 1 and 4.
      // All four triangles list their corners in the same turning direction. Reversing one would
      // flip its normal.
      if (t == 1 || t == 4) {
        Land_CalkTriangle(*reference, x, z + 1, x + 1, z, x, z);
        Land_CalkTriangle(*reference, x + 1, z + 1, x + 1, z, x, z + 1);
      } else {
        Land_CalkTriangle(*reference, x, z, x, z + 1, x + 1, z + 1);
        Land_CalkTriangle(*reference, x + 1, z, x, z, x + 1, z + 1);
      }
    }
  EXPECT_TRUE(reference->MapVertices == map->MapVertices);
}

TEST(TerrainPass, WorkersGiveTheSameBytesAsOneThread) {
  auto single = Terrain_RandomMap(160, 11);
  // Has to be copied before the first pass, so that both runs start from the same uncomputed map.
  auto parallel = std::make_unique<TMapState>(*single);
  TTerrainState terrainSingle, terrainParallel;
  Land_CalkTexturesAndNormals(*single, terrainSingle);
  TParallelizer workers;
  workers.InitExact(4);
  TLandPassOptions options;
  options.Workers = &workers;
  Land_CalkTexturesAndNormals(*parallel, terrainParallel, options);
  EXPECT_TRUE(single->MapVertices == parallel->MapVertices);
  EXPECT_TRUE(single->MapCells == parallel->MapCells);
  EXPECT_TRUE(*single == *parallel);
  // Equal sizes are required before the loop, which uses the first grid's size to index the
  // second.
  ASSERT_EQ(terrainSingle.BlockGrid.size(), terrainParallel.BlockGrid.size());
  for (size_t i = 0; i < terrainSingle.BlockGrid.size(); ++i)
    EXPECT_EQ(0, std::memcmp(terrainSingle.BlockGrid[i].data(), terrainParallel.BlockGrid[i].data(),
                             terrainSingle.BlockGrid[i].size() * sizeof(TBlockCell)));
  // The random map exercises the texture limit and the crest and scatter tests.
  int32_t limited = 0, faceNormals = 0;
  // Three or more painted textures with two layers left mean that the limit dropped one. If that
  // never happened, equal results would say nothing about the steps that depend on neighbouring
  // vertices.
  for (int32_t x = 0; x <= 160; ++x)
    for (int32_t z = 0; z <= 160; ++z) {
      const TMapVertex& v = single->MapVertices(x, z);
      int32_t painted = 0;
      for (uint8_t w : single->MapCells(x, z).TextureWeights) painted += w != 0;
      limited += painted >= 3 && v.LayerCount == 2;
      faceNormals += v.FaceNormal;
    }
  EXPECT_GT(limited, 0);
  EXPECT_GT(faceNormals, 0);
  // A rebuild over the computed map, with the pool's threads kept from the first run.
  Land_CalkTexturesAndNormals(*single, terrainSingle);
  Land_CalkTexturesAndNormals(*parallel, terrainParallel, options);
  EXPECT_TRUE(*single == *parallel);
}

// The side is forced into the record after the map is made, so the pass meets values its grids
// cannot hold, together with a tree far outside and one coordinate that is not a number. The
// expected count comes from Land_MapSide, which gives the side actually used, not from the raw
// field.
TEST(TerrainPass, MapSideOutOfRangeStaysInsideTheGrids) {
  for (int32_t side : {-5, 0, 2000}) {
    auto map = Terrain_FlatMap(0);
    map->MapInitRecord.MapSide = side;
    map->MapTreeCount = 1;
    map->MapTrees[1].X = 5000;
    map->MapTrees[1].Z = std::numeric_limits<float>::quiet_NaN();
    TTerrainState terrain;
    Land_CalkTexturesAndNormals(*map, terrain);
    EXPECT_EQ(terrain.ForestCellsPerRow, Land_MapSide(*map) / 16);
  }
}

TEST(TerrainTextures, CrestAndScatterFaceNormals) {
  struct Case {
    const char* what;
    std::initializer_list<std::pair<std::pair<int32_t, int32_t>, int32_t>> heights;  // (x, z), height
    int32_t swamp;
    std::pair<int32_t, int32_t> vertex;
    int32_t faceNormal;
  };
  const Case cases[] = {
      {"ridge between its high and low ends", {{{5, 5}, 100}, {{6, 5}, 90}, {{4, 5}, -50}}, 0, {5, 5}, 1},
      {"swampy ridge", {{{5, 5}, 100}, {{6, 5}, 90}, {{4, 5}, -50}}, 30, {5, 5}, 0},
      {"one flank higher", {{{5, 5}, 100}, {{6, 5}, 90}, {{4, 5}, -50}, {{5, 6}, 200}}, 0, {5, 5}, 0},
      {"lone peak", {{{5, 5}, 100}}, 0, {5, 5}, 0},
      {"barely above the flanks", {{{5, 5}, 5}, {{6, 5}, 4}, {{4, 5}, -50}}, 0, {5, 5}, 0},
      {"scattered above the scatter height", {{{3, 4}, 503}}, 0, {3, 4}, 1},
      {"not on the tenth", {{{3, 5}, 503}}, 0, {3, 5}, 0},
      {"scattered on the map's edge", {{{0, 4}, 506}}, 0, {0, 4}, 1},
  };
  for (const Case& c : cases) {
    auto map = Terrain_FlatMap(10);
    map->MapInitRecord.ScatterHeight = 5.0f;
    for (const auto& [at, height] : c.heights)
      map->MapCells(at.first, at.second).Height = static_cast<int16_t>(height);
    if (c.swamp)
      SetWeights(map->MapCells(c.vertex.first, c.vertex.second), {{3, c.swamp}, {1, 100 - c.swamp}});
    TTerrainState terrain;
    Land_CalkTexturesAndNormals(*map, terrain);
    EXPECT_EQ(+map->MapVertices(c.vertex.first, c.vertex.second).FaceNormal, c.faceNormal) << c.what;
  }
}

TEST(TerrainPass, VerticesEqualTheOneByOneVisit) {
  // The vertex steps one by one, z outer and x inner, each vertex seeing the ones after it still
  // zero, as the single-vertex calls do on a fresh grid.
  auto map = Terrain_RandomMap(96, 5, 0);
  auto reference = std::make_unique<TMapState>(*map);
  const int32_t n = 96;
  // Swapping these loops would change the result, since the texture limit looks at neighbours
  // already visited.
  for (int32_t z = 0; z <= n; ++z)
    for (int32_t x = 0; x <= n; ++x) {
      TMapCell& cell = reference->MapCells(x, z);
      // The height limit and the position have to be set before the texture step below, as the
      // pass does for its own vertices.
      if (cell.Height < -300) cell.Height = -300;
      TMapVertex& v = reference->MapVertices(x, z);
      v.Position[0] = static_cast<float>(x);
      v.Position[1] = static_cast<float>(cell.Height) / 100.0f;
      v.Position[2] = static_cast<float>(z);
      v.WaterHeight = static_cast<float>(cell.WaterHeight) / 100.0f;
      Land_CalkVertexTextures(*reference, x, z);
    }
  // Taken while the map is still uncomputed, because the pass on the next lines changes it in
  // place.
  auto onWorkers = std::make_unique<TMapState>(*map);
  TTerrainState terrain;
  Land_CalkTexturesAndNormals(*map, terrain);
  TParallelizer workers;
  workers.InitExact(4);
  TLandPassOptions options;
  options.Workers = &workers;
  Land_CalkTexturesAndNormals(*onWorkers, terrain, options);
  EXPECT_TRUE(onWorkers->MapVertices == map->MapVertices);
  int32_t dropped = 0;
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) {
      // Fields are compared one by one because the reference has no normals: the single-vertex
      // step does not add up triangles.
      const TMapVertex& want = reference->MapVertices(x, z);
      const TMapVertex& got = map->MapVertices(x, z);
      ASSERT_EQ(Layers(got), Layers(want)) << x << ", " << z;
      ASSERT_EQ(+got.TextureCode, +want.TextureCode);
      ASSERT_EQ(+got.FaceNormal, +want.FaceNormal) << x << ", " << z;
      ASSERT_EQ(+got.MoveCost, +want.MoveCost);
      int32_t painted = 0;
      for (uint8_t w : map->MapCells(x, z).TextureWeights) painted += w != 0;
      dropped += painted >= 3 && got.LayerCount == 2;
    }
  EXPECT_GT(dropped, 100);  // plenty of limits, some following from others
  // The cells have to agree as well, as both ways rewrite them with normalised weights and limited
  // heights.
  EXPECT_TRUE(reference->MapCells == map->MapCells);
}
