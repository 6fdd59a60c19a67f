#pragma once
// Every army walks along the way points its path tracker computed, in game time: the per-step
// gate (which also brings dead armies back), the start of each leg with its turn, the step with
// its speed and terrain cost, arrival at way points and task targets, waits and roster counters.
#include <cstdint>

#include "campaign/StrategicPlanContext.h"

constexpr int32_t ReplanSteps = 15;  // cells walked between two re-plans (half while following)
constexpr int32_t TaskArrivalCells = 2;
constexpr int32_t AvoidRangeMax = 9;
constexpr int32_t AvoidRangeNear = 5;
constexpr int32_t HeroAvoidRange = 64;
constexpr double TurnMsPerRadian = 159.2;
constexpr int64_t TurnImmediateAngle = 2618;  // below pi/12 x 10000 (2617.99): no turn
enum : uint8_t { TaskNone = 0, TaskBuilding = 4, TaskFollow = 6, TaskPoint = 7 };

// Day parts 5, 6 and 7 (21:00 to 05:59).
bool DayPart_IsNight(uint8_t dayPart);
// Whether army a takes part in this step; a dead army may be brought back (and is not active).
bool AI_Army_Active(TStrategicAI& ai, int32_t a);
// Starts the leg to the next way point, or (next false) to the first one with a new countdown.
void Army_StartLeg(TStrategicAI& ai, int32_t a, bool next);
// Moves army a by the game time dt (ticks); true when it entered another map cell.
bool Army_Move(TStrategicAI& ai, int32_t a, int64_t dt);
// on: a wait of minutes from now with the path reset to the army's cell; off: no wait.
void Army_SetWait(TStrategicAI& ai, int32_t a, bool on, int32_t minutes);
// The single-precision map speed from the speed.
void Army_SyncSpeed(TCampaignState& state, int32_t a);
// Recounts a's roster: unit, living and fit counts, strength, class counters, wound percent.
void Army_UpdateCounts(TCampaignState& state, int32_t a);
// Whether a's tracker holds a way point ahead of it.
bool Army_HasPath(const TCampaignState& state, int32_t a);
// The army's path and walk state go back to its own cell.
void Army_ResetPath(TCampaignState& state, int32_t a);
