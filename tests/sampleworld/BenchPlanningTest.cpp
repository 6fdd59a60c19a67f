// The "Bench" scenario played twice in lockstep: one game plans with the game's planner (its
// region filter, its skipped waves and its waves side by side on four workers), the other with the
// reference planner that does every step of the plan as written. Both games must keep the same
// generator seed at every campaign step, the same plans after every step that planned and the
// same tables every day. Once with crowd avoidance off (as the Bench run plays) and once on, the
// hero then standing among the armies.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "campaign/ArmyMovement.h"
#include "campaign/MapDistance.h"
#include "campaign/PathGrid.h"
#include "engine/Tv6_System/ErrorText.h"
#include "tests/SanitizedBuild.h"
#include "tests/campaign/ReferencePlanner.h"
#include "tests/sampleworld/BenchScenarioGame.h"

namespace sampleworld {
namespace {

using reference_planner::TPlanCounts;

// The tables of the two states that differ, for the message.
std::string Differences(const TCampaignState& a, const TCampaignState& b) {
  std::string out;
  const auto check = [&](bool same, const char* name) {
    if (!same) out += std::string(" ") + name;
  };
  check(a.Paths == b.Paths, "paths");
  check(a.ArmyTable == b.ArmyTable, "armies");
  check(a.ArmyUnitsTable == b.ArmyUnitsTable, "units");
  check(a.ArmyRelationTable == b.ArmyRelationTable, "army-relations");
  check(a.BuildingRelationTable == b.BuildingRelationTable, "building-relations");
  check(a.ArmyMoveStates == b.ArmyMoveStates, "moves");
  check(a.ReplanLevels == b.ReplanLevels && a.PendingReplans == b.PendingReplans, "requests");
  check(a.ReplanQueues == b.ReplanQueues, "queues");
  check(a.NearDistances == b.NearDistances, "distances");
  check(a.BuildingStateTable == b.BuildingStateTable, "buildings");
  return out.empty() ? " (other tables)" : out;
}

// Crowd penalties need armies near the hero: the hero is set down beside the army with the most
// others within the hero's avoidance range, on a free cell.
void SetHeroAmongTheArmies(TCampaignState& state, TGameContext& context) {
  int32_t best = 0, most = -1;
  for (int32_t a = 1; a <= state.ArmyCount; ++a) {
    int32_t near = 0;
    for (int32_t b = 1; b <= state.ArmyCount; ++b)
      near += Map_Distance(Army_MapPoint(state.ArmyTable[size_t(a)]),
                           Army_MapPoint(state.ArmyTable[size_t(b)])) <= HeroAvoidRange;
    if (near > most) {
      most = near;
      best = a;
    }
  }
  const uint32_t centre = Army_MapPoint(state.ArmyTable[size_t(best)]);
  for (int32_t r = 3; r <= 12; ++r)
    for (const auto [dx, dy] : {std::pair{r, 0}, std::pair{-r, 0}, std::pair{0, r}, std::pair{0, -r}}) {
      const uint32_t cell = MapPoint_Pack(MapPoint_X(centre) + dx, MapPoint_Y(centre) + dy);
      bool free = PathMap_GetCell(state, cell) != 0;
      for (int32_t b = 1; b <= state.ArmyCount && free; ++b)
        free = Map_Distance(cell, Army_MapPoint(state.ArmyTable[size_t(b)])) >= 3;
      if (!free) continue;
      TGameArmy& hero = state.ArmyTable[0];
      hero.CellX = int16_t(MapPoint_X(cell));
      hero.CellY = int16_t(MapPoint_Y(cell));
      hero.Position[0] = float(hero.CellX);
      hero.Position[2] = float(hero.CellY);
      state.Paths.ArmyTrackerTable[0].Reset(cell);
      context.PlayerDestination = cell;
      return;
    }
}

void PlanLockstep(bool crowdAvoidance, int32_t days) {
  Engine_ClearErrorText();
  auto game = std::make_unique<TBenchScenarioGame>();
  ASSERT_TRUE(game->Loaded) << Engine_ErrorText();
  if (crowdAvoidance) SetHeroAmongTheArmies(game->State, game->Context);
  const uint32_t seed = RandomSeed;
  auto reference = std::make_unique<TBenchScenarioGame>();
  ASSERT_TRUE(reference->Loaded);
  reference->CopyGameFrom(*game);
  game->Context.CrowdAvoidance = crowdAvoidance;
  reference->Context.CrowdAvoidance = crowdAvoidance;
  game->PlanSideBySide(4);
  ASSERT_TRUE(game->State == reference->State);

  uint32_t gameSeed = seed, referenceSeed = seed;
  TPlanCounts counts;
  reference->Driver.Replan = [&counts](TStrategicAI& ai) { reference_planner::ReplanArmies(ai, counts); };
  int64_t planned = 0;
  const int64_t end = game->State.GameClock + days * BenchTicksPerDay;
  for (int64_t step = 1; game->State.GameClock < end; ++step) {
    RandomSeed = gameSeed;
    CampaignDriver_Step(game->Driver);
    gameSeed = RandomSeed;
    RandomSeed = referenceSeed;
    CampaignDriver_Step(reference->Driver);
    referenceSeed = RandomSeed;
    ASSERT_EQ(gameSeed, referenceSeed) << "step " << step;
    // What the plans write is compared after every step that planned, all the tables once a day
    // (a difference stays once made).
    const TCampaignState& a = game->State;
    const TCampaignState& b = reference->State;
    if (game->Driver.Stats.PlannedArmies != planned) {
      planned = game->Driver.Stats.PlannedArmies;
      ASSERT_TRUE(a.Paths == b.Paths && a.ArmyTable == b.ArmyTable && a.ArmyMoveStates == b.ArmyMoveStates &&
                  a.ArmyRelationTable == b.ArmyRelationTable && a.ReplanLevels == b.ReplanLevels)
          << "step " << step << ":" << Differences(a, b);
    }
    if (step % 288 == 0 || a.GameClock >= end)
      ASSERT_TRUE(a == b) << "step " << step << ":" << Differences(a, b);
  }
  EXPECT_EQ(counts.Plans, game->Driver.Stats.PlannedArmies);
  EXPECT_GT(counts.Plans, 500);
  // The filter had goals to drop, and the crowd its penalties: the comparison covers both.
  EXPECT_GT(counts.GoalsInOtherRegions, 0);
  if (crowdAvoidance) {
    EXPECT_GT(counts.CrowdPenalties, 0);
  }
  EXPECT_EQ(Engine_ErrorText(), "");
  std::printf(
      "Bench %d days, crowd avoidance %s: %lld plans, %lld goals, %lld in other regions, %lld crowd "
      "penalties\n",
      days, crowdAvoidance ? "on" : "off", static_cast<long long>(counts.Plans),
      static_cast<long long>(counts.Goals), static_cast<long long>(counts.GoalsInOtherRegions),
      static_cast<long long>(counts.CrowdPenalties));
}

// Two games of a month take a minute or so; under the sanitizers, where a game day is several
// times slower, ten days.
constexpr int32_t PlanDays = SanitizedBuild ? 10 : 30;

TEST(BenchPlanning, TheGamesPlannerPlansAsWrittenWithoutCrowdAvoidance) { PlanLockstep(false, PlanDays); }

TEST(BenchPlanning, TheGamesPlannerPlansAsWrittenWithCrowdAvoidance) { PlanLockstep(true, PlanDays); }

}  // namespace
}  // namespace sampleworld
