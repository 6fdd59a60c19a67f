// The campaign's battle binding: forecasts fought on copies with an assault of their own, and a
// game without its battles refusing to run instead of counting lost battles.
#include <gtest/gtest.h>

#include <memory>

#include "campaign/EconomySupport.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Parallelizer.h"
#include "tests/campaign_battle/CampaignBattleWorld.h"

namespace {

using namespace campaign_battle;

constexpr int32_t TestArmies = 12;
constexpr int32_t TestMapSide = 512;

// Side 1's and side 2's health left after a forecast.
std::pair<int64_t, int64_t> HealthLeft(const TForecastOutcome& forecast) {
  int64_t health[2] = {0, 0};
  for (int32_t s = 0; s < 2; ++s)
    for (const TBattleForecastUnit& unit : forecast.Sides[s].Units) health[s] += unit.Health;
  return {health[0], health[1]};
}

struct CampaignBattlesTest : testing::Test {
  std::unique_ptr<TCampaignBattleWorld> World =
      std::make_unique<TCampaignBattleWorld>(TestArmies, TestMapSide);
  TCampaignState& State = World->State;

  void SetUp() override {
    Engine_ClearErrorText();
    Economy_ForgetReports();
  }
  void TearDown() override { Engine_ClearErrorText(); }

  TForecastOutcome Forecast(int32_t a, int32_t target) {
    TForecastOutcome forecast;
    EXPECT_TRUE(CampaignBattles_Forecast(World->Battles, a, target, forecast));
    return forecast;
  }
};

TEST_F(CampaignBattlesTest, ForecastsLeaveTheCampaignAndThePendingAssaultAlone) {
  // A formation the encounter would arrange first, and an assault pending for another army.
  State.ArmyTable[1].Formation[0][0] = 0;
  State.ArmyTable[1].Formation[2][5] = 1;
  const TSiegeInfo pending{5, 5, 999, 40, 3, {0, 0, 0}};
  State.SiegeInfo = pending;
  const uint64_t before = SavedTables_Hash(World->Campaign);
  const TGameArmy army1 = State.ArmyTable[1];
  const int64_t forecasts = World->Battles.Forecasts.load();
  for (const int32_t target : {2, 4, -1, -2}) Forecast(1, target);
  EXPECT_EQ(SavedTables_Hash(World->Campaign), before);
  EXPECT_EQ(std::memcmp(&State.ArmyTable[1], &army1, sizeof army1), 0);
  EXPECT_EQ(std::memcmp(&State.SiegeInfo, &pending, sizeof pending), 0);
  EXPECT_EQ(World->Battles.Forecasts.load() - forecasts, 4);
}

TEST_F(CampaignBattlesTest, ABuildingIsForecastWithItsOwnAssaultNotThePendingOne) {
  const int32_t b = 1;
  TGameBuilding& building = State.BuildingStateTable[size_t(b)];
  building.SiegeVolley = 0;
  const auto open = HealthLeft(Forecast(1, -b));
  // An assault pending for the same army with a deadly volley changes nothing.
  State.SiegeInfo = TSiegeInfo{1, 1, 60000, 0, 0, {0, 0, 0}};
  EXPECT_EQ(HealthLeft(Forecast(1, -b)), open);
  // The building's own volley does: the assault is begun from the building.
  building.SiegeVolley = 200;
  EXPECT_LT(HealthLeft(Forecast(1, -b)).first, open.first);
}

TEST_F(CampaignBattlesTest, ForecastsFoughtSideBySideAreThoseFoughtOneByOneButSummonersWait) {
  // Army 3's leader knows a summoning spell: its battles draw the shared generator.
  World->Rules->SpellCount = std::max(World->Rules->SpellCount, 1);
  World->Rules->SpellTable[1].Summons = 1;
  State.ArmyUnitsTable[3].Place(1).SpellBook[0].Spell = 1;
  std::vector<TForecastJob> jobs;
  for (const int32_t target : {2, 3, 4, 5, -1, -2, -3}) {
    TForecastJob& job = jobs.emplace_back();
    job.Army = 1;
    job.Target = target;
  }
  TParallelizer workers;
  workers.InitExact(4);
  CampaignBattles_ForecastBatch(World->Battles, &workers, jobs);
  for (const TForecastJob& job : jobs) {
    EXPECT_EQ(job.Done, job.Target != 3) << job.Target;
    if (!job.Done) continue;
    const TForecastOutcome alone = Forecast(job.Army, job.Target);
    EXPECT_EQ(job.Outcome.Side1Outcome, alone.Side1Outcome) << job.Target;
    EXPECT_EQ(HealthLeft(job.Outcome), HealthLeft(alone)) << job.Target;
    for (int32_t s = 0; s < 2; ++s) EXPECT_EQ(job.Outcome.Sides[s].StartCount, alone.Sides[s].StartCount);
  }
  // Without two workers every forecast waits for its plan.
  for (TForecastJob& job : jobs) job.Done = false;
  CampaignBattles_ForecastBatch(World->Battles, nullptr, jobs);
  for (const TForecastJob& job : jobs) EXPECT_FALSE(job.Done);
}

TEST_F(CampaignBattlesTest, WithoutTheBattlesAnEncounterIsRefusedNotLost) {
  TCampaignDriver& driver = World->Driver;
  const int32_t a = 1;
  State.ContactList = {2};
  EXPECT_FALSE(AI_ResolveEncounter(World->Units, World->Outcome, {}, a));
  EXPECT_EQ(State.ArmyTable[size_t(a)].Alive, 1);
  EXPECT_EQ(State.ArmyTable[size_t(a)].Defeated, 0);
  EXPECT_NE(Engine_ErrorText().find("NO BATTLE BINDING"), std::string::npos) << Engine_ErrorText();

  // The driver refuses to step at all.
  Engine_ClearErrorText();
  Economy_ForgetReports();
  driver.Fight = {};
  const int64_t clock = State.GameClock;
  EXPECT_FALSE(CampaignDriver_Step(driver));
  EXPECT_FALSE(CampaignDriver_RunUntil(driver, clock + TicksPerDay));
  EXPECT_EQ(State.GameClock, clock);
  EXPECT_NE(Engine_ErrorText().find("NO BATTLE BINDING"), std::string::npos) << Engine_ErrorText();
  CampaignBattles_Bind(World->Battles, World->Strategic, &driver);
  World->Strategic.Services.Battle_Forecast = {};
  EXPECT_FALSE(CampaignDriver_Step(driver));
  CampaignBattles_Bind(World->Battles, World->Strategic, &driver);
  EXPECT_TRUE(CampaignDriver_Step(driver));
  EXPECT_GT(State.GameClock, clock);
}

}  // namespace
