/*
 * Converts colours between packed integers and float vectors, and blends, tints and normalizes
 * them. Packing sends each channel through ChannelByte, and tinting ends in Color_Lerp.
 */
#include "gamedata/Global/Colors.h"

#include <algorithm>
#include <cmath>

namespace {

uint32_t ChannelByte(float c) {
  // Written as a negated comparison so that a NaN, which fails every comparison, also gives 0.
  if (!(c >= 0.000001f)) return 0;
  const float scaled = c * 255.0f;
  // Checked before rounding so that huge values cannot overflow the conversion.
  if (scaled >= 256.0f) return 255;
  // Values from 255.5 up to 256 still round to 256, hence the cap: 1.003 scales to about 255.8 and
  // gives 255.
  return std::min<uint32_t>(static_cast<uint32_t>(std::lrint(scaled)), 255u);
}

}  // namespace

TVec3 Color_FromRGB565(uint16_t value) {
  return {static_cast<float>((value >> 11) & 31) / 31.0f, static_cast<float>((value >> 5) & 63) / 63.0f,
          static_cast<float>(value & 31) / 31.0f};
}

TVec4 Color_FromRGB(uint32_t value) {
  return {static_cast<float>((value >> 16) & 255) / 255.0f, static_cast<float>((value >> 8) & 255) / 255.0f,
          static_cast<float>(value & 255) / 255.0f, 1.0f};
}

uint32_t Color_ToRGB(const TVec4& color) {
  return ChannelByte(color.z) + 256 * ChannelByte(color.y) + 65536 * ChannelByte(color.x);
}

void Color_Lerp(const TVec4& a, const TVec4& b, TVec4& result, float t) {
  const float s = 1.0f - t;
  // The whole value is built before it is assigned, so result may be a or b itself.
  result = {s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z, 1.0f};
}

void Color_Colorize(const TVec4& c, const TVec4& d, TVec4& result, float t) {
  const float largest = std::max({c.x, c.y, c.z});
  const float smallest = std::min({c.x, c.y, c.z});
  const float l = (largest + smallest) / 2.0f;
  // For c = (1, 0.5, 0), l is 0.5 and d is halved. The alpha passed here is lost, as Color_Lerp
  // writes 1.
  const TVec4 tint{d.x * l, d.y * l, d.z * l, d.w};
  Color_Lerp(c, tint, result, t);
}

void Color_Normalize(const TVec4& color, TVec4& result) {
  const float largest = std::max({color.x, color.y, color.z});
  result.x = color.x / largest;
  result.y = color.y / largest;
  result.z = color.z / largest;
}
