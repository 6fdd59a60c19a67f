#include <gtest/gtest.h>

#include <cstring>

#include "BattleTestSupport.h"
#include "battle/AIChooseAction.h"
#include "battle/AIForecasts.h"
#include "battle/AIOrders.h"
#include "battle/Hits.h"

namespace {

using B = TBonusType;

struct AIChooseActionTest : ::testing::Test {
  TBattleTestWorld W;
  TBattleState& S = *W.State;
  TBattle& Battle = W.Battle;

  TUnit& Unit(int32_t side, int32_t unit, int32_t x, int32_t y, uint8_t attackClass = 4, int16_t hits = 20,
              int16_t attack = 8) {
    TUnit& u = W.PlaceUnit(side, unit, x, y, hits, attackClass);
    u.CurrentStats.AttackBlow = attackClass == 4 ? attack : 0;
    u.CurrentStats.AttackShot = attackClass == 13 ? attack : 0;
    u.CurrentStats.Defense = 2;
    u.CurrentStats.Protect = 2;
    std::memcpy(u.BattleStatsCopy, &u.CurrentStats, sizeof(TUnitStats));
    u.ActionsPerRound = u.ActionsLeft = 1;
    return u;
  }
  TBattleTurn Decide(int32_t side, int32_t unit) {
    TBattleTurn turn;
    turn.Side = side;
    turn.Unit = unit;
    AI_ChooseAction(Battle, turn);
    return turn;
  }
  void AIControlled(uint8_t on) { S.Sides[0].AIControlled = S.Sides[1].AIControlled = on; }
};

// Orders: one turn's step towards a goal.
TEST_F(AIChooseActionTest, FollowOrderStepsTowardsTheGoal) {
  Unit(1, 1, -3, 3);
  TCellMap map;
  Battle_CalkUnitMoveMap(S, 1, 1, map);
  struct TCase {
    TCell goal;
    uint8_t action;
    int32_t stepDistance;
  } cases[] = {{{-2, 3}, mMoveTo, 1}, {{3, 3}, mMove, 1}, {{-3, 3}, mNone, 0}};
  for (const TCase& c : cases) {
    TBattleTurn turn;
    turn.Side = turn.Unit = 1;
    EXPECT_TRUE(AI_FollowOrder(S, map, c.goal, turn));
    EXPECT_EQ(turn.Action, c.action) << c.goal.X;
    if (c.action == mNone) continue;
    EXPECT_EQ(Cell_Make(turn.GoalX, turn.GoalY), c.goal);
    EXPECT_EQ(Hex_Distance(Cell_Make(turn.CellX, turn.CellY), Cell_Make(-3, 3)), c.stepDistance);
    EXPECT_EQ(CellMap_Get(map, Cell_Make(turn.CellX, turn.CellY)), 1);
  }
  GiveBonus(W.Unit(1, 1), B::bLevitation);
  TBattleTurn flying;
  flying.Side = flying.Unit = 1;
  AI_FollowOrder(S, map, Cell_Make(3, 3), flying);
  EXPECT_EQ(flying.Action, mMoveTo);
  EXPECT_EQ(Cell_Make(flying.CellX, flying.CellY), Cell_Make(3, 3));
}

// A goal cut off from the unit ends the walk at once; the unit waits instead of walking forever.
TEST_F(AIChooseActionTest, CutOffGoalEndsTheWalk) {
  Unit(1, 1, -3, 3);
  Unit(2, 1, 2, 2);
  Unit(2, 2, 2, 4);
  Unit(2, 3, 3, 2);
  Unit(2, 4, 2, 3);
  Unit(2, 5, 3, 4);
  TCellMap map;
  Battle_CalkUnitMoveMap(S, 1, 1, map);
  ASSERT_EQ(CellMap_Get(map, Cell_Make(3, 3)), MoveMapFree);
  TBattleTurn turn;
  turn.Side = turn.Unit = 1;
  EXPECT_FALSE(AI_FollowOrder(S, map, Cell_Make(3, 3), turn));
  EXPECT_EQ(turn.CellY, 0);

  TUnitOrder& order = Battle_UnitRecord(S, 1, 1)->Order;
  order.OrderKind = mMove;
  order.GoalX = 3;
  order.GoalY = 3;
  EXPECT_EQ(Decide(1, 1).Action, mWait);
  W.Unit(1, 1).HasWaited = 1;
  const TBattleTurn again = Decide(1, 1);
  EXPECT_EQ(again.Action, mSkip);
  EXPECT_EQ(again.AutoSkip, 1);
}

TEST_F(AIChooseActionTest, AttackOrderActsAtOnce) {
  Unit(1, 1, 0, 3);
  Unit(2, 1, 3, 3);
  Unit(2, 2, 1, 3);
  TUnitOrder& order = Battle_UnitRecord(S, 1, 1)->Order;
  order.OrderKind = mFight;
  order.Target = -2;
  const TBattleTurn turn = Decide(1, 1);
  EXPECT_EQ(turn.Action, mFight);
  EXPECT_EQ(turn.TargetSide, 2);
  EXPECT_EQ(turn.TargetUnit, 2);
  EXPECT_EQ(Cell_Make(turn.CellX, turn.CellY), Cell_Make(1, 3));
  EXPECT_EQ(turn.PlayerDecides, 0);
}

TEST_F(AIChooseActionTest, ParalysedOrInvulnerableUnitSkips) {
  for (B b : {B::eParalysation, B::eInvulnerability}) {
    TBattleTestWorld w;
    TUnit& u = w.PlaceUnit(1, 1, 0, 3);
    u.PotionSlotCount = 1;
    u.AbilityCount = 1;
    u.Abilities[0] = uint8_t(B::pParry);
    w.PlaceUnit(2, 1, 1, 3);
    GiveBonus(u, b);
    TBattleTurn turn;
    turn.Side = turn.Unit = 1;
    AI_ChooseAction(w.Battle, turn);
    EXPECT_EQ(turn.Action, mSkip);
  }
}

TEST_F(AIChooseActionTest, NothingToDoWaitsOnceThenSkips) {
  TUnit& u = Unit(1, 1, -3, 3);
  GiveBonus(u, B::eImmobility);
  Unit(2, 1, 3, 3);
  TBattleTurn turn = Decide(1, 1);
  EXPECT_EQ(turn.Action, mWait);
  EXPECT_EQ(turn.CellY, 0);
  u.HasWaited = 1;
  turn = Decide(1, 1);
  EXPECT_EQ(turn.Action, mSkip);
  EXPECT_EQ(turn.AutoSkip, 1);
}

TEST_F(AIChooseActionTest, MeleeStrikesANeighbourOrMarchesTowardsTheEnemy) {
  for (uint8_t planning : {0, 1}) {
    TBattleTestWorld w;
    TUnit& a = w.PlaceUnit(1, 1, -3, 3, 30);
    a.CurrentStats.AttackBlow = 8;
    a.ActionsPerRound = a.ActionsLeft = 1;
    TUnit& e = w.PlaceUnit(2, 1, 3, 3, 30);
    e.CurrentStats.AttackBlow = 8;
    w.State->Sides[0].AIControlled = w.State->Sides[1].AIControlled = planning;
    TBattleTurn turn;
    turn.Side = turn.Unit = 1;
    AI_ChooseAction(w.Battle, turn);
    EXPECT_TRUE(turn.Action == mMove || turn.Action == mMoveTo) << int(planning);
    EXPECT_EQ(Hex_Distance(Cell_Make(turn.GoalX, turn.GoalY), Cell_Make(3, 3)), 1);
    EXPECT_EQ(Hex_Distance(Cell_Make(turn.CellX, turn.CellY), Cell_Make(-3, 3)), 1);
    EXPECT_EQ(turn.MoveVariant, Hex_Distance(Cell_Make(turn.GoalX, turn.GoalY), Cell_Make(-3, 3)));

    // Next to the enemy it strikes from where it stands.
    CellMap_Set(w.State->Occupancy, Cell_Make(-3, 3), 0);
    CellMap_Set(w.State->Occupancy, Cell_Make(2, 3), 1);
    a.FormationColumn = 2;
    TBattleTurn strike;
    strike.Side = strike.Unit = 1;
    AI_ChooseAction(w.Battle, strike);
    EXPECT_EQ(strike.Action, mFight);
    EXPECT_EQ(strike.TargetSide, 2);
    EXPECT_EQ(strike.TargetUnit, 1);
  }
}

// A shooter picks the enemy it can finish with one shot.
TEST_F(AIChooseActionTest, ShooterPrefersTheWeakestTarget) {
  for (uint8_t planning : {0, 1}) {
    TBattleTestWorld w;
    TUnit& s = w.PlaceUnit(1, 1, -3, 3, 30, 13);
    s.CurrentStats.AttackShot = 10;
    s.ActionsPerRound = s.ActionsLeft = 1;
    for (int32_t k = 1; k <= 3; ++k) {
      TUnit& e = w.PlaceUnit(2, k, 3, 1 + k, k == 2 ? 3 : 60);
      e.CurrentStats.AttackBlow = 12;
      e.ActionsPerRound = e.ActionsLeft = 1;
    }
    w.State->Sides[0].AIControlled = w.State->Sides[1].AIControlled = planning;
    TBattleTurn turn;
    turn.Side = turn.Unit = 1;
    AI_ChooseAction(w.Battle, turn);
    EXPECT_EQ(turn.Action, mShoot) << int(planning);
    EXPECT_EQ(turn.TargetUnit, 2) << int(planning);
  }
}

TEST_F(AIChooseActionTest, PlayerSideDecidesItselfAndSeesItsMoves) {
  Unit(1, 1, -3, 3);
  Unit(2, 1, 3, 3);
  S.Sides[0].PlayerFlag = 1;
  TUnit& u = W.Unit(1, 1);
  u.PotionSlotCount = 1;
  const TBattleTurn turn = Decide(1, 1);
  EXPECT_EQ(turn.PlayerDecides, 1);
  EXPECT_NE(turn.Action, mPotion);
  EXPECT_EQ(S.PlayerApproach, 5);
  EXPECT_EQ(CellMap_Get(S.PlayerMoveMap, Cell_Make(-3, 3)), 0);
}

// A mage with no spell to cast and mana missing drinks the better mana potion, the first of equals.
TEST_F(AIChooseActionTest, MageDrinksAManaPotion) {
  TUnit& m = Unit(1, 1, -3, 3, 16);
  m.CurrentStats.MagicPower = 20;
  std::memcpy(m.BattleStatsCopy, &m.CurrentStats, sizeof(TUnitStats));
  m.Mana = 2;
  Unit(2, 1, 3, 3);
  W.AddItem(5, 29).dMana = 6;
  W.AddItem(6, 29).dMana = 6;
  m.Equipment[8] = 5;
  m.Equipment[9] = 6;
  m.PotionSlotCount = 2;
  m.PotionBeltSlot[0] = 1;
  m.PotionBeltSlot[1] = 2;
  TBattleTurn turn = Decide(1, 1);
  EXPECT_EQ(turn.Action, mPotion);
  EXPECT_EQ(turn.Param3, 1);
  W.Tables->ItemTable[6].dMana = 9;
  turn = Decide(1, 1);
  EXPECT_EQ(turn.Param3, 2);
  m.Mana = 19;  // nothing missing worth a potion
  turn = Decide(1, 1);
  EXPECT_EQ(turn.Action, mWait);
}

// Records read back from a dump may hold anything: every decision still comes out whole.
TEST_F(AIChooseActionTest, DamagedRecordsNeverDerailADecision) {
  const TUnitOrder orders[] = {
      {mMove, 0, 0, 0, INT32_MIN, 40, 2}, {mFight, 0, 0, 0, INT32_MIN, 0, 0}, {mSpell, 9, 0, 0, 99, 0, 0},
      {mMove, 0, 0, 0, 3, -7, 5},         {mFight, 0, 0, 0, -15, 0, 0},
  };
  for (const TUnitOrder& order : orders) {
    for (uint8_t attackClass : {uint8_t(4), uint8_t(13), uint8_t(16)}) {
      TBattleTestWorld w;
      TUnit& u = w.PlaceUnit(1, 1, 0, 3, 20, attackClass);
      u.AbilityCount = 200;
      std::memset(u.Abilities, 0xff, sizeof u.Abilities);
      u.PotionSlotCount = -4;
      u.PotionBeltSlot[0] = 9;
      u.SpellBook[0] = TUnitSpell{100000, 3};
      u.SpellBook[1] = TUnitSpell{-5, 3};
      u.Mana = 30;
      u.ActionsPerRound = u.ActionsLeft = 1;
      w.PlaceUnit(2, 1, 2, 3);
      CellMap_Set(w.State->Occupancy, Cell_Make(-2, 3), 77);
      CellMap_Set(w.State->Occupancy, Cell_Make(-1, 3), INT32_MIN);
      Battle_UnitRecord(*w.State, 1, 1)->Order = order;
      TBattleTurn turn;
      turn.Side = turn.Unit = 1;
      AI_ChooseAction(w.Battle, turn);
      EXPECT_LE(turn.TargetUnit, BattleUnitsPerSide);
      EXPECT_GE(turn.TargetUnit, 0);
      if (turn.CellY != 0) {
        EXPECT_TRUE(Hex_CellValid(turn.CellX, turn.CellY, 0))
            << int(order.OrderKind) << " " << int(attackClass);
      }
    }
  }
}

}  // namespace

namespace {

// A bowman's threat on the cells a unit weighs is judged with the unit where it stands: the
// bowman it stands next to is engaged (one arrow, none past its neighbours); one it does not is
// free (two arrows).
struct ShotThreatTest : AIChooseActionTest {
  void Bowman(int32_t x, int32_t y) {
    TUnit& archer = Unit(2, 1, x, y, 13, 20, 10);
    GiveBonus(archer, B::bBow);
    archer.CurrentBonus[2] = uint8_t(B::bBow);
  }
};

TEST_F(ShotThreatTest, RetreatCellsWeighShotsWithTheUnitStillInPlace) {
  Unit(1, 1, -1, 3, 4, 30, 10);
  Bowman(0, 3);
  // Its own cell: one arrow, 10 - 2 = 8, + 1; the cells one step back: no arrow, + 1. The first
  // of those in scan order is the retreat cell.
  const TBattleTurn turn = Decide(1, 1);
  EXPECT_EQ(turn.Cell2X, -2);
  EXPECT_EQ(turn.Cell2Y, 3);
}

TEST_F(ShotThreatTest, AttackPlacesInTheSimpleFormWeighShotsWithTheUnitStillInPlace) {
  AIControlled(0);
  Unit(1, 1, -3, 3, 4, 30, 10);
  Bowman(0, 3);
  Decide(1, 1);
  // Defence 2 + blow 10 - 2 + health 30 - two arrows of 10 - 2.
  EXPECT_EQ(CellMap_Get(S.AIMap, Cell_Make(-1, 2)), 24);
  EXPECT_EQ(CellMap_Get(S.AIMap, Cell_Make(-1, 3)), 24);
}

}  // namespace

namespace {

// A spell on an enemy that saves threatened allies: each saved ally worth more than the sum so
// far adds its attack value to it. A first, weaker ally saved as well adds its own value.
TEST_F(AIChooseActionTest, SavedAlliesAddUpInASpellsScore) {
  W.Hooks = Battle_StandardHooks(W.UnitRules);
  W.Tables->SpellCount = 1;
  TSpell& bolt = W.Tables->SpellTable[1];
  bolt.Effect[0] = uint8_t(TSpellEffect::eDamage);
  bolt.EffectAdd[0] = -100;
  bolt.ResultMultiply = 100;
  bolt.CostMana = 1;
  bolt.Condition[0] = uint8_t(TSpellCondition::cEnemy);
  TUnit& mage = Unit(1, 1, -3, 3, 16, 20);
  mage.SpellBook[0] = TUnitSpell{1, 1};
  mage.Mana = 100;
  S.Sides[0].CureTarget = 1;
  TUnit& weak = Unit(1, 2, -1, 3, 4, 10, 8);
  TUnit& strong = Unit(1, 3, -1, 2, 4, 10, 14);
  TUnit& brute = Unit(2, 1, 0, 3, 4, 40, 20);
  // The brute acts before both allies' next turns: it has acted this round, and so have they.
  weak.CurrentStats.Initiative = strong.CurrentStats.Initiative = 6;
  brute.CurrentStats.Initiative = 10;
  for (TUnit* u : {&weak, &strong, &brute}) std::memcpy(u->BattleStatsCopy, &u->CurrentStats, 32);
  auto score = [&](int16_t weakHealth) {
    weak.Health = weakHealth;
    TBattleTurn turn;
    turn.Side = turn.Unit = 1;
    TAIDecision d{Battle, turn, 1, 1};
    AI_CalkForecasts(Battle, 1, 1);
    TAISpellScores scores;
    AI_ScoreSpells(d, scores);
    return CellMap_Get(scores.Score[0], Cell_Make(0, 3));
  };
  const int64_t alone = score(30);  // only the strong ally is in danger
  const int64_t both = score(10);
  const TBattleForecast weakF = Battle_Forecast(S, 1, 2), strongF = Battle_Forecast(S, 1, 3);
  const TBattleForecast bruteF = Battle_Forecast(S, 2, 1);
  ASSERT_LT(weak.Health, weakF.ThreatBeforeTurn);
  ASSERT_LT(strong.Health, strongF.ThreatBeforeTurn);
  ASSERT_GT(weakF.AttackValue, 0);
  ASSERT_LT(weakF.AttackValue, strongF.AttackValue);
  // Scores are kept in tenths: the weak ally's share, give or take the rounding.
  const int64_t share = std::max<int64_t>(20 / 5, bruteF.AttackValue) * weakF.AttackValue;
  EXPECT_GE(both - alone, share / 10);
  EXPECT_LE(both - alone, share / 10 + 1);
}

}  // namespace
