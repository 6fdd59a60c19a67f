/*
 * Starts the replaceable clock as the engine's, with refresh passed straight through.
 */
#include "gamedata/Global/TimeSource.h"

#include "engine/Tv6_System/GameClock.h"

namespace {
uint32_t EngineTime(bool refresh) { return GetGameTime(refresh); }
}  // namespace

TTimeSource TimeSource = EngineTime;

void TimeSource_Reset() { TimeSource = EngineTime; }
