#include "battle/BattleSides.h"
#include "campaign/EquipmentOps.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "game/Front/ScenarioStart.h"
#include "game/Front/SelectHero.h"
#include "game/Map/Companions.h"
#include "game/Map/MapBinding.h"
#include "game/Map/MapInput.h"
#include "game/Map/MapScreen.h"
#include "game/Map/MapState.h"
#include "game/Saves/SaveLoad.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Music.h"
#include "game/Widgets/PersPanels.h"

void Map_BindStartHooks() {
  TScenarioStartHooks& hooks = ScenarioStartHooks;
  hooks.ResetCamera = Map_ResetCamera;
  hooks.MapSpeed = [] { return MapSpeed; };
  hooks.SetMapSpeed = Map_SetSpeed;
  hooks.RenderMapImage = Map_RequestMapImage;
  hooks.BuildMapScreen = [] {
    Map_BuildScreen();
    // A save holds no camera: a loaded game opens on the hero.
    if (ScenarioStart_LastMode == TStartMode::SavedGame) Map_ResetCamera();
  };
  hooks.UpdateCompanions = [] { Companions.Update(); };
  hooks.HandOver = [] {
    TCampaignState& state = Map_Session().State;
    if (!state.ArmyTable.empty()) Army_ArrangeFormation(state, HeroArmy);
  };
  hooks.MapWindow = Map_Window;
  // What the started game shows elsewhere: day or night music, the hero's chosen name.
  MusicGameClock = [] { return Map_Session().State.GameClock; };
  PersPanels_HeroName = [] { return HeroName; };
  // Every save carries the hero's name and the map's speed, which a load restores.
  SaveLoad_Place.HeroName = [] { return HeroName; };
  SaveLoad_Place.MapSpeed = [] { return MapSpeed; };
}
