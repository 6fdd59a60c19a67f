/*
 * Paints one palette texture into a disc of vertices, or reruns the automatic texturing there,
 * then repairs the chunks that show the result. Both brushes check their arguments before marking
 * the map modified, so a refused stroke changes nothing. They collect the affected chunks in the
 * shared dirty list first, change the weights next and hand the same list to the repair last. The
 * palette brush tests each vertex against the entry's terrain rules and fades the force towards
 * the rim before blending that single cell.
 */
#include "editor/LandscapeEdit/BrushTexture.h"

#include <algorithm>
#include <cmath>

#include "editor/LandscapeEdit/ChunkRebuild.h"
#include "editor/LandscapeEdit/Texturing.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "editor/RavOzav/Palette.h"
#include "landscape/Terrain.h"
#include "landscape/TerrainGrid.h"

namespace {

// A palette entry number (1..21), not a texture slot (1..16).
constexpr int32_t kHighCliffEntry = 17;
constexpr uint8_t kPaintedByHand = 3;
constexpr int32_t kFlatSlope = 15;  // degrees

// Both ends are included: a side of n has n + 1 vertices, 0..n.
bool OnMap(int32_t n, int32_t x, int32_t z) { return x >= 0 && x <= n && z >= 0 && z <= n; }

// Whether any of the 3 x 3 points around (x, z) on the map passes test.
template <class F>
bool AnyAround(const TMapState& map, int32_t n, int32_t x, int32_t z, F test) {
  // Points off the map are skipped, so at the edge they neither pass nor block a test.
  for (int32_t k = 0; k <= 8; ++k) {
    const int32_t px = x + NeighbourDX[size_t(k)], pz = z + NeighbourDZ[size_t(k)];
    if (OnMap(n, px, pz) && test(map.MapCells(px, pz), map.MapVertices(px, pz))) return true;
  }
  return false;
}

// Whether the entry may paint vertex (i, j) at distance d from the centre.
bool MayPaint(const TMapState& map, int32_t n, const TTerrainEntry& e, int32_t entry, int32_t i, int32_t j,
              double a180, double a384) {
  const TMapCell& cell = map.MapCells(i, j);
  const TMapVertex& vertex = map.MapVertices(i, j);
  bool inside;
  if (Land_IsCliffKind(cell.Kind)) {
    inside = e.Mountain;
  } else {
    inside = e.Land;
    if (e.Slot == TexArable || e.Slot == TexField) {
      inside = inside && cell.Slope <= kFlatSlope &&
               !AnyAround(map, n, i, j,
                          [](const TMapCell& c, const TMapVertex&) { return Land_IsCliffKind(c.Kind); });
    } else if (e.Slot == TexSwamp || e.Slot == TexHummocks) {
      // Steep ground still qualifies when the water surface plus a180 is above it: ground 5, water
      // 4 and a180 2 give 6 > 5. Only cliffs standing above their water block the entry, not
      // submerged ones.
      inside = inside &&
               (cell.Slope <= kFlatSlope || double(vertex.WaterHeight) + a180 > double(vertex.Position[1])) &&
               !AnyAround(map, n, i, j, [](const TMapCell& c, const TMapVertex& v) {
                 return Land_IsCliffKind(c.Kind) && v.Position[1] > v.WaterHeight;
               });
    }
  }
  // The high-cliff entry paints only cliffs among high cliffs.
  if (entry == kHighCliffEntry)
    inside = inside && !AnyAround(map, n, i, j, [a384](const TMapCell& c, const TMapVertex&) {
               return !(double(c.Height) >= 100 * a384 && Land_IsCliffKind(c.Kind));
             });
  // On a cliff border, an entry limited to land alone or cliffs alone is refused; one allowed on
  // both may cross it.
  if (vertex.CliffBorder && e.Land != e.Mountain) inside = false;
  return inside;
}

// The chunks' passability, path grid and meshes after their textures changed.
void RepairChunks(TToolContext& tool, const std::vector<int32_t>& chunks) {
  Tool_UpdateBlocks(tool, chunks);
  Tool_RebuildLandChunks(tool, chunks, false);
}

}  // namespace

// Changes just this cell and its vertex layers; the caller must mark the map modified and repair
// the chunks.
void Brush_TextureCell(TMapState& map, int32_t x, int32_t z, int32_t slot, double force) {
  if (!OnMap(Land_MapSide(map), x, z) || slot < 1 || slot > TERRAIN_TEXTURE_COUNT) return;
  // A negative force or NaN fails the comparison and becomes 0.
  const double f = force >= 0 ? std::min(force, 100.0) : 0;
  TMapCell& cell = map.MapCells(x, z);
  cell.Carried4[8] = kPaintedByHand;
  // Negative marks a texture that stays.
  double w[TERRAIN_TEXTURE_COUNT + 1] = {};
  for (int32_t k = 1; k <= TERRAIN_TEXTURE_COUNT; ++k) w[k] = (100 - f) * cell.TextureWeights[k - 1] / 100;
  // With force 70 and weights 20 (this slot), 50, 20 and 10, the slot becomes 76 and the others
  // 15, 6 and 3; the 3 is then dropped, leaving a sum of 97.
  w[slot] = -(f + w[slot]);
  // A picked weight turns negative, so the second pass finds the next strongest; ties go to the
  // lower slot.
  for (int32_t pick = 0; pick < 2; ++pick) {
    int32_t best = 0;
    for (int32_t k = 1; k <= TERRAIN_TEXTURE_COUNT; ++k)
      if (w[k] > 0 && (best == 0 || w[k] > w[best])) best = k;
    if (best) w[best] = -w[best];
  }
  for (int32_t k = 1; k <= TERRAIN_TEXTURE_COUNT; ++k)
    cell.TextureWeights[k - 1] = w[k] < 0 ? uint8_t(std::nearbyint(-w[k])) : 0;
  Land_CalkVertexTextures(map, x, z);
}

void Brush_Texture(TToolContext& tool, const TBrushSettings& brush, int32_t x, int32_t z, int32_t radius,
                   int32_t entry) {
  if (!tool.View.Map || !brush.Textures || entry < 1 || entry > TerrainPaletteCount) return;
  TMapState& map = *tool.View.Map;
  const int32_t n = Land_MapSide(map);
  const TTerrainEntry& e = brush.Textures->Palette[size_t(entry - 1)];
  if (!OnMap(n, x, z) || e.Slot < 1 || e.Slot > TERRAIN_TEXTURE_COUNT) return;
  tool.Modified();
  const int32_t r = Brush_Radius(radius);
  std::vector<int32_t>& dirty = DirtyChunks();
  // Vertices change up to r away along an axis, and a chunk's meshes reach one vertex further,
  // hence r + 1.
  Brush_DirtyChunks(map, x, z, r + 1, dirty);
  const double a180 = GenProfile(map.MapInitRecord, 2, 1, TProfile::Middle);
  const double a384 = GenProfile(map.MapInitRecord, 6, 1, TProfile::Top);
  for (int32_t i = std::max(0, x - r); i <= std::min(n, x + r); ++i)
    for (int32_t j = std::max(0, z - r); j <= std::min(n, z + r); ++j) {
      const double d = std::sqrt(double((i - x) * (i - x) + (j - z) * (j - z)));
      if (!(r + 1 >= d) || !MayPaint(map, n, e, entry, i, j, a180, a384)) continue;
      // For r = 3, the force is full up to distance 2, half at 2.5 and zero from 3 on.
      double w = d <= r - 1 ? 1 : std::max(0.0, r - d);
      const double height = map.MapCells(i, j).Height;
      if (entry == kHighCliffEntry && height > 150 * a384) w = w * (height - 100 * a384) / (50 * a384);
      Brush_TextureCell(map, i, j, e.Slot, brush.Force * w);
      Land_CalkVertexKind(map, i, j);
    }
  RepairChunks(tool, dirty);
}

void Brush_AutoTexture(TToolContext& tool, const TBrushSettings& brush, int32_t x, int32_t z, int32_t radius,
                       int32_t filter) {
  if (!tool.View.Map || filter < 22 || filter > 24) return;
  TMapState& map = *tool.View.Map;
  if (!OnMap(Land_MapSide(map), x, z)) return;
  tool.Modified();
  const int32_t r = Brush_Radius(radius);
  std::vector<int32_t>& dirty = DirtyChunks();
  Brush_DirtyChunks(map, x, z, r + 1, dirty);
  Brush_RetextureChunks(map, brush.Levels, dirty, x, z, r, filter);
  RepairChunks(tool, dirty);
}
