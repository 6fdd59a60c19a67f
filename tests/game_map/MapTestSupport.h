#pragma once
// A map frame without a window: the small world of the saved-game tests bound as the map's game,
// a virtual screens' clock that the test moves, and the map's state reset around each test.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/Tv6_System/ErrorText.h"
#include "game/Map/MapCommands.h"
#include "game/Map/MapScene.h"
#include "game/Map/MapScreen.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/TimeSource.h"
#include "tests/game_saves/SaveWorld.h"

namespace game_map {

// The screens' clock of the tests, moved by hand.
inline uint32_t VirtualClock = 1000;

class MapWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    World = std::make_unique<game_saves::TSaveWorld>(
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    auto scenario = game_saves::MakeScenario(6, 3);
    World->WriteScenario(*scenario, "Map");
    World->StartNew("Map");
    VirtualClock = 1000;
    TimeSource = [](bool) { return VirtualClock; };
    Map_BindSession(World->Session.get());
    MapSuspended = false;
    Map_ResetState();
    MapLastClock = int32_t(VirtualClock);
  }
  void TearDown() override {
    Map_StopWorker();
    Map_BindSession(nullptr);
    MapCommandLinks = {};
    MapFrameLinks = {};
    MapScreenLinks = {};
    MapAmbientEmitters.clear();
    MapAmbience_Play = nullptr;
    MapCommand_Reset();
    World.reset();
  }
  // One frame of the given length on the virtual clock.
  void Frame(int32_t ms = 25) {
    VirtualClock += uint32_t(ms);
    Map_Frame();
  }
  TCampaignState& State() { return World->Session->State; }

  std::unique_ptr<game_saves::TSaveWorld> World;
};

}  // namespace game_map
