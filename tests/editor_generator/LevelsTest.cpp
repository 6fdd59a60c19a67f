/*
 * Checks how heights and slopes become cell kinds, along with the level numbers, settings offsets
 * and chunk areas behind that. The tests of Gen_LevelsAndCliffs fill work layer 4 first, because
 * the work layers belong to no map and would otherwise carry values from an earlier test. They
 * then shape the cell heights, set a cliff angle or border flag where it matters, call the pass
 * for a chunk or the whole map, and read back Kind, Slope and WorkField.
 */
#include <gtest/gtest.h>

#include "GeneratorFixture.h"
#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/Levels.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "engine/Tv6_System/Parallelizer.h"
#include "landscape/TerrainGrid.h"

TEST(GenLevels, HeightsFollowThePlainAndUpland) {
  const TGenLevels lv = GenLevels_Make(400, 1000);
  EXPECT_EQ(lv.WaterLevel, 50);
  EXPECT_EQ(lv.LowLandLevel, 400);
  EXPECT_EQ(lv.HighLandLevel, 1000);
  EXPECT_EQ(lv.RockLevel, 1600);
  EXPECT_EQ(lv.SummitLevel, 2200);
  EXPECT_EQ(lv.RockSpan, 3050);
  // The expected water level is an eighth of the plain: 400 gives 50, and 410 / 8 = 51.25 gives
  // 51.
  EXPECT_EQ(GenLevels_Make(410, 700).WaterLevel, 51);  // truncated
}

TEST(GenLevels, SettingsFieldsSitAtTheirOffsets) {
  TMapInit init{};
  GenInit_SetInt(init, GenInit_Smoothing, 4);
  GenInit_SetByte(init, GenInit_MountainBorders, 1);
  GenProfile_Set(init, 1, 1, TProfile::Bottom, -3.0f);
  GenProfile_Set(init, 6, 3, TProfile::Exponent, 7.0f);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&init);
  EXPECT_EQ(bytes[32], 4);
  // Raw bytes are read here because accessors that shared a wrong offset would still agree with
  // each other. The profile runs from 120 to 404, which is 72 floats: 6 x 3 x 4.
  EXPECT_EQ(bytes[108], 1);
  float first, last;
  std::memcpy(&first, bytes + 120, 4);
  std::memcpy(&last, bytes + 404, 4);
  EXPECT_EQ(first, -3.0f);
  EXPECT_EQ(last, 7.0f);
  init.CliffAngle = 30;
  EXPECT_EQ(GenInit_Int(init, GenInit_CliffAngle), 30);
}

TEST(GenLevels, ChunkAreasReachTheEdgeAndRefuseOutsideNumbers) {
  const TGenArea first = Gen_ChunkArea(640, 1);
  EXPECT_EQ(first.X0, 0);
  EXPECT_EQ(first.X1, 63);
  const TGenArea last = Gen_ChunkArea(640, 100);
  EXPECT_EQ(last.X0, 576);
  EXPECT_EQ(last.X1, 640);
  EXPECT_EQ(last.Z1, 640);
  // Numbers start at 1 and advance along z first: chunk 2 is the next one in z, with x still at 0.
  const TGenArea second = Gen_ChunkArea(640, 2);
  EXPECT_EQ(second.X0, 0);
  EXPECT_EQ(second.Z0, 64);
  EXPECT_TRUE(Gen_ChunkArea(640, 101).Empty());
  EXPECT_TRUE(Gen_ChunkArea(640, -3).Empty());
  EXPECT_TRUE(Gen_ChunkArea(32, 1).Empty());
}

namespace {
// A step of `rise` hundredths between x = 20 and 21 on a plain at 500.
void Step(TGenMap& m, int32_t rise) {
  for (int32_t x = 0; x <= m.N; ++x)
    for (int32_t z = 0; z <= m.N; ++z) m.Cell(x, z).Height = int16_t(500 + (x > 20 ? rise : 0));
}
}  // namespace

TEST(GenLevels, ASlopeOfExactlyTheCliffAngleIsACliff) {
  FillWorkLayer(4, 0);
  TGenMap m(64);
  // A rise of 50 over one side step: arctan(0.5) x 57 = 26.4 (it would be 27 with 57.3).
  struct {
    int32_t CliffAngle;
    uint8_t Kind;
  } const cases[] = {{26, BreakFlat}, {27, LandFlat}};
  for (const auto& c : cases) {
    // Both cases use one map, so the second run must also turn the cliff left by the first back
    // into plain land.
    Step(m, 50);
    m.Map->MapInitRecord.CliffAngle = c.CliffAngle;
    Gen_LevelsAndCliffs(m.Context, -1);
    EXPECT_EQ(int32_t(m.Cell(20, 30).Slope), 26);
    EXPECT_EQ(int32_t(m.Cell(20, 30).Kind), c.Kind) << "cliff angle " << c.CliffAngle;
    EXPECT_EQ(int32_t(m.Map->MapVertices(20, 30).WorkField), 26);
    EXPECT_EQ(int32_t(m.Cell(10, 30).Kind), LandFlat);
    EXPECT_EQ(int32_t(m.Cell(10, 30).Slope), 0);
  }
}

TEST(GenLevels, LevelsByHeightWaterAndTheUplandLayer) {
  FillWorkLayer(4, 100);
  TGenMap m(64);
  m.Context.Levels = GenLevels_Make(400, 1000);
  m.Map->MapInitRecord.CliffAngle = 85;
  // Neighbouring cases sit on either side of a bound. Beach ends at 395, plain at 995 and hill at
  // 1595, each 5 below the next level (400, 1000, 1600).
  struct {
    int16_t Height, Water;
    uint8_t Kind;
  } const cases[] = {{-150, 0, WaterDeep}, {-149, 0, WaterShalow}, {300, 300, WaterShalow},
                     {0, 0, WaterShalow},  {395, 0, LandBeach},    {396, 0, LandFlat},
                     {995, 0, LandFlat},   {996, 0, LandHill},     {1595, 0, LandHill},
                     {1596, 0, LandRock},  {1800, 0, LandRock},    {1801, 0, LandHigh},
                     {3150, 0, LandHigh},  {3151, 0, BreakSnow}};
  // Every case is a map of one height, so the slope is 0 and cannot reach the angle of 85. The
  // kind follows from height and water alone, even BreakSnow.
  for (const auto& c : cases) {
    for (int32_t x = 0; x <= m.N; ++x)
      for (int32_t z = 0; z <= m.N; ++z) {
        m.Cell(x, z).Height = c.Height;
        m.Cell(x, z).WaterHeight = c.Water;
      }
    Gen_LevelsAndCliffs(m.Context, -1);
    EXPECT_EQ(int32_t(m.Cell(30, 30).Kind), c.Kind) << "height " << c.Height;
  }
}

TEST(GenLevels, AChunkCallChangesNothingOutsideItsChunk) {
  FillWorkLayer(4, 0);
  TGenMap m(128);
  EdRandom_SetSeed(5);
  for (int32_t x = 0; x <= m.N; ++x)
    for (int32_t z = 0; z <= m.N; ++z) {
      m.Cell(x, z).Height = int16_t(EdRandom(2500));
      m.Cell(x, z).Kind = 77;
      m.Cell(x, z).Slope = 77;
      m.Map->MapVertices(x, z).WorkField = 77;
    }
  const auto before = std::make_unique<TMapState>(*m.Map);
  Gen_LevelsAndCliffs(m.Context, 4);  // rows 64..128, columns 64..128
  int32_t changedInside = 0;
  for (int32_t x = 0; x <= m.N; ++x)
    for (int32_t z = 0; z <= m.N; ++z) {
      const bool inside = x >= 64 && z >= 64;
      const bool same = std::memcmp(&m.Cell(x, z), &before->MapCells(x, z), sizeof(TMapCell)) == 0 &&
                        m.Map->MapVertices(x, z).WorkField == 77;
      if (inside)
        changedInside += !same;
      else
        EXPECT_TRUE(same) << x << ", " << z;
    }
  // Chunk 4 of a 2 x 2 map includes the closing lines at 128, hence 65 and not 64. Each cell in it
  // must have lost its marks of 77.
  EXPECT_EQ(changedInside, 65 * 65);
}

TEST(GenLevels, CliffsUnderARockCliffBecomeRockCliffsOnlyOnTheWholeMap) {
  // A ramp of 55 a cell from the water up past the rock level; no mountain band (layer -200).
  FillWorkLayer(4, -200);
  // On a side of 64, chunk 1 covers the same cells as the whole map, so any difference comes from
  // the chunk number itself. The ramp's slope is about 28, above the cliff angle of 25.
  struct {
    int32_t Chunk;
    bool LowCliffsLeft;
  } const cases[] = {{0, false}, {1, true}};
  for (const auto& c : cases) {
    TGenMap m(64);
    m.Map->MapInitRecord.CliffAngle = 25;
    for (int32_t x = 0; x <= m.N; ++x)
      for (int32_t z = 0; z <= m.N; ++z) m.Cell(x, z).Height = int16_t(55 * x);
    Gen_LevelsAndCliffs(m.Context, c.Chunk);
    int32_t lowCliffs = 0;
    for (int32_t x = 1; x <= 40; ++x) {
      const uint8_t kind = m.Cell(x, 32).Kind;
      lowCliffs += kind == BreakBeach || kind == BreakFlat || kind == BreakHill;
    }
    EXPECT_EQ(lowCliffs > 0, c.LowCliffsLeft) << "chunk " << c.Chunk;
    // Cell 20 lies at 1100, in the hill range; on the whole map the rock cliffs higher up the ramp
    // turn it into BreakHigh.
    EXPECT_EQ(int32_t(m.Cell(20, 32).Kind), c.LowCliffsLeft ? BreakHill : BreakHigh);
    EXPECT_EQ(int32_t(m.Cell(60, 32).Kind), BreakSnow);
  }
}

TEST(GenLevels, MountainBordersKeepTheirBand) {
  FillWorkLayer(4, 0);
  TGenMap m(128);
  GenInit_SetByte(m.Map->MapInitRecord, GenInit_MountainBorders, 1);
  for (int32_t x = 0; x <= m.N; ++x)
    for (int32_t z = 0; z <= m.N; ++z) m.Cell(x, z).Height = 700;
  Gen_LevelsAndCliffs(m.Context, 0);
  // The band is 32 cells wide: 32 to 96 get kinds, while 31 and 97 keep the 0 of a new map.
  EXPECT_EQ(int32_t(m.Cell(31, 50).Kind), 0);
  EXPECT_EQ(int32_t(m.Cell(32, 50).Kind), LandFlat);
  EXPECT_EQ(int32_t(m.Cell(96, 96).Kind), LandFlat);
  EXPECT_EQ(int32_t(m.Cell(97, 96).Kind), 0);
}

TEST(GenLevels, FourWorkersGiveTheSameKindsAsOne) {
  FillWorkLayer(4, 0);
  TGenMap one(256), four(256);
  EdRandom_SetSeed(11);
  for (int32_t x = 0; x <= 256; ++x)
    for (int32_t z = 0; z <= 256; ++z) {
      // Terraces with noise: cliffs of every level.
      const int16_t h = int16_t((x / 16) * 200 + EdRandom(120));
      // One draw feeds both maps; separate draws would give them different heights.
      one.Cell(x, z).Height = four.Cell(x, z).Height = h;
    }
  TParallelizer workers;
  workers.InitExact(4);
  four.Context.Workers = &workers;
  Gen_LevelsAndCliffs(one.Context, 0);
  Gen_LevelsAndCliffs(four.Context, 0);
  workers.Done();
  EXPECT_EQ(CellHash(*one.Map), CellHash(*four.Map));
  // Guards the comparison above: equal hashes would prove little on a map without cliffs.
  int32_t cliffs = 0;
  for (int32_t x = 0; x <= 256; ++x) cliffs += Land_IsCliffKind(one.Cell(x, 100).Kind);
  EXPECT_GT(cliffs, 10);
}
