#pragma once
// The scenario file reader. A scenario comes from the editor or the Workshop, so every count,
// size, position and stored index is checked before it is used; the file is read into a fresh
// set of tables that replaces the loaded scenario only when the whole file was accepted.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "gamedata/Global/GameData.h"
#include "gamedata/Global/MapTables.h"
#include "gamedata/Global/RulesTables.h"

// What the reader takes from the rest of the game; the editor also asks for its extras.
struct TScenarioReadContext {
  // Languages of the language-file lookup; GameData() when null.
  const TGameData* Data = nullptr;
  // The rules tables: the items a building's shop may offer, the unit types named characters are
  // based on, and where the named characters are published (unit types -1, -2, ...) once the file
  // is accepted. GameRules() when null.
  TRulesTables* Rules = nullptr;
  // Editor: unique numbers for items without one, army avatars from the army type, log lines.
  bool Editor = false;
  std::function<void(std::string_view line, uint8_t kind)> Log;
  // Game: called after every successful read (the beta telemetry's session record).
  std::function<void()> SessionStart;
  // Game: asked once the file is accepted, before anything is published; false refuses the read
  // (the hook reports why) and the loaded scenario stays.
  std::function<bool(const TMapScenario& fresh)> Accept;
  // Game: called once the file is accepted, just before it replaces the running map, so the
  // scene lets go of the old map's items without touching the new one.
  std::function<void()> BeforePublish;
};

// Reads the scenario file at path (engine form) into state. False when the file is missing, is no
// container or was refused (one error line naming the file and the reason); state then keeps the
// scenario loaded before.
bool Map_ReadScenario(TMapState& state, std::string_view path, const TScenarioReadContext& context = {});
// The same into the game's map state.
bool Map_ReadScenario(std::string_view path);

// The lowest and highest top of the ground and what stands on it, half a unit wider: the box the
// shadows are fitted to. A map whose heights changed (generated, baked) measures them again.
void Map_MeasureHeights(TMapScenario& map);

// Puts the scenario's named characters into the unit type table at -1, -2, ... with their names.
void Map_PublishNamedCharacters(const TMapScenario& map, TRulesTables& rules);

// The vertex of a vertex number x (N + 1) + z.
TMapVertex& Land_VertexOfIndex(TMapState& state, int32_t index);
// The vertex at round(x), round(z); a point off the map gives vertex [0][0].
TMapVertex& Land_VertexAt(TMapState& state, float x, float y, float z);
