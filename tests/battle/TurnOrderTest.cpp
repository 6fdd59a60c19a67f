/*
 * Checks who acts next and how scheduled steps hold back decisions, move figures and leave the
 * timeline. Each test sets Now by hand: Battle_ScheduleAction enters a step with its start and
 * duration, and Battle_NextTurn and Battle_AnimateUnits are then called at chosen moments around
 * its end. No real time passes, so each boundary can be hit to the millisecond.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BattleTestSupport.h"
#include "battle/BattleField3D.h"
#include "battle/TurnOrder.h"
#include "gamedata/Global/TimeSource.h"

namespace {

struct TurnOrderTest : ::testing::Test, TBattleTestWorld {
  uint32_t Now = 1000;
  void SetUp() override {
    // The clock reads Now through this, so a test moves time simply by assigning to it.
    TimeSource = [this](bool) { return Now; };
  }
  void TearDown() override { TimeSource_Reset(); }
  TUnit& Ready(int32_t side, int32_t unit, int32_t x, int32_t y, int16_t initiative) {
    TUnit& u = PlaceUnit(side, unit, x, y);
    u.CurrentStats.Initiative = initiative;
    u.ActionsPerRound = u.ActionsLeft = 1;
    return u;
  }
  TBattleStep StepOf(uint8_t kind, int32_t start, int32_t duration, int32_t side = 1, int32_t unit = 1) {
    TBattleStep step;
    step.Side = side;
    step.Unit = unit;
    step.Kind = kind;
    step.Start = start;
    step.Duration = duration;
    return step;
  }
};

TEST_F(TurnOrderTest, EqualKeysGoBySideThenUnit) {
  // The units are placed out of turn order, so the order of placing cannot produce the expected
  // result.
  Ready(2, 1, 1, 3, 5);
  Ready(1, 2, -1, 4, 5);
  Ready(1, 1, -1, 3, 5);
  TBattleTurn turn;
  ASSERT_TRUE(Battle_NextTurn(Battle, turn));
  EXPECT_EQ(turn.Side, 1);
  EXPECT_EQ(turn.Unit, 1);
  EXPECT_EQ(turn.Action, mSkip);
  Unit(1, 1).ActionsLeft = 0;
  ASSERT_TRUE(Battle_NextTurn(Battle, turn));
  // With unit 1 of side 1 spent, unit 1 of side 2 goes before unit 2 of side 1: at equal
  // initiative the lower unit number wins here over the lower side.
  EXPECT_EQ(turn.Side, 2);
  EXPECT_EQ(turn.Unit, 1);
  // Initiative outranks both numbers: at 4 against 5 this unit falls behind.
  Unit(2, 1).CurrentStats.Initiative = 4;
  ASSERT_TRUE(Battle_NextTurn(Battle, turn));
  EXPECT_EQ(turn.Side, 1);
  EXPECT_EQ(turn.Unit, 2);
}

TEST_F(TurnOrderTest, AnExhaustedFieldStartsANewRound) {
  Ready(1, 1, -1, 3, 5).ActionsLeft = 0;
  Ready(2, 1, 1, 3, 5).ActionsLeft = 0;
  TBattleTurn turn;
  // Nobody has an action left, so the same call opens round 1 and already names a unit.
  ASSERT_TRUE(Battle_NextTurn(Battle, turn));
  EXPECT_EQ(State->Round, 1);
  EXPECT_EQ(turn.Side, 1);
  State->Ended = 1;
  EXPECT_FALSE(Battle_NextTurn(Battle, turn));
  EXPECT_EQ(turn.Action, mError);
}

TEST_F(TurnOrderTest, BusyUnitsWait) {
  Ready(1, 1, -1, 3, 5);
  Ready(2, 1, 1, 3, 4);
  State->HoldTime = 400;
  // The strike runs from 1000 to 1900 while the clock stands at 1000, so its unit is still busy.
  ASSERT_TRUE(Battle_ScheduleAction(*State, StepOf(mFight, 1000, 900)));
  TBattleTurn turn;
  EXPECT_FALSE(Battle_NextTurn(Battle, turn));
  EXPECT_EQ(turn.Action, mBusy);
  // The AI's target is busy too.
  Now = 3000;
  auto decide = [](TBattle&, TBattleTurn& t) {
    t.Action = mFight;
    t.TargetSide = 2;
    t.TargetUnit = 1;
    return true;
  };
  // At 3000 the strike is over, but the target walks from 2900 to 3400, so an attack on it must
  // wait. At 4000 both are free.
  ASSERT_TRUE(Battle_ScheduleAction(*State, StepOf(mMove, 2900, 500, 2, 1)));
  EXPECT_FALSE(Battle_NextTurn(Battle, turn, decide));
  EXPECT_EQ(turn.Action, mBusy);
  Now = 4000;
  EXPECT_TRUE(Battle_NextTurn(Battle, turn, decide));
}

TEST_F(TurnOrderTest, StrikesHoldTheNextDecision) {
  State->HoldTime = 400;
  Battle_ScheduleAction(*State, StepOf(mFight, 1000, 2000));
  Now = 1100;
  // The first strike set the end to 1000 + 400 = 1400 whatever its duration of 2000; this one
  // moves it to 1100 + 400 = 1500.
  Battle_ScheduleAction(*State, StepOf(mShoot, 1100, 100));
  EXPECT_EQ(State->TimelineEnd, 1500);  // the later scheduling time plus HoldTime
  // With cascade the whole duration counts instead of HoldTime: 1100 + 5000 = 6100.
  TTimelineOptions cascade{true};
  Battle_ScheduleAction(*State, StepOf(mSpell, 1100, 5000), cascade);
  EXPECT_EQ(State->TimelineEnd, 6100);
  // A step without duration is refused and takes no place in the timeline.
  EXPECT_FALSE(Battle_ScheduleAction(*State, StepOf(mFight, 1100, 0)));
  EXPECT_EQ(State->TimelineCount, 3);
}

TEST_F(TurnOrderTest, TheTimelineRefusesATwentyFifthStep) {
  for (int i = 0; i < BattleTimelineSize; ++i)
    EXPECT_TRUE(Battle_ScheduleAction(*State, StepOf(mMove, 1000, 500)));
  EXPECT_FALSE(Battle_ScheduleAction(*State, StepOf(mMove, 1000, 500)));
  EXPECT_EQ(State->TimelineCount, BattleTimelineSize);
  // The steps end at 1500 and are dropped only once the clock has passed that moment.
  Now = 1501;
  Battle_AnimateUnits(*State);
  EXPECT_EQ(State->TimelineCount, 0);
}

TEST_F(TurnOrderTest, WalkingEndsOnTheCellAndEntriesEndAfterTheirEnd) {
  TUnit& u = Ready(1, 1, -1, 3, 5);
  State->Visual = 1;
  u.Movement[0] = 2.0f;
  u.Movement[2] = -1.0f;
  Battle_ScheduleAction(*State, StepOf(mMove, 1000, 1000));
  Now = 1500;
  Battle_AnimateUnits(*State);
  const TVec3 cell = Cell_ToWorld(-1, 3);
  // Halfway through, half of the movement of 2 is still ahead, so the figure stands 1 short of its
  // cell. Position is the target cell less the rest of the way.
  EXPECT_FLOAT_EQ(u.Position[0], cell.x - 1.0f);
  Now = 2000;
  Battle_AnimateUnits(*State);
  EXPECT_EQ(State->TimelineCount, 1);  // at End still running
  Now = 2001;
  Battle_AnimateUnits(*State);
  EXPECT_EQ(State->TimelineCount, 0);
  // The frame after the end puts the figure on its cell and clears the delta.
  EXPECT_FLOAT_EQ(u.Position[0], cell.x);
  EXPECT_FLOAT_EQ(u.Position[2], cell.z);
  EXPECT_FLOAT_EQ(u.Movement[0], 0.0f);
  EXPECT_FLOAT_EQ(u.Movement[2], 0.0f);
}

TEST_F(TurnOrderTest, WithoutVisualsEntriesStillEnd) {
  TUnit& u = Ready(1, 1, -1, 3, 5);
  u.Movement[0] = 2.0f;
  Now = 1000;
  // An entry that ended at 500, well before the current 1000. It is written directly because
  // Visual stays off in this test.
  State->Timeline[0] = TTimelineEntry{1, 1, mMove, 0, 0, 500};
  State->TimelineCount = 1;
  Battle_AnimateUnits(*State);
  EXPECT_EQ(State->TimelineCount, 0);
  EXPECT_FLOAT_EQ(u.Movement[0], 2.0f);  // figures stay as they were
  EXPECT_FLOAT_EQ(u.Position[0], 0.0f);
}

TEST_F(TurnOrderTest, TurnsFinishWithinTheFirstFifth) {
  TUnit& u = Ready(1, 1, -1, 3, 5);
  State->Visual = 1;
  u.TurnStartFacing = 0;
  u.Facing = 0;
  u.TurnDelta = 10000;
  Battle_ScheduleAction(*State, StepOf(mShoot, 1000, 1000));
  // The turn takes a fifth of the 1000 ms step, so 100 of 200 ms gives 10000 x 0.5 = 5000.
  Now = 1100;  // f = 0.5
  Battle_AnimateUnits(*State);
  EXPECT_EQ(u.Facing, 5000);
  Now = 1250;
  Battle_AnimateUnits(*State);
  // At 1250 the 200 ms are over: the turn is complete and its delta cleared, although the shot
  // itself runs until 2000.
  EXPECT_EQ(u.Facing, 10000);
  EXPECT_EQ(u.TurnDelta, 0);
}

}  // namespace
