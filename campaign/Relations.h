#pragma once
// How one side stands to another, and the small per-army rules the strategic AI leans on: the
// stationary rule, re-plan requests and patrol areas.
#include <cstdint>

struct TCampaign;
struct TCampaignState;

// The combined attitude of army a to target t (an army 0..ArmyCount, or -building) div 20:
// below 0 hostile, above 0 friendly. Direction 0 weighs a's side first, any other t's side.
int32_t Relation_Get(const TCampaignState& state, int32_t a, int32_t target, uint8_t direction);
// Raises a's pending re-plan level to level, counting a newly marked army.
void Army_RequestReplan(TCampaignState& state, int32_t a, int32_t level);
// Sets and returns a's stationary byte.
bool Army_UpdateStationary(TCampaignState& state, int32_t a);
// Whether the packed map point lies in a's patrol area: within a point's radius on a vertex of a
// kind other than 1 and 2, or inside a corridor joining two points.
bool Army_InPatrolArea(const TCampaign& campaign, int32_t a, uint32_t point);
