/*
 * Takes time from CLOCK_MONOTONIC, which setting the wall clock does not move, and sleeps with
 * nanosleep.
 */
#include "platform/System/Clock.h"

#include <time.h>

#include <cerrno>

uint64_t Platform_Nanoseconds() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

uint32_t Platform_Milliseconds() { return static_cast<uint32_t>(Platform_Nanoseconds() / 1000000u); }

void Platform_SleepMs(uint32_t milliseconds) {
  struct timespec left;
  left.tv_sec = milliseconds / 1000;
  // 1500 ms becomes 1 s and 500000000 ns; nanosleep rejects a tv_nsec of a billion or more.
  left.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  // Signals must not cut the sleep short.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
