#pragma once
// An army's battle order: three columns of six rows, column 1 in front. Each new unit takes the
// first free cell of its placement class's columns, row by row in the order of the army's
// formation style; paired-weapon fighters keep a front cell free for a neighbour.
#include <cstdint>

#include "campaign/CampaignRecords.h"
#include "gamedata/Global/UnitRecord.h"

struct TUnitContext;

constexpr int32_t FormationStyleCount = 5;
constexpr int32_t FormationOwnStyle = 7;  // the army's own style (+296)
constexpr int32_t FormationHeldCell = -1;

// Puts roster place u into the army's formation with style 0..4 or 7; the unit stays without a
// cell (column and row 0) when every column of its class is full and no front cell can be given.
void Formation_PlaceUnit(TGameArmy& army, TArmyUnits& roster, int32_t u, int32_t style);
// Formation_PlaceUnit on army a.
void Army_PlaceUnit(const TUnitContext& context, int32_t a, int32_t u, int32_t style);
// Rebuilds the formation: mode 5 keeps the placed units and adds the others; 0..4 use that
// style, 6 a random one, 7 the army's own. Held cells are emptied at the end (not in mode 5).
void Army_Reform(const TUnitContext& context, int32_t a, int32_t mode);
