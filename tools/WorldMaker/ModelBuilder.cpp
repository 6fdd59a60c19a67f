/*
 * Turns simple shapes into vertex and index lists and saves finished parts as one model file. Box,
 * Prism, Quad and Triangle all end in Face, which applies Place and appends to the builder's
 * arrays, so Place, Bone and Colour must be set before a shape is added. Model_Write then loads
 * each filled part into a temporary mesh slot of the renderer, saves the slots together and frees
 * them.
 */
#include "tools/WorldMaker/ModelBuilder.h"

#include <cmath>
#include <cstdio>

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "platform/System/FileSystem.h"

namespace {

TVec3 Transform(const TMatrix4& m, const TVec3& p) { return Vec3_Transform(p, m); }

}  // namespace

// Takes three or four corners, as w holds no more. Vertices are not shared between faces, so each
// face keeps its own flat normal and texture corners.
void TMeshBuilder::Face(const TVec3* p, int32_t count, const TUvRect& uv) {
  TVec3 w[4];
  for (int32_t i = 0; i < count; ++i) w[i] = Transform(Place, p[i]);
  // Taken from the placed corners, so the normal already includes any rotation in Place.
  TVec3 n = Vec3_Normalize(Vec3_Cross(Vec3_Sub(w[1], w[0]), Vec3_Sub(w[2], w[0])));
  // Corners in one line span no area and give no direction, so the normal falls back to straight
  // up.
  if (Vec3_Length(n) < 0.5f) n = Vec3_Make(0, 1, 0);
  TVec3 t = Vec3_Sub(w[1], w[0]);
  t = Vec3_Length(t) > 1e-6f ? Vec3_Normalize(t) : Vec3_Make(1, 0, 0);
  const TVec3 b = Vec3_Cross(n, t);
  // The first edge gets v1 and the opposite one v0; a triangle's third corner sits midway between
  // u0 and u1 at v0.
  const float us[4] = {uv.u0, uv.u1, uv.u1, uv.u0}, vs[4] = {uv.v1, uv.v1, uv.v0, uv.v0};
  const int32_t first = int32_t(Vertices.size());
  for (int32_t i = 0; i < count; ++i) {
    T3D_Vertex v;
    v.Position = w[i], v.Normal = n, v.Tangent = t, v.Binormal = b, v.Color = Colour;
    v.UV[0] = count == 3 ? (i == 2 ? (uv.u0 + uv.u1) / 2 : us[i]) : us[i];
    v.UV[1] = count == 3 ? (i == 2 ? uv.v0 : vs[i]) : vs[i];
    v.Bones[0] = Bone, v.Weights[0] = 1;
    Vertices.push_back(v);
  }
  // A fan from the first corner, wound against the corner order: a quad gives 0,2,1 and 0,3,2.
  for (int32_t i = 1; i + 1 < count; ++i) {
    Indices.push_back(first);
    Indices.push_back(first + i + 1);
    Indices.push_back(first + i);
  }
}

void TMeshBuilder::Quad(const TVec3& a, const TVec3& b, const TVec3& c, const TVec3& d, const TUvRect& uv,
                        bool twoSided) {
  const TVec3 p[4] = {a, b, c, d};
  Face(p, 4, uv);
  if (twoSided) {
    // Swapping the corners in pairs reverses the winding, so the second face's normal points the
    // other way.
    const TVec3 q[4] = {b, a, d, c};
    Face(q, 4, uv);
  }
}

void TMeshBuilder::Triangle(const TVec3& a, const TVec3& b, const TVec3& c, const TUvRect& uv) {
  const TVec3 p[3] = {a, b, c};
  Face(p, 3, uv);
}

void TMeshBuilder::Box(const TVec3& lo, const TVec3& hi, const TUvRect& uv) {
  const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
  // Faces wound so that the cross product of the first two edges points outwards.
  Quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, uv);  // front (+z)
  Quad({x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, uv);  // back
  Quad({x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, uv);  // right
  Quad({x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, uv);  // left
  Quad({x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}, uv);  // top
  Quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, uv);  // bottom
}

void TMeshBuilder::Prism(float x, float z, float y0, float y1, float r0, float r1, int32_t sides,
                         const TUvRect& uv, bool caps) {
  const float step = 6.2831853f / float(sides);
  for (int32_t i = 0; i < sides; ++i) {
    const float a0 = float(i) * step, a1 = float(i + 1) * step;
    const TVec3 b0{x + std::cos(a0) * r0, y0, z + std::sin(a0) * r0},
        b1{x + std::cos(a1) * r0, y0, z + std::sin(a1) * r0};
    const TVec3 t0{x + std::cos(a0) * r1, y1, z + std::sin(a0) * r1},
        t1{x + std::cos(a1) * r1, y1, z + std::sin(a1) * r1};
    // Each side takes an equal slice of the width: with u from 0 to 0.5 and 8 sides, side 2 spans
    // 0.125 to 0.1875.
    const TUvRect strip{uv.u0 + (uv.u1 - uv.u0) * float(i) / float(sides), uv.v0,
                        uv.u0 + (uv.u1 - uv.u0) * float(i + 1) / float(sides), uv.v1};
    // At r1 = 0 both top corners coincide, so a triangle avoids a quad with an empty half.
    if (r1 > 0)
      Quad(b1, b0, t0, t1, strip);
    else
      Triangle(b1, b0, t0, strip);
    if (caps) {
      if (r1 > 0) Triangle({x, y1, z}, t1, t0, uv);
      Triangle({x, y0, z}, b0, b1, uv);
    }
  }
}

T3D_Render& World_Renderer() {
  static T3D_Render render;
  return render;
}

bool Model_Write(T3D_Render& render, const std::string& enginePath, std::vector<TModelPart>& parts) {
  TIntArray slots;
  bool ok = true;
  for (TModelPart& part : parts) {
    if (part.Mesh.Empty()) continue;
    const int32_t slot = render.Mesh_Create(part.Format, part.Name, 1);
    T3D_Mesh* mesh = render.Mesh_Get(slot);
    for (const auto& [stage, file] : part.Textures) mesh->SetTexture(file, stage, 0);
    if (part.Format == MESH_SKINNED) mesh->Skin = part.Skin;
    // After a failure later parts skip the import, but their slots are still recorded so that the
    // loop below frees them.
    ok = ok && mesh->ImportGeometry(part.Mesh.Vertices, part.Mesh.Indices);
    slots.push_back(slot);
  }
  Platform_CreateDirs(ExtractDir(enginePath));
  // If every part was empty there is nothing to save, and the result is false.
  ok = ok && !slots.empty() && Mesh_Save(render, enginePath, slots);
  for (int32_t slot : slots) render.Mesh_Free(slot);
  if (!ok) std::fprintf(stderr, "WorldMaker: %s: %s\n", enginePath.c_str(), Engine_ErrorText().c_str());
  return ok;
}

TMatrix4 Bone_Local(const TVec3& offset, float rx, float ry, float rz) {
  const TMatrix4 r =
      Matrix_Multiply(Matrix_Multiply(Matrix_RotationX(rx), Matrix_RotationY(ry)), Matrix_RotationZ(rz));
  // Rotation comes first, so the offset itself is not turned.
  return Matrix_Multiply(r, Matrix_TranslationV(offset));
}
