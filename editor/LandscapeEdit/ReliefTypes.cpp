/*
 * Shapes the noise relief by its relief type. Gen_ReliefLines turns types 1 to 4 into segments,
 * fixed ones for type 1 and random river walks for the others; Gen_ReliefEffect then changes the
 * heights by each cell's distance to them, measured in segment widths. Gen_CoastTilt works without
 * segments and lowers the map toward one edge or all four. The segments' Y is the map's z, and the
 * compass must be the same in both functions for type 4's rivers to face the lowered coast.
 */
#include "editor/LandscapeEdit/ReliefTypes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "engine/Tv6_Math/SmallMath.h"
#include "engine/Tv6_System/DebugLog.h"
#include "landscape/TerrainWorkers.h"

namespace {
constexpr long double kPi = std::numbers::pi_v<long double>;
constexpr long double kTenDegrees = 0.1745329251994329L;
// Far beyond any walk that leaves a 1024 map; a river still on the map then stops with an error.
constexpr int32_t kMaxRiverSteps = 100000;

struct THead {
  float X = 0, Y = 0, Direction = 0, Width = 0;
};

// x^0.04 as exp(0.04 ln x), the way the real power is formed for a fractional exponent.
long double Power(long double x) { return x > 0 ? std::exp(0.04L * std::log(x)) : 0; }

// (c, s) for a turn draw r; false leaves them as they are.
bool TurnOf(int32_t r, int32_t& c, int32_t& s) {
  // A sharper draw means more ten-degree turns taken with shorter steps: 2 gives 20 degrees in
  // steps of 5, -4 gives 40 degrees the other way in steps of 4.
  const int32_t a = std::abs(r), sign = r < 0 ? -1 : 1;
  int32_t turns, step;
  if (a == 0)
    turns = 0, step = 20;
  else if (a == 1)
    turns = 1, step = 10;
  else if (a == 2)
    turns = 2, step = 5;
  else if (a <= 4)
    turns = 4, step = 4;
  else if (a <= 6)
    turns = 6, step = 4;
  else if (a == 7)
    turns = 15, step = 3;
  else if (a <= 36)
    turns = 10, step = 3;
  else
    return false;
  c = sign * turns;
  s = step;
  return true;
}
}  // namespace

std::vector<TReliefSegment> Gen_ReliefLines(TGenContext& context, int32_t reliefType, int32_t compass) {
  const int32_t n = context.Side();
  const float half = float(n) / 2;
  std::vector<TReliefSegment> lines;
  if (reliefType == 1) {
    const float lo = 64, hi = float(n - 64);
    // A tiny segment in the middle marks the basin, and four segments 64 cells inside the edges
    // mark the raised frame, told apart by the flag.
    lines.push_back({half - 1, half, half + 1, half, 128, 0});
    lines.push_back({lo, lo, hi, lo, 128, 1});
    lines.push_back({hi, lo, hi, hi, 128, 1});
    lines.push_back({hi, hi, lo, hi, 128, 1});
    lines.push_back({lo, hi, lo, lo, 128, 1});
    return lines;
  }
  if (reliefType < 2 || reliefType > 4) return lines;

  THead heads[6];
  int32_t count = 0, q = 0;
  // Points away from the edge that Gen_CoastTilt lowers: compass 0 gives 270 degrees, toward z =
  // 0, while the tilt sinks z = n.
  const long double away = (3 - compass) * kPi / 2;
  if (reliefType == 2 || reliefType == 3) {
    const long double a = EdRandom_Real() * kPi / 4 + away - kPi / 8;
    heads[1] = {half, half, float(a), 15};
    heads[2] = {half, half, float(a + kPi), 15};
    count = 2;
    q = 9;
    if (reliefType == 3) {
      const int32_t sizeCode = std::clamp(GenInit_Int(context.Map.MapInitRecord, GenInit_SizeCode), 0, 4);
      // Size codes 0 and 1 give three rivers, 2 and 3 give four, 4 gives five. An odd count adds
      // one from the centre; rivers 3 and 4 otherwise branch off 1 and 2.
      count = sizeCode / 2 + 3;
      q = 8;
      for (int32_t k = 3; k <= 5; ++k) heads[k].Width = 10;
      if (count == 3 || count == 5) {
        const int32_t s = EdRandom(2);
        const long double d = EdRandom_Real() * kPi / 2 + ((2 * s - 1) * kPi / 2 + a) - kPi / 4;
        THead& centre = heads[count];
        centre.X = centre.Y = half;
        centre.Direction = float(d);
      }
    }
  } else {
    const long double a = away;
    const float x = float(std::cos(a) * n / 6 + half), y = float(std::sin(a) * n / 6 + half);
    heads[1] = {x, y, float(a), 15};
    heads[2] = {x, y, float(a + kPi - kPi / 16), 12};
    heads[3] = {x, y, float(a + kPi + kPi / 16), 12};
    heads[4] = {0, 0, float(a + kPi - kPi / 8), 10};
    heads[5] = {0, 0, float(a + kPi + kPi / 8), 10};
    count = 5;
    q = 4;
  }

  // At side 1024 this is 256. Type 3 rivers must cover 512 cells to leave the map and type 4 at
  // least 341, so the branch start is set before the branch's own turn, unless the step limit ends
  // the walk.
  const long double spawnLength = (n - 256) / 3.0L;
  for (int32_t k = 1; k <= count; ++k) {
    const THead head = heads[k];
    float px = head.X, py = head.Y;
    long double d = head.Direction, w = 0;
    int32_t s = 10, c = 1;
    bool pending = true, ended = false;
    for (int32_t step = 0; !ended; ++step) {
      if (step == kMaxRiverSteps) {
        Log_App("ERROR river " + std::to_string(k) + " stopped after " + std::to_string(step) + " steps", 2);
        break;
      }
      if (c == 0) {
        // The drift from the first heading, in tens of degrees, is taken off the draw to steer the
        // river back. With q = 9 and a drift of 30 degrees, -9..8 becomes -12..5.
        const int32_t r = EdRandom(2 * q) - q - int32_t(std::nearbyint((d - head.Direction) * 18 / kPi));
        // For a draw beyond 36 nothing changes: c stays 0, and the river goes straight on for one
        // step before drawing again.
        TurnOf(r, c, s);
      }
      if (c > 0) {
        d += kTenDegrees;
        --c;
      } else if (c < 0) {
        d -= kTenDegrees;
        ++c;
      }
      const int32_t e = EdRandom(3) - 1;
      const long double u = EdRandom_Real();
      const long double len = (u * e / 3 + 1) * s;
      w += len;
      float qx = float(px + len * std::cos(d)), qy = float(py + len * std::sin(d));
      const long double rx = std::nearbyint(qx), ry = std::nearbyint(qy);
      ended = rx < 0 || rx > n || ry < 0 || ry > n;
      // Tested before clamping, or the walk would never end; the last segment then stops exactly
      // on the border.
      qx = std::clamp(qx, 0.0f, float(n));
      qy = std::clamp(qy, 0.0f, float(n));
      if (pending && spawnLength < w) {
        if (reliefType == 3 && count > 3 && (k == 1 || k == 2)) {
          THead& spawned = heads[k + 2];
          spawned.X = qx;
          spawned.Y = qy;
          // The branch leaves roughly at a right angle, within 22.5 degrees, on the side opposite
          // to the turns still to come.
          spawned.Direction = float(c < 0 ? EdRandom_Real() * kPi / 4 + (d + kPi / 2) - kPi / 8
                                          : EdRandom_Real() * kPi / 4 + (d - kPi / 2) - kPi / 8);
          pending = false;
        } else if (reliefType == 4 && (k == 2 || k == 3)) {
          heads[k + 2].X = qx;
          heads[k + 2].Y = qy;
          pending = false;
        }
      }
      lines.push_back({px, py, qx, qy, head.Width, 0});
      px = qx;
      py = qy;
    }
  }
  Log_App("Отмечаем реку", 6);
  return lines;
}

void Gen_ReliefEffect(TGenContext& context, int32_t reliefType, const std::vector<TReliefSegment>& lines) {
  TMapScenario& map = context.Map;
  const int32_t n = context.Side();
  const int32_t s1 = GenInit_Int(map.MapInitRecord, GenInit_TextureSplit1);
  const int32_t s2 = GenInit_Int(map.MapInitRecord, GenInit_TextureSplit2);
  const int32_t water = Gen_Zones().Threshold[1];
  int16_t* layer2 = WorkLayer(2);
  // Only segments within four widths of a cell change it: each row looks at those whose box,
  // widened so, holds the row.
  struct TBox {
    float X0, X1, Z0, Z1;
  };
  std::vector<TBox> boxes;
  for (const TReliefSegment& s : lines) {
    const float reach = 4 * s.Width + 2;
    boxes.push_back({std::min(s.X0, s.X1) - reach, std::max(s.X0, s.X1) + reach, std::min(s.Y0, s.Y1) - reach,
                     std::max(s.Y0, s.Y1) + reach});
  }
  auto rows = [&](int32_t first, int32_t last) {
    std::vector<int32_t> near;
    for (int32_t x = first; x <= last; ++x) {
      near.clear();
      for (size_t i = 0; i < lines.size(); ++i)
        if (boxes[i].X0 <= x && x <= boxes[i].X1) near.push_back(int32_t(i));
      for (int32_t z = 0; z <= n; ++z) {
        long double nearest = 1, f1 = 1, f2 = 1;
        uint8_t flag = 0;
        const TVec2 cell{float(x), float(z)};
        for (const int32_t i : near) {
          if (z < boxes[i].Z0 || z > boxes[i].Z1) continue;
          const TReliefSegment& s = lines[i];
          // Width is a divisor, so every head that is walked needs one above zero.
          const long double dist = (long double)Dist_PointSegment({s.X0, s.Y0}, {s.X1, s.Y1}, cell) / s.Width;
          if (dist < nearest) {
            nearest = dist;
            flag = s.Flag;
          }
          // The exponent is small, so one segment lowers little: at one width, 1000 falls to 946
          // here and to about 920 with the next factor. The factors of nearby segments multiply.
          if (dist < 4) f1 *= Power(dist / 4);
          if (dist < 2) f2 *= Power(dist / 2);
        }
        TMapCell& c = map.MapCells(x, z);
        if (reliefType == 1) {
          if (nearest < 1)
            c.Height = Gen_Height16(flag == 1 ? (1 - nearest) * 1000 + c.Height : nearest * c.Height);
        } else if (reliefType >= 2 && reliefType <= 4) {
          // Applies to the whole map: with a water threshold of 100 a cell at -300 rises to -100,
          // so deep noise basins compete less with the rivers.
          if (c.Height < water) c.Height = int16_t((c.Height + water) / 2);
          if (f1 < 1) c.Height = Gen_Height16(c.Height * f1);
          if (f2 < 1) c.Height = Gen_Height16(c.Height * f2);
          if (nearest < 1) {
            c.Height = Gen_Height16(c.Height * nearest);
            int16_t& v = layer2[x * kWorkLayerSide + z];
            if (v < s1) {
              // Doubling lifts low values toward the next profile mode, and the cap keeps them
              // below the second split: with splits 100 and 150, 90 becomes 149.
              v = int16_t(std::min(2 * v, 32767));
              if (v > s2) v = int16_t(s2 - 1);
            }
          }
        }
      }
    }
  };
  // A row writes only its own cells and keeps its own list of near segments, so chunks don't
  // depend on each other.
  Terrain_ForChunks(context.Workers, n + 1, 8, rows);
  for (int32_t x = 0; x <= n; ++x) context.Step();
  Log_App("Выдавливаем низины", 6);
}

void Gen_CoastTilt(TGenContext& context, int32_t reliefType, int32_t compass) {
  TMapScenario& map = context.Map;
  const int32_t n = context.Side();
  auto tilt = [&](int32_t side, int32_t half) {
    // Keeps the division by half below from dividing by zero on a tiny map.
    if (half < 1) return;
    for (int32_t p = 0; p <= n; ++p)
      for (int32_t s = 0; s <= half && s <= n; ++s) {
        int32_t x, z;
        switch (side) {
          case 0:
            x = p, z = n - s;
            break;
          case 1:
            x = n - s, z = p;
            break;
          case 2:
            x = p, z = s;
            break;
          default:
            x = s, z = p;
            break;
        }
        TMapCell& cell = map.MapCells(x, z);
        // Zero at the edge and unchanged at half: with half = 512, 1000 becomes 250 at 128 cells.
        // For type 6 the sides multiply, so a cell 128 from two edges keeps a quarter.
        cell.Height = Gen_Height16((long double)cell.Height * s / half);
      }
  };
  if (reliefType == 4 || reliefType == 5)
    tilt(std::clamp(compass, 0, 3), n / 2);
  else if (reliefType == 6)
    for (int32_t side = 0; side < 4; ++side) tilt(side, 256);
}
