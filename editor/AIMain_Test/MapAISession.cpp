#include "editor/AIMain_Test/MapAISession.h"

#include "campaign/AIRandom.h"
#include "campaign/CampaignState.h"
#include "campaign/MainAIOptions.h"
#include "campaign/PathGrid.h"
#include "campaign/ScenarioStart.h"
#include "campaign/UnitRecalc.h"
#include "gamedata/Global/GameData.h"

TMapAISession::TMapAISession(TMapState& map, const TRulesTables& rules, const TGameData* data)
    : TMapAIRulesCopy{rules}, TCampaignModel(map, OwnRules) {
  // The options recompute the unit types: on the copy, never on the tables the editor saves.
  if (data) Load_MainAIOptions(AI, *data, Rules, Unit_TypeRecalcHook(Rules, AI));
  Driver.StoryAfterArmies = true;
}

void MapAISession_Start(TMapAISession& session, int32_t firstAIArmy, int32_t heroType, int32_t seed) {
  session.Context.HeroType = heroType;
  session.Driver.FirstAIArmy = firstAIArmy;
  CampaignState_ClearGame(session.State);
  PathMap_Rebuild(session.Campaign);
  AI_SetRandomizeSource(session.Randomize);
  AI_StartScenario(session.Strategic, 0, seed);
  AI_SetRandomizeSource(nullptr);
}

bool MapAISession_Step(TMapAISession& session) {
  return CampaignDriver_Step(session.Driver, MapAITest_StepTicks);
}
