#pragma once
// The game clock: milliseconds that stand still while the game is paused (the window lost its
// activation). Animations, movements and sound fades all read it. Only differences between two
// readings mean anything. One recursive lock guards the clock and the shared random generator.
#include <cstdint>

#include "platform/System/Sync.h"

// The lock of the clock and of the shared random generator.
TRecursiveLock& GameClock_Lock();

// With refresh: reads the system clock (the frozen value while paused), keeps and returns it.
// Without: the value of the last refreshing read.
uint32_t GetGameTime(bool refresh = true);
// Freezes the clock at its current value; nothing when already paused.
void PauseGameTime();
// Lets the clock run on from the value it showed when paused; nothing when running.
void ResumeGameTime();
bool GameTimePaused();

// Start-up state: offset 0, running, then one refreshing read.
void GameClock_Reset();

// The system millisecond clock the game clock runs on; nullptr restores the real one.
// Tests use it to drive the clock by hand.
using TSystemTimeSource = uint32_t (*)();
void GameClock_SetTimeSource(TSystemTimeSource source);
