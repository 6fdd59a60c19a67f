/*
 * Works out what spells do to a unit's stats, what they cost, whom they may hit, and how a unit's
 * state differs before and after an action. Effect sizes pass through one kept-answer layer, so
 * the previews, the battle hooks and the AI get the same numbers. Costs feed the castability test,
 * which in turn feeds the target map written into the battle state's ActionMap. Changes come in
 * two ways: a snapshot taken before an action and compared after it, or a preview read from the
 * unit's Preview fields. Units, slots and effects are numbered from 1, and a bad number yields a
 * neutral answer instead of an error.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "battle/AIMoveMaps.h"
#include "battle/BattleStats.h"
#include "battle/Hits.h"
#include "battle/HitsSupport.h"

namespace {

using B = TBonusType;
using E = TSpellEffect;
using C = TSpellCondition;

// The level factor, x 10000. Every stat read applies the unit's spell effects again, mostly of
// the same spell level, and pow on long double is dear: the last factor is kept.
long double LevelFactor(int32_t multiply, int64_t level) {
  thread_local bool known = false;
  thread_local int32_t lastMultiply = 0;
  thread_local int64_t lastLevel = 0;
  thread_local long double lastFactor = 0;
  // Only the last pair is remembered, and separately on each thread, so no lock is needed. The
  // flag keeps the zeroed start values from passing for a real answer to multiply 0, level 0.
  if (!known || multiply != lastMultiply || level != lastLevel) {
    known = true;
    // Multiply 110 at level 2 gives 1.21, kept as 12100; level 0 gives 10000, that is, a factor of
    // one.
    const long double f = std::pow((long double)multiply / 100.0L, (long double)level);
    lastFactor = (long double)RoundHalfEven(f * 10000.0L);
    lastMultiply = multiply;
    lastLevel = level;
  }
  return lastFactor;
}

// Returns the change to add to the value d, not the new value. Sums are held x 10000 and rounded
// at fixed points on the way, so merging or reordering the steps can shift a result by one.
int32_t ComputeEffect(const TBattleState& s, const TUnitRules& R, const TSpell& spell, int32_t effect,
                      int64_t level, int64_t d, int32_t percent, int32_t targetSide, int32_t targetUnit) {
  const int32_t e = effect - 1;
  const long double F = LevelFactor(spell.ResultMultiply, level);
  // The caller's percent raises the finished change: 25 makes 1.25, 0 leaves it alone.
  const long double pct = (long double)percent / 100.0L + 1.0L;
  long double T;
  const int32_t fixed = spell.EffectValue[e];
  if (fixed > 0) {
    // A fixed value replaces the stat, so the change is the distance to it. With value 20, factor
    // 12100 and d = 15: 242000 - 150000 = 92000, which ends as 9. The raise applies to the fixed
    // value before d is taken off.
    T = (long double)RoundHalfEven(fixed * F * pct) - (long double)d * 10000;
  } else {
    long double A = (long double)RoundHalfEven(spell.EffectAdd[e] * F);
    long double Rv;
    if (spell.Effect[e] == uint8_t(E::eCure)) {
      const int32_t bonus = spell.EffectBonus[e];
      if (bonus == int32_t(B::NoBonus)) {
        // This kind of cure grows with the target's will, stat 8. A strongly negative will stops
        // at a cure of nothing and does not turn into damage.
        A += (long double)BattleUnit_GetStat(s, targetSide, targetUnit, 8) * 10000;
        if (A < 0) A = 0;
      } else if (bonus == int32_t(B::eCureCircle)) {
        // Counts the allies of the target on the six cells around it; Hex_Neighbour fails past the
        // edge of the field. Each one adds the bonus value as a percentage of d: d = 40, two
        // allies and a value of 10 add 8.
        int32_t n = 0;
        const TCell cell = BattleUnit_Cell(s, targetSide, targetUnit);
        for (int32_t dir = 1; dir <= 6; ++dir) {
          TCell c;
          if (Hex_Neighbour(cell.X, cell.Y, dir, c.Y, c.X) &&
              Cell_HoldsUnit(s, targetSide, c, 0, RelationAlly))
            ++n;
        }
        A += (long double)RoundHalfEven((long double)d * n * R.BV(B::eCureCircle) / 100.0L * 10000.0L);
      }
      // For a cure d is added here and taken off again below, so the change is A alone and
      // EffectPercent plays no part.
      Rv = (long double)d * 10000 + A;
    } else {
      // The flat part goes in before the percentage, so it is raised too. With d = 20, add 4,
      // percent 50 and factor 10000: 240000 x 1.5 = 360000, less 200000 leaves 160000, a change of
      // 16.
      Rv = (long double)RoundHalfEven((spell.EffectPercent[e] * F + 1000000.0L) *
                                      ((long double)d * 10000 + A) / 100.0L / 10000.0L);
    }
    T = (long double)RoundHalfEven((Rv - (long double)d * 10000) * pct);
  }
  return ClampToInt32(RoundHalfEven(T / 10000.0L));
}

// Every value the effect is made of but the battle: apart from a cure without a fixed value,
// which reads the target, the effect depends on these alone.
struct TEffectKey {
  // Any new input that ComputeEffect reads for a cached effect must be added here and to the hash
  // below, or stale answers will be returned for it.
  int32_t Multiply, Fixed, Add, Percent;
  int64_t Level, Value;
  int32_t Raise;
  bool operator==(const TEffectKey&) const = default;
};

// The battle AI weighs the same few spells on the same stat values hundreds of thousands of times
// in one simulated battle: the effects made last are kept, by their key, on each thread.
int32_t CalkEffect(const TBattleState& s, const TUnitRules& R, const TSpell& spell, int32_t effect,
                   int64_t level, int64_t d, int32_t percent, int32_t targetSide, int32_t targetUnit) {
  const int32_t e = effect - 1;
  // This cure may read the target's will or its neighbours, which the key doesn't hold, so it must
  // be worked out each time.
  if (spell.EffectValue[e] <= 0 && spell.Effect[e] == uint8_t(E::eCure))
    return ComputeEffect(s, R, spell, effect, level, d, percent, targetSide, targetUnit);
  struct TEntry {
    TEffectKey Key;
    int32_t Result;
    bool Used;
  };
  constexpr size_t kEntries = 1024;
  // One answer per place: a new key simply overwrites the one that shared its place, so the table
  // never grows. It lives as long as the thread, across battles, which works because the key
  // carries the spell's values and not its number.
  thread_local std::array<TEntry, kEntries> kept{};
  const TEffectKey key{spell.ResultMultiply,
                       spell.EffectValue[e],
                       spell.EffectAdd[e],
                       spell.EffectPercent[e],
                       level,
                       d,
                       percent};
  // The hash only picks the place. The whole key is compared afterwards, so two keys falling
  // together cost a fresh calculation and never a wrong answer.
  uint64_t hash = 1469598103934665603ULL;
  for (const int64_t part : {int64_t(key.Multiply), int64_t(key.Fixed), int64_t(key.Add),
                             int64_t(key.Percent), key.Level, key.Value, int64_t(key.Raise)})
    hash = (hash ^ uint64_t(part)) * 1099511628211ULL;
  TEntry& entry = kept[size_t(hash ^ (hash >> 29)) % kEntries];
  // Used tells an untouched entry from one made for a key that is all zeros.
  if (!entry.Used || !(entry.Key == key)) {
    entry = {key, ComputeEffect(s, R, spell, effect, level, d, percent, targetSide, targetUnit), true};
  }
  return entry.Result;
}

// Picks the stat that the effect acts on, reads it from the target and returns the change to it.
// An unknown spell or an effect number outside 1 to 3 gives 0.
int32_t CalkPower(const TBattleState& s, const TUnitRules& R, int32_t spellNo, int32_t effect, int64_t level,
                  int32_t percent, int32_t targetSide, int32_t targetUnit, int32_t selector) {
  const TSpell* spell = Spell_Of(R.Rules, spellNo);
  if (!spell || effect < 1 || effect > 3) return 0;
  auto stat = [&](int32_t k) { return BattleUnit_GetStat(s, targetSide, targetUnit, k); };
  auto eff = [&](int64_t d) {
    return CalkEffect(s, R, *spell, effect, level, d, percent, targetSide, targetUnit);
  };
  const TUnit* t = Battle_Unit(s, targetSide, targetUnit);
  switch (static_cast<E>(spell->Effect[effect - 1])) {
    case E::eHit:
    case E::eCure:
    case E::eDamage:
      return eff(stat(1));
    case E::eWillLifeSteal:
    case E::eWillManaSteal:
    case E::eWill:
      return eff(stat(8));
    case E::eInitiative:
      return eff(stat(2));
    case E::eAttack:
      // The attack that changes is the one the unit fights with: stat 3 for melee, stat 4 for
      // ranged. Any other class, or no unit, is worked out from 0, so a flat or fixed part still
      // counts.
      return eff(t && t->AttackClass == AttackMelee    ? stat(3)
                 : t && t->AttackClass == AttackRanged ? stat(4)
                                                       : 0);
    case E::eAttackBlow:
      return eff(stat(3));
    case E::eAttackShot:
      return eff(stat(4));
    case E::eDefenseAll:
      // One effect covers two defences, so the caller says through selector which one it is asking
      // about; anything but 6 means stat 7.
      return eff(selector == 6 ? stat(6) : stat(7));
    case E::eDefense:
      return eff(stat(6));
    case E::eProtect:
      return eff(stat(7));
    case E::eMagicPower:
      return eff(stat(5));
    // Each stat's change is worked out and rounded by itself, then added up in 64 bits and clamped
    // once at the end. Stat 7 is not part of the sum.
    case E::eTotal: {
      int64_t sum = 0;
      for (int32_t k : {1, 2, 3, 4, 6, 5, 8}) sum += eff(stat(k));
      return ClampToInt32(sum);
    }
    default:
      // Effects with no stat of their own start from 0, which leaves the fixed value, or the flat
      // part raised by the percentage.
      return eff(0);
  }
}

}  // namespace

// Unlike Spell_CalkPower, the caller supplies the current value. The target still matters for a
// cure without a fixed value.
int32_t Spell_CalkEffect(const TBattle& battle, int32_t spell, int32_t effect, int64_t level, int32_t current,
                         int32_t percent, int32_t targetSide, int32_t targetUnit) {
  const TSpell* s = Spell_Of(battle.UnitRules.Rules, spell);
  if (!s || effect < 1 || effect > 3) return 0;
  return CalkEffect(battle.State, battle.UnitRules, *s, effect, level, current, percent, targetSide,
                    targetUnit);
}

int32_t Spell_CalkPower(const TBattle& battle, int32_t spell, int32_t effect, int64_t level, int32_t percent,
                        int32_t targetSide, int32_t targetUnit, int32_t selector) {
  return CalkPower(battle.State, battle.UnitRules, spell, effect, level, percent, targetSide, targetUnit,
                   selector);
}

// The hook keeps a pointer to the rules, not a copy, so they must outlive the hooks and stay where
// they are.
TBattleHooks Battle_StandardHooks(const TUnitRules& rules) {
  TBattleHooks hooks;
  const TUnitRules* r = &rules;
  hooks.Spell_CalkPower = [r](const TBattleState& state, int32_t spell, int32_t effect, int32_t stat,
                              int32_t side, int32_t unit, int32_t power, int32_t strength) {
    // The hook's order of arguments differs from CalkPower's: strength is the level, power is the
    // percentage raise, and stat is the selector.
    return CalkPower(state, *r, spell, effect, strength, power, side, unit, stat);
  };
  return hooks;
}

// Returns the lowest cost for a missing unit, a bad slot or an empty one, so a result here doesn't
// prove that there is a spell to cast. Pass target side 0 for a cost without a target.
int32_t Spell_CalkManaCost(const TBattle& battle, int32_t side, int32_t unit, int32_t slot,
                           int32_t targetSide, int32_t targetUnit) {
  const TBattleState& s = battle.State;
  const TUnitRules& R = battle.UnitRules;
  const TUnit* u = Battle_Unit(s, side, unit);
  if (!u || slot < 1 || slot > UnitSpellBookSize) return battle.Rules.MinManaCost;
  const TSpell* spell = Spell_Of(R.Rules, u->SpellBook[slot - 1].Spell);
  if (!spell) return battle.Rules.MinManaCost;
  int64_t cost = spell->CostMana;
  // Will works against enemies and for allies: a spell of 10 on a unit with will 3 costs 13 for an
  // enemy and 7 for an ally. A mass spell ignores it, since its cost isn't tied to one target.
  if (targetSide > 0 && Battle_Unit(s, targetSide, targetUnit) && !spell->MassEffect) {
    const int32_t will = BattleUnit_GetStat(s, targetSide, targetUnit, 8);
    cost += targetSide == side ? -will : will;
  }
  // The discounts are percentages of the cost after will, each rounded before the next: 13 less
  // 20% is 10.4, so 10.
  if (WeaponKind(*u) == uint8_t(B::bBook)) cost = RoundHalfEven((1.0L - R.BV(B::bBook) / 100.0L) * cost);
  // The discount grows with each repeated cast from the same slot and could pass 100%; the minimum
  // on return is what bounds it.
  if (BattleUnit_HasBonus(s, side, unit, B::tStream) && u->LastSpellEntry == slot)
    cost = RoundHalfEven((1.0L - (long double)u->SameSpellCasts * R.BV(B::tStream) / 100.0L) * cost);
  return ClampToInt32(std::max<int64_t>(cost, battle.Rules.MinManaCost));
}

bool Spell_CanCast(const TBattle& battle, int32_t side, int32_t unit, int32_t slot, int32_t targetSide,
                   int32_t targetUnit) {
  const TUnit* u = Battle_Unit(battle.State, side, unit);
  // The slot and spell are checked here because the cost function answers the minimum cost for bad
  // ones, which the caster might well be able to pay.
  if (!u || slot < 1 || slot > UnitSpellBookSize) return false;
  if (!Spell_Of(battle.UnitRules.Rules, u->SpellBook[slot - 1].Spell)) return false;
  return u->Mana >= Spell_CalkManaCost(battle, side, unit, slot, targetSide, targetUnit);
}

// Marks each cell the spell may be aimed at in ActionMap and returns how many there are. The
// spell's three conditions run in order over the same map: some add marks, others only take them
// away. Enemy then wounded, for example, marks the enemies and then clears the unhurt ones, so a
// narrowing condition must follow the one that marks.
int32_t Spell_CalkTargets(TBattle& battle, int32_t side, int32_t unit, int32_t slot) {
  TBattleState& s = battle.State;
  const TRulesTables& T = battle.UnitRules.Rules;
  // Cleared before the checks, so that an early return leaves no marks from an earlier spell.
  s.ActionMap.fill(0);
  const TUnit* caster = Battle_Unit(s, side, unit);
  if (!caster || slot < 1 || slot > UnitSpellBookSize) return 0;
  const int32_t spellNo = caster->SpellBook[slot - 1].Spell;
  const TSpell* spell = Spell_Of(T, spellNo);
  if (!spell) return 0;
  // An insane caster sees the sides swapped in the conditions below. Mana costs still go by its
  // real side.
  const int32_t own = BattleUnit_HasBonus(s, side, unit, B::eInsanity) ? OtherSide(side) : side;
  const TCell casterCell = BattleUnit_Cell(s, side, unit);
  // A summoner gets no targets while its last summoned unit is still alive.
  if (spell->Summons) {
    const TUnitBattleRecord* rec = Battle_UnitRecord(s, side, unit);
    if (rec && rec->SummonedUnit > 0 && BattleUnit_Health(s, side, rec->SummonedUnit) > 0) return 0;
  }
  auto hasSpellKind = [&](const TUnit& u, bool bless) {
    for (const TUnitEffect& e : u.Effects) {
      const TSpell* sp = Spell_Of(T, e.Spell);
      if (sp && (bless ? sp->BlessSpell : sp->CurseSpell)) return true;
    }
    return false;
  };
  auto deadToLife = [&](int32_t os, int32_t ou) {
    for (B b : {B::ThePhantom, B::TheUndead, B::bUndead, B::bVampire})
      if (BattleUnit_HasBonus(s, os, ou, b)) return true;
    return false;
  };
  // A wider group than deadToLife: all of those units, and also the ones under any of these four
  // bonuses.
  auto possessed = [&](int32_t os, int32_t ou) {
    if (deadToLife(os, ou)) return true;
    for (B b : {B::eDemoniac, B::eEvilProtect, B::eBloodyRage, B::eRevenge})
      if (BattleUnit_HasBonus(s, os, ou, b)) return true;
    return false;
  };
  bool hasCure = false;
  for (int e = 0; e < 3; ++e)
    if (spell->Effect[e] == uint8_t(E::eCure)) hasCure = true;
  auto classOf = [](uint8_t cond) -> int32_t {
    switch (static_cast<C>(cond)) {
      case C::cAllyFight:
      case C::cEnemyFight:
        return AttackMelee;
      case C::cAllyShoot:
      case C::cEnemyShoot:
        return AttackRanged;
      case C::cAllySpell:
      case C::cEnemySpell:
        return AttackMagic;
      default:
        return 0;
    }
  };
  // A near-only spell of a caster that can come close first: the cells it can get next to.
  const bool punishing = spell->NeedsNearby && BattleUnit_HasBonus(s, side, unit, B::tPunishingFire);
  const bool levitating = spell->NeedsNearby && BattleUnit_HasBonus(s, side, unit, B::bLevitation);
  TCellMap approach{};
  int32_t approachSteps = MoveMapNoTarget;
  // The move map is built only for these casters; for others approach stays unused and plain
  // distance decides.
  if (punishing || levitating) Battle_CalkUnitMoveMap(s, side, unit, approach);
  if (punishing) approachSteps = MoveMap_TrimToNearestAttack(s, side, unit, true, approach);
  auto nextToApproach = [&](const TCell& cell) {
    for (int32_t dir = 1; dir <= 6; ++dir) {
      TCell n;
      if (!Hex_Neighbour(cell.X, cell.Y, dir, n.Y, n.X)) continue;
      const int32_t v = CellMap_Get(approach, n);
      // With punishing fire, the neighbour must lie exactly at the step count of the nearest
      // attack; with levitation alone, any cell the move map counts as free will do. A caster with
      // both follows the first rule.
      if (punishing ? v == approachSteps : v <= MoveMapFree) return true;
    }
    return false;
  };
  for (int32_t c = 0; c < 3; ++c) {
    const auto cond = static_cast<C>(spell->Condition[c]);
    if (cond == C::cNone) continue;
    // Handled without the walk over the cells: the caster's own cell is the only one that can be
    // marked.
    if (cond == C::cMag) {
      if (Spell_CanCast(battle, side, unit, slot, side, unit))
        CellMap_SetByte(s.ActionMap, casterCell, mAlly);
      continue;
    }
    // The dead are sought through the unit lists, as Occupancy no longer shows them. The spell's
    // first condition says whose dead and which attack class count.
    if (cond == C::cDead) {
      if (!Spell_CanCast(battle, side, unit, slot, 0, 0)) continue;
      const auto first = static_cast<C>(spell->Condition[0]);
      // These range tests rely on the ally conditions, and likewise the enemy ones, standing
      // together in the enum; a new one placed between them would be taken in.
      const bool allies = first == C::cAll || (first >= C::cAlly && first <= C::cAllySpell);
      const bool enemies = first == C::cAll || (first >= C::cEnemy && first <= C::cEnemySpell);
      const int32_t cls = classOf(spell->Condition[0]);
      for (int32_t os = 1; os <= BattleSides; ++os) {
        if (!(os == own ? allies : enemies)) continue;
        const TBattleArmy* army = Battle_Side(s, os);
        for (int32_t ou = 1; ou <= std::clamp(army->UnitCount, 0, BattleUnitsPerSide); ++ou) {
          const TUnit* u = Battle_Unit(s, os, ou);
          if (!u || u->Health >= 0 || (cls != 0 && u->AttackClass != cls)) continue;
          const TCell cell = BattleUnit_Cell(s, os, ou);
          // A body off the field, or one whose cell is now taken, can't be a target.
          if (CellMap_Index(cell) < 0 || CellMap_Get(s.Occupancy, cell) != 0) continue;
          CellMap_SetByte(s.ActionMap, cell, os == own ? mAlly : mEnemy);
        }
      }
      continue;
    }
    for (int32_t x = -3; x <= 3; ++x) {
      for (int32_t y = 1; y <= 6; ++y) {
        if (!Hex_CellValid(x, y, 0)) continue;
        const TCell cell{x, y};
        const int32_t occ = CellMap_Get(s.Occupancy, cell);
        // The sign of an occupancy value is the side and its size is the unit number: 4 is unit 4
        // of side 1, -4 is unit 4 of side 2.
        const int32_t os = occ > 0 ? 1 : occ < 0 ? 2 : 0;
        const int32_t ou = std::abs(occ);
        const TUnit* u = os ? Battle_Unit(s, os, ou) : nullptr;
        const bool ally = os == own;
        auto mark = [&](uint8_t code) { CellMap_SetByte(s.ActionMap, cell, code); };
        // The narrowing conditions touch only cells with a unit, so marks on empty cells survive
        // them.
        auto clear = [&]() {
          if (u) mark(0);
        };
        // Asked for every unit, as will changes the cost: with 12 mana, a spell of 10 reaches an
        // enemy of will 2 but not one of will 3.
        const bool castable = u ? Spell_CanCast(battle, side, unit, slot, os, ou) : false;
        switch (cond) {
          case C::cAll:
            if (u && castable) mark(ally ? mAlly : mEnemy);
            break;
          case C::cAlly:
            // A charming unit of the other side may be picked as an ally too, and is marked as
            // one. The three ally conditions by attack class don't allow this.
            if (u && castable && (ally || BattleUnit_HasBonus(s, os, ou, B::pCharming))) mark(mAlly);
            break;
          case C::cAllyFight:
          case C::cAllyShoot:
          case C::cAllySpell:
            if (u && castable && ally && u->AttackClass == classOf(uint8_t(cond))) mark(mAlly);
            break;
          case C::cEnemy:
            if (u && castable && !ally) mark(mEnemy);
            break;
          case C::cEnemyFight:
          case C::cEnemyShoot:
          case C::cEnemySpell:
            if (u && castable && !ally && u->AttackClass == classOf(uint8_t(cond))) mark(mEnemy);
            break;
          case C::cEmpty:
            // Both tests are needed: a cell can be taken by something that has no unit behind it.
            if (!u && occ == 0 && Spell_CanCast(battle, side, unit, slot, 0, 0)) mark(mSpell);
            break;
          case C::cLive:
            if (u && deadToLife(os, ou)) clear();
            break;
          case C::cUndead:
            if (u && !deadToLife(os, ou)) clear();
            break;
          case C::cUneadPossesed:
            if (u && !possessed(os, ou)) clear();
            break;
          case C::cBlessed:
            if (u && !hasSpellKind(*u, true)) clear();
            break;
          case C::cCursed:
            if (u && !(hasSpellKind(*u, false) || u->FearLevel > 0 || u->StunLevel > 0 ||
                       u->PoisonCount != 0 || u->ParalysisTurns != 0))
              clear();
            break;
          case C::cHealthy:
            if (u) {
              // The copied stats are compared with the unit's present Health, so the Hits here
              // aren't altered by effects gained later.
              TUnitStats start;
              std::memcpy(&start, u->BattleStatsCopy, sizeof start);
              if (u->Health < start.Hits || u->HeavyWounds > 0) clear();
            }
            break;
          case C::cWounded:
            if (u) {
              TUnitStats start;
              std::memcpy(&start, u->BattleStatsCopy, sizeof start);
              if (u->Health >= start.Hits) clear();
            }
            break;
          case C::cHorse:
            if (u && !u->Mounted) clear();
            break;
          case C::cNoWill:
            if (u && BattleUnit_GetStat(s, os, ou, 8) >= 0) clear();
            break;
          case C::cNearby:
            if (!spell->NeedsNearby) break;
            // Uses mark and not clear, so distant empty cells go as well. The caster's own cell,
            // at distance 0, stays when plain distance decides.
            if (punishing || levitating ? !nextToApproach(cell) : Hex_Distance(casterCell, cell) > 1) mark(0);
            break;
          default:
            break;
        }
        // Repeated after every condition, so a unit that a later condition marks again is dropped
        // again. It refuses units already under this spell, cures on units that can't be cured,
        // school 2 on units with eAnafema, and everything on the last two bonuses.
        if (u && CellMap_GetByte(s.ActionMap, cell) != 0) {
          bool drop = false;
          for (const TUnitEffect& e : u->Effects)
            if (e.Spell == spellNo) drop = true;
          if (hasCure && BattleUnit_HasBonus(s, os, ou, B::eStopCure)) drop = true;
          if (spell->School == 2 && BattleUnit_HasBonus(s, os, ou, B::eAnafema)) drop = true;
          if (BattleUnit_HasBonus(s, os, ou, B::pLifesteal) || BattleUnit_HasBonus(s, os, ou, B::bStone))
            drop = true;
          if (drop) mark(0);
        }
      }
    }
  }
  int32_t count = 0;
  for (uint8_t v : s.ActionMap)
    if (v != 0 && v != mPoint) ++count;
  return count;
}

// Call it before the action; UnitChange_Make compares against it afterwards. A missing unit leaves
// a blank snapshot, and the marks and instant spells start empty for the Add functions to fill in
// between.
void UnitSnapshot_Take(const TBattleState& state, int32_t side, int32_t unit, TUnitSnapshot& snapshot) {
  snapshot = TUnitSnapshot{};
  const TUnit* u = Battle_Unit(state, side, unit);
  if (!u) return;
  snapshot.Health = u->Health;
  snapshot.Mana = u->Mana;
  snapshot.Mounted = u->Mounted;
  std::memcpy(snapshot.Stats.data(), &u->CurrentStats, 32);
  std::memcpy(snapshot.Bonuses.data(), u->BonusSet, BonusSetBytes);
  for (int32_t i = 0; i < BattleEffectSlots; ++i) snapshot.SlotSpells[size_t(i)] = u->Effects[i].Spell;
}

void UnitChange_Make(const TBattleState& state, const TUnitSnapshot& snapshot, int32_t side, int32_t unit,
                     TUnitChange& change) {
  change = TUnitChange{};
  const TUnit* u = Battle_Unit(state, side, unit);
  if (!u || side < 1 || unit < 1) return;
  TUnitStats before;
  std::memcpy(&before, snapshot.Stats.data(), sizeof before);
  for (int32_t k = 0; k < UnitStatCount; ++k) change.StatDelta[size_t(k)] = u->CurrentStats[k] - before[k];
  change.HealthDelta = u->Health - snapshot.Health;
  change.ManaDelta = u->Mana - snapshot.Mana;
  // The difference of two spell numbers: 0 when the slot is unchanged, 7 when spell 7 came into an
  // empty slot, -7 when it left.
  for (int32_t i = 0; i < BattleEffectSlots; ++i)
    change.SlotDelta[size_t(i)] = u->Effects[i].Spell - snapshot.SlotSpells[size_t(i)];
  change.InstantSpells = snapshot.InstantSpells;
  change.Marks = snapshot.Marks;
  const bool work = state.WorkSide == side && state.WorkUnit == unit;
  // The unit now being worked on has its newest bonuses in the preview set, so that set is the one
  // compared.
  const uint8_t* set = work ? u->PreviewBonusSet : u->BonusSet;
  // Keeps the bits that are set now and weren't before: 0110 against 0010 leaves 0100. Bonuses
  // that were lost aren't reported.
  for (int32_t i = 0; i < BonusSetBytes; ++i)
    change.BonusesGained[size_t(i)] = uint8_t(set[i] & ~snapshot.Bonuses[size_t(i)]);
  change.Killed = BattleUnit_Health(state, side, unit) <= 0 ? 1 : 0;
}

void UnitChange_AddMark(TUnitChange& change, int32_t bonus) {
  // One bit per bonus, eight to a byte: bonus 13 is bit 5 of byte 1. Numbers outside 0 to 207 are
  // ignored, which keeps the write inside the marks.
  if (bonus >= 0 && bonus < 208) change.Marks[size_t(bonus / 8)] |= uint8_t(1u << (bonus % 8));
}
void UnitSnapshot_AddMark(TUnitSnapshot& snapshot, int32_t bonus) {
  if (bonus >= 0 && bonus < 208) snapshot.Marks[size_t(bonus / 8)] |= uint8_t(1u << (bonus % 8));
}

void UnitSnapshot_AddInstantSpell(TUnitSnapshot& snapshot, int32_t spell) {
  // Takes the first free entry, 0 meaning free. When the list is full the spell is left out
  // without notice.
  for (int32_t& entry : snapshot.InstantSpells)
    if (entry == 0) {
      entry = spell;
      return;
    }
}

// Returns 0 for no difference from the copied stats, 1 for better, 2 for worse and 3 for both at
// once. A curse or a blessing counts even when no stat has moved.
int32_t Unit_CompareStats(const TRulesTables& rules, const TUnit& unit) {
  TUnitStats start;
  std::memcpy(&start, unit.BattleStatsCopy, sizeof start);
  bool better = false, worse = false;
  for (int32_t k = 0; k < UnitStatCount; ++k) {
    if (unit.CurrentStats[k] < start[k]) worse = true;
    if (unit.CurrentStats[k] > start[k]) better = true;
  }
  for (const TUnitEffect& e : unit.Effects) {
    const TSpell* sp = Spell_Of(rules, e.Spell);
    if (!sp) continue;
    if (sp->CurseSpell) worse = true;
    if (sp->BlessSpell) better = true;
  }
  return (better ? 1 : 0) + (worse ? 2 : 0);
}

namespace {
// Measures the preview against the unit's real values, so BattleUnit_CalkStats must have run for
// this unit just before. The unit itself isn't changed.
void FillPreview(const TBattleState& s, int32_t side, int32_t unit, TUnitChange& change) {
  const TUnit* u = Battle_Unit(s, side, unit);
  if (!u) return;
  change.HealthDelta = u->PreviewHealth - u->Health;
  TUnitStats work;
  std::memcpy(&work, u->PreviewStats, sizeof work);
  for (int32_t k = 0; k < UnitStatCount; ++k) change.StatDelta[size_t(k)] = work[k] - u->CurrentStats[k];
  for (int32_t i = 0; i < BonusSetBytes; ++i)
    change.BonusesGained[size_t(i)] = uint8_t(u->PreviewBonusSet[i] & ~u->BonusSet[i]);
  change.Killed = u->PreviewHealth <= 0 ? 1 : 0;
}
}  // namespace

// Shows what the spell in the slot would do to the target and returns whether it would die. False
// also comes back for a bad caster, target or slot, with an empty change.
bool Battle_CalkCastPreview(TBattle& battle, int32_t side, int32_t unit, int32_t targetSide,
                            int32_t targetUnit, int32_t slot, TUnitChange& change) {
  change = TUnitChange{};
  const TUnit* caster = Battle_Unit(battle.State, side, unit);
  if (!caster || !Battle_Unit(battle.State, targetSide, targetUnit) || slot < 1 || slot > UnitSpellBookSize)
    return false;
  // No unit may count as being worked on while the cost is found, or an earlier preview could
  // colour the will that is read.
  battle.State.WorkSide = battle.State.WorkUnit = 0;
  change.PreviewManaCost = -Spell_CalkManaCost(battle, side, unit, slot, targetSide, targetUnit);
  const TUnitSpell& book = caster->SpellBook[slot - 1];
  // Spell -1 stands for no spell, as in the attack preview, so an empty slot previews the target
  // as it is.
  BattleUnit_CalkStats(battle, targetSide, targetUnit, book.Spell > 0 ? book.Spell : -1, book.Value,
                       caster->Mana, side == targetSide);
  FillPreview(battle.State, targetSide, targetUnit, change);
  return change.Killed != 0;
}

bool Battle_CalkAttackPreview(TBattle& battle, int32_t side, int32_t unit, int32_t targetSide,
                              int32_t targetUnit, const TCell& attackCell, TUnitChange& change) {
  change = TUnitChange{};
  const TUnit* target = Battle_Unit(battle.State, targetSide, targetUnit);
  if (!Battle_Unit(battle.State, side, unit) || !target) return false;
  // The damage is judged on the real values, not on an earlier preview's working copy.
  battle.State.WorkSide = battle.State.WorkUnit = 0;
  const int32_t damage = Battle_CalkHit(battle, side, unit, targetSide, targetUnit, 6, attackCell);
  if (damage == 0) {
    const TBattleState& s = battle.State;
    const bool untouchable = BattleUnit_HasBonus(s, targetSide, targetUnit, B::ThePhantom) ||
                             BattleUnit_HasBonus(s, targetSide, targetUnit, B::pLifesteal) ||
                             BattleUnit_HasBonus(s, targetSide, targetUnit, B::bInvincible);
    // Zero damage is explained by one of two flags. The first is for a shielded target facing an
    // attacker with a shot attack, stat 4, of at least 1; the second covers the untouchable ones
    // and all other cases.
    if (untouchable || !target->HasShield || BattleUnit_GetStat(s, side, unit, 4) < 1)
      change.PreviewFlags[1] = 1;
    else
      change.PreviewFlags[0] = 1;
  }
  BattleUnit_CalkStats(battle, targetSide, targetUnit, -1);
  FillPreview(battle.State, targetSide, targetUnit, change);
  // Replaces the health change and death that FillPreview worked out without the blow; its stat
  // and bonus changes stay. A preview health of 12 and damage of 12 leave 0, which counts as
  // killed.
  change.HealthDelta = -damage;
  change.Killed = target->PreviewHealth - damage <= 0 ? 1 : 0;
  return change.Killed != 0;
}
