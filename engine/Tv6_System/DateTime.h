#pragma once
// Calendar date and time packed into one number: milliseconds since 2000-01-01 00:00:00.000 on a
// calendar of 31-day months and 372-day years. It orders correctly but is not a real duration.
// File times and saved-game times use it.
#include <cstdint>

// Months and days count from 1. Any year before 2000 gives 0.
int64_t PackDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                     int32_t millisecond);
void UnpackDateTime(int64_t packed, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                    int32_t& minute, int32_t& second, int32_t& millisecond);
