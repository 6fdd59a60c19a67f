/*
 * Flattens the terrain around a building and repairs what depends on the heights. The main pass
 * writes cell heights, vertex positions and tree heights, zeroes the normals and marks each
 * touched vertex in the shared VertexMask. The normal pass then sums triangle normals onto the
 * marked vertices, so it needs all heights in place first. Texturing, blocks and meshes follow in
 * that order for the chunks collected on the way.
 */
#include "editor/LandscapeEdit/LevelGround.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/LandscapeEdit/ChunkRebuild.h"
#include "editor/LandscapeEdit/ItemScene.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "landscape/TerrainGrid.h"
#include "landscape/TerrainVertex.h"

namespace {

bool OnMap(int32_t n, int32_t x, int32_t z) { return x >= 0 && x <= n && z >= 0 && z <= n; }

// Both triangles of quad (x, z), split along the diagonal the terrain meshes use.
void AddQuadNormals(TMapState& map, int32_t x, int32_t z) {
  // Splits 1 and 4 share the edge from (x, z + 1) to (x + 1, z), the others the edge from (x, z)
  // to (x + 1, z + 1). The corners of all four triangles run the same way round, so their normals
  // face the same side.
  const int32_t split = Land_QuadSplit(map, x, z);
  if (split == 1 || split == 4) {
    Tool_AddTriangleNormal(map, x, z + 1, x + 1, z, x, z);
    Tool_AddTriangleNormal(map, x + 1, z + 1, x + 1, z, x, z + 1);
  } else {
    Tool_AddTriangleNormal(map, x, z, x, z + 1, x + 1, z + 1);
    Tool_AddTriangleNormal(map, x + 1, z, x, z, x + 1, z + 1);
  }
}

}  // namespace

void Tool_AddTriangleNormal(TMapState& map, int32_t x1, int32_t z1, int32_t x2, int32_t z2, int32_t x3,
                            int32_t z3) {
  const int32_t n = Land_MapSide(map);
  const int32_t xs[3] = {x1, x2, x3}, zs[3] = {z1, z2, z3};
  for (int32_t i = 0; i < 3; ++i)
    if (!OnMap(n, xs[i], zs[i])) return;
  const TVec3 normal = TerrainVertex_TriangleNormal(map, x1, z1, x2, z2, x3, z3);
  const uint8_t* mask = VertexMask();
  bool cliff = false;
  for (int32_t i = 0; i < 3; ++i) cliff = cliff || Land_IsCliffKind(map.MapCells(xs[i], zs[i]).Kind);
  for (int32_t i = 0; i < 3; ++i) {
    TMapVertex& vertex = map.MapVertices(xs[i], zs[i]);
    if (mask[WorkIndex(xs[i], zs[i])]) TerrainVertex_AddNormal(vertex, normal);
    vertex.CliffBorder = cliff && !Land_IsCliffKind(map.MapCells(xs[i], zs[i]).Kind) ? 1 : 0;
  }
}

void Tool_AddMarkedQuadNormals(TMapState& map, int32_t x0, int32_t z0, int32_t r) {
  const int32_t n = Land_MapSide(map);
  const uint8_t* mask = VertexMask();
  // Vertex x is a corner of quads x - 1 and x, hence the extra row on the low side: with r 2,
  // quads -3 to 2 cover vertices -2 to 2.
  for (int32_t dx = -r - 1; dx <= r; ++dx)
    for (int32_t dz = -r - 1; dz <= r; ++dz) {
      const int32_t x = x0 + dx, z = z0 + dz;
      if (x < 0 || z < 0 || x >= n || z >= n) continue;
      if (mask[WorkIndex(x, z)] | mask[WorkIndex(x + 1, z)] | mask[WorkIndex(x, z + 1)] |
          mask[WorkIndex(x + 1, z + 1)])
        AddQuadNormals(map, x, z);
    }
}

void Tool_LevelUnderBuilding(TToolContext& tool, int32_t index) {
  if (!Tool_ItemExists(tool, TOOL_BUILDING, index)) return;
  TMapState& map = *tool.View.Map;
  const int32_t n = Land_MapSide(map);
  const TMapBuilding& b = map.MapBuildings[size_t(index)];
  const double cx = std::nearbyint(double(b.X)), cz = std::nearbyint(double(b.Z));
  // Written as a negated test so that a position that is not a number is refused too, before the
  // conversion to integers.
  if (!(cx >= 0 && cx <= n && cz >= 0 && cz <= n)) return;
  const int32_t x0 = int32_t(cx), z0 = int32_t(cz);
  const int32_t h0 = map.MapCells(x0, z0).Height;
  tool.ViewReady = false;
  // A scale no record should hold still levels no more than the map.
  double reach = std::nearbyint(double(Tool_BuildingRadius(tool, index)) * double(b.Scale));
  if (!(reach >= 0)) reach = 0;
  const int32_t r = int32_t(std::min(reach, double(n))) + 2;

  std::vector<int32_t> chunks;
  Tool_AddDirtyChunk(Land_ChunkIndex64(map, float(x0), float(z0)), chunks, true);
  uint8_t* mask = VertexMask();
  std::memset(mask, 0, size_t(kWorkLayerSide) * kWorkLayerSide);
  std::vector<int32_t> forestCells;
  for (int32_t dx = -r; dx <= r; ++dx)
    for (int32_t dz = -r; dz <= r; ++dz) {
      const int32_t x = x0 + dx, z = z0 + dz;
      const double d = std::sqrt(double(dx * dx + dz * dz));
      if (!OnMap(n, x, z) || d > r) continue;
      TMapCell& cell = map.MapCells(x, z);
      int16_t height = int16_t(h0);
      // With a reach of 4, r is 6: cells nearer than 4 take h0, and at distance 5 w is 0.5, so a
      // cell at 300 with an h0 of 500 becomes 400. At 6 the cell keeps its own height.
      if (d >= r - 2) {
        const double w = 1 - (r - d) * 0.5;
        height = int16_t(std::nearbyint(cell.Height * w + h0 * (1 - w)));
      }
      cell.Height = height;
      TMapVertex& vertex = map.MapVertices(x, z);
      // A tree number outside the list is passed over. Cell heights are in hundredths of the
      // position unit.
      if (vertex.Tree >= 1 &&
          vertex.Tree <= std::min<int32_t>(map.MapTreeCount, int32_t(map.MapTrees.size()) - 1)) {
        map.MapTrees[vertex.Tree].Y = float(height) / 100;
        Tool_AddDirtyChunk(Land_CellIndex16(map, float(x), float(z)), forestCells, false);
      }
      vertex.Position[1] = float(height) / 100;
      vertex.Normal[0] = vertex.Normal[1] = vertex.Normal[2] = 0;
      mask[WorkIndex(x, z)] = 1;
      Tool_AddDirtyChunk(Land_ChunkIndex64(map, float(x), float(z)), chunks, false);
    }
  // Must run before the retexturing, as the generator's cliff stage clears the same mask.
  Tool_AddMarkedQuadNormals(map, x0, z0, r);
  // Levels, cliffs and texturing of the touched chunks come from the generator's stages.
  if (tool.RetextureChunk)
    for (const int32_t k : chunks) tool.RetextureChunk(k);
  Tool_UpdateBlocks(tool, chunks);
  Tool_RebuildLandChunks(tool, chunks, true);
  // Trees stand on the new ground in the forest meshes too.
  for (const int32_t f : forestCells) Tool_RebuildForestChunk(tool, f);
}
