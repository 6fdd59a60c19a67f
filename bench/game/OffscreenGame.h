#pragma once
// The game's start as far as the screens need it, on the offscreen device: a scratch user folder,
// the program's data, options and texts, a 1500 x 1050 screen and its "2D" scene.
#include <cstdlib>
#include <filesystem>

#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/Files.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Support/SupportRender.h"

// The scratch user and run-time folders, no window and no sound: for this process and the game
// programs it starts.
inline void OffscreenGame_Environment(const std::filesystem::path& scratch) {
  std::filesystem::create_directories(scratch / "runtime");
  ::setenv("XDG_DATA_HOME", (scratch / "user").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (scratch / "runtime").c_str(), 1);
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("ALSOFT_DRIVERS", "null", 0);
}

inline bool OffscreenGame_Start(const std::filesystem::path& scratch) {
  OffscreenGame_Environment(scratch);
  GameData_Init(GameData(), NativeToEnginePath(TV_PROGRAM_DIR));
  Shell_OpenOptions(NativeToEnginePath((scratch / "user" / "Thornvale").string()) + "\\");
  Shell_LoadTexts();
  Shell_SetLanguage("eng");
  if (!Support_InitRender(nullptr, 1500, 1050, false)) return false;
  ScreenWidth = 1500, ScreenHeight = 1050;
  Shell_SetVirtualScreen(ScreenWidth, ScreenHeight);
  Loading_CreateScene2D();
  return true;
}
