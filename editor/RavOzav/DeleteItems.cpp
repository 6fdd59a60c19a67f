#include "editor/RavOzav/DeleteItems.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "editor/RavOzav/StoryRowRefs.h"

namespace {

// Old number -> new number when item Index of Count goes: later ones move down; numbers outside
// 1..Count (none, the hero, the current armies) stay. Adjusting makes Index itself name none;
// lowering leaves it naming the item that moved into its place.
struct TWithoutItem {
  int32_t Index, Count;
  template <class T>
  T operator()(T r, T none) const {
    if (r < 1 || r > Count) return r;
    return r == Index ? none : static_cast<T>(r - (r > Index));
  }
  int32_t Lowered(int32_t r) const { return r < 1 || r > Count ? r : r - (r > Index); }
};

// The story rows' references to items of kind K. Only rows whose kind can name such an item are
// looked into, and the visitor keeps only K's fields. Event points are lowered, and so is the
// army a kind-4 result moves; every other reference is adjusted.
template <TStoryRefKind K>
void RowsWithoutItem(std::vector<TStoryEventRows>& events, TWithoutItem without) {
  constexpr uint8_t bit = StoryRefBit(K);
  auto visitor = [without](const int32_t* lowered) {
    return [without, lowered](TStoryRefKind kind, int32_t& value) {
      if (kind != K) return;
      value = K == TStoryRefKind::Point || &value == lowered ? without.Lowered(value) : without(value, 0);
    };
  };
  for (size_t e = 1; e < events.size(); ++e) {
    for (TStoryRequire& row : events[e].Requires)
      if (StoryRowItemKinds.Requires[row.Kind] & bit) VisitRequire(row, visitor(nullptr));
    for (TStoryChoice& choice : events[e].Choices)
      for (TStoryResult& row : choice.Results)
        if (StoryRowItemKinds.Results[row.Kind] & bit)
          VisitResult(row, visitor(K == TStoryRefKind::Army && row.Kind == 4 ? &row.Values[0] : nullptr));
  }
}

// Records 1..count of a table, never past its end.
template <class T, class F>
void EachRecord(TZeroedArray<T>& records, int32_t count, F&& f) {
  const int32_t last = std::min<int64_t>(count, int64_t(records.size()) - 1);
  for (int32_t k = 1; k <= last; ++k) f(records[size_t(k)]);
}

// Every reference to the kind's items once item `index` of `before` is gone and the records have
// moved: the story rows, then the records' own fields (an owner army or a home building that is
// gone becomes 0).
void ReferencesWithoutItem(TMapScenario& map, TStoryRefKind kind, int32_t index, int32_t before) {
  const TWithoutItem without{index, before};
  switch (kind) {
    case TStoryRefKind::Building:
      RowsWithoutItem<TStoryRefKind::Building>(map.StoryEventRows, without);
      EachRecord(map.MapArmies, map.MapArmyCount,
                 [&](TMapArmy& a) { a.HomeBuilding = without(a.HomeBuilding, int16_t(0)); });
      break;
    case TStoryRefKind::Army:
      RowsWithoutItem<TStoryRefKind::Army>(map.StoryEventRows, without);
      EachRecord(map.MapArmies, map.MapArmyCount,
                 [&](TMapArmy& a) { a.Owner = without(a.Owner, int16_t(0)); });
      EachRecord(map.MapBuildings, map.MapBuildingCount,
                 [&](TMapBuilding& b) { b.Owner = without(b.Owner, int16_t(0)); });
      break;
    case TStoryRefKind::Point:
      RowsWithoutItem<TStoryRefKind::Point>(map.StoryEventRows, without);
      break;
    default:
      break;
  }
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

// The common steps: the scene, the records with their texts, then the references to the kind
// (refs: none for objects, which nothing names).
template <class T, class Text>
bool DeleteItem(TMapScenario& map, TZeroedArray<T>& records, std::vector<Text>* texts, int32_t& count,
                int32_t capacity, int32_t index, const TDeleteScene& scene,
                std::optional<TStoryRefKind> refs) {
  const int32_t before = count;
  if (index < 1 || index > before || before > capacity) return false;
  DropInstances(index, before, scene);
  MoveDown(records, texts, index, count);
  if (refs) ReferencesWithoutItem(map, *refs, index, before);
  return true;
}

}  // namespace

bool DeleteBuilding(TMapScenario& map, int32_t index, const TDeleteScene& scene) {
  return DeleteItem(map, map.MapBuildings, &map.BuildingTexts, map.MapBuildingCount, Map_MaxBuildings, index,
                    scene, TStoryRefKind::Building);
}

bool DeleteObject(TMapScenario& map, int32_t index, const TDeleteScene& scene) {
  return DeleteItem(map, map.MapObjects, static_cast<std::vector<int32_t>*>(nullptr), map.MapObjectCount,
                    Map_MaxObjects, index, scene, std::nullopt);
}

bool DeleteArmy(TMapScenario& map, int32_t index, const TDeleteScene& scene) {
  return DeleteItem(map, map.MapArmies, &map.ArmyTexts, map.MapArmyCount, Map_MaxArmies, index, scene,
                    TStoryRefKind::Army);
}

bool DeletePoint(TMapScenario& map, int32_t index, const TDeleteScene& scene) {
  return DeleteItem(map, map.MapPoints, &map.PointTexts, map.MapPointCount, Map_MaxPoints, index, scene,
                    TStoryRefKind::Point);
}
