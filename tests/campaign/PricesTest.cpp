#include <gtest/gtest.h>

#include "campaign/Prices.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

using B = TBonusType;

class PricesTest : public ::testing::Test, protected TUnitCampaignFixture {
 protected:
  void SetUp() override {
    Game.MakeArmies(2, 1);
    Game.Map.MapBuildings.assign(2, TMapBuilding{});
    Recruit = AddType();
    Type(Recruit).Cost = 100;
    Game.State.BuildingStateTable[1].HireSlots[0].UnitType = int16_t(Recruit);
    Game.Rules.RecruitHiring = 150;
    Context.Services.Relation_Get = [this](int32_t, int32_t, int32_t) { return relation_; };
  }
  int32_t Recruit = 0;
  int32_t relation_ = 0;
};

TEST_F(PricesTest, HirePriceByHireKindRelationAndFeudalLeader) {
  struct {
    uint8_t hireKind;
    int32_t relation;
    int32_t price;
  } const cases[] = {{0, 0, 150}, {0, 5, 112}, {0, -5, 187}, {3, 0, 0}};
  for (const auto& c : cases) {
    Game.Map.MapBuildings[1].Hire[0].RecruitMode = c.hireKind;
    relation_ = c.relation;
    EXPECT_EQ(Building_CalkHirePrice(Context, 1, 1, 1), c.price) << int(c.hireKind) << " " << c.relation;
  }
  Game.Map.MapBuildings[1].Hire[0].RecruitMode = 0;
  relation_ = 0;
  Rules->BonusValueByType[size_t(B::tFeudal)] = 10;
  TUnit& leader = Enlist(1, Recruit);
  BonusSet_Include(leader.BonusSet, int(B::tFeudal));
  EXPECT_EQ(Building_CalkHirePrice(Context, 1, 1, 1), 105);   // 150 x 70 / 100
  EXPECT_EQ(Building_CalkHirePrice(Context, 1, 1, 99), 150);  // no such army: the price before relations
  EXPECT_EQ(Building_CalkHirePrice(Context, 1, 10, 1), 0);
  EXPECT_EQ(Building_CalkHirePrice(Context, 7, 1, 1), 0);
}

TEST_F(PricesTest, HealingCostsMoreTheMoreIsMissingAndHealsWhenPaid) {
  Game.Rules.MinHealingCost = 2;
  Game.Rules.HealingCostPercent = 100;
  Game.Rules.PeasantHealing = 10;
  Game.Rules.UnitLevelPercent = 50;
  Game.Rules.HeavyWoundsPercent = 100;
  TUnit& unit = Enlist(1, Recruit);
  EXPECT_EQ(Unit_CalkHealingCost(Context, 1, 1, 0), 0);  // full health, no wounds
  unit.Health = 9;
  const int32_t slight = Unit_CalkHealingCost(Context, 1, 1, 0);
  unit.Health = 1;
  const int32_t grave = Unit_CalkHealingCost(Context, 1, 1, 0);
  EXPECT_GT(grave, slight);
  EXPECT_GE(slight, 2);
  unit.HeavyWounds = 1;
  EXPECT_GT(Unit_CalkHealingCost(Context, 1, 1, 0), grave);

  TGameArmy& army = Game.State.ArmyTable[1];
  army.Gold = 1;
  const int32_t price = Unit_CalkHealingCost(Context, 1, 1, 3);
  EXPECT_EQ(unit.Health, 1);  // too little gold: nothing done
  army.Gold = price + 5;
  EXPECT_EQ(Unit_CalkHealingCost(Context, 1, 1, 3), price);
  EXPECT_EQ(unit.HeavyWounds, 0);
  EXPECT_EQ(unit.Health, unit.CurrentStats.Hits);
  EXPECT_EQ(army.Gold, 5);
  unit.Health = 0;
  EXPECT_EQ(Unit_CalkHealingCost(Context, 1, 1, 3), 0);

  // The player's prices go through the gold correction.
  TUnit& own = Enlist(HeroArmy, Recruit);
  own.Health = 1;
  Context.Services.Economy_CalkGoldCorrection = [](uint8_t mode, int32_t amount) {
    return mode == 1 ? amount * 2 : 0;
  };
  EXPECT_EQ(Unit_CalkHealingCost(Context, HeroArmy, 1, 0), 2 * grave);
}

TEST_F(PricesTest, UpkeepAndPocketMoney) {
  TMainAIOptions& rules = Game.Rules;
  rules.MercenaryMaintenance = 5;
  rules.LeaderMaintenance = 10;
  TUnit unit{};
  unit.Cost = 150;
  const int32_t upkeep[] = {0, 7, 15, 0, 0, 0};
  for (int16_t hireClass = 0; hireClass <= 5; ++hireClass) {
    unit.HireClass = hireClass;
    EXPECT_EQ(Unit_CalkMaintenance(rules, unit), upkeep[hireClass]) << hireClass;
  }
  unit.Kind = uint8_t(TUnitKind::Recruit);
  rules.PocketMoneyRules[unit.Kind] = {5000, 10, 100};
  const int32_t pocket[][2] = {{40, 20}, {10, 10}, {500, 100}};
  for (const auto& c : pocket) {
    unit.Cost = c[0];
    EXPECT_EQ(Unit_CalkPocketMoney(rules, unit), c[1]) << c[0];
  }
}

TEST_F(PricesTest, ItemPricesFollowGroupPercentsTradeAndTime) {
  TMapBuilding& shop = Game.Map.MapBuildings[1];
  shop.PriceMargins[0] = 100;  // weapons
  shop.PriceMargins[2] = 100;  // other goods
  shop.GoodsGroups[0] = 1;     // trades weapons
  const int32_t sword = AddItem(TItemType::Sword);
  Item(sword).Cost = 1000;
  const int32_t ring = AddItem(TItemType::Ring);
  Item(ring).Cost = 1000;
  const int32_t trinket = AddItem(TItemType::Ring);
  Item(trinket).Cost = 1;
  Game.Context.Campaign_Difficulty = 2;
  Game.Rules.DifficultyRules[2].SellIncorrectItem = 4;

  EXPECT_EQ(Item_CalkPrice(Context, 0, sword, 1, 1), 1000);
  EXPECT_EQ(Item_CalkPrice(Context, 1, sword, 1, 1), 700);
  EXPECT_EQ(Item_CalkPrice(Context, 1, ring, 1, 1), 175);  // not traded here: a quarter
  Game.Rules.DifficultyRules[2].SellIncorrectItem = 0;     // no reduction instead of a division by zero
  EXPECT_EQ(Item_CalkPrice(Context, 1, ring, 1, 1), 700);
  EXPECT_EQ(Item_CalkPrice(Context, 1, trinket, 1, 1), 1);  // never below 1
  Game.State.DayPart = 6;
  EXPECT_EQ(Item_CalkPrice(Context, 0, sword, 1, 1), 1100);
  EXPECT_EQ(Item_CalkPrice(Context, 1, sword, 1, 1), 636);  // 7000 / 1.1
  Game.State.DayPart = 1;
  relation_ = 2;  // the building likes the army: buys cheaper, sells dearer
  EXPECT_EQ(Item_CalkPrice(Context, 0, sword, 1, 1), 900);
  EXPECT_EQ(Item_CalkPrice(Context, 1, sword, 1, 1), 709);  // 9000 x 0.7 / (16 / 18)
  EXPECT_EQ(Item_CalkPrice(Context, 0, sword, 1, 9), 0);    // no such building
}

}  // namespace
