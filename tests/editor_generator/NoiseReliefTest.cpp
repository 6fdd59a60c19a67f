/*
 * Checks the noise relief at three depths: the amplitudes chosen per mode, the random offset of
 * one level, and whole layers that Gen_NoiseRelief writes into work layer 1. The layer tests
 * reduce a result to a packed copy or a roughness sum, then run again with other state or
 * arguments and compare. Every run overwrites the same layer, so a result has to be taken out
 * before the next call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GeneratorFixture.h"
#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/NoiseRelief.h"
#include "editor/LandscapeEdit/ToolData.h"

namespace {
// A side of n cells has n + 1 vertices, hence the inclusive bounds. Rows lie kWorkLayerSide apart
// in the layer but are packed here, so comparing two copies ignores whatever lies beyond the side.
std::vector<int16_t> Copy(const int16_t* layer, int32_t n) {
  std::vector<int16_t> v;
  for (int32_t i = 0; i <= n; ++i)
    v.insert(v.end(), layer + i * kWorkLayerSide, layer + i * kWorkLayerSide + n + 1);
  return v;
}
}  // namespace

TEST(NoiseRelief, AmplitudesByMode) {
  using A = std::array<int32_t, 11>;
  EXPECT_EQ(Gen_Amplitudes(1, 3), (A{0, 5, 10, 20, 40, 80, 160, 320, 320, 320, 320}));
  EXPECT_EQ(Gen_Amplitudes(0, 3), (A{0, 5, 10, 20, 40, 80, 160, 320, 640, 1280, 2560}));
  EXPECT_EQ(Gen_Amplitudes(2, 3), (A{0, 5, 10, 20, 40, 80, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Gen_Amplitudes(3, 0), (A{0, 5, 10, 20, 40, 80, 80, 80, 80, 80, 80}));
  // Equals 5 * 4^9, while the doubling of mode 0 reaches 5 * 2^9 = 2560 at the same level.
  EXPECT_EQ(Gen_Amplitudes(4, 0)[10], 1310720);
  EXPECT_EQ(Gen_Amplitudes(9, 3), (A{0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Gen_Amplitudes(1, 0)[4], 40);
  EXPECT_EQ(Gen_Amplitudes(1, 0)[5], 40);
}

TEST(NoiseRelief, TheOffsetOfLevelZeroDrawsNothing) {
  EdRandom_SetSeed(3);
  EXPECT_EQ(Gen_NoiseOffset(0), 0);
  EXPECT_EQ(EdRandom_Seed(), 3u);
}

TEST(NoiseRelief, TheSameArgumentsGiveTheSameLayerWhateverRanBefore) {
  TGenMap m(512);
  GenInit_SetInt(m.Map->MapInitRecord, GenInit_Complexity, 3);
  int32_t steps = 0;
  m.Context.ProgressStep = [&] { ++steps; };
  int16_t* layer = WorkLayer(1);
  Gen_NoiseRelief(m.Context, layer, 774691862, 512, 1, 4);
  const auto first = Copy(layer, 512);
  // Four quarter steps, the smoothing's (4 passes of 513 rows by an 82-row divisor) and one.
  EXPECT_EQ(steps, 4 + 25 + 1);
  EdRandom_SetSeed(12345);
  // The old contents and the new seed must not leak into the result. The 7s also serve as markers
  // just outside the 513 x 513 vertices, checked below.
  std::fill_n(layer, kWorkLayerSide * kWorkLayerSide, int16_t(7));
  Gen_NoiseRelief(m.Context, layer, 774691862, 512, 1, 4);
  EXPECT_EQ(Copy(layer, 512), first);
  EXPECT_EQ(*std::min_element(first.begin(), first.end()), 0);
  EXPECT_EQ(*std::max_element(first.begin(), first.end()), 999);
  // Nothing beyond the side is touched.
  EXPECT_EQ(layer[513], 7);
  EXPECT_EQ(layer[513 * kWorkLayerSide], 7);

  // Another seed, mode or complexity gives another layer.
  Gen_NoiseRelief(m.Context, layer, 774691863, 512, 1, 4);
  EXPECT_NE(Copy(layer, 512), first);
  GenInit_SetInt(m.Map->MapInitRecord, GenInit_Complexity, 5);
  Gen_NoiseRelief(m.Context, layer, 774691862, 512, 1, 4);
  EXPECT_NE(Copy(layer, 512), first);
}

TEST(NoiseRelief, WithoutPassesTheFineModeIsRougherThanTheSmoothedBase) {
  TGenMap m(256);
  GenInit_SetInt(m.Map->MapInitRecord, GenInit_Complexity, 3);
  auto roughness = [](const int16_t* layer, int32_t n) {
    int64_t sum = 0;
    for (int32_t i = 0; i <= n; ++i)
      for (int32_t j = 0; j < n; ++j)
        sum += std::abs(layer[i * kWorkLayerSide + j + 1] - layer[i * kWorkLayerSide + j]);
    return sum;
  };
  Gen_NoiseRelief(m.Context, WorkLayer(1), 5, 256, 1, 4);
  const int64_t smooth = roughness(WorkLayer(1), 256);
  Gen_NoiseRelief(m.Context, WorkLayer(1), 5, 256, 2, 0);
  EXPECT_GT(roughness(WorkLayer(1), 256), 2 * smooth);
}

TEST(NoiseRelief, ALayerOfOneValueNormalisesToZero) {
  TGenMap m(64);
  // Mode 9 has no amplitude beyond the finest level; a side of 1 has no square to split.
  Gen_NoiseRelief(m.Context, WorkLayer(1), 1, 1, 9, 0);
  // A side of 1 has 2 x 2 vertices, hence the four zeros.
  const auto v = Copy(WorkLayer(1), 1);
  EXPECT_EQ(v, std::vector<int16_t>(4, 0));
}
