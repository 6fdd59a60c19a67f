#pragma once
// The terrain grid's conventions: vertex (x, z) stands at world (x, height, z), x is the first
// index of MapCells and MapVertices; quad (x, z) has corners 1 = (x, z), 2 = (x + 1, z),
// 3 = (x, z + 1), 4 = (x + 1, z + 1). Land cells are 64 x 64 quads, blocks 16 x 16, both numbered
// from 1, row-major with x as the row.
#include <array>
#include <cstdint>

#include "gamedata/Global/MapTables.h"

// Terrain kind codes of TMapCell::Kind.
enum TTerrainKind : uint8_t {
  WaterDeep = 0,
  WaterShalow = 1,
  LandBeach = 2,
  BreakBeach = 3,
  LandFlat = 4,
  BreakFlat = 5,
  LandHill = 6,
  BreakHill = 7,
  LandRock = 8,
  BreakRock = 9,
  LandHigh = 10,
  BreakHigh = 11,
  BreakSnow = 12,
};

constexpr bool Land_IsCliffKind(uint8_t kind) {
  return kind == BreakBeach || kind == BreakFlat || kind == BreakHill || kind == BreakRock ||
         kind == BreakHigh || kind == BreakSnow;
}

constexpr int32_t LAND_CELL_SIZE = 64;
constexpr int32_t BLOCK_SIZE = 16;
constexpr int32_t NEIGHBOUR_COUNT = 49;

// The 7 x 7 neighbourhood in rings: 0 the vertex, 1..8 the 3 x 3 square, ..24 the 5 x 5, ..48.
extern const std::array<int8_t, NEIGHBOUR_COUNT> NeighbourDX;
extern const std::array<int8_t, NEIGHBOUR_COUNT> NeighbourDZ;

// N of the loaded map, held to 0..1024 so that no index built from it leaves the grids.
int32_t Land_MapSide(const TMapScenario& map);

// The split corner of quad (x, z): 0 off the map; 1 or 4 split along corner 2 - corner 3,
// 2 or 3 along corner 1 - corner 4.
int32_t Land_QuadSplit(const TMapState& map, int32_t x, int32_t z);
// The same rule on four corner heights in corner order.
inline int32_t Land_QuadSplitHeights(float h1, float h2, float h3, float h4) {
  const float h[4] = {h1, h2, h3, h4};
  int32_t lowest = 0;
  for (int32_t i = 1; i < 4; ++i)
    if (h[i] < h[lowest]) lowest = i;
  bool shared = false;
  for (int32_t i = 0; i < 4; ++i)
    if (i != lowest && h[i] == h[lowest]) shared = true;
  if (!shared) return lowest + 1;
  int32_t highest = 0;
  for (int32_t i = 1; i < 4; ++i)
    if (h[i] > h[highest]) highest = i;
  return 5 - (highest + 1);
}
bool Land_NeighbourInMap(const TMapScenario& map, int32_t x, int32_t z, int32_t k, int32_t distance);
int32_t Land_VertexIndex(const TMapScenario& map, int32_t x, int32_t z);
// round(px) x (N + 1) + round(pz); 0 off the map (also the number of vertex (0, 0)).
int32_t Land_PointIndex(const TMapScenario& map, float px, float pz);
// Land cell (64 x 64) and block (16 x 16) numbers of a point, 1-based; 0 off the map.
int32_t Land_ChunkIndex64(const TMapScenario& map, float px, float pz);
int32_t Land_CellIndex16(const TMapScenario& map, float px, float pz);
int64_t Land_Max64(int64_t a, int64_t b);

// A map coordinate rounded to the nearest vertex (halves to even) and held to 0..N.
int32_t Land_RoundToGrid(float coordinate, int32_t n);
