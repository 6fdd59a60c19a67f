#include <gtest/gtest.h>

#include "GeneratorFixture.h"
#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/ReliefCleanup.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "landscape/TerrainGrid.h"

namespace {
// A lowland map with zones from a classification of a simple ramp of normalised heights.
struct TCleanMap : TGenMap {
  explicit TCleanMap(int32_t side) : TGenMap(side) {
    for (int32_t x = 0; x <= N; ++x)
      for (int32_t z = 0; z <= N; ++z) {
        Cell(x, z).Height = int16_t(x * 999 / N);
        Map->MapVertices(x, z).WorkField = 0;
      }
    Gen_NormalizeZones(Context, TGenRun{});
    for (int32_t x = 0; x <= N; ++x)
      for (int32_t z = 0; z <= N; ++z) {
        Cell(x, z).Kind = LandFlat;
        Cell(x, z).Height = 400;
      }
  }
  void Fill(int32_t x0, int32_t z0, int32_t x1, int32_t z1, uint8_t kind) {
    for (int32_t x = x0; x <= x1; ++x)
      for (int32_t z = z0; z <= z1; ++z) Cell(x, z).Kind = kind;
  }
};
}  // namespace

TEST(ReliefCleanup, LakesUnderAThousandCellsBecomeShore) {
  TCleanMap m(256);
  m.Fill(10, 10, 10 + 26, 10 + 36, WaterDeep);        // 27 x 37 = 999
  m.Cell(10, 10 + 36).Kind = LandFlat;                // 998 ...
  m.Cell(9, 9).Kind = WaterShalow;                    // ... and a diagonal neighbour: 999
  m.Fill(100, 100, 100 + 24, 100 + 39, WaterShalow);  // 25 x 40 = 1000
  Gen_Puddles(m.Context);
  EXPECT_EQ(int32_t(m.Cell(20, 20).Kind), LandBeach);
  EXPECT_EQ(int32_t(m.Cell(9, 9).Kind), LandBeach);
  EXPECT_EQ(int32_t(m.Cell(20, 20).Height), Gen_Zones().Start[2] + 1);
  EXPECT_EQ(int32_t(m.Cell(110, 110).Kind), WaterShalow);
  EXPECT_EQ(int32_t(m.Cell(110, 110).Height), 400);
  EXPECT_EQ(int32_t(m.Map->MapVertices(110, 110).GroupField), 2);
}

TEST(ReliefCleanup, ASeaOverTheWholeMapIsOneLakeWhateverItsFrontier) {
  // Filled from a corner, the frontier grows to 2049 cells.
  TCleanMap m(1024);
  m.Fill(0, 0, 1024, 1024, WaterDeep);
  Gen_Puddles(m.Context);
  EXPECT_EQ(int32_t(m.Cell(1024, 1024).Kind), WaterDeep);
  EXPECT_EQ(int32_t(m.Map->MapVertices(1024, 1024).GroupField), 1);
  EXPECT_EQ(int32_t(m.Map->MapVertices(0, 1024).GroupField), 1);
}

TEST(ReliefCleanup, AFewWaterCellsOnALargeMapNeedNoProgressDivisor) {
  // 5 cells on a 512 map: 5 div 16 would be a zero divisor.
  TCleanMap m(512);
  m.Fill(50, 50, 50, 54, WaterDeep);
  Gen_Puddles(m.Context);
  EXPECT_EQ(int32_t(m.Cell(50, 52).Kind), LandBeach);
}

TEST(ReliefCleanup, ShoreLinkedOnlyByAKnightsMoveStaysShore) {
  TCleanMap m(128);
  m.Cell(40, 40).Kind = WaterDeep;
  m.Cell(39, 42).Kind = LandBeach;  // the water lies (1, -2) from it
  m.Cell(70, 70).Kind = LandBeach;  // cut off
  m.Cell(70, 71).Kind = LandBeach;  // next to it, also cut off
  m.Cell(20, 20).Kind = WaterShalow;
  m.Cell(21, 20).Kind = LandBeach;  // linked directly
  m.Cell(22, 20).Kind = LandBeach;  // linked through the shore cell before it
  const int32_t passes = Gen_DryHollows(m.Context);
  EXPECT_EQ(int32_t(m.Cell(39, 42).Kind), LandBeach);
  EXPECT_EQ(int32_t(m.Cell(21, 20).Kind), LandBeach);
  EXPECT_EQ(int32_t(m.Cell(22, 20).Kind), LandBeach);
  EXPECT_EQ(int32_t(m.Cell(70, 70).Kind), LandFlat);
  EXPECT_EQ(int32_t(m.Cell(70, 71).Kind), LandFlat);
  EXPECT_EQ(int32_t(m.Cell(70, 70).Height), Gen_Zones().Start[3]);
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(m.Context.MinimapHeightOffset, 1 - passes);
}

TEST(ReliefCleanup, HillsAreBoundedByTheirDensityAndEndWithoutCandidates) {
  struct {
    int32_t Hills;
    bool Raised;
  } const cases[] = {{0, false}, {10, true}};
  for (const auto& c : cases) {
    TCleanMap m(512);
    GenInit_SetInt(m.Map->MapInitRecord, GenInit_Hills, c.Hills);
    Gen_FillProfile(m.Map->MapInitRecord, GenLevels_Make(400, 1000), false);
    // An upland plateau: its edge is the only place for hills; no plain has a fitting height.
    m.Fill(200, 200, 300, 300, LandHill);
    EdRandom_SetSeed(42);
    Gen_Hills(m.Context);
    EXPECT_EQ(EdRandom_Seed() != 42, c.Raised) << c.Hills;
    int32_t raised = 0;
    for (int32_t x = 170; x <= 330; ++x) raised += m.Cell(x, 250).Height > 400;
    EXPECT_EQ(raised > 0, c.Raised) << c.Hills;
  }
}

TEST(ReliefCleanup, SeamsBetweenModesAreSmoothed) {
  TCleanMap m(128);
  GenInit_SetInt(m.Map->MapInitRecord, GenInit_TextureSplit1, 300);
  GenInit_SetInt(m.Map->MapInitRecord, GenInit_TextureSplit2, 600);
  for (int32_t layer = 2; layer <= 4; ++layer) FillWorkLayer(layer, 100);
  for (int32_t x = 64; x <= 128; ++x)
    for (int32_t z = 0; z <= 128; ++z) WorkLayer(3)[x * kWorkLayerSide + z] = 700;
  for (int32_t z = 0; z <= 128; ++z) m.Cell(64, z).Height = 1000;
  Gen_ModeSeams(m.Context);
  // Both sides of the seam move toward each other; the edge cell has fewer neighbours.
  EXPECT_GT(int32_t(m.Cell(63, 50).Height), 400);
  EXPECT_LT(int32_t(m.Cell(64, 50).Height), 1000);
  EXPECT_GT(int32_t(m.Cell(63, 0).Height), 400);
  EXPECT_EQ(int32_t(m.Cell(30, 50).Height), 400);
}
