#include <gtest/gtest.h>

#include <vector>

#include "campaign/Economy.h"
#include "campaign/Hiring.h"
#include "engine/Tv6_System/ErrorText.h"
#include "tests/campaign/EconomyTestSupport.h"

namespace {

using B = TBonusType;
using BK = TBuildingKind;

constexpr int64_t Day = 1440 * 10000;

class EconomyTest : public ::testing::Test, protected TEconomyFixture {
 protected:
  void SetUp() override {
    MakeWorld(2, 3);
    Soldier = AddType();
    Type(Soldier).Cost = 100;
    Difficulty().HeroIncome = 100;
    Difficulty().EnemyIncome = 100;
    Difficulty().GoldCorrection = 100;
    Game.Rules.CastleGoldReservePercent = 1500;
    Game.Rules.VillageGoldReservePercent = 700;
    Game.Rules.OtherBuildingGoldReservePercent = 1000;
    Game.State.GameClock = 10 * Day;
  }
  void Place(int32_t b, BK kind, uint8_t income, int32_t owner, int16_t x, int16_t z) {
    Scenario(b).BuildingType = uint8_t(kind);
    Scenario(b).GoldIncome = income;
    Scenario(b).CellX = x;
    Scenario(b).CellZ = z;
    Building(b).OwnerArmy = owner;
  }
  int32_t Soldier = 0;
};

TEST_F(EconomyTest, GoldCorrectionDampsTheRichHerosIncomeAndRaisesHisPrices) {
  Game.Map.ScenarioHeader.HeroGold = 1000;  // the wealth norm
  struct {
    int32_t averageGold;
    uint8_t mode;
    int32_t amount;
    int32_t result;
  } const cases[] = {
      {2000, 0, 100, 11},    // x = 2: f is about 0.887
      {2000, 1, 100, 189},   //
      {199, 0, 100, 100},    // below a fifth of the norm: x = 0
      {199, 1, 100, 100},    //
      {200, 1, 1000, 1033},  // x = 0.2: f = 0.04 / 0.0121 x 0.01
      {0, 1, 55, 55},
  };
  for (const auto& c : cases) {
    Game.State.GoldHistory.fill(c.averageGold);
    EXPECT_EQ(Economy_CalkGoldCorrection(Game.Campaign, c.mode, c.amount), c.result)
        << c.averageGold << " " << int(c.mode) << " " << c.amount;
  }
  // A scenario without a wealth norm is not corrected.
  Game.Map.ScenarioHeader.HeroGold = 0;
  Game.State.GoldHistory.fill(5000);
  EXPECT_EQ(Economy_CalkGoldCorrection(Game.Campaign, 1, 100), 100);
  EXPECT_EQ(Economy_CalkGoldCorrection(Game.Campaign, 0, 100), 100);
}

TEST_F(EconomyTest, WithoutTreasuriesIncomeGoesToTheOwnerButVillagesWaitForTheirDay) {
  Difficulty().EnemyIncome = 50;
  Place(1, BK::Castle, 40, 1, 300, 300);
  Place(2, BK::Village, 30, 1, 310, 300);
  Place(3, BK::Farm, 30, -1, 320, 300);
  Building(2).IncomeDueTime = Game.State.GameClock + 1;
  Army(1).Gold = 5;
  Economy_DailyTick(Context, 1);
  EXPECT_EQ(Army(1).Gold, 25);  // 5 + 40 x 50 div 100; the village is not due, the farm has no owner
  Building(2).IncomeDueTime = Game.State.GameClock;
  Building(1).Reserved282 = 1;
  Economy_DailyTick(Context, 1);
  EXPECT_EQ(Army(1).Gold, 40);
}

TEST_F(EconomyTest, TreasuriesGatherUpToTheReserveAndSmallBuildingsPassThemOn) {
  Game.Map.ScenarioHeader.ManualIncome = 1;
  Place(1, BK::Castle, 20, 1, 300, 300);
  Scenario(1).Services[0] = 1;  // fortified: reserve 20 x 15
  Place(2, BK::Castle, 20, 1, 200, 300);
  Scenario(2).Services[0] = 1;
  Place(3, BK::Village, 10, 1, 310, 300);
  Scenario(3).Services[4] = 1;  // collects in person: reserve 10 x 7
  Game.State.LinkedBuildings[3] = {2, 1};
  Army(Garrison(1)).Strength = 100;  // 100 / 10 beats 400 / 110
  Army(Garrison(2)).Strength = 400;

  Economy_DailyTick(Context, 1);
  EXPECT_EQ(Building(3).TakenOverBy, 1);
  EXPECT_EQ(Building(3).Treasury, 0);
  EXPECT_EQ(Building(3).IncomePerDay, 10 / 7);
  EXPECT_EQ(Building(1).Treasury, 30);
  EXPECT_EQ(Building(1).LinkedGoldPerDay, 10 / 7);
  EXPECT_EQ(Army(Garrison(3)).Gold, 0);

  // A treasury above its limit (after the limit fell) is cut without the day's income.
  Building(2).Treasury = 900;
  Economy_DailyTick(Context, 0);
  EXPECT_EQ(Building(2).Treasury, 300);
  EXPECT_EQ(Building(2).IncomePerDay, 20 / 7);  // from the first day, untouched by this one
  // Priming passes add without averaging.
  EXPECT_EQ(Building(1).IncomePerDay, 2 + 20);

  EXPECT_EQ(Building(1).Treasury, 60);
  Building_CollectTreasury(Game.Campaign, 1, 1);
  EXPECT_EQ(Army(1).Gold, 60);
  EXPECT_EQ(Building(1).Treasury, 0);
}

TEST_F(EconomyTest, TheHerosTreasuryIncomeIsCorrected) {
  Game.Map.ScenarioHeader.ManualIncome = 1;
  Game.Map.ScenarioHeader.HeroGold = 1000;
  Game.State.GoldHistory.fill(2000);
  Place(1, BK::Castle, 100, HeroArmy, 300, 300);
  Scenario(1).Services[0] = 1;
  Economy_DailyTick(Context, 0);
  EXPECT_EQ(Building(1).Treasury, 11);
}

TEST_F(EconomyTest, UpkeepChargesRecruitsOverTheLimitAndUnpaidComputerUnitsLeave) {
  Game.Rules.RecruitMaintenance = 10;
  for (int32_t n = 0; n < 5; ++n) Army_AddUnitOfClass(Context, 1, Soldier, 0);
  Army(1).RecruitLimit = 2;
  Army(1).Gold = 1000;
  Army(1).DailyIncome = 100;
  Economy_DailyTick(Context, 1);
  EXPECT_EQ(Army(1).Gold, 970);  // the last three pay 10 each

  // Short of gold: the shortfall stays on the units, and a computer army loses those whose debt
  // passes its income.
  Army(1).Gold = 15;
  Army(1).DailyIncome = 4;
  Economy_DailyTick(Context, 1);
  EXPECT_EQ(Army(1).Gold, 0);
  // Place 3 was paid; place 4 owed 5 and left, and place 5, moved up, owed 10 and left too.
  EXPECT_EQ(Army(1).UnitCount, 3);
  EXPECT_EQ(Unit(1, 3).UnpaidUpkeep, 0);
  EXPECT_EQ(Unit(1, 4).TypeIndex, 0);

  for (int32_t n = 0; n < 4; ++n) Army_AddUnitOfClass(Context, HeroArmy, Soldier, 0);
  Army(HeroArmy).RecruitLimit = 0;
  Army(HeroArmy).Gold = 0;
  Economy_DailyTick(Context, 1);
  EXPECT_EQ(Army(HeroArmy).UnitCount, 4);  // the hero never loses units this way
  EXPECT_EQ(Unit(HeroArmy, 4).UnpaidUpkeep, 10);
}

TEST_F(EconomyTest, OwnersPayTheirGarrisonsMercenaries) {
  Game.Rules.MercenaryMaintenance = 20;
  Place(1, BK::Castle, 0, 1, 300, 300);
  Scenario(1).Services[1] = 1;  // the owner pays the garrison
  Army_AddUnitOfClass(Context, Garrison(1), Soldier, 1);
  Army_AddUnitOfClass(Context, Garrison(1), Soldier, 0);
  Army(1).Gold = 50;
  Economy_DailyTick(Context, 1);
  EXPECT_EQ(Army(1).Gold, 30);
  Army(1).Gold = 0;
  Army(1).DailyIncome = 10;
  Army_AddUnitOfClass(Context, Garrison(1), Soldier, 1);
  Economy_DailyTick(Context, 1);
  EXPECT_EQ(Army(Garrison(1)).UnitCount, 2);         // the new mercenary in place 3 owed 20 and left
  EXPECT_EQ(Unit(Garrison(1), 1).UnpaidUpkeep, 20);  // place 1 never leaves
}

TEST_F(EconomyTest, VillagesCollectedInPersonPayTheirFeudalShareAndWait) {
  Rules->BonusValueByType[size_t(B::tFeudal)] = 3;
  Place(3, BK::Village, 10, 1, 310, 300);
  Scenario(3).Services[4] = 1;
  Building(3).Treasury = 7;
  Building_CollectIncome(Context, 1, 3);
  EXPECT_EQ(Army(1).Gold, 37);
  EXPECT_EQ(Building(3).Treasury, 0);
  EXPECT_EQ(Building(3).IncomeDueTime, Game.State.GameClock + 5 * Day);
  Building_CollectIncome(Context, 1, 3);
  EXPECT_EQ(Army(1).Gold, 37);  // not due again yet
  EXPECT_EQ(Building_CalkIncome(Game.Campaign, HeroArmy, 3), 10);
}

class SidesTest : public EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    Place(3, BK::Village, 10, 1, 300, 300);
    Building(3).OwnerFaction = 1;
    Place(1, BK::Castle, 10, 2, 350, 300);  // hostile to the village's side, 50 cells off
    Building(1).OwnerFaction = 2;
    Place(2, BK::Castle, 10, 1, 250, 300);
    Building(2).OwnerFaction = 1;
    Game.State.LinkedBuildings[3] = {1, 2};
    Game.State.ArmyRelationTable[2][1].Value = -40;
    Game.State.ArmyRelationTable[1][1].Value = 40;
    Army(Garrison(1)).Strength = 100;
    Services.Building_ChangeOwner = [this](int32_t army, int32_t building, int32_t cause) {
      changes.push_back({army, building, cause});
    };
  }
  std::vector<std::vector<int32_t>> changes;
};

TEST_F(SidesTest, AVillageChangesSidesOnlyUnderLongPressureAndWithoutAFriend) {
  // Pressure = days x 10000 x 100 / 100: above 60000 after six days.
  Building(3).OwnerChangeTime = Game.State.GameClock - 7 * Day;
  Buildings_HourlyTick(Context, Services);
  EXPECT_TRUE(changes.empty());  // the own castle nearby holds it

  Building(2).OwnerArmy = -1;
  Building(3).OwnerChangeTime = Game.State.GameClock - 6 * Day;
  Buildings_HourlyTick(Context, Services);
  EXPECT_TRUE(changes.empty());  // 60000 is not above 60000

  Building(3).OwnerChangeTime = Game.State.GameClock - 7 * Day;
  Buildings_HourlyTick(Context, Services);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], (std::vector<int32_t>{2, 3, 1}));
  EXPECT_EQ(Building(3).TakenOverBy, 1);
}

}  // namespace

namespace {

// Indices outside the tables are refused with an error line and nothing changes.
TEST_F(EconomyTest, IndicesOutsideTheTablesAreRefused) {
  Engine_ClearErrorText();
  Economy_ForgetReports();
  const TCampaignState before = Game.State;
  TUnit unit;
  const uint8_t none[4] = {};
  EXPECT_EQ(Building_CalkIncome(Game.Campaign, 1, 99), 0);
  EXPECT_EQ(Building_ReserveLimit(Game.Campaign, -4), 0);
  Building_CollectTreasury(Game.Campaign, 50, 1);
  Building_CollectIncome(Context, 1, 0);
  EXPECT_EQ(Army_AddUnit(Context, 99, Soldier, 0, none), 0);
  EXPECT_EQ(Army_HireUnit(Context, 1, 1, 10), 0);
  Unit_CreateFromHireSlot(Context, 1, 0, unit);
  EXPECT_EQ(unit.TypeIndex, 0);
  EXPECT_EQ(AI_HireSlotScore(Context, 8, 1, 1, THireStrengthSums{}), 0);
  Army_RecalcLimits(Context, 77, -1);
  EXPECT_EQ(Building_HireLevelFor(Context, 1, 42), 0);
  EXPECT_TRUE(Game.State == before);
  const std::string errors = Engine_ErrorText();
  EXPECT_NE(errors.find("Building_CalkIncome(99) -> BUILDING OUT OF RANGE!"), std::string::npos);
  EXPECT_NE(errors.find("Army_AddUnit(99) -> ARMY OUT OF RANGE!"), std::string::npos);
  // A second cause of the same kind adds no line.
  Building_CalkIncome(Game.Campaign, 1, 98);
  EXPECT_EQ(Engine_ErrorText(), errors);
}

}  // namespace
