/*
 * Draws from and seeds the engine's one shared generator, so every draw moves the state for the
 * next caller and a decision must reseed before its first draw to be repeatable. Seeds are summed
 * in unsigned 64-bit arithmetic and cut to their low 32 bits. The coordinate and terrain-counter
 * helpers draw nothing.
 */
#include "campaign/AIRandom.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "campaign/CampaignState.h"
#include "engine/Tv6_System/Random.h"

namespace {

std::atomic<TRandomizeSource> g_randomizeSource{nullptr};

}  // namespace

double AI_RandomFraction() { return std::nearbyint(static_cast<double>(RandomFloat()) * 10000.0); }

int32_t AI_RandomInt(int32_t n) { return RandomInt(n); }

int32_t AI_RandomSpread(int32_t n) {
  // Two statements fix the order of the draws; within one expression the compiler could make
  // either call first.
  const int32_t first = RandomInt(n);
  const int32_t second = RandomInt(n);
  return first - second;
}

void AI_ReseedRandom(const TCampaignState& state, int32_t entity, int32_t a, int32_t b) {
  // Integer division truncates like the real quotient's trunc; the sum wraps to the 32-bit seed.
  const int64_t block = state.GameClock / (360 * 10000);
  // Clock 7,200,000 is block 2; with game seed 5, entity 3, a = 2 and b = 1 the seed is 20000 + 5
  // + 300 + 20 + 1 = 20326. Keys above 9 overlap: a = 0, b = 10 equals a = 1, b = 0.
  const uint64_t seed = uint64_t(block) * 10000u + uint64_t(int64_t(state.GameSeed)) +
                        uint64_t(int64_t(entity)) * 100u + uint64_t(int64_t(a)) * 10u + uint64_t(int64_t(b));
  Random_State() = static_cast<uint32_t>(seed);
}

void AI_SetRandomSeed(int32_t a, int32_t b, int32_t c) {
  const uint64_t seed = uint64_t(int64_t(a)) * 10000u + uint64_t(int64_t(b)) * 100u + uint64_t(int64_t(c));
  Random_State() = static_cast<uint32_t>(seed);
}

void AI_SetRandomizeSource(TRandomizeSource source) { g_randomizeSource.store(source); }

void AI_Randomize() {
  // Loaded once, so the pointer tested is the pointer called even if another thread changes the
  // source.
  TRandomizeSource source = g_randomizeSource.load();
  if (source)
    source();
  else
    Randomize_TSC();
}

int32_t Map_ClampCoord(int32_t mapSize, int32_t coordinate, int32_t offset) {
  // Added in 64 bits so that large values cannot overflow before the clamp.
  const int64_t value = int64_t(coordinate) + offset;
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::max(mapSize, 0)));
}

void TerrainSample_Count(std::vector<int32_t>& counters, int32_t kind, int32_t& sampleCount) {
  if (kind >= 0 && size_t(kind) < counters.size()) ++counters[size_t(kind)];
  if (!counters.empty()) ++counters[0];
  ++sampleCount;
}
