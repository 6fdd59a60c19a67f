#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "campaign/Formation.h"
#include "campaign/UnitRecalc.h"
#include "tests/campaign/EconomyTestSupport.h"

namespace {

using B = TBonusType;

class FormationTest : public ::testing::Test {
 protected:
  FormationTest() {
    std::memset(&army, 0, sizeof army);
    std::memset(&roster, 0, sizeof roster);
  }
  // Roster place p holds a unit of the attack class and weapon bonus.
  TUnit& Put(int32_t p, uint8_t attackClass, uint8_t weaponBonus = 0, uint16_t strength = 10) {
    TUnit& unit = roster.Place(p);
    unit.TypeIndex = 1;
    unit.Health = 5;
    unit.AttackClass = attackClass;
    unit.CurrentBonus[2] = weaponBonus;
    unit.Strength = strength;
    army.UnitCount = uint8_t(std::max<int32_t>(army.UnitCount, p));
    return unit;
  }
  std::pair<int32_t, int32_t> CellOf(int32_t p) {
    return {roster.Place(p).FormationColumn, roster.Place(p).FormationRow};
  }
  TGameArmy army;
  TArmyUnits roster;
};

TEST_F(FormationTest, RangedUnitsFillColumnTwoThenThreeThenTheFrontInStyleZero) {
  const std::vector<std::pair<int32_t, int32_t>> expected = {{2, 3}, {2, 4}, {2, 2}, {2, 5}, {3, 3}, {3, 4},
                                                             {3, 2}, {1, 3}, {1, 4}, {1, 2}, {1, 5}, {1, 1}};
  for (int32_t p = 1; p <= 12; ++p) {
    Put(p, AttackRanged);
    Formation_PlaceUnit(army, roster, p, 0);
    EXPECT_EQ(CellOf(p), expected[size_t(p - 1)]) << "unit " << p;
    EXPECT_EQ(army.Formation[expected[size_t(p - 1)].first - 1][expected[size_t(p - 1)].second - 1], p);
  }
  // No cell left: the unit stays out of the formation and its own column and row are left as they
  // were (arranging the formation before a battle finds it a cell).
  TUnit& late = Put(13, AttackRanged);
  late.FormationColumn = 3;
  late.FormationRow = 6;
  Formation_PlaceUnit(army, roster, 13, 0);
  EXPECT_EQ(CellOf(13), std::make_pair(3, 6));
  for (const auto& column : army.Formation)
    for (const int32_t cell : column) EXPECT_NE(cell, 13);
}

TEST_F(FormationTest, ClassesTakeTheirColumnsInTheStylesRowOrder) {
  struct {
    uint8_t attackClass;
    uint8_t weaponBonus;
    int32_t style;
    std::pair<int32_t, int32_t> cell;
  } const cases[] = {
      {AttackMelee, 0, 0, {1, 3}},
      {AttackMelee, 0, 1, {1, 1}},
      {AttackMelee, 0, 2, {1, 5}},
      {AttackMagic, 0, 3, {3, 4}},
      {AttackMagic, 0, 4, {3, 2}},
      {AttackRanged, 0, 4, {2, 2}},
      {AttackMelee, uint8_t(B::bPike), 0, {2, 3}},
      {AttackNone, 0, 0, {3, 3}},
  };
  for (const auto& c : cases) {
    std::memset(&army, 0, sizeof army);
    Put(1, c.attackClass, c.weaponBonus);
    Formation_PlaceUnit(army, roster, 1, c.style);
    EXPECT_EQ(CellOf(1), c.cell) << int(c.attackClass) << " style " << c.style;
  }
  // Style 7 is the army's own style.
  std::memset(&army, 0, sizeof army);
  army.FormationStyle = 2;
  Put(1, AttackMelee);
  Formation_PlaceUnit(army, roster, 1, FormationOwnStyle);
  EXPECT_EQ(CellOf(1), std::make_pair(1, 5));
}

TEST_F(FormationTest, PairedWeaponsHoldAFrontCellThatAFullFormationHandsOn) {
  Put(1, AttackMelee, uint8_t(B::bSwordDagger));
  Formation_PlaceUnit(army, roster, 1, 0);
  EXPECT_EQ(CellOf(1), std::make_pair(2, 3));
  EXPECT_EQ(army.Formation[0][1], FormationHeldCell);  // front row 2 kept for a neighbour

  Put(2, AttackMelee, uint8_t(B::bAxeDagger));
  Formation_PlaceUnit(army, roster, 2, 0);
  EXPECT_EQ(CellOf(2), std::make_pair(2, 4));
  EXPECT_EQ(army.Formation[0][3], FormationHeldCell);  // rows 4 and 5 hold (1, r) first

  // Seven shooters in the roster turn the pair rule off.
  for (int32_t p = 3; p <= 9; ++p) Put(p, AttackRanged);
  Put(10, AttackMelee, uint8_t(B::bMaceDagger));
  Formation_PlaceUnit(army, roster, 10, 0);
  EXPECT_EQ(CellOf(10), std::make_pair(1, 3));
  EXPECT_EQ(army.Formation[0][2], 10);
}

// Only the placed unit's record is set: the fighter that steps forward keeps its old column and
// row in its own record.
TEST_F(FormationTest, AFullFormationGivesAHeldCellToTheMeleeBehindIt) {
  // Every valid cell taken, front row 2 held.
  int32_t place = 1;
  for (int32_t c = 1; c <= 3; ++c)
    for (int32_t r = 1; r <= 5; ++r) {
      if ((c == 2 && r == 1) || (c == 3 && (r == 1 || r == 5))) continue;
      if (c == 1 && r == 2) {
        army.Formation[0][1] = FormationHeldCell;
        continue;
      }
      TUnit& unit = Put(place, AttackMelee);
      unit.FormationColumn = c;
      unit.FormationRow = r;
      army.Formation[c - 1][r - 1] = place++;
    }
  ASSERT_EQ(place, 12);
  const int32_t behind = army.Formation[1][2];  // (2, 3) stands behind the held (1, 2)
  Put(12, AttackRanged);
  Formation_PlaceUnit(army, roster, 12, 0);
  EXPECT_EQ(army.Formation[0][1], behind);
  EXPECT_EQ(CellOf(behind), std::make_pair(2, 3));
  EXPECT_EQ(army.Formation[1][2], 12);
  EXPECT_EQ(CellOf(12), std::make_pair(2, 3));
}

class ReformTest : public ::testing::Test, protected TEconomyFixture {
 protected:
  void SetUp() override { MakeWorld(1, 0); }
  TUnit& Put(int32_t p, uint8_t attackClass, uint16_t strength) {
    TUnit& unit = Unit(1, p);
    unit.TypeIndex = 1;
    unit.Health = 5;
    unit.AttackClass = attackClass;
    unit.Strength = strength;
    Army(1).UnitCount = uint8_t(std::max<int32_t>(Army(1).UnitCount, p));
    return unit;
  }
};

TEST_F(ReformTest, StylesThreeAndFourFallBackWithFewMeleeAndStrongestGoFirst) {
  for (int32_t p = 1; p <= 3; ++p) Put(p, AttackMelee, uint16_t(10 * p));
  for (int32_t p = 4; p <= 6; ++p) Put(p, AttackRanged, 50);
  Army_Reform(Context, 1, 3);
  // Style 0: the strongest melee (place 3) takes (1, 3), then place 2 (1, 4), then place 1 (1, 2).
  EXPECT_EQ(Army(1).Formation[0][2], 3);
  EXPECT_EQ(Army(1).Formation[0][3], 2);
  EXPECT_EQ(Army(1).Formation[0][1], 1);
  // Equal ranged keys keep roster order: 4, 5, 6 in column 2 rows 3, 4, 2.
  EXPECT_EQ(Army(1).Formation[1][2], 4);
  EXPECT_EQ(Army(1).Formation[1][3], 5);
  EXPECT_EQ(Army(1).Formation[1][1], 6);

  // Four melee keep style 3.
  Put(4, AttackMelee, 5);
  Army_Reform(Context, 1, 3);
  EXPECT_EQ(Army(1).Formation[0][4], 3);  // style 3's front column starts at row 5
}

TEST_F(ReformTest, ModeFiveKeepsPlacedUnitsAndHeldCellsAreClearedByTheOthers) {
  Put(1, AttackMelee, 10);
  Army_Reform(Context, 1, 0);
  EXPECT_EQ(Army(1).Formation[0][2], 1);
  Army(1).Formation[0][2] = 0;
  Army(1).Formation[0][0] = 1;  // moved by hand to (1, 1)
  Put(2, AttackMelee, 20);
  Army_Reform(Context, 1, 5);
  EXPECT_EQ(Army(1).Formation[0][0], 1);
  EXPECT_EQ(Army(1).Formation[0][2], 2);

  Unit(1, 2).CurrentBonus[2] = uint8_t(B::bSwordDagger);
  Army_Reform(Context, 1, 0);
  for (const auto& column : Army(1).Formation)
    for (int32_t cell : column) EXPECT_NE(cell, FormationHeldCell);
}

}  // namespace
