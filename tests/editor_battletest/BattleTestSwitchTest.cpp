/*
 * Checks how a battle test screen turns its switches into a running battle, and how it words
 * previews and orders its unit lists. The fixture fills a set-up record with two sides of one unit
 * type and builds a TBattleTest on it. The tests edit the cell map, the switches or the set-up,
 * then call SwitchMode or a click handler, and read the outcome from TestBattle, SiegeInfo, Turn
 * or the set-up itself. Order matters: edits to the set-up have to come before the switch that
 * carries them over. Preview texts, sort keys and unit filters come from free functions and are
 * checked by their return values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleField.h"
#include "editor/AIBattle_Test/BattleTest.h"
#include "editor/AIBattle_Test/BattleTestFiles.h"
#include "gamedata/Global/RulesNames.h"
#include "gamedata/Global/TimeSource.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

// Copies the level out of the first four bytes of a raw field. memcpy avoids reading those bytes
// through an int32_t pointer, which would break the aliasing rules.
int32_t AILevelOf(const TBattleArmy& side) {
  int32_t level = 0;
  std::memcpy(&level, side.Reserved25916, sizeof level);
  return level;
}

// Each stat that changed is printed with its sign and two trailing blanks. Mana is worded by
// direction and loses its sign: -3 reads as 3 spent, 4 as 4 gained.
TEST(BattleTestSwitch, PreviewTextLinesInRecordOrder) {
  TUnitChange change;
  change.HealthDelta = -12;
  change.StatDelta[2] = 2;   // Atk
  change.StatDelta[5] = -1;  // Def
  change.PreviewManaCost = -3;
  EXPECT_EQ(BattleTest_PreviewText(change), "Повреждения -12\nAtk +2  Def -1  \nРасход маны 3");
  // Starting from an empty record drops the stat changes, so their line must vanish: the expected
  // text has one line feed, not two.
  change = TUnitChange{};
  change.HealthDelta = 7;
  change.PreviewManaCost = 4;
  EXPECT_EQ(BattleTest_PreviewText(change), "Лечение +7\nПриток маны 4");
  EXPECT_EQ(BattleTest_PreviewText(change, true), "Healing +7\nMana gained 4");
  // Only a bonus set: the text starts with a line feed.
  change = TUnitChange{};
  // Bit n of the byte picks BonusTypeNames[n]: 0x02 | 0x08 is 0x0A, bits 1 and 3. Three blanks
  // follow each name, the last one included.
  change.BonusesGained[0] = 0x02 | 0x08;  // bonuses 1 and 3
  EXPECT_EQ(BattleTest_PreviewText(change),
            "\n+" + std::string(BonusTypeNames[1]) + "   +" + std::string(BonusTypeNames[3]) + "   ");
  EXPECT_EQ(BattleTest_PreviewText(TUnitChange{}), "");
}

class BattleTestSwitchTest : public ::testing::Test, protected TUnitRulesFixture {
 protected:
  void SetUp() override {
    // A constant clock gives the same time on each read. TimeSource is global, so TearDown has to
    // restore it for the tests that follow.
    TimeSource = [](bool) { return 1000u; };
    Knight = AddType(20, 6);
    BattleTest_Clear(*Setup);
    TBattleTestContext context;
    context.UnitRules = &UnitRules;
    Test = std::make_unique<TBattleTest>(*Setup, context);
    Test->FillSide(1, Knight, *Setup, 1);
    Test->FillSide(2, Knight, *Setup, 1);
  }
  void TearDown() override { TimeSource_Reset(); }
  // Returns a reference into the rules table, so a test that writes through it changes the type
  // itself.
  TUnit& Type(int32_t type) { return Rules->UnitTypeTable[type]; }

  int32_t Knight = 0;
  // Declared before Test, which is built on *Setup: members are destroyed in reverse order, so the
  // record outlives the object using it.
  std::unique_ptr<TBattleTestSetup> Setup = std::make_unique<TBattleTestSetup>();
  std::unique_ptr<TBattleTest> Test;
};

TEST_F(BattleTestSwitchTest, BattleModeBuildsTheTestBattleFromTheSetUp) {
  // A unit moved on the unit map takes that cell as its column and row.
  CellMap_Set(Setup->CellUnit, Cell_Make(-1, 5), 0);
  // Map entries count units from 1 and carry the side in their sign: 5 is Side1.Units[4], -1 would
  // be Side2.Units[0], and 0 is an empty cell.
  CellMap_Set(Setup->CellUnit, Cell_Make(-2, 4), 5);
  Setup->Side1.Units[0].CurrentStats.Initiative = 77;
  Test->SwitchMode(true);
  EXPECT_TRUE(Test->BattleMode);
  EXPECT_TRUE(Test->StopRequest);
  // The unary plus hands gtest a promoted temporary instead of a reference to the record's field,
  // and makes small integers print as numbers.
  EXPECT_EQ(+Setup->Side1.ArmyId, -1);
  EXPECT_EQ(+Setup->Side2.ArmyId, -2);
  EXPECT_EQ(+Setup->Side1.Units[4].FormationColumn, -2);
  EXPECT_EQ(+Setup->Side1.Units[4].FormationRow, 4);
  // Initiative was set to 77 after the sides were filled, so equal bytes show that the copy is
  // taken at the switch.
  EXPECT_EQ(std::memcmp(Setup->Side1.Units[0].BattleStatsCopy, &Setup->Side1.Units[0].CurrentStats, 32), 0);
  const TBattleState& s = *Test->TestBattle;
  EXPECT_EQ(s.Ended, 0);
  EXPECT_EQ(s.Round, 0);
  EXPECT_EQ(+s.Sides[0].LiveCount, 5);
  EXPECT_EQ(CellMap_Get(s.Occupancy, Cell_Make(-2, 4)), 5);
  EXPECT_EQ(s.Visual, 0);
  // The AI switches went to the sides: position 0 is level 4 with every flag.
  EXPECT_EQ(AILevelOf(s.Sides[1]), 4);
  // Four flags of 0 or 1 are added up, so 4 means that each of them is set.
  EXPECT_EQ(+s.Sides[1].KillTarget + s.Sides[1].CureTarget + s.Sides[1].AIControlled + s.Sides[1].AIAction,
            4);
}

TEST_F(BattleTestSwitchTest, PlacementModeWritesTheCellsBackAndLeavesTheBattle) {
  Test->SwitchMode(true);
  // A marker: a battle built anew starts at round 0, so a 9 after the switch back shows that the
  // battle was left as it was.
  Test->TestBattle->Round = 9;
  CellMap_Set(Setup->CellUnit, Cell_Make(1, 1), 0);
  CellMap_Set(Setup->CellUnit, Cell_Make(2, 2), -1);
  Test->SwitchMode(false);
  EXPECT_FALSE(Test->BattleMode);
  EXPECT_EQ(+Setup->Side2.Units[0].FormationColumn, 2);
  EXPECT_EQ(+Setup->Side2.Units[0].FormationRow, 2);
  EXPECT_EQ(Test->TestBattle->Round, 9);
}

TEST_F(BattleTestSwitchTest, AILevelsModesAndTheDumpsOwnSettings) {
  // These are switch positions, not levels, and each side has its own mapping from one to the
  // other.
  Test->Switches.AILevel = {3, 3};
  Test->SwitchMode(true);
  const TBattleState& s = *Test->TestBattle;
  EXPECT_EQ(AILevelOf(s.Sides[0]), 1);
  EXPECT_EQ(AILevelOf(s.Sides[1]), 2);  // side 2 at position 3 is level 2, not 1
  EXPECT_EQ(+s.Sides[1].AIControlled, 0);
  Test->Switches.AILevel = {2, 4};
  // With side 2 on turn, its new PlayerFlag also has to reach Turn.PlayerDecides while the battle
  // is running.
  Test->Turn.Side = 2;
  Test->sbAILevelClick();
  EXPECT_EQ(+s.Sides[0].KillTarget, 1);
  EXPECT_EQ(+s.Sides[0].CureTarget, 0);
  EXPECT_EQ(+s.Sides[0].AIControlled, 0);
  EXPECT_EQ(+s.Sides[0].AIAction, 1);
  EXPECT_EQ(+s.Sides[1].PlayerFlag, 1);
  EXPECT_EQ(Test->Turn.PlayerDecides, 1);
  Test->Switches.AIMode[0] = 0;
  Test->sbAIModeClick(1);
  EXPECT_EQ(+s.Sides[0].AIControlled, 1);
  // A dump's own settings stay when battle mode starts; any AI switch clears the keep.
  Test->TestBattle->Sides[0].KillTarget = 0;
  // Cleared in the set-up as well, because battle mode builds the sides from it. Side 1 is still
  // at position 2, which gave KillTarget 1 above, so a 0 after the switch means the positions were
  // not applied.
  Setup->Side1.KillTarget = 0;
  Test->KeepDumpAI = true;
  Test->SwitchMode(true);
  EXPECT_EQ(+Test->TestBattle->Sides[0].KillTarget, 0);
  EXPECT_TRUE(Test->KeepDumpAI);
  Test->sbAIModeClick(2);
  EXPECT_FALSE(Test->KeepDumpAI);
}

TEST_F(BattleTestSwitchTest, FortificationOfOneSideOnly) {
  struct TCase {
    int32_t Position, Volley, Value, Level;
  };
  // The values grow by equal steps from position 2 on: position 3 is two steps, so 2 x 150 = 300,
  // 2 x 100 = 200 and 2 x 5 = 10. The attacker is the army opposite the fortified side, here -1.
  for (const TCase c : {TCase{2, 150, 100, 5}, {3, 300, 200, 10}, {4, 450, 300, 15}}) {
    Test->sbButtonDefModeClick(2, c.Position);
    EXPECT_EQ(Test->SiegeInfo.Attacker, -1) << c.Position;
    EXPECT_EQ(Test->SiegeInfo.AttackerSide, SiegeInfo_NoAssault);
    EXPECT_EQ(+Test->SiegeInfo.Volley, c.Volley);
    EXPECT_EQ(+Test->SiegeInfo.SiegeValue, c.Value);
    EXPECT_EQ(+Test->SiegeInfo.SiegeLevel, c.Level);
  }
  Test->sbButtonDefModeClick(1, 2);
  // The loop left side 2 at position 4; a click for side 1 sets it back to 0, which keeps the two
  // sides exclusive.
  EXPECT_EQ(Test->Switches.BattleField[1], 0);
  EXPECT_EQ(Test->SiegeInfo.Attacker, -2);
  // Both set by other means: side 1's wins.
  Test->Switches.BattleField = {3, 4};
  // The positions were assigned directly because a click would have cleared the other side. Volley
  // 300 belongs to side 1's position 3; side 2's position 4 would give 450.
  Test->ApplyFieldMode();
  EXPECT_EQ(Test->SiegeInfo.Attacker, -2);
  EXPECT_EQ(+Test->SiegeInfo.Volley, 300);
  // Positions 1 and 0 both stand for no fortification, so no attacker remains.
  Test->sbButtonDefModeClick(1, 1);
  Test->sbButtonDefModeClick(2, 0);
  EXPECT_EQ(Test->SiegeInfo.Attacker, SiegeInfo_NoAssault);
}

TEST_F(BattleTestSwitchTest, SortKeyAndUnitListOrder) {
  TUnit& recruit = Type(Knight);
  recruit.Level = 2;
  recruit.Cost = 55;
  recruit.Kind = uint8_t(TUnitKind::Recruit);
  recruit.BaseStats.AttackBlow = 3;
  EXPECT_EQ(BattleTest_UnitSortKey(*Rules, Knight), 1012005);
  // Type numbers of 0 and below get a key larger than the real one above, which puts them behind
  // it in an ascending sort.
  EXPECT_EQ(BattleTest_UnitSortKey(*Rules, 0), 9999999);
  EXPECT_EQ(BattleTest_UnitSortKey(*Rules, -4), 9999999);
  // Two melee recruits of equal cost, levels 2 and 1; three alike but for the weapon.
  auto add = [&](int32_t level, int16_t blow, int16_t shot, int16_t magic) {
    const int32_t t = AddType();
    Type(t).Level = level;
    Type(t).Cost = 30;
    Type(t).Used = 1;
    Type(t).Kind = uint8_t(TUnitKind::Recruit);
    Type(t).BaseStats.AttackBlow = blow;
    Type(t).BaseStats.AttackShot = shot;
    Type(t).BaseStats.MagicPower = magic;
    return t;
  };
  // Created out of order, so the expected list cannot come from type numbers alone. Level decides
  // before cost (Knight, level 2 at cost 55, precedes the level 3 types at 30), then cost (level2
  // at 30 precedes Knight), then the weapon: blow, shot, magic.
  const int32_t level2 = add(2, 5, 0, 0), level1 = add(1, 5, 0, 0);
  const int32_t mage = add(3, 0, 0, 4), shooter = add(3, 0, 6, 0), fighter = add(3, 5, 0, 0);
  const int32_t unused = add(1, 5, 0, 0);
  // It matches level1 in all other fields set here, so only the cleared Used mark keeps it off the
  // list.
  Type(unused).Used = 0;
  recruit.Used = 1;
  EXPECT_EQ(BattleTest_UnitList(*Rules, 1),
            (std::vector<int32_t>{level1, level2, Knight, fighter, shooter, mage}));
  EXPECT_EQ(BattleTest_UnitList(*Rules, 5), (std::vector<int32_t>{shooter}));
  EXPECT_EQ(BattleTest_UnitList(*Rules, 4), (std::vector<int32_t>{}));
  // Filter 13 narrows nothing and gives the same list as 0.
  EXPECT_EQ(BattleTest_UnitList(*Rules, 13), BattleTest_UnitList(*Rules, 0));
}

TEST(BattleTestSwitch, UnitListFilters) {
  TUnit t;
  // The steps below build on one record and each keeps the values set before it, so their order is
  // part of the test. The lambda holds a reference and sees each change.
  std::memset(&t, 0, sizeof t);
  auto passes = [&](int32_t filter) { return BattleTest_PassesFilter(t, filter); };
  t.Kind = 10;
  EXPECT_FALSE(passes(2));
  t.BaseStats.AttackBlow = 1;
  EXPECT_TRUE(passes(2));
  t.Kind = 9;
  t.BaseStats.AttackShot = 2;
  // A shot value alone is not enough for filter 5: this record of kind 9 fails it and passes
  // filter 8.
  EXPECT_FALSE(passes(5));
  EXPECT_TRUE(passes(8));
  t.BaseStats.MagicPower = 3;
  t.LevelUp = 3;
  EXPECT_TRUE(passes(6));
  EXPECT_FALSE(passes(7));
  // Filter 7 depends on LevelUp: 3 was refused above, 6 is taken.
  t.LevelUp = 6;
  EXPECT_TRUE(passes(7));
  t.Kind = 15;
  EXPECT_TRUE(passes(10));
  t.Nature = 19;
  EXPECT_TRUE(passes(11));
  t.SortGroup = 13;
  EXPECT_TRUE(passes(12));
  EXPECT_TRUE(passes(0));
}

}  // namespace
