/*
 * Works out a unit's battle statistics by running a fixed chain of rules over a 64-bit copy of its
 * battle-start values, and answers whether a unit may strike before its attacker. The order of the
 * rules matters, because additions and percentages do not commute and later rules look up bonuses
 * that earlier ones put into the working set. At the end the results are narrowed to 16 bits and
 * stored in the current fields, or in the preview fields when a spell is being tried out. The
 * chain also reads stored bonuses, stats and cells of other units.
 */
#include "battle/BattleStats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "battle/BattleHealth.h"
#include "campaign/Equipment.h"

namespace {

using B = TBonusType;
using E = TSpellEffect;

// Indexes into the stat array. Spell_CalkPower numbers the same stats from 1, so S[IN] takes V(2)
// and S[WP] takes V(8).
constexpr int HP = 0, IN = 1, AT = 2, SH = 3, MP = 4, DF = 5, DS = 6, WP = 7;

// Working stats stay within +-2^40, so no chain of factors from the rules data can overflow.
constexpr int64_t StatWorkLimit = int64_t(1) << 40;

int64_t RoundHalfEven(long double value) {
  const long double rounded = std::nearbyint(value);
  if (!(rounded == rounded)) return 0;
  return static_cast<int64_t>(std::clamp<long double>(rounded, -StatWorkLimit, StatWorkLimit));
}

int16_t ClampToStat(int64_t value) {
  return static_cast<int16_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// The working values of one recomputation: 64-bit stats so no rule overflows on the way.
struct TStatWork {
  std::array<int64_t, UnitStatCount> Stat{};
  uint8_t Set[BonusSetBytes] = {};
  bool Has(B bonus) const { return BonusSet_Has(Set, int(bonus)); }
  void Add(B bonus) { BonusSet_Include(Set, int(bonus)); }
  void Add(int32_t bonus) { BonusSet_Include(Set, bonus); }
  // stat x num / den, integer arithmetic truncating toward zero.
  void Scale(int s, int64_t num, int64_t den) {
    if (den == 0) return;
    // A stat near 2^40 times a large factor can pass 64 bits, so the product is formed in 128 bits
    // and clamped before narrowing. Truncation makes -7 x 50 / 100 come out as -3.
    const __int128 scaled = static_cast<__int128>(Stat[size_t(s)]) * num / den;
    Stat[size_t(s)] = static_cast<int64_t>(scaled > StatWorkLimit    ? StatWorkLimit
                                           : scaled < -StatWorkLimit ? -StatWorkLimit
                                                                     : scaled);
  }
};

// Spell numbers start at 1. Zero, negative and too large numbers give null, which the two tests
// below treat as a spell without effects.
const TSpell* SpellOf(const TRulesTables& rules, int32_t spell) {
  if (spell < 1 || spell > std::min(rules.SpellCount, MaxSpells)) return nullptr;
  return &rules.SpellTable[spell];
}

bool SpellHasEffect(const TSpell* spell, E kind) {
  if (!spell) return false;
  for (int e = 0; e < 3; ++e)
    if (spell->Effect[e] == uint8_t(kind)) return true;
  return false;
}

bool SpellGrants(const TSpell* spell, int32_t bonus) {
  if (!spell) return false;
  for (int e = 0; e < 3; ++e)
    if (spell->Effect[e] != 0 && spell->EffectBonus[e] == bonus) return true;
  return false;
}

bool UnitLives(const TBattleState& state, int32_t side, int32_t unit) {
  const TUnit* u = Battle_Unit(state, side, unit);
  return u && u->Health > 0;
}

// Common form for a spell already on the unit and for the previewed one, which Extra marks, so one
// loop can handle both.
struct TEffectSlot {
  int32_t Spell = 0;
  int32_t Strength = 0;
  int32_t Power = 0;
  bool Extra = false;
};

}  // namespace

long double BattleUnit_EffectFactor(const TBattle& battle, int32_t side, int32_t unit, int32_t bonus) {
  const TUnit* u = Battle_Unit(battle.State, side, unit);
  if (!u) return 10000.0L;
  // The first matching slot decides and further ones do not add up. A power of 25 gives 12500,
  // that is 1.25 in ten-thousandths.
  for (const TUnitEffect& slot : u->Effects)
    if (SpellGrants(SpellOf(battle.UnitRules.Rules, slot.Spell), bonus))
      return (static_cast<long double>(slot.Power) / 100.0L + 1.0L) * 10000.0L;
  return 10000.0L;
}

// Spear, pike, paw and fencing master give the right every time, a pitchfork just while the
// record's FirstStrikes is 0. The fight code in DoAction.cpp raises that counter whenever a unit
// strikes first.
bool BattleUnit_HasFirstStrike(const TBattleState& state, int32_t side, int32_t unit) {
  for (B bonus : {B::bSpear, B::bPike, B::bPaw, B::tFencingMaster})
    if (BattleUnit_HasBonus(state, side, unit, bonus)) return true;
  if (!BattleUnit_HasBonus(state, side, unit, B::bPitchfork)) return false;
  const TUnitBattleRecord* record = Battle_UnitRecord(state, side, unit);
  return record && record->FirstStrikes == 0;
}

bool BattleUnit_CanStrikeFirst(const TBattleState& state, int32_t side, int32_t unit, const TCell& cell) {
  if (!BattleUnit_HasFirstStrike(state, side, unit)) return false;
  const TUnit* u = Battle_Unit(state, side, unit);
  const TCell own = BattleUnit_Cell(state, side, unit);
  // The pike is looked up in the weapon entry of CurrentBonus. It waives the distance test but not
  // the facing test, which bPaw waives.
  const bool pikeman = u->CurrentBonus[2] == uint8_t(B::bPike);
  if (!pikeman && Hex_Distance(cell, own) != 1) return false;
  return BattleUnit_HasBonus(state, side, unit, B::bPaw) || !Cell_IsBehind(cell, own, u->Facing);
}

// Any spell value other than 0 makes the run a preview, in which health changes are tried on
// workHealth. A run with spell 0 also updates Health, Mana and SiegeDefence of the unit itself.
void BattleUnit_CalkStats(TBattle& battle, int32_t side, int32_t unit, int32_t spell, int32_t strength,
                          int32_t power, bool friendly) {
  TBattleState& state = battle.State;
  TUnit* u = Battle_Unit(state, side, unit);
  if (!u) return;
  const TRulesTables& rules = battle.UnitRules.Rules;
  auto BV = [&](B bonus) { return int64_t(battle.UnitRules.BV(bonus)); };
  const bool preview = spell != 0;
  const TBattleArmy& army = *Battle_Side(state, side);
  const int32_t enemySide = 3 - side;
  const TSpell* extraSpell = spell > 0 ? SpellOf(rules, spell) : nullptr;

  // 1. Start from the battle-start values.
  int64_t workHealth = u->Health;
  TStatWork w;
  TUnitStats base;
  // Starting from the battle-start copy, not from CurrentStats, keeps repeated runs from stacking
  // the same bonuses.
  std::memcpy(&base, u->BattleStatsCopy, sizeof(base));
  for (int s = 0; s < UnitStatCount; ++s) w.Stat[size_t(s)] = base[s];
  std::memcpy(w.Set, u->BattleBonusSet, BonusSetBytes);
  auto& S = w.Stat;

  // 2. The defenders of an assault.
  const TSiegeInfo& siege = battle.SiegeInfo;
  // Applies to the side that is not the attacker. An enemy unit 1 with tSiegesMaster cancels it;
  // otherwise siege level 2 adds 2 to both defences.
  if (army.ArmyId != siege.AttackerSide && siege.SiegeLevel > 0 &&
      !BattleUnit_HasBonus(state, enemySide, 1, B::tSiegesMaster)) {
    S[DF] += siege.SiegeLevel;
    S[DS] += siege.SiegeLevel;
    if (!preview) u->SiegeDefence = siege.SiegeLevel;
    w.Add(B::eCastleDefense);
  }

  // 3.
  bool feared = u->FearLevel > 0;
  // With unit 1 dead there is no commander to be near; clearing the flag here switches off step
  // 16.
  if (!UnitLives(state, side, 1)) u->CommanderNear = 0;

  // 4. Potions in the order drunk.
  const long double alchemy =
      BattleUnit_HasBonus(state, side, 1, B::tAlchemy) ? BV(B::tAlchemy) / 100.0L + 1.0L : 1.0L;
  const int32_t potions = std::clamp<int32_t>(u->PotionsUsed, 0, 5);
  for (int32_t p = 0; p < potions; ++p) {
    const TItems* item = Item_Of(rules, u->PotionItemsUsed[p]);
    if (!item) continue;
    // For each stat Max replaces the value, then Abs adds to it, then Prc scales the sum, all
    // strengthened by alchemy. With a factor of 1.5, a stat of 20, Abs 4 and Prc 10, the result is
    // 20 + 6 = 26, then 26 x 1.15 = 29.9, rounded to 30.
    for (int s = 0; s < UnitStatCount; ++s) {
      if (item->Max[s] != 0) S[size_t(s)] = std::llabs(RoundHalfEven(item->Max[s] * alchemy));
      S[size_t(s)] += RoundHalfEven(item->Abs[s] * alchemy);
      S[size_t(s)] = RoundHalfEven(S[size_t(s)] * (1.0L + item->Prc[s] * alchemy / 100.0L));
      if (item->Bonus[s] != 0) w.Add(int32_t(item->Bonus[s]));
    }
  }

  // 5.
  bool cursesApply = !SpellHasEffect(extraSpell, E::eRemoveCurse);
  const bool forest = state.BattleKind >= 8 && state.BattleKind <= 11;

  // 6..14: place, time, stance-free conditions.
  if (w.Has(B::tTraveler) && forest) S[IN] += BV(B::tTraveler);
  // Day parts 7 to 9 hinder a unit that has none of the exempting bonuses. A bonus value of 5
  // leaves 70% of initiative and 85% of SH, and takes round(5 / 3) = 2 from will.
  if (state.DayPart >= 7 && state.DayPart <= 9 && !w.Has(B::NightFight) && !w.Has(B::pNightFight) &&
      !w.Has(B::bUndead) && !w.Has(B::bVampire) && !w.Has(B::bClaws) && !w.Has(B::bPaw)) {
    w.Add(B::eDarkness);
    w.Scale(IN, 100 - 6 * BV(B::eDarkness), 100);
    w.Scale(SH, 100 - 3 * BV(B::eDarkness), 100);
    S[WP] -= RoundHalfEven(BV(B::eDarkness) / 3.0L);
  }
  if (state.Round == 0 && (w.Has(B::Ambush) || w.Has(B::pAmbush)) && state.BattleKind >= 8 &&
      state.BattleKind <= 10 && u->ActionsLeft > 0)
    for (int s : {IN, AT, SH, MP}) w.Scale(s, BV(B::pAmbush) + 100, 100);
  if (w.Has(B::bLance) && (u->MovesMade > 0 || !u->Engaged))
    S[AT] = RoundHalfEven(S[AT] * (BV(B::bLance) + 100) / 100.0L);
  if (w.Has(B::pGuard) && (state.BattleKind == 5 || state.BattleKind == 7)) {
    S[DF] += BV(B::pGuard);
    S[DS] += BV(B::pGuard);
  }
  int64_t armourDamage = 0;
  // The 64-bit number at offset 8 is copied out bytewise, which needs no alignment. It counts
  // ten-thousandths of armour lost: 2500 leaves 75%, turning 20 into 15.
  std::memcpy(&armourDamage, u->EffectSlot0 + 8, sizeof(armourDamage));
  if (armourDamage > 0) {
    S[DF] = RoundHalfEven((10000.0L - armourDamage) * S[DF] / 10000.0L);
    S[DS] = RoundHalfEven((10000.0L - armourDamage) * S[DS] / 10000.0L);
    w.Add(B::eDamagedArmor);
  }
  if (w.Has(B::tReadyCrossbow) && state.Round == 0 && u->ActionsLeft > 0) S[IN] += BV(B::tReadyCrossbow);
  if (u->AttackClass == AttackRanged && w.Has(B::eFogView)) w.Scale(SH, 100 - BV(B::eFogView), 100);
  // cursesApply is false while a spell that removes curses is previewed, which leaves poison,
  // stun, paralysis and fear out of the result.
  if (cursesApply && u->PoisonCount > 0) w.Add(B::ePoison);

  // 15. Preachers and the ungodly of the side, fallen ones included.
  bool otherPreacher = false, otherUngodly = false;
  for (int32_t k = 1; k <= BattleUnitsPerSide; ++k) {
    if (k == unit || army.Units[k - 1].TypeIndex == 0) continue;
    otherPreacher = otherPreacher || BattleUnit_HasBonus(state, side, k, B::pPreacher);
    otherUngodly = otherUngodly || BattleUnit_HasBonus(state, side, k, B::pUngodly);
  }
  if (otherPreacher) {
    // Another preacher lifts the will of nobles and of units of kinds 5 to 8 below LevelUp 2, and
    // lowers that of ungodly units. A fellow preacher who is not ungodly is unaffected.
    if (!w.Has(B::pPreacher) && !w.Has(B::pUngodly)) {
      if ((u->Kind >= 5 && u->Kind <= 8 && u->LevelUp < 2) || w.Has(B::pNoble)) S[WP] += BV(B::pPreacher);
    } else if (w.Has(B::pUngodly)) {
      S[WP] -= BV(B::pPreacher);
    }
  }
  if (otherUngodly && w.Has(B::pPreacher)) S[WP] -= BV(B::pUngodly);

  // 16..18: commander, encouragement, cohesion.
  if (u->CommanderNear) {
    S[IN] += 2 * BV(B::tCommander);
    S[WP] += BV(B::tCommander);
    w.Add(B::eCommander);
  }
  const int64_t kills = state.SideBlocks[size_t(side - 1)].Kills;
  if (BattleUnit_HasBonus(state, side, 1, B::tEncouragement) && UnitLives(state, side, 1) && unit != 1 &&
      kills > 0) {
    S[IN] += kills * BV(B::tEncouragement);
    if (u->AttackClass == AttackMelee) S[AT] += kills * BV(B::tEncouragement);
    w.Add(B::eEncouragement);
  }
  if (BattleUnit_HasBonus(state, side, 1, B::tCohesion) && UnitLives(state, side, 1) &&
      u->CohesionAllies > 0) {
    const int64_t n = u->CohesionAllies;
    w.Add(B::eCohesion);
    if (u->AttackClass == AttackMelee) S[AT] += n * BV(B::tCohesion);
    S[DF] += n * BV(B::tCohesion);
  }

  // 19. Rednecks in numbers, inspired by a noble next to them.
  const TCell cell = BattleUnit_Cell(state, side, unit);
  auto forEachNeighbourAlly = [&](auto&& visit) {
    for (int32_t d = 1; d <= 6; ++d) {
      TCell next;
      if (!Cell_Neighbour(state, cell, d, next) || !Cell_HoldsUnit(state, side, next, 0, RelationAlly))
        continue;
      const int32_t v = CellMap_Get(state.Occupancy, next);
      const int64_t number = Occupancy_UnitNumber(v);
      if (number <= BattleUnitsPerSide) visit(int32_t(number));
    }
  };
  // The unit is counted by its working set and the others by their stored ones. From five living
  // rednecks on, each is worth the bonus value: 6 of them at value 2 add 12 attack.
  if (w.Has(B::pRedneck)) {
    int64_t n = 0;
    for (int32_t k = 1; k <= BattleUnitsPerSide; ++k)
      if (UnitLives(state, side, k) &&
          (k == unit ? w.Has(B::pRedneck) : BattleUnit_HasBonus(state, side, k, B::pRedneck)))
        ++n;
    if (n >= 5 && S[AT] > 0) S[AT] += n * BV(B::pRedneck);
    TUnitBattleRecord& record = *Battle_UnitRecord(state, side, unit);
    forEachNeighbourAlly([&](int32_t ally) {
      if (BattleUnit_HasBonus(state, side, ally, B::pNoble)) record.NobleInspired = 1;
    });
    // NobleInspired is kept in the battle record and not reset here, so the increase stays after
    // the noble has moved off.
    if (record.NobleInspired) {
      w.Scale(AT, BV(B::pNoble) + 100, 100);
      w.Scale(IN, BV(B::pNoble) + 100, 100);
    }
  }

  // 20, 21: rage, cover.
  if (w.Has(B::tRage) && u->HitsSinceActed > 0) {
    S[AT] += int64_t(u->HitsSinceActed) * BV(B::tRage);
    w.Add(B::eRage);
  }
  // A neighbour in cover stance lends a percentage of its own stored Defense: 20 at a value of 50
  // adds 10. A change to that ally shows here once the ally itself has been recomputed.
  forEachNeighbourAlly([&](int32_t ally) {
    const TUnit& a = *Battle_Unit(state, side, ally);
    if (BonusSet_Has(a.BonusSet, int(B::eCoverPos)))
      S[DF] += int64_t(a.CurrentStats.Defense) * BV(B::eCoverPos) / 100;
  });

  // 22, 23: stun and paralysis.
  if (cursesApply && u->StunLevel >= 1 && u->StunLevel <= 3) {
    const B stun = u->StunLevel == 1   ? B::eStunedLight
                   : u->StunLevel == 2 ? B::eStunedMedium
                                       : B::eStunedHeavy;
    w.Add(stun);
    const long double factor = 1.0L - BV(stun) / 100.0L;
    for (int s : {IN, AT, SH}) S[size_t(s)] = RoundHalfEven(S[size_t(s)] * factor);
  }
  if (cursesApply && u->ParalysisTurns > 0) w.Add(B::eParalysation);

  // 24..27: stance, extra action, attack stance, will attacks.
  switch (static_cast<B>(u->Stance)) {
    case B::pCounterSpear:
      w.Add(B::eCounterPos);
      break;
    case B::pPowerfulStrike:
    case B::tPowerfulPunch:
      w.Add(B::eAttackPos);
      break;
    case B::pAimedShot:
      w.Add(B::eShootPos);
      break;
    case B::pPiercingShot:
      w.Add(B::eWaitPos);
      break;
    case B::pParry:
      w.Add(B::eParryPos);
      break;
    case B::pCover:
      w.Add(B::eCoverPos);
      break;
    case B::pDefense:
      w.Add(B::eDefensePos);
      S[DF] += BV(B::eDefensePos);
      break;
    case B::pMeditation:
    case B::bMeditation:
      w.Add(B::eManaPos);
      break;
    case B::tEnergyBursts:
      w.Add(B::eManaBurnPos);
      break;
    default:
      break;
  }
  // Replaces what the steps above made of initiative; spells, fear and the floor further down can
  // still change it.
  if (u->ExtraAction) S[IN] = state.ActorInitiative;
  // The value is the share of defence that is kept, not the loss: 60 turns 20 into 12.
  if (w.Has(B::eAttackPos)) w.Scale(DF, BV(B::eAttackPos), 100);
  S[WP] -= int64_t(u->WillHitsTaken) * BV(B::pSuppressionWill);

  // 28. Spells in the effect slots, the extra spell as a sixth.
  std::array<TEffectSlot, 6> slots{};
  int32_t slotCount = 0;
  for (const TUnitEffect& effect : u->Effects)
    slots[size_t(slotCount++)] = {effect.Spell, effect.Value, effect.Power, false};
  if (spell > 0) slots[size_t(slotCount++)] = {spell, strength, power, true};
  bool removeCurse = false, removeBless = false, exorcism = false;
  // Removals are collected in a pass of their own, so a removing spell in a late slot also cancels
  // spells in earlier slots.
  for (int32_t i = 0; i < slotCount; ++i) {
    const TSpell* s = SpellOf(rules, slots[size_t(i)].Spell);
    if (SpellHasEffect(s, E::eRemoveCurse)) removeCurse = true;
    if (SpellHasEffect(s, E::eRemoveBless)) removeBless = true;
    if (SpellHasEffect(s, E::eRemoveSpell)) {
      removeCurse = friendly;
      removeBless = !friendly;
    }
    if (SpellHasEffect(s, E::eExorcism)) exorcism = true;
  }
  // S is captured by reference, so the cap follows maximum health as effects change it. A negative
  // maximum is raised to 0, since std::clamp needs its bounds in order.
  auto healthWithin = [&](int64_t value) {
    return std::clamp<int64_t>(value, 0, std::max<int64_t>(S[HP], 0));
  };
  for (int32_t i = 0; i < slotCount; ++i) {
    const TEffectSlot& slot = slots[size_t(i)];
    const TSpell* s = SpellOf(rules, slot.Spell);
    if (!s) continue;
    if ((s->CurseSpell && removeCurse) || (s->BlessSpell && removeBless)) continue;
    if (exorcism && (SpellGrants(s, int(B::eDemoniac)) || SpellGrants(s, int(B::eEvilProtect)) ||
                     SpellGrants(s, int(B::eBloodyRage)) || SpellGrants(s, int(B::eRevenge))))
      continue;
    for (int32_t e = 0; e < 3; ++e) {
      const auto kind = static_cast<E>(s->Effect[e]);
      if (kind == E::eNone) continue;
      const int32_t granted = s->EffectBonus[e];
      // Fear is just noted here, because immunity can come from a spell in a later slot; step 29
      // decides once the set is complete.
      if (granted == int32_t(B::eFear))
        feared = true;
      else if (granted != 0)
        w.Add(granted);
      // Asks the hook for the strength of this effect, with effects and stats numbered from 1;
      // stat 0 is used below for a change in health. Without a hook the answer is 0 and the spell
      // still grants its bonuses.
      auto V = [&](int32_t stat) -> int64_t {
        if (!battle.Hooks.Spell_CalkPower) return 0;
        return battle.Hooks.Spell_CalkPower(state, slot.Spell, e + 1, stat, side, unit, slot.Power,
                                            slot.Strength);
      };
      switch (kind) {
        case E::eHit:
          if (slot.Extra) {
            // A preview of a health spell raises health in proportion.
            const int64_t gain = S[HP] != 0 ? RoundHalfEven((long double)workHealth * V(1) / S[HP]) : 0;
            // With 30 of 60 health and a power of 20 the gain is 10, which leaves the unit at 40
            // of 70.
            workHealth += gain;
            S[HP] += gain;
          } else {
            S[HP] += V(1);
          }
          break;
        case E::eInitiative:
          S[IN] += V(2);
          break;
        case E::eAttack:
          S[AT] += V(3);
          S[SH] += V(4);
          break;
        case E::eAttackBlow:
          S[AT] += V(3);
          break;
        case E::eAttackShot:
          S[SH] += V(4);
          break;
        case E::eMagicPower:
          S[MP] += V(5);
          break;
        case E::eDefenseAll:
          S[DF] += V(6);
          S[DS] += V(7);
          break;
        case E::eDefense:
          S[DF] += V(6);
          break;
        case E::eProtect:
          S[DS] += V(7);
          break;
        case E::eWill:
          S[WP] += V(8);
          break;
        case E::eTotal:
          for (int st = 0; st < UnitStatCount; ++st) S[size_t(st)] += V(st + 1);
          break;
        default:
          break;
      }
      if (!slot.Extra) continue;
      // Preview effects: they change only working health.
      if ((kind == E::eCure || kind == E::eDamage) && granted == int32_t(B::eStrikeCircle)) {
        // Power 50 and a value of 10 take 15 from the preview health of each enemy next to this
        // unit, down to 0.
        const int64_t splash = RoundHalfEven((slot.Power / 100.0L + 1.0L) * BV(B::eStrikeCircle));
        for (int32_t k = 1; k <= BattleUnitsPerSide; ++k) {
          TUnit& enemy = *Battle_Unit(state, enemySide, k);
          if (enemy.TypeIndex == 0 || Hex_Distance(cell, BattleUnit_Cell(state, enemySide, k)) != 1) continue;
          enemy.PreviewHealth = static_cast<int32_t>(std::max<int64_t>(enemy.PreviewHealth - splash, 0));
        }
      } else if (kind == E::eCure || kind == E::eDamage) {
        const int64_t change = V(0);
        workHealth = healthWithin(workHealth + (kind == E::eCure && change < 0 ? 0 : change));
      } else if (kind == E::eWillLifeSteal) {
        const int64_t change = V(0);
        if (change < 0) workHealth = healthWithin(workHealth + change);
      } else if (kind == E::eKnockOut) {
        // The horse fall shown on a copy: the unit itself is put back.
        TUnit saved;
        std::memcpy(&saved, u, sizeof(TUnit));
        BattleUnit_HorseFall(battle, side, unit, 0);
        // BattleUnit_HorseFall writes to the unit, so its outcome is picked up before the saved
        // bytes go back. These stats replace the ones worked out so far.
        for (int st = 0; st < UnitStatCount; ++st) S[size_t(st)] = u->CurrentStats[st];
        workHealth = u->Health;
        std::memcpy(u, &saved, sizeof(TUnit));
      }
    }
    if (!slot.Extra) continue;
    // A second pass, after the spell's three effects have changed the stats, since these rules
    // read the resulting will, defence and maximum health.
    for (int32_t e = 0; e < 3; ++e) {
      if (s->Effect[e] == 0) continue;
      const auto granted = static_cast<B>(s->EffectBonus[e]);
      if (granted == B::eWillLost && S[WP] < 0) {
        workHealth = std::max<int64_t>(workHealth + S[WP], 0);
      } else if (granted == B::eRust) {
        const long double f = BattleUnit_EffectFactor(battle, side, unit, int32_t(B::eRust));
        // With value 20, power 0 and no earlier rust, f is 10000 and 8000 ten-thousandths are
        // kept, so 20 becomes 16. An earlier rust slot of power 50 raises f to 15000 and 7000 are
        // kept.
        const long double keep = 10000.0L - f * (slot.Power / 100.0L + 1.0L) * BV(B::eRust) / 100.0L;
        S[DF] = RoundHalfEven(S[DF] * keep / 10000.0L);
        S[DS] = RoundHalfEven(S[DS] * keep / 10000.0L);
      } else if (granted == B::eInvalid) {
        S[HP] = RoundHalfEven(S[HP] * std::pow(1.0L - BV(B::eInvalid) / 100.0L, u->InvalidCount + 1));
        workHealth = std::min(workHealth, S[HP]);
      }
    }
  }

  // 29. Fear.
  if (cursesApply && feared && !w.Has(B::Fearless) && !w.Has(B::eCourage) && !w.Has(B::pFearless) &&
      !w.Has(B::bUndead)) {
    // The immunities are looked up in the working set, so courage from a potion or spell counts. A
    // value of 3 leaves 82% of the four stats, turning 50 into 41.
    w.Add(B::eFear);
    for (int s : {IN, AT, SH, MP}) w.Scale(s, 100 - 6 * BV(B::eFear), 100);
    S[WP] -= BV(B::eFear);
  }

  // 30, 31: mana and crippling.
  if (!preview) u->Mana = ClampToStat(std::min<int64_t>(u->Mana, S[MP]));
  // Injuries compound: value 10 and count 2 leave 0.9 x 0.9 = 81% of maximum health, and health is
  // cut to fit.
  if (u->InvalidCount > 0) {
    S[HP] = RoundHalfEven(S[HP] * std::pow(1.0L - BV(B::eInvalid) / 100.0L, u->InvalidCount));
    if (preview)
      workHealth = std::min(workHealth, S[HP]);
    else
      u->Health = ClampToStat(std::min<int64_t>(u->Health, S[HP]));
  }

  // 32, 33: will in defence and attack; the floors.
  if (w.Has(B::eWillDefense) || w.Has(B::pGodWarrior)) {
    // Will is added with its sign, so a negative will weakens the unit. This has to follow fear,
    // the last step that changes will, and precede the floors.
    S[DF] += S[WP];
    S[DS] += S[WP];
  }
  if (w.Has(B::eWillAttack) || w.Has(B::pGodWarrior)) {
    // A unit whose attack is 0 in one of the two kinds does not gain one through will.
    if (S[AT] > 0) S[AT] += S[WP];
    if (S[SH] > 0) S[SH] += S[WP];
  }
  S[IN] = std::max<int64_t>(S[IN], 1);
  S[DF] = std::max<int64_t>(S[DF], 0);
  S[DS] = std::max<int64_t>(S[DS], 0);

  // 34, 35: write the results.
  TUnitStats result{};
  for (int s = 0; s < UnitStatCount; ++s) result[s] = ClampToStat(S[size_t(s)]);
  if (preview) {
    workHealth = std::min<int64_t>(workHealth, result.Hits);
    std::memcpy(u->PreviewStats, &result, sizeof(result));
    std::memcpy(u->PreviewStats + sizeof(result), u->CurrentBonus, 16);
    std::memcpy(u->PreviewBonusSet, w.Set, BonusSetBytes);
    u->PreviewHealth = static_cast<int32_t>(std::clamp<int64_t>(workHealth, INT32_MIN, INT32_MAX));
    state.WorkSide = side;
    state.WorkUnit = unit;
  } else {
    if (u->Health > result.Hits) u->Health = result.Hits;
    u->CurrentStats = result;
    std::memcpy(u->BonusSet, w.Set, BonusSetBytes);
    // The preview stats are brought in line with the new values, so an earlier trial spell leaves
    // no trace in them.
    std::memcpy(u->PreviewStats, &u->CurrentStats, 32);
    std::memcpy(u->PreviewBonusSet, u->BonusSet, BonusSetBytes);
    u->PreviewHealth = u->Health;
    state.WorkSide = 0;
    state.WorkUnit = 0;
  }
}
