#include "engine/Tv6_System/Random.h"

#include <mutex>

#include "engine/Tv6_System/GameClock.h"
#include "platform/System/Clock.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

uint32_t RandomSeed = 0;
uint32_t RandSeed = 0;

namespace {

bool TscFixed = false;
uint32_t TscFixedSeed = 0;

uint32_t EngineStep() {
  RandomSeed = Random_NextState(RandomSeed);
  return (RandomSeed >> 16) & 0x7FFFu;
}

uint64_t TimeStampCounter() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return Platform_Nanoseconds();
#endif
}

}  // namespace

void Randomize_TSC() {
  std::lock_guard<TRecursiveLock> guard(GameClock_Lock());
  RandomSeed = TscFixed ? TscFixedSeed : static_cast<uint32_t>(TimeStampCounter());
}

void Randomize_TSC_SetFixed(bool fixed, uint32_t seed) {
  std::lock_guard<TRecursiveLock> guard(GameClock_Lock());
  TscFixed = fixed;
  TscFixedSeed = seed;
}

float RandomFloat() {
  std::lock_guard<TRecursiveLock> guard(GameClock_Lock());
  return static_cast<float>(EngineStep() % 10001u) / 10000.0f;
}

int32_t RandomInt(int32_t n) {
  std::lock_guard<TRecursiveLock> guard(GameClock_Lock());
  int32_t r = static_cast<int32_t>(EngineStep());
  return n == 0 ? 0 : r % n;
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
