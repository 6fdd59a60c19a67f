/*
 * Steps one shared 32-bit seed and scales each new state to the wanted range, so adding or
 * reordering draws changes the results that follow.
 */
#include "editor/LandscapeEdit/EditorRandom.h"

namespace {
uint32_t g_seed = 0;
}

void EdRandom_SetSeed(uint32_t seed) { g_seed = seed; }
uint32_t EdRandom_Seed() { return g_seed; }

uint32_t EdRandom_Next() {
  g_seed = g_seed * 0x08088405u + 1u;
  return g_seed;
}

int32_t EdRandom(int32_t n) {
  const uint64_t product = uint64_t(EdRandom_Next()) * uint64_t(uint32_t(n));
  return int32_t(uint32_t(product >> 32));
}

long double EdRandom_Real() { return (long double)EdRandom_Next() * 0x1p-32L; }
