/*
 * Tests the relief types in two steps: Gen_ReliefLines turns a type into a list of segments, and
 * Gen_ReliefEffect or Gen_CoastTilt changes the cell heights. Line tests read the list as chains
 * of segments and look at ends, widths and borders; height tests start from level ground so that
 * an expected value shows the effect directly. Where rivers are drawn, the seed is set first to
 * make the lines repeatable.
 */
#include <gtest/gtest.h>

#include "GeneratorFixture.h"
#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/ReliefTypes.h"

namespace {
// Exact float equality is meant: a joint counts only if both segments hold the identical point.
bool SamePoint(float x0, float y0, float x1, float y1) { return x0 == x1 && y0 == y1; }
}  // namespace

TEST(ReliefTypes, OnlyTheLineTypesDrawLines) {
  TGenMap m(512);
  for (const int32_t type : {0, 5, 6}) {
    EdRandom_SetSeed(8);
    EXPECT_TRUE(Gen_ReliefLines(m.Context, type, 1).empty()) << type;
    // An unchanged seed shows that these types also consume no random draws.
    EXPECT_EQ(EdRandom_Seed(), 8u);
  }
  const auto ring = Gen_ReliefLines(m.Context, 1, 0);
  ASSERT_EQ(ring.size(), 5u);
  EXPECT_EQ(ring[0].Flag, 0);
  EXPECT_EQ(ring[1].Flag, 1);
  // 448 is 512 - 64, so this side of the ring runs an eighth of the map in from the edge.
  EXPECT_EQ(ring[3].X0, 448.0f);
  EXPECT_EQ(ring[3].Width, 128.0f);
}

TEST(ReliefTypes, RiversStayOnTheMapAndEndAtItsBorder) {
  struct {
    int32_t Type, SizeCode, Side;
    int32_t Rivers;
  } const cases[] = {{2, 0, 512, 2}, {3, 0, 512, 3}, {3, 3, 1024, 4}, {4, 1, 640, 5}};
  for (const auto& c : cases) {
    TGenMap m(c.Side);
    GenInit_SetInt(m.Map->MapInitRecord, GenInit_SizeCode, c.SizeCode);
    EdRandom_SetSeed(1234);
    const auto lines = Gen_ReliefLines(m.Context, c.Type, 2);
    ASSERT_FALSE(lines.empty());
    // A river is a chain: each segment starts where the one before ended, except at a new head.
    int32_t heads = 1, ends = 0;
    // A gap between segment i and the next one closes one river and opens another, so it counts as
    // an end and a head together.
    for (size_t i = 0; i < lines.size(); ++i) {
      const TReliefSegment& s = lines[i];
      for (const float v : {s.X0, s.Y0, s.X1, s.Y1}) {
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, float(c.Side));
      }
      const bool onBorder = s.X1 == 0 || s.Y1 == 0 || s.X1 == c.Side || s.Y1 == c.Side;
      if (i + 1 < lines.size() && !SamePoint(s.X1, s.Y1, lines[i + 1].X0, lines[i + 1].Y0)) {
        ++heads;
        EXPECT_TRUE(onBorder) << "type " << c.Type << " segment " << i;
        ++ends;
      }
    }
    // The last segment has no successor to compare with, so its river is counted after the loop.
    ++ends;
    EXPECT_EQ(heads, c.Rivers) << "type " << c.Type;
    EXPECT_EQ(ends, c.Rivers);
    const TReliefSegment& last = lines.back();
    EXPECT_TRUE(last.X1 == 0 || last.Y1 == 0 || last.X1 == c.Side || last.Y1 == c.Side);
  }
}

TEST(ReliefTypes, SpawnedRiversStartOnTheirParents) {
  TGenMap m(1024);
  GenInit_SetInt(m.Map->MapInitRecord, GenInit_SizeCode, 3);
  EdRandom_SetSeed(77);
  const auto lines = Gen_ReliefLines(m.Context, 3, 0);
  // The fourth river's head (width 10) is an end point of the second river (width 15).
  size_t first10 = 0;
  while (first10 < lines.size() && lines[first10].Width != 10) ++first10;
  ASSERT_LT(first10, lines.size());
  bool onParent = false;
  // Only segments before the head are searched, so a match belongs to a river drawn earlier.
  for (size_t i = 0; i < first10; ++i)
    onParent |= SamePoint(lines[i].X1, lines[i].Y1, lines[first10].X0, lines[first10].Y0);
  EXPECT_TRUE(onParent);
}

TEST(ReliefTypes, TheRingRaisesAndTheCentreHollows) {
  TGenMap m(512);
  for (int32_t x = 0; x <= 512; ++x)
    for (int32_t z = 0; z <= 512; ++z) m.Cell(x, z).Height = 500;
  Gen_ReliefEffect(m.Context, 1, Gen_ReliefLines(m.Context, 1, 0));
  EXPECT_EQ(int32_t(m.Cell(64, 256).Height), 1500);  // on the ring
  EXPECT_EQ(int32_t(m.Cell(256, 256).Height), 0);    // on the centre line
  EXPECT_GT(int32_t(m.Cell(256, 300).Height), 0);
  EXPECT_LT(int32_t(m.Cell(256, 300).Height), 500);
}

TEST(ReliefTypes, TheCoastFallsToTheEdgeAndAllFourCornersTwice) {
  // The factor grows linearly from the edge. For type 5 on side 1024 it spans 512 cells: z = 768
  // is 256 from the edge, giving 256 / 512 of 1000 = 500. For type 6, 128 cells in gives one half,
  // and near a corner both edges apply: 1000 / 2 / 2 = 250.
  struct {
    int32_t Type, Compass;
    int32_t X, Z;
    int16_t Height;
  } const cases[] = {{5, 0, 100, 1024, 0},  {5, 0, 100, 768, 500}, {5, 0, 100, 256, 1000},
                     {4, 3, 256, 100, 500}, {6, 0, 128, 128, 250}, {6, 0, 128, 600, 500},
                     {6, 0, 0, 600, 0},     {6, 2, 600, 600, 1000}};
  for (const auto& c : cases) {
    TGenMap m(1024);
    for (int32_t x = 0; x <= 1024; ++x)
      for (int32_t z = 0; z <= 1024; ++z) m.Cell(x, z).Height = 1000;
    Gen_CoastTilt(m.Context, c.Type, c.Compass);
    EXPECT_EQ(int32_t(m.Cell(c.X, c.Z).Height), c.Height)
        << "type " << c.Type << " at " << c.X << ", " << c.Z;
  }
}
