/*
 * Builds menu lists, hover texts and edit box values from the scenario's tables. Items are
 * numbered from 1, and menu entries carry that number as their tag, which ItemMenu_Target can take
 * to find the place again. The edit box is a round trip: a record becomes whole slider values, the
 * buttons change only the box, and the Apply functions write it back. Both directions must stay
 * inverse, above all for height, which is split into the ground level and the distance above it.
 */
#include "editor/RavOzav/ItemMenus.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/Tv6_System/Random.h"
#include "platform/System/CodePage.h"

// The first eight behaviours share submenus in pairs, so 2 and 3 both give 1. Everything from 12
// up gives 8.
int32_t ArmyMenu_Submenu(uint8_t behaviour) {
  static constexpr int32_t submenus[12] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 5, 6, 7};
  return behaviour < 12 ? submenus[behaviour] : 8;
}

// Types 9 and 19 share submenu 5. Type 18 is inside the table but still has no submenu, so callers
// must test for -1 before using the result as an index.
int32_t BuildingMenu_Submenu(uint8_t type) {
  static constexpr int32_t submenus[20] = {0, 1, 1, 2, 2, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 6, 12, -1, 5};
  return type < 20 ? submenus[type] : -1;
}

// Nameless and inactive armies are listed too, so the item name can follow the army's number: army
// 1 is MenuArmy0.
std::vector<TItemMenuEntry> ArmyMenu_Entries(const TMapScenario& map) {
  std::vector<TItemMenuEntry> entries;
  const int32_t count = std::min(map.MapArmyCount, Map_MaxArmies);
  for (int32_t n = 1; n <= count; ++n) {
    const TMapArmy& army = map.MapArmies[size_t(n)];
    const std::string name = size_t(n) < map.ArmyTexts.size() ? map.ArmyTexts[size_t(n)].Name : std::string();
    entries.push_back(
        {ArmyMenu_Submenu(army.ArmyType), name, "MenuArmy" + std::to_string(n - 1), n, army.Active != 0});
  }
  return entries;
}

std::vector<TItemMenuEntry> BuildingMenu_Entries(const TMapScenario& map) {
  std::vector<TItemMenuEntry> entries;
  const int32_t count = std::min(map.MapBuildingCount, Map_MaxBuildings);
  for (int32_t i = 1; i <= count; ++i) {
    const int32_t submenu = BuildingMenu_Submenu(map.MapBuildings[size_t(i)].BuildingType);
    if (submenu < 0 || size_t(i) >= map.BuildingTexts.size() || map.BuildingTexts[size_t(i)].Name.empty())
      continue;
    // The name counts the entries made, not the buildings: if only buildings 1 and 3 are named,
    // building 3 becomes MenuBuilding1 with tag 3. The tag is therefore what identifies the
    // building.
    entries.push_back({submenu, map.BuildingTexts[size_t(i)].Name,
                       "MenuBuilding" + std::to_string(entries.size()), i, false});
  }
  return entries;
}

std::vector<TItemMenuEntry> PointMenu_Entries(const TMapScenario& map, const std::string& startCaption,
                                              const std::function<std::string(int32_t)>& unitName) {
  std::vector<TItemMenuEntry> entries;
  const int32_t count = std::min(map.MapPointCount, Map_MaxPoints);
  auto add = [&](const std::string& caption, int32_t tag) {
    entries.push_back({-1, caption, "MenuPoint" + std::to_string(entries.size()), tag, false});
  };
  for (int32_t p = 1; p <= count; ++p) {
    const TMapPoint& point = map.MapPoints[size_t(p)];
    if (point.Kind != 1) continue;
    // A start point is captioned from startCaption and its hero class; its own text is not used.
    add(point.HeroClass > 0 && unitName ? startCaption + " : " + unitName(point.HeroClass) : startCaption, p);
  }
  // The separator uses up a name number: after two start points it is MenuPoint2 and the next
  // point is MenuPoint3.
  if (!entries.empty()) add("-", 0);
  for (int32_t p = 1; p <= count; ++p)
    if (map.MapPoints[size_t(p)].Kind != 1 && size_t(p) < map.PointTexts.size() &&
        !map.PointTexts[size_t(p)].empty())
      add(map.PointTexts[size_t(p)], p);
  return entries;
}

// The targets are written only on success, so a refused item leaves the caller's values as they
// were. Objects have no branch here and give false.
bool ItemMenu_Target(const TMapScenario& map, int32_t kind, int32_t index, float& targetX, float& targetZ) {
  auto at = [&](const auto& item) {
    targetX = -item.X, targetZ = -item.Z;
    return true;
  };
  if (index < 1) return false;
  if (kind == ItemArmy && index <= std::min(map.MapArmyCount, Map_MaxArmies))
    return at(map.MapArmies[size_t(index)]);
  if (kind == ItemPoint && index <= std::min(map.MapPointCount, Map_MaxPoints))
    return at(map.MapPoints[size_t(index)]);
  if (kind == ItemBuilding && index <= std::min(map.MapBuildingCount, Map_MaxBuildings))
    return at(map.MapBuildings[size_t(index)]);
  return false;
}

std::string Item_HoverText(const TMapScenario& map, int32_t kind, int32_t index,
                           const std::function<std::string(int32_t unitType)>& unitName) {
  if (index < 1) return {};
  const size_t i = size_t(index);
  // Only the text is read for buildings and points, so the text list's size is the bound that
  // matters, not the record table's.
  if (kind == ItemBuilding && index <= map.MapBuildingCount && i < map.BuildingTexts.size())
    return map.BuildingTexts[i].Name;
  if (kind == ItemPoint && index <= map.MapPointCount && i < map.PointTexts.size()) return map.PointTexts[i];
  if (kind != ItemArmy || index > std::min(map.MapArmyCount, Map_MaxArmies)) return {};
  std::string text = "#" + std::to_string(index) + " " + (i < map.ArmyTexts.size() ? map.ArmyTexts[i].Name : "");
  static const std::string times = Wide_ToNarrow(u" х");
  const TMapArmy& army = map.MapArmies[i];
  for (int32_t slot = 0; slot < 7; ++slot) {
    const TUnitSlot& unit = army.Units[slot];
    if (unit.UnitType == 0) continue;
    text += "\n" + (unitName ? unitName(unit.UnitType) : std::string());
    if (slot > 0 && unit.UnitCount > 1) text += times + std::to_string(unit.UnitCount);
  }
  return text;
}

// Code 2 shows Crop, Tiny and Small but not Medium; code 0 hides them all.
TCropMenu CropMenu_Visible(int32_t code) { return {code > 0, code > 0, code > 1, code > 2}; }

// ---- Object edit box ---------------------------------------------------------------------------

int32_t ObjectBox_Degrees(float radians) {
  // Counts in steps of two degrees, so doubling gives an even number. An angle of 3 pi / 2 is 135
  // steps, which makes 270 and is then folded to -90; a full turn comes out as 0.
  const int64_t half = std::llrint(double(radians) * 90.0 / std::numbers::pi);
  const int32_t shown = int32_t(2 * (half % 180));
  return shown > 180 ? shown - 360 : shown;
}

float ObjectBox_Radians(int32_t degrees) {
  // Undoes the fold of ObjectBox_Degrees: -90 becomes 270 and so 3 pi / 2.
  return float(double(degrees < 0 ? degrees + 360 : degrees) * std::numbers::pi / 180.0);
}

namespace {
// Copies the bytes instead of casting the pointer, which keeps clear of alignment and aliasing
// rules. The offset must leave room for a whole float inside the record.
float FloatAt(const TMapObject& o, size_t offset) {
  float v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&o) + offset, sizeof v);
  return v;
}
void SetFloatAt(TMapObject& o, size_t offset, float v) {
  std::memcpy(reinterpret_cast<uint8_t*>(&o) + offset, &v, sizeof v);
}
constexpr size_t TiltXAt = 40, TiltZAt = 44, GroundAt = 48;
}  // namespace

float Object_TiltX(const TMapObject& o) { return FloatAt(o, TiltXAt); }
float Object_TiltZ(const TMapObject& o) { return FloatAt(o, TiltZAt); }
float Object_Ground(const TMapObject& o) { return FloatAt(o, GroundAt); }

TObjectBox ObjectBox_OfBuilding(const TMapScenario& map, int32_t index, const std::string& caption,
                                int32_t firstSceneMesh) {
  TObjectBox box;
  if (index < 1 || index > Map_MaxBuildings) return box;
  const TMapBuilding& b = map.MapBuildings[size_t(index)];
  const std::string name =
      size_t(index) < map.BuildingTexts.size() ? map.BuildingTexts[size_t(index)].Name : "";
  box.Caption = caption + std::to_string(index) + " (" + std::to_string(b.Category) + "." +
                std::to_string(b.Model) + ") " + std::to_string(firstSceneMesh) + " " + name;
  // Rounded rather than cut: 1.15 held as a float lies slightly below that value and would
  // otherwise show as 114.
  box.Scale = int32_t(std::lrint(double(b.Scale) * 100));
  box.Turn = ObjectBox_Degrees(b.Angle);
  return box;
}

TObjectBox ObjectBox_OfObject(const TMapScenario& map, int32_t index, const std::string& caption) {
  TObjectBox box;
  // Set before the index test, so even the default box returned for a bad index counts as an
  // object's.
  box.Tilts = true;
  if (index < 1 || index > Map_MaxObjects) return box;
  const TMapObject& o = map.MapObjects[size_t(index)];
  box.Caption = caption + " " + std::to_string(index) + " (" + std::to_string(o.Kind) + "." +
                std::to_string(o.Model) + ")";
  box.Scale = int32_t(std::lrint(double(o.Scale) * 100));
  box.Turn = ObjectBox_Degrees(o.Angle);
  box.TiltX = ObjectBox_Degrees(Object_TiltX(o));
  box.TiltZ = ObjectBox_Degrees(Object_TiltZ(o));
  const double ground = Object_Ground(o);
  box.Ground = int32_t(std::lrint(ground * 10));
  // Keeps the ground level apart from the height above it: with Y 12.5 and ground 1.5, Ground is
  // 15 and GroundTag 11000.
  box.GroundTag = int32_t(std::lrint(double(o.Y) * 1000 - ground * 1000));
  return box;
}

void ObjectBox_Button(TObjectBox& box, int32_t tag) {
  if (tag == 1) {
    // Adding two draws makes middling scales more frequent than extreme ones.
    box.Scale = Random(95) + Random(95) + 10;
    box.Turn = Random(360) - 180;
    box.TiltX = box.Tilts ? Random(360) - 180 : 0;
    box.TiltZ = box.Tilts ? Random(360) - 180 : 0;
    // GroundTag is left alone, so applying the box afterwards sets the object down on its ground
    // level.
    if (box.Tilts) box.Ground = 0;
  } else if (tag == 2) {
    box.Scale = 100;
    box.Turn = box.TiltX = box.TiltZ = 0;
    if (box.Tilts) box.Ground = 0;
  }
}

// The box holds the turn in even degrees, so applying it unchanged can still shift the stored
// angle slightly.
bool ObjectBox_ApplyBuilding(TMapScenario& map, int32_t index, const TObjectBox& box) {
  if (index < 1 || index > Map_MaxBuildings) return false;
  TMapBuilding& b = map.MapBuildings[size_t(index)];
  b.Scale = float(box.Scale) / 100;
  b.Angle = ObjectBox_Radians(box.Turn);
  return true;
}

bool ObjectBox_ApplyObject(TMapScenario& map, int32_t index, const TObjectBox& box) {
  if (index < 1 || index > Map_MaxObjects) return false;
  TMapObject& o = map.MapObjects[size_t(index)];
  o.Scale = float(box.Scale) / 100;
  o.Angle = ObjectBox_Radians(box.Turn);
  SetFloatAt(o, TiltXAt, ObjectBox_Radians(box.TiltX));
  SetFloatAt(o, TiltZAt, ObjectBox_Radians(box.TiltZ));
  const float ground = float(box.Ground) / 10;
  SetFloatAt(o, GroundAt, ground);
  // Rebuilds the height from the remembered ground level without asking the terrain: GroundTag
  // 11000 and Ground 15 give 11 + 1.5 = 12.5.
  o.Y = float(box.GroundTag) / 1000 + ground;
  return true;
}
