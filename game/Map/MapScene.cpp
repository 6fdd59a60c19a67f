/*
 * Keeps the map's army figures, view, listener and ambient loops in line with the campaign's
 * state. Changes to a figure go through Map_RequestArmyUpdate, which rebuilds it at once on the
 * main thread or marks its render entry while drawing or from another thread. The frame then calls
 * MapArmies_UpdateModels, Map_UpdateScene and MapArmies_Animate in that order: stale figures are
 * rebuilt and placed, the scene is sorted and refreshed, and the figures are posed. MapSceneHooks
 * replaces or supplies the device work, so the code also runs without a renderer.
 */
#include "game/Map/MapScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "game/Map/MapScreen.h"
#include "game/Map/MapState.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/ScreenText.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/MapSceneArmies.h"
#include "landscape/Surface.h"

bool MapSceneResort = false;
std::vector<TMapAmbience> MapAmbientEmitters;
std::function<void(int32_t slot, bool play)> MapAmbience_Play;
TMapSceneHooks MapSceneHooks;

namespace {

// Starts as the thread that initialises the program's globals; MapScene_SetMainThread moves it
// when the map belongs to another.
std::thread::id MainThread = std::this_thread::get_id();
bool AmbientOn = false;
std::vector<int32_t> ShownBuilding;  // per army: the building change the figures last showed
// The day part whose loops were last chosen, so that Map_SetAmbient can tell when day turns to
// night.
int32_t AmbientPart = 0;

TCampaignState& State() { return Map_Session().State; }

// The render table can be shorter than the army table, or empty, so callers must expect null.
TMapArmyGameRender* RenderEntry(int32_t army) {
  auto& table = MapArmies().ArmyRenderTable;
  if (army < 0 || size_t(army) >= table.size()) return nullptr;
  return &table[size_t(army)];
}

void UpdateArmyNow(int32_t army) {
  // A rebuilt figure takes new scene meshes out of the sorted order: left so, the land drawn after
  // the windows' quad hid the map's controls.
  MapSceneResort = true;
  if (MapSceneHooks.UpdateArmy) {
    MapSceneHooks.UpdateArmy(army);
    return;
  }
  if (MapSceneContext().Host.Render != nullptr) Army_UpdateOnMap(MapSceneContext(), MapArmies(), army);
}

bool HasPath(const TCampaignState& state, int32_t army) {
  const auto& trackers = state.Paths.ArmyTrackerTable;
  return army >= 0 && size_t(army) < trackers.size() && trackers[size_t(army)].PathLength > 0;
}

}  // namespace

TMapArmies& MapArmies() {
  static TMapArmies armies = [] {
    TMapArmies made;
    // Lets the landscape's army routines ask whether the worker overlap is on, without knowing the
    // game's flag.
    made.DrawingWorkerRunning = [] { return MapRenderBusy.load(); };
    return made;
  }();
  return armies;
}

TMapSceneContext& MapSceneContext() {
  static TMapSceneContext context;
  return context;
}

TBridgeDecks& MapBridgeDecks() {
  static TBridgeDecks decks;
  return decks;
}

TVec3 Map_PointOnSurface(const TMapState& map, const TVec3& point) {
  return Land_PointOnSurface(map, MapBridgeDecks(), point, true);
}

void MapScene_SetMainThread() { MainThread = std::this_thread::get_id(); }

void Map_RequestArmyUpdate(int32_t army) {
  if (MapRenderBusy.load() || std::this_thread::get_id() != MainThread) {
    // No scene or device work beside the drawing: the model pass after the hand-back rebuilds it.
    if (TMapArmyGameRender* entry = RenderEntry(army)) entry->BeingUpdated = 1;
    return;
  }
  UpdateArmyNow(army);
}

// Takes the figures off the scene and empties the army tables. The figures go first, because their
// removal still needs the army's index and render entry; an already empty army table means there
// is nothing to do.
void MapScene_ClearArmies(bool remove) {
  TCampaignState& state = State();
  if (state.ArmyTable.empty()) return;
  for (auto& items : state.ArmyItemsTable) items.clear();
  auto& trackers = state.Paths.ArmyTrackerTable;
  for (int32_t a = 0; a <= state.ArmyCount && size_t(a) < state.ArmyTable.size(); ++a) {
    if (MapSceneHooks.RemoveArmy)
      MapSceneHooks.RemoveArmy(a, remove);
    else if (MapSceneContext().Host.Render != nullptr)
      Army_RemoveFromMap(MapSceneContext(), MapArmies(), a, remove);
    // Done is called on the tracker before its table is cleared below.
    if (size_t(a) < trackers.size()) trackers[size_t(a)].Done();
  }
  state.ArmyTable.clear();
  ShownBuilding.clear();
  MapArmies().ArmyRenderTable.clear();
  state.ArmyUnitsTable.clear();
  state.ArmyItemsTable.clear();
  trackers.clear();
  state.ArmyRelationTable.clear();
  state.BuildingRelationTable.clear();
}

void Army_CopyRoster(const TArmyUnits& source, TArmyUnits& target) {
  // The snapshot is a plain byte copy, so TArmyUnits must stay trivially copyable: a member owning
  // memory would end up shared by both rosters.
  std::memcpy(&target, &source, sizeof target);
}

bool Army_RosterChanged(const TArmyUnits& current, const TArmyUnits& snapshot) {
  // A unit is known by its place: places are kept while the camp or building screen is open, and
  // a unit moved, hired or dismissed there shows as a change of the place.
  for (int32_t place = 1; place <= RosterPlaces; ++place) {
    const TUnit& now = current.Place(place);
    const TUnit& then = snapshot.Place(place);
    // An index above 0 marks a taken place. Two empty places count as equal whatever old data they
    // still hold, hence the skip on the next line.
    if ((now.TypeIndex > 0) != (then.TypeIndex > 0)) return true;
    if (then.TypeIndex <= 0) continue;
    if (now.TypeIndex != then.TypeIndex ||
        std::memcmp(now.BonusSet, then.BonusSet, sizeof now.BonusSet) != 0 ||
        std::memcmp(now.Equipment, then.Equipment, sizeof now.Equipment) != 0 ||
        !(now.CurrentStats == then.CurrentStats) ||
        std::memcmp(now.Weapon, then.Weapon, sizeof now.Weapon) != 0 ||
        now.HasSpearWeapon != then.HasSpearWeapon || now.Experience != then.Experience ||
        now.ExperienceLevel != then.ExperienceLevel)
      return true;
  }
  return false;
}

// Runs on the main thread after the worker has handed back. First the rebuilds put off by
// Map_RequestArmyUpdate are done, then building changes, then the figure is placed. With step 0
// the building changes wait for a later call, while stale figures are still rebuilt.
void MapArmies_UpdateModels(int64_t step) {
  TCampaignState& state = State();
  const TMapSceneContext& context = MapSceneContext();
  for (int32_t a = 0; a <= state.ArmyCount && size_t(a) < state.ArmyTable.size(); ++a) {
    TMapArmyGameRender* entry = RenderEntry(a);
    if (entry != nullptr && entry->BeingUpdated) {
      // Cleared before the rebuild, so that a new request raised during it is not lost.
      entry->BeingUpdated = 0;
      UpdateArmyNow(a);
    }
    TGameArmy& army = state.ArmyTable[size_t(a)];
    if (!army.Alive) continue;
    // The model's changed-building mark is the model's (contacts read it, saves keep it): the map
    // remembers which building change it has shown instead of clearing the mark.
    if (ShownBuilding.size() <= size_t(a)) ShownBuilding.resize(size_t(a) + 1, 0);
    if (step > 0 && army.BuildingChanged && ShownBuilding[size_t(a)] != army.Building) {
      // Leaving a building (Building is 0) rebuilds the figure without touching a plate list.
      if (army.Building > 0 && MapSceneHooks.AddToPlate) MapSceneHooks.AddToPlate(army.Building, a);
      UpdateArmyNow(a);
      ShownBuilding[size_t(a)] = army.Building;
    }
    // Fetched again, because a rebuild may have grown the render table and left the old pointer
    // dangling.
    entry = RenderEntry(a);
    if (entry == nullptr || !entry->Shown || context.Host.Render == nullptr || context.Scene == nullptr)
      continue;
    // The heading is in ten-thousandths of a radian, turned by half a circle: heading 0 gives
    // 3.1416, and 15708 gives 4.7124.
    const float angle = float(double(army.HeadingShown + 31416) / 10000.0);
    const TVec3 at = Map_PointOnSurface(Map_Session().Map,
                                        Vec3_Make(army.Position[0], army.Position[1], army.Position[2]));
    Personage_Place(*context.Host.Render, MapSceneName, MapArmies().Rules, entry->Figure,
                    context.Scene->DefArmyScale, angle, at.x, at.y, at.z);
  }
}

void MapArmies_ShowNow() {
  if (MapRenderBusy.load() || std::this_thread::get_id() != MainThread) return;
  MapArmies_UpdateModels(0);
  Map_UpdateScene();
  MapArmies_Animate(0);
}

void MapArmies_Animate(int64_t step) {
  TCampaignState& state = State();
  const TMapSceneContext& context = MapSceneContext();
  for (int32_t a = 0; a <= state.ArmyCount && size_t(a) < state.ArmyTable.size(); ++a) {
    TMapArmyGameRender* entry = RenderEntry(a);
    if (entry == nullptr || !state.ArmyTable[size_t(a)].Alive || !entry->Shown) continue;
    // An army with a path still stands when the step is 0, so the figures relax while game time is
    // stopped.
    const bool walking = step != 0 && HasPath(state, a);
    const int32_t clock = Clock_GetTime(true);
    // Just the first letter of the current name is compared, so an animation that already fits is
    // not restarted in every frame.
    if (walking && (entry->AnimationName.empty() || entry->AnimationName[0] != 'w')) {
      entry->AnimationName = "walk";
      Personage_SetAnimation(entry->Figure, "walk", clock, true);
    } else if (!walking && (entry->AnimationName.empty() || entry->AnimationName[0] != 'r')) {
      entry->AnimationName = "relax";
      Personage_SetAnimation(entry->Figure, "relax", clock, true);
    }
    if (context.Host.Render == nullptr) continue;
    int32_t time = clock;
    // A walking figure is posed by the army's own Walked value instead of the clock, which ties
    // its legs to its march rather than to real time.
    if (walking && size_t(a) < state.ArmyMoveStates.size()) time = state.ArmyMoveStates[size_t(a)].Walked;
    Personage_Animate(*context.Host.Render, MapSceneName, entry->Figure, time, 0);
  }
}

void Map_UpdateScene() {
  const TMapSceneContext& context = MapSceneContext();
  // Read before the hooks run, since both flags are cleared at the end. Either one makes the
  // pipe's picture invalid.
  const bool changed = MapSceneRefresh || MapSceneResort;
  if (context.Host.Render != nullptr && context.Pipe != nullptr) {
    T3D_Scene* scene = MapPipe_Scene(context.Host);
    // Sorted before the view is refreshed and the light set, so that those work on the final order
    // of the meshes.
    if (MapSceneResort && scene != nullptr && MapSceneHooks.SortScene) MapSceneHooks.SortScene();
    if (MapSceneRefresh) {
      if (MapSceneHooks.RefreshView) MapSceneHooks.RefreshView();
      Map_UpdateListener();
    }
    context.Pipe->MapTimeValue = float(Clock_GetTime(true));
    if (MapSceneHooks.SetLightConstants) MapSceneHooks.SetLightConstants();
    if (changed) MapPipe_Invalidate(context.Host);
  }
  // Cleared even without a renderer, so requests do not pile up in a run that draws nothing.
  MapSceneRefresh = MapSceneResort = false;
}

void Map_UpdateListener() {
  if (MapSceneHooks.UpdateListener) MapSceneHooks.UpdateListener();
}

TMapListener Map_ListenerAt(const TMatrix4& camera, float distance) {
  const TVec4 eye = Vec4_Transform({0, distance, 0, 1}, camera);
  const TVec4 at = Vec4_Transform({0, 0, 0, 1}, camera);
  TMapListener out;
  out.Eye = {eye.x, eye.y, eye.z};
  out.Facing = Vec3_Normalize(Vec3_Sub({at.x, at.y, at.z}, out.Eye));
  const TVec3 up{0, 1, 0};
  // The part of up lying along the facing is taken away, which leaves a vector at right angles to
  // it. Facing (0, -1, 0) gives along = -1 and rest = (0, 0, 0), the case handled below.
  const float along = Vec3_Dot(up, out.Facing);
  const TVec3 rest{up.x - along * out.Facing.x, up.y - along * out.Facing.y, up.z - along * out.Facing.z};
  // Looking straight down leaves no up: the map's north stands in rather than a vector of NaNs.
  out.Up = Vec3_Dot(rest, rest) > 1e-12f ? Vec3_Normalize(rest) : TVec3{0, 0, 1};
  return out;
}

int32_t Map_DayPart(int64_t gameClock) {
  // The clock counts minutes times 10000. The second modulo keeps a negative clock in range:
  // -10000 is minute -1 and becomes 1439, night. Clock 4060000 is minute 406, the first of the
  // day.
  const int64_t minute = ((gameClock / 10000) % 1440 + 1440) % 1440;
  return minute < 406 || minute >= 1210 ? 2 : 1;
}

// Cheap to call in every step: sounds are touched when the loops are switched on or off or when
// the day part changes, otherwise nothing is restarted.
int32_t Map_SetAmbient(bool on) {
  const int32_t part = Map_DayPart(State().GameClock);
  for (const TMapAmbience& emitter : MapAmbientEmitters) {
    if (!MapAmbience_Play) break;
    if (!on && AmbientOn) {
      MapAmbience_Play(emitter.NightLoop, false);
      MapAmbience_Play(emitter.DayLoop, false);
    } else if (on && (!AmbientOn || part != AmbientPart)) {
      // The loop of the other day part is stopped before the right one starts, so the two do not
      // sound together after a change.
      MapAmbience_Play(part == 1 ? emitter.NightLoop : emitter.DayLoop, false);
      MapAmbience_Play(part == 1 ? emitter.DayLoop : emitter.NightLoop, true);
    }
  }
  AmbientOn = on;
  AmbientPart = part;
  return part;
}

void MapPipe_SetPassScale(const char* passName, int32_t target) {
  if (MapSceneHooks.SetPassScale) MapSceneHooks.SetPassScale(passName, target);
}

void MapPipe_RenderBackdrop() {
  if (MapSceneHooks.RenderBackdrop) MapSceneHooks.RenderBackdrop();
}
