/*
 * Gives each item class its own number range above a base, so one 16-bit code holds both class and
 * number, and 0 is left for nothing. A colour read from a picture goes through Pick_CodeFromRGB565
 * and then Pick_Decode; ground positions have their own decoder.
 */
#include "landscape/PickCodes.h"

#include <algorithm>
#include <cmath>

uint16_t Pick_Code(TPickClass itemClass, int32_t number) {
  if (number < 1 || number > PICK_CLASS_SPAN) return 0;
  switch (itemClass) {
    case TPickClass::Building:
      return uint16_t(PICK_BUILDING_BASE + number);
    case TPickClass::Object:
      return uint16_t(PICK_OBJECT_BASE + number);
    case TPickClass::Army:
      return uint16_t(PICK_ARMY_BASE + number);
    case TPickClass::Point:
      return uint16_t(PICK_POINT_BASE + number);
    case TPickClass::Entrance:
      return uint16_t(PICK_ENTRANCE_BASE + number);
    default:
      return 0;
  }
}

TPickItem Pick_Decode(uint16_t code) {
  const int32_t c = code;
  // The base itself is outside its range: 3005 fails the building test (1..2999) and becomes
  // object 5.
  auto in = [&](int32_t base) { return c > base && c <= base + PICK_CLASS_SPAN; };
  if (in(PICK_BUILDING_BASE)) return {TPickClass::Building, c};
  if (in(PICK_OBJECT_BASE)) return {TPickClass::Object, c - PICK_OBJECT_BASE};
  if (in(PICK_ARMY_BASE)) return {TPickClass::Army, c - PICK_ARMY_BASE};
  if (in(PICK_POINT_BASE)) return {TPickClass::Point, c - PICK_POINT_BASE};
  if (in(PICK_ENTRANCE_BASE)) return {TPickClass::Entrance, c - PICK_ENTRANCE_BASE};
  return {};
}

uint16_t Pick_CodeFromRGB565(uint8_t red5, uint8_t green6, uint8_t blue5) {
  // Code 3005 travels as red 1, green 29, blue 29: 2048 + 928 + 29.
  return uint16_t(((red5 & 31) << 11) | ((green6 & 63) << 5) | (blue5 & 31));
}

TPickedGround Pick_DecodePosition(uint16_t red, uint16_t /*green*/, uint16_t blue, uint16_t alpha) {
  TPickedGround ground;
  if (alpha == 0) return ground;
  // Full scale is 65535, not 65536, so the far edge decodes to exactly 1024.
  const float x = float(red) * 1024.0f / 65535.0f, z = float(blue) * 1024.0f / 65535.0f;
  ground.Hit = true;
  ground.Position = TVec3{x, 0.0f, z};
  ground.VertexX = std::clamp(int32_t(std::nearbyint(x)), 0, 1024);
  ground.VertexZ = std::clamp(int32_t(std::nearbyint(z)), 0, 1024);
  return ground;
}
