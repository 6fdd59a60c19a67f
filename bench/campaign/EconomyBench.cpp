// The economic day's restock: 40 buildings that sell every kind of goods from the project's own
// item list and offer units in nine hire slots each, and the goods roll's ordering of one
// building's choices, by the tree the roll uses and by the plain selection sort it reproduces.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "campaign/AIRandom.h"
#include "campaign/Buildings.h"
#include "campaign/EconomyServices.h"
#include "campaign/EquipmentOps.h"
#include "campaign/Goods.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/Random.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "tests/campaign/CampaignTables.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t Buildings = 40;

// The source tree holding data/Config: from the running program's folder upwards.
std::string DataRoot() {
  // With an error code, read_symlink returns an empty path on failure instead of throwing. The
  // search loop is then skipped and the relative "data" is used.
  std::error_code error;
  fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
  // The count is what ends the climb at the top: the parent of "/" is "/" again, so the path never
  // becomes empty there.
  for (int32_t up = 0; up < 8 && !folder.empty(); ++up, folder = folder.parent_path())
    if (fs::exists(folder / "data" / "Config" / "Items.Ini")) return (folder / "data").string();
  return "data";
}

struct TRestockWorld : TCampaignTables {
  TRestockWorld() {
    TGameData data;
    GameData_Init(data, NativeToEnginePath(DataRoot()) + "\\");
    Language_Switch(data, langEng);
    // The items must be loaded before the shops are filled, because ItemCount is the divisor in
    // the ShopItems line and a zero there would be a division by zero.
    Load_Items(*Rules, data, false);
    for (int32_t t = 1; t <= 4; ++t) {
      TUnit& type = Rules->UnitTypeTable[t];
      type.TypeIndex = type.BaseType = t;
      type.Level = 1;
      type.StrengthMultipler = 100;
      type.WoundCapacity = 4;
      type.BaseStats.Hits = 10;
      type.BaseStats.Initiative = 5;
      type.BaseStats.AttackBlow = 3;
    }
    Rules->UnitCount = 4;
    AI.UnitTypePools[0].Weighted = {4, 1, 2, 3, 4};

    State.ArmyCount = 0;
    State.BuildingCount = Buildings;
    // The function is given nothing but State, so the army and building counts have to be set
    // before this call for the tables to get their size.
    CampaignState_SizeTables(State);
    State.GameSeed = 130000;
    Map->MapBuildingCount = Buildings;
    // Buildings are numbered from 1, here and in the loops that read the results, so slot 0 of the
    // tables is left alone.
    for (int32_t b = 1; b <= Buildings; ++b) {
      TMapBuilding& shop = Map->MapBuildings[size_t(b)];
      shop.Services[2] = 1;
      shop.Services[3] = 1;
      shop.TradesGood = shop.TradesNeutral = shop.TradesEvil = 1;
      for (uint8_t& on : shop.GoodsGroups) on = 1;
      shop.SellsHorses = shop.SellsHorseItems = 1;
      for (int32_t g = 0; g < 4; ++g) {
        shop.OfferCounts[g] = 10;
        shop.MaxPrices[g] = 60000;
      }
      shop.HorseOffers = 4;
      shop.HorseMaxPrice = 60000;
      // The remainder plus 1 keeps item numbers within 1 to ItemCount. Building 1 starts at 1 + 7
      // and building 2 at 1 + 14 when the list is long enough, so shops differ in what they are
      // given.
      for (int32_t i = 0; i < 4; ++i) shop.ShopItems[i] = uint16_t(1 + (b * 7 + i) % Rules->ItemCount);
      for (int32_t s = 0; s < BuildingHireSlots; ++s)
        shop.Hire[s] = THireEntry{
            int16_t(s % 2 ? UnitPoolCodeBase : 1 + s % 4), 6, 2, uint8_t(s % 4), 0, 0, 1, 1, 0, {}};
    }
    // The first restock, with 1 as its last argument, is done here, outside the timing. The
    // measured passes use 0 and work on shops that have already been stocked.
    Buildings_DailyRestock(Units, 1);
  }
};

void BM_DailyRestock40(benchmark::State& bench) {
  TRestockWorld world;
  int64_t day = 1;
  for (auto _ : bench) {
    // Each pass moves the clock on by one day of 1440 * 10000 and lands at the same time of day:
    // day 1 gives 14400000 + 5400000 = 19800000. The 64-bit day keeps the product from
    // overflowing, as 32 bits would be exceeded from day 149.
    world.State.GameClock = day++ * 1440 * 10000 + 540 * 10000;
    Buildings_DailyRestock(world.Units, 0);
    benchmark::DoNotOptimize(world.State.BuildingStateTable.data());
  }
  bench.counters["items"] = world.Rules->ItemCount;
  // Only the stock left by the last pass is counted, taking a non-zero entry as one filled place,
  // and the sum is then averaged over the 40 buildings.
  int32_t stocked = 0;
  for (int32_t b = 1; b <= Buildings; ++b)
    for (int32_t entry : world.State.BuildingStateTable[size_t(b)].Goods) stocked += entry != 0;
  bench.counters["goods_per_building"] = double(stocked) / Buildings;
}
BENCHMARK(BM_DailyRestock40)->Unit(benchmark::kMicrosecond);

std::vector<TGoodsChoice> Choices(int32_t count) {
  // Setting the seed on each call gives both benchmarks the same choices for the same count, so
  // their times can be compared.
  RandomSeed = 99;
  std::vector<TGoodsChoice> choices;
  for (int32_t i = 0; i < count; ++i) choices.push_back({i + 1, RandomInt(2000) + RandomInt(50)});
  return choices;
}

void BM_GoodsOrderTree(benchmark::State& bench) {
  const std::vector<TGoodsChoice> choices = Choices(int32_t(bench.range(0)));
  for (auto _ : bench) {
    // Next uses the order up, so it is built anew in every pass and the time covers both building
    // and draining it.
    TGoodsSelectionOrder order(choices);
    TGoodsChoice next;
    int64_t sum = 0;
    while (order.Next(next)) sum += next.Item;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_GoodsOrderTree)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);

void BM_GoodsSelectionSortPlain(benchmark::State& bench) {
  const std::vector<TGoodsChoice> choices = Choices(int32_t(bench.range(0)));
  for (auto _ : bench) {
    // The sort works in place, so each pass needs its own unsorted copy; without it, later passes
    // would sort a list already in order. The copy is part of the time.
    std::vector<TGoodsChoice> sorted = choices;
    Goods_SelectionSort(sorted);
    benchmark::DoNotOptimize(sorted.data());
  }
}
// Doubling the count shows the growth: a selection sort compares all pairs, so 600 choices take
// about four times the comparisons of 300.
BENCHMARK(BM_GoodsSelectionSortPlain)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
