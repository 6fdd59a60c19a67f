#pragma once
// The market folder of the building window: the player's army items and the building's goods as
// two item lists, worked on while the folder is shown and written back when it is left. A sale or
// a purchase moves one item between the lists and its price in gold; the window's handlers call
// these, and so do the tests, without a window.
#include <cstdint>
#include <string_view>

#include "game/Widgets/ItemActions.h"

class TInventoryList;

// Every goods page of the list together.
int32_t Market_GoodsCount(const TInventoryList& goods);
// Both lists rebuilt with their filters, then the trade cells marked: an army item is sellable at
// a price above 0 while the market has a free goods place, a good buyable at a price above 0 that
// the player's gold covers. Cells not marked get their trade buttons switched off and their price
// in red.
void Market_Refresh(TInventoryList& army, TInventoryList& goods);
// Entry `index` of the army list's current page sold into the goods list: the gold grows by
// exactly its selling price. Refused with nothing changed for a fixed or missing item, a price of
// 0 or a market holding 40 goods.
TTradeResult Market_Sell(TInventoryList& army, TInventoryList& goods, int32_t index);
// Entry `index` of the goods list's current page bought into the army list: the gold drops by
// exactly its buying price, checked against the gold at the moment of the purchase. A fixed good
// stays on sale.
TTradeResult Market_Buy(TInventoryList& army, TInventoryList& goods, int32_t index);
// The "Hints" text key telling the player why a sale or a purchase was refused; empty when there is
// nothing to tell (done, or no item under the button).
std::string_view Market_RefusalKey(TTradeResult result);
