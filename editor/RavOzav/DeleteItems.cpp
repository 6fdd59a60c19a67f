#include "editor/RavOzav/DeleteItems.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

#include "editor/RavOzav/ScenarioDocument.h"

namespace {

// Old number -> new number when item d of count goes: later ones move down, d itself names none.
std::vector<int32_t> WithoutItem(int32_t d, int32_t count) {
  std::vector<int32_t> table(size_t(count) + 1);
  std::iota(table.begin(), table.end(), 0);
  for (size_t k = size_t(d) + 1; k < table.size(); ++k) --table[k];
  table[size_t(d)] = 0;
  return table;
}

void DropInstances(int32_t d, int32_t count, const TDeleteScene& scene) {
  if (!scene.Instances) return;
  std::vector<std::vector<int32_t>>& lists = *scene.Instances;
  if (size_t(d) < lists.size()) {
    if (scene.Remove)
      for (int32_t mesh : lists[size_t(d)]) scene.Remove(mesh);
    lists.erase(lists.begin() + d);
    if (scene.SetNumber)
      for (size_t k = size_t(d); k < lists.size(); ++k)
        for (int32_t mesh : lists[k]) scene.SetNumber(mesh, int32_t(k));
  }
  // The table keeps one list per item and the unused entry 0.
  lists.resize(size_t(count));
}

// Moves the records after d down one place and clears the freed last one, with the texts when
// the kind has them.
template <class T, class Text>
void MoveDown(TZeroedArray<T>& records, std::vector<Text>* texts, int32_t d, int32_t& count) {
  std::memmove(static_cast<void*>(&records[size_t(d)]), &records[size_t(d) + 1],
               sizeof(T) * size_t(count - d));
  records[size_t(count)] = T{};
  if (texts && size_t(count) < texts->size()) {
    std::move(texts->begin() + d + 1, texts->begin() + count + 1, texts->begin() + d);
    (*texts)[size_t(count)] = Text{};
  }
  --count;
}

bool InRange(int32_t index, int32_t count, int32_t capacity) {
  return index >= 1 && index <= count && count <= capacity;
}

}  // namespace

bool DeleteBuilding(TMapScenario& map, int32_t index, const TDeleteScene& scene) {
  const int32_t count = map.MapBuildingCount;
  if (!InRange(index, count, Map_MaxBuildings)) return false;
  DropInstances(index, count, scene);
  MoveDown(map.MapBuildings, &map.BuildingTexts, index, map.MapBuildingCount);
  TItemRenumbering renumbering;
  renumbering.Buildings = WithoutItem(index, count);
  Map_RenumberReferences(map, renumbering);
  return true;
}

bool DeleteObject(TMapScenario& map, int32_t index, const TDeleteScene& scene) {
  const int32_t count = map.MapObjectCount;
  if (!InRange(index, count, Map_MaxObjects)) return false;
  DropInstances(index, count, scene);
  MoveDown(map.MapObjects, static_cast<std::vector<int32_t>*>(nullptr), index, map.MapObjectCount);
  return true;
}

bool DeleteArmy(TMapScenario& map, int32_t index, const TDeleteScene& scene) {
  const int32_t count = map.MapArmyCount;
  if (!InRange(index, count, Map_MaxArmies)) return false;
  DropInstances(index, count, scene);
  MoveDown(map.MapArmies, &map.ArmyTexts, index, map.MapArmyCount);
  TItemRenumbering renumbering;
  renumbering.Armies = WithoutItem(index, count);
  Map_RenumberReferences(map, renumbering);
  return true;
}

bool DeletePoint(TMapScenario& map, int32_t index, const TDeleteScene& scene) {
  const int32_t count = map.MapPointCount;
  if (!InRange(index, count, Map_MaxPoints)) return false;
  DropInstances(index, count, scene);
  MoveDown(map.MapPoints, &map.PointTexts, index, map.MapPointCount);
  TItemRenumbering renumbering;
  renumbering.Points = WithoutItem(index, count);
  Map_RenumberReferences(map, renumbering);
  return true;
}
