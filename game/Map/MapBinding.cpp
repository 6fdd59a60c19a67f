#include "game/Map/MapBinding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "battle/Render/ArenaPipe.h"
#include "campaign/ArmyMovement.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_Render/Texture.h"
#include "engine/Tv6_Sound/Sound.h"
#include "game/Front/ScenarioStart.h"
#include "game/Map/AssaultPrompt.h"
#include "game/Map/MapInput.h"
#include "game/Map/MapOverlay.h"
#include "game/Map/MapPassability.h"
#include "game/Map/MapScene.h"
#include "game/Map/MapScreen.h"
#include "game/Map/MapState.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/PngWrite.h"
#include "game/Shell/ScriptDriver.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Support/SupportRender.h"
#include "landscape/Light.h"
#include "landscape/Render/BridgeDecks.h"
#include "landscape/Render/ForestCells.h"
#include "landscape/Render/Frame.h"
#include "landscape/Render/LandCells.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/MapScene.h"
#include "landscape/Render/MapSceneArmies.h"
#include "landscape/Render/PassabilityMap.h"
#include "landscape/Render/WorldResources.h"
#include "landscape/Surface.h"
#include "landscape/Terrain.h"
#include "platform/Video/VideoDevice.h"

namespace {

TMapScene Items;
TLandCells Land;
TForestCells Forest;
TMapFrameInputs Inputs;
// The leaders the figures show, one per army, taken from the rosters when a figure is made.
std::vector<TUnit> Leaders;
// A scenario start asked for the map image; it is drawn on the main thread before the first frame.
bool MapImageDue = false;
bool MapImageMade = false;
// The scene group of the quad that lays the windows' picture over the map.
constexpr int32_t MapGuiQuadGroup = 0x4000;

TGameSession& Game() { return GameSession(); }

T3D_RenderPass* GuiPass() {
  T3D_Render* render = MapSceneContext().Host.Render;
  T3D_Scene* scene = render != nullptr ? render->Scene_Find(GuiSceneName) : nullptr;
  return scene != nullptr ? scene->RenderPass_Find("GUI") : nullptr;
}
TMapSceneContext& Context() { return MapSceneContext(); }

// The material lists follow the scene: the items' instance lists are rebuilt with the landscape.
void TakeMaterialLists() {
  TMapMaterialLists& lists = Inputs.Lists;
  lists = {};
  for (auto* cells : {&Land.PlainCellSceneMeshes, &Land.HillCellSceneMeshes, &Land.WaterCellSceneMeshes})
    lists.Land.push_back(cells);
  for (auto* plants :
       {&Forest.PlantFoliageSceneMeshes, &Forest.PlantTrunkSceneMeshes, &Forest.PlantGrassSceneMeshes})
    lists.Forest.push_back(plants);
  for (auto* instances : {&Items.BuildingInstances, &Items.ObjectInstances})
    for (const std::vector<int32_t>& list : *instances) lists.Items.push_back(&list);
  lists.Armies = &MapArmies();
}

bool ArmySource(int32_t army, TArmyOnMap& out) {
  const TCampaignState& state = Game().State;
  if (army < 0 || army > state.ArmyCount || size_t(army) >= state.ArmyTable.size()) return false;
  const TGameArmy& record = state.ArmyTable[size_t(army)];
  out = {};
  if (size_t(army) < state.ArmyUnitsTable.size()) {
    const TArmyUnits& roster = state.ArmyUnitsTable[size_t(army)];
    const TUnit* first = nullptr;
    for (int32_t place = 1; place <= RosterPlaces && first == nullptr; ++place)
      if (roster.Place(place).TypeIndex > 0) first = &roster.Place(place);
    if (first != nullptr) {
      // A copy: the roster may change on the worker while the figure is built.
      if (Leaders.size() <= size_t(army)) Leaders.resize(size_t(army) + 1);
      std::memcpy(&Leaders[size_t(army)], first, sizeof(TUnit));
      out.Leader = &Leaders[size_t(army)];
    }
  }
  out.Alive = record.Alive != 0;
  out.Building = record.Building;
  out.Hidden = record.Hidden != 0;
  out.Position =
      Map_PointOnSurface(Game().Map, Vec3_Make(record.Position[0], record.Position[1], record.Position[2]));
  out.Direction = record.HeadingShown;
  return true;
}

int32_t LoadAvatar(int32_t type) {
  TRulesTables& rules = Game().Rules;
  if (type <= 0 || type > rules.UnitCount) return -1;
  return Army_LoadAvatar(GameWorld(), Context().Host, rules.UnitTypeTable[type], type);
}

void BuildTerrain() {
  TMapState& map = Game().Map;
  TTerrainState terrain;
  // The scenario loading screen's bar follows the terrain's passes and cells.
  TLandPassOptions options;
  options.ProgressStep = [] { ++LoadProgressCount; };
  Land_CalkTexturesAndNormals(map, terrain, options);
  TMapRenderHost host = Context().Host;
  host.ProgressStep = [] { ++LoadProgressCount; };
  Cells_BuildLand(Land, map, terrain.LandCellsPerRow, host);
  // The bridges enter the scene after the terrain: the decks the grass bends onto come from the
  // same model files.
  const float scale = Context().Scene ? Context().Scene->DefBuildingScale : TMapScene{}.DefBuildingScale;
  const TBridgeDecks decks = Bridge_DecksFromModelFiles(map, Context().Host.Folders, scale);
  Cells_BuildForest(Forest, {&map, &GameWorld(), 1.0f, &decks}, terrain.ForestCellsPerRow,
                    terrain.LandCellsPerRow, host);
  TakeMaterialLists();
}

void SortScene() {
  if (T3D_Scene* scene = MapPipe_Scene(Context().Host)) scene->Mesh_Sort("MAIN");
}

// The passability pass over the game's map scene, or without its picture.
void BindPassability() {
  TMapPassabilityLinks& links = MapPassabilityLinks;
  links.CanDraw = [] {
    const TMapRenderHost& host = Context().Host;
    return host.Render != nullptr && host.Render->Device != nullptr &&
           host.Render->Device->OnDeviceThread() && MapPipe_Scene(host) != nullptr;
  };
  links.Draw = [] {
    // The decks are read from the scene the picture is drawn from, and kept for the figures and
    // the armies; the landscape's start has read them already, and the model may be reading them.
    if (!MapBridgeDecks().DeckVertices) MapBridgeDecks() = MapScene_BridgeDecks(Context());
    Land_CalkPassabilityOnMap(Game().Map, TTerrainState{}, {}, &GameMapPipe(), Context().Host, &GameWorld(),
                              MapBridgeDecks());
  };
  links.Ground = [] {
    TPassabilitySources sources;
    sources.ProgressStep = [] { ++LoadProgressCount; };
    Land_CalkPassability(Game().Map, TTerrainState{}, {}, sources);
  };
  Game().Hooks.Land_CalkPassability = MapPassability_Calk;
  MapScreenLinks.FinishStart = [] { MapPassability_Finish(Game()); };
}

}  // namespace

void Map_ResetCamera() {
  TMapPipe& pipe = GameMapPipe();
  const TCampaignState& state = Game().State;
  if (!state.ArmyTable.empty()) {
    const TGameArmy& hero = state.ArmyTable[0];
    // At the hero's height: on high ground a pivot at 0 puts the eye inside the hills and woods.
    pipe.MapCameraPos = {hero.Position[0], hero.Position[1], hero.Position[2]};
  }
  pipe.MapCameraDistance = 100;
  pipe.MapCameraYaw = 0;
  pipe.MapCameraPitch = 0.5235988f;
  MapTargetBuilding = 0;
  Map_ClampCamera();
  MapPipe_UpdateCamera(pipe);
}

void Map_BuildScreen() {
  // The screen quad lays the windows' picture (the "2D" scene's GUI target) over the map; it stays
  // in "MAP" from one start to the next.
  TSupportRender& support = SupportRender();
  T3D_Scene* map = MapPipe_Scene(Context().Host);
  T3D_SceneMesh* quad =
      map != nullptr && support.MapGuiQuad >= 0 ? map->Mesh_Get(support.MapGuiQuad) : nullptr;
  if (quad == nullptr || quad->Mesh != support.GuiQuadMesh) {
    const int32_t index = MapScene_CreateGuiQuad(support, MapGuiQuadGroup);
    quad = map != nullptr && index >= 0 ? map->Mesh_Get(index) : nullptr;
  }
  const T3D_RenderPass* gui = GuiPass();
  if (quad != nullptr && gui != nullptr && gui->Target >= 0) {
    T3D_SceneMeshTexture texture;
    texture.Slot = gui->Target, texture.Stage = 0, texture.Clamp = 1;
    quad->Textures.assign(1, texture);
  }
  Map_BuildNamePlates();
  Map_ResetState();
}

namespace {

void RenderMapImage() {
  TMapPipe& pipe = GameMapPipe();
  if (pipe.MapImageTarget < 0 || Inputs.Map == nullptr) return;
  // The image's top view moves the camera and the sun: both are put back for the map's frames.
  const TVec3 at = pipe.MapCameraPos;
  const float distance = pipe.MapCameraDistance, yaw = pipe.MapCameraYaw, pitch = pipe.MapCameraPitch,
              angle = pipe.MapCameraViewAngle;
  TLightState& light = GameLight();
  // The picture has the even light of one set, whatever the hour.
  Light_Blend(light, 18, 18, false, false, 0);
  MapPipe_RenderMapImage(pipe, Context().Host, Inputs, 0);
  pipe.MapCameraPos = at;
  pipe.MapCameraDistance = distance, pipe.MapCameraYaw = yaw, pipe.MapCameraPitch = pitch;
  pipe.MapCameraViewAngle = angle;
  Light_SetTimeOfDay(light, Game().State.GameClock);
  light.LightChanged = true;
  MapPipe_UpdateCamera(pipe);
  MapImageMade = true;
  // A scripted run keeps the picture beside its frames for a person to look at.
  if (Script_Running())
    Map_WriteMapImage(
        (std::filesystem::path(Script_DefaultFramesDir()) / "MapBinding-MapImage.png").string());
}

void RenderScene(bool picking) {
  // The map image first: the minimap in the windows' sprites below shows it in this very frame.
  if (MapImageDue && MapPipe_Scene(Context().Host) != nullptr) {
    MapImageDue = false;
    RenderMapImage();
  }
  // The windows' sprites of this frame into the GUI target first; the map's quad shows them.
  Map_RenderWindowSprites(Context().Host.Render);
  T3D_Scene* scene = MapPipe_Scene(Context().Host);
  if (scene == nullptr) return;
  if (picking) {
    scene->RenderPass_Enable("CP_XYZ", true);
    scene->RenderPass_Enable("CP_INDEX", true);
  }
  MapPipe_RenderFrame(GameMapPipe(), Context().Host, Inputs);
  if (picking) {
    scene->RenderPass_Enable("CP_XYZ", false);
    scene->RenderPass_Enable("CP_INDEX", false);
  }
}

// The pass draws into a square target (-1: the screen again) with the screen's picture in its top
// part: the projection is squeezed to the screen's height over its width and moved up.
void SetPassScale(const char* passName, int32_t target) {
  T3D_Scene* scene = MapPipe_Scene(Context().Host);
  T3D_RenderPass* pass = scene != nullptr ? scene->RenderPass_Find(passName) : nullptr;
  if (pass == nullptr) return;
  MapPipe_SetPassTarget(Context().Host, passName, target);
  const TMapPipe& pipe = GameMapPipe();
  pass->FitScreenToTarget(pipe.PipeWidth, pipe.PipeHeight);
}

// The map as it stands, once, into the target the "2D" scene's blur reads: the pop-up screens over
// the map show it blurred behind their panels. Without the windows' picture (its quad and pass).
void RenderBackdrop() {
  const TMapPipe& pipe = GameMapPipe();
  T3D_Scene* scene = MapPipe_Scene(Context().Host);
  T3D_RenderPass* main = scene != nullptr ? scene->RenderPass_Find("MAIN") : nullptr;
  if (main == nullptr || pipe.BackdropTarget < 0) return;
  const bool gui = scene->RenderPass_Find("GUI") != nullptr;
  const uint8_t overlay = main->Overlay;
  const int32_t filter = main->GroupFilter;
  auto rebuild = [&] {
    MapPipe_Invalidate(Context().Host);
    if (T3D_RenderPass* cull = scene->RenderPass_Find("PIPE")) cull->Pipeline_Calculate();
  };
  scene->RenderPass_Enable("1DEPTH", false);
  if (gui) {
    scene->RenderPass_Enable("GUI", false);
    main->SetGroupFilter(filter | MapGuiQuadGroup);
    rebuild();
  } else {
    main->SetOverlay(false);
  }
  SetPassScale("EARLY_Z", pipe.BackdropTarget);
  SetPassScale("MAIN", pipe.BackdropTarget);
  scene->Render(false);
  SetPassScale("EARLY_Z", -1);
  SetPassScale("MAIN", -1);
  main->SetOverlay(overlay != 0);
  scene->RenderPass_Enable("1DEPTH", true);
  if (gui) {
    scene->RenderPass_Enable("GUI", true);
    main->SetGroupFilter(filter);
    rebuild();
  }
}

void BindSceneHooks() {
  TGameSceneHooks& scene = Game().Scene;
  scene.ClearArmies = [] { MapScene_ClearArmies(true); };
  scene.ClearMap = [] {
    MapScene_Clear(Context());
    MapBridgeDecks() = {};  // the old map's bridges
    Leaders.clear();
    TakeMaterialLists();
  };
  scene.BuildTerrain = BuildTerrain;
  scene.SetArmyCount = [](int32_t armies) {
    MapArmies().ArmyRenderTable.resize(size_t(std::max(armies, 0)) + 1);
  };
  scene.AddLandscape = [] {
    MapScene_AddLandscape(Context());
    TakeMaterialLists();
    // The armies stand on the decks of the bridges just added from the start's first step on.
    MapBridgeDecks() = MapScene_BridgeDecks(Context());
  };
  // One step of the loading bar per army the campaign's start plans.
  Game().Strategic.Services.Loading_Progress = [] { ++LoadProgressCount; };
  // An army's stored height follows the ground and the decks its figure is drawn on.
  Game().Strategic.Services.Land_PointOnSurface = [](float(&position)[3]) {
    Land_PutArmyOnSurface(Game().Map, MapBridgeDecks(), position);
  };
  scene.AddArmies = [] { MapScene_AddArmies(Context(), MapArmies(), Game().State.ArmyCount); };
  scene.UpdateArmy = Map_RequestArmyUpdate;
  scene.SortScene = SortScene;

  MapSceneHooks.SortScene = SortScene;
  MapSceneHooks.UpdateListener = [] {
    if (!MusicEnabled) return;
    const TMapPipe& pipe = GameMapPipe();
    const TMapListener at = Map_ListenerAt(pipe.MapCameraMatrix, pipe.MapCameraDistance);
    Sound_SetListener({at.Eye.x, at.Eye.y, at.Eye.z}, {at.Facing.x, at.Facing.y, at.Facing.z},
                      {at.Up.x, at.Up.y, at.Up.z});
  };
  MapSceneHooks.RefreshView = [] { MapPipe_UpdateCamera(GameMapPipe()); };
  MapSceneHooks.SetPassScale = SetPassScale;
  MapSceneHooks.RenderBackdrop = RenderBackdrop;
  MapSceneHooks.SetLightConstants = [] {
    MapPipe_SetLightConstants(GameMapPipe(), Context().Host, GameLight(), Inputs.LightInputs, Inputs.Lists);
  };
}

// The overlay's banners and plates follow what the scene shows: an army's banner only over its
// figure, a building's plate only while its model is in view, at its model's top.
void BindOverlayHooks() {
  MapOverlayHooks.ArmyInScene = [](int32_t army) {
    const std::vector<TMapArmyGameRender>& figures = MapArmies().ArmyRenderTable;
    return army >= 0 && size_t(army) < figures.size() && figures[size_t(army)].Shown != 0 &&
           figures[size_t(army)].Figure.BodySceneMesh >= 0;
  };
  MapOverlayHooks.BuildingVisible = [](int32_t building) {
    return MapScene_BuildingInView(Context(), building);
  };
  MapOverlayHooks.BuildingHeight = [](int32_t building) {
    float top = MapPlateDefaultHeight;
    return MapScene_BuildingTop(Context(), building, top) ? top : MapPlateDefaultHeight;
  };
}

}  // namespace

void Map_RenderWindowSprites(T3D_Render* render) {
  T3D_Scene* windows = render != nullptr ? render->Scene_Find(GuiSceneName) : nullptr;
  T3D_RenderPass* gui = windows != nullptr ? windows->RenderPass_Find("GUI") : nullptr;
  if (gui == nullptr) return;
  // Only the sprites, on a clear see-through target: the backdrop is the map itself.
  const uint8_t ownQuad = gui->OwnQuad;
  const uint32_t clear = gui->ClearColour;
  gui->OwnQuad = 0, gui->ClearColour = 0;
  windows->RenderPass_Enable("MAIN", false);
  windows->Render(false);
  windows->RenderPass_Enable("MAIN", true);
  gui->OwnQuad = ownQuad, gui->ClearColour = clear;
}

void Map_RequestMapImage() {
  MapImageDue = true;
  MapImageMade = false;
}

void Map_BindGame() {
  TMapSceneContext& context = Context();
  context.Host.Render = SupportRender().Render.get();
  context.Host.Folders = GameData().Folders;
  context.Host.Program = TMapProgram::Game;
  context.Pipe = &GameMapPipe();
  context.Scene = &Items;
  // The trees' edges follow the player's option, as the arena's figures do.
  Items.Render_ATOC = GameArena().AlphaToCoverage;
  context.Map = &Game().Map;
  context.World = &GameWorld();
  context.Land = &Land;
  context.Forest = &Forest;

  TMapArmies& armies = MapArmies();
  armies.UnitAvatarMeshes = &GameWorld().UnitAvatarMeshes;
  armies.Rules.Rules = &Game().Rules;
  armies.Source = ArmySource;
  armies.LoadAvatar = LoadAvatar;

  Inputs.Map = &Game().Map;
  Inputs.Light = &GameLight();
  TakeMaterialLists();

  BindSceneHooks();
  BindOverlayHooks();
  Map_BindStartHooks();
  MapScreenLinks.RenderScene = RenderScene;
  // The windmills' sails and the other animated buildings and objects, on the screens' clock.
  MapScreenLinks.AnimateObjects = [](int32_t time) { MapScene_AnimateObjects(Context(), time); };
  BindPassability();
  // The scenario start made the emitters (their own copies of the loops, placed on the land).
  MapScreenLinks.TakeAmbience = [] {
    MapAmbientEmitters.clear();
    for (const TMapAmbienceEmitter& emitter : MapAmbience())
      MapAmbientEmitters.push_back({emitter.X, emitter.Y, emitter.Z, emitter.NightSound, emitter.DaySound});
  };
  MapAmbience_Play = [](int32_t slot, bool play) {
    if (!MusicEnabled || slot <= 0) return;
    if (play)
      Sound_Play(slot, true, true);
    else
      Sound_Stop(slot);
  };
  Script_MapPoint = Map_ItemScreenPoint;
  // A press while the hero marches stops him: a script waits for "halted" before its next order.
  Script_Reporters["map"] = [] {
    const TCampaignState& state = Game().State;
    if (state.ArmyTable.empty()) return std::string("none");
    const TGameArmy& hero = state.ArmyTable[size_t(HeroArmy)];
    return std::string(Army_HasPath(state, HeroArmy) ? "marching" : "halted") +
           " hero=" + std::to_string(std::lrint(hero.Position[0])) + "," +
           std::to_string(std::lrint(hero.Position[2]));
  };
  AssaultHooks.Simulate = [](TArmyUnits& hero, TArmyUnits& foe) {
    Assault_OpeningVolley(Game(), Assault_EnemyArmy(), hero, foe);
  };
}

bool Map_WriteMapImage(const std::string& enginePath) {
  T3D_Render* render = Context().Host.Render;
  const TMapPipe& pipe = GameMapPipe();
  if (!MapImageMade || render == nullptr || pipe.MapImageTarget < 0) return false;
  const int32_t size = pipe.MapImageSize;
  TVideoDevice* device = render->Device;
  T3D_Texture* target = render->Texture_Get(pipe.MapImageTarget);
  if (device == nullptr || target == nullptr || target->Surface == nullptr) return false;
  TVideoSurface* copy = nullptr;
  if (device->CreateOffscreenPlainSurface(size, size, target->Surface->Format(), D3DPOOL_SYSTEMMEM, &copy) !=
      D3D_OK)
    return false;
  std::vector<uint8_t> rgb;
  TVideoLockedRect locked{};
  if (device->GetRenderTargetData(target->Surface, copy) == D3D_OK &&
      device->LockRect(copy, &locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    rgb.resize(size_t(size) * size_t(size) * 3);
    for (int32_t y = 0; y < size; ++y)
      for (int32_t x = 0; x < size; ++x) {
        const uint8_t* texel = static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * 4;
        for (int k = 0; k < 3; ++k)
          rgb[(size_t(y) * size_t(size) + size_t(x)) * 3 + size_t(k)] = texel[2 - k];
      }
    device->UnlockRect(copy);
  }
  device->Release(copy);
  return !rgb.empty() && Png_Write(enginePath, size, size, rgb);
}
