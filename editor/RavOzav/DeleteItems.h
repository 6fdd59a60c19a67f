#pragma once
// Deleting a building, landscape object, army or event point. The item tables have no gaps, so
// the later items move down one place, their scene instances pick as their new numbers, and every
// reference to an item of that kind follows it: one to the deleted item names none (0), except
// references to event points and the army a kind-4 result moves, which keep their number and so
// name the item that moved into its place. A deletion is final.
#include <cstdint>
#include <functional>
#include <vector>

#include "gamedata/Global/MapTables.h"

// The scene side of a deletion, given by the view; without it only the tables change.
struct TDeleteScene {
  // The kind's instance lists by item number (entry 0 unused): the scene meshes of each item.
  std::vector<std::vector<int32_t>>* Instances = nullptr;
  std::function<void(int32_t sceneMesh)> Remove;                     // out of the scene
  std::function<void(int32_t sceneMesh, int32_t number)> SetNumber;  // picks as item number now
};

// False, with nothing changed, for an index outside 1..count.
bool DeleteBuilding(TMapScenario& map, int32_t index, const TDeleteScene& scene = {});
bool DeleteObject(TMapScenario& map, int32_t index, const TDeleteScene& scene = {});
bool DeleteArmy(TMapScenario& map, int32_t index, const TDeleteScene& scene = {});
bool DeletePoint(TMapScenario& map, int32_t index, const TDeleteScene& scene = {});
