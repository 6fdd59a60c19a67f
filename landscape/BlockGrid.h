#pragma once
// The block grid: the map's water at the resolution of 16 x 16-quad blocks. Block (bx, bz) covers
// the vertices 16 bx .. 16 bx + 16 and 16 bz .. 16 bz + 16; neighbouring blocks share their border.
// The flow field points away from the shortest stretch of water on the map's border.
#include <cstdint>
#include <vector>

#include "gamedata/Global/MapTables.h"

struct TParallelizer;

#pragma pack(push, 1)
struct TBlockCell {
  int16_t CentreX;   // grid x of the block's water centre vertex
  int16_t CentreZ;   // with CentreX, one packed map point
  float FlowAngle;   // radians, atan2(z, x)
  float WaterShare;  // submerged vertices / 256
  int8_t FlowX;      // round(cos(angle) x 127)
  int8_t FlowZ;      // round(sin(angle) x 127)
  uint8_t Spare;
  uint16_t Distance;  // chamfer steps from the seed run (2 side, 3 diagonal, seeds 1); 0 unreached
};
#pragma pack(pop)
static_assert(sizeof(TBlockCell) == 17);

// BlockGrid[bx][bz], ForestCellsPerRow x ForestCellsPerRow.
using TBlockGrid = std::vector<std::vector<TBlockCell>>;

// A vertex is submerged when its water surface is at or above its ground.
bool Land_VertexSubmerged(const TMapCell& cell);

// Sizes the grid to perRow x perRow and clears it; with rebuild computes every field. The
// per-block centre searches run on workers when given (results do not depend on it).
void BlockGrid_Build(const TMapScenario& map, int32_t perRow, TBlockGrid& grid, bool rebuild,
                     TParallelizer* workers = nullptr);

// The blocks along the grid's edge in walk order: along x at z = 0, up the far x side, back along
// the far z side, down the near x side.
std::vector<std::pair<int32_t, int32_t>> BlockGrid_BorderRing(int32_t perRow);
