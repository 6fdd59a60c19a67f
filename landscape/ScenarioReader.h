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
#include "gamedata/Global/UnitRecord.h"

// What the reader takes from the rest of the game; the editor also asks for its extras.
struct TScenarioReadContext {
  // Languages of the language-file lookup; GameData() when null.
  const TGameData* Data = nullptr;
  // Items of the rules tables: a building whose shop offers a higher number loses its offer.
  int32_t ItemCount = INT32_MAX;
  // The unit type t of the rules tables, or null when there is none; a named character takes two
  // fields of the type it is based on. Unset: those fields stay as stored.
  std::function<const TUnit*(int32_t)> UnitType;
  // Editor: unique numbers for items without one, army avatars from the army type, log lines.
  bool Editor = false;
  std::function<void(std::string_view line, uint8_t kind)> Log;
  // Game: called after every successful read (the beta telemetry's session record).
  std::function<void()> SessionStart;
};

// Reads the scenario file at path (engine form) into state. False when the file is missing, is no
// container or was refused (one error line naming the file and the reason); state then keeps the
// scenario loaded before.
bool Map_ReadScenario(TMapState& state, std::string_view path, const TScenarioReadContext& context = {});

// The vertex of a vertex number x (N + 1) + z.
TMapVertex& Land_VertexOfIndex(TMapState& state, int32_t index);
// The vertex at round(x), round(z); a point off the map gives vertex [0][0].
TMapVertex& Land_VertexAt(TMapState& state, float x, float y, float z);
