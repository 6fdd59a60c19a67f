/*
 * Turns mouse events into timed changes between the button's looks. The handlers only record a
 * fade in FadeStart, FadeTime, FadeFrom and Current and fire the event; Draw later works out from
 * the clock how far the fade has come.
 */
#include "engine/Tv6_GUI/Button.h"

#include <cstdint>

#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"

void TGUI_Button::StartFade(int32_t time, int32_t from, int32_t to) {
  FadeStart = GUI_Clock(true);
  FadeTime = time;
  FadeFrom = from;
  Current = to;
}

// A button disabled while pressed gets no release fade and keeps the pressed look as Current, so
// it is faded back here.
void TGUI_Button::Enable() {
  Disabled = 0;
  if (Current == Pressed) StartFade(ReleaseFade, Pressed, Normal);
}

void TGUI_Button::MouseLeftDown() {
  if (!Visible || Disabled) return;
  StartFade(PressFade, EnterTime < 1 ? Normal : Hover, Pressed);
  Fire(OnLeftDown);
}

void TGUI_Button::MouseLeftUp() {
  if (!Visible) return;
  if (!Disabled) StartFade(ReleaseFade, Pressed, LeaveTime < 1 ? Hover : Normal);
  Fire(OnLeftUp);
}

void TGUI_Button::MouseEnter() {
  if (!Visible || Disabled) return;
  if (LeftDownTime < 0) {
    StartFade(EnterFade, Normal, Hover);
  } else {
    // While the button is held, FadeTime 0 ends a running fade and Current stays as it is.
    FadeStart = GUI_Clock(true);
    FadeTime = 0;
  }
  Fire(OnEnter);
}

void TGUI_Button::MouseLeave() {
  if (!Visible) return;
  if (!Disabled && LeftDownTime < 0) {
    StartFade(LeaveFade, Hover, Normal);
  } else {
    FadeStart = GUI_Clock(true);
    FadeTime = 0;
  }
  Fire(OnLeave);
}

void TGUI_Button::Draw(int32_t layer) {
  if (!Visible || layer == -1 || Normal == -1 || Pressed == -1 || Render == nullptr) return;
  // A size of 0 is taken from the normal image, and tried again at the next draw if that sprite is
  // not there yet.
  if (Width == 0 || Height == 0) {
    if (const T3D_Sprite* normal = Render->Sprite_Get(Normal)) {
      if (Width == 0) Width = GUI_Round(normal->Width);
      if (Height == 0) Height = GUI_Round(normal->Height);
    }
  }
  if (Current == -1) Current = Normal;
  if (!Input) {
    Render->Scene_DrawSprite(layer, DisabledLook != -1 ? DisabledLook : Pressed, X, Y, 255);
    return;
  }
  // No mouse history since the window opened: the plain look.
  if (EnterTime == -1 && LeaveTime == -1 && !Disabled) {
    Current = Normal;
    FadeTime = 0;
  }
  if (FadeTime > 0 && FadeFrom != -1) {
    // With FadeTime 200, 50 ms give 50 * 255 / 200 = 63; the old look is then drawn first at 192
    // or 255. The product needs 64 bits because it passes the int32 range after about 8.4 million
    // ms.
    const int64_t a = static_cast<int64_t>(GUI_Elapsed(GUI_Clock(true), FadeStart)) * 255 / FadeTime;
    if (a >= 255) {
      Render->Scene_DrawSprite(layer, Current, X, Y, 255);
    } else {
      const int32_t alpha = static_cast<int32_t>(a < 0 ? 0 : a);
      Render->Scene_DrawSprite(layer, FadeFrom, X, Y, FadeOutOld ? 255 - alpha : 255);
      Render->Scene_DrawSprite(layer, Current, X, Y, alpha);
    }
    return;
  }
  Render->Scene_DrawSprite(layer, Current, X, Y, -1);
}
