/*
 * Turns world positions into packed map points, measures between them and finds their vertices.
 */
#include "campaign/MapDistance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "campaign/PathGrid.h"
#include "gamedata/Global/MapTables.h"

int32_t Map_Distance(uint32_t p, uint32_t q) {
  const int32_t dx = std::abs(MapPoint_X(p) - MapPoint_X(q));
  const int32_t dy = std::abs(MapPoint_Y(p) - MapPoint_Y(q));
  // With dx 3 and dy 4 this is (8 + 3) / 2 = 5; the fraction is dropped.
  return (2 * std::max(dx, dy) + std::min(dx, dy)) / 2;
}

uint32_t Vec3_ToMapPoint(const float (&position)[3]) {
  // A position far off the map still packs into its 16-bit halves instead of overflowing.
  const auto coordinate = [](float v) { return int32_t(std::lrint(std::clamp(v, -32768.0f, 65535.0f))); };
  // A coordinate of -1 wraps to 65535 when packed, so Map_VertexAt answers null for it.
  return MapPoint_Pack(coordinate(position[0]), coordinate(position[2]));
}

const TMapVertex* Map_VertexAt(const TMapState& map, uint32_t point) {
  const int32_t x = MapPoint_X(point), y = MapPoint_Y(point);
  if (x > Map_MaxSide || y > Map_MaxSide) return nullptr;
  return &map.MapVertices(x, y);
}
