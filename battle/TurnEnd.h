#pragma once
// The settling of a turn after its action, and the rout check that may end the battle.
#include <cstdint>

#include "battle/BattleState.h"

// lastCode is the reaction left by the action's last strike; total the health effect it summed.
void Battle_SettleTurn(TBattle& battle, const TBattleTurn& turn, TActionList& list, int64_t total,
                       uint8_t lastCode);
// After a turn in which a unit died: the side opposite to actorSide may flee or surrender.
void Battle_CheckRout(TBattle& battle, int32_t actorSide);
