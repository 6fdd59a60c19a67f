/*
 * Fills the texture weights of map cells from their terrain kind, height and the mode layers.
 * Gen_TextureLandscape picks the area, passes each cell through Texture_CellFilter and
 * TextureCell, and afterwards lets Tree_PaintGround lay the forest floor. That order matters,
 * because TextureCell zeroes a cell's weights and would wipe the floor again. Cells of kind
 * LandHigh wait for a serial pass, as they alone draw random numbers here. The levels and mode
 * layers are read as they stand, so they must be filled beforehand.
 */
#include "editor/LandscapeEdit/Texturing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "engine/Tv6_System/DebugLog.h"
#include "landscape/Terrain.h"
#include "landscape/TerrainGrid.h"

namespace {
// Byte 12 of a cell: set where an author painted by hand.
uint8_t& PaintedMark(TMapCell& cell) { return cell.Carried4[8]; }
uint8_t PaintedMark(const TMapCell& cell) { return cell.Carried4[8]; }

// Slots count from 1, as in TTextureSlot; slot 0 would index before the array.
uint8_t& Weight(TMapCell& cell, int32_t slot) { return cell.TextureWeights[slot - 1]; }

// A blend percentage; a value out of 0..100 (possible only with absurd levels) is held to it.
uint8_t Blend(long double value) {
  // The negated test also catches NaN, which fails every comparison, so NaN gives 0 and never
  // reaches the rounding.
  if (!(value >= 0)) return 0;
  return value >= 100 ? 100 : uint8_t(std::lrint(value));
}

int16_t Layer(int32_t layer, int32_t x, int32_t z) { return WorkLayer(layer)[x * kWorkLayerSide + z]; }

// The tree's vertex, false for a position no vertex can have.
bool TreeVertex(const TMapTree& tree, int32_t& x, int32_t& z) {
  // The negation refuses NaN too, and the limit keeps the casts below within int32_t.
  if (!(std::fabs(tree.X) < 1e6f) || !(std::fabs(tree.Z) < 1e6f)) return false;
  x = int32_t(std::nearbyint(tree.X));
  z = int32_t(std::nearbyint(tree.Z));
  return true;
}

void TextureCell(TMapCell& cell, const TGenLevels& lv, int32_t s1, int32_t s2, int32_t x, int32_t z) {
  // Each case sets only the weights it needs, so the old ones must go first; a kind the switch
  // does not name stays all zero.
  std::memset(cell.TextureWeights, 0, sizeof cell.TextureWeights);
  const int32_t h = cell.Height;
  const long double low = lv.LowLandLevel, high = lv.HighLandLevel, rock = lv.RockLevel;
  switch (cell.Kind) {
    case WaterDeep:
    case WaterShalow:
    case LandBeach: {
      const int32_t l2 = Layer(2, x, z);
      int32_t t;
      if (l2 > s1) {
        if (l2 > s2) {
          Weight(cell, TexGrassWater) = 100;
          t = TexGrassWater;
        } else {
          Weight(cell, TexGrassHill) = 100;
          t = TexGrassHill;
        }
      } else {
        // Modes up to s1 are split by fifths: with s1 = 50, below 20 is sand, 20..39 GrassHill and
        // 40..50 GrassWater.
        if (l2 < 2.0L * s1 / 5)
          Weight(cell, TexSand) = 100;
        else if (l2 < 4.0L * s1 / 5)
          Weight(cell, TexGrassHill) = 100;
        else
          Weight(cell, TexGrassWater) = 100;
        if (h < lv.WaterLevel) Weight(cell, TexSand) = 100;
        if (h < lv.WaterLevel / 2.0L) Weight(cell, TexGrassHill) = Weight(cell, TexGrassWater) = 0;
        t = TexGrassWater;
      }
      // The test can hold only for low > 0, so the divisor is never zero. With low = 100 the band
      // is 21..100, and h = 60 gives (60 - 20) * 100 / 80 = 50: half GrassFlat, half slot t.
      if (low / 5 < h && h <= low) {
        Weight(cell, TexSand) = 0;
        const uint8_t b = Blend((h - low / 5) * 100 / (4 * low / 5));
        Weight(cell, TexGrassFlat) = b;
        Weight(cell, t) = uint8_t(100 - b);
      }
      break;
    }
    case BreakBeach: {
      const int32_t l2 = Layer(2, x, z);
      Weight(cell, l2 <= s1 ? TexGreenRock : l2 <= s2 ? TexGrassFlat : TexGrassWater) = 100;
      break;
    }
    case LandFlat:
      Weight(cell, TexGrassFlat) = 100;
      // Passing the test implies high > low, so the division is defined. With low = 100 and high =
      // 200, h = 125 gives GrassStepp 25 and GrassFlat 75.
      if (lv.LowLandLevel <= h && h < lv.HighLandLevel) {
        const uint8_t b = Blend((h - low) * 100 / (high - low));
        Weight(cell, TexGrassStepp) = b;
        Weight(cell, TexGrassFlat) = uint8_t(100 - b);
      }
      break;
    case BreakFlat: {
      const int32_t l3 = Layer(3, x, z);
      Weight(cell, l3 <= s1 ? TexGreenRock : l3 <= s2 ? TexHardRock : TexPebble) = 100;
      break;
    }
    case LandHill:
      Weight(cell, TexGrassStepp) = 100;
      if (lv.HighLandLevel < h && h <= lv.RockLevel) {
        const uint8_t b = Blend((h - high) * 100 / (rock - high));
        Weight(cell, TexGrassHill) = b;
        Weight(cell, TexGrassStepp) = uint8_t(100 - b);
      }
      break;
    case BreakHill: {
      const int32_t l4 = Layer(4, x, z);
      Weight(cell, l4 <= s1 ? TexGreenRock : l4 <= s2 ? TexHardRock : TexGreenRock) = 100;
      break;
    }
    case LandRock: {
      Weight(cell, TexGrassHill) = 100;
      // The upper end of the blend varies by cell with layer 4: rock level 100, mode 90 and span
      // 30 give top 120, so h = 110 is half HardRock.
      const int32_t top = Layer(4, x, z) + lv.RockSpan;
      if (lv.RockLevel <= h && h <= top) {
        // A top at the rock level itself leaves no span to blend over.
        const uint8_t b = top > lv.RockLevel ? Blend((h - rock) * 100 / (top - rock)) : 0;
        Weight(cell, TexHardRock) = b;
        Weight(cell, TexGrassHill) = uint8_t(100 - b);
      }
      break;
    }
    case BreakRock:
    case BreakHigh:
    case BreakSnow:
      Weight(cell, TexHardRock) = 100;
      break;
    case LandHigh:
      Weight(cell, TexHardRock) = 100;
      // Both draws happen for each such cell whatever the first gives; skipping one would shift
      // the random sequence for all later cells.
      if (EdRandom(10) == 0) Weight(cell, TexGrassHill) = 100;
      if (EdRandom(20) == 0) Weight(cell, TexDust) = 100;
      break;
    default:
      break;
  }
}
}  // namespace

bool Texture_CellFilter(const TMapScenario& map, const TTextureCall& call, int32_t x, int32_t z,
                        int32_t margin) {
  // A radius of 0 accepts the cell before the filter value is looked at, so hand-painted cells
  // pass too, even with filter 0.
  if (call.Radius == 0) return true;
  const long double dx = x - call.CentreX, dz = z - call.CentreZ;
  if (std::sqrt(dx * dx + dz * dz) > (long double)call.Radius + margin) return false;
  const TMapCell& cell = map.MapCells(x, z);
  switch (call.Filter) {
    case 0:
      return PaintedMark(cell) == 0;
    case 22:
      return true;
    case 23:
      return !Land_IsCliffKind(cell.Kind);
    case 24:
      return Land_IsCliffKind(cell.Kind);
    default:
      return false;  // no brush passes another value
  }
}

void Tree_PaintGround(TMapScenario& map, int32_t tree, bool clear) {
  // Trees count from 1, and the index must fit both the stored count and the vector.
  if (tree < 1 || tree > map.MapTreeCount || size_t(tree) >= map.MapTrees.size()) return;
  const TMapTree& record = map.MapTrees[tree];
  int32_t x, z;
  if (!TreeVertex(record, x, z)) return;
  int32_t count;
  switch (record.Kind) {
    case 6:  // pine
      count = 5;
      break;
    case 7:  // bush
      count = 1;
      break;
    case 10:  // dry tree
    case 11:  // stump
      count = 2;
      break;
    case 8:   // hummock
    case 9:   // flowers
    case 12:  // grass
      count = 0;
      break;
    default:
      count = 9;
  }
  const int32_t n = Land_MapSide(map);
  for (int32_t k = 0; k < count; ++k) {
    const int32_t cx = x + NeighbourDX[k], cz = z + NeighbourDZ[k];
    // Vertices run from 0 to n inclusive; neighbours off the map are skipped, so a tree at the
    // edge paints fewer.
    if (cx < 0 || cx > n || cz < 0 || cz > n) continue;
    Weight(map.MapCells(cx, cz), TexGrassForest) = clear ? 0 : 100;
  }
}

void Gen_TextureLandscape(TGenContext& context, int32_t chunk, int32_t centreX, int32_t centreZ,
                          int32_t radius, int32_t filter) {
  TMapState& map = context.Map;
  const int32_t n = context.Side();
  const TTextureCall call{centreX, centreZ, radius, filter};
  const TGenArea area = chunk < 1 ? TGenArea{0, n, 0, n} : Gen_ChunkArea(n, chunk);
  if (area.Empty()) return;
  if (chunk < 1) {
    for (int32_t i = 0; i <= n; ++i) {
      // Only the first 8 bytes are cleared; the painted mark is byte 8 of the same array and
      // survives.
      std::memset(map.MapCells(0, i).Carried4, 0, 8);
      std::memset(map.MapCells(i, 0).Carried4, 0, 8);
    }
  }
  const int32_t s1 = GenInit_Int(map.MapInitRecord, GenInit_TextureSplit1);
  const int32_t s2 = GenInit_Int(map.MapInitRecord, GenInit_TextureSplit2);
  // Cells apart from the rock draw nothing and may share the work; the rock draws random
  // numbers, on this thread in row order.
  auto cells = [&](int32_t first, int32_t last, bool rock) {
    for (int32_t x = first; x <= last; ++x)
      for (int32_t z = area.Z0; z <= area.Z1; ++z) {
        TMapCell& cell = map.MapCells(x, z);
        // The two passes split the cells by this comparison, so no cell is textured twice.
        if ((cell.Kind == LandHigh) != rock || !Texture_CellFilter(map, call, x, z, 0)) continue;
        TextureCell(cell, context.Levels, s1, s2, x, z);
        // Retexturing with an explicit filter drops the hand-painted mark, so a later call with
        // filter 0 may texture the cell again.
        if (filter >= 1) PaintedMark(cell) = 0;
      }
  };
  Gen_ForRowBlocks(context, area.X0, area.X1,
                   [&](int32_t first, int32_t last) { cells(first, last, false); });
  cells(area.X0, area.X1, true);
  if (chunk == 0) {
    context.Step();
    Log_App("Текстурирование ландшафта", 6);
  }
  if (chunk >= 0) {
    // An empty tree vector gives -1 here, and the loop does not run.
    const int32_t count = std::min<int32_t>(map.MapTreeCount, int32_t(map.MapTrees.size()) - 1);
    for (int32_t t = 1; t <= count; ++t) {
      int32_t x, z;
      if (!TreeVertex(map.MapTrees[t], x, z)) continue;
      if (x < area.X0 || x > area.X1 || z < area.Z0 || z > area.Z1) continue;
      // The filter judges the tree's own vertex; the neighbours it paints are not tested
      // separately.
      if (Texture_CellFilter(map, call, x, z, 0)) Tree_PaintGround(map, t, false);
    }
  }
  if (chunk == 0) Log_App("Текстурирование рельефа под растительностью", 6);
  // Runs last because the vertex textures should see the final weights, forest floor included.
  if (chunk >= 1)
    for (int32_t x = area.X0; x <= area.X1; ++x)
      for (int32_t z = area.Z0; z <= area.Z1; ++z)
        if (Texture_CellFilter(map, call, x, z, 0)) Land_CalkVertexTextures(map, x, z);
}
