#pragma once
// A check box of six images (unchecked and checked, each plain, pressed and disabled). Every
// release of a press that began on it flips it, wherever the pointer is by then.
#include <cstdint>
#include <string>

#include "engine/Tv6_GUI/Object.h"

class TGUI_CheckBox : public TGUI_Object {
 public:
  int32_t Unchecked = -1, UncheckedPressed = -1, UncheckedDisabled = -1;
  int32_t Checked = -1, CheckedPressed = -1, CheckedDisabled = -1;
  std::u16string Caption;  // widens the box; not drawn by it
  int32_t CaptionGap = 0;
  int32_t CaptionFont = -1;
  uint8_t IsChecked = 0;

  explicit TGUI_CheckBox(T3D_Render* render) : TGUI_Object(render) {}

  void MouseLeftUp() override;
  void Draw(int32_t layer) override;
};
