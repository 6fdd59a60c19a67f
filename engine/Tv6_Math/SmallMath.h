#pragma once
// Small numeric services of the editor: an angle in even degrees, a NaN test on the words of a
// double and the distance from a point to a segment.
#include <cstdint>

#include "engine/Tv6_Math/Tv6_Math.h"

// d := radians x 90 / pi rounded (halves to even), m := d mod 180 keeping d's sign; 2m, less 360
// above 180: angles of 0 or more give -178..180, negative ones -358..0, in steps of 2.
int32_t Angle_ToEvenDegrees(float radians);
// True for a NaN double given its high word and whether its low word is non-zero.
bool IsNanBits(bool lowNotZero, uint32_t highWord);
// Distance from r to the segment p-q (to the nearer end when the foot falls outside it).
float Dist_PointSegment(const TVec2& p, const TVec2& q, const TVec2& r);
