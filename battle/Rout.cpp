/*
 * Decides whether the side facing the actor gives up, and ends the battle if so. Battle_CheckRout
 * sums a weighted strength for both sides while noting which natures rule out surrender or flight,
 * then compares the sums. If the enemy is outmatched, average speeds choose between the two
 * endings, which are written into its units' Fate and its Outcome for Battle_CalkResults to read.
 */
#include <algorithm>
#include <array>
#include <cstring>

#include "battle/BattleField.h"
#include "battle/HitsSupport.h"
#include "battle/TurnEnd.h"

namespace {

using B = TBonusType;
constexpr uint8_t NatureUndead = 3;
constexpr uint8_t NatureAnimal = 4;
constexpr int32_t PlayerArmy = 0;

// Returns a separate copy, so changing it does not alter the unit.
TUnitStats BaseStats(const TUnit& u) {
  TUnitStats base;
  std::memcpy(&base, u.BattleStatsCopy, sizeof base);
  return base;
}

// health / base, taken as whole when the base is missing.
long double HealthShare(int32_t health, int32_t base) { return base > 0 ? (long double)health / base : 1.0L; }

}  // namespace

void Battle_CheckRout(TBattle& battle, int32_t actorSide) {
  TBattleState& s = battle.State;
  const int32_t E = OtherSide(actorSide), O = actorSide;
  TBattleArmy* enemy = Battle_Side(s, E);
  // The player's army is not tested, and LiveCount must be nonzero.
  if (!enemy || !Battle_Side(s, O) || enemy->ArmyId == PlayerArmy || enemy->LiveCount == 0) return;
  std::array<int64_t, 3> points{}, strength{};
  std::array<bool, 3> surrender{false, true, true}, flight{false, true, true};
  for (int32_t side = 1; side <= 2; ++side) {
    const TBattleArmy& army = *Battle_Side(s, side);
    for (int32_t k = 1; k <= std::clamp(army.UnitCount, 0, BattleUnitsPerSide); ++k) {
      const TUnit& u = army.Units[k - 1];
      if (u.Health <= 0) continue;
      // The first unit of the tested side counts triple, which makes a rout less likely while it
      // lives.
      const int64_t w = (k == 1 && side == E) ? 3 : 1;
      const int32_t h = u.Health;
      const TUnitStats base = BaseStats(u);
      const long double R = u.Strength;
      int64_t v = 0;
      switch (u.AttackClass) {
        case AttackMelee:
          points[size_t(side)] += 2;
          // At half health a unit of Strength 100 gives 75, or 300 in round 0, when melee counts
          // fourfold.
          v = RoundHalfEven((HealthShare(h, base.Hits) * 0.5L + 0.5L) * R * w);
          if (s.Round == 0) v *= 4;
          if (s.Round == 1) v *= 2;
          break;
        case AttackRanged:
          points[size_t(side)] += 1;
          v = RoundHalfEven((HealthShare(h, base.Hits) * 0.7L + 0.3L) * R * w);
          if (s.Round == 0) v *= 2;
          if (u.Engaged) v /= 2;
          break;
        case AttackMagic:
          v = RoundHalfEven((HealthShare(h, base.Hits) * 0.9L + 0.1L) * R * w);
          if (BattleUnit_HasBonus(s, side, k, B::ThePhantom) ||
              BattleUnit_HasBonus(s, side, k, B::pLifesteal) ||
              BattleUnit_HasBonus(s, side, k, B::bInvincible)) {
            v *= 20;
          } else {
            // Low mana cuts the value sharply: with MagicPower 60, Mana 20 keeps it whole but Mana
            // 19 leaves 19/60. The zero test protects the division.
            if (base.MagicPower / 3 > u.Mana && base.MagicPower != 0)
              v = RoundHalfEven((long double)u.Mana * v / base.MagicPower);
            if (u.Engaged) v /= 2;
          }
          break;
        default:
          break;
      }
      strength[size_t(side)] += v;
      // One living undead or animal on either side rules out surrender for both; an undead also
      // bars flight for its own side.
      if (u.Nature == NatureUndead) {
        surrender[1] = surrender[2] = false;
        flight[size_t(side)] = false;
      } else if (u.Nature == NatureAnimal) {
        surrender[1] = surrender[2] = false;
      }
    }
  }
  // Magic earns no points, so a side with only casters, or with a single shooter besides them,
  // counts half.
  for (int32_t side = 1; side <= 2; ++side)
    if (points[size_t(side)] < 2) strength[size_t(side)] /= 2;
  if (points[size_t(E)] > 1 && enemy->LiveCount >= enemy->StartCount / 2) strength[size_t(E)] *= 2;
  if ((s.BattleKind == 5 || s.BattleKind == 6) && E == 2) flight[size_t(E)] = false;
  // The actor's side must be more than four times as strong: 401 against 100 passes, 400 does not.
  if (!((long double)strength[size_t(O)] * 0.25L > (long double)strength[size_t(E)] &&
        (surrender[size_t(E)] || flight[size_t(E)])))
    return;
  s.Ended = 1;
  std::array<int64_t, 3> speed{};
  for (int32_t side = 1; side <= 2; ++side) {
    const TBattleArmy& army = *Battle_Side(s, side);
    int64_t sum = 0;
    for (int32_t k = 1; k <= std::clamp(army.UnitCount, 0, BattleUnitsPerSide); ++k) {
      const TUnit& u = army.Units[k - 1];
      if (u.Health <= 0) continue;
      long double f = 0;
      if (u.AttackClass == AttackMelee)
        f = 1.0L;
      else if (u.AttackClass == AttackRanged)
        f = 0.8L;
      else if (u.AttackClass == AttackMagic)
        f = 0.6L;
      else
        continue;
      sum += RoundHalfEven(HealthShare(u.Health, BaseStats(u).Hits) * f * u.CurrentStats.Initiative);
    }
    // Units of other attack classes add nothing to the sum but still count in LiveCount, lowering
    // the average.
    speed[size_t(side)] = army.LiveCount > 0 ? sum / army.LiveCount : 0;
  }
  // Equal speed is not enough to flee.
  const bool flee = flight[size_t(E)] && speed[size_t(O)] < speed[size_t(E)];
  for (int32_t k = 1; k <= std::clamp(enemy->UnitCount, 0, BattleUnitsPerSide); ++k) {
    TUnit& u = enemy->Units[k - 1];
    // The fallen keep the Fate they already have.
    if (u.Health > 0) u.Fate = flee ? 4 : 3;
  }
  enemy->Outcome = flee ? 2 : 4;
}
