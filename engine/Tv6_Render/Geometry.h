#pragma once
// Geometry processing between the model readers and the mesh import: up-axis conversion, weld
// keys, tangent frames or foliage normals, the per-vertex extras of the tree and grass formats,
// repair and smoothing of frames across vertices that will weld, and welding itself.
#include <cstdint>
#include <vector>

#include "engine/Tv6_Render/Meshes.h"

enum : int32_t { UP_X = 0, UP_Y = 1, UP_Z = 2 };

// Corner vertices as the readers make them: three per triangle, each with its weld key.
struct T3D_GeometryBuild {
  T3D_VertexArray Vertices;
  TIntArray Indices;
  std::vector<uint32_t> Keys;

  // Appends a triangle's three corners with their keys.
  void AddTriangle(const T3D_Vertex& a, const T3D_Vertex& b, const T3D_Vertex& c);
};

void Geometry_ConvertVertex(T3D_Vertex& v, int32_t upAxis);
TMatrix4 Geometry_ConvertMatrix(const TMatrix4& m, int32_t upAxis);
// Key of corner a of the triangle (a, b, c): position, normal and first texture coordinates
// truncated to 1/10000, and the texture winding.
uint32_t Geometry_WeldKey(const T3D_Vertex& a, const T3D_Vertex& b, const T3D_Vertex& c);
// Tangent and binormal of corner a of the triangle (a, b, c).
void Geometry_TangentFrame(T3D_Vertex& a, const T3D_Vertex& b, const T3D_Vertex& c);
// Frames or foliage normals by the tangent mode, the extras of formats 8 and 9, repair (mode 3)
// and smoothing. Runs only for formats 3, 5, 8 and 9 with a mode other than 0.
void Geometry_Process(T3D_GeometryBuild& build, int32_t vertexFormat, uint8_t tangentMode);
// Collapses vertices with equal keys to their first occurrence and renumbers the indices.
void Geometry_Weld(T3D_GeometryBuild& build);
