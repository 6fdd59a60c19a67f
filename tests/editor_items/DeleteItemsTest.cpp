// Deleting map items: the later items move down, their scene instances pick as their new numbers,
// and every reference follows.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "editor/RavOzav/DeleteItems.h"
#include "editor/RavOzav/ScenarioDocument.h"
#include "editor/RavOzav/StoryRowRefs.h"

namespace {

// Five buildings, five armies, five points, five objects, each marked by its number; one event
// whose rows the cases fill.
std::unique_ptr<TMapScenario> FiveOfEach() {
  // Records are numbered from 1, and each carries its own number in one field and in its text.
  // After a deletion a test can thus read off which record ended up where.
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
  // Event 1 is in use and entry 0 isn't, hence the size of 2. It needs one choice because results
  // hang on a choice, and the tests index Choices[0].
  map->StoryEvents.resize(2);
  map->StoryEventRows.resize(2);
  map->StoryEventRows[1].Choices.resize(1);
  return map;
}

TStoryRow Row(uint8_t kind, uint8_t p1, uint8_t p2, uint8_t p3, int32_t v1, int32_t v2, uint8_t op = 0) {
  // Value-initialised, so the third value and any bytes not passed are 0.
  TStoryRow row{};
  row.Kind = kind;
  row.Params[0] = p1, row.Params[1] = p2, row.Params[2] = p3;
  row.SubKind = op;
  row.Values[0] = v1, row.Values[1] = v2;
  return row;
}

enum class TDelete { Building, Army, Point, Object };
// Gives the four deletions one signature, so a table or a loop can choose among them. With the
// default scene only the map changes.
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

// One story row (a result, or else a requirement) in place while item 3 of five of a kind goes;
// the row afterwards.
TStoryRow AfterDeletingThree(TDelete what, bool result, const TStoryRow& before) {
  auto map = FiveOfEach();
  TStoryEventRows& rows = map->StoryEventRows[1];
  if (result)
    rows.Choices[0].Results.push_back(before);
  else
    rows.Requires.push_back(before);
  // EXPECT rather than ASSERT, since a fatal check can't be used in a function that returns a
  // value.
  EXPECT_TRUE(Delete(what, *map, 3));
  // Returned as a copy, because the map is destroyed when the function ends.
  return result ? rows.Choices[0].Results[0] : rows.Requires[0];
}

// With item 3 gone, a reference of 4 or 5 drops by one and 2 stays. A reference to 3 becomes 0,
// except for points and the army that a kind 4 result moves, which keep the number 3. A value may
// change only if the row's bytes say it names an item of the deleted kind: in a calculation with
// first byte 0, operand B is a building and goes from 5 to 4, while with byte 2 it is an army and
// stays 5. A building's garrison is written as a negative number, so -5 becomes -4.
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
      {"army result naming 3 keeps the number", D::Army, true, Row(4, 0, 0, 0, 3, 0), 3, 0},
      {"army result naming 5", D::Army, true, Row(4, 2, 0, 3, 5, 4), 4, 3},
      {"journal of an event keeps it (army)", D::Army, true, Row(8, 1, 3, 0, 4, 0), 4, 0},
      {"diplomacy result, first side", D::Army, true, Row(9, 2, 0, 0, 4, 4), 3, 4},
      {"point calculation naming 5", D::Point, false, Row(8, 1, 0, 0, 1, 5), 1, 4},
      {"point calculation naming 3 keeps the number", D::Point, false, Row(8, 1, 0, 0, 1, 3), 1, 3},
      {"army to point 4", D::Point, true, Row(4, 2, 0, 2, 1, 4), 1, 3},
      {"point result", D::Point, true, Row(11, 0, 0, 0, 5, 0), 4, 0},
      {"journal of an event keeps it (point)", D::Point, true, Row(8, 1, 2, 0, 5, 0), 5, 0},
      {"objects are named by no row", D::Object, false, Row(5, 0, 0, 0, 5, 5), 5, 5},
      {"objects are named by no row (result)", D::Object, true, Row(11, 0, 0, 0, 5, 5), 5, 5},
  };
  for (const auto& c : cases) {
    const TStoryRow after = AfterDeletingThree(c.What, c.Result, c.Before);
    EXPECT_EQ(+after.Values[0], c.Value1) << c.Case;
    EXPECT_EQ(+after.Values[1], c.Value2) << c.Case;
  }
}

// Fields a case of the table above does not reach: the third value, targets of other actions,
// the garrison of a building and the sides of a relation.
TEST(DeleteItems, EveryReferenceFieldFollows) {
  using D = TDelete;
  // Row fills only two values; this sets the third on a copy.
  auto with3 = [](TStoryRow row, int32_t v3) {
    row.Values[2] = v3;
    return row;
  };
  // In a calculation the third value is an army only for operators 4 and 5, so operator 3 keeps
  // its 5. A kind 9 requirement takes its item from the third value, and the first says what it
  // is: 10 an army, 11 a building, 12 neither. In the diplomacy requirement a first byte of 1
  // reads the second side, 2 the first and 3 both. Where army 3 moves to army 3, the mover keeps 3
  // and the target becomes 0.
  const struct {
    const char* Case;
    D What;
    bool Result;
    TStoryRow Before;
    int32_t Values[3];  // after deleting item 3 of 5
  } cases[] = {
      {"calculation, army C of operator 4", D::Army, false, with3(Row(8, 0, 0, 0, 5, 5, 4), 4), {4, 5, 3}},
      {"calculation, army C of operator 5", D::Army, false, with3(Row(8, 1, 0, 0, 3, 5, 5), 3), {0, 5, 0}},
      {"calculation, operator 3: no army C", D::Army, false, with3(Row(8, 0, 0, 0, 2, 5, 3), 5), {2, 5, 5}},
      {"calculation, operand B a point", D::Building, false, Row(8, 1, 0, 0, 5, 5), {5, 5, 0}},
      {"state of army 5", D::Army, false, with3(Row(9, 0, 0, 0, 10, 0), 5), {10, 0, 4}},
      {"state of building 5", D::Building, false, with3(Row(9, 0, 0, 0, 11, 0), 5), {11, 0, 4}},
      {"state of another thing", D::Army, false, with3(Row(9, 0, 0, 0, 12, 0), 5), {12, 0, 5}},
      {"diplomacy, first side only", D::Army, false, Row(10, 2, 0, 0, 5, 5), {4, 5, 0}},
      {"experience to army 4", D::Army, true, Row(1, 0, 0, 0, 9, 4), {9, 3, 0}},
      {"items to army 3", D::Army, true, Row(2, 0, 0, 0, 9, 3), {9, 0, 0}},
      {"units to army 5", D::Army, true, Row(3, 0, 0, 0, 9, 5), {9, 4, 0}},
      {"units to building 3's garrison", D::Building, true, Row(3, 0, 0, 0, 9, -3), {9, 0, 0}},
      {"units to a garrison, army deleted", D::Army, true, Row(3, 0, 0, 0, 9, -5), {9, -5, 0}},
      {"army action 5 to army 4", D::Army, true, Row(4, 5, 0, 3, 1, 4), {1, 3, 0}},
      {"army action 5 to building 5", D::Building, true, Row(4, 5, 0, 1, 1, 5), {1, 4, 0}},
      {"army action 1 has no target", D::Building, true, Row(4, 1, 0, 1, 1, 5), {1, 5, 0}},
      {"building given to army 5", D::Army, true, Row(5, 7, 0, 0, 5, 5), {5, 4, 0}},
      {"building result, action 6 has no army", D::Army, true, Row(5, 6, 0, 0, 5, 5), {5, 5, 0}},
      {"journal target army", D::Army, true, Row(8, 2, 3, 0, 5, 0), {4, 0, 0}},
      {"journal target point 3", D::Point, true, Row(8, 2, 2, 0, 3, 0), {3, 0, 0}},
      {"army to point 3", D::Point, true, Row(4, 2, 0, 2, 1, 3), {1, 3, 0}},
      {"point result 3", D::Point, true, Row(11, 0, 0, 0, 3, 0), {3, 0, 0}},
      {"hero target point 3", D::Point, true, Row(13, 1, 2, 0, 3, 0), {3, 0, 0}},
      {"army 3 moved to army 3", D::Army, true, Row(4, 2, 0, 3, 3, 3), {3, 0, 0}},
      {"diplomacy result, second side", D::Army, true, Row(9, 1, 0, 0, 4, 4), {4, 3, 0}},
      {"hero target army, action 1", D::Army, true, Row(13, 1, 3, 0, 5, 0), {4, 0, 0}},
      {"hero target point", D::Point, true, Row(13, 2, 2, 0, 4, 0), {3, 0, 0}},
      {"hero action 3 has no target", D::Building, true, Row(13, 3, 1, 0, 4, 0), {4, 0, 0}},
  };
  for (const auto& c : cases) {
    const TStoryRow after = AfterDeletingThree(c.What, c.Result, c.Before);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(after.Values[i], c.Values[i]) << c.Case << ", value " << i + 1;
  }
}

// Rows of every kind with assorted bytes and values, for the two checks below.
std::vector<TStoryRow> AssortedRows(uint32_t count) {
  // Mixes item numbers with values around the edges: zero, negatives, 12 and 13 on either side of
  // the count of twelve, 40000, which exceeds 16 bits, and INT32_MIN, which has no positive
  // counterpart. The sizes of both arrays must match the arguments of next below.
  const int32_t values[] = {INT32_MIN, -7, -3, -1, 0, 1, 2, 3, 4, 6, 7, 10, 11, 12, 13, 40000};
  const uint8_t bytes[] = {0, 1, 2, 3, 4, 5, 7, 0xFF};
  std::vector<TStoryRow> rows;
  // The fixed seed gives the same rows on each call, so maps built separately start out equal.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so they are shifted out before
    // the remainder is taken.
    return (seed >> 8) % n;
  };
  for (uint32_t i = 0; i < count; ++i) {
    TStoryRow row{};
    // Cycles through kinds 0 to 15; 4000 rows hold 250 of each.
    row.Kind = uint8_t(i % 16);
    for (uint8_t& p : row.Params) p = bytes[next(8)];
    row.SubKind = bytes[next(8)];
    for (int32_t& v : row.Values) v = values[next(16)];
    rows.push_back(row);
  }
  return rows;
}

// The deletion gives what the general renumbering gives for the same change, on every row, owner
// and home building: deleting item d of 12 is the renumbering that drops d, except that event
// points and the army of a kind-4 result are lowered (d keeps its number) and a deleted owner
// army becomes 0.
TEST(DeleteItems, SameAsTheGeneralRenumbering) {
  using D = TDelete;
  for (D what : {D::Building, D::Army, D::Point, D::Object})
    for (int32_t d : {1, 3, 12}) {
      // Called three times for equal maps: one for the deletion, one for the renumbering and one
      // that stays as it was.
      auto twelve = [] {
        auto map = FiveOfEach();
        map->MapBuildingCount = map->MapArmyCount = map->MapPointCount = map->MapObjectCount = 12;
        for (int32_t k = 1; k <= 12; ++k) {
          map->MapArmies[k].Owner = int16_t(k % 14 - 1);
          // Army 1 has building 12 as home and army 12 has building 1, so each building is named
          // once.
          map->MapArmies[k].HomeBuilding = int16_t(13 - k);
          // Covers owners of several sorts: buildings 5 and 10 have none (-1), building 8 has army
          // 12, and building 11 has 13, which is past the count.
          map->MapBuildings[k].Owner = int16_t(k % 5 == 0 ? -1 : (k * 5) % 14);
        }
        map->StoryEventRows[1].Requires = AssortedRows(4000);
        map->StoryEventRows[1].Choices[0].Results = AssortedRows(4000);
        return map;
      };
      auto map = twelve(), expected = twelve();
      const TStoryEventRows& rows = map->StoryEventRows[1];

      ASSERT_TRUE(Delete(what, *map, d));
      // Adjusted: d names none; lowered: d keeps its number.
      std::vector<int32_t> gone(13), lowered(13);
      // For d = 3 the numbers 1 to 5 become 1, 2, 0, 3, 4 in gone and 1, 2, 3, 3, 4 in lowered.
      // Entry 0 stays 0 in both.
      for (int32_t k = 1; k <= 12; ++k) {
        gone[k] = k < d ? k : k == d ? 0 : k - 1;
        lowered[k] = k <= d ? k : k - 1;
      }
      TItemRenumbering renumbering;
      // Only the vector of the deleted kind is filled. For an object none is, so the renumbering
      // is expected to change nothing.
      if (what == D::Building) renumbering.Buildings = gone;
      if (what == D::Army) renumbering.Armies = gone;
      if (what == D::Point) renumbering.Points = lowered;
      if (what == D::Army) {  // the general pass sees the records already moved down
        // Source and target overlap, which memmove allows. For d = 12 the length is zero and only
        // the clearing below remains.
        std::memmove(static_cast<void*>(&expected->MapArmies[d]), &expected->MapArmies[d + 1],
                     sizeof(TMapArmy) * size_t(12 - d));
        expected->MapArmies[12] = TMapArmy{};
        expected->MapArmyCount = 11;
      }
      // The renumbering overwrites the values in expected, so the original numbers of the kind 4
      // results are read from this third map.
      const auto before = twelve();
      // Taken after the army records moved down but before the renumbering, so index k means the
      // same record here and in the loop that corrects the owners.
      std::vector<int16_t> armyOwners(13), buildingOwners(13);
      for (int32_t k = 1; k <= 12; ++k)
        armyOwners[k] = expected->MapArmies[k].Owner, buildingOwners[k] = expected->MapBuildings[k].Owner;
      Map_RenumberReferences(*expected, renumbering);
      if (what == D::Army) {
        // The army a kind-4 result moves is lowered; an owner that is gone becomes 0, not none.
        auto& results = expected->StoryEventRows[1].Choices[0].Results;
        const auto& old = before->StoryEventRows[1].Choices[0].Results;
        for (size_t i = 0; i < results.size(); ++i) {
          const int32_t v = old[i].Values[0];
          // Numbers outside 1 to 12 name no army and keep their original value.
          if (results[i].Kind == 4) results[i].Values[0] = v >= 1 && v <= 12 ? lowered[size_t(v)] : v;
        }
        for (int32_t k = 1; k <= 12; ++k) {
          // The saved owner is needed because, once renumbered, the value no longer shows whether
          // it had been d.
          if (armyOwners[k] == d) expected->MapArmies[k].Owner = 0;
          if (buildingOwners[k] == d) expected->MapBuildings[k].Owner = 0;
        }
      }

      // An enum class has no stream output, so messages print its number.
      const int whatNumber = int(what);
      EXPECT_TRUE(rows == expected->StoryEventRows[1]) << whatNumber << " " << d;
      for (int32_t k = 1; k <= 12; ++k) {
        EXPECT_EQ(+map->MapArmies[k].Owner, +expected->MapArmies[k].Owner)
            << whatNumber << " " << d << " " << k;
        EXPECT_EQ(+map->MapArmies[k].HomeBuilding, +expected->MapArmies[k].HomeBuilding)
            << whatNumber << " " << k;
        // After a building deletion the records in map have moved down while those in expected
        // haven't, so their owners can't be compared by index.
        if (what != D::Building) {
          EXPECT_EQ(+map->MapBuildings[k].Owner, +expected->MapBuildings[k].Owner) << whatNumber << " " << k;
        }
      }
    }
}

// The table of row kinds that can name an item agrees with the rows' visitors: a kind of row the
// table leaves out names no item of that kind whatever its bytes, and one it lists does for some.
TEST(DeleteItems, RowKindTableMatchesTheVisitors) {
  const TStoryRefKind items[] = {TStoryRefKind::Building, TStoryRefKind::Point, TStoryRefKind::Army};
  // Kind is a byte, so 256 values cover whatever a row can hold.
  for (bool result : {false, true})
    for (int kind = 0; kind < 256; ++kind) {
      uint8_t named = 0;
      // The kind is overwritten on each row, so all 3000 combinations of bytes and values are
      // tried for a single kind.
      for (TStoryRow row : AssortedRows(3000)) {
        row.Kind = uint8_t(kind);
        // Ignores the value and collects only the kinds of item named, over all the rows, with one
        // bit per kind.
        auto visit = [&named](TStoryRefKind k, int32_t&) { named |= StoryRefBit(k); };
        if (result)
          VisitResult(row, visit);
        else
          VisitRequire(row, visit);
      }
      const uint8_t listed = result ? StoryRowItemKinds.Results[kind] : StoryRowItemKinds.Requires[kind];
      // Compares bit by bit for these three kinds only, so other kinds of reference in the table
      // or the rows don't matter.
      for (TStoryRefKind item : items)
        EXPECT_EQ((named & StoryRefBit(item)) != 0, (listed & StoryRefBit(item)) != 0)
            << (result ? "result " : "requirement ") << kind << ", item kind " << int(item);
    }
}

TEST(DeleteItems, BuildingThreeOfFive) {
  auto map = FiveOfEach();
  // One home is the deleted building and must become 0; the other lies behind it and goes from 5
  // to 4.
  map->MapArmies[1].HomeBuilding = 3;
  map->MapArmies[2].HomeBuilding = 5;
  // Scene meshes 10k and 10k + 1 belong to building k.
  std::vector<std::vector<int32_t>> instances(6);
  // Entry 0 stays empty, as the lists are indexed by building number.
  for (int32_t k = 1; k <= 5; ++k) instances[k] = {10 * k, 10 * k + 1};
  std::vector<int32_t> removed;
  std::vector<std::pair<int32_t, int32_t>> renumbered;
  // The first callback receives meshes to take out of the scene, the second a mesh with the new
  // number of its building.
  TDeleteScene scene{&instances, [&](int32_t mesh) { removed.push_back(mesh); },
                     [&](int32_t mesh, int32_t number) { renumbered.emplace_back(mesh, number); }};
  ASSERT_TRUE(DeleteBuilding(*map, 3, scene));

  EXPECT_EQ(map->MapBuildingCount, 4);
  // Records 4 and 5 have moved to 3 and 4, and the vacated record 5 is cleared.
  const int32_t categories[] = {0, 1, 2, 4, 5, 0};
  for (int32_t k = 1; k <= 5; ++k) EXPECT_EQ(+map->MapBuildings[k].Category, categories[k]) << k;
  EXPECT_EQ(map->BuildingTexts[3].Name, "b4");
  EXPECT_EQ(map->BuildingTexts[4].Name, "b5");
  EXPECT_EQ(map->BuildingTexts[5].Name, "");
  EXPECT_EQ(removed, (std::vector<int32_t>{30, 31}));
  // Meshes keep their own numbers; only the building they stand for changes, from 4 to 3 and from
  // 5 to 4.
  EXPECT_EQ(renumbered, (std::vector<std::pair<int32_t, int32_t>>{{40, 3}, {41, 3}, {50, 4}, {51, 4}}));
  // The deleted building's list is removed, so six entries become five and the former list 5 is at
  // index 4.
  ASSERT_EQ(instances.size(), 5u);
  EXPECT_EQ(instances[4], (std::vector<int32_t>{50, 51}));
  EXPECT_EQ(+map->MapArmies[1].HomeBuilding, 0);
  EXPECT_EQ(+map->MapArmies[2].HomeBuilding, 4);
}

TEST(DeleteItems, OwnersOfADeletedArmyBecomeZero) {
  auto map = FiveOfEach();
  map->MapArmies[1].Owner = 3;
  map->MapArmies[2].Owner = 5;
  // This army moves down to record 3, where its owner of -1 must arrive unchanged and not turn
  // into the hero's 0.
  map->MapArmies[4].Owner = -1;
  map->MapBuildings[1].Owner = 3;
  map->MapBuildings[2].Owner = 4;
  map->MapBuildings[3].Owner = 0;  // the hero's
  ASSERT_TRUE(DeleteArmy(*map, 3));
  EXPECT_EQ(map->MapArmyCount, 4);
  EXPECT_EQ(+map->MapArmies[3].Gold, 4);
  EXPECT_EQ(map->ArmyTexts[4].Name, "a5");
  EXPECT_EQ(+map->MapArmies[1].Owner, 0);
  EXPECT_EQ(+map->MapArmies[2].Owner, 4);
  EXPECT_EQ(+map->MapArmies[3].Owner, -1);  // none before, none still
  EXPECT_EQ(+map->MapBuildings[1].Owner, 0);
  EXPECT_EQ(+map->MapBuildings[2].Owner, 3);
  EXPECT_EQ(+map->MapBuildings[3].Owner, 0);

  // The only army goes; nothing is left to adjust.
  auto one = std::make_unique<TMapScenario>();
  one->MapArmyCount = 1;
  // The army names itself as owner, and its record is the one vacated.
  one->MapArmies[1].Owner = 1;
  ASSERT_TRUE(DeleteArmy(*one, 1));
  EXPECT_EQ(one->MapArmyCount, 0);
  EXPECT_EQ(+one->MapArmies[1].Owner, 0);
}

TEST(DeleteItems, PointsAndObjectsMoveDown) {
  auto map = FiveOfEach();
  // Deleting the last point moves nothing and just clears its entry; deleting the first object
  // below moves the other four.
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
      // Four counts of five make 20, so a refused deletion has changed none of them.
      EXPECT_EQ(map->MapBuildingCount + map->MapArmyCount + map->MapPointCount + map->MapObjectCount, 20);
    }

  auto map = FiveOfEach();
  // The index equals the count here, so checking against the count alone would let it through; the
  // table's capacity has to be checked as well.
  map->MapArmyCount = Map_MaxArmies + 7;
  EXPECT_FALSE(DeleteArmy(*map, Map_MaxArmies + 7));
  map->MapArmyCount = 5;

  TStoryEventRows& rows = map->StoryEventRows[1];
  // Numbers far past the count and a sides byte of 0xFF. None of these may be used as an index or
  // be adjusted.
  rows.Requires = {Row(5, 0, 0, 0, 40000, 0), Row(8, 0, 0, 0, -9, 1 << 30), Row(10, 0xFF, 0, 0, 4, 4)};
  // The first row has a negative second value, the form that names a garrison, but INT32_MIN can't
  // be negated in 32 bits.
  rows.Choices[0].Results = {Row(3, 0, 0, 0, 0, INT32_MIN), Row(4, 2, 0, 77, 4, 4), Row(13, 2, 1, 0, -4, 0)};
  map->MapArmies[1].HomeBuilding = -300;
  map->MapArmies[3].Owner = 32000;
  // Covers only entry 0 and building 1, so the deletion has to extend it before it can drop the
  // list of building 3.
  std::vector<std::vector<int32_t>> shortList(2);  // fewer lists than items
  // Both callbacks are empty, so the deletion has to manage without them.
  ASSERT_TRUE(DeleteBuilding(*map, 3, TDeleteScene{&shortList, {}, {}}));
  ASSERT_TRUE(DeleteArmy(*map, 2));
  EXPECT_EQ(rows.Requires[0].Values[0], 40000);
  EXPECT_EQ(rows.Requires[1].Values[1], 1 << 30);
  EXPECT_EQ(rows.Requires[2].Values[0], 4);  // sides byte -1: names nothing
  EXPECT_EQ(rows.Choices[0].Results[0].Values[1], INT32_MIN);
  // Only the target is checked here. The first value names an army, and deleting army 2 concerns
  // that one separately.
  EXPECT_EQ(rows.Choices[0].Results[1].Values[1], 4);  // target type 77: nothing
  EXPECT_EQ(rows.Choices[0].Results[2].Values[0], -4);
  EXPECT_EQ(+map->MapArmies[1].HomeBuilding, -300);
  EXPECT_EQ(+map->MapArmies[2].Owner, 32000);  // the old third army, moved down
  EXPECT_EQ(shortList.size(), 5u);             // one list per building left, and entry 0
}

}  // namespace
