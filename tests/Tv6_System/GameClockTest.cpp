/*
 * Drives the game clock from a hand-set counter, so pauses, resumes and refreshes are checked to
 * the exact tick without sleeping. The fixture installs the counter and resets the clock before a
 * test, then returns to the default source; the last test reads real time.
 */
#include <gtest/gtest.h>

#include "engine/Tv6_System/GameClock.h"

namespace {

uint32_t g_now = 0;
uint32_t ManualTime() { return g_now; }

class GameClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameClock_SetTimeSource(ManualTime);
    g_now = 5000;
    // The reset takes a reading, so the source and its 5000 must be in place first.
    GameClock_Reset();
  }
  void TearDown() override {
    GameClock_SetTimeSource(nullptr);
    GameClock_Reset();
  }
};

}  // namespace

TEST_F(GameClockTest, PauseFreezesAndResumeContinuesFromTheFrozenValue) {
  EXPECT_EQ(GetGameTime(true), 5000u);
  PauseGameTime();
  g_now = 8000;
  EXPECT_EQ(GetGameTime(true), 5000u);
  ResumeGameTime();
  EXPECT_EQ(GetGameTime(true), 5000u);
  g_now = 9000;
  EXPECT_EQ(GetGameTime(true), 6000u);
  // A second pause adds its span to the first.
  PauseGameTime();
  g_now = 20000;
  ResumeGameTime();
  g_now = 20500;
  // The pauses lasted 3000 and 11000, so 20500 - 14000 = 6500.
  EXPECT_EQ(GetGameTime(true), 6500u);
}

TEST_F(GameClockTest, RepeatedPauseOrResumeChangesNothing) {
  PauseGameTime();
  g_now = 6000;
  PauseGameTime();  // must not move the frozen value or lose the saved offset
  g_now = 7000;
  ResumeGameTime();
  EXPECT_FALSE(GameTimePaused());
  g_now = 7100;
  EXPECT_EQ(GetGameTime(true), 5100u);
  ResumeGameTime();  // running: nothing happens
  EXPECT_EQ(GetGameTime(true), 5100u);
}

TEST_F(GameClockTest, ReadingWithoutRefreshGivesTheLastRefreshedValue) {
  EXPECT_EQ(GetGameTime(false), 5000u);  // the reset took one reading
  g_now = 7777;
  EXPECT_EQ(GetGameTime(false), 5000u);
  EXPECT_EQ(GetGameTime(true), 7777u);
  g_now = 9999;
  EXPECT_EQ(GetGameTime(false), 7777u);
}

TEST_F(GameClockTest, PauseAcrossTheSystemClockWrapKeepsTheValue) {
  g_now = 0xFFFFFF00u;
  GameClock_Reset();
  PauseGameTime();
  g_now = 0x100u;  // the 32-bit system clock wrapped while paused
  ResumeGameTime();
  EXPECT_EQ(GetGameTime(true), 0xFFFFFF00u);
  g_now = 0x200u;
  // The pause lasted 0x100 - 0xFFFFFF00 = 0x200 modulo 2^32, and 0x200 - 0x200 gives 0.
  EXPECT_EQ(GetGameTime(true), 0u);
}

TEST(GameClockRealTimeTest, RunsOnTheSystemClock) {
  GameClock_SetTimeSource(nullptr);
  GameClock_Reset();
  uint32_t a = GetGameTime(true);
  uint32_t b = GetGameTime(true);
  // Unsigned subtraction keeps this right even if the clock wraps between the readings.
  EXPECT_LT(b - a, 1000u);
}
