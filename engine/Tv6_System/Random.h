#pragma once
// Random numbers.
//
// The engine's generator is shared by every thread and guarded by the game-clock lock. Its state
// is a plain variable: the campaign model reseeds it, saves and restores it (on one thread,
// without the lock, through Random_State) so that its decisions repeat.
//
// A thread that must repeat its draws whatever the others do (a battle of a batch on a worker)
// opens a stream of its own with TRandomStreamScope: the same arithmetic on a private state.
//
// The general-purpose generator has no lock; the particle systems and the screens draw from it on
// the main thread.
#include <cstdint>

// State of the engine's generator, shared by the threads without a stream of their own.
extern uint32_t RandomSeed;
// The state this thread's draws, reseeds, saves and restores act on: its own stream while a
// TRandomStreamScope is open on it, else RandomSeed.
uint32_t& Random_State();

// While open, the engine's generator on this thread (RandomInt, RandomFloat, Randomize_TSC and
// Random_State) works on a private state started at seed, takes no lock and leaves RandomSeed
// alone. Scopes nest; closing one gives back the stream that was open before. Opened and closed
// on the same thread.
class TRandomStreamScope {
 public:
  explicit TRandomStreamScope(uint32_t seed);
  ~TRandomStreamScope();
  TRandomStreamScope(const TRandomStreamScope&) = delete;
  TRandomStreamScope& operator=(const TRandomStreamScope&) = delete;

 private:
  uint32_t State_;
  uint32_t* Outer_;
};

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
