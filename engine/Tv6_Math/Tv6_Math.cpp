/*
 * Does the vector, matrix, plane, line and dual quaternion arithmetic on float types, in many
 * places computing in double and narrowing only the result. Matrices are indexed (row, column) and
 * multiply column vectors, so translation sits in column 3; the builders, transforms, inverse and
 * dual quaternion conversions all rely on that. Failure is reported by a bool or an int32_t code,
 * and what happens to the output then differs by function: the plane tests write zeros,
 * Matrix_Inverse writes identity, while Matrix_LookAt, Matrix_Perspective and Line2_Intersect
 * leave it untouched.
 */
#include "engine/Tv6_Math/Tv6_Math.h"

#include <algorithm>
#include <cmath>

namespace {

using D = double;

TVec3 Vec3_FromDouble(D x, D y, D z) {
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// Returns double so that callers can go on with the unrounded value; Vec3_Dot is the float form.
D Dot3(const TVec3& a, const TVec3& b) { return D(a.x) * b.x + D(a.y) * b.y + D(a.z) * b.z; }

}  // namespace

// Scalars

double Math_ArcTan(float y) { return std::atan2(D(y), 1.0); }

double Math_ArcTan2(double y, double x) { return std::atan2(y, x); }

// Gives 0 to pi: x = -1 becomes atan2(0, -1) = pi. Outside -1..1 the root is of a negative number
// and the result is NaN.
double Math_ArcCos(double x) { return std::atan2(std::sqrt(1.0 - x * x), x); }

// Squares the base once per bit of the exponent and multiplies in the squares whose bit is set: n
// = 5 (binary 101) takes base and base^4. A negative n gives the reciprocal, and n = 0 gives 1 for
// any base.
double Math_IntPower(double base, int32_t n) {
  // Magnitude in 64 bits so that the lowest int32 does not overflow.
  uint64_t e = n < 0 ? uint64_t(-int64_t(n)) : uint64_t(n);
  double result = 1.0;
  double square = base;
  while (e != 0) {
    if (e & 1) result *= square;
    square *= square;
    e >>= 1;
  }
  return n < 0 ? 1.0 / result : result;
}

double Math_Power(double base, double exponent) {
  if (exponent == 0.0) return 1.0;
  if (base == 0.0 && exponent > 0.0) return 0.0;
  // Whole exponents avoid the logarithm, so a negative base works: (-2)^3 = -8, while a negative
  // base with a fractional exponent ends as NaN. The limit keeps the cast within int32_t.
  if (std::trunc(exponent) == exponent && std::fabs(exponent) <= 2147483647.0)
    return Math_IntPower(base, static_cast<int32_t>(exponent));
  return std::exp2(exponent * std::log2(base));
}

// NaN fails both comparisons and therefore gives -1.
int32_t Math_Sign(double x) {
  if (x > 0) return 1;
  if (x == 0) return 0;
  return -1;
}

// Vectors

TVec2 Vec2_Make(float x, float y) { return {x, y}; }
TVec3 Vec3_Make(float x, float y, float z) { return {x, y, z}; }
TRectF Rect_Make(float x, float y, float width, float height) { return {x, y, width, height}; }

TVec2 Vec2_Add(const TVec2& a, const TVec2& b) { return {a.x + b.x, a.y + b.y}; }
TVec3 Vec3_Add(const TVec3& a, const TVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
TVec4 Vec4_Add(const TVec4& a, const TVec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
TVec2 Vec2_Sub(const TVec2& a, const TVec2& b) { return {a.x - b.x, a.y - b.y}; }
TVec3 Vec3_Sub(const TVec3& a, const TVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TVec4 Vec4_Sub(const TVec4& a, const TVec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
TVec2 Vec2_Scale(const TVec2& v, float s) { return {v.x * s, v.y * s}; }
TVec3 Vec3_Scale(const TVec3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
TVec4 Vec4_Scale(const TVec4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
TVec2 Vec2_Div(const TVec2& v, float s) { return {v.x / s, v.y / s}; }
TVec3 Vec3_Div(const TVec3& v, float s) { return {v.x / s, v.y / s, v.z / s}; }

// t is not clamped, so values outside 0..1 extrapolate along the line from a to b.
TVec3 Vec3_Lerp(const TVec3& a, const TVec3& b, float t) {
  return Vec3_FromDouble(a.x + (D(b.x) - a.x) * t, a.y + (D(b.y) - a.y) * t, a.z + (D(b.z) - a.z) * t);
}

// Exact comparison without tolerance; a NaN component makes a vector unequal even to itself.
bool Vec3_Equal(const TVec3& a, const TVec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

float Vec2_Length(const TVec2& v) { return static_cast<float>(std::sqrt(D(v.x) * v.x + D(v.y) * v.y)); }

float Vec3_Length(const TVec3& v) { return static_cast<float>(std::sqrt(Dot3(v, v))); }

// The length is not tested: a zero vector divides 0 by 0 and gives NaN components, so callers need
// a non-zero one.
TVec3 Vec3_Normalize(const TVec3& v) {
  D len = std::sqrt(Dot3(v, v));
  return Vec3_FromDouble(v.x / len, v.y / len, v.z / len);
}

float Vec3_Dot(const TVec3& a, const TVec3& b) { return static_cast<float>(Dot3(a, b)); }

float Vec4_Dot(const TVec4& a, const TVec4& b) {
  return static_cast<float>(D(a.x) * b.x + D(a.y) * b.y + D(a.z) * b.z + D(a.w) * b.w);
}

TVec3 Vec3_Cross(const TVec3& a, const TVec3& b) {
  return Vec3_FromDouble(D(a.y) * b.z - D(a.z) * b.y, D(a.z) * b.x - D(a.x) * b.z,
                         D(a.x) * b.y - D(a.y) * b.x);
}

TVec2 Vec2_FromAngle(float angle) {
  return {static_cast<float>(std::cos(D(angle))), static_cast<float>(std::sin(D(angle)))};
}

// Stores a direction in three bytes, with 127 standing for 0 and 0..254 for -1..1. The input need
// not be unit length: (0, 0, 2) has length 2 and gives 127, 127, 254.
TPackedNormal Vec3_PackNormal(const TVec3& v) {
  D c[3] = {v.x, v.y, v.z};
  // A NaN component counts as 0; otherwise it would spread through the length into all three
  // bytes.
  for (D& k : c)
    if (k == 0 || std::isnan(k)) k = 0;
  // A vector with no usable direction gets a fixed one, which Vec3_UnpackNormal turns into (0, -1,
  // 0).
  if (std::fabs(c[0]) < MATH_EPSILON && std::fabs(c[1]) < MATH_EPSILON && std::fabs(c[2]) < MATH_EPSILON)
    return {127, 0, 127};
  D len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  TPackedNormal out{};
  for (int i = 0; i < 3; ++i) {
    D q = c[i] * 127.0 / len;
    // An infinite component makes inf / inf: stored as the middle value rather than as garbage.
    if (std::isnan(q)) q = 0;
    q = std::nearbyint(q) + 127.0;
    out[i] = static_cast<uint8_t>(std::clamp(q, 0.0, 255.0));
  }
  return out;
}

// Normalizes again because rounding to bytes leaves the length only near 127. Bytes 127, 127, 127
// make a zero vector and so NaN components.
TVec3 Vec3_UnpackNormal(uint8_t b1, uint8_t b2, uint8_t b3) {
  return Vec3_Normalize({float(int(b1) - 127), float(int(b2) - 127), float(int(b3) - 127)});
}

// Matrices

TMatrix4 Matrix_Identity() {
  TMatrix4 r{};
  r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
  return r;
}

// The inner loop starts above the diagonal so that each pair is swapped once; a full loop would
// swap everything back.
void Matrix_Transpose(TMatrix4& m) {
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) std::swap(m(i, j), m(j, i));
}

// Treats p as a point with w = 1, so translation applies. Row 3 is ignored and nothing is divided
// by w, which makes this unsuitable for a perspective matrix.
TVec3 Vec3_Transform(const TVec3& p, const TMatrix4& m) {
  D out[3];
  for (int i = 0; i < 3; ++i) out[i] = D(m(i, 0)) * p.x + D(m(i, 1)) * p.y + D(m(i, 2)) * p.z + m(i, 3);
  return Vec3_FromDouble(out[0], out[1], out[2]);
}

// Uses the given w, so w = 0 leaves out the translation. The resulting w is returned without
// dividing by it.
TVec4 Vec4_Transform(const TVec4& v, const TMatrix4& m) {
  float out[4];
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<float>(D(m(i, 0)) * v.x + D(m(i, 1)) * v.y + D(m(i, 2)) * v.z + D(m(i, 3)) * v.w);
  return {out[0], out[1], out[2], out[3]};
}

namespace {

// Expands along the first row, with the nine elements stored row by row as Matrix_Minor fills
// them.
D Det3(const TMatrix3& m) {
  return D(m[0]) * (D(m[4]) * m[8] - D(m[5]) * m[7]) - D(m[1]) * (D(m[3]) * m[8] - D(m[5]) * m[6]) +
         D(m[2]) * (D(m[3]) * m[7] - D(m[4]) * m[6]);
}

}  // namespace

float Matrix3_Determinant(const TMatrix3& m) { return static_cast<float>(Det3(m)); }

// Copies what remains without the given row and column, in row order. The checkerboard sign of a
// cofactor is left to the caller.
TMatrix3 Matrix_Minor(const TMatrix4& m, int row, int column) {
  TMatrix3 r{};
  int n = 0;
  for (int i = 0; i < 4; ++i) {
    if (i == row) continue;
    for (int j = 0; j < 4; ++j) {
      if (j == column) continue;
      r[n++] = m(i, j);
    }
  }
  return r;
}

// Expands along row 0, subtracting the terms of odd columns.
float Matrix_Determinant(const TMatrix4& m) {
  D det = 0;
  for (int i = 0; i < 4; ++i) {
    D term = D(m(0, i)) * Matrix3_Determinant(Matrix_Minor(m, 0, i));
    det += (i & 1) ? -term : term;
  }
  return static_cast<float>(det);
}

// Takes a shorter path when row 3 is (0, 0, 0, 1) within MATH_EPSILON, and general cofactors
// otherwise. The result is built in a local matrix, so m and r may be the same object.
int32_t Matrix_Inverse(const TMatrix4& m, TMatrix4& r) {
  TMatrix4 out{};
  if (std::fabs(m(3, 3) - 1.0f) <= MATH_EPSILON && std::fabs(m(3, 0)) <= MATH_EPSILON &&
      std::fabs(m(3, 1)) <= MATH_EPSILON && std::fabs(m(3, 2)) <= MATH_EPSILON) {
    // Affine: the 3 x 3 block by cofactors; a singular block gives infinities, as callers expect.
    D a[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) a[i][j] = m(i, j);
    D c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    D c10 = -(a[0][1] * a[2][2] - a[0][2] * a[2][1]);
    D c20 = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    // The three cofactors of column 0 give the determinant here and serve again as the first row
    // of the inverse.
    D det = a[0][0] * c00 + a[1][0] * c10 + a[2][0] * c20;
    D inv[3][3];
    inv[0][0] = c00;
    inv[0][1] = c10;
    inv[0][2] = c20;
    inv[1][0] = -(a[1][0] * a[2][2] - a[1][2] * a[2][0]);
    inv[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
    inv[1][2] = -(a[0][0] * a[1][2] - a[0][2] * a[1][0]);
    inv[2][0] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    inv[2][1] = -(a[0][0] * a[2][1] - a[0][1] * a[2][0]);
    inv[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    float rf[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        rf[i][j] = static_cast<float>(inv[i][j] / det);
        out(i, j) = rf[i][j];
      }
    // The inverse must undo the translation after the block is inverted, so its translation is
    // minus the inverted block times the old one. A uniform scale of 2 with x translation 6 gives
    // scale 0.5 and translation -3.
    for (int i = 0; i < 3; ++i)
      out(i, 3) =
          static_cast<float>(-(D(rf[i][0]) * m(0, 3) + D(rf[i][1]) * m(1, 3) + D(rf[i][2]) * m(2, 3)));
    out(3, 3) = 1;
    r = out;
    return MATH_OK;
  }
  float det = Matrix_Determinant(m);
  // Only this general path reports a singular matrix; r then holds identity, not the old contents.
  if (std::fabs(det) < MATH_EPSILON) {
    r = Matrix_Identity();
    return E_INVALIDARG;
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      D cof = Matrix3_Determinant(Matrix_Minor(m, i, j));
      if ((i + j) & 1) cof = -cof;
      // Row and column are exchanged because the inverse is the transposed cofactor matrix over
      // the determinant.
      out(j, i) = static_cast<float>(cof / det);
    }
  r = out;
  return MATH_OK;
}

// Builds a view matrix whose rows are side, up and forward, with forward pointing along +z.
// Looking along (0, 0, 1) with up (0, 1, 0) gives side (1, 0, 0). When eye and target nearly
// coincide there is no direction, and r is not written.
int32_t Matrix_LookAt(const TVec3& eye, const TVec3& target, const TVec3& up, TMatrix4& r) {
  TVec3 f = Vec3_Sub(target, eye);
  float len = Vec3_Length(f);
  if (len < MATH_EPSILON) return E_INVALIDARG;
  f = Vec3_Div(f, len);
  // Removes the part of up that lies along f, leaving it perpendicular to the view direction.
  TVec3 u = Vec3_Sub(up, Vec3_Scale(f, Vec3_Dot(up, f)));
  // Nothing is left when up is parallel to f. The y axis is tried next and then the z axis, since
  // f cannot be parallel to both.
  if (Vec3_Length(u) < MATH_EPSILON) {
    u = Vec3_Sub({0, 1, 0}, Vec3_Scale(f, f.y));
    if (Vec3_Length(u) < MATH_EPSILON) {
      u = Vec3_Sub({0, 0, 1}, Vec3_Scale(f, f.z));
      if (Vec3_Length(u) < MATH_EPSILON) return E_INVALIDARG;
    }
  }
  u = Vec3_Div(u, Vec3_Length(u));
  TVec3 s = Vec3_Cross(u, f);
  TMatrix4 out{};
  const TVec3* rows[3] = {&s, &u, &f};
  for (int i = 0; i < 3; ++i) {
    out(i, 0) = rows[i]->x;
    out(i, 1) = rows[i]->y;
    out(i, 2) = rows[i]->z;
    // Moves the eye to the origin after the rotation, as each row is dotted with the eye position.
    out(i, 3) = -Vec3_Dot(*rows[i], eye);
  }
  out(3, 3) = 1;
  r = out;
  return MATH_OK;
}

// Maps depth zNear to 0 and zFar to 1 after the division by w, where w is the view z copied by row
// 3. With zNear 1 and zFar 3 the depth terms are 1.5 and -1.5: z = 1 gives 0, and z = 3 gives 3 /
// 3 = 1. fov is the full angle in radians along y; k scales x only. Equal depths or a half angle
// with a sine near 0 return an error and leave r alone.
int32_t Matrix_Perspective(float fov, float k, float zNear, float zFar, TMatrix4& r) {
  D half = D(fov) / 2;
  if (std::fabs(D(zFar) - zNear) < MATH_EPSILON || std::fabs(std::sin(half)) < MATH_EPSILON)
    return E_INVALIDARG;
  D cot = std::cos(half) / std::sin(half);
  TMatrix4 out{};
  out(0, 0) = static_cast<float>(k * cot);
  out(1, 1) = static_cast<float>(cot);
  out(2, 2) = static_cast<float>(D(zFar) / (D(zFar) - zNear));
  out(2, 3) = static_cast<float>(-D(zNear) * zFar / (D(zFar) - zNear));
  out(3, 2) = 1;
  r = out;
  return MATH_OK;
}

TMatrix4 Matrix_Translation(float x, float y, float z) {
  TMatrix4 r = Matrix_Identity();
  r(0, 3) = x;
  r(1, 3) = y;
  r(2, 3) = z;
  return r;
}

TMatrix4 Matrix_TranslationV(const TVec3& v) { return Matrix_Translation(v.x, v.y, v.z); }

TMatrix4 Matrix_Scaling(float x, float y, float z) {
  TMatrix4 r = Matrix_Identity();
  r(0, 0) = x;
  r(1, 1) = y;
  r(2, 2) = z;
  return r;
}

// A positive angle turns the y axis towards z.
TMatrix4 Matrix_RotationX(float a) {
  TMatrix4 r = Matrix_Identity();
  float c = static_cast<float>(std::cos(D(a))), s = static_cast<float>(std::sin(D(a)));
  r(1, 1) = c;
  r(1, 2) = -s;
  r(2, 1) = s;
  r(2, 2) = c;
  return r;
}

// A positive angle turns the z axis towards x, hence the sine signs mirrored against the other
// two.
TMatrix4 Matrix_RotationY(float a) {
  TMatrix4 r = Matrix_Identity();
  float c = static_cast<float>(std::cos(D(a))), s = static_cast<float>(std::sin(D(a)));
  r(0, 0) = c;
  r(0, 2) = s;
  r(2, 0) = -s;
  r(2, 2) = c;
  return r;
}

// A positive angle turns the x axis towards y.
TMatrix4 Matrix_RotationZ(float a) {
  TMatrix4 r = Matrix_Identity();
  float c = static_cast<float>(std::cos(D(a))), s = static_cast<float>(std::sin(D(a)));
  r(0, 0) = c;
  r(0, 1) = -s;
  r(1, 0) = s;
  r(1, 1) = c;
  return r;
}

// The axis may have any non-zero length. The sine terms carry the opposite signs to
// Matrix_RotationX, Y and Z, so the same angle about (0, 0, 1) turns x away from y; the two forms
// cannot be exchanged without negating the angle.
TMatrix4 Matrix_RotationAxis(const TVec3& axis, float a) {
  TVec3 n = Vec3_Normalize(axis);
  D c = std::cos(D(a)), s = std::sin(D(a)), t = 1 - c;
  D x = n.x, y = n.y, z = n.z;
  TMatrix4 r{};
  r(0, 0) = static_cast<float>(c + x * x * t);
  r(0, 1) = static_cast<float>(x * y * t + z * s);
  r(0, 2) = static_cast<float>(x * z * t - y * s);
  r(1, 0) = static_cast<float>(x * y * t - z * s);
  r(1, 1) = static_cast<float>(c + y * y * t);
  r(1, 2) = static_cast<float>(y * z * t + x * s);
  r(2, 0) = static_cast<float>(x * z * t + y * s);
  r(2, 1) = static_cast<float>(y * z * t - x * s);
  r(2, 2) = static_cast<float>(c + z * z * t);
  r(3, 3) = 1;
  return r;
}

// Lines, planes, picking

bool Plane_IntersectLine(const TVec3& p, const TVec3& v, const TPlane& plane, TVec3& out) {
  // The plane holds the points where n dot x + w = 0. For the plane y = 5 (w = -5), p.y = 1 and
  // v.y = 2 give t = -(1 - 5) / 2 = 2, which lands on y = 5.
  TVec3 n{plane.x, plane.y, plane.z};
  D nv = Dot3(n, v);
  if (std::fabs(nv) < MATH_EPSILON) {
    out = {0, 0, 0};
    return false;
  }
  D t = -(Dot3(n, p) + plane.w) / nv;
  out = Vec3_FromDouble(p.x + v.x * t, p.y + v.y * t, p.z + v.z * t);
  return true;
}

// v must run from the start of the segment to its end, not be a unit direction, because a hit
// counts only for t in 0..1, both ends included.
bool Plane_IntersectSegment(const TVec3& p, const TVec3& v, const TPlane& plane, TVec3& out) {
  TVec3 n{plane.x, plane.y, plane.z};
  D nv = Dot3(n, v);
  if (nv != 0) {
    D t = -(Dot3(n, p) + plane.w) / nv;
    if (t >= 0 && t <= 1) {
      out = Vec3_FromDouble(p.x + v.x * t, p.y + v.y * t, p.z + v.z * t);
      return true;
    }
  }
  out = {0, 0, 0};
  return false;
}

// Intersects the endless line through p and q with the plane of the triangle; a hit outside the
// triangle's edges also counts.
bool TrianglePlane_IntersectLine(const TVec3& a, const TVec3& b, const TVec3& c, const TVec3& p,
                                 const TVec3& q, TVec3& out) {
  TVec3 n = Vec3_Normalize(Vec3_Cross(Vec3_Sub(b, a), Vec3_Sub(c, a)));
  TPlane plane{n.x, n.y, n.z, -Vec3_Dot(n, a)};
  return Plane_IntersectLine(q, Vec3_Sub(p, q), plane, out);
}

// The normal stays unnormalized because its length and sign cancel in t. Here v is the direction
// and p the start, and t is not checked, so a plane behind p is hit too.
bool TrianglePlane_IntersectRay(const TVec3& a, const TVec3& b, const TVec3& c, const TVec3& v,
                                const TVec3& p, TVec3& out) {
  TVec3 n = Vec3_Cross(Vec3_Sub(c, a), Vec3_Sub(b, a));
  D nv = Dot3(n, v);
  if (nv == 0) {
    out = {0, 0, 0};
    return false;
  }
  D t = -(Dot3(n, p) - Dot3(n, a)) / nv;
  out = Vec3_FromDouble(p.x + v.x * t, p.y + v.y * t, p.z + v.z * t);
  return true;
}

// The distance is signed: negative on the side to which (b - a) x (c - a) points, positive on the
// other.
float TrianglePlane_Distance(const TVec3& a, const TVec3& b, const TVec3& c, const TVec3& p) {
  TVec3 n = Vec3_Normalize(Vec3_Cross(Vec3_Sub(b, a), Vec3_Sub(c, a)));
  return static_cast<float>(Dot3(n, a) - Dot3(n, p));
}

// e is the fraction of the way from p1 to p2 and is not limited, so the lines count as endless.
// Parallel or coincident lines make g zero.
bool Line2_Intersect(const TVec2& p1, const TVec2& p2, const TVec2& p3, const TVec2& p4, TVec2& out) {
  D g = (D(p2.y) - p1.y) * (D(p3.x) - p4.x) - (D(p3.y) - p4.y) * (D(p2.x) - p1.x);
  if (g == 0) return false;
  D e = ((D(p3.x) - p4.x) * (D(p3.y) - p1.y) - (D(p3.y) - p4.y) * (D(p3.x) - p1.x)) / g;
  out = {static_cast<float>(p1.x + (D(p2.x) - p1.x) * e), static_cast<float>(p1.y + (D(p2.y) - p1.y) * e)};
  return true;
}

// Returns 0 when the foot lies between a and b, 1 when it falls before a and 2 when beyond b; out
// receives the unclamped foot in each case.
int32_t Line2_ClosestPoint(const TVec2& a, const TVec2& b, const TVec2& p, TVec2& out) {
  D len = std::sqrt((D(b.x) - a.x) * (D(b.x) - a.x) + (D(b.y) - a.y) * (D(b.y) - a.y));
  D dx = (D(b.x) - a.x) / len, dy = (D(b.y) - a.y) / len;
  D t = dx * (D(p.x) - a.x) + dy * (D(p.y) - a.y);
  out = {static_cast<float>(a.x + dx * t), static_cast<float>(a.y + dy * t)};
  // Equal points a and b make the direction 0 / 0, so t is NaN; reporting 1 lets the caller fall
  // back to a.
  if (t < 0 || std::isnan(t)) return 1;
  if (t > len) return 2;
  return 0;
}

// Takes the screen point at depth 0 and at depth 1 through m. The factors sa and sb scale whole
// homogeneous points and cancel in the division by o[3], but they must be finite and non-zero, so
// m(3, 2), both depths and denom must not be 0.
void Ray_FromScreenPoint(const TVec2& screen, const TMatrix4& m, float depthA, float depthB, TVec3& nearPoint,
                         TVec3& farPoint) {
  D denom = D(m(3, 0)) * screen.x + D(m(3, 1)) * screen.y + m(3, 3);
  D sa = -D(m(3, 2)) * depthA / denom;
  D sb = -D(m(3, 2)) * depthB / denom;
  auto project = [&](D x, D y, D z, D w) {
    D o[4];
    for (int i = 0; i < 4; ++i) o[i] = D(m(i, 0)) * x + D(m(i, 1)) * y + D(m(i, 2)) * z + D(m(i, 3)) * w;
    return Vec3_FromDouble(o[0] / o[3], o[1] / o[3], o[2] / o[3]);
  };
  nearPoint = project(screen.x * sb, screen.y * sb, 0, sb);
  farPoint = project(screen.x * sa, screen.y * sa, sa, sa);
}

// Dual quaternions

TDualQuat DualQuat_FromMatrix(const TMatrix4& m) {
  // Expects a pure rotation in the 3 x 3 block, since a dual quaternion of this form has no place
  // for scale.
  D q[4];  // x, y, z, w
  D trace = D(m(0, 0)) + m(1, 1) + m(2, 2);
  if (trace > 0) {
    D s = std::sqrt(trace + 1);
    q[3] = s / 2;
    s = 0.5 / s;
    q[0] = (D(m(2, 1)) - m(1, 2)) * s;
    q[1] = (D(m(0, 2)) - m(2, 0)) * s;
    q[2] = (D(m(1, 0)) - m(0, 1)) * s;
  } else {
    // With a trace of 0 or less, w may be near 0 and dividing by it would lose precision. The
    // largest diagonal element selects the component to take from the root instead.
    int i = 0;
    if (m(1, 1) > m(0, 0)) i = 1;
    if (m(2, 2) > m(i, i)) i = 2;
    int j = (i + 1) % 3, k = (j + 1) % 3;
    D s = std::sqrt(D(m(i, i)) - m(j, j) - m(k, k) + 1);
    q[i] = s / 2;
    s = 0.5 / s;
    q[3] = (D(m(k, j)) - m(j, k)) * s;
    q[j] = (D(m(j, i)) + m(i, j)) * s;
    q[k] = (D(m(k, i)) + m(i, k)) * s;
  }
  TDualQuat r;
  r.real = {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]),
            static_cast<float>(q[3])};
  D x = r.real.x, y = r.real.y, z = r.real.z, w = r.real.w;
  D tx = m(0, 3), ty = m(1, 3), tz = m(2, 3);
  // The dual part is half the translation, as a quaternion with w = 0, times the real part.
  // Without rotation, translation (2, 0, 0) gives dual (1, 0, 0, 0).
  r.dual = {static_cast<float>(0.5 * (tx * w + ty * z - tz * y)),
            static_cast<float>(0.5 * (-tx * z + ty * w + tz * x)),
            static_cast<float>(0.5 * (tx * y - ty * x + tz * w)),
            static_cast<float>(-0.5 * (tx * x + ty * y + tz * z))};
  return r;
}

// Assumes a unit real part, as nothing here divides by its length.
TMatrix4 DualQuat_ToMatrix(const TDualQuat& q) {
  D x = q.real.x, y = q.real.y, z = q.real.z, w = q.real.w;
  D dx = q.dual.x, dy = q.dual.y, dz = q.dual.z, dw = q.dual.w;
  TMatrix4 r{};
  r(0, 0) = static_cast<float>(1 - 2 * (y * y + z * z));
  r(0, 1) = static_cast<float>(2 * (x * y - w * z));
  r(0, 2) = static_cast<float>(2 * (x * z + w * y));
  r(1, 0) = static_cast<float>(2 * (x * y + w * z));
  r(1, 1) = static_cast<float>(1 - 2 * (z * z + x * x));
  r(1, 2) = static_cast<float>(2 * (y * z - w * x));
  r(2, 0) = static_cast<float>(2 * (x * z - w * y));
  r(2, 1) = static_cast<float>(2 * (y * z + w * x));
  r(2, 2) = static_cast<float>(1 - 2 * (y * y + x * x));
  // Undoes the halving of DualQuat_FromMatrix: twice the dual part times the conjugate of the real
  // part gives the translation back.
  r(0, 3) = static_cast<float>(2 * (w * dx - dw * x + y * dz - z * dy));
  r(1, 3) = static_cast<float>(2 * (w * dy - dw * y + z * dx - x * dz));
  r(2, 3) = static_cast<float>(2 * (w * dz - dw * z + x * dy - y * dx));
  r(3, 3) = 1;
  return r;
}

TDualQuat DualQuat_Lerp(const TDualQuat& p, const TDualQuat& q, float t) {
  // Blend against -q when the rotations lie in opposite hemispheres, so the shorter arc is taken.
  float sign = Vec4_Dot(p.real, q.real) >= 0 ? 1.0f : -1.0f;
  auto blend = [&](const TVec4& a, const TVec4& b) -> TVec4 {
    return {static_cast<float>(a.x + (D(b.x) * sign - a.x) * t),
            static_cast<float>(a.y + (D(b.y) * sign - a.y) * t),
            static_cast<float>(a.z + (D(b.z) * sign - a.z) * t),
            static_cast<float>(a.w + (D(b.w) * sign - a.w) * t)};
  };
  // Both parts use the same sign, because q and -q stand for the same transform only when real and
  // dual are negated together. The blend is linear and not rescaled: halfway between no turn and a
  // 90 degree turn the real part has length about 0.92.
  return {blend(p.real, q.real), blend(p.dual, q.dual)};
}
