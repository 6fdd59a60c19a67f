/*
 * Trades one item at a time between the player's army list and a building's goods list, against
 * the army's gold. A sale or purchase makes its checks before it changes anything, then moves the
 * item, adjusts the gold and rebuilds both lists through one shared path that marks the cells
 * again and plays a sound. The marks only show the state at the last refresh, so a trade tests
 * price, gold and room afresh.
 */
#include "game/Town/Market.h"

#include <numeric>
#include <vector>

#include "campaign/EconomySupport.h"
#include "campaign/Equipment.h"
#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Label.h"
#include "game/Shell/SoundTables.h"
#include "game/Widgets/DragDrop.h"
#include "game/Widgets/ItemLists.h"

namespace {

constexpr int32_t kPriceBlack = static_cast<int32_t>(0xFF000000u);
constexpr int32_t kPriceRed = static_cast<int32_t>(0xFFFF0000u);

TGameArmy* PlayerArmy() { return ItemScreen_Units().Army(HeroArmy); }

// On the other pages Market_Refresh neither refilters the list nor touches its trade buttons.
bool Markable(const TInventoryList& list) {
  return (list.CurrentPage >= 1 && list.CurrentPage <= 6) || list.CurrentPage == 8;
}

// The cells' prices were set by the rebuild, for the player's army in its building.
template <typename Test>
void Mark(TInventoryList& list, Test test) {
  for (auto& cell : list.Cells) {
    // An empty cell or a price of 0 fails before the test runs, which matters for the army list,
    // whose test ignores the price.
    cell->Affordable = cell->Item != 0 && cell->Price() > 0 && test(cell->Price());
    // A price the player cannot trade at shows in red: the reason is seen before the click.
    const int32_t colour = cell->Affordable ? kPriceBlack : kPriceRed;
    if (cell->PriceLabel && cell->PriceLabel->Color != colour) cell->PriceLabel->SetColor(colour);
    if (!cell->TradeButton) continue;
    if (cell->Affordable)
      cell->TradeButton->Enable();
    else
      cell->TradeButton->Disable();
  }
}

// The entry of the list's current page; 0 when there is none.
int32_t EntryAt(const TInventoryList& list, int32_t index) {
  // The sign is checked before the cast, since a negative index would turn into a huge size_t.
  const std::vector<int32_t>* page = list.Current();
  return page && index >= 0 && size_t(index) < page->size() ? (*page)[size_t(index)] : 0;
}

// Market_Refresh skips pages that cannot be marked, so both lists are refiltered here first.
void Shown(TInventoryList& army, TInventoryList& goods, int32_t sound) {
  army.SetFilter(army.FilterType);
  goods.SetFilter(goods.FilterType);
  Market_Refresh(army, goods);
  army.Layout(false);
  goods.Layout(false);
  DragDrop_Sound(sound);
}

}  // namespace

int32_t Market_GoodsCount(const TInventoryList& goods) {
  // Page 0 is left out of the sum, so Pages must hold at least that one entry.
  return std::accumulate(
      goods.Pages.begin() + 1, goods.Pages.end(), 0,
      [](int32_t n, const std::vector<int32_t>& page) { return n + int32_t(page.size()); });
}

void Market_Refresh(TInventoryList& army, TInventoryList& goods) {
  const TGameArmy* player = PlayerArmy();
  const int64_t gold = player ? player->Gold : 0;
  // Checked here, before the rebuilds: a fixed good counts as one of the 40 places.
  const bool room = Market_GoodsCount(goods) < MarketGoods;
  if (Markable(army)) {
    army.SetFilter(army.FilterType);
    Mark(army, [room](int32_t) { return room; });
  }
  if (Markable(goods)) {
    goods.SetFilter(goods.FilterType);
    Mark(goods, [gold](int32_t price) { return gold >= price; });
  }
}

TTradeResult Market_Sell(TInventoryList& army, TInventoryList& goods, int32_t index) {
  const int32_t reference = EntryAt(army, index);
  TGameArmy* player = PlayerArmy();
  // A reference below 1 is an empty entry or a fixed item; Market_Buy refuses only 0, as fixed
  // goods may be bought.
  if (reference < 1 || !player || !Item_Of(ItemScreen_Units().Rules, reference)) return TradeNoItem;
  const int32_t price = Item_PlayerPrice(reference, true);
  if (price < 1) return TradeNoPrice;
  // With 39 goods a sale passes and makes 40; the next one is refused.
  if (Market_GoodsCount(goods) >= MarketGoods) return TradeFull;
  army.RemoveItem(index, army.CurrentPage);
  goods.AddItem(ItemRef_Index(reference));
  Economy_AddGold(*player, price);
  Shown(army, goods, isInvSell);
  return TradeDone;
}

TTradeResult Market_Buy(TInventoryList& army, TInventoryList& goods, int32_t index) {
  const int32_t reference = EntryAt(goods, index);
  TGameArmy* player = PlayerArmy();
  if (reference == 0 || !player || !Item_Of(ItemScreen_Units().Rules, reference)) return TradeNoItem;
  const int32_t price = Item_PlayerPrice(reference, false);
  if (price < 1) return TradeNoPrice;
  if (player->Gold < price) return TradeNoGold;
  // A negative reference is a fixed good: it stays listed while the army still receives the item.
  if (reference > 0) goods.RemoveItem(index, goods.CurrentPage);
  army.AddItem(ItemRef_Index(reference));
  player->Gold -= price;
  Shown(army, goods, isInvBuy);
  return TradeDone;
}

std::string_view Market_RefusalKey(TTradeResult result) {
  switch (result) {
    case TradeNoGold:
      return "Market_NoGold";
    case TradeNoPrice:
      return "Market_NoPrice";
    case TradeFull:
      return "Market_Full";
    default:
      // Success and a missing item both give an empty key.
      return {};
  }
}
