#include <gtest/gtest.h>

#include "campaign/StrategicPlan.h"
#include "campaign/TargetScores.h"
#include "engine/Tv6_System/ErrorText.h"
#include "tests/campaign/StrategicTestSupport.h"

namespace {

// A forecast side of n units all in the same state at the given health of 10.
TBattleForecastSide Side(int32_t n, uint8_t state = 0, int32_t health = 10) {
  TBattleForecastSide side;
  side.StartCount = n;
  side.Units.assign(size_t(n), TBattleForecastUnit{state, health, 10});
  return side;
}

TEST(TargetScoreRulesTest, RelationFactor) {
  const std::pair<int32_t, int64_t> cases[] = {{-20, 19375}, {10, 625}, {11, 0}, {-1, 7500}, {0, 6875}};
  for (const auto& [r, F] : cases) EXPECT_EQ(Relation_Factor(r), F) << r;
}

TEST(TargetScoreRulesTest, SideLossByBattleState) {
  TBattleForecastSide side = Side(4);
  side.Units[1] = {2, 5, 10};
  side.Units[2] = {3, 0, 10};
  side.Units[3] = {4, 0, 10};
  // 250,000 a unit: standing whole 250,000, standing at half 187,500, state 3 62,500, state 4 50,000.
  EXPECT_EQ(Forecast_SideLoss(side), 450000);
  side.Units[3] = {5, 0, 10};
  EXPECT_EQ(Forecast_SideLoss(side), 1000000 - 250000 - 187500 - 62500 - 83333);
  side.Units[3] = {1, 9, 10};  // any other state saves nothing
  EXPECT_EQ(Forecast_SideLoss(side), 500000);
  EXPECT_EQ(Forecast_SideLoss(Side(0)), 1000000);
  EXPECT_EQ(Forecast_SideLoss(Side(3)), 1);  // three shares of 333,333
}

TEST(TargetScoreRulesTest, AttackScoreVectors) {
  TForecastOutcome won;
  won.Side1Outcome = 0;
  won.Sides[0] = Side(2);
  // No loss and aggression 0: S = F x N.
  EXPECT_EQ(AI_AttackScore(won, 7500, 500, 900, 0), 3750000);
  EXPECT_EQ(AI_ScoreToWeight(3750000), 626);
  // Aggression pulls the score towards the top.
  EXPECT_EQ(AI_AttackScore(won, 7500, 500, 900, 50), 10000000 - (10000000 - 3750000) / 2);
  // Half the army lost, a cautious army: below half the priority it avoids the target.
  won.Sides[0] = Side(2, 3);
  const int64_t L = Forecast_SideLoss(won.Sides[0]);
  EXPECT_EQ(L, 750000);
  EXPECT_EQ(AI_AttackScore(won, 7500, 500, 900, -20), -20 * 10000 - L - 1000000);
  // A factor of 0 weighs no loss instead of failing.
  EXPECT_EQ(AI_AttackScore(won, 0, 500, 900, -20), -20 * 10000 - L - 1000000);
  EXPECT_EQ(AI_AttackScore(won, 0, 500, 900, 10), 10000000 - 10000000 * 90 / 100);

  TForecastOutcome lost;
  lost.Side1Outcome = 3;
  lost.Sides[1] = Side(2);
  // Defeated with aggression -50: (L - 4,000,000) x 150 / 100, an avoidance radius.
  EXPECT_EQ(AI_AttackScore(lost, 7500, 500, 900, -50), -6000000);
  EXPECT_EQ(AI_ScoreToWeight(-6000000), -120);
  lost.Sides[1] = Side(2, 3);  // the enemy loses 750,000
  EXPECT_EQ(AI_AttackScore(lost, 7500, 500, 900, 80), 750000 + 800000 - 3000000);
  EXPECT_EQ(AI_AttackScore(lost, 7500, 500, 900, 50),
            (7500LL * 900 * 10000 + 250000LL * (7500 * 500 - 7500 * 900) / 50) / 10000);
  EXPECT_EQ(AI_AttackScore(lost, 7500, 500, 900, 100), 750000 + 1000000 - 3000000);
  // Above the top the weight turns negative: a penalty like any other.
  EXPECT_EQ(AI_ScoreToWeight(10020000), -1);
}

class TargetScoresTest : public ::testing::Test, protected TStrategicFixture {
 protected:
  void SetUp() override {
    MakeWorld(3, 2);
    Place(1, 300.0f, 300.0f);
    Place(2, 310.0f, 300.0f);
    TMainAIRules& rules = Game.Rules.MainAIRules[0];
    rules.AtackArmyPriorityNormal = 500;
    rules.AtackArmyPrioritySuicidal = 900;
    rules.AtackBuildingPriorityNormal = 400;
    rules.MaxTalkingTarget = 100;
    rules.MinHealingTarget = 100;
    rules.MaxHealingTarget = 300;
    Army(1).AIOptions[0] = 1;
    AI.Services.Battle_Forecast = [this](int32_t a, int32_t target, TForecastOutcome& forecast) {
      ++Forecasts;
      LastTarget = target;
      forecast.Side1Outcome = 0;
      forecast.Sides[0] = Side(2);
      forecast.Sides[1] = Side(2, 3);
      return a >= 0;
    };
    Game.State.GameClock = 100000000;
  }
  int32_t Forecasts = 0;
  int32_t LastTarget = 0;
};

TEST_F(TargetScoresTest, HostileArmyScoreIsForecastOnceAndCachedUntilMarkedStale) {
  Relate(1, 2, -20);  // r = -1, F = 7500
  Game.State.ArmyRelationTable[1][2].Recompute = 1;
  EXPECT_EQ(AI_Army_TargetToArmy(AI, 1, 2), 626);
  EXPECT_EQ(Forecasts, 1);
  EXPECT_EQ(LastTarget, 2);
  const TArmyRelation& cell = Game.State.ArmyRelationTable[1][2];
  EXPECT_EQ(cell.Score, 626);
  EXPECT_EQ(cell.Recompute, 0);
  EXPECT_EQ(cell.Goal, 1);
  EXPECT_EQ(AI_Army_TargetToArmy(AI, 1, 2), 626);
  EXPECT_EQ(Forecasts, 1);
  Relation_MarkChanged(Game.State, 2);
  EXPECT_EQ(AI_Army_TargetToArmy(AI, 1, 2), 626);
  EXPECT_EQ(Forecasts, 2);
  // Free targeting on a task halves the distance to 1000.
  Army(1).TaskKind = 4;
  Army(1).FreeTargeting = 1;
  EXPECT_EQ(AI_Army_TargetToArmy(AI, 1, 2), 1000 - (1000 - 626) / 2);
  // Without the attack option a hostile army is nothing.
  Army(1).AIOptions[0] = 0;
  EXPECT_EQ(AI_Army_TargetToArmy(AI, 1, 2), 0);
}

TEST_F(TargetScoresTest, WithoutAForecastTheScoreIsZeroAndReported) {
  AI.Services.Battle_Forecast = {};
  Relate(1, 2, -20);
  Game.State.ArmyRelationTable[1][2].Recompute = 1;
  Engine_ClearErrorText();
  Economy_ForgetReports();
  EXPECT_EQ(AI_Army_TargetToArmy(AI, 1, 2), 0);
  EXPECT_NE(Game.Context.AIErrorText.find("AI_Army_TargetToArmy, time "), std::string::npos);
  EXPECT_NE(Engine_ErrorText().find("NO BATTLE FORECAST"), std::string::npos);
  EXPECT_EQ(Game.State.ArmyRelationTable[1][2].Recompute, 1);
  EXPECT_EQ(AI_Army_TargetToArmy(AI, 1, 9), 0);
}

TEST_F(TargetScoresTest, FriendsAreMetAfterEnoughDays) {
  Relate(1, 2, 20);  // r1 = 1: H = 40,000
  Army(1).MeetingTargets = 1;
  TArmyRelation& cell = Game.State.ArmyRelationTable[1][2];
  cell.LastMeeting = Game.State.GameClock - 3 * 14400000;
  EXPECT_EQ(AI_Army_TargetToArmy(AI, 1, 2), 0);
  EXPECT_EQ(cell.Meeting, 0);
  cell.LastMeeting = Game.State.GameClock - 5 * 14400000;
  // S = (M - M x 0.64) x 10000 = 360,000.
  EXPECT_EQ(AI_Army_TargetToArmy(AI, 1, 2), 965);
  EXPECT_EQ(cell.Meeting, 1);
  EXPECT_EQ(cell.Goal, 1);
  // Guarding armies seek their friends after a day.
  Army(1).MeetingTargets = 0;
  Army(1).AIOptions[3] = 1;
  EXPECT_EQ(AI_Army_TargetToArmy(AI, 1, 2), 901);
  EXPECT_EQ(Forecasts, 0);
}

TEST_F(TargetScoresTest, BuildingsOfferHealingAndHostileOnesAreTakenOrForecast) {
  Game.State.FactionRelationTable.assign(3, std::vector<int32_t>(3, 0));
  Building(1).OwnerFaction = 0;
  Scenario(1).Healing = 1;
  Army(1).WoundPercent = 50;
  // (300 - 100) x 50 / 100 + 100 = 200: S = 2,000,000.
  EXPECT_EQ(AI_Army_TargetToBuilding(AI, 1, 1), 801);
  // Visited 239 minutes ago: nothing but the preferred hour.
  Game.State.BuildingRelationTable[1][1].LastVisit = Game.State.GameClock - 2390000;
  EXPECT_EQ(AI_Army_TargetToBuilding(AI, 1, 1), 0);

  // Hostile, garrison without a fit unit: F x NB, nothing cached.
  Building(2).OwnerFaction = 2;
  Army(1).Faction = 1;
  Game.State.FactionRelationTable.assign(3, std::vector<int32_t>(3, 0));
  Game.State.FactionRelationTable[1][2] = -20;
  Game.State.BuildingRelationTable[1][2].Recompute = 1;
  EXPECT_EQ(AI_Army_TargetToBuilding(AI, 1, 2), AI_ScoreToWeight(7500 * 400));
  EXPECT_EQ(Forecasts, 0);
  Army(Garrison(2)).HealthyCount = 2;
  EXPECT_EQ(AI_Army_TargetToBuilding(AI, 1, 2), 626);
  EXPECT_EQ(LastTarget, -2);
  EXPECT_EQ(Game.State.BuildingRelationTable[1][2].Score, 626);
  EXPECT_EQ(AI_Army_TargetToBuilding(AI, 1, 2), 626);
  EXPECT_EQ(Forecasts, 1);
}

TEST_F(TargetScoresTest, PreferredHourWindowAndItsBuildingScore) {
  TArmyBehaviorRule& rule = Game.Rules.ArmyBehaviorRules[0];
  rule.PreferredMinute = 22 * 60;
  rule.WindowMinutes = 120;
  const std::pair<int32_t, int32_t> cases[] = {
      {21 * 60, 60}, {23 * 60, -60}, {18 * 60, 0}, {22 * 60, 1}, {20 * 60, 120}};
  for (const auto& [minute, expected] : cases) {
    Game.State.GameClock = int64_t(3 * 1440 + minute) * 10000;
    EXPECT_EQ(AI_Army_TimeWindow(Game.Campaign, 1), expected) << minute;
  }
  // At 21:00 an army 150 cells (80 minutes) away must leave now: t = 100 x 60 / (120 + 80) x 10000.
  Game.State.GameClock = int64_t(21 * 60) * 10000 + 14400000;
  rule.BuildingKinds = 1u << 6;
  Scenario(1).BuildingType = 6;
  Scenario(1).CellX = 450;
  Scenario(1).CellZ = 300;
  ScenarioArmy(1).LimitedLifetime = 1;
  Army(1).Speed = 75000;
  Building(1).OwnerArmy = 1;
  EXPECT_EQ(AI_Army_TargetToBuilding(AI, 1, 1), 31);
  Building(1).OwnerArmy = -1;
  Building(1).OwnerFaction = 0;
  EXPECT_EQ(AI_Army_TargetToBuilding(AI, 1, 1), 62);
  Building(1).OwnerFaction = 5;
  Game.State.FactionRelationTable.assign(6, std::vector<int32_t>(6, 0));
  EXPECT_EQ(AI_Army_TargetToBuilding(AI, 1, 1), 124);
  // Nearer than the time left: no hurry, no score.
  Scenario(1).CellX = 320;
  EXPECT_EQ(AI_Army_TargetToBuilding(AI, 1, 1), 0);
  Scenario(1).CellX = 450;
  // An army that cannot move has no travel time and no division by its speed.
  Army(1).Speed = 0;
  EXPECT_EQ(AI_Army_TargetToBuilding(AI, 1, 1), 0);
}

}  // namespace
