// Where a melee unit stands to strike, and whom a melee unit or shooter strikes from where it
// stands: a planning evaluation counting the damage taken while the enemies fall one after
// another, and a simple one adding damage, kill chances and threats per cell.
#include <algorithm>
#include <cmath>

#include "battle/AIChooseAction.h"
#include "battle/BattleField.h"
#include "battle/BattleStats.h"
#include "battle/Hits.h"
#include "battle/HitsSupport.h"

namespace {

using B = TBonusType;

// The damage queries here go through this wrapper rather than straight to Battle_CalkHit, so that
// the calling thread's Hits counter stays true.
int32_t Hit(TBattle& battle, int32_t side, int32_t unit, int32_t targetSide, int32_t targetUnit, uint8_t mode,
            TCell a = {}, TCell b = {}) {
  ++BattleAI_Counters().Hits;
  return Battle_CalkHit(battle, side, unit, targetSide, targetUnit, mode, a, b);
}

// Clamps the stored count to 0..BattleUnitsPerSide, so unit numbers from a loop over it fit the
// arrays of BattleUnitsPerSide + 1 below; a side without an army counts as empty.
int32_t UnitCount(const TBattleState& state, int32_t side) {
  const TBattleArmy* army = Battle_Side(state, side);
  return army ? std::clamp<int32_t>(army->UnitCount, 0, BattleUnitsPerSide) : 0;
}

// Further blows the target survives: 0 when one blow kills, 8 when blows do nothing.
int32_t HitsToKill(int64_t health, int64_t damage) {
  if (damage < 1) return 8;
  // The small subtraction makes an exact multiple count as a kill on its last blow: health 10
  // against damage 5 gives 1 further blow, 11 gives 2, and 5 gives 0. The result can exceed 8, so
  // callers cap it themselves.
  const long double k = std::trunc(static_cast<long double>(health) / damage - 0.000001L);
  return static_cast<int32_t>(std::clamp<long double>(k, -1e9L, 1e9L));
}

int32_t InsanityRounds(const TBattleState& s, int32_t side, int32_t unit) {
  if (!BattleUnit_HasBonus(s, side, unit, B::eInsanity)) return 0;
  const TUnitBattleRecord* r = Battle_UnitRecord(s, side, unit);
  return r ? r->InsanityTurns : 0;
}

// Follows falling route numbers from the goal back towards the start and returns the cell to enter
// with this move: a goal numbered 3 leads through a 2 to a 1, which is returned. Among several
// lower neighbours the last direction wins. A cell numbered 1 or less comes back unchanged.
TCell WalkBack(const TCellMap& map, TCell cell) {
  for (int32_t steps = 0; CellMap_Get(map, cell) > 1; ++steps) {
    TCell next{};
    const int32_t value = CellMap_Get(map, cell);
    for (int32_t dir = 1; dir <= 6; ++dir) {
      TCell n;
      if (Hex_Neighbour(cell.X, cell.Y, dir, n.Y, n.X) && CellMap_Get(map, n) < value) next = n;
    }
    // Rows start at 1, so Y 0 means no cell. It is returned when the trail breaks off, and the
    // caller then gives up the move.
    if (next.Y == 0 || steps >= CellMapSize) return TCell{};
    cell = next;
  }
  return cell;
}

bool IsCandidate(const TByteCellMap& candidates, const TCell& c) {
  return CellMap_GetByte(candidates, c) != 0;
}

// Plays out, for each candidate cell, a fight against every enemy that can be struck from there,
// taking each in turn as the first target. A cell's plan is the damage taken with the best first
// target; its threat is what can hit the unit there at once. The cell with the smallest positive
// sum wins, and an empty cell tells the caller to fall back on SimplePosition.
TCell PlanPosition(TAIDecision& d, const TByteCellMap& candidates, const TCell& own, bool insane) {
  TBattle& battle = d.Battle;
  TBattleState& s = battle.State;
  const int32_t es = BattleUnit_EnemySide(s, d.Side, d.Unit);
  const int32_t health = BattleUnit_Health(s, d.Side, d.Unit);
  TCellMap thr{}, plan{};
  for (int32_t x0 = -3; x0 <= 3; ++x0)
    for (int32_t y0 = 1; y0 <= 6; ++y0) {
      const TCell c{x0, y0};
      if (!IsCandidate(candidates, c)) continue;
      std::array<int64_t, BattleUnitsPerSide + 1> back{}, taken{};
      // Blows from this cell and first strikes against it, each worked out once.
      std::array<int32_t, BattleUnitsPerSide + 1> fromHere{}, firstStrike{};
      std::array<bool, BattleUnitsPerSide + 1> reachable{}, strikesFirst{}, fromHereDone{};
      int64_t threat = 0;
      for (int32_t x = 1; x <= UnitCount(s, es); ++x) {
        if (!AI_IsOtherLivingUnit(d, es, x)) continue;
        const TCell xc = BattleUnit_Cell(s, es, x);
        const bool hitsX = BattleUnit_CanHitFrom(s, d.Side, d.Unit, c, xc);
        const bool xHits = BattleUnit_CanHitCell(s, es, x, c);
        reachable[size_t(x)] = hitsX;
        if (hitsX || xHits) {
          int64_t u = Hit(battle, es, x, d.Side, d.Unit, 5, c, own);
          // An immobile enemy with nobody beside it counts for half its blow.
          if (BattleUnit_HasBonus(s, es, x, B::eImmobility) && !Battle_Unit(s, es, x)->Engaged) u /= 2;
          if (BattleUnit_HasBonus(s, es, x, B::eInsanity)) u = 0;
          back[size_t(x)] = std::max(back[size_t(x)], u);
          if (hitsX) CellMap_SetByte(s.ActionMap, xc, mFight);
          // Only enemies that can hit this cell from where they stand add to its threat; one that
          // is merely within the unit's own reach matters to the planned fight alone.
          if (xHits) threat += u;
        }
        if (BattleUnit_CanStrikeFirst(s, es, x, c)) {
          strikesFirst[size_t(x)] = true;
          const int64_t v = firstStrike[size_t(x)] = Hit(battle, es, x, d.Side, d.Unit, 8);
          threat += v;
          // A first strike above the unit's health weighs eleven times in all: with health 50 and
          // a strike of 60 the threat grows by 60 + 600, which outweighs ordinary differences
          // between cells.
          if (v > health) threat += 10 * v;
        }
      }
      // The inner loop below asks for the same enemy's damage once per first target, so the answer
      // is kept for this cell. The arrays are declared inside the cell loop because the damage
      // depends on the cell.
      auto blowFromHere = [&](int32_t x) {
        if (!fromHereDone[size_t(x)]) fromHere[size_t(x)] = Hit(battle, d.Side, d.Unit, es, x, 6, c);
        fromHereDone[size_t(x)] = true;
        return fromHere[size_t(x)];
      };
      for (int32_t x = 1; x <= UnitCount(s, es); ++x) {
        if (!reachable[size_t(x)]) continue;
        const int32_t k = HitsToKill(BattleUnit_Health(s, es, x), blowFromHere(x));
        int64_t a = std::min(k, 8);
        // An enemy that falls to the first blow does not live to answer, so its blow is taken out
        // of the threat again.
        if (a == 0) threat -= back[size_t(x)];
        const int64_t i = std::min<int64_t>(InsanityRounds(s, es, x), a);
        // If the first strike would kill the unit, the target is charged 16 answers instead of at
        // most 8. The other enemies do not grow with it: b below becomes 8 - 16 = -8, which leaves
        // them 16 - 8 + 1 = 9 blows.
        if (strikesFirst[size_t(x)] && firstStrike[size_t(x)] > health) a = 16;
        // The target answers once for each blow it survives. With health 25 against damage 10 it
        // survives 2, so an answer of 7 costs 14.
        taken[size_t(x)] += (a - i) * back[size_t(x)];
        int64_t l = (a - i + 1) * back[size_t(x)];
        for (int32_t m = 1; m <= UnitCount(s, es); ++m) {
          if (m == x || back[size_t(m)] <= 0 || !AI_IsOtherLivingUnit(d, es, m)) continue;
          if (CellMap_GetByte(s.ActionMap, BattleUnit_Cell(s, es, m)) != mFight) continue;
          int64_t add;
          // A first target that outlasts the 8 counted blows keeps the unit busy throughout, so
          // every other enemy is charged 9 blows and its own health does not matter.
          if (k > 7) {
            add = 9 * back[size_t(m)];
          } else {
            const int32_t e = blowFromHere(m);
            const int64_t b =
                e < 1 ? 8 - a : std::min<int64_t>(8 - a, HitsToKill(BattleUnit_Health(s, es, m), e));
            const int64_t j = std::min<int64_t>(InsanityRounds(s, es, m), b);
            // The others go on striking while the first target falls and then while they are
            // fought themselves. If the target survives 2 blows and m survives 1, m lands 2 + 1 +
            // 1 = 4 blows.
            add = (a + b - j + 1) * back[size_t(m)];
          }
          taken[size_t(x)] += add;
          l += add;
        }
        // A lone enemy killed by one blow costs nothing, but 0 stands for "no plan" below. The
        // value 1 keeps this best case in the running.
        if (l > 0 && taken[size_t(x)] == 0) taken[size_t(x)] = 1;
      }
      int64_t least = 100000;
      for (int32_t x = 1; x <= BattleUnitsPerSide; ++x)
        if (taken[size_t(x)] > 0 && taken[size_t(x)] < least) least = taken[size_t(x)];
      // Cells whose cheapest fight costs 100000 or more get no plan and so cannot be chosen.
      if (least < 100000) CellMap_Set(plan, c, int32_t(least));
      Counter_Add(thr[size_t(CellMap_Index(c))], threat);
    }
  TCellMap score{};
  for (int32_t i = 0; i < CellMapSize; ++i)
    if (plan[size_t(i)] >= 1) Counter_Add(score[size_t(i)], int64_t(plan[size_t(i)]) + thr[size_t(i)]);
  if (insane) CellMap_Set(score, own, 0);
  const TCell chosen = CellMap_FindMinPositive(score);
  // The map is published only when a cell was found; otherwise SimplePosition stores its own.
  if (chosen.Y != 0) s.AIMap = score;
  return chosen;
}

// Scores each candidate cell by what the unit gains there: damage to all enemies in reach, kill
// values and support, less the blows expected in return. It serves insane units and armies not run
// by the AI, and steps in when PlanPosition finds nothing.
TCell SimplePosition(TAIDecision& d, const TByteCellMap& candidates, const TCell& own, bool insane) {
  TBattle& battle = d.Battle;
  TBattleState& s = battle.State;
  const int32_t es = BattleUnit_EnemySide(s, d.Side, d.Unit);
  const TBattleArmy& army = *Battle_Side(s, d.Side);
  const int32_t reach = BattleUnit_Reach(s, d.Side, d.Unit);
  const bool pike = reach == 18;
  TCellMap dmg{}, best{}, kill{}, sup{}, pk{}, thr{};
  for (int32_t x = 1; x <= UnitCount(s, es); ++x) {
    if (!AI_IsOtherLivingUnit(d, es, x)) continue;
    const TCell xc = BattleUnit_Cell(s, es, x);
    const TUnit& X = *Battle_Unit(s, es, x);
    bool killable = false;
    bool marked = false;
    for (int32_t dir = 1; dir <= reach; ++dir) {
      TCell c;
      if (!Cell_Neighbour(s, xc, dir, c) || !IsCandidate(candidates, c)) continue;
      const int32_t hit = Hit(battle, d.Side, d.Unit, es, x, 0);
      CellMap_Add(dmg, c, hit);
      // The damage map sums over all enemies in reach, while this one keeps the largest single
      // blow, which is what a supported friend is credited with further down.
      CellMap_Set(best, c, std::max(CellMap_Get(best, c), hit));
      if (army.KillTarget) {
        const int32_t v = Hit(battle, d.Side, d.Unit, es, x, 3);
        CellMap_Add(kill, c, v);
        killable = v > 0;
      }
      // From two cells away a pike strikes a melee enemy that has no pike to answer with, so the
      // cell earns a bonus. The count in pk also lets engaged friends beside the cell add support
      // later.
      if (pike && Hex_Distance(c, xc) == 2 && X.AttackClass == AttackMelee &&
          !BattleUnit_HasBonus(s, es, x, B::bPike)) {
        CellMap_Add(sup, c, BattleUnit_GetStat(s, es, x, 0));
        CellMap_Add(pk, c, 1);
      }
      marked = true;
    }
    if (marked) CellMap_SetByte(s.ActionMap, xc, mFight);
    // An enemy this unit has a kill value against adds no threat, and an insane unit ignores
    // threats altogether.
    if (insane || killable) continue;
    // A melee enemy threatens only the candidates within its own reach, with one blow worked out
    // beforehand. A ranged one threatens all candidates, and its blow is worked out for each cell.
    if (X.AttackClass == AttackMelee && !BattleUnit_HasBonus(s, es, x, B::eInsanity)) {
      const int32_t hit = Hit(battle, es, x, d.Side, d.Unit, 0);
      const int32_t xReach = BattleUnit_Reach(s, es, x);
      for (int32_t dir = 1; dir <= xReach; ++dir) {
        TCell c;
        if (Cell_Neighbour(s, xc, dir, c) && IsCandidate(candidates, c)) CellMap_Add(thr, c, hit);
      }
    } else if (X.AttackClass == AttackRanged) {
      for (int32_t i = 0; i < CellMapSize; ++i) {
        const TCell c{i / 6 - 3, i % 6 + 1};
        if (IsCandidate(candidates, c)) CellMap_Add(thr, c, Hit(battle, es, x, d.Side, d.Unit, 5, c));
      }
    }
  }
  // Standing next to a friend is worth the cell's best blow once more. That holds beside any
  // friend that is not a melee fighter, and for a pike also beside an engaged melee friend,
  // provided the cell has a target two cells away.
  for (int32_t a = 1; a <= UnitCount(s, d.Side); ++a) {
    if (!AI_IsOtherLivingUnit(d, d.Side, a)) continue;
    const TUnit& A = *Battle_Unit(s, d.Side, a);
    const bool supportsShooter = A.AttackClass != AttackMelee;
    const bool supportsPike = pike && A.AttackClass == AttackMelee && A.Engaged;
    if (!supportsShooter && !supportsPike) continue;
    const TCell ac = BattleUnit_Cell(s, d.Side, a);
    for (int32_t dir = 1; dir <= 6; ++dir) {
      TCell c;
      if (!Hex_Neighbour(ac.X, ac.Y, dir, c.Y, c.X) || !IsCandidate(candidates, c)) continue;
      if (supportsShooter || CellMap_Get(pk, c) > 0) CellMap_Add(sup, c, CellMap_Get(best, c));
    }
  }
  TCellMap score{};
  const int64_t defence = BattleUnit_GetStat(s, d.Side, d.Unit, 6);
  const int64_t health = BattleUnit_Health(s, d.Side, d.Unit);
  for (int32_t i = 0; i < CellMapSize; ++i) {
    // A cell from which nothing can be hurt keeps score 0, however well protected it is.
    if (dmg[size_t(i)] < 1) continue;
    const int64_t v = defence + dmg[size_t(i)] + kill[size_t(i)] + sup[size_t(i)] + health - thr[size_t(i)];
    // A negative sum becomes 1, so a dangerous cell still ranks above the cells left at 0: defence
    // 10, damage 20 and health 50 against a threat of 100 give -20, stored as 1.
    score[size_t(i)] = v < 0 ? 1 : ClampToInt32(v);
  }
  if (insane) CellMap_Set(score, own, 0);
  s.AIMap = score;
  return CellMap_FindMax(score);
}

}  // namespace

// Decides between staying and moving, then fills the turn with the goal cell and the next step
// towards it. It relies on d.Approach and d.ApproachMap being ready for this unit. Stay means it
// is in place or may not move; NoCell means no goal or no route was found.
TAIPositioning AI_MeleePosition(TAIDecision& d) {
  TBattle& battle = d.Battle;
  TBattleState& s = battle.State;
  const TUnit& self = *Battle_Unit(s, d.Side, d.Unit);
  const TCell own = BattleUnit_Cell(s, d.Side, d.Unit);
  const bool insane = BattleUnit_HasBonus(s, d.Side, d.Unit, B::eInsanity);
  const bool veteran = BattleUnit_HasBonus(s, d.Side, d.Unit, B::tBugurtVeteran);
  const int32_t reach = BattleUnit_Reach(s, d.Side, d.Unit);
  const int32_t es = BattleUnit_EnemySide(s, d.Side, d.Unit);
  bool mayApproach = d.Approach >= 1 && d.Approach != MoveMapNoTarget;
  // A veteran may pick a better place next to the enemy, but only once a round: having moved, it
  // strikes from where it stands, so two places of equal worth cannot keep it walking.
  if (!veteran || self.MovesMade > 0) {
    for (int32_t dir = 1; dir <= reach; ++dir) {
      TCell c;
      if (!Cell_Neighbour(s, own, dir, c)) continue;
      // An enemy already in reach ends the approach. The loop runs on so that every such enemy is
      // marked on the action map.
      if (BattleUnit_CellHolds(s, d.Side, d.Unit, c, 0, RelationEnemy)) {
        mayApproach = false;
        CellMap_SetByte(s.ActionMap, c, mFight);
        CellMap_SetByte(s.ActionMap, own, mPoint);
      }
    }
  }
  if (BattleUnit_HasBonus(s, d.Side, d.Unit, B::eImmobility)) mayApproach = false;
  if (!mayApproach) return TAIPositioning::Stay;

  TByteCellMap candidates{};
  // A veteran weighs every reachable cell from which some enemy can be struck, however far along
  // the route; other units consider only the cells at exactly the nearest attack distance.
  if (veteran) {
    for (int32_t x = 1; x <= UnitCount(s, es); ++x) {
      if (!AI_IsOtherLivingUnit(d, es, x)) continue;
      const TCell xc = BattleUnit_Cell(s, es, x);
      for (int32_t dir = 1; dir <= reach; ++dir) {
        TCell c;
        if (Cell_Neighbour(s, xc, dir, c) && CellMap_Get(d.ApproachMap, c) < MoveMapFree)
          CellMap_SetByte(candidates, c, 1);
      }
    }
  } else {
    for (int32_t i = 0; i < CellMapSize; ++i)
      if (d.ApproachMap[size_t(i)] == d.Approach) candidates[size_t(i)] = 1;
  }
  for (int32_t i = 0; i < CellMapSize; ++i)
    if (candidates[size_t(i)]) s.ActionMap[size_t(i)] = mPoint;

  const TBattleArmy& army = *Battle_Side(s, d.Side);
  TCell chosen{};
  if (army.AIControlled && !insane) chosen = PlanPosition(d, candidates, own, insane);
  // This also catches a plan that came back empty, so it must follow the line above.
  if (chosen.Y == 0) chosen = SimplePosition(d, candidates, own, insane);
  if (chosen.Y == 0) return TAIPositioning::NoCell;
  if (Cell_Equal(chosen, own)) return TAIPositioning::Stay;

  TBattleTurn& turn = d.Turn;
  const TCell step = WalkBack(d.ApproachMap, chosen);
  if (step.Y == 0) return TAIPositioning::NoCell;
  // The goal may lie several steps away, so it is kept apart from the cell entered now.
  turn.GoalX = chosen.X;
  turn.GoalY = chosen.Y;
  turn.CellX = step.X;
  turn.CellY = step.Y;
  const TUnitBattleRecord* record = Battle_UnitRecord(s, d.Side, d.Unit);
  if (d.PlayerSide && !insane && (!record || record->Order.Target == 0)) {
    turn.PlayerDecides = 1;
    // Only enemies that can be struck from one of the offered cells stay marked for the player's
    // choice.
    for (int32_t x = 1; x <= UnitCount(s, es); ++x) {
      if (!AI_IsOtherLivingUnit(d, es, x)) continue;
      const TCell xc = BattleUnit_Cell(s, es, x);
      bool near = false;
      for (int32_t dir = 1; dir <= reach && !near; ++dir) {
        TCell c;
        near = Cell_Neighbour(s, xc, dir, c) && IsCandidate(candidates, c);
      }
      if (!near) CellMap_SetByte(s.ActionMap, xc, 0);
    }
  }
  AI_SetAction(d, Cell_Equal(step, chosen) ? mMoveTo : mMove, self.MovesMade == 0 ? d.Approach : 0);
  return TAIPositioning::Moved;
}

// Picks the cell of the enemy to strike and leaves it in Turn.CellX and CellY, with row 0 when
// there is none. It reads the real forecasts, so they must be worked out for the current state
// beforehand. AI armies first weigh the damage taken over the whole fight; the simpler sum below
// covers everyone else and the case where no enemy qualifies.
void AI_ChooseTarget(TAIDecision& d) {
  TBattle& battle = d.Battle;
  TBattleState& s = battle.State;
  const TUnit& self = *Battle_Unit(s, d.Side, d.Unit);
  const TBattleArmy& army = *Battle_Side(s, d.Side);
  const TCell own = BattleUnit_Cell(s, d.Side, d.Unit);
  const bool insane = BattleUnit_HasBonus(s, d.Side, d.Unit, B::eInsanity);
  const int32_t es = BattleUnit_EnemySide(s, d.Side, d.Unit);
  const uint8_t attack = self.AttackClass == AttackRanged ? mShoot : mFight;
  const int32_t health = BattleUnit_Health(s, d.Side, d.Unit);
  const TBattleForecast mine = BattleUnit_Forecast(self);
  TCell target{};

  if (army.AIControlled && !insane) {
    std::array<int64_t, BattleUnitsPerSide + 1> back{};
    int32_t n = 0;
    for (int32_t x = 1; x <= UnitCount(s, es); ++x) {
      if (!AI_IsOtherLivingUnit(d, es, x) || !BattleUnit_CanHit(s, d.Side, d.Unit, es, x)) continue;
      back[size_t(x)] = Battle_Forecast(s, es, x).MaxDamage;
      CellMap_SetByte(s.ActionMap, BattleUnit_Cell(s, es, x), attack);
      ++n;
    }
    TCellMap thr{}, score{};
    std::array<bool, BattleUnitsPerSide + 1> eligible{};
    int64_t lmax = 0;
    int32_t minBefore = 10000, minThreat = 10000;
    for (int32_t x = 1; x <= BattleUnitsPerSide; ++x) {
      // An enemy forecast to deal no damage is left out here, although it was counted in n.
      if (back[size_t(x)] <= 0) continue;
      const TCell xc = BattleUnit_Cell(s, es, x);
      const TBattleForecast X = Battle_Forecast(s, es, x);
      minBefore = std::min(minBefore, X.ThreatBeforeTurn);
      minThreat = std::min(minThreat, X.Threat);
      const int32_t dmg = Hit(battle, d.Side, d.Unit, es, x, 0);
      if (dmg < 1) {
        CellMap_SetByte(s.ActionMap, xc, 0);
        continue;
      }
      const int32_t xh = BattleUnit_Health(s, es, x);
      const int32_t k = HitsToKill(xh, dmg);
      const int64_t a = std::min(k, 8);
      int64_t p = back[size_t(x)] * a;
      // The first strike is charged only to a unit that has already moved this turn.
      if (self.MovesMade > 0 && BattleUnit_HasFirstStrike(s, es, x))
        p += Hit(battle, es, x, d.Side, d.Unit, 8);
      int64_t l = (a + 1) * back[size_t(x)];
      for (int32_t m = 1; m <= BattleUnitsPerSide; ++m) {
        if (m == x || back[size_t(m)] <= 0) continue;
        if (k > 7) {
          p += 9 * back[size_t(m)], l += 9 * back[size_t(m)];
        } else if (const int32_t e = Hit(battle, d.Side, d.Unit, es, m, 0); e > 0) {
          const int64_t b = std::min<int64_t>(8 - a, HitsToKill(BattleUnit_Health(s, es, m), e));
          p += (a + b + 1) * back[size_t(m)], l += (a + b + 1) * back[size_t(m)];
        }
      }
      // The only enemy in reach always qualifies once it can be hurt. Otherwise the cost must stay
      // below 2000, and an enemy that may die before its turn anyway needs more than one striker
      // and health above half this unit's attack value. With health 30, threat 40 and attack value
      // 50 it qualifies for 2 strikers, not for 1.
      eligible[size_t(x)] = n == 1 || (p < 2000 && (X.ThreatBeforeTurn < xh || X.ThreatBeforeTurnCount > 1) &&
                                       (xh > mine.AttackValue / 2 || X.ThreatBeforeTurn < xh));
      if (eligible[size_t(x)]) lmax = std::max(lmax, l);
      CellMap_Set(thr, xc, ClampToInt32(p));
    }
    for (int32_t x = 1; x <= BattleUnitsPerSide; ++x) {
      if (!eligible[size_t(x)]) continue;
      const TCell xc = BattleUnit_Cell(s, es, x);
      const TBattleForecast X = Battle_Forecast(s, es, x);
      // Turns cost into a score where more is better: the dearest fight among the eligible enemies
      // less this one's cost. The next line adds at most 2 points, enough only to part near-equal
      // targets.
      int64_t v = lmax - CellMap_Get(thr, xc);
      if (v > 0) v += (X.ThreatBeforeTurn > minBefore ? 1 : 0) + (X.Threat > minThreat ? 1 : 0);
      CellMap_Set(score, xc, ClampToInt32(v));
    }
    if (insane) CellMap_Set(score, own, 0);
    target = CellMap_FindMax(score);
  }
  if (target.Y == 0) {
    TCellMap score{};
    for (int32_t x = 1; x <= UnitCount(s, es); ++x) {
      if (!AI_IsOtherLivingUnit(d, es, x) || !BattleUnit_CanHit(s, d.Side, d.Unit, es, x)) continue;
      const TCell xc = BattleUnit_Cell(s, es, x);
      const TBattleForecast X = Battle_Forecast(s, es, x);
      const int32_t xh = BattleUnit_Health(s, es, x);
      const int64_t dmgOnce = Hit(battle, d.Side, d.Unit, es, x, 4);
      int64_t v = Hit(battle, d.Side, d.Unit, es, x, 3);
      int64_t dmg = dmgOnce, kill = 0;
      if (army.KillTarget && v > 0) kill = v;
      // Enemies likely to fall are worth more. With attack value 80 and threat 30, health 25 adds
      // 20, health 50 adds 10 and health 60 adds nothing.
      if (xh < X.Threat)
        kill += X.AttackValue / 4;
      else if (xh < 2 * int64_t(X.Threat))
        kill += X.AttackValue / 8;
      if (X.ThreatBeforeTurn < xh || !army.AIControlled) {
        dmg += dmgOnce;
        // The blow gets full kill credit when it closes the gap left by the others: health 50 with
        // threat 40 and a blow of 15 gives 50 < 55.
        if (v == 0 && X.ThreatBeforeTurn < xh && xh < X.ThreatBeforeTurn + dmgOnce) v = X.AttackValue;
        kill += v;
      }
      int64_t total = dmg + kill;
      CellMap_SetByte(s.ActionMap, xc, attack);
      // Without this point an enemy with one of these bonuses would score 0 and be passed over
      // even when it is the only one in reach.
      if (total == 0 &&
          (BattleUnit_HasBonus(s, es, x, B::ThePhantom) || BattleUnit_HasBonus(s, es, x, B::pLifesteal) ||
           BattleUnit_HasBonus(s, es, x, B::bInvincible)))
        total = 1;
      CellMap_Set(score, xc, ClampToInt32(total));
    }
    if (insane) CellMap_Set(score, own, 0);
    target = CellMap_FindMax(score);
  }
  (void)health;
  d.Turn.CellX = target.X;
  d.Turn.CellY = target.Y;
}
