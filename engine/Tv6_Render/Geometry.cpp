// Geometry processing of imported models.
#include "engine/Tv6_Render/Geometry.h"

#include <cmath>
#include <numeric>
#include <unordered_map>

#include "engine/Tv6_System/Crc32.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

// x 10000 truncated toward zero, kept inside int32 (non-numbers give 0).
int32_t Truncated(float x) {
  // 1.23456 becomes 12345.6 and then 12345. Everything between -0.0001 and 0.0001 becomes 0, so
  // tiny differences around zero vanish.
  const double v = double(x) * 10000.0;
  if (!(v == v)) return 0;
  // Converting a double outside the int32 range is undefined in C++, so both ends are clamped
  // before the cast.
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

// Twice the signed area of the triangle in texture space; only its sign is used. Corners (0,0),
// (1,0), (0,1) give 1, and swapping the last two gives -1, which marks a mirrored texture.
float Winding(const T3D_Vertex& a, const T3D_Vertex& b, const T3D_Vertex& c) {
  const float ua = a.UV[0], va = a.UV[1], ub = b.UV[0], vb = b.UV[1], uc = c.UV[0], vc = c.UV[1];
  return (ua - ub) * (va - vc) - (va - vb) * (ua - uc);
}

float Length(const TVec3& v) { return Vec3_Length(v); }

const TMatrix4 kAxisX = {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
// Swaps Y and Z and is its own inverse.
const TMatrix4 kAxisZ = {{1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1}};

// The ordinary product a . b.
TMatrix4 Product(const TMatrix4& a, const TMatrix4& b) { return Matrix_Multiply(b, a); }

}  // namespace

// Keys[i] belongs to Vertices[i], so both must grow together. Each key starts with its own corner
// and goes on in cyclic order, because swapping the other two corners would reverse the winding
// that goes into the key.
void T3D_GeometryBuild::AddTriangle(const T3D_Vertex& a, const T3D_Vertex& b, const T3D_Vertex& c) {
  const int32_t base = int32_t(Vertices.size());
  Vertices.push_back(a);
  Vertices.push_back(b);
  Vertices.push_back(c);
  Keys.push_back(Geometry_WeldKey(a, b, c));
  Keys.push_back(Geometry_WeldKey(b, c, a));
  Keys.push_back(Geometry_WeldKey(c, a, b));
  Indices.push_back(base);
  Indices.push_back(base + 1);
  Indices.push_back(base + 2);
}

// UP_Y leaves the vertex as it is. Tangent and Binormal are not converted, so this has to run
// before Geometry_Process computes them. Swapping two axes also mirrors the model.
void Geometry_ConvertVertex(T3D_Vertex& v, int32_t upAxis) {
  if (upAxis == UP_X) {
    std::swap(v.Position.x, v.Position.y);
    std::swap(v.Normal.x, v.Normal.y);
  } else if (upAxis == UP_Z) {
    std::swap(v.Position.y, v.Position.z);
    std::swap(v.Normal.y, v.Normal.z);
  }
}

// A change of basis: the axis matrix surrounds m on one side and its inverse on the other, so an
// identity stays an identity. Any axis other than UP_X and UP_Z returns m unchanged.
TMatrix4 Geometry_ConvertMatrix(const TMatrix4& m, int32_t upAxis) {
  if (upAxis != UP_X && upAxis != UP_Z) return m;
  const TMatrix4& c = upAxis == UP_X ? kAxisX : kAxisZ;
  TMatrix4 inverse;
  Matrix_Inverse(c, inverse);
  return Product(Product(inverse, m), c);
}

// A CRC over nine integers, fed low byte first so that the result does not depend on the machine's
// byte order. Geometry_Weld compares these keys alone, so whatever must keep two vertices apart
// has to be among the values. A winding of zero counts with the negative ones.
uint32_t Geometry_WeldKey(const T3D_Vertex& a, const T3D_Vertex& b, const T3D_Vertex& c) {
  const int32_t values[9] = {Truncated(a.Position.x), Truncated(a.Position.y), Truncated(a.Position.z),
                             Truncated(a.Normal.x),   Truncated(a.Normal.y),   Truncated(a.Normal.z),
                             Truncated(a.UV[0]),      Truncated(a.UV[1]),      Winding(a, b, c) > 0 ? 0 : 1};
  uint32_t crc = 0xFFFFFFFFu;
  for (int32_t v : values)
    for (int k = 0; k < 4; ++k) crc = Calc_CRC32(uint8_t(uint32_t(v) >> (8 * k)), crc);
  return crc;
}

// Writes only the frame of a. The edge from a to b is turned within the face until it follows the
// texture's first axis, the binormal is a quarter turn from it, and both are then tilted from the
// face normal to the vertex normal.
void Geometry_TangentFrame(T3D_Vertex& a, const T3D_Vertex& b, const T3D_Vertex& c) {
  const TVec3 e1 = Vec3_Sub(b.Position, a.Position), e2 = Vec3_Sub(c.Position, a.Position);
  // A zero frame marks a corner that could not be solved; mode 3 of Geometry_Process looks for
  // such corners and fills them.
  if (Length(e1) < 0.0001f || Length(e2) < 0.0001f) {
    a.Tangent = a.Binormal = TVec3{0, 0, 0};
    return;
  }
  const TVec3& n = a.Normal;
  const TVec3 cross = Vec3_Cross(e1, e2);
  // Edges along one line have no face normal: the corner gets no frame rather than non-numbers.
  if (Length(cross) < 1e-12f) {
    a.Tangent = a.Binormal = TVec3{0, 0, 0};
    return;
  }
  TVec3 f = Vec3_Normalize(cross);
  // Turned to the side of the vertex normal, so that the tilt further down is no more than a
  // quarter turn.
  if (Vec3_Dot(f, n) < 0) f = Vec3_Scale(f, -1);
  TVec3 t = Vec3_Normalize(e1);
  const float du = b.UV[0] - a.UV[0], dv = b.UV[1] - a.UV[1];
  // The angle of the texture edge, negated: du = 1, dv = 1 gives -pi/4. An edge with almost no du
  // gets a quarter turn whose sign comes from dv alone, and equal coordinates give pi/2.
  float g = std::fabs(du) < 0.000001f ? (b.UV[1] > a.UV[1] ? -kPi / 2 : kPi / 2) : -float(std::atan2(dv, du));
  const float w = Winding(a, b, c);
  if (w > 0) g = -g;
  t = Vec3_Normalize(Vec3_Transform(t, Matrix_RotationAxis(f, g)));
  TVec3 bn = Vec3_Normalize(Vec3_Transform(t, Matrix_RotationAxis(f, w > 0 ? -kPi / 2 : kPi / 2)));
  const float dot = Vec3_Dot(f, n);
  // Above this limit the two normals practically agree, and their cross product would be too short
  // to serve as a rotation axis.
  if (dot < 0.999999f) {
    const float angle = float(std::acos(std::fmax(-1.0f, std::fmin(1.0f, dot))));
    const TVec3 k = Vec3_Normalize(Vec3_Cross(f, n));
    TVec3 t2 = Vec3_Normalize(Vec3_Transform(t, Matrix_RotationAxis(k, -angle)));
    TVec3 b2 = Vec3_Normalize(Vec3_Transform(bn, Matrix_RotationAxis(k, -angle)));
    const float side = Vec3_Dot(Vec3_Cross(t2, b2), n);
    // After the right tilt the cross product of the pair lies along n, so side is close to 1 or
    // -1. A value in between means the rotation went the wrong way, and the opposite angle is
    // used.
    if (side > -0.999999f && side < 0.999999f) {
      t2 = Vec3_Normalize(Vec3_Transform(t, Matrix_RotationAxis(k, angle)));
      b2 = Vec3_Normalize(Vec3_Transform(bn, Matrix_RotationAxis(k, angle)));
    }
    t = t2, bn = b2;
  }
  a.Tangent = t;
  a.Binormal = bn;
}

// Has to run before Geometry_Weld, which clears the keys that the repair and smoothing passes
// group by.
void Geometry_Process(T3D_GeometryBuild& build, int32_t vertexFormat, uint8_t tangentMode) {
  const bool eligible = vertexFormat == MESH_NORMALMAPPED || vertexFormat == MESH_SKINNED ||
                        vertexFormat == MESH_TREECOMA || vertexFormat == MESH_GRASS;
  if (!eligible || tangentMode == 0 || build.Vertices.empty()) return;
  int32_t mode = tangentMode;
  // Mode 2 picks by format: foliage normals for trees (4) and grass (5), and plain tangent frames
  // (1) for the rest.
  if (mode == 2) mode = vertexFormat == MESH_TREECOMA ? 4 : vertexFormat == MESH_GRASS ? 5 : 1;
  T3D_VertexArray& v = build.Vertices;

  TVec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (const T3D_Vertex& x : v) {
    lo = {std::fmin(lo.x, x.Position.x), std::fmin(lo.y, x.Position.y), std::fmin(lo.z, x.Position.z)};
    hi = {std::fmax(hi.x, x.Position.x), std::fmax(hi.y, x.Position.y), std::fmax(hi.z, x.Position.z)};
  }
  TVec3 centre = Vec3_Scale(Vec3_Add(lo, hi), 0.5f);
  // Grass normals fan out from height 0 instead of from the middle of the model.
  if (mode == 5) centre.y = 0;
  float radius = 0;
  for (const T3D_Vertex& x : v)
    radius = std::fmax(radius, std::sqrt((x.Position.x - centre.x) * (x.Position.x - centre.x) +
                                         (x.Position.z - centre.z) * (x.Position.z - centre.z)));

  if (mode == 4 || mode == 5) {
    // Heights are scaled so that the top lies as far from the centre as the widest point, which
    // makes the normals those of a ball. With radius 2 and top 4, an offset of (2, 2, 0) becomes
    // (2, 1, 0) before it is normalized.
    const float top = hi.y - centre.y;
    for (T3D_Vertex& x : v) {
      const TVec3 d = Vec3_Sub(x.Position, centre);
      if (Length(d) == 0) {
        x.Normal = {0, 1, 0};
      } else {
        // A flat model (no height above the centre) keeps its vertical offsets unscaled.
        const float dy = top != 0 ? radius * d.y / top : d.y;
        x.Normal = Vec3_Normalize({d.x, dy, d.z});
      }
      // The tangent is the horizontal direction at right angles to the normal. A nearly vertical
      // normal has almost no horizontal part to build it from, so fixed axes are used there.
      if (std::fabs(x.Normal.y) < 0.9999f) {
        x.Tangent = Vec3_Normalize({-x.Normal.z, 0, x.Normal.x});
        x.Binormal = Vec3_Normalize(Vec3_Cross(x.Normal, x.Tangent));
        if (x.Binormal.y > 0) x.Binormal = Vec3_Scale(x.Binormal, -1);
      } else {
        x.Tangent = {0, 0, x.Normal.y > 0 ? 1.0f : -1.0f};
        x.Binormal = {1, 0, 0};
      }
    }
  } else {
    for (size_t t = 0; t + 2 < build.Indices.size(); t += 3) {
      const int32_t i0 = build.Indices[t], i1 = build.Indices[t + 1], i2 = build.Indices[t + 2];
      // Frames are computed from the corners as they were, not from already-updated ones.
      const T3D_Vertex a = v[size_t(i0)], b = v[size_t(i1)], c = v[size_t(i2)];
      Geometry_TangentFrame(v[size_t(i0)], b, c);
      Geometry_TangentFrame(v[size_t(i1)], c, a);
      Geometry_TangentFrame(v[size_t(i2)], a, b);
    }
  }

  if (vertexFormat == MESH_TREECOMA) {
    const float height = hi.y - lo.y;
    // A model of one x and z, or of one height, would divide by zero.
    const float r = radius != 0 ? radius : 1.0f, h = height != 0 ? height : 1.0f;
    auto byte = [](float f) { return uint8_t(std::lrint(std::fmax(0.0f, std::fmin(255.0f, f)))); };
    for (T3D_Vertex& x : v) {
      // These keep the true measures, zero included, while r and h replace a zero only for the
      // divisions below.
      x.UV[2] = radius;
      x.UV[3] = height;
      // The centre gives 127, one radius to the negative side 0 and one to the positive side 254.
      // Height runs from 0 at the lowest vertex to 255 at the highest.
      x.Extra[0] = byte(((x.Position.x - centre.x) / r + 1) * 127);
      x.Extra[1] = byte(((x.Position.z - centre.z) / r + 1) * 127);
      x.Extra[2] = byte((x.Position.y - lo.y) * 255 / h);
      x.Extra[3] = 51;
    }
  } else if (vertexFormat == MESH_GRASS) {
    for (T3D_Vertex& x : v) x.Extra[1] = 51;
  }

  // Vertices of one key, in array order.
  std::unordered_map<uint32_t, std::vector<size_t>> groups;
  // Each key once, in the order of its first vertex, so that the passes below do not depend on the
  // hash map's iteration order.
  std::vector<uint32_t> order;
  for (size_t i = 0; i < v.size() && i < build.Keys.size(); ++i) {
    auto& g = groups[build.Keys[i]];
    if (g.empty()) order.push_back(build.Keys[i]);
    g.push_back(i);
  }
  if (mode == 3) {
    for (uint32_t key : order) {
      const auto& g = groups[key];
      const T3D_Vertex* donor = nullptr;
      // Computed frames have length 1 and failed ones 0, so 0.5 separates them. There is no break,
      // so the last good vertex of the group is the donor; a group without one keeps its zeros.
      for (size_t i : g)
        if (Length(v[i].Tangent) > 0.5f && Length(v[i].Binormal) > 0.5f) donor = &v[i];
      if (!donor) continue;
      const TVec3 t = donor->Tangent, b = donor->Binormal;
      for (size_t i : g)
        if (Length(v[i].Tangent) < 0.5f && Length(v[i].Binormal) < 0.5f) v[i].Tangent = t, v[i].Binormal = b;
    }
  }
  // Smoothing: every vertex of a shared key ends with the normalized sums of all of them.
  for (uint32_t key : order) {
    const auto& g = groups[key];
    if (g.size() < 2) continue;
    // Zero frames add nothing to the sums. Tangent and binormal are normalized separately and not
    // made perpendicular again.
    TVec3 t{0, 0, 0}, b{0, 0, 0};
    for (size_t i : g) t = Vec3_Add(t, v[i].Tangent), b = Vec3_Add(b, v[i].Binormal);
    t = Vec3_Normalize(t), b = Vec3_Normalize(b);
    for (size_t i : g) v[i].Tangent = t, v[i].Binormal = b;
  }
}

// Keys A B A C: slot 2 repeats A, so C moves from 3 to 2 and the size drops to 3. Index 2 then
// becomes 0 and index 3 becomes 2.
void Geometry_Weld(T3D_GeometryBuild& build) {
  T3D_VertexArray& v = build.Vertices;
  const size_t n = std::min(v.size(), build.Keys.size());
  if (n == 0) return;
  // Each vertex r (from the last down) that has an earlier twin goes to the twin's place and
  // the current last vertex fills its slot. Positions below r are untouched when r is handled,
  // so its twin is the key's first occurrence; groups follow the moves by a union-find.
  std::unordered_map<uint32_t, size_t> first;
  first.reserve(n);
  // emplace does not replace an existing entry, so each key keeps its lowest position.
  for (size_t i = 0; i < n; ++i) first.emplace(build.Keys[i], i);
  std::vector<size_t> parent(n), groupAt(n);
  std::iota(parent.begin(), parent.end(), 0);
  std::iota(groupAt.begin(), groupAt.end(), 0);
  size_t size = n;
  for (size_t r = n; r-- > 0;) {
    const size_t h = first[build.Keys[r]];
    if (h >= r) continue;
    parent[r] = h;
    const size_t last = size - 1;
    if (r != last) {
      v[r] = v[last];
      groupAt[r] = groupAt[last];
    }
    --size;
  }
  std::vector<size_t> positionOf(n, 0);
  // groupAt tells which original vertex now sits at a position; this turns it round, so that an
  // old index leads to its new place.
  for (size_t p = 0; p < size; ++p) positionOf[groupAt[p]] = p;
  auto root = [&](size_t g) {
    while (parent[g] != g) g = parent[g];
    return g;
  };
  for (int32_t& i : build.Indices)
    if (i >= 0 && size_t(i) < n) i = int32_t(positionOf[root(size_t(i))]);
  v.resize(size);
  // After the moves the keys no longer match the vertices. With none left, a second call returns
  // at once.
  build.Keys.clear();
}
