#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "AIBattleWorld.h"
#include "battle/AIChooseAction.h"

namespace {

struct AIBattleTest : ::testing::Test {
  static void SetUpTestSuite() { world_ = new TAIBattleWorld(); }
  static void TearDownTestSuite() { delete world_; }
  static TAIBattleWorld* world_;
};
TAIBattleWorld* AIBattleTest::world_ = nullptr;

// The whole 12 v 12 battle pinned by a hash of both end sides. Regenerate only when a rule of the
// battle or of its AI changes on purpose, and say so in the commit.
// Re-pinned when the armies took the start cells the game gives (three per side stood off the field).
constexpr uint64_t GoldenBattleHash = 11864342842037205765ull;

TEST_F(AIBattleTest, GoldenTwelveAgainstTwelve) {
  TAIBattleWorld& w = *world_;
  const std::vector<int32_t> first = w.GoldenArmy(0), second = w.GoldenArmy(1);
  for (int32_t t : first) ASSERT_GT(t, 0);
  for (int32_t t : second) ASSERT_GT(t, 0);
  for (int32_t run = 0; run < 2; ++run) {
    w.Prepare(first, second, 500);
    w.Fight();
    EXPECT_EQ(w.State->Ended, 1);
    EXPECT_EQ(w.Hash(), GoldenBattleHash) << "run " << run;
  }
}

// A full roster: the three units past the 12 start cells wait in reserve from the first round to
// the last, and a side counts only its fighters as living.
TEST_F(AIBattleTest, TheReservesOfAFullRosterNeverAct) {
  TAIBattleWorld& w = *world_;
  std::vector<int32_t> first = w.GoldenArmy(0), second = w.GoldenArmy(1);
  for (int32_t k = 0; k < 3; ++k) {
    first.push_back(first[size_t(k)]);
    second.push_back(second[size_t(k)]);
  }
  for (int32_t seed : {300, 600, 900}) {
    w.Prepare(first, second, seed);
    ASSERT_EQ(w.Sides->at(0).LiveCount, 15);
    int32_t reserveTurns = 0;
    w.Fight([&](TBattle& battle, TBattleTurn& turn) {
      if (turn.Unit > 12) ++reserveTurns;
      return AI_ChooseAction(battle, turn);
    });
    EXPECT_EQ(w.State->Ended, 1);
    EXPECT_EQ(reserveTurns, 0) << "seed " << seed;
    for (const TBattleArmy& side : w.State->Sides) {
      int32_t standing = 0;
      for (int32_t k = 1; k <= 12; ++k) standing += side.Units[size_t(k - 1)].Health > 0;
      EXPECT_EQ(side.LiveCount, standing) << "seed " << seed;
    }
  }
}

// Random pairings of the project's unit types: every battle ends by the rules, none freezes.
TEST_F(AIBattleTest, NoPairingFreezes) {
  TAIBattleWorld& w = *world_;
  const std::vector<int32_t> types = w.FightingTypes();
  ASSERT_GE(types.size(), 20u);
  TDraw next{20260613u};
  for (int32_t pairing = 0; pairing < 1000; ++pairing) {
    const int32_t a = types[next() % types.size()], b = types[next() % types.size()];
    const int32_t n = 1 + int32_t(next() % 3);
    w.Prepare(std::vector<int32_t>(size_t(n), a), std::vector<int32_t>(size_t(n), b), pairing * 7);
    w.Fight();
    ASSERT_EQ(w.State->Ended, 1) << "pairing " << pairing << ": type " << a << " against type " << b;
  }
}

// A simulated battle carries blows from one decision to the next: every battle must come out as
// with decisions that work everything out afresh.
TEST_F(AIBattleTest, CarriedBlowsGiveTheBattlesOfFreshDecisions) {
  TAIBattleWorld& w = *world_;
  const std::vector<int32_t> types = w.FightingTypes();
  ASSERT_GE(types.size(), 20u);
  TDraw next{20261213u};
  auto army = [&](size_t n) { return next.Army(types, n); };
  const TBattleDecide afresh = [](TBattle& battle, TBattleTurn& turn) {
    const TAIBattleScope scope(false);
    return AI_ChooseAction(battle, turn);
  };
  std::vector<std::pair<std::vector<int32_t>, std::vector<int32_t>>> battles = {
      {w.GoldenArmy(0), w.GoldenArmy(1)}};
  for (int32_t b = 0; b < 40; ++b) battles.emplace_back(army(2 + next() % 9), army(2 + next() % 9));
  for (size_t b = 0; b < battles.size(); ++b) {
    w.Prepare(battles[b].first, battles[b].second, int32_t(b) * 11);
    w.Fight();
    const uint64_t carried = w.Hash();
    w.Prepare(battles[b].first, battles[b].second, int32_t(b) * 11);
    w.Fight(afresh);
    ASSERT_EQ(carried, w.Hash()) << "battle " << b;
  }
}

}  // namespace
