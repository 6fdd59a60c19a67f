#pragma once
// The "Bench" scenario of the sample world as a headless game: read with the rules data, the
// ground's move costs made as the map loader makes them, the campaign started with the hero
// standing still and the battles fought by the battle rules and the battle AI.
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/CoatsAchievements.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "landscape/Passability.h"
#include "landscape/ScenarioReader.h"
#include "landscape/Terrain.h"
#include "tests/campaign_battle/CampaignBattleGame.h"
#include "tests/sampleworld/SampleWorldTestSupport.h"

namespace sampleworld {

constexpr int64_t BenchTicksPerDay = 1440LL * 10000;

struct TBenchScenarioGame : campaign_battle::TCampaignBattleGame {
  TGameData Data;
  TTerrainState Terrain;
  bool Loaded = false;

  TBenchScenarioGame() {
    GameData_Init(Data, EnginePath(""));
    Load_Bonuses(*Rules, Data, false);
    Load_Spells(*Rules, Data, false);
    Load_Items(*Rules, Data, false);
    Load_Units(*Rules, Data, false, false);
    Load_Achievements(*Rules, Data);  // the story's results name them
    TScenarioReadContext read;
    read.Data = &Data;
    read.Rules = Rules.get();
    Loaded = Map_ReadScenario(*Map, EnginePath("Scenarios") + "\\Bench.Zvl", read);
    if (!Loaded) return;
    Context.HeroType = 1;
    Land_CalkTexturesAndNormals(*Map, Terrain);
    // Terrain, trees and objects block the ground. Buildings (the bridge's deck among them) come
    // from the index picture that only the render side makes, so here the river divides the map.
    Hooks.Land_CalkPassability = [this] { Land_CalkPassability(*Map, Terrain, {}, {}); };
    StartScenario();
  }
};

}  // namespace sampleworld
