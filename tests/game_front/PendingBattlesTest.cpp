// The queue of opponents waiting for the player's army: no doubles, compaction keeps the order of
// what still qualifies, and entries that name nothing in the army table are dropped.
#include <gtest/gtest.h>

#include <vector>

#include "campaign/CampaignState.h"
#include "game/Front/PendingBattles.h"

namespace {

class PendingBattlesTest : public ::testing::Test {
 protected:
  // Armies 1..4 present, building 1's and 2's garrisons (army entries 5 and 6) present.
  void SetUp() override {
    PendingBattleQueue.clear();
    state_.ArmyCount = 4;
    state_.BuildingCount = 2;
    state_.ArmyTable.assign(7, TGameArmy{});
    for (TGameArmy& army : state_.ArmyTable) army.HealthyCount = 3;
  }
  void TearDown() override { PendingBattleQueue.clear(); }

  TCampaignState state_;
};

TEST_F(PendingBattlesTest, AddingTheSameOpponentTwiceKeepsOneEntryInArrivalOrder) {
  for (int32_t entry : {3, -1, 3, 2, -1}) BattleQueue_Add(entry);
  EXPECT_EQ(PendingBattleQueue, (std::vector<int32_t>{3, -1, 2}));
}

TEST_F(PendingBattlesTest, OnlyZerosMeanNothingPendingAndCompactEmptiesThem) {
  PendingBattleQueue = {0, 0, 0};
  EXPECT_FALSE(BattleQueue_Any());
  EXPECT_FALSE(BattleQueue_Compact(state_));
  EXPECT_TRUE(PendingBattleQueue.empty());
  PendingBattleQueue = {0, 4};
  EXPECT_TRUE(BattleQueue_Any());
}

TEST_F(PendingBattlesTest, CompactionDropsWhatNoLongerQualifiesAndKeepsTheOrder) {
  state_.ArmyTable[2].Defeated = 1;      // a beaten army
  state_.ArmyTable[4].HealthyCount = 0;  // an army gone from the map
  state_.ArmyTable[5].Defeated = 1;      // building 1's garrison: the mark is not looked at
  state_.ArmyTable[6].HealthyCount = 0;  // building 2's garrison is gone
  PendingBattleQueue = {4, 3, 0, -1, 2, -2, 1};
  EXPECT_TRUE(BattleQueue_Compact(state_));
  EXPECT_EQ(PendingBattleQueue, (std::vector<int32_t>{3, -1, 1}));
}

TEST_F(PendingBattlesTest, EntriesOutsideTheArmyTableAreDropped) {
  PendingBattleQueue = {7, 1, -3, 1'000'000, -2'147'483'647, 2};
  EXPECT_TRUE(BattleQueue_Compact(state_));
  EXPECT_EQ(PendingBattleQueue, (std::vector<int32_t>{1, 2}));
  state_.ArmyTable.clear();
  EXPECT_FALSE(BattleQueue_Compact(state_));
}

}  // namespace
