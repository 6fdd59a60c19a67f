#include "engine/Tv6_System/Random.h"

#include <atomic>
#include <mutex>

#include "engine/Tv6_System/GameClock.h"
#include "platform/System/Clock.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

uint32_t RandomSeed = 0;
uint32_t RandSeed = 0;

namespace {

// Read without the lock by the threads with a stream of their own.
std::atomic<bool> TscFixed{false};
std::atomic<uint32_t> TscFixedSeed{0};

// The open stream of this thread, if any.
thread_local uint32_t* ThreadStream = nullptr;

uint32_t EngineStep(uint32_t& state) {
  state = Random_NextState(state);
  return (state >> 16) & 0x7FFFu;
}

// Calls work on this thread's stream, or on the shared state under the game-clock lock.
template <class TWork>
auto OnEngineState(TWork work) {
  if (uint32_t* own = ThreadStream) return work(*own);
  std::lock_guard<TRecursiveLock> guard(GameClock_Lock());
  return work(RandomSeed);
}

uint64_t TimeStampCounter() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return Platform_Nanoseconds();
#endif
}

}  // namespace

uint32_t& Random_State() { return ThreadStream ? *ThreadStream : RandomSeed; }

TRandomStreamScope::TRandomStreamScope(uint32_t seed) : State_(seed), Outer_(ThreadStream) {
  ThreadStream = &State_;
}

TRandomStreamScope::~TRandomStreamScope() { ThreadStream = Outer_; }

void Randomize_TSC() {
  OnEngineState([](uint32_t& state) {
    state = TscFixed ? TscFixedSeed.load() : static_cast<uint32_t>(TimeStampCounter());
  });
}

void Randomize_TSC_SetFixed(bool fixed, uint32_t seed) {
  std::lock_guard<TRecursiveLock> guard(GameClock_Lock());
  TscFixed = fixed;
  TscFixedSeed = seed;
}

float RandomFloat() {
  return OnEngineState(
      [](uint32_t& state) { return static_cast<float>(EngineStep(state) % 10001u) / 10000.0f; });
}

int32_t RandomInt(int32_t n) {
  return OnEngineState([n](uint32_t& state) {
    const int32_t r = static_cast<int32_t>(EngineStep(state));
    return n == 0 ? 0 : r % n;
  });
}

int32_t Random(int32_t n) {
  RandSeed = RandSeed * 134775813u + 1u;
  // The signed product's high half: 0 .. n-1 for n above 0, n .. 0 for n below 0.
  const int64_t product = static_cast<int64_t>(RandSeed) * n;
  return static_cast<int32_t>(product >> 32);
}

double RandomReal() {
  RandSeed = RandSeed * 134775813u + 1u;
  return static_cast<double>(RandSeed) * (1.0 / 4294967296.0);
}

void Randomize() { RandSeed = static_cast<uint32_t>(Platform_Nanoseconds()); }
