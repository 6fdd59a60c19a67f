#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "campaign/UnitStrength.h"
#include "editor/Info_Items/ItemEstimates.h"
#include "engine/Tv6_System/Random.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

struct TValueCase {
  const char* What;
  int32_t EquipmentType, Unique;
  int32_t BonusBytes;
  int16_t AbsInitiative, AbsWill, AbsAttackBlow;
  int32_t Price;
};

TEST(ItemValue, FollowsTheModifiersBonusesAndFactors) {
  TUnitRulesFixture f;
  const TValueCase cases[] = {
      {"plain", 1, 1, 0, 0, 0, 0, 20},
      {"two bonus bytes", 1, 1, 2, 0, 0, 0, 120},
      {"initiative loss at one and a half", 1, 1, 0, -2, 0, 0, 17},
      {"will loss halved, then once more; 18.5 to even", 1, 1, 0, 0, -1, 0, 18},
      {"blow at the highest factors", 3, 4, 0, 0, 0, 3, 700},
      {"a fifth of a fifth rounds to 0, then 1", 0, 0, 0, 0, 0, 0, 1},
      {"out of the factor tables: the nearest", 9, -3, 0, 0, 0, 0, 8},
  };
  for (const TValueCase& c : cases) {
    const int32_t item = f.AddItem(TItemType::Amulet);
    TItems& it = f.Item(item);
    it.EquipmentType = c.EquipmentType;
    it.Unique = c.Unique;
    for (int32_t b = 0; b < c.BonusBytes; ++b) it.Bonus[b] = 1;
    it.Abs.Initiative = c.AbsInitiative;
    it.Abs.Will = c.AbsWill;
    it.Abs.AttackBlow = c.AbsAttackBlow;
    it.Max.Hits = 50;  // neither the maxima nor the percentages count
    it.Prc.Hits = 50;
    EXPECT_EQ(Calc_ItemValue(*f.Rules, item), c.Price) << c.What;
  }
}

// Melee soldiers that use swords, with a sword in the table to arm them.
struct TRatingFixture : TUnitRulesFixture {
  TRatingFixture() {
    Sword = AddItem(TItemType::Sword);
    Item(Sword).Abs.AttackBlow = 2;
    Soldier = AddType(20, 5);
    Type(Soldier).Used = 1;
    Type(Soldier).AttackClass = AttackMelee;
    Type(Soldier).Weapon[0] = uint8_t(TWeaponKind::Sword);
  }
  int32_t AddAmulet(int16_t absBlow) {
    const int32_t amulet = AddItem(TItemType::Amulet);
    Item(amulet).Abs.AttackBlow = absBlow;
    return amulet;
  }
  int32_t Sword = 0, Soldier = 0;
};

TEST(ItemRating, AnItemIsRatedByTheStrengthItAddsAlone) {
  TRatingFixture f;
  const int32_t strong = f.AddAmulet(10);
  const int32_t weak = f.AddAmulet(2);
  const int32_t rating = Calc_ItemRating(f.UnitRules, strong);
  EXPECT_GT(rating, 0);
  EXPECT_GT(rating, Calc_ItemRating(f.UnitRules, weak));
  EXPECT_EQ(ItemRatingFailures, 0);
  // Unused types do not count; goods, heads and characters are not rated.
  f.Type(f.Soldier).Used = 0;
  EXPECT_EQ(Calc_ItemRating(f.UnitRules, strong), 0);
  f.Type(f.Soldier).Used = 1;
  f.Item(strong).MainType = uint8_t(TItemType::Item);
  EXPECT_EQ(Calc_ItemRating(f.UnitRules, strong), 0);
}

TEST(ItemRating, APotionCountsOnlyThroughTheStrengthRating) {
  TRatingFixture f;
  const int32_t potion = f.AddItem(TItemType::Potion);
  f.Item(potion).dHit = 10;
  f.Item(potion).Abs.AttackBlow = 40;
  // The strength rating itself weighs what a potion on the belt gives; applied by hand as well,
  // it would count twice.
  TUnit unit = f.Type(f.Soldier);
  std::fill(std::begin(unit.Equipment), std::end(unit.Equipment), 0);
  unit.CurrentStats = unit.BaseStats;
  std::memset(unit.BonusSet, 0, sizeof unit.BonusSet);
  Unit_CalkStrength(f.UnitRules, unit);
  const int32_t bare = unit.Strength;
  unit.Equipment[8] = potion;
  Unit_CalkStrength(f.UnitRules, unit);
  ASSERT_GT(unit.Strength, bare);
  EXPECT_EQ(Calc_ItemRating(f.UnitRules, potion), unit.Strength - bare);
}

TEST(ItemRating, AFailedEquipCountsOncePerWeaponKind) {
  TRatingFixture f;
  const int32_t amulet = f.AddAmulet(10);
  const int32_t armed = Calc_ItemRating(f.UnitRules, amulet);
  // Axes and maces: the table has none, so this type gets no weapon for either.
  const int32_t unarmed = f.AddType(20, 5);
  f.Type(unarmed).Used = 1;
  f.Type(unarmed).AttackClass = AttackMelee;
  f.Type(unarmed).Weapon[0] = uint8_t(TWeaponKind::Axe);
  f.Type(unarmed).Weapon[1] = uint8_t(TWeaponKind::Mace);
  EXPECT_EQ(Calc_ItemRating(f.UnitRules, amulet), armed);  // and it does not enter the average
  EXPECT_EQ(ItemRatingFailures, 2);
}

}  // namespace
