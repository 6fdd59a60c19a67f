/*
 * Converts between calendar fields and a single millisecond count, packing from the year down and
 * unpacking from the milliseconds up, so both directions must use the same radices.
 */
#include "engine/Tv6_System/DateTime.h"

int64_t PackDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                     int32_t millisecond) {
  if (year < 2000) return 0;
  // Counted in 64 bits so that dates after 2066 do not wrap.
  int64_t s = ((((static_cast<int64_t>(year) - 2000) * 12 + month - 1) * 31 + day - 1) * 24 + hour) * 60;
  s = (s + minute) * 60 + second;
  return s * 1000 + millisecond;
}

void UnpackDateTime(int64_t packed, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                    int32_t& minute, int32_t& second, int32_t& millisecond) {
  int64_t v = packed;
  millisecond = static_cast<int32_t>(v % 1000);
  v /= 1000;
  second = static_cast<int32_t>(v % 60);
  v /= 60;
  minute = static_cast<int32_t>(v % 60);
  v /= 60;
  hour = static_cast<int32_t>(v % 24);
  v /= 24;
  // With v at 31, day is 0 + 1, month 1 + 1 and year 2000; 372 is 12 * 31.
  day = static_cast<int32_t>(v % 31) + 1;
  month = static_cast<int32_t>(v / 31 % 12) + 1;
  year = static_cast<int32_t>(v / 372 + 2000);
}
