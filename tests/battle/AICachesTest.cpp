// The battle AI's kept answers (blows and routes within a decision, blows carried between
// decisions, the forecasts of a preview that changed nothing) must change no decision: random
// battles are fought with them and without them, and every decision compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "AIBattleWorld.h"
#include "battle/AIChooseAction.h"
#include "tests/SanitizedBuild.h"

namespace {

constexpr int32_t RandomBattles = SanitizedBuild ? 60 : 300;

// 64 bits at a time: a decision's record is hashed with both sides whole.
uint64_t Mix(uint64_t h, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    h = (h ^ word) * 0x100000001b3ull;
    h ^= h >> 29;
  }
  for (; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
  return h;
}

// What one decision leaves: its turn record and result, the AI's maps, and both sides with the
// forecasts, engaged flags and castable spells it wrote.
uint64_t DecisionPrint(const TBattleState& s, const TBattleTurn& turn, bool decided) {
  uint64_t h = decided ? 1 : 2;
  h = Mix(h, &turn, sizeof turn);
  h = Mix(h, &s.ActionMap, sizeof s.ActionMap);
  h = Mix(h, &s.AIMap, sizeof s.AIMap);
  h = Mix(h, &s.PlayerMoveMap, sizeof s.PlayerMoveMap);
  h = Mix(h, &s.PlayerApproach, sizeof s.PlayerApproach);
  return Mix(h, &s.Sides, sizeof s.Sides);
}

struct TRandomBattle {
  std::vector<int32_t> First, Second;
  int32_t Seed = 0;
  uint8_t Kind = 0, DayPart = 0;
};

std::vector<uint64_t> Fight(TAIBattleWorld& w, const TRandomBattle& b, bool caches) {
  w.Prepare(b.First, b.Second, b.Seed);
  std::vector<uint64_t> prints;
  TBattleSimContext context;
  context.AICaches = caches;
  context.Decide = [&prints, caches](TBattle& battle, TBattleTurn& turn) {
    EXPECT_EQ(BattleAI_Caching(), caches);
    const bool decided = AI_ChooseAction(battle, turn);
    prints.push_back(DecisionPrint(battle.State, turn, decided));
    return decided;
  };
  TBattle battle = w.Battle();
  Battle_Simulate(battle, (*w.Sides)[0], (*w.Sides)[1], b.Kind, b.DayPart, 2, context);
  prints.push_back(w.Hash());
  return prints;
}

// Fights every battle with the kept answers and without them; every decision must be the same.
struct TBothWays {
  int64_t Decisions = 0, KeptHits = 0, FreshHits = 0;
};
TBothWays ExpectSameBothWays(TAIBattleWorld& w, const std::vector<TRandomBattle>& battles) {
  TBothWays both;
  for (size_t n = 0; n < battles.size(); ++n) {
    int64_t hits = BattleAI_Counters().Hits;
    const std::vector<uint64_t> kept = Fight(w, battles[n], true);
    both.KeptHits += BattleAI_Counters().Hits - hits;
    hits = BattleAI_Counters().Hits;
    const std::vector<uint64_t> fresh = Fight(w, battles[n], false);
    both.FreshHits += BattleAI_Counters().Hits - hits;
    both.Decisions += int64_t(kept.size()) - 1;
    EXPECT_EQ(kept.size(), fresh.size()) << "battle " << n;
    for (size_t k = 0; k < std::min(kept.size(), fresh.size()); ++k)
      if (kept[k] != fresh[k]) {
        ADD_FAILURE() << "battle " << n << ", decision " << k;
        return both;
      }
  }
  return both;
}

// Random armies of 1 to 12 units, the golden battle first.
std::vector<TRandomBattle> RandomBattlesOf(const TAIBattleWorld& w, const std::vector<int32_t>& types,
                                           uint32_t seed, int32_t count) {
  TDraw next{seed};
  std::vector<TRandomBattle> battles = {{w.GoldenArmy(0), w.GoldenArmy(1), 500, 0, 0}};
  while (int32_t(battles.size()) < count) {
    TRandomBattle b;
    b.First = next.Army(types, 1 + next() % 12);
    b.Second = next.Army(types, 1 + next() % 12);
    b.Seed = int32_t(next());
    b.Kind = uint8_t(next() % 16);
    b.DayPart = uint8_t(next() % 12);
    battles.push_back(b);
  }
  return battles;
}

TEST(AICaches, RandomBattlesDecideTheSameWithAndWithoutKeptAnswers) {
  TAIBattleWorld w;
  const std::vector<int32_t> types = w.FightingTypes();
  ASSERT_GE(types.size(), 20u);
  const TBothWays both = ExpectSameBothWays(w, RandomBattlesOf(w, types, 20261214u, RandomBattles));
  // The battles are long enough to carry blows over and to preview spells, and the switch takes
  // the kept answers away.
  EXPECT_GT(both.Decisions, 20 * int64_t(RandomBattles));
  EXPECT_LT(both.KeptHits * 3, both.FreshHits) << both.KeptHits << " against " << both.FreshHits;
}

// A mass cure that heals in circles reads the field round every unit of the caster's side: a move
// anywhere there changes the caster's blows.
TEST(AICaches, MassHealingCirclesFollowEveryMove) {
  TAIBattleWorld w;
  int32_t circles = 0;
  for (int32_t sp = 1; sp <= w.Tables->SpellCount; ++sp) {
    TSpell& spell = w.Tables->SpellTable[sp];
    if (spell.Kind != 9 || !spell.MassEffect) continue;
    spell.Effect[0] = uint8_t(TSpellEffect::eCure);
    spell.EffectBonus[0] = uint8_t(TBonusType::eCureCircle);
    // A fixed value would pass the circle over.
    spell.EffectValue[0] = 0;
    ++circles;
  }
  ASSERT_GT(circles, 0);
  // Each neighbour adds half the health statistic.
  w.Tables->BonusValueByType[size_t(TBonusType::eCureCircle)] = 50;
  // Armies with casters: every third unit a caster.
  std::vector<int32_t> melee = w.FightingTypes(), casters;
  for (int32_t k = 0; k < 3; ++k) casters.push_back(w.FindType(TBonusType{}, AttackMagic, k));
  TDraw next{20261215u};
  std::vector<TRandomBattle> battles;
  for (int32_t b = 0; b < RandomBattles / 10; ++b) {
    TRandomBattle battle;
    for (std::vector<int32_t>* army : {&battle.First, &battle.Second})
      for (uint32_t i = 0, n = 4 + next() % 9; i < n; ++i)
        army->push_back(i % 3 == 0 ? casters[next() % casters.size()] : melee[next() % melee.size()]);
    battle.Seed = int32_t(next());
    battles.push_back(battle);
  }
  ExpectSameBothWays(w, battles);
}

// The switch holds inside the battle only.
TEST(AICaches, TheSwitchHoldsForItsBattle) {
  EXPECT_TRUE(BattleAI_Caching());
  {
    const TAIBattleScope scope(true, false);
    EXPECT_FALSE(BattleAI_Caching());
    {
      const TAIBattleScope inner;
      EXPECT_TRUE(BattleAI_Caching());
    }
    EXPECT_FALSE(BattleAI_Caching());
  }
  EXPECT_TRUE(BattleAI_Caching());
}

}  // namespace
