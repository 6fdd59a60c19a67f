#pragma once
// The game window's pointer as last given to Window_SetCursor (GameWindow.h).
#include <cstdint>

// The cursor last set (0: the system arrow).
intptr_t Window_GetCursor();
