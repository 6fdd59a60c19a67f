#pragma once
// The game's map scene: its army figures, the roster snapshots of the camp and building screens,
// the menu backdrop, and the per-frame updates after the campaign step (models, animations,
// shadows, light, listener, ambient loops).
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "gamedata/Global/UnitRecord.h"

struct TMapArmies;
struct TMapSceneContext;
struct TGameSession;
struct TBridgeDecks;
struct TMapState;

// The figures of the running game's armies and the scene they are drawn in.
TMapArmies& MapArmies();
TMapSceneContext& MapSceneContext();
extern bool MapSceneResort;
// The bridge decks the last passability pass read from the scene (none before one ran); the armies'
// figures and the path markers stand on them.
TBridgeDecks& MapBridgeDecks();
// Where a point of the map is shown: on the terrain, or on a bridge's deck.
TVec3 Map_PointOnSurface(const TMapState& map, const TVec3& point);

// The device and scene work of the map that the loader or the scenario start provides; empty:
// the landscape's own routines on MapSceneContext() where they exist, else nothing.
struct TMapSceneHooks {
  std::function<void(int32_t army)> UpdateArmy;  // rebuild the figure now (main thread)
  std::function<void(int32_t army, bool remove)> RemoveArmy;
  std::function<void(int32_t building, int32_t army)> AddToPlate;  // the building's plate list
  std::function<void()> SortScene;                                 // "MAP" by its "MAIN" pass
  std::function<void()> RefreshView;        // shadow cascades and the journal minimap's view
  std::function<void()> UpdateListener;     // the 3D listener at the camera
  std::function<void()> SetLightConstants;  // the pipe's light constants
  std::function<void(const char* pass, int32_t target)> SetPassScale;
  std::function<void()> RenderBackdrop;
};
extern TMapSceneHooks MapSceneHooks;

// Rebuilds the army's figure now, or marks it stale while the worker runs the step or the call
// comes from another thread than the main one.
void Map_RequestArmyUpdate(int32_t army);
// The thread the map scene belongs to (the one that called Map_CreateWindow or the tests').
void MapScene_SetMainThread();

void MapScene_ClearArmies(bool remove);
void Army_CopyRoster(const TArmyUnits& source, TArmyUnits& target);
bool Army_RosterChanged(const TArmyUnits& current, const TArmyUnits& snapshot);
void MapPipe_SetPassScale(const char* passName, int32_t target);
void MapPipe_RenderBackdrop();

void MapArmies_UpdateModels(int64_t step);
void MapArmies_Animate(int64_t step);
// The frame draws before it rebuilds the figures a load or start marked stale: done at once (on
// the main thread, outside the drawing) so that the map's first frame shows the armies.
void MapArmies_ShowNow();
void Map_UpdateScene();
void Map_UpdateListener();
// The listener at a camera: its eye (the matrix on (0, distance, 0)), the unit facing towards the
// looked-at point (the matrix on the origin) and the world's up without its part along the facing.
struct TMapListener {
  TVec3 Eye, Facing, Up;
};
TMapListener Map_ListenerAt(const TMatrix4& camera, float distance);
// Switches the ambient loops; returns the part of the day (1 day, 2 night).
int32_t Map_SetAmbient(bool on);
// 2 (night) before 06:46 and from 20:10, else 1.
int32_t Map_DayPart(int64_t gameClock);

// One ambient emitter of the scenario's sound map.
struct TMapAmbience {
  float X = 0, Y = 0, Z = 0;
  int32_t NightLoop = -1, DayLoop = -1;  // sound slots
};
extern std::vector<TMapAmbience> MapAmbientEmitters;
// Plays (looped, from its start) or stops a sound slot; empty: nothing.
extern std::function<void(int32_t slot, bool play)> MapAmbience_Play;
