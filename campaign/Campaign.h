#pragma once
// The state objects one campaign step works on, handed around together. The game holds one of
// each; a test or a benchmark builds its own and points a TCampaign at them.
#include "campaign/CampaignHooks.h"
#include "campaign/CampaignState.h"
#include "campaign/GameContext.h"
#include "campaign/MainAIOptions.h"
#include "gamedata/Global/MapTables.h"

struct TCampaign {
  TCampaignState& State;
  TGameContext& Context;
  const TMainAIOptions& Rules;
  TMapState& Map;
  const TCampaignHooks& Hooks;
};
