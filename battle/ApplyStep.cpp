/*
 * Carries out one battle step on the shared TBattleState: the step kind in code picks a branch,
 * the branch changes the units, and derived values are then recomputed. Damage and healing go
 * through BattleUnit_ChangeHealth, which is handed the current code and returns the target's
 * reaction, so code is both request and answer. Spells and potions have their own helpers, which
 * read a slot of the acting unit. The order matters: snapshots before the branch, stats after it,
 * differences last. A death widens the recomputation to other units of the side.
 */
#include "battle/ApplyStep.h"

#include <algorithm>
#include <cstring>

#include "battle/BattleField3D.h"
#include "battle/BattleHealth.h"
#include "battle/BattleStats.h"
#include "battle/Hits.h"
#include "battle/HitsSupport.h"
#include "campaign/Equipment.h"
#include "campaign/UnitRecalc.h"

namespace {

using B = TBonusType;
using E = TSpellEffect;

bool Has(const TBattleState& s, int32_t side, int32_t unit, B b) {
  return BattleUnit_HasBonus(s, side, unit, b);
}

// Passing B::NoBonus as the filter takes in the whole side. Unit numbers start at 1, and the count
// is clamped so that the loop cannot run past the side's slots. Fear is updated before the stats
// that are computed after it.
void RecomputeLiving(TBattle& battle, int32_t side, B onlyWith, bool updateFear) {
  TBattleState& s = battle.State;
  const TBattleArmy* army = Battle_Side(s, side);
  if (!army) return;
  for (int32_t u = 1; u <= std::clamp(army->UnitCount, 0, BattleUnitsPerSide); ++u) {
    if (BattleUnit_Health(s, side, u) <= 0) continue;
    if (onlyWith != B::NoBonus && !Has(s, side, u, onlyWith)) continue;
    if (updateFear) Battle_UpdateFear(battle, side, u);
    BattleUnit_CalkStats(battle, side, u);
  }
}

// Poison and the silver mark a blow or a shot leaves.
void MarkAndPoison(TBattle& battle, int32_t side, int32_t unit, int32_t ts, int32_t tu, TUnit& target) {
  const TBattleState& s = battle.State;
  if (Has(s, side, unit, B::SilverWeapon)) target.SilverStruck = 1;
  if ((Has(s, side, unit, B::PoisonStrike) || Has(s, side, unit, B::pPoisonStrike)) &&
      !Has(s, ts, tu, B::ThePhantom) && !Has(s, ts, tu, B::TheUndead) && !Has(s, ts, tu, B::pLifesteal) &&
      !Has(s, ts, tu, B::bUndead) && !Has(s, ts, tu, B::bStone) && !Has(s, ts, tu, B::bVampire) &&
      target.PoisonCount < 255)
    ++target.PoisonCount;
}

// Works in ten-thousandths and shrinks the undamaged remainder instead of adding to v, so repeated
// rust approaches 10000 without passing it. With factor * rust / 100 = 1000 and v = 2000, the
// remainder 8000 falls to 7200 and the result is 2800.
int64_t RustedArmour(long double factor, int32_t rust, int64_t v) {
  return RoundHalfEven((1e8L - (10000.0L - factor * rust / 100.0L) * (10000.0L - v)) / 10000.0L);
}

void GrantExtraAction(TUnit& u) {
  u.ExtraAction = 1;
  ++u.ActionsLeft;
}

// Casts the spell in book slot value, counted from 1. entry keeps the step kind as it arrived,
// while code changes as reactions come in. The returned sum counts harm as positive and healing as
// negative.
int32_t SpellStep(TBattle& battle, int32_t side, int32_t unit, int32_t ts, int32_t tu, int32_t value,
                  uint8_t& code, uint8_t entry) {
  TBattleState& s = battle.State;
  const TUnitRules& R = battle.UnitRules;
  TUnit* actor = Battle_Unit(s, side, unit);
  TUnit* target = Battle_Unit(s, ts, tu);
  if (!actor || !target || value < 1 || value > UnitSpellBookSize) return 0;
  const int32_t spellNo = actor->SpellBook[value - 1].Spell;
  const TSpell* spell = Spell_Of(R.Rules, spellNo);
  if (!spell) return 0;
  const int32_t strength = actor->SpellBook[value - 1].Value;
  const uint8_t weapon = WeaponKind(*actor);
  const int32_t power = (strength & 0xFFFF) + (weapon == uint8_t(B::bWand) ? R.BV(B::bWand) : 0);
  // A staff lengthens lasting spells only: Time 3 becomes 4 turns, while Time 0 stays 0, by which
  // the end of this method recognises an instant spell.
  const int32_t turns = spell->Time + (spell->Time > 0 && weapon == uint8_t(B::bStaff) ? 1 : 0);
  // A lasting spell takes the first free slot. With no slot free nothing is recorded, but the
  // effects below still run.
  if (spell->Time > 0 && entry != mEnemyInstantly) {
    for (TUnitEffect& slot : target->Effects)
      if (slot.Spell == 0) {
        slot = TUnitEffect{spellNo, strength, power, turns};
        break;
      }
  }
  bool healthUntouched = true;
  int64_t result = 0;
  for (int32_t j = 1; j <= 3; ++j) {
    const auto kind = static_cast<E>(spell->Effect[j - 1]);
    if (kind == E::eNone) continue;
    const int32_t granted = spell->EffectBonus[j - 1];
    BonusSet_Include(target->BonusSet, granted);
    const int32_t P = Spell_CalkPower(battle, spellNo, j, strength, power, ts, tu, 0);
    switch (kind) {
      case E::eCure:
        code = BattleUnit_ChangeHealth(battle, ts, tu, P, code, side, unit);
        result -= P;
        healthUntouched = false;
        if (Has(s, ts, tu, B::eCureAndMove)) GrantExtraAction(*target);
        // Checked after the extra action, so a unit with both bonuses ends with no actions left.
        if (Has(s, ts, tu, B::eEvilEye)) {
          target->ParalysisTurns = 1;
          target->ActionsLeft = 0;
        }
        break;
      case E::eDamage:
        // The amount is the rule value scaled by power in percent, not P: a base of 20 at power 50
        // gives 1.5 * 20 = 30. An ally step deals nothing here.
        if (granted == int32_t(B::eStrikeCircle)) {
          if (entry == mEnemy || entry == mEnemyInstantly) {
            const int32_t d = ClampToInt32(RoundHalfEven((power / 100.0L + 1.0L) * R.BV(B::eStrikeCircle)));
            code = BattleUnit_ChangeHealth(battle, ts, tu, -d, code, side, unit);
            result += d;
          }
        } else {
          code = BattleUnit_ChangeHealth(battle, ts, tu, P, code, side, unit);
          result -= P;
        }
        healthUntouched = false;
        break;
      case E::eWillLifeSteal: {
        const int32_t q = -P;
        if (q > 0) {
          BattleUnit_ChangeHealth(battle, side, unit, q, 0, 0, 0);
          code = BattleUnit_ChangeHealth(battle, ts, tu, -q, code, side, unit);
        }
        break;
      }
      case E::eHit:
        if (P != 0) {
          target->CurrentStats.Hits = ClampToInt16(int64_t(target->CurrentStats.Hits) + P);
          // A rise in Hits also heals by P, but a drop costs health only if health now exceeds
          // Hits. With Hits 100 and P -20, health 60 is left alone, while health 95 is above 80
          // and is reduced by 20.
          if (P > 0 || target->Health > target->CurrentStats.Hits)
            code = BattleUnit_ChangeHealth(battle, ts, tu, P, code, side, unit);
        }
        healthUntouched = false;
        break;
      case E::eDefense:
        if (granted == int32_t(B::eRust))
          Unit_SetArmourDamage(*target,
                               RustedArmour(BattleUnit_EffectFactor(battle, ts, tu, int32_t(B::eRust)),
                                            R.BV(B::eRust), Unit_ArmourDamage(*target)));
        break;
      case E::eRemoveBless:
      case E::eRemoveCurse:
        for (TUnitEffect& slot : target->Effects) {
          const TSpell* sp = Spell_Of(R.Rules, slot.Spell);
          if (sp && (kind == E::eRemoveBless ? sp->BlessSpell : sp->CurseSpell)) slot = TUnitEffect{};
        }
        // Removing curses also clears states kept as counters on the unit, which the loop over the
        // effect slots cannot reach.
        if (kind == E::eRemoveCurse) {
          target->FearLevel = 0;
          target->StunLevel = 0;
          target->PoisonCount = 0;
          target->ParalysisTurns = 0;
        }
        break;
      case E::eExorcism:
        for (TUnitEffect& slot : target->Effects) {
          const TSpell* sp = Spell_Of(R.Rules, slot.Spell);
          if (!sp) continue;
          for (int e = 0; e < 3; ++e) {
            // An unused effect yields -1, so a bonus number left beside it cannot match.
            const int32_t g = sp->Effect[e] != 0 ? sp->EffectBonus[e] : -1;
            if (g == int32_t(B::eDemoniac) || g == int32_t(B::eEvilProtect) || g == int32_t(B::eBloodyRage) ||
                g == int32_t(B::eRevenge)) {
              slot = TUnitEffect{};
              break;
            }
          }
        }
        break;
      case E::eKnockOut:
        target->HorseHitsInBattle = 0;
        code = BattleUnit_HorseHit(battle, side, unit, ts, tu, code);
        break;
      case E::eImmediatelyAttack:
        GrantExtraAction(*target);
        break;
      default:
        break;
    }
    switch (static_cast<B>(granted)) {
      case B::eWillLost: {
        // The spell's power on stat 8 is added to the stat, and only the part below zero becomes
        // damage: -15 against a stat of 10 costs 5 health.
        const int64_t q = -(int64_t(Spell_CalkPower(battle, spellNo, j, strength, power, ts, tu, 8)) +
                            BattleUnit_GetStat(s, ts, tu, 8));
        if (q > 0) code = BattleUnit_ChangeHealth(battle, ts, tu, ClampToInt32(-q), code, side, unit);
        break;
      }
      case B::ProtectExplosion:
        code = BattleUnit_ChangeHealth(battle, ts, tu, P, code, side, unit);
        healthUntouched = false;
        break;
      case B::eFear:
        target->FearLevel = turns;
        break;
      case B::eCourage:
        target->FearLevel = 0;
        break;
      case B::eInsanity:
        if (TUnitBattleRecord* rec = Battle_UnitRecord(s, ts, tu))
          rec->InsanityTurns = uint8_t(std::clamp(turns, 0, 255));
        break;
      case B::eInvalid:
        if (target->InvalidCount < 255) ++target->InvalidCount;
        break;
      default:
        break;
    }
  }
  if (healthUntouched) BattleUnit_AddExp(s, side, unit, ts, tu, 0);
  // If no health change replaced the step kind, code still holds it and is turned into a reaction
  // here.
  if (code == mEnemy) code = mCursed;
  if (code == mAlly) code = mBlessed;
  // An instant spell leaves no effect slot to compare later, so it is noted in the snapshot
  // directly.
  if (turns == 0) UnitSnapshot_AddInstantSpell(s.TargetBefore, spellNo);
  return ClampToInt32(result);
}

// Belt position value (1 or 2) itself holds 1 or 2, which selects Equipment[8] or Equipment[9]. A
// slot with no known item ends the step with 0.
int32_t PotionStep(TBattle& battle, int32_t side, int32_t unit, int32_t ts, int32_t tu, int32_t value,
                   uint8_t& code) {
  TBattleState& s = battle.State;
  const TUnitRules& R = battle.UnitRules;
  TUnit* actor = Battle_Unit(s, side, unit);
  if (!actor || value < 1 || value > 2) return 0;
  const int32_t belt = actor->PotionBeltSlot[value - 1];
  if (belt < 1 || belt > 2) return 0;
  const int32_t reference = actor->Equipment[7 + belt];
  const TItems* potion = Item_Of(R.Rules, reference);
  if (!potion) return 0;
  // Alchemy is looked up on unit 1 of the side, not on the drinker. A bonus of 25 gives a factor
  // of 1.25 for health and mana.
  const long double f = Has(s, side, 1, B::tAlchemy) ? 1.0L + R.BV(B::tAlchemy) / 100.0L : 1.0L;
  if (potion->dWound != 0) {
    // Wounds go first: Hits is restored from the saved battle stats before the healing below, so
    // the health change works with the restored value. The other current stats are not copied
    // back.
    actor->HeavyWounds = std::max(0, actor->HeavyWounds - potion->dWound);
    Unit_ApplyEffect(*actor, 4);
    TUnitStats base;
    std::memcpy(&base, actor->BattleStatsCopy, sizeof base);
    actor->CurrentStats.Hits = base.Hits;
  }
  const int32_t h = ClampToInt32(RoundHalfEven(potion->dHit * f));
  // Without a target the drinker is healed. The code passed in is 0 and no source is named, so the
  // step kind cannot end up in the reaction.
  code = BattleUnit_ChangeHealth(battle, ts > 0 ? ts : side, ts > 0 ? tu : unit, h, 0, 0, 0);
  if (h > 0) {
    if (Has(s, side, unit, B::eCureAndMove)) GrantExtraAction(*actor);
    if (Has(s, side, unit, B::eEvilEye)) {
      actor->ParalysisTurns = 1;
      actor->ActionsLeft = 0;
    }
  }
  // Mana ends between 0 and MagicPower. With mana 8, dMana 5, factor 1.2 and a limit of 12, the
  // sum 14 is cut to 12.
  if (potion->dMana != 0)
    actor->Mana = ClampToInt16(std::clamp<int64_t>(actor->Mana + RoundHalfEven(potion->dMana * f), 0,
                                                   std::max<int16_t>(actor->CurrentStats.MagicPower, 0)));
  if (actor->PotionsUsed >= 0 && actor->PotionsUsed < 5)
    actor->PotionItemsUsed[actor->PotionsUsed++] = static_cast<int16_t>(reference);
  return h;
}

}  // namespace

int32_t Battle_ApplyStep(TBattle& battle, int32_t side, int32_t unit, int32_t targetSide, int32_t targetUnit,
                         const TCell& cell, int32_t value, uint8_t& code) {
  TBattleState& s = battle.State;
  const TUnitRules& R = battle.UnitRules;
  TUnit* actor = Battle_Unit(s, side, unit);
  if (!actor) {
    code = 0;
    return 0;
  }
  TUnit* target = Battle_Unit(s, targetSide, targetUnit);
  // An unresolved target becomes 0, 0, which is how PotionStep knows to heal the drinker.
  if (!target) targetSide = targetUnit = 0;
  if (s.KeepChanges) {
    UnitSnapshot_Take(s, side, unit, s.ActorBefore);
    if (target) UnitSnapshot_Take(s, targetSide, targetUnit, s.TargetBefore);
  }
  // Reactions overwrite code, so later decisions about the step kind need this copy.
  const uint8_t entry = code;
  TBattleArmy& army = *Battle_Side(s, side);
  int32_t result = 0;
  // Takes damage as a positive number and negates it for BattleUnit_ChangeHealth. It returns d as
  // calculated, not the health actually lost.
  auto hit = [&](int32_t ts, int32_t tu, int32_t d) {
    code = BattleUnit_ChangeHealth(battle, ts, tu, -d, code, side, unit);
    return d;
  };
  switch (entry) {
    case mSkip:
    case mWait:
    case mAction:
      code = 0;
      ++army.ActionCount;
      break;
    case mPotion:
      ++army.ActionCount;
      result = PotionStep(battle, side, unit, targetSide, targetUnit, value, code);
      break;
    case mMove:
    case mMoveTo:
    case mRetreat: {
      const TCell from = BattleUnit_Cell(s, side, unit);
      // A cell off the map, or one already taken, leaves the unit where it stands, yet the move is
      // still counted and ends its engagement.
      if (CellMap_Index(cell) >= 0) {
        const TVec3 to = Cell_ToWorld(cell.X, cell.Y);
        const TVec3 at = Cell_ToWorld(from.X, from.Y);
        actor->Movement[0] = float(to.x - at.x);
        actor->Movement[1] = 0.0f;
        actor->Movement[2] = float(to.z - at.z);
        if (!(cell == from) && CellMap_Get(s.Occupancy, cell) == 0) {
          CellMap_Set(s.Occupancy, from, 0);
          // The sign stores the side: unit 3 is 3 for side 1 and -3 for the other, with 0 for a
          // free cell. The unit's own column and row must change together with the map.
          CellMap_Set(s.Occupancy, cell, side == 1 ? unit : -unit);
          actor->FormationColumn = cell.X;
          actor->FormationRow = cell.Y;
        }
      }
      ++actor->MovesMade;
      actor->Engaged = 0;
      actor->PikeBraced = 0;
      code = 0;
      if (entry == mRetreat) {
        // The forecast is divided by 10000, squared and weighed against Hits. A field of 200000
        // gives v = 20, and with 50 Hits the unit gains 400 / 50 * 10000 + 200000 = 280000. Zero
        // Hits would divide by zero.
        const long double v = BattleUnit_ForecastValueField(*actor) / 10000.0L;
        const int32_t hp = actor->CurrentStats.Hits;
        if (hp != 0)
          actor->RetreatValue =
              RoundHalfEven((long double)actor->RetreatValue + v * v / hp * 10000.0L + 200000.0L);
      }
      break;
    }
    case mShoot:
    case mShootSlow:
    case mShootAimed:
      if (!target) break;
      result = hit(targetSide, targetUnit,
                   Battle_CalkHit(battle, side, unit, targetSide, targetUnit, entry == mShootSlow ? 13 : 0));
      // Shots raise stun to a floor of 1 or 2 and do not add up. The helm is applied afterwards,
      // so a stunning shot on a helmed unit goes from 0 to 1 and back to 0.
      if (Has(s, side, unit, B::tStunningShot)) target->StunLevel = std::max(target->StunLevel, 1);
      if (Has(s, side, unit, B::eWaitPos)) target->StunLevel = std::max(target->StunLevel, 2);
      if (Has(s, targetSide, targetUnit, B::StrongHelm))
        target->StunLevel = std::max(target->StunLevel - 1, 0);
      if (Has(s, targetSide, targetUnit, B::bUndead)) target->StunLevel = 0;
      MarkAndPoison(battle, side, unit, targetSide, targetUnit, *target);
      break;
    case mFight:
    case mFightLong: {
      if (!target) break;
      result = hit(targetSide, targetUnit, Battle_CalkHit(battle, side, unit, targetSide, targetUnit, 0));
      const uint8_t weapon = WeaponKind(*actor);
      // The weapon sets a floor, then StunBlow adds one level and a helm takes one away: a mace
      // with StunBlow against a helm goes 0, 1, 2, 1. Immunity comes after these, and the last
      // step stops the helm from leaving a negative level.
      int32_t& stun = target->StunLevel;
      if (stun < 1 && (weapon == uint8_t(B::bMace) || weapon == uint8_t(B::bMaceDagger))) stun = 1;
      if (stun < 2 && Has(s, side, unit, B::bHammer)) stun = 2;
      if (Has(s, side, unit, B::StunBlow)) ++stun;
      if (Has(s, targetSide, targetUnit, B::StrongHelm)) --stun;
      if (Has(s, targetSide, targetUnit, B::bUndead) || Has(s, targetSide, targetUnit, B::bStone)) stun = 0;
      stun = std::max(stun, 0);
      if ((weapon == uint8_t(B::bCrowbill) || weapon == uint8_t(B::bCrowbillDagger)) &&
          !Has(s, targetSide, targetUnit, B::ThePhantom) && !Has(s, targetSide, targetUnit, B::bStone) &&
          !Has(s, targetSide, targetUnit, B::bClaws) && !Has(s, targetSide, targetUnit, B::bPaw) &&
          !Has(s, targetSide, targetUnit, B::bInvincible)) {
        // p is the share of intact armour the blow breaks. A rule value of 20 makes it 0.2, so
        // damage of 1000 becomes 10000 - 9000 * 0.8 = 2800. StrongArmor at 50 halves p to 0.1 and
        // gives 1900.
        const long double p = Has(s, targetSide, targetUnit, B::StrongArmor)
                                  ? (long double)R.BV(B::bCrowbill) * R.BV(B::StrongArmor) / 10000.0L
                                  : R.BV(B::bCrowbill) / 100.0L;
        const int64_t v = Unit_ArmourDamage(*target);
        Unit_SetArmourDamage(*target, RoundHalfEven(10000.0L - (10000.0L - v) * (1.0L - p)));
      }
      // Must follow the armour blow: a pLifesteal target is not exempt there, and its new damage
      // is wiped here along with the old.
      if (Has(s, targetSide, targetUnit, B::ThePhantom) || Has(s, targetSide, targetUnit, B::pLifesteal) ||
          Has(s, targetSide, targetUnit, B::bInvincible))
        Unit_SetArmourDamage(*target, 0);
      // Added in int and capped at 255 before narrowing, so a long paralysis does not wrap round
      // to a short one.
      if (weapon == uint8_t(B::bSpectral) && BattleUnit_GetStat(s, targetSide, targetUnit, 8) < 0)
        target->ParalysisTurns = uint8_t(std::min(255, target->ParalysisTurns + 2));
      MarkAndPoison(battle, side, unit, targetSide, targetUnit, *target);
      code = BattleUnit_HorseHit(battle, side, unit, targetSide, targetUnit, code);
      actor->Engaged = entry == mFight ? 1 : 0;
      break;
    }
    case mFightCounter:
      if (!target) break;
      result = hit(targetSide, targetUnit, Battle_CalkHit(battle, side, unit, targetSide, targetUnit, 8));
      actor->Engaged = 1;
      code = BattleUnit_HorseHit(battle, side, unit, targetSide, targetUnit, code);
      break;
    case mFightGroup:
    case mFightBack:
      if (!target) break;
      result = hit(targetSide, targetUnit,
                   Battle_CalkHit(battle, side, unit, targetSide, targetUnit, entry == mFightGroup ? 7 : 11));
      actor->Engaged = 1;
      break;
    // The two units are swapped in Battle_CalkHit, so the target's own blow is worked out and
    // dealt back to it.
    case mFightMirror:
      if (!target) break;
      result = hit(targetSide, targetUnit, Battle_CalkHit(battle, targetSide, targetUnit, side, unit, 12));
      actor->Engaged = 1;
      break;
    case mFightRecoil:
      if (!target) break;
      result = hit(targetSide, targetUnit, R.BV(B::pMagicRecoil));
      actor->Engaged = 1;
      break;
    case mFightWill:
      if (!target) break;
      result = hit(targetSide, targetUnit,
                   R.BV(B::pSuppressionWill) - BattleUnit_GetStat(s, targetSide, targetUnit, 8));
      if (target->WillHitsTaken < 255) ++target->WillHitsTaken;
      break;
    case mEnemySpecial:
      if (!target) break;
      result = hit(targetSide, targetUnit, R.BV(B::pCharming));
      break;
    // Takes a percentage of stat 6, multiplied in 64 bits and cut toward zero: 45 at 25 percent
    // gives 11.
    case mQuake:
      if (!target) break;
      result = hit(
          targetSide, targetUnit,
          ClampToInt32(int64_t(BattleUnit_GetStat(s, targetSide, targetUnit, 6)) * R.BV(B::bQuake) / 100));
      break;
    case mEnemy:
    case mAlly:
    case mEnemyInstantly:
      if (!target) break;
      result = SpellStep(battle, side, unit, targetSide, targetUnit, value, code, entry);
      break;
    default:
      break;
  }

  if (entry != mMove && entry != mMoveTo) Battle_RefreshNeighbours(battle, side, unit);
  BattleUnit_CalkStats(battle, side, unit);
  if (IsDeathReaction(code)) {
    // A dead target gets no recomputation of its own; its living comrades are recomputed instead
    // when it held a bonus they may depend on.
    if (target) {
      if (Has(s, targetSide, targetUnit, B::pRedneck))
        RecomputeLiving(battle, targetSide, B::pRedneck, false);
      if (Has(s, targetSide, targetUnit, B::tCommander) ||
          Has(s, targetSide, targetUnit, B::tEncouragement) || Has(s, targetSide, targetUnit, B::tCohesion))
        RecomputeLiving(battle, targetSide, B::NoBonus, true);
    }
    if (BattleUnit_Health(s, side, 1) > 0 && Has(s, side, 1, B::tEncouragement))
      RecomputeLiving(battle, side, B::NoBonus, false);
    s.UnitDied = 1;
  } else if (target) {
    BattleUnit_CalkStats(battle, targetSide, targetUnit);
  }
  // Comes after the recomputation so that the differences include the new stats. Without a target
  // the change record is emptied, or an earlier step's would remain.
  if (s.KeepChanges) {
    UnitChange_Make(s, s.ActorBefore, side, unit, s.ActorChange);
    if (target)
      UnitChange_Make(s, s.TargetBefore, targetSide, targetUnit, s.TargetChange);
    else
      s.TargetChange = TUnitChange{};
  }
  return result;
}
