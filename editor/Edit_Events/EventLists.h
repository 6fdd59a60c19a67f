#pragma once
// Where the event editor's lists put the scenario's armies, buildings and event points: each list
// position names one item, each item has one place. The rows store items through these.
#include <array>
#include <cstdint>
#include <vector>

#include "gamedata/Global/MapTables.h"

struct TListPlace {
  int32_t Group = 0;
  int32_t Position = 0;
};

// How many entries the lists built from the interface texts hold.
struct TEventListSizes {
  int32_t ArmyLists = 11;      // "MenuSubArmyItem": the hero's list, kind groups 1..9, current army
  int32_t BuildingLists = 14;  // "MenuSubBuildingItem"
  int32_t Time = 4, Repeat = 11, Period = 8, Victory = 0, Master = 4, Owner = 2, Mercenary = 0;
  int32_t SubUnit = 0, Properties = 13, Diplomacy = 2, DiplomacyTo = 2;
  // The lists of the result rows.
  int32_t Activate = 3, TargetPriority = 2, Patrol = 2, Hits = 5, MapVisibility = 2, Achievements = 0;
};

struct TEventLists {
  TEventListSizes Sizes;
  int32_t Groups = 1;     // entries of the group list: groups 0..G, or one "?"
  int32_t Variables = 0;  // names in the variable list
  int32_t Events = 0;
  int32_t Items = 0;                                // entries of the item table
  std::vector<std::vector<int32_t>> ArmyListIndex;  // per list: position -> army
  std::vector<TListPlace> ArmyPlace;                // per army 0..count
  std::vector<std::vector<int32_t>> BuildingListIndex;
  std::vector<TListPlace> BuildingPlace;  // per building 0..count; (-1, -1) for one in no list
  std::vector<int32_t> PointListIndex;    // position -> point
  std::vector<int32_t> PointPlace;        // per point 0..count; -1 for one not listed

  int32_t VictoryEntries() const { return Sizes.Victory + Groups; }
  int32_t MasterEntries() const { return Sizes.Master + Groups; }
  int32_t OwnerEntries() const { return 1 + Groups; }
  // 0 outside 1..count or for a building in no list.
  int32_t BuildingGroupOf(int32_t building) const;
  int32_t BuildingGroupIndex(int32_t building) const;
  int32_t PointPosition(int32_t point) const;
  // The item at a list position; 0 for a position outside the list.
  int32_t ArmyAt(int32_t list, int32_t index) const;
  int32_t BuildingAt(int32_t list, int32_t index) const;
  int32_t PointAt(int32_t index) const;
  int32_t CurrentArmyList() const { return int32_t(ArmyListIndex.size()) - 1; }
};

// The building types' list groups; types without a group join list 0.
int32_t Building_ListGroup(uint8_t buildingType);

// The lists of the scenario's items. variableCount: names in the window's variable list.
TEventLists EventLists_Build(const TMapScenario& map, const TEventListSizes& sizes, int32_t variableCount);

// Where each menu sheet's images begin in the main window's event icon list, which holds the event
// sheet's cells and then one image per row of each menu sheet. -1: no list.
struct TEventImageBases {
  int32_t EventCells = 0;  // the event sheet's cells at the list's start
  int32_t SubArmy = -1, SubBuilding = -1, Math = -1, ArmyResult = -1, BuildingResult = -1, LogResult = -1,
          SubUnit = -1, HeroResult = -1;
};
inline constexpr int32_t EventMenuSheetCount = 8;
// rows: of the army group, building group, value, army action, building action, journal action,
// unit state and hero action sheets, the list's order.
TEventImageBases EventImage_Bases(int32_t eventCells, const std::array<int32_t, EventMenuSheetCount>& rows);
// Image i from a base; -1 (no image) without the list.
inline int32_t EventImage_At(int32_t base, int32_t i) { return base < 0 || i < 0 ? -1 : base + i; }
