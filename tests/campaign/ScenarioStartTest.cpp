/*
 * Starts a scenario in a small world of the hero and three armies and checks the clock, armies,
 * relations, event dates and work lists that result. SetUp fills the scenario records, and a test
 * may change them before it calls Start, which carries them into the game state. With the loaded
 * argument at 1, the armies already in the state are kept and saved event states are merged in by
 * identifier. Randomness comes from a fixed source, so two new games can be compared whole.
 */
#include <gtest/gtest.h>

#include "campaign/AIRandom.h"
#include "campaign/ScenarioStart.h"
#include "engine/Tv6_System/Random.h"
#include "tests/campaign/StrategicTestSupport.h"

namespace {

// Stands in for the real source of randomness and always sets the same state, so a game started
// with seed 0 can be repeated.
void FixedRandomize() { Random_State() = 4242; }

class ScenarioStartTest : public ::testing::Test, protected TStrategicFixture {
 protected:
  void SetUp() override {
    AI_SetRandomizeSource(&FixedRandomize);
    MakeWorld(3, 2);
    Leader = AddType();
    Soldier = AddType();
    TMapState& map = Game.Map;
    map.MapInitRecord.MapSide = 512;
    Game.State.Paths = TPathTables{};
    map.ScenarioHeader.GroupCount = 2;
    // Row and column 0 are unused here. Armies 1 and 2 are in group 1 and army 3 in group 2, so
    // army 1 gets 100 towards army 2 and -100 towards army 3.
    map.ScenarioTexts.GroupTable = {{0, 0, 0}, {0, 100, -100}, {0, -100, 100}};
    map.ScenarioHeader.StartDate = 2000;
    Game.Context.HeroType = 1;
    // Hero types count from 1 and this array from 0, so type 1 reads entry 0.
    THeroClassEntry& hero = map.ScenarioHeader.HeroClasses[0];
    hero.StartGold = 300;
    hero.Carried3[1] = 9;  // default coat
    hero.Units[0] = TUnitSlot{int16_t(Leader), 3, 2, -1, {}, {}};
    hero.Units[1] = TUnitSlot{int16_t(Soldier), 2, 0, -1, {}, {}};
    // A hero start point for another hero type first, then one for all.
    map.MapPointCount = 2;
    map.MapPoints[1] = TMapPoint{};
    map.MapPoints[1].Kind = 1;
    map.MapPoints[1].HeroClass = 3;
    map.MapPoints[1].X = 140.0f;
    map.MapPoints[2] = TMapPoint{};
    map.MapPoints[2].Kind = 1;
    map.MapPoints[2].X = 200.4f;
    map.MapPoints[2].Z = 210.6f;
    for (int32_t a = 1; a <= 3; ++a) {
      TMapArmy& record = ScenarioArmy(a);
      record = TMapArmy{};
      record.X = 250.0f + 10 * a;
      record.Z = 250.0f;
      record.Active = 1;
      record.Group = uint8_t(a == 3 ? 2 : 1);
      record.Speed = 80;
      record.Gold = int16_t(50 * a);
      record.Units[0] = TUnitSlot{int16_t(Soldier), 1, 2, -1, {}, {}};
      record.Units[1] = TUnitSlot{int16_t(Soldier), 2, 0, -1, {}, {}};
      record.Owner = -1;
      record.Facing = 1.5f;
    }
    ScenarioArmy(2).ArmyType = 13;  // ghosts
    ScenarioArmy(2).RespawnCount = 2;
    ScenarioArmy(3).Owner = 0;
    ScenarioArmy(3).Hierarchy = 3;
    ScenarioArmy(3).CoatByte = 4;
    map.StoryEventCount = 0;
    // Entry 0 is a placeholder, so events count from 1 and the first one added gets index 1.
    map.StoryEvents.assign(1, TStoryEventStart{});
    map.StoryEventRows.assign(1, TStoryEventRows{});
  }
  // The source is global and would otherwise stay in place for later tests.
  void TearDown() override { AI_SetRandomizeSource(nullptr); }
  void Start(uint8_t loaded = 0, int32_t seed = 5) { AI_StartScenario(AI, loaded, seed); }
  // Appends to the event table and the row table together, since both are read by the same index,
  // and raises the count, which leaves out entry 0.
  void AddEvent(int32_t uid, int32_t choices, std::vector<TStoryRequire> rows) {
    TMapState& map = Game.Map;
    TStoryEventStart event{};
    event.UID = uid;
    event.ChoiceCount = choices;
    map.StoryEvents.push_back(event);
    map.StoryEventRows.push_back(TStoryEventRows{rows, {}});
    ++map.StoryEventCount;
  }
  static TStoryRequire Row(uint8_t kind, uint8_t sub, uint8_t arg, int32_t value) {
    TStoryRequire row{};
    row.Kind = kind;
    row.Params[0] = sub;
    row.Params[1] = arg;
    row.Values[0] = value;
    return row;
  }
  int32_t Leader = 0;
  int32_t Soldier = 0;
};

TEST_F(ScenarioStartTest, SeedAndClockFollowTheScenario) {
  Start(0, 5);
  EXPECT_EQ(Game.State.GameSeed, 5);
  // Minute 2000 is day 1 at 9:20. The clock counts from the midnight before the start, so it
  // begins at 560 minutes of 10000 units.
  EXPECT_EQ(Game.State.GameClock, 5600000);
  EXPECT_EQ(Game.State.GameStartMinute, 2000);
  // At 9:20 the daily mark of 9:00 has passed, so the next one is 9:00 of the following day.
  EXPECT_EQ(Game.State.DailyMark, (1440 + 540) * 10000);
  CampaignState_ClearGame(Game.State);
  Start(0, 0);
  EXPECT_EQ(Game.State.GameSeed % 10000, 0);
  EXPECT_EQ(Game.Map.ScenarioHeader.PersonalizationMode, 1);
  EXPECT_EQ(Game.State.SiegeInfo.Attacker, SiegeInfo_NoAssault);
}

TEST_F(ScenarioStartTest, ANewGameIsTheSameEveryTime) {
  Start(0, 0);
  const TCampaignState first = Game.State;
  CampaignState_ClearGame(Game.State);
  Start(0, 0);
  EXPECT_TRUE(Game.State == first);
}

TEST_F(ScenarioStartTest, HeroAndComputerArmiesAreSetUp) {
  Game.Context.ChosenCoat = 0;
  Start();
  const TGameArmy& hero = Army(0);
  EXPECT_FLOAT_EQ(hero.Position[0], 200.4f);
  EXPECT_EQ(hero.CellX, 200);
  EXPECT_EQ(hero.CellY, 211);
  EXPECT_EQ(hero.Gold, 300);
  EXPECT_EQ(Game.State.GoldHistory[23], 300);
  EXPECT_EQ(hero.UnitCount, 3);
  EXPECT_EQ(Unit(0, 1).TypeIndex, Leader);
  EXPECT_EQ(Unit(0, 1).ExperienceLevel, 2);
  EXPECT_EQ(hero.Speed, 75000);
  EXPECT_FLOAT_EQ(hero.MapSpeed, 7.5f);
  EXPECT_EQ(hero.CoatOfArms, 9);
  EXPECT_EQ(hero.RandomWayPointMode, 4);
  EXPECT_EQ(hero.Victor, -1);

  const TGameArmy& one = Army(1);
  EXPECT_EQ(one.UnitCount, 3);
  // The record's speed of 80 is multiplied by 750. The hero's MapSpeed above is his Speed divided
  // by 10000.
  EXPECT_EQ(one.Speed, 60000);
  EXPECT_EQ(one.Gold, 50);
  // Headings are stored in ten-thousandths: a facing of 1.5 gives 15000.
  EXPECT_EQ(one.Heading, 15000);
  EXPECT_EQ(one.HeadingShown, 15000);
  EXPECT_EQ(one.Faction, 1);
  EXPECT_EQ(Army(3).CoatOfArms, 9);  // bound to the hero
  EXPECT_EQ(Army(2).Hidden, 1);      // ghosts by day
  EXPECT_EQ(Army(2).RespawnPending, 1);
  EXPECT_EQ(Army(1).Hidden, 0);
  EXPECT_EQ(Game.State.ArmyRelationTable[1][3].Value, -100);
  EXPECT_EQ(Game.State.ArmyRelationTable[1][2].Value, 100);
  EXPECT_EQ(Game.State.FactionRelationTable[2][1], -100);
  EXPECT_EQ(Game.State.ArmyRelationTable[1][2].Recompute, 1);
  EXPECT_EQ(Game.State.ContactArmy, 0);
}

TEST_F(ScenarioStartTest, GhostsShowWhenTheGameStartsAtNight) {
  Game.Map.ScenarioHeader.StartDate = 22 * 60;
  Start();
  EXPECT_EQ(Army(2).Hidden, 0);
}

TEST_F(ScenarioStartTest, EventStatesDatesAndFollowUps) {
  AddEvent(11, 2, {Row(2, 1, 14, 3)});
  AddEvent(12, 1, {Row(2, 0, 0, 2), Row(11, 0, 0, 1)});
  AddEvent(13, 1, {Row(2, 7, 0, 2)});
  Start();
  const auto& states = Game.State.StoryEventStates;
  ASSERT_EQ(states.size(), 4u);
  // Day 3 at 14:00 is 3 x 1440 + 840 = 5160 minutes, times 10000.
  EXPECT_EQ(states[1].DateStart, 51600000);
  EXPECT_EQ(states[2].DateStart, 2 * 1440 * 10000);
  EXPECT_EQ(states[3].DateStart, 1000000000000);
  EXPECT_EQ(states[1].LastChoice, -1);
  EXPECT_EQ(states[1].LastFired, -10000);
  EXPECT_EQ(states[2].Identifier, 12);
  // The second event has a row of kind 11 with value 1, which lists it as a follow-up of event 1.
  EXPECT_EQ(Game.State.StoryEventFollowUps[1], std::vector<int32_t>({2}));

  // A loaded game takes the saved states by identifier; a choice past the event's choices goes.
  TStoryEventState saved{};
  saved.Identifier = 11;
  saved.FireCount = 4;
  // The event has two choices, numbered 0 and 1, so a saved 2 is out of range and comes back as 0.
  saved.LastChoice = 2;
  TStoryEventState unknown{};
  unknown.Identifier = 99;
  Game.State.SavedEventStates = {saved, unknown};
  Start(1);
  EXPECT_EQ(Game.State.StoryEventStates[1].FireCount, 4);
  EXPECT_EQ(Game.State.StoryEventStates[1].LastChoice, 0);
  EXPECT_TRUE(Game.State.SavedEventStates.empty());
}

TEST_F(ScenarioStartTest, WorkListsAndBoundServices) {
  Scenario(1).BuildingType = 6;  // village
  Scenario(1).Services[2] = 1;
  Scenario(1).CellX = 300;
  Scenario(1).CellZ = 300;
  Scenario(2).BuildingType = 1;  // castle
  Scenario(2).Services[2] = 1;
  Scenario(2).ControlDistance = 20;
  Scenario(2).CellX = 310;
  Scenario(2).CellZ = 300;
  Start();
  // These lists begin with their length: {1, 2} is one building, number 2, and an empty list is
  // {0}.
  EXPECT_EQ(Game.State.BehaviourBuildings[1], std::vector<int32_t>({1, 2}));   // feudal: the castle
  EXPECT_EQ(Game.State.BehaviourBuildings[11], std::vector<int32_t>({1, 1}));  // peasant: the village
  EXPECT_EQ(Game.State.BehaviourBuildings[6], std::vector<int32_t>({0}));
  // LinkedBuildings has no leading length. The village is 10 cells from the castle, within its
  // control distance of 20.
  EXPECT_EQ(Game.State.LinkedBuildings[1], std::vector<int32_t>({2}));
  EXPECT_TRUE(Game.State.LinkedBuildings[2].empty());
  EXPECT_TRUE(Game.Hooks.Economy_DailyTick);
  EXPECT_TRUE(Game.Hooks.Unit_LevelUp);
  EXPECT_TRUE(AI.Economy.AI_Army_RollWaypoints);
  ASSERT_TRUE(Context.Services.Map_Distance);
  // The distance is the longer side plus half the shorter, rounded down: 5 + 1 = 6.
  EXPECT_EQ(Context.Services.Map_Distance(MapPoint_Pack(0, 0), MapPoint_Pack(3, 5)), 6);
  std::vector<int32_t> refreshed;
  // The callback is set after Start and is still reached, so the bound service looks it up when
  // called.
  AI.Services.MapScene_UpdateArmy = [&](int32_t a) { refreshed.push_back(a); };
  Context.Services.Army_UpdateOnMap(2);
  EXPECT_EQ(refreshed, std::vector<int32_t>({2}));
}

TEST_F(ScenarioStartTest, ALoadedGameKeepsItsArmiesAndTheHeroDestinationIsHisCell) {
  Start();
  Army(1).Gold = 777;
  Army(1).Position[0] = 333.0f;
  Game.Context.SaveVersion = 3;
  // Healing is changed after the first start, so the check below shows that a load takes it from
  // the scenario again, while the army values stay.
  Scenario(1).Healing = 1;
  Start(1);
  EXPECT_EQ(Army(1).Gold, 777);
  EXPECT_EQ(Army(1).Position[0], 333.0f);
  EXPECT_EQ(Building(1).HealingOffered, 1);
  EXPECT_EQ(Game.Context.PlayerDestination, Army_MapPoint(Army(0)));
}

TEST(BehaviourBuildingsTest, MasksByKind) {
  EXPECT_EQ(BehaviourBuildings_MaskOfKind(0), 0b1111);
  EXPECT_EQ(BehaviourBuildings_MaskOfKind(2), 0b1000001111);
  EXPECT_EQ(BehaviourBuildings_MaskOfKind(11), 0);
  EXPECT_EQ(BehaviourBuildings_MaskOfKind(16), 0);
  EXPECT_EQ(BehaviourBuildings_MaskOfKind(15), (1 << 10) | (1 << 12) | (1 << 13) | (1 << 14));
}

}  // namespace
