/*
 * Checks that a sleep lasts its full span and that the millisecond clock does not step backwards.
 */
#include <gtest/gtest.h>

#include "platform/System/Clock.h"

TEST(ClockTest, SleepLastsAtLeastItsSpanAndClockNeverGoesBack) {
  uint32_t before = Platform_Milliseconds();
  uint64_t beforeNs = Platform_Nanoseconds();
  Platform_SleepMs(25);
  uint32_t after = Platform_Milliseconds();
  uint64_t afterNs = Platform_Nanoseconds();
  EXPECT_GE(static_cast<uint32_t>(after - before), 24u);  // ms truncation may lose one
  EXPECT_GE(afterNs - beforeNs, 25000000u);
  uint32_t last = Platform_Milliseconds();
  for (int i = 0; i < 10000; ++i) {
    uint32_t now = Platform_Milliseconds();
    // Unsigned subtraction survives the counter's wrap, while a step back by 1 would give
    // 0xFFFFFFFF and fail.
    ASSERT_LT(static_cast<uint32_t>(now - last), 0x80000000u);
    last = now;
  }
}
