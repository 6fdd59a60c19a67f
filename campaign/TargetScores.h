#pragma once
// How much a computer army wants a target: an army to attack or to meet, a building that offers
// it something or that it would take. Hostile targets are judged by a forecast battle, whose
// result is cached in the relation cell until something changes. A weight w > 0 is a goal's start
// distance for the path tracker (1 the most attractive), w < 0 the radius of a penalty, 0 nothing.
#include <cstdint>

#include "campaign/StrategicPlanContext.h"

constexpr int64_t Score_Top = 10000000;        // the highest attraction, x 10000
constexpr int64_t Score_VisitPause = 2400000;  // 240 game minutes after a visit
constexpr int64_t Score_LossWhole = 1000000;   // all of a side lost

// F = Round((11 - r) / 16 x 10000).
int64_t Relation_Factor(int32_t r);
// The loss of one forecast side, in ten-thousandths of a percent: 0 none, 1,000,000 all.
int64_t Forecast_SideLoss(const TBattleForecastSide& side);
// The attack score S of a forecast with the relation factor F, the army priorities N and U and
// the army's aggression s.
int64_t AI_AttackScore(const TForecastOutcome& forecast, int64_t F, int64_t N, int64_t U, int32_t s);
// S > 0: Round((10,010,000 - S) / 10000); otherwise Round(Round(S / 5) / 10000).
int32_t AI_ScoreToWeight(int64_t S);

// Whether AI_Army_TargetToArmy (a, d) and AI_Army_TargetToBuilding (a, b) would fight a forecast
// now; they choose the forecasts fought ahead of a step's plans, never a score.
bool AI_ArmyForecastDue(const TCampaignState& state, int32_t a, int32_t d);
bool AI_BuildingForecastDue(const TCampaign& campaign, int32_t a, int32_t b);

int32_t AI_Army_TargetToArmy(TStrategicAI& ai, int32_t a, int32_t d);
int32_t AI_Army_TargetToBuilding(TStrategicAI& ai, int32_t a, int32_t b);
// Minutes until the behaviour's preferred hour (> 0), since it (< 0), 0 beyond the window.
int32_t AI_Army_TimeWindow(const TCampaign& campaign, int32_t a);
