#pragma once
// Opening the user's options file, shared by the game and the launcher.
#include <string_view>

#include "engine/Tv6_System/IniFile.h"

inline constexpr char GameOptionsFileName[] = "Options_Game.ini";

// Opens the user's options file into ini: the user folder's copy when the folder holds one, else
// the program folder's copy (empty when that is missing too), saved into the user folder (created
// when missing) and kept with the user's copy as its file, so a later Save("") never writes into
// the program folder. Folders in either path form, with a trailing separator. False, with the
// save's error line, when the user's copy cannot be written. The launcher opens the file the same
// way.
bool Options_OpenUserIni(TIniFile& ini, std::string_view programFolder, std::string_view userFolder);
