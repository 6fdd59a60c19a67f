#pragma once
// The campaign tables as a saved game stores them: one named table of the container per table,
// in this order, records byte for byte (reserved bytes included):
//   GameBuilding       BuildingStateTable 0..B            x 344
//   GameArmy           ArmyTable 0..A                     x 320
//   GameArmyUnits      rosters of armies 0..A, 15 units   x 1,712
//   GameArmyMove       ArmyRelationTable rows 0..A, A + 1 cells each          x 24
//   GameArmyTarget     BuildingRelationTable rows 0..A, B + 1 cells each      x 24
//   GameDiplomacy      FactionRelationTable rows 0..G, G + 1 cells each       x 4
//   GameArmyItems      inventories 1..n of armies 0..A, one after another     x 4
//   GameGarrison       ArmyTable A + 1..A + B (the garrisons)                 x 320
//   GameGarrisonUnits  their rosters                                          x 1,712
//   GameGarrisonItems  their inventories                                      x 4
//   GameEvent          StoryEventStates (entry 0 included)                    x 32
//   GameVariables      the event variables' values                           x 4
//   GamePoint          PointStates (entry 0 included)                         x 2
// A = ArmyCount, B = BuildingCount, G = GroupCount; n is each army's ItemCount.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

struct TCampaignState;
struct TDatFile;
struct TMapScenario;

inline constexpr std::array<std::string_view, 13> SavedTable_Names = {
    "GameBuilding",  "GameArmy",      "GameArmyUnits", "GameArmyMove",      "GameArmyTarget",
    "GameDiplomacy", "GameArmyItems", "GameGarrison",  "GameGarrisonUnits", "GameGarrisonItems",
    "GameEvent",     "GameVariables", "GamePoint"};

// Bounds of what a saved game may hold beyond the scenario tables' own capacities.
constexpr int32_t SavedTables_MaxInventory = 65535;  // items of one army
constexpr int32_t SavedTables_MaxEvents = 1000000;
constexpr int32_t SavedTables_MaxVariables = 1000000;
constexpr int32_t SavedTables_MaxGroups = 255;

// Just before a save: each building's and scenario army's copy of its scenario record's unique
// number, and each event state's identifier.
void SavedTables_RefreshCopies(TCampaignState& state, const TMapScenario& scenario);

// Appends the tables to a container that holds none of them yet. False, with one error line and
// nothing written, when a table is missing an entry its counts call for or one is already there.
bool SavedTables_Write(TDatFile& file, const TCampaignState& state,
                       const std::vector<int32_t>& eventVariables);

// Checks the directory before any table is unpacked: each present table's record size is at most
// ours and its count at most what the army and garrison counts in the directory call for. False,
// with one error line naming the file and the table, otherwise.
bool SavedTables_CheckDirectory(TDatFile& file);

// Reads the tables back: ArmyCount from GameArmy, BuildingCount from GameGarrison, G from
// GameDiplomacy; the army tables, relation tables, building states and point states sized to
// them; the event states into SavedEventStates (the start matches them to the scenario's events).
// A stored record smaller than ours fills the start of a zeroed record. A table that is absent is
// left zeroed at its size (GameArmy must be there). A record larger than ours, a count that does
// not fit the other tables or the bounds, or a damaged table refuses the whole read with one
// error line: state and eventVariables are then untouched.
bool SavedTables_Read(TDatFile& file, TCampaignState& state, std::vector<int32_t>& eventVariables);
