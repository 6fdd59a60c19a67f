#pragma once
// Message boxes. The window layers (SDL in the game, Qt in the editor and launcher) install their
// own box; without one, or without a display, the message goes to standard error.
#include <string_view>

using TMessageBoxHook = void (*)(std::string_view caption, std::string_view text, bool error);

// nullptr removes the hook. Returns the previous hook.
TMessageBoxHook Platform_SetMessageBoxHook(TMessageBoxHook hook);
void Platform_MessageBox(std::string_view caption, std::string_view text, bool error);
