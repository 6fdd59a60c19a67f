#pragma once
// Standing orders of battle units: a march over several turns towards a goal cell, an attack on a
// chosen enemy, or a spell on a chosen target, turned into this turn's step.
#include <cstdint>

#include "battle/BattleField.h"
#include "battle/BattleState.h"

// Fills the turn's target, target cell, goal and action (mMove or mMoveTo) for one step towards
// the goal along the unit's move map. False when no nearer cell leads back to the unit (the goal
// is cut off): the turn's target cell is then left clear and the unit should take its fall-back.
bool AI_FollowOrder(const TBattleState& state, TCellMap moveMap, const TCell& goal, TBattleTurn& turn);

// Carries out the acting unit's standing order into the turn, given its approach map. False when
// the order gives no action (its target is gone); the turn is then left for the evaluation.
bool AI_FollowStandingOrder(TBattle& battle, const TCellMap& approachMap, TBattleTurn& turn);
