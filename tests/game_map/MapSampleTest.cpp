// The map's campaign step on the sample world's "Sample" scenario, its story events taken out:
// two game days through the map's frames give the game the headless driver plays with the same
// steps at the same screens' clock (the strategic plans read it).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "campaign/ArmyMovement.h"
#include "engine/Tv6_System/ErrorText.h"
#include "game/Front/PendingBattles.h"
#include "tests/game_map/MapSampleGame.h"
#include "tests/game_map/MapTestSupport.h"

namespace game_map {
namespace {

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
