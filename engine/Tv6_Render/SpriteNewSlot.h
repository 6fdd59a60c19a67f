#pragma once
#include <cstdint>

// An empty sprite (no size, shader or picture) in the current renderer; its slot index, -1 when no
// renderer exists.
int32_t Sprite_NewSlot();
