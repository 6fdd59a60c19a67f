/*
 * Works out for each block of the map how much of it is water, where that water is centred and
 * which way it flows. The grid is cleared and each block measured on its own; then the wet blocks
 * on the border are grouped into runs and the shortest becomes the inflow. Distances spread from
 * there through neighbouring wet blocks, and the flow angles follow from the distances. Each step
 * reads what earlier ones stored in the cells, so their order is fixed.
 */
#include "landscape/BlockGrid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "engine/Tv6_PathFinder/Tv6_PathFinder.h"
#include "engine/Tv6_System/Parallelizer.h"
#include "landscape/TerrainGrid.h"
#include "landscape/TerrainWorkers.h"

namespace {

// A stretch of wet blocks, given as positions in the border ring.
struct TRun {
  size_t first = 0;
  size_t length = 0;
};

// A block's submerged vertices, its water centre and share.
void BlockCentre(const TMapScenario& map, int32_t bx, int32_t bz, TBlockCell& cell) {
  const int32_t x0 = bx * BLOCK_SIZE, x1 = x0 + BLOCK_SIZE, z0 = bz * BLOCK_SIZE, z1 = z0 + BLOCK_SIZE;
  auto submerged = [&](int32_t x, int32_t z) { return Land_VertexSubmerged(map.MapCells(x, z)); };
  auto inside = [&](int32_t x, int32_t z) { return x > x0 && x < x1 && z > z0 && z < z1; };

  // The water's edge: submerged vertices on the block's border or next to dry ground inside it.
  struct TPoint {
    int32_t x, z;
  };
  TPoint edges[(BLOCK_SIZE + 1) * (BLOCK_SIZE + 1)];
  TPoint water[(BLOCK_SIZE + 1) * (BLOCK_SIZE + 1)];
  int32_t edgeCount = 0, waterCount = 0;
  for (int32_t x = x0; x <= x1; ++x)
    for (int32_t z = z0; z <= z1; ++z) {
      if (!submerged(x, z)) continue;
      water[waterCount++] = {x, z};
      bool edge = x == x0 || x == x1 || z == z0 || z == z1;
      for (int32_t k = 1; k <= 8 && !edge; ++k) {
        const int32_t nx = x + NeighbourDX[k], nz = z + NeighbourDZ[k];
        edge = inside(nx, nz) && !submerged(nx, nz);
      }
      if (edge) edges[edgeCount++] = {x, z};
    }

  // The midpoint stands for a block without an edge, whose WaterShare keeps the 0 set by
  // BlockGrid_Build.
  cell.CentreX = static_cast<int16_t>((x0 + x1) / 2);
  cell.CentreZ = static_cast<int16_t>((z0 + z1) / 2);
  if (edgeCount == 0) return;

  // The submerged vertex closest to all of the edge, by summed squared distances.
  int32_t best = 10000;
  // The strict test keeps the first of equally good vertices, in order of x and then z. A sum of
  // 10000 or more leaves the midpoint in place.
  for (int32_t i = 0; i < waterCount; ++i) {
    int32_t sum = 0;
    for (int32_t e = 0; e < edgeCount; ++e) {
      const int32_t d = PF_Distance(water[i].x, water[i].z, edges[e].x, edges[e].z);
      sum += d * d;
    }
    if (sum < best) {
      best = sum;
      cell.CentreX = static_cast<int16_t>(water[i].x);
      cell.CentreZ = static_cast<int16_t>(water[i].z);
    }
  }
  cell.WaterShare = static_cast<float>(waterCount) / 256.0f;
}

// Spreads distances outwards in rising order of cost. 0 means not reached, so seeds start at 1;
// the first four neighbours cost 2 more and the other four 3. From a seed at 1 they get 3 and 4,
// wait through step 2 and are expanded at steps 3 and 4.
void Flood(TBlockGrid& grid, int32_t perRow, const std::vector<std::pair<int32_t, int32_t>>& seeds) {
  struct TEntry {
    int32_t bx, bz, value;
  };
  std::vector<TEntry> frontier, next;
  for (const auto& [bx, bz] : seeds) {
    grid[bx][bz].Distance = 1;
    frontier.push_back({bx, bz, 1});
  }
  int32_t step = 1;
  while (!frontier.empty()) {
    next.clear();
    for (const TEntry& entry : frontier) {
      // Not due yet: the entry is carried over until step reaches its value.
      if (entry.value > step) {
        next.push_back(entry);
        continue;
      }
      for (int32_t k = 1; k <= 8; ++k) {
        const int32_t nx = entry.bx + NeighbourDX[k], nz = entry.bz + NeighbourDZ[k];
        if (nx < 0 || nx >= perRow || nz < 0 || nz >= perRow) continue;
        TBlockCell& neighbour = grid[nx][nz];
        if (!(neighbour.WaterShare > 0)) continue;
        const int32_t d = step + (k <= 4 ? 2 : 3);
        // A block reached more cheaply is queued again. Its older entry changes nothing, as the
        // cheaper one is expanded first.
        if (neighbour.Distance == 0 || neighbour.Distance > d) {
          neighbour.Distance = static_cast<uint16_t>(d);
          next.push_back({nx, nz, d});
        }
      }
    }
    frontier.swap(next);
    ++step;
  }
}

// Sums a pull from the wet neighbours, away from blocks nearer the inflow and towards those
// further off, so the result points downstream. Water the flood did not reach has distance 0
// throughout, hence no pull, and ends at angle 0 with FlowX 127 and FlowZ 0.
void Flow(TBlockGrid& grid, int32_t perRow) {
  for (int32_t bx = 0; bx < perRow; ++bx)
    for (int32_t bz = 0; bz < perRow; ++bz) {
      TBlockCell& block = grid[bx][bz];
      if (!(block.WaterShare > 0)) continue;
      float fx = 0.0f, fz = 0.0f;
      for (int32_t k = 1; k <= 8; ++k) {
        const int32_t nx = bx + NeighbourDX[k], nz = bz + NeighbourDZ[k];
        if (nx < 0 || nx >= perRow || nz < 0 || nz >= perRow) continue;
        const TBlockCell& other = grid[nx][nz];
        if (!(other.WaterShare > 0) || other.Distance == block.Distance) continue;
        const int32_t distance = PF_Distance(block.CentreX, block.CentreZ, other.CentreX, other.CentreZ);
        // Centres on one shared border vertex have no direction between them: no pull.
        if (distance == 0) continue;
        // Dividing by the distance evens out near and far centres: a distance of 8 gives 2, one of
        // 32 gives 0.5.
        const float w = 16.0f / static_cast<float>(distance);
        const float sign = other.Distance < block.Distance ? 1.0f : -1.0f;
        fx += sign * static_cast<float>(block.CentreX - other.CentreX) * other.WaterShare * w;
        fz += sign * static_cast<float>(block.CentreZ - other.CentreZ) * other.WaterShare * w;
      }
      block.FlowAngle = (fx == 0.0f && fz == 0.0f) ? 0.0f : static_cast<float>(Math_ArcTan2(fz, fx));
      block.FlowX = static_cast<int8_t>(std::nearbyint(std::cos(double(block.FlowAngle)) * 127.0));
      block.FlowZ = static_cast<int8_t>(std::nearbyint(std::sin(double(block.FlowAngle)) * 127.0));
    }
}

}  // namespace

// Water exactly level with the ground counts as submerged.
bool Land_VertexSubmerged(const TMapCell& cell) { return cell.WaterHeight >= cell.Height; }

// Lists each border block once, corners included: s = 3 gives (0,0) (1,0) (2,0) (2,1) (2,2) (1,2)
// (0,2) (0,1), and s = 1 just (0,0).
std::vector<std::pair<int32_t, int32_t>> BlockGrid_BorderRing(int32_t s) {
  std::vector<std::pair<int32_t, int32_t>> ring;
  if (s <= 0) return ring;
  for (int32_t bx = 0; bx <= s - 1; ++bx) ring.emplace_back(bx, 0);
  for (int32_t bz = 1; bz <= s - 1; ++bz) ring.emplace_back(s - 1, bz);
  for (int32_t bx = s - 2; bx >= 0; --bx) ring.emplace_back(bx, s - 1);
  for (int32_t bz = s - 2; bz >= 1; --bz) ring.emplace_back(0, bz);
  return ring;
}

void BlockGrid_Build(const TMapScenario& map, int32_t perRow, TBlockGrid& grid, bool rebuild,
                     TParallelizer* workers) {
  // Never past the vertices the map has.
  const int32_t s = std::clamp(perRow, 0, Land_MapSide(map) / BLOCK_SIZE);
  grid.resize(s);
  for (auto& row : grid) {
    row.resize(s);
    // resize keeps old cells, so they are cleared here; zero stands for dry and not reached.
    // TBlockCell must stay a plain struct for this.
    std::memset(static_cast<void*>(row.data()), 0, sizeof(TBlockCell) * row.size());
  }
  if (!rebuild || s == 0) return;

  // Blocks are independent here: rows of blocks to the workers.
  auto rows = [&](int32_t first, int32_t last) {
    for (int32_t bx = first; bx <= last; ++bx)
      for (int32_t bz = 0; bz < s; ++bz) BlockCentre(map, bx, bz, grid[bx][bz]);
  };
  // The rows must all be finished on return, as the walk below reads WaterShare.
  Terrain_ForChunks(workers, s, 1, rows);

  // Runs of water along the border, walked once round; the shortest is where the water enters.
  const auto ring = BlockGrid_BorderRing(s);
  std::vector<TRun> runs;
  bool previousWet = false;
  for (size_t i = 0; i < ring.size(); ++i) {
    const bool wet = grid[ring[i].first][ring[i].second].WaterShare > 0;
    // Ring blocks dry, wet, wet, dry, wet give the runs {1, 2} and {4, 1}; the second is the
    // shorter and becomes the seed.
    if (wet && !previousWet) runs.push_back({i, 0});
    if (wet) ++runs.back().length;
    previousWet = wet;
  }
  // Without water on the border there is no inflow: centres and shares are kept, distances and
  // flow stay 0.
  if (runs.empty()) return;
  // Of equally short runs the first on the ring wins.
  const TRun* seed = &runs[0];
  for (const TRun& run : runs)
    if (run.length < seed->length) seed = &run;
  std::vector<std::pair<int32_t, int32_t>> seeds(ring.begin() + seed->first,
                                                 ring.begin() + seed->first + seed->length);
  Flood(grid, s, seeds);
  Flow(grid, s);
}
