/*
 * Checks what carrying out a story event does to gold, items, units, relations, variables and
 * other events. Most tests go through Run, which wraps rows in a new event with one choice and
 * executes it without a scan. The expectations read both the changed state and the traces kept in
 * Game.State.Story, which describe what the last execution did. One test also scans for events,
 * because a row can force the event that the next scan returns.
 */
#include <gtest/gtest.h>

#include "campaign/StoryResults.h"
#include "campaign/StoryScan.h"
#include "tests/campaign/StoryTestSupport.h"

namespace {

struct StoryResultsTest : TStoryFixture, ::testing::Test {
  TStoryContext Story{Context, Services};
  // Armies whose counts were updated, in the order of the calls.
  std::vector<int32_t> Counted;

  StoryResultsTest() {
    MakeWorld(3, 2);
    Game.State.GameClock = At(1, 12);
    // This is set after Story was built from Context, so the tests that read Counted rely on Story
    // seeing the later change.
    Context.Services.Army_UpdateCounts = [this](int32_t a) { Counted.push_back(a); };
  }
  // Event with one choice holding the rows; carried out at once.
  int32_t Run(std::vector<TStoryResult> rows, uint8_t journal = 0) {
    // Every call adds a new event, so its fire count starts afresh, while the game state carries
    // over from one Run to the next.
    const int32_t e = AddEvent({Always()});
    AddChoice(e, 0, std::move(rows), journal);
    StoryEvent_Execute(Story, e, 0);
    return e;
  }
  TStoryState& Traces() { return Game.State.Story; }
};

// Taking 500 from 300 leaves 0, and the trace says -300, not -500. The 40 given to army 2 stays
// out of the trace, which follows army 0 alone.
TEST_F(StoryResultsTest, GoldNeverBelowZeroAndThePlayersChangeIsWhatHeLost) {
  Army(0).Gold = 300;
  Army(2).Gold = 10;
  Run({Row(rsGold, 0, 0, 0, 0, -500, 0), Row(rsGold, 0, 0, 0, 0, 40, 2)});
  EXPECT_EQ(Army(0).Gold, 0);
  EXPECT_EQ(Traces().EventGoldChange, -300);
  EXPECT_EQ(Army(2).Gold, 50);
  Run({Row(rsGold, 0, 0, 0, 0, 120, 0)});
  EXPECT_EQ(Army(0).Gold, 120);
  // The trace starts again with each execution; added up over both it would be -180.
  EXPECT_EQ(Traces().EventGoldChange, 120);
}

TEST_F(StoryResultsTest, ExecutionRecordsTheFiringAndCountsJournalEntries) {
  const int32_t e = AddEvent({Always()});
  AddChoice(e, 0);
  // Only this second choice carries a journal entry. Executing it raises the counter to 1, and
  // executing the first one later leaves it there.
  AddChoice(e, 0, {}, 1);
  Traces().ForcedEventFlag = true;
  // Moved away from the fixture's time, so the recorded firing time must come from the clock at
  // execution.
  Game.State.GameClock = At(3, 4);
  StoryEvent_Execute(Story, e, 1);
  EXPECT_EQ(EventState(e).FireCount, 1);
  EXPECT_EQ(EventState(e).LastChoice, 1);
  EXPECT_EQ(EventState(e).LastFired, At(3, 4));
  EXPECT_EQ(Traces().JournalNewEntries, 1);
  EXPECT_FALSE(Traces().ForcedEventFlag);
  StoryEvent_Execute(Story, e, 0);
  EXPECT_EQ(Traces().JournalNewEntries, 1);
}

// Four pieces are asked for. Two come from the inventory and one from slot index 6; the only match
// left is built in, so the trace reports 3 taken. The unrelated item 5 keeps its place.
TEST_F(StoryResultsTest, TakingItemsEmptiesTheInventoryFirstThenEquipmentFromTheLastUnit) {
  const int32_t item = AddItem(TItemType(40));
  const int32_t type = AddType();
  Enlist(0, type);
  TUnit& last = Enlist(0, type);
  last.Equipment[6] = item;
  last.DefaultEquipment[1] = item;
  last.Equipment[1] = item;
  GiveItems(0, {item, 5, item});
  Run({Row(rsItems, 0, 1, 4, 0, item, 0)});
  EXPECT_EQ(Inventory(0), std::vector<int32_t>{5});
  EXPECT_EQ(Unit(0, 2).Equipment[6], 0);
  EXPECT_EQ(Unit(0, 2).Equipment[1], item) << "a built-in item stays";
  EXPECT_EQ(Traces().EventItemChanges, (std::vector<TEventItemChange>{{item, 3, -1}}));
  EXPECT_EQ(Traces().MapResultList, (std::vector<TMapResult>{{2, 10, 0}}));
  // One update for the row, not one for each piece.
  EXPECT_EQ(Counted, std::vector<int32_t>{0});
}

// The weapon a rider carries for fighting on foot (slot 14) is never taken: the walk passes it and
// takes the piece from an earlier unit.
TEST_F(StoryResultsTest, TakingItemsLeavesTheSpareWeaponSlotAlone) {
  const int32_t item = AddItem(TItemType(40));
  const int32_t type = AddType();
  TUnit& first = Enlist(0, type);
  first.Equipment[6] = item;
  TUnit& last = Enlist(0, type);
  // Index 13 is slot 14 of the comment above, which counts from 1.
  last.Equipment[13] = item;
  last.DefaultEquipment[13] = item;
  // With an empty inventory the search has to go straight to the equipment.
  GiveItems(0, {});
  Run({Row(rsItems, 0, 1, 2, 0, item, 0)});
  EXPECT_EQ(Unit(0, 2).Equipment[13], item);
  EXPECT_EQ(Unit(0, 1).Equipment[6], 0);
  // Two pieces were asked for and one could be taken; the trace holds the real number.
  EXPECT_EQ(Traces().EventItemChanges, (std::vector<TEventItemChange>{{item, 1, -1}}));
}

// A count of 2 gives two pieces, while a count of 0 still gives one. Only what army 0 receives is
// traced, but the counts are updated for both armies, in row order.
TEST_F(StoryResultsTest, GivingItemsAppendsThemToTheInventory) {
  const int32_t item = AddItem(TItemType(40));
  GiveItems(1, {7});
  Run({Row(rsItems, 0, 0, 2, 0, item, 1), Row(rsItems, 0, 0, 0, 0, item, 0)});
  EXPECT_EQ(Inventory(1), (std::vector<int32_t>{7, item, item}));
  EXPECT_EQ(Inventory(0), std::vector<int32_t>{item});
  EXPECT_EQ(Traces().EventItemChanges, (std::vector<TEventItemChange>{{item, 1, +1}}));
  EXPECT_EQ(Counted, (std::vector<int32_t>{1, 0}));
}

// Eleven units and three new ones would make 14, and the army ends at 12, so two have to go. The
// marked strengths 5, 6 and 7 lie below all the others, which run from 101 to 111, so the two
// victims are known in advance.
TEST_F(StoryResultsTest, AddingEliteUnitsToAFullArmyDismissesTheWeakestCommonOnes) {
  const int32_t soldier = AddType();
  const int32_t elite = AddType(30, 9);
  for (int32_t p = 1; p <= 11; ++p) {
    TUnit& unit = Enlist(1, soldier);
    unit.HireClass = int16_t(p == 1 ? 3 : p % 3);
    unit.Strength = uint16_t(100 + p);
  }
  Unit(1, 7).Strength = 5;  // class 1
  Unit(1, 9).Strength = 6;  // class 0
  Unit(1, 4).Strength = 7;  // class 1
  Run({Row(rsUnits, 0, 0, 3, 3, elite, 1)});
  EXPECT_EQ(Army(1).UnitCount, 12);
  int32_t elites = 0;
  for (int32_t p = 1; p <= 12; ++p) {
    EXPECT_NE(Unit(1, p).Strength, 5);
    EXPECT_NE(Unit(1, p).Strength, 6);
    // Counted by type, because the places the new units take are not part of the promise.
    elites += Unit(1, p).TypeIndex == elite;
  }
  EXPECT_EQ(elites, 3);
  // The dismissed units stood at 7 and 9, so unit 4 keeps its number when the gap closes.
  EXPECT_EQ(Unit(1, 4).Strength, 7) << "the third weakest stays";
  EXPECT_EQ(Traces().MapResultList.back(), (TMapResult{2, 10, 1}));
}

// Code 252 reaches the units of class 1 and 2 here. Of their strengths 50, 40 and 60 the two
// lowest go; the units with 1 and 2 are weaker still, but they are class 0 and stay. The survivors
// close up in their old order.
TEST_F(StoryResultsTest, DismissingByClassCodeTakesTheWeakestOfThoseClasses) {
  const int32_t soldier = AddType();
  const int16_t classes[] = {0, 1, 2, 2, 0};
  const uint16_t strengths[] = {1, 50, 40, 60, 2};
  for (int32_t i = 0; i < 5; ++i) {
    TUnit& unit = Enlist(0, soldier);
    unit.HireClass = classes[i];
    unit.Strength = strengths[i];
  }
  Run({Row(rsUnits, 0, 1, 2, 0, 252, 0)});
  ASSERT_EQ(Army(0).UnitCount, 3);
  EXPECT_EQ(Unit(0, 1).Strength, 1);
  EXPECT_EQ(Unit(0, 2).Strength, 60);
  EXPECT_EQ(Unit(0, 3).Strength, 2);
  // Each dismissed unit is traced as an entry of its own, not merged into a single -2.
  EXPECT_EQ(Traces().EventUnitChanges, (std::vector<TEventUnitChange>{{soldier, -1}, {soldier, -1}}));
}

// Relations are clamped at both ends: 90 + 30 stops at 100 and -95 - 30 at -100. A change between
// factions also reaches the relations of their armies, except those held by an independent army,
// so army 2 keeps its 80 towards army 3. Army 3's view of army 2 does change, as army 3 is not
// independent.
TEST_F(StoryResultsTest, DiplomacyStaysWithinAHundredAndSkipsIndependentArmies) {
  Game.State.FactionRelationTable = {{0, 90}, {-95, 0}};
  Army(1).Faction = 0;
  Army(2).Faction = 0;
  Army(2).Independent = 1;
  Army(3).Faction = 1;
  Game.State.ArmyRelationTable[1][3].Value = 80;
  Game.State.ArmyRelationTable[2][3].Value = 80;
  Run({Row(rsDiplomacy, 0, 0, 0, 0, 0, 1, 30), Row(rsDiplomacy, 0, 0, 0, 1, 1, 0, 30),
       Row(rsDiplomacy, 3, 0, 0, 1, 3, 2, 7)});
  EXPECT_EQ(Game.State.FactionRelationTable[0][1], 100);
  EXPECT_EQ(Game.State.FactionRelationTable[1][0], -100);
  EXPECT_EQ(Game.State.ArmyRelationTable[1][3].Value, 100);
  EXPECT_EQ(Game.State.ArmyRelationTable[2][3].Value, 80);
  EXPECT_EQ(Game.State.ArmyRelationTable[3][2].Value, -37) << "faction 1 lowered by 30, then army 3 by 7";
}

// The operations add, subtract and set: 10 + 5 - 2 gives 13, and variable 2 becomes 42. For dated,
// 2 days and 3 hours are counted from the clock at day 1, hour 12, giving day 3, hour 15. For
// shifted, 1 day less 2 hours is counted from its own date, giving day 5, hour 22.
TEST_F(StoryResultsTest, VariablesEventTimesAndForcedEvents) {
  Game.Map.EventVariableValues[1] = 10;
  const int32_t dated = AddEvent({Row(rqDateTime, 2, 0, 0, 0, 0, 1, 0)});
  const int32_t shifted = AddEvent({Row(rqDateTime, 0, 0, 0, 0, 0, 1, 0)});
  const int32_t forced = AddEvent({Row(rqVariable, 0, 2, 0, 0, 0, 999)});
  EventState(dated).DateStart = 1000000000000;
  EventState(shifted).DateStart = At(5, 0);
  Run({Row(rsVariable, 0, 0, 0, 0, 1, 5), Row(rsVariable, 0, 1, 0, 0, 1, 2),
       Row(rsVariable, 0, 2, 0, 0, 2, 42), Row(rsEventTime, 0, 0, 3, 0, dated, 2),
       Row(rsEventTime, 0, 0, -2, 0, shifted, 1), Row(rsEvent, 0, 1, 0, 0, shifted),
       Row(rsEvent, 0, 0, 0, 0, forced)});
  EXPECT_EQ(Game.Map.EventVariableValues[1], 13);
  EXPECT_EQ(Game.Map.EventVariableValues[2], 42);
  EXPECT_EQ(EventState(dated).DateStart, At(3, 15));
  EXPECT_EQ(EventState(shifted).DateStart, At(5, 22));
  EXPECT_EQ(EventState(shifted).FireCount, 1);
  // The condition of the forced event does not hold, so only the flag can bring it up. Executing
  // an event clears that flag, which means Run must not wipe out the one its own row has just set.
  EXPECT_EQ(StoryEvent_ScanAll(Game.Campaign), forced);
  StoryEvent_Execute(Story, forced, 0);
  EXPECT_FALSE(Traces().ForcedEventFlag);
  // The clock stands exactly on the start date, so the bound is inclusive.
  Game.State.GameClock = At(3, 15);
  EXPECT_TRUE(Check(dated));
}

// The first seven rows each name something that does not exist and log one line each. The gold row
// after them still raises 10 to 15, so a bad row does not stop the rest. The last row has an
// unknown kind and adds no line.
TEST_F(StoryResultsTest, RowsNamingMissingItemsAreSkippedWithOneErrorLineEach) {
  Army(0).Gold = 10;
  Run({Row(rsGold, 0, 0, 0, 0, 5, 99), Row(rsVariable, 0, 2, 0, 0, 50, 1), Row(rsEvent, 0, 0, 0, 0, 70),
       Row(rsUnits, 0, 0, 0, 0, 1, -9), Row(rsItems, 0, 0, 0, 0, 9999, 0), Row(rsPoint, 0, 0, 0, 0, 3),
       Row(rsDiplomacy, 0, 0, 0, 0, 5, 5, 1), Row(rsGold, 0, 0, 0, 0, 5, 0), Row(99)});
  EXPECT_EQ(Army(0).Gold, 15);
  EXPECT_EQ(ErrorLines(), 7);
  EXPECT_FALSE(Traces().ForcedEventFlag);
  StoryEvent_Execute(Story, 1, 5);
  // The row above named event 70 and this call names 40, yet no new line appears, so a missing
  // event is reported once whatever its number.
  StoryEvent_Execute(Story, 40, 0);
  EXPECT_EQ(ErrorLines(), 8) << "a bad choice; the missing event was reported already";
}

}  // namespace
