#pragma once
// Inside the terrain pass: the steps of one vertex, shared by the whole-map pass and the editor's
// single-vertex calls.
#include <algorithm>
#include <cstdint>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "landscape/Terrain.h"

// How one vertex sees the grid. The whole-map pass visits z outer, x inner, and a vertex sees the
// grid as that order leaves it: the vertices after it are still zero (no layers, height 0) and
// only the cells before it have had their heights raised to -300. The editor's single-vertex
// calls (inPass false) see the grid as it stands.
struct TerrainVertexView {
  const TMapState& map;
  int32_t n;
  bool inPass;
  int32_t x, z;  // the vertex being computed, when inPass

  bool Visible(int32_t vx, int32_t vz) const { return !inPass || vz < z || (vz == z && vx <= x); }
  float Height(int32_t vx, int32_t vz) const {
    return Visible(vx, vz) ? map.MapVertices(vx, vz).Position[1] : 0.0f;
  }
  int32_t Split(int32_t qx, int32_t qz) const {
    if (qx < 0 || qx > n - 1 || qz < 0 || qz > n - 1) return 0;
    return Land_QuadSplitHeights(Height(qx, qz), Height(qx + 1, qz), Height(qx, qz + 1),
                                 Height(qx + 1, qz + 1));
  }
  int32_t CellHeight(int32_t vx, int32_t vz) const {
    const int32_t raw = map.MapCells(vx, vz).Height;
    return inPass && Visible(vx, vz) ? std::max(raw, -300) : raw;
  }
};

// Steps 1 to 4 of the texture layers: weights to percent (written back to the cell), the three
// strongest textures, highest number first.
void TerrainVertex_ChooseLayers(TMapCell& cell, TMapVertex& vertex);
// The layers the vertices have dropped so far: drops[x (N + 1) + z] (-1 none), known for the
// vertices with x in firstX..lastX; the others are taken as dropping none.
struct TLimitDrops {
  const int8_t* drops;
  int32_t firstX;
  int32_t lastX;
};
// The texture limit: a vertex with three layers among more than three textures around drops its
// weakest layer. Gives the layer (0..2) to drop, or -1. The neighbours' layers are the records'
// less their known drops, or the records as they stand when known is null.
int32_t TerrainVertex_LimitDrop(const TerrainVertexView& view, const TMapVertex& vertex, int32_t x, int32_t z,
                                const TLimitDrops* known);
void TerrainVertex_DropLayer(TMapVertex& vertex, int32_t drop);
// Texture code, crest test, move cost and scatter test.
void TerrainVertex_Finish(const TerrainVertexView& view, TMapState& map, int32_t x, int32_t z);

// What the tree on a vertex counts as for the vertex kinds: 0 nothing, 1 broadleaf, 2 conifer.
uint8_t TerrainVertex_TreeClass(const TMapState& map, int32_t x, int32_t z);
// The vertex kind, with the tree classes of the grid given as treeClasses[x (N + 1) + z] or, when
// null, read from the trees.
void TerrainVertex_Kind(TMapState& map, int32_t x, int32_t z, const uint8_t* treeClasses);

TVec3 TerrainVertex_TriangleNormal(const TMapState& map, int32_t x1, int32_t z1, int32_t x2, int32_t z2,
                                   int32_t x3, int32_t z3);
void TerrainVertex_AddNormal(TMapVertex& vertex, const TVec3& normal);
