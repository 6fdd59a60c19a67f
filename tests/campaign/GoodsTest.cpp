#include <gtest/gtest.h>

#include <vector>

#include "campaign/Buildings.h"
#include "campaign/Goods.h"
#include "engine/Tv6_System/Random.h"
#include "tests/campaign/EconomyTestSupport.h"

namespace {

using IT = TItemType;

std::vector<TGoodsChoice> InSelectionOrder(std::vector<TGoodsChoice> choices) {
  TGoodsSelectionOrder order(std::move(choices));
  std::vector<TGoodsChoice> out;
  TGoodsChoice next;
  while (order.Next(next)) out.push_back(next);
  return out;
}

TEST(GoodsOrderTest, EqualKeysComeOutAsTheSelectionSortSwapsThem) {
  // A 5, B 3, C 5, D 3, E 1: E swaps with A, so C comes before A although A stood first.
  const std::vector<TGoodsChoice> choices = {{1, 5}, {2, 3}, {3, 5}, {4, 3}, {5, 1}};
  const std::vector<TGoodsChoice> expected = {{5, 1}, {2, 3}, {4, 3}, {3, 5}, {1, 5}};
  EXPECT_EQ(InSelectionOrder(choices), expected);
  std::vector<TGoodsChoice> sorted = choices;
  Goods_SelectionSort(sorted);
  EXPECT_EQ(sorted, expected);
  EXPECT_TRUE(InSelectionOrder({}).empty());
  EXPECT_EQ(InSelectionOrder({{9, 0}}), (std::vector<TGoodsChoice>{{9, 0}}));
}

TEST(GoodsOrderTest, MatchesThePlainSelectionSortOnManyTies) {
  RandomSeed = 12345;
  for (int32_t n : {2, 3, 7, 64, 100, 333, 700}) {
    for (int32_t spread : {1, 3, 20, 1000}) {
      std::vector<TGoodsChoice> choices;
      for (int32_t i = 0; i < n; ++i) choices.push_back({i + 1, RandomInt(spread)});
      std::vector<TGoodsChoice> sorted = choices;
      Goods_SelectionSort(sorted);
      EXPECT_EQ(InSelectionOrder(choices), sorted) << n << " items, keys 0.." << spread - 1;
    }
  }
}

class GoodsRollTest : public ::testing::Test, protected TEconomyFixture {
 protected:
  void SetUp() override {
    MakeWorld(0, 1);
    TMapBuilding& shop = Scenario(1);
    shop.Services[3] = 1;  // sells goods
    shop.TradesGood = 1;
    shop.TradesNeutral = 1;
    shop.GoodsGroups[0] = 1;   // melee weapons
    shop.GoodsGroups[13] = 1;  // healing potions
    shop.OfferCounts[0] = 1;   // one weapon
    shop.OfferCounts[1] = 1;   // one armour
    shop.OfferCounts[3] = 3;   // three potions
    for (int32_t g = 0; g < 4; ++g) shop.MaxPrices[g] = 100;
    Rules->ItemMaxCost = 0;  // keys are the costs: the order is fixed

    Sword10 = Item(IT::Sword, 10, 1);
    Sword5 = Item(IT::Sword, 5, 0);
    Helm = Item(IT::Helm, 7, 0);
    Potion = Item(IT::Potion, 3, 0);
    Rules->ItemTable[Potion].dHit = 5;
    EvilAxe = Item(IT::Axe, 4, 2);
    Ghostly = Item(IT::Spectral, 2, 0);
    Relic = Item(IT::Sword, 1, 0);
    Rules->ItemTable[Relic].Unique = 4;
    Dear = Item(IT::Sword, 200, 0);
  }
  int32_t Item(IT kind, int32_t cost, uint8_t alignment) {
    const int32_t index = AddItem(kind);
    Rules->ItemTable[index].Cost = cost;
    Rules->ItemTable[index].Alignment = alignment;
    return index;
  }
  std::vector<int32_t> Goods() {
    return std::vector<int32_t>(std::begin(Building(1).Goods), std::end(Building(1).Goods));
  }
  int32_t Sword10 = 0, Sword5 = 0, Helm = 0, Potion = 0, EvilAxe = 0, Ghostly = 0, Relic = 0, Dear = 0;
};

TEST_F(GoodsRollTest, RollsCheapestFirstWithinSwitchesLimitsAndCosts) {
  Buildings_DailyRestock(Context, 1);
  std::vector<int32_t> expected(BuildingGoodsPlaces, 0);
  // Keys by cost: the potion twice (3), the neutral sword (5), the helm of no subtype (7). The good
  // sword finds the weapon limit taken, the evil axe and the spectral item no switch, the relic
  // was never seen, the dear sword lies above the highest cost.
  expected[0] = Potion;
  expected[1] = Potion;
  expected[2] = Sword5;
  expected[3] = Helm;
  EXPECT_EQ(Goods(), expected);
}

TEST_F(GoodsRollTest, FixedGoodsStayCountInTheirGroupAndUnlockUniqueItems) {
  Scenario(1).ShopItems[0] = uint16_t(Relic);
  Scenario(1).ShopItems[7] = uint16_t(Sword10);
  Buildings_DailyRestock(Context, 1);
  // The fixed sword fills the one weapon place; the roll starts after the fixed places.
  EXPECT_EQ(Building(1).Goods[0], -Relic);
  EXPECT_EQ(Building(1).Goods[7], -Sword10);
  EXPECT_EQ(Building(1).Goods[1], Potion);  // the first empty place from the start on
  EXPECT_EQ(Building(1).Goods[2], Potion);
  EXPECT_EQ(Building(1).Goods[3], Helm);
  EXPECT_EQ(Game.State.UniqueItemCounts[size_t(Relic)], 1);

  // Next day: the relic has stood in the shop, so it may be rolled; selling the fixed sword
  // leaves it missing.
  Building(1).Goods[7] = 0;
  Scenario(1).ShopItems[7] = 0;
  Scenario(1).ShopItems[0] = 0;
  Building(1).Goods[0] = 0;
  Buildings_DailyRestock(Context, 0);
  EXPECT_EQ(Building(1).Goods[0], Relic);  // key 1, the cheapest
  for (int32_t entry : Building(1).Goods) EXPECT_NE(entry, -Sword10);
}

TEST_F(GoodsRollTest, AFullListTakesNoMore) {
  Scenario(1).OfferCounts[3] = 200;
  for (int32_t n = 0; n < 50; ++n) Item(IT::Potion, 3, 0);
  for (int32_t i = 1; i <= Rules->ItemCount; ++i)
    if (Rules->ItemTable[i].MainType == uint8_t(IT::Potion)) Rules->ItemTable[i].dHit = 1;
  Buildings_DailyRestock(Context, 1);
  for (int32_t entry : Goods()) EXPECT_GT(entry, 0);
}

TEST_F(GoodsRollTest, SortByCostPutsTheDearestFirstAndKeepsTheFirstOfEquals) {
  int32_t* goods = Building(1).Goods;
  const int32_t twin = Item(IT::Sword, 10, 0);
  goods[0] = -Dear;  // fixed goods count as cost 0
  goods[1] = Sword5;
  goods[2] = twin;
  goods[3] = Sword10;
  Building_SortGoodsByCost(Context, 1);
  EXPECT_EQ(goods[0], twin);
  EXPECT_EQ(goods[1], Sword10);
  EXPECT_EQ(goods[2], Sword5);
  EXPECT_EQ(goods[3], -Dear);
}

}  // namespace
