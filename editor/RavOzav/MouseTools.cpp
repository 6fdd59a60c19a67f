/*
 * Translates mouse input over the map into TMouseAction values that tell the caller which
 * operation to run, what to redraw and which cursor to show. Mouse_Down handles presses and
 * Mouse_MoveWork handles movement; both change only bookkeeping in the tool state, such as the
 * drag state, the held right button and the road ends. Picks are decoded by PickId_Item, and a
 * relief press gets its stroke from Relief_Stroke, which the move handler takes as a parameter.
 * The drag functions compute the camera from a snapshot and the total mouse offset.
 */
#include "editor/RavOzav/MouseTools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor/RavOzav/EditorRules.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kPitchLow = 0.017453292f;
constexpr float kPitchFreeHigh = 1.5707964f;
constexpr int32_t kDragLock = 25;

TMouseAction Op(TMouseOp op, int32_t redraw = -1) {
  TMouseAction a;
  a.Op = op;
  a.Redraw = redraw;
  return a;
}

// The drag of empty ground in select mode: the left button pans, the right one rotates, or the
// other way round.
TMouseAction BeginDrag(TToolState& tool, bool left, uint32_t keys, const TMouseContext& c) {
  // With MapMoveAlt set, a drag needs Alt; without it the press does nothing.
  if (c.MapMoveAlt && !(keys & AltKey)) return {};
  // The inequality swaps the buttons: left pans when MapInverseMouse is off, right pans when it is
  // on.
  tool.DragState = (left != c.MapInverseMouse) ? DragPan : DragRotate;
  return Op(TMouseOp::BeginDrag);
}

TMouseAction HoldRight(TToolState& tool) {
  // Mouse_MoveWork and Select_HoverCursor read this flag to keep the rotate cursor.
  tool.RightHeld = true;
  TMouseAction a = Op(TMouseOp::HoldRight);
  a.Cursor = CursorRotate;
  return a;
}

TMouseAction SelectDown(TToolState& tool, uint32_t button, uint32_t keys, const TMouseContext& c) {
  // An item already being moved comes before any pick: left sets it down, even on top of another
  // item.
  if (tool.MoveItemKind >= 4 && tool.MoveItemKind <= 7) {
    if (button == ButtonLeft) return Op(TMouseOp::PlaceMoved, 2);
    if (button == ButtonRight) return HoldRight(tool);
    return {};
  }
  int32_t kind = 0, index = 0;
  const bool picked = PickId_Item(c.PickId, kind, index);
  if (button != ButtonLeft && button != ButtonRight) return {};
  const bool left = button == ButtonLeft;
  // Only id 0 counts as empty ground and starts a drag. A nonzero id outside the item bands, such
  // as 3000, does nothing.
  if (!picked) return c.PickId == 0 ? BeginDrag(tool, left, keys, c) : TMouseAction{};
  TMouseAction a;
  a.ItemKind = kind;
  a.Index = index;
  if (left) {
    switch (kind) {
      case 4:
        if (c.DownBuildingArmed) {
          a.Op = TMouseOp::EditBuilding;
        } else {
          a.Op = TMouseOp::LevelBuilding;
          a.StopsView = true;
          a.Redraw = 2;
        }
        break;
      case 5:
        a.Op = TMouseOp::ShowObject;
        break;
      case 6:
        a.Op = TMouseOp::EditArmy;
        break;
      default:
        a.Op = TMouseOp::EditPoint;
        break;
    }
    return a;
  }
  // The right button shows the patrol route of an army outside move mode. In move mode it picks up
  // any kind of item, armies included.
  if (kind == 6 && !tool.MoveMode) {
    a.Op = TMouseOp::ShowPatrolRoute;
    return a;
  }
  if (!tool.MoveMode) return {};
  a.Op = TMouseOp::BeginMove;
  return a;
}

bool ArmyCellFree(const TMouseContext& c, bool army) {
  // Points only need a cell inside the bounds, while armies also need a passable one.
  return Cell_InsideItemBounds(c.CellX, c.CellZ, c.MapSize) && (!army || c.CellPassable);
}

}  // namespace

// Each kind owns a band of 3000 ids with both ends excluded, so an index is never 0: id 3005 gives
// kind 5, index 5. Without a match both outputs are set to 0.
bool PickId_Item(int32_t pickId, int32_t& kind, int32_t& index) {
  static constexpr int32_t kBase[4] = {0, 3000, 6000, 9000};
  for (int32_t k = 0; k < 4; ++k)
    if (pickId > kBase[k] && pickId < kBase[k] + 3000) {
      kind = k + 4;
      index = pickId - kBase[k];
      return true;
    }
  kind = index = 0;
  return false;
}

bool Cell_InsideItemBounds(int32_t x, int32_t z, int32_t mapSize) {
  // Both limits are exclusive: on a map of 512 the allowed cells are 129 to 383.
  return x > 128 && x < mapSize - 128 && z > 128 && z < mapSize - 128;
}

bool Relief_High(int32_t mode, uint32_t keys) {
  return (keys & CtrlKey) && (mode == 2 || mode == 4 || mode == 6);
}

TReliefStroke Relief_Stroke(const TToolState& tool, uint32_t button, uint32_t keys, TMouseContext& context,
                            std::string* error) {
  TReliefStroke s;
  const int32_t entry = tool.PaletteEntry;
  const bool right = button == ButtonRight;
  if (entry >= 1 && entry <= 6) {
    s.Kind = entry;
    if (right) {
      // The right button works against the chosen option: odd options give mode 2, even ones mode
      // 1. Entry 3 with option 1 therefore becomes mode 2 and kind 4, and with option 2 mode 1 and
      // kind 2.
      s.Mode = tool.ReliefOption % 2 + 1;
      s.Kind = s.Mode % 2 ? entry - 1 : entry + 1;
    } else {
      s.Mode = tool.ReliefOption;
    }
    const int32_t level = tool.ReliefLevel;
    // Level 6 overrides the mode chosen above, but the kind already worked out for the button
    // stays.
    if (level == 6) {
      s.Level = 0;
      s.Mode = 2;
    } else if (level >= 1 && level <= ReliefLevelCount) {
      // The lower bound of 1 keeps the clamp range valid when a level lists no variants. Level 3
      // with four variants gives 30 to 33, and without a random source the first variant is taken.
      const int32_t variants = std::max(1, tool.ReliefVariantCount[size_t(level - 1)]);
      const int32_t draw = context.RandomBelow ? context.RandomBelow(variants) : 0;
      s.Level = 10 * level + std::clamp(draw, 0, variants - 1);
    } else {
      // No stamps for this level: the stroke falls back to noise rather than reading past the table.
      s.Level = 0;
      if (error) *error = "Relief level " + std::to_string(level) + " has no stamps: a noise stroke";
    }
  } else {
    s.Level = 40;
    if (right) {
      // Mirrors the entry around 8: 7 and 9 swap, while 8 stays itself and gets mode 1 instead of
      // 2.
      s.Kind = 16 - entry;
      s.Mode = s.Kind == 8 ? 1 : 2;
    } else {
      s.Kind = entry;
      s.Mode = 2;
    }
  }
  s.OnLand = tool.ReliefSwitch == 0;
  // Needs the final mode, so it comes after every branch that sets it.
  s.High = Relief_High(s.Mode, keys);
  return s;
}

TMouseAction Mouse_Down(TToolState& tool, uint32_t button, uint32_t keys, TMouseContext& c) {
  // A press during a drag is ignored, so a second button cannot change the running drag.
  if (tool.DragState != DragNone) return {};
  const bool left = button == ButtonLeft, right = button == ButtonRight;
  switch (tool.EditToolMode) {
    case ToolTexture: {
      // Texture painting accepts only the left button with no modifier key. Entries 1 to 21 paint
      // a texture, 22 to 24 run the automatic one.
      if (!left || keys != 0 || tool.PaletteEntry < 1 || tool.PaletteEntry > 24) return {};
      TMouseAction a = Op(tool.PaletteEntry <= 21 ? TMouseOp::Texture : TMouseOp::AutoTexture, 2);
      a.Entry = tool.PaletteEntry;
      a.SetModified = true;
      return a;
    }
    case ToolRelief: {
      if (tool.PaletteEntry < 1 || tool.PaletteEntry > 9) return {};
      TMouseAction a = Op(TMouseOp::Relief, 2);
      a.Stroke = Relief_Stroke(tool, button, keys, c, &a.Error);
      a.SetModified = true;
      return a;
    }
    case ToolTrees: {
      if (!left) return {};
      TMouseAction a = Op(TMouseOp::Trees, 2);
      a.Entry = tool.PaletteEntry;
      a.SetModified = true;
      a.StopsView = true;
      return a;
    }
    case ToolBuilding:
    case ToolObject:
    case ToolArmy:
    case ToolPoint:
      if (right) return HoldRight(tool);
      if (!left || tool.PaletteEntry < 1) return {};
      // This comparison depends on the numeric order of the tool constants, so reordering them
      // would change which tools get the cell check.
      if (tool.EditToolMode >= ToolArmy && !ArmyCellFree(c, tool.EditToolMode == ToolArmy)) return {};
      return Op(TMouseOp::PlaceNew, 2);
    case ToolSelect:
      return SelectDown(tool, button, keys, c);
    case ToolDelete: {
      if (!left) return {};
      // Trees are erased without a pick id; other kinds need an item under the pointer that
      // matches the palette's kind.
      if (tool.PaletteKind == 3) {
        TMouseAction a = Op(TMouseOp::EraseTrees, 2);
        a.SetModified = true;
        a.StopsView = true;
        return a;
      }
      int32_t kind = 0, index = 0;
      if (!PickId_Item(c.PickId, kind, index) || kind != tool.PaletteKind) return {};
      TMouseAction a = Op(TMouseOp::Delete, 2);
      a.ItemKind = kind;
      a.Index = index;
      a.SetModified = true;
      return a;
    }
    case ToolRoad: {
      // A road takes two presses: the first fixes the start and clears the flag, the second fixes
      // the end, lays the road and sets the flag again for the next one.
      if (tool.RoadAwaitStart) {
        tool.RoadStartX = c.CellX;
        tool.RoadStartZ = c.CellZ;
        tool.RoadAwaitStart = false;
        return Op(TMouseOp::RoadStart);
      }
      tool.RoadEndX = c.CellX;
      tool.RoadEndZ = c.CellZ;
      tool.RoadAwaitStart = true;
      TMouseAction a = Op(TMouseOp::RoadLay, 2);
      a.SetModified = true;
      a.StopsView = true;
      return a;
    }
    default:
      return {};
  }
}

TMouseAction Mouse_MoveWork(TToolState& tool, uint32_t held, uint32_t keys, const TReliefStroke& stroke,
                            TMouseContext& c) {
  TMouseAction a;
  // Held buttons and keys must match exactly, so a second button or a modifier pauses texture,
  // tree and erase strokes.
  const bool exactlyLeft = held == ButtonLeft && keys == 0;
  switch (tool.EditToolMode) {
    case ToolRelief: {
      const int32_t o = tool.ReliefOption;
      a.Cursor = (o == 1 || o == 3 || (o >= 31 && o <= 34))   ? CursorDown
                 : (o == 2 || o == 4 || (o >= 11 && o <= 14)) ? CursorUp
                                                              : CursorUpDown;
      if (held & (ButtonLeft | ButtonRight)) {
        a.Op = TMouseOp::Relief;
        a.ReadyAfter = true;
        a.Stroke = stroke;
        // Kind, mode and level stay as handed in, so the stamp does not change during a stroke.
        // Only the Ctrl effect is worked out again and can switch midway.
        a.Stroke.High = Relief_High(stroke.Mode, keys);
      }
      break;
    }
    case ToolArmy:
    case ToolPoint:
      // Uses the same test as Mouse_Down, so the cursor already shows whether a press would be
      // accepted.
      a.Cursor = ArmyCellFree(c, tool.EditToolMode == ToolArmy) ? CursorSet : CursorNo;
      break;
    case ToolSelect:
      a.Cursor = CursorArrow;
      break;
    case ToolDelete:
      a.Cursor = CursorDelete;
      if (tool.PaletteKind == 3 && exactlyLeft) {
        a.Op = TMouseOp::EraseTrees;
        a.SetModified = true;
        a.StopsView = a.ReadyAfter = true;
        a.Redraw = 0;
      }
      break;
    default:
      a.Cursor = tool.RightHeld ? CursorRotate : CursorSet;
      if (tool.EditToolMode == ToolTexture && exactlyLeft && tool.PaletteEntry >= 1 &&
          tool.PaletteEntry <= 24) {
        a.Op = tool.PaletteEntry <= 21 ? TMouseOp::Texture : TMouseOp::AutoTexture;
        a.Entry = tool.PaletteEntry;
        a.StopsView = a.ReadyAfter = true;
      } else if (tool.EditToolMode == ToolTrees && exactlyLeft) {
        a.Op = TMouseOp::Trees;
        a.Entry = tool.PaletteEntry;
        a.StopsView = a.ReadyAfter = true;
      } else if (tool.EditToolMode == ToolRoad) {
        // Before the first press both ends follow the pointer; afterwards the start stays and only
        // the end moves.
        if (tool.RoadAwaitStart) {
          tool.RoadStartX = c.CellX;
          tool.RoadStartZ = c.CellZ;
        }
        tool.RoadEndX = c.CellX;
        tool.RoadEndZ = c.CellZ;
      }
      break;
  }
  return a;
}

int32_t Select_HoverCursor(const TToolState& tool, int32_t pickId, bool downBuildingArmed) {
  if (tool.MoveItemKind != 0) return tool.RightHeld ? CursorRotate : CursorMove;
  int32_t kind = 0, index = 0;
  if (!PickId_Item(pickId, kind, index)) return CursorArrow;
  // Buildings show the set cursor until DownBuilding is armed; other items show the help cursor.
  return kind == 4 && !downBuildingArmed ? CursorSet : CursorHelp;
}

// Works from the snapshot and the whole offset, so repeated calls do not add up rounding errors.
// 500 pixels turn the camera by one radian.
TDragAngles Drag_Rotate(int32_t& dragState, const TDragAngles& snapshot, int32_t dx, int32_t dy,
                        bool rotateFree) {
  TDragAngles r = snapshot;
  const float yaw = snapshot.Yaw - float(dx) / 500.0f;
  const float pitch = std::clamp(snapshot.Pitch - float(dy) / 500.0f, kPitchLow, PitchMax);
  if (dragState == DragTurn) {
    r.Yaw = yaw;
  } else if (dragState == DragTilt) {
    r.Pitch = pitch;
  } else if (dragState == DragRotate) {
    // Free rotation changes both angles at once, allows pitch from 0 to a right angle and never
    // locks an axis.
    if (rotateFree) {
      r.Pitch = std::clamp(snapshot.Pitch - float(dy) / 500.0f, 0.0f, kPitchFreeHigh);
      r.Yaw = yaw;
    } else if (std::abs(dy) > std::abs(dx)) {
      r.Pitch = pitch;
      if (std::abs(dy) > kDragLock) dragState = DragTilt;
    } else {
      r.Yaw = yaw;
      if (std::abs(dx) > kDragLock) dragState = DragTurn;
    }
  }
  return r;
}

void Drag_Pan(float snapshotX, float snapshotZ, float yaw, float pitch, double pixelSize, int32_t dx,
              int32_t dy, float& targetX, float& targetZ) {
  const double c = std::cos(double(yaw)), s = std::sin(double(yaw));
  // A camera lying flat would divide by zero: the lowest pitch of the view keys bounds the lean.
  const double lean = std::max(std::cos(double(kPi) / 2 - double(pitch)), std::sin(double(kPitchLow)));
  // Rotates the screen offset by the yaw. With yaw 0, lean 1 and pixelSize 2, moving 10 pixels
  // right lowers x by 20, and 10 pixels down raises z by 20.
  targetX = float(snapshotX - (c * dx + s * dy / lean) * pixelSize);
  targetZ = float(snapshotZ + (c * dy / lean - s * dx) * pixelSize);
}
