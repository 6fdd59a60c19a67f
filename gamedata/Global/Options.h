#pragma once
// The user's options file "Options_Game.ini" and the choice of the mods it names.
#include <string_view>

#include "gamedata/Global/GameData.h"
#include "gamedata/Global/OptionsFile.h"

// Opens the options file once (later calls keep the open one): data.UserFolder = userFolder, or
// the local application-data folder + "\Thornvale\" when it is empty. Then, on every call,
// selects section "Main", fills data.ModList from the key ModName (a comma list, each name
// trimmed; one empty name without the key) and sets data.CurrentModPath to "Mods\" + name + "\"
// of the first listed mod whose folder exists under the program folder (empty when none does).
void Options_LoadGameIni(TGameData& data, std::string_view userFolder = {});
void Options_LoadGameIni(std::string_view userFolder = {});
