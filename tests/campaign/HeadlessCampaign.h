#pragma once
// A headless game: the campaign's tables and model over a scenario, the strategic AI and the
// driver that runs them with the hero standing still. The scenario is the user's to fill, and the
// forecast hook to bind, before StartCampaign.
#include <memory>

#include "campaign/AIRandom.h"
#include "campaign/CampaignDriver.h"
#include "campaign/PathGrid.h"
#include "campaign/ScenarioStart.h"
#include "engine/Tv6_System/Random.h"
#include "tests/campaign/CampaignTables.h"

inline void HeadlessCampaign_FixedRandomize() { Random_State() = 20261213; }

struct THeadlessCampaign : TCampaignTables {
  TStrategicAI Strategic{Units, Hooks, {}, {}, {}, {}};
  TBattleOutcome Outcome;
  TCampaignDriver Driver{Strategic, Outcome, {}, {}, {}, {}};

  // Binds the driver and starts the scenario as a new game on the path grid, drawing from a
  // fixed seed.
  void StartCampaign() {
    CampaignDriver_Bind(Driver);
    AI_SetRandomizeSource(&HeadlessCampaign_FixedRandomize);
    State.Paths.PathFindingOn = 1;
    State.Paths.PassabilityCopyOn = 1;
    PathMap_Rebuild(Campaign);
    AI_StartScenario(Strategic, 0, 5);
    AI_SetRandomizeSource(nullptr);
  }
};
