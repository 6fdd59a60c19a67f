/*
 * Rates hand-built units with Unit_CalkStrength and checks Strength and StrengthWithItems, by
 * exact value where the sum is simple and by comparison elsewhere. Each test starts from
 * PlainUnit, changes a few fields and calls the rating directly. Unit_Recalc is not involved, so a
 * test has to set derived fields such as AttackClass itself. The small rules tables belong to the
 * fixture object, which is new for each test, so items and bonus values do not carry over.
 */
#include <gtest/gtest.h>

#include "campaign/Equipment.h"
#include "campaign/UnitStrength.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

using B = TBonusType;

class UnitStrengthTest : public ::testing::Test, protected TUnitRulesFixture {
 protected:
  // No attack class, no bonuses, no items: HP 10, WP 5.
  TUnit PlainUnit() {
    TUnit unit;
    std::memset(&unit, 0, sizeof unit);
    unit.CurrentStats.Hits = 10;
    unit.CurrentStats.Will = 5;
    unit.CurrentStats.Initiative = 10;
    unit.StrengthMultipler = 100;
    unit.WoundCapacity = 4;
    return unit;
  }
};

// Health 10 plus will 5, times ten, gives 150 at multiplier 100. The undead case loses the will
// and rates 100. A tenth of an item's 25 is 2.5, and the expected change is 2 either way: 152 and
// 148, in StrengthWithItems alone.
TEST_F(UnitStrengthTest, PlainUnitRatesHealthAndWillTimesTen) {
  const int32_t plus = AddItem(TItemType::Ring);
  const int32_t minus = AddItem(TItemType::Amulet);
  Item(plus).Strength = 25;
  Item(minus).Strength = -25;
  struct {
    const char* what;
    uint8_t nature;
    int32_t multiplier;
    int32_t item;
    uint16_t strength;
    uint16_t withItems;
  } const cases[] = {
      {"plain", uint8_t(TUnitKind::People), 100, 0, 150, 150},
      {"undead", uint8_t(TUnitKind::Undead), 100, 0, 100, 100},
      {"doubled", uint8_t(TUnitKind::People), 200, 0, 300, 300},
      {"item +25", uint8_t(TUnitKind::People), 100, plus, 150, 152},
      {"item -25", uint8_t(TUnitKind::People), 100, minus, 150, 148},
  };
  for (const auto& c : cases) {
    TUnit unit = PlainUnit();
    unit.Nature = c.nature;
    unit.StrengthMultipler = c.multiplier;
    unit.Equipment[5] = c.item;
    Unit_CalkStrength(UnitRules, unit);
    EXPECT_EQ(unit.Strength, c.strength) << c.what;
    EXPECT_EQ(unit.StrengthWithItems, c.withItems) << c.what;
  }
}

TEST_F(UnitStrengthTest, NoHealthRatesZero) {
  TUnit unit = PlainUnit();
  unit.CurrentStats.Hits = 0;
  // Stale values show that the call writes the zeros itself; PlainUnit's own zeros would hide a
  // missing write.
  unit.Strength = 77;
  unit.StrengthWithItems = 78;
  Unit_CalkStrength(UnitRules, unit);
  EXPECT_EQ(unit.Strength, 0);
  EXPECT_EQ(unit.StrengthWithItems, 0);
}

TEST_F(UnitStrengthTest, AttackAndDefenceRaiseTheRatingAndStateIsPutBack) {
  TUnit unit = PlainUnit();
  unit.CurrentStats.AttackBlow = 8;
  unit.AttackClass = AttackMelee;
  Unit_CalkStrength(UnitRules, unit);
  const uint16_t bare = unit.Strength;
  EXPECT_GT(bare, 150);
  unit.CurrentStats.Defense = 6;
  Unit_CalkStrength(UnitRules, unit);
  EXPECT_GT(unit.Strength, bare);

  const int32_t potion = AddItem(TItemType::Potion);
  Item(potion).dHit = 9;
  Item(potion).Abs.Defense = 3;
  Item(potion).Bonus[0] = uint8_t(B::Regeneration);
  unit.Equipment[8] = potion;
  // Taken with the potion already in its slot, so the comparison shows whether its effects stay
  // behind: a leftover defence of 3 would turn the 6 into 9.
  const TUnitStats stats = unit.CurrentStats;
  uint8_t set[BonusSetBytes];
  std::memcpy(set, unit.BonusSet, sizeof set);
  Unit_CalkStrength(UnitRules, unit);
  EXPECT_EQ(std::memcmp(&stats, &unit.CurrentStats, sizeof stats), 0);
  EXPECT_EQ(std::memcmp(set, unit.BonusSet, sizeof set), 0);
}

TEST_F(UnitStrengthTest, DampedAttackIsFiveUpToTenAndWeaponsDiffer) {
  // Damped attack 5 for attacks up to 10: a melee unit with no weapon bonus rates by x alone,
  // an axe by x - y (1 - BV/100), so with attack 4 (y negative) the axe rates higher.
  Rules->BonusValueByType[size_t(B::bAxe)] = 50;
  TUnit unit = PlainUnit();
  unit.AttackClass = AttackMelee;
  unit.CurrentStats.AttackBlow = 4;
  Unit_CalkStrength(UnitRules, unit);
  const uint16_t bare = unit.Strength;
  // With the value 50 the factor is 1 - 50/100 = 0.5, and subtracting half of a negative y raises
  // the rating.
  unit.CurrentBonus[2] = uint8_t(B::bAxe);
  Unit_CalkStrength(UnitRules, unit);
  EXPECT_GT(unit.Strength, bare);
}

// By the plain rule, (30000 + 30000) * 10 at multiplier 1000 comes to 6,000,000. Cut to 16 bits
// that would read 36,224, so the exact 65535 tells a clamp from a wrap.
TEST_F(UnitStrengthTest, BeyondSixteenBitsTheRatingSaturates) {
  TUnit unit = PlainUnit();
  unit.CurrentStats.Hits = 30000;
  unit.CurrentStats.Will = 30000;
  unit.StrengthMultipler = 1000;
  const int32_t heavy = AddItem(TItemType::Ring);
  Item(heavy).Strength = 100000;
  unit.Equipment[4] = heavy;
  Unit_CalkStrength(UnitRules, unit);
  EXPECT_EQ(unit.Strength, 65535);
  EXPECT_EQ(unit.StrengthWithItems, 65535);
}

}  // namespace
