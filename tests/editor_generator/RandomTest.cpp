/*
 * Pins the editor's generator to exact values: each draw replaces the seed with seed * 134775813 +
 * 1 modulo 2^32, and ranges and reals are scaled from it.
 */
#include <gtest/gtest.h>

#include "editor/LandscapeEdit/EditorRandom.h"
#include "engine/Tv6_System/Random.h"

TEST(EditorRandom, SeedsDrawsAndRealsFollowTheMultiplier) {
  EdRandom_SetSeed(0);
  for (const uint32_t expected : {1u, 134775814u, 3698175007u, 870078620u, 1172187917u})
    EXPECT_EQ(EdRandom_Next(), expected);

  EdRandom_SetSeed(1);
  // The seed becomes 134775814, and 134775814 * 100 / 2^32 = 3.14 is cut to 3.
  EXPECT_EQ(EdRandom(100), 3);
  EXPECT_EQ(EdRandom(100), 86);
  EXPECT_EQ(EdRandom(100), 20);
  EXPECT_EQ(EdRandom(6), 1);
  EXPECT_EQ(EdRandom(2), 1);

  EdRandom_SetSeed(1);
  EXPECT_EQ(double(EdRandom_Real()), 0.031379939522594213);
  EXPECT_EQ(EdRandom_Real(), 3698175007.0L / 4294967296.0L);

  // Random(0) yields 0 and still advances the seed.
  EdRandom_SetSeed(0);
  EXPECT_EQ(EdRandom(0), 0);
  EXPECT_EQ(EdRandom_Seed(), 1u);
}

TEST(EditorRandom, TheEnginesGeneratorDoesNotMoveIt) {
  EdRandom_SetSeed(77);
  Randomize();
  Random(1000);
  EXPECT_EQ(EdRandom_Seed(), 77u);
}
