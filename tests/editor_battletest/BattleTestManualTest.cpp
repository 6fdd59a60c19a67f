#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "editor/AIBattle_Test/BattleTestManual.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

class BattleTestManualTest : public ::testing::Test, protected TUnitRulesFixture {
 protected:
  void SetUp() override {
    State = std::make_unique<TBattleState>();
    State->TimelineEnd = -1;  // nothing animates
    const int32_t type = AddType();
    Potion = AddItem(TItemType::Potion);
    Item(Potion).Name.Set("Elixir");
    TUnit& u = Unit();
    u = MakeUnit(type);
    u.FormationColumn = -1, u.FormationRow = 3;
    u.AttackClass = AttackMelee;
    u.PotionSlotCount = 1;
    u.PotionBeltSlot[0] = 1;
    u.Equipment[8] = Potion;
    State->Sides[0].LiveCount = 1;
    Set(State->Occupancy, -1, 3, 1);
    Turn.Side = 1, Turn.Unit = 2;  // not unit 1: no retreat row
  }
  TUnit& Unit() { return State->Sides[0].Units[1]; }
  static void Set(TCellMap& map, int32_t x, int32_t y, int32_t v) { map[size_t((x + 3) * 6 + y - 1)] = v; }
  void SetAction(int32_t x, int32_t y, uint8_t a) { State->ActionMap[size_t((x + 3) * 6 + y - 1)] = a; }

  std::unique_ptr<TBattleState> State;
  TBattleRules BattleRules{};
  TSiegeInfo Siege{SiegeInfo_NoAssault, SiegeInfo_NoAssault, 0, 0, 0, {0, 0, 0}};
  TBattleHooks Hooks;
  TBattleTurn Turn;
  int32_t Potion = 0;
  TBattle Battle() { return TBattle{*State, UnitRules, BattleRules, Siege, Hooks}; }
};

TEST_F(BattleTestManualTest, ActionListRowsAndTheirDecisions) {
  TBattleActionList list = BattleTestManual_ActionList(UnitRules, *State, Turn);
  ASSERT_EQ(list.Rows.size(), 4u);
  EXPECT_EQ(list.Rows[0], u"Атаковать");
  EXPECT_EQ(list.Rows[1], u"Ждать");
  EXPECT_EQ(list.Rows[2], u"Elixir");
  EXPECT_EQ(list.Rows[3], u"Отходить");
  EXPECT_EQ(list.SpellRowsEnd, 1);
  EXPECT_EQ(list.AbilityRowsEnd, 2);
  EXPECT_EQ(list.PotionRowsEnd, 3);

  TBattle battle = Battle();
  bool decided = false;
  BattleTestManual_ListClick(battle, list, 2, Turn, decided);  // the first potion row
  EXPECT_TRUE(decided);
  EXPECT_EQ(Turn.Action, mPotion);
  EXPECT_EQ(Turn.Param3, 1);
  decided = false;
  BattleTestManual_ListClick(battle, list, 3, Turn, decided);
  EXPECT_TRUE(decided);
  EXPECT_EQ(Turn.Action, mSkip);
  EXPECT_EQ(Turn.Param3, 0);

  // Waiting: refused while the ability is blocked; the row's prefix shows the wait flag.
  Unit().Stance = 1;
  Unit().HasWaited = 1;
  decided = false;
  Turn.Action = mNone;
  list = BattleTestManual_ActionList(UnitRules, *State, Turn);
  EXPECT_EQ(list.Rows[1], u"Нет - Ждать");
  // The English window's words, in the same rows.
  const TBattleActionList english = BattleTestManual_ActionList(UnitRules, *State, Turn, true);
  EXPECT_EQ(english.Rows, (std::vector<std::u16string>{u"Attack", u"No - Wait", u"Elixir", u"Withdraw"}));
  BattleTestManual_ListClick(battle, list, 1, Turn, decided);
  EXPECT_FALSE(decided);
  Unit().Stance = 0;
  BattleTestManual_ListClick(battle, list, 1, Turn, decided);
  EXPECT_TRUE(decided);
  EXPECT_EQ(Turn.Action, mWait);

  // The list selects the turn's action: a potion, and unit 1's retreat on "Отходить".
  Turn.Action = mPotion, Turn.Param3 = 1;
  EXPECT_EQ(BattleTestManual_ActionList(UnitRules, *State, Turn).Selected, 2);
  Turn.Unit = 1;
  State->Sides[0].Units[0] = Unit();
  Turn.Action = mRetreat, Turn.Param2 = 3;
  list = BattleTestManual_ActionList(UnitRules, *State, Turn);
  EXPECT_EQ(list.Rows.back(), u"Отступать");
  EXPECT_EQ(list.Selected, list.PotionRowsEnd);
  EXPECT_EQ(Turn.Param2, 0);
  decided = false;
  BattleTestManual_ListClick(battle, list, int32_t(list.Rows.size()) - 1, Turn, decided);
  EXPECT_EQ(Turn.Action, mRetreat);
  EXPECT_TRUE(decided);
}

TEST_F(BattleTestManualTest, ClickSideAimsAtTheHexNeighbour) {
  struct Case {
    int32_t X, PX, PY;
    int32_t GoalX, GoalY;
  };
  // A 151 x 116 card at column 3.
  const Case cases[] = {
      {0, 140, 10, 1, 3},    // even row, upper right: (x + 1, y)
      {0, 10, 10, 1, 2},     // even row, upper left
      {1, 10, 10, 2, 3},     // odd row, upper left: (x + 1, y)
      {1, 140, 10, 2, 4},    // odd row, upper right
      {0, 75, 58, 0, 3},     // the middle: the cell itself
      {0, 140, 58, 0, 4},    // right, middle height
      {0, 140, 110, -1, 3},  // even row, lower right
      {-1, 10, 110, -2, 3},  // odd (negative) row, lower left
  };
  for (const Case& c : cases) {
    const TCell goal =
        BattleTestManual_StepCell(c.X, 3, BattleTestManual_ClickStep(c.PX, c.PY, 151, 116, true));
    EXPECT_EQ(goal.X, c.GoalX) << c.X << " " << c.PX << "," << c.PY;
    EXPECT_EQ(goal.Y, c.GoalY) << c.X << " " << c.PX << "," << c.PY;
  }
}

TEST_F(BattleTestManualTest, TargetClicksDecideRefuseOrDoNothing) {
  Set(State->Occupancy, 0, 3, -4);
  SetAction(0, 3, mFight);
  SetAction(0, 2, mPoint);
  bool decided = false;
  // A cell marked 35 only: nothing.
  EXPECT_EQ(BattleTestManual_TargetClick(*State, Turn, 0, 2, decided), TBattleTargetClick::None);
  EXPECT_FALSE(decided);
  // A melee target from a cell the unit cannot reach: refused.
  Turn.GoalX = 1, Turn.GoalY = 3;
  EXPECT_EQ(BattleTestManual_TargetClick(*State, Turn, 0, 3, decided), TBattleTargetClick::Refused);
  EXPECT_FALSE(decided);
  // From a reachable cell: decided against side 2's unit 4.
  Turn.GoalX = 0, Turn.GoalY = 2;
  EXPECT_EQ(BattleTestManual_TargetClick(*State, Turn, 0, 3, decided), TBattleTargetClick::Decided);
  EXPECT_TRUE(decided);
  EXPECT_EQ(Turn.TargetSide, 2);
  EXPECT_EQ(Turn.TargetUnit, 4);
  EXPECT_EQ(Turn.Action, mFight);
  // Once decided, a click changes nothing.
  EXPECT_EQ(BattleTestManual_TargetClick(*State, Turn, 0, 2, decided), TBattleTargetClick::None);
  EXPECT_EQ(Turn.TargetUnit, 4);
}

TEST_F(BattleTestManualTest, CursorsShowWhatAClickWouldDo) {
  Turn.PlayerDecides = 1;
  Set(State->Occupancy, 0, 3, -4);
  SetAction(0, 3, mFight);
  SetAction(-1, 2, mPoint);  // below left of the target (even row): reachable
  EXPECT_EQ(BattleTestManual_Cursor(*State, *Rules, Turn, 0, 3, 10, 110, 151, 116), 114);  // SWORD_DL
  EXPECT_EQ(BattleTestManual_Cursor(*State, *Rules, Turn, 0, 3, 140, 10, 151, 116), 100);  // out of reach
  SetAction(0, 4, mShoot);
  EXPECT_EQ(BattleTestManual_Cursor(*State, *Rules, Turn, 0, 4, 75, 58, 151, 116), 125);
  SetAction(0, 5, mSpell);
  EXPECT_EQ(BattleTestManual_Cursor(*State, *Rules, Turn, 0, 5, 75, 58, 151, 116), -1);  // no slot chosen
  Turn.PlayerDecides = 0;
  EXPECT_EQ(BattleTestManual_Cursor(*State, *Rules, Turn, 0, 4, 75, 58, 151, 116), 100);
}

TEST_F(BattleTestManualTest, SpellSlotOfTheChosenRow) {
  TUnit& u = Unit();
  u.AttackClass = AttackMagic;
  u.SpellBook[0].Spell = 3;
  u.SpellBook[1].Spell = 0;
  EXPECT_EQ(BattleTestManual_SpellSlot(u, 0), 1);
  EXPECT_EQ(BattleTestManual_SpellSlot(u, 1), 0);
  EXPECT_EQ(BattleTestManual_SpellSlot(u, 7), 0);
  u.AttackClass = AttackMelee;
  EXPECT_EQ(BattleTestManual_SpellSlot(u, 0), 0);
}

}  // namespace
