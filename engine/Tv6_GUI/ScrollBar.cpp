/*
 * Turns pointer positions along a bar into a Position from 0 to 1 and draws two arrows with a
 * slider between them. A press on an arrow steps once or, in continuous mode, starts a timed hold;
 * the repeated MouseMove calls of the frame step then advance the hold or drag the slider.
 * ArrowHeld links the handlers: 0 means none, 1 the first arrow and 2 the second.
 */
#include "engine/Tv6_GUI/ScrollBar.h"

#include <algorithm>
#include <cmath>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"

void TGUI_ScrollBar::SetPosition(float position) {
  // NaN has to be caught first, since its comparisons are all false and std::clamp would let it
  // through.
  if (std::isnan(position)) position = 0;
  Position = std::clamp(position, 0.0f, 1.0f);
}

// Yields the pointer offset along the bar, the bar's length, the slider's length and the free
// travel. Length 200 with arrows of 16 and a slider of 20 leaves a travel of 148, which drops to
// zero or below on a short bar.
void TGUI_ScrollBar::Axis(int64_t& a, int64_t& l, int64_t& c, int64_t& t) const {
  a = Horizontal ? static_cast<int64_t>(GUI_MouseX) - X : static_cast<int64_t>(GUI_MouseY) - Y;
  l = Horizontal ? Width : Height;
  c = Horizontal ? SliderWidth : SliderHeight;
  t = l - 2 * static_cast<int64_t>(ArrowSize) - c;
}

void TGUI_ScrollBar::MouseLeftDown() {
  int64_t a, l, c, t;
  Axis(a, l, c, t);
  const int64_t d = ArrowSize;
  if (a < d) {
    ArrowHeld = 1;
    FirstArrowLook = FirstArrowPressed;
    if (Continuous) {
      HoldStart = GUI_Clock(true);
      // Later moves are computed from this saved start rather than added up step by step, so the
      // speed does not depend on the frame rate.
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
  // Leaving the bar ends a hold, so continuous scrolling stops even with the button still down.
  ArrowHeld = 0;
  FirstArrowLook = FirstArrow;
  SecondArrowLook = SecondArrow;
  SliderLook = Slider;
  Fire(OnLeave);
}

void TGUI_ScrollBar::MouseMove() {
  int64_t a, l, c, t;
  Axis(a, l, c, t);
  const int64_t d = ArrowSize;
  if (a < d || a > l - d) {
    SliderLook = Slider;
    // While an arrow is held its pressed look stays; hover looks return after the release.
    if (ArrowHeld == 0) {
      FirstArrowLook = a < d ? FirstArrowHover : FirstArrow;
      SecondArrowLook = a > l - d ? SecondArrowHover : SecondArrow;
    }
  } else {
    // Moving off an arrow with the button down ends the hold, and the same call goes on to drag
    // the slider.
    ArrowHeld = 0;
    FirstArrowLook = FirstArrow;
    SecondArrowLook = SecondArrow;
    const int64_t start = d + GUI_Round(static_cast<double>(Position) * static_cast<double>(t));
    SliderLook = (start <= a && a <= start + c) ? SliderHover : Slider;
  }
  if (!GUI_Keys[GUI_KEY_LEFT].Held && !GUI_Keys[GUI_KEY_RIGHT].Held) {
    Fire(OnMove);
    return;
  }
  if (ArrowHeld == 0) {
    // A track of no length has nowhere to move the slider.
    if (t > 0) {
      // The slider is centred on the pointer. With the sizes above, offset 100 gives 100 - 16 - 10
      // = 74, and 74 / 148 sets Position to 0.5. Dragging past either end clamps to 0 or the full
      // travel.
      const int64_t g = std::clamp<int64_t>(a - d - c / 2, 0, t);
      if (g != GUI_Round(static_cast<double>(Position) * static_cast<double>(t)))
        ChangeTime = GUI_Clock(true);
      Position = static_cast<float>(g) / static_cast<float>(t);
    }
  } else if (Continuous) {
    // Speed is the change of Position per 1000 clock units: 0.5 held for 400 units moves it by
    // 0.2.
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
  const int64_t d = ArrowSize, x0 = X, y0 = Y, w = Width, h = Height;
  auto at = [&](int32_t sprite, int64_t x, int64_t y) {
    Render->Scene_DrawSprite(layer, sprite, GUI_Clamp32(x), GUI_Clamp32(y), -1);
  };
  if (Sprite != -1) Render->Scene_DrawSprite(layer, Sprite, X, Y, -1);
  if (Horizontal) {
    const int64_t y = y0 + (h - GUI_Round(fh)) / 2;
    at(first, x0, y);
    at(second, x0 + w - GUI_Round(sw), y);
    // A bar that takes no mouse input shows its arrows but no slider. The slider offset uses the
    // same travel formula as MouseMove, which keeps the picture and the hover test aligned.
    if (Input)
      at(slider, x0 + d + GUI_Round(static_cast<double>(w - 2 * d - SliderWidth) * Position),
         y0 + (h - SliderHeight) / 2);
  } else {
    const int64_t x = x0 + (w - GUI_Round(fw)) / 2;
    at(first, x, y0);
    at(second, x, y0 + h - GUI_Round(sh));
    if (Input)
      at(slider, x0 + (w - SliderWidth) / 2,
         y0 + d + GUI_Round(static_cast<double>(Position) * static_cast<double>(h - 2 * d - SliderHeight)));
  }
}
