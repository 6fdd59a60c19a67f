#pragma once
// The battle screen's driver: one battle step per frame asks the rules for the next actor, waits
// for the player's choice or lets the computer act, carries the decided turn out and turns its
// steps into timed animation groups on the effects manager; F3 resolves the rest at once; the end
// applies the result to the campaign. Window-free, so a battle replays headless.
#include <cstdint>
#include <string>

#include "game/Battle/BattleState.h"

// Groups the steps of one carried-out turn by personage: a step of two kinds becomes two steps,
// the lead group (negative group number) goes first, a death ends its personage's group.
TComplexActionList ComplexAction_Build(const TActionList& list);
// Schedules one group from now (the screens' clock, ms).
void ComplexAction_Play(TComplexAction& action, int32_t now);
// The animation of a step kind; empty when the kind plays none. model: the personage (its death
// animation); far: the far set of a pike.
std::string Step_AnimationName(int32_t side, int32_t unit, uint8_t kind,
                               const TPersRenderAnimationData* model, bool far);
// A move's length whatever its walk animation takes.
constexpr int32_t StepMoveDuration = 933;

// One battle step at now. True when the field changed.
bool Battle_Step(int32_t now);
// The player's decision for CurrentTurn, from a field click or an action slot: completes the turn
// and lets the next step carry it out. False when no input is awaited.
bool Battle_CompleteTurn(const TBattleTurn& decision);
// The rest of the battle without display.
void Battle_ResolveFast();
// Ends the battle with the outcome code for the campaign.
void Battle_Finish(int32_t result);
// After the last battle of an assault: the building passes to the hero when he won and is hostile
// to it.
void Battle_AssaultFinish(TGameSession& session, uint8_t playerOutcome);
// The battle has ended and nothing is left to play.
bool Battle_IsOver();
// The personage model of a side's unit (1-based), nil outside the lists.
TPersRenderAnimationData* Battle_Model(int32_t side, int32_t unit);

// The music-table entry of the arena's ambience at the game time (day while 405 < minute < 1210);
// 0 for a scene without one.
int32_t Battle_AmbienceEntry(const std::string& arenaName, int64_t gameClock);

class TGUI_Window;
// The battle window's procedure (the window is built with the battle log).
void Battle_WindowProc(int32_t code, TGUI_Window* window);
