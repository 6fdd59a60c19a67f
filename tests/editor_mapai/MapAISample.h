#pragma once
// The sample world's "Sample" scenario with the program folder's rules, as the map AI test reads
// it, and the headless run of the landed model the test is held against: the same start and the
// driver's steps of one game minute, the hero moved by the AI, the story checked after the armies.
#include <memory>
#include <string>
#include <vector>

#include "campaign/AIRandom.h"
#include "campaign/CampaignState.h"
#include "campaign/MainAIOptions.h"
#include "campaign/PathGrid.h"
#include "campaign/ScenarioStart.h"
#include "campaign/UnitRecalc.h"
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

inline void FixedRandomize() { RandomSeed = 20261215; }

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

inline void PinSession(TMapAISession& session) {
  session.Randomize = &FixedRandomize;
  session.Strategic.Services.TimeSource = [] { return 1000u; };
}

// The reference: the landed start and driver, minute by minute, with their own rules copy.
struct THeadlessRun {
  THeadlessRun(TMapState& map, const TGameData& data) : Map(map), Rules(*World().Rules) {
    Load_MainAIOptions(AI, data, Rules, Unit_TypeRecalcHook(Rules, AI));
    CampaignDriver_Bind(Driver);
    CampaignBattles_Bind(Battles, Strategic, &Driver);
    Strategic.Services.TimeSource = [] { return 1000u; };
    Driver.StoryAfterArmies = true;
    Driver.StoryEventDone = [this](int32_t event) {
      Log.push_back(MapAITest_TimeText(State.GameClock) + u" " + Map.StoryEventTexts[size_t(event)].Title);
    };
  }
  void Run(int32_t heroType, int32_t seed, int32_t minutes) {
    Context.HeroType = heroType;
    Driver.FirstAIArmy = 0;
    CampaignState_ClearGame(State);
    PathMap_Rebuild(Campaign);
    AI_SetRandomizeSource(&FixedRandomize);
    AI_StartScenario(Strategic, 0, seed);
    AI_SetRandomizeSource(nullptr);
    for (int32_t m = 0; m < minutes; ++m) CampaignDriver_Step(Driver, 10000);
  }

  TMapState& Map;
  TRulesTables Rules;
  TCampaignState State;
  TGameContext Context;
  TMainAIOptions AI;
  TCampaignHooks Hooks;
  TCampaign Campaign{State, Context, AI, Map, Hooks};
  TUnitContext Units{Campaign, Rules};
  TStrategicAI Strategic{Units, Hooks, {}, {}, {}, {}};
  TBattleOutcome Outcome;
  TCampaignDriver Driver{Strategic, Outcome, {}, {}, {}, {}};
  TCampaignBattles Battles{Units};
  std::vector<std::u16string> Log;
};

}  // namespace mapai_test
