#pragma once
// The campaign without a screen, for tests and benchmarks: the story events are checked and
// answered, the clock advances in fixed steps, pending re-plans run, and every computer army is
// activated, moved and dispatched on its contact code as the map screen would; the hero stands
// still. Not a feature of the game.
#include <chrono>
#include <cstdint>
#include <functional>

#include "campaign/Encounters.h"
#include "campaign/StrategicPlanContext.h"

constexpr int64_t CampaignDriver_StepTicks = 50000;

// What the driven run did, and where its time went when a clock is given.
struct TCampaignDriverStats {
  int64_t Steps = 0;
  int64_t Replans = 0;         // AI_ReplanArmies passes
  int64_t PlannedArmies = 0;   // armies those passes planned
  int64_t Encounters = 0;      // AI_ResolveEncounter calls
  int64_t BuildingFights = 0;  // those that fought a building's defenders first
  int64_t BuildingVisits = 0;  // AI_Army_MoveInBuilding calls
  int64_t Captures = 0;        // undefended buildings taken
  int64_t StoryEvents = 0;     // story events carried out
  int64_t HourlyPasses = 0;
  int64_t DailyPasses = 0;
  int64_t HourlyNs = 0;  // clock steps that ran the hourly pass (and not the daily one)
  int64_t DailyNs = 0;   // clock steps that ran the daily pass
  int64_t ReplanNs = 0;
  int64_t ArmiesNs = 0;
  int64_t SlowestStepNs = 0;
};

struct TCampaignDriver {
  TStrategicAI& AI;
  TBattleOutcome& Outcome;
  TBattleFightHook Fight;
  TCampaignDriverStats Stats{};
  // Monotonic nanoseconds; empty: nothing is timed.
  std::function<int64_t()> Nanoseconds;
  // The plans of a step; empty: the game's planner. Tests put a reference planner here.
  std::function<void(TStrategicAI&)> Replan;
  // The first army the step moves: 1 keeps the hero standing (the game's headless runs); 0 moves
  // the hero like any computer army, its fights fought at once.
  int32_t FirstAIArmy = 1;
  // Where the story check runs: before the clock (the map screen's order) or after the armies
  // moved (the editor's map AI test, which logs each event with the step's time).
  bool StoryAfterArmies = false;
  // Each story event the step carried out, in order; empty: nobody listens.
  std::function<void(int32_t event)> StoryEventDone{};
};

// Wires the change of owner into the economy's services, so the hourly pass and captures share
// the driver's notices. Call before the scenario starts.
void CampaignDriver_Bind(TCampaignDriver& driver);
// Whether the battles are bound (the driver's fights and the AI's forecasts); false with an
// error line otherwise: a game without its battles must not run.
bool CampaignDriver_Ready(const TCampaignDriver& driver);
// One campaign step of step ticks; false, with nothing done, when the battles are not bound.
bool CampaignDriver_Step(TCampaignDriver& driver, int64_t step = CampaignDriver_StepTicks);
// Steps until GameClock reaches the time (at most a bound no run comes near); false when a step
// was refused or the bound was reached.
bool CampaignDriver_RunUntil(TCampaignDriver& driver, int64_t gameClock);
// The steady-clock nanoseconds the benchmarks and timings use.
int64_t CampaignDriver_SteadyNanoseconds();

// FNV-1a over every table a saved game stores (byte for byte, in saved order) and the clock
// values saved in its header. Throws std::runtime_error when the tables cannot be written.
uint64_t SavedTables_Hash(const TCampaign& campaign);
