#pragma once
// Grid path finder: a weighted wavefront spread from goal cells over a grid of 16-bit move costs,
// then a downhill walk from a cell back to the best goal, optionally straightened by line of sight.
//
// Packed cells are (x + origin) + (y + origin) x 65536; each 16-bit half is unpacked by subtracting
// the tracker's origin. All trackers of one map share its grids and work area, so only one spread
// or path build may run at a time on a map.
#include <cstdint>
#include <vector>

// Row after row: cell (x, y) at index y x Width + x.
struct TPF_Grid {
  int16_t Width = 0;
  int16_t Height = 0;
  std::vector<uint16_t> Cells;
  // Taken afresh by every PF_SetCell that changes a cell: grids with the same stamp above 0 hold
  // the same cells (a copy keeps it), so work derived from them can be kept. 0: not known; code
  // that writes Cells itself sets 0.
  uint64_t Stamp = 0;
};

// A cell that the wave has not reached.
constexpr uint16_t PF_UNREACHED = 0xFFFF;
constexpr int32_t PF_MAX_SOURCES = 512;

// Zero-filled; negative sizes give an empty grid.
TPF_Grid* PF_CreateGrid(int16_t width, int16_t height);
void PF_FreeGrid(TPF_Grid*& grid);
// 0 outside the grid.
uint16_t PF_GetCell(const TPF_Grid* grid, int32_t x, int32_t y);
// Ignored outside the grid.
void PF_SetCell(TPF_Grid* grid, int32_t x, int32_t y, uint16_t value);
// max(dx, dy) + min(dx, dy) div 2.
int32_t PF_Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Labels the regions of enterable cells (cost above 0) joined through their eight neighbours,
// 1, 2, ... in row order; blocked cells get 0. No wave crosses from one region into another.
void PF_LabelRegions(const TPF_Grid& cost, std::vector<int32_t>& labels);

// Work area of the spread (its fronts), shared like the grids.
struct TPF_FrontBuffers;

struct TPF_Map {
  TPF_Grid* Cost = nullptr;           // move cost of entering a cell, 0 = blocked
  TPF_Grid* EffectiveCost = nullptr;  // penalty multipliers, cost x penalty after a spread
  TPF_Grid* Distance = nullptr;       // the wave's distances, PF_UNREACHED = not reached
  TPF_FrontBuffers* Fronts = nullptr;
  bool CostIsCallers = false;  // the cost grid is never freed with the map
};

// New effective-cost and distance grids and a work area for the cost grid, which stays the caller's.
TPF_Map PF_CreateMap(TPF_Grid* cost);
// Frees what PF_CreateMap made (for a map that no tracker owns); the cost grid too unless it is the caller's.
void PF_FreeMap(TPF_Map& map);

struct TPF_Source {
  int16_t X, Y;
  int32_t Distance;  // start distance + 1
};

struct TPF_PathStep {
  int16_t X, Y;
  int32_t Direction;  // of the step that leaves the cell, -1 for none
};

// Neighbour order: direction k moves by (PF_DirX[k], PF_DirY[k]); even k are diagonal.
constexpr int32_t PF_DirX[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int32_t PF_DirY[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
constexpr int32_t PF_DirWeight[8] = {3, 2, 3, 2, 3, 2, 3, 2};

struct TPF_Tracker {
  int32_t NeighbourOffsets[8] = {};
  TPF_Source Sources[PF_MAX_SOURCES] = {};
  TPF_FrontBuffers* Fronts = nullptr;
  bool OwnsMap = false;
  bool CostShared = false;
  int32_t Origin = 0;
  int32_t SourceCount = 0;
  TPF_Grid* Cost = nullptr;
  TPF_Grid* EffectiveCost = nullptr;
  TPF_Grid* Distance = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
  // Room for (W x H rounded down to 8) / 8 cells, start first.
  std::vector<TPF_PathStep> PathSteps;
  int32_t StepCount = 0;  // the path has StepCount + 1 cells
  int32_t PathCost = 0;
  float PathLength = 0;
  int32_t LastWayPoint = -1;
  // Packed cells: the start and the end of every straight segment.
  std::vector<uint32_t> WayPoints;

  // A private penalty grid (waves side by side): cost x penalty is worked out where a cell is
  // read instead of written over the grid, so it keeps the penalties alone, and ResetPenalty sets
  // 1 again only inside the box AddPenalty raised. Spreads and paths come out the same.
  bool PenaltiesOnly = false;
  // Cells [PenaltyLeft, PenaltyRight) x [PenaltyTop, PenaltyBottom) hold every penalty above 1;
  // the whole grid when PenaltyRight is -1 (not known).
  int32_t PenaltyLeft = 0, PenaltyTop = 0, PenaltyRight = -1, PenaltyBottom = -1;

  void Init(const TPF_Map& map, int32_t origin, bool ownsMap);
  // Works on penalties as a private penalty grid of the map's size (allOnes: it holds only 1s).
  void UsePenaltyGrid(TPF_Grid* penalties, bool allOnes);
  void ResetPenalty();
  void AddPenalty(uint32_t centre, int32_t radius, int32_t divisor);
  void ClearSources();
  // The new entry's index; a negative coordinate when the cell unpacks below 0; -1 when the cell is
  // blocked or outside, already listed closer, or the list is full.
  int32_t AddSource(uint32_t cell, int32_t startDistance);
  // With useSources the wave starts from the sources and stops when it first reaches target (true);
  // without, it starts at target alone and fills every reachable cell (false).
  bool Spread(uint32_t target, bool useSources);
  // Spread(target, true) and, when it reached the target, BuildPath(target, smooth): the same
  // path, costs and way points. The walk down from the target only compares distances below the
  // cell it stands on, and those do not depend on the order the wave takes inside a distance, so
  // this wave keeps none: it is guided toward the target and goes on only where the walk asks,
  // and the walk reads the work area: the map's distance grid is left as it was. False
  // when the target was not reached (the path is left as it was then).
  bool FindPath(uint32_t target, bool smooth);
  // False when start lies outside the grid (the way points are left as they were) or the walk
  // needs more cells than the path holds.
  bool BuildPath(uint32_t start, bool smooth);
  void Reset(uint32_t cell);
  void Done();

  int32_t PathCapacity() const { return static_cast<int32_t>(PathSteps.size()); }

 private:
  bool SpreadWave(uint32_t target, bool useSources, bool frontOrder, bool store);
  // BuildPath over the distances distanceAt(x, y) gives; beforeStep(x, y, d) is called before
  // the walk reads the neighbours of (x, y), whose distance is d.
  template <typename TDistanceAt, typename TBeforeStep>
  bool WalkPath(uint32_t start, bool smooth, TDistanceAt distanceAt, TBeforeStep beforeStep);
};
