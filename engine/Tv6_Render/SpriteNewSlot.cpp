/*
 * Makes a zero-sized sprite through whichever renderer is current when called.
 */
#include "engine/Tv6_Render/SpriteNewSlot.h"

#include "engine/Tv6_Render/Render.h"

int32_t Sprite_NewSlot() {
  T3D_Render* render = Render_Current();
  return render ? render->Sprite_Create(0, 0, 0) : -1;
}
