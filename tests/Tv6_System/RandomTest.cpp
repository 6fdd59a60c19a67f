/*
 * Checks two separate generators: the engine's, whose state is RandomSeed or a thread's own
 * stream, and the general one, whose state is RandSeed. Known sequences pin down the arithmetic,
 * while other tests cover ranges, replay from a saved state, threads sharing one state and streams
 * that stay apart. Expected states are stepped with Random_NextState or worked out by hand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include "engine/Tv6_System/Random.h"

TEST(RandomTest, EngineGeneratorFollowsItsKnownSequence) {
  RandomSeed = 0;
  EXPECT_FLOAT_EQ(RandomFloat(), 0.0038f);
  EXPECT_EQ(RandomSeed, 2531011u);
  // The same constants as the classic C library generator: seed 1 gives 41, 18467, 6334, ...
  RandomSeed = 1;
  const int32_t expected[] = {41, 18467, 6334, 26500, 19169};
  // The range 32768 is 2^15, so the 15 drawn bits come out unscaled. Seed 1 moves to 2745024, and
  // 2745024 / 65536 gives 41.
  for (int32_t value : expected) EXPECT_EQ(RandomInt(32768), value);
}

TEST(RandomTest, EngineGeneratorRanges) {
  RandomSeed = 77;
  EXPECT_EQ(RandomInt(0), 0);
  EXPECT_EQ(RandomSeed, Random_NextState(77));  // n = 0 still advances
  std::set<int32_t> seen;
  int32_t largest = 0;
  for (int i = 0; i < 20000; ++i) {
    int32_t small = RandomInt(6);
    ASSERT_GE(small, 0);
    ASSERT_LT(small, 6);
    seen.insert(small);
    largest = std::max(largest, RandomInt(1000000));
    float f = RandomFloat();
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_LE(largest, 32767);  // only 15 bits feed the result
  EXPECT_GT(largest, 30000);
}

TEST(RandomTest, SavedStateReplaysTheSameDraws) {
  Randomize_TSC();
  // The state is the whole memory of the generator, so putting it back repeats the draws whatever
  // seed was chosen.
  uint32_t saved = RandomSeed;
  std::vector<int32_t> first;
  for (int i = 0; i < 10; ++i) first.push_back(RandomInt(1000));
  RandomSeed = saved;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(RandomInt(1000), first[i]);
}

TEST(RandomTest, DrawsFromManyThreadsAreNeverLost) {
  constexpr int kThreads = 4, kDraws = 20000;
  RandomSeed = 12345;
  uint32_t expected = 12345;
  // The threads may interleave in any order, but 80000 draws must advance the state exactly 80000
  // steps. An update lost between threads would leave it short.
  for (int i = 0; i < kThreads * kDraws; ++i) expected = Random_NextState(expected);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < kDraws; ++i) (i % 2) ? (void)RandomInt(10) : (void)RandomFloat();
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(RandomSeed, expected);
}

// The draws of a stream: ints, reals, a save and restore and a reseed through Random_State.
std::vector<int32_t> StreamDraws(int32_t seed, int count) {
  std::vector<int32_t> draws;
  for (int i = 0; i < count; ++i) {
    draws.push_back(RandomInt(1000));
    draws.push_back(int32_t(RandomFloat() * 10000.0f));
    const uint32_t saved = Random_State();
    draws.push_back(RandomInt(7));
    // Takes back the draw just made, so a round advances the state by two steps, not three.
    Random_State() = saved;
    if (i % 97 == 96) Random_State() = uint32_t(seed + i);
  }
  return draws;
}

TEST(RandomTest, ThreadsWithStreamsOfTheirOwnDrawAsOneThreadWouldAndLeaveTheSharedOneAlone) {
  constexpr int kDraws = 5000;
  const int32_t seeds[] = {1, 77, 4242, -5};
  std::vector<std::vector<int32_t>> alone;
  for (int32_t seed : seeds) {
    RandomSeed = uint32_t(seed);
    // These reference draws run on the shared generator, so they must be finished before it is
    // reseeded and the threads start.
    alone.push_back(StreamDraws(seed, kDraws));
  }
  RandomSeed = 12345;
  std::vector<std::vector<int32_t>> side(std::size(seeds));
  std::vector<std::thread> threads;
  for (size_t t = 0; t < std::size(seeds); ++t)
    threads.emplace_back([&, t] {
      // From here to the end of the scope, this thread's draws use its own stream and leave
      // RandomSeed untouched.
      const TRandomStreamScope stream{uint32_t(seeds[t])};
      side[t] = StreamDraws(seeds[t], kDraws);
    });
  // The shared generator keeps its own sequence meanwhile, draws and all.
  uint32_t expected = 12345;
  for (int i = 0; i < kDraws; ++i) {
    (void)RandomInt(10);
    expected = Random_NextState(expected);
  }
  for (auto& t : threads) t.join();
  // Only the 5000 draws of the main thread may show here.
  EXPECT_EQ(RandomSeed, expected);
  for (size_t t = 0; t < std::size(seeds); ++t) EXPECT_EQ(side[t], alone[t]) << seeds[t];
}

TEST(RandomTest, StreamScopesNestAndSeedFromTheFixedCounter) {
  RandomSeed = 5;
  {
    const TRandomStreamScope outer(1);
    EXPECT_EQ(RandomInt(32768), 41);
    {
      const TRandomStreamScope inner(1);
      EXPECT_EQ(RandomInt(32768), 41);
      Randomize_TSC_SetFixed(true, 99);
      Randomize_TSC();
      Randomize_TSC_SetFixed(false);
      // With the counter fixed at 99, the reseed sets the state of the innermost stream only.
      EXPECT_EQ(Random_State(), 99u);
    }
    EXPECT_EQ(RandomInt(32768), 18467);  // the outer stream goes on
  }
  EXPECT_EQ(RandomSeed, 5u);
  // With no scope open, the state is the shared variable itself and not a copy.
  EXPECT_EQ(&Random_State(), &RandomSeed);
}

TEST(RandomTest, GeneralGeneratorTakesTheHighBitsOfTheProduct) {
  RandSeed = 0;
  EXPECT_EQ(Random(100), 0);          // seed 1
  // The result is the high half of state times range: 134775814 * 1000000 / 2^32 is 31379.9, cut
  // to 31379.
  EXPECT_EQ(Random(1000000), 31379);  // seed 134775814
  EXPECT_EQ(Random(100), 86);         // seed 3698175007
  EXPECT_EQ(RandSeed, 3698175007u);
  EXPECT_DOUBLE_EQ(RandomReal(), static_cast<double>(3698175007u * 134775813u + 1u) / 4294967296.0);
  uint32_t before = RandSeed;
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(RandSeed, before * 134775813u + 1u);
  RandSeed = 0x4D60AE66u;  // the next state is 0xFFFFFFFF, the largest
  EXPECT_EQ(Random(7), 6);
  EXPECT_EQ(RandSeed, 0xFFFFFFFFu);
  RandSeed = 0x4D60AE66u;
  // Dividing by 2^32 and not by the largest state keeps even 0xFFFFFFFF below 1.
  EXPECT_LT(RandomReal(), 1.0);
}

TEST(RandomTest, GeneralGeneratorWithNegativeRangeStaysBetweenItAndZero) {
  // The signed product's high half: state 0 gives 0, any other state a value from n to -1.
  struct TCase {
    uint32_t NextState;
    int32_t N;
    int32_t Expected;
  } cases[] = {
      {0x00000000u, -5, 0},
      {0x00000001u, -5, -1},
      {0x80000000u, -5, -3},
      {0xFFFFFFFFu, -5, -5},
      {0x80000000u, -100, -50},
      {0xFFFFFFFFu, INT32_MIN, INT32_MIN},
      {0x40000000u, INT32_MIN, -536870912},
  };
  // The high half rounds down, not towards zero: 0x80000000 is half of 2^32, and half of -5 is
  // -2.5, giving -3. For the same reason state 1 already gives -1, and the range itself can be
  // reached.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.NextState);
    // Step back one state: 134775813 * 3645876429 = 1 (mod 2^32).
    RandSeed = (c.NextState - 1u) * 3645876429u;
    EXPECT_EQ(Random(c.N), c.Expected);
    EXPECT_EQ(RandSeed, c.NextState);
  }
  RandSeed = 99;
  for (int i = 0; i < 10000; ++i) {
    const int32_t value = Random(-7);
    ASSERT_GE(value, -7);
    ASSERT_LE(value, 0);
  }
}
