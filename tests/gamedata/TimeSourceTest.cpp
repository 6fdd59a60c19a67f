/*
 * Checks that the replaceable time source follows the game clock, holds its value between
 * refreshes, and returns to the clock after a reset.
 */
#include <gtest/gtest.h>

#include "engine/Tv6_System/GameClock.h"
#include "gamedata/Global/TimeSource.h"

namespace {

uint32_t FakeSystemClock = 1000;

TEST(TimeSource, FollowsTheGameClockUntilReplaced) {
  GameClock_SetTimeSource([] { return FakeSystemClock; });
  GameClock_Reset();
  TimeSource_Reset();
  const uint32_t start = TimeSource(true);
  FakeSystemClock += 250;
  EXPECT_EQ(TimeSource(false), start);  // the last refreshed value
  EXPECT_EQ(TimeSource(true), start + 250);

  uint32_t fake = 7;
  TimeSource = [&fake](bool refresh) { return refresh ? ++fake : fake; };
  EXPECT_EQ(TimeSource(true), 8u);
  EXPECT_EQ(TimeSource(false), 8u);

  TimeSource_Reset();
  FakeSystemClock += 10;
  // 250 + 10: the replacement left the clock's own count untouched.
  EXPECT_EQ(TimeSource(true), start + 260);
  // The clock is global, so the fake must not stay behind for other tests.
  GameClock_SetTimeSource(nullptr);
  GameClock_Reset();
}

}  // namespace
