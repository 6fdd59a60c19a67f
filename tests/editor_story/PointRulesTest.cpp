/*
 * Exercises loading a map point into a plain form value and storing it back, with no window
 * involved. Points() builds a scenario in memory whose records hold distinctive values, so a field
 * that a store resets or leaves alone shows up in a comparison. The first test takes the point
 * kinds in turn and stores into one shared map. The second checks that a refused store reports an
 * error and leaves the record and its text as they were.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "editor/Edit_Point/PointRules.h"

namespace {

std::unique_ptr<TMapScenario> Points() {
  auto map = std::make_unique<TMapScenario>();
  map->MapPointCount = 4;
  // Five entries serve four points: slot 0 is unused, so a point's number is its index in both
  // arrays.
  map->MapPoints = TZeroedArray<TMapPoint>(5);
  map->PointTexts.assign(5, "");
  const int32_t kinds[] = {0, 1, 2, 3, 7};
  for (int32_t p = 1; p <= 4; ++p) {
    TMapPoint& r = map->MapPoints[p];
    r.Kind = kinds[p];
    r.UID = 100 + p;
    r.Radius = 40;
    r.Impassable = 1;
    r.ObjectsHidden = 1;
    r.LightColour = 0x123456;
    r.LightRadius = 30;
    r.LightShadows = r.LightSwitched = r.LightOn = 1;
    r.HeroClass = 2;
    // Marks a byte that a start point's store must leave alone.
    r.Carried54[0] = 0xEE;
    map->PointTexts[p] = "point " + std::to_string(p);
  }
  return map;
}

TEST(EditPoint, KindsLoadTheirPanelsAndSaveWritesEveryField) {
  auto map = Points();
  EXPECT_EQ(Point_Caption("Point", 7), "Point \xE2\x84\x96 7");

  // A start point: its caption, no name of its own; the hidden controls hold design values.
  TPointForm f = Point_Load(*map, 1, "Start");
  EXPECT_EQ(f.Panel, TPointPanel::StartHero);
  EXPECT_EQ(f.Name, "Start");
  EXPECT_FALSE(f.NameEnabled);
  EXPECT_EQ(f.Uid, 101);
  EXPECT_EQ(f.StartHero, 2);
  std::string error;
  ASSERT_TRUE(Point_Store(f, *map, 1, error));
  const TMapPoint& start = map->MapPoints[1];
  EXPECT_EQ(map->PointTexts[1], "point 1");
  // Points() set 40 here; the form of a start point carries 11 instead, and the store writes it.
  EXPECT_EQ(+start.Radius, 11);
  EXPECT_EQ(+start.LightRadius, 11);
  EXPECT_EQ(start.Impassable + start.ObjectsHidden + start.LightShadows + start.LightSwitched + start.LightOn,
            0);
  EXPECT_EQ(+start.HeroClass, 2);
  EXPECT_EQ(start.Carried54[0], 0xEE);

  // An impassable area: the knight never shown is still written.
  f = Point_Load(*map, 2, "Start");
  EXPECT_EQ(f.Panel, TPointPanel::Impassable);
  EXPECT_EQ(f.Radius, 40);
  EXPECT_TRUE(f.NameEnabled);
  f.Name = "Gate";
  ASSERT_TRUE(Point_Store(f, *map, 2, error));
  // Points() set 2; the form's own value replaces it.
  EXPECT_EQ(+map->MapPoints[2].HeroClass, 1);
  EXPECT_EQ(+map->MapPoints[2].Radius, 40);
  EXPECT_EQ(map->PointTexts[2], "Gate");

  f = Point_Load(*map, 3, "Start");
  EXPECT_EQ(f.Panel, TPointPanel::Light);
  EXPECT_EQ(f.LightColor, 0x123456);
  EXPECT_EQ(f.Radius, 11);

  // A kind the dialog has no panel for: every value shown, so a save keeps the record.
  const TMapPoint before = map->MapPoints[4];
  f = Point_Load(*map, 4, "Start");
  EXPECT_EQ(f.Panel, TPointPanel::All);
  EXPECT_EQ(f.Name, "point 4");
  ASSERT_TRUE(Point_Store(f, *map, 4, error));
  EXPECT_EQ(std::memcmp(&map->MapPoints[4], &before, sizeof before), 0);
  EXPECT_EQ(map->PointTexts[4], "point 4");
}

TEST(EditPoint, RefusedValuesAndIndicesWriteNothing) {
  auto map = Points();
  const TMapPoint before = map->MapPoints[2];
  TPointForm f = Point_Load(*map, 2, "Start");
  f.Name = "changed";
  std::string error;
  // The plus turns each lambda into a function pointer, giving the list one element type.
  for (auto set : {+[](TPointForm& x) { x.Radius = 256; }, +[](TPointForm& x) { x.LightRadius = -1; },
                   +[](TPointForm& x) { x.StartHero = 300; }}) {
    // A fresh copy keeps it to one bad value per round.
    TPointForm bad = f;
    set(bad);
    EXPECT_FALSE(Point_Store(bad, *map, 2, error));
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(std::memcmp(&map->MapPoints[2], &before, sizeof before), 0);
  EXPECT_EQ(map->PointTexts[2], "point 2");

  // Slot 0 is refused like the numbers past the last point, 4.
  for (int32_t index : {0, 5, -1, 251}) {
    EXPECT_EQ(Point_Load(*map, index, "Start").Kind, 0) << index;
    EXPECT_FALSE(Point_Store(f, *map, index, error)) << index;
  }
}

}  // namespace
