/*
 * Moves game time forward and runs the work that falls due on the way. GameClock_Advance adds the
 * step, refreshes the derived time fields, then compares the clock with HourlyMark and DailyMark,
 * which carry the schedule from one call to the next. The marks must therefore be set by
 * GameClock_SetMarks before the first advance. The hourly pass heals and trains units through
 * Armies_HourlyTick; the daily one works through hooks, and an empty hook is skipped. The
 * remaining functions turn clock values into hours, day parts and text.
 */
#include "campaign/CampaignClock.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "campaign/AIRandom.h"
#include "campaign/ArmyMovement.h"
#include "campaign/Campaign.h"
#include "engine/Tv6_System/TextConvert.h"

namespace {

// Round(ticks / 10000) with halves to even.
int64_t RoundMinutes(int64_t ticks) {
  // Under the default rounding mode 25000 ticks (2.5 minutes) give 2 and 35000 give 4.
  return static_cast<int64_t>(std::nearbyint(static_cast<long double>(ticks) / Clock_TicksPerMinute));
}

// A clock exactly on a full hour gets the following one: minute 60 gives 120.
int64_t NextFullHour(int64_t clock) { return ((RoundMinutes(clock) / 60) + 1) * 60 * Clock_TicksPerMinute; }

// The hour of the day 0..23; a time before the first midnight counts in the previous day.
int32_t HourOfDay(int64_t t) {
  int64_t hours = t / Clock_TicksPerHour;
  // Division truncates toward zero, so t = -1 gives hour 0 with a negative remainder; the step
  // down makes it -1, which ends as 23.
  if (t % Clock_TicksPerHour < 0) --hours;
  const int32_t hour = static_cast<int32_t>(hours % 24);
  return hour < 0 ? hour + 24 : hour;
}

int64_t SaturatedSum(int64_t a, int64_t b) {
  int64_t sum;
  // Only operands of the same sign can overflow, so the sign of b alone tells which limit was
  // passed.
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

}  // namespace

uint8_t DayPart_OfHour(int32_t hour) {
  hour = ((hour % 24) + 24) % 24;
  // Adding 18 moves 06:00 to zero: hour 6 gives 0, hour 5 gives 23 / 3 = 7.
  return static_cast<uint8_t>(((hour + 18) % 24) / 3);
}

int32_t GoldHistory_Index(int32_t hour) { return hour >= 9 ? hour - 9 : hour + 15; }

bool GameClock_InRange(int64_t clock) { return clock >= 0 && clock <= Clock_MaxTicks; }

void GameClock_SetMarks(TCampaignState& state) {
  // Shifting by 15 hours makes the day division turn at 09:00: minute 539 becomes 1439 and keeps
  // today's 540, minute 540 becomes 1440 and yields 1980, tomorrow's 09:00.
  const int64_t m = RoundMinutes(state.GameClock + Clock_TicksPerDay - Clock_DayTurnTicks);
  state.DailyMark = ((m / 1440) * 1440 + 540) * Clock_TicksPerMinute;
  state.HourlyMark = NextFullHour(state.GameClock);
}

bool GameClock_Advance(TCampaign& campaign, int64_t& step) {
  TCampaignState& state = campaign.State;
  if (step == 0) return false;
  // The replacement is written back through the reference, so CampaignDriver_Step moves the armies
  // by the same time as the clock. The first step has no predecessor and passes at any length.
  if (state.LastClockStep > 0 && step > Clock_MaxStepTicks) step = state.LastClockStep;
  state.GameClock = SaturatedSum(state.GameClock, step);
  state.LastClockStep = step;

  state.GameMinutes = static_cast<int32_t>(state.GameClock / Clock_TicksPerMinute);
  state.GameHour = static_cast<int32_t>((state.GameClock / Clock_TicksPerHour) % 24);
  state.DayPart = DayPart_OfHour(HourOfDay(state.GameClock));

  state.ContactArmy = 0;
  // The extra one covers the hero at index 0; garrisons, stored after ArmyCount, are not reset.
  const size_t armies = std::min(state.ArmyTable.size(), size_t(std::max(state.ArmyCount, 0)) + 1);
  for (size_t a = 0; a < armies; ++a) state.ArmyTable[a].EnteredBuilding = 0;

  const TCampaignHooks& hooks = campaign.Hooks;
  if (state.GameClock > state.HourlyMark) {
    // The new mark comes from the clock, not the old mark, so a step across several hours runs one
    // pass.
    state.HourlyMark = NextFullHour(state.GameClock);
    Armies_HourlyTick(campaign);
    if (hooks.Buildings_HourlyTick) hooks.Buildings_HourlyTick();
    const int32_t hour = HourOfDay(state.GameClock);
    // Recorded before the daily pass below, so the 09:00 entry does not yet include that day's
    // economy tick.
    state.GoldHistory[size_t(GoldHistory_Index(hour))] =
        state.ArmyTable.empty() ? 0 : state.ArmyTable[0].Gold;
    if (hooks.Army_RecalcLimits) hooks.Army_RecalcLimits(0, -1);
  }
  if (state.GameClock >= state.DailyMark) {
    GameClock_SetMarks(state);
    if (hooks.Buildings_DailyRestock) hooks.Buildings_DailyRestock(0);
    if (hooks.Economy_DailyTick) hooks.Economy_DailyTick(1);
    state.DailyBattleCount = 0;
    return true;
  }
  return false;
}

std::string GameClock_ToText(const TCampaignState& state, int32_t scenarioStartMinute, int64_t t) {
  const int64_t d =
      (int64_t(scenarioStartMinute) / 1440) * 1440 + (t != 0 ? t : state.GameClock) / Clock_TicksPerMinute;
  // 518400 minutes are 360 days and 43200 are 30. Start minute 1500 counts from 1440; with t =
  // 5400000 that gives 1980, shown as 02.01.1000 09:00.
  const int64_t year = d / 518400 + 1000;
  const int64_t month = (d % 518400) / 43200 + 1;
  const int64_t day = (d % 43200) / 1440 + 1;
  const int64_t hour = (d % 1440) / 60;
  const int64_t minute = d % 60;
  return Int64ToStrZero(2, day) + "." + Int64ToStrZero(2, month) + "." + Int64ToStrZero(4, year) + " " +
         Int64ToStrZero(2, hour) + ":" + Int64ToStrZero(2, minute);
}

uint8_t DayPart_Shift(uint8_t value, int64_t t) {
  const int32_t hour = HourOfDay(t);
  int32_t add = 7;
  if (hour >= 6 && hour <= 8) add = 10;
  if (hour >= 9 && hour <= 17) add = 1;
  if (hour >= 18 && hour <= 20) add = 4;
  return static_cast<uint8_t>(value + add);
}

void Armies_HourlyTick(TCampaign& campaign) {
  TCampaignState& state = campaign.State;
  const TMapStory& header = campaign.Map.ScenarioHeader;
  const int64_t h = RoundMinutes(state.GameClock) / 60;
  const size_t armies =
      std::min({state.ArmyTable.size(), state.ArmyUnitsTable.size(),
                size_t(std::max(state.ArmyCount, 0)) + size_t(std::max(state.BuildingCount, 0)) + 1});
  std::vector<int32_t> removed;
  for (size_t a = 0; a < armies; ++a) {
    const TGameArmy& army = state.ArmyTable[a];
    if (!army.Alive) continue;
    const int32_t armyIndex = static_cast<int32_t>(a);
    const bool garrison = armyIndex > state.ArmyCount;
    // The garrison of building b is stored at army index ArmyCount + b.
    const int32_t building = armyIndex - state.ArmyCount;
    const bool heroBuilding = garrison && size_t(building) < state.BuildingStateTable.size() &&
                              state.BuildingStateTable[size_t(building)].OwnerArmy == 0;
    const int32_t places = std::min<int32_t>(army.UnitCount, RosterPlaces);
    for (int32_t u = 1; u <= places; ++u) {
      TUnit& unit = state.ArmyUnitsTable[a].Place(u);
      AI_ReseedRandom(state, state.GameHour, armyIndex, u);

      // The wait is one day per remaining wound and restarts after each healing: three wounds take
      // over 3, then 2, then 1 days.
      if (unit.HeavyWounds > 0 && unit.Health > 1 &&
          state.GameClock - unit.LastWoundHealTime >
              int64_t(unit.HeavyWounds) * 1440 * Clock_TicksPerMinute) {
        unit.LastWoundHealTime = state.GameClock;
        --unit.HeavyWounds;
        if (campaign.Hooks.Unit_ApplyEffect) campaign.Hooks.Unit_ApplyEffect(unit, 21);
      }

      const int32_t maximum = unit.CurrentStats.Hits;
      if (unit.Health > 1 && unit.Health < maximum) {
        const int32_t d = maximum - unit.Health;
        // Under 30 missing points a unit regains 3 to 1 an hour (25 missing: 1); beyond that, one
        // point every k hours, so 95 missing heals when h divides by 3. Testing k == 0 first also
        // avoids a modulo by zero.
        const int32_t k = d / 30;
        int32_t health = unit.Health;
        if (k == 0)
          health += 3 - d / 10;
        else if (h % k == 0)
          health += 1;
        unit.Health = static_cast<int16_t>(std::min(health, maximum));
      }

      if (armyIndex == 0) continue;
      const int32_t level = heroBuilding ? 2 : campaign.Context.Campaign_Difficulty;
      // The hero's garrisons roll with difficulty 2 whatever the campaign's setting, and gain only
      // within six hours (3600000 ticks) of the hero's last move.
      if (AI_RandomInt(24) >= campaign.Rules.Difficulty(level).EnemyExperienceGrowth) continue;
      int32_t gain = 0;
      if (!garrison)
        gain = header.ArmyAutoExperience / 10;
      else if (!heroBuilding)
        gain = header.GarrisonAutoExperience / 10;
      else if (state.GameClock < campaign.Context.HeroLastMoveTime + 3600000)
        gain = header.GarrisonHeroAutoExperience / 10;
      unit.Experience += gain;
      if (campaign.Hooks.Unit_LevelUp) campaign.Hooks.Unit_LevelUp(armyIndex, u, -1, removed);
    }
    // Healed health and wounds change the army's wound share and strength.
    Army_UpdateCounts(state, armyIndex);
  }
}
