/*
 * Checks how a building's hire slots, garrison, goods and treasury are set up from the scenario
 * and refilled day by day. Each test edits the scenario record of a building, moves the game clock
 * where the day matters, calls a rule and reads the resulting building state or garrison army.
 * Random draws come from one shared generator, so tests that depend on them seed it first or
 * compare two runs from the same state. Slots and units are counted from 1 in the helpers, while
 * the arrays behind the slots start at 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "campaign/AIRandom.h"
#include "campaign/Buildings.h"
#include "campaign/Economy.h"
#include "engine/Tv6_System/Random.h"
#include "tests/campaign/EconomyTestSupport.h"

namespace {

using IT = TItemType;

// Clock ticks in one day: 1440 minutes of 10000 ticks.
constexpr int64_t Day = 1440 * 10000;

class BuildingsTest : public ::testing::Test, protected TEconomyFixture {
 protected:
  void SetUp() override {
    MakeWorld(1, 2);
    Soldier = AddType();
    Archer = AddType();
    Scenario(1).Services[2] = 1;  // has hire slots
  }
  // Slot s of building 1 offers the code, most, period and start count.
  THireEntry& Slot(int32_t s, int16_t code, uint8_t most, uint8_t days, uint8_t start = 0) {
    // Returns the live scenario entry, so a caller can set further fields on it, as the garrison
    // test does with GarrisonEntry.
    THireEntry& entry = Scenario(1).Hire[s - 1];
    entry.UnitType = code;
    entry.MaxCount = most;
    entry.Days = days;
    entry.StartCount = start;
    entry.HeroMayHire = 1;
    return entry;
  }
  bool ReadyOn(int32_t day) { return HireSlot_ReadyToday(Context, 1, 1, day, Garrison(1)); }
  int32_t Soldier = 0;
  int32_t Archer = 0;
};

TEST_F(BuildingsTest, SlotWithPeriodSixRefilledOnDayTenWaitsThenDrawsThenIsSure) {
  Slot(1, int16_t(Soldier), 5, 6);
  // With a period of 6 after day 10, days 11 to 15 are too early, days 16 and 17 are a one in
  // three chance, and day 18, two days past the period, is certain.
  Building(1).HireSlots[0].LastRefillDay = 10;
  for (int32_t day = 11; day <= 15; ++day) EXPECT_FALSE(ReadyOn(day)) << day;
  for (int32_t day : {16, 17}) {
    int32_t ready = 0;
    for (int32_t seed = 0; seed < 60; ++seed) {
      AI_SetRandomSeed(0, 0, seed);
      const bool expected = AI_RandomInt(3) == 0;
      // Seeding again rewinds the generator, so the rule makes the same first draw that gave the
      // expected value. Without this the rule would see the second draw of the seed.
      AI_SetRandomSeed(0, 0, seed);
      EXPECT_EQ(ReadyOn(day), expected) << "day " << day << " seed " << seed;
      ready += expected;
    }
    // Both outcomes must turn up among the 60 seeds; otherwise the comparison above would also
    // pass for a rule that never varies.
    EXPECT_GT(ready, 0);
    EXPECT_LT(ready, 60);
  }
  for (int32_t seed = 0; seed < 20; ++seed) {
    AI_SetRandomSeed(0, 0, seed);
    EXPECT_TRUE(ReadyOn(18));
  }
  // Day 18 is certain for a slot with room, so the two refusals below can only come from the slot
  // being full at 5 of 5, or from having no unit code.
  Building(1).HireSlots[0].Available = 5;  // full
  EXPECT_FALSE(ReadyOn(18));
  Building(1).HireSlots[0].Available = 0;
  Scenario(1).Hire[0].UnitType = 0;  // no code
  EXPECT_FALSE(ReadyOn(18));
}

TEST_F(BuildingsTest, PeriodZeroFillsADayAtATimeUntilFull) {
  Slot(1, int16_t(Soldier), 3, 0);
  for (int32_t day = 10; day <= 16; ++day) {
    // Minute 540 is 09:00 of that day.
    Game.State.GameClock = day * Day + 540 * 10000;
    Building_RestockHireSlots(Context, 1);
    // Day 10 gives 1, day 11 gives 2, day 12 gives 3, and from then on the maximum of 3 holds.
    EXPECT_EQ(Building(1).HireSlots[0].Available, std::min(day - 9, 3)) << day;
    EXPECT_EQ(Building(1).HireSlots[0].UnitType, Soldier);
  }
  EXPECT_EQ(Building(1).HireSlots[0].LastRefillDay, 12);  // not stamped once full
}

TEST_F(BuildingsTest, PoolSlotsDrawWeightedTypesAndEmptyPoolsGiveNone) {
  TUnitTypePool& pool = Game.Rules.UnitTypePools[2];
  // The first number is the count of entries that follow. Soldier is listed twice among three,
  // which is how a weight is expressed.
  pool.Weighted = {3, Soldier, Soldier, Archer};
  pool.Plain = {2, Soldier, Archer};
  std::vector<int32_t> drawn;
  for (int32_t seed = 0; seed < 30; ++seed) {
    AI_SetRandomSeed(0, 0, seed);
    drawn.push_back(HireSlot_PickType(Game.Rules, UnitPoolCodeBase + 2));
  }
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), Soldier), drawn.end());
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), Archer), drawn.end());
  EXPECT_EQ(HireSlot_PickType(Game.Rules, UnitPoolCodeBase + 1), 0);  // empty pool
  EXPECT_EQ(HireSlot_PickType(Game.Rules, UnitPoolCodeBase + 9), 0);  // no such pool
  // A code below the pool range is a unit type itself and comes back unchanged.
  EXPECT_EQ(HireSlot_PickType(Game.Rules, 17), 17);

  Slot(1, int16_t(UnitPoolCodeBase + 1), 3, 0);
  Building_RestockHireSlots(Context, 1);
  EXPECT_EQ(Building(1).HireSlots[0].UnitType, 0);
  EXPECT_EQ(Building(1).HireSlots[0].Available, 0);  // a slot without a type holds nobody
}

TEST_F(BuildingsTest, GarrisonSlotsFillTheGarrisonUpToItsSize) {
  // Four daily restocks with a slot maximum of 9 would give four units, so the result of 2 shows
  // that the garrison's size is the tighter limit.
  Scenario(1).GarrisonSupport = 2;
  Slot(1, int16_t(Soldier), 9, 0).GarrisonEntry = 1;
  for (int32_t day = 1; day <= 4; ++day) {
    Game.State.GameClock = day * Day;
    Building_RestockHireSlots(Context, 1);
  }
  const TGameArmy& garrison = Army(Garrison(1));
  EXPECT_EQ(garrison.UnitCount, 2);
  EXPECT_EQ(Unit(Garrison(1), 1).TypeIndex, Soldier);
  EXPECT_EQ(Unit(Garrison(1), 2).HireClass, 0);
  EXPECT_EQ(Building(1).HireSlots[0].Available, 2);      // recounted from the garrison
  EXPECT_EQ(Building_CountHireSlots(Context, 1, 0), 0);  // garrison slots are not for hire
  // Slot sets HeroMayHire but leaves the computer's permission unset, hence one slot for the hero
  // below and none for computer armies.
  Slot(2, int16_t(Archer), 3, 1);
  EXPECT_EQ(Building_CountHireSlots(Context, 1, 0), 1);
  EXPECT_EQ(Building_CountHireSlots(Context, 1, 1), 0);  // not open to computer armies
}

TEST_F(BuildingsTest, InitStateFillsOwnerGarrisonSlotsAndTreasury) {
  TMapBuilding& castle = Scenario(1);
  castle.Owner = 1;
  castle.Group = 3;
  castle.CoatByte = 9;
  castle.GoldIncome = 40;
  // The two bytes are read low byte first: 0x012C is 300. With the income of 40 this makes the 340
  // expected for both the treasury and the garrison's gold.
  castle.Carried37[0] = 0x2C;  // garrison gold base 300
  castle.Carried37[1] = 0x01;
  castle.Services[0] = 1;  // fortified
  castle.DefenderAttack = 12;
  castle.GateDurability = 500;
  castle.BattleDefence = 3;
  castle.Unknown = 1;
  // Each entry gives a type and a number of units: two soldiers and then one archer make three, so
  // the archer stands at place 3.
  castle.Garrison[0] = TUnitSlot{int16_t(Soldier), 2, 0, -1, {1, 2, 3, 4}, {}};
  castle.Garrison[1] = TUnitSlot{int16_t(Archer), 1, 1, 0, {}, {}};
  // A zero entry ahead of the shield must not end the walk through the items.
  castle.GarrisonItems[0] = 0;
  const int32_t shield = AddItem(IT::Shield);
  castle.GarrisonItems[1] = int16_t(shield);
  Slot(1, int16_t(Soldier), 5, 3, 2);
  Game.Map.ScenarioHeader.ManualIncome = 1;

  Building_InitState(Context, 1);
  const TGameBuilding& b = Building(1);
  EXPECT_EQ(b.OwnerArmy, 1);
  EXPECT_EQ(b.OwnerFaction, 3);
  EXPECT_EQ(b.CoatOfArms, 9);
  EXPECT_EQ(b.Undiscovered, 1);
  EXPECT_EQ(b.HiringOpen + b.TradeOpen + b.HealingOffered + b.FourthService, 4);
  EXPECT_EQ(b.SiegeVolley, 12);
  EXPECT_EQ(b.SiegeValue, 500);
  EXPECT_EQ(b.SiegeLevel, 3);
  EXPECT_EQ(b.Treasury, 340);
  EXPECT_EQ(b.HireSlots[0].Available, 2);
  EXPECT_EQ(b.HireSlots[0].UnitType, Soldier);

  const TGameArmy& garrison = Army(Garrison(1));
  EXPECT_EQ(garrison.UnitCount, 3);
  EXPECT_EQ(garrison.Alive, 1);
  EXPECT_EQ(garrison.Gold, 340);
  EXPECT_EQ(garrison.CoatOfArms, 9);
  EXPECT_EQ(Unit(Garrison(1), 1).GroupOptions[3], 4);
  EXPECT_EQ(Unit(Garrison(1), 3).TypeIndex, Archer);
  EXPECT_EQ(Unit(Garrison(1), 3).HireClass, 1);
  EXPECT_EQ(garrison.ItemCount + int32_t(Unit(Garrison(1), 1).Equipment[1] == shield) +
                int32_t(Unit(Garrison(1), 2).Equipment[1] == shield) +
                int32_t(Unit(Garrison(1), 3).Equipment[1] == shield),
            1);  // the shield is in the inventory or in a hand

  // A building of the chosen hero type belongs to the hero with the chosen coat; villages keep
  // only their gold base as treasury; a hidden garrison starts dead.
  Game.Context.HeroType = 2;
  Game.Context.ChosenCoat = 14;
  // Hero types count from 1 and this array from 0, so type 2 is looked up at index 1. The match
  // overrides Owner 1 and Group 3 set above.
  castle.HeroClassAllowed[1] = 1;
  castle.Services[4] = 1;
  castle.GarrisonHidden = 1;
  Building_InitState(Context, 1);
  EXPECT_EQ(Building(1).OwnerArmy, HeroArmy);
  EXPECT_EQ(Building(1).OwnerFaction, 0);
  EXPECT_EQ(Building(1).CoatOfArms, 14);
  // The 40 of income is left out for a village, so only the base of 300 remains.
  EXPECT_EQ(Building(1).Treasury, 300);
  EXPECT_EQ(Army(Garrison(1)).Alive, 0);
}

TEST_F(BuildingsTest, RestockingTwiceFromOneStateOnOneDayGivesTheSameGoodsAndUnits) {
  // Costs run from 5 to 34, all under the price limits of 100 set below, with every third item a
  // potion and the rest swords.
  for (int32_t n = 0; n < 30; ++n) {
    const int32_t item = AddItem(n % 3 == 0 ? IT::Potion : IT::Sword);
    Rules->ItemTable[item].Cost = 5 + n;
    Rules->ItemTable[item].dHit = 1;
  }
  Rules->ItemMaxCost = 40;
  for (int32_t b = 1; b <= 2; ++b) {
    TMapBuilding& shop = Scenario(b);
    shop.Services[3] = 1;
    shop.Services[2] = 1;
    shop.TradesNeutral = 1;
    shop.GoodsGroups[0] = 1;
    shop.GoodsGroups[13] = 1;
    shop.OfferCounts[0] = 4;
    shop.OfferCounts[3] = 4;
    shop.MaxPrices[0] = shop.MaxPrices[3] = 100;
    shop.Hire[0] = THireEntry{int16_t(UnitPoolCodeBase + 0), 4, 0, 0, 0, 0, 1, 1, 0, {}};
  }
  Game.Rules.UnitTypePools[0].Weighted = {2, Soldier, Archer};
  Game.State.GameSeed = 70000;
  Game.State.GameClock = 25 * Day + 9 * 600000;

  // Copying the state alone is enough to repeat the day, because the scenario and rules are not
  // changed between the two runs.
  const TCampaignState before = Game.State;
  Buildings_DailyRestock(Context, 0);
  const TCampaignState first = Game.State;
  Game.State = before;
  // Disturbs the generator on purpose. The second run can only match if the restock seeds from the
  // saved state instead of carrying on from earlier draws.
  AI_SetRandomSeed(1, 2, 3);  // whatever the generator held before
  Buildings_DailyRestock(Context, 0);
  EXPECT_TRUE(Game.State.BuildingStateTable == first.BuildingStateTable);
  EXPECT_TRUE(Game.State.ArmyUnitsTable == first.ArmyUnitsTable);
  // Guards the equality above against passing just because nothing was stocked.
  EXPECT_GT(Building(1).Goods[0], 0);
  EXPECT_NE(Building(1).HireSlots[0].UnitType, 0);
  // The two buildings roll apart: each is seeded by its own number.
  EXPECT_FALSE(
      std::equal(std::begin(Building(1).Goods), std::end(Building(1).Goods), std::begin(Building(2).Goods)));
}

TEST_F(BuildingsTest, TradesItemKindFollowsTheSwitchOfTheItemsKind) {
  const int32_t bow = AddItem(IT::Bow);
  const int32_t helm = AddItem(IT::Helm, 2);
  Scenario(1).GoodsGroups[1] = 1;
  EXPECT_TRUE(Building_TradesItemKind(Context, 1, bow));
  EXPECT_TRUE(Building_TradesItemKind(Context, 1, -bow));  // a fixed good names the same item
  EXPECT_FALSE(Building_TradesItemKind(Context, 1, helm));
  Scenario(1).GoodsGroups[6] = 1;  // +309: helm subtype 2
  EXPECT_TRUE(Building_TradesItemKind(Context, 1, helm));
  // Item 0 and a building number beyond the two that exist are answered with false.
  EXPECT_FALSE(Building_TradesItemKind(Context, 1, 0));
  EXPECT_FALSE(Building_TradesItemKind(Context, 9, bow));
}

}  // namespace
