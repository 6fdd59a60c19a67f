#pragma once
// Buildings for a whole map: every 64 x 64 chunk gets one large and three small buildings in
// random quadrants, each on the nearest free patch of easily passable ground that a square
// spiral finds on the path grid. All earlier buildings are replaced.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gamedata/Global/MapTables.h"

struct TPF_Grid;
struct TWorldResources;

// The number of models of each building category 1..32 (entry 0 unused).
using TBuildingModelCounts = std::array<int32_t, 33>;
TBuildingModelCounts Building_ModelCounts(const TWorldResources& world);

struct TBuildingGenInput {
  // The path grid: cell (gx, gy) is map point (gx + 128, gy + 128); costs 1 and 2 are easy ground.
  const TPF_Grid* PathGrid = nullptr;
  TBuildingModelCounts Models{};
  uint32_t Seed = 0;  // the panel gives the clock's
  std::function<void(int32_t maximum)> ProgressStart;
  std::function<void()> ProgressStep;
  // The defaults of a new building (its kind from the model, name, garrison), when given.
  std::function<void(int32_t building)> AutoFill;
};
// The free ground of the generator from the vertices' passability: cell (gx, gz) is map point
// (gx + 128, gz + 128). The generator builds on path costs 1 and 2 only, while open flat land
// costs 4 to 6 (the plain's 4, its grass and a gentle slope on top) and only roads cost 2: open
// ground up to cost 8 reads as 1, or a generated map would get no building at all.
struct TBuildingGroundFree {
  void operator()(TPF_Grid* grid) const;
};
std::unique_ptr<TPF_Grid, TBuildingGroundFree> Gen_BuildingGround(const TMapState& map);

// A seed from the wall clock, so that generations do not repeat.
uint32_t Gen_ClockSeed();

// One generation's work: the free ground as the placements leave it.
struct TBuildingRun {
  TBuildingRun(TMapState& map, const TBuildingGenInput& input);
  TMapState& Map;
  const TBuildingGenInput& Input;
  int32_t N;
  std::vector<uint8_t> Free;       // (N + 1)² flags of easy ground not yet built on, x outer
  std::vector<int32_t> RowPrefix;  // per row x: free flags before z, N + 2 entries a row
  bool FootprintFree(int32_t x, int32_t z, int32_t half) const;
  // Takes the footprint's points on the map off the free ground.
  void Occupy(int32_t x, int32_t z, int32_t half);
  void SumRow(int32_t x);
};

// Replaces every building of the map; the references of armies and story rows to the old ones
// name none. Returns the number placed.
int32_t Gen_Buildings(TMapState& map, const TBuildingGenInput& input);
// One placement in quadrant 0..3 of the chunk centred at (cx, cz): size kind 1 the large building
// (half size 12), 0 and 6 small ones (half size 6). False when the spiral finds no place or no
// model fits.
bool Gen_PlaceBuildings(TBuildingRun& run, int32_t sizeKind, int32_t cx, int32_t cz, int32_t quadrant);
