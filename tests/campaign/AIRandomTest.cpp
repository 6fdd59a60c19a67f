/*
 * Checks the campaign's random draws against exact numbers: how a seed is built from game state
 * and keys, that equal seeds replay equal draws, and that draws inside a stream scope leave the
 * global seed alone. Since every draw advances one shared state, the order of calls is part of the
 * expected result. The last test covers coordinate clamping and terrain counters instead.
 */
#include <gtest/gtest.h>

#include "campaign/AIRandom.h"
#include "campaign/CampaignState.h"
#include "engine/Tv6_System/Random.h"

namespace {

TEST(AIRandomTest, ReseedingFollowsTheSixHourBlockAndReplaysTheSameDraws) {
  TCampaignState state;
  state.GameSeed = 50000;
  state.GameClock = 3600000;
  AI_ReseedRandom(state, 3, 2, 1);
  EXPECT_EQ(RandomSeed, 60321u);
  EXPECT_EQ(AI_RandomInt(100), 13);
  EXPECT_EQ(AI_RandomInt(12), 5);
  EXPECT_EQ(AI_RandomInt(100), 45);

  AI_ReseedRandom(state, 3, 2, 1);  // the same state draws the same numbers
  EXPECT_EQ(AI_RandomInt(100), 13);

  // The seed is GameSeed plus 10000 for each full 3600000 of the clock, plus 321 from the keys 3,
  // 2, 1. One tick before the boundary still gives 50321, and 7200000 gives 50000 + 20000 + 321.
  const struct {
    int64_t clock;
    uint32_t seed;
  } blocks[] = {{3599999, 50321}, {0, 50321}, {7200000, 70321}};
  for (const auto& b : blocks) {
    state.GameClock = b.clock;
    AI_ReseedRandom(state, 3, 2, 1);
    EXPECT_EQ(RandomSeed, b.seed) << b.clock;
  }
}

TEST(AIRandomTest, SeedFromThreeKeys) {
  AI_SetRandomSeed(1, 2, 3);
  EXPECT_EQ(RandomSeed, 10203u);
  AI_SetRandomSeed(-1, 0, 0);  // wraps like the 32-bit seed
  EXPECT_EQ(RandomSeed, uint32_t(-10000));
}

TEST(AIRandomTest, ReseedsInAStreamOfTheThreadStayInIt) {
  TCampaignState state;
  state.GameSeed = 50000;
  state.GameClock = 3600000;
  RandomSeed = 9;
  {
    const TRandomStreamScope stream(1);
    AI_ReseedRandom(state, 3, 2, 1);
    EXPECT_EQ(Random_State(), 60321u);
    EXPECT_EQ(AI_RandomInt(100), 13);
    AI_SetRandomSeed(1, 2, 3);
    EXPECT_EQ(Random_State(), 10203u);
  }
  EXPECT_EQ(RandomSeed, 9u);
}

TEST(AIRandomTest, DrawsComeFromTheEngineGeneratorInOrder) {
  auto bits = [](uint32_t& seed) {
    seed = Random_NextState(seed);
    return int32_t((seed >> 16) & 0x7FFF);
  };
  uint32_t expected = 777;
  RandomSeed = 777;
  const int32_t first = bits(expected) % 9;
  const int32_t second = bits(expected) % 9;
  // A spread takes two draws and subtracts the second from the first, so 9 yields -8 to 8.
  EXPECT_EQ(AI_RandomSpread(9), first - second);
  const int32_t fraction = bits(expected) % 10001;
  EXPECT_EQ(AI_RandomFraction(), double(fraction));
  EXPECT_EQ(AI_RandomInt(0), 0);
  EXPECT_EQ(RandomSeed, Random_NextState(expected));  // a draw of 0 still advances
}

uint32_t g_fakeSeedCalls = 0;
void FakeRandomize() {
  ++g_fakeSeedCalls;
  RandomSeed = 4242;
}

TEST(AIRandomTest, NewGameSeedSourceIsReplaceable) {
  AI_SetRandomizeSource(FakeRandomize);
  AI_Randomize();
  EXPECT_EQ(g_fakeSeedCalls, 1u);
  EXPECT_EQ(RandomSeed, 4242u);
  AI_SetRandomizeSource(nullptr);
  AI_Randomize();
  EXPECT_EQ(g_fakeSeedCalls, 1u);
}

TEST(AIRandomTest, ClampedCoordinatesAndTerrainSamples) {
  // The offset is added before clamping, and the upper limit itself is allowed: 520 becomes 512.
  EXPECT_EQ(Map_ClampCoord(512, 500, 20), 512);
  EXPECT_EQ(Map_ClampCoord(512, 5, -20), 0);
  EXPECT_EQ(Map_ClampCoord(512, 100, 20), 120);

  std::vector<int32_t> counters(14, 0);
  int32_t samples = 0;
  TerrainSample_Count(counters, 3, samples);
  TerrainSample_Count(counters, 99, samples);  // outside the table: only the totals
  EXPECT_EQ(counters[3], 1);
  EXPECT_EQ(counters[0], 2);
  EXPECT_EQ(samples, 2);
}

}  // namespace
