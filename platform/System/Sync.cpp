#include "platform/System/Sync.h"

#include <chrono>
#include <condition_variable>

namespace {

// All events share one mutex and one condition variable: wait-for-all has to see and take
// several events in one step, which separate locks could only do with ordered multi-locking.
// The engine has a handful of events, so the shared wake-ups cost nothing worth measuring.
std::mutex& EventMutex() {
  static std::mutex mutex;
  return mutex;
}
std::condition_variable& EventChanged() {
  static std::condition_variable changed;
  return changed;
}

template <typename Ready>
bool WaitUntil(std::unique_lock<std::mutex>& guard, uint32_t timeoutMs, Ready ready) {
  if (timeoutMs == Platform_Infinite) {
    EventChanged().wait(guard, ready);
    return true;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  return EventChanged().wait_until(guard, deadline, ready);
}

}  // namespace

TAutoEvent::TAutoEvent(bool signalled) : signalled_(signalled) {}

void TAutoEvent::Set() {
  {
    std::lock_guard<std::mutex> guard(EventMutex());
    signalled_ = true;
  }
  EventChanged().notify_all();
}

void TAutoEvent::Reset() {
  std::lock_guard<std::mutex> guard(EventMutex());
  signalled_ = false;
}

bool TAutoEvent::Wait(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> guard(EventMutex());
  if (!WaitUntil(guard, timeoutMs, [this] { return signalled_; })) return false;
  signalled_ = false;
  return true;
}

bool TAutoEvent::WaitAll(std::span<TAutoEvent* const> events, uint32_t timeoutMs) {
  std::unique_lock<std::mutex> guard(EventMutex());
  auto allSet = [&events] {
    for (TAutoEvent* e : events)
      if (e && !e->signalled_) return false;
    return true;
  };
  if (!WaitUntil(guard, timeoutMs, allSet)) return false;
  for (TAutoEvent* e : events)
    if (e) e->signalled_ = false;
  return true;
}

bool TAutoEvent::WaitAll(std::initializer_list<TAutoEvent*> events, uint32_t timeoutMs) {
  return WaitAll(std::span<TAutoEvent* const>(events.begin(), events.size()), timeoutMs);
}
