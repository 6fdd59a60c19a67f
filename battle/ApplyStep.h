#pragma once
// One elementary step of an action on the battle state: a move, a blow, a shot, a spell on one
// unit, a potion or a passed turn, with its side effects and the recomputation it calls for.
#include <cstdint>

#include "battle/BattleField.h"
#include "battle/BattleState.h"

// (side, unit) acts on (targetSide, targetUnit) (0 when none) at cell; value is the spell or
// potion slot. code holds the step kind on entry and the target's reaction on return (0: none).
// Returns the damage done by blows and shots, the health effect of spells.
int32_t Battle_ApplyStep(TBattle& battle, int32_t side, int32_t unit, int32_t targetSide, int32_t targetUnit,
                         const TCell& cell, int32_t value, uint8_t& code);
