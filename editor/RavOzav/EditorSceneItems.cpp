// The scene side of the map items: a deleted item's scene meshes go, the later items' meshes
// pick as their new numbers, and the armies' figures follow their records.
#include <algorithm>

#include "editor/RavOzav/DeleteItems.h"
#include "editor/RavOzav/EditorScene.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_Render/Shader.h"
#include "landscape/PickCodes.h"

bool TEditorScene::DeleteItem(int32_t kind, int32_t index) {
  if (!mapOpen_) return false;
  TMapState& map = *map_;
  T3D_Scene* scene = Host.Render ? Host.Render->Scene_Find(MapSceneName) : nullptr;
  auto side = [&](std::vector<std::vector<int32_t>>& lists, TPickClass pick) {
    TDeleteScene s;
    s.Instances = &lists;
    s.Remove = [this, scene](int32_t mesh) {
      if (scene && mesh >= 0) scene->Mesh_Remove(mesh);
      std::erase(items_.AnimatedInstances, mesh);
    };
    s.SetNumber = [scene, pick](int32_t mesh, int32_t number) {
      T3D_SceneMesh* sm = scene && mesh >= 0 ? scene->MeshAt(mesh) : nullptr;
      if (!sm) return;
      const bool entrance = (sm->Groups & GROUP_ENTRANCE) != 0;
      const TVec3 colour = Color_FromRGB565(Pick_Code(entrance ? TPickClass::Entrance : pick, number));
      sm->Constants.SetVector4(SHADER_PIXEL, 1, "_CpIndex", colour.x, colour.y, colour.z, 0, -1);
    };
    return s;
  };
  bool deleted = false;
  switch (kind) {
    case 4:
      deleted = DeleteBuilding(map, index, side(items_.BuildingInstances, TPickClass::Building));
      break;
    case 5:
      deleted = DeleteObject(map, index, side(items_.ObjectInstances, TPickClass::Object));
      break;
    case 6: {
      // The figures of the later armies are made again under their new numbers.
      const int32_t count = map.MapArmyCount;
      if (index < 1 || index > count || count > Map_MaxArmies) return false;
      for (int32_t a = index; a <= count; ++a) Army_RemoveFromMap(context_, armies_, a, true);
      deleted = DeleteArmy(map, index, side(items_.ArmyInstances, TPickClass::Army));
      if (size_t(index) < leaders_.size()) leaders_.erase(leaders_.begin() + index);
      for (int32_t a = index; a < count; ++a) Army_UpdateOnMap(context_, armies_, a);
      break;
    }
    case 7:
      deleted = DeletePoint(map, index);
      break;
    default:
      break;
  }
  if (!deleted) return false;
  // The frame's item lists point into the instance lists, which moved.
  inputs_.Lists.Items.clear();
  for (auto* lists : {&items_.BuildingInstances, &items_.ObjectInstances})
    for (const std::vector<int32_t>& instances : *lists) inputs_.Lists.Items.push_back(&instances);
  Pipe.MapSceneChanged = 1;
  return true;
}

int32_t TEditorScene::FirstInstance(int32_t building) const {
  if (building < 1 || size_t(building) >= items_.BuildingInstances.size()) return -1;
  const std::vector<int32_t>& list = items_.BuildingInstances[size_t(building)];
  return list.empty() ? -1 : list.front();
}
