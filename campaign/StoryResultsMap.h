#pragma once
// The results that act on one army, one building or the hero's army.
#include <cstdint>

#include "campaign/StoryResults.h"

// The resolved army of an army row's +8: -2 the nearest living computer army to the hero's army,
// -1 the army being met, otherwise the number; -1 when there is none.
int32_t StoryResult_ResolveArmy(const TStoryContext& context, int32_t code);
void StoryResult_Army(const TStoryContext& context, const TStoryResult& row);
void StoryResult_Building(const TStoryContext& context, const TStoryResult& row);
void StoryResult_Hero(const TStoryContext& context, const TStoryResult& row);
// Heals (v < 0) or wounds (v > 0) army a's units by the spread rule 0..4.
void StoryResult_SpreadWounds(const TStoryContext& context, int32_t a, int32_t spread, int32_t v);
