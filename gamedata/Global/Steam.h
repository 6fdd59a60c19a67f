#pragma once
// The game's binding of the Steam wrapper library: bound at start when the wrapper and the Steam
// client library both lie in the program folder and the wrapper has all three of the game's
// functions; the game runs without Steam otherwise.
#include <string_view>

#include "platform/Steam/SteamWrapper.h"

// The game's binding; Bound says whether all three functions were found.
TSteamWrapper& GameSteamWrapper();
inline bool SteamWrapperBound() { return GameSteamWrapper().Bound; }

// Binds the wrapper of the program folder (either path form) into wrapper and, when bound, calls
// its QSAPI_Start. False when it is not bound.
bool Steam_Bind(TSteamWrapper& wrapper, std::string_view programFolder);
// QSAPI_Shutdown when bound; the binding stays (the library is never unloaded while running).
void Steam_Shutdown(TSteamWrapper& wrapper);

// The wrapper's answer to setting the achievement; false when the wrapper is not bound.
bool Steam_SetAchievement(TSteamWrapper& wrapper, std::string_view identifier);
bool Steam_SetAchievement(std::string_view identifier);
