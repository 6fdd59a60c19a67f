#pragma once
// The engine's small linear-algebra library on 32-bit floats.
// Points are column vectors: a point p maps to M x p, the translation sits in the fourth column
// (elements 3, 7, 11). Matrix_Multiply(A, B) gives the transform that applies A first, then B.
// Sums are formed in double and stored back as float. Nothing here allocates.
#include <array>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Result codes of the operations that can refuse their input.
constexpr int32_t MATH_OK = 0;
constexpr int32_t E_INVALIDARG = static_cast<int32_t>(0x80070057u);

// The "zero" of every tolerance test.
constexpr float MATH_EPSILON = 1e-7f;

struct TVec2 {
  float x, y;
};

struct TVec3 {
  float x, y, z;
};

// Also a quaternion, w being the real part; also a plane (a, b, c, d) for a x + b y + c z + d = 0.
struct TVec4 {
  float x, y, z, w;
};

using TPlane = TVec4;

struct TRectF {
  float x, y, width, height;
};

// 16 floats row after row: element (r, c) is m[4 r + c].
struct TMatrix4 {
  float m[16];

  float& operator()(int r, int c) { return m[4 * r + c]; }
  float operator()(int r, int c) const { return m[4 * r + c]; }
};

// A 3 x 3 matrix row after row.
using TMatrix3 = std::array<float, 9>;

// Real part: a unit rotation quaternion; dual part: 0.5 x t x real with t the translation.
struct TDualQuat {
  TVec4 real;
  TVec4 dual;
};

// Three bytes of a packed unit normal, each component k stored as round(k x 127) + 127.
using TPackedNormal = std::array<uint8_t, 3>;

static_assert(sizeof(TVec2) == 8 && sizeof(TVec3) == 12 && sizeof(TVec4) == 16);
static_assert(sizeof(TRectF) == 16 && sizeof(TMatrix4) == 64 && sizeof(TDualQuat) == 32);

// Scalars
double Math_ArcTan(float y);
double Math_ArcTan2(double y, double x);
double Math_ArcCos(double x);
double Math_IntPower(double base, int32_t n);
double Math_Power(double base, double exponent);
int32_t Math_Sign(double x);

// Vectors
TVec2 Vec2_Make(float x, float y);
TVec3 Vec3_Make(float x, float y, float z);
TRectF Rect_Make(float x, float y, float width, float height);
TVec2 Vec2_Add(const TVec2& a, const TVec2& b);
TVec3 Vec3_Add(const TVec3& a, const TVec3& b);
TVec4 Vec4_Add(const TVec4& a, const TVec4& b);
TVec2 Vec2_Sub(const TVec2& a, const TVec2& b);
TVec3 Vec3_Sub(const TVec3& a, const TVec3& b);
TVec4 Vec4_Sub(const TVec4& a, const TVec4& b);
TVec2 Vec2_Scale(const TVec2& v, float s);
TVec3 Vec3_Scale(const TVec3& v, float s);
TVec4 Vec4_Scale(const TVec4& v, float s);
TVec2 Vec2_Div(const TVec2& v, float s);
TVec3 Vec3_Div(const TVec3& v, float s);
TVec3 Vec3_Lerp(const TVec3& a, const TVec3& b, float t);
bool Vec3_Equal(const TVec3& a, const TVec3& b);
float Vec2_Length(const TVec2& v);
float Vec3_Length(const TVec3& v);
// A zero vector gives non-numbers.
TVec3 Vec3_Normalize(const TVec3& v);
float Vec3_Dot(const TVec3& a, const TVec3& b);
float Vec4_Dot(const TVec4& a, const TVec4& b);
TVec3 Vec3_Cross(const TVec3& a, const TVec3& b);
TVec2 Vec2_FromAngle(float angle);
TPackedNormal Vec3_PackNormal(const TVec3& v);
TVec3 Vec3_UnpackNormal(uint8_t b1, uint8_t b2, uint8_t b3);

// Matrices
TMatrix4 Matrix_Identity();
// B x A: the transform that applies A first, then B. Each element sums B(i, k) x A(k, j) over k
// in double, in k order starting from 0, and rounds once to float. Inline: skeletal posing makes
// two products per bone per frame.
[[gnu::always_inline]] inline TMatrix4 Matrix_Multiply(const TMatrix4& a, const TMatrix4& b) {
  TMatrix4 out;
#if defined(__SSE2__)
  // Two columns per double register; each lane adds in the same order as the plain sum below.
  const __m128 a0 = _mm_loadu_ps(&a.m[0]), a1 = _mm_loadu_ps(&a.m[4]), a2 = _mm_loadu_ps(&a.m[8]),
               a3 = _mm_loadu_ps(&a.m[12]);
  const __m128d l0 = _mm_cvtps_pd(a0), r0 = _mm_cvtps_pd(_mm_movehl_ps(a0, a0));
  const __m128d l1 = _mm_cvtps_pd(a1), r1 = _mm_cvtps_pd(_mm_movehl_ps(a1, a1));
  const __m128d l2 = _mm_cvtps_pd(a2), r2 = _mm_cvtps_pd(_mm_movehl_ps(a2, a2));
  const __m128d l3 = _mm_cvtps_pd(a3), r3 = _mm_cvtps_pd(_mm_movehl_ps(a3, a3));
  auto row = [&](int i) {
    const __m128 bi = _mm_loadu_ps(&b.m[4 * i]);
    const __m128d b01 = _mm_cvtps_pd(bi), b23 = _mm_cvtps_pd(_mm_movehl_ps(bi, bi));
    const __m128d f0 = _mm_unpacklo_pd(b01, b01), f1 = _mm_unpackhi_pd(b01, b01);
    const __m128d f2 = _mm_unpacklo_pd(b23, b23), f3 = _mm_unpackhi_pd(b23, b23);
    __m128d sl = _mm_add_pd(_mm_setzero_pd(), _mm_mul_pd(l0, f0));
    __m128d sr = _mm_add_pd(_mm_setzero_pd(), _mm_mul_pd(r0, f0));
    sl = _mm_add_pd(sl, _mm_mul_pd(l1, f1)), sr = _mm_add_pd(sr, _mm_mul_pd(r1, f1));
    sl = _mm_add_pd(sl, _mm_mul_pd(l2, f2)), sr = _mm_add_pd(sr, _mm_mul_pd(r2, f2));
    sl = _mm_add_pd(sl, _mm_mul_pd(l3, f3)), sr = _mm_add_pd(sr, _mm_mul_pd(r3, f3));
    _mm_storeu_ps(&out.m[4 * i], _mm_movelh_ps(_mm_cvtpd_ps(sl), _mm_cvtpd_ps(sr)));
  };
  row(0), row(1), row(2), row(3);
#else
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += double(b.m[4 * i + k]) * a.m[4 * k + j];
      out.m[4 * i + j] = static_cast<float>(s);
    }
#endif
  return out;
}

void Matrix_Transpose(TMatrix4& m);
// The fourth row is ignored (no perspective division).
TVec3 Vec3_Transform(const TVec3& p, const TMatrix4& m);
TVec4 Vec4_Transform(const TVec4& v, const TMatrix4& m);
float Matrix3_Determinant(const TMatrix3& m);
TMatrix3 Matrix_Minor(const TMatrix4& m, int row, int column);
float Matrix_Determinant(const TMatrix4& m);
// MATH_OK, or E_INVALIDARG with the identity for a singular projective matrix.
int32_t Matrix_Inverse(const TMatrix4& m, TMatrix4& r);
// Left-handed view matrix, the camera looking along its +z. R is left alone on failure.
int32_t Matrix_LookAt(const TVec3& eye, const TVec3& target, const TVec3& up, TMatrix4& r);
// Depth 0 at near, 1 at far, w = view z. R is left alone on failure.
int32_t Matrix_Perspective(float fov, float k, float zNear, float zFar, TMatrix4& r);
TMatrix4 Matrix_Translation(float x, float y, float z);
TMatrix4 Matrix_TranslationV(const TVec3& v);
TMatrix4 Matrix_Scaling(float x, float y, float z);
TMatrix4 Matrix_RotationX(float a);
TMatrix4 Matrix_RotationY(float a);
TMatrix4 Matrix_RotationZ(float a);
// The transpose of the column-vector rotation: about X by a equals Matrix_RotationX by -a.
TMatrix4 Matrix_RotationAxis(const TVec3& axis, float a);

// Lines, planes, picking
bool Plane_IntersectLine(const TVec3& p, const TVec3& v, const TPlane& plane, TVec3& out);
bool Plane_IntersectSegment(const TVec3& p, const TVec3& v, const TPlane& plane, TVec3& out);
bool TrianglePlane_IntersectLine(const TVec3& a, const TVec3& b, const TVec3& c, const TVec3& p,
                                 const TVec3& q, TVec3& out);
bool TrianglePlane_IntersectRay(const TVec3& a, const TVec3& b, const TVec3& c, const TVec3& v,
                                const TVec3& p, TVec3& out);
float TrianglePlane_Distance(const TVec3& a, const TVec3& b, const TVec3& c, const TVec3& p);
bool Line2_Intersect(const TVec2& p1, const TVec2& p2, const TVec2& p3, const TVec2& p4, TVec2& out);
// Side code: 1 before A (or no direction), 2 beyond B, 0 between. The point is not clamped.
int32_t Line2_ClosestPoint(const TVec2& a, const TVec2& b, const TVec2& p, TVec2& out);
// Screen point in device coordinates (-1..1); m the inverse view-projection matrix.
void Ray_FromScreenPoint(const TVec2& screen, const TMatrix4& m, float depthA, float depthB, TVec3& nearPoint,
                         TVec3& farPoint);

// Dual quaternions
TDualQuat DualQuat_FromMatrix(const TMatrix4& m);
TMatrix4 DualQuat_ToMatrix(const TDualQuat& q);
TDualQuat DualQuat_Lerp(const TDualQuat& p, const TDualQuat& q, float t);
