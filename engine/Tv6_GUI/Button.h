#pragma once
// A push button of four images (normal, hover, pressed, disabled) with timed cross-fades between
// its looks. OnLeftUp is its click: the frame step sends the release to the object where the
// press began, wherever the pointer is by then.
#include <cstdint>

#include "engine/Tv6_GUI/Object.h"

class TGUI_Button : public TGUI_Object {
 public:
  int32_t FadeFrom = -1;  // shown under the fade
  int32_t Current = -1;   // faded in: the look
  int32_t FadeStart = 0;
  int32_t FadeTime = 0;  // ms; 0 = no fade
  int32_t Normal = -1, Pressed = -1, Hover = -1, DisabledLook = -1;
  uint8_t FadeOutOld = 0;  // 1: FadeFrom fades out while Current fades in
  int32_t EnterFade = 0, LeaveFade = 0, ReleaseFade = 0, PressFade = 0;

  explicit TGUI_Button(T3D_Render* render) : TGUI_Object(render) {}

  void Disable() { Disabled = 1; }
  void Enable();

  void MouseLeftDown() override;
  void MouseLeftUp() override;
  void MouseEnter() override;
  void MouseLeave() override;
  void Draw(int32_t layer) override;

 private:
  void StartFade(int32_t time, int32_t from, int32_t to);
};

// Clock difference that survives the clock wrapping.
inline int32_t GUI_Elapsed(int32_t now, int32_t since) {
  return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(since));
}
