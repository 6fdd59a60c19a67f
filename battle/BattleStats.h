#pragma once
// A unit's statistics and bonus set in battle, recomputed from its battle-start values through
// potions, place and time, stance, neighbours, leader, conditions and spells; with an extra spell
// the same computation fills only the working copy (a preview). The first-strike tests beside.
#include <cstdint>

#include "battle/BattleField.h"
#include "battle/BattleState.h"

// spell 0: recompute the unit's current stats and bonus set (WorkSide and WorkUnit cleared);
// spell > 0: preview the spell as a sixth effect slot (spell, strength word, power) cast by a
// friend when friendly; -1: a preview without an extra spell. Previews write only the working copy.
void BattleUnit_CalkStats(TBattle& battle, int32_t side, int32_t unit, int32_t spell = 0,
                          int32_t strength = 0, int32_t power = 0, bool friendly = false);
// (power / 100 + 1) x 10000 of the first effect slot 1..5 whose spell grants bonus; 10000 when none.
long double BattleUnit_EffectFactor(const TBattle& battle, int32_t side, int32_t unit, int32_t bonus);
bool BattleUnit_HasFirstStrike(const TBattleState& state, int32_t side, int32_t unit);
// As BattleUnit_HasFirstStrike, against an attacker standing in cell: next to the unit (any
// distance for a pikeman) and in its front unless it fights with paws.
bool BattleUnit_CanStrikeFirst(const TBattleState& state, int32_t side, int32_t unit, const TCell& cell);
