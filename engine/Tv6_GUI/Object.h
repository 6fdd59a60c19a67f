#pragma once
// The base of every widget: a rectangle in virtual-screen units with an optional sprite, the bytes
// that decide whether it is drawn and whether it takes the mouse, the time stamps the frame step
// keeps, and callback fields the screens set (screens never derive from the widgets).
#include <climits>
#include <cstdint>
#include <functional>

class T3D_Render;
class TGUI_Object;

using TGUI_ObjectEvent = std::function<void(TGUI_Object* sender)>;

class TGUI_Object {
 public:
  T3D_Render* Render = nullptr;
  int32_t Tag = 0;
  uint8_t Disabled = 0;
  uint8_t Input = 1;    // takes part in the hit test
  uint8_t Visible = 1;  // drawn (tested by the object's own Draw)
  uint8_t Shaped = 0;
  uint8_t Shown = 1;  // drawn by the window
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  int32_t Sprite = -1;
  int32_t EnterTime = -1;
  int32_t LeaveTime = -1;
  int32_t LeftUpTime = -1;
  int32_t LeftDownTime = -1;
  TGUI_ObjectEvent OnLeftUp, OnLeftDown, OnRightUp, OnRightDown, OnDrag, OnMove, OnEnter, OnLeave;

  explicit TGUI_Object(T3D_Render* render);
  virtual ~TGUI_Object() = default;
  TGUI_Object(const TGUI_Object&) = delete;
  TGUI_Object& operator=(const TGUI_Object&) = delete;

  virtual void MouseLeftDown();
  virtual void MouseLeftUp();
  virtual void MouseRightDown();
  virtual void MouseRightUp();
  virtual void MouseMove();
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void Draw(int32_t layer);

 protected:
  void Fire(const TGUI_ObjectEvent& event) {
    if (event) event(this);
  }
};

// Round half to even, as every coordinate of the GUI is rounded.
int32_t GUI_Round(double value);
// Coordinates come from mods' files: sums of them are formed wide and clamped back.
inline int32_t GUI_Clamp32(int64_t value) {
  return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}
