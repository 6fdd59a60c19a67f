#pragma once
// The game's one campaign model, made when the unit starts and freed when it ends: the map state
// with the two terrain grids (1025 x 1025 cells of 35 bytes and vertices of 63 bytes, whatever
// the map size), the campaign state, the game context, the AI rules and the hooks of the other
// units. A start or end past the first start or before the last end only counts.
#include <memory>

#include "campaign/Campaign.h"

struct TAIMainUnit {
  std::unique_ptr<TMapState> Map = std::make_unique<TMapState>();
  std::unique_ptr<TCampaignState> State = std::make_unique<TCampaignState>();
  TGameContext Context;
  TMainAIOptions Rules;
  TCampaignHooks Hooks;
  TCampaign Campaign{*State, Context, Rules, *Map, Hooks};
};

void AIMain_Initialization();
void AIMain_Finalization();
// The running unit; null before the first start and after the last end.
TAIMainUnit* AIMain();
