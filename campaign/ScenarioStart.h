#pragma once
// Builds the whole campaign state once a scenario has been read (a new game) or a saved game's
// tables have been loaded (which keeps what was saved and rebuilds the rest): every table, the
// hero's and the computer armies, buildings with garrisons, relations, event and point states,
// the clock, the work lists, and a first path for every army. It also binds the rules of the
// unit, economy and strategic parts into the clock's hooks and each other's services.
#include <cstdint>

#include "campaign/StrategicPlanContext.h"

// Bit k: behaviour k may hire in a building of the kind (0..15; none above).
uint16_t BehaviourBuildings_MaskOfKind(int32_t kind);
// Appends building b to list k of BehaviourBuildings for every set bit k in 0..14.
void BehaviourBuildings_Add(TCampaignState& state, int32_t b, uint16_t mask);
// Fills the hooks and services that these rules and the unit and economy rules own.
void Strategic_BindServices(TStrategicAI& ai);
// loaded 0: a new game (seed 0 draws one); 1: a loaded game.
void AI_StartScenario(TStrategicAI& ai, uint8_t loaded, int32_t seed);
