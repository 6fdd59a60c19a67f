// The minimap painted from the terrain and the progress bar's values.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "editor/RavOzav/Minimap.h"
#include "editor/RavOzav/Progress.h"

namespace {

constexpr uint32_t Red = 0x0000FF, Blue = 0xFF0000, Green = 0x00FF00;
const std::array<float, 3> Up{0, 1, 0};

// A flat map of side n, all of texture 1, lit from straight above; depth limit -2.
std::unique_ptr<TMapState> FlatMap(int32_t n) {
  auto map = std::make_unique<TMapState>();
  map->MapInitRecord.MapSide = n;
  const float limit = -2.0f;
  std::memcpy(reinterpret_cast<uint8_t*>(&map->MapInitRecord) + 132, &limit, sizeof(limit));
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) {
      map->MapCells(x, z).TextureWeights[0] = 100;
      map->MapVertices(x, z).Normal[1] = 3.0f;
    }
  return map;
}

TMinimap& Minimap() {
  static TMinimap minimap;  // its accumulator is large: one for every test
  const int32_t colours[23] = {
      int32_t(Red),  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x808080, 0, 0, 0, 0, 0, int32_t(Blue),
      int32_t(Green)};
  minimap.Colours = Minimap_Colours(colours, 23);
  return minimap;
}

TEST(Minimap, WaterByDepthAndGroundAtTheSurfaceIsLand) {
  TMinimap& minimap = Minimap();
  EXPECT_EQ(minimap.Colours.MaxChannel, 255);
  auto map = FlatMap(1024);
  const struct {
    int16_t Height, Water;
    float R, G, B;  // the pixel's colour: sums over weight
  } cases[] = {
      {0, 0, 255, 0, 0},             // at the surface: land, texture 1 at full light
      {500, 0, 255, 0, 0},           // above it
      {-1, 0, 0, 1.275f, 253.725f},  // just under: almost only the shallow colour
      {-100, 0, 0, 127.5f, 127.5f},
      {-300, 0, 0, 255, 0},  // deeper than the limit: the deep colour only
      {-500, -200, 0, 255, 0},
  };
  for (const auto& c : cases) {
    // The corner pixel holds the corner vertex alone.
    map->MapCells(0, 0).Height = c.Height;
    map->MapCells(0, 0).WaterHeight = c.Water;
    minimap.Generate(*map, Up, true, 1024);
    const float* s = minimap.Sums(0, 0);
    ASSERT_GT(s[3], 0);
    EXPECT_NEAR(s[0] / s[3], c.R, 0.01) << c.Height;
    EXPECT_NEAR(s[1] / s[3], c.G, 0.01) << c.Height;
    EXPECT_NEAR(s[2] / s[3], c.B, 0.01) << c.Height;
  }
}

TEST(Minimap, SamplesAndWeightsBySize) {
  TMinimap& minimap = Minimap();
  auto map = FlatMap(1024);
  // P 1024 on 1024: four samples of weight 1; the corner pixel has one vertex, the others four.
  minimap.Generate(*map, Up, true, 1024);
  EXPECT_EQ(minimap.Sums(0, 0)[3], 1.0f);
  EXPECT_EQ(minimap.Sums(0, 7)[3], 2.0f);
  EXPECT_EQ(minimap.Sums(300, 700)[3], 4.0f);
  // P 300: one sample, to the pixel the vertex falls in, weighted by its distance.
  minimap.Generate(*map, Up, true, 300);
  double expected = 0;
  for (int32_t x = 0; x <= 1024; ++x)
    for (int32_t z = 0; z <= 1024; ++z) {
      const double fx = 300.0 * x / 1024, fz = 300.0 * z / 1024;
      if (int32_t(fx) == 1 && int32_t(fz) == 2) expected += (1 - (fx - 1)) * (1 - (fz - 2));
    }
  EXPECT_NEAR(minimap.Sums(1, 2)[3], expected, 1e-4);
  // The whole picture is painted, its last row and column too, and nothing beyond it.
  ASSERT_EQ(minimap.Pixels().size(), 300u * 300u);
  for (uint32_t pixel : minimap.Pixels()) ASSERT_GE(pixel, Red - 1);
}

TEST(Minimap, ABrushPatchRepaintsOnlyItsPixels) {
  TMinimap& minimap = Minimap();
  auto map = FlatMap(1024);
  const std::vector<uint32_t> before = minimap.Generate(*map, Up, true, 300);
  for (int32_t x = 480; x <= 520; ++x)
    for (int32_t z = 480; z <= 520; ++z) map->MapCells(x, z).Height = -500;
  ASSERT_TRUE(minimap.UpdateCells(*map, Up, 500, 500, 20));
  const std::vector<uint32_t> patched = minimap.Pixels();
  TMinimap fresh;
  fresh.Colours = minimap.Colours;
  const std::vector<uint32_t> whole = fresh.Generate(*map, Up, true, 300);
  int32_t changed = 0;
  for (int32_t row = 0; row < 300; ++row)
    for (int32_t i = 0; i < 300; ++i) {
      const size_t at = size_t(row) * 300 + size_t(i);
      if (patched[at] != before[at]) ++changed;
      // Far from the stroke nothing moves.
      if (std::abs(i - 146) > 8 || std::abs(299 - row - 146) > 8) {
        ASSERT_EQ(patched[at], before[at]);
      }
    }
  EXPECT_GT(changed, 16);
  // The middle of the patch shows what the whole picture shows.
  const size_t centre = size_t(299 - 146) * 300 + 146;
  EXPECT_EQ(patched[centre], whole[centre]);
  EXPECT_EQ(patched[centre], Green);
}

TEST(ProgressBar, StartStepsAndTheLastStepHides) {
  TProgressState p;
  Progress_Start(p, 3, "Loading");
  EXPECT_TRUE(p.Visible);
  EXPECT_TRUE(Progress_Step(p));
  EXPECT_TRUE(Progress_Step(p));
  EXPECT_TRUE(p.Visible);
  EXPECT_TRUE(Progress_Step(p));
  EXPECT_FALSE(p.Visible);
  EXPECT_FALSE(Progress_Step(p));
  EXPECT_EQ(p.Position, 3);
  Progress_Start(p, 1, "");
  EXPECT_EQ(p.Caption, "Loading");
  EXPECT_EQ(p.Position, 0);
}

}  // namespace
