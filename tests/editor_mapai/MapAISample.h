#pragma once
// The sample world's "Sample" scenario with the program folder's rules, as the map AI test reads
// it, and the headless run of the landed model the test is held against: the same start and the
// driver's steps of one game minute, the hero moved by the AI, the story checked after the armies.
#include <memory>
#include <string>
#include <vector>

#include "campaign/AIRandom.h"
#include "campaign/CampaignState.h"
#include "campaign/PathGrid.h"
#include "campaign/ScenarioStart.h"
#include "editor/AIMain_Test/MapAITest.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/Random.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/CoatsAchievements.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/TimeSource.h"
#include "gamedata/Global/Units.h"
#include "landscape/Passability.h"
#include "landscape/ScenarioReader.h"
#include "landscape/Terrain.h"

namespace mapai_test {

inline void FixedRandomize() { Random_State() = 20261215; }

inline std::string ProgramPath(const std::string& relative) {
  return NativeToEnginePath(std::string(TV_PROGRAM_DIR) + "/" + relative);
}

// The program folder's rules (loaded once) and a fresh read of the scenario for each run.
struct TSampleWorld {
  TGameData Data;
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  TSampleWorld() {
    GameData_Init(Data, ProgramPath(""));
    Load_Bonuses(*Rules, Data, false);
    Load_Spells(*Rules, Data, false);
    Load_Items(*Rules, Data, false);
    Load_Units(*Rules, Data, false, false);
    Load_Achievements(*Rules, Data);
  }
  std::unique_ptr<TMapState> ReadSample() {
    auto map = std::make_unique<TMapState>();
    TScenarioReadContext read;
    read.Data = &Data;
    read.Rules = Rules.get();
    if (!Map_ReadScenario(*map, ProgramPath("Scenarios") + "\\Sample.Zvl", read)) return nullptr;
    // The ground, trees and objects block the way as the editor's passability pass leaves them
    // (without the view's picture of the buildings, which stand on open ground here).
    TTerrainState terrain;
    Land_CalkTexturesAndNormals(*map, terrain);
    Land_CalkPassability(*map, terrain, {}, {});
    return map;
  }
};

inline TSampleWorld& World() {
  static TSampleWorld* world = new TSampleWorld();
  return *world;
}

// Battle and plan clocks pinned, so that two runs of one scenario play the same.
struct TPinnedClocks {
  TPinnedClocks() { TimeSource = [](bool) { return 1000u; }; }
  ~TPinnedClocks() { TimeSource_Reset(); }
};

// A session over the map with the program folder's rules and AI options, its generator seeding
// and plan clock pinned.
inline std::unique_ptr<TMapAISession> PinnedSession(TMapState& map) {
  auto session = std::make_unique<TMapAISession>(map, *World().Rules, &World().Data);
  session->Randomize = &FixedRandomize;
  session->Strategic.Services.TimeSource = [] { return 1000u; };
  return session;
}

// The reference: the same tables, started and stepped by the landed calls themselves, minute by
// minute, the events logged as the driver reports them.
struct THeadlessRun {
  explicit THeadlessRun(TMapState& map) : Session(PinnedSession(map)) {
    Session->Driver.StoryEventDone = [this](int32_t event) {
      Log.push_back(MapAITest_TimeText(Session->State.GameClock) + u" " +
                    Session->Map.StoryEventTexts[size_t(event)].Title);
    };
  }
  void Run(int32_t heroType, int32_t seed, int32_t minutes) {
    Session->Context.HeroType = heroType;
    Session->Driver.FirstAIArmy = 0;
    CampaignState_ClearGame(Session->State);
    PathMap_Rebuild(Session->Campaign);
    AI_SetRandomizeSource(&FixedRandomize);
    AI_StartScenario(Session->Strategic, 0, seed);
    AI_SetRandomizeSource(nullptr);
    for (int32_t m = 0; m < minutes; ++m) CampaignDriver_Step(Session->Driver, 10000);
  }

  std::unique_ptr<TMapAISession> Session;
  std::vector<std::u16string> Log;
};

}  // namespace mapai_test
