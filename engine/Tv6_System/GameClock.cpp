/*
 * Derives game time as system milliseconds minus an offset, in one state shared under a recursive
 * lock. Resuming adds the length of the pause to the offset, so readings carry on without a jump.
 */
#include "engine/Tv6_System/GameClock.h"

#include <atomic>
#include <mutex>

#include "platform/System/Clock.h"

namespace {

struct TClockState {
  // While paused this holds the system time of the pause; the running offset waits in savedOffset.
  int64_t offset = 0;
  bool paused = false;
  uint32_t frozenTime = 0;
  int64_t savedOffset = 0;
  uint32_t lastTime = 0;
};

TClockState g_clock;
std::atomic<TSystemTimeSource> g_source{nullptr};

uint32_t SystemTime() {
  TSystemTimeSource source = g_source.load();
  return source ? source() : Platform_Milliseconds();
}

}  // namespace

TRecursiveLock& GameClock_Lock() {
  // Lives for the whole process, so threads still running at shut-down never meet a dead lock.
  static TRecursiveLock lock;
  return lock;
}

uint32_t GetGameTime(bool refresh) {
  std::lock_guard<TRecursiveLock> guard(GameClock_Lock());
  if (!refresh) return g_clock.lastTime;
  if (g_clock.paused)
    g_clock.lastTime = g_clock.frozenTime;
  else
    g_clock.lastTime = SystemTime() - static_cast<uint32_t>(g_clock.offset);
  return g_clock.lastTime;
}

void PauseGameTime() {
  std::lock_guard<TRecursiveLock> guard(GameClock_Lock());
  if (g_clock.paused) return;
  // Must come before paused is set, or the refresh would return the old frozenTime.
  g_clock.frozenTime = GetGameTime(true);
  g_clock.paused = true;
  g_clock.savedOffset = g_clock.offset;
  g_clock.offset = SystemTime();
}

void ResumeGameTime() {
  std::lock_guard<TRecursiveLock> guard(GameClock_Lock());
  if (!g_clock.paused) return;
  g_clock.paused = false;
  // With offset 100, paused at 1000 and resumed at 1500: 1500 + 100 - 1000 = 600, so the reading
  // is again 900.
  g_clock.offset = static_cast<int64_t>(SystemTime()) + g_clock.savedOffset - g_clock.offset;
  g_clock.savedOffset = 0;
}

bool GameTimePaused() {
  std::lock_guard<TRecursiveLock> guard(GameClock_Lock());
  return g_clock.paused;
}

void GameClock_Reset() {
  std::lock_guard<TRecursiveLock> guard(GameClock_Lock());
  // A time source set earlier stays, as g_source is not part of this state.
  g_clock = TClockState{};
  GetGameTime(true);
}

void GameClock_SetTimeSource(TSystemTimeSource source) { g_source.store(source); }
