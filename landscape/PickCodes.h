#pragma once
// Picking codes: the 16-bit number every pickable map item carries into the picking and index
// pictures, and the encodings that carry codes and ground positions through colour targets.
#include <cstdint>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "gamedata/Global/Colors.h"  // Color_FromRGB565: the colour a code travels in

constexpr int32_t PICK_BUILDING_BASE = 0;
constexpr int32_t PICK_OBJECT_BASE = 3000;
constexpr int32_t PICK_ARMY_BASE = 6000;
constexpr int32_t PICK_POINT_BASE = 9000;
constexpr int32_t PICK_ENTRANCE_BASE = 16384;
constexpr int32_t PICK_CLASS_SPAN = 2999;  // item numbers 1..2999 per class

enum class TPickClass : uint8_t { None, Building, Object, Army, Point, Entrance };

struct TPickItem {
  TPickClass Class = TPickClass::None;
  int32_t Number = 0;
  bool operator==(const TPickItem&) const = default;
};

// The code of an item; 0 for an item number outside 1..2999 (or 1..1500 for an entrance).
uint16_t Pick_Code(TPickClass itemClass, int32_t number);
// The item a code names; class None for 0 and for codes no item carries (3000, 6000, 9000,
// 12000..16384, entrances past building 2999).
TPickItem Pick_Decode(uint16_t code);

// The code back from 5-6-5 bit channels.
uint16_t Pick_CodeFromRGB565(uint8_t red5, uint8_t green6, uint8_t blue5);

// The ground position encoding of the position picture: red = x / 1024, blue = z / 1024 in
// unsigned 16-bit channels, alpha non-zero where there is ground.
struct TPickedGround {
  bool Hit = false;
  TVec3 Position{0, 0, 0};  // y left 0: the caller knows the grid
  int32_t VertexX = 0, VertexZ = 0;
};
TPickedGround Pick_DecodePosition(uint16_t red, uint16_t green, uint16_t blue, uint16_t alpha);
