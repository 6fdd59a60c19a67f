/*
 * Settles one turn for one living unit. AI_ChooseAction clears the state's maps, builds the move
 * maps, tries a standing order and then refreshes the forecasts kept in the unit records. Potion,
 * ability and retreat are tried next, in that order, and the first that applies ends the decision;
 * otherwise positioning, targeting or spell choice follows by attack class. The three early phases
 * read the stored forecasts, so they have to run after the forecast pass. The phases share one
 * TAIDecision and write their result into its turn record.
 */
#include "battle/AIChooseAction.h"

#include <algorithm>

#include "battle/AIOrders.h"
#include "battle/BattleField.h"
#include "battle/Hits.h"
#include "battle/HitsSupport.h"
#include "campaign/Equipment.h"

namespace {

using B = TBonusType;

// The clamp keeps loops over 1..UnitCount inside the unit table whatever the army record holds,
// and a missing side yields 0, so such loops do not run.
int32_t UnitCount(const TBattleState& state, int32_t side) {
  const TBattleArmy* army = Battle_Side(state, side);
  return army ? std::clamp<int32_t>(army->UnitCount, 0, BattleUnitsPerSide) : 0;
}

// Goes through here instead of calling Battle_CalkHit directly so that the Hits counter includes
// the blow.
int32_t Hit(TBattle& battle, int32_t side, int32_t unit, int32_t targetSide, int32_t targetUnit, uint8_t mode,
            TCell a = {}, TCell b = {}) {
  ++BattleAI_Counters().Hits;
  return Battle_CalkHit(battle, side, unit, targetSide, targetUnit, mode, a, b);
}

// The unit standing on the cell, when it lives and belongs to side.
int32_t LivingUnitOn(const TBattleState& state, const TCell& cell, int32_t side) {
  // 0 can stand for "nobody" because units are numbered from 1; callers test the result as a
  // condition.
  if (!Cell_HoldsLivingOf(state, cell, side)) return 0;
  return int32_t(Occupancy_UnitNumber(CellMap_Get(state.Occupancy, cell)));
}

// The potion item of potion slot 1..2, or null.
const TItems* PotionItem(const TRulesTables& rules, const TUnit& u, int32_t slot) {
  // The belt place is itself 1 or 2: place 1 reads Equipment[8], place 2 Equipment[9]. Another
  // value means nothing is in the slot.
  const int32_t belt = u.PotionBeltSlot[slot - 1];
  if (belt < 1 || belt > 2) return nullptr;
  return Item_Of(rules, u.Equipment[7 + belt]);
}

bool AttackBonusIs(const TItems& item, B bonus) {
  return item.Bonus[2] == uint8_t(bonus) || item.Bonus[3] == uint8_t(bonus);
}

// The slot of the potion worth drinking, 0 when none.
int32_t ChoosePotion(TAIDecision& d) {
  TBattle& battle = d.Battle;
  TBattleState& s = battle.State;
  const TUnitRules& R = battle.UnitRules;
  const TUnit& u = *Battle_Unit(s, d.Side, d.Unit);
  // A copy of what the last forecast pass wrote for this unit, so the pass must have run on the
  // present state.
  const TBattleForecast F = BattleUnit_Forecast(u);
  // The alchemy bonus is asked of unit 1 of the side, not of the drinker. A rule value of 25 makes
  // f 1.25, which scales the potion's healing and its statistics.
  const float f =
      BattleUnit_HasBonus(s, d.Side, 1, B::tAlchemy) ? 1.0f + float(R.BV(B::tAlchemy)) / 100.0f : 1.0f;
  const int32_t health = BattleUnit_Health(s, d.Side, d.Unit);
  const int32_t maxHP = BattleUnit_GetStat(s, d.Side, d.Unit, 1);
  // The forecast keeps Value times 10000, so 35000 becomes 3.5. It serves below as the price a
  // potion's gain has to beat.
  const float value = float(F.Value) / 10000.0f;
  const float n1 = float(s.RoundsFought - 1);
  int32_t best = 0;
  float bestScore = 0;
  for (int32_t k = 1; k <= std::clamp<int32_t>(u.PotionSlotCount, 0, 2); ++k) {
    const TItems* item = PotionItem(R.Rules, u, k);
    if (!item) continue;
    float score = 0;
    const float h = float(item->dHit) * f;
    // Healing counts when the unit would fall without it and stands with it. With health 30 of 50,
    // threat 40 and h 15, 40 lies between 30 and 45, and the score is min(15, 20) less half the
    // value.
    if (h > 0 && F.Threat > health && float(F.Threat) < float(health) + h) {
      score = std::min(h, float(maxHP - health)) - value / 2;
      if (u.AttackClass == AttackMelee && F.KillCount != 0) {
        // A melee unit that can kill drops the healing if losing one average melee attacker would
        // save it: threat 60 from 3 attackers leaves 40, enough at health 45. The test for fewer
        // than 2 comes first and also keeps the division from meeting a zero count.
        if (F.MeleeThreatCount < 2 ||
            int64_t(F.MeleeThreat / F.MeleeThreatCount) * (F.MeleeThreatCount - 1) < health)
          score = 0;
      } else if (u.AttackClass == AttackMagic) {
        for (int32_t slot = 1; slot <= UnitSpellBookSize; ++slot) {
          const TSpell* spell = Spell_Of(R.Rules, u.SpellBook[slot - 1].Spell);
          if (spell && spell->MassEffect && float(Hit(battle, d.Side, d.Unit, d.Side, d.Unit, 2)) > score)
            score = 0;
        }
      }
    }
    // Cannot hold together with the healing case, which needs the threat above health; the score
    // is still 0 here.
    if (F.Threat < health) {
      const float a = float(item->Abs.AttackBlow) * f, r = float(item->Abs.AttackShot) * f;
      const float df = float(item->Abs.Defense) * f, p = float(item->Abs.Protect) * f;
      if (F.FacesUnhurtable && AttackBonusIs(*item, B::BlessedWeapon))
        score += float(s.RoundsFought - 1 - s.Round) * float(R.BV(B::BlessedWeapon));
      // Lasting boosts are weighed in round 0, when n1 rounds of use lie ahead. With RoundsFought
      // 10, a boost of 2 and a value of 5, the gain is 9 * 2 - 5 = 13.
      if (s.Round == 0) {
        if (u.AttackClass == AttackMelee && n1 * a > value) score += n1 * a - value;
        if (u.AttackClass == AttackRanged) {
          if (n1 * r > value) score += n1 * r - value;
          if (BattleUnit_HasBonus(s, d.Side, d.Unit, B::eDarkness) && AttackBonusIs(*item, B::NightFight))
            score += n1 * value * 3 * float(R.BV(B::eDarkness)) / 100 - value;
        }
        // When melee makes up at most half of the threat, Protect is the leading statistic and
        // weighs 1.5; otherwise Defense is. The leading one must pay for the turn by itself before
        // the other is added.
        if (F.MeleeThreat <= F.Threat / 2) {
          if (n1 * p > value) score += n1 * (1.5f * p + df) - value;
        } else if (n1 * df > value) {
          score += n1 * (1.5f * df + p) - value;
        }
      }
    }
    // The strict comparison keeps the earlier slot on a tie.
    if (score > 0 && score > bestScore) best = k, bestScore = score;
  }
  return best;
}

// The ability slot worth using, 0 when none.
int32_t ChooseAbility(TAIDecision& d) {
  TBattle& battle = d.Battle;
  TBattleState& s = battle.State;
  const TUnitRules& R = battle.UnitRules;
  const TUnit& u = *Battle_Unit(s, d.Side, d.Unit);
  const TBattleForecast F = BattleUnit_Forecast(u);
  const int32_t health = BattleUnit_Health(s, d.Side, d.Unit);
  const int32_t enemySide = OtherSide(d.Side);
  const TCell at = BattleUnit_Cell(s, d.Side, d.Unit);
  auto neighbours = [&](int32_t side, auto&& visit) {
    for (int32_t dir = 1; dir <= 6; ++dir) {
      TCell n;
      // The cell goes in as X, Y but the neighbour comes back as Y, X. Keep that order when
      // copying the call.
      if (!Hex_Neighbour(at.X, at.Y, dir, n.Y, n.X)) continue;
      if (const int32_t x = LivingUnitOn(s, n, side)) visit(x);
    }
  };
  // Hands the visitor the living enemies with their stored forecasts. An enemy's ActingDamage
  // there is what the acting unit's blow does to it, 0 when it cannot be struck or reached.
  auto enemies = [&](auto&& visit) {
    for (int32_t x = 1; x <= UnitCount(s, enemySide); ++x)
      if (BattleUnit_Health(s, enemySide, x) > 0) visit(x, Battle_Forecast(s, enemySide, x));
  };
  for (int32_t k = 1; k <= std::clamp<int32_t>(u.AbilityCount, 0, 5); ++k) {
    const B ability = B(u.Abilities[k - 1]);
    bool use = false;
    switch (ability) {
      // Compares the quake's summed damage with the best single blow on a neighbour. Three
      // neighbours with statistic 6 at 20 and a rule value of 50 give 30, so a best blow of 29
      // loses to it. Without neighbours 0 < 0 fails.
      case B::bQuake: {
        int64_t q = 0, best = 0;
        neighbours(enemySide, [&](int32_t x) {
          q += int64_t(BattleUnit_GetStat(s, enemySide, x, 6)) * R.BV(B::bQuake) / 100;
          best = std::max<int64_t>(best, Hit(battle, d.Side, d.Unit, enemySide, x, 0));
        });
        use = best < q;
        break;
      }
      case B::pCounterSpear: {
        // The stance is pointless if the threat from other than melee attackers already reaches
        // the unit's health.
        if (int64_t(F.Threat) - F.MeleeThreat >= health) break;
        // a gathers what the stance gives up, starting from the unit's own best blow; b gathers
        // what first strikes deal and save. A tie goes to the stance.
        int64_t a = F.MaxDamage, b = 0;
        enemies([&](int32_t x, const TBattleForecast& X) {
          a += X.CounterValue;
          if (BattleUnit_Health(s, enemySide, x) < X.ActingDamage) a += X.AttackValue;
          b += int64_t(X.FirstStrikeValue) + X.FirstStrikeSaving;
        });
        use = b >= a;
        break;
      }
      case B::pPowerfulStrike:
      case B::tPowerfulPunch: {
        // g estimates the extra damage taken in the attacking posture, per attacker. With pos 50,
        // statistic 7 at 20 and statistic 6 at 10, one non-melee and two melee attackers add 11 +
        // 2 * 6 = 23.
        const int64_t pos = R.BV(B::eAttackPos);
        const int64_t g = (BattleUnit_GetStat(s, d.Side, d.Unit, 7) * pos / 100 + 1) *
                              (int64_t(F.ThreatCount) - F.MeleeThreatCount) +
                          (BattleUnit_GetStat(s, d.Side, d.Unit, 6) * pos / 100 + 1) * F.MeleeThreatCount;
        if (F.Threat + g >= health || (WeaponKind(u) == uint8_t(B::bLance) && d.Approach > 0)) break;
        enemies([&](int32_t x, const TBattleForecast& X) {
          // Passes over enemies the unit cannot hurt and those that an ordinary blow, with the
          // damage due before this turn, would fell anyway. Once use is set, the remaining enemies
          // are skipped.
          if (use || X.ActingDamage <= 0 ||
              int64_t(X.ThreatBeforeTurn) + X.ActingDamage >= BattleUnit_Health(s, enemySide, x))
            return;
          const int64_t shooter =
              Battle_Unit(s, enemySide, x)->AttackClass == AttackRanged ? X.AttackValue : 0;
          // The strong blow has to beat the best ordinary one plus the unit's attack value; a
          // ranged target lowers that bar by its own attack value.
          use =
              Hit(battle, d.Side, d.Unit, enemySide, x, 15) > int64_t(F.MaxDamage) + F.AttackValue - shooter;
        });
        break;
      }
      case B::pAimedShot: {
        if (F.Threat >= health) break;
        bool blocked = false;
        enemies([&](int32_t x, const TBattleForecast& X) {
          if (blocked) return;
          const int64_t v = Hit(battle, d.Side, d.Unit, enemySide, x, 14);
          // One enemy is enough to block: the aimed shot on it is weak by both measures while an
          // ordinary blow would kill it. With ActionsPerRound 2 and MinDamage 2, the second limit
          // is 16.
          blocked = v < F.MaxDamage && v < int64_t(u.ActionsPerRound) * battle.Rules.MinDamage * 4 &&
                    BattleUnit_Health(s, enemySide, x) < X.ActingDamage;
        });
        use = !blocked;
        break;
      }
      case B::pParry:
        // Parry is used when it turns a deadly melee threat into one the unit survives: threat 50,
        // health 40 and a rule value of 30 leave 70 * 50 / 100 = 35.
        use = F.MeleeThreat >= health && (100 - int64_t(R.BV(B::eParryPos))) * F.MeleeThreat / 100 < health;
        break;
      case B::pCover: {
        // c is the damage taken off per melee attacker. A neighbour with health 30 facing 40 from
        // two attackers is saved at c = 6, since 28 is left. One saved both before the turn and
        // overall adds its Value twice.
        const int64_t c = int64_t(BattleUnit_GetStat(s, d.Side, d.Unit, 6)) * R.BV(B::eCoverPos) / 100;
        int64_t sum = 0;
        neighbours(d.Side, [&](int32_t m) {
          const TBattleForecast M = Battle_Forecast(s, d.Side, m);
          const int32_t mh = BattleUnit_Health(s, d.Side, m);
          if (M.MeleeThreatBeforeTurn >= mh &&
              M.MeleeThreatBeforeTurn - M.MeleeThreatBeforeTurnCount * c < mh)
            sum += M.Value;
          if (M.MeleeThreat >= mh && M.MeleeThreat - M.MeleeThreatCount * c < mh) sum += M.Value;
        });
        use = F.Value < sum;
        break;
      }
      case B::pDefense: {
        bool canKill = false;
        enemies([&](int32_t x, const TBattleForecast& X) {
          const int32_t xh = BattleUnit_Health(s, enemySide, x);
          canKill = canKill || (0 < xh && xh < X.ActingDamage);
        });
        // Defending is for a unit that can kill nobody and whose best blow is below the damage due
        // before its turn.
        use = !canKill && F.MaxDamage < F.ThreatBeforeTurn;
        break;
      }
      case B::pSuppressionWill: {
        int64_t sum = 0;
        neighbours(enemySide, [&](int32_t x) {
          // Clipped at 0 per neighbour, so a strong-willed one does not cancel the loss of
          // another: against a rule value of 10, wills of 4 and 15 add 6 and 0.
          sum += std::max<int64_t>(
              0, int64_t(R.BV(B::pSuppressionWill)) - BattleUnit_GetStat(s, enemySide, x, 8));
        });
        use = sum >= 1;
        break;
      }
      default:
        break;
    }
    if (use) return k;
  }
  return 0;
}

// The retreat cell is stored in the turn; true when the unit should take it.
bool ChooseRetreat(TAIDecision& d) {
  TBattle& battle = d.Battle;
  TBattleState& s = battle.State;
  const TUnit& u = *Battle_Unit(s, d.Side, d.Unit);
  for (B b : {B::ThePhantom, B::TheUndead, B::bUndead, B::bVampire})
    if (BattleUnit_HasBonus(s, d.Side, d.Unit, b)) return false;
  const int32_t enemySide = OtherSide(d.Side);
  const TCell at = BattleUnit_Cell(s, d.Side, d.Unit);
  TCellMap retreat = d.MoveMap;
  for (int32_t x = 1; x <= UnitCount(s, enemySide); ++x) {
    if (BattleUnit_Health(s, enemySide, x) <= 0) continue;
    const TCell xc = BattleUnit_Cell(s, enemySide, x);
    for (int32_t dir = 1; dir <= 6; ++dir) {
      TCell n;
      if (Hex_Neighbour(xc.X, xc.Y, dir, n.Y, n.X) && CellMap_Get(retreat, n) < MoveMapFree)
        CellMap_Set(retreat, n, MoveMapFree);
    }
  }
  // The unit's own cell may just have been closed by an adjacent enemy; it is reopened as the
  // start before the map is pruned.
  CellMap_Set(retreat, at, 0);
  MoveMap_Prune(retreat);
  for (int32_t x = -3; x <= 3; ++x)
    for (int32_t y = 1; y <= 6; ++y) {
      const TCell c{x, y};
      // Side 1 may not go to a higher X than its own, side 2 not to a lower one.
      if ((d.Side == 1 ? x > at.X : x < at.X) && CellMap_Get(retreat, c) < MoveMapFree)
        CellMap_Set(retreat, c, MoveMapFree);
    }
  if (MoveMap_MaxDistance(retreat) == 0) return false;

  TCellMap threat{};
  int32_t meleeEnemies = 0;
  for (int32_t x = 1; x <= UnitCount(s, enemySide); ++x) {
    if (BattleUnit_Health(s, enemySide, x) <= 0) continue;
    const uint8_t cls = Battle_Unit(s, enemySide, x)->AttackClass;
    if (cls == AttackMelee) {
      ++meleeEnemies;
      TCellMap map;
      Battle_CalkMoveMapFree(s, enemySide, x, map, at);
      const int32_t reach = MoveMap_TrimToAttack(s, enemySide, x, false, at, map);
      const int32_t hit = Hit(battle, enemySide, x, d.Side, d.Unit, 4);
      // Marks are set, not added, so one melee enemy counts once on a cell however many of its
      // steps border it.
      TCellMap marks{};
      for (int32_t i = 0; i < CellMapSize; ++i) {
        const int32_t v = map[size_t(i)];
        if (v < 0 || v > reach || v >= MoveMapFree) continue;
        // Inverse of the map index, six rows to a column: index 20 is X = 20 / 6 - 3 = 0 and Y =
        // 20 % 6 + 1 = 3.
        const TCell c{i / 6 - 3, i % 6 + 1};
        if (CellMap_Get(retreat, c) < MoveMapFree) CellMap_Set(marks, c, hit);
        for (int32_t dir = 1; dir <= 6; ++dir) {
          TCell n;
          if (Hex_Neighbour(c.X, c.Y, dir, n.Y, n.X) && CellMap_Get(retreat, n) < MoveMapFree)
            CellMap_Set(marks, n, hit);
        }
      }
      for (int32_t i = 0; i < CellMapSize; ++i) Counter_Add(threat[size_t(i)], marks[size_t(i)]);
    } else if (cls == AttackRanged) {
      for (int32_t i = 0; i < CellMapSize; ++i) {
        if (retreat[size_t(i)] >= MoveMapFree) continue;
        const TCell c{i / 6 - 3, i % 6 + 1};
        // Worked out per cell because the shot is given the cell the unit would stand on.
        Counter_Add(threat[size_t(i)], Hit(battle, enemySide, x, d.Side, d.Unit, 5, c));
      }
    }
  }
  for (int32_t i = 0; i < CellMapSize; ++i) {
    // The added 1 keeps an unthreatened cell positive, so it can be told from the excluded cells
    // at 0: hits of 7 and 5 give 13, no hits give 1. The unit's own cell takes part for
    // comparison.
    if (retreat[size_t(i)] < 2)
      Counter_Add(threat[size_t(i)], 1);
    else
      threat[size_t(i)] = 0;
  }
  const TCell cell = CellMap_FindMinPositive(threat);
  d.Turn.Cell2X = cell.X;
  d.Turn.Cell2Y = cell.Y;
  // Tested after Cell2 is stored: a player's unit gets the cell noted but does not retreat by
  // itself. Nor is there a retreat to a cell as threatened as the present one.
  if (d.PlayerSide || cell.Y == 0 || CellMap_Get(threat, cell) == CellMap_Get(threat, at)) return false;

  const TBattleForecast F = BattleUnit_Forecast(u);
  const int32_t health = BattleUnit_Health(s, d.Side, d.Unit);
  bool go = false;
  if (u.AttackClass == AttackMelee) {
    // A melee unit leaves if it faces more melee damage than its health, the cell has no expected
    // hit (1 is the bare increment) and more than two melee enemies live. An adjacent melee enemy
    // it could kill holds it back.
    if (F.MeleeThreat > health && CellMap_Get(threat, cell) == 1 && meleeEnemies > 2) {
      go = true;
      for (int32_t dir = 1; dir <= 6 && go; ++dir) {
        TCell n;
        if (!Hex_Neighbour(at.X, at.Y, dir, n.Y, n.X)) continue;
        const int32_t x = LivingUnitOn(s, n, enemySide);
        if (x && Battle_Unit(s, enemySide, x)->AttackClass == AttackMelee &&
            BattleUnit_Health(s, enemySide, x) < Battle_Forecast(s, enemySide, x).ActingDamage) {
          go = false;
          d.Turn.Action = mError;
        }
      }
    }
  } else if (u.AttackClass == AttackRanged) {
    for (int32_t dir = 1; dir <= 6 && !go; ++dir) {
      TCell n;
      if (!Hex_Neighbour(at.X, at.Y, dir, n.Y, n.X)) continue;
      const int32_t x = LivingUnitOn(s, n, enemySide);
      if (!x || Battle_Unit(s, enemySide, x)->AttackClass != AttackMelee) continue;
      const TBattleForecast X = Battle_Forecast(s, enemySide, x);
      // A shooter backs off from an adjacent melee enemy that its blow and the earlier damage
      // together will not fell: 8 + 10 against health 25. One such enemy suffices.
      go = X.ActingDamage == 0 ||
           int64_t(X.ActingDamage) + X.ThreatBeforeTurn < BattleUnit_Health(s, enemySide, x);
    }
  } else if (u.AttackClass == AttackMagic) {
    // A mage retreats if it would live through the damage due before its turn.
    go = F.ThreatBeforeTurn < health;
  }
  if (!go) return false;
  d.Turn.CellX = cell.X;
  d.Turn.CellY = cell.Y;
  d.Turn.TargetSide = d.Turn.TargetUnit = 0;
  return true;
}

// The blows carried from decision to decision of the battle under way on this thread, if any.
thread_local TBlowCarry* CurrentCarry = nullptr;

}  // namespace

// The value lands in a different field by code and is ignored for codes without one. The result
// lets callers finish with a single return.
bool AI_SetAction(TAIDecision& d, uint8_t code, int32_t value) {
  TBattleTurn& turn = d.Turn;
  turn.Action = code;
  const TUnit* u = Battle_Unit(d.Battle.State, d.Side, d.Unit);
  if (code == mSkip) {
    // A skipping mage that still has a castable spell is not skipped automatically.
    turn.AutoSkip = u && u->AttackClass == AttackMagic && d.SpellCastable ? 0 : 1;
  } else if (code == mMove || code == mMoveTo) {
    // Clamped before the narrowing cast, so 300 becomes 255 and does not wrap to 44.
    turn.MoveVariant = static_cast<uint8_t>(std::clamp(value, 0, 255));
  } else if (code == mAction) {
    turn.Param2 = value;
    turn.AutoSkip = 0;
  } else if (code == mPotion) {
    turn.Param3 = value;
    turn.AutoSkip = 0;
  }
  return code != mError;
}

void AI_TargetFromCell(TAIDecision& d) {
  const int32_t entry = CellMap_Get(d.Battle.State.Occupancy, Cell_Make(d.Turn.CellX, d.Turn.CellY));
  const int64_t unit = Occupancy_UnitNumber(entry);
  const bool known = entry != 0 && unit <= BattleUnitsPerSide;
  // The sign of the occupancy entry names the side: positive is side 1, negative side 2. An empty
  // cell or a number past the unit limit gives 0 for both fields.
  d.Turn.TargetSide = !known ? 0 : entry > 0 ? 1 : 2;
  d.Turn.TargetUnit = known ? int32_t(unit) : 0;
}

bool AI_IsOtherLivingUnit(const TAIDecision& d, int32_t side, int32_t unit) {
  return BattleUnit_Health(d.Battle.State, side, unit) > 0 && !(side == d.Side && unit == d.Unit);
}

// Carrying needs caching, so without it no carry is made. A scope without a carry also hides that
// of an enclosing scope, because CurrentCarry becomes null until it ends.
TAIBattleScope::TAIBattleScope(bool carry, bool caching)
    : Carry(carry && caching ? std::make_unique<TBlowCarry>() : nullptr),
      Outer(CurrentCarry),
      OuterCaching(BattleAI_Caching()) {
  CurrentCarry = Carry.get();
  BattleAI_SetCaching(caching);
}

// Puts back what the constructor found, so nested scopes must end in reverse order and on the
// thread that opened them.
TAIBattleScope::~TAIBattleScope() {
  CurrentCarry = Outer;
  BattleAI_SetCaching(OuterCaching);
}

bool AI_ChooseAction(TBattle& battle, TBattleTurn& turn) {
  TBattleState& s = battle.State;
  ++BattleAI_Counters().Decisions;
  s.ActionMap = {};
  s.AIMap = {};
  TAIDecision d{battle, turn, turn.Side, turn.Unit};
  const TUnit* self = Battle_Unit(s, turn.Side, turn.Unit);
  const TBattleArmy* army = Battle_Side(s, turn.Side);
  if (!self || !army || BattleUnit_Health(s, d.Side, d.Unit) <= 0) return AI_SetAction(d, mSkip);
  d.PlayerSide = army->PlayerFlag != 0;
  // Insanity rules out potion, ability and retreat below, and also leaves PlayerDecides unset.
  const bool insane = BattleUnit_HasBonus(s, d.Side, d.Unit, B::eInsanity);
  if (BattleUnit_HasBonus(s, d.Side, d.Unit, B::eInvulnerability) ||
      BattleUnit_HasBonus(s, d.Side, d.Unit, B::eParalysation))
    return AI_SetAction(d, mSkip);

  const bool veteran = BattleUnit_HasBonus(s, d.Side, d.Unit, B::tBugurtVeteran);
  Battle_CalkUnitMoveMap(s, d.Side, d.Unit, d.MoveMap);
  d.ApproachMap = d.MoveMap;
  // For a veteran the map stays untrimmed and Approach is its greatest distance, not the way to
  // the nearest attack position.
  d.Approach = veteran ? MoveMap_MaxDistance(d.ApproachMap)
                       : MoveMap_TrimToNearestAttack(s, d.Side, d.Unit, false, d.ApproachMap);
  if (d.PlayerSide) {
    s.PlayerMoveMap = d.ApproachMap;
    if (!veteran) s.PlayerApproach = MoveMap_TrimToNearestAttack(s, d.Side, d.Unit, true, s.PlayerMoveMap);
  }
  const TUnitBattleRecord* record = Battle_UnitRecord(s, d.Side, d.Unit);
  if (record && record->Order.OrderKind != 0) {
    if (AI_FollowStandingOrder(battle, d.ApproachMap, turn)) return turn.Action != mError;
    // The order leads nowhere now: decide afresh.
    turn.TargetSide = turn.TargetUnit = turn.CellX = turn.CellY = turn.GoalX = turn.GoalY = 0;
    turn.Param1 = 0;
    turn.Action = mNone;
    // A move order with a goal is kept even though it cannot advance now: the unit waits, or skips
    // if it has already waited. Other orders fall through to a fresh decision.
    if (record->Order.OrderKind == mMove && record->Order.GoalY > 0) {
      AI_SetAction(d, self->HasWaited ? mSkip : mWait);
      if (d.PlayerSide && !insane) turn.PlayerDecides = 1;
      return true;
    }
  }

  // The forecast pass reads Engaged of both sides' units, so it is brought up to date first.
  for (int32_t side = 1; side <= BattleSides; ++side)
    for (int32_t u = 1; u <= UnitCount(s, side); ++u)
      if (BattleUnit_Health(s, side, u) > 0) BattleUnit_CalkEngaged(s, side, u);
  // Turns previews off. With WorkSide set, the pass would write preview forecasts, and the phases
  // below would read old ones.
  s.WorkSide = 0;
  // Outlives the decision so that its answers can be carried into the next one on this thread; it
  // must be carried over or cleared before use.
  thread_local TForecastBlows blows;
  if (CurrentCarry)
    blows.CarryOver(battle, *CurrentCarry);
  else
    blows.Clear();
  AI_CalkForecasts(battle, d.Side, d.Unit, &blows);
  d.Blows = &blows;

  if (!d.PlayerSide && !insane && self->MovesMade == 0 && self->PotionSlotCount > 0)
    if (const int32_t slot = ChoosePotion(d)) return AI_SetAction(d, mPotion, slot);
  // Beyond the potion's conditions, an ability needs the army's AIAction and a unit that holds no
  // stance yet.
  if (!d.PlayerSide && !insane && army->AIAction && self->MovesMade == 0 && self->Stance == 0 &&
      self->AbilityCount > 0)
    if (const int32_t slot = ChooseAbility(d)) return AI_SetAction(d, mAction, slot);
  if (self->MovesMade == 0) BattleUnit_CalkEngaged(s, d.Side, d.Unit);
  // ChooseRetreat stands last because it writes to the turn; the cheaper conditions must hold
  // first.
  if (battle.Rules.UseRetreat && !insane && self->Engaged && self->MovesMade == 0 && ChooseRetreat(d))
    return AI_SetAction(d, mRetreat);

  bool targetOnly = false;
  if (self->AttackClass == AttackMelee) {
    const TAIPositioning outcome = AI_MeleePosition(d);
    if (outcome == TAIPositioning::Moved) return turn.Action != mError;
    // With no cell to strike from, the target is cleared and the unit waits once, then skips.
    // Staying in place leads on to target choice.
    if (outcome == TAIPositioning::NoCell) {
      turn.CellX = turn.CellY = 0;
      turn.TargetSide = turn.TargetUnit = 0;
      AI_SetAction(d, self->HasWaited ? mSkip : mWait);
      if (d.PlayerSide && !insane) turn.PlayerDecides = 1;
      return true;
    }
    targetOnly = true;
  }
  if (targetOnly || self->AttackClass == AttackRanged) {
    AI_ChooseTarget(d);
  } else if (self->AttackClass == AttackMagic) {
    if (AI_ChooseSpell(d)) return turn.Action != mError;
  }

  // Rows run from 1 to 6, so row 0 means no phase chose a target.
  if (turn.CellY == 0) {
    turn.TargetSide = turn.TargetUnit = 0;
    AI_SetAction(d, self->HasWaited ? mSkip : mWait);
    Battle_Unit(s, d.Side, d.Unit)->Stance = 0;
  } else {
    AI_TargetFromCell(d);
    // The action code is read from ActionMap at the chosen cell, so whatever picks the cell must
    // also have marked its action there; the map was cleared at the start.
    AI_SetAction(d, CellMap_GetByte(s.ActionMap, Cell_Make(turn.CellX, turn.CellY)));
  }
  // The choice is handed to the player as a proposal unless the unit is insane or its standing
  // order names a target.
  if (d.PlayerSide && !insane && (!record || record->Order.Target == 0)) turn.PlayerDecides = 1;
  return turn.Action != mError;
}
