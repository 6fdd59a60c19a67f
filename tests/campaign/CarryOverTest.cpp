// The hero kept from one scenario of a campaign to the next, as the new header's switches say.
#include <gtest/gtest.h>

#include "campaign/ArmyMovement.h"
#include "campaign/CarryOver.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

struct CarryOverTest : TUnitCampaignFixture, testing::Test {
  int32_t Soldier = 0;
  int32_t Ring = 0;
  int32_t Quest = 0;

  CarryOverTest() {
    Game.MakeArmies(1, 0);
    Game.State.ArmyItemsTable.assign(Game.State.ArmyTable.size(), std::vector<int32_t>(1, 0));
    Soldier = AddType();
    Ring = AddItem(TItemType::Ring);
    Quest = AddItem(TItemType::Item);
    Item(Quest).Cost = 0;
    Game.Map.EventVariableNames = {u"", u"Saved", u"Dropped"};
    Game.Map.EventVariableValues = {5, 6, 0};  // variable k is named by entry k + 1
    // The old game: a hero unit with experience, a follower, a recruit, a ring and a quest item.
    TUnit& hero = Enlist(0, Soldier);
    hero.HireClass = 5;
    hero.Experience = 40;
    hero.Health = 2;
    Enlist(0, Soldier).HireClass = 3;
    Enlist(0, Soldier).HireClass = 0;
    Army_UpdateCounts(Game.State, 0);
    GiveItems(0, {Ring, Quest});
    Game.State.ArmyTable[0].Gold = 900;
    Game.State.GameClock = (3 * 1440 + 600) * int64_t(10000);  // day 3, 10:00
    Game.State.GameStartMinute = 1440 * 2 + 480;
    Hero_StoreCarryOver(Context);

    // The new scenario: a fresh hero army with the set-up's leader and its own gold.
    Game.State.ArmyTable[0].UnitCount = 0;
    Game.State.ArmyUnitsTable[0] = TArmyUnits{};
    Enlist(0, Soldier).HireClass = 5;
    GiveItems(0, {});
    Game.State.ArmyTable[0].Gold = 100;
    Game.Map.EventVariableNames = {u"", u"Saved", u"New"};
    Game.Map.EventVariableValues = {0, 7, 0};
    Game.Map.ScenarioHeader.StartDate = 1440 * 9 + 420;  // 07:00
    Game.Map.ScenarioHeader.DayDelay = 2;
  }
};

TEST_F(CarryOverTest, SwitchesDecideWhatComesAlong) {
  struct Case {
    const char* name;
    bool all;
    int32_t units, gold;
    std::vector<int32_t> items;
    int32_t experience;
  };
  const Case cases[] = {
      {"no switch: only the hero's own units, healed and unlearned", false, 1, 100, {}, 0},
      {"every switch: roster, items, gold and experience", true, 3, 900, {Ring, Quest}, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMapStory& header = Game.Map.ScenarioHeader;
    header.CarryMilitia = header.CarryFollowers = header.CarryEquipment = header.CarryInventory = c.all;
    header.CarryHeroLevel = header.CarryGold = c.all;
    const TCampaignState fresh = Game.State;
    Hero_ApplyCarryOver(Context);
    EXPECT_EQ(Game.State.CarryOverPresent, 0);
    EXPECT_EQ(Game.State.ArmyTable[0].UnitCount, c.units);
    EXPECT_EQ(Game.State.ArmyTable[0].Gold, c.gold);
    EXPECT_EQ(Inventory(0), c.items);
    const TUnit& hero = Game.State.ArmyUnitsTable[0].Place(1);
    EXPECT_EQ(hero.Experience, c.experience);
    EXPECT_EQ(hero.Health, hero.CurrentStats.Hits);
    // The calendar goes on: day 3 of the old game, 2 days between, from its start day 2, at 07:00.
    EXPECT_EQ(Game.State.GameStartMinute, (3 + 2 + 2) * 1440 + 420);
    EXPECT_EQ(Game.Map.EventVariableValues, (std::vector<int32_t>{5, 7, 0}));
    Game.State = fresh;
    Game.Map.EventVariableValues = {0, 7, 0};
  }
}

TEST_F(CarryOverTest, QuestItemsAloneComeWithTheirSwitch) {
  Game.Map.ScenarioHeader.CarryQuestItems = 1;
  Hero_ApplyCarryOver(Context);
  EXPECT_EQ(Inventory(0), (std::vector<int32_t>{Quest}));
}

TEST_F(CarryOverTest, NamedCharacterUnknownToTheNewScenarioStaysBehind) {
  TUnit& named = Game.State.HeroCarryOver.Units[0].Place(2);
  named.TypeIndex = -1;
  named.TagName.Set("Bran");
  Game.Map.ScenarioHeader.CarryNamedCharacters = 1;
  Game.Map.NamedCharacters.assign(3, TNamedCharacter{});
  Game.Map.NamedCharacters[2].Unit.TagName.Set("BRAN");
  Rules->UnitTypeTable[-2] = Rules->UnitTypeTable[Soldier];
  Hero_ApplyCarryOver(Context);
  EXPECT_EQ(Game.State.ArmyUnitsTable[0].Place(2).TypeIndex, -2);

  Game.State.CarryOverPresent = 1;
  Game.Map.NamedCharacters[2].Unit.TagName.Set("Other");
  Game.State.ArmyUnitsTable[0].Place(2) = TUnit{};
  Hero_ApplyCarryOver(Context);
  EXPECT_EQ(Game.State.ArmyTable[0].UnitCount, 1);
}

}  // namespace
