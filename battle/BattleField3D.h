#pragma once
// Cells of the battle field as positions in the arena's world (X along the rows, Z along the
// columns, Y up; a cell is 2.05 units across) and the units' facings in 1/10000 radian.
#include <cstdint>

#include "battle/BattleState.h"
#include "engine/Tv6_Math/Tv6_Math.h"

inline constexpr double BattleCellSize = 2.05;

TVec3 Cell_ToWorld(int32_t x, int32_t y);
// round((ArcTan2(to.X - from.X, to.Z - from.Z) + pi) x 10000): 0..62832.
int64_t Facing_Heading(double dx, double dz);
// The signed short way from the current facing to the wanted one, within -31416..31416.
int64_t Facing_TurnDelta(int64_t current, int64_t wanted);

// Starts a turn of the unit towards another unit (towards itself: a turn of 0).
void BattleUnit_FaceTo(TBattleState& state, int32_t side, int32_t unit, int32_t targetSide,
                       int32_t targetUnit);
// Puts the unit at its cell and starts a turn towards a unit (target side 1 or 2), else towards
// the cell (x, y) when y > 0, else towards its present facing.
void BattleUnit_PlaceAndFace(TBattleState& state, int32_t side, int32_t unit, int32_t targetSide,
                             int32_t targetUnit, int32_t cellX, int32_t cellY);
