// The map's campaign step on the sample world's "Sample" scenario, its story events taken out:
// two game days through the map's frames give the game the headless driver plays with the same
// steps at the same screens' clock (the strategic plans read it).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "campaign/AIRandom.h"
#include "campaign/ArmyMovement.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Random.h"
#include "game/Front/PendingBattles.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/CoatsAchievements.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "tests/game_map/MapTestSupport.h"
#include "tests/sampleworld/SampleWorldTestSupport.h"

namespace game_map {
namespace {

void FixedRandomize() { RandomSeed = 20261214; }

struct TSampleGame {
  TGameData Data;
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  std::unique_ptr<TMapState> Map = std::make_unique<TMapState>();
  std::unique_ptr<TGameSession> Session;

  bool Start() {
    GameData_Init(Data, sampleworld::EnginePath(""));
    Language_Switch(Data, langEng);
    Load_Bonuses(*Rules, Data, false);
    Load_Spells(*Rules, Data, false);
    Load_Items(*Rules, Data, false);
    Load_Units(*Rules, Data, false, false);
    Load_Achievements(*Rules, Data);
    TScenarioReadContext read;
    read.Data = &Data;
    read.Rules = Rules.get();
    if (!Map_ReadScenario(*Map, sampleworld::EnginePath("Scenarios") + "\\Sample.Zvl", read)) return false;
    // Without its story events: the driver answers events, the map's event window is not here.
    Map->StoryEventCount = 0;
    Session = std::make_unique<TGameSession>(*Map, *Rules);
    Session->Context.HeroType = 1;
    Session->Strategic.Services.TimeSource = [] { return 1000u; };
    AI_SetRandomizeSource(&FixedRandomize);
    GameSession_StartNew(*Session, 5);
    AI_SetRandomizeSource(nullptr);
    return true;
  }
};

TEST(MapSample, TwoDaysThroughTheMapAreTheDriversGame) {
  TSampleGame map, driver;
  ASSERT_TRUE(map.Start()) << Engine_ErrorText();
  ASSERT_TRUE(driver.Start()) << Engine_ErrorText();
  TCampaignState& state = map.Session->State;
  ASSERT_EQ(SavedTables_Hash(map.Session->Campaign), SavedTables_Hash(driver.Session->Campaign));

  VirtualClock = 1000;
  TimeSource = [](bool) { return VirtualClock; };
  Map_BindSession(map.Session.get());
  MapSuspended = false;
  Map_ResetState();
  MapPauseMode = false;
  MapLastClock = int32_t(VirtualClock);
  ASSERT_FALSE(Army_HasPath(state, 0));  // the hero stands
  const int64_t end = state.GameClock + 2 * 1440LL * 10000;
  std::vector<std::pair<int64_t, uint32_t>> steps;  // the step and the screens' clock it ran at
  while (state.GameClock < end) {
    VirtualClock += 25;
    Map_Frame();
    ASSERT_TRUE(PendingBattleQueue.empty()) << "an army met the hero at " << state.GameClock;
    if (MapStep > 0) steps.emplace_back(MapStep, VirtualClock);
  }
  Map_BindSession(nullptr);
  for (const auto& [step, clock] : steps) {
    VirtualClock = clock;
    ASSERT_TRUE(CampaignDriver_Step(driver.Session->Driver, step));
  }
  TimeSource_Reset();
  EXPECT_EQ(state.GameClock, driver.Session->State.GameClock);
  EXPECT_EQ(SavedTables_Hash(map.Session->Campaign), SavedTables_Hash(driver.Session->Campaign));
}

}  // namespace
}  // namespace game_map
