#pragma once
// The editor's map view without a window: the rules tables, the world's models and textures, the
// opened scenario with its terrain, forest and army figures in the scene "MAP", the light, and
// the map pipe that draws them. The form owns one and draws it on its 3D panel; a benchmark
// draws it on an offscreen context.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/RavOzav/EditorRules.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/RulesTables.h"
#include "landscape/Light.h"
#include "landscape/Render/ForestCells.h"
#include "landscape/Render/Frame.h"
#include "landscape/Render/LandCells.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/MapScene.h"
#include "landscape/Render/MapSceneArmies.h"
#include "landscape/Render/WorldResources.h"
#include "landscape/ScenarioReader.h"
#include "landscape/Terrain.h"

class T3D_Render;

class TEditorScene {
 public:
  TEditorScene();
  ~TEditorScene();
  TEditorScene(const TEditorScene&) = delete;
  TEditorScene& operator=(const TEditorScene&) = delete;

  // The pipe of a pipeWidth x pipeHeight renderer showing a view of viewWidth x viewHeight, the
  // rules tables and the world resources of the program folder (engine form, trailing "\").
  // False, with the reason, when the pipe cannot be made.
  bool Create(T3D_Render& render, const std::string& programFolder, int32_t viewWidth, int32_t viewHeight,
              const std::function<void()>& progressStep, std::string& error);
  // Reads the scenario into a fresh map; only an accepted file replaces the shown one. False,
  // with the reader's reason, leaves the scene as it was.
  bool OpenScenario(const std::string& path, std::string& error);
  bool HasMap() const { return mapOpen_; }
  // The scene taken down before the tables change in place (a crop) and built again after.
  void ClearScene() { ClearMap(); }
  void BuildScene() { BuildMap(); }
  int32_t MapSize() const;

  void Resize(int32_t viewWidth, int32_t viewHeight);
  // The view options: the shadow map's size (before Create: the size it is made at) and alpha to
  // coverage for the trees.
  void SetViewOptions(int32_t shadowMapSize, bool treeAlphaToCoverage);
  // The form's camera into the pipe (the map lies at negative x and z there, at positive here).
  void SetCamera(const TEditorCamera& camera);
  // Refresh flags of the view: the camera moved, the map items changed.
  void MarkSceneChanged() { Pipe.MapSceneChanged = 1; }
  void AnimateObjects(int32_t time) { MapScene_AnimateObjects(context_, time); }
  // One frame of the map pipe, presented.
  void RenderFrame();
  // The whole map from straight above, pixelSize across in the middle of the map-image target (0:
  // the whole target); the target's pixels (0xXXRRGGBB, rows of side) read back. The view's camera
  // and light stay as they were. False when there is no map or the picture cannot be read.
  bool RenderMapImage(int32_t pixelSize, std::vector<uint32_t>& pixels, int32_t& side);
  // The corners of the visible ground, in cells (1 top-left, 2 top-right, 3 bottom-left, 4).
  std::array<TVec3, 4> ViewCorners() const;

  // Map items (EditorSceneItems.cpp): deleting one of kind 4..7 from the tables and the scene,
  // the rules the item defaults read, a building's first scene mesh (-1 none).
  bool DeleteItem(int32_t kind, int32_t index);
  const TRulesTables& Rules() const { return *rules_; }
  int32_t FirstInstance(int32_t building) const;
  // The vertices a tree of the kind and variant adds to its cell's mesh of the part (0 crowns,
  // 1 trunks, 2 grass), from the plant models the scene loaded; 0 for a tree that is not drawn.
  int64_t PlantVertexCount(int32_t treeKind, int32_t variant, int32_t part);

  TMapRenderHost Host;
  TMapPipe Pipe;
  TLightState Light;
  TMapState& Map() { return *map_; }
  // What the terrain tools work on: the scene's context, the opened map's terrain state (kept
  // from the build), the world's models and the tree scale the forest was built with.
  const TMapSceneContext& SceneContext() const { return context_; }
  TTerrainState& Terrain() { return terrain_; }
  TWorldResources& World() { return world_; }
  static constexpr float TreeScale = 1.0f;

 private:
  void BuildMap();
  void ClearMap();

  TGameData* data_ = nullptr;
  std::unique_ptr<TRulesTables> rules_;
  std::unique_ptr<TMapState> map_;
  TWorldResources world_;
  TMapScene items_;
  TMapSceneContext context_;
  TLandCells land_;
  TForestCells forest_;
  TMapArmies armies_;
  std::vector<TUnit> leaders_;
  TMapFrameInputs inputs_;
  TTerrainState terrain_;
  bool mapOpen_ = false;
};
