/*
 * Makes a classified noise relief playable by reworking the height and kind of the map cells, one
 * stage per function. The stages that mark cells share the byte mask from VertexMask(); each fills
 * it before use, so a mark means nothing once its stage is over. Heights are hundredths of the
 * profile unit, hence the factor 100 wherever a profile value becomes a cell height. Gen_ShoreLine
 * carries the cell heights into every vertex and Gen_MountainBorder only into those it raises, so
 * a stage that changes heights needs the full pass after it.
 */
#include "editor/LandscapeEdit/ReliefCleanup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "engine/Tv6_System/DebugLog.h"
#include "landscape/TerrainGrid.h"

namespace {
constexpr size_t kMaskBytes = size_t(kWorkLayerSide) * kWorkLayerSide;
// x is the major index: cell / kWorkLayerSide gives x back and cell % kWorkLayerSide gives z. The
// same number indexes the mask, the work layers and the raw data of the map arrays.
int32_t Index(int32_t x, int32_t z) { return x * kWorkLayerSide + z; }

// (5 x own + the on-map neighbours) div (5 + their count), in place in row order, on marked cells.
void SmoothMarked(TMapScenario& map, int32_t n) {
  // Neighbours earlier in the scan are read after their own smoothing, so the loop order is part
  // of the result and the rows can't be shared out among workers.
  const uint8_t* mask = VertexMask();
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) {
      if (!mask[Index(x, z)]) continue;
      int32_t sum = 5 * map.MapCells(x, z).Height, count = 5;
      for (int32_t k = 1; k <= 8; ++k) {
        const int32_t nx = x + NeighbourDX[k], nz = z + NeighbourDZ[k];
        if (!Gen_OnMap(n, nx, nz)) continue;
        sum += map.MapCells(nx, nz).Height;
        ++count;
      }
      // An inner cell at 100 among eight at 200 gets (500 + 1600) / 13 = 161, the fraction cut
      // off. In a map corner only three neighbours count and the divisor is 8.
      map.MapCells(x, z).Height = int16_t(sum / count);
    }
}

// kind is a plain function pointer, so a lambda passed here can't capture anything.
bool HasNeighbour(const TMapScenario& map, int32_t n, int32_t x, int32_t z, bool (*kind)(uint8_t)) {
  for (int32_t k = 1; k <= 8; ++k) {
    const int32_t nx = x + NeighbourDX[k], nz = z + NeighbourDZ[k];
    if (Gen_OnMap(n, nx, nz) && kind(map.MapCells(nx, nz).Kind)) return true;
  }
  return false;
}

// One hill: cells of the allowed kinds within r rise to height(dist) where lower; the mask is
// cleared within r / 2.
template <class Height>
void Hill(TMapScenario& map, int32_t n, int32_t cx, int32_t cz, int32_t r, uint8_t kindA, uint8_t kindB,
          Height&& height) {
  uint8_t* mask = VertexMask();
  for (int32_t x = cx - r; x <= cx + r; ++x)
    for (int32_t z = cz - r; z <= cz + r; ++z) {
      if (!Gen_OnMap(n, x, z)) continue;
      const long double dist = std::sqrt((long double)((x - cx) * (x - cx) + (z - cz) * (z - cz)));
      if (dist > r) continue;
      TMapCell& cell = map.MapCells(x, z);
      if (cell.Kind == kindA || cell.Kind == kindB) {
        const int16_t h = Gen_Height16(height(dist) * 100);
        // Hills only raise, so where two overlap the higher one wins and no earlier slope is cut.
        // The cell keeps its kind.
        if (cell.Height < h) cell.Height = h;
      }
      // Clearing doesn't ask for the kind or whether the cell rose. With r = 20, cells closer than
      // 10 to the centre can't become the centre of a later hill until the mask is refilled.
      if (dist < r / 2.0L) mask[Index(x, z)] = 0;
    }
}

// Falls smoothly from 2 at the centre through 1 at r / 2 to 0 at r. The callers' factor 20 / 40
// halves it, so those hills run from the full peak to the base height at the rim.
long double Bell(long double dist, int32_t r) {
  return std::cos(dist * std::numbers::pi_v<long double> / r) + 1;
}

// Draws list entries (1-based) until one whose cell is unmasked; -1 when none is left, where an
// endless redraw would never end.
int32_t DrawEntry(const std::vector<int32_t>& list) {
  const uint8_t* mask = VertexMask();
  const int32_t count = int32_t(list.size());
  for (int32_t tries = 0;; ++tries) {
    // The whole list is checked only once in 4096 failed draws, which keeps the usual draw cheap.
    // The list must not be empty; the callers ask for more than four entries.
    if (tries > 0 && tries % 4096 == 0 &&
        std::none_of(list.begin(), list.end(), [&](int32_t cell) { return mask[cell] != 0; }))
      return -1;
    const int32_t entry = EdRandom(count);
    // The result is the cell's index, not its place in the list.
    if (mask[list[entry]]) return list[entry];
  }
}

// Lowland cells listed once for each neighbour of the given kind, row by row.
std::vector<int32_t> EdgeList(TGenContext& context, uint8_t neighbourKind, bool unmaskedOnly) {
  TMapScenario& map = context.Map;
  const int32_t n = context.Side();
  const uint8_t* mask = VertexMask();
  std::vector<int32_t> list;
  for (int32_t x = 0; x <= n; ++x) {
    for (int32_t z = 0; z <= n; ++z) {
      if (map.MapCells(x, z).Kind != LandFlat || (unmaskedOnly && !mask[Index(x, z)])) continue;
      for (int32_t k = 1; k <= 8; ++k) {
        const int32_t nx = x + NeighbourDX[k], nz = z + NeighbourDZ[k];
        // A cell with five such neighbours is listed five times and is five times as likely to be
        // drawn, which favours cells deep in a bend of the edge.
        if (Gen_OnMap(n, nx, nz) && map.MapCells(nx, nz).Kind == neighbourKind) list.push_back(Index(x, z));
      }
    }
    if (x > 0 && x % 128 == 0) context.Step();
  }
  return list;
}
}  // namespace

void Gen_LowlandSmoothing(TGenContext& context, const TGenRun& run) {
  TMapScenario& map = context.Map;
  const int32_t n = context.Side();
  const TGenZones& zones = Gen_Zones();
  // Halfway between the start and the threshold of zone 3; only cells below it are smoothed,
  // though higher neighbours still count in their mean.
  const long double limit = (zones.Start[3] + zones.Threshold[3]) / 2.0L;
  for (int32_t pass = 0; pass < 4; ++pass)
    for (int32_t x = 0; x <= n; ++x) {
      for (int32_t z = 0; z <= n; ++z) {
        TMapCell& cell = map.MapCells(x, z);
        if (!(cell.Height < limit)) continue;
        int32_t sum = 0, count = 0;
        for (int32_t k = 0; k <= 8; ++k) {
          const int32_t nx = x + NeighbourDX[k], nz = z + NeighbourDZ[k];
          if (!Gen_OnMap(n, nx, nz)) continue;
          sum += map.MapCells(nx, nz).Height;
          ++count;
        }
        cell.Height = int16_t(sum / count);
      }
      if (x > 0 && x % 128 == 0) context.Step();
    }
  // Smoothing moved heights without touching the kinds, so the zones must be worked out after the
  // last pass.
  Gen_NormalizeZones(context, run);
}

// Collects the water cells in row order, then floods from each one not yet reached, through all
// eight neighbours. In the mask 1 means not reached yet; with three water cells or fewer nothing
// is done.
void Gen_Puddles(TGenContext& context) {
  TMapState& map = context.Map;
  const int32_t n = context.Side();
  std::vector<int32_t> water;
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z)
      if (map.MapCells(x, z).Kind < LandBeach) water.push_back(Index(x, z));
  if (water.size() <= 3) return;
  uint8_t* mask = VertexMask();
  std::memset(mask, 1, kMaskBytes);
  context.Step();
  const int32_t blocks = (n / 128) * (n / 128);
  // A side below 128 gives no blocks, and the test keeps that from dividing by zero.
  context.StartProgress(blocks > 0 ? int32_t(water.size()) / blocks : 0);
  const int16_t shore = int16_t(Gen_Zones().Start[2] + 1);
  // The lake's own cells: a lake number past the vertex field's range must not join two lakes.
  std::vector<int32_t> lake, frontier, next;
  int32_t group = 0;
  size_t entry = 0;  // cells before it are in lakes already
  for (;;) {
    while (entry + 1 < water.size() && !mask[water[entry]]) ++entry;
    context.ShowProgress(int32_t(entry + 1));
    // The search above stops on the last entry even if it is already taken, so a cleared mask here
    // means that every water cell has its lake.
    if (!mask[water[entry]]) break;
    ++group;
    const int32_t first = water[entry];
    mask[first] = 0;
    map.MapVertices.Data()[first].GroupField = int16_t(group);
    lake.assign(1, first);
    frontier.assign(1, first);
    while (!frontier.empty()) {
      next.clear();
      for (const int32_t cell : frontier) {
        const int32_t x = cell / kWorkLayerSide, z = cell % kWorkLayerSide;
        for (int32_t k = 1; k <= 8; ++k) {
          const int32_t nx = x + NeighbourDX[k], nz = z + NeighbourDZ[k];
          if (!Gen_OnMap(n, nx, nz)) continue;
          const int32_t other = Index(nx, nz);
          if (map.MapCells(nx, nz).Kind >= LandBeach || !mask[other]) continue;
          // Cleared when the cell is queued, not when it is visited; otherwise two frontier cells
          // could add the same neighbour twice and inflate the lake's size.
          mask[other] = 0;
          map.MapVertices.Data()[other].GroupField = int16_t(group);
          next.push_back(other);
          lake.push_back(other);
        }
      }
      frontier.swap(next);
    }
    // A lake of 999 cells is filled and one of 1000 stays. Changing the kind at once can't disturb
    // later floods, as these cells are already cleared in the mask.
    if (lake.size() < 1000)
      for (const int32_t cell : lake) {
        TMapCell& c = map.MapCells.Data()[cell];
        c.Height = shore;
        c.Kind = LandBeach;
      }
  }
  Log_App("Удаление луж", 6);
}

// Spreads a link from the water through the shore cells, pass after pass, until a pass links
// nothing new. A cleared mask marks a linked cell; what is still flagged at the end becomes
// lowland.
int32_t Gen_DryHollows(TGenContext& context) {
  TMapState& map = context.Map;
  const int32_t n = context.Side();
  uint8_t* mask = VertexMask();
  std::memset(mask, 1, kMaskBytes);
  std::vector<int32_t> shore;
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z)
      if (map.MapCells(x, z).Kind == LandBeach) shore.push_back(Index(x, z));
  context.Step();
  // The four sides and four of the eight knight's moves, with no diagonals: the cell (10, 10) sees
  // water at (11, 12) but not at (11, 11).
  static constexpr int8_t kProbes[8][2] = {{1, 0}, {0, 1},  {-1, 0}, {0, -1},
                                           {1, 2}, {1, -2}, {2, 1},  {-2, 1}};
  int32_t passes = 0;
  // Linked cells leave the list: a pass sees the same flagged cells in the same order.
  std::vector<int32_t> flagged = shore, still;
  bool changed = !flagged.empty();
  while (changed) {
    changed = false;
    still.clear();
    for (const int32_t cell : flagged) {
      const int32_t x = cell / kWorkLayerSide, z = cell % kWorkLayerSide;
      bool linked = false;
      for (const auto& p : kProbes) {
        const int32_t px = x + p[0], pz = z + p[1];
        if (Gen_OnMap(n, px, pz) && (map.MapCells(px, pz).Kind <= WaterShalow || !mask[Index(px, pz)])) {
          linked = true;
          break;
        }
      }
      if (linked) {
        // Takes effect within the same pass, so a link can run along many cells in list order
        // before the next pass starts.
        mask[cell] = 0;
        changed = true;
      } else {
        still.push_back(cell);
      }
    }
    flagged.swap(still);
    ++passes;
    context.Step();
  }
  context.MinimapHeightOffset = (n / 128) * (n / 128) - passes;
  const int16_t low = int16_t(Gen_Zones().Start[3]);
  for (const int32_t cell : flagged) {
    TMapCell& c = map.MapCells.Data()[cell];
    c.Height = low;
    c.Kind = LandFlat;
  }
  context.Step();
  Log_App("Удаление сухих низин", 6);
  return passes;
}

// Marks gather over the three layers before any height changes, so a cell on the seams of several
// layers is still smoothed only once.
void Gen_ModeSeams(TGenContext& context) {
  TMapScenario& map = context.Map;
  const int32_t n = context.Side();
  const int32_t s1 = GenInit_Int(map.MapInitRecord, GenInit_TextureSplit1);
  const int32_t s2 = GenInit_Int(map.MapInitRecord, GenInit_TextureSplit2);
  uint8_t* mask = VertexMask();
  std::memset(mask, 0, kMaskBytes);
  for (int32_t layer = 2; layer <= 4; ++layer) {
    const int16_t* values = WorkLayer(layer);
    auto mode = [&](int32_t x, int32_t z) {
      const int32_t v = values[Index(x, z)];
      // The first split belongs to mode 1 and the second to mode 3: with splits 100 and 200, 100
      // gives 1, 101 to 199 give 2, and 200 gives 3.
      return v <= s1 ? 1 : v < s2 ? 2 : 3;
    };
    Gen_ForRowBlocks(context, 0, n, [&](int32_t first, int32_t last) {
      for (int32_t x = first; x <= last; ++x)
        for (int32_t z = 0; z <= n; ++z) {
          const int32_t own = mode(x, z);
          for (int32_t k = 1; k <= 8; ++k) {
            const int32_t nx = x + NeighbourDX[k], nz = z + NeighbourDZ[k];
            // Both cells of a seam see the other's mode, so both sides get marked. A block writes
            // only the mask of its own rows.
            if (Gen_OnMap(n, nx, nz) && mode(nx, nz) != own) {
              mask[Index(x, z)] = 1;
              break;
            }
          }
        }
    });
  }
  SmoothMarked(map, n);
  Log_App("Сглаживание обрывов на границах", 6);
}

// Raises three groups of hills in turn. The plains keep the mask left by the plateau edges, so
// their centres stay off the cores of those hills.
void Gen_Hills(TGenContext& context) {
  TMapState& map = context.Map;
  const TMapInit& init = map.MapInitRecord;
  const int32_t n = context.Side();
  const TGenZones& zones = Gen_Zones();
  const int32_t span = zones.Threshold[3] - zones.Start[3];
  const long double side = n / 1000.0L;
  // The number grows with the map's area: side 1024, span 50 and a setting of 10 give 1.0486 * 50
  // * 10 / 5, rounded to 105. Each of the two edge groups then tries 105 / 4 = 26.
  const int32_t hills = int32_t(std::nearbyint(side * side * span * GenInit_Int(init, GenInit_Hills) / 5));
  // With a start of 30 and a threshold of 90 this is 50, so plain hills are centred where the work
  // value is 51 to 90.
  const int32_t third = span / 3 + zones.Start[3];
  uint8_t* mask = VertexMask();

  // Plateau edges.
  std::memset(mask, 1, kMaskBytes);
  std::vector<int32_t> list = EdgeList(context, LandHill, false);
  std::memset(mask, 1, kMaskBytes);
  Log_App("Поиск обрывов плоскогорий", 6);
  if (list.size() > 4) {
    const long double a = GenProfile(init, 3, 2, TProfile::Bottom), b = GenProfile(init, 3, 2, TProfile::Top);
    for (int32_t i = 0; i < hills / 4; ++i) {
      const int32_t cell = DrawEntry(list);
      if (cell < 0) break;
      Hill(map, n, cell / kWorkLayerSide, cell % kWorkLayerSide, 20, LandFlat, LandHill,
           [&](long double d) { return a + Bell(d, 20) * (b - a) * 20 / 40; });
    }
    Log_App("Холмы на обрывах плоскогорий", 6);
  }

  // Plains: a centre on unmasked middle lowland.
  {
    const long double a = GenProfile(init, 3, 2, TProfile::Bottom), b = GenProfile(init, 3, 2, TProfile::Top);
    auto fits = [&](int32_t x, int32_t z) {
      const int32_t v = map.MapVertices(x, z).WorkField;
      return mask[Index(x, z)] && v > third && v <= zones.Threshold[3];
    };
    for (int32_t i = 0; i < hills; ++i) {
      int32_t x = 0, z = 0;
      bool found = false;
      for (int32_t tries = 0;; ++tries) {
        // After 4096 misses the whole range of centres is scanned; if none fits, the search ends
        // instead of drawing forever.
        if (tries > 0 && tries % 4096 == 0) {
          bool any = false;
          for (int32_t cx = 0; cx < n && !any; ++cx)
            for (int32_t cz = 0; cz < n && !any; ++cz) any = fits(cx, cz);
          if (!any) break;
        }
        x = EdRandom(n);
        z = EdRandom(n);
        if (fits(x, z)) {
          found = true;
          break;
        }
      }
      if (!found) break;
      const int32_t r = 16 + EdRandom(16);
      // The factor r / 64 ties height to width: at r = 16 the peak is halfway from a to b, and at
      // r = 32 it would be b itself.
      Hill(map, n, x, z, r, LandFlat, LandHill,
           [&](long double d) { return a + Bell(d, r) * (b - a) * r / 64; });
    }
    context.Step();
    Log_App("Холмы на равнинах", 6);
  }

  // Plain edges toward the shore.
  list = EdgeList(context, LandBeach, true);
  // The list above left out the cores of the earlier hills. From here the mask only has to keep
  // the plain-edge hills apart.
  std::memset(mask, 1, kMaskBytes);
  Log_App("Поиск обрывов равнин", 6);
  if (list.size() > 4) {
    const long double a = GenProfile(init, 2, 2, TProfile::Bottom);
    for (int32_t i = 0; i < hills / 4; ++i) {
      const int32_t cell = DrawEntry(list);
      if (cell < 0) break;
      // Read before the hill changes the map. The peak equals the cell's own height, so the beach
      // is raised in a slope that meets the plain and falls to a at the rim.
      const long double c = map.MapCells.Data()[cell].Height;
      Hill(map, n, cell / kWorkLayerSide, cell % kWorkLayerSide, 20, LandBeach, LandFlat,
           [&](long double d) { return a + Bell(d, 20) * (c / 100 - a) * 20 / 40; });
    }
    Log_App("Холмы на обрывах равнин", 6);
  }
}

// Only shore cells touching water are smoothed, which softens the step at the waterline and leaves
// the rest of the beach as it is.
void Gen_ShoreLine(TGenContext& context) {
  TMapState& map = context.Map;
  const int32_t n = context.Side();
  uint8_t* mask = VertexMask();
  std::memset(mask, 0, kMaskBytes);
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z)
      if (map.MapCells(x, z).Kind == LandBeach &&
          HasNeighbour(map, n, x, z, [](uint8_t kind) { return kind < LandBeach; }))
        mask[Index(x, z)] = 1;
  SmoothMarked(map, n);
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) {
      // Runs over the whole map, not just the marked cells, because other stages change cell
      // heights without moving the vertices.
      Gen_SetVertex(map, x, z);
      map.MapCells(x, z).SkyLight = 255;
    }
  Log_App("Сглаживание уреза воды", 6);
  context.Step();
}

// Walks the border in steps of four cells, samples the heights there and raises a round stamp at
// each stop that is still above zero.
void Gen_MountainBorder(TGenContext& context, const TGenRun& run) {
  TMapState& map = context.Map;
  const int32_t n = context.Side();
  if (n < 8) return;
  // The stops of the walk: along the first index, the second, back along the first, back along
  // the second; side 1..4 with each.
  struct TStop {
    int32_t X, Z, Side;
  };
  std::vector<TStop> stops;
  {
    int32_t x = 0, z = 0;
    // Each loop stops before adding its far corner, which the next loop adds as its first stop.
    // The ring therefore has no duplicates, and side 1024 gives 1024 stops.
    for (; x < n; x = std::min(x + 4, n)) stops.push_back({x, z, 1});
    for (; z < n; z = std::min(z + 4, n)) stops.push_back({x, z, 2});
    for (; x > 0; x = std::max(x - 4, 0)) stops.push_back({x, z, 3});
    for (; z > 0; z = std::max(z - 4, 0)) stops.push_back({x, z, 4});
  }
  const int32_t count = int32_t(stops.size());
  std::vector<int32_t> samples(count);
  for (int32_t i = 0; i < count; ++i) samples[i] = map.MapCells(stops[i].X, stops[i].Z).Height;
  for (int32_t pass = 0; pass < 4; ++pass)
    for (int32_t i = 0; i < count; ++i)
      if (samples[i] >= 1 && (samples[(i + count - 1) % count] < 0 || samples[(i + 1) % count] < 0))
        samples[i] = 0;

  const long double top = GenProfile(map.MapInitRecord, 5, 1, TProfile::Top);
  for (int32_t i = 0; i < count; ++i) {
    // All random values are drawn before the stop can be skipped, so the random sequence stays the
    // same whichever stops are open.
    const int32_t set = EdRandom(2) + 1, variant = EdRandom(4);
    long double strength = (EdRandom_Real() + 5) / 6;
    const int32_t dx = EdRandom(5) - 2, dz = EdRandom(5) - 2;
    int32_t cx = stops[i].X + dx, cz = stops[i].Z + dz;
    // Such a centre moves eight cells inward, away from its own side, and loses a quarter of its
    // strength, giving a lower second row behind the border.
    if (cx % 8 == 4 || cz % 8 == 4) {
      switch (stops[i].Side) {
        case 1:
          cz += 8;
          break;
        case 2:
          cx -= 8;
          break;
        case 3:
          cz -= 8;
          break;
        default:
          cx += 8;
          break;
      }
      strength = strength * 3 / 4;
    }
    if (samples[i] <= 0) continue;
    const uint8_t* stamp = run.BorderStamp ? run.BorderStamp(set, variant) : nullptr;
    if (!stamp) continue;
    for (int32_t si = -20; si <= 20; ++si)
      for (int32_t sj = -20; sj <= 20; ++sj) {
        const int32_t x = cx + si, z = cz + sj;
        if (!Gen_OnMap(n, x, z) || std::sqrt((long double)(si * si + sj * sj)) > 20) continue;
        // The stamp is 41 by 41 bytes with si as the major index. At strength 0.9 and top 60, a
        // byte of 255 gives 5400 and one of 85 gives 1800.
        const long double h = strength * 100 * top * stamp[(si + 20) * 41 + (sj + 20)] / 255;
        TMapCell& cell = map.MapCells(x, z);
        if (cell.Height >= h) continue;
        cell.Height = Gen_Height16(h);
        // Tree numbers start at 1. A tree on a raised cell must move with the ground, or it would
        // be buried.
        const int32_t tree = map.MapVertices(x, z).Tree;
        if (tree >= 1 && tree <= map.MapTreeCount) map.MapTrees[tree].Y = float(cell.Height) / 100.0f;
        Gen_SetVertex(map, x, z);
      }
  }
}
