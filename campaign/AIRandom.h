#pragma once
// The random numbers of the strategic computer opponent. They come from the engine's one
// generator (Random_State), which every decision reseeds from the 6-hour block of game time, the
// per-game seed, the entity and two keys, so the same state draws the same numbers, also after
// a saved game is loaded.
#include <cstdint>
#include <vector>

struct TCampaignState;

// The engine's random real 0..1 times 10000, rounded: 0..10000 as a real.
double AI_RandomFraction();
// 0..n-1; 0 when n is 0.
int32_t AI_RandomInt(int32_t n);
// RandomInt(n) - RandomInt(n), drawn in that order: -(n - 1)..n - 1, more often near 0.
int32_t AI_RandomSpread(int32_t n);
// Seed = trunc(GameClock / 360 / 10000) x 10000 + GameSeed + entity x 100 + a x 10 + b.
void AI_ReseedRandom(const TCampaignState& state, int32_t entity, int32_t a, int32_t b);
// Seed = a x 10000 + b x 100 + c.
void AI_SetRandomSeed(int32_t a, int32_t b, int32_t c);

// Seeds the generator for a new game: from the processor's time-stamp counter unless a test or
// a benchmark put another source in place (nullptr restores the counter).
using TRandomizeSource = void (*)();
void AI_SetRandomizeSource(TRandomizeSource source);
void AI_Randomize();

// coordinate + offset, clamped to 0..mapSize.
int32_t Map_ClampCoord(int32_t mapSize, int32_t coordinate, int32_t offset);
// One sample of the battle-terrain sampler: the kind's counter, the total at index 0 and the
// sampler's own count each rise by 1. A kind outside the table counts only in the totals.
void TerrainSample_Count(std::vector<int32_t>& counters, int32_t kind, int32_t& sampleCount);
