#pragma once
// Random numbers.
//
// The engine's generator is shared by every thread and guarded by the game-clock lock. Its state
// is a plain variable: the campaign model reseeds it, saves and restores it directly (on one
// thread, without the lock) so that its decisions repeat.
//
// The general-purpose generator has no lock; the particle systems and the screens draw from it on
// the main thread.
#include <cstdint>

// State of the engine's generator.
extern uint32_t RandomSeed;

// Seeds the engine's generator from the processor's time-stamp counter.
void Randomize_TSC();
// Scripted runs repeat themselves: while fixed, Randomize_TSC seeds with the given value.
void Randomize_TSC_SetFixed(bool fixed, uint32_t seed = 0);
// One of 0.0000, 0.0001, ..., 1.0000.
float RandomFloat();
// 0 .. n-1 from 15 random bits (so never above 32767); 0 when n is 0. The state always advances.
int32_t RandomInt(int32_t n);
// One step of the engine's generator on any state: state * 214013 + 2531011.
inline uint32_t Random_NextState(uint32_t state) { return state * 214013u + 2531011u; }

// State of the general-purpose generator.
extern uint32_t RandSeed;

// The high 32 bits of the signed product state * n: 0 .. n-1 for n above 0, 0 for n = 0, and
// between n and 0 for n below 0. The state always advances.
int32_t Random(int32_t n);
// A real in [0, 1): state * 2^-32.
double RandomReal();
// Seeds the general-purpose generator from the clock.
void Randomize();
