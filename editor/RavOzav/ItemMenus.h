#pragma once
// The scenario's item lists of the story menu (armies, buildings, points by kind), the crop
// entries and the object edit box's values, without a window. The main window turns these into
// menu items and sliders.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gamedata/Global/MapTables.h"

// One generated menu item.
struct TItemMenuEntry {
  int32_t Submenu = -1;  // army or building submenu; -1 straight into the list (points)
  std::string Caption;   // narrow, as the scenario holds it; "-" a separator
  std::string Name;      // "MenuArmy0", "MenuBuilding3", "MenuPoint2"
  int32_t Tag = 0;       // the item number, 0 for a separator
  bool Image = false;    // armies: the active army's picture
  bool operator==(const TItemMenuEntry&) const = default;
};

// Army submenus: feudal, guard, church, merchants, messengers, bandits, heretics, peasants, undead.
inline constexpr int32_t ArmySubmenuCount = 9;
int32_t ArmyMenu_Submenu(uint8_t behaviour);
// Building submenus: town, castle, church, village, tavern, building, market, mine, port, ruins,
// graveyard, altar, cave; -1 for the kinds that get no entry (bridges, past the objects).
inline constexpr int32_t BuildingSubmenuCount = 13;
int32_t BuildingMenu_Submenu(uint8_t buildingType);

std::vector<TItemMenuEntry> ArmyMenu_Entries(const TMapScenario& map);
// Named buildings only.
std::vector<TItemMenuEntry> BuildingMenu_Entries(const TMapScenario& map);
// Start points first (with the hero's unit name when the point is for one class), a separator
// after them, then the named points of other kinds.
std::vector<TItemMenuEntry> PointMenu_Entries(const TMapScenario& map, const std::string& startCaption,
                                              const std::function<std::string(int32_t unitType)>& unitName);

// Map item kinds of the menus and the tools.
enum : int32_t { ItemBuilding = 4, ItemObject = 5, ItemArmy = 6, ItemPoint = 7 };
// Where the view centres on the item (the camera holds the negated point). False for a number
// outside the kind's table or past its count.
bool ItemMenu_Target(const TMapScenario& map, int32_t kind, int32_t index, float& targetX, float& targetZ);

// The caption the view shows for the item under the pointer, narrow: a building's name, an army's
// "#n name" and a line per unit slot in use (the unit's name, and " х" count after the leader's
// slot when more than one), a point's text; nothing for an object or an item past its table.
std::string Item_HoverText(const TMapScenario& map, int32_t kind, int32_t index,
                           const std::function<std::string(int32_t unitType)>& unitName);

// The crop submenu and its entries by the map's size code (512 .. 1280 as 0 .. 4): only sizes
// smaller than the map.
struct TCropMenu {
  bool Crop = false, Tiny = false, Small = false, Medium = false;
  bool operator==(const TCropMenu&) const = default;
};
TCropMenu CropMenu_Visible(int32_t sizeCode);

// ---- Object edit box ---------------------------------------------------------------------------

// An angle shown in whole degrees, rounded to an even number, in -178..180.
int32_t ObjectBox_Degrees(float radians);
// Slider degrees back to radians in 0..2 pi.
float ObjectBox_Radians(int32_t degrees);

struct TObjectBox {
  int32_t Scale = 100;  // percent, 25..400
  int32_t Turn = 0, TiltX = 0, TiltZ = 0;
  int32_t Ground = 0;     // tenths above the ground
  int32_t GroundTag = 0;  // the ground under the object, thousandths
  bool Tilts = false;     // objects only: tilt, height and the two buttons
  std::string Caption;
  bool operator==(const TObjectBox&) const = default;
};
// The box for building or object index; caption is the box's own caption. firstSceneMesh: the
// scene mesh of the building's first instance (-1 none).
TObjectBox ObjectBox_OfBuilding(const TMapScenario& map, int32_t index, const std::string& caption,
                                int32_t firstSceneMesh);
TObjectBox ObjectBox_OfObject(const TMapScenario& map, int32_t index, const std::string& caption);
// Button tag 1: a random placement, 2: the neutral one; other tags leave the values.
void ObjectBox_Button(TObjectBox& box, int32_t tag);
// The values into the record; false for an index outside the table.
bool ObjectBox_ApplyBuilding(TMapScenario& map, int32_t index, const TObjectBox& box);
bool ObjectBox_ApplyObject(TMapScenario& map, int32_t index, const TObjectBox& box);
// The float fields of an object past its scene values: tilts about x and z, height above ground.
float Object_TiltX(const TMapObject& o);
float Object_TiltZ(const TMapObject& o);
float Object_Ground(const TMapObject& o);
