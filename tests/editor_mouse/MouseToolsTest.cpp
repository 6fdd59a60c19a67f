// What a press and a move on the 3D view do with each tool.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/RavOzav/EditorRules.h"
#include "editor/RavOzav/MouseTools.h"

namespace {

// The middle of a 512 map, far from the edge bands that refuse armies and points. The fixed answer
// 3 makes the stamp variant predictable: level 1 gives stamp 13, level 2 gives 23.
TMouseContext Inside() {
  TMouseContext c;
  c.MapSize = 512;
  c.CellX = c.CellZ = 256;
  c.RandomBelow = [](int32_t) { return 3; };
  return c;
}

// A kind of 0 means the palette page has the same number as the tool. Select and delete work on
// another page's items, so their tests pass the page as well, such as Tool(ToolDelete, 1, 6).
TToolState Tool(int32_t mode, int32_t entry, int32_t kind = 0) {
  TToolState t;
  t.EditToolMode = mode;
  t.PaletteKind = kind ? kind : mode;
  t.PaletteEntry = entry;
  return t;
}

// A stamp is the level times ten plus the variant, so level 2 with the fixed variant 3 is 23. With
// the left button the stroke's kind is the entry itself. The right button turns entry 3 into kind
// 4 for a raise or kind 2 for a lowering, swaps 7 and 9 and leaves 8 as it is. Entries 7 to 9
// carry 40 here, where entry 3 at the same level carries 13.
TEST(MouseDown, ReliefStrokeByEntryButtonAndOption) {
  struct Case {
    int32_t entry, option, level;
    uint32_t button, keys;
    int32_t kind, mode, stamp;
    bool high;
  } cases[] = {
      {3, 1, 1, ButtonRight, 0, 4, 2, 13, false},        // right reverses option 1 to a raise
      {3, 2, 1, ButtonRight, 0, 2, 1, 13, false},        // and option 2 to a lowering
      {3, 2, 2, ButtonLeft, 0, 3, 2, 23, false},         // left keeps the option
      {3, 2, 2, ButtonMiddle, CtrlKey, 3, 2, 23, true},  // middle strokes as left; Ctrl with a raise
      {3, 1, 2, ButtonLeft, CtrlKey, 3, 1, 23, false},   // Ctrl does nothing to a lowering
      {3, 1, 6, ButtonLeft, 0, 3, 2, 0, false},          // level 6: noise, always raising
      {8, 1, 1, ButtonRight, 0, 8, 1, 40, false},       {7, 1, 1, ButtonRight, 0, 9, 2, 40, false},
      {9, 1, 1, ButtonRight, 0, 7, 2, 40, false},       {7, 1, 1, ButtonLeft, 0, 7, 2, 40, false},
  };
  for (const Case& k : cases) {
    // A press writes to the tool state it is given, such as RightHeld and DragState, so each case
    // starts with a fresh one.
    TToolState t = Tool(ToolRelief, k.entry);
    t.ReliefOption = k.option;
    t.ReliefLevel = k.level;
    TMouseContext c = Inside();
    const TMouseAction a = Mouse_Down(t, k.button, k.keys, c);
    SCOPED_TRACE(testing::Message() << "entry " << k.entry << " option " << k.option << " button "
                                    << k.button);
    EXPECT_EQ(a.Op, TMouseOp::Relief);
    EXPECT_EQ(a.Stroke.Kind, k.kind);
    EXPECT_EQ(a.Stroke.Mode, k.mode);
    EXPECT_EQ(a.Stroke.Level, k.stamp);
    EXPECT_EQ(a.Stroke.High, k.high);
    EXPECT_TRUE(a.SetModified);
    EXPECT_EQ(a.Redraw, 2);
    EXPECT_TRUE(a.Error.empty());
  }
}

// Level 6 in the table above is noise by choice and gives no error. Level 7 also strokes with
// stamp 0, but it keeps the lowering mode 1 and fills Error.
TEST(MouseDown, ReliefLevelWithoutStampsStrokesNoiseAndSaysSo) {
  TToolState t = Tool(ToolRelief, 2);
  t.ReliefLevel = 7;
  TMouseContext c = Inside();
  const TMouseAction a = Mouse_Down(t, ButtonLeft, 0, c);
  EXPECT_EQ(a.Op, TMouseOp::Relief);
  EXPECT_EQ(a.Stroke.Level, 0);
  EXPECT_EQ(a.Stroke.Mode, 1);
  EXPECT_FALSE(a.Error.empty());
  // A generator out of range still picks an existing variant.
  t.ReliefLevel = 5;
  // Asked for a number below 5 this generator answers 12. The expected 54 is level 5 with variant
  // 4, the highest, so the answer is held to the range; wrapping it round would give 12 % 5 = 2
  // and stamp 52.
  c.RandomBelow = [](int32_t n) { return n + 7; };
  EXPECT_EQ(Mouse_Down(t, ButtonLeft, 0, c).Stroke.Level, 54);
  // The switch chooses the water surface.
  t.ReliefSwitch = -1;
  EXPECT_FALSE(Mouse_Down(t, ButtonLeft, 0, c).Stroke.OnLand);
}

// On a map of 512 the cells 129 to 383 are open on both axes, and 128 and 384 are already refused.
// Points keep to the same border but ignore whether the cell is passable.
TEST(MouseDown, ArmiesAndPointsKeepOffTheEdgesAndArmiesOffImpassableCells) {
  struct Case {
    int32_t tool, x, z;
    bool passable, placed;
  } cases[] = {
      {ToolArmy, 128, 256, true, false},  {ToolArmy, 129, 256, true, true},
      {ToolArmy, 383, 256, true, true},   {ToolArmy, 384, 256, true, false},
      {ToolArmy, 256, 128, true, false},  {ToolArmy, 256, 383, true, true},
      {ToolArmy, 200, 200, false, false}, {ToolPoint, 200, 200, false, true},
      {ToolPoint, 128, 200, true, false},
  };
  for (const Case& k : cases) {
    TToolState t = Tool(k.tool, 1);
    TMouseContext c = Inside();
    c.CellX = k.x;
    c.CellZ = k.z;
    c.CellPassable = k.passable;
    SCOPED_TRACE(testing::Message() << "tool " << k.tool << " at " << k.x << "," << k.z);
    EXPECT_EQ(Mouse_Down(t, ButtonLeft, 0, c).Op, k.placed ? TMouseOp::PlaceNew : TMouseOp::None);
    // The hover cursor must agree with the press, so that the user sees before clicking whether
    // the item can be placed.
    EXPECT_EQ(Mouse_MoveWork(t, 0, 0, {}, c).Cursor, k.placed ? CursorSet : CursorNo);
  }
  // Nothing chosen places nothing; the right button holds for turning.
  TToolState t = Tool(ToolBuilding, 0);
  TMouseContext c = Inside();
  EXPECT_EQ(Mouse_Down(t, ButtonLeft, 0, c).Op, TMouseOp::None);
  // The press records RightHeld in t, and the same t goes to the move below, so the order of these
  // calls matters.
  EXPECT_EQ(Mouse_Down(t, ButtonRight, 0, c).Op, TMouseOp::HoldRight);
  EXPECT_TRUE(t.RightHeld);
  EXPECT_EQ(Mouse_MoveWork(t, ButtonRight, 0, {}, c).Cursor, CursorRotate);
}

// For textures a modifier key blocks both the press and the held move. For trees it blocks only
// the move: a press with Shift plants, and dragging on with Shift plants nothing more.
TEST(MouseDown, TexturesPaintOnlyWithThePlainLeftButtonTreesWithAnyKey) {
  TMouseContext c = Inside();
  TToolState t = Tool(ToolTexture, 5);
  EXPECT_EQ(Mouse_Down(t, ButtonLeft, 0, c).Op, TMouseOp::Texture);
  for (uint32_t keys : {ShiftKey, CtrlKey, AltKey}) {
    EXPECT_EQ(Mouse_Down(t, ButtonLeft, keys, c).Op, TMouseOp::None);
    EXPECT_EQ(Mouse_MoveWork(t, ButtonLeft, keys, {}, c).Op, TMouseOp::None);
  }
  EXPECT_EQ(Mouse_MoveWork(t, ButtonLeft, 0, {}, c).Op, TMouseOp::Texture);
  // A move that carries the stroke on paints without asking for the modified mark itself.
  EXPECT_FALSE(Mouse_MoveWork(t, ButtonLeft, 0, {}, c).SetModified);
  // The entry picks the operation: 5 paints a plain texture, 23 the automatic one, and 25 lies
  // past the usable entries, so nothing happens.
  t.PaletteEntry = 23;
  EXPECT_EQ(Mouse_Down(t, ButtonLeft, 0, c).Op, TMouseOp::AutoTexture);
  t.PaletteEntry = 25;
  EXPECT_EQ(Mouse_Down(t, ButtonLeft, 0, c).Op, TMouseOp::None);

  TToolState trees = Tool(ToolTrees, 4);
  const TMouseAction a = Mouse_Down(trees, ButtonLeft, ShiftKey, c);
  EXPECT_EQ(a.Op, TMouseOp::Trees);
  EXPECT_EQ(a.Entry, 4);
  EXPECT_EQ(Mouse_MoveWork(trees, ButtonLeft, ShiftKey, {}, c).Op, TMouseOp::None);
}

// A pick code holds kind and index in blocks of 3000: 3 is building 3, 3005 is object 5, 6001 is
// army 1 and 9002 is point 2. The index is the code less the start of its block, and the kinds 4
// to 7 follow the same order.
TEST(MouseDown, SelectAndDeleteTakeTheItemOfTheLastMove) {
  // On a building the left button edits when armed and levels the ground when not. The right
  // button begins a move in move mode; outside it a building gives nothing and an army shows its
  // patrol route.
  struct Case {
    int32_t pickId;
    uint32_t button;
    bool moveMode, armed;
    TMouseOp op;
    int32_t kind, index;
  } cases[] = {
      {3, ButtonLeft, true, true, TMouseOp::EditBuilding, 4, 3},
      {3, ButtonLeft, true, false, TMouseOp::LevelBuilding, 4, 3},
      {3005, ButtonLeft, true, true, TMouseOp::ShowObject, 5, 5},
      {6001, ButtonLeft, true, true, TMouseOp::EditArmy, 6, 1},
      {9002, ButtonLeft, true, true, TMouseOp::EditPoint, 7, 2},
      {3, ButtonRight, true, true, TMouseOp::BeginMove, 4, 3},
      {3, ButtonRight, false, true, TMouseOp::None, 0, 0},
      {6001, ButtonRight, false, true, TMouseOp::ShowPatrolRoute, 6, 1},
      {6000, ButtonLeft, true, true, TMouseOp::None, 0, 0},  // object 3000's code is no item
  };
  for (const Case& k : cases) {
    TToolState t = Tool(ToolSelect, 0, 4);
    t.MoveMode = k.moveMode;
    TMouseContext c = Inside();
    c.PickId = k.pickId;
    c.DownBuildingArmed = k.armed;
    const TMouseAction a = Mouse_Down(t, k.button, 0, c);
    SCOPED_TRACE(testing::Message() << "pick " << k.pickId << " button " << k.button);
    EXPECT_EQ(a.Op, k.op);
    EXPECT_EQ(a.ItemKind, k.kind);
    EXPECT_EQ(a.Index, k.index);
    // None of these picks starts a camera drag, not even code 6000, which leads to no operation.
    // Dragging belongs to a press on empty ground.
    EXPECT_EQ(t.DragState, DragNone);
  }
  // Deleting: only the page's kind, only an item's code.
  TToolState del = Tool(ToolDelete, 1, 6);
  // The page is 6, so code 6007 deletes army 7, while code 7 is a building and is refused.
  TMouseContext c = Inside();
  c.PickId = 6007;
  TMouseAction a = Mouse_Down(del, ButtonLeft, 0, c);
  EXPECT_EQ(a.Op, TMouseOp::Delete);
  EXPECT_EQ(a.Index, 7);
  EXPECT_TRUE(a.SetModified);
  c.PickId = 7;
  EXPECT_EQ(Mouse_Down(del, ButtonLeft, 0, c).Op, TMouseOp::None);
  // Trees are not chosen by pick code: on page 3 the press erases although the code is still 7,
  // which the army page has just refused.
  del.PaletteKind = 3;
  EXPECT_EQ(Mouse_Down(del, ButtonLeft, 0, c).Op, TMouseOp::EraseTrees);
}

// The cases fix an order of precedence. A held right button shows the rotate cursor even while an
// item moves over a building, and a move in progress shows its own cursor. The levelArmed flag
// matters for buildings only: false offers levelling with CursorSet, while objects and armies show
// help either way.
TEST(MouseMove, SelectCursorAsksHelpOffersLevellingAndShowsAMove) {
  struct Case {
    int32_t pickId;
    bool levelArmed;
    int32_t moving;
    bool rightHeld;
    int32_t cursor;
  } cases[] = {{0, true, 0, false, CursorArrow},       {6000, true, 0, false, CursorArrow},
               {3, true, 0, false, CursorHelp},        {3, false, 0, false, CursorSet},
               {3005, false, 0, false, CursorHelp},    {6002, false, 0, false, CursorHelp},
               {9001, true, 0, false, CursorHelp},     {0, true, 4, false, CursorMove},
               {3, false, 6, true, CursorRotate}};
  for (const Case& c : cases) {
    TToolState t = Tool(ToolSelect, 0, 4);
    t.MoveItemKind = c.moving;
    t.RightHeld = c.rightHeld;
    EXPECT_EQ(Select_HoverCursor(t, c.pickId, c.levelArmed), c.cursor) << c.pickId << " " << c.moving;
  }
}

// Left pans and right rotates, and inversion swaps the two. When the camera is set to need Alt, a
// press without it starts no drag.
TEST(MouseDrag, EmptyGroundDragsTheCameraByButtonAltAndInversion) {
  struct Case {
    uint32_t button, keys;
    bool moveAlt, inverse;
    int32_t drag;
  } cases[] = {
      {ButtonLeft, 0, false, false, DragPan},   {ButtonRight, 0, false, false, DragRotate},
      {ButtonLeft, 0, false, true, DragRotate}, {ButtonRight, 0, false, true, DragPan},
      {ButtonLeft, 0, true, false, DragNone},   {ButtonLeft, AltKey, true, false, DragPan},
  };
  for (const Case& k : cases) {
    TToolState t = Tool(ToolSelect, 0, 4);
    TMouseContext c = Inside();
    c.MapMoveAlt = k.moveAlt;
    c.MapInverseMouse = k.inverse;
    // The returned action is not looked at, because a camera drag shows itself only in the
    // DragState of t.
    Mouse_Down(t, k.button, k.keys, c);
    EXPECT_EQ(t.DragState, k.drag) << k.button << " " << k.keys;
  }
}

// The angles are worked out from the snapshot taken at the start and the whole distance since
// then, so repeated calls don't add up: 30 pixels give a yaw of 1 - 30 / 500 = 0.94 both times.
// The drag state is passed by reference and keeps the lock between calls. At 20 by 5 no axis is
// locked yet, while at 30 by 10 the drag has become a turn.
TEST(MouseDrag, ARotateLocksToTheAxisItPassedFirst) {
  int32_t drag = DragRotate;
  const TDragAngles snap{1.0f, 0.8f};
  TDragAngles r = Drag_Rotate(drag, snap, 20, 5, false);
  EXPECT_EQ(drag, DragRotate);
  EXPECT_FLOAT_EQ(r.Yaw, 1.0f - 20.0f / 500.0f);
  r = Drag_Rotate(drag, snap, 30, 10, false);
  EXPECT_EQ(drag, DragTurn);
  // Turned only: a later vertical sweep leaves the pitch.
  r = Drag_Rotate(drag, snap, 30, 200, false);
  EXPECT_FLOAT_EQ(r.Pitch, 0.8f);
  EXPECT_FLOAT_EQ(r.Yaw, 1.0f - 30.0f / 500.0f);

  drag = DragRotate;
  r = Drag_Rotate(drag, snap, 3, 900, false);
  EXPECT_EQ(drag, DragTilt);
  // The pitch is held between one degree and a right angle, both in radians. The sweeps of 900
  // pixels are long enough to reach each limit.
  EXPECT_FLOAT_EQ(r.Pitch, 0.017453292f);
  drag = DragRotate;
  // With the last argument true no axis is locked: the state stays DragRotate and both angles
  // change.
  r = Drag_Rotate(drag, snap, 300, -900, true);
  EXPECT_EQ(drag, DragRotate);
  EXPECT_FLOAT_EQ(r.Pitch, 1.5707964f);
  EXPECT_FLOAT_EQ(r.Yaw, 1.0f - 300.0f / 500.0f);
}

// The pan starts at -100, -100 and moves half a unit a pixel. Looking straight down, 10 pixels
// across give x = -100 - 5 = -105 and 4 pixels down give z = -100 + 2 = -98. With a pitch of 0
// only finite numbers are asked for, not certain values.
TEST(MouseDrag, APanStaysFiniteWithTheCameraFlat) {
  float x = 0, z = 0;
  Drag_Pan(-100, -100, 0, 3.14159265f / 2, 0.5, 10, 4, x, z);
  EXPECT_FLOAT_EQ(x, -105.0f);
  EXPECT_FLOAT_EQ(z, -98.0f);
  Drag_Pan(-100, -100, 0, 0, 0.5, 10, 4, x, z);
  EXPECT_TRUE(std::isfinite(x) && std::isfinite(z));
}

// The whole option number picks the cursor, tens included: 32 points down although 2 points up,
// and 21 shows both directions although 1 points down.
TEST(MouseMove, ReliefCursorFollowsTheOptionAndTheRoadFollowsTheCursor) {
  struct Case {
    int32_t option, cursor;
  } cases[] = {{1, CursorDown}, {3, CursorDown},   {32, CursorDown},  {2, CursorUp},
               {14, CursorUp},  {5, CursorUpDown}, {21, CursorUpDown}};
  for (const Case& k : cases) {
    TToolState t = Tool(ToolRelief, 1);
    t.ReliefOption = k.option;
    TMouseContext c = Inside();
    EXPECT_EQ(Mouse_MoveWork(t, 0, 0, {}, c).Cursor, k.cursor) << k.option;
  }
  TToolState road = Tool(ToolRoad, 0, 8);
  TMouseContext c = Inside();
  c.CellX = 10;
  c.CellZ = 20;
  // The calls follow a user's hand: move, press, move, press. The first press fixes the start at
  // 10, after which only the end follows the cursor to 30. The second press lays the road and
  // waits for a new start, and the middle button serves for it as well.
  Mouse_MoveWork(road, 0, 0, {}, c);
  EXPECT_EQ(Mouse_Down(road, ButtonLeft, 0, c).Op, TMouseOp::RoadStart);
  c.CellX = 30;
  Mouse_MoveWork(road, 0, 0, {}, c);
  EXPECT_EQ(road.RoadStartX, 10);
  EXPECT_EQ(road.RoadEndX, 30);
  const TMouseAction lay = Mouse_Down(road, ButtonMiddle, 0, c);
  EXPECT_EQ(lay.Op, TMouseOp::RoadLay);
  EXPECT_TRUE(road.RoadAwaitStart);
}

}  // namespace

namespace {

// A step that stops the view must leave it ready: by a redraw in modes 1..3 or by itself.
TEST(MouseMove, EveryStrokeLeavesTheViewReady) {
  // The field held is the button reported during the move; the press before it is made with the
  // left button in each case. The operation is checked on the move only.
  struct Case {
    int32_t tool, kind, entry;
    uint32_t held;
    TMouseOp op;
  } cases[] = {
      {ToolTexture, 1, 3, ButtonLeft, TMouseOp::Texture},
      {ToolTexture, 1, 22, ButtonLeft, TMouseOp::AutoTexture},
      {ToolTrees, 3, 2, ButtonLeft, TMouseOp::Trees},
      {ToolDelete, 3, 0, ButtonLeft, TMouseOp::EraseTrees},
      {ToolRelief, 2, 4, ButtonRight, TMouseOp::Relief},
  };
  for (const Case& k : cases) {
    TToolState t = Tool(k.tool, k.entry, k.kind);
    TMouseContext c = Inside();
    const TMouseAction down = Mouse_Down(t, ButtonLeft, 0, c);
    // A press that doesn't stop the view owes nothing. The move below is held to the stricter rule
    // and must redraw or report ready in each case.
    EXPECT_TRUE(!down.StopsView || down.ReadyAfter || down.Redraw >= 1) << k.tool;
    // The stroke made by the press is handed to the move, which continues it with the same data.
    const TMouseAction move = Mouse_MoveWork(t, k.held, 0, down.Stroke, c);
    EXPECT_EQ(move.Op, k.op) << k.tool;
    EXPECT_TRUE(move.ReadyAfter || move.Redraw >= 1) << k.tool;
  }
}

}  // namespace
