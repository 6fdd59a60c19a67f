#pragma once
// Every change of a unit's health in battle: wounds, knock-outs and deaths, the sides' accounts,
// the end of the battle when a side is wiped out, the experience it earns the units involved and
// their supporters, the loss of a horse, and fear and the other effects of who stands next to whom.
#include <cstdint>

#include "battle/BattleState.h"

// Applies delta to the unit's health, caused by a step of the given kind (0: no step) of the
// source unit (0, 0: none); returns the reaction code the screen shows.
uint8_t BattleUnit_ChangeHealth(TBattle& battle, int32_t side, int32_t unit, int32_t delta, uint8_t kind,
                                int32_t sourceSide, int32_t sourceUnit);
uint8_t BattleUnit_DeathCode(const TBattleState& state, int32_t side, int32_t unit);
// The unit loses its horse; code 1 dismounts without a wound. Returns the reaction.
uint8_t BattleUnit_HorseFall(TBattle& battle, int32_t side, int32_t unit, uint8_t code);
// After a melee hit of the attacker on the target with reaction code: polearms wound the horse.
uint8_t BattleUnit_HorseHit(TBattle& battle, int32_t attackerSide, int32_t attackerUnit, int32_t targetSide,
                            int32_t targetUnit, uint8_t code);
// Experience for a health change the source caused on the target; change 0: support.
void BattleUnit_AddExp(TBattleState& state, int32_t sourceSide, int32_t sourceUnit, int32_t targetSide,
                       int32_t targetUnit, int32_t change);
void Battle_UpdateFear(TBattle& battle, int32_t side, int32_t unit);
void Battle_RefreshNeighbours(TBattle& battle, int32_t side, int32_t unit);

// The unit's battle forecast value: the experience for wiping out its full health, x 10000.
int64_t BattleUnit_ForecastValue(const TUnit& unit);
