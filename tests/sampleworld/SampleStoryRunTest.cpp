// The "Sample" scenario's story played by a script of hero actions: every event is brought about
// by moving, meeting, fighting, buying or waiting as a player would, then checked, answered and
// carried out without an error line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "campaign/CampaignClock.h"
#include "campaign/Experience.h"
#include "campaign/StoryConditions.h"
#include "campaign/StoryResults.h"
#include "campaign/StoryScan.h"
#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/CoatsAchievements.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "landscape/ScenarioReader.h"
#include "tests/campaign/HeadlessCampaign.h"
#include "tests/sampleworld/SampleWorldTestSupport.h"

namespace sampleworld {
namespace {

struct SampleStoryRun : ::testing::Test, THeadlessCampaign {
  TGameData Data;
  TStoryContext Story{Units, Strategic.Economy};
  std::vector<std::string> Achievements;

  void SetUp() override {
    Engine_ClearErrorText();
    GameData_Init(Data, EnginePath(""));
    Load_Bonuses(*Rules, Data, false);
    Load_Spells(*Rules, Data, false);
    Load_Items(*Rules, Data, false);
    Load_Units(*Rules, Data, false, false);
    Load_Achievements(*Rules, Data);
    // Headless: achievements are noted here, not sent to a store.
    Story.Services.Steam_SetAchievement = [this](std::string_view uid) {
      Achievements.emplace_back(uid);
      return true;
    };
    TScenarioReadContext read;
    read.Data = &Data;
    read.Rules = Rules.get();
    ASSERT_TRUE(Map_ReadScenario(*Map, EnginePath("Scenarios") + "\\Sample.Zvl", read)) << Engine_ErrorText();
    Context.HeroType = 1;
    // The story needs no battles: the computer armies plan with a forecast that every attack fails.
    Strategic.Services.Battle_Forecast = [](int32_t, int32_t, TForecastOutcome& forecast) {
      forecast.Side1Outcome = 1;
      return true;
    };
    StartCampaign();
    ASSERT_EQ(Engine_ErrorText(), "");
  }
  void TearDown() override { Engine_ClearErrorText(); }

  // Hero actions.
  void WaitUntil(int64_t day, int32_t hour) {
    const int64_t target = day * Clock_TicksPerDay + hour * Clock_TicksPerHour;
    while (State.GameClock < target) {
      int64_t step = std::min<int64_t>(Clock_MaxStepTicks, target - State.GameClock);
      GameClock_Advance(Campaign, step);
    }
  }
  void MoveHeroTo(int16_t x, int16_t z) {
    TGameArmy& hero = State.ArmyTable[0];
    hero.CellX = x, hero.CellY = z;
  }
  void EnterBuilding(int32_t b) {
    const TMapBuilding& building = Map->MapBuildings[size_t(b)];
    MoveHeroTo(int16_t(std::lrint(building.X)), int16_t(std::lrint(building.Z)));
    State.ArmyTable[0].Building = b;
    State.ArmyTable[0].EnteredBuilding = 1;
  }
  void LeaveBuilding() { State.ArmyTable[0].Building = 0; }
  void Meet(int32_t a) { State.ContactArmy = a; }
  void BeatInBattle(int32_t a) {
    State.ArmyTable[size_t(a)].Defeated = 1;
    State.ArmyTable[size_t(a)].Victor = 0;
    State.ContactArmy = 0;
  }
  void BuyItem(int32_t item) {
    auto& items = State.ArmyItemsTable[0];
    TGameArmy& hero = State.ArmyTable[0];
    if (items.size() <= size_t(hero.ItemCount) + 1) items.resize(size_t(hero.ItemCount) + 2, 0);
    items[size_t(++hero.ItemCount)] = item;
  }
  // Won battles' experience for the hero until he reaches the level.
  void GainLevel(int32_t level) {
    TUnit& hero = State.ArmyUnitsTable[0].Place(1);
    for (int32_t tries = 0; tries < 20 && hero.ExperienceLevel < level; ++tries) {
      hero.Experience = std::max(hero.Experience, Unit_LevelThreshold(hero, hero.ExperienceLevel + 1));
      std::vector<int32_t> removed;
      Unit_LevelUp(Units, 0, 1, -1, removed);
    }
  }
  void TakeBuilding(int32_t b) { Strategic.Economy.Building_ChangeOwner(0, b, 0); }
  // The day a date row of event e names, counted from the scenario's first day.
  int32_t DayOf(int32_t e) const { return FirstRequireValue(e, rqDateTime); }
  int32_t FirstRequireValue(int32_t e, uint8_t kind) const {
    for (const TStoryRequire& row : Map->StoryEventRows[size_t(e)].Requires)
      if (row.Kind == kind) return StoryRow_V8(row);
    return 0;
  }
  int32_t ItemOfFirstResult(int32_t e, int32_t c, uint8_t kind) const {
    for (const TStoryResult& row : Map->StoryEventRows[size_t(e)].Choices[size_t(c)].Results)
      if (row.Kind == kind) return StoryRow_V8(row);
    return 0;
  }
};

TEST_F(SampleStoryRun, EveryEventIsReachedByHeroActionsAndItsResultsApplyCleanly) {
  ASSERT_GE(Map->StoryEventCount, 16);
  const int32_t bandits = FirstRequireValue(3, rqArmyMet), undead = FirstRequireValue(16, rqArmyFate);
  const int32_t village = 3, castle = 2;
  struct TStep {
    std::function<void()> Act;
    int32_t Choice;  // -1: the event's own choice mode picks
    bool FollowUp = false;
  };
  // The order a player meets them; each script leaves the hero as the next one needs.
  const std::vector<std::pair<int32_t, TStep>> script = {
      {1, {[] {}, 0}},
      {2, {[&] { EnterBuilding(village); }, 0}},
      {12, {[&] { LeaveBuilding(); }, 0, true}},
      {7, {[] {}, 0}},
      {3, {[&] { Meet(bandits); }, 0}},
      {4, {[&] { BeatInBattle(bandits); }, 0}},
      {9, {[&] { GainLevel(StoryRow_V12(Map->StoryEventRows[9].Requires[0]) + 1); }, 0}},
      {10, {[] {}, 0}},
      {6, {[&] { BuyItem(ItemOfFirstResult(6, 0, rsItems)); }, 0}},
      {11, {[] {}, 0}},
      {15, {[&] { EnterBuilding(1); }, -1}},
      {5,
       {[&] {
          LeaveBuilding();
          TakeBuilding(castle);
        },
        0}},
      {8, {[&] { WaitUntil(DayOf(8) + 1, 22); }, 0}},
      {13,
       {[&] {
          const TMapPoint& ford = Map->MapPoints[size_t(Map->StoryEventRows[13].Requires[0].Values[1])];
          MoveHeroTo(int16_t(std::lrint(ford.X)), int16_t(std::lrint(ford.Z)));
        },
        0}},
      {14, {[&] { WaitUntil(DayOf(14), 19); }, -1}},
      {16, {[&] { BeatInBattle(undead); }, 0}},
  };
  for (const auto& [e, step] : script) {
    SCOPED_TRACE("event " + std::to_string(e));
    step.Act();
    // A follow-up is taken from the list its parent left, before the next scan.
    const int32_t taken = step.FollowUp ? 0 : StoryEvent_ScanAll(Campaign);
    const TStoryState& story = State.Story;
    if (step.FollowUp) {
      EXPECT_NE(std::find(story.PendingFollowUps.begin(), story.PendingFollowUps.end(), e),
                story.PendingFollowUps.end());
      EXPECT_TRUE(StoryEvent_Check(Campaign, e, true));
    } else if (Map->StoryEvents[size_t(e)].PlayerSelects) {
      // Offered in the building; the player opens it.
      EXPECT_NE(std::find(story.BuildingOfferedEvents.begin(), story.BuildingOfferedEvents.end(), e),
                story.BuildingOfferedEvents.end());
      StoryEvent_CollectNext(Campaign, e);
    } else {
      EXPECT_EQ(taken, e);
    }
    int32_t c = step.Choice;
    if (c < 0) {
      EXPECT_TRUE(story.EventVariantChosen);
      c = story.EventVariantIndex;
    }
    StoryEvent_Execute(Story, e, c);
    EXPECT_EQ(Engine_ErrorText(), "");
  }
  EXPECT_FALSE(Achievements.empty());  // the castle event names one
  for (int32_t e = 1; e <= 16; ++e) EXPECT_GE(State.StoryEventStates[size_t(e)].FireCount, 1) << e;
}

}  // namespace
}  // namespace sampleworld
