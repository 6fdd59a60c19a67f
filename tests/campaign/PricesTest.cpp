/*
 * Checks the prices for hiring, healing, upkeep, pocket money and items against amounts that can
 * be followed by hand. SetUp makes a small campaign where building 1 hires out a unit type of cost
 * 100, and relations come from a field the tests set. Most checks change one rule or state and ask
 * again, so the order of lines within a test matters. The healing call is the one that also acts:
 * its last argument decides between quoting a price and paying it.
 */
#include <gtest/gtest.h>

#include "campaign/Prices.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

using B = TBonusType;

class PricesTest : public ::testing::Test, protected TUnitCampaignFixture {
 protected:
  void SetUp() override {
    Game.MakeArmies(2, 1);
    Game.Map.MapBuildings.Clear();
    Recruit = AddType();
    Type(Recruit).Cost = 100;
    Game.State.BuildingStateTable[1].HireSlots[0].UnitType = int16_t(Recruit);
    Game.Rules.RecruitHiring = 150;
    // The lambda captures this and reads relation_ at each call, so a test can change the relation
    // between two prices without installing the service again.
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

// With last argument 0 the call only quotes; with 3 it takes the gold and heals health and heavy
// wounds together. It returns the price in both cases, so a caller must compare gold to learn
// whether a payment went through.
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
  // The minimum cost of 2 keeps the price above this one coin, whatever the other rules give.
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
  // This unit has health 1 and no heavy wounds, the same state that gave grave, so only the
  // correction can make the difference. The stub returns 0 for modes other than 1, so a wrong mode
  // fails the check too.
  own.Health = 1;
  Context.Services.Economy_CalkGoldCorrection = [](uint8_t mode, int32_t amount) {
    return mode == 1 ? amount * 2 : 0;
  };
  EXPECT_EQ(Unit_CalkHealingCost(Context, HeroArmy, 1, 0), 2 * grave);
}

// The shipped healing rules (minimum 5, 100 percent, heavy wounds 250 percent, 20 percent a level,
// rates 8, 15 and 35); the prices worked out by hand from the healing price's steps.
TEST_F(PricesTest, HealingPricesOfTheShippedRules) {
  Game.Rules.MinHealingCost = 5;
  Game.Rules.HealingCostPercent = 100;
  Game.Rules.HeavyWoundsPercent = 250;
  Game.Rules.UnitLevelPercent = 20;
  Game.Rules.PeasantHealing = 8;
  Game.Rules.RecruitHealing = 15;
  Game.Rules.NobleHealing = 35;
  // First case: rate 8 at level 1 is 8 x 1.2 = 9.6, two thirds of it is 6.4, and the minimum 5
  // plus half of that is 8.2, so 8. Level 3 takes rate 15: 15 x 1.6 = 24, half missing is 12, and
  // 5 + 6 = 11. The last case is 9.6 x 5 / 16 = 3, then 5 + 1.5 = 6.5, where the half goes to the
  // even number. Wounds at the capacity make the unit unhealable, with price 0, unless it is
  // important.
  struct {
    const char* what;
    int32_t level, experienceLevel, health, hits, wounds, capacity;
    bool important, noble;
    int32_t price;
  } const cases[] = {
      {"two thirds missing: h 9.6, t 6.4 halved", 1, 0, 10, 30, 0, 4, false, false, 8},
      {"one point missing", 1, 0, 29, 30, 0, 4, false, false, 5},
      {"full health, no wounds", 1, 0, 30, 30, 0, 4, false, false, 0},
      {"dead", 1, 0, 0, 30, 0, 4, false, false, 0},
      {"one wound of four", 1, 0, 30, 30, 1, 4, false, false, 6},
      {"one wound short of the capacity", 1, 0, 30, 30, 3, 4, false, false, 17},
      {"wounds at the capacity", 1, 0, 30, 30, 4, 4, false, false, 0},
      {"wounds at the capacity, important", 1, 0, 30, 30, 4, 4, true, false, 10},
      {"past the capacity, important", 1, 0, 30, 30, 5, 4, true, false, 11},
      {"level 3: the recruit rate", 3, 0, 20, 40, 0, 4, false, false, 11},
      {"experience level 4 on level 3", 3, 4, 20, 40, 2, 4, false, false, 23},
      {"pNoble", 2, 0, 1, 50, 0, 4, false, true, 29},
      {"6.5 rounds to 6", 1, 0, 11, 16, 0, 4, false, false, 6},
  };
  TUnit& unit = Enlist(1, Recruit);
  for (const auto& c : cases) {
    unit.Level = c.level;
    unit.ExperienceLevel = c.experienceLevel;
    unit.Health = int16_t(c.health);
    unit.CurrentStats.Hits = int16_t(c.hits);
    unit.HeavyWounds = c.wounds;
    unit.WoundCapacity = c.capacity;
    unit.ImportantNPC = c.important ? 1 : 0;
    // One unit serves all cases, so its bonuses are emptied each time; otherwise pNoble would
    // carry over into the case after it.
    std::memset(unit.BonusSet, 0, sizeof unit.BonusSet);
    if (c.noble) BonusSet_Include(unit.BonusSet, int(B::pNoble));
    EXPECT_EQ(Unit_CalkHealingCost(Context, 1, 1, 0), c.price) << c.what;
  }
}

TEST_F(PricesTest, UpkeepAndPocketMoney) {
  TMainAIOptions& rules = Game.Rules;
  rules.MercenaryMaintenance = 5;
  rules.LeaderMaintenance = 10;
  TUnit unit{};
  unit.Cost = 150;
  // Indexed by hire class: class 1 pays 5 percent of 150, 7.5 cut to 7, and class 2 pays 10
  // percent, 15. The other classes cost nothing.
  const int32_t upkeep[] = {0, 7, 15, 0, 0, 0};
  for (int16_t hireClass = 0; hireClass <= 5; ++hireClass) {
    unit.HireClass = hireClass;
    EXPECT_EQ(Unit_CalkMaintenance(rules, unit), upkeep[hireClass]) << hireClass;
  }
  unit.Kind = uint8_t(TUnitKind::Recruit);
  // The rule holds a share in ten-thousandths, a least and a greatest amount. Cost 40 gives 40 x
  // 5000 / 10000 = 20, cost 10 gives 5 and is raised to 10, cost 500 gives 250 and is held at 100.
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
  // The reduction for goods the shop does not trade is a divisor: 700 / 4 = 175 for the ring.
  Game.Rules.DifficultyRules[2].SellIncorrectItem = 4;

  EXPECT_EQ(Item_CalkPrice(Context, 0, sword, 1, 1), 1000);
  EXPECT_EQ(Item_CalkPrice(Context, 1, sword, 1, 1), 700);
  EXPECT_EQ(Item_CalkPrice(Context, 1, ring, 1, 1), 175);  // not traded here: a quarter
  Game.Rules.DifficultyRules[2].SellIncorrectItem = 0;     // no reduction instead of a division by zero
  EXPECT_EQ(Item_CalkPrice(Context, 1, ring, 1, 1), 700);
  // 70 percent of cost 1 would come to nothing in whole coins.
  EXPECT_EQ(Item_CalkPrice(Context, 1, trinket, 1, 1), 1);  // never below 1
  // In this day part buying is a tenth dearer, and the selling price is divided by the same 1.1,
  // so the army loses both ways.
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
