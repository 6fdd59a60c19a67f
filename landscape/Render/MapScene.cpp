/*
 * Puts the items of a loaded map into the scene MapSceneName as scene meshes and takes them out
 * again. The adding functions look up mesh slots that are already loaded, add them to the scene,
 * keep the returned scene-mesh index in an instance list and pass it to MapScene_SetShaders, which
 * sets up the mesh by kind. Those lists, in TMapScene and in the cell structures, are the shared
 * state: they are indexed by item or cell number from 1, and -1 means no scene mesh. The bulk
 * functions sort the scene once at the end, and MapScene_Clear removes scene meshes before it
 * frees the cell meshes they show.
 */
#include "landscape/Render/MapScene.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>

#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "gamedata/Global/Colors.h"
#include "gamedata/Global/MapTables.h"
#include "landscape/PickCodes.h"
#include "landscape/Render/BridgeDecks.h"
#include "landscape/Render/EditorOverlays.h"
#include "landscape/Render/ForestCells.h"
#include "landscape/Render/LandCells.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/WorldResources.h"
#include "landscape/Surface.h"
#include "platform/System/MessageBox.h"

namespace {

// Shader stage, passed to SetShader and to the constant table to say which of the two shaders is
// meant.
enum : uint8_t { PIXEL = 0, VERTEX = 1 };

// Gives null when the context has no renderer; callers test for that, so MapScene_Clear can still
// reset the map's records without a scene.
T3D_Scene* FindScene(const TMapSceneContext& context, const std::string& name) {
  return context.Host.Render ? context.Host.Render->Scene_Find(name) : nullptr;
}

// Foliage and trunks cut out with alpha to coverage, else with the alpha test.
int32_t FoliageBlend(const TMapSceneContext& context) {
  // Both values lie inside the mask 0xE000000 that they are set with. A context without a
  // TMapScene gets the alpha test.
  return context.Scene && context.Scene->Render_ATOC ? 0xA000000 : 0x4000000;
}

// Sets up a mesh moved by bones. Armies use it, and so do buildings and objects whose mesh has
// bones. The main pass gets both shaders, the depth and picking passes only a vertex shader.
void ArmyShaders(const TMapSceneContext& context, T3D_SceneMesh& sm, const std::string& mainPass) {
  const std::string& folder = context.Host.Folders.LandscapeShadersFolder;
  sm.SetShader(folder + "Army_VS.bin", mainPass, VERTEX);
  sm.SetShader(folder + "Army_PS.bin", mainPass, PIXEL);
  sm.SetShader(folder + "Shadow_Army_VS.bin", "1DEPTH", VERTEX);
  sm.SetShader(folder + "Picking_Army_VS.bin", "CP_INDEX", VERTEX);
  const T3D_Mesh* mesh = sm.GetMesh();
  // The joint count is limited by the mesh's bones, by the matrices the scene mesh holds and, in
  // the loop, by MAP_JOINT_SLOTS, so neither list is read past its end.
  const size_t bones = mesh ? std::min(mesh->Skin.Bones.size(), sm.SkinningMatrices.size()) : 0;
  for (size_t i = 0; i < bones && i < size_t(MAP_JOINT_SLOTS); ++i) {
    // Each joint takes three registers from 32 on: Joint0 starts at 32, Joint1 at 35, Joint2 at
    // 38. The shaders have to use the same layout.
    sm.Constants.Add(VERTEX, 32 + 3 * int32_t(i), "Joint" + std::to_string(i), nullptr, -1);
    // Points at the scene mesh's own matrix instead of copying it here, so the matrix must stay in
    // place for as long as the constant is used.
    sm.Constants.Constants.back().External = sm.SkinningMatrices[i]->m;
  }
}

// A scene mesh without a loaded mesh counts as not skinned.
bool Skinned(const T3D_SceneMesh& sm) {
  const T3D_Mesh* mesh = sm.GetMesh();
  return mesh && !mesh->Skin.Bones.empty();
}

// The 16-bit code is written as the colour it stands for in RGB565, so a drawn pixel can be turned
// back into the item's class and number.
void PickingCode(T3D_SceneMesh& sm, uint16_t code) {
  const TVec3 colour = Color_FromRGB565(code);
  sm.Constants.SetVector4(PIXEL, 1, "_CpIndex", colour.x, colour.y, colour.z, 0, -1);
}

// Keeps the list's length and only marks the entries as removed; callers then clear or reassign
// the list. Without a scene the indices are still forgotten.
void RemoveAll(T3D_Scene* scene, std::vector<int32_t>& instances) {
  for (int32_t& index : instances) {
    if (scene && index >= 0) scene->Mesh_Remove(index);
    index = -1;
  }
}

// Frees the mesh slots of a cell list. Cells count from 1, so entry 0 is left alone, and the -1
// written back keeps a second call from freeing a slot twice.
void FreeMeshes(T3D_Render* render, std::vector<int32_t>& slots) {
  for (size_t i = 1; i < slots.size(); ++i) {
    if (render && slots[i] >= 0) render->Mesh_Free(slots[i]);
    slots[i] = -1;
  }
}

// Like RemoveAll, but for lists with one scene mesh per cell, where entry 0 is unused.
void RemoveFrom(T3D_Scene* scene, std::vector<int32_t>& instances) {
  for (size_t i = 1; i < instances.size(); ++i) {
    if (scene && instances[i] >= 0) scene->Mesh_Remove(instances[i]);
    instances[i] = -1;
  }
}

// Adds the mesh of one cell and returns its scene-mesh index, or -1 when the cell has none. The
// entry in instances is overwritten, so an earlier scene mesh of the same cell has to be removed
// beforehand.
int32_t AddCellMesh(const TMapSceneContext& context, T3D_Scene& scene, std::vector<int32_t>& instances,
                    const std::vector<int32_t>& slots, int32_t cell, const char* prefix, int32_t kind) {
  // A negative cell turns into a huge size_t and fails the same range test as one past the end.
  if (size_t(cell) >= slots.size() || slots[size_t(cell)] < 0) return -1;
  // The instance list is kept parallel to the slot list; new entries start at -1, which the
  // removing functions skip.
  if (instances.size() < slots.size()) instances.resize(slots.size(), -1);
  const int32_t index = scene.Mesh_Add(slots[size_t(cell)], MapScene_ItemName(prefix, cell, 0, 4));
  instances[size_t(cell)] = index;
  MapScene_SetShaders(context, MapSceneName, index, kind, "", cell);
  return index;
}

}  // namespace

// The digits are a minimum width: "Building", 7, part 2 gives "Building007-2", while 1234 with
// three digits stays "1234". Part 0, the root, has no suffix.
std::string MapScene_ItemName(const std::string& prefix, int32_t number, int32_t part, int32_t digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*d", digits, number);
  std::string name = prefix + text;
  if (part > 0) name += "-" + std::to_string(part);
  return name;
}

void MapScene_SetAlphaToCoverage(const TMapSceneContext& context, bool on) {
  if (!context.Scene) return;
  // The option is stored before FoliageBlend is called below, because that function reads it;
  // cells added later pick it up the same way.
  context.Scene->Render_ATOC = on;
  T3D_Scene* scene = FindScene(context, MapSceneName);
  if (!scene) return;
  // The exact group test catches foliage and trunks, which share GROUP_FOREST. Grass has its own
  // group and a fixed blend state, so the option leaves it as it is.
  for (T3D_SceneMesh* sm : scene->Meshes)
    if (sm && sm->Groups == GROUP_FOREST) sm->SetState(0xE000000, FoliageBlend(context));
}

// The number is the map item's number, or the cell for cell meshes; it only matters for picking
// codes and for telling bridges. An empty passName means "MAIN". An index without a scene mesh is
// ignored.
void MapScene_SetShaders(const TMapSceneContext& context, const std::string& sceneName, int32_t sceneMesh,
                         int32_t kind, const std::string& passName, int32_t number) {
  T3D_Scene* scene = FindScene(context, sceneName);
  T3D_SceneMesh* sm = scene ? scene->MeshAt(sceneMesh) : nullptr;
  if (!sm) return;
  const std::string mainPass = passName.empty() ? "MAIN" : passName;
  const std::string& folder = context.Host.Folders.LandscapeShadersFolder;
  auto shaders = [&](const char* vs, const char* ps) {
    sm->SetShader(folder + vs, mainPass, VERTEX);
    sm->SetShader(folder + ps, mainPass, PIXEL);
  };
  const int32_t foliageBlend = FoliageBlend(context);

  // Kinds from 16 up get no matrices here and, through the default case below, no group or state
  // either.
  if (kind < 16) {
    sm->Constants.SetMatrix(VERTEX, 4, "WORLD", -1);
    sm->Constants.SetMatrix(VERTEX, 0, "Proj", -1);
    // Proj is bound to the object's WORLD, then to the scene's camera, then to its projection.
    // Matrix products depend on their order, so these bindings must not be swapped.
    sm->Constants.BindName("Proj", "WORLD");
    sm->Constants.BindMatrix("Proj", scene->Camera.m);
    sm->Constants.BindMatrix("Proj", scene->Projection.m);
    // The pixel shader's matrix starts from the finished Proj and adds the pipe's bias. Without a
    // pipe it is bound to Proj alone.
    sm->Constants.SetMatrix(PIXEL, 15, "Proj_pixel", -1);
    sm->Constants.BindName("Proj_pixel", "Proj");
    if (context.Pipe) sm->Constants.BindMatrix("Proj_pixel", context.Pipe->ProjPixelBias.m);
  }

  // Entrance and collision shapes are told by the names of the model's sub-meshes.
  const T3D_Mesh* mesh = sm->GetMesh();
  // With no mesh loaded, the scene mesh's own name is used to tell the parts apart.
  const std::string name = mesh ? mesh->MeshName : sm->MeshName;
  switch (kind) {
    case MK_BUILDING: {
      const bool entrance = Model_IsEntrancePart(name);
      const bool collision = name.find("Collision") != std::string::npos;
      // The number is checked against the building count before it is used as an index, so a bad
      // number just counts as no bridge.
      const bool bridge = context.Map && number >= 1 && number <= context.Map->MapBuildingCount &&
                          context.Map->MapBuildings[size_t(number)].Category == BRIDGE_CATEGORY;
      // A name that fits both tests is taken as an entrance.
      sm->Groups = entrance ? GROUP_ENTRANCE : collision ? GROUP_COLLISION : GROUP_BUILDING;
      // Together the layers run: bridge collision 1, other collision 2, bridge entrance 3, other
      // entrance 4, then grass 5 and path arrows 6. Ordinary building parts keep the layer they
      // already have.
      if (entrance) sm->SortLayer = bridge ? 3 : 4;
      if (collision) sm->SortLayer = bridge ? 1 : 2;
      // Parts without bones get no shader here; only skinned ones need the joint constants.
      if (Skinned(*sm)) ArmyShaders(context, *sm, mainPass);
      // Entrance and collision shapes go without the alpha test that the visible parts use.
      sm->SetState(0xE000000, entrance || collision ? 0 : 0x4000000);
      sm->SetState(0xC, 4);
      // An entrance has a picking class of its own, so it can be told from its building; a
      // collision shape answers as the building itself.
      PickingCode(
          *sm, entrance ? Pick_Code(TPickClass::Entrance, number) : Pick_Code(TPickClass::Building, number));
      break;
    }
    case MK_OBJECT:
      sm->Groups = GROUP_OBJECT;
      if (Skinned(*sm)) ArmyShaders(context, *sm, mainPass);
      sm->SetState(0xC, 4), sm->SetState(0xE000000, 0x4000000);
      PickingCode(*sm, Pick_Code(TPickClass::Object, number));
      break;
    // Forest cells get no picking code: a cell mesh does not stand for a single map item.
    case MK_FOLIAGE:
      sm->Groups = GROUP_FOREST;
      shaders("Tree_VS.bin", "Tree_PS.bin");
      sm->SetShader(folder + "Shadow_Tree_VS.bin", "1DEPTH", VERTEX);
      sm->SetState(0xC, 0), sm->SetState(0xE000000, foliageBlend);
      break;
    case MK_GRASS:
      sm->Groups = GROUP_GRASS;
      sm->SortLayer = 5;
      shaders("Grass_VS.bin", "Grass_PS.bin");
      sm->SetShader(folder + "Shadow_Grass_VS.bin", "1DEPTH", VERTEX);
      sm->SetState(0xC, 0), sm->SetState(0x10, 0), sm->SetState(0xE000000, 0x2000000);
      sm->SetState(0x30000000, 2), sm->SetState(int32_t(0xC0000000u), 2);
      break;
    case MK_PLAIN:
    case MK_HILL:
    case MK_WATER:
      sm->Groups = GROUP_LAND;
      if (kind == MK_WATER)
        shaders("Water_VS.bin", "Water_PS.bin");
      else
        shaders("Land_VS.bin", "Land_PS.bin");
      // Land and water replace only the pixel shader of the depth pass, where trees and grass
      // replace the vertex shader.
      sm->SetShader(folder + "Shadow_Land_PS.bin", "1DEPTH", PIXEL);
      sm->SetState(0xC, 4), sm->SetState(0xE000000, 0);
      break;
    case MK_POINT:
      sm->Groups = GROUP_POINT;
      sm->SetState(0xC, 4), sm->SetState(0xE000000, 0x4000000);
      PickingCode(*sm, Pick_Code(TPickClass::Point, number));
      break;
    case MK_ARMY:
      sm->Groups = GROUP_ARMY;
      ArmyShaders(context, *sm, mainPass);
      sm->SetState(0xC, 4), sm->SetState(0xE000000, 0x4000000);
      PickingCode(*sm, Pick_Code(TPickClass::Army, number));
      break;
    case MK_GRID:
    case MK_MOVE:
    // Kinds 13 and 14 share the grid's shaders and states, but their group is left unchanged.
    case 13:
    case 14:
      if (kind == MK_GRID) sm->Groups = GROUP_GRID;
      if (kind == MK_MOVE) sm->Groups = GROUP_MOVE;
      shaders("Grid_VS.bin", "Grid_PS.bin");
      sm->SetState(0xC, 4), sm->SetState(0xE000000, 0);
      break;
    case MK_PATH_ARROW:
      sm->Groups = GROUP_PATH_ARROW;
      sm->SortLayer = 6;
      shaders("PathArrow_VS.bin", "PathArrow_PS.bin");
      sm->SetState(0xC, 4), sm->SetState(0x10, 0), sm->SetState(0xE000000, 0x2000000);
      sm->SetState(0x30000000, 2), sm->SetState(int32_t(0xC0000000u), 0);
      break;
    default:
      // Of the kinds 0 to 15, only 2 and MK_TRUNK reach the lines below; a negative kind stops
      // here.
      if (kind >= 16 || kind < 0) break;
      sm->Groups = GROUP_FOREST;  // trunks and the rest
      sm->SetState(0xC, 0), sm->SetState(0xE000000, foliageBlend);
  }
}

namespace {

// The editor's army marker: the figure of the unit type its army type shows.
void AddArmyMarker(const TMapSceneContext& context, T3D_Scene& scene, int32_t number) {
  // The caller has already checked Map, World and Scene for null.
  TMapState& map = *context.Map;
  if (number < 1 || number > map.MapArmyCount) return;
  const TMapArmy& army = map.MapArmies[size_t(number)];
  // An army type beyond the table has no figure, so no marker is made.
  if (army.ArmyType >= std::size(ArmyTypeAvatarUnits)) return;
  const int32_t unit = ArmyTypeAvatarUnits[army.ArmyType];
  const auto& avatars = context.World->UnitAvatarMeshes;
  auto& lists = context.Scene->ArmyInstances;
  if (lists.size() <= size_t(number)) lists.resize(size_t(number) + 1);
  std::vector<int32_t>& instances = lists[size_t(number)];
  // Adding the same army again replaces its marker instead of leaving two in the scene.
  RemoveAll(&scene, instances);
  instances.clear();
  if (unit < 0 || size_t(unit) >= avatars.size()) return;
  const TIntArray& meshes = avatars[size_t(unit)];
  for (size_t j = 0; j < meshes.size(); ++j) {
    const int32_t index = scene.Mesh_Add(meshes[j], MapScene_ItemName("Army", number, int32_t(j)));
    instances.push_back(index);
    // Further parts hang on the first one, so placing the root below places the whole figure.
    if (j > 0)
      if (T3D_SceneMesh* root = scene.MeshAt(instances[0])) root->Attach(index, "");
  }
  for (const int32_t index : instances)
    MapScene_SetShaders(context, MapSceneName, index, MK_ARMY, "", number);
  if (T3D_SceneMesh* root = instances.empty() ? nullptr : scene.MeshAt(instances[0])) {
    root->World_Reset();
    root->World_Scale(context.Scene->DefArmyScale);
    // The figure is turned half a circle further than the army's facing: facing 0 gives an angle
    // of about 3.14.
    root->World_Rotate(1, army.Facing + 3.14159265358979f);
    root->World_Translate(army.X, army.Y, army.Z);
  }
}

// The world's model of a building or object by its category (or kind) and number: the index into
// the model lists, -1 when none was loaded there.
int32_t ItemModelIndex(const TWorldResources& world, bool building, int32_t category, int32_t model) {
  const auto& ranges = building ? std::span<const TModelRange>(world.BuildingModelRanges)
                                : std::span<const TModelRange>(world.ObjectModelRanges);
  const auto& models = building ? world.BuildingModels : world.ObjectModels;
  const int32_t loaded = building ? world.BuildingModelCount : world.ObjectModelCount;
  // Model numbers count from 0 within their category. If the category's range starts at 5, model 2
  // is index 7. Index 0 is never valid, so the result is either -1 or between 1 and the loaded
  // count.
  int32_t index = -1;
  if (category >= 1 && size_t(category) < ranges.size() && model >= 0)
    index = ranges[size_t(category)].First + model;
  return index >= 1 && index <= loaded && size_t(index) < models.size() ? index : -1;
}

}  // namespace

// Looks up the item's record and model, drops the scene meshes it had, then adds the model's
// meshes as one root with attached parts. It does not sort the scene; the bulk functions do that
// once after their loops.
void MapScene_AddItem(const TMapSceneContext& context, int32_t kind, int32_t number) {
  if (!context.Map || !context.World || !context.Scene) return;
  T3D_Scene* scene = FindScene(context, MapSceneName);
  if (!scene) return;
  if (kind == ITEM_ARMY_MARKER) return AddArmyMarker(context, *scene, number);
  TMapState& map = *context.Map;
  const TWorldResources& world = *context.World;
  TMapScene& items = *context.Scene;
  const bool building = kind == ITEM_BUILDING;
  if (!building && kind != ITEM_OBJECT) return;
  const int32_t count = building ? map.MapBuildingCount : map.MapObjectCount;
  if (number < 1 || number > count) return;

  // Buildings and objects differ only in their records, so their values are copied into common
  // variables and the rest of the function serves both.
  int32_t category = 0, model = 0;
  float x = 0, y = 0, z = 0, scale = 1, angle = 0;
  if (building) {
    const TMapBuilding& b = map.MapBuildings[size_t(number)];
    category = b.Category, model = b.Model, x = b.X, y = b.Y, z = b.Z;
    // The building's own scale times the global one: 1.2 with the default 0.5 gives 0.6.
    scale = b.Scale * items.DefBuildingScale, angle = b.Angle;
  } else {
    const TMapObject& o = map.MapObjects[size_t(number)];
    category = o.Kind, model = o.Model, x = o.X, y = o.Y, z = o.Z;
    scale = o.Scale * items.DefObjectScale, angle = o.Angle;
  }
  const auto& models = building ? world.BuildingModels : world.ObjectModels;
  const int32_t modelIndex = ItemModelIndex(world, building, category, model);
  if (modelIndex < 0) {
    // Calls the platform's box directly, so it also appears in the game, where the host's Box does
    // nothing.
    Platform_MessageBox("Game map init",
                        building ? "Building in map not found in game resource!"
                                 : "Object in map not found in game resource!",
                        false);
    return;
  }

  std::vector<std::vector<int32_t>>& lists = building ? items.BuildingInstances : items.ObjectInstances;
  // Lets a single item be added without MapScene_AddLandscape having sized the lists first.
  if (lists.size() <= size_t(number)) lists.resize(size_t(number) + 1);
  std::vector<int32_t>& instances = lists[size_t(number)];
  RemoveAll(scene, instances);
  instances.clear();
  const TIntArray& meshes = models[size_t(modelIndex)];
  const std::string prefix = building ? "Building" : "Object";
  for (size_t j = 0; j < meshes.size(); ++j) {
    const int32_t index = scene->Mesh_Add(meshes[j], MapScene_ItemName(prefix, number, int32_t(j)));
    instances.push_back(index);
    if (j > 0)
      if (T3D_SceneMesh* root = scene->MeshAt(instances[0])) root->Attach(index, "");
  }
  // Every part gets the item's number, so a click on a further part finds the same item as one on
  // the root.
  for (const int32_t index : instances)
    MapScene_SetShaders(context, MapSceneName, index, building ? MK_BUILDING : MK_OBJECT, "", number);
  // Only the root is placed; the attached parts follow it. The position is set after turn and
  // scale.
  if (T3D_SceneMesh* root = instances.empty() ? nullptr : scene->MeshAt(instances[0])) {
    root->World_Reset();
    root->World_Rotate(1, angle);
    root->World_Scale(scale);
    root->World_Translate(x, y, z);
  }
  // The place in AnimatedInstances matters: MapScene_AnimateObjects derives the animation and its
  // time offset from it.
  for (const int32_t index : instances)
    if (T3D_SceneMesh* sm = scene->MeshAt(index); sm && Skinned(*sm))
      items.AnimatedInstances.push_back(index);
}

// On false, top keeps the value the caller gave it.
bool MapScene_BuildingTop(const TMapSceneContext& context, int32_t building, float& top) {
  if (!context.Map || !context.World || !context.Scene || !context.Host.Render) return false;
  const TMapState& map = *context.Map;
  if (building < 1 || building > map.MapBuildingCount || size_t(building) >= map.MapBuildings.size())
    return false;
  const TMapBuilding& b = map.MapBuildings[size_t(building)];
  const int32_t modelIndex = ItemModelIndex(*context.World, true, b.Category, b.Model);
  if (modelIndex < 0) return false;
  // The flag makes the first corner count whatever its sign, so a model lying wholly below its
  // origin gives a negative top, not 0.
  bool found = false;
  float highest = 0;
  for (const int32_t slot : context.World->BuildingModels[size_t(modelIndex)]) {
    const T3D_Mesh* mesh = context.Host.Render->Mesh_Get(slot);
    if (!mesh) continue;
    for (const T3D_SubMesh& part : mesh->SubMeshes) {
      // The stored record is packed: its corners are copied out to aligned floats first.
      float corners[8][3];
      std::memcpy(corners, reinterpret_cast<const uint8_t*>(&part) + offsetof(T3D_SubMesh, Corners),
                  sizeof(corners));
      for (const auto& corner : corners)
        if (!found || corner[1] > highest) highest = corner[1], found = true;
    }
  }
  if (!found) return false;
  // A highest corner of 4 with building scale 1.5 and global scale 0.5 gives 3. The building's own
  // Y is not added.
  top = highest * b.Scale * context.Scene->DefBuildingScale;
  return true;
}

TBridgeDecks MapScene_BridgeDecks(const TMapSceneContext& context) {
  if (!context.Map || !context.Scene) return {};
  const T3D_Scene* scene = FindScene(context, MapSceneName);
  // Without a scene the table still carries the global scale, only with no decks.
  if (!scene) return TBridgeDecks{context.Scene->DefBuildingScale, {}};
  const std::vector<std::vector<int32_t>>& instances = context.Scene->BuildingInstances;
  return Bridge_DecksTable(*context.Map, context.Scene->DefBuildingScale, [&](int32_t b) {
    // Stays null when the building has no instances or no entrance part, which gives an empty
    // vertex list below.
    const T3D_Mesh* deck = nullptr;
    if (size_t(b) < instances.size())
      for (const int32_t index : instances[size_t(b)])
        if (const T3D_SceneMesh* sm = index >= 0 ? scene->MeshAt(index) : nullptr;
            sm && (sm->Groups & GROUP_ENTRANCE) != 0)
          deck = sm->GetMesh();  // the last such part wins
    // Only a mesh that keeps its data still holds its vertices.
    if (!deck || !deck->KeepData) return std::vector<TVec3>();
    return Mesh_VertexPositions(deck->VertexBlock, deck->VertexCount, deck->VertexSize);
  });
}

bool MapScene_BuildingInView(const TMapSceneContext& context, int32_t building) {
  T3D_Scene* scene = FindScene(context, MapSceneName);
  // The culling result is read from this pass; without it the building counts as out of view.
  const T3D_RenderPass* cull = scene ? scene->RenderPass_Find("PIPE") : nullptr;
  if (!cull || !context.Scene || building < 1 || size_t(building) >= context.Scene->BuildingInstances.size())
    return false;
  const std::vector<int32_t>& instances = context.Scene->BuildingInstances[size_t(building)];
  if (instances.empty() || instances[0] < 0) return false;
  // "PIPE" culls once for the passes that draw the map; its entries are the drawable meshes.
  bool culled = false;
  // Entries are matched by scene-mesh index. One visible part is enough for true; hidden ones are
  // only remembered, because a later part may still be visible.
  for (int32_t i = 0; i < cull->EntryCount && size_t(i) < cull->Entries.size(); ++i) {
    const T3D_RenderPass_PipelineEntry& entry = cull->Entries[size_t(i)];
    if (std::find(instances.begin(), instances.end(), entry.Mesh) == instances.end()) continue;
    if (entry.Visible) return true;
    culled = true;
  }
  // The pass did hold parts of this building and none was visible. Only a building with no entry
  // at all goes on to the check below.
  if (culled) return false;
  // Not culled yet (the map's first frame draws its overlay before its first culling): shown while
  // drawable.
  for (const int32_t index : instances)
    if (const T3D_SceneMesh* sm = index >= 0 ? scene->MeshAt(index) : nullptr; sm && sm->Drawable)
      return true;
  return false;
}

// A cell may lack some of the three meshes; AddCellMesh skips those and leaves the others
// unaffected.
void MapScene_AddLandCell(const TMapSceneContext& context, int32_t cell) {
  T3D_Scene* scene = FindScene(context, MapSceneName);
  if (!scene || !context.Land) return;
  TLandCells& land = *context.Land;
  AddCellMesh(context, *scene, land.WaterCellSceneMeshes, land.WaterCellMeshes, cell, "Water", MK_WATER);
  AddCellMesh(context, *scene, land.PlainCellSceneMeshes, land.PlainCellMeshes, cell, "Land", MK_PLAIN);
  AddCellMesh(context, *scene, land.HillCellSceneMeshes, land.HillCellMeshes, cell, "Hill", MK_HILL);
}

void MapScene_AddForestCell(const TMapSceneContext& context, int32_t cell) {
  T3D_Scene* scene = FindScene(context, MapSceneName);
  if (!scene || !context.Forest) return;
  TForestCells& forest = *context.Forest;
  AddCellMesh(context, *scene, forest.PlantFoliageSceneMeshes, forest.PlantFoliageMeshes, cell,
              "PlantFoliage", MK_FOLIAGE);
  AddCellMesh(context, *scene, forest.PlantTrunkSceneMeshes, forest.PlantTrunkMeshes, cell, "PlantTrunk",
              MK_TRUNK);
  AddCellMesh(context, *scene, forest.PlantGrassSceneMeshes, forest.PlantGrassMeshes, cell, "PlantGrass",
              MK_GRASS);
}

void MapScene_AddOverlayCell(const TMapSceneContext& context, int32_t cell) {
  T3D_Scene* scene = FindScene(context, MapSceneName);
  if (!scene || !context.Overlays) return;
  TOverlayCells& overlays = *context.Overlays;
  // A cell without a mesh passes -1 on to here, and the lift relies on MeshAt giving null for it.
  auto lift = [&](int32_t index, float height) {
    if (T3D_SceneMesh* sm = scene->MeshAt(index)) sm->World_Translate(0, height, 0);
  };
  lift(AddCellMesh(context, *scene, overlays.GridCellSceneMeshes, overlays.GridCellMeshes, cell, "Grid",
                   MK_GRID),
       0.01f);
  // Lies higher than the grid, so the two sheets over the same ground do not share one depth.
  lift(AddCellMesh(context, *scene, overlays.MoveCellSceneMeshes, overlays.MoveCellMeshes, cell, "Move",
                   MK_MOVE),
       0.05f);
  if (context.Scene) context.Scene->OverlaysPresent = true;
}

void MapScene_AddOverlays(const TMapSceneContext& context) {
  T3D_Scene* scene = FindScene(context, MapSceneName);
  if (!scene || !context.Overlays) return;
  // The grid list sets the number of cells for both overlays.
  for (size_t c = 1; c < context.Overlays->GridCellMeshes.size(); ++c)
    MapScene_AddOverlayCell(context, int32_t(c));
  scene->Mesh_Sort("MAIN");
  context.Host.LogLine(6, "Устанавливаем в сцену карты сетки проходимости и разметки");
}

void MapScene_AddArmyMarkers(const TMapSceneContext& context) {
  T3D_Scene* scene = FindScene(context, MapSceneName);
  if (!scene || !context.Map) return;
  // Adds through MapScene_AddItem, so calling this again replaces the markers.
  for (int32_t a = 1; a <= context.Map->MapArmyCount; ++a) MapScene_AddItem(context, ITEM_ARMY_MARKER, a);
  scene->Mesh_Sort("MAIN");
  context.Host.LogLine(6, "Устанавливаем в сцену карты все имеющиеся на сценарии армии");
}

void MapScene_AddLandscape(const TMapSceneContext& context) {
  T3D_Scene* scene = FindScene(context, MapSceneName);
  if (!scene) return;
  context.Host.LogLine(6, "Устанавливаем в сцену карты ландшафт и все интерьерно-экстерьерные объекты");
  if (context.Map && context.Scene) {
    // One entry more than the count, so item numbers index the list directly: 3 buildings need 4
    // entries. The max keeps a negative count from becoming a huge size.
    context.Scene->BuildingInstances.resize(size_t(std::max(context.Map->MapBuildingCount, 0)) + 1);
    context.Scene->ObjectInstances.resize(size_t(std::max(context.Map->MapObjectCount, 0)) + 1);
    for (int32_t b = 1; b <= context.Map->MapBuildingCount; ++b) MapScene_AddItem(context, ITEM_BUILDING, b);
    for (int32_t o = 1; o <= context.Map->MapObjectCount; ++o) MapScene_AddItem(context, ITEM_OBJECT, o);
  }
  // The water list gives the cell count for plain and hill too, as the foliage list below does for
  // trunks and grass.
  if (context.Land)
    for (size_t c = 1; c < context.Land->WaterCellMeshes.size(); ++c)
      MapScene_AddLandCell(context, int32_t(c));
  if (context.Forest)
    for (size_t c = 1; c < context.Forest->PlantFoliageMeshes.size(); ++c)
      MapScene_AddForestCell(context, int32_t(c));
  // Sorting comes after the loops, when groups and sort layers of the new meshes are set, and is
  // done once instead of per item.
  scene->Mesh_Sort("MAIN");
}

void MapScene_Clear(const TMapSceneContext& context) {
  T3D_Scene* scene = FindScene(context, MapSceneName);
  T3D_Render* render = context.Host.Render;
  if (context.Scene && context.Map) {
    TMapScene& items = *context.Scene;
    TMapState& map = *context.Map;
    if (map.MapBuildingCount > 0) {
      // The scene meshes go first, while the lists still hold their indices; after that the
      // records and lists are reset.
      for (size_t b = 1; b < items.BuildingInstances.size(); ++b) {
        RemoveAll(scene, items.BuildingInstances[b]);
        if (b < map.BuildingTexts.size()) map.BuildingTexts[b] = TTextInfo{};
      }
      map.MapBuildings.Clear();
      // Leaves the single unused entry 0, the state a new TMapScene starts with.
      items.BuildingInstances.assign(1, {});
      // Buildings and objects share this list, and either count may be zero, so both branches
      // clear it.
      items.AnimatedInstances.clear();
      map.MapBuildingCount = 0;
    }
    if (map.MapObjectCount > 0) {
      for (auto& instances : items.ObjectInstances) RemoveAll(scene, instances);
      map.MapObjects.Clear();
      items.ObjectInstances.assign(1, {});
      items.AnimatedInstances.clear();
      map.MapObjectCount = 0;
    }
    // Goes by the marker lists and not by the army count; with no markers only entry 0 exists and
    // the loop does nothing.
    for (size_t a = 1; a < items.ArmyInstances.size(); ++a) {
      RemoveAll(scene, items.ArmyInstances[a]);
      if (a < map.ArmyTexts.size()) map.ArmyTexts[a] = TTextInfo{};
    }
    items.ArmyInstances.assign(1, {});
    map.MapArmies.Clear();
    map.MapArmyCount = 0;
  }
  if (context.Forest) {
    TForestCells& forest = *context.Forest;
    // Instances leave the scene before their meshes are freed, so no scene mesh is left pointing
    // at a freed slot. The overlay and land blocks keep the same order.
    RemoveFrom(scene, forest.PlantFoliageSceneMeshes);
    RemoveFrom(scene, forest.PlantTrunkSceneMeshes);
    RemoveFrom(scene, forest.PlantGrassSceneMeshes);
    FreeMeshes(render, forest.PlantFoliageMeshes);
    FreeMeshes(render, forest.PlantTrunkMeshes);
    FreeMeshes(render, forest.PlantGrassMeshes);
  }
  if (context.Overlays) {
    TOverlayCells& overlays = *context.Overlays;
    RemoveFrom(scene, overlays.GridCellSceneMeshes);
    RemoveFrom(scene, overlays.MoveCellSceneMeshes);
    FreeMeshes(render, overlays.GridCellMeshes);
    FreeMeshes(render, overlays.MoveCellMeshes);
    if (context.Scene) context.Scene->OverlaysPresent = false;
  }
  if (context.Land) {
    TLandCells& land = *context.Land;
    RemoveFrom(scene, land.WaterCellSceneMeshes);
    RemoveFrom(scene, land.PlainCellSceneMeshes);
    RemoveFrom(scene, land.HillCellSceneMeshes);
    FreeMeshes(render, land.WaterCellMeshes);
    FreeMeshes(render, land.PlainCellMeshes);
    FreeMeshes(render, land.HillCellMeshes);
  }
}

void MapScene_SetObjectVisible(const TMapSceneContext& context, int32_t object, bool visible) {
  T3D_Scene* scene = FindScene(context, MapSceneName);
  if (!scene || !context.Scene || object < 1 || size_t(object) >= context.Scene->ObjectInstances.size())
    return;
  for (const int32_t index : context.Scene->ObjectInstances[size_t(object)])
    if (T3D_SceneMesh* sm = scene->MeshAt(index)) sm->Visible = visible ? 1 : 0;
  // Both flags are raised to tell the pipe that the map picture has changed. Without a pipe only
  // the visibility is set.
  if (context.Pipe) context.Pipe->MapCameraChanged = context.Pipe->MapSceneChanged = 1;
}

void MapScene_AnimateObjects(const TMapSceneContext& context, int32_t time) {
  T3D_Scene* scene = FindScene(context, MapSceneName);
  if (!scene || !context.Scene) return;
  const std::vector<int32_t>& animated = context.Scene->AnimatedInstances;
  // The counter i also advances over missing scene meshes, so the other instances keep their
  // animation and offset.
  for (size_t i = 0; i < animated.size(); ++i) {
    T3D_SceneMesh* sm = scene->MeshAt(animated[i]);
    if (!sm) continue;
    sm->AlwaysVisible = 1;  // never culled: its bones move it beyond its bind-pose box
    const T3D_Mesh* mesh = sm->GetMesh();
    const size_t count = mesh ? mesh->Skin.Animations.size() : 0;
    // Instance 4 of a mesh with 3 animations plays animation 1, shifted by 12000, so equal models
    // do not move in step. The count test also prevents a modulo by zero.
    if (count > 0) sm->Calc_Animation(int32_t(i % count), time + int32_t(i) * 3000, 0);
  }
}

// A start point exactly on the level does not count, but an end point does, so a chain of segments
// passing through a corner at that height is counted once. On false, p is left unchanged.
bool Segment_CrossLevel(const TVec3& a, const TVec3& b, TVec3& p, float h) {
  if (!((a.y < h && h <= b.y) || (a.y > h && h >= b.y))) return false;
  // The test above rules out a level segment, so the divisor is not zero. Numerator and divisor
  // have opposite signs, hence the fabs: from y 2 to 6 with h 3, t is |-1 / 4| = 0.25.
  const float t = std::fabs((a.y - h) / (b.y - a.y));
  p = TVec3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  return true;
}
