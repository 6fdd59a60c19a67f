// A computer army's visit inside a building, and what a building offers an army.
#include <gtest/gtest.h>

#include "campaign/ArmiesInBuildings.h"
#include "campaign/Prices.h"
#include "tests/campaign/StrategicTestSupport.h"

namespace {

// Army 1 stands in building 1, which trades in goods, with one soldier enlisted. The item table is
// sized to the army table because both are indexed by army number.
struct ArmiesInBuildingsTest : TStrategicFixture, testing::Test {
  int32_t Soldier = 0;
  int32_t Goblet = 0;  // a generic item the building does not trade in

  ArmiesInBuildingsTest() {
    MakeWorld(2, 1);
    Game.State.ArmyItemsTable.assign(Game.State.ArmyTable.size(), std::vector<int32_t>(1, 0));
    Soldier = AddType();
    Enlist(1, Soldier);
    Army_UpdateCounts(Game.State, 1);
    Goblet = AddItem(TItemType::Item);
    Item(Goblet).Cost = 100;
    Scenario(1).Services[3] = 1;  // sells goods
    Army(1).Building = 1;
  }
  TGameArmy& Army(int32_t a) { return Game.State.ArmyTable[size_t(a)]; }
};

// Whether the army sells, by its wealth (gold + 5 x daily balance) against the price ratio.
TEST_F(ArmiesInBuildingsTest, SellsByWealth) {
  const int32_t price = Item_CalkPrice(Context, 1, Goblet, 1, 1);
  ASSERT_GT(price, 0);
  // The price as a share of the goblet's cost of 100, in hundredths of a percent: a price of 50
  // gives 5000, which is 50 %.
  const int64_t ratio = int64_t(price) * 10000 / 100;
  struct Case {
    int32_t gold, balance;
    bool sells;
  };
  // The richer the army, the better the price it wants: at 240 it sells, at 1500 only from 70 %,
  // at 2000 not at all.
  const Case cases[] = {
      {240, 0, true},
      {100, 40, false},  // wealth 300: only from a ratio of 50 %
      {1500, 0, ratio >= 7000},
      {2000, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gold);
    GiveItems(1, {Goblet, Goblet});
    Army(1).Gold = c.gold;
    Army(1).DailyBalance = c.balance;
    AI_Army_MoveInBuilding(AI, 1);
    // The second case has 100 + 5 x 40 = 300, and for it the ratio decides instead of the table's
    // sells value.
    const bool wealthy300 = c.gold + 5 * c.balance == 300;
    const bool sells = wealthy300 ? ratio >= 5000 : c.sells;
    EXPECT_EQ(Inventory(1).size(), sells ? 0u : 2u);
    EXPECT_EQ(Army(1).Gold, sells ? c.gold + 2 * price : c.gold);
  }
}

TEST_F(ArmiesInBuildingsTest, ItemWithoutCostIsKeptAndTheVisitGoesOn) {
  const int32_t quest = AddItem(TItemType::Item);
  Item(quest).Cost = 0;
  // The item without cost comes first on purpose: with no cost there is no price ratio to judge,
  // and skipping it must not end the loop before the goblet is sold.
  GiveItems(1, {quest, Goblet});
  Army(1).Gold = 0;
  AI_Army_MoveInBuilding(AI, 1);
  EXPECT_EQ(Inventory(1), (std::vector<int32_t>{quest}));
  EXPECT_GT(Army(1).Gold, 0);
}

TEST_F(ArmiesInBuildingsTest, FullStoreTakesNoSoldItem) {
  const int32_t sword = AddItem(TItemType::Sword);
  // A slot of -1 must never be overwritten by a sold item. With every slot like that the swords
  // still leave the army, but the store does not change.
  for (int32_t& good : Building(1).Goods) good = -1;  // fixed goods everywhere
  GiveItems(1, {sword, sword});
  Army(1).Gold = 0;
  AI_Army_MoveInBuilding(AI, 1);
  EXPECT_TRUE(Inventory(1).empty());
  for (const int32_t good : Building(1).Goods) EXPECT_EQ(good, -1);
}

TEST_F(ArmiesInBuildingsTest, OwnVillageTreasuryGoesToTheArmy) {
  Game.Map.ScenarioHeader.ManualIncome = 1;
  // Trading is switched off so that the gold can change only through the treasury.
  Scenario(1).Services[3] = 0;
  Building(1).OwnerArmy = 1;
  Building(1).Treasury = 30;
  Game.State.ArmyTable[size_t(Target_Index(Game.State, 1))].Gold = 55;
  Army(1).Gold = 10;
  AI_Army_MoveInBuilding(AI, 1);
  // Only the treasury is paid out, 10 + 30. The garrison's 55 is set to zero as well but is not
  // part of the sum.
  EXPECT_EQ(Army(1).Gold, 40);
  EXPECT_EQ(Building(1).Treasury, 0);
  EXPECT_EQ(Game.State.ArmyTable[size_t(Target_Index(Game.State, 1))].Gold, 0);
  // Somebody else's treasury stays.
  Building(1).OwnerArmy = 2;
  Building(1).Treasury = 30;
  AI_Army_MoveInBuilding(AI, 1);
  EXPECT_EQ(Building(1).Treasury, 30);
}

TEST_F(ArmiesInBuildingsTest, NightArmySettlesInAndHides) {
  ScenarioArmy(1).LimitedLifetime = 1;
  ScenarioArmy(1).Behaviour = 13;
  Army(1).Behaviour = 13;
  Scenario(1).BuildingType = uint8_t(TBuildingKind::Tavern);
  TArmyBehaviorRule& rule = Game.Rules.ArmyBehaviorRules[13];
  rule.BuildingKinds = 1u << uint32_t(TBuildingKind::Tavern);
  // The army settles in from 22:00 for an hour. Noon lies outside that window and 22:20 inside it,
  // so only the second visit starts the stay of 480 minutes, at 10000 clock units a minute.
  rule.PreferredMinute = 22 * 60;
  rule.WindowMinutes = 60;
  rule.StayMinutes = 480;
  int32_t refreshed = 0;
  AI.Services.MapScene_UpdateArmy = [&](int32_t) { ++refreshed; };
  Game.State.GameClock = int64_t(12 * 60) * 10000;  // noon: no wait, but hidden all the same
  AI_Army_MoveInBuilding(AI, 1);
  EXPECT_EQ(Army(1).Waiting, 0);
  EXPECT_EQ(Army(1).Hidden, 1);
  EXPECT_EQ(refreshed, 1);
  Game.State.GameClock = int64_t(22 * 60 + 20) * 10000;
  AI_Army_MoveInBuilding(AI, 1);
  EXPECT_EQ(Army(1).Waiting, 2);
  EXPECT_EQ(Army(1).WaitEnd, Game.State.GameClock + 480 * 10000);
}

TEST_F(ArmiesInBuildingsTest, ServiceFlags) {
  Scenario(1).Healing = 1;
  Building(1).HealingOffered = 1;
  // The lowest two bits tell whether healing is of use: a fully healthy army gets the
  // nothing-to-heal flag, and one unit down to health 1 turns it into the healing flag.
  EXPECT_EQ(Building_ServiceFlags(Context, 1, 1) & 3, ServiceNothingToHeal);
  Game.State.ArmyUnitsTable[1].Place(1).Health = 1;
  EXPECT_EQ(Building_ServiceFlags(Context, 1, 1) & 3, ServiceHealing);

  Scenario(1).Services[4] = 1;  // village
  Building(1).OwnerArmy = 1;
  // Income counts as due from the exact time on: 99 is still later, 100 is due.
  Building(1).IncomeDueTime = 100;
  Game.State.GameClock = 99;
  EXPECT_EQ(Building_ServiceFlags(Context, 1, 1) & 0x18, ServiceIncomeLater);
  Game.State.GameClock = 100;
  EXPECT_EQ(Building_ServiceFlags(Context, 1, 1) & 0x18, ServiceIncomeDue);
  // The hero collects in person only with the feudal talent.
  Building(1).OwnerArmy = 0;
  EXPECT_EQ(Building_ServiceFlags(Context, 1, 0) & 0x18, 0);

  Scenario(1).Services[0] = 1;  // fortified, held by army 1 in the scenario, garrison empty
  Scenario(1).Owner = 1;
  // The mask covers bits 8 to 13, and all six must be set for an empty fortified building that
  // belongs to the asking army.
  EXPECT_EQ(Building_ServiceFlags(Context, 1, 1) & 0x3F00, 0x3F00);
  Game.Map.ScenarioHeader.ManualIncome = 1;
  Building(1).OwnerArmy = 1;
  Building(1).Treasury = 5;
  EXPECT_TRUE(Building_ServiceFlags(Context, 1, 1) & ServiceTreasury);
}

}  // namespace
