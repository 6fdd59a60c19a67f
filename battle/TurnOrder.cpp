/*
 * Chooses the next unit to act and keeps the timeline of steps being animated. Scheduling appends
 * entries with a start and end; Battle_AnimateUnits moves and turns the figures by the clock and
 * drops the entries that are over. Battle_NextTurn runs it first, then picks the ready unit of
 * highest initiative and asks for a decision, answering mBusy while the actor or its target is
 * still animating. The link between the two halves is the state's Timeline and TimelineEnd.
 */
#include "battle/TurnOrder.h"

#include <cmath>

#include "battle/BattleField.h"
#include "battle/BattleField3D.h"
#include "gamedata/Global/TimeSource.h"

namespace {

int32_t Now() { return TimeSource ? static_cast<int32_t>(TimeSource(false)) : 0; }

bool IsStriking(uint8_t kind) {
  return kind == mFight || kind == mFightGroup || kind == mFightLong || kind == mFightCounter ||
         (kind >= mShoot && kind <= mAllyAll);
}

// Room for 15 units on each side.
constexpr int32_t ReadyListSize = 30;

}  // namespace

bool Battle_IsAnimating(const TBattleState& state, int32_t side, int32_t unit) {
  const int32_t count = std::clamp(state.TimelineCount, 0, BattleTimelineSize);
  for (int32_t i = 0; i < count; ++i)
    if (state.Timeline[size_t(i)].Side == side && state.Timeline[size_t(i)].Unit == unit) return true;
  // A negative end holds nobody whatever the clock reads: a simulated battle runs the same in a
  // program whose clock has not been read yet.
  if (state.TimelineEnd < 0) return false;
  // The end moment itself still counts as busy.
  return !(Now() > state.TimelineEnd);
}

bool Battle_ScheduleAction(TBattleState& state, const TBattleStep& step, const TTimelineOptions& options) {
  if (step.Duration < 1) return false;
  // A full timeline takes no more steps; the screen shows the step without its animation.
  if (state.TimelineCount < 0 || state.TimelineCount >= BattleTimelineSize) return false;
  TTimelineEntry& entry = state.Timeline[size_t(state.TimelineCount++)];
  entry.Side = step.Side;
  entry.Unit = step.Unit;
  entry.Kind = step.Kind;
  entry.Value = step.Value;
  entry.Start = step.Start;
  // Added in 64 bits, since a late start plus a long duration could overflow int32_t.
  entry.End = static_cast<int32_t>(int64_t(step.Start) + step.Duration);
  if (IsStriking(step.Kind)) {
    // Cascading waits for the latest end of the striking steps; otherwise each strike sets the
    // hold anew from the present time.
    if (options.CascadeBattle)
      state.TimelineEnd = std::max(state.TimelineEnd, entry.End);
    else
      state.TimelineEnd = static_cast<int32_t>(int64_t(Now()) + state.HoldTime);
  }
  return true;
}

void Battle_ScheduleActions(TBattleState& state, TActionList& list, int32_t duration,
                            const TTimelineOptions& options) {
  for (TBattleStep& step : list) {
    step.Duration = duration;
    Battle_ScheduleAction(state, step, options);
  }
}

void Battle_AnimateUnits(TBattleState& state) {
  const int32_t now = Now();
  state.TimelineCount = std::clamp(state.TimelineCount, 0, BattleTimelineSize);
  int32_t i = 0;
  // The index stays put when an entry is removed, because the next one slides into its place.
  while (i < state.TimelineCount) {
    const TTimelineEntry& e = state.Timeline[size_t(i)];
    TUnit* u = Battle_Unit(state, e.Side, e.Unit);
    if (state.Visual && u) {
      const float span = float(int64_t(e.End) - e.Start);
      if (e.Kind == mMove || e.Kind == mMoveTo || e.Kind == mRetreat) {
        // The part of the way still to go: from 1000 to 1500, at 1250 it is 0.5, so the figure
        // stands half its Movement short of the cell. Past the end Movement is zeroed, which keeps
        // it from overshooting.
        const float t = span != 0.0f ? float(int64_t(e.End) - now) / span : 0.0f;
        if (t < 0.0f) {
          u->Movement[0] = 0.0f;
          u->Movement[1] = 0.0f;
          u->Movement[2] = 0.0f;
        }
        const TCell cell = BattleUnit_Cell(state, e.Side, e.Unit);
        const TVec3 p = Cell_ToWorld(cell.X, cell.Y);
        u->Position[0] = p.x - t * u->Movement[0];
        u->Position[1] = p.y;
        u->Position[2] = p.z - t * u->Movement[2];
      }
      if (u->TurnDelta != 0) {
        // A fight turns the figure over 500 clock units after a wait of 330; other steps turn it
        // in the first fifth of their span. A zero span gives 2, which finishes the turn at once.
        const float f = e.Kind == mFight
                            ? float(int64_t(now) - e.Start - 330) / 500.0f
                            : (span != 0.0f ? 5.0f * float(int64_t(now) - e.Start) / span : 2.0f);
        if (f > 1.0f) {
          u->Facing = u->TurnStartFacing + u->TurnDelta;
          u->TurnDelta = 0;
        } else if (f > 0.0f) {
          u->Facing =
              static_cast<int64_t>(std::nearbyint((double)u->TurnStartFacing + (double)u->TurnDelta * f));
        }
      }
    }
    // Removal follows the drawing, so a finished step still puts its figure in its final place.
    if (e.End < now) {
      for (int32_t k = i; k + 1 < state.TimelineCount; ++k)
        state.Timeline[size_t(k)] = state.Timeline[size_t(k + 1)];
      state.Timeline[size_t(--state.TimelineCount)] = TTimelineEntry{};
    } else {
      ++i;
    }
  }
}

bool Battle_NextTurn(TBattle& battle, TBattleTurn& turn, const TBattleDecide& decide) {
  TBattleState& s = battle.State;
  turn = TBattleTurn{};
  Battle_AnimateUnits(s);
  if (s.Ended) {
    turn.Action = mError;
    return false;
  }
  struct TReady {
    int32_t Key, Side, Unit;
  };
  TReady ready[ReadyListSize];
  auto collect = [&]() {
    int32_t n = 0;
    // Sides alternate: 1 is unit 1 of side 1, 2 is unit 1 of side 2, 30 is unit 15 of side 2.
    for (int32_t i = 1; i <= ReadyListSize; ++i) {
      const int32_t side = i % 2 == 1 ? 1 : 2;
      const int32_t unit = (i + 1) / 2;
      const TUnit* u = Battle_Unit(s, side, unit);
      if (!u || u->TypeIndex == 0 || u->Health <= 0 || u->ActionsLeft <= 0) continue;
      ready[n++] = TReady{BattleUnit_Initiative(s, side, unit), side, unit};
    }
    return n;
  };
  int32_t count = collect();
  // A new round is tried once; if still nobody is ready, the answer is mError.
  if (count == 0) {
    Battle_NewRound(s, battle.Rules);
    count = collect();
    if (count == 0) {
      turn.Action = mError;
      return false;
    }
  }
  int32_t best = 0;
  // Strictly greater, so on a tie the earlier in the list wins: the lower unit number, then side
  // 1.
  for (int32_t i = 1; i < count; ++i)
    if (ready[i].Key > ready[best].Key) best = i;
  turn.Side = ready[best].Side;
  turn.Unit = ready[best].Unit;
  s.ActorInitiative = BattleUnit_GetStat(s, turn.Side, turn.Unit, 2);
  if (Battle_IsAnimating(s, turn.Side, turn.Unit)) {
    turn.Action = mBusy;
  } else {
    const bool decided = decide ? decide(battle, turn) : (turn.Action = mSkip, true);
    // A decision against a target still animating is dropped as mBusy, and the caller has to ask
    // again.
    if (decided && turn.TargetSide > 0 && Battle_IsAnimating(s, turn.TargetSide, turn.TargetUnit))
      turn.Action = mBusy;
  }
  return turn.Action != mError && turn.Action != mBusy;
}
