#pragma once
// Low-poly model building: boxes, prisms, cones and quads placed by a matrix into an import vertex
// array, then handed to the engine's mesh table and written with its mesh writer.
#include <string>
#include <utility>
#include <vector>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_System/Types.h"

class T3D_Render;

// A rectangle of texture coordinates (u0, v0) .. (u1, v1).
struct TUvRect {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

class TMeshBuilder {
 public:
  T3D_VertexArray Vertices;
  TIntArray Indices;
  // Applied to every shape added; bone and colour go into every vertex.
  TMatrix4 Place = Matrix_Identity();
  uint8_t Bone = 0;
  uint32_t Colour = 0xFFFFFFFF;

  // An axis-aligned box from min to max (before Place).
  void Box(const TVec3& min, const TVec3& max, const TUvRect& uv);
  // A prism of n sides around the vertical axis from y0 to y1, radius r0 at the bottom and r1 at
  // the top (r1 = 0 gives a cone), centred at (x, z); caps when asked.
  void Prism(float x, float z, float y0, float y1, float r0, float r1, int32_t sides, const TUvRect& uv,
             bool caps = true);
  // A four-cornered face, both sides when asked.
  void Quad(const TVec3& a, const TVec3& b, const TVec3& c, const TVec3& d, const TUvRect& uv,
            bool twoSided = false);
  void Triangle(const TVec3& a, const TVec3& b, const TVec3& c, const TUvRect& uv);
  bool Empty() const { return Indices.empty(); }

 private:
  void Face(const TVec3* p, int32_t count, const TUvRect& uv);
};

// The models of one file: record names with their builders, in file order.
struct TModelPart {
  std::string Name;
  int32_t Format = 3;
  TMeshBuilder Mesh;
  std::vector<std::pair<int32_t, std::string>> Textures;  // stage, texture file (engine path)
  T3D_Skin Skin;                                          // format 5 only
};

// The one renderer whose mesh table and writer the models go through. The renderer and the
// engine state behind it are not for several threads: the model jobs run one after another.
T3D_Render& World_Renderer();

// Writes the parts as one ".D3D" file through the renderer's mesh table and mesh writer.
bool Model_Write(T3D_Render& render, const std::string& enginePath, std::vector<TModelPart>& parts);

// Bone helpers for skinned parts: a local matrix of a rotation (x, then y, then z, radians)
// followed by a translation.
TMatrix4 Bone_Local(const TVec3& offset, float rx, float ry, float rz);
