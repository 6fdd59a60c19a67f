/*
 * Tests the campaign clock: its calendar text, its step handling, and the hourly and daily passes
 * it sets off. GameClock_Advance takes a step by reference, may replace it, moves the clock and
 * then compares it with two marks that say when the next passes are due; GameClock_SetMarks must
 * have set these beforehand for the passes to run on time. The passes reach buildings, economy and
 * units through hooks, which the tests replace with recorders. Armies_HourlyTick is also called
 * alone to check healing and experience, and a final run over three days hashes the whole outcome.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/ArmyMovement.h"
#include "campaign/CampaignClock.h"
#include "campaign/UnitStrength.h"
#include "tests/campaign/CampaignTestSupport.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

// Clock ticks in one minute, so an hour is 600000 and a day 14400000.
constexpr int64_t Minute = 10000;

TEST(CampaignClockTest, CalendarText) {
  struct Case {
    int32_t startMinute;
    int64_t clock;
    int64_t t;
    const char* text;
  };
  // Months have 30 days and years 360: 518400 minutes are 360 days, and 43290 are 30 days and 90
  // minutes. A start of 2000 minutes is one day and 560 minutes, of which only the day is used.
  // The last row shows that a begun minute is cut off, not rounded up.
  const Case cases[] = {
      {0, 0, 0, "01.01.1000 00:00"},
      {0, 0, 518400 * Minute, "01.01.1001 00:00"},
      {0, 0, 43290 * Minute, "01.02.1000 01:30"},
      {0, 43290 * Minute, 0, "01.02.1000 01:30"},  // 0 reads the clock
      {2000, 0, 0, "02.01.1000 00:00"},            // only the start's day counts
      {0, 0, 359 * 1440 * Minute + 1439 * Minute + 9999, "30.12.1000 23:59"},
  };
  for (const Case& c : cases) {
    TCampaignState state;
    state.GameClock = c.clock;
    EXPECT_EQ(GameClock_ToText(state, c.startMinute, c.t), c.text) << c.t;
  }
}

TEST(CampaignClockTest, MarksAreTheNextFullHourAndTheNextNineOClock) {
  struct Case {
    int64_t clock, daily, hourly;
  };
  // Both marks lie strictly after the clock. At exactly 09:00 the daily mark is 5400000 + 14400000
  // = 19800000, a full day ahead.
  const Case cases[] = {
      {5390000, 5400000, 5400000},   // 08:59: today's 09:00
      {5400000, 19800000, 6000000},  // exactly 09:00: tomorrow's
      {5600000, 19800000, 6000000},  // 09:20
      {0, 5400000, 600000},
  };
  for (const Case& c : cases) {
    TCampaignState state;
    state.GameClock = c.clock;
    GameClock_SetMarks(state);
    EXPECT_EQ(state.DailyMark, c.daily) << c.clock;
    EXPECT_EQ(state.HourlyMark, c.hourly) << c.clock;
  }
}

// A clock from a file is taken only where its minutes and marks cannot overflow.
TEST(CampaignClockTest, OnlyClocksWhoseMarksFitAreInRange) {
  for (const int64_t clock : {int64_t{0}, int64_t{5400000}, Clock_MaxTicks}) {
    EXPECT_TRUE(GameClock_InRange(clock)) << clock;
    TCampaignState state;
    state.GameClock = clock;
    GameClock_SetMarks(state);
    EXPECT_GT(state.DailyMark, clock);
    EXPECT_GT(state.HourlyMark, clock);
    // The clock in minutes plus two days must still fit a 32-bit integer, which is what sets the
    // upper limit.
    EXPECT_GE(clock / Clock_TicksPerMinute + 2 * 1440, 0);
    EXPECT_LE(clock / Clock_TicksPerMinute + 2 * 1440, INT32_MAX);
  }
  for (const int64_t clock : {int64_t{-1}, Clock_MaxTicks + 1, INT64_MAX, INT64_MIN})
    EXPECT_FALSE(GameClock_InRange(clock)) << clock;
}

TEST(CampaignClockTest, LongStepsRepeatThePreviousStep) {
  TTestCampaign t;
  t.MakeArmies(0, 0);
  int64_t step = 0;
  EXPECT_FALSE(GameClock_Advance(t.Campaign, step));
  EXPECT_EQ(t.State.GameClock, 0);

  step = 200000;  // no earlier step: taken whole
  GameClock_Advance(t.Campaign, step);
  EXPECT_EQ(step, 200000);
  EXPECT_EQ(t.State.GameClock, 200000);

  // A short step now becomes the previous one. The request for 200000 that follows is over the cap
  // of 150000, so it is replaced by 1000 and the clock goes from 201000 to 202000. The caller's
  // variable is changed as well.
  step = 1000;
  GameClock_Advance(t.Campaign, step);
  step = 200000;
  GameClock_Advance(t.Campaign, step);
  EXPECT_EQ(step, 1000);
  EXPECT_EQ(t.State.GameClock, 202000);
  EXPECT_EQ(t.State.LastClockStep, 1000);

  // The cap itself is still allowed: 202000 + 150000 = 352000.
  step = 150000;  // at the cap: taken
  GameClock_Advance(t.Campaign, step);
  EXPECT_EQ(t.State.GameClock, 352000);
}

TEST(CampaignClockTest, StepUpdatesMinutesHourAndDayPartAndClearsThisStepsFlags) {
  TTestCampaign t;
  // Index 0 is the hero's army, 1 and 2 are the other armies, and the garrison follows at 3.
  t.MakeArmies(2, 1);
  t.State.ArmyTable[2].EnteredBuilding = 1;
  t.State.ArmyTable[3].EnteredBuilding = 1;  // a garrison: not cleared
  t.State.ContactArmy = 2;
  t.State.GameClock = 21 * 60 * Minute;
  GameClock_SetMarks(t.State);
  // These 300000 ticks exceed the cap but are taken whole, because no earlier step exists to
  // repeat.
  int64_t step = 30 * Minute;
  GameClock_Advance(t.Campaign, step);
  EXPECT_EQ(t.State.GameMinutes, 21 * 60 + 30);
  EXPECT_EQ(t.State.GameHour, 21);
  EXPECT_EQ(t.State.DayPart, 5);
  EXPECT_EQ(t.State.ContactArmy, 0);
  EXPECT_EQ(t.State.ArmyTable[2].EnteredBuilding, 0);
  EXPECT_EQ(t.State.ArmyTable[3].EnteredBuilding, 1);
}

// Records the passes in the order the clock calls them. The hooks keep this object's address, so
// the log has to stay alive and in place while the clock is advanced.
struct TPassLog {
  std::vector<std::string> calls;
  void Attach(TCampaignHooks& hooks) {
    hooks.Buildings_HourlyTick = [this] { calls.push_back("hourly buildings"); };
    hooks.Army_RecalcLimits = [this](int32_t a, int32_t b) {
      calls.push_back("limits " + std::to_string(a) + " " + std::to_string(b));
    };
    hooks.Buildings_DailyRestock = [this](uint8_t full) {
      calls.push_back("restock " + std::to_string(full));
    };
    hooks.Economy_DailyTick = [this](uint8_t daily) { calls.push_back("economy " + std::to_string(daily)); };
  }
};

TEST(CampaignClockTest, StepEndingAtNineRunsOnlyTheDailyPass) {
  TTestCampaign t;
  TPassLog log;
  log.Attach(t.Hooks);
  t.MakeArmies(0, 0);
  t.State.ArmyTable[0].Gold = 777;
  t.State.DailyBattleCount = 3;
  t.State.GameClock = 5390000;
  GameClock_SetMarks(t.State);
  // Lands exactly on 5400000, where both marks stand. The hourly pass needs the clock to be beyond
  // its mark, while the daily pass runs on reaching it and then sets both marks anew, so the
  // hourly pass for 09:00 is dropped.
  int64_t step = 10000;
  EXPECT_TRUE(GameClock_Advance(t.Campaign, step));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"restock 0", "economy 1"}));
  EXPECT_EQ(t.State.GoldHistory[0], 0);  // no hourly pass: no 09:00 entry
  EXPECT_EQ(t.State.HourlyMark, 6000000);
  EXPECT_EQ(t.State.DailyMark, 19800000);
  EXPECT_EQ(t.State.DailyBattleCount, 0);
}

TEST(CampaignClockTest, StepPastNineRunsTheHourlyPassFirst) {
  TTestCampaign t;
  TPassLog log;
  log.Attach(t.Hooks);
  t.MakeArmies(0, 0);
  t.State.ArmyTable[0].Gold = 777;
  t.State.GameClock = 5390000;
  GameClock_SetMarks(t.State);
  // Ends at 5410000, past both marks. The return value reports the daily pass only, which is why
  // the later step that runs just an hourly pass gives false.
  int64_t step = 20000;
  EXPECT_TRUE(GameClock_Advance(t.Campaign, step));
  EXPECT_EQ(log.calls,
            (std::vector<std::string>{"hourly buildings", "limits 0 -1", "restock 0", "economy 1"}));
  EXPECT_EQ(t.State.GoldHistory[0], 777);

  // Within the hour nothing more; the next hour records at its own index.
  log.calls.clear();
  step = 20000;
  EXPECT_FALSE(GameClock_Advance(t.Campaign, step));
  EXPECT_TRUE(log.calls.empty());
  t.State.ArmyTable[0].Gold = 5;
  // Adding 2 ticks gives 6000001, just beyond the mark at 10:00, whose gold entry has index 1.
  t.State.GameClock = 6000000 - 1;
  step = 2;
  EXPECT_FALSE(GameClock_Advance(t.Campaign, step));
  EXPECT_EQ(t.State.GoldHistory[1], 5);
}

TEST(CampaignClockTest, DayPartsShiftsAndGoldHistoryIndices) {
  // The shift at 07:00 is 10, and 250 + 10 = 260 wraps to 4 in a byte.
  EXPECT_EQ(DayPart_Shift(250, 7 * 60 * Minute), 4);  // byte wrap
  const struct {
    int32_t hour;
    uint8_t shift;
    uint8_t part;
  } hours[] = {{0, 7, 6},  {5, 7, 7},  {6, 10, 0}, {8, 10, 0}, {9, 1, 1},
               {17, 1, 3}, {18, 4, 4}, {20, 4, 4}, {21, 7, 5}, {23, 7, 5}};
  for (const auto& h : hours) {
    // Three whole days are added to show that only the hour within the day matters.
    EXPECT_EQ(DayPart_Shift(0, (3 * 24 + h.hour) * 60 * Minute), h.shift) << h.hour;
    EXPECT_EQ(DayPart_OfHour(h.hour), h.part) << h.hour;
  }
  // The history starts at 09:00, so the index is the hour less 9, wrapped round 24: 8 gives 23 and
  // 0 gives 15.
  EXPECT_EQ(GoldHistory_Index(9), 0);
  EXPECT_EQ(GoldHistory_Index(8), 23);
  EXPECT_EQ(GoldHistory_Index(0), 15);
}

TEST(CampaignClockTest, ClockBeforeTheFirstMidnightKeepsTheGoldHistoryInBounds) {
  TTestCampaign t;
  t.MakeArmies(0, 0);
  t.State.ArmyTable[0].Gold = 9;
  t.State.GameClock = 0;
  // Set three hours back so that the hourly pass is due even though the clock turns negative. The
  // clock ends at -900000, beyond this mark of -1800000, while the daily mark stays ahead.
  t.State.HourlyMark = -3 * 600000;
  t.State.DailyMark = 5400000;
  int64_t step = -90 * Minute;  // 22:30 of the day before
  GameClock_Advance(t.Campaign, step);
  EXPECT_EQ(t.State.DayPart, 5);
  // Plain division would make the hour negative here and the index with it. The hour must wrap to
  // 22, which is index 13.
  EXPECT_EQ(t.State.GoldHistory[size_t(GoldHistory_Index(22))], 9);
}

TEST(CampaignClockTest, HourlyTickRegeneratesByTheMissingHealth) {
  struct Case {
    int16_t health, maximum;
    int64_t hour;
    int16_t after;
  };
  // The gain depends on how much health is missing, and it is cut at the maximum: 99 + 3 gives
  // 100. The row with health 1 uses the even hour 10, when a badly hurt unit would otherwise gain
  // 1, so only the rule for health 1 explains that it stays.
  const Case cases[] = {
      {95, 100, 10, 98},                     // below 10 missing: +3
      {85, 100, 10, 87},                     // 10..19: +2
      {75, 100, 10, 76},                     // 20..29: +1
      {99, 100, 10, 100},                    // never above the maximum
      {40, 100, 10, 41},                     // 60 missing: +1 every 2nd hour
      {40, 100, 11, 40},   {1, 100, 10, 1},  // health 1 does not heal
      {100, 100, 10, 100},
  };
  for (const Case& c : cases) {
    TTestCampaign t;
    t.MakeArmies(0, 0);
    TUnit& unit = t.GiveUnit(0, c.health, c.maximum);
    t.State.GameClock = c.hour * 60 * Minute;
    Armies_HourlyTick(t.Campaign);
    EXPECT_EQ(unit.Health, c.after) << c.health << " at hour " << c.hour;
  }
}

TEST(CampaignClockTest, HourlyTickHealsOneHeavyWoundEveryWoundCountDays) {
  TTestCampaign t;
  t.MakeArmies(0, 0);
  std::vector<uint8_t> modes;
  t.Hooks.Unit_ApplyEffect = [&](TUnit&, uint8_t mode) { modes.push_back(mode); };
  // Full health keeps the regeneration out of this test.
  TUnit& unit = t.GiveUnit(0, 50, 50);
  unit.HeavyWounds = 2;
  unit.LastWoundHealTime = 0;
  // The wait is as many days as there are wounds, here two, and must be exceeded: the wound heals
  // one tick later. That moment is then stored, so the next wait counts from it.
  t.State.GameClock = 2 * 1440 * Minute;  // exactly 2 days: not yet
  Armies_HourlyTick(t.Campaign);
  EXPECT_EQ(unit.HeavyWounds, 2);
  t.State.GameClock += 1;
  Armies_HourlyTick(t.Campaign);
  EXPECT_EQ(unit.HeavyWounds, 1);
  EXPECT_EQ(unit.LastWoundHealTime, t.State.GameClock);
  EXPECT_EQ(modes, std::vector<uint8_t>{21});
}

struct HourlyHealingTest : TUnitCampaignFixture, testing::Test {};

// With the unit rules bound: a healed heavy wound rates the unit as strong as a recomputation of
// it does, and every army's counts follow its units' healing, the garrison's too.
TEST_F(HourlyHealingTest, AHealedWoundIsRatedAnewAndTheArmysCountsFollowTheHealing) {
  Game.MakeArmies(1, 1);
  UnitRules_BindHooks(Game.Hooks, Context);
  const int32_t soldier = AddType();
  std::vector<int32_t> removed;
  for (int32_t a : {1, 2}) {
    TUnit& hurt = Enlist(a, soldier);
    Enlist(a, soldier);
    hurt.HeavyWounds = 1;
    Unit_Recalc(CampaignRules(), hurt, RecalcRestored, -1, removed);
    // Set to 2 because a unit at health 1 does not regenerate. The counts are then refreshed, so
    // the wound share read below includes this damage.
    hurt.Health = 2;
    Army_UpdateCounts(Game.State, a);
  }
  // A reference into the table, so it shows the healed unit after the tick; the earlier values are
  // copied out to compare with.
  const TUnit& hurt = Game.State.ArmyUnitsTable[1].Place(1);
  const int32_t woundedRating = hurt.Strength;
  const int32_t woundShare = Game.State.ArmyTable[1].WoundPercent;
  ASSERT_GT(woundShare, 0);

  Game.State.GameClock = 1440 * Minute + 1;  // a day after the wound: it heals
  Armies_HourlyTick(Game.Campaign);
  ASSERT_EQ(hurt.HeavyWounds, 0);
  EXPECT_GT(+hurt.Strength, woundedRating);
  // Works on a copy, so the unit under test keeps the rating the tick gave it.
  TUnit recomputed = hurt;
  Unit_Recalc(CampaignRules(), recomputed, RecalcRestored, -1, removed);
  EXPECT_EQ(+hurt.Strength, +recomputed.Strength);
  EXPECT_EQ(+hurt.StrengthWithItems, +recomputed.StrengthWithItems);

  for (int32_t a : {1, 2}) {
    SCOPED_TRACE(a);
    const TGameArmy army = Game.State.ArmyTable[size_t(a)];
    const TUnit& first = Game.State.ArmyUnitsTable[size_t(a)].Place(1);
    const TUnit& second = Game.State.ArmyUnitsTable[size_t(a)].Place(2);
    EXPECT_LT(+army.WoundPercent, woundShare);
    // The division drops its fraction before the subtraction, so the wounded share rounds up: 10
    // health of 30 gives 100 - 33 = 67.
    EXPECT_EQ(+army.WoundPercent, 100 - (first.Health + second.Health) * 100 /
                                            (first.CurrentStats.Hits + second.CurrentStats.Hits));
    EXPECT_EQ(army.Strength, first.Strength + second.Strength);
  }
}

TEST(CampaignClockTest, HourlyTickGrowsComputerUnitsExperience) {
  TTestCampaign t;
  // Army 1 is a computer army; armies 2 and 3 are the garrisons of buildings 1 and 2.
  t.MakeArmies(1, 2);
  // The three rates differ so that each gain shows which was used. A gain is a tenth of its rate:
  // 5, 3 and 7.
  t.Map.ScenarioHeader.ArmyAutoExperience = 50;
  t.Map.ScenarioHeader.GarrisonAutoExperience = 30;
  t.Map.ScenarioHeader.GarrisonHeroAutoExperience = 70;
  t.Rules.DifficultyRules[2].EnemyExperienceGrowth = 24;  // always
  t.Rules.DifficultyRules[4].EnemyExperienceGrowth = 0;   // never
  // The campaign runs at a difficulty that never draws a gain, while the garrison in the hero's
  // building goes by difficulty 2 regardless.
  t.Context.Campaign_Difficulty = 4;
  t.State.BuildingStateTable[2].OwnerArmy = 0;  // the hero owns building 2
  t.State.BuildingStateTable[1].OwnerArmy = -1;
  std::vector<int32_t> levelled;
  t.Hooks.Unit_LevelUp = [&](int32_t army, int32_t place, int32_t choice, std::vector<int32_t>&) {
    EXPECT_EQ(place, 1);
    EXPECT_EQ(choice, -1);
    levelled.push_back(army);
  };
  for (int32_t a = 0; a <= 3; ++a) t.GiveUnit(a, 10, 10);
  t.State.GameClock = 100 * 60 * Minute;
  t.Context.HeroLastMoveTime = t.State.GameClock - 3600000 + 1;  // within 6 hours
  Armies_HourlyTick(t.Campaign);
  auto experience = [&](int32_t a) { return t.State.ArmyUnitsTable[size_t(a)].Place(1).Experience; };
  EXPECT_EQ(experience(0), 0);  // the hero's own units never
  EXPECT_EQ(experience(1), 0);  // difficulty 4 draws never
  EXPECT_EQ(experience(2), 0);  // garrison of a foreign building: difficulty 4 too
  EXPECT_EQ(experience(3), 7);  // the hero's building: difficulty 2, hero's rate
  EXPECT_EQ(levelled, std::vector<int32_t>{3});

  // 3600000 ticks are 360 minutes. The hero must have moved less than that long ago, so the exact
  // limit already stops the gain.
  t.Context.HeroLastMoveTime = t.State.GameClock - 3600000;  // 6 hours ago: no gain, level-up still runs
  Armies_HourlyTick(t.Campaign);
  EXPECT_EQ(experience(3), 7);
  EXPECT_EQ(levelled, (std::vector<int32_t>{3, 3}));

  // The hero's last move is still six hours back, yet armies 1 and 2 gain now, so that limit holds
  // only for the garrison in the hero's building.
  t.Context.Campaign_Difficulty = 2;
  Armies_HourlyTick(t.Campaign);
  EXPECT_EQ(experience(1), 5);
  EXPECT_EQ(experience(2), 3);
}

TEST(CampaignClockTest, HourlyTickSkipsDeadArmies) {
  TTestCampaign t;
  t.MakeArmies(1, 0);
  // With 10 health missing, a living unit would gain 2 in this pass.
  TUnit& unit = t.GiveUnit(1, 50, 60);
  t.State.ArmyTable[1].Alive = 0;
  t.State.GameClock = 600000;
  Armies_HourlyTick(t.Campaign);
  EXPECT_EQ(unit.Health, 50);
}

}  // namespace

namespace {

// Takes the hash so far as its last argument, so several memory blocks can be chained into one
// number; their order matters, and an empty block leaves the hash unchanged.
uint64_t Fnv1a(const void* data, size_t size, uint64_t hash = 1469598103934665603ull) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

// Three days of five-minute steps over armies and garrisons with wounded units: the clock, the
// gold history and every unit byte end the same in every build.
TEST(CampaignClockTest, ThreeDaysOfStepsGiveTheSameState) {
  TTestCampaign t;
  t.MakeArmies(3, 2);
  t.State.GameSeed = 370000;
  t.State.BuildingStateTable[1].OwnerArmy = 0;
  t.Rules.DifficultyRules[2].EnemyExperienceGrowth = 9;
  t.Map.ScenarioHeader.ArmyAutoExperience = 40;
  t.Map.ScenarioHeader.GarrisonAutoExperience = 20;
  t.Map.ScenarioHeader.GarrisonHeroAutoExperience = 60;
  // Gold, health and wounds vary with army and place, so that a mix-up between units or armies
  // would change the hash. The wounds come out as 1, 2, 0 and 1 for the four places.
  for (size_t a = 0; a < t.State.ArmyTable.size(); ++a) {
    t.State.ArmyTable[a].UnitCount = 4;
    t.State.ArmyTable[a].Gold = int32_t(100 * a);
    for (int32_t u = 1; u <= 4; ++u) {
      TUnit& unit = t.State.ArmyUnitsTable[a].Place(u);
      unit.TypeIndex = 1;  // a place without a type is empty: the hourly recount would drop it
      unit.CurrentStats.Hits = int16_t(60 + 10 * u);
      unit.Health = int16_t(2 + 13 * u + 3 * int32_t(a));
      unit.HeavyWounds = u % 3;
    }
  }
  // From 07:00 the 24th step lands exactly on 09:00, so each day's daily pass runs alone there.
  // The run ends at 07:00 three days later, after exactly three such passes.
  t.State.GameClock = 7 * 60 * 10000;
  GameClock_SetMarks(t.State);
  int days = 0;
  for (int32_t i = 0; i < 3 * 24 * 12; ++i) {
    // Set afresh each round, since the call may write to it. Its 50000 ticks stay under the cap.
    int64_t step = 5 * 10000;
    if (GameClock_Advance(t.Campaign, step)) ++days;
  }
  EXPECT_EQ(days, 3);
  uint64_t hash = Fnv1a(&t.State.GameClock, sizeof t.State.GameClock);
  hash = Fnv1a(t.State.GoldHistory.data(), sizeof t.State.GoldHistory, hash);
  // Hashes the raw bytes of the unit table, so the expected number depends on the size and order
  // of the fields as well as on their values. A wanted change to the layout or to a healing or
  // experience rule needs a new number below.
  hash = Fnv1a(t.State.ArmyUnitsTable.data(), t.State.ArmyUnitsTable.size() * sizeof(TArmyUnits), hash);
  EXPECT_EQ(hash, 10787563428344714618u);
  // The direct checks help to tell what broke when the hash differs: the hero's units gain
  // nothing, computer units do.
  EXPECT_EQ(t.State.ArmyUnitsTable[0].Place(1).Experience, 0);
  EXPECT_GT(t.State.ArmyUnitsTable[1].Place(1).Experience, 0);
  // This unit began at 2 + 13 + 6 = 21 of 70 health.
  EXPECT_EQ(t.State.ArmyUnitsTable[2].Place(1).Health, 60 + 10);  // healed to the maximum
  EXPECT_EQ(t.State.ArmyUnitsTable[2].Place(1).HeavyWounds, 0);   // one wound heals within a day
}

}  // namespace
