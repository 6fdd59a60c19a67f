#pragma once
// Game time and the calendar. GameClock counts ten-thousandths of a game minute; every full hour
// runs the hourly pass (healing, regeneration, experience of computer units, villages changing
// sides, the hero's gold history and limits) and 09:00, when the economic day turns, the daily
// pass (restock, income, upkeep). Years have 12 months of 30 days, counted from year 1000.
#include <cstdint>
#include <string>

struct TCampaign;
struct TCampaignState;

constexpr int64_t Clock_TicksPerMinute = 10000;
constexpr int64_t Clock_TicksPerHour = 600000;
constexpr int64_t Clock_TicksPerDay = 14400000;
constexpr int64_t Clock_DayTurnTicks = 5400000;  // 09:00
constexpr int64_t Clock_MaxStepTicks = 150000;   // a longer step repeats the previous one
// The latest clock a game may hold: its minutes fit a signed 32-bit count with room for the
// days and marks worked out from them (about two thousand years of game time).
constexpr int64_t Clock_MaxTicks = int64_t{INT32_MAX / 2} * Clock_TicksPerMinute;

// Whether a clock read from a file lies in 0..Clock_MaxTicks.
bool GameClock_InRange(int64_t clock);

// Part of the day 0..7 of an hour 0..23: 0 is 06:00-08:59, 1 09:00-11:59, ... 7 03:00-05:59.
uint8_t DayPart_OfHour(int32_t hour);
// GoldHistory index of an hour: 0 is 09:00, 23 is 08:00.
int32_t GoldHistory_Index(int32_t hour);

// Advances the clock by step ticks (a step above 150,000 after an earlier step is replaced by
// that one, the caller's variable too) and runs the hourly and daily passes that fall due; true
// when the economic day turned in this call. A step of 0 does nothing.
bool GameClock_Advance(TCampaign& campaign, int64_t& step);
// DailyMark = the next 09:00 strictly after the current minute; HourlyMark = the next full hour.
void GameClock_SetMarks(TCampaignState& state);
// "dd.mm.yyyy hh:mm" of game time t (0: now), days counted from the day of the scenario's start.
std::string GameClock_ToText(const TCampaignState& state, int32_t scenarioStartMinute, int64_t t);
// The arena scene's time-of-day variant: value + 7 (hours 0-5, 21-23), + 10 (6-8), + 1 (9-17),
// + 4 (18-20), as a byte.
uint8_t DayPart_Shift(uint8_t value, int64_t t);
// Every living army's units (garrisons included): wound healing, regeneration and, for computer
// armies, experience growth with its level-ups.
void Armies_HourlyTick(TCampaign& campaign);
