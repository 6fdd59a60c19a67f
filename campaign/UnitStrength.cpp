/*
 * Rates a unit as a 16-bit strength: attack value A times durability value D, plus health H, all
 * scaled by a multiplier M. Values are fixed-point, 10000 to the point, and R rounds the
 * intermediate results. The items of slots 9 and 10 are applied to the unit itself during the
 * calculation, then undone by restoring the saved statistics and bonuses. The wound routine
 * applies its effect first, so that the rating is taken from the changed statistics.
 */
#include "campaign/UnitStrength.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "campaign/Equipment.h"

namespace {

using B = TBonusType;

// Every intermediate value is a 64-bit integer x 10000, rounded half to even when stored. The
// values stay far inside a double's exact range; only the final product needs more (below).
int64_t R(double value) {
  // NaN fails to equal itself; casting it to an integer would be undefined, so it becomes 0.
  if (!(value == value)) return 0;
  // Just under the int64_t maximum of about 9.22e18, so infinities and huge quotients can still be
  // cast.
  const double limit = 9.0e18;
  return static_cast<int64_t>(std::nearbyint(std::clamp(value, -limit, limit)));
}
using LD = double;

// Refers to the live unit, so Has also sees bonuses that the slot items add after this object is
// built.
struct TRating {
  const TUnitRules& Rules;
  const TUnit& U;
  bool Has(B b) const { return BonusSet_Has(U.BonusSet, int(b)); }
  int64_t BV(B b) const { return Rules.BV(b); }
};

}  // namespace

void Unit_CalkStrength(const TUnitRules& rules, TUnit& unit) {
  if (unit.CurrentStats.Hits == 0) {
    unit.Strength = 0;
    unit.StrengthWithItems = 0;
    return;
  }
  // The item loop changes the unit in place. Any return added below it must restore both copies
  // first.
  uint8_t savedSet[BonusSetBytes];
  std::memcpy(savedSet, unit.BonusSet, sizeof savedSet);
  const TUnitStats savedStats = unit.CurrentStats;
  const TRating t{rules, unit};
  const TRulesTables& table = rules.Rules;
  const uint8_t attackClass = unit.AttackClass;
  const uint8_t weapon = unit.CurrentBonus[2];
  auto weaponIs = [&](B b) { return weapon == uint8_t(b); };

  int64_t H = int64_t(unit.CurrentStats.Hits) * 10000;
  LD M = 10000;
  int64_t P = 0;
  // Slots count from 1, so these are cells 8 and 9 of Equipment. Each item found also adds 0.75 to
  // P, which is later subtracted from S1 and S2.
  for (int32_t slot = 9; slot <= 10; ++slot) {
    const int32_t reference = unit.Equipment[slot - 1];
    const TItems* item = Item_Of(table, reference);
    if (!item) continue;
    if (item->dHit > 0) H += R(LD(item->dHit) / 3 * 10000);
    if (item->dWound > 0 && unit.WoundCapacity > 0)
      H += R(LD(unit.FullHealth) / unit.WoundCapacity / 3 * 10000);
    if (item->dMana > 0 && attackClass == AttackMagic) H += R(LD(item->dMana) / 4 * 10000);
    Equipment_ApplyItems(table, unit, &reference, 1);
    P += 7500;
  }
  const TUnitStats& s = unit.CurrentStats;
  if (unit.Nature != uint8_t(TUnitKind::Undead)) H += int64_t(s.Will) * 10000;

  int64_t regeneration = 0;
  if (t.Has(B::Regeneration)) regeneration += t.BV(B::Regeneration);
  if (t.Has(B::bRegeneration)) regeneration += t.BV(B::bRegeneration);
  if (t.Has(B::pRegeneration)) regeneration += t.BV(B::pRegeneration);
  // Rg and Q are both percentages of H before either changes it: 50 points (500000) with
  // regeneration 10 give Rg = 50000.
  const int64_t Rg = R(LD(H) * regeneration / 100);
  const int64_t Q = t.Has(B::Poisoned) ? R(LD(H) * t.BV(B::Poisoned) / 100) : 0;
  const int64_t G = t.Has(B::pDegenerate) ? t.BV(B::pDegenerate) * 10000 : 0;
  H = H + Rg - Q - G;

  int64_t evasion = 0;
  if (t.Has(B::bEvasive)) evasion += t.BV(B::bEvasive);
  if (t.Has(B::Evasive)) evasion += t.BV(B::Evasive);
  if (t.Has(B::Terrible) || t.Has(B::pTerrible)) evasion += 6 * t.BV(B::eFear);
  // The share left after evasion, so 20 gives 8000, or 0.8.
  const int64_t E = R(LD(100 - evasion) / 100 * 10000);
  const int64_t O = attackClass == AttackRanged ? 50000 : attackClass == AttackMagic ? 100000 : 0;

  int64_t S1 = 0, S2 = 0;
  const bool untouchable = t.Has(B::ThePhantom) || t.Has(B::pLifesteal) || t.Has(B::bInvincible);
  // Adds H / divisor, weighted 5 down to 1 as k rises. The divisor is never taken below 5 points
  // (50000), where the formula reduces to H / 5; this also covers zero and negative divisors.
  auto grow = [&](int64_t& sum, int64_t k, int64_t divisor) {
    if (divisor > 50000)
      sum += R(LD(6 - k) * H / divisor * 10000);
    else
      sum += R(LD(6 - k) * H / 5);
  };
  for (int64_t k = 1; k <= 5; ++k) {
    if (untouchable) {
      grow(S1, k, G);
      grow(S2, k, G);
      continue;
    }
    // The opposing value runs from 20 to 60 points before evasion and defense. With k = 1, E =
    // 10000, Defense 10 and no other terms, X is 200000 - 100000 = 100000.
    int64_t X = 10 * (k + 1) * E + G + Q - Rg - int64_t(s.Defense) * 10000;
    if (t.Has(B::StrongArmor)) X -= R(LD(s.Defense) * t.BV(B::StrongArmor) / 200 * 10000);
    if (t.Has(B::pGuard)) X -= R(LD(t.BV(B::pGuard)) / 3 * 10000);
    grow(S1, k, X);
    const int64_t Y = 5 * (k + 2) * E - int64_t(s.Protect) * 10000 - O;
    grow(S2, k, Y);
  }
  // 15 is the sum of the weights, while S2 is divided by 9 and so comes out larger for equal sums.
  // The floor of 5000 keeps the divisors in the exponentials below positive.
  S1 = std::max<int64_t>(R(LD(S1) / 15) - P, 5000);
  S2 = std::max<int64_t>(R(LD(S2) / 9) - P, 5000);

  // Rises from 0 towards 10000 with initiative: 15 gives 5000, 30 gives 8889.
  const int64_t I = R((1 - 1 / (std::pow(LD(s.Initiative) / 15, 3) + 1)) * 10000);
  // The exponential term approaches 7 points as S1 grows; S1 = 30000 gives 7 / e, about 25752.
  int64_t D1 = I + R(7 * 10000 * std::exp(LD(-3) * 10000 / S1));
  const int64_t D2 = I + R(7 * 10000 * std::exp(LD(-3) * 10000 / S2));
  if ((attackClass == AttackMelee && weaponIs(B::bPike)) || attackClass == AttackRanged) D1 += 15000;
  if (attackClass == AttackMagic) D1 += 30000;
  // The weaker side counts three times: 40000 and 20000 give 25000, not 30000.
  const int64_t D = R(LD(3 * std::min(D1, D2) + std::max(D1, D2)) / 4);

  // Attack.
  int64_t x = 0, v = 0, y = 0, A = 0;
  if (attackClass == AttackMelee || attackClass == AttackRanged) {
    x = int64_t(attackClass == AttackMelee ? s.AttackBlow : s.AttackShot) * 10000;
    int64_t sum = 0;
    // Each band holds a defense, the result at the 5 point minimum, and a weight. For x = 200000
    // the sum is 1450000, so v = 96667 is the weighted average that gets through and y = 103333
    // the part lost.
    const int64_t bands[5][3] = {{50000, 250000, 5},
                                 {100000, 200000, 4},
                                 {150000, 150000, 3},
                                 {200000, 100000, 2},
                                 {250000, 50000, 1}};
    for (const auto& band : bands) sum += x - band[0] <= 50000 ? band[1] : (x - band[0]) * band[2];
    v = R(LD(sum) / 15);
    y = x - v;
  }
  // A blow at p percent of x, less the average loss y, and at least 5 points.
  auto z = [&](int64_t p) { return std::max<int64_t>(R(LD(x) * p / 100) - y, 50000); };
  auto stun = [&](int64_t b) { return R(LD(b) * 30 / 100 * 10000); };
  auto swordValue = [&] {
    const int64_t p = t.Has(B::BackStrike) ? t.BV(B::bSword) + t.BV(B::BackStrike) : t.BV(B::bSword);
    return v + R(1.5 * z(p));
  };
  // Cancels a percentage of the loss: with a bonus of 50 and y = 100000, only 50000 is taken from
  // x.
  auto axeValue = [&] { return x - R(LD(y) * (1 - LD(t.BV(B::bAxe)) / 100)); };
  auto maceStun = [&] { return stun(t.Has(B::StunBlow) ? t.BV(B::eStunedMedium) : t.BV(B::eStunedLight)); };
  if (attackClass == AttackMagic) {
    x = int64_t(s.MagicPower) * 10000;
    v = x;
    y = 0;
    A = x;
  } else if (attackClass == AttackRanged) {
    if (weaponIs(B::bBow))
      A = 2 * x;
    else if (weaponIs(B::bArbalet))
      A = x + R(LD(t.BV(B::bArbalet)) * 12 / 100 * 10000);
    else
      A = x;
  } else if (attackClass == AttackMelee) {
    switch (B(weapon)) {
      case B::bSword:
        A = swordValue();
        break;
      case B::bAxe:
        A = axeValue();
        break;
      case B::bCrowbill:
        // The remaining loss share is applied three times, so a bonus of 50 leaves an eighth of y.
        // The dagger variant below applies it twice.
        A = x - R(LD(y) * std::pow(1 - LD(t.BV(B::bCrowbill)) / 100, 3));
        break;
      case B::bMace:
        A = v + maceStun();
        break;
      case B::bPitchfork:
        A = z(t.BV(B::bPitchfork)) + v + 50000;
        break;
      case B::bSpear:
        A = v + R(LD(z(t.BV(B::bSpear))) / 3);
        break;
      case B::bLongSword:
        A = v + R(1.25 * z(t.BV(B::bLongSword)));
        break;
      case B::bHalberd:
        A = x - R(LD(y) * (1 - LD(t.BV(B::bHalberd)) / 100)) + 50000;
        break;
      case B::bHammer:
        A = v + stun(t.Has(B::StunBlow) ? t.BV(B::eStunedHeavy) : t.BV(B::eStunedMedium));
        break;
      case B::bPike:
        A = v + R(LD(z(t.BV(B::bPike))) / 3);
        break;
      case B::bLance:
        A = v + R(LD(x) * t.BV(B::bLance) / 100 * 0.5);
        if (t.Has(B::pRammingAttack) || t.Has(B::tTournamentHero)) A = R(LD(A) * 1.25);
        break;
      case B::bSpectral:
        A = 3 * x;
        break;
      case B::bSwordDagger:
        A = R(1.3 * swordValue());
        break;
      case B::bAxeDagger:
        A = R(1.3 * axeValue());
        break;
      case B::bCrowbillDagger:
        A = R(1.3 * (x - R(LD(y) * std::pow(1 - LD(t.BV(B::bCrowbill)) / 100, 2))));
        break;
      case B::bMaceDagger:
        A = R(1.3 * (v + R(1.25 * maceStun())));
        break;
      default:
        A = x;
        break;
    }
  }

  const bool magic = attackClass == AttackMagic;
  // Order matters from here on: percentages act on A as accumulated so far, while M gathers
  // factors for the final product.
  int64_t u = 0;
  if (t.Has(B::VampireBat)) u += t.BV(B::VampireBat);
  if (t.Has(B::bVampire)) u += t.BV(B::bVampire);
  if (u > 0) A = R(LD(A) * (LD(u) / 100 + 1));
  if (t.Has(B::PoisonStrike) || t.Has(B::pPoisonStrike)) A += R(LD(t.BV(B::ePoison)) * 60 / 100 * 10000);
  int64_t c = 0;
  if (t.Has(B::tFencingMaster)) c += t.BV(B::tFencingMaster);
  if (t.Has(B::CounterBlow)) c += t.BV(B::CounterBlow);
  if (c > 0) A += R(LD(std::max<int64_t>(R(LD(A) * c / 100) - y, 50000)) / 3);
  // The plain sword is left out because swordValue has already added BackStrike to its percentage.
  if (t.Has(B::BackStrike) && !weaponIs(B::bSword))
    A += R(1.5 * std::max<int64_t>(R(LD(A) * t.BV(B::BackStrike) / 100) - y, 50000));
  if (t.Has(B::Penetrate)) A += R(LD(t.BV(B::Penetrate)) * y / 100);
  // Mace and hammer already use StunBlow to pick a stronger stun value.
  if (t.Has(B::StunBlow) && !weaponIs(B::bMace) && !weaponIs(B::bHammer)) A += stun(t.BV(B::eStunedLight));
  if ((t.Has(B::NightFight) || t.Has(B::pNightFight)) && attackClass == AttackRanged)
    A = R(LD(A) * (LD(t.BV(B::eDarkness)) * 4 / 200 + 1));
  if (t.Has(B::MagicWeapon) && !magic) A += R(LD(x) * t.BV(B::MagicWeapon) / 100);
  if (t.Has(B::SilverWeapon) && !magic) A += R(LD(x) * t.BV(B::SilverWeapon) / 500);
  if (t.Has(B::BlessedWeapon) && !magic) A += R(LD(t.BV(B::BlessedWeapon)) / 4 * 10000);
  if (t.Has(B::StrongHelm)) A = R(LD(A) * (LD(t.BV(B::eStunedLight)) / 400 + 1));
  // An attack of 0 gives the recovery nothing to divide by: it adds nothing then.
  if ((t.Has(B::PowerRecovering) || t.Has(B::pPowerRecovering)) && magic && A != 0)
    M = R(M * std::pow(LD(t.BV(B::PowerRecovering)) / A * 10000 + 1, 2));
  if (t.Has(B::Fearless) || t.Has(B::pFearless)) A = R(LD(A) * (LD(t.BV(B::eFear)) * 6 / 600 + 1));
  if (t.Has(B::ProtectExplosion)) M = R(M * 1.001);
  if (t.Has(B::pRedneck)) A += t.BV(B::pRedneck) * 10000;
  if (t.Has(B::pNoble)) M = R(M * (LD(t.BV(B::pNoble)) / 400 + 1));
  if (t.Has(B::pMarauder)) M = R(M * 1.001);
  // D is already fixed, so this raises only the separate health term of the rating.
  if (t.Has(B::Ambush) || t.Has(B::pAmbush)) H += R(LD(x) * t.BV(B::pAmbush) / 100);
  if (t.Has(B::bQuake) || t.Has(B::pCounterSpear) || t.Has(B::pPowerfulStrike) || t.Has(B::pAimedShot) ||
      t.Has(B::pPiercingShot) || t.Has(B::pCloseShot) || t.Has(B::pParry) || t.Has(B::pCover) ||
      t.Has(B::pDefense) || t.Has(B::bMeditation))
    M = R(M * 1.05);
  if (t.Has(B::pBloodRage) && !magic) A = R(LD(A) * 1.25);
  if (t.Has(B::pRammingAttack) && weaponIs(B::bLance)) A = R(LD(A) * 1.25);
  if (t.Has(B::pSuppressionWill)) M = R(M * 1.001);
  if (t.Has(B::pGodWarrior)) A += int64_t(s.Will) * 10000;
  if (t.Has(B::pPreacher)) M = R(M * 1.05);
  if (t.Has(B::pUngodly)) M = R(M * 1.05);
  if (weaponIs(B::bLance)) {
    // Each point of m is a tenth: 2 gives a factor of 1.2.
    int64_t m = t.Has(B::tTournamentHero) ? 2 : 0;
    if (t.Has(B::Stability)) m += t.BV(B::Stability);
    M = R(M * (LD(m) / 10 + 1));
  }

  // Beyond the 16-bit range the rating saturates instead of wrapping.
  const long double rating = (static_cast<long double>(A) * D + static_cast<long double>(H) * 10000) * M *
                             unit.StrengthMultipler / 10 / 1000000000000.0L;
  // Dividing by 1e12 removes the scales of A, D and M, and a StrengthMultipler of 10 is neutral. A
  // = 200000, D = 20000, H = 500000 and M = 10000 then give 20 * 2 + 50 = 90.
  int64_t strength =
      rating == rating ? static_cast<int64_t>(std::nearbyint(std::clamp(rating, -1.0e18L, 1.0e18L))) : 0;
  strength = std::clamp<int64_t>(strength, 0, 65535);
  unit.Strength = uint16_t(strength);
  int64_t withItems = strength;
  for (int32_t reference : unit.Equipment) {
    const TItems* item = Item_Of(table, reference);
    if (item) withItems += item->Strength / 10;
  }
  unit.StrengthWithItems = uint16_t(std::clamp<int64_t>(withItems, 0, 65535));

  // Takes the slot items' effects off again; s and t refer to the unit and would read the restored
  // values after this.
  std::memcpy(unit.BonusSet, savedSet, sizeof savedSet);
  unit.CurrentStats = savedStats;
}

// The effect must come first, since the rating reads CurrentStats; if it leaves no hits, both
// strengths become 0.
void Unit_ApplyWounds(const TUnitRules& rules, TUnit& unit, uint8_t mode) {
  Unit_ApplyEffect(unit, mode);
  Unit_CalkStrength(rules, unit);
}
