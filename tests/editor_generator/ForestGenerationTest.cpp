#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "GeneratorFixture.h"
#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/ForestGeneration.h"
#include "editor/LandscapeEdit/MapGenerator.h"
#include "editor/LandscapeEdit/NoiseRelief.h"
#include "editor/LandscapeEdit/Texturing.h"
#include "editor/LandscapeEdit/ToolContext.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "engine/Tv6_System/Random.h"
#include "landscape/TerrainGrid.h"

namespace {
// A map of one terrain kind with the forest noise at one value.
struct TForestMap : TGenMap {
  TForestMap(int32_t side, uint8_t kind, int16_t noise) : TGenMap(side) {
    Context.Levels = GenLevels_Make(400, 1000);
    FillWorkLayer(5, noise);
    for (int32_t x = 0; x <= N; ++x)
      for (int32_t z = 0; z <= N; ++z) {
        Cell(x, z).Kind = kind;
        Cell(x, z).Height = 500;
      }
  }
  std::set<int32_t> Kinds() const {
    std::set<int32_t> kinds;
    for (int32_t t = 1; t <= Map->MapTreeCount; ++t) kinds.insert(Map->MapTrees[t].Kind);
    return kinds;
  }
  void Grow(uint32_t seed) {
    EdRandom_SetSeed(seed);
    Forest_Grow(Context, kTestTreeModels);
  }
};
using K = std::set<int32_t>;
}  // namespace

TEST(ForestGeneration, WhatGrowsOnEachGround) {
  struct {
    uint8_t Kind;
    int16_t Noise;
    int32_t GrassWater;  // texture weight of every cell
    K Allowed;
    bool Some;
  } const cases[] = {
      {WaterDeep, 900, 100, {}, false},
      {WaterShalow, 900, 100, {}, false},
      {LandHigh, 900, 0, {}, false},
      {LandHigh, 0, 0, {}, false},
      {BreakFlat, 900, 0, {TreeBush}, true},
      {BreakSnow, 0, 0, {TreeBush}, true},
      {BreakBeach, 0, 100, {TreeBush, TreeHummock}, true},
      {LandBeach, 0, 0, {TreeBush}, true},
      {LandBeach, 0, 60, {TreeBush, TreeHummock}, true},
      {LandFlat,
       600,
       0,
       {TreeAspen, TreeMaple, TreeBirch, TreeOak, TreeSpruce, TreePine, TreeBush, TreeFlowers},
       true},
  };
  for (const auto& c : cases) {
    TForestMap m(256, c.Kind, c.Noise);
    for (int32_t x = 0; x <= m.N; ++x)
      for (int32_t z = 0; z <= m.N; ++z)
        m.Cell(x, z).TextureWeights[TexGrassWater - 1] = uint8_t(c.GrassWater);
    m.Grow(7);
    const K kinds = m.Kinds();
    EXPECT_EQ(m.Map->MapTreeCount > 0, c.Some) << "kind " << int(c.Kind) << " noise " << c.Noise;
    for (const int32_t k : kinds)
      EXPECT_TRUE(c.Allowed.count(k)) << "kind " << int(c.Kind) << " noise " << c.Noise << " tree " << k;
    if (c.Kind == LandFlat) {
      EXPECT_EQ(kinds, c.Allowed);  // every outside rule fires on a big plain
    }
  }
}

// One region over the whole map: its growth rings are far wider than a thousand vertices.
TEST(ForestGeneration, AWholeMapRegionKeepsEveryTreeApartFromItsNeighbours) {
  TForestMap m(512, LandFlat, 900);
  m.Grow(11);
  for (int32_t x = 0; x <= m.N; x += 17)
    for (int32_t z = 0; z <= m.N; z += 13)
      ASSERT_EQ(+m.Map->MapVertices(x, z).GroupField, 1) << x << ", " << z;
  ASSERT_GT(m.Map->MapTreeCount, 20000);
  const int32_t regionKind = m.Map->MapTrees[1].Kind;
  for (int32_t t = 1; t <= m.Map->MapTreeCount; ++t) {
    const TMapTree tree = m.Map->MapTrees[t];
    const int32_t x = int32_t(std::ceil(tree.X)), z = int32_t(std::ceil(tree.Z));
    ASSERT_EQ(int32_t(m.Map->MapVertices(x, z).Tree), t);
    EXPECT_LE(+tree.X, float(x));
    EXPECT_GE(+tree.X, float(x) - 0.5f);
    EXPECT_EQ(+tree.Block, Land_CellIndex16(*m.Map, float(x), float(z)));
    EXPECT_GE(+tree.Variant, 0);
    EXPECT_LT(+tree.Variant, kTestTreeModels[size_t(+tree.Kind)]);
    if (tree.Kind == TreeStump) {
      EXPECT_EQ(+tree.Scale, 1.0f);
      continue;
    }
    if (regionKind > TreeBirch) {
      EXPECT_EQ(+tree.Kind, regionKind);
    }
    // No earlier tree on the eight neighbours.
    for (int32_t d = 1; d <= 8; ++d) {
      const int32_t nx = x + NeighbourDX[size_t(d)], nz = z + NeighbourDZ[size_t(d)];
      if (Gen_OnMap(m.N, nx, nz)) {
        const int32_t other = m.Map->MapVertices(nx, nz).Tree;
        ASSERT_FALSE(other != 0 && other < t) << t << " beside " << other;
      }
    }
  }
}

TEST(ForestGeneration, RegionKindsAreTreesAndOaksGrowSparser) {
  int32_t oak = 0, conifer = 0, oakRuns = 0, coniferRuns = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    TForestMap m(128, LandFlat, 900);
    m.Grow(seed);
    ASSERT_GT(m.Map->MapTreeCount, 0);
    // The first tree of a region map has no neighbour yet: it shows the region kind, or a
    // deciduous kind for a deciduous region.
    const int32_t kind = m.Map->MapTrees[1].Kind;
    ASSERT_GE(kind, TreeAspen);
    ASSERT_LE(kind, TreePine);
    if (kind == TreeOak) {
      oak += m.Map->MapTreeCount;
      ++oakRuns;
    } else if (kind == TreeSpruce || kind == TreePine) {
      conifer += m.Map->MapTreeCount;
      ++coniferRuns;
    }
  }
  ASSERT_GT(oakRuns, 0);
  ASSERT_GT(coniferRuns, 0);
  EXPECT_LT(2.0 * oak / oakRuns, double(conifer) / coniferRuns);
}

TEST(ForestGeneration, AFullTreeTableStopsPlanting) {
  TForestMap m(1024, LandFlat, 900);
  m.Grow(5);
  EXPECT_EQ(m.Map->MapTreeCount, Map_MaxTrees);
  int32_t marked = 0;
  for (int32_t x = 0; x <= m.N; ++x)
    for (int32_t z = 0; z <= m.N; ++z) marked += m.Map->MapVertices(x, z).Tree != 0;
  EXPECT_EQ(marked, Map_MaxTrees);
  EXPECT_EQ(int32_t(m.Map->MapVertices(1024, 1024).Tree), 0);
}

// The same terrain and seed give the same trees, tints included, whatever the general-purpose
// and the engine's generators did before; neither of them is drawn from.
TEST(ForestGeneration, RepeatsWhateverWasDrawnBefore) {
  TForestMap a(256, LandFlat, 700), b(256, LandFlat, 700);
  for (int32_t x = 0; x <= 256; ++x) {
    if (x % 2 == 0) a.Cell(x, 100).Kind = b.Cell(x, 100).Kind = WaterDeep;
    for (int32_t z = 0; z <= 256; ++z) WorkLayer(5)[WorkIndex(x, z)] = int16_t(500 + x + z);
  }
  RandSeed = 12345;
  Random_State() = 54321;
  a.Grow(99);
  EXPECT_EQ(RandSeed, 12345u);
  EXPECT_EQ(Random_State(), 54321u);
  RandSeed = 777;
  Random_State() = 888;
  b.Grow(99);
  EXPECT_EQ(RandSeed, 777u);
  EXPECT_EQ(Random_State(), 888u);
  ASSERT_GT(a.Map->MapTreeCount, 0);
  EXPECT_EQ(a.Map->MapTreeCount, b.Map->MapTreeCount);
  EXPECT_EQ(TreeHash(*a.Map), TreeHash(*b.Map));
}

// Without the forest stage the generator leaves the trees as they stand, for the empty map and a
// numbered one alike: confirming the map settings is what empties the table.
TEST(ForestGeneration, WithoutTheForestStageTheTreesStay) {
  for (const int32_t number : {0, 774691862}) {
    TGenMap m(512);
    m.Map->MapInitRecord.MapNumber = number;
    m.Context.Levels = GenLevels_Make(400, 1000);
    Gen_StoreSettings(m.Map->MapInitRecord, TGenSettings{}, true, false, false);
    m.Map->MapTreeCount = 1;
    m.Map->MapTrees[1].X = 256;
    m.Map->MapTrees[1].Z = 256;
    m.Map->MapTrees[1].Kind = TreePine;
    m.Map->MapVertices(256, 256).Tree = 1;
    TGenRun run;
    run.Forest = false;
    ASSERT_TRUE(Gen_RunStages(m.Context, run, 0, 0, ""));
    EXPECT_EQ(m.Map->MapTreeCount, 1) << number;
    EXPECT_EQ(+m.Map->MapTrees[1].Kind, TreePine) << number;
    EXPECT_EQ(int32_t(m.Map->MapVertices(256, 256).Tree), 1) << number;
  }
}

TEST(ForestGeneration, GoldenForestOfAGeneratedMap) {
  TGenMap m(512);
  TGenSettings settings;
  m.Map->MapInitRecord.MapNumber = 774691862;
  m.Context.Levels = GenLevels_Make(settings.LowLand, settings.HighLand);
  Gen_StoreSettings(m.Map->MapInitRecord, settings, true, false, false);
  TGenRun run;
  run.TreeModels = kTestTreeModels;
  RandSeed = 31337;
  ASSERT_TRUE(Gen_RunStages(m.Context, run, 3, 1, ""));
  // Trees stand on forest ground or bushes on cliffs, never in water or on the high land, and
  // their ground is forest floor.
  for (int32_t t = 1; t <= m.Map->MapTreeCount; ++t) {
    const TMapTree tree = m.Map->MapTrees[t];
    const int32_t x = int32_t(std::ceil(tree.X)), z = int32_t(std::ceil(tree.Z));
    const uint8_t kind = m.Cell(x, z).Kind;
    ASSERT_TRUE(kind != WaterDeep && kind != WaterShalow && kind != LandHigh) << t;
    if (Land_IsCliffKind(kind) && kind != BreakBeach) {
      ASSERT_EQ(+tree.Kind, TreeBush) << t;
    }
  }
  // Print the new values with --gtest_filter=ForestGeneration.Golden*.
  char text[64];
  std::snprintf(text, sizeof text, "%d 0x%016llxull", m.Map->MapTreeCount,
                static_cast<unsigned long long>(TreeHash(*m.Map)));
  EXPECT_EQ(m.Map->MapTreeCount, 9697) << text;
  EXPECT_EQ(TreeHash(*m.Map), 0xbf1f1f26f24771fbull) << text;
}

// The button continues the current sequence: pressed again, it gives another forest. Its progress
// stays within the bar's maximum of chunks, forest cells and 32.
TEST(ForestGeneration, TheButtonContinuesTheSequence) {
  TForestMap m(256, LandFlat, 0);
  for (int32_t x = 0; x <= m.N; ++x)
    for (int32_t z = 0; z <= m.N; ++z) m.Cell(x, z).Height = int16_t(400 + (x / 40) * 30);
  int32_t steps = 0;
  m.Context.ProgressStep = [&] { ++steps; };
  TToolContext tools;
  EdRandom_SetSeed(42);
  Forest_Regenerate(m.Context, tools, kTestTreeModels);
  const int32_t bar = 4 * 4 + 16 * 16;
  EXPECT_GE(steps, bar);
  EXPECT_LE(steps, bar + 32);
  ASSERT_GT(m.Map->MapTreeCount, 0);
  EXPECT_EQ(int32_t(m.Cell(100, 100).Kind), LandFlat);  // levels made again from the heights
  const uint64_t first = TreeHash(*m.Map);
  Forest_Regenerate(m.Context, tools, kTestTreeModels);
  EXPECT_NE(TreeHash(*m.Map), first);
}

// The forest stage of a 64-step map of cliffs, map number 2026, worked out apart from the code:
// the generator's seed := seed x 0x08088405 + 1, Random(n) the high half of seed x n, a real
// seed / 2^32. The stage seeds with the map number; its noise then draws 4241 times (4221 points
// of the midpoint displacement and 20 drawn again because their sum came to 0), leaving the seed
// at 567291971. Cliffs form no region, so every vertex in row order draws Random(30); a 0 plants a
// Bush: a real for its weight (w/8 + 15/16), reals for x and z ((r - 1)/2 off the vertex), a real
// for its turn (r x 2 pi), Random(4) for its model, then the tint: a real for the hue, Random(6)
// twice for the strength |a - b| x 20, red/green/blue Round(205 + 50 cos(hue + 0, 2pi/3, 4pi/3)).
// The first Bush is draw 4282 at vertex (0, 40): seeds 32782504 (Random(30) = 0), 4231773001
// (weight), 3691269230 and 1458452007 (place), 1875585732 (turn), 1730471381 (model 1),
// 3772928298 (hue 0.87845), then Random(6) = 5 and 0: strength 100, colour (241, 217, 157).
// The same steps carried on give the next three Bushes (each value the exact result rounded once
// to single). The later trees stand where they do only when the tints draw from this stream.
TEST(ForestGeneration, TheFirstTreesOfASmallMapFromItsNumber) {
  constexpr int32_t kNumber = 2026;
  TForestMap m(64, BreakFlat, 0);
  Gen_NoiseRelief(m.Context, WorkLayer(5), kNumber, 64, 3, 0);
  EXPECT_EQ(EdRandom_Seed(), 567291971u);

  EdRandom_SetSeed(kNumber);
  Gen_Forest(m.Context, kTestTreeModels);
  struct {
    int32_t VertexX, VertexZ;
    float X, Z, Scale, Angle;
    int32_t Variant;
    uint32_t Tint;
  } const expected[] = {
      {0, 40, -0.07027970254421234f, 39.66978454589844f, 1.0606608390808105f, 2.743828296661377f, 1,
       0x64f1d99du},
      {1, 32, 0.9608456492424011f, 31.668540954589844f, 0.9625809788703918f, 5.659115791320801f, 2,
       0x28baffafu},
      {2, 19, 1.8583722114562988f, 18.564706802368164f, 0.9422049522399902f, 4.90516471862793f, 2,
       0x50f9a2ccu},
      {3, 53, 2.557969570159912f, 52.512596130371094f, 1.0425478219985962f, 2.3289637565612793f, 0,
       0x3cc1a9fdu},
  };
  ASSERT_GE(m.Map->MapTreeCount, 4);
  for (int32_t t = 1; t <= 4; ++t) {
    const auto& e = expected[t - 1];
    const TMapTree& tree = m.Map->MapTrees[size_t(t)];
    SCOPED_TRACE(t);
    EXPECT_EQ(int32_t(m.Map->MapVertices(e.VertexX, e.VertexZ).Tree), t);
    EXPECT_EQ(+tree.Kind, TreeBush);
    EXPECT_EQ(+tree.X, e.X);
    EXPECT_EQ(+tree.Z, e.Z);
    EXPECT_EQ(+tree.Scale, e.Scale);
    EXPECT_EQ(+tree.Angle, e.Angle);
    EXPECT_EQ(+tree.Variant, e.Variant);
    EXPECT_EQ(uint32_t(tree.Tint), e.Tint);
  }
}
