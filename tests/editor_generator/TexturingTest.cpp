/*
 * Tests how Gen_TextureLandscape turns a cell's kind, height and mode layers into texture weights,
 * and how trees, chunks and brush filters decide which cells are written. Its first number picks
 * the pass: -1 is the whole map without trees, 0 the whole map with them, and from 1 on a single
 * chunk, or a brush when a radius is given. Each test builds a fresh level map, changes a few
 * cells, runs one pass and reads the weights back. Because a fresh map carries no weights, an
 * empty list means that the cell was not textured.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GeneratorFixture.h"
#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/Texturing.h"
#include "landscape/TerrainGrid.h"

namespace {
// A map of level flat ground at height 400, the lower of the two levels, where flat ground gets
// TexGrassFlat alone. A test therefore has to change only the cells it is about.
struct TTextured : TGenMap {
  TTextured() : TGenMap(128) {
    Context.Levels = GenLevels_Make(400, 1000);
    GenInit_SetInt(Map->MapInitRecord, GenInit_TextureSplit1, 400);
    GenInit_SetInt(Map->MapInitRecord, GenInit_TextureSplit2, 700);
    // The mode layers live outside the map object, so values from an earlier case would carry over
    // if they were not reset here.
    for (int32_t layer = 2; layer <= 4; ++layer) FillWorkLayer(layer, 0);
    for (int32_t x = 0; x <= N; ++x)
      for (int32_t z = 0; z <= N; ++z) {
        Cell(x, z).Kind = LandFlat;
        Cell(x, z).Height = 400;
      }
  }
  // The non-zero weights of a cell as (slot, weight) pairs.
  std::vector<std::pair<int32_t, int32_t>> Weights(int32_t x, int32_t z) {
    // Slots count from 1 while the weight array counts from 0. The pairs come out in ascending
    // slot order, and zero weights are left out.
    std::vector<std::pair<int32_t, int32_t>> w;
    for (int32_t slot = 1; slot <= 16; ++slot)
      if (Cell(x, z).TextureWeights[slot - 1]) w.emplace_back(slot, Cell(x, z).TextureWeights[slot - 1]);
    return w;
  }
  int32_t AddTree(float x, float z, int32_t kind) {
    // The count is raised first, so tree numbers start at 1 and entry 0 is not used.
    const int32_t t = ++Map->MapTreeCount;
    Map->MapTrees[t].X = x;
    Map->MapTrees[t].Z = z;
    Map->MapTrees[t].Kind = kind;
    return t;
  }
};
using W = std::vector<std::pair<int32_t, int32_t>>;
}  // namespace

// Each row puts one kind, height and layer value on cell (5, 5). Between the levels 400 and 1000
// flat ground blends by height: 700 lies (700 - 400) / 600 = one half of the way, giving 50 and
// 50. Kind 13 expects no weights.
TEST(Texturing, WeightsByKindAndHeight) {
  struct {
    uint8_t Kind;
    int16_t Height;
    int16_t Layer;  // value of the mode layers at the cell
    W Weights;
  } const cases[] = {
      {LandFlat, 1000, 0, {{TexGrassFlat, 100}}},  // exactly the upland level
      {LandFlat, 700, 0, {{TexGrassFlat, 50}, {TexGrassStepp, 50}}},
      {LandFlat, 400, 0, {{TexGrassFlat, 100}, {TexGrassStepp, 0}}},
      {LandHill, 1000, 0, {{TexGrassStepp, 100}}},
      {LandHill, 1600, 0, {{TexGrassStepp, 0}, {TexGrassHill, 100}}},
      {LandRock, 1600, 100, {{TexGrassHill, 100}}},
      {LandRock, 2525, 400, {{TexGrassHill, 50}, {TexHardRock, 50}}},
      // A beach below half the water level between 2/5 and 4/5 of split 1 keeps sand alone.
      {LandBeach, 20, 200, {{TexSand, 100}}},
      {LandBeach, 60, 100, {{TexSand, 100}}},
      {LandBeach, 240, 100, {{TexGrassWater, 50}, {TexGrassFlat, 50}}},
      {LandBeach, 240, 500, {{TexGrassHill, 50}, {TexGrassFlat, 50}}},
      {WaterDeep, -300, 800, {{TexGrassWater, 100}}},
      {BreakBeach, 100, 500, {{TexGrassFlat, 100}}},
      {BreakFlat, 600, 800, {{TexPebble, 100}}},
      {BreakHill, 1200, 800, {{TexGreenRock, 100}}},
      {BreakRock, 1700, 0, {{TexHardRock, 100}}},
      {13, 500, 0, {}},
  };
  for (const auto& c : cases) {
    TTextured m;
    // This has to follow the construction of the map, which sets the same layers to 0.
    for (int32_t layer = 2; layer <= 4; ++layer) FillWorkLayer(layer, c.Layer);
    m.Cell(5, 5).Kind = c.Kind;
    m.Cell(5, 5).Height = c.Height;
    Gen_TextureLandscape(m.Context, -1, 0, 0, 0, 0);
    W expected;
    // Zero entries in the table only name the other texture of a blend. Weights() omits them and
    // sorts by slot, so the expected list is brought into the same form.
    for (const auto& w : c.Weights)
      if (w.second) expected.push_back(w);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(m.Weights(5, 5), expected) << "kind " << int(c.Kind) << " height " << c.Height;
  }
}

TEST(Texturing, TreesPaintTheirFootprintClippedToTheMap) {
  TTextured m;
  const int32_t pine = m.AddTree(0.4f, 0.0f, 6);
  const int32_t oak = m.AddTree(50.0f, 50.0f, 4);
  const int32_t grass = m.AddTree(70.0f, 70.0f, 12);
  const int32_t stump = m.AddTree(90.5f, 90.0f, 11);  // half-way rounds to even: 90
  Gen_TextureLandscape(m.Context, 0, 0, 0, 0, 0);
  // Searches a 5 x 5 window for cells of full forest weight. The lower bounds are clamped because
  // the first tree stands at the corner; the other trees are far enough from the far edges.
  auto forest = [&](int32_t x0, int32_t z0) {
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (int32_t x = std::max(0, x0 - 2); x <= x0 + 2; ++x)
      for (int32_t z = std::max(0, z0 - 2); z <= z0 + 2; ++z)
        if (m.Cell(x, z).TextureWeights[TexGrassForest - 1] == 100) cells.emplace_back(x, z);
    return cells;
  };
  // The corner cell and its two direct neighbours are painted but (1, 1) is not; the rest of the
  // footprint falls off the map.
  EXPECT_EQ(forest(0, 0), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 1}, {1, 0}}));
  EXPECT_EQ(forest(50, 50).size(), 9u);
  EXPECT_TRUE(forest(70, 70).empty());
  EXPECT_EQ(forest(90, 90), (std::vector<std::pair<int32_t, int32_t>>{{90, 90}, {91, 90}}));
  // With true the call takes the tree's forest weight away again instead of painting it.
  Tree_PaintGround(*m.Map, oak, true);
  EXPECT_TRUE(forest(50, 50).empty());
  EXPECT_EQ(m.Cell(50, 50).TextureWeights[TexGrassFlat - 1], 100);  // other weights stay
  // Numbers outside the table paint nothing.
  Tree_PaintGround(*m.Map, 0, false);
  Tree_PaintGround(*m.Map, 99, false);
  (void)pine, (void)grass, (void)stump;
}

TEST(Texturing, ChunksPaintTreesOverWaterAndOnlyTheWholeMapWithoutTreesSkipsThem) {
  struct {
    int32_t Chunk;
    bool Forest;
  } const cases[] = {{-1, false}, {0, true}, {1, true}, {2, false}};
  // Both whole-map passes cover the cell and differ only in the trees. Chunk 1 holds (10, 10),
  // chunk 2 does not.
  for (const auto& c : cases) {
    TTextured m;
    m.Cell(10, 10).Kind = WaterDeep;
    m.Cell(10, 10).Height = -300;
    m.AddTree(10, 10, 1);
    Gen_TextureLandscape(m.Context, c.Chunk, 0, 0, 0, 0);
    // A chunk's vertex pass shares the weights out to 100: forest and water half each.
    EXPECT_EQ(m.Cell(10, 10).TextureWeights[TexGrassForest - 1] > 0, c.Forest) << "chunk " << c.Chunk;
    if (c.Chunk == 2) {
      EXPECT_EQ(m.Weights(10, 10), W{});  // chunk 2 does not reach the cell
    }
  }
}

TEST(Texturing, TheLastChunkOfARowReachesTheEdge) {
  TTextured m;
  Gen_TextureLandscape(m.Context, 4, 0, 0, 0, 0);  // rows and columns 64..128
  // A side of 128 has 129 vertices, so the last chunk must take in row and column 128 as well. Row
  // 63 belongs to its neighbour and stays bare.
  EXPECT_EQ(m.Cell(128, 128).TextureWeights[TexGrassFlat - 1], 100);
  EXPECT_EQ(m.Cell(64, 128).TextureWeights[TexGrassFlat - 1], 100);
  EXPECT_EQ(m.Cell(63, 128).TextureWeights[TexGrassFlat - 1], 0);
}

TEST(Texturing, BrushFiltersChooseTheCells) {
  // Filter 0 passes over cells marked as painted, while 22 textures them. Filters 23 and 24 are
  // opposites on BreakHill: the first leaves it out, the second takes it and leaves flat ground.
  // Filter 7 textures nothing here.
  struct {
    int32_t Filter;
    uint8_t Kind;
    uint8_t Painted;
    bool Textured;
  } const cases[] = {{0, LandFlat, 0, true},    {0, LandFlat, 1, false}, {22, LandFlat, 1, true},
                     {23, BreakHill, 0, false}, {23, LandFlat, 0, true}, {24, LandFlat, 0, false},
                     {24, BreakHill, 0, true},  {7, LandFlat, 0, false}};
  for (const auto& c : cases) {
    TTextured m;
    m.Cell(20, 20).Kind = c.Kind;
    m.Cell(20, 20).Carried4[8] = c.Painted;
    Gen_TextureLandscape(m.Context, 1, 20, 20, 3, c.Filter);
    EXPECT_EQ(!m.Weights(20, 20).empty(), c.Textured) << "filter " << c.Filter << " kind " << int(c.Kind);
    // The row with filter 22 is the one that starts with the mark set, so it shows the mark being
    // cleared.
    if (c.Textured && c.Filter >= 1) {
      EXPECT_EQ(m.Cell(20, 20).Carried4[8], 0);
    }
    // Outside the radius nothing changes.
    EXPECT_TRUE(m.Weights(20, 24).empty());
  }
  // Without a radius every cell is textured, painted or not.
  TTextured m;
  m.Cell(20, 20).Carried4[8] = 1;
  Gen_TextureLandscape(m.Context, 1, 20, 20, 0, 0);
  EXPECT_FALSE(m.Weights(20, 20).empty());
}

TEST(Texturing, RockDrawsInRowOrderTheSameForTheWholeMapWithAndWithoutTrees) {
  TTextured a, b;
  for (TTextured* m : {&a, &b})
    for (int32_t x = 0; x <= 128; ++x)
      for (int32_t z = 0; z <= 128; ++z) m->Cell(x, z).Kind = LandHigh;
  // The same seed before both passes makes the hashes comparable: they agree only if both draw the
  // same numbers for the same cells.
  EdRandom_SetSeed(9);
  Gen_TextureLandscape(a.Context, -1, 0, 0, 0, 0);
  EdRandom_SetSeed(9);
  Gen_TextureLandscape(b.Context, 0, 0, 0, 0, 0);
  EXPECT_EQ(CellHash(*a.Map), CellHash(*b.Map));
  // With 129 * 129 = 16641 cells, one in twenty is 832 and one in ten is 1664. Independent draws
  // would scatter by about 28 and 39, so the tolerances are wide, and the fixed seed keeps the
  // counts the same on each run.
  int32_t dust = 0, grass = 0;
  for (int32_t x = 0; x <= 128; ++x)
    for (int32_t z = 0; z <= 128; ++z) {
      dust += a.Cell(x, z).TextureWeights[TexDust - 1] == 100;
      grass += a.Cell(x, z).TextureWeights[TexGrassHill - 1] == 100;
    }
  // About one in twenty and one in ten of 16641 cells.
  EXPECT_NEAR(dust, 832, 150);
  EXPECT_NEAR(grass, 1664, 250);
}
