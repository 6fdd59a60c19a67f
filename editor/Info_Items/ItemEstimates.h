#pragma once
// The item editor's two estimates: a price from the item's modifiers, bonuses, equipment type and
// rarity, and a rating from how much the item raises the strength of the unit types that can use
// it. Both are the editor's only: the game never computes them.
#include <cstdint>

#include "campaign/UnitRecalc.h"
#include "gamedata/Global/RulesTables.h"

// The (unit type, weapon kind) pairs of the last rating in which the unit got no weapon.
extern int32_t ItemRatingFailures;

// The price in gold, at least 1. An equipment type or rarity outside 0..4 counts as the nearest
// of 0..4.
int32_t Calc_ItemValue(const TRulesTables& rules, int32_t item);

// The average positive strength gain over the used unit types and the weapon kinds each can
// wield, the item being their only equipment; 0 when none gains. Magic users draw their staff
// through the engine's Random, so two ratings may differ slightly. Sets ItemRatingFailures.
int32_t Calc_ItemRating(const TUnitRules& unitRules, int32_t item);
