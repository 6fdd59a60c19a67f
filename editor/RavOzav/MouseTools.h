#pragma once
// The 3D view's mouse tools without a window: which tool the mouse works with, and what a button
// press, a move and a camera drag do with it. The form feeds the pointer, the keys and what lies
// under the pointer, and carries out the action it gets back.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

// Tools of the view.
enum : int32_t {
  ToolTexture = 1,
  ToolRelief = 2,
  ToolTrees = 3,
  ToolBuilding = 4,
  ToolObject = 5,
  ToolArmy = 6,
  ToolPoint = 7,
  ToolSelect = 8,
  ToolDelete = 9,
  ToolRoad = 10
};
// Mouse buttons, as pressed and as held.
enum : uint32_t { ButtonLeft = 1, ButtonRight = 2, ButtonMiddle = 4 };
// The view's cursors by number.
enum : int32_t {
  CursorDefault = 0,
  CursorArrow = 100,
  CursorHelp = 101,
  CursorMove = 102,
  CursorRotate = 103,
  CursorDelete = 104,
  CursorSet = 105,
  CursorUp = 106,
  CursorDown = 107,
  CursorUpDown = 108,
  CursorNo = 109
};
// Camera drags.
enum : int32_t { DragNone = 0, DragPan = 1, DragRotate = 2, DragTurn = 3, DragTilt = 4 };

inline constexpr int32_t ReliefLevelCount = 5;
inline constexpr int32_t PalettePageCount = 7;

// What the mouse works with; the palette and the tool buttons change it.
struct TToolState {
  int32_t EditToolMode = ToolSelect;
  int32_t PaletteKind = 4;
  int32_t PaletteEntry = 0;
  std::array<int32_t, PalettePageCount> LastPaletteEntry{1, 1, 1, 1, 1, 1, 1};  // pages 1..7
  int32_t BrushSize = 0;
  int32_t ReliefOption = 1, ReliefLevel = 1, ReliefSwitch = 0;
  float ReliefAngle = 0;
  std::array<int32_t, ReliefLevelCount> ReliefVariantCount{5, 5, 5, 5, 5};
  int32_t MoveItemKind = 0, MoveItemIndex = 0;
  bool MoveMode = false;  // the right button may move items (the lock button starts down)
  bool RoadAwaitStart = true;
  int32_t RoadKind = 1;
  int32_t RoadStartX = 0, RoadStartZ = 0, RoadEndX = 0, RoadEndZ = 0;
  bool RightHeld = false;
  int32_t DragState = DragNone;
};

// What lies under the pointer and the settings the press reads.
struct TMouseContext {
  int32_t CellX = 0, CellZ = 0;
  int32_t MapSize = 0;
  bool CellPassable = true;
  int32_t PickId = 0;             // the item under the pointer at the last move
  bool DownBuildingArmed = true;  // the levelling button is down: a building click opens the box
  bool MapMoveAlt = false, MapInverseMouse = false;
  // A number below n from the run-time generator.
  std::function<int32_t(int32_t n)> RandomBelow;
};

// One relief stroke's arguments.
struct TReliefStroke {
  int32_t Kind = 0, Mode = 0, Level = 0;
  bool OnLand = true;
  bool High = false;  // Ctrl with a raising mode
};

enum class TMouseOp : uint8_t {
  None,
  Texture,          // Brush_Texture
  AutoTexture,      // Brush_AutoTexture
  Relief,           // Brush_Relief with Stroke
  Trees,            // Brush_Trees with Entry
  PlaceNew,         // Tool_PlaceNewObject
  HoldRight,        // turn the preview with the right button
  PlaceMoved,       // Tool_PlaceMovedObject
  EditBuilding,     // the object box, then the building's dialog
  LevelBuilding,    // Tool_LevelUnderBuilding
  ShowObject,       // the object box of a landscape object
  EditArmy,         // the army's dialog
  EditPoint,        // the point's dialog
  BeginMove,        // Tool_BeginMoveObject (a landscape object shows its box first)
  ShowPatrolRoute,  // Tool_ShowPatrolRoute
  BeginDrag,        // a camera drag starts
  EraseTrees,       // Brush_EraseTrees
  Delete,           // DeleteBuilding, DeleteObject, DeleteArmy or DeletePoint
  RoadStart,        // the road's first cell
  RoadLay           // Brush_Road from the start cell to this one
};

struct TMouseAction {
  TMouseOp Op = TMouseOp::None;
  int32_t ItemKind = 0, Index = 0;  // of the picked item (kinds 4..7)
  int32_t Entry = 0;                // the palette entry the brush takes
  TReliefStroke Stroke;
  bool SetModified = false;
  bool StopsView = false;   // the view is not ready while the step runs
  bool ReadyAfter = false;  // the step itself makes it ready again (no redraw that does)
  int32_t Redraw = -1;      // the redraw mode after it, -1 none
  int32_t Cursor = -1;      // the cursor to show, -1 unchanged
  std::string Error;        // a line for the log; the step still runs
};

// Picking codes: 1-2999 building, 3001-5999 object, 6001-8999 army, 9001-11999 point. False for
// codes in none of the ranges.
bool PickId_Item(int32_t pickId, int32_t& kind, int32_t& index);
// Armies and points keep 128 cells from every edge.
bool Cell_InsideItemBounds(int32_t x, int32_t z, int32_t mapSize);
// The relief stroke of the chosen entry for a press of button (the middle button strokes as the
// left one).
TReliefStroke Relief_Stroke(const TToolState& tool, uint32_t button, uint32_t keys, TMouseContext& context,
                            std::string* error = nullptr);
// The Ctrl flag of a stroke: only raising modes 2, 4 and 6 take it.
bool Relief_High(int32_t mode, uint32_t keys);

// A button press on the view (after the ground pick). Changes the tool state as the press does
// (drag start, right button held, road cells).
TMouseAction Mouse_Down(TToolState& tool, uint32_t button, uint32_t keys, TMouseContext& context);

// The work of a move over a new cell (after the ground pick reported a change); held: the buttons
// held. The cursor is the one to show when the pick hit the ground.
TMouseAction Mouse_MoveWork(TToolState& tool, uint32_t held, uint32_t keys, const TReliefStroke& stroke,
                            TMouseContext& context);

// The select tool's cursor over the item of pickId (0 none): an item being moved turns or moves;
// an item asks for help, a building with the levelling button up offers to level.
int32_t Select_HoverCursor(const TToolState& tool, int32_t pickId, bool downBuildingArmed);

// A camera drag: the camera angles from the snapshot and the pointer's way since the press.
struct TDragAngles {
  float Yaw = 0, Pitch = 0;
};
TDragAngles Drag_Rotate(int32_t& dragState, const TDragAngles& snapshot, int32_t dx, int32_t dy,
                        bool rotateFree);
// The camera target of a pan drag from the snapshot's (dx, dy = down point minus pointer).
void Drag_Pan(float snapshotX, float snapshotZ, float yaw, float pitch, double pixelSize, int32_t dx,
              int32_t dy, float& targetX, float& targetZ);

// The work the mouse tools hand on: the brushes, the picking passes and the item tools come from
// the terrain tools; until they are set the view only moves its camera.
struct TMouseHooks {
  // Ground pick at a pass point: the cell and whether the terrain was hit.
  std::function<bool(int32_t px, int32_t py, int32_t& cellX, int32_t& cellZ)> PickPosition;
  std::function<int32_t(int32_t px, int32_t py)> PickObject;  // a picking code, 0 none
  std::function<bool(int32_t x, int32_t z)> CellPassable;
  std::function<void(int32_t x, int32_t z, int32_t radius, int32_t entry)> Brush_Texture, Brush_AutoTexture,
      Brush_Trees;
  std::function<void(int32_t x, int32_t z, int32_t radius, int32_t kind, int32_t mode, int32_t stamp,
                     bool high, bool onLand)>
      Brush_Relief;
  std::function<void(int32_t x, int32_t z, int32_t radius, int32_t force)> Brush_EraseTrees;
  std::function<void(int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t kind)> Brush_Road,
      Tool_ShowRoadLine;
  std::function<void()> Tool_PlaceNewObject, Tool_PlaceMovedObject, Tool_BeginNewObject, Tool_DropPreview,
      Tool_HidePreview, Tool_HideRoadLine;
  // The preview under the pointer with these buttons held; the wheel's scale while it is held.
  std::function<void(uint32_t held)> DragPreview;
  std::function<void(int32_t wheelDelta)> Tool_ScalePreview;
  std::function<void(int32_t kind, int32_t index)> Tool_BeginMoveObject;
  std::function<void(int32_t index)> Tool_LevelUnderBuilding, Tool_ShowPatrolRoute;
};
