/*
 * Applies one stroke of a relief brush to a disc of the map and brings everything that depends on
 * the ground up to date. Land or water heights change first, cell and vertex together. From them
 * follow, in this order, the list of touched chunks, the disc's normals, the textures, the chunk
 * meshes, the forest blocks and the items standing on the ground. The chunk list and the vertex
 * mask are shared work buffers, so each stroke empties what it uses before filling it.
 */
#include "editor/LandscapeEdit/BrushRelief.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/LandscapeEdit/ChunkRebuild.h"
#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/ItemScene.h"
#include "editor/LandscapeEdit/LevelGround.h"
#include "editor/LandscapeEdit/Texturing.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "editor/RavOzav/Palette.h"
#include "landscape/Terrain.h"
#include "landscape/TerrainGrid.h"

namespace {

// Heights inside a stroke are world units x 10000.
constexpr int64_t kScale = 10000;
constexpr int32_t kBridgeCategory = 31;

// A level height of the map record, scaled; a value no map holds is kept to a finite range.
int64_t Scaled(float units) {
  const double v = double(units) * double(kScale);
  // Not-a-number is the one value unequal to itself; it becomes 0, as neither the clamp nor the
  // integer cast can deal with it.
  if (!(v == v)) return 0;
  return int64_t(std::nearbyint(std::clamp(v, -1e13, 1e13)));
}

// Clamps before the cast, which is undefined outside the range. The cast cuts off fractions, so
// callers round first.
int16_t ToInt16(double value) { return int16_t(std::clamp(value, -32768.0, 32767.0)); }

// Heights of the disc's cells, scaled.
struct TDiscStats {
  int64_t Min = 0, Max = 0, Mean = 0;
};

TDiscStats DiscStats(const TMapState& map, int32_t n, int32_t x, int32_t z, int32_t r) {
  int64_t count = 0, sum = 0, lo = INT64_MAX, hi = INT64_MIN;
  for (int32_t i = -r; i <= r; ++i)
    for (int32_t j = -r; j <= r; ++j) {
      const int32_t px = x + i, pz = z + j;
      // Skips cells off the map and outside the circle; a radius of 1 leaves the centre and its
      // four neighbours.
      if (px < 0 || px > n || pz < 0 || pz > n || i * i + j * j > r * r) continue;
      const int64_t h = map.MapCells(px, pz).Height;
      ++count, sum += h, lo = std::min(lo, h), hi = std::max(hi, h);
    }
  if (count == 0) return {};
  // Multiplies before dividing to keep the fraction of the mean: heights 3 and 4 give 35000, not
  // 30000.
  return {lo * kScale, hi * kScale, sum * kScale / count};
}

// The vertex of an item's position, false off the map.
bool ItemVertex(int32_t n, float fx, float fz, int32_t& x, int32_t& z) {
  const double rx = std::nearbyint(double(fx)), rz = std::nearbyint(double(fz));
  // Written as a negated range test so that not-a-number fails it too; the integer casts come
  // after it for the same reason.
  if (!(rx >= 0 && rx <= n && rz >= 0 && rz <= n)) return false;
  x = int32_t(rx), z = int32_t(rz);
  return true;
}

// Objects and buildings stand on the ground again; bridges span it and keep their height.
void ReseatItems(TToolContext& tool, TMapState& map, int32_t n) {
  // Items count from 1 and entry 0 is passed over, so the last usable index is the size less one,
  // whatever the map's count says.
  const int32_t objects = std::min<int32_t>(map.MapObjectCount, int32_t(map.MapObjects.size()) - 1);
  for (int32_t i = 1; i <= objects; ++i) {
    TMapObject& o = map.MapObjects[size_t(i)];
    int32_t vx, vz;
    if (!ItemVertex(n, o.X, o.Z, vx, vz)) continue;
    const float ground = map.MapVertices(vx, vz).Position[1];
    if (!(std::fabs(o.Y - ground) > 0.001f)) continue;
    float offset;
    // The object's own height above the ground is kept as raw bytes in the record; copying them
    // out avoids a misaligned read.
    std::memcpy(&offset, o.Carried48, sizeof offset);
    o.Y = ground + offset;
    Tool_UpdateObject(tool, TOOL_OBJECT, i);
  }
  const int32_t buildings = std::min<int32_t>(map.MapBuildingCount, int32_t(map.MapBuildings.size()) - 1);
  for (int32_t i = 1; i <= buildings; ++i) {
    TMapBuilding& b = map.MapBuildings[size_t(i)];
    int32_t vx, vz;
    if (b.Category == kBridgeCategory || !ItemVertex(n, b.X, b.Z, vx, vz)) continue;
    const float ground = map.MapVertices(vx, vz).Position[1];
    if (!(std::fabs(b.Y - ground) > 0.001f)) continue;
    b.Y = ground;
    Tool_UpdateObject(tool, TOOL_BUILDING, i);
  }
}

// The stroke's level targets (lo, hi), scaled; false for the kinds without them.
bool LevelTargets(const TMapInit& init, int32_t kind, bool high, bool onLand, int64_t& lo, int64_t& hi) {
  const int64_t a120 = Scaled(GenProfile(init, 1, 1, TProfile::Bottom));
  const int64_t a180 = Scaled(GenProfile(init, 2, 1, TProfile::Middle));
  const int64_t a192 = Scaled(GenProfile(init, 2, 1, TProfile::Top));
  const int64_t a240 = Scaled(GenProfile(init, 3, 1, TProfile::Top));
  const int64_t a288 = Scaled(GenProfile(init, 4, 1, TProfile::Top));
  const int64_t a384 = Scaled(GenProfile(init, 6, 1, TProfile::Top));
  // Land strokes steer by lo alone; hi serves only the water blend in Brush_Relief.
  switch (kind) {
    case 1:
      lo = hi = a120;
      return true;
    case 2:
      lo = onLand ? a180 : 0, hi = a120;
      return true;
    case 3:
      lo = a192, hi = 0;
      return true;
    case 4:
      lo = a240, hi = a192;
      return true;
    case 5:
      lo = a288, hi = a240;
      return true;
    case 6:
      // "High" has no upper level of its own: the water stroke's blend takes the lower one.
      if (high)
        lo = hi = 3 * a384;
      else
        lo = a384, hi = a288;
      return true;
    default:
      return false;
  }
}

}  // namespace

int32_t Brush_Radius(int32_t radius) { return std::clamp(radius, 1, BrushRadiusMax); }

// Tests the centre and eight points at the distance reach instead of every cell, so reach has to
// stay within a chunk's side or a chunk between two points is missed. Points off the map are
// passed over.
void Brush_DirtyChunks(const TMapScenario& map, int32_t x, int32_t z, int32_t reach,
                       std::vector<int32_t>& list) {
  const int32_t n = Land_MapSide(map);
  list.clear();
  if (const int32_t k = Land_ChunkIndex64(map, float(x), float(z)); k > 0) Tool_AddDirtyChunk(k, list, true);
  for (int32_t d = 1; d <= 8; ++d) {
    const int32_t px = x + NeighbourDX[size_t(d)] * reach, pz = z + NeighbourDZ[size_t(d)] * reach;
    if (px < 0 || px > n || pz < 0 || pz > n) continue;
    if (const int32_t k = Land_ChunkIndex64(map, float(px), float(pz)); k > 0)
      Tool_AddDirtyChunk(k, list, false);
  }
}

// One context serves all chunks, with the brush's levels in place of its own. Each chunk gets its
// levels and cliffs before its textures.
void Brush_RetextureChunks(TMapState& map, const TGenLevels& levels, const std::vector<int32_t>& chunks,
                           int32_t x, int32_t z, int32_t radius, int32_t filter) {
  TGenContext context(map);
  context.Levels = levels;
  for (const int32_t k : chunks) {
    Gen_LevelsAndCliffs(context, k);
    Gen_TextureLandscape(context, k, x, z, radius, filter);
  }
}

void Brush_Relief(TToolContext& tool, const TBrushSettings& brush, int32_t x, int32_t z, int32_t radius,
                  int32_t kind, int32_t mode, int32_t stamp, bool high, bool onLand) {
  if (!tool.View.Map) return;
  TMapState& map = *tool.View.Map;
  const int32_t n = Land_MapSide(map);
  // A centre off the map ends the stroke before the map is marked as modified; the disc itself may
  // reach over the edge.
  if (x < 0 || x > n || z < 0 || z > n) return;
  tool.Modified();
  const int32_t r = Brush_Radius(radius);
  std::vector<int32_t>& dirty = DirtyChunks();
  dirty.clear();
  tool.ViewReady = false;

  // Taken before any cell changes, so that the result does not depend on the order in which the
  // loop visits the cells.
  const TDiscStats stats = kind >= 7 && kind <= 9 ? DiscStats(map, n, x, z, r) : TDiscStats{};
  const int64_t lowSpan = stats.Mean - stats.Min, highSpan = stats.Max - stats.Mean;
  const int64_t span = stats.Max - stats.Min;
  int64_t lo = 0, hi = 0;
  const bool levelled = LevelTargets(map.MapInitRecord, kind, high, onLand, lo, hi);
  // Without a stamp the stroke is random and ignores the level targets, even for kinds that have
  // them.
  const bool targets = stamp > 0 && levelled;
  // The stamp number holds two choices: 23 gives 2 and 3. Numbers below 10 would give 0 for the
  // first, which the clamp raises to 1.
  const uint8_t* stampBytes =
      stamp > 0 && brush.Stamps
          ? brush.Stamps->Stamp(std::clamp(stamp / 10, 1, ReliefLevelCount), r, stamp % 10)
          : nullptr;
  const bool lowers = mode % 2 != 0;
  const double force = brush.Force;
  const int32_t trees = std::min<int32_t>(map.MapTreeCount, int32_t(map.MapTrees.size()) - 1);

  for (int32_t i = -r; i <= r; ++i)
    for (int32_t j = -r; j <= r; ++j) {
      const int32_t px = x + i, pz = z + j;
      if (px < 0 || px > n || pz < 0 || pz > n || i * i + j * j > r * r) continue;
      int64_t s = 0;
      if (stamp > 0) {
        // Scales the byte to 0..10000: 255 gives 10000 and 128 gives 5019. Place 20, 20 is the
        // stamp's centre. Without stamp data s stays 0.
        if (stampBytes) s = int64_t(stampBytes[(20 + i) * StampSide + 20 + j]) * kScale / 255;
      } else {
        // Two separate draws fix their order, which a single expression would leave to the
        // compiler.
        const long double first = EdRandom_Real(), second = EdRandom_Real();
        s = int64_t(std::nearbyint((first - second) * kScale));
      }
      TMapCell& cell = map.MapCells(px, pz);
      TMapVertex& vertex = map.MapVertices(px, pz);
      if (onLand) {
        // Two scales for one height: a stored 250 is 2.5 world units, so hw is 25000 and compares
        // with the level targets, while hc is 2500000 and compares with the disc's statistics.
        const int64_t hw = int64_t(cell.Height) * 100, hc = int64_t(cell.Height) * kScale;
        if (lowers) s = -s;
        if (targets) {
          switch (mode) {
            // Lowers no further than the target: from 30000 with s -8000 and a target of 25000, s
            // becomes -5000, which at a force of 100 lands on the target. Cells already below it
            // stay. Mode 2 mirrors this upwards.
            case 1:
              if (hw < lo)
                s = 0;
              else if (hw + s < lo)
                s = lo - hw;
              break;
            case 2:
              if (hw > lo)
                s = 0;
              else if (hw + s > lo)
                s = lo - hw;
              break;
            case 3:
              // Sinks a cell by a share of its distance to the target: 10000 above it with s -5000
              // moves it by -5000, half the way. Mode 4 does the same from below.
              s = hw >= lo ? (hw - lo) * s / kScale : 0;
              break;
            case 4:
              s = hw <= lo ? (lo - hw) * s / kScale : 0;
              break;
            default:
              break;
          }
        } else if (stamp > 0 && kind == 7) {
          // Lifts low cells most and the highest not at all: between 100 and 300 a cell at 200
          // gets half of s. A flat disc has no span to divide by and stays; odd modes turn the
          // direction round.
          s = span > 0 ? (stats.Max - hc) * s / span : 0;
        } else if (stamp > 0 && kind == 8) {
          // Pulls both sides toward the mean, the farthest cell by the full s; each side is
          // divided by its own span. Odd modes push away from the mean instead.
          if (hc > stats.Mean)
            s = highSpan > 0 ? -(hc - stats.Mean) * s / highSpan : 0;
          else if (hc < stats.Mean)
            s = lowSpan > 0 ? (stats.Mean - hc) * s / lowSpan : 0;
          else
            s = 0;
        } else if (stamp > 0 && kind == 9) {
          s = span > 0 ? -(hc - stats.Min) * s / span : 0;
        }
        // Held to what a cell can store, so that a stroke never wraps and always completes.
        const int16_t height = ToInt16(double(cell.Height) + std::nearbyint(force * double(s) / kScale));
        cell.Height = height;
        // The tree on this vertex, the vertex and the cell must keep one height; the vertex holds
        // it in world units, a hundredth of the cell's number.
        if (vertex.Tree >= 1 && vertex.Tree <= trees) map.MapTrees[vertex.Tree].Y = float(height) / 100;
        vertex.Position[1] = float(height) / 100;
      } else {
        const int64_t hw = int64_t(cell.WaterHeight) * 100;
        const int64_t surface =
            kind > 2 ? lo - Scaled(GenProfile(map.MapInitRecord, 2, 1, TProfile::Middle)) : 0;
        double water = cell.WaterHeight;
        // Sets the water outright instead of adding to it, force being the percentage from hi to
        // surface: with hi 20000, surface 10000 and force 25 the level is 17500, stored as 175.
        if (targets && mode != 1) {
          const double level = double(hi) + double(surface - hi) * force / 100;
          water = std::nearbyint(level * 100 / kScale);
        } else {
          // Stamp and random value play no part here: a force of 5 moves the water by 5 stored
          // units. Targets reach this branch in mode 1 only, so the stop below is a lower limit.
          s = lowers ? -kScale : kScale;
          if (targets) {
            if (hw < surface)
              s = 0;
            else if (hw + s < surface)
              s = surface - hw;
          }
          water += std::nearbyint(force * double(s) / kScale);
        }
        cell.WaterHeight = ToInt16(water);
        vertex.WaterHeight = float(cell.WaterHeight) / 100;
      }
      Land_CalkVertexKind(map, px, pz);
    }

  // One vertex past the disc: a chunk's meshes also hold the first row of the next chunk.
  Brush_DirtyChunks(map, x, z, r + 1, dirty);

  // Normals of the disc: only its vertices are summed anew, from every quad they are a corner of.
  uint8_t* mask = VertexMask();
  // The mask still holds marks of earlier strokes. Clearing a rectangle one vertex wider than the
  // disc costs far less than clearing it whole; cells along z lie side by side, so each x takes
  // one memset.
  for (int32_t i = std::max(0, x - r - 1); i <= std::min(n, x + r + 1); ++i)
    std::memset(mask + WorkIndex(i, std::max(0, z - r - 1)), 0,
                size_t(std::min(n, z + r + 1) - std::max(0, z - r - 1) + 1));
  for (int32_t i = -r; i <= r; ++i)
    for (int32_t j = -r; j <= r; ++j) {
      const int32_t px = x + i, pz = z + j;
      if (px < 0 || px > n || pz < 0 || pz > n || i * i + j * j > r * r) continue;
      // The record is packed: its floats are written through the record, never a pointer.
      TMapVertex& vertex = map.MapVertices(px, pz);
      // The sums start from zero, and the whole disc is reset before any quad is added, because
      // neighbouring vertices share quads.
      vertex.Normal[0] = vertex.Normal[1] = vertex.Normal[2] = 0;
      mask[WorkIndex(px, pz)] = 1;
    }
  Tool_AddMarkedQuadNormals(map, x, z, r);

  // Waits for the final heights and normals, and comes before the chunk meshes are rebuilt from
  // the same list.
  Brush_RetextureChunks(map, brush.Levels, dirty, x, z, r, 0);
  Tool_UpdateBlocks(tool, dirty);
  Tool_RebuildLandChunks(tool, dirty, true);

  // Forest cells: the centre's and the ends of the eight directions, at half the radius too for
  // a wide disc, so that no 16-cell block under the disc is missed.
  std::vector<int32_t> forest;
  if (const int32_t f = Land_CellIndex16(map, float(x), float(z)); f > 0) Tool_AddDirtyChunk(f, forest, true);
  // A radius of 20 is tested at 20 and again at 10, as the outer points alone lie more than a
  // 16-cell block from the centre.
  const int32_t passes = r > 12 ? 2 : 1;
  for (int32_t p = 1; p <= passes; ++p)
    for (int32_t d = 1; d <= 8; ++d) {
      const int32_t px = x + NeighbourDX[size_t(d)] * (r / p), pz = z + NeighbourDZ[size_t(d)] * (r / p);
      if (px < 0 || px > n || pz < 0 || pz > n) continue;
      if (const int32_t f = Land_CellIndex16(map, float(px), float(pz)); f > 0)
        Tool_AddDirtyChunk(f, forest, false);
    }
  for (const int32_t f : forest) Tool_RebuildForestChunk(tool, f);

  // Comes last, as items take their height from the finished vertices. It walks the items of the
  // whole map, not just those under the disc.
  ReseatItems(tool, map, n);
}
