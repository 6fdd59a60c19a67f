/*
 * Lets the user put new buildings, objects, armies and points on the map and move those already
 * there. Both ways go through one shared preview: beginning fills it with meshes and a pose,
 * dragging and scaling change the pose, and placing writes it into the map record. During a move
 * the item's record stays unchanged and its own meshes are hidden, so giving up can bring it back
 * from the record. A nonzero MoveItemKind marks a move in progress, while a new item is described
 * by the tool mode and palette entry.
 */
#include "editor/LandscapeEdit/PlaceItems.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "campaign/MapDistance.h"
#include "editor/LandscapeEdit/ChunkRebuild.h"
#include "editor/LandscapeEdit/ItemScene.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/WorldResources.h"
#include "landscape/Surface.h"
#include "landscape/TerrainGrid.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// A coordinate far off the map, used to put the preview out of sight without removing its meshes.
constexpr float kHidden = 10000;

struct TKindInfo {
  const char* NewName;
  const char* MovedName;
  int32_t Shaders;
};
// The rows must stay in the order of the tool modes from TOOL_BUILDING to TOOL_POINT, since the
// mode is the index.
const TKindInfo& KindInfo(int32_t kind) {
  static const TKindInfo kinds[4] = {{"BuildingNew/", "BuildingMoved", MK_BUILDING},
                                     {"ObjectNew/", "ObjectMoved", MK_OBJECT},
                                     {"ArmyNew/", "ArmyMoved", MK_ARMY},
                                     {"EventNew/", "EventMoved", MK_POINT}};
  return kinds[std::clamp(kind, TOOL_BUILDING, TOOL_POINT) - TOOL_BUILDING];
}

// Records keep scale relative to this default, the preview keeps the product. The fixed numbers
// apply when there is no item scene.
float DefScale(const TToolContext& tool, int32_t kind) {
  const TMapScene* items = tool.View.Scene;
  if (kind == TOOL_BUILDING) return items ? items->DefBuildingScale : 0.5f;
  if (kind == TOOL_OBJECT) return items ? items->DefObjectScale : 0.65f;
  if (kind == TOOL_ARMY) return items ? items->DefArmyScale : 3.0f;
  return 1.0f;
}

// "collision" is tested first and wins in a name that also contains "enter".
int32_t GroupFlag(T3D_Render* render, int32_t meshSlot) {
  const T3D_Mesh* mesh = render ? render->Mesh_Get(meshSlot) : nullptr;
  if (mesh && Text_Contains("collision", mesh->MeshName)) return 8192;
  if (mesh && Text_Contains("enter", mesh->MeshName)) return 4096;
  return 1024;
}

// The model's meshes as preview sub-meshes, the later ones attached to the first.
void AddPreviewMeshes(TToolContext& tool, int32_t kind, const std::vector<int32_t>& meshes,
                      const std::string& prefix) {
  T3D_Scene* scene = MapPipe_Scene(tool.View.Host);
  if (!scene) return;
  std::vector<int32_t>& preview = tool.Preview.Meshes;
  for (size_t j = 0; j < meshes.size(); ++j) {
    const int32_t sm = scene->Mesh_Add(meshes[j], prefix + std::to_string(j));
    // A mesh that could not be added is skipped, so the root is the first one that succeeded, not
    // necessarily meshes[0].
    if (sm < 0) continue;
    MapScene_SetShaders(tool.View, MapSceneName, sm, KindInfo(kind).Shaders, "", 0);
    if (T3D_SceneMesh* mesh = scene->MeshAt(sm))
      mesh->Groups |= kind == TOOL_BUILDING ? GroupFlag(tool.View.Host.Render, meshes[j]) : 1024;
    preview.push_back(sm);
    // Attached meshes follow the root, which is why the pose functions change just preview[0].
    if (preview.size() > 1) scene->MeshAt(preview[0])->Attach(sm, "");
  }
}

// The table entry c whose run of model numbers holds model, 0 when none does.
template <class TRanges>
int32_t CategoryOf(const TRanges& ranges, int32_t count, int32_t model) {
  // Entry 0 is not searched because 0 is the answer for no match. A run with First 5 and Count 3
  // holds models 5, 6 and 7.
  for (int32_t c = 1; c <= count && size_t(c) < ranges.size(); ++c)
    if (model >= ranges[size_t(c)].First && model < ranges[size_t(c)].First + ranges[size_t(c)].Count)
      return c;
  return 0;
}

// The vertex under a centre, null off the map.
TMapVertex* CentreVertex(TMapState& map, const TVec3& at) {
  const int32_t n = Land_MapSide(map);
  const double x = std::nearbyint(double(at.x)), z = std::nearbyint(double(at.z));
  // Written as a negated range test so that a NaN coordinate also ends up as null.
  if (!(x >= 0 && x <= n && z >= 0 && z <= n)) return nullptr;
  return &map.MapVertices(int32_t(x), int32_t(z));
}

// The packed map point of a position as the records keep it: x, then z.
template <class TRecord>
void SetMapPoint(const TVec3& at, TRecord& record) {
  const float position[3] = {at.x, at.y, at.z};
  // The low 16 bits are x and the high 16 bits z: 0x00050003 gives CellX 3 and CellZ 5.
  const uint32_t point = Vec3_ToMapPoint(position);
  record.CellX = int16_t(point & 0xFFFF), record.CellZ = int16_t(point >> 16);
}

double RandomFraction(const TToolContext& tool) { return tool.RandomFraction ? tool.RandomFraction() : 0.0; }

// Entry 0 of each table is not used for an item, so the last usable index is the size less one. An
// empty table gives -1 and counts as full.
int32_t Capacity(const TMapState& map, int32_t kind) {
  switch (kind) {
    case TOOL_BUILDING:
      return std::min<int32_t>(Map_MaxBuildings, int32_t(map.MapBuildings.size()) - 1);
    case TOOL_OBJECT:
      return std::min<int32_t>(Map_MaxObjects, int32_t(map.MapObjects.size()) - 1);
    case TOOL_ARMY:
      return std::min<int32_t>(Map_MaxArmies, int32_t(map.MapArmies.size()) - 1);
    case TOOL_POINT:
      return std::min<int32_t>(Map_MaxPoints, int32_t(map.MapPoints.size()) - 1);
    default:
      return 0;
  }
}

// Returns a reference because placing an item raises the count through it. Any other kind falls to
// the points, so callers check the kind first.
int32_t& Count(TMapState& map, int32_t kind) {
  if (kind == TOOL_BUILDING) return map.MapBuildingCount;
  if (kind == TOOL_OBJECT) return map.MapObjectCount;
  if (kind == TOOL_ARMY) return map.MapArmyCount;
  return map.MapPointCount;
}

void ShowInstances(TToolContext& tool, int32_t kind, int32_t index, bool visible) {
  T3D_Scene* scene = MapPipe_Scene(tool.View.Host);
  std::vector<int32_t>* instances = Tool_Instances(tool, kind, index);
  if (!scene || !instances) return;
  // The passes redo Visible by culling every frame; a mesh they skip is one not drawable.
  for (const int32_t sm : *instances)
    if (T3D_SceneMesh* mesh = scene->MeshAt(sm)) {
      const T3D_Mesh* model = mesh->GetMesh();
      mesh->Visible = visible ? 1 : 0;
      mesh->Drawable = visible && model && model->VertexCount > 0 ? 1 : 0;
    }
}

void EndPlacing(TToolContext& tool) {
  tool.PaletteEntry = 0;
  tool.EditToolMode = TOOL_SELECT;
}

}  // namespace

// Ends a placing or a move without writing a record. Position, angle and scale stay in the preview
// state, and Tool_PlaceNewObject relies on that.
void Tool_DropPreview(TToolContext& tool) {
  TPreviewState& p = tool.Preview;
  Tool_RemoveSceneMeshes(tool, p.Meshes);
  // A move given up leaves the item where it was, shown and marked on its centre vertex again.
  const int32_t kind = p.MoveItemKind, index = p.MoveItemIndex;
  p.MoveItemKind = 0;
  p.MoveItemIndex = 0;
  if (kind != 0 && Tool_ItemExists(tool, kind, index)) {
    ShowInstances(tool, kind, index, true);
    // The position comes from the record, not the preview, so the vertex marked is the one
    // Tool_BeginMoveObject cleared.
    TMapVertex* centre = CentreVertex(*tool.View.Map, Tool_ItemPosition(tool, kind, index));
    if (centre && kind == TOOL_BUILDING) centre->Building = uint16_t(index);
    if (centre && kind == TOOL_OBJECT) centre->Object = uint16_t(index);
  }
  tool.SceneChanged();
}

void Tool_UpdatePreview(TToolContext& tool) {
  T3D_Scene* scene = MapPipe_Scene(tool.View.Host);
  const TPreviewState& p = tool.Preview;
  T3D_SceneMesh* root = scene && !p.Meshes.empty() ? scene->MeshAt(p.Meshes[0]) : nullptr;
  if (!root) return;
  // The pose is rebuilt from nothing each time, or turns and scales would add up. Both tilts come
  // before the turn about the vertical axis; rotations in another order would give another pose.
  root->World_Reset();
  if (p.TiltX != 0) root->World_Rotate(0, p.TiltX);
  if (p.TiltZ != 0) root->World_Rotate(2, p.TiltZ);
  root->World_Rotate(1, p.Angle);
  root->World_Scale(p.Scale);
  root->World_TranslateVec(p.Pos);
  tool.SceneChanged();
}

void Tool_DragPreview(TToolContext& tool, TPreviewDrag drag) {
  TPreviewState& p = tool.Preview;
  // A new item whose model did not load still follows the pointer, or it would be placed far away.
  const bool placing = tool.EditToolMode >= TOOL_BUILDING && tool.EditToolMode <= TOOL_POINT;
  if (p.Meshes.empty() && !placing) return;
  const TVec3& cursor = tool.CursorPoint;
  // The direction from the pointer to where the preview stood before the button went down.
  const auto towardPreview = [&] { return std::atan2(p.LastPos.x - cursor.x, p.LastPos.z - cursor.z); };
  if (drag == TPreviewDrag::Follow) {
    // The offset keeps the item at the distance from the pointer at which it was grabbed; it is
    // zero for a new item.
    p.Pos = Vec3_Add(cursor, p.GrabOffset);
    // Stored before the surface snap; a later turn measures its direction to this point.
    p.LastPos = p.Pos;
    p.GrabRefAngle = towardPreview();
    if (const TMapState* map = tool.View.Map) {
      p.Pos = Land_PointOnSurface(*map, tool.Decks, p.Pos, true);
      const int32_t kind = p.MoveItemKind ? p.MoveItemKind : tool.EditToolMode;
      // Buildings and points are raised when the landscape height under the pointer is above the
      // pointer itself.
      if (kind == TOOL_BUILDING || kind == TOOL_POINT) {
        const float water = SetXYpointToLandscape(*map, cursor, false).y;
        if (water > cursor.y) p.Pos.y = water;
      }
      // Armies and points over a walkable bridge stand on its deck, not on the water under it.
      const int32_t n = Land_MapSide(*map);
      const TMapVertex& under =
          map->MapVertices(Land_RoundToGrid(cursor.x, n), Land_RoundToGrid(cursor.z, n));
      // Runs after the water step, so the deck height replaces whatever that step gave a point.
      if ((kind == TOOL_ARMY || kind == TOOL_POINT) && under.Passability != 0)
        p.Pos = Land_HeightOnBridge(*map, tool.Decks, p.Pos, under.CoveringBuilding);
    }
    // Just under the surface, so the ground drawn over it does not flicker.
    p.Pos.y -= 0.01f;
  } else if (drag == TPreviewDrag::Turn) {
    // Zero stands for no reference yet, so the first turn step takes the present direction and the
    // item does not jump.
    if (p.GrabRefAngle == 0) p.GrabRefAngle = towardPreview();
    // The item turns by as much as the direction has changed: grab angle 1.0, reference 0.5 and
    // present direction 0.8 give 1.3.
    p.Angle = towardPreview() + p.GrabAngle - p.GrabRefAngle;
    if (p.Angle < 0) p.Angle += 2 * kPi;
  }
  Tool_UpdatePreview(tool);
}

void Tool_ScalePreview(TToolContext& tool, int32_t wheelDelta) {
  TPreviewState& p = tool.Preview;
  if (p.Meshes.empty()) return;
  // The step is absolute: a delta of 120 adds 0.01, which is 2 percent of a default scale of 0.5.
  p.Scale += float(wheelDelta) / 12000;
  Tool_UpdatePreview(tool);
}

int32_t Tool_PreviewScalePercent(const TToolContext& tool) {
  const TPreviewState& p = tool.Preview;
  // A moved item's own kind goes first, because the tool mode describes new items. A preview at
  // 0.55 with default 0.5 reads 110.
  const float def = DefScale(tool, p.MoveItemKind ? p.MoveItemKind : tool.EditToolMode);
  return def > 0 ? int32_t(std::lrint(p.Scale / def * 100)) : 0;
}

void Tool_HidePreview(TToolContext& tool) {
  T3D_Scene* scene = MapPipe_Scene(tool.View.Host);
  const TPreviewState& p = tool.Preview;
  if (T3D_SceneMesh* root = scene && !p.Meshes.empty() ? scene->MeshAt(p.Meshes[0]) : nullptr) {
    // Just the root's matrix changes. Pos is kept, so the next Tool_UpdatePreview brings the
    // preview back.
    root->World_Translate(kHidden, kHidden, kHidden);
    tool.SceneChanged();
  }
}

void Tool_BeginNewObject(TToolContext& tool) {
  TPreviewState& p = tool.Preview;
  // The preview waits out of sight until the first drag gives it a position.
  p.Pos = {kHidden, kHidden, kHidden};
  p.GrabOffset = {0, 0, 0};
  p.Angle = p.TiltX = p.TiltZ = 0;
  // Also ends a move still in progress and shows that item again, before the new preview is built.
  Tool_DropPreview(tool);
  const TWorldResources* world = tool.View.World;
  const int32_t kind = tool.EditToolMode, entry = tool.PaletteEntry;
  if (kind < TOOL_BUILDING || kind > TOOL_POINT) return;
  p.Scale = DefScale(tool, kind);
  const std::vector<int32_t>* meshes = nullptr;
  if (kind == TOOL_BUILDING && world && entry >= 1 && size_t(entry) < world->BuildingModels.size()) {
    meshes = &world->BuildingModels[size_t(entry)];
  } else if (kind == TOOL_OBJECT && world) {
    if (entry > 6) {
      // Entries after the six rocks map straight to models: entry 7 is model 11.
      p.NewObjectModel = entry + 4;
    } else if (entry >= 1) {
      // A rock of random shape, size and lie each time its entry is chosen.
      const double turn = 2 * std::numbers::pi;
      p.Angle = float(RandomFraction(tool) * turn);
      p.TiltX = float(RandomFraction(tool) * turn);
      p.TiltZ = float(RandomFraction(tool) * turn);
      const int32_t pick = tool.Random ? tool.Random(5) : 0;
      // Entries 1 to 3 pick from the first five models of the range, entries 4 to 6 from the next
      // five.
      p.NewObjectModel = world->ObjectModelRanges[2].First + pick + (entry >= 4 ? 5 : 0);
      // Gives 1, 0 and -1 within each group of three, so the base factors are 4/3, 1 and 2/3. The
      // two random fractions then shift the factor by up to a tenth either way.
      const double s = entry <= 3 ? 2 - entry : 5 - entry;
      const double r1 = RandomFraction(tool), r2 = RandomFraction(tool);
      p.Scale = float(p.Scale * ((r1 - r2) / 10 + (s / 3 + 1)));
    } else {
      p.NewObjectModel = 0;
    }
    if (p.NewObjectModel >= 1 && size_t(p.NewObjectModel) < world->ObjectModels.size())
      meshes = &world->ObjectModels[size_t(p.NewObjectModel)];
  } else if (kind == TOOL_ARMY && world && entry >= 1 && entry <= 15) {
    const size_t unit = size_t(tool.ArmyPaletteUnits[size_t(entry)]);
    if (unit < world->UnitAvatarMeshes.size()) meshes = &world->UnitAvatarMeshes[unit];
  } else if (kind == TOOL_POINT && entry >= 1 && entry <= 3) {
    meshes = &tool.PointModels[size_t(entry)];
  }
  // A missing entry ends placing. A list that exists but is empty goes on, so the item can still
  // be placed without a visible preview.
  if (!meshes) {
    EndPlacing(tool);
    return;
  }
  AddPreviewMeshes(tool, kind, *meshes, KindInfo(kind).NewName);
  // A right-button turn starts from the angle the new item was given.
  p.GrabAngle = p.Angle;
  p.GrabRefAngle = 0;
  tool.SceneChanged();
}

bool Tool_PlaceNewObject(TToolContext& tool) {
  const int32_t kind = tool.EditToolMode;
  if (!tool.View.Map || kind < TOOL_BUILDING || kind > TOOL_POINT) return false;
  TMapState& map = *tool.View.Map;
  // Checked before anything changes, so a full table leaves preview, count and tool mode as they
  // were.
  if (Count(map, kind) >= Capacity(map, kind)) {
    if (tool.Notice) tool.Notice("Нет места для нового объекта: таблица заполнена");
    return false;
  }
  const TWorldResources* world = tool.View.World;
  // A reference, not a copy: the drop below empties the mesh list, but the pose is still read from
  // here.
  const TPreviewState& p = tool.Preview;
  const int32_t entry = tool.PaletteEntry;
  tool.ViewReady = false;
  Tool_DropPreview(tool);
  // The raised count is also the new item's index, so items fill 1..count without gaps here.
  const int32_t n = ++Count(map, kind);
  const size_t i = size_t(n);
  TMapVertex* centre = CentreVertex(map, p.Pos);
  if (kind == TOOL_BUILDING) {
    TMapBuilding& b = map.MapBuildings[i];
    b = TMapBuilding{};
    if (world) b.Category = CategoryOf(world->BuildingModelRanges, 32, entry);
    // The model is kept as an offset within its category: entry 12 in a run starting at 10 is
    // stored as 2. Without a category it is 0.
    b.Model = b.Category > 0 ? entry - world->BuildingModelRanges[size_t(b.Category)].First : 0;
    b.X = p.Pos.x, b.Y = p.Pos.y, b.Z = p.Pos.z;
    SetMapPoint(p.Pos, b);
    // Kept relative to the default; Tool_BeginMoveObject multiplies it back.
    b.Scale = p.Scale / DefScale(tool, kind);
    b.Angle = p.Angle;
    b.Owner = -1;
    b.Group = -1;
    b.UID = Map_NextUID(map.ScenarioHeader, Map_UIDBuilding);
    // Texts run parallel to the records by index, so the list must reach i before the fill hook
    // runs.
    if (map.BuildingTexts.size() <= i) map.BuildingTexts.resize(i + 1);
    if (tool.AutoFillBuilding) tool.AutoFillBuilding(n, 1);
    if (centre) centre->Building = uint16_t(n);
    Tool_Instances(tool, kind, n);
    MapScene_AddItem(tool.View, ITEM_BUILDING, n);
    Tool_UpdateItemPassability(tool, kind, n);
  } else if (kind == TOOL_OBJECT) {
    TMapObject& o = map.MapObjects[i];
    o = TMapObject{};
    if (world) o.Kind = CategoryOf(world->ObjectModelRanges, 6, p.NewObjectModel);
    o.Model = o.Kind > 0 ? p.NewObjectModel - world->ObjectModelRanges[size_t(o.Kind)].First : 0;
    o.X = p.Pos.x, o.Y = p.Pos.y, o.Z = p.Pos.z;
    o.Scale = p.Scale / DefScale(tool, kind);
    o.Angle = p.Angle;
    // Axis 0 is the x tilt and axis 2 the z tilt, the same numbers Tool_UpdatePreview rotates by.
    Tool_SetObjectTilt(o, 0, p.TiltX);
    Tool_SetObjectTilt(o, 2, p.TiltZ);
    if (centre) centre->Object = uint16_t(n);
    Tool_Instances(tool, kind, n);
    MapScene_AddItem(tool.View, ITEM_OBJECT, n);
    Tool_UpdateItemPassability(tool, kind, n);
  } else if (kind == TOOL_ARMY) {
    TMapArmy& a = map.MapArmies[i];
    a = TMapArmy{};
    a.Avatar = uint8_t(entry >= 1 && entry <= 15 ? tool.ArmyPaletteUnits[size_t(entry)] : 0);
    // Palette entries start at 1 and army types at 0, so entry 1 becomes type 0.
    a.ArmyType = uint8_t(std::max(entry - 1, 0));
    a.X = p.Pos.x, a.Y = p.Pos.y, a.Z = p.Pos.z;
    // The preview's angle is half a turn ahead of the stored facing; Tool_BeginMoveObject adds pi
    // back.
    a.Facing = p.Angle - kPi;
    a.Support = 1;
    a.UID = Map_NextUID(map.ScenarioHeader, Map_UIDArmy);
    if (map.ArmyTexts.size() <= i) map.ArmyTexts.resize(i + 1);
    if (tool.InitNewArmy) tool.InitNewArmy(n, 1);
    Tool_Instances(tool, kind, n);
    MapScene_AddItem(tool.View, ITEM_ARMY_MARKER, n);
    if (tool.BuildArmyMenu) tool.BuildArmyMenu();
  } else {
    TMapPoint& pt = map.MapPoints[i];
    pt = TMapPoint{};
    pt.Kind = entry;
    pt.X = p.Pos.x, pt.Y = p.Pos.y, pt.Z = p.Pos.z;
    SetMapPoint(p.Pos, pt);
    pt.UID = Map_NextUID(map.ScenarioHeader, Map_UIDPoint);
    if (map.PointTexts.size() <= i) map.PointTexts.resize(i + 1);
    Tool_AddPointItem(tool, n);
  }
  // The tool goes back to selecting, so placing another item needs a new choice from the palette.
  EndPlacing(tool);
  tool.Modified();
  if (tool.FillPalette) tool.FillPalette();
  tool.SceneChanged();
  return true;
}

void Tool_BeginMoveObject(TToolContext& tool, int32_t kind, int32_t index) {
  // Must run before anything is stored: it finishes an earlier move and would clear the move
  // fields set below.
  Tool_DropPreview(tool);
  if (!Tool_ItemExists(tool, kind, index)) return;
  TMapState& map = *tool.View.Map;
  const size_t i = size_t(index);
  TPreviewState& p = tool.Preview;
  ShowInstances(tool, kind, index, false);
  char number[16];
  // Index 7 of a building makes the prefix "BuildingMoved007/", to which the mesh number is added.
  std::snprintf(number, sizeof number, "%03d/", index);
  if (const std::vector<int32_t>* meshes = Tool_ItemMeshes(tool, kind, index))
    AddPreviewMeshes(tool, kind, *meshes, KindInfo(kind).MovedName + std::string(number));
  p.Pos = Tool_ItemPosition(tool, kind, index);
  p.Angle = p.TiltX = p.TiltZ = 0;
  p.Scale = DefScale(tool, kind);
  if (kind == TOOL_BUILDING) {
    p.Angle = map.MapBuildings[i].Angle;
    p.Scale = map.MapBuildings[i].Scale * DefScale(tool, kind);
    // The mark is taken off while the item is in the air. Tool_DropPreview puts it back here, and
    // Tool_PlaceMovedObject sets it at the new centre.
    if (TMapVertex* centre = CentreVertex(map, p.Pos)) centre->Building = 0;
  } else if (kind == TOOL_OBJECT) {
    const TMapObject& o = map.MapObjects[i];
    p.TiltX = Tool_ObjectTilt(o, 0), p.TiltZ = Tool_ObjectTilt(o, 2), p.Angle = o.Angle;
    p.Scale = o.Scale * DefScale(tool, kind);
    if (TMapVertex* centre = CentreVertex(map, p.Pos)) centre->Object = 0;
  } else if (kind == TOOL_ARMY) {
    p.Angle = map.MapArmies[i].Facing + kPi;
  }
  Tool_UpdatePreview(tool);
  // With the item at x 12 and the cursor at x 10 the offset is 2, so the first drag does not pull
  // the item's centre to the pointer.
  p.GrabOffset = Vec3_Sub(p.Pos, tool.CursorPoint);
  p.GrabAngle = p.Angle;
  p.LastPos = p.Pos;
  p.GrabRefAngle = 0;
  // Set last, when the preview is complete; from here on a drop treats it as a move to be undone.
  p.MoveItemKind = uint8_t(kind);
  p.MoveItemIndex = index;
  tool.Modified();
  tool.SceneChanged();
}

void Tool_PlaceMovedObject(TToolContext& tool) {
  TPreviewState& p = tool.Preview;
  const int32_t kind = p.MoveItemKind, index = p.MoveItemIndex;
  tool.ViewReady = false;
  // Removes just the meshes. Tool_DropPreview would treat the move as given up and mark the item
  // at its old centre.
  Tool_RemoveSceneMeshes(tool, p.Meshes);
  tool.SceneChanged();
  if (Tool_ItemExists(tool, kind, index)) {
    TMapState& map = *tool.View.Map;
    const size_t i = size_t(index);
    // Read before the record is overwritten, because the passability update below needs the old
    // place as well as the new.
    const TVec3 former = Tool_ItemPosition(tool, kind, index);
    TMapVertex* centre = CentreVertex(map, p.Pos);
    if (kind == TOOL_BUILDING) {
      TMapBuilding& b = map.MapBuildings[i];
      b.X = p.Pos.x, b.Y = p.Pos.y, b.Z = p.Pos.z;
      SetMapPoint(p.Pos, b);
      // Divided by the default that was multiplied in at the start of the move, so an unscaled
      // item keeps its scale up to rounding.
      b.Scale = p.Scale / DefScale(tool, kind);
      b.Angle = p.Angle;
      if (centre) centre->Building = uint16_t(index);
    } else if (kind == TOOL_OBJECT) {
      TMapObject& o = map.MapObjects[i];
      o.X = p.Pos.x, o.Y = p.Pos.y, o.Z = p.Pos.z;
      o.Scale = p.Scale / DefScale(tool, kind);
      o.Angle = p.Angle;
      Tool_SetObjectTilt(o, 0, p.TiltX);
      Tool_SetObjectTilt(o, 2, p.TiltZ);
      if (centre) centre->Object = uint16_t(index);
    } else if (kind == TOOL_ARMY) {
      TMapArmy& a = map.MapArmies[i];
      a.X = p.Pos.x, a.Y = p.Pos.y, a.Z = p.Pos.z;
      // Unturned, the stored angle stays exactly as it was (adding and taking pi rounds).
      if (p.Angle != p.GrabAngle) a.Facing = p.Angle - kPi;
    } else {
      TMapPoint& pt = map.MapPoints[i];
      pt.X = p.Pos.x, pt.Y = p.Pos.y, pt.Z = p.Pos.z;
      SetMapPoint(p.Pos, pt);
    }
    ShowInstances(tool, kind, index, true);
    Tool_UpdateObject(tool, kind, index);
    // Armies and points are left out, as in placing new ones; here the former position goes along
    // too.
    if (kind == TOOL_BUILDING || kind == TOOL_OBJECT) Tool_UpdateItemPassability(tool, kind, index, &former);
  }
  // Cleared even when the item no longer exists, so no move stays open without a preview.
  p.MoveItemKind = 0;
  p.MoveItemIndex = 0;
  if (tool.PickingChanged) tool.PickingChanged();
  tool.SceneChanged();
}
