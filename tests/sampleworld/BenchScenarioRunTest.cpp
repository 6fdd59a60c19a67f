// The "Bench" scenario run by itself for 30 game days, the battle rules and the battle AI
// fighting its forecasts and encounters and the hero standing still: the run is pinned by a hash
// of every saved table, and a copy of the game taken at day 10 reaches the same hash planning its
// waves side by side on workers. The two runs are separate tests so that they run side by side.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "engine/Tv6_System/ErrorText.h"
#include "tests/sampleworld/BenchScenarioGame.h"

namespace sampleworld {
namespace {

// The driver checks and answers the story events before every step, as the map screen does, and
// the buildings' entrances cover their ground: armies enter and fight for them. Random way points
// weigh their attitude's kept priority. The armies' stored heights follow the ground they walk (the
// run is otherwise the one of 0x29864c6b934dd52d, when the heights stayed the start's).
constexpr uint64_t ThirtyDayHash = 0xdc55dddabc292e26ULL;

TEST(BenchScenarioRun, ThirtyDaysGiveThePinnedHash) {
  Engine_ClearErrorText();
  auto game = std::make_unique<TBenchScenarioGame>();
  ASSERT_TRUE(game->Loaded) << Engine_ErrorText();
  ASSERT_EQ(game->Map->MapArmyCount, 60);
  CampaignDriver_RunUntil(game->Driver, game->State.GameClock + 30 * BenchTicksPerDay);
  const uint64_t hash = SavedTables_Hash(game->Campaign);
  const TCampaignDriverStats& stats = game->Driver.Stats;
  // The armies patrol their zones: they plan, weigh each other up, and some meet and fight.
  EXPECT_GT(stats.PlannedArmies, 1000);
  EXPECT_GT(game->Battles.Forecasts.load(), 0);
  EXPECT_GT(stats.Encounters, 0);
  EXPECT_GT(stats.BuildingVisits, 0);
  EXPECT_GT(stats.BuildingFights, 0);
  EXPECT_EQ(stats.DailyPasses, 30);
  EXPECT_EQ(Engine_ErrorText(), "");
  EXPECT_EQ(hash, ThirtyDayHash) << std::hex << hash;
  std::printf(
      "Bench 30-day hash %016llx: plans %lld, forecasts %lld, encounters %lld, visits %lld, "
      "captures %lld, fights %lld, at buildings %lld, story events %lld\n",
      static_cast<unsigned long long>(hash), static_cast<long long>(stats.PlannedArmies),
      static_cast<long long>(game->Battles.Forecasts.load()), static_cast<long long>(stats.Encounters),
      static_cast<long long>(stats.BuildingVisits), static_cast<long long>(stats.Captures),
      static_cast<long long>(game->Battles.Fights.load()), static_cast<long long>(stats.BuildingFights),
      static_cast<long long>(stats.StoryEvents));
}

TEST(BenchScenarioRun, ACopyAtDayTenResumesSideBySideToThePinnedHash) {
  Engine_ClearErrorText();
  auto game = std::make_unique<TBenchScenarioGame>();
  ASSERT_TRUE(game->Loaded) << Engine_ErrorText();
  const int64_t day30 = game->State.GameClock + 30 * BenchTicksPerDay;
  CampaignDriver_RunUntil(game->Driver, game->State.GameClock + 10 * BenchTicksPerDay);
  const uint32_t seedAtDay10 = RandomSeed;
  auto resumed = std::make_unique<TBenchScenarioGame>();
  ASSERT_TRUE(resumed->Loaded);
  resumed->CopyGameFrom(*game);
  resumed->PlanSideBySide(4);
  EXPECT_EQ(SavedTables_Hash(resumed->Campaign), SavedTables_Hash(game->Campaign));
  RandomSeed = seedAtDay10;
  CampaignDriver_RunUntil(resumed->Driver, day30);
  EXPECT_EQ(SavedTables_Hash(resumed->Campaign), ThirtyDayHash);
  EXPECT_EQ(Engine_ErrorText(), "");
}

}  // namespace
}  // namespace sampleworld
