/*
 * Checks that a calendar date packed into one 64-bit count of milliseconds has the expected value
 * and unpacks to the same fields. Two small wrappers carry a struct in and out of the packing
 * functions, so that the tests can work on tables of dates.
 */
#include <gtest/gtest.h>

#include "engine/Tv6_System/DateTime.h"

namespace {
struct TDate {
  int32_t year, month, day, hour, minute, second, ms;
};
TDate Unpack(int64_t v) {
  TDate d{};
  UnpackDateTime(v, d.year, d.month, d.day, d.hour, d.minute, d.second, d.ms);
  return d;
}
int64_t Pack(const TDate& d) {
  return PackDateTime(d.year, d.month, d.day, d.hour, d.minute, d.second, d.ms);
}
}  // namespace

TEST(DateTimeTest, PacksOnTheThirtyOneDayCalendar) {
  struct Case {
    TDate date;
    int64_t packed;
  };
  // A month counts 31 days, so 1 February 2000 is day 31 and 1 January 2001 is day 12 * 31 = 372.
  // The two dates before 2000 give 0, the same number as the first moment of 2000.
  const Case cases[] = {
      {{1999, 12, 31, 23, 59, 59, 999}, 0},
      {{1, 1, 1, 0, 0, 0, 0}, 0},
      {{2000, 1, 1, 0, 0, 0, 0}, 0},
      {{2000, 1, 2, 0, 0, 0, 5}, 86400005},
      {{2000, 2, 1, 0, 0, 0, 0}, 31LL * 86400000},
      {{2001, 1, 1, 0, 0, 0, 0}, 372LL * 86400000},
      {{2000, 1, 1, 1, 2, 3, 4}, 3723004},
  };
  for (const Case& c : cases) EXPECT_EQ(Pack(c.date), c.packed) << c.date.year << "-" << c.date.month;
}

TEST(DateTimeTest, UnpackGivesTheDateBack) {
  const TDate dates[] = {
      {2000, 1, 2, 0, 0, 0, 5},
      {2026, 4, 31, 23, 59, 59, 999},  // day 31 of a 30-day month is fine here
      {2024, 12, 31, 12, 30, 15, 250},
      {2150, 6, 15, 8, 0, 0, 1},  // far beyond what 32-bit seconds could hold
  };
  for (const TDate& d : dates) {
    TDate back = Unpack(Pack(d));
    EXPECT_EQ(back.year, d.year);
    EXPECT_EQ(back.month, d.month);
    EXPECT_EQ(back.day, d.day);
    EXPECT_EQ(back.hour, d.hour);
    EXPECT_EQ(back.minute, d.minute);
    EXPECT_EQ(back.second, d.second);
    EXPECT_EQ(back.ms, d.ms);
  }
  // Later dates always pack to larger numbers.
  EXPECT_LT(Pack({2026, 4, 31, 23, 59, 59, 999}), Pack({2026, 5, 1, 0, 0, 0, 0}));
  // 66 years of 372 days are 2121292800 seconds, just below 2^31, and 150 years are far above it.
  EXPECT_LT(Pack({2066, 1, 1, 0, 0, 0, 0}), Pack({2150, 1, 1, 0, 0, 0, 0}));
}
