/*
 * Finds the record, model and scene instances of a building, object, army or event point, and
 * carries changes of the record over to the scene. Item numbers start at 1, and one existence test
 * guards the reads of the records. An instance list holds the root mesh first, and the transform
 * is set on that root alone. To show an item anew, its old instances are removed before new ones
 * are added.
 */
#include "editor/LandscapeEdit/ItemScene.h"

#include <cstring>
#include <numbers>

#include "engine/Tv6_Render/Scene.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/WorldResources.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Items start at entry 1, so the last valid number is the smaller of the recorded count and the
// list's size less one. An empty list gives -1 and so has no items.
int32_t ItemCount(const TMapState& map, int32_t kind) {
  switch (kind) {
    case TOOL_BUILDING:
      return std::min<int32_t>(map.MapBuildingCount, int32_t(map.MapBuildings.size()) - 1);
    case TOOL_OBJECT:
      return std::min<int32_t>(map.MapObjectCount, int32_t(map.MapObjects.size()) - 1);
    case TOOL_ARMY:
      return std::min<int32_t>(map.MapArmyCount, int32_t(map.MapArmies.size()) - 1);
    case TOOL_POINT:
      return std::min<int32_t>(map.MapPointCount, int32_t(map.MapPoints.size()) - 1);
    default:
      return 0;
  }
}

}  // namespace

// Adds the model number to the first table index of its category: a First of 5 and model 2 give 7.
// The sum is made in 64 bits so that a large model number cannot overflow before the range check.
int32_t Tool_ModelIndex(const TToolContext& tool, int32_t kind, int32_t category, int32_t model) {
  const TWorldResources* world = tool.View.World;
  if (!world || model < 0) return 0;
  const bool building = kind == TOOL_BUILDING;
  const auto* ranges = building ? world->BuildingModelRanges.data() : world->ObjectModelRanges.data();
  const size_t rangeCount = building ? world->BuildingModelRanges.size() : world->ObjectModelRanges.size();
  const size_t models = building ? world->BuildingModels.size() : world->ObjectModels.size();
  if ((!building && kind != TOOL_OBJECT) || category < 1 || size_t(category) >= rangeCount) return 0;
  const int64_t index = int64_t(ranges[category].First) + model;
  return index >= 1 && index < int64_t(models) ? int32_t(index) : 0;
}

bool Tool_ItemExists(const TToolContext& tool, int32_t kind, int32_t index) {
  return tool.View.Map && index >= 1 && index <= ItemCount(*tool.View.Map, kind);
}

// Gives the origin for an item that does not exist. The default branch means points, as
// Tool_ItemExists passes only the four kinds ItemCount knows.
TVec3 Tool_ItemPosition(const TToolContext& tool, int32_t kind, int32_t index) {
  if (!Tool_ItemExists(tool, kind, index)) return {0, 0, 0};
  const TMapState& map = *tool.View.Map;
  const size_t i = size_t(index);
  switch (kind) {
    case TOOL_BUILDING:
      return {map.MapBuildings[i].X, map.MapBuildings[i].Y, map.MapBuildings[i].Z};
    case TOOL_OBJECT:
      return {map.MapObjects[i].X, map.MapObjects[i].Y, map.MapObjects[i].Z};
    case TOOL_ARMY:
      return {map.MapArmies[i].X, map.MapArmies[i].Y, map.MapArmies[i].Z};
    default:
      return {map.MapPoints[i].X, map.MapPoints[i].Y, map.MapPoints[i].Z};
  }
}

const std::vector<int32_t>* Tool_ItemMeshes(const TToolContext& tool, int32_t kind, int32_t index) {
  if (!Tool_ItemExists(tool, kind, index) || !tool.View.World) return nullptr;
  const TMapState& map = *tool.View.Map;
  const TWorldResources& world = *tool.View.World;
  const size_t i = size_t(index);
  if (kind == TOOL_BUILDING || kind == TOOL_OBJECT) {
    const bool building = kind == TOOL_BUILDING;
    const int32_t m =
        building ? Tool_ModelIndex(tool, kind, map.MapBuildings[i].Category, map.MapBuildings[i].Model)
                 : Tool_ModelIndex(tool, kind, map.MapObjects[i].Kind, map.MapObjects[i].Model);
    if (m == 0) return nullptr;
    return building ? &world.BuildingModels[size_t(m)] : &world.ObjectModels[size_t(m)];
  }
  if (kind == TOOL_ARMY) {
    const size_t type = map.MapArmies[i].Avatar;
    return type < world.UnitAvatarMeshes.size() ? &world.UnitAvatarMeshes[type] : nullptr;
  }
  const int32_t marker = map.MapPoints[i].Kind;
  return marker >= 1 && marker <= 3 ? &tool.PointModels[size_t(marker)] : nullptr;
}

float Tool_BuildingRadius(const TToolContext& tool, int32_t index) {
  if (!Tool_ItemExists(tool, TOOL_BUILDING, index)) return 0;
  const TMapBuilding& b = tool.View.Map->MapBuildings[size_t(index)];
  const int32_t m = Tool_ModelIndex(tool, TOOL_BUILDING, b.Category, b.Model);
  return m > 0 && size_t(m) < tool.ModelRadius.size() ? tool.ModelRadius[size_t(m)] : 0.0f;
}

float Tool_ObjectTilt(const TMapObject& object, int32_t axis) {
  float angle;
  // Axis 0 uses the first value and any other axis the second; the bits are copied as they are,
  // without a number conversion.
  std::memcpy(&angle, &object.SceneValues[axis == 0 ? 0 : 1], sizeof angle);
  return angle;
}

void Tool_SetObjectTilt(TMapObject& object, int32_t axis, float angle) {
  std::memcpy(&object.SceneValues[axis == 0 ? 0 : 1], &angle, sizeof angle);
}

// Growing the list may move its entries, so a pointer got earlier for the same kind must not be
// used after a call with a higher index.
std::vector<int32_t>* Tool_Instances(TToolContext& tool, int32_t kind, int32_t index) {
  std::vector<std::vector<int32_t>>* lists = nullptr;
  if (kind == TOOL_POINT)
    lists = &tool.PointInstances;
  else if (TMapScene* items = tool.View.Scene) {
    if (kind == TOOL_BUILDING) lists = &items->BuildingInstances;
    if (kind == TOOL_OBJECT) lists = &items->ObjectInstances;
    if (kind == TOOL_ARMY) lists = &items->ArmyInstances;
  }
  if (!lists || index < 0) return nullptr;
  if (lists->size() <= size_t(index)) lists->resize(size_t(index) + 1);
  return &(*lists)[size_t(index)];
}

// Goes from the last instance to the first, so attached meshes leave before the root they hang on.
// Slots already empty are skipped, and the list is cleared even when there is no scene.
void Tool_RemoveSceneMeshes(TToolContext& tool, std::vector<int32_t>& meshes) {
  if (T3D_Scene* scene = MapPipe_Scene(tool.View.Host))
    for (auto it = meshes.rbegin(); it != meshes.rend(); ++it)
      if (scene->MeshAt(*it)) scene->Mesh_Remove(*it);
  meshes.clear();
}

// Old instances go first, so calling it again for the same point replaces the marker. The first
// mesh becomes the root and the others are attached to it; with an unknown marker kind the list
// stays empty.
void Tool_AddPointItem(TToolContext& tool, int32_t index) {
  std::vector<int32_t>* instances = Tool_Instances(tool, TOOL_POINT, index);
  T3D_Scene* scene = MapPipe_Scene(tool.View.Host);
  if (!instances || !scene) return;
  Tool_RemoveSceneMeshes(tool, *instances);
  if (const std::vector<int32_t>* meshes = Tool_ItemMeshes(tool, TOOL_POINT, index))
    for (size_t j = 0; j < meshes->size(); ++j) {
      const int32_t sm = scene->Mesh_Add((*meshes)[j], MapScene_ItemName("Event", index, int32_t(j)));
      MapScene_SetShaders(tool.View, MapSceneName, sm, MK_POINT, "", index);
      instances->push_back(sm);
      if (j > 0) scene->MeshAt((*instances)[0])->Attach(sm, "");
    }
  Tool_UpdateObject(tool, TOOL_POINT, index);
}

void Tool_UpdateObject(TToolContext& tool, int32_t kind, int32_t index) {
  T3D_Scene* scene = MapPipe_Scene(tool.View.Host);
  // The existence test comes first because Tool_Instances would grow the list for a number that
  // names no item.
  std::vector<int32_t>* instances =
      Tool_ItemExists(tool, kind, index) ? Tool_Instances(tool, kind, index) : nullptr;
  T3D_SceneMesh* root = scene && instances && !instances->empty() ? scene->MeshAt((*instances)[0]) : nullptr;
  if (root) {
    const TMapState& map = *tool.View.Map;
    const TMapScene* items = tool.View.Scene;
    const size_t i = size_t(index);
    // The transform is built up afresh each time, so repeated updates do not add up.
    root->World_Reset();
    if (kind == TOOL_BUILDING) {
      root->World_Rotate(1, map.MapBuildings[i].Angle);
      root->World_Scale(map.MapBuildings[i].Scale * (items ? items->DefBuildingScale : 1.0f));
    } else if (kind == TOOL_OBJECT) {
      const TMapObject& o = map.MapObjects[i];
      // The tilts about X and Z come before the turn about Y; another order would give another
      // pose.
      root->World_Rotate(0, Tool_ObjectTilt(o, 0));
      root->World_Rotate(2, Tool_ObjectTilt(o, 2));
      root->World_Rotate(1, o.Angle);
      root->World_Scale(o.Scale * (items ? items->DefObjectScale : 1.0f));
    } else if (kind == TOOL_ARMY) {
      root->World_Rotate(1, map.MapArmies[i].Facing + kPi);
      root->World_Scale(items ? items->DefArmyScale : 1.0f);
    } else {
      root->World_Scale(1.0f);
    }
    root->World_TranslateVec(Tool_ItemPosition(tool, kind, index));
  }
  tool.SceneChanged();
}

void Tool_RebuildBuilding(TToolContext& tool, int32_t kind, int32_t index) {
  if (kind != TOOL_BUILDING || !Tool_ItemExists(tool, kind, index)) return;
  // The old instances must go while the list still names them, before MapScene_AddItem shows the
  // building again.
  if (std::vector<int32_t>* instances = Tool_Instances(tool, kind, index))
    Tool_RemoveSceneMeshes(tool, *instances);
  MapScene_AddItem(tool.View, ITEM_BUILDING, index);
  // A changed model may have brought or taken a deck.
  Tool_RebuildDecks(tool);
  tool.SceneChanged();
}

void Tool_RebuildDecks(TToolContext& tool) { tool.Decks = MapScene_BridgeDecks(tool.View); }
