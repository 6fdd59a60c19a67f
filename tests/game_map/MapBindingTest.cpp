// What the game binds into the map's frame: the windmills' sails turn on the screens' clock, and
// every save carries the hero's name and the map's speed.
#include <gtest/gtest.h>

#include "game/Front/ScenarioStart.h"
#include "game/Front/SelectHero.h"
#include "game/Map/AssaultPrompt.h"
#include "game/Map/MapBinding.h"
#include "game/Map/MapPassability.h"
#include "game/Map/MapScene.h"
#include "game/Map/MapScreen.h"
#include "game/Map/MapState.h"
#include "game/Saves/SaveLoad.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Music.h"
#include "game/Shell/ScriptDriver.h"
#include "game/Widgets/PersPanels.h"
#include "tests/landscape_render/MapSceneTestSupport.h"

namespace {

class MapGameBinding : public maptest::TMapSceneFixture {
 protected:
  void SetUp() override { Start(64, 64, 64); }
  void TearDown() override {
    // The binding reaches far: every link it set goes, so the other map tests start empty.
    MapSceneContext() = TMapSceneContext{};
    MapScreenLinks = {};
    MapSceneHooks = {};
    MapPassabilityLinks = {};
    ScenarioStartHooks = {};
    AssaultHooks = {};
    GameSession().Scene = {};
    SaveLoad_Place.HeroName = nullptr;
    SaveLoad_Place.MapSpeed = nullptr;
    MapAmbience_Play = nullptr;
    Script_MapPoint = nullptr;
    MusicGameClock = nullptr;
    PersPanels_HeroName = nullptr;
    MapSpeed = 1.0f;
  }
};

TEST_F(MapGameBinding, TheWindmillsSailsTurnWithTheClock) {
  const int32_t slot = Box("Windmill", {-1, 0, -1}, {1, 2, 1}, true);
  T3D_Skin& skin = render_.Mesh_Get(slot)->Skin;
  skin.Animations = {{"Turn", 10000}};
  T3D_SkinTrack turn;
  turn.Times = {0.0f, 10.0f}, turn.Keys = {Matrix_Identity(), Matrix_Translation(10, 0, 0)};
  skin.Bones[0].Tracks = {turn};
  BuildingModel(1, {slot});
  AddBuilding(1, {20, 0, 20}, "Millbrook Windmill");
  MapScene_AddLandscape(context_);
  ASSERT_EQ(items_.AnimatedInstances.size(), 1u);

  Map_BindGame();
  MapSceneContext() = context_;
  ASSERT_TRUE(MapScreenLinks.AnimateObjects);
  const T3D_SceneMesh& sails = *Scene().MeshAt(items_.AnimatedInstances[0]);
  MapScreenLinks.AnimateObjects(0);
  EXPECT_NEAR((*sails.BoneMatrices[0])(0, 3), 0, 1e-4);
  MapScreenLinks.AnimateObjects(5000);
  EXPECT_NEAR((*sails.BoneMatrices[0])(0, 3), 5, 1e-3);
  EXPECT_EQ(sails.AlwaysVisible, 1);
}

TEST_F(MapGameBinding, SavesCarryTheHerosNameAndTheMapsSpeed) {
  Map_BindGame();
  HeroName = u"Aldric";
  MapSpeed = 2.5f;
  ASSERT_TRUE(SaveLoad_Place.HeroName && SaveLoad_Place.MapSpeed);
  EXPECT_EQ(SaveLoad_Place.HeroName(), u"Aldric");
  EXPECT_EQ(SaveLoad_Place.MapSpeed(), 2.5f);
  HeroName.clear();
}

}  // namespace
