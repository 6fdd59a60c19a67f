/*
 * Keeps copying, moving, comparing, sizing and clearing of the running state in step with the path
 * finder's raw pointers. The trackers point into the work grids in PathFinderMap, which are made
 * over PathGrid, so Clear and MakeGrid empty the trackers before they free the grids, and a copy
 * binds its trackers to grids of its own. CampaignState_SizeTables needs ArmyCount and
 * BuildingCount set beforehand. CampaignState_ClearGame assigns a fresh state, which frees the old
 * grids through the move assignment of TPathTables.
 */
#include "campaign/CampaignState.h"

#include <utility>

bool TArmyUnitsTable::operator==(const TArmyUnitsTable& other) const {
  if (size() != other.size()) return false;
  // Two empty tables are equal without a memcmp, since data() may be null there and memcmp must
  // not get a null pointer even for length 0.
  return empty() || std::memcmp(data(), other.data(), size() * sizeof(TArmyUnits)) == 0;
}

// The copied trackers point into the other object's grids until RebindTrackers runs, so it comes
// last, once this object's grids exist. Regions is not copied; RegionsStale keeps its default of
// true instead.
TPathTables::TPathTables(const TPathTables& other)
    : ArmyTrackerTable(other.ArmyTrackerTable),
      MapLimit(other.MapLimit),
      PathFindingOn(other.PathFindingOn),
      PassabilityCopyOn(other.PassabilityCopyOn) {
  if (other.PathGrid) {
    PathGrid = std::make_unique<TPF_Grid>(*other.PathGrid);
    if (other.PathFinderMap.Cost) PathFinderMap = PF_CreateMap(PathGrid.get());
  }
  RebindTrackers();
}

// Moving the unique_ptr leaves the grid at its address, so the trackers stay valid without
// rebinding. The source is left with an empty map and no trackers, so its destructor frees nothing
// that now belongs here.
TPathTables::TPathTables(TPathTables&& other) noexcept
    : PathGrid(std::move(other.PathGrid)),
      PathFinderMap(std::exchange(other.PathFinderMap, TPF_Map{})),
      ArmyTrackerTable(std::move(other.ArmyTrackerTable)),
      MapLimit(other.MapLimit),
      PathFindingOn(other.PathFindingOn),
      PassabilityCopyOn(other.PassabilityCopyOn) {
  other.ArmyTrackerTable.clear();
}

TPathTables& TPathTables::operator=(const TPathTables& other) {
  if (this != &other) {
    // The full copy is made before anything here is touched, so an exception while copying leaves
    // this object as it was.
    TPathTables copy(other);
    *this = std::move(copy);
  }
  return *this;
}

TPathTables& TPathTables::operator=(TPathTables&& other) noexcept {
  if (this != &other) {
    // PathFinderMap is freed by hand, not by a destructor, so overwriting it without Clear would
    // leak the old work grids.
    Clear();
    PathGrid = std::move(other.PathGrid);
    PathFinderMap = std::exchange(other.PathFinderMap, TPF_Map{});
    ArmyTrackerTable = std::move(other.ArmyTrackerTable);
    other.ArmyTrackerTable.clear();
    MapLimit = other.MapLimit;
    PathFindingOn = other.PathFindingOn;
    PassabilityCopyOn = other.PassabilityCopyOn;
    RegionsStale = true;
  }
  return *this;
}

TPathTables::~TPathTables() { Clear(); }

// Runs from the users to the owner: trackers, then the work grids, then the grid they were made
// over. MapLimit and the two switches keep their values.
void TPathTables::Clear() {
  // The trackers never own the shared map: Done only drops their paths.
  for (TPF_Tracker& tracker : ArmyTrackerTable) tracker.Done();
  ArmyTrackerTable.clear();
  if (PathFinderMap.Cost) PF_FreeMap(PathFinderMap);
  PathFinderMap = TPF_Map{};
  PathGrid.reset();
  RegionsStale = true;
}

void TPathTables::MakeGrid(int32_t width, int32_t height) {
  // Unlike Clear, this keeps the emptied entries in the table, so its length still matches the
  // army count.
  for (TPF_Tracker& tracker : ArmyTrackerTable) tracker.Done();
  if (PathFinderMap.Cost) PF_FreeMap(PathFinderMap);
  PathFinderMap = TPF_Map{};
  PathGrid.reset(PF_CreateGrid(static_cast<int16_t>(width), static_cast<int16_t>(height)));
  RegionsStale = true;
  PathFinderMap = PF_CreateMap(PathGrid.get());
}

void TPathTables::RebindTrackers() {
  for (TPF_Tracker& tracker : ArmyTrackerTable) {
    if (!tracker.Cost) continue;  // never initialised
    // With no work grids to bind to, the tracker loses its path rather than keep pointers into
    // another object's grids.
    if (!PathFinderMap.Cost) {
      tracker.Done();
      continue;
    }
    tracker.Cost = PathFinderMap.Cost;
    tracker.EffectiveCost = PathFinderMap.EffectiveCost;
    tracker.PenaltiesOnly = false;
    tracker.Distance = PathFinderMap.Distance;
    tracker.Fronts = PathFinderMap.Fronts;
    tracker.OwnsMap = false;
  }
}

namespace {

// Compares the path alone. The grid pointers are left out because they differ between a state and
// its copy.
bool SamePath(const TPF_Tracker& a, const TPF_Tracker& b) {
  return a.Width == b.Width && a.Height == b.Height && a.Origin == b.Origin && a.StepCount == b.StepCount &&
         a.PathCost == b.PathCost && a.LastWayPoint == b.LastWayPoint && a.WayPoints == b.WayPoints;
}

}  // namespace

bool TPathTables::operator==(const TPathTables& other) const {
  if (MapLimit != other.MapLimit || PathFindingOn != other.PathFindingOn ||
      PassabilityCopyOn != other.PassabilityCopyOn || bool(PathGrid) != bool(other.PathGrid))
    return false;
  // The test above has made sure that both grids exist or neither does, so other.PathGrid can be
  // read here.
  if (PathGrid && (PathGrid->Width != other.PathGrid->Width || PathGrid->Height != other.PathGrid->Height ||
                   PathGrid->Cells != other.PathGrid->Cells))
    return false;
  if (ArmyTrackerTable.size() != other.ArmyTrackerTable.size()) return false;
  for (size_t i = 0; i < ArmyTrackerTable.size(); ++i)
    if (!SamePath(ArmyTrackerTable[i], other.ArmyTrackerTable[i])) return false;
  return true;
}

namespace {

template <typename Table>
void ResizeWhenDifferent(Table& table, size_t length) {
  if (table.size() != length) table.resize(length);
}

}  // namespace

void CampaignState_SizeTables(TCampaignState& state) {
  // Negative counts are taken as 0. With ArmyCount 5 and BuildingCount 3, armies is 6, buildings
  // is 4 and allArmies is 9: armies 0..5, then the garrisons 6..8.
  const size_t armies = size_t(std::max(state.ArmyCount, 0)) + 1;
  const size_t buildings = size_t(std::max(state.BuildingCount, 0)) + 1;
  const size_t allArmies = armies + buildings - 1;

  ResizeWhenDifferent(state.ArmyTable, allArmies);
  ResizeWhenDifferent(state.ArmyUnitsTable, allArmies);
  ResizeWhenDifferent(state.ArmyItemsTable, allArmies);
  for (std::vector<int32_t>& items : state.ArmyItemsTable)
    if (items.empty()) items.push_back(0);  // element 0 is never an item

  // One element for the count plus half of the armies, rounded up: ArmyCount 5 means six armies,
  // so 7 / 2 + 1 = 4 elements, three of them for entries.
  const size_t queueLength = size_t(std::max(state.ArmyCount, 0) + 2) / 2 + 1;
  for (std::vector<int32_t>& queue : state.ReplanQueues) ResizeWhenDifferent(queue, queueLength);
  if (state.Paths.ArmyTrackerTable.size() != armies) {
    // Trackers beyond the new length drop their paths before the resize removes them; when the
    // table grows, this loop does not run.
    for (size_t i = armies; i < state.Paths.ArmyTrackerTable.size(); ++i)
      state.Paths.ArmyTrackerTable[i].Done();
    state.Paths.ArmyTrackerTable.resize(armies);
  }
  ResizeWhenDifferent(state.NearDistances, armies);
  ResizeWhenDifferent(state.ArmyMoveStates, armies);
  ResizeWhenDifferent(state.ReplanLevels, armies);

  // Uses assign, not resize, so that no cell of the former game is left in the new table.
  if (state.BuildingRelationTable.size() != armies)
    state.BuildingRelationTable.assign(armies, std::vector<TBuildingRelation>(buildings));
  if (state.ArmyRelationTable.size() != armies)
    state.ArmyRelationTable.assign(armies, std::vector<TArmyRelation>(armies));
  ResizeWhenDifferent(state.BuildingStateTable, buildings);
}

void CampaignState_ClearGame(TCampaignState& state) {
  // Moved out first, because the assignment below overwrites the whole state, the kept hero
  // included.
  THeroCarryOver carried = std::move(state.HeroCarryOver);
  const uint8_t present = state.CarryOverPresent;
  state = TCampaignState{};
  state.HeroCarryOver = std::move(carried);
  state.CarryOverPresent = present;
}
