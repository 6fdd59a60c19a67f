#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "GeneratorFixture.h"
#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/MapGenerator.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "engine/Tv6_System/Parallelizer.h"
#include "landscape/Terrain.h"
#include "landscape/TerrainGrid.h"

namespace {
// A cone of height 255 at the centre for set 1; a flatter one for set 2; variants lean aside.
struct TStamps {
  std::array<std::array<uint8_t, 1681>, 8> Stamp{};
  TStamps() {
    for (int32_t s = 0; s < 2; ++s)
      for (int32_t v = 0; v < 4; ++v)
        for (int32_t i = -20; i <= 20; ++i)
          for (int32_t j = -20; j <= 20; ++j) {
            const double r = std::sqrt(double((i - v) * (i - v) + j * j));
            Stamp[s * 4 + v][(i + 20) * 41 + (j + 20)] =
                uint8_t(std::max(0.0, (s ? 180 : 255) * (1 - r / 20)));
          }
  }
};
const TStamps& Stamps() {
  static const TStamps stamps;
  return stamps;
}

TGenRun StampedRun() {
  TGenRun run;
  run.BorderStamp = [](int32_t set, int32_t variant) {
    return Stamps().Stamp[(set - 1) * 4 + variant].data();
  };
  run.TreeModels = kTestTreeModels;
  return run;
}

void Prepare(TGenMap& m, int32_t number) {
  TGenSettings settings;
  m.Map->MapInitRecord.MapNumber = number;
  m.Context.Levels = GenLevels_Make(settings.LowLand, settings.HighLand);
  Gen_StoreSettings(m.Map->MapInitRecord, settings, true, false, false);
}
}  // namespace

TEST(MapGenerator, SidesAndProgressMaxima) {
  EXPECT_EQ(Gen_SizeCodeSide(0), 512);
  EXPECT_EQ(Gen_SizeCodeSide(3), 1024);
  EXPECT_EQ(Gen_SizeCodeSide(4), 0);  // 1280 does not fit the grids
  EXPECT_EQ(Gen_SizeCodeSide(-1), 0);
  const int32_t maxima[5] = {338, 378, 427, 520, 640};
  for (int32_t code = 0; code < 5; ++code) {
    EXPECT_EQ(Gen_ProgressMaximum(code, 5, 0, 512), maxima[code]);
    EXPECT_EQ(Gen_ProgressMaximum(code, 0, 0, 512), maxima[code] - 8);
    EXPECT_EQ(Gen_ProgressMaximum(code, 5, 3, 768), maxima[code] + 768);
  }
}

TEST(MapGenerator, AbsurdSettingsAreHeldToTheControlsWithOneLine) {
  TGenSettings s;
  s.ZoneWidths = {-5, 0, 0, 0, 0, 0};
  s.ModeWidths = {0, 0, 0};
  s.Smoothing = 1000;
  s.LowLand = 900;  // above the upland
  s.HighLand = 600;
  const std::string line = Gen_ClampSettings(s);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_NE(line.find("Smoothing 1000 -> 4"), std::string::npos) << line;
  EXPECT_EQ(s.Smoothing, 4);
  EXPECT_EQ(s.LowLand, 700);
  EXPECT_EQ(s.HighLand, 700);
  EXPECT_EQ(s.ZoneWidths, TGenSettings{}.ZoneWidths);
  EXPECT_EQ(s.ModeWidths, TGenSettings{}.ModeWidths);
  TGenSettings fine;
  EXPECT_EQ(Gen_ClampSettings(fine), "");
}

TEST(MapGenerator, ProfileFromTheLevels) {
  TMapInit init{};
  GenProfile_Set(init, 2, 1, TProfile::Bottom, 1.25f);  // a kept entry
  Gen_FillProfile(init, GenLevels_Make(400, 1000), true);
  EXPECT_EQ(GenProfile(init, 2, 1, TProfile::Bottom), 1.25f);
  EXPECT_EQ(GenProfile(init, 2, 1, TProfile::Middle), 0.5f);
  EXPECT_EQ(GenProfile(init, 2, 2, TProfile::Middle), 2.0f);
  EXPECT_EQ(GenProfile(init, 3, 2, TProfile::Middle), 7.0f);
  EXPECT_EQ(GenProfile(init, 4, 2, TProfile::Middle), 13.0f);
  EXPECT_EQ(GenProfile(init, 5, 3, TProfile::Middle), 18.0f);
  EXPECT_EQ(GenProfile(init, 5, 1, TProfile::Top), 18.0f);
  EXPECT_EQ(GenProfile(init, 6, 2, TProfile::Middle), 54.0f);
  EXPECT_EQ(GenProfile(init, 6, 2, TProfile::Top), 90.0f);
  EXPECT_EQ(GenProfile(init, 2, 2, TProfile::Exponent), 0.0f);
  EXPECT_EQ(GenProfile(init, 5, 1, TProfile::Exponent), 3.0f);
  EXPECT_EQ(GenProfile(init, 5, 2, TProfile::Exponent), 0.0f);
}

TEST(MapGenerator, NumberZeroIsFlatLowlandInsideAMountainFrame) {
  TGenMap m(512);
  Prepare(m, 0);
  ASSERT_TRUE(Gen_RunStages(m.Context, StampedRun(), 0, 0, ""));
  for (int32_t x = 40; x <= 472; x += 7)
    for (int32_t z = 40; z <= 472; z += 5) {
      ASSERT_EQ(int32_t(m.Cell(x, z).Height), 400) << x << ", " << z;
      ASSERT_EQ(int32_t(m.Cell(x, z).Kind), LandFlat);
      ASSERT_EQ(float(m.Map->MapVertices(x, z).Position[1]), 4.0f);
    }
  EXPECT_EQ(m.Map->MapTreeCount, 0);
  // Mountains on all four sides.
  for (const auto& [x, z] : {std::pair{256, 0}, {512, 256}, {256, 512}, {0, 256}})
    EXPECT_GT(int32_t(m.Cell(x, z).Height), 900) << x << ", " << z;
  EXPECT_EQ(GenInit_Int(m.Map->MapInitRecord, GenInit_ChunkCount), 64);
  EXPECT_EQ(GenInit_Int(m.Map->MapInitRecord, GenInit_LogSide), 19);
  EXPECT_EQ(GenProfile(m.Map->MapInitRecord, 6, 1, TProfile::Top), 30.0f);
}

TEST(MapGenerator, ASideTheGridsCannotHoldIsRefused) {
  TGenMap m(512);
  Prepare(m, 5);
  m.Map->MapInitRecord.MapSide = 1280;
  m.Cell(3, 3).Height = 1234;
  EXPECT_FALSE(Gen_RunStages(m.Context, StampedRun(), 0, 0, ""));
  EXPECT_EQ(int32_t(m.Cell(3, 3).Height), 1234);
}

// The generator takes the settings record as it stands (the panel stores its own, held to its
// controls, before a generation), and rewrites none of them.
TEST(MapGenerator, SettingsOfTheRecordAreUsedAsTheyStand) {
  TGenMap m(512);
  Prepare(m, 0);
  GenInit_SetInt(m.Map->MapInitRecord, GenInit_Smoothing, 1000);
  GenInit_SetInt(m.Map->MapInitRecord, GenInit_Hills, 70);
  m.Map->MapInitRecord.CliffAngle = 2;
  ASSERT_TRUE(Gen_RunStages(m.Context, StampedRun(), 0, 0, ""));
  EXPECT_EQ(GenInit_Int(m.Map->MapInitRecord, GenInit_Smoothing), 1000);
  EXPECT_EQ(GenInit_Int(m.Map->MapInitRecord, GenInit_Hills), 70);
  EXPECT_EQ(m.Map->MapInitRecord.CliffAngle, 2);
}

// The empty map builds no mode layers: what they held before stays for its levels and textures.
TEST(MapGenerator, NumberZeroLeavesTheModeLayers) {
  TGenMap m(512);
  Prepare(m, 0);
  for (int32_t layer = 2; layer <= 4; ++layer) FillWorkLayer(layer, int16_t(100 * layer + 7));
  ASSERT_TRUE(Gen_RunStages(m.Context, StampedRun(), 0, 0, ""));
  for (int32_t layer = 2; layer <= 4; ++layer)
    for (const int32_t at : {0, WorkIndex(256, 300), WorkIndex(512, 512)})
      EXPECT_EQ(WorkLayer(layer)[at], 100 * layer + 7) << layer << " " << at;
}

TEST(MapGenerator, AnEmptyZonePanelGetsOneBin) {
  TGenMap m(256);
  Prepare(m, 3);
  EdRandom_SetSeed(3);
  for (int32_t x = 0; x <= 256; ++x)
    for (int32_t z = 0; z <= 256; ++z) m.Cell(x, z).Height = int16_t(EdRandom(1000));
  TGenRun run = StampedRun();
  run.ZoneWidths = {15, 0, 70, 15, 15, 28};
  Gen_NormalizeZones(m.Context, run);
  const TGenZones& zones = Gen_Zones();
  EXPECT_EQ(zones.Start[2], zones.Threshold[1] + 1);
  EXPECT_EQ(zones.Threshold[2], zones.Start[2]);
  EXPECT_EQ(zones.Start[3], zones.Threshold[2] + 1);
  EXPECT_EQ(zones.Threshold[6], 1000);
  // Six empty panels share the heights equally instead of dividing by zero.
  run.ZoneWidths = {0, 0, 0, 0, 0, 0};
  Gen_NormalizeZones(m.Context, run);
  EXPECT_NEAR(zones.Threshold[3], 500, 20);
  // A grid of one height has no span to divide by: it all lies at 0, in the first zone.
  for (int32_t x = 0; x <= 256; ++x)
    for (int32_t z = 0; z <= 256; ++z) m.Cell(x, z).Height = 77;
  Gen_NormalizeZones(m.Context, StampedRun());
  EXPECT_EQ(int32_t(m.Cell(100, 100).Height), 0);
  EXPECT_EQ(int32_t(m.Cell(100, 100).Kind), WaterDeep);
}

// Golden maps: the cells of whole generations. A change of any stage's arithmetic, draw order or
// rounding moves these; print the new value with --gtest_filter=MapGenerator.Golden*. The forest
// stage's draws and the forest floor under its trees are part of every numbered map.
TEST(MapGenerator, GoldenMapsRepeatWhateverWasDrawnBefore) {
  struct {
    int32_t Number, Side, Type;
    uint64_t Hash;
  } const cases[] = {
      {0, 512, 0, 0x5d4b60c0c16ea4f6ull},         {774691862, 512, 0, 0xdb2bb8226f2619e8ull},
      {774691862, 512, 1, 0x630b8440dc8fc3fcull}, {774691862, 512, 2, 0xdbf7384517c3e0adull},
      {774691862, 512, 3, 0xa7873873dd3f6790ull}, {774691862, 512, 4, 0xda28cb261a4248f5ull},
      {774691862, 512, 5, 0xc77f003178d41fc8ull}, {774691862, 512, 6, 0x7a1a5972b898f14bull},
      {1, 1024, 3, 0x215aa81fdd28941eull},
  };
  for (const auto& c : cases) {
    TGenMap m(c.Side);
    Prepare(m, c.Number);
    GenInit_SetInt(m.Map->MapInitRecord, GenInit_SizeCode, c.Side == 1024 ? 3 : 0);
    EdRandom_SetSeed(uint32_t(c.Number) * 7 + 99);  // whatever came before
    // The empty map reads the mode layers as they are: here, as a map loaded with number 0 has them.
    if (c.Number == 0) Gen_ModeLayers(m.Context, 0);
    ASSERT_TRUE(Gen_RunStages(m.Context, StampedRun(), c.Type, c.Type % 4, ""));
    const uint64_t hash = CellHash(*m.Map);
    WriteReliefPicture(*m.Map, c.Number == 774691862 ? "editor_generated_" + std::to_string(c.Type)
                                                     : "editor_generated_" + std::to_string(c.Number) + "_" +
                                                           std::to_string(c.Side));
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(hash));
    EXPECT_EQ(hash, c.Hash) << "number " << c.Number << " side " << c.Side << " type " << c.Type << ": "
                            << text;
  }
}

TEST(MapGenerator, HighMountainsAndMountainBorders) {
  auto highest = [](TGenMap& m) {
    int32_t h = INT16_MIN;
    for (int32_t x = 0; x <= m.N; ++x)
      for (int32_t z = 0; z <= m.N; ++z) h = std::max<int32_t>(h, m.Cell(x, z).Height);
    return h;
  };
  TGenMap plain(512), high(512);
  Prepare(plain, 774691862);
  Prepare(high, 774691862);
  Gen_StoreSettings(high.Map->MapInitRecord, TGenSettings{}, true, true, true);
  ASSERT_TRUE(Gen_RunStages(plain.Context, StampedRun(), 0, 0, ""));
  ASSERT_TRUE(Gen_RunStages(high.Context, StampedRun(), 0, 0, ""));
  EXPECT_GT(highest(high), highest(plain) + 2000);
  // The rock top is 30 again afterwards, as after every generation.
  EXPECT_EQ(GenProfile(high.Map->MapInitRecord, 6, 2, TProfile::Top), 30.0f);
  // The border band keeps the generator's kinds: no cliff kinds, no slope there.
  for (int32_t x = 0; x < 32; ++x) {
    EXPECT_FALSE(Land_IsCliffKind(high.Cell(x, 200).Kind)) << x;
    EXPECT_EQ(int32_t(high.Cell(x, 200).Slope), 0) << x;
  }
  // Print the new value with --gtest_filter=MapGenerator.HighMountains*.
  char text[32];
  std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(CellHash(*high.Map)));
  EXPECT_EQ(CellHash(*high.Map), 0xf4943029ac65fb2full) << text;
}

TEST(MapGenerator, FourWorkersMakeTheSameMap) {
  TGenMap one(512), four(512);
  Prepare(one, 774691862);
  Prepare(four, 774691862);
  TTerrainState terrainOne, terrainFour;
  TGenRun runOne = StampedRun(), runFour = StampedRun();
  runOne.Terrain = &terrainOne;
  runFour.Terrain = &terrainFour;
  TParallelizer workers;
  workers.InitExact(4);
  four.Context.Workers = &workers;
  ASSERT_TRUE(Gen_RunStages(one.Context, runOne, 0, 0, ""));
  ASSERT_TRUE(Gen_RunStages(four.Context, runFour, 0, 0, ""));
  workers.Done();
  EXPECT_EQ(CellHash(*one.Map), CellHash(*four.Map));
  EXPECT_TRUE(one.Map->MapVertices == four.Map->MapVertices);
}
