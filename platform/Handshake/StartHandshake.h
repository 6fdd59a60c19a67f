#pragma once
// The start handshake between the launcher and the game: the launcher holds a named lock of this
// name while it starts the game; the game refuses to run without it and starts the launcher.
// Header only: users link tv_platform_system.
#include <string>
#include <string_view>

#include "platform/System/NamedLock.h"
#include "platform/System/Process.h"

inline constexpr std::string_view StartHandshakeName = "Thornvale_StartHandshake";
// The launcher's file name in the program folder, for the game's side of the handshake.
inline constexpr std::string_view LauncherProgramName = "Thornvale_Launcher";

// The game's side, first thing at start: true when a launcher holds the handshake. Otherwise the
// launcher in programFolder (a native path with a trailing "/") is started and the result is
// false: the game then ends.
inline bool StartHandshake_Check(const std::string& programFolder) {
  if (NamedLock_IsHeldElsewhere(StartHandshakeName)) return true;
  Platform_StartProcess(programFolder + std::string(LauncherProgramName), {}, programFolder);
  return false;
}
