#include "editor/LandscapeEdit/BrushTrees.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "editor/LandscapeEdit/ChunkRebuild.h"
#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/Texturing.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "landscape/Render/WorldResources.h"
#include "landscape/Surface.h"
#include "landscape/Terrain.h"
#include "landscape/TerrainGrid.h"

namespace {

constexpr int32_t kMaxRadius = 20;  // the largest brush stamp

enum TTreeKind : int32_t {
  Aspen = 1,
  Pine = 6,
  Bush = 7,
  Hummock = 8,
  Flowers = 9,
  Dry = 10,
  Stump = 11,
  Grass = 12,
  Apple = 13
};

int32_t TreeCount(const TMapScenario& map) {
  return std::clamp<int32_t>(map.MapTreeCount, 0, int32_t(map.MapTrees.size()) - 1);
}

bool Inside(int32_t n, int32_t x, int32_t z) { return x >= 0 && x <= n && z >= 0 && z <= n; }

// The vertex a tree stands on; false for a position off the grid or not a number.
bool TreeVertex(int32_t n, const TMapTree& tree, int32_t& x, int32_t& z) {
  const double tx = std::nearbyint(double(tree.X)), tz = std::nearbyint(double(tree.Z));
  if (!(tx >= 0 && tx <= n && tz >= 0 && tz <= n)) return false;
  x = int32_t(tx), z = int32_t(tz);
  return true;
}

// Each vertex of the stroke's disc (distance radius - 1 at most), rows outer.
template <class Visit>
void ForDisc(int32_t n, int32_t x, int32_t z, int32_t radius, Visit visit) {
  const int32_t reach = radius - 1;
  for (int32_t i = -reach; i <= reach; ++i)
    for (int32_t j = -reach; j <= reach; ++j)
      if (Inside(n, x + i, z + j) && i * i + j * j <= reach * reach) visit(i, j);
}

void AddForestCell(const TMapScenario& map, int32_t tree, std::vector<int32_t>& cells) {
  const int32_t cell = map.MapTrees[size_t(tree)].Block;
  if (cell >= 1) Tool_AddDirtyChunk(cell, cells, false);
}

// Removes the trees of the disc; the forest cells whose trees changed are added to the list.
void EraseDisc(TMapState& map, const TTreeBrush& brush, int32_t x, int32_t z, int32_t radius,
               std::vector<int32_t>& forestCells) {
  const int32_t n = Land_MapSide(map);
  ForDisc(n, x, z, radius, [&](int32_t i, int32_t j) {
    TMapVertex& vertex = map.MapVertices(x + i, z + j);
    const int32_t t = vertex.Tree;
    if (t == 0) return;
    vertex.Tree = 0;
    const int32_t count = TreeCount(map);
    // An index left over from a broken table names no tree here: only the index goes.
    int32_t tx, tz;
    if (t > count || !TreeVertex(n, map.MapTrees[size_t(t)], tx, tz) || tx != x + i || tz != z + j) return;
    if (brush.AutoTreeTexture) Tree_PaintGround(map, t, true);
    AddForestCell(map, t, forestCells);
    if (t < count) {
      map.MapTrees[size_t(t)] = map.MapTrees[size_t(count)];
      int32_t mx, mz;
      if (TreeVertex(n, map.MapTrees[size_t(t)], mx, mz)) map.MapVertices(mx, mz).Tree = uint16_t(t);
    }
    map.MapTreeCount = count - 1;
  });
}

// The 64 x 64 chunks of a stroke: the centre's, then those of the eight points around it, held
// to the map. The forest floor reaches a vertex past the radius, and a chunk's quads end on the
// next chunk's first vertex: the points lie at radius + 1, on the low sides radius + 2.
void StrokeChunks(const TMapScenario& map, int32_t x, int32_t z, int32_t radius, std::vector<int32_t>& list) {
  const int32_t n = Land_MapSide(map);
  Tool_AddDirtyChunk(Land_ChunkIndex64(map, float(x), float(z)), list, true);
  auto point = [&](int32_t from, int32_t step) {
    return std::clamp(from + step * (step < 0 ? radius + 2 : radius + 1), 0, n);
  };
  for (int32_t d = 1; d <= 8; ++d) {
    const int32_t px = point(x, NeighbourDX[size_t(d)]), pz = point(z, NeighbourDZ[size_t(d)]);
    Tool_AddDirtyChunk(Land_ChunkIndex64(map, float(px), float(pz)), list, false);
  }
}

// The forest floor of the stroke's chunks: their cells within the radius retextured, then the
// ground under the trees there painted again. The trees are found through the vertices by the
// disc, not by a walk of the whole table per chunk, so a stroke costs the same on any forest.
void RetextureFloor(TMapState& map, const TTreeBrush& brush, int32_t x, int32_t z, int32_t radius,
                    const std::vector<int32_t>& chunks) {
  TGenContext context(map);
  context.Levels = brush.Levels;
  const int32_t trees = map.MapTreeCount;
  map.MapTreeCount = 0;
  for (const int32_t k : chunks) Gen_TextureLandscape(context, k, x, z, radius, 0);
  map.MapTreeCount = trees;
  const int32_t n = Land_MapSide(map);
  const TTextureCall call{x, z, radius, 0};
  const int32_t x0 = std::max(x - radius - 1, 0), x1 = std::min(x + radius + 1, n);
  const int32_t z0 = std::max(z - radius - 1, 0), z1 = std::min(z + radius + 1, n);
  for (int32_t i = x0; i <= x1; ++i)
    for (int32_t j = z0; j <= z1; ++j) {
      const int32_t t = map.MapVertices(i, j).Tree;
      int32_t tx, tz;
      if (t >= 1 && t <= trees && TreeVertex(n, map.MapTrees[size_t(t)], tx, tz) &&
          Texture_CellFilter(map, call, tx, tz, 0))
        Tree_PaintGround(map, t, false);
    }
  // Every vertex whose weights the floor may have changed takes its layers again, hand-painted
  // cells and the rim past the radius included.
  for (int32_t i = x0; i <= x1; ++i)
    for (int32_t j = z0; j <= z1; ++j) Land_CalkVertexTextures(map, i, j);
}

// What a stroke leaves to repair: the forest floor, passability and the path grid, the terrain
// chunks with their grid lines, and the forest cells whose trees changed.
void Refresh(TToolContext& tool, const TTreeBrush& brush, int32_t x, int32_t z, int32_t radius,
             const std::vector<int32_t>& forestCells) {
  TMapState& map = tool.Map();
  std::vector<int32_t>& chunks = DirtyChunks();
  StrokeChunks(map, x, z, radius, chunks);
  if (brush.AutoTreeTexture) RetextureFloor(map, brush, x, z, radius, chunks);
  Tool_UpdateBlocks(tool, chunks);
  Tool_RebuildLandChunks(tool, chunks, true);
  for (const int32_t f : forestCells) Tool_RebuildForestChunk(tool, f);
}

// The kind and model variant of a forest palette entry (-1: a random model); false for an entry
// that names no kind or no loaded model.
bool EntryKind(const TToolContext& tool, int32_t entry, int32_t& kind, int32_t& variant) {
  variant = -1;
  if (entry >= 1 && entry <= TREE_KIND_COUNT) {
    kind = entry;
    return true;
  }
  if (entry <= TREE_KIND_COUNT || !tool.View.World) return false;
  const int32_t model = entry - TREE_KIND_COUNT;
  for (int32_t k = 1; k <= TREE_KIND_COUNT; ++k) {
    const TModelRange& range = tool.View.World->TreeModelRanges[size_t(k)];
    if (range.Count > 0 && model >= range.First && model - range.First < range.Count) {
      kind = k;
      variant = model - range.First;
      return true;
    }
  }
  return false;
}

// Terrain and spacing tests of a planting above radius 1.
bool Refused(const TMapState& map, int32_t n, int32_t kind, int32_t vx, int32_t vz) {
  const TMapCell& cell = map.MapCells(vx, vz);
  if (cell.Kind == WaterDeep || cell.Kind == BreakSnow) return true;
  const bool tall = (kind >= Aspen && kind <= Pine) || kind == Apple;
  if (tall && (cell.Kind == WaterShalow || cell.Slope > 40)) return true;
  if ((kind == Bush && cell.Slope > 60) || (kind == Dry && cell.Slope > 40)) return true;
  // Sides, diagonals and the axis points two away for trees, the 3 x 3 square for bushes.
  const int32_t spacing = tall || kind == Dry ? 12 : kind == Bush ? 8 : 0;
  for (int32_t e = 1; e <= spacing; ++e) {
    const int32_t px = vx + NeighbourDX[size_t(e)], pz = vz + NeighbourDZ[size_t(e)];
    if (Inside(n, px, pz) && map.MapVertices(px, pz).Tree != 0) return true;
  }
  return false;
}

}  // namespace

void Brush_EraseTrees(TToolContext& tool, const TTreeBrush& brush, int32_t x, int32_t z, int32_t radius,
                      bool refresh) {
  if (!tool.View.Map || !Inside(Land_MapSide(tool.Map()), x, z)) return;
  radius = std::clamp(radius, 1, kMaxRadius);
  tool.Modified();
  tool.Map().MapTreeCount = TreeCount(tool.Map());
  std::vector<int32_t> forestCells;
  EraseDisc(tool.Map(), brush, x, z, radius, forestCells);
  if (refresh) Refresh(tool, brush, x, z, radius, forestCells);
}

void Brush_Trees(TToolContext& tool, const TTreeBrush& brush, int32_t x, int32_t z, int32_t radius,
                 int32_t entry) {
  int32_t kind, variant;
  if (!tool.View.Map || !Inside(Land_MapSide(tool.Map()), x, z) || !EntryKind(tool, entry, kind, variant))
    return;
  radius = std::clamp(radius, 1, kMaxRadius);
  tool.Modified();
  TMapState& map = tool.Map();
  map.MapTreeCount = TreeCount(map);  // a count past the table's records is held to them
  const int32_t n = Land_MapSide(map);
  std::vector<int32_t> forestCells;
  EraseDisc(map, brush, x, z, radius, forestCells);
  const int32_t capacity = std::min<int32_t>(Map_MaxTrees, int32_t(map.MapTrees.size()) - 1);
  const int32_t models =
      tool.View.World ? std::max(tool.View.World->TreeModelRanges[size_t(kind)].Count, 0) : 0;
  const bool small = kind == Bush || kind == Hummock || kind == Flowers || kind == Stump || kind == Grass;
  ForDisc(n, x, z, radius, [&](int32_t i, int32_t j) {
    const int32_t vx = x + i, vz = z + j;
    if (radius > 1) {
      const bool unlucky = EdRandom(100) > brush.Force / 3;
      if (Refused(map, n, kind, vx, vz) || unlucky) return;
    }
    const int32_t t = TreeCount(map) + 1;
    if (t > capacity) return;  // the table is full: the stroke plants nothing more
    TMapTree& tree = map.MapTrees[size_t(t)];
    std::memset(&tree, 0, sizeof tree);
    float px = float(vx), pz = float(vz);
    if (radius == 1) {
      // The picked point, unless it lies off this vertex.
      const TVec3 at = tool.CursorPoint;
      if (std::nearbyint(at.x) == vx && std::nearbyint(at.z) == vz) px = at.x, pz = at.z;
    } else {
      px = float(vx + (2 * EdRandom_Real() - 1) / 3);
      pz = float(vz + (2 * EdRandom_Real() - 1) / 3);
    }
    tree.X = px, tree.Z = pz;
    tree.Y = float(map.MapCells(vx, vz).Height) / 100.0f;
    const long double d = std::sqrt((long double)(i * i + j * j));
    tree.Scale = small ? float(EdRandom_Real() / 10 + 0.95L)
                       : float(EdRandom_Real() / 5 + 0.8L + std::sqrt(d / radius) / 5);
    tree.Angle = float(EdRandom_Real() * std::numbers::pi_v<long double> * 2);
    tree.Kind = kind;
    tree.Variant = variant >= 0 ? variant : EdRandom(models);
    tree.Block = Land_CellIndex16(map, float(vx), float(vz));
    tree.Carried0 = 1;  // planted by hand
    map.MapTreeCount = t;
    Tree_RandomTint(map, t);
    map.MapVertices(vx, vz).Tree = uint16_t(t);
    if (brush.AutoTreeTexture) Tree_PaintGround(map, t, false);
    AddForestCell(map, t, forestCells);
  });
  Refresh(tool, brush, x, z, radius, forestCells);
}
