/*
 * Turns a fought battle into outcomes, strength totals and experience. Battle_CalkResults settles
 * outcomes still open by who is left standing, has Battle_CalkArmyStrength weigh both sides, then
 * shares each side's experience among its units by merit. Factors and experience are carried in
 * ten-thousandths and rounded at several steps, so regrouping the arithmetic can change results.
 * With copyOnly set, the two armies are just copied out.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "battle/HitsSupport.h"
#include "battle/Simulate.h"

namespace {

constexpr int32_t PlayerArmy = 0;

long double HealthShare(int32_t health, int32_t limit) {
  return limit > 0 ? (long double)health / limit : 0.0L;
}

// The experience factor of side s against the other side's strength, clamped to [10^8 / C, C].
int64_t StrengthRatioFactor(int64_t own, int64_t other, int64_t C) {
  // C = 20000 allows factors from 0.5 to 2, since low = 10^8 / 20000 = 5000.
  const int64_t low = C > 0 ? RoundHalfEven(1e8L / C) : 10000;
  if (own <= 0)
    return other > 0 ? std::max(C, low) : 10000;  // nothing fit came: the other side counts in full
  const int64_t r = RoundHalfEven((long double)other / own * 10000.0L);
  const long double q = r / 10000.0L;
  // Ratios below 1 are squared and larger ones take the root: 0.8 gives 6400, while 4 gives 20000,
  // before the clamp.
  const int64_t F = r < 10000 ? RoundHalfEven(q * q * 10000.0L) : RoundHalfEven(std::sqrt(q) * 10000.0L);
  return std::clamp(F, std::min(low, C), std::max(low, C));
}

}  // namespace

void Battle_CalkArmyStrength(TBattleArmy& side) {
  side.Strength = side.StrengthLeft = 0;
  int64_t strength = 0, left = 0;
  for (int32_t k = 1; k <= std::clamp(side.StartCount, 0, BattleUnitsPerSide); ++k) {
    const TUnit& u = side.Units[k - 1];
    const long double U = u.Strength;
    const int32_t L = u.FullHealth;
    // Half the weight is fixed and half follows health: U = 200 at half health adds 150.
    strength += RoundHalfEven((HealthShare(u.BattleStartHealth, L) * 0.5L + 0.5L) * U);
    switch (u.Fate) {
      case 0:
      case 2:
        left += RoundHalfEven((HealthShare(u.Health, L) * 0.9L + 0.1L) * U);
        break;
      case 3:
        left += RoundHalfEven((HealthShare(u.Health, L) * 0.8L + 0.2L) * U);
        break;
      case 4:
        left += RoundHalfEven((HealthShare(u.Health, L) * 0.7L + 0.3L) * U);
        break;
      case 5:
        left += RoundHalfEven(U * 0.1L);
        break;
      default:
        break;
    }
  }
  side.Strength = ClampToInt32(strength);
  side.StrengthLeft = ClampToInt32(left);
}

void Battle_CalkResults(TBattle& battle, TBattleArmy& side1, TBattleArmy& side2, bool copyOnly) {
  TBattleState& s = battle.State;
  if (!copyOnly) {
    int32_t standing[2] = {0, 0};
    for (int32_t i = 0; i < 2; ++i) {
      const TBattleArmy& army = s.Sides[size_t(i)];
      for (int32_t k = 1; k <= std::clamp(army.UnitCount, 0, BattleUnitsPerSide); ++k)
        if (army.Units[k - 1].Fate == 0 || army.Units[k - 1].Fate == 2) ++standing[i];
    }
    for (int32_t i = 0; i < 2; ++i) {
      TBattleArmy& own = s.Sides[size_t(i)];
      TBattleArmy& other = s.Sides[size_t(1 - i)];
      // Only an outcome still at 1 changes, so the 2 or 4 set by Battle_CheckRout stays. If
      // neither side has a unit standing, both are left alone.
      if (standing[i] > 0 && standing[1 - i] == 0) {
        if (own.Outcome == 1) own.Outcome = 0;
        if (other.Outcome == 1) other.Outcome = 3;
      }
    }
    // Both sides must be weighed before the next loop, because each side's factor reads the
    // other's totals.
    for (TBattleArmy& army : s.Sides) Battle_CalkArmyStrength(army);
    const int64_t C = battle.Rules.ExpCorrection[1];
    for (int32_t i = 0; i < 2; ++i) {
      TBattleArmy& own = s.Sides[size_t(i)];
      const TBattleArmy& other = s.Sides[size_t(1 - i)];
      const int64_t F = StrengthRatioFactor(own.Strength, other.Strength, C);
      own.StrengthFactor =
          float((long double)F * (int64_t(other.Strength) - other.StrengthLeft) / 80.0L / 10000.0L);
      own.ExpScale = 1.0f;
      const int64_t X = RoundHalfEven((long double)own.StrengthFactor * own.ExpScale * 10000.0L);
      const bool player = own.ArmyId == PlayerArmy;
      const int64_t base = RoundHalfEven((long double)X * (player ? own.HeroExpFactor : own.ExpFactor));
      const int64_t addition = int64_t(player ? own.HeroExpBonus : own.ExpBonus) * 10000;
      const int32_t count = std::clamp(own.UnitCount, 0, BattleUnitsPerSide);
      long double merit = 0;  // merits are unbounded: sum them without overflow
      for (int32_t k = 1; k <= count; ++k) merit += (long double)own.Units[k - 1].Merit;
      int64_t total = 0;
      // Guards the division by merit; without merit no unit is touched and ExpTotal becomes 0.
      if (merit > 0) {
        for (int32_t k = 1; k <= count; ++k) {
          TUnit& u = own.Units[k - 1];
          // Its merit stays in the sum, so its share is lost rather than spread over the others.
          if (u.Fate == 6) {
            u.BattleExperience = 0;
            continue;
          }
          // Each unit gets the whole addition but only its part of base: base 600000, merit 30
          // less 10 of 100 gives 120000, or 12 experience.
          long double e = (long double)RoundHalfEven(
              addition + (long double)base * ((long double)u.Merit - (long double)u.RetreatValue) / merit);
          const int64_t N = u.NextLevelExperience;
          if (player) {
            const int64_t tier = u.Level, grade = u.ExperienceLevel;
            const int64_t cap = u.TypeIndex >= 1 && u.TypeIndex <= 6 ? int64_t(own.HeroLevelCap) - 1 + tier
                                                                     : int64_t(own.UnitLevelCap) - 1;
            if (cap <= tier + grade) {
              const long double next = N != 0 ? (long double)u.Experience / N : 0.0L;
              // Experience shrinks with the distance past the cap: exactly at it with no progress
              // it stays whole, one level past it is divided by about 1.75.
              const int64_t p = RoundHalfEven(((tier + grade) - cap + next) * 10000.0L);
              const long double pq = p / 10000.0L;
              e = (long double)RoundHalfEven(e / (pq * pq / 1.3333L + 1.0L));
            }
          }
          // One battle's gain is limited by the next level's need: N = 336 allows about 72, and N
          // = 0 allows none.
          const long double top =
              N > 0 ? (long double)RoundHalfEven(N / (3.6339L + N / 335.78L) * 10000.0L) : 0.0L;
          e = std::clamp(e, 0.0L, std::max(top, 0.0L));
          u.BattleExperience = ClampToInt32(RoundHalfEven(e / 10000.0L));
          total += u.BattleExperience;
        }
      }
      own.ExpTotal = ClampToInt32(total);
    }
  }
  side1 = s.Sides[0];
  side2 = s.Sides[1];
}
