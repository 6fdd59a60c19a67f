#pragma once
// The "Bench" scenario of the sample world (or another scenario file) as a headless game: read
// with the rules data, the ground's move costs made as the map loader makes them, the campaign
// started with the hero standing still and the battles fought by the battle rules and the battle AI.
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/CoatsAchievements.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "landscape/Passability.h"
#include "landscape/PickCodes.h"
#include "landscape/Render/BridgeDecks.h"
#include "landscape/ScenarioReader.h"
#include "landscape/Terrain.h"
#include "landscape/TerrainGrid.h"
#include "tests/campaign_battle/CampaignBattleGame.h"
#include "tests/sampleworld/SampleWorldTestSupport.h"

namespace sampleworld {

constexpr int64_t BenchTicksPerDay = 1440LL * 10000;

struct TBenchScenarioGame : campaign_battle::TCampaignBattleGame {
  TGameData Data;
  TTerrainState Terrain;
  bool Loaded = false;

  // Another scenario file (engine form) may stand in for Bench.
  explicit TBenchScenarioGame(const std::string& scenario = EnginePath("Scenarios") + "\\Bench.Zvl") {
    GameData_Init(Data, EnginePath(""));
    Load_Bonuses(*Rules, Data, false);
    Load_Spells(*Rules, Data, false);
    Load_Items(*Rules, Data, false);
    Load_Units(*Rules, Data, false, false);
    Load_Achievements(*Rules, Data);  // the story's results name them
    TScenarioReadContext read;
    read.Data = &Data;
    read.Rules = Rules.get();
    Loaded = Map_ReadScenario(*Map, scenario, read);
    if (!Loaded) return;
    Context.HeroType = 1;
    Land_CalkTexturesAndNormals(*Map, Terrain);
    // The armies stand on the ground and on the bridge's deck, as the game's map stands them.
    Strategic.Services.Land_PointOnSurface = Bridge_ModelFilesArmySurface(*Map, Data.Folders);
    // Terrain, trees and objects block the ground. Buildings come from the index picture that
    // the render side makes; here a picture of their entrances stands in for it, so that armies
    // enter, take and defend them. The bridge's deck is not in it: the river divides the map.
    Hooks.Land_CalkPassability = [this] {
      TPassabilitySources sources;
      sources.RenderIndexPicture = [this](TIndexPicture& picture) { return EntrancePicture(picture); };
      Land_CalkPassability(*Map, Terrain, {}, sources);
    };
    StartScenario();
  }

  // Each building but the bridge as the three by three vertices round its entrance, all entrance.
  bool EntrancePicture(TIndexPicture& picture) {
    const int32_t n = Land_MapSide(*Map);
    const int32_t side = 2 * (n + 1);
    Entrances.assign(size_t(side) * size_t(side), 0);
    for (int32_t b = 1; b <= Map->MapBuildingCount; ++b) {
      const TMapBuilding& building = Map->MapBuildings[size_t(b)];
      if (building.Category == BRIDGE_CATEGORY) continue;
      for (int32_t x = building.CellX - 1; x <= building.CellX + 1; ++x)
        for (int32_t z = building.CellZ - 1; z <= building.CellZ + 1; ++z)
          for (int32_t d = 0; d < 4; ++d) {
            const int32_t column = 2 * x + d % 2, row = 2 * (n - z) + d / 2;
            if (column >= 0 && row >= 0 && column < side && row < side)
              Entrances[size_t(row) * size_t(side) + size_t(column)] = uint16_t(PICK_ENTRANCE_BASE + b);
          }
    }
    picture = TIndexPicture{Entrances.data(), side, side, side};
    return true;
  }
  std::vector<uint16_t> Entrances;
};

}  // namespace sampleworld
