// The assault prompt end to end over the map of a test scenario made in code from "Sample": its
// castle, whose archers shoot first, has lost its lord (nobody's, so hostile to everyone); the hero
// arrives at its gate, the contact's pending battle is served by the map's frame, which opens the
// prompt with the real opening volley in the rosters shown, and the prompt is closed by its keys,
// once each way.
// Both rosters are byte for byte as before. The prompt's frame is written for a person to look at.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "campaign/ArmyMovement.h"
#include "campaign/Contacts.h"
#include "campaign/Relations.h"
#include "game/Front/PendingBattles.h"
#include "game/Map/AssaultPrompt.h"
#include "game/Map/MapBinding.h"
#include "game/Map/MapCommands.h"
#include "game/Map/MapInput.h"
#include "game/Map/MapScreen.h"
#include "game/Map/MapState.h"
#include "game/Shell/PngWrite.h"
#include "platform/Video/VirtualKeys.h"
#include "tests/game_front/FrontTestSupport.h"
#include "tests/game_map/MapSampleGame.h"

namespace game_map {
namespace {

uint32_t Clock = 1000;
constexpr int32_t kCastle = 2;

class AssaultSample : public FrontWindowFixture {
 protected:
  void SetUp() override {
    FrontWindowFixture::SetUp();
    ASSERT_TRUE(Game.Start()) << Engine_ErrorText();
    Clock = 1000;
    TimeSource = [](bool) { return Clock; };
    Map_BindSession(Game.Session.get());
    Map_Window = &LoadLayout("Map");
    MapSuspended = false;
    Map_ResetState();
    MapPauseMode = false;
    MapLastClock = int32_t(Clock);
    MapCommand_Reset();
    ASSERT_NE(Assault_CreateWindow(), nullptr);
    MapUi_Link();
    AssaultHooks.Simulate = [this](TArmyUnits& hero, TArmyUnits& foe) {
      Assault_OpeningVolley(*Game.Session, Assault_EnemyArmy(), hero, foe);
    };
  }
  void TearDown() override {
    Map_StopWorker();
    Assault_Free();
    Map_Window = nullptr;
    Map_BindSession(nullptr);
    PendingBattleQueue.clear();
    AssaultHooks = {};
    MapScreenLinks = {};
    MapFrameLinks = {};
    MapCommand_Reset();
    FrontWindowFixture::TearDown();
  }
  TCampaignState& State() { return Game.Session->State; }
  // The hero at the castle's gate: the campaign step's contact (an assault of a fortified building
  // whose lord is hostile) queues the battle and the siege as the map's step does for the hero;
  // then map frames until the prompt is asked for. False when it never is.
  bool ArriveUntilThePrompt() {
    TCampaignState& state = State();
    const TMapBuilding& castle = Game.Map->MapBuildings[kCastle];
    Game.Map->MapVertices(castle.CellX, castle.CellZ).CoveringBuilding = uint16_t(kCastle);
    TGameArmy& hero = state.ArmyTable[HeroArmy];
    hero.Position[0] = float(castle.CellX), hero.Position[2] = float(castle.CellZ);
    hero.CellX = castle.CellX, hero.CellY = castle.CellZ;
    hero.Building = kCastle, hero.BuildingChanged = 1;
    if (Army_CheckContact(Game.Session->Campaign, HeroArmy) != ContactAssault) return false;
    PendingBattleQueue = state.ContactList;
    PendingSiegeInfo = state.SiegeInfo;
    PendingAssault = true;
    for (int32_t frame = 0; frame < 200; ++frame) {
      Clock += 25;
      Map_Frame();
      for (const TGUI_StateRequest& request : Processor->Queue)
        if (request.Window == Assault_Window && request.Code == GUI_WND_SHOW) return true;
    }
    return false;
  }
  // A key held over one frame of the prompt and let go over the next.
  void TapKey(int32_t key) {
    Processor->TopWindow = Assault_Window;
    GUI_Keys[key] = {1, 0, 0};
    Assault_Window->WindowProc(GUI_WND_ACTIVE, Assault_Window);
    GUI_Keys[key] = {0, 1, 0};
    Assault_Window->WindowProc(GUI_WND_ACTIVE, Assault_Window);
    GUI_Keys[key] = {};
  }

  TSampleGame Game;
};

bool Same(const TArmyUnits& a, const TArmyUnits& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(AssaultSample, ThePromptClosedEitherWayLeavesBothRostersAsTheyWere) {
  TCampaignState& state = State();
  state.BuildingStateTable[kCastle].OwnerArmy = -1;
  state.BuildingStateTable[kCastle].OwnerFaction = -1;
  // Its walls hold: the assault is asked for before it begins.
  state.BuildingStateTable[kCastle].SiegeValue = 40;
  ASSERT_LT(Relation_Get(state, HeroArmy, -kCastle, 0), 0);
  const int32_t defenders = Target_Index(state, kCastle);
  ASSERT_GT(state.ArmyTable[size_t(defenders)].UnitCount, 0);
  for (const int32_t key : {VK_ESCAPE, VK_SPACE}) {
    SCOPED_TRACE(key);
    Processor->Queue.clear();
    ASSERT_TRUE(ArriveUntilThePrompt());
    EXPECT_TRUE(MapSuspended);
    EXPECT_EQ(Assault_EnemyArmy(), defenders);
    EXPECT_GT(state.SiegeInfo.Volley, 0);
    const TArmyUnits hero = state.ArmyUnitsTable[HeroArmy], foe = state.ArmyUnitsTable[size_t(defenders)];
    Processor->Queue.clear();
    Assault_Window->WindowProc(GUI_WND_SHOW, Assault_Window);
    // The rosters shown are the volley's: the defenders' archers wounded some of the hero's units.
    EXPECT_FALSE(Same(state.ArmyUnitsTable[HeroArmy], hero));
    if (key == VK_ESCAPE) {
      Processor->TopWindow = Assault_Window;
      Assault_Window->WindowProc(GUI_WND_ACTIVE, Assault_Window);
      int32_t width = 0, height = 0;
      const std::vector<uint8_t> rgb = ReadBack(width, height);
      const std::string folder = std::string(TV_BUILD_DIR) + "/test-frames";
      std::filesystem::create_directories(folder);
      EXPECT_TRUE(Png_Write(NativeToEnginePath(folder + "/game_map_assault_castle.png"), width, height, rgb));
    }
    TapKey(key);
    bool hidden = false;
    for (const TGUI_StateRequest& request : Processor->Queue)
      hidden = hidden || (request.Window == Assault_Window && request.Code == GUI_WND_HIDE);
    ASSERT_TRUE(hidden);
    Assault_Window->WindowProc(GUI_WND_HIDE, Assault_Window);
    EXPECT_TRUE(Same(state.ArmyUnitsTable[HeroArmy], hero));
    EXPECT_TRUE(Same(state.ArmyUnitsTable[size_t(defenders)], foe));
    // Retreat empties the queue and lets the map run on; begin leaves the battle to be fought.
    EXPECT_EQ(PendingBattleQueue.empty(), key == VK_ESCAPE);
    if (key == VK_ESCAPE) {
      EXPECT_FALSE(MapSuspended);
    }
    PendingBattleQueue.clear();
    MapSuspended = false;
    Map_ResetState();
    MapPauseMode = false;
  }
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
}

}  // namespace
}  // namespace game_map
