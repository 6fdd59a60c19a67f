#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "gamedata/Global/Colors.h"
#include "gamedata/Global/ShadowFit.h"

namespace {

// Looks at the world from straight above: light x = world x, light y = world z.
TMatrix4 TopDownLight() {
  TMatrix4 m{};
  m(0, 0) = 1;
  m(1, 2) = 1;
  m(2, 1) = 1;
  m(3, 3) = 1;
  return m;
}

TVec2 Apply(const TMatrix4& m, float x, float y) {
  const TVec4 v = Vec4_Transform(TVec4{x, y, 0, 1}, m);
  return {v.x / v.w, v.y / v.w};
}

float Area(const TVec2& a, const TVec2& b, const TVec2& c) {
  return std::hypot(a.x - b.x, a.y - b.y) * std::hypot(b.x - c.x, b.y - c.y);
}

TEST(ShadowFit, TextureMatrixMapsClipCornersWithTheHalfTexel) {
  TMatrix4 result;
  Shadow_TextureMatrix(Matrix_Identity(), result, 1024);
  TVec2 t = Apply(result, -1, 1);
  EXPECT_EQ(t.x, 0.00048828125f);
  EXPECT_EQ(t.y, 0.00048828125f);
  t = Apply(result, 1, -1);
  EXPECT_EQ(t.x, 1.00048828125f);
  EXPECT_EQ(t.y, 1.00048828125f);
  // The fit matrix is applied first.
  Shadow_TextureMatrix(Matrix_Scaling(2, 2, 1), result, 1024);
  t = Apply(result, -0.5f, 0.5f);
  EXPECT_EQ(t.x, 0.00048828125f);
}

TEST(ShadowFit, LineClipStretchesTheSegment) {
  TVec2 a{0, 0}, b{1, 0};
  Line2_Clip({3, 5}, a, b);
  EXPECT_EQ(b.x, 3);
  Line2_Clip({-2, -1}, a, b);
  EXPECT_EQ(a.x, -2);
  EXPECT_EQ(a.y, 0);
  Line2_Clip({1, 9}, a, b);  // between the ends: nothing moves
  EXPECT_EQ(a.x, -2);
  EXPECT_EQ(b.x, 3);
}

TEST(ShadowFit, AxisAlignedBoxFromAboveGivesItsOutline) {
  std::vector<TVec3> box;
  for (float x : {1.0f, 5.0f})
    for (float y : {0.0f, 2.0f})
      for (float z : {-1.0f, 2.0f}) box.push_back({x, y, z});
  TVec2 c1, c2, c3, c4;
  ASSERT_TRUE(Shadow_MinAreaRect(box, TopDownLight(), c1, c2, c3, c4));
  std::vector<std::pair<float, float>> corners = {{c1.x, c1.y}, {c2.x, c2.y}, {c3.x, c3.y}, {c4.x, c4.y}};
  for (auto& [x, y] : corners) {
    x = std::round(x * 1000) / 1000;
    y = std::round(y * 1000) / 1000;
  }
  std::sort(corners.begin(), corners.end());
  const std::vector<std::pair<float, float>> outline = {{1, -1}, {1, 2}, {5, -1}, {5, 2}};
  EXPECT_EQ(corners, outline);
  EXPECT_NEAR(Area(c1, c2, c3), 12, 1e-4);
  // In order around the rectangle: opposite corners share no side.
  EXPECT_NEAR(std::hypot(c1.x - c3.x, c1.y - c3.y), 5, 1e-4);
}

TEST(ShadowFit, TurnedRectangleBeatsItsAxisAlignedBox) {
  const float a = 0.5f, w = 6, h = 2;
  const float ca = std::cos(a), sa = std::sin(a);
  std::vector<TVec3> points;
  for (auto [u, v] : {std::pair{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}, {w / 2, h / 2}})
    points.push_back({u * ca - v * sa, 7, u * sa + v * ca});
  TVec2 c1, c2, c3, c4;
  ASSERT_TRUE(Shadow_MinAreaRect(points, TopDownLight(), c1, c2, c3, c4));
  EXPECT_NEAR(Area(c1, c2, c3), w * h, 1e-3);

  float width, depth;
  TMatrix4 m;
  Shadow_RectMatrix(c1, c2, c3, width, depth, m, c4);
  EXPECT_NEAR(width * depth, w * h, 1e-3);
  // The rectangle maps onto the square -1..1.
  for (const TVec2& c : {c1, c2, c3, c4}) {
    const TVec2 q = Apply(m, c.x, c.y);
    EXPECT_NEAR(std::fabs(q.x), 1, 1e-4);
    EXPECT_NEAR(std::fabs(q.y), 1, 1e-4);
  }
}

TEST(ShadowFit, CandidatesCloseInAngleDropTheEarlierOne) {
  // (0,1) at angle 0 and (0,2) 0.0005 radian from it; (1,2) closer still to (0,2).
  const TVec2 near[] = {{0, 0}, {10, 0}, {-10, -10 * std::tan(0.0005f)}};
  std::vector<TShadowRectCandidate> c = Shadow_RectCandidates(near);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_FALSE(c[0].Usable);
  EXPECT_FALSE(c[1].Usable);
  EXPECT_TRUE(c[2].Usable);
  // Far apart in angle: all stay.
  const TVec2 apart[] = {{0, 0}, {10, 0}, {-10, -3}};
  c = Shadow_RectCandidates(apart);
  EXPECT_TRUE(c[0].Usable && c[1].Usable && c[2].Usable);
  // A right angle to a later candidate drops the earlier one too.
  const TVec2 square[] = {{0, 0}, {4, 0}, {4, 3}};
  c = Shadow_RectCandidates(square);
  EXPECT_FALSE(c[0].Usable);  // (0,1) horizontal, (1,2) vertical
  EXPECT_EQ(c[1].I, 0);
  EXPECT_EQ(c[1].J, 2);
}

TEST(ShadowFit, NoRectangleGivesTheBoundingBox) {
  const TVec3 one[] = {{2, 0, 3}};
  TVec2 c1, c2, c3, c4;
  EXPECT_FALSE(Shadow_MinAreaRect(one, TopDownLight(), c1, c2, c3, c4));
  EXPECT_EQ(c1.x, 2);
  EXPECT_EQ(c3.y, 3);
  // A slice too big for the fit.
  const TVec3 huge[] = {{0, 0, 0}, {5000, 0, 0}, {5000, 0, 5000}, {0, 0, 5000}};
  EXPECT_FALSE(Shadow_MinAreaRect(huge, TopDownLight(), c1, c2, c3, c4));
  EXPECT_EQ(c3.x, 5000);
  EXPECT_EQ(c3.y, 5000);
  EXPECT_FALSE(Shadow_MinAreaRect({}, TopDownLight(), c1, c2, c3, c4));
}

TEST(ShadowFit, CascadeOfASliceLookingDownCoversItsFarEnd) {
  // A camera 20 above the origin looking down; the slice runs from 5 to 10 in front of it with
  // tan(fov / 2) = 0.5, so its far end is a 10 x 10 square that holds the near end.
  TMatrix4 view, projection;
  ASSERT_EQ(Matrix_LookAt({0, 20, 0}, {0, 0, 0}, {0, 0, 1}, view), MATH_OK);
  ASSERT_EQ(Matrix_Perspective(2 * std::atan(0.5f), 1, 5, 10, projection), MATH_OK);
  float depth = 0, width = 0;
  TMatrix4 m;
  ASSERT_TRUE(Shadow_CascadeMatrix(Matrix_Multiply(view, projection), TopDownLight(), depth, m, width, 1, 1));
  EXPECT_NEAR(width, 10, 1e-3);
  EXPECT_NEAR(depth, 10, 1e-3);
  // The far end's corners land on the corners of the square -1..1.
  for (auto [x, z] : {std::pair{5.0f, 5.0f}, {-5.0f, 5.0f}, {-5.0f, -5.0f}, {5.0f, -5.0f}}) {
    const TVec2 q = Apply(m, x, z);
    EXPECT_NEAR(std::fabs(q.x), 1, 1e-4);
    EXPECT_NEAR(std::fabs(q.y), 1, 1e-4);
  }
}

TEST(Colors, ToRgb) {
  struct TCase {
    TVec4 color;
    uint32_t rgb;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const TCase cases[] = {
      {{1, 0.5f, 0, 1}, 0xFF8000},
      {{1.2f, -0.1f, 0.0000005f, 0}, 0xFF0000},
      {{0, 0, 1, 0}, 0x0000FF},
      {{2.5f / 255, 1.5f / 255, 0.5f / 255, 1}, 0x020200},  // halves to even
      {{1e30f, nan, 1.002f, 1}, 0xFF00FF},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Color_ToRGB(c.color), c.rgb) << c.color.x << " " << c.color.y << " " << c.color.z;
}

TEST(Colors, FromPackedValues) {
  TVec3 c = Color_FromRGB565(0xF800);
  EXPECT_EQ(c.x, 1);
  EXPECT_EQ(c.y, 0);
  EXPECT_EQ(c.z, 0);
  c = Color_FromRGB565(0x07E0);
  EXPECT_EQ(c.x, 0);
  EXPECT_EQ(c.y, 1);
  EXPECT_EQ(c.z, 0);
  c = Color_FromRGB565(0x0821);  // the lowest step of each channel
  EXPECT_FLOAT_EQ(c.x, 1.0f / 31);
  EXPECT_FLOAT_EQ(c.y, 1.0f / 63);
  EXPECT_FLOAT_EQ(c.z, 1.0f / 31);
  const TVec4 rgb = Color_FromRGB(0xFF8000);
  EXPECT_EQ(rgb.x, 1);
  EXPECT_FLOAT_EQ(rgb.y, 128.0f / 255);
  EXPECT_EQ(rgb.z, 0);
  EXPECT_EQ(rgb.w, 1);
  EXPECT_EQ(Color_ToRGB(Color_FromRGB(0x12AB7F)), 0x12AB7Fu);
}

TEST(Colors, LerpColorizeNormalize) {
  TVec4 r{9, 9, 9, 9};
  Color_Lerp({1, 0, 0.5f, 0.2f}, {0, 1, 0.5f, 0.7f}, r, 0.25f);
  EXPECT_FLOAT_EQ(r.x, 0.75f);
  EXPECT_FLOAT_EQ(r.y, 0.25f);
  EXPECT_FLOAT_EQ(r.z, 0.5f);
  EXPECT_EQ(r.w, 1);

  // L = (0.8 + 0.2) / 2 = 0.5: the tint (1, 0.5, 0) becomes (0.5, 0.25, 0).
  Color_Colorize({0.8f, 0.2f, 0.4f, 1}, {1, 0.5f, 0, 1}, r, 1);
  EXPECT_FLOAT_EQ(r.x, 0.5f);
  EXPECT_FLOAT_EQ(r.y, 0.25f);
  EXPECT_FLOAT_EQ(r.z, 0);
  Color_Colorize({0.8f, 0.2f, 0.4f, 1}, {1, 0.5f, 0, 1}, r, 0);
  EXPECT_FLOAT_EQ(r.x, 0.8f);

  r = {0, 0, 0, 0.3f};
  Color_Normalize({0.2f, 0.4f, 0.1f, 0.9f}, r);
  EXPECT_FLOAT_EQ(r.x, 0.5f);
  EXPECT_FLOAT_EQ(r.y, 1);
  EXPECT_FLOAT_EQ(r.z, 0.25f);
  EXPECT_EQ(r.w, 0.3f);  // left as it was
}

}  // namespace
