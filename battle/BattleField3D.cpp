#include "battle/BattleField3D.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>

#include "battle/BattleField.h"

namespace {

constexpr double Pi = std::numbers::pi;

// Positions and facings read from a dump may be anything: NaN reads 0, the rest is clamped.
int64_t RoundToInt64(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded == rounded)) return 0;
  return static_cast<int64_t>(std::clamp(rounded, -9.0e18, 9.0e18));
}

// Starts a turn towards the wanted facing; the animation moves the facing itself.
void StartTurn(TUnit& unit, int64_t wanted) {
  unit.TurnDelta = Facing_TurnDelta(unit.Facing, wanted);
  unit.TurnStartFacing = unit.Facing;
}

// The heading from one world point to another, the differences rounded to 1/10000 of a unit.
int64_t HeadingBetween(const TVec3& from, const TVec3& to) {
  const double dx = std::nearbyint((double(to.x) - from.x) * 10000.0) / 10000.0;
  const double dz = std::nearbyint((double(to.z) - from.z) * 10000.0) / 10000.0;
  return Facing_Heading(dx, dz);
}

// The position sits unaligned in the packed record: read it by bytes.
TVec3 PositionOf(const TUnit& unit) {
  TVec3 position;
  std::memcpy(&position, reinterpret_cast<const uint8_t*>(&unit) + offsetof(TUnit, Position),
              sizeof(position));
  return position;
}

}  // namespace

TVec3 Cell_ToWorld(int32_t x, int32_t y) {
  const double shift = (x % 2) != 0 ? 0.25 : -0.25;
  const double worldX = ((double(y) - 3.0) + shift) * BattleCellSize;
  const double worldZ = std::cos(Pi / 6.0) * BattleCellSize * x;
  return TVec3{static_cast<float>(worldX), 0.0f, static_cast<float>(worldZ)};
}

int64_t Facing_Heading(double dx, double dz) {
  // Along z is 0 (after the half turn): atan2 takes (dx, dz).
  return RoundToInt64((Math_ArcTan2(dx, dz) + Pi) * 10000.0);
}

int64_t Facing_TurnDelta(int64_t current, int64_t wanted) {
  double t = std::nearbyint(static_cast<double>(wanted) - static_cast<double>(current));
  if (t > Pi * 10000.0) t = std::nearbyint(t - 2.0 * Pi * 10000.0);
  if (t < -Pi * 10000.0) t = std::nearbyint(t + 2.0 * Pi * 10000.0);
  return RoundToInt64(t);
}

void BattleUnit_FaceTo(TBattleState& state, int32_t side, int32_t unit, int32_t targetSide,
                       int32_t targetUnit) {
  TUnit* u = Battle_Unit(state, side, unit);
  if (!u) return;
  const TUnit* target = Battle_Unit(state, targetSide, targetUnit);
  int64_t wanted = u->Facing;
  if (target && target != u) wanted = HeadingBetween(PositionOf(*u), PositionOf(*target));
  StartTurn(*u, wanted);
}

void BattleUnit_PlaceAndFace(TBattleState& state, int32_t side, int32_t unit, int32_t targetSide,
                             int32_t targetUnit, int32_t cellX, int32_t cellY) {
  TUnit* u = Battle_Unit(state, side, unit);
  if (!u) return;
  const TVec3 position = Cell_ToWorld(u->FormationColumn, u->FormationRow);
  u->Position[0] = position.x;
  u->Position[1] = position.y;
  u->Position[2] = position.z;
  int64_t wanted = u->Facing;
  if (targetSide >= 1) {
    const TUnit* target = Battle_Unit(state, targetSide, targetUnit);
    if (target && target != u) wanted = HeadingBetween(PositionOf(*u), PositionOf(*target));
  } else if (cellY > 0) {
    wanted = HeadingBetween(PositionOf(*u), Cell_ToWorld(cellX, cellY));
  }
  StartTurn(*u, wanted);
}
