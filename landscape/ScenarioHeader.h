#pragma once
// The scenario header reader for scenario lists: a scenario's title, description, groups, campaign
// links and hero classes without its map, into the list header beside the loaded scenario.
#include <functional>
#include <string_view>

#include "gamedata/Global/GameData.h"
#include "gamedata/Global/MapTables.h"

struct TScenarioHeaderContext {
  // Languages of the language-file lookup; GameData() when null.
  const TGameData* Data = nullptr;
  // The game in a window shows a box for a header of a newer, larger format; without it the
  // header is refused with an error line.
  std::function<void(std::string_view caption, std::string_view text)> MessageBox;
};

// Fills state.ScenarioListHeader, its texts and ScenarioListArmyCount from the file at path
// (engine form). False when the file is missing, no container or its header is refused; the
// list header's texts are then empty.
bool Map_ReadHeader(TMapState& state, std::string_view path, const TScenarioHeaderContext& context = {});
// The same into the game's map state.
bool Map_ReadHeader(std::string_view path);
