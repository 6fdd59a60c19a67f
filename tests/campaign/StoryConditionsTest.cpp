/*
 * Checks when a story event may start, taking the kinds of condition rows in turn. A test adds an
 * event made of rows, sets the clock, armies or buildings those rows look at, and asks Check for
 * the verdict. Fire records a firing, which brings the repetition and once-a-day limits into play.
 * Rows that name something absent are skipped instead of failing the event. The world is shared by
 * the checks inside one test, so later ones see what earlier lines changed.
 */
#include <gtest/gtest.h>

#include "tests/campaign/StoryTestSupport.h"

namespace {

struct StoryConditionsTest : TStoryFixture, ::testing::Test {
  StoryConditionsTest() {
    MakeWorld(3, 2);
    Game.State.GameClock = At(1, 12);
  }
};

TEST_F(StoryConditionsTest, EventWithoutRowsNeverStarts) {
  // An empty list of conditions counts as not met, although no row fails.
  const int32_t e = AddEvent({});
  EXPECT_FALSE(Check(e));
  EXPECT_TRUE(Check(AddEvent({Always()})));
}

TEST_F(StoryConditionsTest, RepetitionLimitCountsRepeatsAfterTheFirstFiring) {
  // The second argument is the number of repeats after the first firing: 0 allows one firing, 1
  // allows two, and -1 sets no limit.
  const int32_t once = AddEvent({Always()}, 0);
  const int32_t twice = AddEvent({Always()}, 1);
  const int32_t endless = AddEvent({Always()}, -1);
  for (int32_t firing = 0; firing < 3; ++firing) {
    EXPECT_EQ(Check(once), firing < 1) << firing;
    EXPECT_EQ(Check(twice), firing < 2) << firing;
    EXPECT_TRUE(Check(endless)) << firing;
    Fire(once);
    Fire(twice);
    Fire(endless);
    EXPECT_FALSE(Check(endless)) << "never twice at one game time";
    // One minute passes, because an event that has just fired is refused at the same clock value
    // whatever its limit.
    Game.State.GameClock += 10000;
  }
}

TEST_F(StoryConditionsTest, DateAtTimeOfDayHoldsFiveMinutesOncePerDay) {
  const int32_t e = AddEvent({Row(rqDateTime, 1, 10, 0, 0, 2, 1)});
  // The start date is written by hand here; a scenario start would derive it from the row.
  EventState(e).DateStart = At(2, 10);
  struct {
    int64_t day, hour, minute;
    bool holds;
  } cases[] = {{1, 10, 0, false}, {2, 9, 59, false}, {2, 10, 0, true},  {2, 10, 5, true},
               {2, 10, 6, false}, {3, 10, 3, true},  {3, 11, 0, false}, {9, 10, 0, true}};
  for (const auto& c : cases) {
    Game.State.GameClock = At(c.day, c.hour, c.minute);
    EXPECT_EQ(Check(e), c.holds) << c.day << " " << c.hour << ":" << c.minute;
  }
  // The firing at 10:01 lies inside the five minutes, so at 10:03 only the firing can be what
  // blocks the event.
  Game.State.GameClock = At(4, 10, 1);
  Fire(e);
  Game.State.GameClock = At(4, 10, 3);
  EXPECT_FALSE(Check(e)) << "once a day even without the flag";
  Game.State.GameClock = At(5, 10, 3);
  EXPECT_TRUE(Check(e));
}

TEST_F(StoryConditionsTest, DateRepeatEveryThirdDayFromTheStartDay) {
  // With a repeat of 3 the days that hold are those a multiple of 3 after day 10. Days 8 and 9
  // come before the start and never hold.
  const int32_t e = AddEvent({Row(rqDateTime, 0, 0, 0, 0, 10, 3, 0)});
  EventState(e).DateStart = At(10, 0);
  std::vector<int64_t> days;
  for (int64_t day = 8; day <= 17; ++day) {
    Game.State.GameClock = At(day, 15);
    if (Check(e)) days.push_back(day);
  }
  EXPECT_EQ(days, (std::vector<int64_t>{10, 13, 16}));
}

TEST_F(StoryConditionsTest, DateRepeatZeroHoldsOnlyOnTheStartDayInsideItsWindow) {
  // Repeat 0 means the start day alone. Window 3 is open at 9:00 and 17:00 but closed at 8:00 and
  // 18:00.
  const int32_t e = AddEvent({Row(rqDateTime, 0, 0, 0, 0, 3, 0, 3)});
  EventState(e).DateStart = At(3, 0);
  struct {
    int64_t day, hour;
    bool holds;
  } cases[] = {{3, 8, false}, {3, 9, true}, {3, 17, true}, {3, 18, false}, {4, 12, false}};
  for (const auto& c : cases) {
    Game.State.GameClock = At(c.day, c.hour);
    EXPECT_EQ(Check(e), c.holds) << c.day << " " << c.hour;
  }
}

TEST_F(StoryConditionsTest, NightWindowOncePerDayCountsANightAsOneDay) {
  const int32_t e = AddEvent({Row(rqDateTime, 0, 0, 0, 0, 0, 1, 6)});
  Event(e).OncePerDay = 1;
  // 23:00 on day 2 and 2:00 on day 3 belong to one night. Comparing calendar days would let the
  // event fire twice in it.
  Game.State.GameClock = At(2, 23);
  EXPECT_TRUE(Check(e));
  Fire(e);
  Game.State.GameClock = At(3, 2);
  EXPECT_FALSE(Check(e)) << "the same night";
  Game.State.GameClock = At(3, 12);
  EXPECT_FALSE(Check(e)) << "daytime";
  Game.State.GameClock = At(3, 21, 30);
  EXPECT_TRUE(Check(e)) << "the next night";
}

TEST_F(StoryConditionsTest, EventDoneRowsByAnswer) {
  // A negative event number turns the condition round. Answers count from 1 and LastChoice from 0,
  // so answer 2 needs LastChoice 1, while answer 0 accepts any choice. For example, -five with
  // answer 2 holds after choice 0, because answer 2 was not the one given.
  const int32_t five = AddEvent({Always()});
  struct {
    int32_t event, answer;
    int32_t fired, lastChoice;
    bool holds;
  } cases[] = {
      {five, 2, 1, 1, true},   {five, 2, 1, 0, false},  {five, 0, 1, 0, true},
      {five, 2, 0, -1, false}, {-five, 0, 0, -1, true}, {-five, 0, 1, 1, false},
      {-five, 2, 1, 1, false}, {-five, 2, 1, 0, true},  {-five, 2, 0, -1, true},
  };
  for (const auto& c : cases) {
    const int32_t e = AddEvent({Row(rqEventDone, 0, int8_t(c.answer), 0, 0, c.event)});
    EventState(five).FireCount = c.fired;
    EventState(five).LastChoice = c.lastChoice;
    EXPECT_EQ(Check(e), c.holds) << c.event << " " << c.answer << " " << c.fired << " " << c.lastChoice;
  }
}

TEST_F(StoryConditionsTest, GroupOneLetsEventRowsAllFailButNotValueRows) {
  const int32_t done = AddEvent({Always()});
  const TStoryRow eventFails = Row(rqEventDone, 2, 0, 0, 0, done);  // done never fired
  const TStoryRow valueFails = Row(rqVariable, 2, 2, 0, 0, 1, 7);   // variable 1 is 0
  const TStoryRow valueHolds = Row(rqVariable, 2, 2, 0, 0, 1, 0);
  // With 2 as the second argument exactly one of two value rows must hold: none fails, one passes,
  // both fail. Event rows differ in that all of them may fail.
  EXPECT_TRUE(Check(AddEvent({eventFails, eventFails})));
  EXPECT_FALSE(Check(AddEvent({valueFails, valueFails})));
  EXPECT_TRUE(Check(AddEvent({valueFails, valueHolds})));
  EXPECT_FALSE(Check(AddEvent({valueHolds, valueHolds})));
  // With 1 a single row that holds is enough; with 0, on the next line, every row must hold.
  EXPECT_TRUE(Check(AddEvent({Row(rqVariable, 1, 2, 0, 0, 1, 7), Row(rqVariable, 1, 2, 0, 0, 1, 0)})));
  EXPECT_FALSE(Check(AddEvent({Row(rqVariable, 0, 2, 0, 0, 1, 7), Row(rqVariable, 0, 2, 0, 0, 1, 0)})));
}

TEST_F(StoryConditionsTest, HeroValues) {
  Army(0).Strength = 129;
  Army(0).Gold = 300;
  Army(1).Strength = 57;
  Army(Garrison(2)).Strength = 91;
  Game.State.DailyBattleCount = 4;
  Scenario(1).BuildingType = 1;
  Building(1).OwnerArmy = 0;
  struct {
    int32_t selector, argument;
    int64_t value;
  } cases[] = {{0, 0, 300}, {2, 0, 12}, {8, 0, 1}, {9, 0, 0}, {10, 1, 5}, {11, 2, 9}, {12, 0, 4}, {99, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(StoryEvent_HeroValue(Game.Campaign, c.selector, c.argument), c.value) << c.selector;
    EXPECT_TRUE(Check(AddEvent({Row(rqHeroValue, 0, 2, 0, 0, c.selector, int32_t(c.value), c.argument)})));
  }
}

TEST_F(StoryConditionsTest, ArmyMetNeedsTheNamedArmyBeingMet) {
  const int32_t e = AddEvent({Row(rqArmyMet, 0, 0, 0, 0, 2)});
  EXPECT_FALSE(Check(e));
  Game.State.ContactArmy = 1;
  EXPECT_FALSE(Check(e));
  Game.State.ContactArmy = 2;
  EXPECT_TRUE(Check(e));
  Event(e).PlayerSelects = 1;
  EXPECT_FALSE(Check(e)) << "the player did not pick the army";
  Game.Context.PlayerTargetArmy = 2;
  EXPECT_TRUE(Check(e));
  Game.Context.PlayerTargetArmy = 0;
  // The flag is read from army 2 towards the hero, and it can take the place of the player's own
  // pick.
  Game.State.ArmyRelationTable[2][0].Meeting = 1;
  EXPECT_TRUE(Check(e)) << "the army wants to talk";
}

TEST_F(StoryConditionsTest, ArmyFate) {
  Army(1).Defeated = 1;
  Army(1).Victor = 0;
  Army(2).Defeated = 1;
  Army(2).Victor = 3;
  Army(3).Faction = 2;
  // Codes 0 and 1 tell a defeat by the hero, Victor 0, from one by another army. Army 3 was not
  // defeated, so its Victor is not considered and code 0 fails.
  struct {
    int8_t sub;
    int32_t army;
    bool holds;
  } cases[] = {{4, 3, true}, {4, 1, false}, {0, 1, true},  {0, 2, false}, {1, 2, true},
               {2, 2, true}, {7, 2, true},  {6, 2, false}, {0, 3, false}};
  for (const auto& c : cases)
    EXPECT_EQ(Check(AddEvent({Row(rqArmyFate, c.sub, 0, 0, 0, c.army)})), c.holds)
        << int(c.sub) << " " << c.army;
}

TEST_F(StoryConditionsTest, ItemCountWithSelectorZeroCountsTheHerosInventoryAndEquipment) {
  const int32_t type = AddType();
  // One 77 is equipped and two are carried, so the hero has three. Army 1 carries three more,
  // which makes the six counted for the faction.
  Enlist(0, type).Equipment[6] = 77;
  GiveItems(0, {77, 5, 77});
  GiveItems(1, {77, 77, 77});
  EXPECT_TRUE(Check(AddEvent({Row(rqItemCount, 0, 3, 0, 0, 77, 0)})));
  EXPECT_FALSE(Check(AddEvent({Row(rqItemCount, 0, 4, 0, 0, 77, 0)})));
  EXPECT_TRUE(Check(AddEvent({Row(rqItemCount, 0, 4, 1, 0, 77, 0)})));
  // Faction 0: the hero and army 1.
  EXPECT_TRUE(Check(AddEvent({Row(rqItemCount, 0, 6, 0, 0, 77, 1)})));
}

TEST_F(StoryConditionsTest, UnitCountByStateAndClass) {
  const int32_t type = AddType();
  Enlist(1, type).HireClass = 2;
  Enlist(1, type).Health = 1;
  Army(1).Faction = 1;
  EXPECT_TRUE(Check(AddEvent({Row(rqUnitCount, 0, 2, 0, 1, type, 2)})));
  EXPECT_TRUE(Check(AddEvent({Row(rqUnitCount, 0, 1, 0, 2, type, 2)})));
  // The last argument is a hire class plus one, and 0 takes any class. So 3 asks for class 2,
  // which only one of the two units has.
  EXPECT_FALSE(Check(AddEvent({Row(rqUnitCount, 0, 2, 0, 1, type, 2, 3)})));
  EXPECT_TRUE(Check(AddEvent({Row(rqUnitCount, 0, 1, 0, 1, type, 2, 3)})));
}

TEST_F(StoryConditionsTest, BuildingOwnerAndDiplomacy) {
  Building(1).OwnerArmy = 0;
  Building(2).OwnerFaction = 3;
  // Both directions are added: -30 + 10 = -20. Comparison 0 accepts a value equal to the limit and
  // comparison 1 does not, so the two diplomacy checks on -20 differ.
  Game.State.FactionRelationTable = {{0, -30}, {10, 0}};
  Game.State.ArmyRelationTable[1][2].Value = 40;
  EXPECT_TRUE(Check(AddEvent({Row(rqBuildingOwner, 0, 0, 0, 0, 1)})));
  EXPECT_TRUE(Check(AddEvent({Row(rqBuildingOwner, 1, 0, 0, 0, 2)})));
  EXPECT_FALSE(Check(AddEvent({Row(rqBuildingOwner, 2, 0, 0, 0, 2)})));
  EXPECT_TRUE(Check(AddEvent({Row(rqBuildingOwner, 7, 0, 0, 0, 2)})));
  EXPECT_TRUE(Check(AddEvent({Row(rqDiplomacy, 0, 0, 0, 0, 0, 1, -20)})));
  EXPECT_FALSE(Check(AddEvent({Row(rqDiplomacy, 0, 0, 0, 1, 0, 1, -20)})));
  // Code 3 compares armies instead of factions: 40 one way and 0 back give 40, which is above 39.
  EXPECT_TRUE(Check(AddEvent({Row(rqDiplomacy, 3, 0, 0, 1, 1, 2, 39)})));
}

TEST_F(StoryConditionsTest, FollowUpRowsHoldOnlyInFollowUpMode) {
  const int32_t e = AddEvent({Row(rqFollowUp, 0, 0, 0, 0, 1)});
  EXPECT_FALSE(Check(e));
  EXPECT_TRUE(Check(e, true));
}

TEST_F(StoryConditionsTest, PresenceOfThePlayerInABuildingOffersTheEvent) {
  Army(0).Building = 2;
  const int32_t e = AddEvent({Row(rqCalculation, 0, 0, 0, 2, 0, 2, 0)});
  Event(e).PlayerSelects = 1;
  EXPECT_TRUE(Check(e));
  EXPECT_TRUE(Game.State.Story.EventOfferedFlag);
  Event(e).PlayerSelects = 0;
  EXPECT_FALSE(Check(e)) << "comparison 2 wants the army to have just entered";
  // The flag is set afresh by a check, so the offer made above does not survive one that fails.
  EXPECT_FALSE(Game.State.Story.EventOfferedFlag);
  Army(0).EnteredBuilding = 1;
  EXPECT_TRUE(Check(e));
}

TEST_F(StoryConditionsTest, CalculationDistancesSlotsAndRaces) {
  Army(1).CellX = 100;
  Army(1).CellY = 100;
  Army(2).CellX = 110;
  Army(2).CellY = 104;  // distance 12
  Scenario(1).CellX = 104;
  Scenario(1).CellZ = 100;  // 4 from army 1, 10 from army 2
  // Comparison 0 is strict: a distance of 12 is below 13 but not below 12.
  EXPECT_TRUE(Check(AddEvent({Row(rqCalculation, 2, 0, 0, 0, 1, 2, 13)})));
  EXPECT_FALSE(Check(AddEvent({Row(rqCalculation, 2, 0, 0, 0, 1, 2, 12)})));
  // Two rows of one subject share a slot: one met row per target table is enough.
  EXPECT_TRUE(
      Check(AddEvent({Row(rqCalculation, 0, 0, 0, 1, 1, 1, 9), Row(rqCalculation, 0, 0, 0, 0, 1, 1, 5)})));
  EXPECT_FALSE(
      Check(AddEvent({Row(rqCalculation, 0, 0, 0, 1, 1, 1, 9), Row(rqCalculation, 2, 0, 0, 1, 1, 2, 20)})));
  // Army 1 is nearer to the building.
  EXPECT_TRUE(Check(AddEvent({Row(rqCalculation, 0, 0, 0, 4, 1, 1, 2)})));
  EXPECT_FALSE(Check(AddEvent({Row(rqCalculation, 0, 0, 0, 5, 1, 1, 2)})));
  // A hidden army cannot be measured to, so the row that held at the top of the test now fails.
  Army(1).Hidden = 1;
  EXPECT_FALSE(Check(AddEvent({Row(rqCalculation, 2, 0, 0, 0, 1, 2, 13)})));
}

TEST_F(StoryConditionsTest, CalculationRowsBeyondFiveSlotsAreSkippedWithAnErrorLine) {
  // The world is built again with seven armies, so that six of them can be subjects and the
  // seventh the target.
  MakeWorld(7, 2);
  std::vector<TStoryRequire> rows;
  // Each row has another subject and so wants a slot of its own; the sixth finds none left.
  for (int32_t a = 1; a <= 6; ++a) rows.push_back(Row(rqCalculation, 2, 0, 0, 0, a, 7, 1000));
  rows.push_back(Row(rqCalculation, 2, 0, 0, 7, 1, 7, 0));  // a comparison without a slot counts nowhere
  Army(6).Hidden = 1;                                       // the sixth slot would fail
  EXPECT_TRUE(Check(AddEvent(rows)));
  EXPECT_EQ(ErrorLines(), 1);
}

TEST_F(StoryConditionsTest, OncePerDayBlocksEveryRowKindAfterAFiringToday) {
  const int32_t e = AddEvent({Always()});
  Event(e).OncePerDay = 1;
  Fire(e);
  Game.State.GameClock = At(1, 20);
  EXPECT_FALSE(Check(e));
  Game.State.GameClock = At(2, 1);
  EXPECT_TRUE(Check(e));
}

TEST_F(StoryConditionsTest, RowsNamingMissingItemsAreSkippedWithOneErrorLine) {
  // Six rows name something that does not exist, and Always() is the one real row left to hold.
  const int32_t e =
      AddEvent({Row(rqVariable, 0, 2, 0, 0, 999, 0), Row(rqVariable, 0, 2, 0, 0, -1, 0),
                Row(rqArmyFate, 4, 0, 0, 0, 77), Row(rqBuildingOwner, 0, 0, 0, 0, 9),
                Row(rqEventDone, 0, 0, 0, 0, 50), Row(rqCalculation, 0, 0, 0, 0, 1, 99, 3), Always()});
  EXPECT_TRUE(Check(e));
  EXPECT_TRUE(Check(e));
  // The second check adds no lines, so a faulty row is reported once and not on every check.
  EXPECT_EQ(ErrorLines(), 5);
  // An event number outside the table gives false.
  EXPECT_FALSE(Check(99));
}

}  // namespace
