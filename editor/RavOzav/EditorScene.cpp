/*
 * Holds the map view's data and hands it to the map pipe. Create loads the rules and world
 * resources once and wires the shared context, the army callbacks and the frame inputs by address.
 * OpenScenario then reads a map aside, takes the old scene down and builds the new one from
 * terrain, forest and armies. mapOpen_ tells whether a built scene stands, and drawing and
 * clearing go by it. Changes are passed to the pipe mostly as flags, which the next frame picks
 * up.
 */
#include "editor/RavOzav/EditorScene.h"

#include <cmath>

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "landscape/Terrain.h"

TEditorScene::TEditorScene()
    : rules_(std::make_unique<TRulesTables>()), map_(std::make_unique<TMapState>()) {}

TEditorScene::~TEditorScene() = default;

bool TEditorScene::Create(T3D_Render& render, const std::string& programFolder, int32_t viewWidth,
                          int32_t viewHeight, const std::function<void()>& progressStep, std::string& error) {
  data_ = &GameData();
  if (data_->ProgramFolder.empty()) GameData_Init(*data_, programFolder);
  Load_Bonuses(*rules_, *data_, false);
  Load_Spells(*rules_, *data_, false);
  Load_Items(*rules_, *data_, false);
  Load_Units(*rules_, *data_, false, false);

  Host.Render = &render;
  Host.Folders = Folders_Build(programFolder);
  Host.Program = TMapProgram::Editor;
  Host.ProgressStep = progressStep;
  if (!MapPipe_Create(Pipe, Host, viewWidth, viewHeight)) {
    error = "MapPipe_Create: " + Engine_ErrorText();
    return false;
  }
  // The world loader is given the rules tables, so these are filled first. An empty progressStep
  // is replaced by a function that does nothing, so the loader receives something it can call.
  Load_WorldResources(
      world_, Host, rules_.get(), progressStep ? progressStep : [] {});
  Load_RavOzavOptions(Light, programFolder);
  // Two in the afternoon: 14 * 60 = 840 minutes, counted in ten-thousandths of a minute, gives
  // 8,400,000.
  Light_SetTimeOfDay(Light, int64_t(14 * 60) * 10000);

  context_.Host = Host;
  // From here on the context, the armies and the inputs hold addresses of this object's members,
  // which is sound because the class can be neither copied nor assigned.
  context_.Pipe = &Pipe;
  context_.Scene = &items_;
  context_.World = &world_;
  context_.Land = &land_;
  context_.Forest = &forest_;
  armies_.UnitAvatarMeshes = &world_.UnitAvatarMeshes;
  armies_.Rules.Rules = rules_.get();
  // Looks the army up through map_ at each call, so it follows the map that OpenScenario puts in.
  // Armies count from 1; a number outside the map or without a leader slot gives false.
  armies_.Source = [this](int32_t n, TArmyOnMap& out) {
    if (n < 1 || n > map_->MapArmyCount || size_t(n) >= leaders_.size()) return false;
    const TMapArmy& army = map_->MapArmies[size_t(n)];
    out.Leader = &leaders_[size_t(n)];
    out.Alive = true;
    out.Position = {army.X, army.Y, army.Z};
    return true;
  };
  armies_.LoadAvatar = [this](int32_t type) {
    return Army_LoadAvatar(world_, Host, rules_->UnitTypeTable[type], type);
  };
  armies_.DrawingWorkerRunning = [] { return false; };
  inputs_.Light = &Light;
  return true;
}

bool TEditorScene::OpenScenario(const std::string& path, std::string& error) {
  auto fresh = std::make_unique<TMapState>();
  TScenarioReadContext read;
  read.Data = data_;
  read.Rules = rules_.get();
  read.Editor = true;
  // Cleared first, so that a message left by earlier work is not reported as this read's reason.
  Engine_ClearErrorText();
  if (!Map_ReadScenario(*fresh, path, read)) {
    error = Engine_ErrorText();
    if (error.empty()) error = "cannot read " + path;
    Engine_ClearErrorText();
    return false;
  }
  // Must come before map_ is replaced: the armies are removed by the old map's count.
  ClearMap();
  map_ = std::move(fresh);
  BuildMap();
  return true;
}

void TEditorScene::ClearMap() {
  if (!mapOpen_) return;
  for (int32_t a = 1; a <= map_->MapArmyCount; ++a) Army_RemoveFromMap(context_, armies_, a, true);
  MapScene_Clear(context_);
  inputs_.Lists = {};
  mapOpen_ = false;
}

void TEditorScene::BuildMap() {
  TMapState& map = *map_;
  context_.Map = &map;
  // The counts of cells per row are computed into terrain_ here, and both the land and the forest
  // cells are built from them, so this step goes first.
  terrain_ = TTerrainState{};
  Land_CalkTexturesAndNormals(map, terrain_);
  Cells_BuildLand(land_, map, terrain_.LandCellsPerRow, Host);
  Cells_BuildForest(forest_, {&map, &world_, TreeScale, nullptr}, terrain_.ForestCellsPerRow,
                    terrain_.LandCellsPerRow, Host);
  MapScene_AddLandscape(context_);
  // Each army's figure is its leader's unit type as the rules give it.
  leaders_.assign(size_t(std::max(map.MapArmyCount, 0)) + 1, TUnit{});
  // Slot 0 of leaders_ stays unused, so three armies take four slots. A type outside the table
  // leaves the army a default unit.
  for (int32_t a = 1; a <= map.MapArmyCount; ++a) {
    const int32_t type = map.MapArmies[size_t(a)].Avatar;
    if (!rules_->UnitTypeTable.InRange(type)) continue;
    leaders_[size_t(a)] = rules_->UnitTypeTable[type];
    leaders_[size_t(a)].TypeIndex = type;
  }
  armies_.ArmyRenderTable.clear();
  MapScene_AddArmies(context_, armies_, map.MapArmyCount);

  inputs_.Lists = {};
  for (auto* cells : {&land_.PlainCellSceneMeshes, &land_.HillCellSceneMeshes, &land_.WaterCellSceneMeshes})
    inputs_.Lists.Land.push_back(cells);
  for (auto* plants :
       {&forest_.PlantFoliageSceneMeshes, &forest_.PlantTrunkSceneMeshes, &forest_.PlantGrassSceneMeshes})
    inputs_.Lists.Forest.push_back(plants);
  // These are addresses of the inner vectors, so they must be collected again whenever the outer
  // lists change, as DeleteItem does.
  for (auto* lists : {&items_.BuildingInstances, &items_.ObjectInstances})
    for (const std::vector<int32_t>& instances : *lists) inputs_.Lists.Items.push_back(&instances);
  inputs_.Lists.Armies = &armies_;
  inputs_.Map = &map;
  Light.LightChanged = true;
  Pipe.MapSceneChanged = 1;
  Pipe.MapCameraChanged = 1;
  mapOpen_ = true;
}

int64_t TEditorScene::PlantVertexCount(int32_t treeKind, int32_t variant, int32_t part) {
  if (!Host.Render) return 0;
  return Forest_PartVertexCount(world_, *Host.Render, Forest_TreeModel(world_, treeKind, variant), part);
}

int32_t TEditorScene::MapSize() const { return mapOpen_ ? map_->MapInitRecord.MapSide : 0; }

void TEditorScene::Resize(int32_t viewWidth, int32_t viewHeight) {
  MapPipe_Resize(Pipe, Host, viewWidth, viewHeight);
  MapPipe_UpdateCamera(Pipe);
}

void TEditorScene::SetViewOptions(int32_t shadowMapSize, bool treeAlphaToCoverage) {
  items_.Render_ATOC = treeAlphaToCoverage;
  // Without a scene there is no pipe to change, so the size is merely stored for when Create makes
  // it.
  if (!MapPipe_Scene(Host)) {
    Pipe.ShadowMapSize = shadowMapSize;
    return;
  }
  MapPipe_SetShadowMapSize(Pipe, Host, shadowMapSize);
  MapScene_SetAlphaToCoverage(context_, treeAlphaToCoverage);
  MarkSceneChanged();
}

void TEditorScene::SetCamera(const TEditorCamera& c) {
  // The target's sign is turned: a form target of (-100, 0, -50) puts the pipe at (100, 0, 50).
  Pipe.MapCameraPos = {-c.TargetX, -c.TargetY, -c.TargetZ};
  Pipe.MapCameraDistance = c.Distance;
  Pipe.MapCameraYaw = c.Yaw;
  Pipe.MapCameraPitch = c.Pitch;
  Pipe.MapCameraViewAngle = c.ViewAngle;
  MapPipe_UpdateCamera(Pipe);
}

void TEditorScene::RenderFrame() {
  if (!mapOpen_) return;
  MapPipe_RenderFrame(Pipe, Host, inputs_);
}

std::array<TVec3, 4> TEditorScene::ViewCorners() const {
  // The view's corner rays met with the ground plane; a ray above the horizon ends far out.
  const TMatrix4 all =
      Matrix_Multiply(Matrix_Multiply(Pipe.MapCameraMatrix, Pipe.MapViewMatrix), Pipe.MapProjMatrix);
  TMatrix4 inverse;
  Matrix_Inverse(all, inverse);
  const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  std::array<TVec3, 4> out{};
  for (int i = 0; i < 4; ++i) {
    // Each corner is taken back from the near plane (depth 0) and the far plane (depth 1);
    // dividing by w undoes the perspective.
    const TVec4 n = Vec4_Transform({corners[i][0], corners[i][1], 0, 1}, inverse);
    const TVec4 f = Vec4_Transform({corners[i][0], corners[i][1], 1, 1}, inverse);
    const TVec3 a{n.x / n.w, n.y / n.w, n.z / n.w}, b{f.x / f.w, f.y / f.w, f.z / f.w};
    float t = 1;
    // The share of the ray at which height reaches 0: from 10 down to -30 it is 10 / 40 = 0.25.
    // Without such a crossing t stays 1, the far point.
    if (a.y > 0 && b.y < 0) t = a.y / (a.y - b.y);
    out[size_t(i)] = {a.x + (b.x - a.x) * t, 0, a.z + (b.z - a.z) * t};
  }
  return out;
}
