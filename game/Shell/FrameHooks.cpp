#include "game/Shell/FrameHooks.h"

void Frame_BeforeGui() {}
void Frame_AfterGui() {}
