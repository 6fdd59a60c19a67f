/*
 * Fills the map with randomly placed buildings, drawing everything from the editor's one random
 * stream, so the same seed, map and inputs give the same layout. Gen_Buildings drops the old
 * records, builds a TBuildingRun from the path grid and calls Gen_PlaceBuildings for the four
 * quadrants of each chunk in turn. The run keeps two tables in step: free flags per map point and
 * prefix sums of them per row. A successful placement takes its footprint off both, so later
 * buildings cannot overlap it. Gen_BuildingGround can make a suitable grid beforehand.
 */
#include "editor/LandscapeEdit/BuildingGeneration.h"

#include <algorithm>
#include <chrono>
#include <numbers>

#include "campaign/PathGrid.h"
#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/RavOzav/ScenarioDocument.h"
#include "engine/Tv6_PathFinder/Tv6_PathFinder.h"
#include "engine/Tv6_System/DebugLog.h"
#include "landscape/Render/WorldResources.h"
#include "landscape/TerrainGrid.h"

namespace {
// Quadrant orders by Random(12): where the small, the large and the two other small ones go.
constexpr int32_t kQuadrantOrders[12][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 1, 2}, {1, 0, 2, 3},
                                            {1, 2, 0, 3}, {1, 3, 0, 2}, {2, 0, 1, 3}, {2, 1, 0, 3},
                                            {2, 3, 0, 1}, {3, 0, 1, 2}, {3, 1, 0, 2}, {3, 2, 0, 1}};
constexpr int32_t kTownCategory = 1;
// Small buildings take one of these categories: chapel, small village, tavern, house, market, altar.
constexpr int32_t kSmallCategories[] = {9, 12, 13, 14, 15, 29};

bool EasyGround(const TPF_Grid* grid, int32_t x, int32_t z) {
  const uint16_t cost = PF_GetCell(grid, x - PathGrid_Band, z - PathGrid_Band);
  return cost == 1 || cost == 2;
}

// A category with models for the size kind, 0 when none has any.
int32_t ChooseCategory(const TBuildingModelCounts& models, int32_t sizeKind) {
  // A large building has no fallback: without a town model the answer is 0, whatever small models
  // exist.
  if (sizeKind == 1) return models[kTownCategory] > 0 ? kTownCategory : 0;
  int32_t usable[std::size(kSmallCategories)];
  int32_t count = 0;
  // Categories without models are sifted out before the draw, so one draw is enough. With models
  // only in 12 and 14, count is 2 and EdRandom(2) picks between them.
  for (const int32_t c : kSmallCategories)
    if (models[size_t(c)] > 0) usable[count++] = c;
  return count > 0 ? usable[EdRandom(count)] : 0;
}
}  // namespace

// Entry 0 stays 0, which keeps category 0 free to mean "none".
TBuildingModelCounts Building_ModelCounts(const TWorldResources& world) {
  TBuildingModelCounts counts{};
  for (size_t c = 1; c < counts.size(); ++c) counts[c] = world.BuildingModelRanges[c].Count;
  return counts;
}

// The cast keeps the low 32 bits of the clock's tick count, the part that changes fastest.
uint32_t Gen_ClockSeed() { return uint32_t(std::chrono::system_clock::now().time_since_epoch().count()); }

TBuildingRun::TBuildingRun(TMapState& map, const TBuildingGenInput& input)
    : Map(map), Input(input), N(Land_MapSide(map)) {
  const size_t side = size_t(N) + 1;
  Free.assign(side * side, 0);
  // A prefix row has one entry more than a flag row, because it starts with the sum of nothing.
  // For N = 512 that is 513 flags and 514 sums a row.
  RowPrefix.assign(side * (side + 1), 0);
  for (int32_t x = 0; x <= N; ++x) {
    for (int32_t z = 0; z <= N; ++z) Free[size_t(x) * side + size_t(z)] = EasyGround(input.PathGrid, x, z);
    SumRow(x);
  }
}

// Tests a square of 2 * half + 1 points a side with one subtraction per row. For half 6 a row is
// free when prefix[z + 7] - prefix[z - 6] is 13.
bool TBuildingRun::FootprintFree(int32_t x, int32_t z, int32_t half) const {
  // The border test must come first: the prefix lookups below have no range check of their own.
  if (x - half < 0 || z - half < 0 || x + half > N || z + half > N) return false;
  const size_t row = size_t(N) + 2;
  for (int32_t i = x - half; i <= x + half; ++i) {
    const int32_t* prefix = &RowPrefix[size_t(i) * row];
    if (prefix[z + half + 1] - prefix[z - half] != 2 * half + 1) return false;
  }
  return true;
}

// Must run after any change to the row's Free flags, or FootprintFree judges by old sums.
// prefix[0] keeps the 0 of the constructor.
void TBuildingRun::SumRow(int32_t x) {
  const size_t side = size_t(N) + 1;
  int32_t* prefix = &RowPrefix[size_t(x) * (side + 1)];
  for (int32_t j = 0; j <= N; ++j) prefix[j + 1] = prefix[j] + Free[size_t(x) * side + size_t(j)];
}

// Clamped to the map, so a footprint over the edge is allowed here, though FootprintFree refuses
// one.
void TBuildingRun::Occupy(int32_t x, int32_t z, int32_t half) {
  const size_t side = size_t(N) + 1;
  for (int32_t i = std::max(x - half, 0); i <= std::min(x + half, N); ++i) {
    for (int32_t j = std::max(z - half, 0); j <= std::min(z + half, N); ++j)
      Free[size_t(i) * side + size_t(j)] = 0;
    SumRow(i);
  }
}

bool Gen_PlaceBuildings(TBuildingRun& run, int32_t sizeKind, int32_t cx, int32_t cz, int32_t quadrant) {
  const int32_t half = sizeKind == 1 ? 12 : 6;
  // Quadrant bit 0 picks the x half and bit 1 the z half. In the chunk centred at (96, 96),
  // quadrant 2 starts at x 64..95 and z 96..127.
  int32_t x = cx - 32 + 32 * (quadrant % 2) + EdRandom(32);
  int32_t z = cz - 32 + 32 * (quadrant / 2) + EdRandom(32);
  bool found = false;
  for (int32_t n = 4; n < 128 && !found; ++n)
    for (int32_t step = 0; step < n / 4 && !found; ++step) {
      // n % 4 is the direction and n / 4 the length of a side: n = 4..7 walks a square of side 1,
      // n = 8..11 one of side 2, up to side 31. Each four sides end at the start point again,
      // which is thus first tested on the fourth step.
      switch (n % 4) {
        case 0:
          ++x;
          break;
        case 1:
          ++z;
          break;
        case 2:
          --x;
          break;
        default:
          --z;
          break;
      }
      found = run.FootprintFree(x, z, half);
    }
  if (!found) return false;
  TMapState& map = run.Map;
  // Records are counted from 1, since 0 on a vertex means no building, so the table holds one
  // fewer than its size.
  if (map.MapBuildingCount >= std::min<int32_t>(Map_MaxBuildings, int32_t(map.MapBuildings.size()) - 1))
    return false;
  const int32_t category = ChooseCategory(run.Input.Models, sizeKind);
  if (category == 0) return false;  // the scene could not show it

  const int32_t index = ++map.MapBuildingCount;
  TMapBuilding& b = map.MapBuildings[size_t(index)];
  b = TMapBuilding{};
  b.X = float(x);
  b.Z = float(z);
  b.Y = map.MapVertices(x, z).Position[1] - 0.1f;
  // Record scales are relative to the default building scale, as the placing tool keeps them.
  b.Scale = 1.0f;
  b.Angle = float(EdRandom_Real() * std::numbers::pi_v<long double> * 2);
  b.LandCell = Land_ChunkIndex64(map, float(x), float(z));
  b.Category = category;
  b.Model = EdRandom(run.Input.Models[size_t(category)]);
  const uint32_t point = MapPoint_Pack(x, z);
  b.CellX = int16_t(point & 0xFFFF);
  b.CellZ = int16_t(point >> 16);
  b.Owner = -1;
  b.Group = -1;
  b.UID = Map_NextUID(map.ScenarioHeader, Map_UIDBuilding);
  // The texts run parallel to the records by index. The slot is emptied because an earlier
  // building may have left its text there.
  if (map.BuildingTexts.size() <= size_t(index)) map.BuildingTexts.resize(size_t(index) + 1);
  map.BuildingTexts[size_t(index)] = {};
  map.MapVertices(x, z).Building = uint16_t(index);
  // Called once the record, its text slot and its vertex are filled in, so the callback can look
  // the building up by index.
  if (run.Input.AutoFill) run.Input.AutoFill(index);
  run.Occupy(x, z, half);
  return true;
}

int32_t Gen_Buildings(TMapState& map, const TBuildingGenInput& input) {
  // The old buildings go: whatever named them names none now.
  TItemRenumbering gone;
  // Maps each old index to 0, the value for no building.
  gone.Buildings.assign(size_t(Map_MaxBuildings) + 1, 0);
  Map_RenumberReferences(map, gone);
  map.MapBuildingCount = 0;
  TBuildingRun run(map, input);
  for (int32_t x = 0; x <= run.N; ++x)
    for (int32_t z = 0; z <= run.N; ++z) map.MapVertices(x, z).Building = 0;

  if (!input.PathGrid) Log_App("ERROR building generation: the map has no path grid, no ground is free", 2);
  EdRandom_SetSeed(input.Seed);
  // Whole chunks per side. With N = 512 there are 8 x 8 chunks, and chunk 9 is centred at (96,
  // 96).
  const int32_t c = run.N / 64;
  if (input.ProgressStart) input.ProgressStart(c * c);
  for (int32_t chunk = 0; chunk < c * c; ++chunk) {
    const int32_t cx = (chunk % c) * 64 + 32, cz = (chunk / c) * 64 + 32;
    const int32_t* order = kQuadrantOrders[EdRandom(12)];
    // A failed placement is ignored: its quadrant stays empty and the count returned is smaller.
    Gen_PlaceBuildings(run, 0, cx, cz, order[0]);
    Gen_PlaceBuildings(run, 1, cx, cz, order[1]);
    Gen_PlaceBuildings(run, 6, cx, cz, order[2]);
    Gen_PlaceBuildings(run, 6, cx, cz, order[3]);
    if (input.ProgressStep) input.ProgressStep();
  }
  return map.MapBuildingCount;
}

void TBuildingGroundFree::operator()(TPF_Grid* grid) const { PF_FreeGrid(grid); }

std::unique_ptr<TPF_Grid, TBuildingGroundFree> Gen_BuildingGround(const TMapState& map) {
  constexpr uint8_t OpenGroundCost = 8;
  // The grid leaves out a band on both sides, 257 cells for N = 512 and a band of 128. A map
  // smaller than the two bands gives 0 cells instead of a negative size.
  const int32_t n = Land_MapSide(map), cells = std::max(n + 1 - 2 * PathGrid_Band, 0);
  std::unique_ptr<TPF_Grid, TBuildingGroundFree> grid(PF_CreateGrid(int16_t(cells), int16_t(cells)));
  for (int32_t gx = 0; gx < cells; ++gx)
    for (int32_t gz = 0; gz < cells; ++gz) {
      const uint8_t cost = map.MapVertices(gx + PathGrid_Band, gz + PathGrid_Band).PassabilityCopy;
      // 0 stays 0, 1 to 8 become 1, and 9 or more keep their cost, which EasyGround refuses.
      PF_SetCell(grid.get(), gx, gz, cost == 0 ? 0 : cost <= OpenGroundCost ? 1 : cost);
    }
  return grid;
}
