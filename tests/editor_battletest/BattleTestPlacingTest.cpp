/*
 * Clicks cards of a battle layout and checks the outcome in the set-up the model writes to. Each
 * click passes a cell, a point on its card and the chosen unit type; the point decides whether a
 * unit is placed, removed, levelled or offered the weapon menu. The cell maps and the two armies
 * must agree: the unit map holds n for side 1's unit n, -n for side 2's, and 0 for an empty cell.
 * Level and weapon clicks also leave a selection behind, which the weapon choice then works on.
 * Later tests cover filling a whole side, the disposition marks and rebuilding the maps from the
 * armies.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "battle/BattleField.h"
#include "editor/AIBattle_Test/BattleTest.h"
#include "editor/AIBattle_Test/BattleTestFiles.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

// Card points: the middle of a card (removes), the level icons' halves, the weapon icon.
constexpr int32_t MidX = 75, MidY = 30;
// The two points lie either side of the icons' dividing line: X = 46 still lowers the level and X
// = 47 already raises it.
constexpr int32_t LevelDownX = 40, LevelUpX = 50, LevelY = 100;
constexpr int32_t WeaponX = 5, WeaponY = 55;

// Each test starts from a cleared set-up with two loaded types and nothing placed.
class BattleTestPlacingTest : public ::testing::Test, protected TUnitRulesFixture {
 protected:
  void SetUp() override {
    Knight = AddType(20, 6);
    Squire = AddType(12, 4);
    BattleTest_Clear(*Setup);
    TBattleTestContext context;
    // The context keeps a pointer, so a rule changed later in a test, such as the personalization
    // option, is seen by the next call.
    context.UnitRules = &UnitRules;
    // One fixed answer for every type: a 3 in the weapon map shows that the default was asked for,
    // whatever weapons the type has.
    context.DefaultWeapon = [](int32_t) { return 3; };
    Test = std::make_unique<TBattleTest>(*Setup, context);
  }
  int32_t Cell(const TCellMap& map, int32_t x, int32_t y) const { return CellMap_Get(map, Cell_Make(x, y)); }
  int32_t Count(int32_t side) const { return BattleTest_Side(*Setup, side).LiveCount; }
  // n counts from 1, like the absolute value in the unit map, so unit 2 is slot 1 of the array.
  const TUnit& Unit(int32_t side, int32_t n) const { return BattleTest_Side(*Setup, side).Units[n - 1]; }
  // The stats are copied out of the unit's battle copy byte by byte, so the read does not depend
  // on how that field is declared or aligned.
  int32_t Initiative(const TUnit& unit) const {
    TUnitStats base;
    std::memcpy(&base, unit.BattleStatsCopy, sizeof base);
    return base.Initiative;
  }

  int32_t Knight = 0, Squire = 0;
  // Declared before Test, which works on it by reference, so it is destroyed after Test.
  std::unique_ptr<TBattleTestSetup> Setup = std::make_unique<TBattleTestSetup>();
  std::unique_ptr<TBattleTest> Test;
};

TEST_F(BattleTestPlacingTest, PlacingFollowsTheRowOrTheSideSwitch) {
  EXPECT_EQ(Test->PlacementClick(-1, 2, MidX, MidY, Knight), TPlacementClick::Placed);
  EXPECT_EQ(Test->PlacementClick(2, 3, MidX, MidY, Squire), TPlacementClick::Placed);
  // Row 0 belongs to no side while the switch places by row; no list row adds nothing.
  EXPECT_EQ(Test->PlacementClick(0, 3, MidX, MidY, Knight), TPlacementClick::Nothing);
  EXPECT_EQ(Test->PlacementClick(-2, 3, MidX, MidY, 0), TPlacementClick::Nothing);
  // The switch's numbers run against the sides': 1 places for side 2, as the -2 in cell (0, 3)
  // shows, and 2 places for side 1.
  Test->Switches.SetArmy = 1;
  EXPECT_EQ(Test->PlacementClick(0, 3, MidX, MidY, Knight), TPlacementClick::Placed);
  EXPECT_EQ(Cell(Setup->CellUnit, -1, 2), 1);
  EXPECT_EQ(Cell(Setup->CellUnit, 2, 3), -1);
  EXPECT_EQ(Cell(Setup->CellUnit, 0, 3), -2);
  EXPECT_EQ(Cell(Setup->CellType, 0, 3), Knight);
  EXPECT_EQ(Cell(Setup->CellWeapon, 0, 3), 3);  // the type's default weapon
  EXPECT_EQ(Count(1), 1);
  EXPECT_EQ(Count(2), 2);
  EXPECT_EQ(BattleTest_Side(*Setup, 2).StartCount, 2);
  EXPECT_EQ(BattleTest_Side(*Setup, 2).UnitCount, 2);
  const TUnit& placed = Unit(2, 2);
  // The unary plus passes a promoted copy instead of a reference to the field, and a byte-sized
  // field is then printed as a number.
  EXPECT_EQ(+placed.TypeIndex, Knight);
  EXPECT_EQ(+placed.FormationColumn, 0);
  EXPECT_EQ(+placed.FormationRow, 3);
  // A new unit starts at full health.
  EXPECT_EQ(+placed.Health, +placed.CurrentStats.Hits);
  EXPECT_GT(+placed.Health, 0);
  EXPECT_GT(+placed.Strength, 0);
  EXPECT_EQ(placed.Name.Get(), "Soldier");
  EXPECT_TRUE(BattleTest_CanStart(*Setup));
}

TEST_F(BattleTestPlacingTest, AFullSideTakesNoMoreUnits) {
  // With the side fixed by the switch, all rows are open to side 1. By row it would have only x =
  // -3 to -1, at most 18 cells.
  Test->Switches.SetArmy = 2;
  int32_t placed = 0;
  for (int32_t x = -3; x <= 3; ++x)
    for (int32_t y = 1; y <= 6; ++y)
      if (Hex_CellValid(x, y, 0) && Test->PlacementClick(x, y, MidX, MidY, Knight) == TPlacementClick::Placed)
        ++placed;
  // The loop offers up to 42 cells, and the side stops taking units at 15; further clicks return
  // something other than Placed.
  EXPECT_EQ(placed, 15);
  EXPECT_EQ(Count(1), 15);
  EXPECT_EQ(Count(2), 0);
}

TEST_F(BattleTestPlacingTest, RemovingRenumbersTheLaterUnitsAndKeepsTheCellsWeaponAndLevel) {
  // Only the third unit is a Squire, so its move into slot 2 can be told from a Knight left there.
  for (int32_t y = 1; y <= 3; ++y) Test->PlacementClick(-1, y, MidX, MidY, y == 3 ? Squire : Knight);
  Test->PlacementClick(1, 1, MidX, MidY, Knight);
  // Type 0 means no list row is chosen; the level icons work without one.
  EXPECT_EQ(Test->PlacementClick(-1, 2, LevelUpX, LevelY, 0), TPlacementClick::LevelChanged);
  ASSERT_EQ(Cell(Setup->CellLevel, -1, 2), 1);
  // A middle click on an occupied card removes its unit even with a type chosen. Unit 3 then
  // becomes unit 2, in the army and in the map at (-1, 3).
  EXPECT_EQ(Test->PlacementClick(-1, 2, MidX, MidY, Knight), TPlacementClick::Removed);
  EXPECT_EQ(Count(1), 2);
  EXPECT_EQ(Cell(Setup->CellUnit, -1, 1), 1);
  EXPECT_EQ(Cell(Setup->CellUnit, -1, 2), 0);
  EXPECT_EQ(Cell(Setup->CellUnit, -1, 3), 2);
  EXPECT_EQ(Cell(Setup->CellUnit, 1, 1), -1);  // the other side keeps its numbers
  EXPECT_EQ(Unit(1, 2).TypeIndex, Squire);
  EXPECT_EQ(Unit(1, 3).TypeIndex, 0);  // the last slot is emptied
  EXPECT_EQ(Cell(Setup->CellType, -1, 2), 0);
  EXPECT_EQ(Cell(Setup->CellLevel, -1, 2), 1);
  EXPECT_EQ(Cell(Setup->CellWeapon, -1, 2), 3);
}

TEST_F(BattleTestPlacingTest, LevelClicksStepWithinZeroToSevenAndKeepHealth) {
  Test->PlacementClick(-1, 2, MidX, MidY, Knight);
  // A hand-set health shows that the recalculation on a level change neither heals the unit nor
  // resets it.
  BattleTest_Side(*Setup, 1).Units[0].Health = 7;
  // Nine clicks from level 0 stop at 7, and the unit and its cell show the same level.
  for (int32_t i = 0; i < 9; ++i) Test->PlacementClick(-1, 2, LevelUpX, LevelY, 0);
  EXPECT_EQ(Unit(1, 1).ExperienceLevel, 7);
  EXPECT_EQ(Cell(Setup->CellLevel, -1, 2), 7);
  EXPECT_EQ(+Unit(1, 1).Health, 7);
  // LevelStep keeps the direction of the last click, +1 or -1, even where the limit held the
  // level.
  EXPECT_EQ(Test->LevelStep, 1);
  Test->PlacementClick(-1, 2, LevelDownX, LevelY, 0);
  EXPECT_EQ(Test->LevelStep, -1);
  EXPECT_EQ(Unit(1, 1).ExperienceLevel, 6);
  for (int32_t i = 0; i < 9; ++i) Test->PlacementClick(-1, 2, 47 - 1, LevelY, 0);
  EXPECT_EQ(Unit(1, 1).ExperienceLevel, 0);
  Test->PlacementClick(-1, 2, 47, LevelY, 0);  // X = 47 raises
  EXPECT_EQ(Unit(1, 1).ExperienceLevel, 1);
  // A level click also selects the unit it hits.
  EXPECT_EQ(Test->SelSide, 1);
  EXPECT_EQ(Test->SelUnit, 1);
}

TEST_F(BattleTestPlacingTest, TheWeaponIconSelectsAndTheMenuRearmsTheUnit) {
  AddItem(TItemType::Sword);
  Test->PlacementClick(1, 2, MidX, MidY, Knight);
  Test->PlacementClick(1, 3, MidX, MidY, Knight);
  BattleTest_Side(*Setup, 2).Units[1].Health = 5;
  // The icon click changes no weapon. It selects side 2's unit 2, and ChooseWeapon then acts on
  // that selection, so the order matters.
  EXPECT_EQ(Test->PlacementClick(1, 3, WeaponX, WeaponY, 0), TPlacementClick::WeaponMenu);
  EXPECT_TRUE(Test->WeaponIconHit);
  EXPECT_EQ(Test->SelSide, 2);
  EXPECT_EQ(Test->SelUnit, 2);
  EXPECT_TRUE(Test->ChooseWeapon(1));
  EXPECT_EQ(Cell(Setup->CellWeapon, 1, 3), 1);
  EXPECT_EQ(Cell(Setup->CellWeapon, 1, 2), 3);
  EXPECT_EQ(+Unit(2, 2).Health, 5);
  // Re-arming sets mana to the unit's full magic power, while the health of 5 is kept.
  EXPECT_EQ(+Unit(2, 2).Mana, +Unit(2, 2).CurrentStats.MagicPower);
  Test->SelUnit = 9;  // a selection past the side's units changes nothing
  EXPECT_FALSE(Test->ChooseWeapon(2));
}

TEST_F(BattleTestPlacingTest, TestFillTakesTheFrontRowAndClearsTheSidesOtherEntries) {
  // Earlier units of both sides; side 1's on rows -2 and -3 would name slots of the new army.
  Test->PlacementClick(-2, 3, MidX, MidY, Squire);
  Test->PlacementClick(-3, 3, MidX, MidY, Squire);
  Test->PlacementClick(2, 3, MidX, MidY, Squire);
  // A level on a card that is about to lose its unit, to show which maps the fill leaves alone.
  CellMap_Set(Setup->CellLevel, Cell_Make(-2, 3), 4);
  Test->FillSide(1, Knight, *Setup, 1);
  EXPECT_EQ(Count(1), 5);
  EXPECT_EQ(BattleTest_Side(*Setup, 1).StartCount, 5);
  // An unplaced unit with the same type and weapon, as the base for the initiative comparison.
  const TUnit plain = Test->MakeUnit(Knight, RecalcNewChosen, 0, 1);
  for (int32_t y = 1; y <= 5; ++y) {
    EXPECT_EQ(Cell(Setup->CellUnit, -1, y), y);
    EXPECT_EQ(Cell(Setup->CellType, -1, y), Knight);
    EXPECT_EQ(Cell(Setup->CellWeapon, -1, y), 1);
    EXPECT_EQ(+Unit(1, y).FormationColumn, -1);
    EXPECT_EQ(+Unit(1, y).FormationRow, y);
    // The bonus falls along the row, from +11 at y = 1 to +7 at y = 5, so five equal units still
    // get different initiatives.
    EXPECT_EQ(Initiative(Unit(1, y)), Initiative(plain) + 12 - y) << y;
  }
  EXPECT_EQ(Cell(Setup->CellUnit, -1, 6), 0);
  EXPECT_EQ(Cell(Setup->CellUnit, -2, 3), 0);
  EXPECT_EQ(Cell(Setup->CellUnit, -3, 3), 0);
  EXPECT_EQ(Cell(Setup->CellType, -2, 3), 0);
  EXPECT_EQ(Cell(Setup->CellLevel, -2, 3), 4);  // only the unit map and types are cleared
  EXPECT_EQ(Cell(Setup->CellUnit, 2, 3), -1);   // the other side stays
  EXPECT_EQ(Count(2), 1);
}

TEST_F(BattleTestPlacingTest, PersonalSeedOnlyWithTheOption) {
  // Seed 0 means no personal seed; the range checked below starts at 1 and so never meets it.
  EXPECT_EQ(Test->MakeUnit(Knight, RecalcNewDefault, 0, -1).PersonalSeed, 0);
  AI.PersonalizationRules.UseUnitPersonalization = true;
  for (int32_t i = 0; i < 20; ++i) {
    const int32_t seed = Test->MakeUnit(Knight, RecalcNewDefault, 0, -1).PersonalSeed;
    EXPECT_GE(seed, 1);
    EXPECT_LE(seed, 30000);
  }
  // A type that is not loaded makes no unit.
  EXPECT_EQ(Test->MakeUnit(999, RecalcNewDefault, 0, -1).TypeIndex, 0);
  EXPECT_FALSE(Test->PlaceUnit(-1, 1, 999));
}

TEST_F(BattleTestPlacingTest, DispositionMarksBesideTheFormationOnlyWhileSwitchedOn) {
  Test->PlacementClick(-1, 3, MidX, MidY, Knight);
  // A value that marking does not write: it shows first that the map was left alone, then that the
  // rebuild starts from a blank map.
  Test->DispositionMap[0] = 7;
  Test->MarkDisposition();
  EXPECT_EQ(Test->DispositionMap[0], 7);  // switched off: untouched
  Test->Switches.TestDisposition = true;
  Test->MarkDisposition();
  TCellMap expected{};
  for (auto [x, y] : {std::pair{-1, 2}, {-1, 4}, {-2, 3}, {-2, 4}, {1, 3}})
    CellMap_Set(expected, Cell_Make(x, y), 1);
  EXPECT_EQ(Test->DispositionMap, expected);
  // A placement click rebuilds it while placing by row.
  Test->PlacementClick(2, 3, MidX, MidY, Knight);
  CellMap_Set(expected, Cell_Make(1, 3), 0);
  // The marks of both units add up. Cell (1, 3) is in both lists, so five marks and three give
  // seven cells, not eight.
  for (auto [x, y] : {std::pair{1, 3}, {3, 2}, {3, 3}}) CellMap_Set(expected, Cell_Make(x, y), 1);
  EXPECT_EQ(Test->DispositionMap, expected);
}

TEST_F(BattleTestPlacingTest, TestWeaponFollowsTheAttackClassAndTheDagger) {
  // A reference into the loaded rules: each change below is seen by the next choice.
  TUnit& type = Type(Knight);
  type.Weapon[0] = uint8_t(TWeaponKind::Axe);
  type.AttackClass = AttackMelee;
  int32_t weapon = 0;
  ASSERT_TRUE(Test->TestWeaponChoice(Knight, weapon));
  EXPECT_EQ(weapon, 2);
  type.Dagger = 1;
  ASSERT_TRUE(Test->TestWeaponChoice(Knight, weapon));
  EXPECT_EQ(weapon, 16);
  // Dagger stays 1 from here on, yet it affects neither the ranged choice nor the empty-handed
  // one.
  type.Weapon[0] = uint8_t(TWeaponKind::Bow);  // item type 15
  type.AttackClass = AttackRanged;
  ASSERT_TRUE(Test->TestWeaponChoice(Knight, weapon));
  EXPECT_EQ(weapon, 22);
  type.Weapon[0] = uint8_t(TWeaponKind::Staff);  // item type 19
  type.AttackClass = AttackMagic;
  ASSERT_TRUE(Test->TestWeaponChoice(Knight, weapon));
  // Any of five weapons is accepted for the staff, so the test does not depend on which one is
  // chosen.
  EXPECT_GE(weapon, 33);
  EXPECT_LE(weapon, 37);
  type.Weapon[0] = 0;
  ASSERT_TRUE(Test->TestWeaponChoice(Knight, weapon));
  // No weapon is still a valid choice: the call returns true with -1, and TestPlacement below
  // fills the side and writes -1 to its cells.
  EXPECT_EQ(weapon, -1);
  EXPECT_TRUE(Test->TestPlacement(2, Knight));
  EXPECT_EQ(Count(2), 5);
  EXPECT_EQ(Cell(Setup->CellWeapon, 1, 5), -1);
}

TEST_F(BattleTestPlacingTest, ArmiesFromTheMapTestRebuildTheUnitAndTypeMapsOnly) {
  Test->PlacementClick(-1, 1, MidX, MidY, Knight);
  Test->PlacementClick(1, 1, MidX, MidY, Knight);
  // Hand-set weapon and level values show that the rebuild leaves these two maps as they were,
  // even at a cell whose unit has gone.
  CellMap_Set(Setup->CellWeapon, Cell_Make(-1, 1), 9);
  CellMap_Set(Setup->CellLevel, Cell_Make(-1, 1), 2);
  TBattleArmy& side1 = Setup->Side1;
  // Writing to the army directly leaves the maps out of step until BattleTest_CellsFromArmies
  // runs.
  side1.Units[0].FormationColumn = -2;
  side1.Units[0].FormationRow = 4;
  side1.Units[1] = side1.Units[0];
  side1.Units[1].FormationColumn = -7;  // off the field: no card
  side1.LiveCount = 2;
  BattleTest_CellsFromArmies(*Setup);
  EXPECT_EQ(Cell(Setup->CellUnit, -1, 1), 0);
  EXPECT_EQ(Cell(Setup->CellUnit, -2, 4), 1);
  EXPECT_EQ(Cell(Setup->CellType, -2, 4), Knight);
  EXPECT_EQ(Cell(Setup->CellUnit, 1, 1), -1);
  EXPECT_EQ(Cell(Setup->CellWeapon, -1, 1), 9);
  EXPECT_EQ(Cell(Setup->CellLevel, -1, 1), 2);
  // Both counts follow LiveCount, so the unit off the field is counted although it has no card.
  EXPECT_EQ(+side1.StartCount, 2);
  EXPECT_EQ(+side1.UnitCount, 2);
  EXPECT_EQ(Test->StrengthTotal(2), +Setup->Side2.Units[0].Strength);
}

}  // namespace
