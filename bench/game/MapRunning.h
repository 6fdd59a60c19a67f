#pragma once
// The map screen running a game as the scripted benchmarks play it: bound, reset as for a new or
// loaded game, unpaused at speed 4, its last clock the benchmark's virtual clock a frame on.
#include <cstdint>

#include "game/Map/MapInput.h"
#include "game/Map/MapScreen.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/ShellGlobals.h"

namespace game_bench {

inline void MapRunning_Start(TGameSession& session, uint32_t& clock) {
  Map_BindSession(&session);
  MapSuspended = false;
  Map_ResetState();
  MapPauseMode = false;
  Map_SetSpeed(4.0f);
  clock += 25;
  MapLastClock = int32_t(clock);
}

}  // namespace game_bench
