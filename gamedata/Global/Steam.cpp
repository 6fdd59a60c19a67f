/*
 * Guards the game's calls into the Steam wrapper: Start runs only after a successful load, and the
 * later calls test Bound first, so they may be made without Steam.
 */
#include "gamedata/Global/Steam.h"

#include <string>

#include "platform/System/FileSystem.h"

TSteamWrapper& GameSteamWrapper() {
  static TSteamWrapper wrapper;
  return wrapper;
}

bool Steam_Bind(TSteamWrapper& wrapper, std::string_view programFolder) {
  if (!SteamWrapper_Load(wrapper, Platform_NativePath(programFolder), sbGame)) return false;
  wrapper.Start();  // its answer is not used: achievements are simply not stored without Steam
  return true;
}

void Steam_Shutdown(TSteamWrapper& wrapper) {
  if (wrapper.Bound) wrapper.Shutdown();
}

bool Steam_SetAchievement(TSteamWrapper& wrapper, std::string_view identifier) {
  if (!wrapper.Bound) return false;
  // The wrapper takes a C string, and a string_view need not end in a zero byte.
  const std::string text(identifier);
  return wrapper.SetAchievement(text.c_str());
}

bool Steam_SetAchievement(std::string_view identifier) {
  return Steam_SetAchievement(GameSteamWrapper(), identifier);
}
