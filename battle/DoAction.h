#pragma once
// Carrying out the decision of one turn: how the action unfolds (facing, first strikes, sweeps,
// retaliation, area and mass spells, summons, potions), the steps the screen shows, and the
// settling of the turn after it (actions used, end-of-turn effects, rout).
#include <cstdint>

#include "battle/BattleState.h"

void Battle_DoAction(TBattle& battle, const TBattleTurn& turn, TActionList& list);

// Step builders. Group mode 0 joins the current group, 1 joins it as its leader, 2 opens a new
// group, 3 opens one led by the unit. A kind below 2 appends nothing.
void ActionList_Add(TBattleState& state, int32_t mode, TActionList& list, int32_t side, int32_t unit,
                    uint8_t kind, uint8_t extra);
void ActionList_AddTarget(TBattleState& state, int32_t mode, TActionList& list, int32_t side, int32_t unit,
                          int32_t targetSide, int32_t targetUnit, uint8_t kind, uint8_t value);
void ActionList_AddChange(TBattleState& state, int32_t mode, TActionList& list, const TUnitChange& change,
                          int32_t side, int32_t unit, uint8_t kind, uint8_t value);
void ActionList_AddFull(TBattleState& state, int32_t mode, TActionList& list, const TUnitChange& change,
                        int32_t side, int32_t unit, int32_t targetSide, int32_t targetUnit, uint8_t kind,
                        uint8_t value);
