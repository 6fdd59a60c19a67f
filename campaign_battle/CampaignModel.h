#pragma once
// The campaign model over one map and one set of rules: the campaign's tables, the strategic AI,
// the driver that steps them and the battles fought by the battle rules, bound to one another.
// The game's session and the editor's map AI test each run one.
#include "campaign/Campaign.h"
#include "campaign/CampaignDriver.h"
#include "campaign/EquipmentOps.h"
#include "campaign/StrategicPlanContext.h"
#include "campaign_battle/CampaignBattles.h"

struct TCampaignModel {
  TCampaignModel(TMapState& map, TRulesTables& rules) : Map(map), Rules(rules) {
    CampaignDriver_Bind(Driver);
    CampaignBattles_Bind(Battles, Strategic, &Driver);
  }
  // The parts hold one another's addresses.
  TCampaignModel(const TCampaignModel&) = delete;
  TCampaignModel& operator=(const TCampaignModel&) = delete;

  TMapState& Map;
  TRulesTables& Rules;
  TCampaignState State;
  TGameContext Context;
  TMainAIOptions AI;
  TCampaignHooks Hooks;
  TCampaign Campaign{State, Context, AI, Map, Hooks};
  TUnitContext Units{Campaign, Rules};
  TStrategicAI Strategic{Units, Hooks, {}, {}, {}, {}};
  TBattleOutcome Outcome;
  TCampaignDriver Driver{Strategic, Outcome, {}, {}, {}, {}};
  TCampaignBattles Battles{Units};
};
