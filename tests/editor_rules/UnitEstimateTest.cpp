/*
 * Checks the editor's forecast of a unit's stats, the equipment choices offered for each slot, and
 * the bonuses a unit starts with. The first two tests add items to a rules fixture and pass their
 * indexes to the function under test, with 0 for an empty slot. Fixture and inputs change between
 * calls, so later expectations depend on the assignments before them.
 */
#include <gtest/gtest.h>

#include "editor/Info_Unit/UnitEstimate.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

// Max and Prc1 go on the helmet, Prc2 on the armour; a modifier of 0 leaves the stat alone.
struct TModifierCase {
  const char* What;
  int16_t Base;
  int16_t Max;
  int16_t Prc1, Prc2;
  int16_t Estimate;
};

TEST(UnitEstimate, ItemModifiersFollowMaxAbsAndPercent) {
  // Percentages compound item by item: 100 gives 110 and then 121, not 120. 5 less 10 percent is
  // 4.5, which rounds to the even 4. A negative Max takes effect on 0 but not on 4.
  const TModifierCase cases[] = {
      {"Max 5 lifts 0", 0, 5, 0, 0, 5},    {"Max 5 leaves 7", 7, 5, 0, 0, 7},
      {"Max -3 sets 0", 0, -3, 0, 0, -3},  {"Max -3 leaves 4", 4, -3, 0, 0, 4},
      {"two Prc 10", 100, 0, 10, 10, 121}, {"Prc halves to even", 5, 0, -10, 0, 4},
  };
  for (const TModifierCase& c : cases) {
    TUnitRulesFixture f;
    const int32_t helm = f.AddItem(TItemType::Helm);
    const int32_t armor = f.AddItem(TItemType::Armor);
    f.Item(helm).Max.Defense = c.Max;
    f.Item(helm).Prc.Defense = c.Prc1;
    f.Item(armor).Prc.Defense = c.Prc2;
    TUnitStats base{}, growth{};
    base.Defense = c.Base;
    growth.Defense = 15;  // 1.5 per level
    const TStatEstimate e = Unit_EstimateStats(*f.Rules, base, growth, 0, 0, helm, armor);
    EXPECT_EQ(e.Value.Defense, c.Estimate) << c.What;
    // Level gains lose their fraction: one level adds 1.5, counted as 1, and three add 4.5,
    // counted as 4. They come on top of Max, so the case lifted to 5 expects 6 and 9.
    EXPECT_EQ(e.LevelUps[0].Defense, c.Estimate + 1) << c.What;
    EXPECT_EQ(e.LevelUps[2].Defense, c.Estimate + 4) << c.What;
  }
  // Beside a two-handed weapon a shield does not count.
  TUnitRulesFixture f;
  const int32_t pike = f.AddItem(TItemType::Pike);
  const int32_t shield = f.AddItem(TItemType::Shield);
  f.Item(shield).Abs.Defense = 6;
  EXPECT_EQ(Unit_EstimateStats(*f.Rules, {}, {}, pike, shield, 0, 0).Value.Defense, 0);
  // Only the main type changes here, so it decides whether the shield's 6 points count.
  f.Item(pike).MainType = uint8_t(TItemType::Sword);
  EXPECT_EQ(Unit_EstimateStats(*f.Rules, {}, {}, pike, shield, 0, 0).Value.Defense, 6);
}

TEST(UnitEstimate, EquipmentListsOfferWhatFits) {
  TUnitRulesFixture f;
  const int32_t sword = f.AddItem(TItemType::Sword);
  const int32_t halberd = f.AddItem(TItemType::Halberd);
  const int32_t small = f.AddItem(TItemType::Shield, 1);
  const int32_t pavise = f.AddItem(TItemType::Shield, 3);
  const int32_t helm = f.AddItem(TItemType::Helm, 1);
  const int32_t robe = f.AddItem(TItemType::Clothes, 2);
  // A helmet of class 0 appears in none of the lists expected below, even with all defence items
  // allowed.
  f.AddItem(TItemType::Helm, 0);
  for (int32_t i = 1; i <= f.Rules->ItemCount; ++i) f.Item(i).EquipmentType = 1;
  TEquipmentInputs in;
  in.EquipmentType = 1;
  in.Used = true;

  // No weapon kind and no horse: the empty hands alone, the left one locked.
  TEquipmentLists lists = Unit_EquipmentLists(*f.Rules, in, sword, 0, 0, 0);
  EXPECT_EQ(lists.Right.Lines, std::vector<int32_t>{0});
  EXPECT_EQ(lists.Left.Lines, std::vector<int32_t>{0});
  EXPECT_FALSE(lists.Left.Enabled);

  // One usable weapon is chosen and locked; shields up to the unit's class follow it.
  in.Weapon[0] = uint8_t(TWeaponKind::Sword);
  in.ShieldLine = 2;
  lists = Unit_EquipmentLists(*f.Rules, in, 0, small, 0, 0);
  EXPECT_EQ(lists.Right.Lines, (std::vector<int32_t>{0, sword}));
  // Nothing was held, yet index 1 is selected, as the sword is the only choice besides the empty
  // hand.
  EXPECT_EQ(lists.Right.Selected, 1);
  EXPECT_FALSE(lists.Right.Enabled);
  EXPECT_EQ(lists.Left.Lines, (std::vector<int32_t>{0, small}));
  EXPECT_EQ(lists.Left.Item(), small);
  EXPECT_TRUE(lists.Left.Enabled);

  // A two-handed weapon: without a shield class the hand is in use; a pavise class takes pavises only.
  in.Weapon[0] = uint8_t(TWeaponKind::AllTwoHand);
  in.ShieldLine = 0;
  lists = Unit_EquipmentLists(*f.Rules, in, halberd, 0, 0, 0);
  EXPECT_EQ(lists.Right.Item(), halberd);
  EXPECT_EQ(lists.Left.Lines, std::vector<int32_t>{HandInUse});
  EXPECT_FALSE(lists.Left.Enabled);
  in.ShieldLine = 3;
  lists = Unit_EquipmentLists(*f.Rules, in, halberd, 0, 0, 0);
  // The class 1 shield is left out here, though the sword allowed it above.
  EXPECT_EQ(lists.Left.Lines, (std::vector<int32_t>{0, pavise}));

  // Helmets and clothes by the armour class.
  in.ArmorLine = 2;
  lists = Unit_EquipmentLists(*f.Rules, in, halberd, 0, helm, robe);
  EXPECT_EQ(lists.Helmet.Lines, (std::vector<int32_t>{0, helm}));
  EXPECT_EQ(lists.Helmet.Item(), helm);
  EXPECT_EQ(lists.Armor.Lines, (std::vector<int32_t>{0, robe}));
  // Items of another equipment type are offered only when all are allowed.
  in.EquipmentType = 2;
  EXPECT_EQ(Unit_EquipmentLists(*f.Rules, in, 0, 0, 0, 0).Helmet.Lines, std::vector<int32_t>{0});
  in.UseAllDefence = true;
  EXPECT_EQ(Unit_EquipmentLists(*f.Rules, in, 0, 0, 0, 0).Helmet.Lines, (std::vector<int32_t>{0, helm}));
}

TEST(UnitEstimate, BaseBonusesFollowNatureKindAndMagic) {
  TUnitRulesFixture f;
  using B = TBonusType;
  const auto code = [](B b) { return uint8_t(b); };
  // The last four arguments are 0, so these bonuses come from nature and kind alone. A right bonus
  // in the wrong slot fails the test.
  const auto ghost =
      Unit_BaseBonuses(*f.Rules, uint8_t(TUnitKind::Undead), uint8_t(TUnitKind::Ghost), 0, 0, 0, 0);
  EXPECT_EQ(ghost[0], code(B::bUndead));
  EXPECT_EQ(ghost[1], code(B::bLevitation));
  EXPECT_EQ(ghost[4], code(B::bInvincible));
  const auto statue =
      Unit_BaseBonuses(*f.Rules, uint8_t(TUnitKind::Other), uint8_t(TUnitKind::Statue), 1, 0, 0, 0);
  EXPECT_EQ(statue[0], code(B::bStone));
  EXPECT_EQ(statue[1], code(B::bStationary));
  EXPECT_EQ(statue[6], code(B::bQuake));
  const auto mage =
      Unit_BaseBonuses(*f.Rules, uint8_t(TUnitKind::People), uint8_t(TUnitKind::Recruit), 3, 0, 0, 4);
  EXPECT_EQ(mage[0], code(B::bHealthy));
  EXPECT_EQ(mage[6], code(B::bMeditation));
}

}  // namespace
