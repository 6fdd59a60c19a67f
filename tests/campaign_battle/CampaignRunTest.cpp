// The campaign runs by itself for 30 game days, the battle rules fighting its encounters; the
// run is pinned by a hash of every saved table and repeats from a copy of its state. The world
// is the benchmark's, smaller (12 armies on a 512 map) so that the run takes seconds. The resumed
// copy plans side by side on four workers, and a second run on two workers with its forecasts
// fought ahead side by side; both must still come out the same.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "battle/BattleState.h"
#include "campaign/Relations.h"
#include "campaign/StrategicPlan.h"
#include "engine/Tv6_PathFinder/Wavefront.h"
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
  // A copy that plans side by side on four workers from day 10.
  auto resumed = std::make_unique<TCampaignBattleWorld>(TestArmies, TestMapSide);
  resumed->CopyGameFrom(*world);
  resumed->PlanSideBySide(4);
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
  // The whole month again on two workers, the first days' forecasts fought ahead side by side.
  auto sideBySide = std::make_unique<TCampaignBattleWorld>(TestArmies, TestMapSide);
  sideBySide->PlanSideBySide(2);
  CampaignDriver_RunUntil(sideBySide->Driver, day30);
  EXPECT_EQ(SavedTables_Hash(sideBySide->Campaign), hash);
  EXPECT_GT(sideBySide->Battles.ForecastsAhead.load(), 0);

  // The month reaches the buildings and the story: buildings change hands, are fought for,
  // visited and gather income, and every story event fires.
  const TCampaignState& state = world->State;
  int32_t handedOver = 0, treasuries = 0;
  for (int32_t b = 1; b <= state.BuildingCount; ++b) {
    const TGameBuilding& building = state.BuildingStateTable[size_t(b)];
    handedOver += building.OwnerChangeTime > 0 ? 1 : 0;
    treasuries += building.Treasury > 0 || building.IncomePerDay > 0 ? 1 : 0;
  }
  EXPECT_GT(handedOver, 0);
  EXPECT_GT(treasuries, 0);
  EXPECT_GT(stats.BuildingFights, 0);
  EXPECT_GT(stats.BuildingVisits, 0);
  EXPECT_GT(stats.StoryEvents, 0);
  for (int32_t e = 1; e <= StoryEvents; ++e) EXPECT_GT(state.StoryEventStates[size_t(e)].FireCount, 0) << e;

  // The world's buildings cover their ground, so armies enter, assault and take them; incomes
  // gather in treasuries, and the story follows the war. Random way points weigh their attitude's
  // kept priority.
  EXPECT_EQ(hash, 0x0c2d8750f5a8b66cULL) << std::hex << hash;
  std::printf(
      "30-day hash %016llx, encounters %lld (at buildings %lld), visits %lld, captures %lld, fights %lld, "
      "buildings handed over %d, with income %d, story events %lld, forecasts %lld (ahead %lld)\n",
      static_cast<unsigned long long>(hash), static_cast<long long>(stats.Encounters),
      static_cast<long long>(stats.BuildingFights), static_cast<long long>(stats.BuildingVisits),
      static_cast<long long>(stats.Captures), static_cast<long long>(world->Battles.Fights.load()),
      handedOver, treasuries, static_cast<long long>(stats.StoryEvents),
      static_cast<long long>(world->Battles.Forecasts.load()),
      static_cast<long long>(sideBySide->Battles.ForecastsAhead.load()));
}

// A world with summoners run on that many workers (0: none) for the days. Summoners' battles draw
// the shared random generator, so they are fought in their turn on the step's thread while the
// others' forecasts run ahead on the workers.
struct TSummonerRun {
  uint64_t Hash = 0;
  int64_t Summons = 0, SummonsAside = 0, Forecasts = 0, Ahead = 0;
};

TSummonerRun RunWithSummoners(int32_t workers, int64_t days) {
  auto world = std::make_unique<TCampaignBattleWorld>(TestArmies, TestMapSide, true);
  if (workers > 0) world->PlanSideBySide(workers);
  std::atomic<int64_t> summons{0}, aside{0};
  const std::thread::id stepThread = std::this_thread::get_id();
  const TBattleDecide decide = world->Battles.SimContext.Decide;
  world->Battles.SimContext.Decide = [&, decide](TBattle& battle, TBattleTurn& turn) {
    const bool decided = decide(battle, turn);
    const TUnit* unit = Battle_Unit(battle.State, turn.Side, turn.Unit);
    if (decided && turn.Action == mSpell && unit && turn.Param1 == 1 && unit->SpellBook[0].Spell == 1) {
      summons.fetch_add(1, std::memory_order_relaxed);
      if (std::this_thread::get_id() != stepThread) aside.fetch_add(1, std::memory_order_relaxed);
    }
    return decided;
  };
  CampaignDriver_RunUntil(world->Driver, world->State.GameClock + days * TicksPerDay);
  return TSummonerRun{SavedTables_Hash(world->Campaign), summons.load(), aside.load(),
                      world->Battles.Forecasts.load(), world->Battles.ForecastsAhead.load()};
}

void ExpectSameRun(const TSummonerRun& run, const TSummonerRun& alone, int32_t workers) {
  EXPECT_EQ(run.Hash, alone.Hash) << workers << " workers";
  EXPECT_EQ(run.Summons, alone.Summons) << workers << " workers";
  EXPECT_EQ(run.Forecasts, alone.Forecasts) << workers << " workers";
  EXPECT_EQ(run.SummonsAside, 0) << workers << " workers";
  EXPECT_GT(run.Ahead, 0) << workers << " workers";
}

TEST(CampaignRunTest, AMonthWithSummonersEndsTheSameOnOneTwoAndFourWorkers) {
  const TSummonerRun alone = RunWithSummoners(0, 30);
  EXPECT_GT(alone.Summons, 0);
  for (const int32_t workers : {2, 4}) ExpectSameRun(RunWithSummoners(workers, 30), alone, workers);
}

// The same over the first days, short enough for the thread checker.
TEST(CampaignRunTest, SideBySideForecastsLeaveSummonersToTheStepThread) {
  const TSummonerRun alone = RunWithSummoners(0, 2);
  EXPECT_GT(alone.Summons, 0);
  ExpectSameRun(RunWithSummoners(4, 2), alone, 4);
}

// A crowd near the hero, all planned in one step: each plan keeps clear of the paths the plans
// before it gave, so side by side they must wait for those plans.
TEST(CampaignRunTest, SideBySidePlansOfACrowdWaitForThePlansBefore) {
  auto inTurn = std::make_unique<TCampaignBattleWorld>(TestArmies, TestMapSide);
  auto sideBySide = std::make_unique<TCampaignBattleWorld>(TestArmies, TestMapSide);
  sideBySide->PlanSideBySide(4);
  // The workers start with their work grids, not in the first step that plans, and each has
  // spread one wave over its work area.
  EXPECT_EQ(sideBySide->PlanWorkers.RunningThreads(), 4);
  for (const TPF_Map& map : sideBySide->Strategic.WaveSlots.WorkerMaps) EXPECT_GT(map.Fronts->EntriesMade, 0);
  std::vector<std::vector<uint32_t>> ways[2];
  std::vector<int32_t> costs[2];
  int32_t w = 0;
  for (TCampaignBattleWorld* world : {inTurn.get(), sideBySide.get()}) {
    world->Context.CrowdAvoidance = true;
    TCampaignState& state = world->State;
    const int16_t centre = int16_t(TestMapSide / 2);
    for (int32_t a = 1; a <= 8; ++a) {
      TGameArmy& army = state.ArmyTable[size_t(a)];
      army.CellX = int16_t(centre + 4 + (a % 3) * 2);
      army.CellY = int16_t(centre + 4 + (a / 3) * 2);
      army.Position[0] = army.CellX;
      army.Position[2] = army.CellY;
      army.Heading = a * 7000;
      Army_RequestReplan(state, a, 5);
    }
    AI_ReplanArmies(world->Strategic);
    for (int32_t a = 1; a <= 8; ++a) {
      const TPF_Tracker& tracker = state.Paths.ArmyTrackerTable[size_t(a)];
      ways[w].push_back(tracker.WayPoints);
      costs[w].push_back(tracker.PathCost);
    }
    ++w;
  }
  EXPECT_EQ(ways[1], ways[0]);
  EXPECT_EQ(costs[1], costs[0]);
}

}  // namespace
