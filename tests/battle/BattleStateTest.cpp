/*
 * Plays a fixed battle script on two separate worlds and expects identical states, so that a
 * battle depends on nothing but its state. PlayScript places three units on each side, then runs
 * rounds of blows, counterblows and healing. The test also checks that comparison notices a single
 * changed byte and pins a hash of both sides.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "BattleTestSupport.h"
#include "battle/BattleField3D.h"
#include "battle/BattleHealth.h"
#include "battle/BattleState.h"
#include "battle/BattleStats.h"

namespace {

// Xor and multiply in wrapping 64-bit arithmetic, byte by byte, so the order of the bytes counts
// as well as their values.
uint64_t HashBytes(const void* data, size_t size) {
  uint64_t hash = 1469598103934665603ull;
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

// Two small sides trade blows for a few rounds: fear, stats, hits, experience and turns.
void PlayScript(TBattleTestWorld& world) {
  world.SetBonusValue(TBonusType::eFear, 5);
  world.SetBonusValue(TBonusType::eDarkness, 4);
  world.State->DayPart = 8;
  for (int32_t k = 1; k <= 3; ++k) {
    TUnit& a = world.PlaceUnit(1, k, -1, k + 1, int16_t(20 + k));
    TUnit& b = world.PlaceUnit(2, k, 0, k + 1, int16_t(18 + k));
    std::memcpy(a.Forecast, "\x40\x9c\0\0\0\0\0\0", 8);
    std::memcpy(b.Forecast, "\x20\x4e\0\0\0\0\0\0", 8);
    a.Facing = 31416;
  }
  GiveBonus(world.Unit(2, 2), TBonusType::Terrible);
  for (int32_t side = 1; side <= 2; ++side)
    for (int32_t k = 1; k <= 3; ++k) {
      BattleUnit_PlaceAndFace(*world.State, side, k, 3 - side, k, 0, 0);
      Battle_RefreshNeighbours(world.Battle, side, k);
      BattleUnit_CalkStats(world.Battle, side, k);
    }
  for (int32_t round = 0; round < 4 && !world.State->Ended; ++round) {
    Battle_NewRound(*world.State, world.Rules);
    for (int32_t k = 1; k <= 3; ++k) {
      // Damage grows with unit and round: unit 3 takes 7, 8, 9 and 10, together 34 against a
      // starting health of 21, so the script reaches falls.
      BattleUnit_ChangeHealth(world.Battle, 2, k, -(4 + k + round), mFight, 1, k);
      BattleUnit_ChangeHealth(world.Battle, 1, k, -(3 + round), mFightBack, 2, k);
      BattleUnit_ChangeHealth(world.Battle, 1, k, 2, mAlly, 1, 1);
      Battle_RefreshNeighbours(world.Battle, 1, k);
    }
  }
}

TEST(BattleStateTest, TheSameStatePlaysTheSameBattle) {
  TBattleTestWorld first;
  TBattleTestWorld second;
  PlayScript(first);
  PlayScript(second);
  EXPECT_TRUE(*first.State == *second.State);
  // A copy compares equal until one byte of a unit differs.
  auto copy = std::make_unique<TBattleState>(*first.State);
  EXPECT_TRUE(*copy == *first.State);
  // One flipped bit in a reserved byte is enough, so the comparison covers fields without a
  // meaning of their own.
  copy->Sides[1].Units[2].Reserved1705[3] ^= 1;
  EXPECT_FALSE(*copy == *first.State);
  // The script reaches the rules it means to: falls, awards and fear.
  EXPECT_LT(first.State->Sides[1].LiveCount, 3);
  EXPECT_GT(first.State->SideBlocks[0].Kills, 0);
  EXPECT_GT(first.Unit(1, 1).Merit, 0);
  EXPECT_GT(first.State->Sides[0].HealthPool, 0);
  // Pinned: the sides after the script.
  EXPECT_EQ(first.State->Round, 4);
  // The hash runs over the raw bytes of both sides, so a change to a rule or to the record layout
  // alters it.
  EXPECT_EQ(HashBytes(first.State->Sides.data(), sizeof(TBattleArmy) * 2), 0xcf0b0a4fd4f4cc8eull);
}

}  // namespace
