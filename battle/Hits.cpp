/*
 * Works out what a unit's blow, shot or spell would do to a target, as a forecast that leaves the
 * battle as it found it. Battle_CalkHit settles the cells, branches on the attack class and picks
 * the answer that the mode asks for. Blows and shots go through Battle_CalkAttackMods, which turns
 * statistics, weapons and bonuses into one damage figure; magic goes through the spell book and
 * weighs each affordable spell. Units and the occupancy map may be altered for a moment and are
 * put back before the result returns. Mass cure sums can be kept per thread while a TSteadyHits is
 * alive, and the battle must not change under it.
 */
#include "battle/Hits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "battle/BattleStats.h"
#include "battle/HitsSupport.h"

namespace {

using B = TBonusType;
using E = TSpellEffect;

bool HasAny(const TBattleState& state, int32_t side, int32_t unit, std::initializer_list<B> bonuses) {
  for (B b : bonuses)
    if (BattleUnit_HasBonus(state, side, unit, b)) return true;
  return false;
}

bool Untouchable(const TBattleState& s, int32_t side, int32_t unit) {
  return HasAny(s, side, unit, {B::ThePhantom, B::pLifesteal, B::bInvincible});
}

bool IsDaggerPair(uint8_t weapon) {
  return weapon == uint8_t(B::bSwordDagger) || weapon == uint8_t(B::bAxeDagger) ||
         weapon == uint8_t(B::bCrowbillDagger) || weapon == uint8_t(B::bMaceDagger);
}

// The attack statistic of a unit's class as the working copy sees it.
int32_t AttackStat(const TBattleState& s, int32_t side, int32_t unit) {
  return BattleUnit_GetStat(s, side, unit, 0);
}

// Keeps the damage a unit may lose within its health, counting its forecast attack value into the
// kill total when it would not survive.
int32_t CapAtHealth(const TBattleState& s, int32_t side, int32_t unit, int32_t damage, int64_t& kills) {
  // With 30 health and 45 damage the answer is 30 and the unit's attack value joins kills. Damage
  // within the health comes back unchanged and leaves kills alone.
  const int32_t health = BattleUnit_Health(s, side, unit);
  if (health < damage) {
    const TUnit* u = Battle_Unit(s, side, unit);
    if (u) kills += BattleUnit_AttackValue(*u);
    return health;
  }
  return damage;
}

// Moves a unit's cell for the length of one computation and puts it back.
struct TCellSwap {
  TUnit* Unit = nullptr;
  int32_t X = 0, Y = 0;
  // A cell with row 0 or less means "do not move": Unit stays null and the destructor then does
  // nothing. Only the unit's own column and row change, not the occupancy map.
  TCellSwap(TBattleState& s, int32_t side, int32_t unit, const TCell& cell) {
    Unit = Battle_Unit(s, side, unit);
    if (!Unit || cell.Y <= 0) {
      Unit = nullptr;
      return;
    }
    X = Unit->FormationColumn;
    Y = Unit->FormationRow;
    Unit->FormationColumn = cell.X;
    Unit->FormationRow = cell.Y;
  }
  ~TCellSwap() {
    if (Unit) {
      Unit->FormationColumn = X;
      Unit->FormationRow = Y;
    }
  }
  // A copy would put the old cell back a second time, perhaps after the unit had been moved again.
  TCellSwap(const TCellSwap&) = delete;
  TCellSwap& operator=(const TCellSwap&) = delete;
};

// Asks about the six cells round the given one, passing over directions where Hex_Neighbour finds
// no cell. Note that Hex_Neighbour takes the row before the column in its outputs.
bool EngagedAt(const TBattleState& s, int32_t side, const TCell& cell) {
  for (int32_t dir = 1; dir <= 6; ++dir) {
    TCell n;
    if (!Hex_Neighbour(cell.X, cell.Y, dir, n.Y, n.X)) continue;
    if (Cell_HoldsUnit(s, side, n, AttackMelee, RelationEnemy)) return true;
  }
  return false;
}

// A spell number of zero or less matches nothing, even an effect slot that stores the same number.
bool SpellInEffectSlots(const TUnit& u, int32_t spell) {
  for (const TUnitEffect& e : u.Effects)
    if (spell > 0 && e.Spell == spell) return true;
  return false;
}

// The sign is dropped before the root, so 50 and -50 both give 7.
int32_t IntSqrtRound(int64_t v) {
  return static_cast<int32_t>(RoundHalfEven(std::sqrt((long double)std::llabs(v))));
}

// A mass cure's powers and weights over the caster's living side, with the units the sum read.
struct TSideCure {
  // The entry holds good only while this equals the table's Generation; raising the table's number
  // drops every entry at once without clearing the array.
  uint32_t Generation = 0;
  int64_t Powers = 0, Weight = 0;
  uint32_t Read = 0;
};
// One entry for each side, unit, spell book slot and effect. The table belongs to one thread, so
// no locking is needed, and a TSteadyHits on one thread has no effect on another.
struct TSideCures {
  bool On = false;
  uint32_t Generation = 0;
  std::array<TSideCure, size_t(BattleSides* BattleUnitsPerSide* UnitSpellBookSize * 3)> Items{};
};
thread_local TSideCures SideCures;
thread_local uint32_t CureReads = 0;

// Adds the cure's power over the caster's whole living side to powers, and half of each positive
// weight to sv. With keeping off it is worked out on each call; with it on, once per generation.
// Spell, level, percent and duration are not part of the entry's key, so the caster's book, mana
// and weapon must stay the same while entries are kept, as must the side's units.
void AddSideCure(const TBattle& battle, int32_t side, int32_t unit, int32_t slot, int32_t spellNo, int32_t e,
                 int64_t level, int32_t percent, int32_t duration, int64_t& powers, int64_t& sv) {
  const TBattleState& s = battle.State;
  // Of each unit the powers read whether it lives, its health statistic and its will (a cure's
  // power), and the cells round it: the reads go to CureReads, not to the unit masks.
  auto work = [&](int64_t& p, int64_t& w) {
    // The masks are emptied so that only this sum's reads are caught, then given back as they
    // were. Without this the caller's masks would name every unit of the side.
    const TUnitReads outer = s.UnitReads;
    s.UnitReads.Mask = s.UnitReads.HealthMask = 0;
    const TBattleArmy* own = Battle_Side(s, side);
    // The clamp keeps a bad unit count from running past the side's places; a missing side adds
    // nothing.
    for (int32_t u = 1; own && u <= std::clamp(own->UnitCount, 0, BattleUnitsPerSide); ++u) {
      if (BattleUnit_Health(s, side, u) <= 0) continue;
      const int32_t v2 = Spell_CalkPower(battle, spellNo, e, level, percent, side, u, 0);
      p += v2;
      if (v2 > 0) w += Spell_DurationWeight(v2, duration) / 2;
    }
    const uint32_t read = s.UnitReads.Mask | s.UnitReads.HealthMask;
    s.UnitReads.Mask = outer.Mask;
    s.UnitReads.HealthMask = outer.HealthMask;
    CureReads |= read;
    return read;
  };
  TSideCures& kept = SideCures;
  if (!kept.On) {
    work(powers, sv);
    return;
  }
  // Integer sums: adding the side's total at once comes to the same as adding it unit by unit.
  TSideCure& c = kept.Items[size_t(
      (((side - 1) * BattleUnitsPerSide + unit - 1) * UnitSpellBookSize + slot - 1) * 3 + e - 1)];
  if (c.Generation != kept.Generation) {
    // The sums must start from zero, because work adds to what it is given.
    c = {kept.Generation, 0, 0, 0};
    c.Read = work(c.Powers, c.Weight);
  } else {
    // The answer counts the units it read, as working it out would have.
    CureReads |= c.Read;
  }
  powers += c.Powers;
  sv += c.Weight;
}

}  // namespace

// Hands out the calling thread's mask by reference. The code here only adds bits to it, so a
// caller that wants the reads of one computation has to clear it first.
uint32_t& Battle_CureReads() { return CureReads; }

// WasOn takes the old setting before it is overwritten, so these objects can be nested, and an
// inner one may switch keeping off. The new generation makes entries kept earlier stale, including
// the zeroed ones of a fresh table.
TSteadyHits::TSteadyHits(bool on) : WasOn(SideCures.On) {
  SideCures.On = on;
  ++SideCures.Generation;
}

TSteadyHits::~TSteadyHits() {
  SideCures.On = WasOn;
  // What was worked out under this one may not hold once it ends.
  ++SideCures.Generation;
}

// Takes the blow in a fixed order: attack and defence by class, penetration, distance, evasion,
// the minimum, flat additions, number of hits, then late adjustments. Each step works on the
// result of the one before, so moving a step changes the figures. The cells are passed in because
// the forecast may place a unit elsewhere.
int32_t Battle_CalkAttackMods(TBattle& battle, int32_t side, int32_t unit, int32_t targetSide,
                              int32_t targetUnit, int32_t action, bool engaged, int32_t distance,
                              const TCell& attackerCell, const TCell& targetCell) {
  const TBattleState& s = battle.State;
  const TUnitRules& R = battle.UnitRules;
  const TUnit* A = Battle_Unit(s, side, unit);
  const TUnit* D = Battle_Unit(s, targetSide, targetUnit);
  if (!A || !D) return 0;
  // The rules below ask both units for some thirty bonuses.
  const auto& aSet = *BattleUnit_BonusSet(s, side, unit);
  const auto& dSet = *BattleUnit_BonusSet(s, targetSide, targetUnit);
  auto aHas = [&aSet](B b) { return BonusSet_Has(aSet, int(b)); };
  auto dHas = [&dSet](B b) { return BonusSet_Has(dSet, int(b)); };
  const int32_t minDamage = battle.Rules.MinDamage;

  if (dHas(B::eInvulnerability)) return 0;
  // P is the percentage of the defence that the blow ignores; weapon and bonus shares add up in
  // it.
  int64_t P = aHas(B::Penetrate) ? R.BV(B::Penetrate) : 0;
  const uint8_t weapon = WeaponKind(*A);
  const uint8_t dWeapon = WeaponKind(*D);
  const bool melee = A->AttackClass == AttackMelee;
  const bool ranged = A->AttackClass == AttackRanged;
  const bool dLancer = dWeapon == uint8_t(B::bLance);
  int64_t attack = 0, defence = 0, hits = 1;
  if (melee) {
    attack = BattleUnit_GetStat(s, side, unit, 3);
    defence = BattleUnit_GetStat(s, targetSide, targetUnit, 6);
    if (weapon == uint8_t(B::bAxe) || weapon == uint8_t(B::bAxeDagger)) P += R.BV(B::bAxe);
    if (weapon == uint8_t(B::bHalberd)) P += R.BV(B::bHalberd);
    // A pike is weaker against an adjacent target: attack 40 becomes 30.
    if (weapon == uint8_t(B::bPike) && Hex_Distance(attackerCell, targetCell) == 1)
      attack = RoundHalfEven(attack * 0.75L);
    // The lance loses its edge against these three weapons if it has moved, is not engaged, or the
    // action is 6 or 9. Dividing undoes a percentage gain: with a rule value of 25, attack 50
    // falls to 40.
    if (weapon == uint8_t(B::bLance) && (A->MovesMade > 0 || A->Engaged == 0 || action == 6 || action == 9) &&
        (dWeapon == uint8_t(B::bPitchfork) || dWeapon == uint8_t(B::bSpear) || dWeapon == uint8_t(B::bPike)))
      attack = RoundHalfEven((long double)attack * 100 / (R.BV(B::bLance) + 100));
    // This weapon is set against statistic 8 instead of the usual defence. Against a paralysed
    // target the defence is zero and the target's own statistic 1 serves as the attack.
    if (weapon == uint8_t(B::bSpectral)) {
      defence = BattleUnit_GetStat(s, targetSide, targetUnit, 8);
      if (dHas(B::eParalysation)) {
        defence = 0;
        attack = BattleUnit_GetStat(s, targetSide, targetUnit, 1);
      }
    }
    // A dagger pair hits twice, but a shield stops the second hit unless the blow comes from
    // behind or the target carries a lance.
    if (IsDaggerPair(weapon)) {
      hits = 2;
      if (D->HasShield && !dLancer && !Cell_IsBehind(attackerCell, targetCell, D->Facing)) hits = 1;
    }
    // The rule value counts twice: with 25 the attack is raised to 150 percent, so 40 becomes 60.
    if (aHas(B::eAttackPos) || action == 15)
      attack = RoundHalfEven((long double)attack * (2 * R.BV(B::eAttackPos) + 100) / 100);
    if (action == 8 || action == 10) {
      // The factor is the share of the attack that remains. With no fitting weapon or bonus it
      // stays 0, and the function returns 0 further down. Shares add up: 50 from the weapon and 25
      // from a bonus turn attack 40 into 30.
      int64_t factor = 0;
      if (aHas(B::eCounterPos) || action == 10) {
        factor = R.BV(B::eCounterPos) + 100;
      } else {
        if (weapon == uint8_t(B::bPitchfork) || weapon == uint8_t(B::bSpear) || weapon == uint8_t(B::bPike) ||
            weapon == uint8_t(B::bPaw))
          factor = R.BV(int32_t(weapon));
        if (aHas(B::tFencingMaster)) factor += R.BV(B::tFencingMaster);
        if (aHas(B::CounterBlow)) factor += R.BV(B::CounterBlow);
      }
      attack = RoundHalfEven((long double)factor * attack / 100);
    }
    if (action == 11) {
      int64_t factor = 0;
      if (weapon == uint8_t(B::bSword) || weapon == uint8_t(B::bSwordDagger))
        factor = R.BV(B::bSword);
      else if (weapon == uint8_t(B::bPaw))
        factor = R.BV(B::bPaw);
      if (aHas(B::BackStrike)) factor += R.BV(B::BackStrike);
      attack = RoundHalfEven((long double)factor * attack / 100);
    }
  } else if (ranged) {
    attack = BattleUnit_GetStat(s, side, unit, 4);
    defence = BattleUnit_GetStat(s, targetSide, targetUnit, 7);
    const bool closeShooter = aHas(B::pCloseShot) || aHas(B::tExposure);
    if (weapon == uint8_t(B::bBow)) {
      hits = 2;
      if ((engaged || action == 13) && !closeShooter) hits = 1;
      // This case comes after the engagement check and overrides it: one stronger shot replaces
      // the two.
      if (aHas(B::eShootPos) || action == 14) {
        hits = 1;
        attack = RoundHalfEven((long double)attack * (R.BV(B::eShootPos) + 100) / 100);
      }
    } else if (weapon == uint8_t(B::bArbalet)) {
      hits = 1;
      P += R.BV(B::bArbalet);
      if ((engaged || action == 13) && !closeShooter)
        attack = RoundHalfEven((long double)attack * R.BV(B::eCloseCombat) / 100);
      // Sets the share outright instead of adding to it, so the defence is ignored in full unless
      // StrongArmor lowers P below.
      if (aHas(B::eWaitPos) || action == 14) P = 100;
    }
    // An engaged shooter can hit only an adjacent target. Zero attack leaves at the check below,
    // before the minimum damage could apply.
    if (engaged && distance > 1) attack = 0;
  }
  if (attack <= 0) return 0;
  // Battle_CalkHit passes action 7 for the units a long sword sweeps beside its main target; they
  // take only a percentage of the attack.
  if (action == 7)
    attack = RoundHalfEven((long double)attack * (aHas(B::bLongSword) ? R.BV(B::bLongSword) : 0) / 100);
  // StrongArmor has to cut the penetration before it is used: P 40 with a rule value of 50 becomes
  // 20, and defence 50 then counts as 40.
  if (dHas(B::StrongArmor)) P = P * R.BV(B::StrongArmor) / 100;
  if (P > 0) defence = RoundHalfEven((long double)(100 - P) * defence / 100);
  // Each cell beyond the third adds 5 to the defence, after penetration, which therefore does not
  // lessen it. Distance 6 adds 15, or 7 with tLongRange at 50, as the division drops the fraction.
  if (ranged && distance > 3) {
    if (aHas(B::tLongRange))
      defence += int64_t(distance - 3) * 5 * R.BV(B::tLongRange) / 100;
    else
      defence += int64_t(distance - 3) * 5;
  }
  int64_t damage = attack - defence;
  if (ranged && dHas(B::bShootIgnor))
    damage = RoundHalfEven((long double)R.BV(B::bShootIgnor) * damage / 100);
  // Evasion percentages add up before they are applied: 20 and 10 turn damage 50 into 35.
  int64_t evasion = 0;
  if (dHas(B::bEvasive)) evasion += R.BV(B::bEvasive);
  if (dHas(B::Evasive)) evasion += R.BV(B::Evasive);
  if (melee && dHas(B::eParryPos)) evasion += R.BV(B::eParryPos);
  damage = RoundHalfEven((long double)(100 - evasion) * damage / 100);
  // Defence above attack has made the damage negative by now, and the minimum lifts it. A bow
  // against a shield may come to 0 instead, unless the target carries a lance.
  if (Untouchable(s, targetSide, targetUnit)) {
    damage = 0;
  } else if (damage < minDamage) {
    damage = aHas(B::bBow) && D->HasShield && !dLancer ? 0 : minDamage;
  }
  const int64_t will = BattleUnit_GetStat(s, side, unit, 8);
  // Will replaces the damage when it is larger and is not added to it: will 30 over damage 12
  // gives 30.
  if ((aHas(B::eWillAttack) || aHas(B::pGodWarrior)) && will > damage) damage = will;
  if (aHas(B::BlessedWeapon) &&
      (dHas(B::eDemoniac) || dHas(B::eBloodyRage) || dHas(B::eRevenge) || dHas(B::bUndead)))
    damage += R.BV(B::BlessedWeapon);
  const int64_t attackStat = AttackStat(s, side, unit);
  // The share is taken from the attacker's attack statistic, not from the damage so far, so the
  // target's defence does not lessen it.
  if (aHas(B::SilverWeapon) && (dHas(B::Regeneration) || dHas(B::VampireBat) || dHas(B::pRegeneration) ||
                                dHas(B::bRegeneration) || dHas(B::bVampire)))
    damage += RoundHalfEven((long double)attackStat * R.BV(B::SilverWeapon) / 100);
  if (aHas(B::MagicWeapon)) damage += RoundHalfEven((long double)attackStat * R.BV(B::MagicWeapon) / 100);
  // A blow from behind gains a flat amount, larger or smaller by weapon, but only if it already
  // does damage and the action is not 5.
  if (melee && damage > 0 && action != 5 && Cell_IsBehind(attackerCell, targetCell, D->Facing) &&
      !dHas(B::ThePhantom) && !dHas(B::bStone))
    damage += IsDaggerPair(weapon) ? R.BV(B::bDagger) : minDamage;
  if (dHas(B::bStone) && weapon != uint8_t(B::bCrowbill) && weapon != uint8_t(B::bMace) &&
      weapon != uint8_t(B::bHammer))
    damage = minDamage;
  // The additions above count once for each hit, those below once for the whole attack: 12 with
  // two hits gives 24.
  damage *= hits;
  if ((melee || ranged) && dHas(B::eVulnerability))
    damage +=
        RoundHalfEven(BattleUnit_EffectFactor(battle, targetSide, targetUnit, int32_t(B::eVulnerability)) *
                      R.BV(B::eVulnerability) / 10000.0L);
  if (action == 12) damage = (dHas(B::eEvilProtect) ? R.BV(B::eEvilProtect) : 0) * damage / 100;
  // The bonus grows with each attack on the same enemy: 3 attacks at a rule value of 2 add 6.
  if (aHas(B::tAdjustFire) && A->LastEnemy == targetUnit)
    damage += int64_t(A->AttacksOnLastEnemy) * R.BV(B::tAdjustFire);
  // Stands last because the additions above could have raised the earlier zero again.
  if (dHas(B::pLifesteal)) damage = 0;
  return ClampToInt32(damage);
}

// The mode chooses both the cells and the answer. Cell a is the attacker's place in modes 3 and 6
// and the target's in modes 4 and 5; cell b matters only to a shooter in mode 5. Modes 1, 2 and 3
// return health lost, mass cure power and kill value, the others damage. The mode is also handed
// on as the action, so 5 drops the bonus from behind and 6 counts as a lance charge.
int32_t Battle_CalkHit(TBattle& battle, int32_t side, int32_t unit, int32_t targetSide, int32_t targetUnit,
                       uint8_t mode, TCell cellA, TCell cellB) {
  TBattleState& s = battle.State;
  const TUnit* A = Battle_Unit(s, side, unit);
  const TUnit* D = Battle_Unit(s, targetSide, targetUnit);
  if (!A || !D) return 0;
  const TCell ownCell = BattleUnit_Cell(s, side, unit);
  // An attacker that stays where it is does not charge: mode 0 keeps the lance rule for action 6
  // and the long sword's sweep out of it.
  if (mode == 6 && cellA == ownCell) mode = 0;
  TCell a = ownCell;
  TCell b = BattleUnit_Cell(s, targetSide, targetUnit);
  // A cell that is not given or lies off the map is ignored, and the unit's present cell is used.
  const bool givenA = cellA.Y > 0 && CellMap_Index(cellA) >= 0;
  if ((mode == 3 || mode == 6) && givenA) a = cellA;
  if ((mode == 4 || mode == 5) && givenA) b = cellA;
  if (BattleUnit_HasBonus(s, side, unit, B::eInvulnerability)) return 0;

  int64_t damage = 0, lost = 0, kills = 0, powers = 0;
  // Only the health lost and the kill total ask how much health the target has left; the other
  // answers do not read it (the battle AI keeps them while the target is hurt or healed).
  const bool counts = mode == 1 || mode == 3;
  const TUnitRules& R = battle.UnitRules;
  if (A->AttackClass == AttackMelee) {
    // The target stands where the mode says for the whole computation, flanks included.
    TCellSwap moveTarget(s, targetSide, targetUnit,
                         b == BattleUnit_Cell(s, targetSide, targetUnit) ? TCell{} : b);
    // Both swaps last to the end of this branch, since the facing and direction helpers are given
    // unit numbers and would otherwise see the old places. An empty cell makes a swap do nothing.
    TCellSwap moveAttacker(s, side, unit, a == ownCell ? TCell{} : a);
    damage = Battle_CalkAttackMods(battle, side, unit, targetSide, targetUnit, mode, false, 0, a, b);
    if (counts) lost = CapAtHealth(s, targetSide, targetUnit, int32_t(damage), kills);
    if (BattleUnit_HasBonus(s, side, unit, B::bLongSword) && (mode == 3 || mode == 4 || mode == 6)) {
      for (int32_t flankMode : {3, 2}) {
        const int32_t dir = BattleUnit_AttackDir(s, side, unit, targetSide, targetUnit, flankMode);
        if (dir == 0) continue;
        TCell flank;
        if (!Hex_Neighbour(a.X, a.Y, dir, flank.Y, flank.X)) continue;
        // The sign of the occupant gives the side and its size the unit: -7 is unit 7 of side 2,
        // and 0 is an empty cell.
        const int32_t occupant = CellMap_Get(s.Occupancy, flank);
        const int32_t fSide = occupant > 0 ? 1 : occupant < 0 ? 2 : 0;
        if (fSide != targetSide) continue;
        const int32_t fUnit = std::abs(occupant);
        int32_t hit = Battle_CalkAttackMods(battle, side, unit, fSide, fUnit, 7, false, 0, a, flank);
        // Each swept unit is capped at its own health before it joins the totals, while the main
        // target's damage stays uncapped.
        hit = CapAtHealth(s, fSide, fUnit, hit, kills);
        damage += hit;
        lost += hit;
      }
    }
  } else if (A->AttackClass == AttackRanged) {
    bool engaged;
    if (mode == 5 && cellB.Y > 0 && CellMap_Index(cellB) >= 0) {
      // Judge the shooter's engagement as if the unit on cell b stood on the target cell.
      const int32_t moved = CellMap_Get(s.Occupancy, cellB);
      const int32_t there = CellMap_Get(s.Occupancy, b);
      // The map is changed only while EngagedAt runs. No return may come between these lines, or
      // the units would stay misplaced.
      CellMap_Set(s.Occupancy, cellB, 0);
      CellMap_Set(s.Occupancy, b, moved);
      engaged = EngagedAt(s, side, a);
      CellMap_Set(s.Occupancy, b, there);
      CellMap_Set(s.Occupancy, cellB, moved);
    } else {
      engaged = EngagedAt(s, side, a);
    }
    const int32_t distance = Hex_Distance(a, b);
    damage = Battle_CalkAttackMods(battle, side, unit, targetSide, targetUnit, mode, engaged, distance, a, b);
    // For a shot, damage and loss are the same capped figure: 40 against 25 health gives 25 for
    // both and adds to the kill total.
    damage = lost = CapAtHealth(s, targetSide, targetUnit, int32_t(damage), kills);
  } else if (A->AttackClass == AttackMagic) {
    const TRulesTables& T = R.Rules;
    int64_t sum = 0, count = 0, largest = 0;
    const uint8_t weapon = WeaponKind(*A);
    const int32_t staff = weapon == uint8_t(B::bStaff) ? 1 : 0;
    const int32_t percent = A->Mana + (weapon == uint8_t(B::bWand) ? R.BV(B::bWand) : 0);
    const bool sameSide = side == targetSide;
    for (int32_t slot = 1; slot <= UnitSpellBookSize; ++slot) {
      // Most books hold a few spells: an empty place is passed over before the mana is costed.
      const int32_t spellNo = A->SpellBook[slot - 1].Spell;
      const TSpell* spell = Spell_Of(T, spellNo);
      if (!spell || A->Mana < Spell_CalkManaCost(battle, side, unit, slot, targetSide, targetUnit)) continue;
      // A spell already at work on the target would bring nothing new, so it does not count.
      if (SpellInEffectSlots(*D, spellNo)) continue;
      const int64_t level = A->SpellBook[slot - 1].Value;
      const int32_t duration = spell->Time + staff;
      // The worth of this one spell to the target: effects that help push it up, harm pulls it
      // down. Mode 1 leaves out effects that do not touch health.
      int64_t sv = 0;
      for (int32_t e = 1; e <= 3; ++e) {
        const auto kind = static_cast<E>(spell->Effect[e - 1]);
        if (kind == E::eNone) continue;
        const int32_t v = Spell_CalkPower(battle, spellNo, e, level, percent, targetSide, targetUnit, 0);
        int64_t w = Spell_DurationWeight(v, duration);
        switch (kind) {
          case E::eHit:
            if (mode != 1) sv += w / 2;
            break;
          case E::eCure:
            // A mass cure is judged by the caster's whole side, whichever target was given; a
            // single cure only by this target.
            if (spell->MassEffect) {
              AddSideCure(battle, side, unit, slot, spellNo, e, level, percent, duration, powers, sv);
            } else if (v > 0) {
              sv += w / 2;
            }
            break;
          case E::eDamage:
          case E::eWillLifeSteal:
            if (v < 0) {
              sv += v;
              if (counts) {
                const int32_t health = BattleUnit_Health(s, targetSide, targetUnit);
                // With 20 health and a power of -25 the loss is 20 and a kill is counted; with -8
                // the loss is 8.
                if (health + v <= 0) {
                  lost += health;
                  kills += BattleUnit_AttackValue(*D);
                } else {
                  lost += -int64_t(v);
                }
              }
            }
            if (kind == E::eWillLifeSteal) sv += w / 2;
            break;
          case E::eInitiative:
          case E::eMagicPower:
          case E::eWill:
            if (mode != 1) sv += IntSqrtRound(w);
            break;
          case E::eAttack:
          case E::eAttackBlow:
          case E::eAttackShot:
          case E::eDefenseAll:
          case E::eDefense:
          case E::eProtect:
            if (mode != 1) sv += w;
            break;
          case E::eTotal:
            if (mode != 1) sv += 4 * w;
            break;
          default:
            break;
        }
        if (mode != 1) {
          const int32_t bonus = spell->EffectBonus[e - 1];
          if (bonus == int32_t(B::Regeneration))
            sv += Spell_DurationWeight(int32_t(int64_t(BattleUnit_GetStat(s, targetSide, targetUnit, 1)) *
                                               R.BV(B::Regeneration) / 100),
                                       duration);
          // Takes back the root added for eWill, then tests the target's will against the weight.
          // With w -49 the 7 is removed; will 30 leaves -19, and sv becomes -19. With will 60 the
          // sum is 11 and sv stays 0.
          if (bonus == int32_t(B::eWillLost)) {
            if (kind == E::eWill) sv -= IntSqrtRound(w);
            w += BattleUnit_GetStat(s, targetSide, targetUnit, 8);
            if (w < 0) sv = w - sv;
          }
        }
      }
      bool counted = false;
      // Each branch adds the size of sv, whatever its sign and side. Only a spell worth 0 is left
      // out of the count, so it does not pull the average down.
      if (sameSide && sv > 0) {
        sum += sv;
        counted = true;
      } else if (sameSide || sv >= 0) {
        if (sv != 0) {
          sum += std::llabs(sv);
          counted = true;
        }
      } else {
        sum -= sv;
        counted = true;
      }
      if (counted) ++count;
      largest = std::max<int64_t>(largest, std::llabs(sv));
    }
    // Halfway between the average spell and the best one: worths of 10, 20 and 60 average 30, and
    // with 60 as the largest the result is 45. The test for zero prevents a division by zero.
    damage = count == 0 ? 0 : (sum / count + largest) / 2;
  } else {
    return 0;
  }
  switch (mode) {
    case 1:
      return ClampToInt32(lost);
    case 2:
      // Only mass cures feed this sum, so melee and ranged attackers answer 0 in mode 2.
      return ClampToInt32(powers);
    case 3:
      return ClampToInt32(kills);
    default:
      return ClampToInt32(damage);
  }
}
