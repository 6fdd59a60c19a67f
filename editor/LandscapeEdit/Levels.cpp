/*
 * Gives cells their terrain kind from height, water and slope, and reads and writes the
 * generator's settings inside the map's init record. Gen_LevelsAndCliffs runs the passes in a
 * fixed order: levels by height, steep cells to cliffs, gaps between cliffs closed, then some low
 * cliffs turned to rock cliffs. Each pass builds on the kinds and slopes left by those before.
 * Work layer 4 must be filled beforehand, as it shifts the summit and snow limits, and VertexMask
 * is overwritten.
 */
#include "editor/LandscapeEdit/Levels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "editor/LandscapeEdit/ToolData.h"
#include "engine/Tv6_System/DebugLog.h"
#include "landscape/TerrainGrid.h"
#include "landscape/TerrainWorkers.h"

// Each limit lies 5 below its level. With levels 200, 800 and 1400, heights up to 195 are beach,
// 196 to 795 flat and 796 to 1395 hill; above that, 0 leaves the choice to the caller.
uint8_t Gen_LowLandKind(int32_t h, const TGenLevels& levels) {
  if (h <= levels.LowLandLevel - 5) return LandBeach;
  if (h <= levels.HighLandLevel - 5) return LandFlat;
  if (h <= levels.RockLevel - 5) return LandHill;
  return 0;
}

// The levels from low land up are spaced evenly by highLand - lowLand: 200 and 800 give a rock
// level of 1400, a summit level of 2000 and a water level of 25.
TGenLevels GenLevels_Make(int32_t lowLand, int32_t highLand) {
  TGenLevels levels;
  levels.WaterLevel = lowLand / 8;
  levels.LowLandLevel = lowLand;
  levels.HighLandLevel = highLand;
  levels.RockLevel = 2 * highLand - lowLand;
  levels.SummitLevel = 2 * levels.RockLevel - highLand;
  levels.RockSpan = 3050;
  return levels;
}

namespace {
uint8_t* InitBytes(TMapInit& init) { return reinterpret_cast<uint8_t*>(&init); }
const uint8_t* InitBytes(const TMapInit& init) { return reinterpret_cast<const uint8_t*>(&init); }
// Zones lie 48 bytes apart and modes 4, so zone 2, mode 3 is at 108 plus the field. Values out of
// range are clamped: zone 9 reads zone 6.
int32_t ProfileOffset(int32_t zone, int32_t mode, TProfile field) {
  zone = std::clamp(zone, 1, 6);
  mode = std::clamp(mode, 1, 3);
  return 48 * zone + 4 * mode + int32_t(field);
}
}  // namespace

int32_t GenInit_Int(const TMapInit& init, TGenInitField field) {
  int32_t value;
  std::memcpy(&value, InitBytes(init) + int32_t(field), sizeof value);
  return value;
}
void GenInit_SetInt(TMapInit& init, TGenInitField field, int32_t value) {
  std::memcpy(InitBytes(init) + int32_t(field), &value, sizeof value);
}
uint8_t GenInit_Byte(const TMapInit& init, TGenInitField field) { return InitBytes(init)[int32_t(field)]; }
void GenInit_SetByte(TMapInit& init, TGenInitField field, uint8_t value) {
  InitBytes(init)[int32_t(field)] = value;
}
float GenProfile(const TMapInit& init, int32_t zone, int32_t mode, TProfile field) {
  float value;
  std::memcpy(&value, InitBytes(init) + ProfileOffset(zone, mode, field), sizeof value);
  return value;
}
void GenProfile_Set(TMapInit& init, int32_t zone, int32_t mode, TProfile field, float value) {
  std::memcpy(InitBytes(init) + ProfileOffset(zone, mode, field), &value, sizeof value);
}

int32_t TGenContext::Side() const { return std::clamp(Map.MapInitRecord.MapSide, 0, Map_MaxSide); }
void TGenContext::Step() {
  if (ProgressStep) ProgressStep();
}
void TGenContext::StartProgress(int32_t divisor) {
  ProgressDivisor = divisor > 0 ? divisor : 1;
  ProgressShown = 0;
}
// Steps at most once per call, even when the value jumps several marks, and a falling value does
// nothing. With a divisor of 50, going from 0 to 149 gives one step.
void TGenContext::ShowProgress(int32_t value) {
  const int32_t shown = value / ProgressDivisor;
  if (shown > ProgressShown) {
    ProgressShown = shown;
    Step();
  }
}

void Gen_ForRowBlocks(TGenContext& context, int32_t first, int32_t last,
                      const std::function<void(int32_t, int32_t)>& rows) {
  auto work = [&](int32_t a, int32_t b) { rows(first + a, first + b); };
  Terrain_ForChunks(context.Workers, last - first + 1, 16, work);
}

// Chunks are numbered from 1 with Z running fastest: with 4 per row, chunk 6 is the second in X
// and the second in Z. The last chunk of a row also takes the edge vertices at side.
TGenArea Gen_ChunkArea(int32_t side, int32_t chunk) {
  const int32_t perRow = side / LAND_CELL_SIZE;
  if (chunk < 1 || perRow < 1 || chunk > perRow * perRow) return {};
  TGenArea area;
  area.X0 = (chunk - 1) / perRow * LAND_CELL_SIZE;
  area.Z0 = (chunk - 1) % perRow * LAND_CELL_SIZE;
  area.X1 = area.X0 + LAND_CELL_SIZE - 1;
  area.Z1 = area.Z0 + LAND_CELL_SIZE - 1;
  if (area.X1 >= side - 1) area.X1 = side;
  if (area.Z1 >= side - 1) area.Z1 = side;
  return area;
}

namespace {
constexpr bool IsCliffOrSnow(uint8_t kind) { return Land_IsCliffKind(kind); }
constexpr bool IsLowCliff(uint8_t kind) {
  return kind == BreakBeach || kind == BreakFlat || kind == BreakHill;
}
constexpr bool IsLowLand(uint8_t kind) { return kind == LandBeach || kind == LandFlat || kind == LandHill; }

// Slope angles by height difference, sides and diagonals: the arctangent in single precision,
// times 57.
struct TSlopeTables {
  std::array<uint8_t, 65536> Side, Diagonal;
  TSlopeTables() {
    // Indexed by the height difference itself, at most 65535 for 16-bit heights. A difference of
    // 100 gives 45 for sides and 35 for diagonals.
    for (int32_t d = 0; d < 65536; ++d) {
      const float side = std::atan(float((long double)d / 100.0L));
      const float diagonal = std::atan(float((long double)d / 141.0L));
      Side[d] = uint8_t(std::nearbyint((long double)side * 57));
      Diagonal[d] = uint8_t(std::nearbyint((long double)diagonal * 57));
    }
  }
};
const TSlopeTables& SlopeTables() {
  static const TSlopeTables tables;
  return tables;
}

void ForRows(TGenContext& context, const TGenArea& area, const std::function<void(int32_t)>& row) {
  Gen_ForRowBlocks(context, area.X0, area.X1, [&](int32_t first, int32_t last) {
    for (int32_t x = first; x <= last; ++x) row(x);
  });
}

int16_t Layer4(int32_t x, int32_t z) { return WorkLayer(4)[x * kWorkLayerSide + z]; }

void SetLevels(TGenContext& context, const TGenArea& area) {
  TMapScenario& map = context.Map;
  const TGenLevels& lv = context.Levels;
  ForRows(context, area, [&](int32_t x) {
    for (int32_t z = area.Z0; z <= area.Z1; ++z) {
      TMapCell& cell = map.MapCells(x, z);
      const int32_t h = cell.Height, w = cell.WaterHeight;
      uint8_t kind = Gen_LowLandKind(h, lv);
      // Water overrides the land kind, and 150 or more below the surface is deep. Above the hills,
      // with a summit level of 2000 and a layer value of 0, rock reaches up to 1500.
      if (h <= w - 150)
        kind = WaterDeep;
      else if (h <= w)
        kind = WaterShalow;
      else if (kind == 0)
        kind = h <= Layer4(x, z) + lv.SummitLevel - 500 ? LandRock : LandHigh;
      cell.Kind = kind;
    }
  });
}

// Takes the steepest angle to any neighbour on the map. Of the neighbours only the heights are
// read, and these do not change here, so the rows can be handled in any order.
void FindSlopes(TGenContext& context, const TGenArea& area, int32_t n, int32_t cliffAngle, bool progress) {
  TMapState& map = context.Map;
  const TSlopeTables& tables = SlopeTables();
  ForRows(context, area, [&](int32_t x) {
    for (int32_t z = area.Z0; z <= area.Z1; ++z) {
      TMapCell& cell = map.MapCells(x, z);
      uint8_t angle = 0;
      for (int32_t k = 1; k <= 8; ++k) {
        const int32_t nx = x + NeighbourDX[k], nz = z + NeighbourDZ[k];
        if (nx < 0 || nx > n || nz < 0 || nz > n) continue;
        const int32_t d = std::abs(int32_t(cell.Height) - map.MapCells(nx, nz).Height);
        angle = std::max(angle, k <= 4 ? tables.Side[d] : tables.Diagonal[d]);
      }
      map.MapVertices(x, z).WorkField = angle;
      cell.Slope = angle;
      // The number after a land kind is its cliff kind. SetLevels must have reset the kinds
      // before, or a second run would raise them again; water is not raised.
      if (angle >= cliffAngle && cell.Kind > WaterShalow) ++cell.Kind;
    }
  });
  if (progress) {
    context.StartProgress(n / 20);
    for (int32_t x = area.X0; x <= area.X1; ++x) context.ShowProgress(x);
  }
}

// Pairs of neighbour offsets that face each other across the cell: opposite sides, opposite
// corners, or a side and a corner beyond the cell. Cliffs on both make the cell a gap in a cliff
// line.
constexpr int8_t kPairs[12][4] = {{0, -1, 0, 1},  {-1, 0, 1, 0},  {1, 1, -1, -1}, {1, -1, -1, 1},
                                  {0, -1, -1, 1}, {0, -1, 1, 1},  {-1, 0, 1, 1},  {-1, 0, 1, -1},
                                  {0, 1, 1, -1},  {0, 1, -1, -1}, {1, 0, -1, -1}, {1, 0, -1, 1}};

void CloseCliffs(TGenContext& context, const TGenArea& area, int32_t n, int32_t cliffAngle) {
  TMapScenario& map = context.Map;
  const TGenLevels& lv = context.Levels;
  uint8_t* mask = VertexMask();
  std::memset(mask, 0, size_t(kWorkLayerSide) * kWorkLayerSide);
  TGenArea inner = area;
  // The map's edge rows are left out because the pair test reads neighbours without a bounds
  // check.
  if (inner.X0 == 0) inner.X0 = 1;
  if (inner.Z0 == 0) inner.Z0 = 1;
  if (inner.X1 == n) inner.X1 = n - 1;
  if (inner.Z1 == n) inner.Z1 = n - 1;
  if (inner.Empty()) return;
  ForRows(context, inner, [&](int32_t x) {
    for (int32_t z = inner.Z0; z <= inner.Z1; ++z) {
      const TMapCell& cell = map.MapCells(x, z);
      const int32_t h = cell.Height;
      if (cell.Kind < LandBeach || cell.Kind > LandHigh || cell.Kind % 2 != 0) continue;
      // Cells up to 25 above a level are not closed. With levels 200, 800 and 1400 the heights
      // taken are 26 to 199, 226 to 799 and 826 to 1399.
      const bool underLevel = (25 < h && h < lv.LowLandLevel) ||
                              (lv.LowLandLevel + 25 < h && h < lv.HighLandLevel) ||
                              (lv.HighLandLevel + 25 < h && h < lv.RockLevel);
      if (!underLevel || cell.Slope < cliffAngle - 15) continue;
      for (const auto& p : kPairs)
        if (IsCliffOrSnow(map.MapCells(x + p[0], z + p[1]).Kind) &&
            IsCliffOrSnow(map.MapCells(x + p[2], z + p[3]).Kind)) {
          mask[x * kWorkLayerSide + z] = 1;
          break;
        }
    }
  });
  // Kinds change only after all gaps are marked, so a newly closed cell does not count as a cliff
  // for its neighbours and the row order does not matter.
  ForRows(context, inner, [&](int32_t x) {
    for (int32_t z = inner.Z0; z <= inner.Z1; ++z) {
      TMapCell& cell = map.MapCells(x, z);
      if (mask[x * kWorkLayerSide + z]) ++cell.Kind;
      if (cell.Height > Layer4(x, z) + lv.RockSpan) cell.Kind = BreakSnow;
    }
  });
}

// Cliffs that lean on a rock cliff, or stand alone above their land, become rock cliffs, and
// the change runs down every lower low cliff they touch.
void CliffMountains(TGenContext& context, const TGenArea& area, int32_t n) {
  TMapScenario& map = context.Map;
  auto onMap = [n](int32_t x, int32_t z) { return x >= 0 && x <= n && z >= 0 && z <= n; };
  std::vector<int32_t> current, next;
  for (int32_t x = area.X0; x <= area.X1; ++x) {
    for (int32_t z = area.Z0; z <= area.Z1; ++z) {
      const TMapCell& cell = map.MapCells(x, z);
      if (!IsLowCliff(cell.Kind)) continue;
      // r is the highest point seen so far. A peak needs no higher neighbour and low land more
      // than 55 below: at a cell height of 600, flat land at 545 rules it out, at 544 it does not.
      int32_t r = cell.Height;
      bool peak = true, selected = false;
      for (int32_t k = 1; k <= 8 && !selected; ++k) {
        const int32_t nx = x + NeighbourDX[k], nz = z + NeighbourDZ[k];
        if (!onMap(nx, nz)) continue;
        const TMapCell& other = map.MapCells(nx, nz);
        if (other.Kind == BreakHigh) selected = true;
        if (other.Height > r) r = other.Height;
        if (IsLowLand(other.Kind) && other.Height >= r - 55) peak = false;
      }
      if (selected || (peak && r == cell.Height)) current.push_back(x * kWorkLayerSide + z);
    }
    if (x > 0 && x % 256 == 0) context.Step();
  }
  Log_App("Превращаем обрывы-горы в горы", 6);
  // A cell joins the next list once: the kinds come out the same as with repeated entries, and
  // the lists stay within the map's size.
  uint8_t* queued = VertexMask();
  std::memset(queued, 0, size_t(kWorkLayerSide) * kWorkLayerSide);
  const int32_t firstSize = int32_t(current.size());
  const int32_t blocks = (n / 128) * (n / 128);
  context.StartProgress(blocks > 0 ? firstSize / blocks : 1);
  while (!current.empty()) {
    next.clear();
    for (const int32_t index : current) {
      const int32_t x = index / kWorkLayerSide, z = index % kWorkLayerSide;
      TMapCell& cell = map.MapCells(x, z);
      cell.Kind = BreakHigh;
      for (int32_t k = 1; k <= 8; ++k) {
        const int32_t nx = x + NeighbourDX[k], nz = z + NeighbourDZ[k];
        if (!onMap(nx, nz)) continue;
        const TMapCell& other = map.MapCells(nx, nz);
        const int32_t otherIndex = nx * kWorkLayerSide + nz;
        if (other.Height < cell.Height && IsLowCliff(other.Kind) && !queued[otherIndex]) {
          queued[otherIndex] = 1;
          next.push_back(otherIndex);
        }
      }
    }
    current.swap(next);
    // The value can fall when a wave grows; ShowProgress then does nothing.
    context.ShowProgress(firstSize - int32_t(current.size()));
  }
  Log_App("Превращаем обрывы-горы в горы", 6);
}
}  // namespace

void Gen_LevelsAndCliffs(TGenContext& context, int32_t chunk) {
  const int32_t n = context.Side();
  if (n < 1) return;
  TGenArea area;
  if (chunk <= 0) {
    area = {0, n, 0, n};
    // With mountain borders, a strip of 32 cells along each edge is left out of the area; only the
    // spread in CliffMountains can still reach into it.
    if (GenInit_Byte(context.Map.MapInitRecord, GenInit_MountainBorders)) area = {32, n - 32, 32, n - 32};
  } else {
    area = Gen_ChunkArea(n, chunk);
  }
  if (area.Empty()) return;
  const bool whole = chunk == 0;
  const int32_t cliffAngle = context.Map.MapInitRecord.CliffAngle;

  SetLevels(context, area);
  if (whole) Log_App("Расстановка уровней", 6);
  FindSlopes(context, area, n, cliffAngle, whole);
  if (whole) Log_App("Поиск обрывов", 6);
  CloseCliffs(context, area, n, cliffAngle);
  // CliffMountains follows cliffs beyond the area, across the whole map, so the work on a single
  // chunk ends here.
  if (!whole) return;
  Log_App("Установка обрывов", 6);
  CliffMountains(context, area, n);
}
