// Geometry processing of imported models and the packing of the ten vertex formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/Tv6_Render/Geometry.h"
#include "engine/Tv6_Render/Meshes.h"

namespace {

// The normal is the same for every corner made here, so welding turns on position, texture
// coordinates and winding.
T3D_Vertex Corner(float x, float y, float z, float u, float v) {
  T3D_Vertex c;
  c.Position = {x, y, z};
  c.Normal = {0, 0, 1};
  c.UV[0] = u, c.UV[1] = v;
  return c;
}

TEST(Geometry, WeldKeysTellCornersApartByTheirTruncatedValuesAndWinding) {
  struct TCase {
    const char* what;
    float x2;
    bool mirrored;  // second triangle's texture wound the other way
    size_t vertices;
  };
  // Keys count in steps of 0.0001 and truncate: 1.00001 and 1.00006 both give 10000, where
  // rounding would part them, and 1.0001 gives 10001. Six corners come in; two shared ones leave
  // 4, one leaves 5. The mirrored triangle lies on the same three points, so without the winding
  // in the key 3 vertices would be left instead of 6.
  const TCase cases[] = {
      {"same after truncation", 1.00006f, false, 4},
      {"one step apart", 1.0001f, false, 5},
      {"opposite winding", 1.00001f, true, 6},
  };
  for (const TCase& c : cases) {
    T3D_GeometryBuild build;
    build.AddTriangle(Corner(1.00001f, 0, 0, 0, 0), Corner(2, 0, 0, 1, 0), Corner(2, 1, 0, 1, 1));
    if (c.mirrored)
      build.AddTriangle(Corner(c.x2, 0, 0, 0, 0), Corner(2, 1, 0, 1, 1), Corner(2, 0, 0, 1, 0));
    else
      build.AddTriangle(Corner(c.x2, 0, 0, 0, 0), Corner(2, 1, 0, 1, 1), Corner(0, 1, 0, 0, 1));
    Geometry_Weld(build);
    EXPECT_EQ(build.Vertices.size(), c.vertices) << c.what;
  }
}

TEST(Geometry, WeldingKeepsEveryIndexOnItsCorner) {
  // A 3 x 3 grid of quads: 54 corners, 16 distinct points.
  T3D_GeometryBuild build;
  std::vector<TVec3> corners;
  for (int z = 0; z < 3; ++z)
    for (int x = 0; x < 3; ++x) {
      const T3D_Vertex a = Corner(float(x), float(z), 0, float(x) / 3, float(z) / 3);
      const T3D_Vertex b = Corner(float(x + 1), float(z), 0, float(x + 1) / 3, float(z) / 3);
      const T3D_Vertex c = Corner(float(x + 1), float(z + 1), 0, float(x + 1) / 3, float(z + 1) / 3);
      const T3D_Vertex d = Corner(float(x), float(z + 1), 0, float(x) / 3, float(z + 1) / 3);
      build.AddTriangle(a, b, c);
      build.AddTriangle(a, c, d);
      // Positions are noted in the order AddTriangle gets the corners, so corners[i] is what index
      // i must still lead to after welding.
      for (const T3D_Vertex* v : {&a, &b, &c, &a, &c, &d}) corners.push_back(v->Position);
    }
  Geometry_Weld(build);
  EXPECT_EQ(build.Vertices.size(), 16u);
  ASSERT_EQ(build.Indices.size(), corners.size());
  for (size_t i = 0; i < corners.size(); ++i) {
    // An ASSERT, so that a bad index ends the test before it is used to read the vertices.
    ASSERT_LT(size_t(build.Indices[i]), build.Vertices.size());
    EXPECT_TRUE(Vec3_Equal(build.Vertices[size_t(build.Indices[i])].Position, corners[i])) << i;
  }
}

TEST(Geometry, UpAxisConversionOfVerticesAndMatrices) {
  T3D_Vertex v = Corner(1, 2, 3, 0, 0);
  Geometry_ConvertVertex(v, UP_Z);
  // Z up swaps y and z; X up, below, swaps x and y.
  EXPECT_TRUE(Vec3_Equal(v.Position, {1, 3, 2}));
  v = Corner(1, 2, 3, 0, 0);
  Geometry_ConvertVertex(v, UP_X);
  EXPECT_TRUE(Vec3_Equal(v.Position, {2, 1, 3}));
  // A Z-up translation moves converted points the way the converted vertices moved.
  const TMatrix4 m = Geometry_ConvertMatrix(Matrix_Translation(1, 2, 3), UP_Z);
  // The origin lands on the translation itself, and (1, 2, 3) converted like a vertex is (1, 3,
  // 2).
  EXPECT_TRUE(Vec3_Equal(Vec3_Transform({0, 0, 0}, m), {1, 3, 2}));
  const TMatrix4 same = Geometry_ConvertMatrix(Matrix_Translation(1, 2, 3), UP_Y);
  EXPECT_TRUE(Vec3_Equal(Vec3_Transform({0, 0, 0}, same), {1, 2, 3}));
}

TEST(Geometry, TangentFramesFollowTheTextureAndRepairDegenerateCorners) {
  T3D_Vertex a = Corner(0, 0, 0, 0, 0);
  Geometry_TangentFrame(a, Corner(1, 0, 0, 1, 0), Corner(0, 1, 0, 0, 1));
  EXPECT_NEAR(a.Tangent.x, 1, 1e-5);
  // The sign of the binormal is left open; its axis is what is checked.
  EXPECT_NEAR(std::fabs(a.Binormal.y), 1, 1e-5);
  EXPECT_NEAR(Vec3_Dot(a.Tangent, a.Binormal), 0, 1e-5);

  // The first triangle has a zero-length edge; its first corner has a welded twin in the second.
  T3D_GeometryBuild build;
  build.AddTriangle(Corner(0, 0, 0, 0, 0), Corner(0, 0, 0, 1, 0), Corner(0, 1, 0, 0, 1));
  build.AddTriangle(Corner(0, 0, 0, 0, 0), Corner(1, 0, 0, 1, 0), Corner(0, 1, 0, 0, 1));
  for (uint8_t mode : {1, 3}) {
    // Geometry_Process writes into the build it gets, so both modes start from a fresh copy.
    T3D_GeometryBuild b = build;
    Geometry_Process(b, MESH_NORMALMAPPED, mode);
    const float length = Vec3_Length(b.Vertices[0].Tangent);
    if (mode == 1) {
      // Unrepaired, the twins' sum is the good frame alone, normalized and shared.
      EXPECT_NEAR(length, 1, 1e-5);
    } else {
      EXPECT_NEAR(b.Vertices[0].Tangent.x, b.Vertices[3].Tangent.x, 1e-6);
      EXPECT_NEAR(length, 1, 1e-5);
    }
    // Vertex 1 lies on the same point as 0 and 3 but has texture coordinates (1, 0), so position
    // alone does not make a twin.
    EXPECT_TRUE(Vec3_Equal(b.Vertices[1].Tangent, {0, 0, 0}));  // no twin: stays zero
  }
  T3D_GeometryBuild untouched = build;
  Geometry_Process(untouched, MESH_TEXTURED, 1);  // other formats get no frames
  // Vertex 3 belongs to the sound triangle, so a zero tangent here means that no frame was
  // computed, not that one failed.
  EXPECT_TRUE(Vec3_Equal(untouched.Vertices[3].Tangent, {0, 0, 0}));
}

TEST(Geometry, FoliageNormalsAndTreeExtras) {
  T3D_GeometryBuild build;
  build.AddTriangle(Corner(-1, 0, 0, 0, 0), Corner(1, 0, 0, 1, 0), Corner(0, 4, 0.5f, 0, 1));
  build.AddTriangle(Corner(0, 4, 0, 0, 0), Corner(0, 0, 1, 1, 0), Corner(0, 0, -1, 0, 1));
  T3D_GeometryBuild grass = build;
  Geometry_Process(grass, MESH_GRASS, 2);  // foliage about the centre lowered to y 0
  const TVec3 top = grass.Vertices[3].Normal;
  // Vertex 3 is at (0, 4, 0), above the lowered centre, so its normal turns from the corner's (0,
  // 0, 1) to nearly straight up.
  EXPECT_GT(top.y, 0.9f);
  EXPECT_EQ(grass.Vertices[0].Extra[1], 51);
  EXPECT_LT(grass.Vertices[0].Binormal.y, 1e-6f);

  T3D_GeometryBuild tree = build;
  Geometry_Process(tree, MESH_TREECOMA, 2);
  const T3D_Vertex& t = tree.Vertices[2];
  EXPECT_FLOAT_EQ(t.UV[2], 1.0f);  // radius
  EXPECT_FLOAT_EQ(t.UV[3], 4.0f);  // height
  EXPECT_EQ(t.Extra[2], 255);
  EXPECT_EQ(t.Extra[3], 51);
  // x / R * 127 + 127 gives 0 at -R and 254 at +R; the middle is 127, which the collapsed model
  // below gets.
  EXPECT_EQ(tree.Vertices[0].Extra[0], 0);    // x at -R
  EXPECT_EQ(tree.Vertices[1].Extra[0], 254);  // x at +R

  // Everything on one point: no division by zero.
  T3D_GeometryBuild point;
  point.AddTriangle(Corner(0, 0, 0, 0, 0), Corner(0, 0, 0, 0, 0), Corner(0, 0, 0, 0, 0));
  Geometry_Process(point, MESH_TREECOMA, 4);
  // The direction from the centre has no length here, so the normal falls back to straight up.
  EXPECT_TRUE(Vec3_Equal(point.Vertices[0].Normal, {0, 1, 0}));
  EXPECT_EQ(point.Vertices[0].Extra[0], 127);
}

TEST(MeshPacking, EveryFormatPacksItsFieldsWhereTheLayoutSays) {
  T3D_Vertex v;
  v.Position = {1, 2, 3};
  v.Normal = {0, 0, 2};  // packed as a unit vector
  v.Tangent = {1, 0, 0};
  v.Binormal = {0, -1, 0};
  v.Color = 0x80112233;
  v.UV[0] = 0.5f, v.UV[1] = -0.25f, v.UV[2] = 30.0f, v.UV[3] = 0.001f;
  v.Bones[0] = 7, v.Bones[1] = 3;
  v.Weights[0] = 0.75f, v.Weights[1] = 0.25f, v.Weights[2] = 2.0f;
  v.Extra[0] = 10, v.Extra[1] = 20, v.Extra[2] = 30, v.Extra[3] = 40;
  auto packed = [&](int32_t format) {
    // The 0xEE fill marks bytes the packer leaves alone, so a 0 expected further down means that a
    // zero was really written.
    std::vector<uint8_t> out(size_t(Render_VertexStride[format]), 0xEE);
    Mesh_PackVertex(format, v, out.data());
    return out;
  };
  // Copying the bytes out works at any offset, without alignment or aliasing trouble.
  auto i16 = [](const std::vector<uint8_t>& b, size_t at) {
    int16_t x;
    std::memcpy(&x, b.data() + at, 2);
    return x;
  };
  auto u32 = [](const std::vector<uint8_t>& b, size_t at) {
    uint32_t x;
    std::memcpy(&x, b.data() + at, 4);
    return x;
  };
  float position[3];
  for (int32_t f = 1; f <= 10; ++f) {
    const std::vector<uint8_t> b = packed(f);
    std::memcpy(position, b.data(), 12);
    EXPECT_EQ(position[0], 1) << f;
    EXPECT_EQ(position[2], 3) << f;
  }
  EXPECT_EQ(u32(packed(MESH_GRID), 12), 0x80112233u);
  const auto textured = packed(MESH_TEXTURED);
  EXPECT_EQ(textured[14], 254);  // z of the normal: 127 + 127
  // Texture coordinates are scaled by 4096 here: 0.5 gives 2048 and -0.25 gives -1024.
  // MESH_LANDSKAPE below uses 32768, so the same 0.5 is 16384 there.
  EXPECT_EQ(i16(textured, 16), 2048);
  EXPECT_EQ(i16(textured, 18), -1024);
  const auto skinned = packed(MESH_SKINNED);
  EXPECT_EQ(skinned[16], 254);  // tangent x
  EXPECT_EQ(skinned[21], 0);    // binormal y: -127 + 127
  EXPECT_EQ(skinned[28], 7);
  EXPECT_EQ(skinned[29], 3);
  EXPECT_EQ(skinned[32], 191);  // 0.75 x 255 rounded
  // 0.25 x 255 = 63.75 rounds up to 64, so the two weight bytes still add up to 255.
  EXPECT_EQ(skinned[33], 64);
  EXPECT_EQ(u32(skinned, 36), 0x80112233u);
  const auto land = packed(MESH_LANDSKAPE);
  EXPECT_EQ(land[15], 0x80);  // colour alpha beside the normal
  EXPECT_EQ(i16(land, 16), 16384);
  EXPECT_EQ(land[32], 10);
  EXPECT_EQ(land[36], 4);    // 0.75 x 255 / 50
  // The third weight is not divided by 50 like the first; that would give about 10.
  EXPECT_EQ(land[38], 255);  // 2 x 255, clamped
  const auto sprite = packed(MESH_SPRITE);
  float rhw, u;
  std::memcpy(&rhw, sprite.data() + 12, 4);
  std::memcpy(&u, sprite.data() + 16, 4);
  // T3D_Vertex is given no such value above; the packer supplies the 1 itself.
  EXPECT_EQ(rhw, 1.0f);
  EXPECT_EQ(u, 0.5f);
  const auto water = packed(MESH_WATER);
  // The last byte is the alpha of the colour, not Extra[3], which is 40.
  EXPECT_EQ(std::vector<uint8_t>(water.begin() + 20, water.end()), (std::vector<uint8_t>{10, 20, 30, 0x80}));
  const auto tree = packed(MESH_TREECOMA);
  // The limit is reached at 20, since 20 x 3276.7 = 65534. The cast to unsigned is needed because
  // the same two bytes read as int16_t are -2.
  EXPECT_EQ(uint16_t(i16(tree, 24)), 65534);  // 30 x 3276.7 is past the limit
  EXPECT_EQ(i16(tree, 26), 3);
  EXPECT_EQ(tree[15], 0);
  const auto grass = packed(MESH_GRASS);
  EXPECT_EQ(grass[19], 20);  // extra byte 2 beside the binormal
  EXPECT_EQ(u32(grass, 24), 0x80112233u);
  const auto particle = packed(MESH_PARTICLE);
  EXPECT_EQ(u32(particle, 24), 0x80112233u);
  EXPECT_EQ(u32(particle, 16), 0u);
}

TEST(MeshPacking, PowersOfTwoForTargets) {
  for (int32_t v : {2, 4, 1024, 16384}) EXPECT_TRUE(Render_IsPowerOfTwo(v)) << v;
  // 1 and 32768 are powers of two as well but lie outside the accepted sizes.
  for (int32_t v : {0, 1, 3, 300, 32768, -2}) EXPECT_FALSE(Render_IsPowerOfTwo(v)) << v;
}

}  // namespace
