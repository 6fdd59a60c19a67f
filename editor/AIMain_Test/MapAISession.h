#pragma once
// The campaign model the map AI test runs, without a window: the opened scenario's map (worked on
// in place, as the model works on the game's), a copy of the editor's rules with the AI's options
// loaded into it (taken again at each start and after the database windows changed the rules), the campaign tables, the strategic AI, the battles fought by the battle rules and the
// driver that steps them a game minute at a time with the story checked after the armies moved.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "campaign_battle/CampaignModel.h"

struct TGameData;

constexpr int64_t MapAITest_StepTicks = 10000;

// The copy of the rules the model works on, made before the model that refers to it.
struct TMapAIRulesCopy {
  TRulesTables OwnRules;
};

struct TMapAISession : private TMapAIRulesCopy, TCampaignModel {
  // data: where "Options_AI.ini" is read from; null keeps the AI options empty (the tests' rules).
  TMapAISession(TMapState& map, const TRulesTables& rules, const TGameData* data);

  // Seeds the engine's generator before a new game; empty: the model's own (the processor's
  // counter). Tests pin it.
  void (*Randomize)() = nullptr;

  const TRulesTables& Source;  // the editor's tables, which its database windows edit in place
  const TGameData* Data;
  bool RulesChanged = false;  // the next step takes the copy again
};

// The copy taken again from the editor's tables, the AI's options loaded into it.
void MapAISession_TakeRules(TMapAISession& session);
// The editor's tables changed under the session: its next start or step sees them.
void MapAISession_RulesChanged(TMapAISession& session);

// A new game of the scenario over the editor's current rules: the campaign cleared, the path grid and every table built from the
// scenario. firstAIArmy 0 lets the AI move the hero (of class heroType); seed 0 draws one.
void MapAISession_Start(TMapAISession& session, int32_t firstAIArmy, int32_t heroType, int32_t seed);
// One game minute (over the rules taken again when they changed): the driver's step of 10,000 ticks from the first AI army, the story after it.
bool MapAISession_Step(TMapAISession& session);
