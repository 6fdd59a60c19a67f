#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Audio/AudioCheck.h"

// The sound library reads its driver list once per process, so each case picks it before the first
// call; the no-device case runs in a fresh child process.
TEST(AudioDeviceCheck, NamesTheNullDevice) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  std::string description = "stale";
  ASSERT_TRUE(Platform_AudioDeviceCheck(description));
  EXPECT_FALSE(description.empty());
  EXPECT_NE(description, "stale");
}

TEST(AudioDeviceCheck, ReportsWhyWithoutADevice) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "nosuchdriver", 1);
        std::string description;
        bool ok = Platform_AudioDeviceCheck(description);
        std::exit(!ok && !description.empty() ? 7 : 1);
      },
      testing::ExitedWithCode(7), "");
}
