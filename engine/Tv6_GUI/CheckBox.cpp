/*
 * Flips a check mark on each release and picks the matching image when drawn, measuring the
 * caption so that it belongs to the box's area.
 */
#include "engine/Tv6_GUI/CheckBox.h"

#include <algorithm>

#include "engine/Tv6_GUI/Edit.h"
#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"

void TGUI_CheckBox::MouseLeftUp() {
  // Flipped before the event, so a handler reads the new state.
  IsChecked = IsChecked ? 0 : 1;
  Fire(OnLeftUp);
}

void TGUI_CheckBox::Draw(int32_t layer) {
  if (!Visible || layer == -1 || Render == nullptr) return;
  if (Unchecked == -1 || UncheckedPressed == -1 || Checked == -1 || CheckedPressed == -1) return;
  const T3D_Sprite* image = Render->Sprite_Get(Unchecked);
  if (image == nullptr) return;
  int32_t captionWidth = 0, captionHeight = 0;
  GUI_MeasureText(Render->Font_Get(CaptionFont), Caption, captionWidth, captionHeight);
  // Recomputed at each draw, so a new caption or font takes effect by itself: image 16, caption 50
  // and gap 4 give 70.
  Width = GUI_Clamp32(static_cast<int64_t>(GUI_Round(image->Width)) + captionWidth + CaptionGap);
  Height = std::max(GUI_Round(image->Height), captionHeight);
  int32_t look;
  if (Input) {
    if (LeftDownTime <= 0)
      look = IsChecked ? Checked : Unchecked;
    else
      look = IsChecked ? CheckedPressed : UncheckedPressed;
  } else if (IsChecked) {
    // The disabled images are optional; the pressed ones, required above, stand in for them.
    look = CheckedDisabled != -1 ? CheckedDisabled : CheckedPressed;
  } else {
    look = UncheckedDisabled != -1 ? UncheckedDisabled : UncheckedPressed;
  }
  Render->Scene_DrawSprite(layer, look, X, Y, -1);
}
