#pragma once
// The running game: the map state and rules it plays on, the campaign's tables and model, the
// strategic AI, the battle binding and the driver, built the way the headless driver builds them,
// and what a saved game keeps beside them (the map camera, the scenario's data folder). The game
// holds one (GameSession()); tests build their own over a map and rules of their own. Window-free:
// what the map scene does at loading comes in through hooks the map screen fills.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "campaign/AIRandom.h"
#include "campaign/PathGrid.h"
#include "campaign/ScenarioStart.h"
#include "campaign_battle/CampaignModel.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/Parallelizer.h"
#include "engine/Tv6_System/Random.h"
#include "game/Shell/DecisionLog.h"
#include "gamedata/Global/TimeSource.h"
#include "landscape/ScenarioReader.h"

// The map scene's part in loading a game, in the order a load calls them; empty does nothing.
struct TGameSceneHooks {
  std::function<void()> ClearArmies;                 // every army's scene items and render entries
  std::function<void()> ClearMap;                    // the "MAP" scene's meshes and map items
  std::function<void()> BuildTerrain;                // textures, normals, terrain and forest meshes
  std::function<void(int32_t armies)> SetArmyCount;  // render entries of armies 0..armies
  std::function<void()> AddLandscape;                // landscape, buildings, objects and trees
  std::function<void()> AddArmies;
  std::function<void(int32_t army)> UpdateArmy;
  std::function<void()> SortScene;  // the "MAP" scene's draw order by its "MAIN" pass
};

struct TGameSession : TCampaignModel {
  TGameSession(TMapState& map, TRulesTables& rules) : TCampaignModel(map, rules) {
    Read.Rules = &rules;
    Strategic.Services.MapScene_UpdateArmy = [this](int32_t army) {
      if (Scene.UpdateArmy) Scene.UpdateArmy(army);
    };
    // A step's path waves and forecast battles run side by side; the results are taken in the
    // model's order, so the game plays the same on any number of processors.
    PlanWorkers.Init(-1);
    Strategic.Services.Workers = &PlanWorkers;
  }
  TParallelizer PlanWorkers;

  // How scenarios are read (languages, rules, the telemetry's session record).
  TScenarioReadContext Read;
  // Engine form with a trailing backslash; empty: Engine_ProgramFolder.
  std::string ProgramFolder;
  // The running scenario's data root below the program folder ("\" the program folder itself).
  std::string ScenarioDataFolder = "\\";
  // The map camera's 13 values in the map screen's order.
  std::array<float, 13> Camera{};
  // The "DifficultyLevel" option, the fall-back of a save without a valid difficulty.
  int32_t DifficultyOption = 2;

  TGameSceneHooks Scene;
  // The tutorial pages' shown flags, one byte a page; empty: the save holds none.
  std::function<std::vector<uint8_t>()> TutorialFlags;
  std::function<void(const std::vector<uint8_t>& flags)> SetTutorialFlags;
  // The telemetry stream recorded so far; empty: the save holds none.
  std::function<std::vector<uint8_t>()> StatData;

  const std::string& ProgramFolderPath() const {
    return ProgramFolder.empty() ? Engine_ProgramFolder : ProgramFolder;
  }
};

// The game's own session over GameMap() and GameRules(), made on first use.
TGameSession& GameSession();

// The session's read context for a scenario that replaces the running one: once the file is
// accepted the scene lets go of the old map (armies, then map items) before the new map lands.
inline TScenarioReadContext GameSession_ReplacingRead(const TGameSession& session) {
  TScenarioReadContext read = session.Read;
  const TGameSceneHooks& scene = session.Scene;
  read.BeforePublish = [&scene] {
    if (scene.ClearArmies) scene.ClearArmies();
    if (scene.ClearMap) scene.ClearMap();
  };
  return read;
}

// A new game of the scenario in the session's map: the campaign cleared, the path grid and every
// table built from the scenario (a seed of 0 draws one).
// A logged start notes the generator's state the new game drew from, so that a replay repeats it.
inline uint32_t& GameSession_StartRandom() {
  static uint32_t state = 0;
  return state;
}
// The milliseconds the session's strategic AI reads (the turns of the armies on the map).
inline uint32_t GameSession_Milliseconds(const TGameSession& session) {
  const auto& own = session.Strategic.Services.TimeSource;
  return own ? own() : (TimeSource ? TimeSource(false) : 0);
}
inline void GameSession_LogMilliseconds(const TGameSession& session) {
  if (DecisionLog_On()) DecisionLog_Milliseconds(session.State.GameClock, GameSession_Milliseconds(session));
}

inline void GameSession_StartNew(TGameSession& session, int32_t seed) {
  CampaignState_ClearGame(session.State);
  PathMap_Rebuild(session.Campaign);
  const bool logged = DecisionLog_On();
  if (logged)
    AI_SetRandomizeSource(+[] {
      Randomize_TSC();
      GameSession_StartRandom() = Random_State();
    });
  // The start may run off the main thread while the frames move the clock on: every army of the
  // start turns from the same moment.
  const uint32_t now = GameSession_Milliseconds(session);
  auto clock = std::move(session.Strategic.Services.TimeSource);
  session.Strategic.Services.TimeSource = [now] { return now; };
  AI_StartScenario(session.Strategic, 0, seed);
  session.Strategic.Services.TimeSource = std::move(clock);
  if (!logged) return;
  AI_SetRandomizeSource(nullptr);
  DecisionLog_Milliseconds(session.State.GameClock, now);
  const TGameContext& context = session.Context;
  DecisionLog_Line("start", session.State.GameClock, GameSession_StartRandom(), seed, session.State.GameSeed,
                   context.HeroType, context.Campaign_Difficulty, context.ChosenCoat,
                   int32_t(context.PlayerPersonalization), session.Map.ScenarioBaseName);
}
