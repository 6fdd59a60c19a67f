#include "editor/LandscapeEdit/BrushRoad.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "editor/LandscapeEdit/ChunkRebuild.h"
#include "editor/LandscapeEdit/Texturing.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "engine/Tv6_Math/SmallMath.h"
#include "landscape/Terrain.h"
#include "landscape/TerrainGrid.h"

namespace {

constexpr int32_t kMaxWidth = 20;

// The texture at force f (percent): it and the two strongest others are kept, those scaled by
// what the force leaves; the cell counts as painted by hand.
void PaintRoadCell(TMapState& map, int32_t x, int32_t z, int32_t slot, long double force) {
  TMapCell& cell = map.MapCells(x, z);
  cell.Carried4[8] = 3;
  long double w[17] = {};
  for (int32_t k = 1; k <= 16; ++k) w[k] = (100 - force) * cell.TextureWeights[k - 1] / 100;
  w[slot] = -(force + w[slot]);  // negative: kept
  for (int32_t pass = 0; pass < 2; ++pass) {
    int32_t best = 0;
    for (int32_t k = 1; k <= 16; ++k)
      if (w[k] > 0 && (best == 0 || w[k] > w[best])) best = k;
    if (best) w[best] = -w[best];
  }
  for (int32_t k = 1; k <= 16; ++k) cell.TextureWeights[k - 1] = w[k] < 0 ? uint8_t(std::lrint(-w[k])) : 0;
  Land_CalkVertexTextures(map, x, z);
}

// The chunks whose meshes use vertex (x, z): its own and, on a chunk's first row or column, the
// chunks before it, whose quads end there.
void AddVertexChunks(const TMapState& map, int32_t x, int32_t z, std::vector<int32_t>& list) {
  for (const int32_t dx : {0, -1})
    for (const int32_t dz : {0, -1})
      if (x + dx >= 0 && z + dz >= 0)
        Tool_AddDirtyChunk(Land_ChunkIndex64(map, float(x + dx), float(z + dz)), list, false);
}

}  // namespace

void Brush_Road(TToolContext& tool, TVec2 a, TVec2 b, int32_t width, TRoadMinimap* minimap) {
  if (!tool.View.Map || !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) ||
      !std::isfinite(b.y))
    return;
  TMapState& map = tool.Map();
  const int32_t n = Land_MapSide(map);
  width = std::clamp(width, 1, kMaxWidth);
  const double h = width / 2.0, outer = h + 0.7;
  // The box reaches the soft edge and the minimap's unit past it whatever way the road runs.
  const double reach = outer + 1;
  auto bound = [n](double v) { return int32_t(std::clamp<double>(std::nearbyint(v), 0, n)); };
  const int32_t x0 = bound(std::min(a.x, b.x) - reach), x1 = bound(std::max(a.x, b.x) + reach);
  const int32_t z0 = bound(std::min(a.y, b.y) - reach), z1 = bound(std::max(a.y, b.y) + reach);
  tool.Modified();
  std::vector<int32_t>& chunks = DirtyChunks();
  chunks.clear();
  const int32_t slot = width == 4 ? TexStoneRoad : TexRoad;
  const int32_t force = width == 2 ? 90 : width == 3 || width == 4 ? 100 : 70;
  auto distance = [&](int32_t x, int32_t z) { return double(Dist_PointSegment(a, b, {float(x), float(z)})); };
  for (int32_t x = x0; x <= x1; ++x)
    for (int32_t z = z0; z <= z1; ++z) {
      const double d = distance(x, z);
      if (!(d <= outer)) continue;
      PaintRoadCell(map, x, z, slot, d > h ? force * (outer - d) : force);
      if (d <= h) {
        // The bed sinks by the half width and more towards the edge; held to the height's range.
        TMapCell& cell = map.MapCells(x, z);
        cell.Height = int16_t(std::max<long>(long(cell.Height) - std::lrint(h + d), INT16_MIN));
        map.MapVertices(x, z).Position[1] = float(cell.Height) / 100.0f;
      }
      Land_CalkVertexKind(map, x, z);
      AddVertexChunks(map, x, z, chunks);
    }
  if (minimap && minimap->Minimap)
    minimap->Repainted = minimap->Minimap->RepaintBox(
        map, minimap->Light, x0, x1, z0, z1, [&](int32_t x, int32_t z) { return distance(x, z) < reach; });
  Tool_UpdateBlocks(tool, chunks);
  Tool_RebuildLandChunks(tool, chunks, false);
}
