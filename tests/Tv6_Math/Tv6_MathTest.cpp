/*
 * Checks scalar, vector, matrix, plane, line and dual quaternion functions against hand-worked
 * values, identities and round trips. Matrices are stored row by row and act on column vectors, so
 * element (r, c) is m[4 * r + c] and the product that applies a first is b times a. The cases
 * share no state: each builds its own input, and results come back by value or through an output
 * argument. Many cases also fix what a refused call leaves in that output, which differs from
 * function to function. The two comparison helpers take an absolute tolerance, and a tolerance of
 * 0 demands equal values.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/Tv6_Math/Tv6_Math.h"

namespace {

constexpr float kPi = 3.14159265358979f;

void ExpectVec3Near(const TVec3& a, const TVec3& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

void ExpectMatrixNear(const TMatrix4& a, const TMatrix4& b, float tol = 1e-5f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

// A rigid transform: rotation about a skew axis and a translation.
TMatrix4 RigidSample(float angle, TVec3 axis, TVec3 move) {
  // The turn comes first, so move is not rotated and stands unchanged in the last column of the
  // result.
  return Matrix_Multiply(Matrix_RotationAxis(axis, angle), Matrix_TranslationV(move));
}

TEST(MathScalars, PowerFollowsIntegerAndRealPaths) {
  struct Case {
    double base, exponent, expected;
  } cases[] = {
      {2, 10, 1024}, {2, 0.5, std::sqrt(2.0)},
      {0, 3, 0},     {0, 0, 1},
      {2, -2, 0.25}, {-2, 3, -8},
      {-3, 2, 9},    {10, 0.0, 1},
      {9, 1.5, 27},  {1.5, 2, 2.25},
  };
  // The table holds 0^0 as 1 and a negative base with a whole exponent, -2^3 = -8, which a route
  // through logarithms could not give.
  for (const Case& c : cases)
    EXPECT_NEAR(Math_Power(c.base, c.exponent), c.expected, 1e-12) << c.base << "^" << c.exponent;
  // A negative base with a fractional exponent has no real value.
  EXPECT_TRUE(std::isnan(Math_Power(-8, 1.0 / 3)));
  // The lowest int32 must not overflow the magnitude.
  EXPECT_EQ(Math_IntPower(2, INT_MIN), 0.0);
  // INT_MIN is even, so the sign cancels and the result is 1.
  EXPECT_EQ(Math_IntPower(-1, INT_MIN), 1.0);
  EXPECT_EQ(Math_IntPower(3, 0), 1.0);
  EXPECT_TRUE(std::isinf(Math_Power(0, -2)));
}

TEST(MathScalars, SignAndArcs) {
  EXPECT_EQ(Math_Sign(2.5), 1);
  EXPECT_EQ(Math_Sign(0.0), 0);
  // Negative zero compares equal to zero, so its sign bit does not make it -1.
  EXPECT_EQ(Math_Sign(-0.0), 0);
  EXPECT_EQ(Math_Sign(-1e-30), -1);
  // NaN fails every ordered comparison, yet it gives -1 here: a caller cannot tell it from a
  // negative number by the sign alone.
  EXPECT_EQ(Math_Sign(std::nan("")), -1);
  EXPECT_NEAR(Math_ArcTan(1), kPi / 4, 1e-6);
  // The y argument comes first: y = 1, x = -1 lies in the second quadrant, at 135 degrees. Swapped
  // arguments would give -45.
  EXPECT_NEAR(Math_ArcTan2(1, -1), 3 * kPi / 4, 1e-6);
  EXPECT_NEAR(Math_ArcCos(0), kPi / 2, 1e-6);
  EXPECT_NEAR(Math_ArcCos(-1), kPi, 1e-6);
}

TEST(MathVectors, BasicOperations) {
  TVec3 a{1, 2, 3}, b{4, -5, 6};
  EXPECT_TRUE(Vec3_Equal(Vec3_Cross(a, b), Vec3_Make(2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4)));
  EXPECT_EQ(Vec3_Dot(a, b), 4 - 10 + 18);
  EXPECT_TRUE(Vec3_Equal(Vec3_Lerp(a, b, 0.5f), Vec3_Make(2.5f, -1.5f, 4.5f)));
  EXPECT_FLOAT_EQ(Vec3_Length({2, 3, 6}), 7);
  EXPECT_FLOAT_EQ(Vec2_Length({3, 4}), 5);
  ExpectVec3Near(Vec3_Normalize({0, 3, 4}), {0, 0.6f, 0.8f});
  // The zero vector has no direction and is not replaced by a default: the result is NaN, so a
  // caller that may have one must test the length first.
  EXPECT_TRUE(std::isnan(Vec3_Normalize({0, 0, 0}).x));
  // Floats just above 3 lie about 2.4e-7 apart, so this literal is two steps away. A comparison
  // with a tolerance of 1e-6 would wrongly accept it.
  EXPECT_FALSE(Vec3_Equal({1, 2, 3}, {1, 2, 3.0000005f}));
  TVec2 d = Vec2_FromAngle(kPi / 2);
  EXPECT_NEAR(d.x, 0, 1e-6);
  EXPECT_NEAR(d.y, 1, 1e-6);
  EXPECT_EQ(Vec4_Dot({1, 2, 3, 4}, {1, 1, 1, 2}), 14);
}

// A byte is the normalised component times 127, rounded, plus 127. So 0 gives 127, 1 gives 254 and
// -1 gives 0.
TEST(MathVectors, PackedNormals) {
  struct Case {
    TVec3 v;
    TPackedNormal bytes;
  } cases[] = {
      {{0, 0, 0}, {127, 0, 127}},
      {{1e-8f, -1e-8f, 0}, {127, 0, 127}},
      {{0, 0, 1}, {127, 127, 254}},
      {{0, 0, -5}, {127, 127, 0}},
      {{3, 4, 0}, {203, 229, 127}},  // 76.2 -> 76, 101.6 -> 102
      {{std::nanf(""), 0, 2}, {127, 127, 254}},
      {{std::numeric_limits<float>::infinity(), 0, 0}, {127, 127, 127}},
  };
  // The odd inputs have fixed results. A zero or nearly zero vector packs as (0, -1, 0), a NaN
  // component counts as 0 while the others still normalise, and an infinite one gives 127 in all
  // three bytes.
  for (const Case& c : cases) {
    TPackedNormal got = Vec3_PackNormal(c.v);
    EXPECT_EQ(got, c.bytes) << c.v.x << "," << c.v.y << "," << c.v.z;
  }
  // Unpacking subtracts 127, giving 76, 102 and 0, and normalises again, so rounding to bytes
  // costs accuracy in direction but not in length.
  ExpectVec3Near(Vec3_UnpackNormal(203, 229, 127), Vec3_Normalize({76, 102, 0}));
  TVec3 n = Vec3_Normalize({-1, 2, 2});
  TPackedNormal p = Vec3_PackNormal(n);
  // One byte step is 1/127, about 0.008, so rounding moves a component by about 0.004; the
  // tolerance leaves room for the second normalisation.
  ExpectVec3Near(Vec3_UnpackNormal(p[0], p[1], p[2]), n, 0.01f);
}

TEST(MathMatrices, MultiplyAppliesFirstArgumentFirst) {
  TMatrix4 t = Matrix_Translation(1, 0, 0);
  TMatrix4 r = Matrix_RotationZ(kPi / 2);
  // Translated to (2, 0, 0), then turned to (0, 2, 0).
  ExpectVec3Near(Vec3_Transform({1, 0, 0}, Matrix_Multiply(t, r)), {0, 2, 0});
  // Turned to (0, 1, 0), then translated to (1, 1, 0).
  ExpectVec3Near(Vec3_Transform({1, 0, 0}, Matrix_Multiply(r, t)), {1, 1, 0});
  TMatrix4 s = Matrix_Scaling(2, 3, 4);
  // Scaled to (2, 3, 4), then moved to (3, 5, 7). The other order would give (4, 9, 16).
  ExpectVec3Near(Vec3_Transform({1, 1, 1}, Matrix_Multiply(s, Matrix_TranslationV({1, 2, 3}))), {3, 5, 7});
  TVec4 h = Vec4_Transform({1, 1, 1, 0}, Matrix_Translation(5, 5, 5));
  EXPECT_EQ(h.x, 1);  // a direction ignores the translation
  EXPECT_EQ(h.w, 0);
}

// The product's vector form must give exactly the bits of the plain rule: each element summed in
// double over k in order from 0, rounded once to float.
TEST(MathMatrices, MultiplyMatchesThePlainDoubleSumBitForBit) {
  // Row i of b meets column j of a. Exchanging the two would apply b first.
  auto plain = [](const TMatrix4& a, const TMatrix4& b) {
    TMatrix4 out;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        double sum = 0;
        // The product of two floats fits a double exactly, 24 + 24 bits of 53, so only the
        // additions round. Their order can therefore change the last bit.
        for (int k = 0; k < 4; ++k) sum += double(b.m[4 * i + k]) * a.m[4 * k + j];
        out.m[4 * i + j] = static_cast<float>(sum);
      }
    return out;
  };
  // Signed zeros, a subnormal, values near the float limit whose products overflow float but not
  // double, and infinity, which makes NaN when multiplied by zero.
  const float special[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e-40f, -3.3e38f, 3.4e38f, 0.1f, 1e30f,
                           std::numeric_limits<float>::infinity()};
  // The fixed seed makes each run use the same matrices, so a reported round and element can be
  // reproduced.
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 134775813u + 1;
    return seed;
  };
  for (int round = 0; round < 2000; ++round) {
    TMatrix4 a, b;
    for (int e = 0; e < 16; ++e) {
      // Mostly ordinary values, with special ones mixed in.
      a.m[e] = next() % 5 == 0 ? special[next() % 10] : (int32_t(next() % 20001) - 10000) / 97.0f;
      // The cast comes before the subtraction because an unsigned 5 - 10000 would wrap to a huge
      // value. Dividing by 97 or 89 gives fractions that mostly have no exact float, so rounding
      // is really exercised.
      b.m[e] = next() % 5 == 0 ? special[next() % 10] : (int32_t(next() % 20001) - 10000) / 89.0f;
    }
    const TMatrix4 got = Matrix_Multiply(a, b), want = plain(a, b);
    for (int e = 0; e < 16; ++e) {
      // NaN is unequal even to itself, so only its presence is compared, not its bits.
      if (std::isnan(want.m[e])) {
        ASSERT_TRUE(std::isnan(got.m[e])) << "round " << round << " element " << e;
      } else {
        // 0.0 == -0.0 holds, so the value comparison below would miss a wrong sign of zero.
        ASSERT_EQ(std::signbit(got.m[e]), std::signbit(want.m[e])) << "round " << round << " element " << e;
        ASSERT_EQ(got.m[e], want.m[e]) << "round " << round << " element " << e;
      }
    }
  }
}

TEST(MathMatrices, RotationsTurnCounterClockwiseAndAxisIsTransposed) {
  float a = kPi / 2;
  ExpectVec3Near(Vec3_Transform({0, 1, 0}, Matrix_RotationX(a)), {0, 0, 1});
  ExpectVec3Near(Vec3_Transform({0, 0, 1}, Matrix_RotationY(a)), {1, 0, 0});
  ExpectVec3Near(Vec3_Transform({1, 0, 0}, Matrix_RotationZ(a)), {0, 1, 0});
  for (float angle : {0.3f, -1.2f, 2.5f}) {
    // Rotation about an axis turns the opposite way from the single-axis functions. The axis
    // lengths 2 and 0.5 show that it is normalised first.
    ExpectMatrixNear(Matrix_RotationAxis({2, 0, 0}, angle), Matrix_RotationX(-angle));
    ExpectMatrixNear(Matrix_RotationAxis({0, 1, 0}, angle), Matrix_RotationY(-angle));
    ExpectMatrixNear(Matrix_RotationAxis({0, 0, 0.5f}, angle), Matrix_RotationZ(-angle));
  }
  TMatrix4 m = Matrix_RotationZ(0.7f);
  Matrix_Transpose(m);
  ExpectMatrixNear(m, Matrix_RotationZ(-0.7f));
}

TEST(MathMatrices, DeterminantAndMinor) {
  TMatrix4 m{{2, 0, 1, 3, 1, 1, 0, 2, 0, 4, 1, 1, 5, 0, 2, 1}};
  // Row 1 and column 2 are removed, counting from 0, and the remaining elements keep their order.
  TMatrix3 minor = Matrix_Minor(m, 1, 2);
  EXPECT_EQ(minor, (TMatrix3{2, 0, 3, 0, 4, 1, 5, 0, 1}));
  EXPECT_EQ(Matrix3_Determinant(minor), 2 * 4 - 0 + 3 * (0 - 20));
  // Cross-checked with a recursive cofactor expansion.
  EXPECT_FLOAT_EQ(Matrix_Determinant(m), -40);
  EXPECT_FLOAT_EQ(Matrix_Determinant(Matrix_Scaling(2, 3, 4)), 24);
}

TEST(MathMatrices, InverseOfAffineAndProjective) {
  TMatrix4 affine = Matrix_Multiply(Matrix_Scaling(2, 0.5f, 3), RigidSample(0.8f, {1, 2, 3}, {4, -2, 7}));
  TMatrix4 inv;
  ASSERT_EQ(Matrix_Inverse(affine, inv), MATH_OK);
  ExpectMatrixNear(Matrix_Multiply(affine, inv), Matrix_Identity());
  // Exact equality, not a tolerance: the corner of an affine inverse carries no rounding error.
  EXPECT_EQ(inv(3, 3), 1);

  TMatrix4 proj;
  ASSERT_EQ(Matrix_Perspective(1.0f, 0.75f, 1, 100, proj), MATH_OK);
  ASSERT_EQ(Matrix_Inverse(proj, inv), MATH_OK);
  // The product is taken in the other order than for the affine matrix; a true inverse works on
  // both sides.
  ExpectMatrixNear(Matrix_Multiply(inv, proj), Matrix_Identity());

  // In place works too.
  TMatrix4 same = affine;
  ASSERT_EQ(Matrix_Inverse(same, same), MATH_OK);
  ExpectMatrixNear(Matrix_Multiply(affine, same), Matrix_Identity());

  // An affine matrix with a zero scale still reports success, with infinities.
  ASSERT_EQ(Matrix_Inverse(Matrix_Scaling(1, 0, 1), inv), MATH_OK);
  // The inverse of scale 0 is not finite, so MATH_OK alone does not promise a usable affine
  // inverse.
  EXPECT_FALSE(std::isfinite(inv(1, 1)));

  // A singular projective matrix gives the identity and the failure code.
  TMatrix4 singular = Matrix_Identity();
  // The last row becomes (0, 0, 1, 0), so the matrix is no longer affine; clearing (2, 2) then
  // leaves row 2 all zero and the determinant 0.
  singular(3, 2) = 1;
  singular(3, 3) = 0;
  singular(2, 2) = 0;
  ASSERT_EQ(Matrix_Inverse(singular, inv), E_INVALIDARG);
  ExpectMatrixNear(inv, Matrix_Identity(), 0);
}

TEST(MathMatrices, LookAtPlacesTargetOnPositiveZ) {
  TMatrix4 view;
  ASSERT_EQ(Matrix_LookAt({1, 2, -5}, {1, 2, 5}, {0, 1, 0}, view), MATH_OK);
  ExpectVec3Near(Vec3_Transform({1, 2, 5}, view), {0, 0, 10});
  ExpectVec3Near(Vec3_Transform({2, 3, -5}, view), {1, 1, 0});  // right is +x, up is +y

  // Up along the view direction: world +y is taken, then world +z.
  ASSERT_EQ(Matrix_LookAt({0, 0, 0}, {3, 0, 0}, {1, 0, 0}, view), MATH_OK);
  // Row 1 of the view matrix is the camera's up axis, so these elements show which replacement was
  // taken.
  ExpectVec3Near({view(1, 0), view(1, 1), view(1, 2)}, {0, 1, 0});
  ASSERT_EQ(Matrix_LookAt({0, 0, 0}, {0, 4, 0}, {0, -2, 0}, view), MATH_OK);
  ExpectVec3Near({view(1, 0), view(1, 1), view(1, 2)}, {0, 0, 1});

  // Eye on the target: refused, the matrix left as it was.
  TMatrix4 kept = Matrix_Scaling(7, 7, 7);
  EXPECT_EQ(Matrix_LookAt({1, 1, 1}, {1, 1, 1}, {0, 1, 0}, kept), E_INVALIDARG);
  ExpectMatrixNear(kept, Matrix_Scaling(7, 7, 7), 0);
}

TEST(MathMatrices, PerspectiveMapsNearToZeroAndFarToOne) {
  TMatrix4 p;
  ASSERT_EQ(Matrix_Perspective(kPi / 2, 0.5f, 2, 10, p), MATH_OK);
  // The first argument is the full vertical angle: 1 / tan(45 degrees) = 1 for y. The second
  // multiplies that for x, so it is height over width.
  EXPECT_NEAR(p(0, 0), 0.5f, 1e-6);
  EXPECT_NEAR(p(1, 1), 1, 1e-6);
  EXPECT_EQ(p(3, 2), 1);
  // With w = z, depth is (1.25 z - 2.5) / z: 0 / 2 at the near plane and 10 / 10 at the far one.
  TVec4 nearClip = Vec4_Transform({0, 0, 2, 1}, p);
  TVec4 farClip = Vec4_Transform({0, 0, 10, 1}, p);
  EXPECT_NEAR(nearClip.z / nearClip.w, 0, 1e-6);
  EXPECT_NEAR(farClip.z / farClip.w, 1, 1e-6);

  TMatrix4 kept = Matrix_Identity();
  // Equal near and far planes or a zero angle would divide by zero. Both are refused and the
  // output is not touched, unlike a failed inverse.
  EXPECT_EQ(Matrix_Perspective(1, 1, 5, 5, kept), E_INVALIDARG);
  EXPECT_EQ(Matrix_Perspective(0, 1, 1, 5, kept), E_INVALIDARG);
  ExpectMatrixNear(kept, Matrix_Identity(), 0);
}

TEST(MathGeometry, PlaneIntersections) {
  TPlane ground{0, 1, 0, -2};  // y = 2
  TVec3 hit;
  ASSERT_TRUE(Plane_IntersectLine({1, 5, 1}, {0, -1, 0}, ground, hit));
  ExpectVec3Near(hit, {1, 2, 1});
  // The line reaches the plane behind its start: still a hit.
  ASSERT_TRUE(Plane_IntersectLine({1, 5, 1}, {0, 1, 0}, ground, hit));
  ExpectVec3Near(hit, {1, 2, 1});
  // A line parallel to the plane gives false and also clears hit, so the earlier point does not
  // survive.
  EXPECT_FALSE(Plane_IntersectLine({1, 5, 1}, {1, 0, 0}, ground, hit));
  ExpectVec3Near(hit, {0, 0, 0}, 0);

  ASSERT_TRUE(Plane_IntersectSegment({0, 5, 0}, {0, -3, 0}, ground, hit));  // t = 1 exactly
  ExpectVec3Near(hit, {0, 2, 0});
  // The second argument is the whole segment, not a unit direction: this one ends at y = 3, short
  // of the plane at t = 1.5. The next points away, t = -1.
  EXPECT_FALSE(Plane_IntersectSegment({0, 5, 0}, {0, -2, 0}, ground, hit));
  EXPECT_FALSE(Plane_IntersectSegment({0, 5, 0}, {0, 3, 0}, ground, hit));
}

TEST(MathGeometry, TrianglePlanes) {
  TVec3 a{0, 0, 0}, b{0, 0, 1}, c{1, 0, 0};  // (B - A) x (C - A) points up
  // The distance is negative on the side the normal points to, here above the triangle.
  EXPECT_FLOAT_EQ(TrianglePlane_Distance(a, b, c, {0.2f, 2, 0.1f}), -2);
  EXPECT_FLOAT_EQ(TrianglePlane_Distance(a, b, c, {5, -3, 5}), 3);
  TVec3 hit;
  // Both points lie above the plane; the line is extended past the second, to t = 4/3.
  ASSERT_TRUE(TrianglePlane_IntersectLine(a, b, c, {0.3f, 4, 0.2f}, {0.3f, 1, 0.2f}, hit));
  ExpectVec3Near(hit, {0.3f, 0, 0.2f});
  // The direction comes before the start point here, the reverse of Plane_IntersectLine.
  ASSERT_TRUE(TrianglePlane_IntersectRay(a, b, c, {0, -2, 0}, {0.3f, 5, 0.2f}, hit));
  ExpectVec3Near(hit, {0.3f, 0, 0.2f});
  ASSERT_TRUE(TrianglePlane_IntersectRay(a, b, c, {0, 1, 0}, {0.3f, 5, 0.2f}, hit));  // behind the start
  ExpectVec3Near(hit, {0.3f, 0, 0.2f});
  EXPECT_FALSE(TrianglePlane_IntersectRay(a, b, c, {1, 0, 0}, {0.3f, 5, 0.2f}, hit));
}

TEST(MathGeometry, Lines2D) {
  TVec2 hit;
  ASSERT_TRUE(Line2_Intersect({0, 0}, {1, 1}, {0, 4}, {1, 3}, hit));  // beyond both segments
  EXPECT_NEAR(hit.x, 2, 1e-6);
  EXPECT_NEAR(hit.y, 2, 1e-6);
  EXPECT_FALSE(Line2_Intersect({0, 0}, {1, 1}, {0, 1}, {1, 2}, hit));

  struct Case {
    TVec2 p;
    int32_t code;
    TVec2 point;
  } cases[] = {
      {{1, 3}, 0, {1, 0}},
      {{-2, 1}, 1, {-2, 0}},
      {{6, -1}, 2, {6, 0}},  // the projection past B, not B itself
      {{4, 9}, 0, {4, 0}},
  };
  // The code tells where the projection falls: 0 between A and B, 1 before A, 2 past B. For x = 6
  // the parameter is 6 / 4 = 1.5, so 2.
  for (const Case& c : cases) {
    EXPECT_EQ(Line2_ClosestPoint({0, 0}, {4, 0}, c.p, hit), c.code) << c.p.x;
    EXPECT_NEAR(hit.x, c.point.x, 1e-6);
    EXPECT_NEAR(hit.y, c.point.y, 1e-6);
  }
  EXPECT_EQ(Line2_ClosestPoint({1, 1}, {1, 1}, {3, 3}, hit), 1);  // no direction
}

TEST(MathGeometry, ScreenRayHitsNearAndFarPlanes) {
  TMatrix4 view, proj;
  ASSERT_EQ(Matrix_LookAt({3, 10, -8}, {0, 0, 0}, {0, 1, 0}, view), MATH_OK);
  ASSERT_EQ(Matrix_Perspective(1.0f, 0.75f, 1, 200, proj), MATH_OK);
  TMatrix4 viewProj = Matrix_Multiply(view, proj), inv;
  ASSERT_EQ(Matrix_Inverse(viewProj, inv), MATH_OK);
  TVec2 screen{0.25f, -0.4f};
  TVec3 nearPoint, farPoint;
  Ray_FromScreenPoint(screen, inv, 1, 1, nearPoint, farPoint);
  // Projecting the points again must return the same screen position, with depth 0 on the near
  // plane and 1 on the far one.
  for (auto [point, depth] : {std::pair{nearPoint, 0.0f}, std::pair{farPoint, 1.0f}}) {
    TVec4 clip = Vec4_Transform({point.x, point.y, point.z, 1}, viewProj);
    EXPECT_NEAR(clip.x / clip.w, screen.x, 1e-4);
    EXPECT_NEAR(clip.y / clip.w, screen.y, 1e-4);
    EXPECT_NEAR(clip.z / clip.w, depth, 1e-4);
  }
  // The near point lies on the near plane, one unit in front of the eye.
  EXPECT_NEAR(Vec3_Transform(nearPoint, view).z, 1, 1e-3);
}

TEST(MathDualQuat, MatrixRoundTripForRigidTransforms) {
  // The samples reach every branch: positive trace and each largest diagonal element.
  TMatrix4 samples[] = {
      Matrix_Identity(),
      RigidSample(0.5f, {1, 2, 3}, {4, 5, 6}),
      RigidSample(3.0f, {1, 0.1f, 0.1f}, {-1, 0, 2}),
      RigidSample(3.0f, {0.1f, 1, 0.1f}, {0, 7, 0}),
      RigidSample(3.0f, {0.1f, 0.1f, 1}, {3, -3, 1}),
      RigidSample(kPi, {1, 0, 0}, {1, 1, 1}),
  };
  // Matrices are compared, not quaternions, because q and -q describe the same transform and
  // either may come back.
  for (const TMatrix4& m : samples) {
    TDualQuat q = DualQuat_FromMatrix(m);
    EXPECT_NEAR(Vec4_Dot(q.real, q.real), 1, 1e-5);
    ExpectMatrixNear(DualQuat_ToMatrix(q), m, 2e-5f);
  }
  TDualQuat q = DualQuat_FromMatrix(Matrix_Translation(2, 0, 0));
  EXPECT_NEAR(q.dual.x, 1, 1e-6);  // 0.5 x t x identity rotation
  EXPECT_NEAR(q.real.w, 1, 1e-6);
}

TEST(MathDualQuat, LerpTakesTheNearHemisphere) {
  TDualQuat p = DualQuat_FromMatrix(RigidSample(0.4f, {0, 1, 0}, {1, 0, 0}));
  TDualQuat q = DualQuat_FromMatrix(RigidSample(1.2f, {0, 1, 0}, {3, 0, 0}));
  // Negating both parts keeps the transform but puts it in the opposite hemisphere. The blend must
  // flip it back, or the halves would nearly cancel.
  TDualQuat negated{Vec4_Scale(q.real, -1), Vec4_Scale(q.dual, -1)};
  TDualQuat half = DualQuat_Lerp(p, q, 0.5f);
  TDualQuat halfNegated = DualQuat_Lerp(p, negated, 0.5f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR((&half.real.x)[i], (&halfNegated.real.x)[i], 1e-6);
    EXPECT_NEAR((&half.dual.x)[i], (&halfNegated.dual.x)[i], 1e-6);
  }
  // The half angles 0.2 and 0.6 are 0.4 apart, so their plain average has length cos(0.2), about
  // 0.98.
  EXPECT_NEAR(half.real.y, (p.real.y + q.real.y) / 2, 1e-6);
  // Not renormalised: the blend of two different rotations is shorter than 1.
  EXPECT_LT(Vec4_Dot(half.real, half.real), 1);
  TDualQuat end = DualQuat_Lerp(p, q, 1);
  ExpectMatrixNear(DualQuat_ToMatrix(end), DualQuat_ToMatrix(q), 1e-5f);
}

}  // namespace
