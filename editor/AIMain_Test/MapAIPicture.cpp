/*
 * Builds the coloured base pictures of the map and draws the armies and paths over them.
 * MapAIPicture_Sample reads a grid into a base with its own Version; MapAIPicture_Draw lays marks
 * and lines over a copy, and the pixels it sets are recorded in Touched so that the next redraw
 * can restore just those from the same base. The conversions between map and picture share one
 * rule: a border of 128 cells is cut off on each side, and map y grows upwards while picture rows
 * grow downwards.
 */
#include "editor/AIMain_Test/MapAIPicture.h"

#include <cmath>
#include <cstdlib>

#include "campaign/CampaignState.h"
#include "campaign/EconomySupport.h"
#include "editor/AIMain_Test/MapAITest.h"

// The order matters because the drawing code takes a prefix: the first 5 entries form a cross, the
// first 9 a 3 x 3 square, all 21 a rounded disc.
const std::array<TMapAIPoint, 21> MapAIRing = {{{0, 0},   {1, 0},   {0, 1},   {-1, 0},  {0, -1},  {1, 1},  {1, -1},
                                                {-1, 1},  {-1, -1}, {2, 0},   {0, 2},   {-2, 0},  {0, -2}, {1, 2},
                                                {2, 1},   {2, -1},  {1, -2},  {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}}};

namespace {

constexpr std::array<uint32_t, 14> TerrainColours = {
    MapAI_Rgb(64, 0, 0),    MapAI_Rgb(0, 0, 128),   MapAI_Rgb(30, 60, 0),   MapAI_Rgb(35, 70, 0),
    MapAI_Rgb(40, 80, 0),   MapAI_Rgb(50, 100, 0),  MapAI_Rgb(55, 110, 0),  MapAI_Rgb(100, 120, 0),
    MapAI_Rgb(115, 120, 0), MapAI_Rgb(130, 120, 0), MapAI_Rgb(130, 100, 0), MapAI_Rgb(140, 90, 0),
    MapAI_Rgb(150, 80, 0),  MapAI_Rgb(160, 60, 0)};

// The map without its border: k cells across the picture.
int32_t InnerCells(int32_t n) { return n - 256; }

}  // namespace

void TMapAIPicture::Make(int32_t side, uint32_t colour) {
  // One counter serves all pictures, so two separately made bases do not share a Version. The
  // first number is 1, which leaves 0 to mean no base.
  static uint64_t made = 0;
  Side = std::max(side, 0);
  Pixels.assign(size_t(Side) * size_t(Side), colour);
  Version = ++made;
  BaseVersion = 0;
  Touched.clear();
}

// Bresenham's algorithm with one error term for both axes, both ends drawn. From (0, 0) to (2, 1)
// the error starts at 1 and the pixels are (0, 0), (1, 1) and (2, 1). The ends may lie outside the
// picture, as Set drops such points.
void TMapAIPicture::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int32_t error = dx + dy;
  // A line far outside the picture is cut short: nothing of it would show.
  for (int32_t guard = 0; guard < 4 * 4096; ++guard) {
    Set(x0, y0, colour);
    if (x0 == x1 && y0 == y1) break;
    const int32_t e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

// With n = 384 and s = 512 the inner 256 cells are doubled: cell (192, 224) gives X = 64 * 2 = 128
// and Y = 32 * 2 = 64. The product is taken in 64 bits so that it cannot overflow.
TMapAIPoint MapAIPicture_MapToPicture(int32_t n, int32_t s, int32_t x, int32_t y) {
  const int32_t k = InnerCells(n);
  if (k <= 0) return {};
  return {int32_t(int64_t(x - 128) * s / k), int32_t(int64_t(n - y - 128) * s / k)};
}

uint32_t MapAIPicture_PictureToMap(int32_t n, int32_t s, int32_t px, int32_t py) {
  const int32_t k = InnerCells(n);
  if (k <= 0 || s <= 0) return 0;
  // The inverse, rounded to the nearest cell: with n = 384 and s = 512, point (128, 64) gives back
  // cell (192, 224). The clamp keeps x within its 16 bits, so it cannot spill into y.
  const int64_t x = std::llrint(double(px) * k / s + 128);
  const int64_t y = n - 128 - std::llrint(double(py) * k / s);
  return uint32_t(std::clamp<int64_t>(x, 0, 0xFFFF)) + uint32_t(std::clamp<int64_t>(y, 0, 0xFFFF)) * 65536u;
}

uint32_t MapAIPicture_TerrainColour(int32_t v) {
  if (v < 0) v = 0;
  return v < int32_t(TerrainColours.size()) ? TerrainColours[size_t(v)] : MapAI_Rgb(160, 30, 0);
}

uint32_t MapAIPicture_DensityColour(int32_t v) {
  if (v <= 13) return MapAIPicture_TerrainColour(v);
  if (v == 14) return MapAI_Rgb(160, 30, 0);
  if (v == 15) return MapAI_Rgb(160, 20, 0);
  if (v == 16) return MapAI_Rgb(160, 10, 0);
  // Darkens by 5 for each step, from 155 at 17 to 105 at 27, and stays at 100 beyond.
  if (v <= 27) return MapAI_Rgb(240 - 5 * v, 0, 0);
  return MapAI_Rgb(100, 0, 0);
}

uint32_t MapAIPicture_DistanceColour(int32_t v) {
  if (v == 65535) return MapAI_Rgb(0, 0, 0);
  // The colours repeat every 1536 values in six bands of 256, each rising from black: 300 falls in
  // band 1 with f = 44, giving (44, 44, 0).
  const int32_t f = v % 256;
  switch ((v / 256) % 6) {
    case 0: return MapAI_Rgb(f, 0, 0);
    case 1: return MapAI_Rgb(f, f, 0);
    case 2: return MapAI_Rgb(0, f, 0);
    case 3: return MapAI_Rgb(0, f, f);
    case 4: return MapAI_Rgb(0, 0, f);
    default: return MapAI_Rgb(f, 0, f);
  }
}

TMapAIPicture MapAIPicture_Sample(const TPF_Grid* grid, int32_t n, int32_t s, TMapAIGrid kind) {
  TMapAIPicture picture;
  picture.Make(s);
  const int32_t k = InnerCells(n);
  if (k <= 0 || s <= 0) return picture;
  // Grid row r (1..s) lands on picture row s - r; row 0 and column s fall outside the bitmap.
  for (int32_t r = 1; r <= s; ++r) {
    uint32_t* line = picture.Pixels.data() + size_t(s - r) * size_t(s);
    for (int32_t c = 0; c < s; ++c) {
      // The grid is addressed from the inner area's own corner, without the 128 that
      // MapAIPicture_MapToPicture takes off map cells.
      const int32_t v = PF_GetCell(grid, int32_t(int64_t(c) * k / s), int32_t(int64_t(r) * k / s));
      line[c] = kind == TMapAIGrid::Terrain   ? MapAIPicture_TerrainColour(v)
                : kind == TMapAIGrid::Density ? MapAIPicture_DensityColour(v)
                                              : MapAIPicture_DistanceColour(v);
    }
  }
  return picture;
}

void MapAIPicture_Draw(const TMapAITest& test, const TMapAIPicture& base, const std::array<bool, 2>& showPath,
                       TMapAIPicture& image) {
  // Restoring works only while the image was copied from this very base at this size; otherwise
  // all pixels are copied anew.
  if (image.BaseVersion == base.Version && image.Side == base.Side && image.Pixels.size() == base.Pixels.size()) {
    for (const uint32_t i : image.Touched) image.Pixels[i] = base.Pixels[i];
  } else {
    image.Side = base.Side;
    image.Pixels = base.Pixels;
    image.BaseVersion = base.Version;
    image.Version = 0;
  }
  image.Touched.clear();
  const TCampaignState& state = test.State();
  const int32_t n = test.Session.Map.MapSide(), s = base.Side;
  const auto toPicture = [n, s](int32_t x, int32_t y) { return MapAIPicture_MapToPicture(n, s, x, y); };
  // The followed armies: the rows' own armies (a building's garrison stands still and is not drawn).
  std::array<int32_t, 2> followed{-1, -1};
  for (int32_t side = 0; side < 2; ++side) {
    int32_t v = 0;
    if (test.RowValue(test.SelectedRow[size_t(side)], v) && v >= 0) followed[size_t(side)] = v;
  }
  const int32_t last = std::min<int32_t>(state.ArmyCount, int32_t(state.ArmyTable.size()) - 1);
  for (int32_t i = std::max(test.Session.Driver.FirstAIArmy, 0); i <= last; ++i) {
    const TGameArmy& army = state.ArmyTable[size_t(i)];
    if (!army.Alive) continue;
    const TMapAIPoint p = toPicture(army.CellX, army.CellY);
    const int32_t size = i == followed[0] || i == followed[1] ? 20 : 8;
    const uint32_t colour = army.Building != 0 ? MapAI_Rgb(0, 0, 255) : MapAI_Rgb(0, 255, 0);
    // The heading is in 1/10000 radian with 0 towards greater y, so 15708 points towards greater
    // x. The line is drawn before the mark, which covers its start.
    const double a = double(army.Heading) / 10000.0;
    const TMapAIPoint h = toPicture(int32_t(std::lrint(army.CellX + 3 * std::sin(a))),
                                    int32_t(std::lrint(army.CellY + 3 * std::cos(a))));
    image.Line(p.X, p.Y, h.X, h.Y, MapAI_Rgb(0, 0, 0));
    for (int32_t d = 0; d <= size; ++d)
      image.Set(p.X + MapAIRing[size_t(d)].X, p.Y + MapAIRing[size_t(d)].Y, d == 0 ? MapAI_Rgb(255, 255, 255) : colour);
  }
  for (int32_t side = 0; side < 2; ++side) {
    const int32_t a = followed[size_t(side)];
    if (!showPath[size_t(side)] || a < 0 || a > last || !state.ArmyTable[size_t(a)].Alive) continue;
    const uint32_t colour = side == 0 ? MapAI_Rgb(255, 255, 0) : MapAI_Rgb(255, 0, 0);
    const TGameArmy& army = state.ArmyTable[size_t(a)];
    if (size_t(a) < state.Paths.ArmyTrackerTable.size()) {
      const TPF_Tracker& tracker = state.Paths.ArmyTrackerTable[size_t(a)];
      // The line starts at the army's own cell and goes on from its current way point, so earlier
      // way points are left out.
      const int32_t from = size_t(a) < state.ArmyMoveStates.size() ? state.ArmyMoveStates[size_t(a)].WayPoint : 0;
      if (tracker.LastWayPoint > 0) {
        TMapAIPoint pen = toPicture(army.CellX, army.CellY);
        for (int32_t w = std::max(from, 0); w <= tracker.LastWayPoint && size_t(w) < tracker.WayPoints.size(); ++w) {
          const uint32_t point = tracker.WayPoints[size_t(w)];
          const TMapAIPoint next = toPicture(int32_t(point & 0xFFFFu), int32_t(point >> 16));
          image.Line(pen.X, pen.Y, next.X, next.Y, colour);
          pen = next;
        }
      }
    }
    for (int32_t k = 0; k < Army_PatrolCount(army); ++k) {
      const TArmyPatrolPoint& patrol = army.PatrolPoints[k];
      if (patrol.CellX == 0) continue;
      const TMapAIPoint p = toPicture(patrol.CellX, patrol.CellY);
      // Offset 0 is left out, so the centre pixel stays as it was.
      for (int32_t d = 1; d <= 4; ++d) image.Set(p.X + MapAIRing[size_t(d)].X, p.Y + MapAIRing[size_t(d)].Y, colour);
    }
  }
}
