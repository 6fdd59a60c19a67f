#pragma once
// The path grid of the running game and the marked map points. The grid mirrors the terrain's
// passability over the map less a band of 128 cells along every edge: grid cell (gx, gy) is map
// cell (gx + 128, gy + 128). A marked point can block the ground within its radius and hide the
// landscape objects there.
#include <cstdint>

struct TCampaign;
struct TCampaignState;

constexpr int32_t PathGrid_Band = 128;

// Packed map point: cell x in the low 16 bits, cell y (the world z) in the high 16 bits.
inline uint32_t MapPoint_Pack(int32_t x, int32_t y) {
  return uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16);
}
inline int32_t MapPoint_X(uint32_t point) { return int32_t(point & 0xFFFFu); }
inline int32_t MapPoint_Y(uint32_t point) { return int32_t(point >> 16); }

// MapLimit = N - 128; with path finding on, a new all-zero grid of (N - 255) x (N - 255) cells
// (and the work grids its trackers share), filled from the terrain when passability copying is on.
void PathMap_Rebuild(TCampaign& campaign);
// The landscape's passability pass over the whole map, then every vertex's current path cost of
// the cells 128..MapLimit into the grid.
void PathMap_CopyPassability(TCampaign& campaign);
// The cost of a packed map point; 0 outside the grid.
uint16_t PathMap_GetCell(const TCampaignState& state, uint32_t point);
// Ignored outside the grid.
void PathMap_SetCellXY(TCampaignState& state, int32_t x, int32_t y, uint16_t cost);
void PathMap_SetCell(TCampaignState& state, uint32_t point, uint16_t cost);
// The region of the grid holding the packed map point (PF_LabelRegions), 0 when the cell is
// blocked or outside the grid: two points in different regions never reach each other.
int32_t PathMap_Region(TCampaignState& state, uint32_t point);

// Applies point p's blocked state to the cells of its circle that lie inside 128..MapLimit:
// blocked cells cost 0, open ones get back their saved path cost (the base move cost when that is
// 0). Armies keep the paths they have. An unknown point does nothing.
void MapPoint_SetBlocked(TCampaign& campaign, int32_t point);
// Shows or hides (by the point's state) every landscape object within point p's radius.
void MapPoint_ShowObjects(TCampaign& campaign, int32_t point);
