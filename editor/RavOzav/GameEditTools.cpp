// The terrain tools behind the view's mouse: the form keeps their context, fills it from the
// opened map before each call and takes back what the tool changed in the mouse state.
#include <QGroupBox>
#include <QOpenGLContext>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>

#include "editor/LandscapeEdit/BrushRelief.h"
#include "editor/LandscapeEdit/BrushTexture.h"
#include "editor/LandscapeEdit/BrushRoad.h"
#include "editor/LandscapeEdit/BrushTrees.h"
#include "editor/LandscapeEdit/ChunkRebuild.h"
#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/ItemScene.h"
#include "editor/LandscapeEdit/LevelGround.h"
#include "editor/LandscapeEdit/MapReset.h"
#include "editor/LandscapeEdit/Overlays.h"
#include "editor/LandscapeEdit/PlaceItems.h"
#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "editor/RavOzav/GeneratorPanel.h"
#include "landscape/Render/Picking.h"
#include "landscape/TerrainGrid.h"

namespace {

// The tools and the picking passes make meshes and draw: the view's context is current for them.
class TViewContext {
 public:
  explicit TViewContext(QOpenGLWidget* view)
      : view_(view && view->context() && QOpenGLContext::currentContext() != view->context() ? view
                                                                                             : nullptr) {
    if (view_) view_->makeCurrent();
  }
  ~TViewContext() {
    if (view_) view_->doneCurrent();
  }
  TViewContext(const TViewContext&) = delete;
  TViewContext& operator=(const TViewContext&) = delete;

 private:
  QOpenGLWidget* view_;
};

}  // namespace

TToolContext& TGameEdit::SyncTerrainTools() {
  TToolContext& t = TerrainTools;
  if (Scene) {
    t.View = Scene->SceneContext();
    t.Terrain = Scene->HasMap() ? &Scene->Terrain() : nullptr;
  }
  t.EditToolMode = ToolMode;
  t.PaletteEntry = PaletteEntry;
  t.ViewReady = ViewReady;
  return t;
}

void TGameEdit::TakeToolState() {
  ToolMode = TerrainTools.EditToolMode;
  PaletteEntry = TerrainTools.PaletteEntry;
  Tools.MoveItemKind = TerrainTools.Preview.MoveItemKind;
  Tools.MoveItemIndex = TerrainTools.Preview.MoveItemIndex;
}

void TGameEdit::RunTerrainTools(const std::function<void(TToolContext&)>& work) {
  if (!Scene || !Scene->HasMap()) return;
  TViewContext current(Panel3D);
  work(SyncTerrainTools());
  TakeToolState();
}

void TGameEdit::BindTerrainTools() {
  TToolContext& t = TerrainTools;
  // The forest meshes the tools rebuild must match the ones the scene built.
  t.DefTreeScale = TEditorScene::TreeScale;
  t.Random = [](int32_t n) { return EdRandom(n); };
  t.RandomFraction = [] { return double(EdRandom_Real()); };
  // A brush's stroke is judged by what it changed (CarryOut): it marks nothing itself.
  t.SetModified = [this] {
    if (!StrokeWitnessed) SetModified();
  };
  t.FillPalette = [this] { FillPalette(); };
  t.BuildArmyMenu = [this] { BuildArmyMenu(); };
  t.PickingChanged = [this] {
    if (Scene) Scene->Pipe.PickSceneChanged = 1;
  };
  t.AutoFillBuilding = [this](int32_t item, int32_t mode) { AutoFillBuilding(item, mode != 0); };
  t.InitNewArmy = [this](int32_t item, int32_t mode) { InitNewArmy(item, mode != 0); };
  t.Notice = [this](const std::string& text) {
    if (ShowError) ShowError(QString::fromStdString(text));
  };
  if (Scene) {
    TViewContext current(Panel3D);
    SyncTerrainTools();
    Calc_ModelHeightMatrices(t);
    Tool_LoadMarkers(t, Scene->World());
  }
  // Levelling retextures through the generator, at the author's level heights; "Done" on the
  // generator panel empties the map and rebuilds it for the new settings.
  Generator_BindTools(t, &GeneratorLevels);
  RebuildNewMap = [this] {
    if (!Scene || !Scene->HasMap()) return;
    TViewContext current(Panel3D);
    Map_RebuildAll(SyncTerrainTools(), Generator.Forest, &Progress);
  };

  auto open = [this] { return Scene && Scene->HasMap(); };
  // The view is drawn in the middle of the larger pipe, and so are the picking passes: a view
  // pixel lies that far into their targets.
  auto inPipe = [this](int32_t& px, int32_t& py) {
    px += (Scene->Pipe.PipeWidth - Scene->Pipe.ViewWidth) / 2;
    py += (Scene->Pipe.PipeHeight - Scene->Pipe.ViewHeight) / 2;
  };
  MouseHooks.PickPosition = [this, open, inPipe](int32_t px, int32_t py, int32_t& cellX, int32_t& cellZ) {
    if (!open()) return false;
    inPipe(px, py);
    TViewContext current(Panel3D);
    TPickResult r;
    if (!Pick_Position(Scene->Pipe, Scene->Host, Scene->Map(), px, py, r)) return false;
    TerrainTools.CursorPoint = r.PickedPosition;
    cellX = r.PickedVertexX;
    cellZ = r.PickedVertexZ;
    return true;
  };
  MouseHooks.PickObject = [this, open, inPipe](int32_t px, int32_t py) {
    if (!open()) return 0;
    TViewContext current(Panel3D);
    inPipe(px, py);
    TPickResult r;
    return Pick_Object(Scene->Pipe, Scene->Host, px, py, r);
  };
  // Each tool runs on the refreshed context; what it changes in the mouse state comes back.
  auto run = [this](const std::function<void(TToolContext&)>& work) { RunTerrainTools(work); };
  MouseHooks.Tool_BeginNewObject = [run] { run([](TToolContext& c) { Tool_BeginNewObject(c); }); };
  MouseHooks.Tool_DropPreview = [run] { run([](TToolContext& c) { Tool_DropPreview(c); }); };
  MouseHooks.Tool_HidePreview = [run] { run([](TToolContext& c) { Tool_HidePreview(c); }); };
  MouseHooks.Tool_PlaceNewObject = [this, run] {
    const int32_t kind = ToolMode;
    run([](TToolContext& c) { Tool_PlaceNewObject(c); });
    if (kind == ItemBuilding) BuildBuildingMenu();
    if (kind == ItemPoint) BuildPointMenu();
    if (Scene) Scene->Pipe.PickSceneChanged = 1;
  };
  MouseHooks.Tool_BeginMoveObject = [run](int32_t kind, int32_t index) {
    run([&](TToolContext& c) { Tool_BeginMoveObject(c, kind, index); });
  };
  MouseHooks.Tool_PlaceMovedObject = [run] { run([](TToolContext& c) { Tool_PlaceMovedObject(c); }); };
  // The preview follows the pointer with no button held and turns with the right one alone; the
  // object box, when shown, follows its turn and scale.
  MouseHooks.DragPreview = [this, run](uint32_t held) {
    const TPreviewDrag drag = held == 0                ? TPreviewDrag::Follow
                              : held == ButtonRight ? TPreviewDrag::Turn
                                                    : TPreviewDrag::Stay;
    run([drag](TToolContext& c) { Tool_DragPreview(c, drag); });
    if (drag == TPreviewDrag::Turn) ShowPreviewInBox();
  };
  MouseHooks.Tool_ScalePreview = [this, run](int32_t delta) {
    run([delta](TToolContext& c) { Tool_ScalePreview(c, delta); });
    ShowPreviewInBox();
  };
  MouseHooks.Tool_LevelUnderBuilding = [this, run](int32_t index) {
    run([&](TToolContext& c) {
      Tool_LevelUnderBuilding(c, index);
      c.SceneChanged();
    });
    if (Scene) Scene->Pipe.PickSceneChanged = 1;
  };
  MouseHooks.Tool_ShowPatrolRoute = [run](int32_t army) {
    run([&](TToolContext& c) { Tool_ShowPatrolRoute(c, army); });
  };
  // The terrain brushes read the stamps, the palette's textures, the force and the author's level
  // heights as they are at the stroke.
  auto brush = [this] {
    TBrushSettings b;
    b.Stamps = &BrushStamps;
    b.Textures = &TerrainColours;
    b.Force = BrushForce;
    b.Levels = GeneratorLevels;
    return b;
  };
  MouseHooks.Brush_Relief = [this, run, brush](int32_t x, int32_t z, int32_t radius, int32_t kind,
                                               int32_t mode, int32_t stamp, bool high, bool onLand) {
    run([&](TToolContext& c) { Brush_Relief(c, brush(), x, z, radius, kind, mode, stamp, high, onLand); });
    if (Scene) Scene->Pipe.PickSceneChanged = 1;
  };
  MouseHooks.Brush_Texture = [run, brush](int32_t x, int32_t z, int32_t radius, int32_t entry) {
    run([&](TToolContext& c) { Brush_Texture(c, brush(), x, z, radius, entry); });
  };
  MouseHooks.Brush_AutoTexture = [run, brush](int32_t x, int32_t z, int32_t radius, int32_t filter) {
    run([&](TToolContext& c) { Brush_AutoTexture(c, brush(), x, z, radius, filter); });
  };
  Tool_UpdateObject = [run](int32_t kind, int32_t index) {
    run([&](TToolContext& c) { ::Tool_UpdateObject(c, kind, index); });
  };
  Tool_RebuildBuilding = [run](int32_t kind, int32_t index) {
    run([&](TToolContext& c) { ::Tool_RebuildBuilding(c, kind, index); });
  };

  // The forest and road brushes, with the force, the forest-floor option and the level heights
  // of the moment.
  auto treeBrush = [this] { return TTreeBrush{BrushForce, Settings.AutoTreeTexture, GeneratorLevels}; };
  MouseHooks.Brush_Trees = [run, treeBrush](int32_t x, int32_t z, int32_t radius, int32_t entry) {
    run([&](TToolContext& c) { Brush_Trees(c, treeBrush(), x, z, radius, entry); });
  };
  MouseHooks.Brush_EraseTrees = [run, treeBrush](int32_t x, int32_t z, int32_t radius, int32_t refresh) {
    run([&](TToolContext& c) { Brush_EraseTrees(c, treeBrush(), x, z, radius, refresh != 0); });
  };
  MouseHooks.Brush_Road = [this, run](int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t width) {
    TRoadMinimap patch;
    run([&](TToolContext& c) {
      patch.Minimap = Minimap.get();
      patch.Light = MinimapLight();
      Brush_Road(c, {float(x0), float(z0)}, {float(x1), float(z1)}, width, &patch);
    });
    const TMinimap::TPixelBox& box = patch.Repainted;
    if (Minimap && box.I1 >= box.I0 && box.O1 >= box.O0) {
      const int32_t side = Minimap->Side();
      CopyMinimapPixels(box.I0, box.I1, side - 1 - box.O1, side - 1 - box.O0);
    }
    if (Scene) Scene->Pipe.PickSceneChanged = 1;
  };
  MouseHooks.Tool_ShowRoadLine = [run](int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t width) {
    const float start[2] = {float(x0), float(z0)}, end[2] = {float(x1), float(z1)};
    run([&](TToolContext& c) { Tool_ShowRoadLine(c, start, end, width); });
  };
  MouseHooks.Tool_HideRoadLine = [run] { run([](TToolContext& c) { Tool_HideRoadLine(c); }); };
}

void TGameEdit::ShowPreviewInBox() {
  if (!sGroupBoxObjectEdit || !sGroupBoxObjectEdit->isVisible()) return;
  const TPreviewState& p = TerrainTools.Preview;
  // Only shown: the record changes when the item is set down.
  const QSignalBlocker scale(XiTrackBarP), turn(XiTrackBarZ);
  XiTrackBarZ->setValue(ObjectBox_Degrees(p.Angle));
  if (p.MoveItemKind == ItemBuilding || p.MoveItemKind == ItemObject)
    XiTrackBarP->setValue(Tool_PreviewScalePercent(TerrainTools));
}

std::vector<int32_t> TGameEdit::ItemChunks(int32_t kind, int32_t index) {
  std::vector<int32_t> chunks;
  if (!Scene || !Scene->HasMap() || (kind != ItemBuilding && kind != ItemObject)) return chunks;
  TToolContext& t = SyncTerrainTools();
  if (!Tool_ItemExists(t, kind, index)) return chunks;
  const TVec3 at = Tool_ItemPosition(t, kind, index);
  Tool_AddItemChunks(t, kind, index, at.x, at.z, chunks);
  return chunks;
}

void TGameEdit::AfterItemDeleted(int32_t kind, int32_t index, const std::vector<int32_t>& chunks) {
  if (!Scene || !Scene->HasMap() || (kind != ItemBuilding && kind != ItemObject)) return;
  // The passability repairs draw the index picture.
  TViewContext current(Panel3D);
  TToolContext& t = SyncTerrainTools();
  TMapState& map = Scene->Map();
  const int32_t n = Land_MapSide(map);
  const int32_t count = kind == ItemBuilding ? map.MapBuildingCount : map.MapObjectCount;
  // The grid's centre marks: the deleted item's goes, the later items' move down by one.
  // The vertex record is packed: its marks are read and written by value.
  const auto renumber = [index, count](uint16_t mark) -> uint16_t {
    if (mark == index) return 0;
    return mark > index && mark <= count + 1 ? uint16_t(mark - 1) : mark;
  };
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) {
      auto& vertex = map.MapVertices(x, z);
      if (kind == ItemBuilding)
        vertex.Building = renumber(vertex.Building);
      else
        vertex.Object = renumber(vertex.Object);
    }
  // The decks are numbered by building: the later ones moved down.
  if (kind == ItemBuilding) Tool_RebuildDecks(t);
  Tool_UpdateBlocks(t, chunks);
  for (int32_t i = index; i <= count; ++i) Tool_UpdateItemPassability(t, kind, i);
  Scene->Pipe.PickSceneChanged = 1;
}
