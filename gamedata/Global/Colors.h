#pragma once
// Colours as vectors of single-precision reals (red, green, blue, alpha, each 0 to 1) and as
// packed integers. The map's picking codes travel as 5-6-5 colours.
#include <cstdint>

#include "engine/Tv6_Math/Tv6_Math.h"

// (bits 11..15 / 31, bits 5..10 / 63, bits 0..4 / 31).
TVec3 Color_FromRGB565(uint16_t value);
// $RRGGBB -> (RR / 255, GG / 255, BB / 255, 1).
TVec4 Color_FromRGB(uint32_t value);
// $RRGGBB: each of red, green and blue below 0.000001 (or not a number) counts as 0, is
// multiplied by 255 and rounded to the nearest (halves to even), 256 or more giving 255. Alpha
// is ignored.
uint32_t Color_ToRGB(const TVec4& color);
// Red, green and blue = (1 - t) a + t b; alpha 1.
void Color_Lerp(const TVec4& a, const TVec4& b, TVec4& result, float t);
// Tints c by d: with L = (largest + smallest of c's red, green and blue) / 2, Color_Lerp of c and
// d's red, green and blue times L.
void Color_Colorize(const TVec4& c, const TVec4& d, TVec4& result, float t);
// Red, green and blue divided by the largest of the three; the result's alpha is not written.
// Black gives non-numbers (an unset colour is taken as white before it comes here).
void Color_Normalize(const TVec4& color, TVec4& result);
