/*
 * Checks how the next story event is found: which one starts, which variant it takes, which
 * follow-ups wait behind it, and which armies in a building have something to tell. A scan returns
 * an event number, or 0 for none, and leaves its other findings in the story state, where the
 * tests read them. Tests that scan repeatedly mark events as fired in between, since that is what
 * lets the scan move on.
 */
#include <gtest/gtest.h>

#include "campaign/AIRandom.h"
#include "campaign/StoryScan.h"
#include "tests/campaign/StoryTestSupport.h"

namespace {

struct StoryScanTest : TStoryFixture, ::testing::Test {
  StoryScanTest() {
    MakeWorld(3, 2);
    Game.State.GameClock = At(1, 12);
  }
  TStoryState& Story() { return Game.State.Story; }
  // Holds only when variable 0 is 12345, and none of these tests writes that variable.
  static TStoryRow Never() { return Row(rqVariable, 0, 2, 0, 0, 0, 12345); }
};

// The draw is compared inclusively: with two halves, 0 to 50 picks the first and 51 to 99 the
// second. Weights need not reach 100; 20 and 20 add up to 40, so a draw of 90 picks nothing and
// gives -1.
TEST_F(StoryScanTest, WeightedChoiceFollowsTheDraw) {
  const std::vector<int32_t> halves = {50, 50};
  for (int32_t r = 0; r < 100; ++r) EXPECT_EQ(StoryEvent_ChooseByWeight(halves, r), r <= 50 ? 0 : 1) << r;
  EXPECT_EQ(StoryEvent_ChooseByWeight({30, 70}, 30), 0);
  EXPECT_EQ(StoryEvent_ChooseByWeight({30, 70}, 31), 1);
  EXPECT_EQ(StoryEvent_ChooseByWeight({20, 20}, 90), -1);
}

TEST_F(StoryScanTest, VariantByRandomWeightRepeatsWithinOneTimeBlock) {
  const int32_t e = AddEvent({Always()});
  Event(e).ChoiceMode = 3;
  AddChoice(e, 50);
  AddChoice(e, 50);
  AI_ReseedRandom(Game.State, e, 0, 0);
  // This uses up the draw, so PickVariant can agree only by seeding the generator itself in the
  // same way. The comparison with 50 is inclusive, as in the weighted choice.
  const int32_t expected = AI_RandomInt(100) <= 50 ? 0 : 1;
  EXPECT_TRUE(StoryEvent_PickVariant(Game.Campaign, e));
  EXPECT_EQ(Story().EventVariantIndex, expected);
  // The step is small enough to stay in the same time block, so the variant must not change.
  Game.State.GameClock += 10000;
  StoryEvent_PickVariant(Game.Campaign, e);
  EXPECT_EQ(Story().EventVariantIndex, expected);
}

TEST_F(StoryScanTest, VariantByVariableArmySizeAndGold) {
  const int32_t e = AddEvent({Always()});
  // The values are out of order on purpose. With 300 gold variant 1, worth 100, is taken although
  // the last one matches exactly, so the order of the choices counts.
  for (int32_t value : {0, 100, 500, 300}) AddChoice(e, value);
  Army(0).Gold = 300;
  Event(e).ChoiceMode = 6;
  EXPECT_TRUE(StoryEvent_PickVariant(Game.Campaign, e));
  EXPECT_EQ(Story().EventVariantIndex, 1);

  Event(e).ChoiceMode = 5;
  Army(0).UnitCount = 3;
  EXPECT_FALSE(StoryEvent_PickVariant(Game.Campaign, e));
  // The index goes back to 0 instead of keeping the 1 from the call before.
  EXPECT_EQ(Story().EventVariantIndex, 0);
  Army(0).UnitCount = 100;
  EXPECT_TRUE(StoryEvent_PickVariant(Game.Campaign, e));
  EXPECT_EQ(Story().EventVariantIndex, 1);

  Event(e).ChoiceMode = 4;
  const int32_t variable = 2;
  // The variable's number is kept as raw bytes in the event, so it is copied in and not assigned.
  std::memcpy(Event(e).Carried40, &variable, sizeof variable);
  Game.Map.EventVariableValues[2] = 500;
  EXPECT_TRUE(StoryEvent_PickVariant(Game.Campaign, e));
  EXPECT_EQ(Story().EventVariantIndex, 2);

  Event(e).ChoiceMode = 2;
  EXPECT_FALSE(StoryEvent_PickVariant(Game.Campaign, e));
}

// An event the player selects is listed and never started, even though it has the lowest number.
// The one that cannot hold is passed over, and a fired one is not started again.
TEST_F(StoryScanTest, ScanStartsTheLowestHoldingEventAndListsOfferedOnes) {
  EXPECT_EQ(StoryEvent_ScanAll(Game.Campaign), 0);
  Army(0).Building = 1;
  const int32_t offered = AddEvent({Row(rqCalculation, 0, 0, 0, 6, 0, 1, 0)});
  Event(offered).PlayerSelects = 1;
  AddEvent({Never()});
  const int32_t first = AddEvent({Always()});
  const int32_t second = AddEvent({Always()});
  EXPECT_EQ(StoryEvent_ScanAll(Game.Campaign), first);
  EXPECT_EQ(Story().BuildingOfferedEvents, std::vector<int32_t>{offered});
  Fire(first);
  EXPECT_EQ(StoryEvent_ScanAll(Game.Campaign), second);
  Fire(second);
  EXPECT_EQ(StoryEvent_ScanAll(Game.Campaign), 0);
  // Three scans have listed the event by now, and it still appears once: the list is rebuilt, not
  // extended.
  EXPECT_EQ(Story().BuildingOfferedEvents, std::vector<int32_t>{offered});
}

// A raised flag replaces the ordinary search altogether. With number 0 or the unknown 40 the scan
// gives 0, although the first event would hold, and only 40 logs an error.
TEST_F(StoryScanTest, ForcedEventStartsWithoutItsConditions) {
  AddEvent({Always()});
  const int32_t forced = AddEvent({Never()});
  Story().ForcedEventFlag = true;
  Story().ForcedEventNumber = forced;
  EXPECT_EQ(StoryEvent_ScanAll(Game.Campaign), forced);
  EXPECT_EQ(StoryEvent_ScanAll(Game.Campaign), forced) << "until it is carried out";
  Story().ForcedEventNumber = 0;
  EXPECT_EQ(StoryEvent_ScanAll(Game.Campaign), 0);
  Story().ForcedEventNumber = 40;
  EXPECT_EQ(StoryEvent_ScanAll(Game.Campaign), 0);
  EXPECT_EQ(ErrorLines(), 1);
}

TEST_F(StoryScanTest, FollowUpsThatHoldAreCollectedInListOrder) {
  const int32_t parent = AddEvent({Always()});
  const int32_t twice = AddEvent({Row(rqFollowUp, 0, 0, 0, 0, parent), Row(rqFollowUp, 0, 0, 0, 0, parent)});
  const int32_t failing = AddEvent({Row(rqFollowUp, 0, 0, 0, 0, parent), Never()});
  const int32_t other = AddEvent({Row(rqFollowUp, 0, 0, 0, 0, 0)});
  // The index has to be built before the scan, which takes the parent's follow-ups from it.
  StoryEvent_BuildFollowUps(Game.Campaign);
  // An event with two matching rows is listed twice. The index ignores whether the other
  // conditions hold; the scan applies them, which drops the failing one from the pending list.
  EXPECT_EQ(Game.State.StoryEventFollowUps[size_t(parent)], (std::vector<int32_t>{twice, twice, failing}));
  EXPECT_TRUE(Game.State.StoryEventFollowUps[size_t(other)].empty());
  EXPECT_EQ(StoryEvent_ScanAll(Game.Campaign), parent);
  EXPECT_EQ(Story().PendingFollowUps, (std::vector<int32_t>{twice, twice}));
  EXPECT_FALSE(StoryEvent_CollectNext(Game.Campaign, other));
}

// Only army 1 qualifies: army 2 is hidden, the event of army 3 has a condition that fails, and
// army 0 is left out as well.
TEST_F(StoryScanTest, ArmiesInsideABuildingWithSomethingToTell) {
  for (int32_t a : {0, 1, 2, 3}) Army(a).Building = 2;
  Army(2).Hidden = 1;
  AddEvent({Row(rqArmyMet, 0, 0, 0, 0, 3), Never()});
  const int32_t talk1 = AddEvent({Row(rqArmyMet, 0, 0, 0, 0, 1)});
  AddEvent({Row(rqArmyMet, 0, 0, 0, 0, 2)});
  AddEvent({Row(rqArmyMet, 0, 0, 0, 0, 0)});
  // Marker values that must read the same after the call, whatever it does with them while testing
  // each army.
  Game.State.ContactArmy = 7;
  Game.Context.PlayerTargetArmy = 8;
  // Starts with a stale entry to show that the call replaces the list.
  TArmyInBuildingArr list = {{9, 9}};
  Building_ArmiesInside(Game.Campaign, 2, list);
  EXPECT_EQ(list, (TArmyInBuildingArr{{1, int16_t(talk1)}}));
  EXPECT_EQ(Game.State.ContactArmy, 7);
  EXPECT_EQ(Game.Context.PlayerTargetArmy, 8);
}

}  // namespace
