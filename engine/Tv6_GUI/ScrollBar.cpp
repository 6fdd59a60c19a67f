#include "engine/Tv6_GUI/ScrollBar.h"

#include <algorithm>
#include <cmath>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"

void TGUI_ScrollBar::SetPosition(float position) {
  if (std::isnan(position)) position = 0;
  Position = std::clamp(position, 0.0f, 1.0f);
}

void TGUI_ScrollBar::Axis(int32_t& a, int32_t& l, int32_t& c, int32_t& t) const {
  a = Horizontal ? GUI_MouseX - X : GUI_MouseY - Y;
  l = Horizontal ? Width : Height;
  c = Horizontal ? SliderWidth : SliderHeight;
  t = l - 2 * ArrowSize - c;
}

void TGUI_ScrollBar::MouseLeftDown() {
  int32_t a, l, c, t;
  Axis(a, l, c, t);
  const int32_t d = ArrowSize;
  if (a < d) {
    ArrowHeld = 1;
    FirstArrowLook = FirstArrowPressed;
    if (Continuous) {
      HoldStart = GUI_Clock(true);
      HoldPosition = Position;
    } else {
      SetPosition(Position - Step);
    }
  } else if (a > l - d) {
    ArrowHeld = 2;
    SecondArrowLook = SecondArrowPressed;
    if (Continuous) {
      HoldStart = GUI_Clock(true);
      HoldPosition = Position;
    } else {
      SetPosition(Position + Step);
    }
  }
  Fire(OnLeftDown);
}

void TGUI_ScrollBar::MouseLeftUp() {
  ArrowHeld = 0;
  Fire(OnLeftUp);
}

void TGUI_ScrollBar::MouseLeave() {
  ArrowHeld = 0;
  FirstArrowLook = FirstArrow;
  SecondArrowLook = SecondArrow;
  SliderLook = Slider;
  Fire(OnLeave);
}

void TGUI_ScrollBar::MouseMove() {
  int32_t a, l, c, t;
  Axis(a, l, c, t);
  const int32_t d = ArrowSize;
  if (a < d || a > l - d) {
    SliderLook = Slider;
    if (ArrowHeld == 0) {
      FirstArrowLook = a < d ? FirstArrowHover : FirstArrow;
      SecondArrowLook = a > l - d ? SecondArrowHover : SecondArrow;
    }
  } else {
    ArrowHeld = 0;
    FirstArrowLook = FirstArrow;
    SecondArrowLook = SecondArrow;
    const int32_t start = d + GUI_Round(static_cast<double>(Position) * t);
    SliderLook = (start <= a && a <= start + c) ? SliderHover : Slider;
  }
  if (!GUI_Keys[GUI_KEY_LEFT].Held && !GUI_Keys[GUI_KEY_RIGHT].Held) {
    Fire(OnMove);
    return;
  }
  if (ArrowHeld == 0) {
    // A track of no length has nowhere to move the slider.
    if (t > 0) {
      const int32_t g = std::clamp(a - d - c / 2, 0, t);
      if (g != GUI_Round(static_cast<double>(Position) * t)) ChangeTime = GUI_Clock(true);
      Position = static_cast<float>(g) / static_cast<float>(t);
    }
  } else if (Continuous) {
    const float moved = static_cast<float>(GUI_Elapsed(GUI_Clock(true), HoldStart)) * Speed / 1000.0f;
    SetPosition(ArrowHeld == 1 ? HoldPosition - moved : HoldPosition + moved);
    ChangeTime = GUI_Clock(true);
  }
  Fire(OnDrag);
}

void TGUI_ScrollBar::Draw(int32_t layer) {
  if (!Visible || layer < 0 || FirstArrow < 0 || SecondArrow < 0 || Slider < 0 || Render == nullptr) return;
  const int32_t first = FirstArrowLook != -1 ? FirstArrowLook : FirstArrow;
  const int32_t second = SecondArrowLook != -1 ? SecondArrowLook : SecondArrow;
  const int32_t slider = SliderLook != -1 ? SliderLook : Slider;
  const T3D_Sprite* f = Render->Sprite_Get(first);
  const T3D_Sprite* s = Render->Sprite_Get(second);
  const float fw = f ? f->Width : 0, fh = f ? f->Height : 0, sw = s ? s->Width : 0, sh = s ? s->Height : 0;
  const int32_t d = ArrowSize;
  if (Sprite != -1) Render->Scene_DrawSprite(layer, Sprite, X, Y, -1);
  if (Horizontal) {
    const int32_t y = Y + (Height - GUI_Round(fh)) / 2;
    Render->Scene_DrawSprite(layer, first, X, y, -1);
    Render->Scene_DrawSprite(layer, second, X + Width - GUI_Round(sw), y, -1);
    if (Input)
      Render->Scene_DrawSprite(layer, slider,
                               X + d + GUI_Round(static_cast<double>(Width - 2 * d - SliderWidth) * Position),
                               Y + (Height - SliderHeight) / 2, -1);
  } else {
    const int32_t x = X + (Width - GUI_Round(fw)) / 2;
    Render->Scene_DrawSprite(layer, first, x, Y, -1);
    Render->Scene_DrawSprite(layer, second, x, Y + Height - GUI_Round(sh), -1);
    if (Input)
      Render->Scene_DrawSprite(layer, slider, X + (Width - SliderWidth) / 2,
                               Y + d + GUI_Round(static_cast<double>(Position) * (Height - 2 * d - SliderHeight)),
                               -1);
  }
}
