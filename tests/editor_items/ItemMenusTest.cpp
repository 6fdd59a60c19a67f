// The story menu's item lists, the crop entries and the object edit box's values.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "editor/RavOzav/ItemMenus.h"
#include "engine/Tv6_System/Random.h"
#include "platform/System/CodePage.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

TEST(ItemMenus, ArmiesBySubmenu) {
  auto map = std::make_unique<TMapScenario>();
  // Types 12 to 15 share submenu 8, which also takes a type past the table, such as the 200 below.
  const int32_t expected[16] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 5, 6, 7, 8, 8, 8, 8};
  for (uint8_t b = 0; b < 16; ++b) EXPECT_EQ(ArmyMenu_Submenu(b), expected[b]) << int(b);

  // Army 3 is left as created: type 0, no name, not active.
  map->MapArmyCount = 3;
  map->MapArmies[1].ArmyType = 9;
  map->MapArmies[1].Active = 1;
  map->MapArmies[2].ArmyType = 200;  // past the models: the last submenu
  map->ArmyTexts[1].Name = "Шайка";
  const std::vector<TItemMenuEntry> entries = ArmyMenu_Entries(*map);
  ASSERT_EQ(entries.size(), 3u);  // unnamed armies are listed too
  // An entry holds submenu, text, object name, item number and mark. The name counts entries from
  // 0, the item counts records from 1, and the mark follows Active.
  EXPECT_EQ(entries[0], (TItemMenuEntry{5, "Шайка", "MenuArmy0", 1, true}));
  EXPECT_EQ(entries[1], (TItemMenuEntry{8, "", "MenuArmy1", 2, false}));
  EXPECT_EQ(entries[2].Submenu, 0);

  map->MapArmyCount = Map_MaxArmies + 5;  // a count past the table reads the table only
  EXPECT_EQ(ArmyMenu_Entries(*map).size(), size_t(Map_MaxArmies));
}

TEST(ItemMenus, NamedBuildingsBySubmenu) {
  // -1 keeps a type out of the menu even when the building has a name, as for the bridge, type 18.
  const int32_t expected[22] = {0, 1, 1, 2, 2, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 6, 12, -1, 5, -1, -1};
  for (uint8_t t = 0; t < 22; ++t) EXPECT_EQ(BuildingMenu_Submenu(t), expected[t]) << int(t);

  auto map = std::make_unique<TMapScenario>();
  map->MapBuildingCount = 4;
  const struct {
    uint8_t Type;
    const char* Name;
  } buildings[] = {{0, "Град"}, {1, ""}, {18, "Мост"}, {16, "Лагерь"}};
  for (int32_t i = 1; i <= 4; ++i) {
    map->MapBuildings[i].BuildingType = buildings[i - 1].Type;
    map->BuildingTexts[i].Name = buildings[i - 1].Name;
  }
  const std::vector<TItemMenuEntry> entries = BuildingMenu_Entries(*map);
  ASSERT_EQ(entries.size(), 2u);  // not the unnamed castle, not the bridge
  EXPECT_EQ(entries[0], (TItemMenuEntry{0, "Град", "MenuBuilding0", 1, false}));
  // Two buildings were left out, so the second entry carries record number 4 while its object name
  // still runs on as MenuBuilding1.
  EXPECT_EQ(entries[1], (TItemMenuEntry{6, "Лагерь", "MenuBuilding1", 4, false}));
}

TEST(ItemMenus, StartPointsFirstThenNamedPoints) {
  auto map = std::make_unique<TMapScenario>();
  map->MapPointCount = 4;
  map->MapPoints[1].Kind = 2;
  map->PointTexts[1] = "Колодец";
  map->MapPoints[2].Kind = 1;
  map->MapPoints[3].Kind = 1;
  map->MapPoints[3].HeroClass = 4;
  map->MapPoints[4].Kind = 3;  // a light without a text
  auto unitName = [](int32_t t) { return "Unit" + std::to_string(t); };
  const std::vector<TItemMenuEntry> entries = PointMenu_Entries(*map, "Старт", unitName);
  // The separator takes record number 0 but uses up a name, so the point after it is MenuPoint3.
  // The start point without a hero class shows the bare caption.
  const std::vector<TItemMenuEntry> expected = {{-1, "Старт", "MenuPoint0", 2, false},
                                                {-1, "Старт : Unit4", "MenuPoint1", 3, false},
                                                {-1, "-", "MenuPoint2", 0, false},
                                                {-1, "Колодец", "MenuPoint3", 1, false}};
  EXPECT_EQ(entries, expected);

  map->PointTexts[1].clear();  // two start points, no named point: two entries and the separator
  EXPECT_EQ(PointMenu_Entries(*map, "Старт", unitName).size(), 3u);
  map->MapPoints[2].Kind = map->MapPoints[3].Kind = 2;  // no start point: no separator
  EXPECT_TRUE(PointMenu_Entries(*map, "Старт", unitName).empty());
}

TEST(ItemMenus, HoverCaptionsOfEachKind) {
  auto map = std::make_unique<TMapScenario>();
  map->MapBuildingCount = 1;
  map->BuildingTexts[1].Name = "Millbrook";
  map->MapPointCount = 1;
  map->PointTexts[1] = "Well";
  map->MapArmyCount = 2;
  map->ArmyTexts[2].Name = "Red Hand";
  TMapArmy& army = map->MapArmies[2];
  // The leader's slot never shows a count, a single unit none either; an empty slot is left out.
  const int16_t types[7] = {7, 0, 9, 0, 11, 0, 0};
  // The 8 stands in a slot without a type, so a count alone must not produce a line.
  const uint8_t counts[7] = {3, 0, 5, 0, 1, 8, 0};
  for (int slot = 0; slot < 7; ++slot)
    army.Units[slot].UnitType = types[slot], army.Units[slot].UnitCount = counts[slot];
  auto unitName = [](int32_t t) { return "Unit" + std::to_string(t); };
  // Converted at run time, since the sign is a Cyrillic letter whose narrow bytes depend on the
  // code page in force.
  const std::string times = Wide_ToNarrow(u" х");
  // An unnamed army still shows its number and a space. Objects, number 0, negative numbers and
  // numbers past the count give an empty text.
  struct Case {
    int32_t kind, index;
    std::string text;
  } cases[] = {{ItemBuilding, 1, "Millbrook"},
               {ItemPoint, 1, "Well"},
               {ItemArmy, 2, "#2 Red Hand\nUnit7\nUnit9" + times + "5\nUnit11"},
               {ItemArmy, 1, "#1 "},
               {ItemObject, 1, ""},
               {ItemBuilding, 2, ""},
               {ItemArmy, 3, ""},
               {ItemPoint, 0, ""},
               {ItemArmy, -4, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(Item_HoverText(*map, c.kind, c.index, unitName), c.text) << c.kind << " " << c.index;
}

TEST(ItemMenus, TargetsAndCropEntries) {
  auto map = std::make_unique<TMapScenario>();
  map->MapArmyCount = 2;
  map->MapArmies[2].X = 100.5f;
  map->MapArmies[2].Z = 40;
  map->MapBuildingCount = 1;
  map->MapBuildings[1].X = 7;
  float x = 0, z = 0;
  EXPECT_TRUE(ItemMenu_Target(*map, ItemArmy, 2, x, z));
  // The view's axes run against the map's, so both coordinates change sign.
  EXPECT_EQ(x, -100.5f);
  EXPECT_EQ(z, -40.0f);
  EXPECT_TRUE(ItemMenu_Target(*map, ItemBuilding, 1, x, z));
  EXPECT_EQ(x, -7.0f);
  // Refused are a number past the count, zero, a point when there are none, an object, and a
  // number past the table.
  for (const auto& [kind, index] : {std::pair{ItemArmy, 3},
                                    {ItemArmy, 0},
                                    {ItemPoint, 1},
                                    {ItemBuilding, 2},
                                    {ItemObject, 1},
                                    {ItemArmy, Map_MaxArmies + 1}})
    EXPECT_FALSE(ItemMenu_Target(*map, kind, index, x, z)) << kind << " " << index;

  EXPECT_EQ(CropMenu_Visible(0), (TCropMenu{false, false, false, false}));
  EXPECT_EQ(CropMenu_Visible(1), (TCropMenu{true, true, false, false}));
  EXPECT_EQ(CropMenu_Visible(3), (TCropMenu{true, true, true, true}));
}

TEST(ObjectBox, DegreesShownAndStored) {
  // Shown angles lie between -180 and 180: 3 * Pi / 2 is 270 degrees and shows as 270 - 360 = -90.
  // 0.0349 is about 1.9996 degrees and must round to 2, not be cut to 1.
  const struct {
    float Radians;
    int32_t Shown;
  } shown[] = {{0, 0}, {Pi / 2, 90}, {Pi, 180}, {3 * Pi / 2, -90}, {2 * Pi, 0}, {-Pi / 2, -90}, {0.0349f, 2}};
  for (const auto& c : shown) EXPECT_EQ(ObjectBox_Degrees(c.Radians), c.Shown) << c.Radians;
  // Storing goes the other way, into positive radians: -90 + 360 = 270 degrees, which is 3 * Pi /
  // 2.
  EXPECT_FLOAT_EQ(ObjectBox_Radians(-90), 3 * Pi / 2);
  EXPECT_FLOAT_EQ(ObjectBox_Radians(90), Pi / 2);
  EXPECT_FLOAT_EQ(ObjectBox_Radians(-180), Pi);
}

TEST(ObjectBox, BuildingAndObjectRoundTrip) {
  auto map = std::make_unique<TMapScenario>();
  map->MapBuildingCount = 1;
  TMapBuilding& b = map->MapBuildings[1];
  b.Scale = 1.5f, b.Angle = Pi / 2, b.Category = 3, b.Model = 2;
  map->BuildingTexts[1].Name = "Замок";
  TObjectBox box = ObjectBox_OfBuilding(*map, 1, "Положение объекта ", 17);
  EXPECT_EQ(box.Caption, "Положение объекта 1 (3.2) 17 Замок");
  // Scale is shown in percent, 1.5 as 150. The caption is compared with itself here because the
  // line above has checked it.
  EXPECT_EQ(box, (TObjectBox{150, 90, 0, 0, 0, 0, false, box.Caption}));
  box.Turn = -90;
  box.Scale = 50;
  ObjectBox_Button(box, 0);  // a slider: the values stand
  ASSERT_TRUE(ObjectBox_ApplyBuilding(*map, 1, box));
  EXPECT_FLOAT_EQ(b.Scale, 0.5f);
  EXPECT_FLOAT_EQ(b.Angle, 3 * Pi / 2);

  map->MapObjectCount = 1;
  TMapObject& o = map->MapObjects[1];
  o.Y = 12.25f, o.Kind = 4, o.Model = 9, o.Scale = 1;
  box = ObjectBox_OfObject(*map, 1, "Объект");
  EXPECT_EQ(box.Caption, "Объект 1 (4.9)");
  EXPECT_TRUE(box.Tilts);
  // GroundTag keeps the ground height in thousandths, 12.25 as 12250, while Ground counts tenths
  // above it, so 5 raises the object by 0.5.
  EXPECT_EQ(box.GroundTag, 12250);
  box.TiltX = -90, box.TiltZ = 45, box.Ground = 5;
  ASSERT_TRUE(ObjectBox_ApplyObject(*map, 1, box));
  EXPECT_FLOAT_EQ(Object_TiltX(o), 3 * Pi / 2);
  EXPECT_FLOAT_EQ(Object_TiltZ(o), Pi / 4);
  EXPECT_FLOAT_EQ(Object_Ground(o), 0.5f);
  EXPECT_FLOAT_EQ(o.Y, 12.75f);  // the ground under it plus the height
  const TObjectBox again = ObjectBox_OfObject(*map, 1, "Объект");
  EXPECT_EQ(again.TiltX, -90);
  EXPECT_EQ(again.Ground, 5);
  // 12.75 less the raise of 0.5 gives 12.25 again. If the tag came from Y alone, each further
  // apply would add the raise once more.
  EXPECT_EQ(again.GroundTag, 12250);  // raising keeps the ground it stands on

  EXPECT_FALSE(ObjectBox_ApplyObject(*map, Map_MaxObjects + 1, box));
  EXPECT_FALSE(ObjectBox_ApplyBuilding(*map, 0, box));
}

TEST(ObjectBox, RandomAndNeutralPlacement) {
  RandSeed = 12345;
  // Both start outside the expected range so that the first draw replaces them.
  int32_t low = 1000, high = 0;
  for (int32_t i = 0; i < 4000; ++i) {
    TObjectBox building;
    ObjectBox_Button(building, 1);
    low = std::min(low, building.Scale), high = std::max(high, building.Scale);
    EXPECT_GE(building.Turn, -180);
    EXPECT_LT(building.Turn, 180);
    EXPECT_EQ(building.TiltX, 0);  // a building has no tilt
  }
  // The 4000 draws must stay within 10 to 198 and also come near both ends, which a range that is
  // too narrow would fail.
  EXPECT_GE(low, 10);
  EXPECT_LE(high, 198);
  EXPECT_LT(low, 30);
  EXPECT_GT(high, 180);

  TObjectBox object;
  object.Tilts = true;
  object.Ground = 7;
  ObjectBox_Button(object, 1);
  // Random placement puts the object back on its ground, dropping the 7 set above.
  EXPECT_EQ(object.Ground, 0);
  ObjectBox_Button(object, 2);
  // Button 2 sets 100 percent and zero angles but leaves Tilts, which tells the kind of item and
  // is no setting.
  EXPECT_EQ(object, (TObjectBox{100, 0, 0, 0, 0, 0, true, ""}));
}

}  // namespace
