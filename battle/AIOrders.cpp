/*
 * Turns a unit's standing order into one turn's action. A move order passes from
 * AI_FollowStandingOrder to AI_FollowOrder, which walks the step map back from the goal to the
 * unit. Other orders act on their target once the goal is reached or absent, and until then take
 * one step found by a flood from the goal. Results go into the turn, which can be partly filled
 * even when false is returned.
 */
#include "battle/AIOrders.h"

#include <cstdlib>

#include "battle/AIMoveMaps.h"
#include "battle/Hits.h"
#include "battle/HitsSupport.h"

namespace {

// The sign of the order's target picks the side: for a unit of side 1, 3 names unit 3 of side 1
// and -3 names unit 3 of side 2. Widening before the negation keeps the lowest 32-bit value
// defined.
void TargetFromOrder(const TUnitOrder& order, int32_t side, TBattleTurn& turn) {
  if (order.Target == 0) {
    turn.TargetSide = turn.TargetUnit = 0;
    return;
  }
  // A target beyond the side's places (a damaged record) names nobody.
  const int64_t unit = order.Target > 0 ? int64_t(order.Target) : -int64_t(order.Target);
  if (unit > BattleUnitsPerSide) {
    turn.TargetSide = turn.TargetUnit = 0;
    return;
  }
  turn.TargetSide = order.Target > 0 ? side : OtherSide(side);
  turn.TargetUnit = int32_t(unit);
}

}  // namespace

bool AI_FollowOrder(const TBattleState& state, TCellMap moveMap, const TCell& goal, TBattleTurn& turn) {
  if (goal.Y == 0) return true;
  const TUnitBattleRecord* record = Battle_UnitRecord(state, turn.Side, turn.Unit);
  if (record && record->Order.Target != 0) {
    TargetFromOrder(record->Order, turn.Side, turn);
    turn.Param1 = record->Order.Param1;
  }
  const TCell at = BattleUnit_Cell(state, turn.Side, turn.Unit);
  if (Cell_Equal(at, goal)) return true;
  if (!Hex_CellValid(goal.X, goal.Y, 0)) return false;
  turn.GoalX = turn.CellX = goal.X;
  turn.GoalY = turn.CellY = goal.Y;
  // A levitating unit covers the whole way in one move, so the step map is not consulted.
  if (BattleUnit_HasBonus(state, turn.Side, turn.Unit, TBonusType::bLevitation)) {
    turn.Action = mMoveTo;
    return true;
  }
  // Follows falling step counts from the goal, say 3, 2, 1, and stops beside the start. That cell
  // becomes this turn's step, while GoalX and GoalY keep the far end.
  TCell current = goal;
  // A walk back never needs more steps than there are cells.
  for (int32_t steps = 0; CellMap_Get(moveMap, current) > 1; ++steps) {
    TCell candidate{};
    const int32_t value = CellMap_Get(moveMap, current);
    for (int32_t dir = 1; dir <= 6; ++dir) {
      TCell n;
      if (Hex_Neighbour(current.X, current.Y, dir, n.Y, n.X) && CellMap_Get(moveMap, n) < value)
        candidate = n;
    }
    if (candidate.Y == 0 || steps >= CellMapSize) {
      turn.CellX = turn.CellY = 0;
      turn.GoalX = turn.GoalY = 0;
      return false;
    }
    current = candidate;
  }
  turn.CellX = current.X;
  turn.CellY = current.Y;
  turn.Action = Cell_Equal(current, goal) ? mMoveTo : mMove;
  return true;
}

bool AI_FollowStandingOrder(TBattle& battle, const TCellMap& approachMap, TBattleTurn& turn) {
  TBattleState& s = battle.State;
  const TUnitBattleRecord* record = Battle_UnitRecord(s, turn.Side, turn.Unit);
  const TUnit* self = Battle_Unit(s, turn.Side, turn.Unit);
  if (!record || !self) return false;
  const TUnitOrder order = record->Order;
  const TCell goal{order.GoalX, order.GoalY};
  if (order.OrderKind == mMove && goal.Y > 0) return AI_FollowOrder(s, approachMap, goal, turn);

  TargetFromOrder(order, turn.Side, turn);
  turn.Param1 = order.Param1;
  if (turn.TargetUnit != 0 && BattleUnit_Health(s, turn.TargetSide, turn.TargetUnit) <= 0) return false;
  const TCell target = turn.TargetUnit != 0 ? BattleUnit_Cell(s, turn.TargetSide, turn.TargetUnit) : TCell{};
  turn.CellX = target.X;
  turn.CellY = target.Y;
  const TCell at = BattleUnit_Cell(s, turn.Side, turn.Unit);
  if (goal.Y < 1 || Cell_Equal(at, goal)) {
    if (self->AttackClass == AttackMelee) {
      turn.Action = mFight;
    } else if (self->AttackClass == AttackRanged) {
      turn.Action = mShoot;
    } else {
      // Refills the action map for this spell, because the target's action code is read from it
      // next.
      Spell_CalkTargets(battle, turn.Side, turn.Unit, turn.Param1);
      turn.Action = CellMap_GetByte(s.ActionMap, target);
    }
    return turn.Action != mNone && target.Y != 0;
  }
  // The flood numbers cells by their distance to the goal, so the unit's lowest neighbour is the
  // best step; a best of 777 or more means no way through.
  TCellMap fromGoal;
  Battle_CalkMoveMap(s, 0, 0, fromGoal, at, goal);
  TCell step{};
  int32_t best = 0;
  for (int32_t dir = 1; dir <= 6; ++dir) {
    TCell n;
    if (!Hex_Neighbour(at.X, at.Y, dir, n.Y, n.X)) continue;
    const int32_t v = CellMap_Get(fromGoal, n);
    if (step.Y == 0 || v < best) step = n, best = v;
  }
  if (step.Y == 0 || best >= MoveMapFree) return false;
  turn.CellX = step.X;
  turn.CellY = step.Y;
  turn.TargetSide = turn.TargetUnit = 0;
  turn.Action = Cell_Equal(step, goal) ? mMoveTo : mMove;
  return true;
}
