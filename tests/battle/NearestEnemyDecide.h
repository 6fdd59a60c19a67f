#pragma once
// A plain opponent for tests and benchmarks that need whole battles without the battle AI.
#include "battle/BattleField.h"
#include "battle/Simulate.h"

// A plain opponent for the tests: shoot or strike the nearest enemy, else step towards it.
inline bool NearestEnemyDecide(TBattle& battle, TBattleTurn& turn) {
  const TBattleState& s = battle.State;
  const int32_t other = turn.Side == 1 ? 2 : 1;
  const TCell from = BattleUnit_Cell(s, turn.Side, turn.Unit);
  int32_t best = 0, bestDistance = 1000;
  for (int32_t u = 1; u <= BattleUnitsPerSide; ++u) {
    if (BattleUnit_Health(s, other, u) <= 0) continue;
    const int32_t d = Hex_Distance(from, BattleUnit_Cell(s, other, u));
    if (d < bestDistance) best = u, bestDistance = d;
  }
  turn.Action = mSkip;
  if (best == 0) return true;
  const TUnit& actor = *Battle_Unit(s, turn.Side, turn.Unit);
  const TCell target = BattleUnit_Cell(s, other, best);
  if (actor.AttackClass == 13 || bestDistance == 1) {
    turn.Action = actor.AttackClass == 13 ? mShoot : mFight;
    turn.TargetSide = other;
    turn.TargetUnit = best;
    turn.CellX = target.X;
    turn.CellY = target.Y;
    return true;
  }
  if (actor.MovesMade >= 3) return true;
  TCell step{};
  int32_t stepDistance = bestDistance;
  for (int32_t dir = 1; dir <= 6; ++dir) {
    TCell c;
    if (!Hex_Neighbour(from.X, from.Y, dir, c.Y, c.X) || CellMap_Get(s.Occupancy, c) != 0) continue;
    const int32_t d = Hex_Distance(c, target);
    if (d < stepDistance) step = c, stepDistance = d;
  }
  if (step.Y == 0) return true;
  turn.Action = mMoveTo;
  turn.CellX = step.X;
  turn.CellY = step.Y;
  return true;
}
