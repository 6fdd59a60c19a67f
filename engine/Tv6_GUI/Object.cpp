/*
 * Supplies the default behaviour of a widget: each mouse handler hands its event to the matching
 * callback field, and Draw puts the sprite on a layer. The frame step calls the handlers, while
 * the rounding helper also serves pointer scaling and the scroll bar.
 */
#include "engine/Tv6_GUI/Object.h"

#include <cmath>

#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"

// Ties go to the even neighbour under the default rounding mode, so 2.5 gives 2 and 3.5 gives 4.
// The limits are tested before the cast because converting an out-of-range double is undefined.
int32_t GUI_Round(double value) {
  if (!std::isfinite(value)) return 0;
  const double r = std::nearbyint(value);
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(r);
}

TGUI_Object::TGUI_Object(T3D_Render* render)
    : Render(render),
      OnLeftUp(GUI_NoOpObject),
      OnLeftDown(GUI_NoOpObject),
      OnRightUp(GUI_NoOpObject),
      OnRightDown(GUI_NoOpObject),
      OnDrag(GUI_NoOpObject),
      OnMove(GUI_NoOpObject),
      OnEnter(GUI_NoOpObject),
      OnLeave(GUI_NoOpObject) {}

void TGUI_Object::MouseLeftDown() { Fire(OnLeftDown); }
void TGUI_Object::MouseLeftUp() { Fire(OnLeftUp); }
void TGUI_Object::MouseRightDown() { Fire(OnRightDown); }
void TGUI_Object::MouseRightUp() { Fire(OnRightUp); }

void TGUI_Object::MouseMove() {
  if (GUI_Keys[GUI_KEY_LEFT].Held || GUI_Keys[GUI_KEY_RIGHT].Held)
    Fire(OnDrag);
  else
    Fire(OnMove);
}

void TGUI_Object::MouseEnter() { Fire(OnEnter); }
void TGUI_Object::MouseLeave() { Fire(OnLeave); }

void TGUI_Object::Draw(int32_t layer) {
  if (Sprite == -1 || layer == -1 || Render == nullptr) return;
  const T3D_Sprite* sprite = Render->Sprite_Get(Sprite);
  if (sprite == nullptr) return;
  // A zero size is filled in from the sprite at the first draw, even for an invisible object;
  // until then the hit test matches a single point.
  if (Width == 0) Width = GUI_Round(sprite->Width);
  if (Height == 0) Height = GUI_Round(sprite->Height);
  if (Visible) Render->Scene_DrawSprite(layer, Sprite, X, Y, -1);
}
