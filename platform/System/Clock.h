#pragma once
// A monotonic millisecond clock (counts from some fixed moment, usually the system's start, and
// wraps after about 49 days like any 32-bit millisecond counter).
#include <cstdint>

uint32_t Platform_Milliseconds();
// Monotonic nanoseconds, for finer measurements and seeding.
uint64_t Platform_Nanoseconds();
void Platform_SleepMs(uint32_t milliseconds);
