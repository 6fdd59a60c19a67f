// The campaign runs by itself for 30 game days, the battle rules fighting its encounters; the
// run is pinned by a hash of every saved table and repeats from a copy of its state. The world
// is the benchmark's, smaller (12 armies on a 512 map) so that the run takes seconds.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/campaign_battle/CampaignBattleWorld.h"

namespace {

using namespace campaign_battle;

constexpr int32_t TestArmies = 12;
constexpr int32_t TestMapSide = 512;

TEST(CampaignRunTest, ThirtyDaysRepeatAndResumeFromACopy) {
  auto world = std::make_unique<TCampaignBattleWorld>(TestArmies, TestMapSide);
  const int64_t day10 = world->State.GameClock + 10 * TicksPerDay;
  const int64_t day30 = world->State.GameClock + 30 * TicksPerDay;
  CampaignDriver_RunUntil(world->Driver, day10);
  const uint32_t seedAtDay10 = RandomSeed;
  auto resumed = std::make_unique<TCampaignBattleWorld>(TestArmies, TestMapSide);
  resumed->CopyGameFrom(*world);
  EXPECT_EQ(SavedTables_Hash(resumed->Campaign), SavedTables_Hash(world->Campaign));
  CampaignDriver_RunUntil(world->Driver, day30);
  const uint64_t hash = SavedTables_Hash(world->Campaign);

  // The run did things: armies planned, met and fought, and the clock moved on.
  const TCampaignDriverStats& stats = world->Driver.Stats;
  EXPECT_GT(stats.Replans, 0);
  EXPECT_GT(stats.Encounters + stats.BuildingVisits + stats.Captures, 0);
  EXPECT_EQ(stats.DailyPasses, 30);
  EXPECT_GE(world->State.GameClock, day30);

  RandomSeed = seedAtDay10;
  CampaignDriver_RunUntil(resumed->Driver, day30);
  EXPECT_EQ(SavedTables_Hash(resumed->Campaign), hash);

  EXPECT_EQ(hash, 0xc84d323fea65adbeULL) << std::hex << hash;
  std::printf("30-day hash %016llx, encounters %lld, visits %lld, captures %lld, fights %lld\n",
              static_cast<unsigned long long>(hash), static_cast<long long>(stats.Encounters),
              static_cast<long long>(stats.BuildingVisits), static_cast<long long>(stats.Captures),
              static_cast<long long>(world->Fights));
}

}  // namespace
