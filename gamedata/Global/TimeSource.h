#pragma once
// The game's millisecond clock as army movement, battle animation and the screens read it. It is
// the engine's game clock unless replaced: tests and benchmarks put a clock of their own here (it
// must stay positive). With refresh false it gives the time of the last refreshing read.
#include <cstdint>
#include <functional>

using TTimeSource = std::function<uint32_t(bool refresh)>;

extern TTimeSource TimeSource;

// Puts the engine's game clock back.
void TimeSource_Reset();
