// The market's sales and purchases on the two item lists, headless, against the campaign's gold.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Town/Market.h"
#include "tests/game_widgets/ItemWidgetSupport.h"

namespace {

class MarketTest : public ::testing::Test, protected TItemWidgetWorld {
 protected:
  void SetUp() override {
    TMapBuilding& shop = Game.Map.MapBuildings[1];
    for (auto& margin : shop.PriceMargins) margin = 100;
    shop.HorseMargin = 100;
    shop.GoodsGroups[0] = 1;
    Army().Building = 1;
  }
  TGameArmy& Army() { return Game.State.ArmyTable[HeroArmy]; }
  TGameBuilding& Goods() { return Game.State.BuildingStateTable[1]; }
  // The market folder's two lists on their pages of all items.
  void Open(const std::vector<int32_t>& army, const std::vector<int32_t>& goods) {
    GiveItems(HeroArmy, army);
    for (size_t i = 0; i < goods.size(); ++i) Goods().Goods[i] = goods[i];
    ArmyList.Init(Window.get(), 1);
    GoodsList.Init(Window.get(), 2);
    ArmyList.Place(0, 0, 4 * 96, 3 * 144);
    GoodsList.Place(500, 0, 4 * 96, 3 * 144);
    ArmyList.LoadFrom(HeroArmy);
    GoodsList.LoadFrom(1);
    ArmyList.SetFilter(1);
    GoodsList.SetFilter(1);
    Market_Refresh(ArmyList, GoodsList);
    ArmyList.Layout(true);
    GoodsList.Layout(true);
  }
  int32_t Total() { return int32_t(ArmyList.Pages[8].size()) + Market_GoodsCount(GoodsList); }
  TInventoryList ArmyList, GoodsList;
};

// Prices are worked out when a cell is first drawn or asked: after the market's margins and the
// gold change, every cell shows the new price and whether the gold covers it, in view or not.
TEST_F(MarketTest, ARefreshShowsTheNewPriceAndAffordabilityInEveryCell) {
  const int32_t sword = Make(TItemType::Sword, 1000), ring = Make(TItemType::Ring, 300);
  std::vector<int32_t> goods;
  for (int32_t i = 0; i < 10; ++i) goods.push_back(i % 2 ? ring : sword);  // four rows, three in view
  Army().Gold = 100000;
  Open({}, goods);
  auto expectCells = [&](const char* step) {
    const int64_t gold = Army().Gold;
    for (const auto& cell : GoodsList.Cells) {
      if (cell->Item == 0) continue;
      const int32_t price = Item_PlayerPrice(cell->Item, false);
      EXPECT_EQ(cell->Price(), price) << step << " cell " << cell->Index;
      const std::string digits = price > 0 ? std::to_string(price) : "";
      EXPECT_EQ(cell->PriceLabel->Text, std::u16string(digits.begin(), digits.end()))
          << step << " cell " << cell->Index;
      EXPECT_EQ(cell->Affordable, price > 0 && gold >= price) << step << " cell " << cell->Index;
    }
  };
  expectCells("opened");
  ASSERT_EQ(GoodsList.Cells[9]->Price(), 300);
  Game.Map.MapBuildings[1].PriceMargins[0] = 150;  // swords dearer
  Game.Map.MapBuildings[1].PriceMargins[2] = 50;   // rings cheaper
  Army().Gold = 1200;                              // a sword no longer, a ring still
  Market_Refresh(ArmyList, GoodsList);
  ASSERT_EQ(GoodsList.Cells[9]->Price(), 150);
  ASSERT_GT(GoodsList.Cells[0]->Price(), 1200);
  expectCells("margins and gold changed");
}

TEST_F(MarketTest, ASaleAddsExactlyItsPriceAndABuySubtractsItsPriceIfTheGoldCoversIt) {
  const int32_t sword = Make(TItemType::Sword, 1000), ring = Make(TItemType::Ring, 300);
  Open({sword}, {ring});
  const int32_t sell = Item_PlayerPrice(sword, true), buy = Item_PlayerPrice(ring, false);
  ASSERT_GT(sell, 0);
  ASSERT_EQ(buy, 300);
  Army().Gold = 100;
  EXPECT_EQ(Market_Sell(ArmyList, GoodsList, 0), TradeDone);
  EXPECT_EQ(Army().Gold, 100 + sell);
  EXPECT_TRUE(ArmyList.Pages[8].empty());
  EXPECT_EQ(GoodsList.Pages[8], (std::vector<int32_t>{sword, ring}));  // dearest first

  // Priced and marked while the gold covered it; the gold is checked again at the purchase.
  Army().Gold = 1000;
  Market_Refresh(ArmyList, GoodsList);
  EXPECT_TRUE(GoodsList.Cells[1]->Affordable);
  Army().Gold = buy - 1;
  EXPECT_EQ(Market_Buy(ArmyList, GoodsList, 1), TradeNoGold);
  EXPECT_EQ(Army().Gold, buy - 1);
  EXPECT_EQ(GoodsList.Pages[8].size(), 2u);
  Market_Refresh(ArmyList, GoodsList);
  EXPECT_FALSE(GoodsList.Cells[1]->Affordable);
  EXPECT_EQ(GoodsList.Cells[1]->TradeButton->Disabled, 1);

  // Exactly the price: the gold ends at 0.
  Army().Gold = buy;
  EXPECT_EQ(Market_Buy(ArmyList, GoodsList, 1), TradeDone);
  EXPECT_EQ(Army().Gold, 0);
  EXPECT_EQ(ArmyList.Pages[8], std::vector<int32_t>{ring});
  EXPECT_EQ(GoodsList.Pages[8], std::vector<int32_t>{sword});
  EXPECT_EQ(Market_Buy(ArmyList, GoodsList, 0), TradeNoGold);
  EXPECT_EQ(Army().Gold, 0);
  for (const int32_t index : {-1, 1, 7}) {
    EXPECT_EQ(Market_Buy(ArmyList, GoodsList, index), TradeNoItem) << index;
    EXPECT_EQ(Market_Sell(ArmyList, GoodsList, index), TradeNoItem) << index;
  }
  // Written back, the campaign holds what the lists show.
  ArmyList.StoreTo(HeroArmy);
  GoodsList.StoreTo(1);
  EXPECT_EQ(Inventory(HeroArmy), std::vector<int32_t>{ring});
  EXPECT_EQ(Goods().Goods[0], sword);
  EXPECT_EQ(Goods().Goods[1], 0);
}

TEST_F(MarketTest, AMarketHoldingFortyGoodsBuysNothing) {
  const int32_t sword = Make(TItemType::Sword, 1000), ring = Make(TItemType::Ring, 10);
  Open({sword}, std::vector<int32_t>(MarketGoods - 1, ring));
  Army().Gold = 0;
  Market_Refresh(ArmyList, GoodsList);
  EXPECT_TRUE(ArmyList.Cells[0]->Affordable);
  EXPECT_EQ(ArmyList.Cells[0]->TradeButton->Disabled, 0);
  GoodsList.AddItem(-ring);  // a fixed good takes a place too
  Market_Refresh(ArmyList, GoodsList);
  EXPECT_FALSE(ArmyList.Cells[0]->Affordable);
  EXPECT_EQ(ArmyList.Cells[0]->TradeButton->Disabled, 1);
  EXPECT_EQ(Market_Sell(ArmyList, GoodsList, 0), TradeFull);
  EXPECT_EQ(Army().Gold, 0);
  EXPECT_EQ(ArmyList.Pages[8], std::vector<int32_t>{sword});
  EXPECT_EQ(Market_GoodsCount(GoodsList), MarketGoods);
  // Nothing beyond the 40th is lost when the goods are stored.
  GoodsList.StoreTo(1);
  GoodsList.LoadFrom(1);
  EXPECT_EQ(Market_GoodsCount(GoodsList), MarketGoods);
}

TEST_F(MarketTest, AFixedGoodStaysOnSaleAndOnlyItsCopyIsSold) {
  const int32_t horse = Make(TItemType::Horse, 200);
  Open({}, {-horse});
  Army().Gold = 500;
  EXPECT_EQ(Market_Buy(ArmyList, GoodsList, 0), TradeDone);
  EXPECT_EQ(Army().Gold, 300);
  EXPECT_EQ(GoodsList.Pages[8], std::vector<int32_t>{-horse});
  EXPECT_EQ(ArmyList.Pages[8], std::vector<int32_t>{horse});
  ArmyList.Pages[8][0] = -horse;  // a fixed reference is never sold from the army list
  EXPECT_EQ(Market_Sell(ArmyList, GoodsList, 0), TradeNoItem);
  EXPECT_EQ(Army().Gold, 300);
}

// The first good of a town is its dearest, a horse: clicked while the gold does not cover it, the
// purchase is refused with nothing changed and with a reason the player is shown; its price is red
// beforehand. With the gold it is bought like any good and can be sold back.
TEST_F(MarketTest, AHorseTheGoldDoesNotCoverIsRefusedWithAReasonAndBoughtOnceItDoes) {
  const int32_t horse = Make(TItemType::Horse, 650), potion = Make(TItemType::Potion, 10);
  Open({potion}, {potion, horse});
  ASSERT_EQ(GoodsList.Pages[8], (std::vector<int32_t>{horse, potion}));
  const int32_t price = Item_PlayerPrice(horse, false);
  ASSERT_EQ(price, 650);
  Army().Gold = price - 1;
  Market_Refresh(ArmyList, GoodsList);
  const TItemSlot& cell = *GoodsList.Cells[0];
  EXPECT_FALSE(cell.Affordable);
  EXPECT_EQ(cell.TradeButton->Disabled, 1);
  EXPECT_EQ(cell.PriceLabel->Color, static_cast<int32_t>(0xFFFF0000u));
  EXPECT_EQ(GoodsList.Cells[1]->PriceLabel->Color, static_cast<int32_t>(0xFF000000u));

  const TTradeResult refused = Market_Buy(ArmyList, GoodsList, 0);
  EXPECT_EQ(refused, TradeNoGold);
  EXPECT_EQ(Army().Gold, price - 1);
  EXPECT_EQ(ArmyList.Pages[8], std::vector<int32_t>{potion});
  EXPECT_EQ(GoodsList.Pages[8], (std::vector<int32_t>{horse, potion}));
  // The reason is a text of the game's hints in both languages.
  const std::string key(Market_RefusalKey(refused));
  ASSERT_FALSE(key.empty());
  TIniFile texts;
  ASSERT_TRUE(texts.Load(TV_SOURCE_DIR "/data/Config/Texts.Ini"));
  ASSERT_TRUE(texts.SelectSection("Hints"));
  for (const char* language : {"_Eng", "_Rus"})
    EXPECT_FALSE(texts.ReadString(key + language).empty()) << key << language;
  for (const TTradeResult other : {TradeNoPrice, TradeFull}) {
    const std::string otherKey(Market_RefusalKey(other));
    ASSERT_FALSE(otherKey.empty()) << int(other);
    EXPECT_FALSE(texts.ReadString(otherKey + "_Eng").empty()) << otherKey;
  }
  EXPECT_TRUE(Market_RefusalKey(TradeDone).empty());
  EXPECT_TRUE(Market_RefusalKey(TradeNoItem).empty());

  Army().Gold = price;
  Market_Refresh(ArmyList, GoodsList);
  EXPECT_TRUE(GoodsList.Cells[0]->Affordable);
  EXPECT_EQ(GoodsList.Cells[0]->PriceLabel->Color, static_cast<int32_t>(0xFF000000u));
  EXPECT_EQ(Market_Buy(ArmyList, GoodsList, 0), TradeDone);
  EXPECT_EQ(Army().Gold, 0);
  EXPECT_EQ(ArmyList.Pages[8], (std::vector<int32_t>{horse, potion}));
  EXPECT_EQ(GoodsList.Pages[8], std::vector<int32_t>{potion});
  // Nothing left affordable: the potion's price turned red with the gold spent.
  EXPECT_EQ(GoodsList.Cells[0]->PriceLabel->Color, static_cast<int32_t>(0xFFFF0000u));
  const int32_t back = Item_PlayerPrice(horse, true);
  ASSERT_GT(back, 0);
  EXPECT_EQ(Market_Sell(ArmyList, GoodsList, 0), TradeDone);
  EXPECT_EQ(Army().Gold, back);
  ArmyList.StoreTo(HeroArmy);
  EXPECT_EQ(Inventory(HeroArmy), std::vector<int32_t>{potion});
}

TEST_F(MarketTest, RandomSalesAndPurchasesKeepEveryItemAndTheGoldAccount) {
  std::vector<int32_t> kinds;
  for (int32_t i = 0; i < 12; ++i)
    kinds.push_back(Make(i % 3 == 0   ? TItemType::Sword
                         : i % 3 == 1 ? TItemType::Ring
                                      : TItemType::Shield,
                         50 + 37 * i));
  std::vector<int32_t> army, goods;
  for (int32_t i = 0; i < 20; ++i) army.push_back(kinds[size_t(i) % kinds.size()]);
  for (int32_t i = 0; i < 30; ++i) goods.push_back(kinds[size_t(i * 5) % kinds.size()]);
  Open(army, goods);
  Army().Gold = 2000;
  const int32_t total = Total();
  std::mt19937 generator(45);
  int64_t expected = Army().Gold;
  for (int32_t step = 0; step < 400; ++step) {
    const bool sell = generator() % 2 == 0;
    TInventoryList& from = sell ? ArmyList : GoodsList;
    if (from.Pages[8].empty()) continue;
    const int32_t index = int32_t(generator() % from.Pages[8].size());
    const int32_t item = from.Pages[8][size_t(index)];
    const int32_t price = Item_PlayerPrice(item, sell);
    const TTradeResult result =
        sell ? Market_Sell(ArmyList, GoodsList, index) : Market_Buy(ArmyList, GoodsList, index);
    if (result == TradeDone) expected += sell ? price : -price;
    ASSERT_EQ(Total(), total) << step;
    ASSERT_EQ(Army().Gold, expected) << step;
    ASSERT_GE(Army().Gold, 0) << step;
    ASSERT_LE(Market_GoodsCount(GoodsList), MarketGoods) << step;
  }
  ArmyList.StoreTo(HeroArmy);
  GoodsList.StoreTo(1);
  int32_t stored = int32_t(Inventory(HeroArmy).size());
  for (const int32_t good : Goods().Goods) stored += good != 0 ? 1 : 0;
  EXPECT_EQ(stored, total);
}

// After each trade both lists show what they hold at once: every item of the page stands in its
// cell's place, in view, with its trade button exactly when it has a price.
TEST_F(MarketTest, AfterEachTradeEveryItemStandsInItsCellWithItsButton) {
  const int32_t sword = Make(TItemType::Sword, 1000), ring = Make(TItemType::Ring, 300),
                helm = Make(TItemType::Helm, 120), potion = Make(TItemType::Potion, 40);
  Open({sword, potion}, {ring, helm});
  Army().Gold = 5000;
  // Off the screen's corner: a cell placed at (0, 0) is only marked shown.
  ArmyList.Place(20, 10, 4 * 96, 3 * 144);
  ArmyList.Layout(true);
  auto expectShown = [&](const TInventoryList& list, const std::string& step) {
    const std::vector<int32_t>& page = list.Pages[8];
    ASSERT_GE(list.Cells.size(), page.size()) << step;
    for (size_t i = 0; i < list.Cells.size(); ++i) {
      const TItemSlot& cell = *list.Cells[i];
      const std::string where = step + " list " + std::to_string(list.Kind) + " cell " + std::to_string(i);
      if (i >= page.size()) {
        EXPECT_EQ(cell.Item, 0) << where;
        EXPECT_EQ(cell.TradeButton->Visible, 0) << where;
        continue;
      }
      EXPECT_EQ(cell.Item, page[i]) << where;
      EXPECT_TRUE(cell.Shown) << where;
      EXPECT_EQ(cell.Widget->X, list.X + int32_t(i % 4) * 96) << where;
      EXPECT_EQ(cell.Widget->Y, list.Y + int32_t(i / 4) * 144) << where;
      EXPECT_EQ(cell.Widget->Input, 1) << where;
      EXPECT_EQ(cell.TradeButton->Visible, cell.Price() >= 1 ? 1 : 0) << where;
      EXPECT_EQ(cell.TradeButton->Input, cell.Price() >= 1 ? 1 : 0) << where;
      EXPECT_EQ(cell.TradeButton->Disabled, cell.Affordable ? 0 : 1) << where;
    }
  };
  expectShown(ArmyList, "opened");
  // A buy adds a cell the army list never had; a sale empties one the next buy fills again.
  ASSERT_EQ(Market_Buy(ArmyList, GoodsList, 0), TradeDone);
  expectShown(ArmyList, "bought a ring");
  expectShown(GoodsList, "bought a ring");
  ASSERT_EQ(ArmyList.Pages[8].size(), 3u);
  ASSERT_EQ(Market_Sell(ArmyList, GoodsList, 2), TradeDone);
  expectShown(ArmyList, "sold the potion");
  expectShown(GoodsList, "sold the potion");
  ASSERT_EQ(Market_Buy(ArmyList, GoodsList, 0), TradeDone);
  ASSERT_EQ(Market_Buy(ArmyList, GoodsList, 0), TradeDone);
  expectShown(ArmyList, "bought two more");
  expectShown(GoodsList, "bought two more");
  EXPECT_EQ(ArmyList.Pages[8].size(), 4u);
}

}  // namespace
