#pragma once
// Army figures on the map: each army's leader as a personage in "MAP", refreshed when the army
// moves, changes equipment or is hidden. The army records belong to the campaign model; a source
// function reads what a figure needs of them.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "landscape/Render/MapScene.h"
#include "landscape/Render/Personage.h"

struct TArmyOnMap {
  const TUnit* Leader = nullptr;  // the first unit of the roster; none: no figure
  bool Alive = false;
  int32_t Building = 0;  // inside a building when above 0
  bool Hidden = false;
  TVec3 Position{0, 0, 0};
  int64_t Direction = 0;  // radians x 10000
};

struct TWorldResources;
struct TMapRenderHost;

struct TMapArmies {
  std::vector<TMapArmyGameRender> ArmyRenderTable;
  // Map figure mesh slots per unit type (one entry once loaded): the world's list when given.
  std::vector<std::vector<int32_t>>* UnitAvatarMeshes = nullptr;
  std::vector<std::vector<int32_t>> OwnAvatarMeshes;
  // Reads army n; false when there is no such army.
  std::function<bool(int32_t army, TArmyOnMap& out)> Source;
  // Loads the unit type's map figure, returning its first mesh slot or -1.
  std::function<int32_t(int32_t unitType)> LoadAvatar;
  // True while the map's drawing worker runs; figures are not touched then.
  std::function<bool()> DrawingWorkerRunning;
  TPersonageRules Rules;
  // Animation clock of new figures' first animation.
  int32_t Time = 0;
};

// Loads the unit type's map figure from the personages folder into the world's avatar list and
// the type's model slot; the first mesh slot, or -1 without a model file or when it did not load.
int32_t Army_LoadAvatar(TWorldResources& world, const TMapRenderHost& host, TUnit& unitType, int32_t type);

// The game's figures of armies 0..count, then the draw order of "MAIN".
void MapScene_AddArmies(const TMapSceneContext& context, TMapArmies& armies, int32_t count);
// Creates or refreshes army n's figure. While the drawing worker runs the army is only marked;
// the next call that finds the worker idle refreshes every marked army too.
void Army_UpdateOnMap(const TMapSceneContext& context, TMapArmies& armies, int32_t army);
void Army_RemoveFromMap(const TMapSceneContext& context, TMapArmies& armies, int32_t army, bool remove);
int32_t Army_CreateEquipmentMesh(const TMapSceneContext& context, int32_t item, int32_t meshSlot,
                                 int32_t army, const std::string& name);
