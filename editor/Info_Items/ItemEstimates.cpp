/*
 * Works out an item's price by weighted arithmetic on its own record, and its rating by trying it
 * on unit types. The rating works on copies of the types, so the rules tables stay untouched: for
 * each used type it measures the bare unit, arms a copy for each weapon kind, gives it the item,
 * strips everything else and compares strengths. ItemRatingFailures belongs to the last rating
 * alone, so a caller has to read it before rating another item.
 */
#include "editor/Info_Items/ItemEstimates.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "campaign/Equipment.h"
#include "campaign/UnitStrength.h"
#include "engine/Tv6_System/Random.h"

int32_t ItemRatingFailures = 0;

namespace {

constexpr int64_t EquipmentFactor[5] = {2000, 10000, 10000, 20000, 20000};
constexpr int64_t UniqueFactor[5] = {2000, 10000, 20000, 50000, 100000};
constexpr int64_t kPercentLimit = int64_t{1} << 40;
constexpr uint8_t kLance = 12, kPotion = 29, kHorse = 32, kItem = 34;

int64_t Factor(const int64_t (&table)[5], int32_t value) { return table[std::clamp(value, 0, 4)]; }

// Halves to even, exact on integers (den > 0), wide enough for a price's factors.
__int128 RoundHalfEven(__int128 num, __int128 den) {
  // Division truncates towards zero, so a negative remainder is moved up to make q the floor, and
  // one tie test then serves both signs: 5/2 gives 2, 7/2 gives 4 and -7/2 gives -4.
  __int128 q = num / den, r = num % den;
  if (r < 0) {
    r += den;
    --q;
  }
  if (2 * r > den || (2 * r == den && (q & 1) != 0)) ++q;
  return q;
}

int16_t ClampStat(int64_t value) {
  return static_cast<int16_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// Current statistics and bonus lists back to the type's, the bonus set their union.
void ResetToBase(TUnit& unit) {
  unit.CurrentStats = unit.BaseStats;
  std::memcpy(unit.CurrentBonus, unit.Bonus, UnitBonusBytes);
  std::memcpy(unit.CurrentBonusAdd, unit.BonusAdd, UnitBonusBytes);
  std::memset(unit.BonusSet, 0, sizeof unit.BonusSet);
  for (const uint8_t b : unit.Bonus) BonusSet_Include(unit.BonusSet, b);
  for (const uint8_t b : unit.BonusAdd) BonusSet_Include(unit.BonusSet, b);
}

bool Holds(const TUnit& unit, int32_t slot, int32_t item) {
  return unit.Equipment[slot] != 0 && ItemRef_Index(unit.Equipment[slot]) == item;
}

// The item's modifiers by hand, once per slot that holds it.
void ApplyModifiers(TUnit& unit, const TItems& item, int32_t index) {
  int32_t m[UnitStatCount] = {}, a[UnitStatCount] = {};
  int64_t p[UnitStatCount];
  // Percentages are held in hundredths of a percent, 10000 being no change, and multiply from slot
  // to slot: 20 percent in two slots goes 10000, 12000, 14400.
  std::fill(std::begin(p), std::end(p), 10000);
  for (int32_t slot = 0; slot < UnitEquipSlots; ++slot) {
    if (!Holds(unit, slot, index)) continue;
    for (int32_t s = 0; s < UnitStatCount; ++s) {
      const int32_t max = item.Max[s];
      // A negative maximum wins over every positive one, the most negative among negatives.
      if ((m[s] >= 0 && max > m[s]) || (max < 0 && max < m[s])) m[s] = max;
      a[s] += item.Abs[s];
      // Kept where a product with any statistic still fits: hostile percentages over many slots.
      p[s] = std::clamp<int64_t>(RoundRatio(int64_t{item.Prc[s] + 100} * p[s], 100), -kPercentLimit,
                                 kPercentLimit);
    }
    for (const uint8_t b : item.Bonus)
      if (b != 0) BonusSet_Include(unit.BonusSet, b);
  }
  for (int32_t s = 0; s < UnitStatCount; ++s) {
    // The order matters: the maximum replaces the statistic, the additions go on top and the
    // percentage scales the result. In one slot, Max 40, Abs 5 and Prc 20 give (40 + 5) * 12000 /
    // 10000 = 54 whatever the base was; a Max of -10 sets 10.
    int64_t value = unit.CurrentStats[s];
    if (m[s] != 0) value = std::abs(m[s]);
    if (a[s] != 0) value += a[s];
    if (p[s] != 0) value = RoundRatio(value * p[s], 10000);
    unit.CurrentStats[s] = ClampStat(value);
  }
  unit.CurrentStats.Defense = std::max<int16_t>(unit.CurrentStats.Defense, 0);
  unit.CurrentStats.Protect = std::max<int16_t>(unit.CurrentStats.Protect, 0);
  unit.CurrentStats.Initiative = std::max<int16_t>(unit.CurrentStats.Initiative, 1);
}

// The weapon menu's number of kind k for the type's attack class; 0 for a class without one.
int32_t WeaponNumber(const TUnit& type, int32_t kind) {
  switch (type.AttackClass) {
    case AttackMelee:
      return kind + 1 + (type.Dagger ? 14 : 0);
    case AttackRanged:
      return kind + 7;
    case AttackMagic:
      // Each kind starts 6 numbers after the one before, 33 for kind 19 and 39 for kind 20, and
      // the draw is added to that start.
      return 6 * (kind - 19) + 33 + Random(5);
    default:
      return 0;
  }
}

}  // namespace

int32_t Calc_ItemValue(const TRulesTables& rules, int32_t item) {
  if (!TRangeArray<TItems, 1, MaxItems>::InRange(item)) return 1;
  const TItems& it = rules.ItemTable[item];
  int64_t v = 200000;
  for (const uint8_t b : it.Bonus)
    if (b != 0) v += 500000;
  const TUnitStats& abs = it.Abs;
  v += int64_t{abs.Hits} * 10000;
  v += abs.Initiative > 0 ? int64_t{abs.Initiative} * 30000 : int64_t{abs.Initiative} * 15000;
  v += int64_t{abs.AttackBlow} * 50000 + int64_t{abs.AttackShot} * 60000 + int64_t{abs.Defense} * 70000 +
       int64_t{abs.MagicPower} * 30000;
  v += abs.Will > 0 ? int64_t{abs.Will} * 10000 : int64_t{abs.Will} * 5000;
  v += int64_t{abs.Will} * 10000;
  // One bonus without modifiers, at equipment type 1 and rarity 1, costs 700000 * 10000 * 10000 /
  // 10^12 = 70. A plain item at 0 and 0 comes to 0.8 and rounds to 1.
  const __int128 price = RoundHalfEven(
      static_cast<__int128>(v) * Factor(EquipmentFactor, it.EquipmentType) * Factor(UniqueFactor, it.Unique),
      static_cast<__int128>(1000000000000));
  if (price == 0) return 1;
  return static_cast<int32_t>(
      std::clamp<__int128>(price, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t Calc_ItemRating(const TUnitRules& unitRules, int32_t item) {
  // Cleared before the early returns, so an item that gets no rating does not show the failures of
  // the one before.
  ItemRatingFailures = 0;
  const TRulesTables& rules = unitRules.Rules;
  if (!TRangeArray<TItems, 1, MaxItems>::InRange(item)) return 0;
  const TItems& it = rules.ItemTable[item];
  if (it.MainType >= kItem) return 0;
  int64_t sum = 0, count = 0;
  std::vector<int32_t> returned;
  const int32_t types = std::min(rules.UnitCount, MaxUnitTypes);
  for (int32_t w = 1; w <= types; ++w) {
    const TUnit& type = rules.UnitTypeTable[w];
    if (!type.Used) continue;
    TUnit bare = type;
    std::fill(std::begin(bare.Equipment), std::end(bare.Equipment), 0);
    ResetToBase(bare);
    Unit_CalkStrength(unitRules, bare);
    const int32_t s0 = bare.Strength;
    const TItemKindSet kinds = Unit_WeaponKinds(type);
    int32_t taken = 0;
    for (int32_t k = 0; k <= 22 && taken < 14; ++k) {
      if (!ItemKindSet_Has(kinds, k)) continue;
      ++taken;
      const int32_t weapon = WeaponNumber(type, k);
      if (weapon == 0) continue;
      TUnit unit = type;
      Unit_Recalc(unitRules, unit, RecalcNewChosen, weapon, returned);
      if (unit.Equipment[0] == 0) {
        ++ItemRatingFailures;
        continue;
      }
      // Lance and horse are tried as a pair. The partner has to be in place before Unit_CanEquip
      // is asked about the unit; it is stripped again below.
      if (it.MainType == kLance) {
        unit.Equipment[12] = Unit_FindUsableItem(rules, unit, kHorse);
        Unit_Recalc(unitRules, unit, RecalcRefresh, -1, returned);
      } else if (it.MainType == kHorse) {
        unit.Equipment[0] = Unit_FindUsableItem(rules, unit, kLance);
        Unit_Recalc(unitRules, unit, RecalcRefresh, -1, returned);
      }
      const uint8_t answer = Unit_CanEquip(rules, unit, item, 0);
      if (answer != EquipAllowed && answer != EquipAlreadyUsed) continue;
      Unit_ApplicableItems(unitRules, unit, item, -1, returned, 1.0f);
      for (int32_t slot = 0; slot < UnitEquipSlots; ++slot)
        if (!Holds(unit, slot, item)) unit.Equipment[slot] = 0;
      // The recalculations above worked on a fuller outfit. Starting again from the type's own
      // statistics, with only the item's slots left, makes the difference from s0 the item's
      // alone.
      ResetToBase(unit);
      if (it.MainType != kPotion) ApplyModifiers(unit, it, item);
      Unit_CalkStrength(unitRules, unit);
      int32_t gain = unit.Strength - s0;
      // The halving drops the fraction: a gain of 9 counts as 4, and a gain of 1 becomes 0 and
      // stays out of the average.
      if (it.MainType == kLance || it.MainType == kHorse) gain /= 2;
      if (gain > 0) {
        sum += gain;
        ++count;
      }
    }
  }
  return count > 0 ? static_cast<int32_t>(sum / count) : 0;
}
