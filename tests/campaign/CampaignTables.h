#pragma once
// The campaign model over empty tables, with the rules tables the unit rules read beside it: what
// the tests and benchmarks fill with a scenario of their own.
#include <memory>

#include "campaign/Campaign.h"
#include "campaign/EquipmentOps.h"
#include "gamedata/Global/RulesTables.h"

struct TCampaignTables {
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  std::unique_ptr<TMapState> Map = std::make_unique<TMapState>();
  TCampaignState State;
  TGameContext Context;
  TMainAIOptions AI;
  TCampaignHooks Hooks;
  TCampaign Campaign{State, Context, AI, *Map, Hooks};
  TUnitContext Units{Campaign, *Rules};
};
