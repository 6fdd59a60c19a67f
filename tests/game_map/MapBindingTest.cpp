// What the game binds into the map's frame: the windmills' sails turn on the screens' clock, and
// every save carries the hero's name and the map's speed.
#include <gtest/gtest.h>

#include <utility>

#include "battle/Render/ArenaPipe.h"
#include "game/Front/ScenarioStart.h"
#include "game/Front/SelectHero.h"
#include "game/Map/AssaultPrompt.h"
#include "game/Map/MapBinding.h"
#include "game/Map/MapOverlay.h"
#include "game/Map/MapPassability.h"
#include "game/Map/MapScene.h"
#include "game/Map/MapScreen.h"
#include "game/Map/MapState.h"
#include "game/Saves/SaveLoad.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Music.h"
#include "game/Shell/ScriptDriver.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Widgets/PersPanels.h"
#include "landscape/Render/MapSceneArmies.h"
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
    GameSession().Strategic.Services.Land_PointOnSurface = nullptr;
    MapBridgeDecks() = {};
    SaveLoad_Place.HeroName = nullptr;
    SaveLoad_Place.MapSpeed = nullptr;
    MapAmbience_Play = nullptr;
    MapOverlayHooks = {};
    MapArmies().ArmyRenderTable.clear();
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

// The overlay asks the scene: a name plate stands at its model's top and shows only while the
// model is in view; a banner only over an army whose figure the scene shows.
TEST_F(MapGameBinding, PlatesAndBannersFollowWhatTheSceneShows) {
  BuildingModel(1, {Box("Tower", {-1, 0, -1}, {1, 6, 1})});
  const int32_t near = AddBuilding(1, {32, 0, 32}, "Near");
  const int32_t far = AddBuilding(1, {60, 0, 60}, "Far");
  map_->MapBuildings[size_t(near)].Scale = 2;
  items_.DefBuildingScale = 0.5f;
  MapScene_AddLandscape(context_);
  Map_BindGame();
  MapSceneContext() = context_;
  ASSERT_TRUE(MapOverlayHooks.BuildingHeight && MapOverlayHooks.BuildingVisible &&
              MapOverlayHooks.ArmyInScene);
  EXPECT_FLOAT_EQ(MapOverlayHooks.BuildingHeight(near), 6.0f);
  EXPECT_FLOAT_EQ(MapOverlayHooks.BuildingHeight(far), 3.0f);
  // A building without a model keeps the plain height.
  map_->MapBuildings[size_t(far)].Category = 2;
  EXPECT_FLOAT_EQ(MapOverlayHooks.BuildingHeight(far), MapPlateDefaultHeight);
  map_->MapBuildings[size_t(far)].Category = 1;

  // Before the first culling a drawable model counts as in view.
  EXPECT_TRUE(MapOverlayHooks.BuildingVisible(far));
  // Looking down close over the first building: the second lies outside the view.
  auto look = [&](float distance) {
    pipe_.MapCameraPos = {32, 0, 32};
    pipe_.MapCameraDistance = distance;
    pipe_.MapCameraPitch = 1.5707963f;
    pipe_.MapCameraYaw = 0;
    MapPipe_UpdateCamera(pipe_);
    MapPipe_Invalidate(host_);
    Scene().RenderPass_Find("PIPE")->Pipeline_Calculate();
  };
  look(20);
  EXPECT_TRUE(MapOverlayHooks.BuildingVisible(near));
  EXPECT_FALSE(MapOverlayHooks.BuildingVisible(far));
  look(200);
  EXPECT_TRUE(MapOverlayHooks.BuildingVisible(far));
  EXPECT_FALSE(MapOverlayHooks.BuildingVisible(3));
  // A model taken out of the drawing shows no plate.
  for (const int32_t index : items_.BuildingInstances[size_t(far)]) Scene().MeshAt(index)->Drawable = 0;
  look(200);
  EXPECT_FALSE(MapOverlayHooks.BuildingVisible(far));

  // Army 1's figure stands on the map; army 2's is hidden (in a building), army 3 has none.
  std::vector<TMapArmyGameRender>& figures = MapArmies().ArmyRenderTable;
  figures.resize(4);
  figures[1].Shown = 1, figures[1].Figure.BodySceneMesh = 0;
  figures[2].Shown = 0, figures[2].Figure.BodySceneMesh = 0;
  EXPECT_TRUE(MapOverlayHooks.ArmyInScene(1));
  EXPECT_FALSE(MapOverlayHooks.ArmyInScene(2));
  EXPECT_FALSE(MapOverlayHooks.ArmyInScene(3));
  EXPECT_FALSE(MapOverlayHooks.ArmyInScene(9));
}

// The game's pass takes the decks from its scene and keeps them: the figures and the path markers
// stand on a bridge's deck where a vertex is covered by it, elsewhere on the ground.
TEST_F(MapGameBinding, ThePassKeepsTheScenesBridgeDecksForWhatStandsOnThem) {
  BuildingModel(BRIDGE_CATEGORY, {Box("Bridge", {-1, 0, -4}, {1, 0.5f, 4}),
                                  Box("Bridge_Enter", {-1, 1.5f, -4}, {1, 1.5f, 4})});
  const int32_t bridge = AddBuilding(BRIDGE_CATEGORY, {20, 0, 20});
  MapScene_AddLandscape(context_);
  Map_BindGame();
  MapSceneContext() = context_;
  MapBridgeDecks() = {};
  ASSERT_TRUE(MapPassabilityLinks.Draw);
  MapPassabilityLinks.Draw();
  ASSERT_TRUE(MapBridgeDecks().DeckVertices);
  EXPECT_FALSE(MapBridgeDecks().DeckVertices(bridge).empty());

  map_->MapVertices(20, 21).CoveringBuilding = uint16_t(bridge);
  EXPECT_FLOAT_EQ(Map_PointOnSurface(*map_, {20, 0, 21}).y, 1.5f);
  EXPECT_FLOAT_EQ(Map_PointOnSurface(*map_, {10, 7, 10}).y, 0.0f);  // the ground, whatever the height was
  MapBridgeDecks() = {};
}

// The game stands its armies where their figures stand: from the moment the landscape is in the
// scene, an army's stored height is the deck's where a bridge covers its vertex, else the ground's.
TEST_F(MapGameBinding, AnArmysStoredHeightFollowsTheGroundAndTheScenesDecks) {
  BuildingModel(BRIDGE_CATEGORY, {Box("Bridge", {-1, 0, -4}, {1, 0.5f, 4}),
                                  Box("Bridge_Enter", {-1, 1.5f, -4}, {1, 1.5f, 4})});
  const int32_t bridge = AddBuilding(BRIDGE_CATEGORY, {20, 0, 20});
  map_->MapVertices(20, 21).CoveringBuilding = uint16_t(bridge);
  // The game's session plays this map for the test.
  struct TPlayed {
    TMapState& Game;
    TMapState& Made;
    TPlayed(TMapState& game, TMapState& made) : Game(game), Made(made) { std::swap(Game, Made); }
    ~TPlayed() { std::swap(Game, Made); }
  } played(GameSession().Map, *map_);
  Map_BindGame();
  MapSceneContext() = context_;
  MapSceneContext().Map = &GameSession().Map;
  ASSERT_TRUE(GameSession().Scene.AddLandscape);
  GameSession().Scene.AddLandscape();
  const auto& place = GameSession().Strategic.Services.Land_PointOnSurface;
  ASSERT_TRUE(place);
  float onDeck[3] = {20, 7, 21}, aside[3] = {10, 7, 10}, below[3] = {20, -3, 21};
  place(onDeck), place(aside), place(below);
  EXPECT_FLOAT_EQ(onDeck[1], 1.5f);
  EXPECT_FLOAT_EQ(aside[1], 0.0f);  // the ground, whatever the height was
  EXPECT_FLOAT_EQ(below[1], 1.5f);
  EXPECT_FLOAT_EQ(onDeck[0], 20.0f);
  EXPECT_FLOAT_EQ(onDeck[2], 21.0f);
}

TEST_F(MapGameBinding, TheTreesEdgesFollowTheAlphaToCoverageOption) {
  const bool kept = GameArena().AlphaToCoverage;
  for (const bool on : {true, false}) {
    GameArena().AlphaToCoverage = on;
    Map_BindGame();
    ASSERT_TRUE(MapSceneContext().Scene);
    EXPECT_EQ(MapSceneContext().Scene->Render_ATOC, on);
  }
  GameArena().AlphaToCoverage = kept;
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
