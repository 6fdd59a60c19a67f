/*
 * Turns a slice of the camera's view into the matrix of one shadow cascade. Shadow_CascadeMatrix
 * finds the slice's eight corners, Shadow_MinAreaRect flattens them into the light's view and
 * tries the directions that Shadow_RectCandidates offers, and Shadow_RectMatrix builds the matrix
 * from the chosen corners. Those corners must be handed on in order around the rectangle, because
 * the side lengths are measured between neighbours. No state is kept between calls.
 */
#include "gamedata/Global/ShadowFit.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr float StartArea = 1000000.0f;
constexpr float AngleTolerance = 0.001f;

float Distance(const TVec2& a, const TVec2& b) { return Vec2_Length(Vec2_Sub(a, b)); }

// The corners go around the rectangle, as the fitted ones do. std::fmin and std::fmax pass over a
// NaN coordinate as long as another point has a number there.
void BoundingRect(std::span<const TVec2> p, TVec2& c1, TVec2& c2, TVec2& c3, TVec2& c4) {
  if (p.empty()) {
    c1 = c2 = c3 = c4 = TVec2{0, 0};
    return;
  }
  TVec2 lo = p[0], hi = p[0];
  for (const TVec2& q : p) {
    lo = {std::fmin(lo.x, q.x), std::fmin(lo.y, q.y)};
    hi = {std::fmax(hi.x, q.x), std::fmax(hi.y, q.y)};
  }
  c1 = {lo.x, lo.y};
  c2 = {hi.x, lo.y};
  c3 = {hi.x, hi.y};
  c4 = {lo.x, hi.y};
}

}  // namespace

void Line2_Clip(const TVec2& p, TVec2& a, TVec2& b) {
  TVec2 q;
  const int32_t side = Line2_ClosestPoint(a, b, p, q);
  if (side == 1)
    a = q;
  else if (side == 2)
    b = q;
}

std::vector<TShadowRectCandidate> Shadow_RectCandidates(std::span<const TVec2> p) {
  const size_t n = p.size();
  std::vector<TShadowRectCandidate> candidates;
  // One candidate per pair: 8 points give 8 * 7 / 2 = 28.
  candidates.reserve(n * (n > 0 ? n - 1 : 0) / 2);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      TShadowRectCandidate c;
      c.EdgeA = p[i];
      c.EdgeB = p[j];
      c.I = static_cast<int32_t>(i);
      c.J = static_cast<int32_t>(j);
      // A vertical edge divides by 0 and gives plus or minus pi / 2. Two equal points give 0 / 0,
      // a NaN that fails both tests below, so that candidate stays usable here and
      // Shadow_MinAreaRect skips it.
      c.Angle = std::atan((c.EdgeA.y - c.EdgeB.y) / (c.EdgeA.x - c.EdgeB.x));
      candidates.push_back(c);
    }
  const size_t count = candidates.size();
  for (size_t k = 0; k < count; ++k)
    for (size_t m = k + 1; m < count && candidates[k].Usable; ++m) {
      const float d = std::fabs(candidates[k].Angle - candidates[m].Angle);
      if (d < AngleTolerance || std::numbers::pi_v<float> / 2 - d < AngleTolerance)
        candidates[k].Usable = false;
    }
  return candidates;
}

bool Shadow_MinAreaRect(std::span<const TVec3> points, const TMatrix4& light, TVec2& corner1, TVec2& corner2,
                        TVec2& corner3, TVec2& corner4) {
  const int32_t n = static_cast<int32_t>(points.size());
  std::vector<TVec2> p(points.size());
  for (int32_t i = 0; i < n; ++i) {
    const TVec3& v = points[static_cast<size_t>(i)];
    const TVec4 t = Vec4_Transform(TVec4{v.x, v.y, v.z, 1.0f}, light);
    p[static_cast<size_t>(i)] = {t.x / t.w, t.y / t.w};
  }

  std::vector<TShadowRectCandidate> candidates = Shadow_RectCandidates(p);
  const TShadowRectCandidate* best = nullptr;
  float bestArea = StartArea;
  for (TShadowRectCandidate& c : candidates) {
    if (!c.Usable) continue;
    // Two equal points give no direction.
    const TVec2 edge = Vec2_Sub(c.EdgeB, c.EdgeA);
    // The negated test also skips a NaN length.
    if (!(edge.x * edge.x + edge.y * edge.y > 0)) continue;
    const TVec2 mid = Vec2_Scale(Vec2_Add(c.EdgeA, c.EdgeB), 0.5f);
    // Half the edge turned by 90 degrees, taken before the loop because Line2_Clip moves the
    // edge's ends. For the edge (1, 1) to (0, 1), mid is (0.5, 1) and dir is (0, 0.5); the point
    // (0, 0) then gives t = -0.5 / 0.25 = -2, which puts PerpA at (0.5, 0).
    const TVec2 dir{c.EdgeB.y - mid.y, mid.x - c.EdgeB.x};
    const float dirLength2 = dir.x * dir.x + dir.y * dir.y;
    // The perpendicular spans exactly the points' projections (the edge's own two project onto
    // the midpoint): a fixed start beyond the points would make the rectangle too big.
    float low = 0, high = 0;
    for (int32_t k = 0; k < n; ++k) {
      if (k == c.I || k == c.J) continue;
      const TVec2& q = p[static_cast<size_t>(k)];
      Line2_Clip(q, c.EdgeA, c.EdgeB);
      const float t = ((q.x - mid.x) * dir.x + (q.y - mid.y) * dir.y) / dirLength2;
      low = std::fmin(low, t);
      high = std::fmax(high, t);
    }
    c.PerpA = Vec2_Add(mid, Vec2_Scale(dir, low));
    c.PerpB = Vec2_Add(mid, Vec2_Scale(dir, high));
    c.Area = Distance(c.EdgeA, c.EdgeB) * Distance(c.PerpA, c.PerpB);
    // Strictly less, so of equal areas the earlier candidate stays.
    if (c.Area < bestArea) {
      bestArea = c.Area;
      best = &c;
    }
  }
  TVec2 x;
  if (best == nullptr || !Line2_Intersect(best->EdgeA, best->EdgeB, best->PerpA, best->PerpB, x)) {
    BoundingRect(p, corner1, corner2, corner3, corner4);
    return false;
  }
  // The offsets from the crossing point to the edge's ends, added to both ends of the
  // perpendicular, give the four corners.
  const TVec2 e1 = Vec2_Sub(best->EdgeA, x), e2 = Vec2_Sub(best->EdgeB, x);
  corner1 = Vec2_Add(best->PerpA, e1);
  corner2 = Vec2_Add(best->PerpA, e2);
  corner3 = Vec2_Add(best->PerpB, e2);
  corner4 = Vec2_Add(best->PerpB, e1);
  return true;
}

void Shadow_RectMatrix(const TVec2& corner1, const TVec2& corner2, const TVec2& corner3, float& width,
                       float& depth, TMatrix4& matrix, const TVec2& corner4) {
  const TMatrix4 t = Matrix_Translation(-(corner2.x + corner4.x) / 2, -(corner2.y + corner4.y) / 2, 0);
  const TVec2 side = Vec2_Sub(corner1, corner2);
  const TVec2 u = Vec2_Div(side, Vec2_Length(side));
  TMatrix4 r = Matrix_Identity();
  // This turn also mirrors (its determinant is -1); the negative x scale below mirrors back, so
  // the whole matrix keeps the orientation. corner1 lands at x = -1 and corner2 at x = 1.
  r(0, 0) = u.x;
  r(0, 1) = u.y;
  r(1, 0) = u.y;
  r(1, 1) = -u.x;
  width = Distance(corner4, corner3);
  depth = Distance(corner4, corner1);
  TMatrix4 s = Matrix_Identity();
  s(0, 0) = -2 / width;
  s(1, 1) = 2 / depth;
  matrix = Matrix_Multiply(Matrix_Multiply(t, r), s);
}

bool Shadow_CascadeMatrix(const TMatrix4& view, const TMatrix4& light, float& depth, TMatrix4& matrix,
                          float& width, float nearDepth, float farDepth) {
  TMatrix4 inverse;
  Matrix_Inverse(view, inverse);
  const TVec2 screen[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  TVec3 corners[8];
  for (int i = 0; i < 4; ++i)
    Ray_FromScreenPoint(screen[i], inverse, nearDepth, farDepth, corners[i], corners[i + 4]);
  TVec2 k1, k2, k3, k4;
  const bool fitted = Shadow_MinAreaRect(corners, light, k1, k2, k3, k4);
  Shadow_RectMatrix(k1, k2, k3, width, depth, matrix, k4);
  return fitted;
}

void Shadow_TextureMatrix(const TMatrix4& matrix, TMatrix4& result, int32_t size) {
  // For size 1024 the offset is 0.5 + 0.00048828125, so clip x = -1 lands half a texel inside the
  // left border.
  const float offset = 0.5f + 0.5f / static_cast<float>(size);
  result = Matrix_Multiply(Matrix_Multiply(matrix, Matrix_Scaling(0.5f, -0.5f, 1)),
                           Matrix_Translation(offset, offset, 0));
}
