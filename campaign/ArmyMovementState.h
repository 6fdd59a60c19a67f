#pragma once
// What the movement keeps per army between steps (memory only, never saved): the walking
// animation's distance, the turn in progress and where the army is on its path.
#include <cstdint>

struct TArmyMoveState {
  int32_t Walked = 0;     // in 1/190 of a cell
  uint8_t Moved = 0;      // entered another cell in its last step
  int64_t TurnAngle = 0;  // radians x 10000, -pi..pi
  int64_t TurnStart = 0;  // ms x 10000
  int64_t TurnEnd = 0;    // ms x 10000
  uint8_t Turning = 0;
  int32_t WayPoint = 0;     // index of the tracker's way point walked to; below 1: no path
  int32_t CellCounter = 0;  // cells entered on the current path

  bool operator==(const TArmyMoveState&) const = default;
};
