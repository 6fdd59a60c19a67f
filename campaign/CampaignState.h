#pragma once
// The running state of a scenario: armies with their rosters, inventories and path trackers,
// buildings, relations, story event and point states, the game clock and its companions, the
// pending assault, the hero kept between the scenarios of a campaign, and the work tables.
//
// Numbering: army 0 is the hero's, 1..ArmyCount the scenario's armies, ArmyCount + b the
// garrison of building b (1..BuildingCount). Building-indexed tables keep an unused entry 0.
// Where one integer names an army or a building, a building is its negative number.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "campaign/ArmyMovementState.h"
#include "campaign/CampaignRecords.h"
#include "campaign/StoryScanState.h"
#include "engine/Tv6_PathFinder/Tv6_PathFinder.h"
#include "gamedata/Global/UnitRecord.h"

// Rosters compare byte for byte, like the saved games that hold them.
struct TArmyUnitsTable : std::vector<TArmyUnits> {
  using std::vector<TArmyUnits>::vector;
  bool operator==(const TArmyUnitsTable& other) const;
};

// The path finder's cost grid of the running game, the work grids every tracker shares, and one
// tracker per army (0..ArmyCount). The trackers point into the grids, so a copy gets grids of
// its own and its trackers are pointed at them.
struct TPathTables {
  TPathTables() = default;
  TPathTables(const TPathTables& other);
  TPathTables(TPathTables&& other) noexcept;
  TPathTables& operator=(const TPathTables& other);
  TPathTables& operator=(TPathTables&& other) noexcept;
  ~TPathTables();

  // Cell (gx, gy) stands for map cell (gx + 128, gy + 128); 0 means impassable. Null before the
  // first rebuild and when path finding is off.
  std::unique_ptr<TPF_Grid> PathGrid;
  // The work grids over PathGrid that the trackers share (made with the grid).
  TPF_Map PathFinderMap{};
  std::vector<TPF_Tracker> ArmyTrackerTable;
  int32_t MapLimit = 0;  // N - 128: the highest map coordinate armies and the grid use
  // Switches that come with the loaded map: create the grid; fill it from the terrain.
  uint8_t PathFindingOn = 1;
  uint8_t PassabilityCopyOn = 1;
  // The grid's regions (PF_LabelRegions), labelled again once a cell has turned blocked or
  // enterable; scratch like the work grids.
  std::vector<int32_t> Regions;
  bool RegionsStale = true;

  // Frees the trackers' paths, the work grids and the grid.
  void Clear();
  // Makes PathGrid anew (all 0) with its work grids; the trackers are emptied first, since they
  // pointed into the old grids.
  void MakeGrid(int32_t width, int32_t height);
  // Points every tracker that was bound to a grid at this object's grids, keeping its path.
  void RebindTrackers();

  // The grid, the trackers' paths, MapLimit and the switches; the work grids are scratch and not compared.
  bool operator==(const TPathTables& other) const;
};

// Record tables compare byte for byte, reserved bytes included; declared before
// the structs whose defaulted comparison uses them (clang decides there whether it can).
#define TV_CAMPAIGN_BYTE_EQUAL(T) \
  inline bool operator==(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }
TV_CAMPAIGN_BYTE_EQUAL(TGameArmy)
TV_CAMPAIGN_BYTE_EQUAL(TGameBuilding)
TV_CAMPAIGN_BYTE_EQUAL(TArmyRelation)
TV_CAMPAIGN_BYTE_EQUAL(TBuildingRelation)
TV_CAMPAIGN_BYTE_EQUAL(TStoryEventState)
TV_CAMPAIGN_BYTE_EQUAL(TPointState)
TV_CAMPAIGN_BYTE_EQUAL(TSiegeInfo)
#undef TV_CAMPAIGN_BYTE_EQUAL

// Filled by Hero_StoreCarryOver and used by Hero_ApplyCarryOver; survives the next scenario.
struct THeroCarryOver {
  int64_t GameClock = 0;
  int32_t GameStartMinute = 0;
  TGameArmy Army{};
  std::vector<int32_t> Items;  // element 0 unused
  TArmyUnitsTable Units = TArmyUnitsTable(1);
  int32_t Gold = 0;
  std::vector<int32_t> EventVariableValues;
  std::vector<std::u16string> EventVariableNames;

  bool operator==(const THeroCarryOver&) const = default;
};

constexpr int32_t BehaviourCount = 15;
constexpr int32_t GoldHistoryHours = 24;

struct TCampaignState {
  int32_t ArmyCount = 0;
  int32_t BuildingCount = 0;
  int32_t GroupCount = 0;  // G: factions 0..G

  // Army-indexed, ArmyCount + BuildingCount + 1 entries (garrisons behind the armies).
  std::vector<TGameArmy> ArmyTable;
  TArmyUnitsTable ArmyUnitsTable;
  std::vector<std::vector<int32_t>> ArmyItemsTable;  // element 0 unused, 1..ItemCount the inventory
  // [army 0..ArmyCount][army 0..ArmyCount] and [army 0..ArmyCount][building 0..BuildingCount].
  std::vector<std::vector<TArmyRelation>> ArmyRelationTable;
  std::vector<std::vector<TBuildingRelation>> BuildingRelationTable;
  std::vector<std::vector<int32_t>> FactionRelationTable;  // [0..G][0..G] attitudes
  std::vector<TGameBuilding> BuildingStateTable;           // BuildingCount + 1
  std::vector<TStoryEventState> StoryEventStates;          // story events + 1
  std::vector<TPointState> PointStates;                    // map points + 1

  TPathTables Paths;

  // The clock and its companions.
  int64_t GameClock = 0;  // ten-thousandths of a game minute from midnight of the first day
  int32_t GameMinutes = 0;
  int32_t GameHour = 0;
  uint8_t DayPart = 0;
  int64_t HourlyMark = 0;
  int64_t DailyMark = 0;
  int64_t LastClockStep = 0;
  int32_t GameStartMinute = 0;
  int32_t GameSeed = 0;
  std::array<int32_t, GoldHistoryHours> GoldHistory{};  // index 0 is 09:00
  int32_t DailyBattleCount = 0;

  TSiegeInfo SiegeInfo{SiegeInfo_NoAssault, SiegeInfo_NoAssault, 0, 0, 0, {0, 0, 0}};
  std::vector<int32_t> ContactList;  // armies by number, a building as its negative number
  int32_t ContactArmy = 0;
  TStoryState Story;  // the story events' working state, cleared with the game

  THeroCarryOver HeroCarryOver;
  uint8_t CarryOverPresent = 0;

  // Work tables, memory only, rebuilt at every start.
  std::array<std::vector<int32_t>, BehaviourCount> BehaviourBuildings;  // element 0 the count
  std::vector<std::vector<int32_t>> LinkedBuildings;
  std::vector<std::vector<int32_t>> StoryEventFollowUps;
  std::vector<int32_t> UniqueItemCounts;
  std::vector<int32_t> NearDistances;
  std::vector<TArmyMoveState> ArmyMoveStates;  // per army 0..ArmyCount
  int32_t NearestDistance = 0;
  std::vector<int32_t> ReplanLevels;  // per army 0..5
  int32_t PendingReplans = 0;
  std::array<std::vector<int32_t>, 2> ReplanQueues;  // element 0 the count
  std::vector<TStoryEventState> SavedEventStates;

  bool operator==(const TCampaignState&) const = default;
};

// Sizes the tables for the counts already set in the state (ArmyCount, BuildingCount): the army
// tables to ArmyCount + BuildingCount + 1 and the army work tables to ArmyCount + 1, each only
// when its length differs (kept entries keep their content, new ones are zero); the relation
// tables are made anew with zeroed cells when their row count differs from ArmyCount + 1;
// BuildingStateTable to BuildingCount + 1.
void CampaignState_SizeTables(TCampaignState& state);

// Frees the previous game before a scenario starts or a save is read: every table, list and
// count goes; only the hero carried over between the scenarios of a campaign survives.
void CampaignState_ClearGame(TCampaignState& state);

// The garrison army of building b, given as b or -b.
inline int32_t Target_Index(const TCampaignState& state, int32_t building) {
  const int64_t magnitude = building < 0 ? -int64_t(building) : int64_t(building);
  return static_cast<int32_t>(magnitude + state.ArmyCount);
}
