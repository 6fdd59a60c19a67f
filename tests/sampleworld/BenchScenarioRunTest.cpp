// The "Bench" scenario run by itself for 30 game days, the battle rules and the battle AI
// fighting its forecasts and encounters and the hero standing still: the run is pinned by a hash
// of every saved table, and a copy of the game taken at day 10 reaches the same hash planning its
// waves side by side on workers.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "landscape/ScenarioReader.h"
#include "tests/campaign_battle/CampaignBattles.h"
#include "tests/sampleworld/SampleWorldTestSupport.h"

namespace sampleworld {
namespace {

constexpr int64_t TicksPerDay = 1440LL * 10000;

struct TBenchScenarioGame : campaign_battle::TCampaignBattleGame {
  TGameData Data;
  bool Loaded = false;

  TBenchScenarioGame() {
    GameData_Init(Data, EnginePath(""));
    Load_Bonuses(*Rules, Data, false);
    Load_Spells(*Rules, Data, false);
    Load_Items(*Rules, Data, false);
    Load_Units(*Rules, Data, false, false);
    TScenarioReadContext read;
    read.Data = &Data;
    read.Rules = Rules.get();
    Loaded = Map_ReadScenario(*Map, EnginePath("Scenarios") + "\\Bench.Zvl", read);
    if (!Loaded) return;
    Context.HeroType = 1;
    StartScenario();
  }
};

TEST(BenchScenarioRun, ThirtyDaysRepeatAndResumeFromACopySideBySide) {
  Engine_ClearErrorText();
  auto game = std::make_unique<TBenchScenarioGame>();
  ASSERT_TRUE(game->Loaded) << Engine_ErrorText();
  ASSERT_EQ(game->Map->MapArmyCount, 60);
  const int64_t day10 = game->State.GameClock + 10 * TicksPerDay;
  const int64_t day30 = game->State.GameClock + 30 * TicksPerDay;
  CampaignDriver_RunUntil(game->Driver, day10);
  const uint32_t seedAtDay10 = RandomSeed;
  auto resumed = std::make_unique<TBenchScenarioGame>();
  ASSERT_TRUE(resumed->Loaded);
  resumed->CopyGameFrom(*game);
  resumed->PlanSideBySide(4);
  EXPECT_EQ(SavedTables_Hash(resumed->Campaign), SavedTables_Hash(game->Campaign));
  CampaignDriver_RunUntil(game->Driver, day30);
  const uint64_t hash = SavedTables_Hash(game->Campaign);

  const TCampaignDriverStats& stats = game->Driver.Stats;
  // The armies keep to their zones, far apart on the large map: they plan and weigh each other up,
  // and the month passes without a meeting.
  EXPECT_GT(stats.PlannedArmies, 1000);
  EXPECT_GT(game->Battles.Forecasts, 0);
  EXPECT_EQ(stats.DailyPasses, 30);

  RandomSeed = seedAtDay10;
  CampaignDriver_RunUntil(resumed->Driver, day30);
  EXPECT_EQ(SavedTables_Hash(resumed->Campaign), hash);
  EXPECT_EQ(Engine_ErrorText(), "");

  EXPECT_EQ(hash, 0xdb9c941c678ec2e3ULL) << std::hex << hash;
  std::printf("Bench 30-day hash %016llx: plans %lld, forecasts %lld, encounters %lld, visits %lld, "
              "captures %lld, fights %lld\n",
              static_cast<unsigned long long>(hash), static_cast<long long>(stats.PlannedArmies),
              static_cast<long long>(game->Battles.Forecasts), static_cast<long long>(stats.Encounters),
              static_cast<long long>(stats.BuildingVisits), static_cast<long long>(stats.Captures),
              static_cast<long long>(game->Battles.Fights));
}

}  // namespace
}  // namespace sampleworld
