// The test battle loop: turn after turn the next unit decides (the AI, or the developer for a
// side under manual control), the decision is shown, carried out and put on the timeline. The
// window's timer steps it; between steps the window's handlers run and talk to the loop only
// through the request flags and the switches. There is one loop: starting it again replaces the
// running one, which ends without results.
#include <algorithm>
#include <string>

#include "battle/AIChooseAction.h"
#include "battle/AIOrders.h"
#include "battle/BattleField.h"
#include "battle/DoAction.h"
#include "battle/Simulate.h"
#include "editor/AIBattle_Test/BattleTest.h"
#include "gamedata/Global/TimeSource.h"
#include "platform/System/CodePage.h"

namespace {

constexpr uint32_t DelayMs = 1000;    // speed 1: a second after every AI decision
constexpr uint32_t BusyRetryMs = 10;  // the acting unit is still animating
constexpr int32_t RunDuration = 15;   // speed 0: each step's time on the timeline

template <typename F, typename... A>
void Call(const F& f, A&&... args) {
  if (f) f(std::forward<A>(args)...);
}

}  // namespace

uint32_t TBattleTest::Now() const {
  if (Context.Clock) return Context.Clock();
  return TimeSource ? TimeSource(true) : 0;
}

void TBattleTest::RunBattle() {
  StopRequest = EndRequest = RepeatRequest = false;
  TestBattle->ActionMap = {};
  Busy_ = false;
  Phase_ = TBattleRunPhase::WaitRun;
}

void TBattleTest::sbRunClick(int32_t position) {
  Switches.Run = position;
  Call(View.EnableStepButtons, position == 0);
}

uint32_t TBattleTest::NextStepDelay() const {
  if (Phase_ == TBattleRunPhase::WaitDelay) {
    const uint32_t passed = Now() - WaitStart_;
    return passed >= DelayMs ? 0 : DelayMs - passed;
  }
  if (Phase_ == TBattleRunPhase::WaitRun && Busy_) return BusyRetryMs;
  return 0;
}

bool TBattleTest::CompleteManualTurn() {
  TBattleState& s = *TestBattle;
  const TUnit* unit = Battle_Unit(s, Turn.Side, Turn.Unit);
  if (!unit) return false;
  Turn.Param1 = 0;
  if (unit->AttackClass == AttackMagic && ActionRow >= 0 && ActionRow <= 6 &&
      unit->SpellBook[ActionRow].Spell > 0)
    Turn.Param1 = ActionRow + 1;
  return AI_FollowOrder(s, s.PlayerMoveMap, Cell_Make(Turn.GoalX, Turn.GoalY), Turn);
}

void TBattleTest::CalkResults() {
  TBattle battle = Battle();
  Battle_CalkResults(battle, (*BattleTestResults)[0], (*BattleTestResults)[1], false);
}

std::string TBattleTest::ResultText() const {
  const TBattleArmy& side1 = (*BattleTestResults)[0];
  const TBattleArmy& side2 = (*BattleTestResults)[1];
  const TBattleTestTexts& t = BattleTest_Texts(Context.English);
  std::string text(t.Ended);
  if (side1.Outcome == 0)
    text += std::string(t.LowerWon) + std::to_string(side1.ExpTotal) + std::string(t.Experience) + "\n";
  else if (side2.Outcome == 0)
    text += std::string(t.UpperWon) + std::to_string(side2.ExpTotal) + std::string(t.Experience);
  else if (side1.Outcome == 1 && side2.Outcome == 1)
    text += t.Draw;
  return text;
}

// Step 3 of the loop: the next unit and its decision. False: none this pass (over or busy).
bool TBattleTest::NextTurn() {
  TBattle battle = Battle();
  const TBattleDecide decide = Context.Decide ? Context.Decide : TBattleDecide(AI_ChooseAction);
  const bool ready = Battle_NextTurn(battle, Turn, decide);
  Busy_ = !ready && Turn.Action == mBusy;
  return ready;
}

// Step 4: the title, the cards' hints and the action list of the turn.
void TBattleTest::ShowTurn() {
  const TBattleState& s = *TestBattle;
  const TUnit* unit = Battle_Unit(s, Turn.Side, Turn.Unit);
  const std::string name = unit ? Wide_ToUtf8(Narrow_ToWide(unit->Name.Get())) : std::string();
  const TBattleTestTexts& t = BattleTest_Texts(Context.English);
  std::string title = std::string(t.Title) + std::string(t.Battle) + std::string(t.Turn) +
                      std::to_string(s.Round) + std::string(t.Army) + std::to_string(Turn.Side) + " " +
                      std::string(t.Unit) + std::to_string(Turn.Unit) + " " + name;
  title += std::string(t.LowerCount) + std::to_string(s.Sides[0].LiveCount) + std::string(t.UpperCount) +
           std::to_string(s.Sides[1].LiveCount);
  Call(View.SetTitle, title);
  Call(View.ClearHints);
  Call(View.BuildActionList);
}

// Step 8: the decision carried out and put on the timeline.
void TBattleTest::Act() {
  if (!StopRequest) {
    TBattle battle = Battle();
    TActionList list;
    Battle_DoAction(battle, Turn, list);
    Battle_ScheduleActions(*TestBattle, list, Duration_);
    Decided = false;
  }
}

// Step 9: after the pass; back to waiting, or the end.
TBattleRunStatus TBattleTest::AfterAction() {
  if (StopRequest) {
    Phase_ = TBattleRunPhase::Idle;
    return TBattleRunStatus::Stopped;
  }
  if (!EndRequest) Call(View.ShowLosses);
  Call(View.ClearHints);
  if (!TestBattle->Ended) {
    Phase_ = TBattleRunPhase::WaitRun;
    return TBattleRunStatus::Waiting;
  }
  return EndBattle();
}

// Step 10: the results, shown.
TBattleRunStatus TBattleTest::EndBattle() {
  Phase_ = TBattleRunPhase::Idle;
  if (!StopRequest) CalkResults();
  Call(View.ShowEnd);
  Call(View.DrawField, 0, 0, 0, 0, 0, 0);
  if (!StopRequest) Call(View.ShowResult, ResultText());
  return TBattleRunStatus::Ended;
}

// Steps 3 to 7 from a fresh pass: returns the status when the pass waits or ends.
TBattleRunStatus TBattleTest::StartTurn() {
  if (StopRequest) {
    Phase_ = TBattleRunPhase::Idle;
    return TBattleRunStatus::Stopped;
  }
  if (!NextTurn()) return AfterAction();
  if (!EndRequest) ShowTurn();
  Duration_ = 0;
  if (EndRequest) {
    Act();
    return AfterAction();
  }
  Call(View.DrawField, 0, 0, 0, 0, Turn.Unit, Turn.Side);
  Decided = false;
  if (Turn.PlayerDecides) {
    if (const TUnit* unit = Battle_Unit(*TestBattle, Turn.Side, Turn.Unit))
      Call(View.PointAtCell, unit->FormationColumn, unit->FormationRow);
    Switches.Run = 0;
    Call(View.SetRunSwitch, 0);
    Call(View.EnableStepButtons, true);
    Phase_ = TBattleRunPhase::WaitManual;
    return TBattleRunStatus::Waiting;
  }
  Call(View.DrawField, Turn.CellX, Turn.CellY, Turn.TargetUnit, Turn.TargetSide, Turn.Unit, Turn.Side);
  if (Switches.Speed == 1) {
    WaitStart_ = Now();
    Phase_ = TBattleRunPhase::WaitDelay;
    return TBattleRunStatus::Waiting;
  }
  if (Switches.Speed == 2) {
    Switches.Run = 0;
    Call(View.SetRunSwitch, 0);
    Call(View.EnableStepButtons, true);
    Phase_ = TBattleRunPhase::WaitStep;
    return TBattleRunStatus::Waiting;
  }
  Duration_ = RunDuration;
  Act();
  return AfterAction();
}

// A manual decision made: sbRun is clicked back to running and the decision completed.
void TBattleTest::ResumeAfterManual() {
  Switches.Run = 1;
  Call(View.SetRunSwitch, 1);
  sbRunClick(1);
  CompleteManualTurn();
}

TBattleRunStatus TBattleTest::StepBattle() {
  switch (Phase_) {
    case TBattleRunPhase::Idle:
      return TBattleRunStatus::Idle;
    case TBattleRunPhase::WaitRun:
      if (!StopRequest && !EndRequest && Switches.Run != 1) return TBattleRunStatus::Waiting;
      return StartTurn();
    case TBattleRunPhase::WaitManual:
      if (RepeatRequest) {
        RepeatRequest = false;
        return StartTurn();
      }
      if (!StopRequest && !EndRequest && !Decided) return TBattleRunStatus::Waiting;
      if (Decided && !StopRequest && !EndRequest) ResumeAfterManual();
      Act();
      return AfterAction();
    case TBattleRunPhase::WaitDelay:
      if (!StopRequest && Now() - WaitStart_ < DelayMs) return TBattleRunStatus::Waiting;
      Act();
      return AfterAction();
    case TBattleRunPhase::WaitStep:
      if (RepeatRequest) {
        RepeatRequest = false;
        return StartTurn();
      }
      if (Turn.PlayerDecides && Decided) {
        CompleteManualTurn();
      } else if (Switches.Run != 1 && !StopRequest && !EndRequest) {
        return TBattleRunStatus::Waiting;
      }
      Act();
      return AfterAction();
  }
  return TBattleRunStatus::Idle;
}
