#pragma once
// The start handshake between the launcher and the game: the launcher holds a named lock of this
// name while it starts the game; the game refuses to run without it and starts the launcher.
#include <string_view>

inline constexpr std::string_view StartHandshakeName = "Thornvale_StartHandshake";
// The launcher's file name in the program folder, for the game's side of the handshake.
inline constexpr std::string_view LauncherProgramName = "Thornvale_Launcher";
