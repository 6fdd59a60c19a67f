#pragma once
// Locks and events for the engine's threads.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <span>

// Wait without a time limit.
constexpr uint32_t Platform_Infinite = 0xFFFFFFFFu;

// A lock the owning thread may take again while holding it; Leave must match every Enter.
// Works with std::lock_guard / std::unique_lock.
class TRecursiveLock {
 public:
  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }
  bool TryEnter() { return mutex_.try_lock(); }

  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }
  bool try_lock() { return mutex_.try_lock(); }

 private:
  std::recursive_mutex mutex_;
};

// An event that stays signalled until one waiter takes it; the successful wait resets it.
class TAutoEvent {
 public:
  explicit TAutoEvent(bool signalled = false);
  TAutoEvent(const TAutoEvent&) = delete;
  TAutoEvent& operator=(const TAutoEvent&) = delete;

  void Set();
  void Reset();
  // True when the event was taken before the time-out (milliseconds, Platform_Infinite = none).
  bool Wait(uint32_t timeoutMs = Platform_Infinite);
  // Waits until every event is signalled at the same moment, then takes them all at once; while
  // not all are set, none is taken. False on time-out (nothing taken). An empty list is true.
  static bool WaitAll(std::span<TAutoEvent* const> events, uint32_t timeoutMs = Platform_Infinite);
  static bool WaitAll(std::initializer_list<TAutoEvent*> events, uint32_t timeoutMs = Platform_Infinite);

 private:
  bool signalled_;
};
