/*
 * Sorts a scenario's armies, named buildings and event points into the event editor's lists, and
 * works out where each menu sheet's images start in the shared icon list. EventLists_Build fills
 * the tables in both directions, item to place and list position to item, and the lookups only
 * read them, so it has to run first. Position 0 of each list holds 0, which is also what the
 * lookups give for a bad index.
 */
#include "editor/Edit_Events/EventLists.h"

#include <algorithm>

#include "editor/RavOzav/ItemDefaults.h"

namespace {

// Highest usable index, since slot 0 of these tables is skipped: a count of 5 with a table of 4
// gives 3, and an empty table gives 0.
template <class T>
int32_t Count(int32_t count, const T& table) {
  return std::max(std::min(count, int32_t(table.size()) - 1), 0);
}

}  // namespace

int32_t Building_ListGroup(uint8_t buildingType) {
  static constexpr int8_t groups[] = {0, 1, 1, 3, 3, 3, 2, 2, 5, 9, 4, 7, 6, 10, 13, 12, 8, 11, 0, 9};
  return buildingType < std::size(groups) ? groups[buildingType] : 0;
}

int32_t TEventLists::BuildingGroupOf(int32_t building) const {
  if (building < 1 || size_t(building) >= BuildingPlace.size()) return 0;
  return std::max(BuildingPlace[size_t(building)].Group, 0);
}

// 0 is never a listed building's position, so it marks one without a place; a group of 0 alone
// doesn't, as list 0 is a real group.
int32_t TEventLists::BuildingGroupIndex(int32_t building) const {
  if (building < 1 || size_t(building) >= BuildingPlace.size()) return 0;
  return std::max(BuildingPlace[size_t(building)].Position, 0);
}

int32_t TEventLists::PointPosition(int32_t point) const {
  if (point < 0 || size_t(point) >= PointPlace.size()) return 0;
  return std::max(PointPlace[size_t(point)], 0);
}

namespace {

int32_t Entry(const std::vector<int32_t>& entries, int32_t index) {
  return index >= 0 && size_t(index) < entries.size() ? entries[size_t(index)] : 0;
}
int32_t Entry(const std::vector<std::vector<int32_t>>& lists, int32_t list, int32_t index) {
  return list >= 0 && size_t(list) < lists.size() ? Entry(lists[size_t(list)], index) : 0;
}

}  // namespace

int32_t TEventLists::ArmyAt(int32_t list, int32_t index) const { return Entry(ArmyListIndex, list, index); }
int32_t TEventLists::BuildingAt(int32_t list, int32_t index) const {
  return Entry(BuildingListIndex, list, index);
}
int32_t TEventLists::PointAt(int32_t index) const { return Entry(PointListIndex, index); }

TEventLists EventLists_Build(const TMapScenario& map, const TEventListSizes& sizes, int32_t variableCount) {
  TEventLists lists;
  lists.Sizes = sizes;
  lists.Groups = int32_t(map.ScenarioHeader.GroupCount) + 1;  // groups 0..G, or the one "?"
  lists.Variables = std::max(variableCount, 0);
  lists.Events = std::max(map.StoryEventCount, 0);

  // At least two, so that the clamp below keeps a valid range once the last list is set aside:
  // with 11 lists, armies go to 0..9.
  const int32_t armyLists = std::max(sizes.ArmyLists, 2);
  lists.ArmyListIndex.assign(size_t(armyLists), std::vector<int32_t>{0});
  const int32_t armies = Count(map.MapArmyCount, map.MapArmies);
  lists.ArmyPlace.assign(size_t(armies) + 1, TListPlace{});
  for (int32_t a = 1; a <= armies; ++a) {
    const int32_t group = std::clamp(Army_KindGroup(map.MapArmies[size_t(a)]), 0, armyLists - 2);
    std::vector<int32_t>& list = lists.ArmyListIndex[size_t(group)];
    // The place is taken before the push, while the list's size is still the index the army will
    // get.
    lists.ArmyPlace[size_t(a)] = {group, int32_t(list.size())};
    list.push_back(a);
  }
  // The last list ends up as 0, -1, -2, so ArmyAt can return negative values that are no index
  // into MapArmies.
  lists.ArmyListIndex.back().push_back(-1);
  lists.ArmyListIndex.back().push_back(-2);

  const int32_t buildingLists = std::max(sizes.BuildingLists, 1);
  lists.BuildingListIndex.assign(size_t(buildingLists), std::vector<int32_t>{0});
  const int32_t buildings = Count(map.MapBuildingCount, map.MapBuildings);
  lists.BuildingPlace.assign(size_t(buildings) + 1, TListPlace{-1, -1});
  lists.BuildingPlace[0] = {0, 0};
  for (int32_t b = 1; b <= buildings; ++b) {
    if (size_t(b) >= map.BuildingTexts.size() || map.BuildingTexts[size_t(b)].Name.empty()) continue;
    // With fewer lists than groups the last list takes the rest: type 14 has group 13, which lands
    // in list 9 of 10.
    const int32_t group =
        std::min(Building_ListGroup(map.MapBuildings[size_t(b)].BuildingType), buildingLists - 1);
    std::vector<int32_t>& list = lists.BuildingListIndex[size_t(group)];
    lists.BuildingPlace[size_t(b)] = {group, int32_t(list.size())};
    list.push_back(b);
  }

  const int32_t points = Count(map.MapPointCount, map.MapPoints);
  lists.PointListIndex = {0};
  lists.PointPlace.assign(size_t(points) + 1, -1);
  lists.PointPlace[0] = 0;
  for (int32_t p = 1; p <= points; ++p) {
    // Skipped points keep the -1 set above, which PointPosition turns into 0.
    if (map.MapPoints[size_t(p)].Kind != 2) continue;
    if (size_t(p) >= map.PointTexts.size() || map.PointTexts[size_t(p)].empty()) continue;
    lists.PointPlace[size_t(p)] = int32_t(lists.PointListIndex.size());
    lists.PointListIndex.push_back(p);
  }
  return lists;
}

TEventImageBases EventImage_Bases(int32_t eventCells, const std::array<int32_t, EventMenuSheetCount>& rows) {
  TEventImageBases bases;
  bases.EventCells = std::max(eventCells, 0);
  // Must stay in the order of rows, as the two are paired by index.
  int32_t* const fields[EventMenuSheetCount] = {&bases.SubArmy,    &bases.SubBuilding,    &bases.Math,
                                                &bases.ArmyResult, &bases.BuildingResult, &bases.LogResult,
                                                &bases.SubUnit,    &bases.HeroResult};
  int32_t next = bases.EventCells;
  for (size_t s = 0; s < rows.size(); ++s) {
    *fields[s] = next;
    // With 24 event cells and rows 9, 14, ..., SubArmy is 24, SubBuilding 33 and Math 47. A sheet
    // without rows shares its base with the next one.
    next += std::max(rows[s], 0);
  }
  return bases;
}
