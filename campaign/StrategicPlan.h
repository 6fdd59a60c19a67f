#pragma once
// Where every army goes. A computer army hands all its candidate goals at once to its path
// tracker as weighted sources (the weights come from the target scores), marks what it avoids with
// penalties, and one wavefront picks the goal cheapest to reach. Armies ask for a re-plan with a
// level 1..5; each campaign step serves the requests within a budget.
#include <cstdint>

#include "campaign/StrategicPlanContext.h"

enum : uint8_t { GoalBuilding = 0, GoalArmy = 1, GoalPlain = 2 };

// How far an army of each behaviour looks for other armies.
inline constexpr int32_t SightRanges[15] = {200, 200, 100, 50, 100, 50,  50, 50,
                                            50,  100, 75,  50, 150, 100, 50};

// Serves the pending requests: level 5 all at once, the others within the budget, older ones
// rising a level each step; true when the hero's army was planned.
bool AI_ReplanArmies(TStrategicAI& ai);
// Makes the work grids that the waves side by side need (one set per worker) and starts the
// workers now, while loading, so that the first step that re-plans does not pay for them.
// Nothing without workers.
void AI_FitWaveSlots(TStrategicAI& ai);
// Plans army a's path to its best goal and starts its first leg; false when none was reached.
bool AI_Army_PlanPath(TStrategicAI& ai, int32_t a);
// Scales the weight by nearness (kind GoalBuilding, GoalArmy, GoalPlain) and adds the source.
void AI_Army_AddGoal(TStrategicAI& ai, uint32_t point, int32_t w, uint8_t kind, int32_t a);
// Marks every cached score involving the target (an army, or ArmyCount + building) stale.
void Relation_MarkChanged(TCampaignState& state, int32_t target);
// Draws the army's four random way points: map-wide without patrol zones, else in a zone.
void AI_Army_RollWaypoints(TStrategicAI& ai, int32_t a);
