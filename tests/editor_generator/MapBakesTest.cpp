#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "GeneratorFixture.h"
#include "editor/LandscapeEdit/MapBakes.h"
#include "engine/Tv6_System/Parallelizer.h"
#include "landscape/Terrain.h"

namespace {
// A flat plain at height 4 of plain-land vertices.
struct TBakeMap : TGenMap {
  explicit TBakeMap(int32_t side) : TGenMap(side) {
    for (int32_t x = 0; x <= N; ++x)
      for (int32_t z = 0; z <= N; ++z) {
        Cell(x, z).Height = 400;
        Vertex(x, z).Position[1] = 4.0f;
        Vertex(x, z).VertexKind = VertexPlain;
      }
  }
  TMapVertex& Vertex(int32_t x, int32_t z) { return Map->MapVertices(x, z); }
  int32_t Sky(int32_t x, int32_t z) { return Cell(x, z).SkyLight; }
};
}  // namespace

TEST(MapBakes, ObjectHeightsOutsideTheByteStoreZero) {
  struct {
    float Texel;
    int16_t Height;
    int32_t Expected;
  } const cases[] = {
      {0.75f, 400, 209}, {0.875f, 400, 84},
      {0.75f, -60, 255}, {0.75f, -70, 0},
      {1.0f, 0, 0},  // just below the ground
      {0.5f, 400, 0},    {std::numeric_limits<float>::quiet_NaN(), 0, 0},
  };
  for (const auto& c : cases) {
    TBakeMap m(64);
    m.Cell(10, 64 - 20).Height = c.Height;
    Bake_ObjectHeights(*m.Map, [&](int32_t x, int32_t z) { return x == 10 && z == 20 ? c.Texel : 0.999f; });
    EXPECT_EQ(int32_t(m.Cell(10, 44).ObjectHeight), c.Expected) << c.Texel << " " << c.Height;
    EXPECT_EQ(int32_t(m.Cell(10, 20).ObjectHeight), 0);  // the texels' z runs the other way
  }
}

TEST(MapBakes, SkyIsOpenOnPlainsAndSummitsAndCloserBesideWallsAndInValleys) {
  TBakeMap m(256);
  // A gentle summit at (40, 40); a valley along x = 90 between walls 6 units high; a tall
  // building at (60, 141) beside (60, 140); the open plain at (200, 200).
  for (int32_t x = 0; x <= 256; ++x)
    for (int32_t z = 0; z <= 256; ++z) {
      const double r = std::hypot(x - 40.0, z - 40.0);
      if (r < 20) m.Vertex(x, z).Position[1] = float(4 + 0.1 * (20 - r));
      if (std::abs(x - 90) >= 2 && std::abs(x - 90) <= 6 && z >= 40 && z <= 80)
        m.Vertex(x, z).Position[1] = 10;
    }
  m.Cell(60, 141).ObjectHeight = 200;
  Bake_Sky(*m.Map, nullptr);
  EXPECT_EQ(m.Sky(200, 200), 255);
  EXPECT_EQ(m.Sky(40, 40), 255);
  EXPECT_LT(m.Sky(90, 60), 200);
  EXPECT_LT(m.Sky(60, 140), 255);
  EXPECT_LT(m.Sky(0, 128), m.Sky(200, 200));  // half the compass off the map
}

TEST(MapBakes, WetnessFromTheWaterAround) {
  TBakeMap m(64);
  for (int32_t x = 0; x <= 64; ++x)
    for (int32_t z = 0; z <= 64; ++z)
      if (z < 32) m.Vertex(x, z).VertexKind = z < 16 ? VertexDeepWater : VertexSwamp;
  Bake_Sky(*m.Map, nullptr);
  EXPECT_EQ(int32_t(m.Cell(32, 10).LightFactor), 255);
  EXPECT_EQ(int32_t(m.Cell(32, 60).LightFactor), 0);
  const int32_t shore = m.Cell(32, 32).LightFactor;  // under half its neighbourhood is wet
  EXPECT_GT(shore, 80);
  EXPECT_LT(shore, 160);
}

TEST(MapBakes, FourWorkersBakeTheSameSky) {
  TBakeMap one(256), four(256);
  for (TBakeMap* m : {&one, &four})
    for (int32_t x = 0; x <= 256; ++x)
      for (int32_t z = 0; z <= 256; ++z) {
        m->Vertex(x, z).Position[1] = float((x * 7 + z * 13) % 23) / 3;
        m->Cell(x, z).ObjectHeight = uint8_t((x * z) % 41);
      }
  TParallelizer workers;
  workers.InitExact(4);
  int32_t steps = 0;
  Bake_Sky(*one.Map, nullptr);
  Bake_Sky(*four.Map, &workers, [&] { ++steps; });
  workers.Done();
  EXPECT_EQ(steps, 257);
  EXPECT_EQ(CellHash(*one.Map), CellHash(*four.Map));
}

TEST(MapBakes, OneSoundPerUniformChunkAndPerTownOrMarket) {
  struct {
    int32_t Water, Forest, Cliff, Open;  // vertices of the 65 x 65 block, in that order by rows
    int32_t Sound;                       // 0 none
  } const cases[] = {
      {4225, 0, 0, 0, 2},       {0, 0, 0, 4225, 5},
      {0, 4225, 0, 0, 1},       {2125, 2100, 0, 0, 1},  // forest wins over water
      {1400, 1400, 1425, 0, 0},                         // nothing above half
      {2100, 0, 0, 2125, 5},                            // open land wins over everything
      {0, 0, 4225, 0, 4},
  };
  for (const auto& c : cases) {
    TBakeMap m(64);
    int32_t i = 0;
    for (int32_t x = 0; x <= 64; ++x)
      for (int32_t z = 0; z <= 64; ++z, ++i)
        m.Vertex(x, z).VertexKind = i < c.Water                        ? VertexShallowWater
                                    : i < c.Water + c.Forest           ? VertexDenseForest
                                    : i < c.Water + c.Forest + c.Cliff ? VertexCliff
                                                                       : VertexRoad;
    Bake_SoundMap(*m.Map, {});
    if (c.Sound == 0) {
      EXPECT_TRUE(m.Map->SoundMap.empty());
      continue;
    }
    ASSERT_EQ(m.Map->SoundMap.size(), 1u);
    const TMapSound s = m.Map->SoundMap[0];
    EXPECT_EQ(int32_t(+s.Kind), c.Sound);
    EXPECT_EQ(int32_t(+s.X), 32);
    EXPECT_EQ(int32_t(s.Z), 32);
    const int32_t counts[6] = {0, c.Water, 0, c.Forest, c.Cliff, c.Open};
    const int32_t cls = c.Sound == 2 ? 1 : c.Sound == 1 ? 3 : c.Sound == 4 ? 4 : 5;
    EXPECT_EQ(+s.Strength, float(counts[cls]) / 2048.0f);
  }
  TBakeMap m(128);
  for (int32_t x = 0; x <= 128; ++x)
    for (int32_t z = 0; z <= 128; ++z) m.Vertex(x, z).VertexKind = 0;  // counts nowhere
  m.Map->MapBuildingCount = 3;
  const uint8_t kinds[3] = {0, 10, 6};  // town, market, village
  for (int32_t b = 1; b <= 3; ++b) {
    m.Map->MapBuildings[b].BuildingType = kinds[b - 1];
    m.Map->MapBuildings[b].CellX = int16_t(10 * b);
    m.Map->MapBuildings[b].CellZ = int16_t(20 * b);
  }
  Bake_SoundMap(*m.Map, {});
  ASSERT_EQ(m.Map->SoundMap.size(), 2u);
  EXPECT_EQ(int32_t(+m.Map->SoundMap[0].Kind), 7);
  EXPECT_EQ(+m.Map->SoundMap[0].Strength, 0.75f);
  EXPECT_EQ(int32_t(m.Map->SoundMap[1].Kind), 9);
  EXPECT_EQ(int32_t(m.Map->SoundMap[1].X), 20);
  EXPECT_EQ(int32_t(m.Map->SoundMap[1].Z), 40);
}

// The whole bake: object heights first, so a tall object darkens the sky beside it; the bar's
// maximum is the rows and chunks, and the steps stay within a few of it.
TEST(MapBakes, ShadowsBakeObjectsBeforeTheSky) {
  TBakeMap m(128);
  int32_t maximum = 0, steps = 0;
  TBakeRun run;
  run.ProgressStart = [&](int32_t value) { maximum = value; };
  run.ProgressStep = [&] { ++steps; };
  // The readout follows the object heights row by row, before the sky pass steps the bar.
  std::vector<std::pair<int32_t, int32_t>> shown;
  run.ShowTexel = [&](int32_t x, int32_t z) {
    EXPECT_EQ(steps, 0);
    shown.emplace_back(x, z);
  };
  Bake_Shadows(
      *m.Map, [](int32_t x, int32_t z) { return x == 64 && z == 64 ? 0.75f : 0.995f; }, run);
  ASSERT_EQ(shown.size(), 128u);
  EXPECT_EQ(shown.front(), std::make_pair(0, 127));
  EXPECT_EQ(shown.back(), std::make_pair(127, 127));
  EXPECT_EQ(maximum, 128 + 4);
  EXPECT_GE(steps, 128);
  EXPECT_LE(steps, maximum + 2);
  EXPECT_EQ(int32_t(m.Cell(64, 64).ObjectHeight), 209);
  EXPECT_EQ(int32_t(m.Cell(64, 100).ObjectHeight), 0);
  EXPECT_LT(m.Sky(64, 66), 255);
  EXPECT_EQ(m.Sky(64, 100), 255);
}
