#include "editor/RavOzav/DeleteItems.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "editor/RavOzav/ScenarioDocument.h"

namespace {

// Old number -> new number when item d of count goes: later ones move down, d itself names none.
std::vector<int32_t> WithoutItem(int32_t d, int32_t count) {
  std::vector<int32_t> table(size_t(count) + 1);
  for (int32_t k = 1; k <= count; ++k) table[size_t(k)] = k < d ? k : k - 1;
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

// The common steps: the scene, the records with their texts, then the references of the kind
// (table: which of the renumbering's tables, none for objects).
template <class T, class Text>
bool DeleteItem(TMapScenario& map, TZeroedArray<T>& records, std::vector<Text>* texts, int32_t& count,
                int32_t capacity, int32_t index, const TDeleteScene& scene,
                std::vector<int32_t> TItemRenumbering::*table) {
  const int32_t before = count;
  if (index < 1 || index > before || before > capacity) return false;
  DropInstances(index, before, scene);
  MoveDown(records, texts, index, count);
  if (table) {
    TItemRenumbering renumbering;
    renumbering.*table = WithoutItem(index, before);
    Map_RenumberReferences(map, renumbering);
  }
  return true;
}

}  // namespace

bool DeleteBuilding(TMapScenario& map, int32_t index, const TDeleteScene& scene) {
  return DeleteItem(map, map.MapBuildings, &map.BuildingTexts, map.MapBuildingCount, Map_MaxBuildings, index,
                    scene, &TItemRenumbering::Buildings);
}

bool DeleteObject(TMapScenario& map, int32_t index, const TDeleteScene& scene) {
  return DeleteItem(map, map.MapObjects, static_cast<std::vector<int32_t>*>(nullptr), map.MapObjectCount,
                    Map_MaxObjects, index, scene, nullptr);
}

bool DeleteArmy(TMapScenario& map, int32_t index, const TDeleteScene& scene) {
  return DeleteItem(map, map.MapArmies, &map.ArmyTexts, map.MapArmyCount, Map_MaxArmies, index, scene,
                    &TItemRenumbering::Armies);
}

bool DeletePoint(TMapScenario& map, int32_t index, const TDeleteScene& scene) {
  return DeleteItem(map, map.MapPoints, &map.PointTexts, map.MapPointCount, Map_MaxPoints, index, scene,
                    &TItemRenumbering::Points);
}
