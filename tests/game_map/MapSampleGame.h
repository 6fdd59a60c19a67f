#pragma once
// The sample world's "Sample" scenario read from the program folder, its story events taken out
// (the map's event window is not here), started as a new game in a game session of its own.
#include <memory>
#include <string>

#include "campaign/AIRandom.h"
#include "engine/Tv6_System/Random.h"
#include "game/Shell/GameSession.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/CoatsAchievements.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "landscape/Render/BridgeDecks.h"
#include "tests/sampleworld/SampleWorldTestSupport.h"

namespace game_map {

inline void SampleRandomize() { Random_State() = 20261214; }

// The program folder's data and rules in English, as the game loads them before a scenario.
inline void LoadProgramRules(TGameData& data, TRulesTables& rules) {
  GameData_Init(data, sampleworld::EnginePath(""));
  Language_Switch(data, langEng);
  Load_Bonuses(rules, data, false);
  Load_Spells(rules, data, false);
  Load_Items(rules, data, false);
  Load_Units(rules, data, false, false);
  Load_Achievements(rules, data);
}

struct TSampleGame {
  TGameData Data;
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  std::unique_ptr<TMapState> Map = std::make_unique<TMapState>();
  std::unique_ptr<TGameSession> Session;

  // Another scenario of the program folder may be named ("Bench.Zvl").
  bool Start(const std::string& file = "Sample.Zvl") {
    LoadProgramRules(Data, *Rules);
    TScenarioReadContext read;
    read.Data = &Data;
    read.Rules = Rules.get();
    if (!Map_ReadScenario(*Map, sampleworld::EnginePath("Scenarios") + "\\" + file, read)) return false;
    Map->StoryEventCount = 0;
    Session = std::make_unique<TGameSession>(*Map, *Rules);
    Session->Context.HeroType = 1;
    Session->Strategic.Services.TimeSource = [] { return 1000u; };
    Session->Strategic.Services.Land_PointOnSurface = Bridge_ModelFilesArmySurface(*Map, Data.Folders);
    AI_SetRandomizeSource(&SampleRandomize);
    GameSession_StartNew(*Session, 5);
    AI_SetRandomizeSource(nullptr);
    return true;
  }
};

}  // namespace game_map
