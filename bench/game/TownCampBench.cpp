// The camp's and the market's item lists: rebuilding a list of 400 items may cost at most twice
// sorting their keys, and refreshing a market (40 goods, 200 army items) at most 1.5 times pricing
// those items alone. Compare BM_InventoryRebuild with BM_SortKeys and BM_MarketRefresh with
// BM_PriceAlone. A rebuild leaves the cells' prices and use marks to their first draw:
// BM_InventoryRebuildAndFirstDraw times the rebuild with the draw that follows it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "game/Town/Market.h"
#include "tests/game_widgets/ItemWidgetSupport.h"

namespace {

// A campaign whose player's army stands in a market, with item types of every list page.
struct TTradeWorld : TItemWidgetWorld {
  std::vector<int32_t> Kinds;

  TTradeWorld() {
    TMapBuilding& shop = Game.Map.MapBuildings[1];
    for (auto& margin : shop.PriceMargins) margin = 100;
    shop.HorseMargin = 100;
    shop.GoodsGroups[0] = 1;
    Game.State.ArmyTable[HeroArmy].Building = 1;
    Game.State.ArmyTable[HeroArmy].Gold = 100000;
    const TItemType types[] = {TItemType::Sword,  TItemType::Shield, TItemType::Ring,
                               TItemType::Potion, TItemType::Horse,  TItemType::Item};
    for (int32_t i = 0; i < 60; ++i) Kinds.push_back(Make(types[i % 6], 20 + 13 * i, i % 7));
  }
  std::vector<int32_t> Items(int32_t count) const {
    std::vector<int32_t> items;
    for (int32_t i = 0; i < count; ++i) items.push_back(Kinds[size_t(i * 7) % Kinds.size()]);
    return items;
  }
};

// The camp's list of the army's 400 items on its page of all items; placed: in the camp's view of
// four rows of four cells.
struct TCampList {
  TTradeWorld World;
  TInventoryList List;
  explicit TCampList(bool placed) {
    World.GiveItems(HeroArmy, World.Items(400));
    List.Init(World.Window.get(), 0);
    List.LoadFrom(HeroArmy);
    if (placed) List.Place(0, 0, ItemCellsPerRow * ItemCellWidth, 4 * List.RowHeight());
    List.SetFilter(1);
  }
  // The page shown anew, as a new filter or an item moved does.
  void Rebuild() {
    List.PreviousPage = List.CurrentPage;
    List.Rebuild();
  }
};

void BM_InventoryRebuild(benchmark::State& state) {
  TCampList camp(false);
  for (auto _ : state) {
    camp.Rebuild();
    benchmark::DoNotOptimize(camp.List.Pages[8].data());
  }
}
BENCHMARK(BM_InventoryRebuild);

// The rebuild, the layout that places its cells and the list's first draw after it, where the
// shown cells work out their prices and use marks. The window has no device: the draw is the
// cells' own work, without the sprites.
void BM_InventoryRebuildAndFirstDraw(benchmark::State& state) {
  TCampList camp(true);
  TInventoryList& list = camp.List;
  for (auto _ : state) {
    camp.Rebuild();
    list.Layout(false);
    list.Draw();
  }
  // The cells the draw covers: none would mean it did no work.
  int32_t drawn = 0;
  for (const auto& cell : list.Cells) drawn += cell->Shown && cell->Item != 0 ? 1 : 0;
  state.counters["drawn_cells"] = double(drawn);
}
BENCHMARK(BM_InventoryRebuildAndFirstDraw);

void BM_SortKeys(benchmark::State& state) {
  TTradeWorld world;
  std::vector<int64_t> keys;
  for (const int32_t item : world.Items(400)) {
    const TItems& record = world.Item(item);
    keys.push_back((int64_t(record.Cost) * 1000 + record.Strength) * 1000 + item);
  }
  std::vector<int64_t> work;
  for (auto _ : state) {
    work = keys;
    std::sort(work.begin(), work.end(), std::greater<>());
    benchmark::DoNotOptimize(work.data());
  }
}
BENCHMARK(BM_SortKeys);

// The market folder: 200 army items and 40 goods on their pages of all items.
struct TMarketRig {
  TTradeWorld World;
  TInventoryList Army, Goods;
  TMarketRig() {
    World.GiveItems(HeroArmy, World.Items(200));
    const std::vector<int32_t> goods = World.Items(MarketGoods);
    std::copy(goods.begin(), goods.end(), World.Game.State.BuildingStateTable[1].Goods);
    Army.Init(World.Window.get(), 1);
    Goods.Init(World.Window.get(), 2);
    Army.LoadFrom(HeroArmy);
    Goods.LoadFrom(1);
    Army.SetFilter(1);
    Goods.SetFilter(1);
  }
};

void BM_MarketRefresh(benchmark::State& state) {
  TMarketRig rig;
  for (auto _ : state) {
    Market_Refresh(rig.Army, rig.Goods);
    benchmark::DoNotOptimize(rig.Army.Cells.data());
  }
}
BENCHMARK(BM_MarketRefresh);

void BM_PriceAlone(benchmark::State& state) {
  TMarketRig rig;
  for (auto _ : state) {
    int64_t sum = 0;
    for (const int32_t item : rig.Army.Pages[8]) sum += Item_PlayerPrice(item, true);
    for (const int32_t item : rig.Goods.Pages[8]) sum += Item_PlayerPrice(item, false);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PriceAlone);

}  // namespace

BENCHMARK_MAIN();
