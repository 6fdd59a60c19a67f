// The 3D view's mouse events and the tool panel: the rules are in MouseTools and Palette, this file
// feeds them the pointer and carries out what they answer.
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QSlider>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <exception>

#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "editor/RavOzav/MouseTools.h"
#include "editor/RavOzav/Palette.h"
#include "editor/RavOzav/StrokeWitness.h"

namespace {

// Turns Qt pointer events over the 3D view and clicks on the tool panel into edits of the map.
// Panel3DEvent reduces each handled event to bit masks and whole pixels; the mouse handlers pick
// the ground cell into CursorX and CursorZ, then hand a MouseContext to Mouse_Down or
// Mouse_MoveWork. The TMouseAction they return is performed by CarryOut through MouseHooks.
// Picking has to come before MouseContext, which copies the picked values. The panel buttons alter
// the shared Tools state through the Palette_ functions, and FillPalette then redraws the sheet
// with its marks. ViewReady and ViewBusy hold back pointer work while the view can't take it.
uint32_t ButtonOf(Qt::MouseButton b) {
  if (b == Qt::LeftButton) return ButtonLeft;
  if (b == Qt::RightButton) return ButtonRight;
  return b == Qt::MiddleButton ? uint32_t(ButtonMiddle) : 0u;
}

uint32_t Bit(bool on, uint32_t bit) { return on ? bit : 0u; }

// Combines all the buttons held during a move, while ButtonOf names the single one that caused a
// press.
uint32_t ButtonsOf(Qt::MouseButtons b) {
  return Bit(b & Qt::LeftButton, ButtonLeft) | Bit(b & Qt::RightButton, ButtonRight) |
         Bit(b & Qt::MiddleButton, ButtonMiddle);
}

uint32_t KeysOf(Qt::KeyboardModifiers m) {
  return Bit(m & Qt::ShiftModifier, ShiftKey) | Bit(m & Qt::AltModifier, AltKey) |
         Bit(m & Qt::ControlModifier, CtrlKey);
}

// The strokes that change the ground or the trees.
bool Brush_Op(TMouseOp op) {
  // CarryOut marks the scenario as modified after these operations and before the others, so a new
  // stroke on the ground or trees belongs in this list.
  return op == TMouseOp::Texture || op == TMouseOp::AutoTexture || op == TMouseOp::Relief ||
         op == TMouseOp::Trees || op == TMouseOp::EraseTrees || op == TMouseOp::RoadLay;
}

// A hook that isn't set is skipped, so callers need no check of their own.
template <class F, class... A>
void Call(const F& hook, A... args) {
  if (hook) hook(args...);
}

// The sheets in palette page order; the army sheet serves the points too.
constexpr const char* kSheetNames[6] = {"IconTexture.bmp",  "IconUpDown.Bmp", "IconForest.Bmp",
                                        "IconBuilding.Bmp", "IconObject.Bmp", "IconArmy.Bmp"};

}  // namespace

// The group box, tool bar, sbFps, LabelMod, sliders, panel and palette label must exist before
// this runs, since the new buttons are placed and connected relative to them. CreateToolMenu comes
// after the buttons because its entries click them.
void TGameEdit::CreateMouseComponents() {
  int x = 2;
  // Each call advances x by 32, so the order of calls is the order on the panel. A tag above 0 is
  // the page number given to sbSelectClick; 0 leaves the click to be connected separately, as for
  // sbInfo and sbDelete.
  auto page = [&](QToolButton*& b, const char* name, const char* caption, int32_t tag) {
    b = new QToolButton(sGroupBoxTools);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromUtf8(caption));
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setGeometry(x, sGroupBoxTools->height() - 28, 30, 24);
    x += 32;
    if (tag > 0) connect(b, &QToolButton::clicked, this, [this, tag] { sbSelectClick(tag); });
  };
  page(sbTextures, "sbTextures", "Т", 1);
  page(sbUpDown, "sbUpDown", "Р", 2);
  page(sbForests, "sbForests", "Л", 3);
  page(sbBuildings, "sbBuildings", "З", 4);
  page(sbObjects, "sbObjects", "О", 5);
  page(sbArmies, "sbArmies", "А", 6);
  page(sbInfo, "sbInfo", "?", 0);
  page(sbDelete, "sbDelete", "У", 0);
  // setChecked doesn't emit clicked, so these starting states run none of the click handlers.
  sbInfo->setChecked(true);
  sbBuildings->setChecked(true);
  connect(sbInfo, &QToolButton::clicked, this, [this] { sbInfoClick(); });
  connect(sbDelete, &QToolButton::clicked, this, [this] { sbDeleteClick(); });
  // The tool bar's item switches go after its last button; the mod label moves past them.
  int barX = sbFps->geometry().right() + 2;
  auto bar = [&](QToolButton*& b, const char* name, const char* caption) {
    b = new QToolButton(MainToolBar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromUtf8(caption));
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setGeometry(barX, 2, 30, 30);
    barX += 32;
  };
  bar(sbMoveObject, "sbMoveObject", "↔");
  bar(sbDownBuilding, "sbDownBuilding", "▁");
  bar(sbSetRoad, "sbSetRoad", "═");
  // Three buttons at a step of 32 take 96 pixels; a further button in the bar needs a larger shift
  // here.
  LabelMod->move(LabelMod->x() + 3 * 32, LabelMod->y());
  sbMoveObject->setChecked(true);
  sbDownBuilding->setChecked(true);
  PopupMenuRoad = new QMenu(this);
  PopupMenuRoad->setObjectName("PopupMenuRoad");
  const char* roads[4] = {"Тропинка", "Дорожка", "Дорога", "Тракт"};
  for (int32_t tag = 1; tag <= 4; ++tag) {
    QAction* item = PopupMenuRoad->addAction(QString::fromUtf8(roads[tag - 1]));
    item->setObjectName(QString("RMiRoad%1").arg(tag));
    connect(item, &QAction::triggered, this, [this, tag] { RMiRoadClick(tag); });
  }
  connect(sbSetRoad, &QToolButton::clicked, this, [this] { sbSetRoadClick(); });
  // Whichever slider moves, its new value is not passed on: SetBrushSize gets 0 both times.
  for (QSlider* track : {TrackBarSize, TrackBarForce})
    connect(track, &QSlider::valueChanged, this, [this] { SetBrushSize(0); });
  // The button is the inverse of MoveMode: checked means items are locked. The menu entry shows
  // MoveMode itself, so it is set here whether the click came from the button or from the menu.
  connect(sbMoveObject, &QToolButton::clicked, this, [this] {
    Tools.MoveMode = !sbMoveObject->isChecked();
    MiMove->setChecked(Tools.MoveMode);
    ShowMoveLock();
  });
  ShowMoveLock();
  CreateToolMenu();
  // Without tracking, Qt sends moves only while a button is held, and the hover hint, the previews
  // and the cell under the pointer would stop following it.
  Panel3D->setMouseTracking(true);
  Panel3D->installEventFilter(this);
  PaletteImage->installEventFilter(this);
}

// Finds the cell under a point of the palette picture and looks up its caption for the current
// PaletteKind. A point outside the picture or a cell without a name gives an empty string.
QString TGameEdit::PaletteCellName(int32_t x, int32_t y) {
  const QPixmap picture = PaletteImage->pixmap();
  if (x < 0 || y < 0 || x >= PaletteColumns * PaletteCell || y >= picture.height()) return {};
  // Cells count from 1, row by row: a point in the second row and third column gives
  // PaletteColumns + 3.
  const int32_t cell = y / PaletteCell * PaletteColumns + x / PaletteCell + 1;
  // The text is one comma-separated list, and n counts from 1. A list that is too short gives an
  // empty name instead of reading past its end.
  auto item = [this](const char* key, int32_t n) {
    const QStringList names = Text(key).split(',');
    return n >= 1 && n <= names.size() ? names[n - 1].trimmed() : QString();
  };
  auto model = [&](int32_t n) { return item("PaletteModel", 1).replace('#', QString::number(n)); };
  switch (PaletteKind) {
    case 1:
      return item("PaletteTextures", cell);
    case 2:
      // These cells are split down the middle, so the index counts half cells from the picture's
      // left edge: the first half gives 1, the second 2, the third 3.
      if (cell == 10 || cell == 11) return item("PaletteReliefModes", x / (PaletteCell / 2) + 1);
      // This cell is split across instead: its upper half is name 1, its lower half name 2.
      if (cell == 12) return item("PaletteReliefSwitch", (y % PaletteCell) < PaletteCell / 2 ? 1 : 2);
      // Levels follow the switch, so cell 13 is level 1.
      return cell <= 9 ? item("PaletteRelief", cell) : item("PaletteReliefLevels", cell - 12);
    case 3:
      // Thirteen named cells come first, so cell 14 is model 1.
      return cell <= 13 ? item("PaletteForests", cell) : model(cell - 13);
    case 4:
      return model(cell);
    case 5:
      // Six cells have names, but the models after them are numbered from 3: cell 7 gives 7 - 4 =
      // 3.
      return cell <= 6 ? item("PaletteObjects", cell) : model(cell - 4);
    case 6:
    case 7:
      if (cell <= 3) return item("PalettePoints", cell);
      // This limit has to precede the lookup below, which uses the cell number as an index into
      // ArmyPaletteUnits.
      if (cell > ArmyPictureCells) return {};
      // Cell 4 reads entry 1. A unit with an empty name falls through to the numbered caption,
      // where the same cell shows 1.
      if (const std::string unit = UnitNames()(TerrainTools.ArmyPaletteUnits[size_t(cell - 3)]); !unit.empty())
        return QString::fromStdString(unit);
      return item("PaletteArmy", 1).replace('#', QString::number(cell - 3));
    default:
      return {};
  }
}

// The button down locks the items in place: its face is then the struck-through arrow.
void TGameEdit::ShowMoveLock() { sbMoveObject->setText(QString::fromUtf8(sbMoveObject->isChecked() ? "↮" : "↔")); }

// The Edit menu repeats the tool panel: each entry clicks its button, so both stay alike.
void TGameEdit::CreateToolMenu() {
  QMenu* edit = menuBar()->findChild<QMenu*>("MiEdit");
  if (!edit) return;
  edit->addSeparator();
  // The button is also the receiver of the connection, so Qt drops the connection if the button is
  // destroyed.
  auto copy = [&](QAction*& action, const char* name, const char* caption, QToolButton* button) {
    action = edit->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, button, [button] { button->click(); });
  };
  copy(MiInfo, "MiInfo", "Выбор", sbInfo);
  copy(MiTextures, "MiTextures", "Текстуры", sbTextures);
  copy(MiHills, "MiHills", "Рельеф", sbUpDown);
  copy(MiForests, "MiForests", "Леса", sbForests);
  copy(MiStructur, "MiStructur", "Строения", sbBuildings);
  copy(MiObjects, "MiObjects", "Объекты", sbObjects);
  copy(MiArmy, "MiArmy", "Армии", sbArmies);
  copy(MiDel, "MiDel", "Удаление", sbDelete);
  edit->addSeparator();
  copy(MiMove, "MiMove", "Перемещение", sbMoveObject);
  MiMove->setCheckable(true);
  MiMove->setChecked(Tools.MoveMode);
  // A disabled button ignores its click; its entry shows that.
  connect(edit, &QMenu::aboutToShow, this, [this] { MiDel->setEnabled(sbDelete->isEnabled()); });
}

// Loads the palette sheets, terrain colours and brush stamps. Problems are gathered in ToolErrors
// and printed at the end, so one bad file doesn't stop the rest from loading.
void TGameEdit::Icons_Load() {
  const std::string folder = Environment.ProgramFolder + "Editor/";
  for (size_t i = 0; i < PaletteSheets.size(); ++i) {
    PaletteSheets[i] = QImage(QString::fromStdString(folder + kSheetNames[i]));
    if (PaletteSheets[i].isNull()) {
      ToolErrors.push_back(folder + kSheetNames[i] +
                           ": missing or not a picture; the palette page stays empty");
      // A plain grey sheet of seven rows takes the place of the picture, because FillPalette
      // returns early on a null one and would leave the previous page on show.
      PaletteSheets[i] = QImage(PaletteCell * PaletteColumns, 7 * PaletteCell, QImage::Format_RGB32);
      PaletteSheets[i].fill(QColor(64, 64, 64));
    }
  }
  TerrainColours = TerrainColours_Read(OptionsIni, OptionsPath, ToolErrors);
  Brush_BuildStamps(folder, BrushStamps, ToolErrors);
  // The count is known only once the stamps are built, so this must follow Brush_BuildStamps.
  Tools.ReliefVariantCount = BrushStamps.VariantCount;
  for (const std::string& e : ToolErrors) std::fprintf(stderr, "%s\n", e.c_str());
}

// Mode 0 picks the ground cell, mode 1 the item. For mode 1 the result says whether an item was
// found. For mode 0 it says whether the caller has something to update, not whether ground was
// hit; GroundHit holds that. While picking is busy or the view isn't ready, the earlier picks stay
// as they were.
bool TGameEdit::PickAt(int32_t x, int32_t y, int32_t mode) {
  if (PickBusy || !ViewReady) return false;
  // The picking passes are drawn at the widget's size.
  const qreal ratio = Panel3D->devicePixelRatioF();
  // Qt gives logical pixels: x = 200 on a screen with ratio 1.5 becomes 300.
  const int32_t px = int32_t(x * ratio), py = int32_t(y * ratio);
  if (mode == 1) {
    PickId = MouseHooks.PickObject ? MouseHooks.PickObject(px, py) : 0;
    return PickId > 0;
  }
  if (mode != 0) return false;
  const int32_t oldX = CursorX, oldZ = CursorZ;
  GroundHit = MouseHooks.PickPosition && MouseHooks.PickPosition(px, py, CursorX, CursorZ);
  // A move inside the same cell normally gives false. The tree tool with a brush below 2 and
  // palette kinds 4 and 5 report true even then.
  return CursorX != oldX || CursorZ != oldZ || (ToolMode == ToolTrees && BrushSize < 2) || PaletteKind == 4 ||
         PaletteKind == 5;
}

// Copies the current picks and settings for the rules in MouseTools, so PickAt must have run for
// this pointer position. Without a map the size is 0; without a passability hook each cell counts
// as passable.
TMouseContext TGameEdit::MouseContext() {
  TMouseContext c;
  c.CellX = CursorX;
  c.CellZ = CursorZ;
  c.MapSize = Scene && Scene->HasMap() ? Scene->MapSize() : 0;
  c.CellPassable = !MouseHooks.CellPassable || MouseHooks.CellPassable(CursorX, CursorZ);
  c.PickId = PickId;
  c.DownBuildingArmed = !sbDownBuilding || sbDownBuilding->isChecked();
  c.MapMoveAlt = Settings.MapMoveAlt;
  c.MapInverseMouse = Settings.MapInverseMouse;
  // Gives 0 to n - 1; an n of 0 or less is raised to 1 and so gives 0.
  c.RandomBelow = [](int32_t n) {
    return int32_t(QRandomGenerator::global()->bounded(uint32_t(std::max(n, 1))));
  };
  return c;
}

// Performs one action in a fixed order: error and cursor first, then the hook, then the modified
// mark, view readiness and redraw. An action without an operation can still report an error or
// change the cursor.
void TGameEdit::CarryOut(const TMouseAction& a) {
  if (!a.Error.empty()) {
    ToolErrors.push_back(a.Error);
    std::fprintf(stderr, "%s\n", a.Error.c_str());
  }
  if (a.Cursor >= 0) Panel3D->setCursor(Editor_Cursor(a.Cursor));
  if (a.Op == TMouseOp::None) return;
  // Copied before the hooks run, so the minimap update at the end covers the same square as the
  // stroke. Cursor 50 with size 3 spans 47 to 53.
  const int32_t x = CursorX, z = CursorZ, r = BrushSize;
  try {
    // A brush marks an unmodified scenario only when its stroke changed something; an item
    // deleted always did.
    const bool brush = Brush_Op(a.Op);
    TStrokeWitness witness;
    // The map is sampled before the stroke, and only while the scenario is unmodified, since
    // afterwards the comparison has nothing left to decide. A road's rectangle is widened by its
    // kind on both sides.
    if (brush && !Modified && Scene && Scene->HasMap()) {
      if (a.Op == TMouseOp::RoadLay)
        witness.Take(Scene->Map(), Tools.RoadStartX - Tools.RoadKind, Tools.RoadStartZ - Tools.RoadKind,
                     Tools.RoadEndX + Tools.RoadKind, Tools.RoadEndZ + Tools.RoadKind);
      else
        witness.Take(Scene->Map(), x - r, z - r, x + r, z + r);
    }
    if (a.SetModified && !brush) SetModified();
    // Raised only while the operation runs; both the normal path and the catch lower it again.
    StrokeWitnessed = witness.Taken();
    // With ViewReady down, PickAt and the mouse handlers return early, so events arriving during
    // the operation start no second one.
    if (a.StopsView) ViewReady = false;
    switch (a.Op) {
      case TMouseOp::Texture:
        Call(MouseHooks.Brush_Texture, x, z, r, a.Entry);
        break;
      case TMouseOp::AutoTexture:
        Call(MouseHooks.Brush_AutoTexture, x, z, r, a.Entry);
        break;
      case TMouseOp::Relief:
        Call(MouseHooks.Brush_Relief, x, z, r, a.Stroke.Kind, a.Stroke.Mode, a.Stroke.Level, a.Stroke.High,
             a.Stroke.OnLand);
        break;
      case TMouseOp::Trees:
        Call(MouseHooks.Brush_Trees, x, z, r, a.Entry);
        break;
      case TMouseOp::EraseTrees:
        Call(MouseHooks.Brush_EraseTrees, x, z, r, 1);
        break;
      case TMouseOp::PlaceNew:
        Call(MouseHooks.Tool_PlaceNewObject);
        break;
      case TMouseOp::PlaceMoved:
        Call(MouseHooks.Tool_PlaceMovedObject);
        break;
      case TMouseOp::EditBuilding:
        ShowObjectInfo(4, a.Index);
        if (Show_EditBuilding) Show_EditBuilding(a.Index);
        break;
      case TMouseOp::LevelBuilding:
        Call(MouseHooks.Tool_LevelUnderBuilding, a.Index);
        // Checks the button again, so each levelling needs the button released anew.
        sbDownBuilding->setChecked(true);
        break;
      case TMouseOp::ShowObject:
        ShowObjectInfo(5, a.Index);
        break;
      case TMouseOp::EditArmy:
        if (Show_EditArmy) Show_EditArmy(a.Index);
        break;
      case TMouseOp::EditPoint:
        if (Show_EditPoint) Show_EditPoint(a.Index);
        break;
      case TMouseOp::BeginMove:
        if (a.ItemKind == 5) ShowObjectInfo(5, a.Index);
        Call(MouseHooks.Tool_BeginMoveObject, a.ItemKind, a.Index);
        break;
      case TMouseOp::ShowPatrolRoute:
        Call(MouseHooks.Tool_ShowPatrolRoute, a.Index);
        break;
      case TMouseOp::Delete:
        DeleteItem(a.ItemKind, a.Index);
        break;
      case TMouseOp::RoadLay:
        Call(MouseHooks.Brush_Road, Tools.RoadStartX, Tools.RoadStartZ, Tools.RoadEndX, Tools.RoadEndZ,
             Tools.RoadKind);
        break;
      default:
        break;
    }
    StrokeWitnessed = false;
    // With a sample, the mark depends on a real difference in the map. Without one, an unmodified
    // scenario is marked anyway, because nothing shows the stroke left it unchanged, and a
    // modified one only when the action asks for it.
    if (brush && (witness.Taken() ? witness.Changed(Scene->Map()) : a.SetModified || !Modified)) SetModified();
    if (a.ReadyAfter) ViewReady = true;
    // A negative value means no redraw; 0 is a real redraw mode.
    if (a.Redraw >= 0) Redraw(a.Redraw);
    if (a.Op == TMouseOp::RoadLay) DrawMinimapFrame();
    // Ground strokes refresh only the cells under the brush, while a road may run far from the
    // cursor and has the minimap frame drawn instead.
    if (a.Op == TMouseOp::Texture || a.Op == TMouseOp::AutoTexture || a.Op == TMouseOp::Relief)
      UpdateMinimapCells(x, z, r);
  } catch (const std::exception&) {
    StrokeWitnessed = false;
    HandleEditError();
  }
}

// Records the start point and camera for a drag, then asks the rules what the press does. The item
// acted on is the PickId left by an earlier move, because only the ground is picked here.
void TGameEdit::Panel3DMouseDown(uint32_t button, uint32_t keys, int32_t x, int32_t y) {
  if (ViewBusy || !ViewReady) return;
  MouseDownX = MouseX = x;
  MouseDownY = MouseY = y;
  CameraSnapshot = Camera;
  // The result is ignored on purpose of a press: it must act even when the cell hasn't changed
  // since the last move.
  PickAt(x, y, 0);
  // A second button during a drag starts no tool. The start point and snapshot were both renewed
  // above, so the drag goes on from here without a jump.
  if (Tools.DragState != DragNone) return;
  TMouseContext c = MouseContext();
  const TMouseAction a = Mouse_Down(Tools, button, keys, c);
  // Kept so that Mouse_MoveWork continues a relief stroke with the settings fixed at the press.
  if (a.Op == TMouseOp::Relief) Stroke = a.Stroke;
  CarryOut(a);
}

void TGameEdit::Panel3DMouseMove(uint32_t held, uint32_t keys, int32_t x, int32_t y) {
  if (ViewBusy) return;
  // Stored even when the view isn't ready, because FormMouseWheel picks again at this position.
  MouseX = x;
  MouseY = y;
  if (!ViewReady) return;
  if (Tools.DragState == DragPan) {
    // Offsets are measured from the press and applied to the snapshot, so rounding doesn't add up
    // over many moves. Pressed at 300 and now at 340, panning gets -40 and rotating +40.
    Drag_Pan(CameraSnapshot.TargetX, CameraSnapshot.TargetZ, Camera.Yaw, Camera.Pitch, PixelSize(Camera),
             MouseDownX - x, MouseDownY - y, Camera.TargetX, Camera.TargetZ);
  } else if (Tools.DragState != DragNone) {
    const TDragAngles a = Drag_Rotate(Tools.DragState, {CameraSnapshot.Yaw, CameraSnapshot.Pitch},
                                      x - MouseDownX, y - MouseDownY, Settings.RotateMapFree);
    Camera.Yaw = a.Yaw;
    Camera.Pitch = a.Pitch;
  }
  // A drag ends here, so no picking or brush work happens while the camera moves.
  if (Tools.DragState != DragNone) {
    ApplyCamera();
    Redraw(0);
    return;
  }
  if (!PickAt(x, y, 0)) {
    if (!GroundHit) Panel3D->setCursor(Editor_Cursor(CursorDefault));
    return;
  }
  // Has to come before CarryOut, which reads BrushSize for the stroke.
  if ((PaletteEntry > 0 && ToolMode >= 1 && ToolMode <= 3) || (ToolMode == ToolDelete && PaletteKind == 3))
    SetBrushSize(0);
  TMouseContext c = MouseContext();
  TMouseAction a = Mouse_MoveWork(Tools, held, keys, Stroke, c);
  if (!GroundHit) a.Cursor = CursorDefault;
  // This second pick follows Mouse_MoveWork, so its PickId serves the hint below and the next
  // press, not the action already chosen.
  if (ToolMode == ToolSelect || (ToolMode == ToolDelete && PaletteKind >= 4)) PickAt(x, y, 1);
  if (ToolMode == ToolSelect) ShowHoverHint(a);
  if (ToolMode >= ToolBuilding && ToolMode <= ToolSelect) Call(MouseHooks.DragPreview, held);
  if (ToolMode == ToolRoad)
    Call(MouseHooks.Tool_ShowRoadLine, Tools.RoadStartX, Tools.RoadStartZ, Tools.RoadEndX, Tools.RoadEndZ,
         Tools.RoadKind);
  CarryOut(a);
  Redraw(0);
}

void TGameEdit::Panel3DMouseUp(int32_t /*x*/, int32_t /*y*/) {
  if (!ViewReady) return;
  // After a right-button hold with an item or palette entry in hand, the pointer returns to where
  // it was pressed, so the item isn't left at a different place.
  if ((Tools.MoveItemIndex > 0 || PaletteEntry > 0) && Tools.RightHeld) {
    QCursor::setPos(Panel3D->mapToGlobal(QPoint(MouseDownX, MouseDownY)));
    Tools.RightHeld = false;
  }
  if (Tools.DragState != DragNone) Redraw(0);
  Tools.DragState = DragNone;
}

void TGameEdit::Panel3DMouseLeave() { Call(MouseHooks.Tool_HidePreview); }

// With the right button held the wheel scales the preview and leaves the camera distance alone;
// otherwise it zooms.
void TGameEdit::FormMouseWheel(int32_t delta) {
  if (ViewBusy || !ViewReady) return;
  if (Tools.RightHeld) {
    Panel3D->setCursor(Editor_Cursor(CursorRotate));
    Call(MouseHooks.Tool_ScalePreview, delta);
  } else {
    // The step is the wheel delta times the PixelSize at the old distance.
    Camera.Distance += float(delta * PixelSize(Camera));
    // The lower limit applies only with BlockCamera: 130 less 50 would be 80 and becomes 100.
    if (Settings.BlockCamera && Camera.Distance < 100) Camera.Distance = 100;
    ApplyCamera();
  }
  Redraw(0);
  // Zooming moves the ground under a still pointer, so the cell is picked again at the last known
  // position.
  if (PickAt(MouseX, MouseY, 0) && PaletteEntry > 0 && ToolMode >= 1 && ToolMode <= 3) SetBrushSize(0);
}

// Returns true for events dealt with completely. Leave returns false, so the widget still gets its
// own handling after the preview is hidden.
bool TGameEdit::Panel3DEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(event);
      Panel3DMouseDown(ButtonOf(m->button()), KeysOf(m->modifiers()), int32_t(m->position().x()),
                       int32_t(m->position().y()));
      return true;
    }
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(event);
      Panel3DMouseMove(ButtonsOf(m->buttons()), KeysOf(m->modifiers()), int32_t(m->position().x()),
                       int32_t(m->position().y()));
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(event);
      Panel3DMouseUp(int32_t(m->position().x()), int32_t(m->position().y()));
      return true;
    }
    case QEvent::Leave:
      Panel3DMouseLeave();
      return false;
    case QEvent::Wheel:
      FormMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
      return true;
    default:
      return false;
  }
}

// ---- The tool panel ----------------------------------------------------------------------------

void TGameEdit::AfterToolChoice() {
  // Runs after Tools has taken the new choice, since the marks FillPalette draws are worked out
  // from it.
  Call(MouseHooks.Tool_BeginNewObject);
  FillPalette();
}

void TGameEdit::PaletteImageMouseDown(int32_t x, int32_t y) {
  if (sGroupBoxObjectEdit && sGroupBoxObjectEdit->isVisible()) {
    HideObjectInfo();
    FitPaletteBox();
  }
  // Updates Tools itself; when nothing was chosen, the buttons, cursor and current tool stay as
  // they are.
  const TPaletteClick click = Palette_Click(Tools, x, y);
  if (!click.Chosen) return;
  Panel3D->setCursor(Editor_Cursor(click.Cursor));
  AfterToolChoice();
  sbDelete->setEnabled(Palette_DeleteEnabled(PaletteKind));
  sbDelete->setChecked(false);
  sbInfo->setChecked(false);
}

void TGameEdit::sbSelectClick(int32_t tag) {
  if (sGroupBoxObjectEdit && sGroupBoxObjectEdit->isVisible()) {
    HideObjectInfo();
    FitPaletteBox();
  }
  Call(MouseHooks.Tool_DropPreview);
  // Palette_ChoosePage switches the page in Tools and returns the brush size to set, so the old
  // preview is dropped before it.
  SetBrushSize(Palette_ChoosePage(Tools, tag));
  AfterToolChoice();
  QToolButton* pages[6] = {sbTextures, sbUpDown, sbForests, sbBuildings, sbObjects, sbArmies};
  // The buttons toggle independently, so all six are set here; clicking the current page again
  // would otherwise leave it unlit. Kind 7 lights the army button, as min(7, 6) = 6.
  for (int32_t i = 0; i < 6; ++i) pages[i]->setChecked(i + 1 == std::min(PaletteKind, 6));
  sbDelete->setEnabled(Palette_DeleteEnabled(PaletteKind));
  sbDelete->setChecked(false);
  sbInfo->setChecked(false);
}

void TGameEdit::sbInfoClick() {
  const bool down = sbInfo->isChecked();
  // Must run before ToolMode is read below, which then tells whether a brush or a new item is to
  // be resumed.
  Palette_Select(Tools, down);
  if (down) {
    SetBrushSize(999);
    Call(MouseHooks.Tool_DropPreview);
    Redraw(0);
    Call(MouseHooks.Tool_HideRoadLine);
    Panel3D->setCursor(Editor_Cursor(CursorArrow));
  } else {
    if (ToolMode >= 1 && ToolMode <= 3) {
      SetBrushSize(0);
    } else {
      Call(MouseHooks.Tool_BeginNewObject);
      Redraw(2);
    }
    Panel3D->setCursor(Editor_Cursor(CursorSet));
    HideObjectInfo();
  }
  sbDelete->setChecked(false);
  FillPalette();
}

void TGameEdit::sbDeleteClick() {
  Panel3D->setCursor(Editor_Cursor(CursorDelete));
  Palette_Delete(Tools);
  sbInfo->setChecked(false);
  FillPalette();
}

// Pressing the button only opens the menu, and popup returns at once; the road kind is set later
// in RMiRoadClick, when an entry is picked.
void TGameEdit::sbSetRoadClick() {
  if (!sbSetRoad->isChecked()) {
    Palette_RoadOff(Tools);
    Call(MouseHooks.Tool_HideRoadLine);
    return;
  }
  ShowRoadPictures(0);
  PopupMenuRoad->popup(sbSetRoad->mapToGlobal(QPoint(0, sbSetRoad->height())));
}

void TGameEdit::RMiRoadClick(int32_t tag) {
  ShowRoadPictures(tag);
  Palette_RoadKind(Tools, tag);
  sbInfo->setChecked(false);
}

void TGameEdit::FillPalette() {
  // Kind 7 is held to 6 and shares the army sheet; a kind below 1 shows the first sheet.
  const size_t sheet = size_t(std::clamp(PaletteKind, 1, 6) - 1);
  // Each call starts from the unmarked sheet, so frames from an earlier choice don't pile up.
  QPixmap picture = QPixmap::fromImage(PaletteSheets[sheet]);
  if (picture.isNull()) return;
  const TPaletteMarks marks = Palette_Marks(Tools);
  QPainter painter(&picture);
  painter.setPen(palette().color(QPalette::Highlight));
  for (const TPaletteRect& r : marks.Frames) painter.drawRect(r.X0, r.Y0, r.X1 - r.X0, r.Y1 - r.Y0);
  if (marks.Arrow) {
    painter.drawEllipse(QPointF(marks.ArrowX, marks.ArrowY), 3, 3);
    painter.drawLine(QPointF(marks.ArrowX, marks.ArrowY), QPointF(marks.ArrowEndX, marks.ArrowEndY));
  }
  // The painter must let go of the pixmap before the pixmap is shown.
  painter.end();
  // Sheets can differ in height, so the label takes the size of the new one.
  PaletteImage->setFixedSize(picture.size());
  // A label keeps its picture when the new one looks like the same pixmap to it (a copy of the
  // same page's sheet): emptied first, it takes the new marks.
  PaletteImage->clear();
  PaletteImage->setPixmap(picture);
}
