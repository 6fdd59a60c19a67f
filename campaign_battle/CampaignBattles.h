#pragma once
// The battles of the campaign fought by the battle rules and the battle AI: the strategic AI's
// forecasts (target scores) and the encounters between computer armies. The game, the headless
// driver, the benchmarks and the tests all bind these.
#include <atomic>
#include <cstdint>
#include <vector>

#include "battle/BattleRules.h"
#include "battle/Simulate.h"
#include "campaign/CampaignDriver.h"
#include "campaign/StrategicPlanContext.h"

struct TCampaignBattles {
  explicit TCampaignBattles(const TUnitContext& units);
  TCampaignBattles(const TCampaignBattles&) = delete;
  TCampaignBattles& operator=(const TCampaignBattles&) = delete;

  const TUnitContext& Units;
  // The rule constants and the simulation's settings (the battle AI decides every turn); the
  // owner may change them between steps, never while a step runs.
  TBattleRules BattleRules;
  TBattleSimContext SimContext;
  std::atomic<int64_t> Forecasts{0};
  std::atomic<int64_t> ForecastsAhead{0};  // those fought side by side before a step's plans
  std::atomic<int64_t> Fights{0};
};

// Army a's battle against the target (an army, or -b for building b's garrison, assaulted as
// the army would) fought on copies of both sides with a siege record of its own: only reads the
// campaign, so forecasts may run on several threads at once. A side with no unit fit to fight
// ends the battle at once, undecided. False when a number is outside the tables.
bool CampaignBattles_Forecast(TCampaignBattles& battles, int32_t a, int32_t target,
                              TForecastOutcome& forecast);
// The encounter's fight of army a against the target: both formations arranged, the sides
// prepared, the battle fought with the pending assault and both sides' results computed; the
// caller applies them (AI_GetBattleResult). False as above.
bool CampaignBattles_Fight(TCampaignBattles& battles, int32_t a, int32_t target, TBattleArmy& side1,
                           TBattleArmy& side2);
// The forecasts of the jobs fought side by side on the workers (two or more), each on its own
// thread's battle; those whose sides may summon are left undone, to be fought in their turn.
void CampaignBattles_ForecastBatch(TCampaignBattles& battles, TParallelizer* workers,
                                   std::vector<TForecastJob>& jobs);
// Installs the forecasts (one by one, and ahead of a step's plans on the AI's planning workers) into
// the strategic AI's services and, when given, the fights into the driver's encounters.
void CampaignBattles_Bind(TCampaignBattles& battles, TStrategicAI& ai, TCampaignDriver* driver = nullptr);
