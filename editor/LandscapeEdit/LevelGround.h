#pragma once
// Levelling the ground under a building: a disc at the height of its centre, blended into the
// ground around it over a two-cell rim, with the normals, trees, passability and meshes of the
// touched chunks repaired.
#include <cstdint>

#include "editor/LandscapeEdit/ToolContext.h"

// Adds the triangle's normal to those of its corners marked in VertexMask and sets the cliff
// shading of all three: 1 on a non-cliff corner of a triangle touching a cliff, else 0. A triangle
// with a corner off the map does nothing.
void Tool_AddTriangleNormal(TMapState& map, int32_t x1, int32_t z1, int32_t x2, int32_t z2, int32_t x3,
                            int32_t z3);
// Normals of every quad of the square (x0 - r - 1 .. x0 + r, same for z) that has a corner marked
// in VertexMask, so that each marked vertex sums all its triangles.
void Tool_AddMarkedQuadNormals(TMapState& map, int32_t x0, int32_t z0, int32_t r);
// Levels under building index; the caller redraws.
void Tool_LevelUnderBuilding(TToolContext& tool, int32_t index);
