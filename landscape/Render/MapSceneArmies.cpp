/*
 * Keeps a figure in the map scene for an army that has a leader: a body mesh made from the
 * leader's unit type, equipment meshes hung on it, and a record in ArmyRenderTable that remembers
 * both. Army_UpdateOnMap marks a record and passes it to Refresh, which compares the leader with
 * the record and rebuilds what differs. Army_RemoveFromMap empties a record, so the next refresh
 * starts from nothing; MapScene_AddArmies runs the two in that order over a range of armies. The
 * scene's ArmyInstances lists hold body indices apart from the records, which lets Refresh find a
 * body whose record was cleared.
 */
#include "landscape/Render/MapSceneArmies.h"

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_System/Files.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/WorldResources.h"

namespace {

// Grows the table on demand, so an index beyond its end is accepted. Growth may move the records,
// and a pointer obtained earlier is then no longer valid.
TMapArmyGameRender* Figure(TMapArmies& armies, int32_t army) {
  if (army < 0) return nullptr;
  if (armies.ArmyRenderTable.size() <= size_t(army)) MapArmyRender_SetCount(armies.ArmyRenderTable, army + 1);
  return &armies.ArmyRenderTable[size_t(army)];
}

std::vector<int32_t>* Instances(const TMapSceneContext& context, int32_t army) {
  if (!context.Scene || army < 0) return nullptr;
  auto& lists = context.Scene->ArmyInstances;
  if (lists.size() <= size_t(army)) lists.resize(size_t(army) + 1);
  return &lists[size_t(army)];
}

void Refresh(const TMapSceneContext& context, TMapArmies& armies, int32_t army, TMapArmyGameRender& f) {
  T3D_Render* render = context.Host.Render;
  T3D_Scene* scene = MapPipe_Scene(context.Host);
  TArmyOnMap a;
  // Without a scene or a leader only the mark is cleared, so the army is not picked up again until
  // it is next marked.
  if (!render || !scene || !armies.Source || !armies.Source(army, a) || !a.Leader) {
    f.BeingUpdated = 0;
    return;
  }
  const TUnit& leader = *a.Leader;
  TPersRenderAnimationData& figure = f.Figure;
  bool rebuild = false, changed = false;
  const int32_t type = leader.TypeIndex;
  std::vector<std::vector<int32_t>>& avatars =
      armies.UnitAvatarMeshes ? *armies.UnitAvatarMeshes : armies.OwnAvatarMeshes;
  if (type >= 0 && avatars.size() <= size_t(type)) avatars.resize(size_t(type) + 1);
  auto avatar = [&] { return type >= 0 && !avatars[size_t(type)].empty() ? avatars[size_t(type)][0] : -1; };
  // A failed load leaves the list empty, so the load is tried again at the next refresh.
  if (type >= 0 && avatars[size_t(type)].empty() && armies.LoadAvatar) {
    const int32_t slot = armies.LoadAvatar(type);
    if (slot >= 0) avatars[size_t(type)] = {slot};
    rebuild = changed = true;
  }
  // A fresh record also holds type 0, so 0 cannot count as a match with the leader's type.
  if (figure.UnitType != type || figure.UnitType == 0) {
    if (figure.BodySceneMesh >= 0) scene->Mesh_Remove(figure.BodySceneMesh);
    figure.BodySceneMesh = -1;
    rebuild = changed = true;
    figure.UnitType = type;
    figure.BodyMeshSlot = avatar();
  }
  if (figure.BodyMeshSlot < 0) figure.BodyMeshSlot = avatar();
  if (!changed && !Personage_EquipmentUnchanged(armies.Rules, leader, figure)) rebuild = true;
  // Detaching has to precede Personage_InitAnimations, which overwrites the scene mesh indices;
  // pieces still recorded at that point could no longer be removed.
  if (rebuild) Personage_DetachAll(render, MapSceneName, figure, true);
  if (figure.BodySceneMesh < 0) {
    // A body left behind by a cleared record would otherwise stay drawn beside the new one.
    if (std::vector<int32_t>* list = Instances(context, army))
      for (const int32_t old : *list)
        if (old >= 0 && scene->MeshAt(old)) scene->Mesh_Remove(old);
    const int32_t index = scene->Mesh_Add(avatar(), MapScene_ItemName("Army", army));
    if (std::vector<int32_t>* list = Instances(context, army)) *list = {index};
    figure.BodySceneMesh = index;
    MapScene_SetShaders(context, MapSceneName, index, MK_ARMY, "", army);
    changed = true;
  }
  // Runs once the body is in the scene, because the animations are read from it and the pieces are
  // attached to it.
  if (rebuild) {
    Personage_InitAnimations(*render, MapSceneName, armies.Rules, leader, figure);
    Personage_Build(*render, MapSceneName, armies.Rules, leader, figure, army,
                    [&context](int32_t item, int32_t slot, int32_t n, const std::string& name) {
                      return Army_CreateEquipmentMesh(context, item, slot, n, name);
                    });
    f.AnimationName = "relax";
    Personage_SetAnimation(figure, "relax", 0, true);
  }
  const bool shown = a.Alive && a.Building <= 0 && !a.Hidden;
  if (shown) {
    const float scale = context.Scene ? context.Scene->DefArmyScale : 1.0f;
    // Adds half a turn in the unit of Direction: 15708 (a quarter turn) becomes 47123.9 / 10000,
    // about 4.712 radians.
    const float angle = float((double(a.Direction) + 31415.926535897932) / 10000.0);
    Personage_Place(*render, MapSceneName, armies.Rules, figure, scale, angle, a.Position.x, a.Position.y,
                    a.Position.z);
  }
  // Hiding only clears Visible; the meshes stay in the scene, so showing the figure again needs no
  // rebuild.
  auto show = [&](int32_t index) {
    if (T3D_SceneMesh* sm = index >= 0 ? scene->MeshAt(index) : nullptr) sm->Visible = shown ? 1 : 0;
  };
  show(figure.BodySceneMesh);
  for (const TWeaponData& point : figure.HardPoints) show(point.SceneMesh);
  const bool shownChanged = (f.Shown != 0) != shown;
  f.Shown = shown ? 1 : 0;
  f.BeingUpdated = 0;
  if (context.Pipe) {
    if (shownChanged) context.Pipe->MapCameraChanged = 1;
    if (changed || rebuild) context.Pipe->MapSceneChanged = 1;
  }
}

}  // namespace

int32_t Army_LoadAvatar(TWorldResources& world, const TMapRenderHost& host, TUnit& unitType, int32_t type) {
  const std::string model = unitType.FileName.Get();
  host.LogLine(6, "Army_LoadAvatar(" + model + ")");
  // An empty file name, a negative type or a failed load returns -1 and leaves both the avatar
  // list and ModelSlot as they were.
  if (model.empty() || type < 0) return -1;
  if (!Load_GraphData(world, host, host.Folders.PersonagesFolder, ExtractBaseName(model) + ".D3D",
                      MODEL_FORMAT_FIGURE, GRAPH_FIGURES, unitType.Name.Get()) ||
      world.LastModelMeshes.empty())
    return -1;
  if (world.UnitAvatarMeshes.size() <= size_t(type)) world.UnitAvatarMeshes.resize(size_t(type) + 1);
  world.UnitAvatarMeshes[size_t(type)] = {world.LastModelMeshes[0]};
  unitType.ModelSlot = world.LastModelMeshes[0];
  return unitType.ModelSlot;
}

// Creation callback for Personage_Build: the mesh is added and given its shaders here, while the
// attachment to a bone is left to Personage_Build.
int32_t Army_CreateEquipmentMesh(const TMapSceneContext& context, int32_t /*item*/, int32_t meshSlot,
                                 int32_t army, const std::string& name) {
  T3D_Scene* scene = MapPipe_Scene(context.Host);
  if (!scene) return -1;
  const int32_t index = scene->Mesh_Add(meshSlot, name);
  MapScene_SetShaders(context, MapSceneName, index, MK_ARMY, "", army);
  return index;
}

void Army_UpdateOnMap(const TMapSceneContext& context, TMapArmies& armies, int32_t army) {
  TMapArmyGameRender* f = Figure(armies, army);
  if (!f) return;
  // The mark is set before the worker is asked, so a request made while it runs is not lost: army
  // 2 marked then is refreshed when army 5 is updated after the worker stops.
  f->BeingUpdated = 1;
  if (armies.DrawingWorkerRunning && armies.DrawingWorkerRunning()) return;  // refreshed by a later call
  // Figures marked while the worker ran are brought up to date now, so none stays stale.
  for (size_t n = 0; n < armies.ArmyRenderTable.size(); ++n)
    if (armies.ArmyRenderTable[n].BeingUpdated && int32_t(n) != army)
      Refresh(context, armies, int32_t(n), armies.ArmyRenderTable[n]);
  Refresh(context, armies, army, armies.ArmyRenderTable[size_t(army)]);
}

// With remove false the body stays in the scene and only the record forgets it. The ArmyInstances
// entry is kept, and Refresh uses it to take the old body out.
void Army_RemoveFromMap(const TMapSceneContext& context, TMapArmies& armies, int32_t army, bool remove) {
  TMapArmyGameRender* f = Figure(armies, army);
  if (!f) return;
  Personage_DetachAll(context.Host.Render, MapSceneName, f->Figure, remove);
  if (remove) {
    if (T3D_Scene* scene = MapPipe_Scene(context.Host); scene && f->Figure.BodySceneMesh >= 0)
      scene->Mesh_Remove(f->Figure.BodySceneMesh);
    if (std::vector<int32_t>* list = Instances(context, army)) list->clear();
  }
  // Has to come after the removals above, because it wipes the indices they use.
  Personage_Clear(f->Figure);
  f->AnimationName.clear();
  f->Shown = 0;
}

void MapScene_AddArmies(const TMapSceneContext& context, TMapArmies& armies, int32_t count) {
  T3D_Scene* scene = MapPipe_Scene(context.Host);
  if (!scene) return;
  // The count is inclusive: 3 handles armies 0, 1, 2 and 3, and a negative count handles none.
  for (int32_t n = 0; n <= count; ++n) {
    Army_RemoveFromMap(context, armies, n, false);
    Army_UpdateOnMap(context, armies, n);
    // Set here as well, because Refresh returns before its own flags for an army without a leader.
    if (context.Pipe) context.Pipe->MapSceneChanged = 1;
  }
  scene->Mesh_Sort("MAIN");
}
