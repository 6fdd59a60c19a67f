/*
 * Converts between map points, vertices, quads and cells. Point lookups round to the nearest
 * vertex first, then turn that vertex into an index or a 1-based cell number. The functions differ
 * in how they treat points off the map: the index and cell lookups give 0, while the grid rounding
 * pulls them to the nearest edge. The map's side is read again on each call, so an index holds
 * only while the map keeps that side.
 */
#include "landscape/TerrainGrid.h"

#include <algorithm>
#include <cmath>

// Entry k here pairs with entry k of NeighbourDZ, so both tables must keep the same order: k = 13
// is the offset (1, 2).
const std::array<int8_t, NEIGHBOUR_COUNT> NeighbourDX = {
    0,                                                                                 //
    1, 0, -1, 0,                                                                       // sides
    1, 1, -1, -1,                                                                      // diagonals
    2, 0, -2, 0,                                                                       // ring 2, straight
    1, 2, 2,  1,  -1, -2, -2, -1,                                                      // ring 2, knight steps
    2, 2, -2, -2,                                                                      // ring 2, diagonal
    3, 0, -3, 0,                                                                       // ring 3, straight
    1, 3, 3,  1,  -1, -3, -3, -1,                                                      // (1, 3) family
    2, 3, 3,  2,  -2, -3, -3, -2,                                                      // (2, 3) family
    3, 3, -3, -3};                                                                     // ring 3, diagonal
const std::array<int8_t, NEIGHBOUR_COUNT> NeighbourDZ = {0,                            //
                                                         0, 1,  0,  -1,                //
                                                         1, -1, -1, 1,                 //
                                                         0, 2,  0,  -2,                //
                                                         2, 1,  -1, -2, -2, -1, 1, 2,  //
                                                         2, -2, -2, 2,                 //
                                                         0, 3,  0,  -3,                //
                                                         3, 1,  -1, -3, -3, -1, 1, 3,  //
                                                         3, 2,  -2, -3, -3, -2, 2, 3,  //
                                                         3, -3, -3, 3};

namespace {

// Rounds to the nearest integer, halves to even; false when the result lies outside 0..n (or the
// coordinate is not a number).
bool RoundInside(float coordinate, int32_t n, int32_t& out) {
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. A coordinate of -0.5 rounds to
  // zero and still counts as inside.
  const double r = std::nearbyint(static_cast<double>(coordinate));
  // Written as a negated range test so that a NaN, which fails both comparisons, is refused before
  // the cast.
  if (!(r >= 0.0 && r <= static_cast<double>(n))) return false;
  out = static_cast<int32_t>(r);
  return true;
}

int32_t PointToCell(const TMapScenario& map, float px, float pz, int32_t size) {
  const int32_t n = Land_MapSide(map);
  int32_t x = 0, z = 0;
  if (!RoundInside(px, n, x) || !RoundInside(pz, n, z)) return 0;
  const int32_t perRow = n / size;
  // The far edge vertex belongs to the last cell: with n = 1024 and size 64, x = 1024 becomes 1023
  // and row 15, not 16.
  const int32_t row = (x == n ? x - 1 : x) / size;
  const int32_t column = (z == n ? z - 1 : z) / size;
  // The cap matters when size does not divide n: n = 100 with size 64 has one cell, and x = 99
  // would otherwise give 2. A map smaller than one cell gives 0.
  return std::min(row * perRow + column + 1, perRow * perRow);
}

}  // namespace

int32_t Land_MapSide(const TMapScenario& map) { return std::clamp(map.MapSide(), 0, Map_MaxSide); }

int32_t Land_QuadSplit(const TMapState& map, int32_t x, int32_t z) {
  const int32_t n = Land_MapSide(map);
  // Quads end at n - 1, because the far corners are read at x + 1 and z + 1.
  if (x < 0 || x > n - 1 || z < 0 || z > n - 1) return 0;
  const auto& v = map.MapVertices;
  return Land_QuadSplitHeights(v(x, z).Position[1], v(x + 1, z).Position[1], v(x, z + 1).Position[1],
                               v(x + 1, z + 1).Position[1]);
}

bool Land_NeighbourInMap(const TMapScenario& map, int32_t x, int32_t z, int32_t k, int32_t distance) {
  if (k < 0 || k >= NEIGHBOUR_COUNT) return false;
  const int32_t n = Land_MapSide(map);
  // Widened to 64 bits so that a large distance cannot overflow before the range test.
  const int64_t nx = int64_t(x) + int64_t(distance) * NeighbourDX[k];
  const int64_t nz = int64_t(z) + int64_t(distance) * NeighbourDZ[k];
  return nx >= 0 && nx <= n && nz >= 0 && nz <= n;
}

int32_t Land_VertexIndex(const TMapScenario& map, int32_t x, int32_t z) {
  return x * (Land_MapSide(map) + 1) + z;
}

int32_t Land_PointIndex(const TMapScenario& map, float px, float pz) {
  const int32_t n = Land_MapSide(map);
  // Tests the unrounded point, so -0.3 gives 0 here although RoundInside would accept it. Past
  // this test both roundings succeed, and their results need no check.
  if (!(px >= 0 && px <= static_cast<float>(n) && pz >= 0 && pz <= static_cast<float>(n))) return 0;
  int32_t x = 0, z = 0;
  RoundInside(px, n, x);
  RoundInside(pz, n, z);
  return x * (n + 1) + z;
}

int32_t Land_ChunkIndex64(const TMapScenario& map, float px, float pz) {
  return PointToCell(map, px, pz, LAND_CELL_SIZE);
}

int32_t Land_CellIndex16(const TMapScenario& map, float px, float pz) {
  return PointToCell(map, px, pz, BLOCK_SIZE);
}

int64_t Land_Max64(int64_t a, int64_t b) { return a > b ? a : b; }

int32_t Land_RoundToGrid(float coordinate, int32_t n) {
  const double r = std::nearbyint(static_cast<double>(coordinate));
  if (!(r >= 0.0)) return 0;  // below the map, or not a number
  // Compared before the cast, since converting a double beyond the int32_t range is undefined.
  if (r > static_cast<double>(n)) return n;
  return static_cast<int32_t>(r);
}
