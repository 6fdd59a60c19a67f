#pragma once
// Who acts next, and the animation timeline the battle screen and the rules share: the steps of
// every carried-out action with their times, the figures moved and turned along them, and
// whether a unit is still busy.
#include <cstdint>
#include <functional>

#include "battle/BattleState.h"

// The battle AI's decision for the unit named in turn; false when it has none.
using TBattleDecide = std::function<bool(TBattle& battle, TBattleTurn& turn)>;

struct TTimelineOptions {
  bool CascadeBattle = false;  // the game option "CascadeBattle"
};

// Fills turn with the next decision; false when none can be carried out now (mError, mBusy).
// Without decide the chosen unit passes its turn.
bool Battle_NextTurn(TBattle& battle, TBattleTurn& turn, const TBattleDecide& decide = {});
// Whether the unit is on the timeline or every unit waits for the last blow (TimelineEnd not yet
// passed by the clock; a negative TimelineEnd never holds).
bool Battle_IsAnimating(const TBattleState& state, int32_t side, int32_t unit);
// Puts one step on the timeline; false when its duration is below 1 or the timeline is full.
bool Battle_ScheduleAction(TBattleState& state, const TBattleStep& step,
                           const TTimelineOptions& options = {});
void Battle_ScheduleActions(TBattleState& state, TActionList& list, int32_t duration,
                            const TTimelineOptions& options = {});
void Battle_AnimateUnits(TBattleState& state);
