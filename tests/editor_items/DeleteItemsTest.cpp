// Deleting map items: the later items move down, their scene instances pick as their new numbers,
// and every reference follows.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "editor/RavOzav/DeleteItems.h"

namespace {

// Five buildings, five armies, five points, five objects, each marked by its number; one event
// whose rows the cases fill.
std::unique_ptr<TMapScenario> FiveOfEach() {
  auto map = std::make_unique<TMapScenario>();
  for (int32_t k = 1; k <= 5; ++k) {
    map->MapBuildings[k].Category = k;
    map->BuildingTexts[k].Name = "b" + std::to_string(k);
    map->MapArmies[k].Gold = int16_t(k);
    map->ArmyTexts[k].Name = "a" + std::to_string(k);
    map->MapPoints[k].Radius = uint8_t(k);
    map->PointTexts[k] = "p" + std::to_string(k);
    map->MapObjects[k].Model = k;
  }
  map->MapBuildingCount = map->MapArmyCount = map->MapPointCount = map->MapObjectCount = 5;
  map->StoryEventCount = 1;
  map->StoryEvents.resize(2);
  map->StoryEventRows.resize(2);
  map->StoryEventRows[1].Choices.resize(1);
  return map;
}

TStoryRow Row(uint8_t kind, uint8_t p1, uint8_t p2, uint8_t p3, int32_t v1, int32_t v2, uint8_t op = 0) {
  TStoryRow row{};
  row.Kind = kind;
  row.Params[0] = p1, row.Params[1] = p2, row.Params[2] = p3;
  row.SubKind = op;
  row.Values[0] = v1, row.Values[1] = v2;
  return row;
}

enum class TDelete { Building, Army, Point, Object };
bool Delete(TDelete what, TMapScenario& map, int32_t index, const TDeleteScene& scene = {}) {
  switch (what) {
    case TDelete::Building:
      return DeleteBuilding(map, index, scene);
    case TDelete::Army:
      return DeleteArmy(map, index, scene);
    case TDelete::Point:
      return DeletePoint(map, index, scene);
    case TDelete::Object:
      return DeleteObject(map, index, scene);
  }
  return false;
}

TEST(DeleteItems, StoryRowsFollowTheItems) {
  using D = TDelete;
  const struct {
    const char* Case;
    D What;
    bool Result;
    TStoryRow Before;
    int32_t Value1, Value2;  // after deleting item 3 of 5
  } cases[] = {
      {"building owner req naming 3", D::Building, false, Row(5, 0, 0, 0, 3, 0), 0, 0},
      {"building owner req naming 5", D::Building, false, Row(5, 0, 0, 0, 5, 0), 4, 0},
      {"building owner req naming 2", D::Building, false, Row(5, 0, 0, 0, 2, 0), 2, 0},
      {"calculation, operand B a building", D::Building, false, Row(8, 0, 0, 0, 5, 5), 5, 4},
      {"calculation, operand B an army", D::Building, false, Row(8, 2, 0, 0, 5, 5), 5, 5},
      {"army move to building 4", D::Building, true, Row(4, 2, 0, 1, 5, 4), 5, 3},
      {"building result", D::Building, true, Row(5, 0, 0, 0, 4, 5), 3, 5},
      {"journal target building", D::Building, true, Row(8, 2, 1, 0, 5, 0), 4, 0},
      {"journal of an event keeps it", D::Building, true, Row(8, 1, 1, 0, 5, 0), 5, 0},
      {"hero target building", D::Building, true, Row(13, 2, 1, 0, 4, 0), 3, 0},
      {"units into a building's garrison", D::Building, true, Row(3, 0, 0, 0, 7, -5), 7, -4},
      {"army contact naming 3", D::Army, false, Row(3, 0, 0, 0, 3, 0), 0, 0},
      {"army state naming 4", D::Army, false, Row(4, 0, 0, 0, 4, 0), 3, 0},
      {"calculation army A and B", D::Army, false, Row(8, 2, 0, 0, 4, 5), 3, 4},
      {"diplomacy, both sides armies", D::Army, false, Row(10, 3, 0, 0, 5, 3), 4, 0},
      {"diplomacy, second side only", D::Army, false, Row(10, 1, 0, 0, 5, 5), 5, 4},
      {"gold to army 5", D::Army, true, Row(0, 0, 0, 0, 100, 5), 100, 4},
      {"army result naming 3 names none", D::Army, true, Row(4, 0, 0, 0, 3, 0), 0, 0},
      {"army result naming 5", D::Army, true, Row(4, 2, 0, 3, 5, 4), 4, 3},
      {"journal of an event keeps it (army)", D::Army, true, Row(8, 1, 3, 0, 4, 0), 4, 0},
      {"diplomacy result, first side", D::Army, true, Row(9, 2, 0, 0, 4, 4), 3, 4},
      {"point calculation naming 5", D::Point, false, Row(8, 1, 0, 0, 1, 5), 1, 4},
      {"point calculation naming 3 names none", D::Point, false, Row(8, 1, 0, 0, 1, 3), 1, 0},
      {"army to point 4", D::Point, true, Row(4, 2, 0, 2, 1, 4), 1, 3},
      {"point result", D::Point, true, Row(11, 0, 0, 0, 5, 0), 4, 0},
      {"journal of an event keeps it (point)", D::Point, true, Row(8, 1, 2, 0, 5, 0), 5, 0},
      {"objects are named by no row", D::Object, false, Row(5, 0, 0, 0, 5, 5), 5, 5},
      {"objects are named by no row (result)", D::Object, true, Row(11, 0, 0, 0, 5, 5), 5, 5},
  };
  for (const auto& c : cases) {
    auto map = FiveOfEach();
    TStoryEventRows& rows = map->StoryEventRows[1];
    if (c.Result)
      rows.Choices[0].Results.push_back(c.Before);
    else
      rows.Requires.push_back(c.Before);
    ASSERT_TRUE(Delete(c.What, *map, 3)) << c.Case;
    const TStoryRow& after = c.Result ? rows.Choices[0].Results[0] : rows.Requires[0];
    EXPECT_EQ(+after.Values[0], c.Value1) << c.Case;
    EXPECT_EQ(+after.Values[1], c.Value2) << c.Case;
  }
}

TEST(DeleteItems, BuildingThreeOfFive) {
  auto map = FiveOfEach();
  map->MapArmies[1].HomeBuilding = 3;
  map->MapArmies[2].HomeBuilding = 5;
  // Scene meshes 10k and 10k + 1 belong to building k.
  std::vector<std::vector<int32_t>> instances(6);
  for (int32_t k = 1; k <= 5; ++k) instances[k] = {10 * k, 10 * k + 1};
  std::vector<int32_t> removed;
  std::vector<std::pair<int32_t, int32_t>> renumbered;
  TDeleteScene scene{&instances, [&](int32_t mesh) { removed.push_back(mesh); },
                     [&](int32_t mesh, int32_t number) { renumbered.emplace_back(mesh, number); }};
  ASSERT_TRUE(DeleteBuilding(*map, 3, scene));

  EXPECT_EQ(map->MapBuildingCount, 4);
  const int32_t categories[] = {0, 1, 2, 4, 5, 0};
  for (int32_t k = 1; k <= 5; ++k) EXPECT_EQ(+map->MapBuildings[k].Category, categories[k]) << k;
  EXPECT_EQ(map->BuildingTexts[3].Name, "b4");
  EXPECT_EQ(map->BuildingTexts[4].Name, "b5");
  EXPECT_EQ(map->BuildingTexts[5].Name, "");
  EXPECT_EQ(removed, (std::vector<int32_t>{30, 31}));
  EXPECT_EQ(renumbered, (std::vector<std::pair<int32_t, int32_t>>{{40, 3}, {41, 3}, {50, 4}, {51, 4}}));
  ASSERT_EQ(instances.size(), 5u);
  EXPECT_EQ(instances[4], (std::vector<int32_t>{50, 51}));
  EXPECT_EQ(+map->MapArmies[1].HomeBuilding, 0);
  EXPECT_EQ(+map->MapArmies[2].HomeBuilding, 4);
}

TEST(DeleteItems, OwnersOfADeletedArmyBecomeNone) {
  auto map = FiveOfEach();
  map->MapArmies[1].Owner = 3;
  map->MapArmies[2].Owner = 5;
  map->MapArmies[4].Owner = -1;
  map->MapBuildings[1].Owner = 3;
  map->MapBuildings[2].Owner = 4;
  map->MapBuildings[3].Owner = 0;  // the hero's
  ASSERT_TRUE(DeleteArmy(*map, 3));
  EXPECT_EQ(map->MapArmyCount, 4);
  EXPECT_EQ(+map->MapArmies[3].Gold, 4);
  EXPECT_EQ(map->ArmyTexts[4].Name, "a5");
  EXPECT_EQ(+map->MapArmies[1].Owner, -1);
  EXPECT_EQ(+map->MapArmies[2].Owner, 4);
  EXPECT_EQ(+map->MapArmies[3].Owner, -1);
  EXPECT_EQ(+map->MapBuildings[1].Owner, -1);
  EXPECT_EQ(+map->MapBuildings[2].Owner, 3);
  EXPECT_EQ(+map->MapBuildings[3].Owner, 0);

  // The only army goes; nothing is left to adjust.
  auto one = std::make_unique<TMapScenario>();
  one->MapArmyCount = 1;
  one->MapArmies[1].Owner = 1;
  ASSERT_TRUE(DeleteArmy(*one, 1));
  EXPECT_EQ(one->MapArmyCount, 0);
  EXPECT_EQ(+one->MapArmies[1].Owner, 0);
}

TEST(DeleteItems, PointsAndObjectsMoveDown) {
  auto map = FiveOfEach();
  ASSERT_TRUE(DeletePoint(*map, 5));
  EXPECT_EQ(map->MapPointCount, 4);
  EXPECT_EQ(map->PointTexts[4], "p4");
  EXPECT_EQ(map->PointTexts[5], "");
  ASSERT_TRUE(DeleteObject(*map, 1));
  EXPECT_EQ(map->MapObjectCount, 4);
  EXPECT_EQ(+map->MapObjects[1].Model, 2);
  EXPECT_EQ(+map->MapObjects[4].Model, 5);
  EXPECT_EQ(+map->MapObjects[5].Model, 0);
}

// Bad numbers: an index outside the table, a count past the capacity, references past the
// count. Nothing is read or written outside a table (the sanitizer build runs this).
TEST(DeleteItems, OutOfRangeNumbers) {
  for (TDelete what : {TDelete::Building, TDelete::Army, TDelete::Point, TDelete::Object})
    for (int32_t index : {0, -1, 6, 1 << 30}) {
      auto map = FiveOfEach();
      EXPECT_FALSE(Delete(what, *map, index)) << index;
      EXPECT_EQ(map->MapBuildingCount + map->MapArmyCount + map->MapPointCount + map->MapObjectCount, 20);
    }

  auto map = FiveOfEach();
  map->MapArmyCount = Map_MaxArmies + 7;
  EXPECT_FALSE(DeleteArmy(*map, Map_MaxArmies + 7));
  map->MapArmyCount = 5;

  TStoryEventRows& rows = map->StoryEventRows[1];
  rows.Requires = {Row(5, 0, 0, 0, 40000, 0), Row(8, 0, 0, 0, -9, 1 << 30), Row(10, 0xFF, 0, 0, 4, 4)};
  rows.Choices[0].Results = {Row(3, 0, 0, 0, 0, INT32_MIN), Row(4, 2, 0, 77, 4, 4), Row(13, 2, 1, 0, -4, 0)};
  map->MapArmies[1].HomeBuilding = -300;
  map->MapArmies[3].Owner = 32000;
  std::vector<std::vector<int32_t>> shortList(2);  // fewer lists than items
  ASSERT_TRUE(DeleteBuilding(*map, 3, TDeleteScene{&shortList, {}, {}}));
  ASSERT_TRUE(DeleteArmy(*map, 2));
  EXPECT_EQ(rows.Requires[0].Values[0], 40000);
  EXPECT_EQ(rows.Requires[1].Values[1], 1 << 30);
  EXPECT_EQ(rows.Requires[2].Values[0], 4);  // sides byte -1: names nothing
  EXPECT_EQ(rows.Choices[0].Results[0].Values[1], INT32_MIN);
  EXPECT_EQ(rows.Choices[0].Results[1].Values[1], 4);  // target type 77: nothing
  EXPECT_EQ(rows.Choices[0].Results[2].Values[0], -4);
  EXPECT_EQ(+map->MapArmies[1].HomeBuilding, -300);
  EXPECT_EQ(+map->MapArmies[2].Owner, 32000);  // the old third army, moved down
  EXPECT_EQ(shortList.size(), 5u);             // one list per building left, and entry 0
}

}  // namespace
