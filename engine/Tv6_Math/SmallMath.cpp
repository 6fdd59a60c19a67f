/*
 * Rounds angles to even degrees, tests double bits for NaN and measures segment distance through
 * the side code of Line2_ClosestPoint.
 */
#include "engine/Tv6_Math/SmallMath.h"

#include <cmath>

int32_t Angle_ToEvenDegrees(float radians) {
  const long double d = std::nearbyint(static_cast<long double>(radians) * 90.0L / 3.14159265358979323846L);
  // Stops NaN and values too large for the int32_t cast.
  if (!std::isfinite(d) || std::fabs(d) > 2e9L) return 0;
  const int32_t m = static_cast<int32_t>(d) % 180;
  return 2 * m > 180 ? 2 * m - 360 : 2 * m;
}

bool IsNanBits(bool lowNotZero, uint32_t highWord) {
  return (highWord & 0x7FF00000u) == 0x7FF00000u && ((highWord & 0x000FFFFFu) != 0 || lowNotZero);
}

float Dist_PointSegment(const TVec2& p, const TVec2& q, const TVec2& r) {
  TVec2 foot{};
  const int32_t side = Line2_ClosestPoint(p, q, r, foot);
  // Equal ends give side 1, so p replaces a NaN foot.
  const TVec2& nearest = side == 1 ? p : side == 2 ? q : foot;
  return std::hypot(r.x - nearest.x, r.y - nearest.y);
}
