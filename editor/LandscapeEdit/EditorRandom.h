#pragma once
// The editor's own random numbers, apart from the engine's: the generator, the forests, the
// texturing and the brushes draw from one process-wide seed, so that a map number gives the same
// map on every machine. Draws are made on one thread.
#include <cstdint>

void EdRandom_SetSeed(uint32_t seed);
uint32_t EdRandom_Seed();
// Advances the seed: seed x 0x08088405 + 1 (mod 2^32).
uint32_t EdRandom_Next();
// The high 32 bits of the advanced seed x n (0 for n = 0, the seed still advances).
int32_t EdRandom(int32_t n);
// The advanced seed x 2^-32, in [0, 1).
long double EdRandom_Real();
