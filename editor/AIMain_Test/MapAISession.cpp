/*
 * Runs a campaign on the given map with the session's own copy of the rules. Start begins the
 * scenario afresh and Step advances it, while a change of the source rules reaches the copy
 * through a flag.
 */
#include "editor/AIMain_Test/MapAISession.h"

#include "campaign/AIRandom.h"
#include "campaign/CampaignState.h"
#include "campaign/MainAIOptions.h"
#include "campaign/PathGrid.h"
#include "campaign/ScenarioStart.h"
#include "campaign/UnitRecalc.h"
#include "gamedata/Global/GameData.h"

namespace {

// The options recompute the unit types: on the copy, never on the tables the editor saves.
void LoadAIOptions(TMapAISession& session) {
  if (session.Data)
    Load_MainAIOptions(session.AI, *session.Data, session.Rules, Unit_TypeRecalcHook(session.Rules, session.AI));
}

}  // namespace

TMapAISession::TMapAISession(TMapState& map, const TRulesTables& rules, const TGameData* data)
    : TMapAIRulesCopy{rules}, TCampaignModel(map, OwnRules), Source(rules), Data(data) {
  LoadAIOptions(*this);
  Driver.StoryAfterArmies = true;
}

void MapAISession_TakeRules(TMapAISession& session) {
  session.RulesChanged = false;
  // The assignment overwrites what the options had computed, so they have to be loaded again after
  // it.
  session.Rules = session.Source;
  LoadAIOptions(session);
}

void MapAISession_RulesChanged(TMapAISession& session) { session.RulesChanged = true; }

void MapAISession_Start(TMapAISession& session, int32_t firstAIArmy, int32_t heroType, int32_t seed) {
  MapAISession_TakeRules(session);
  session.Context.HeroType = heroType;
  session.Driver.FirstAIArmy = firstAIArmy;
  CampaignState_ClearGame(session.State);
  PathMap_Rebuild(session.Campaign);
  // The source is set for the scenario's start alone and cleared right after it.
  AI_SetRandomizeSource(session.Randomize);
  AI_StartScenario(session.Strategic, 0, seed);
  AI_SetRandomizeSource(nullptr);
}

bool MapAISession_Step(TMapAISession& session) {
  // Rules are replaced between steps, so several changes before a step cost one copy.
  if (session.RulesChanged) MapAISession_TakeRules(session);
  return CampaignDriver_Step(session.Driver, MapAITest_StepTicks);
}
