#pragma once
// The headless game with its forecasts and encounters fought by the campaign's battle binding.
#include "campaign/StrategicPlan.h"
#include "campaign_battle/CampaignBattles.h"
#include "engine/Tv6_System/Parallelizer.h"
#include "gamedata/Global/TimeSource.h"
#include "tests/campaign/HeadlessCampaign.h"

namespace campaign_battle {

struct TCampaignBattleGame : THeadlessCampaign {
  TParallelizer PlanWorkers;
  TCampaignBattles Battles{Units};

  TCampaignBattleGame() {
    TimeSource = [](bool) { return 1000u; };
  }
  ~TCampaignBattleGame() { TimeSource_Reset(); }
  TCampaignBattleGame(const TCampaignBattleGame&) = delete;
  TCampaignBattleGame& operator=(const TCampaignBattleGame&) = delete;

  // Binds the services and the battles and starts the scenario as a new game.
  void StartScenario() {
    Strategic.Services.TimeSource = [] { return 1000u; };
    CampaignBattles_Bind(Battles, Strategic, &Driver);
    StartCampaign();
  }

  // The waves of each step's plans run side by side on that many workers from now on.
  void PlanSideBySide(int32_t workers) {
    PlanWorkers.InitExact(workers);
    Strategic.Services.Workers = &PlanWorkers;
    AI_FitWaveSlots(Strategic);
  }

  // The running game copied from another game of the same scenario.
  void CopyGameFrom(const TCampaignBattleGame& other) {
    State = other.State;
    Context = other.Context;
    Outcome = other.Outcome;
    Map->EventVariableValues = other.Map->EventVariableValues;
  }
};

}  // namespace campaign_battle
