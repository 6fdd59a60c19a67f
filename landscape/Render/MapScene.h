#pragma once
// The map scene's items: buildings, landscape objects, terrain and forest cells and army figures
// as scene meshes of "MAP", each with the shaders, states, groups, sort layer and picking code of
// its kind; the instance lists that tie map items to their scene meshes; showing, hiding and
// animating them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "landscape/Render/MapRender.h"
#include "landscape/Surface.h"

struct TMapPipe;
struct TWorldResources;
struct TLandCells;
struct TForestCells;
struct TOverlayCells;
struct TMapState;
class T3D_Scene;

// Kinds of scene mesh (what MapScene_SetShaders gives each).
enum TMapMeshKind : int32_t {
  MK_BUILDING = 0,
  MK_OBJECT = 1,
  MK_FOLIAGE = 3,
  MK_TRUNK = 4,
  MK_GRASS = 5,
  MK_PLAIN = 6,
  MK_HILL = 7,
  MK_WATER = 8,
  MK_POINT = 9,
  MK_ARMY = 10,
  MK_GRID = 11,
  MK_MOVE = 12,
  MK_PATH_ARROW = 15,
};

// Group bits the passes filter on.
enum : int32_t {
  GROUP_BUILDING = 1,
  GROUP_FOREST = 2,
  GROUP_GRASS = 4,
  GROUP_LAND = 8,
  GROUP_ARMY = 16,
  GROUP_OBJECT = 32,
  GROUP_GRID = 64,
  GROUP_MOVE = 128,
  GROUP_POINT = 512,
  GROUP_ENTRANCE = 0x1000,
  GROUP_COLLISION = 0x2000,
  GROUP_PATH_ARROW = 0x4000,
};

// Kinds of MapScene_AddItem.
enum : int32_t { ITEM_BUILDING = 4, ITEM_OBJECT = 5, ITEM_ARMY_MARKER = 6 };

struct TMapScene {
  // Per item number (entry 0 unused): its scene-mesh indices, the first the root.
  std::vector<std::vector<int32_t>> BuildingInstances{1};
  std::vector<std::vector<int32_t>> ObjectInstances{1};
  std::vector<std::vector<int32_t>> ArmyInstances{1};
  // Every building or object scene mesh whose mesh has bones.
  std::vector<int32_t> AnimatedInstances;
  // Global scales of the options file.
  float DefBuildingScale = 0.5f;
  float DefObjectScale = 0.65f;
  float DefArmyScale = 3.0f;
  // The alpha-to-coverage option for foliage.
  bool Render_ATOC = false;
  // The editor's grid and passability overlays are in the scene.
  bool OverlaysPresent = false;
};

// Everything the map scene works on; the pointers may be null where a caller has no such part.
struct TMapSceneContext {
  TMapRenderHost Host;
  TMapPipe* Pipe = nullptr;
  TMapScene* Scene = nullptr;
  TMapState* Map = nullptr;
  const TWorldResources* World = nullptr;
  TLandCells* Land = nullptr;
  TForestCells* Forest = nullptr;
  TOverlayCells* Overlays = nullptr;  // the editor's
};

// The scene-mesh name of an item: prefix + number (3 digits), and "-" + part for further parts.
std::string MapScene_ItemName(const std::string& prefix, int32_t number, int32_t part = 0,
                              int32_t digits = 3);
// Shaders, states, groups, sort layer and picking code of a scene mesh of the kind.
void MapScene_SetShaders(const TMapSceneContext& context, const std::string& sceneName, int32_t sceneMesh,
                         int32_t kind, const std::string& passName, int32_t number);
// One building (kind 4), object (kind 5) or the editor's army marker (kind 6) into "MAP".
void MapScene_AddItem(const TMapSceneContext& context, int32_t kind, int32_t number);
// The top of a building's model above its position: the highest corner of its meshes' boxes times
// the building's scale and the global one; false when the building has no loaded model.
bool MapScene_BuildingTop(const TMapSceneContext& context, int32_t building, float& top);
// The bridges' decks as the scene holds them now: for each bridge, the model-space vertex positions
// of the last part whose instance carries the entrance group, copied from its kept mesh data, so the
// decks are read later without the renderer (any thread). Empty for a part whose mesh keeps no data.
TBridgeDecks MapScene_BridgeDecks(const TMapSceneContext& context);
// Whether a mesh of the building's model was left in the drawn view by the last culling ("PIPE");
// a model that culling has not seen yet counts while it is drawable.
bool MapScene_BuildingInView(const TMapSceneContext& context, int32_t building);
void MapScene_AddLandCell(const TMapSceneContext& context, int32_t cell);
void MapScene_AddForestCell(const TMapSceneContext& context, int32_t cell);
// The editor's overlays of one land cell: the grid lifted by 0.01, the passability marks by 0.05.
void MapScene_AddOverlayCell(const TMapSceneContext& context, int32_t cell);
// Every land cell's overlays, then the draw order of "MAIN".
void MapScene_AddOverlays(const TMapSceneContext& context);
// The editor's markers of armies 1..MapArmyCount, then the draw order of "MAIN".
void MapScene_AddArmyMarkers(const TMapSceneContext& context);
// Every building, object, terrain cell and forest cell, then the draw order of "MAIN".
void MapScene_AddLandscape(const TMapSceneContext& context);
// Takes every map item out of "MAP" and frees the cell meshes.
void MapScene_Clear(const TMapSceneContext& context);
void MapScene_SetObjectVisible(const TMapSceneContext& context, int32_t object, bool visible);
// The alpha-to-coverage option: foliage and trunks already in "MAP" and those added later.
void MapScene_SetAlphaToCoverage(const TMapSceneContext& context, bool on);
// Plays animation (i mod count) of animated instance i at time + i x 3000.
void MapScene_AnimateObjects(const TMapSceneContext& context, int32_t time);

// Where segment AB crosses the level y = h: true when A.y < h <= B.y or A.y > h >= B.y.
bool Segment_CrossLevel(const TVec3& a, const TVec3& b, TVec3& p, float h);
