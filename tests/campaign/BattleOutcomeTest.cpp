// The end of a battle on the campaign: who won, the write-back into the rosters, trophies and
// trophy gold, and the notices for the hero's garrisons.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "campaign/ArmyMovement.h"
#include "campaign/BattleOutcome.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

struct BattleOutcomeTest : TUnitCampaignFixture, testing::Test {
  std::unique_ptr<TBattleArmy> Side1 = std::make_unique<TBattleArmy>();
  std::unique_ptr<TBattleArmy> Side2 = std::make_unique<TBattleArmy>();
  TBattleOutcome Outcome;
  int32_t Soldier = 0;

  BattleOutcomeTest() {
    Game.MakeArmies(3, 1);
    Game.State.ArmyItemsTable.assign(Game.State.ArmyTable.size(), std::vector<int32_t>(1, 0));
    Game.State.ReplanLevels.assign(4, 0);
    Soldier = AddType();
    std::memset(Side1.get(), 0, sizeof(TBattleArmy));
    std::memset(Side2.get(), 0, sizeof(TBattleArmy));
  }

  // Army with count soldiers, the first healthy of them above health 1, the rest at health 1.
  void Raise(int32_t army, int32_t count, int32_t healthy) {
    Game.State.ArmyTable[size_t(army)].UnitCount = 0;
    for (int32_t p = 1; p <= count; ++p) {
      TUnit& unit = Enlist(army, Soldier);
      unit.Health = p <= healthy ? unit.CurrentStats.Hits : 1;
    }
    Army_UpdateCounts(Game.State, army);
  }
  // The battle side of the army: every roster unit fought, in roster order, with the given fate.
  void Field(TBattleArmy& side, int32_t army, uint8_t outcome, uint8_t fate = 0) {
    side.ArmyId = army;
    side.Outcome = outcome;
    const int32_t count = Game.State.ArmyTable[size_t(army)].UnitCount;
    side.StartCount = count;
    for (int32_t k = 1; k <= count; ++k) {
      side.RosterSlots[k - 1] = k;
      side.Units[k - 1] = Game.State.ArmyUnitsTable[size_t(army)].Place(k);
      side.Units[k - 1].Fate = fate;
    }
  }
  uint8_t Finish(uint8_t resolvedFast = 0) {
    return AI_GetBattleResult(Context, Outcome, TBattleEnd{*Side1, *Side2, resolvedFast});
  }
};

TEST_F(BattleOutcomeTest, LoserGivesGoldByItsShareOfUnfitUnits) {
  Raise(1, 4, 4);
  Raise(2, 8, 6);
  Game.State.ArmyTable[2].Gold = 1000;
  Field(*Side1, 1, 0);
  Field(*Side2, 2, 3);
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(Outcome.BattleTrophyGold, 250);
  EXPECT_EQ(Game.State.ArmyTable[1].Gold, 250);
  EXPECT_EQ(Game.State.ArmyTable[2].Gold, 750);
  EXPECT_EQ(Game.State.ArmyTable[2].Alive, 0);
  EXPECT_EQ(Game.State.ArmyTable[2].Defeated, 1);
  EXPECT_EQ(Game.State.ArmyTable[2].Victor, 1);
  EXPECT_EQ(Outcome.BattleLoserOutcome, 3);
  EXPECT_EQ(Game.State.DailyBattleCount, 1);
  EXPECT_EQ(Game.State.SiegeInfo.Attacker, SiegeInfo_NoAssault);
}

// Who wins: the outcome bytes, the player's undecided battle, and the fast-resolved boss fight.
TEST_F(BattleOutcomeTest, WinnerRules) {
  struct Case {
    const char* name;
    int32_t army1;
    uint8_t outcome1, outcome2, resolvedFast;
    bool boss;
    int32_t deadArmy;  // -1: nobody marked dead
    bool counted;      // one more of the day's battles (those with a winner)
  };
  const Case cases[] = {
      {"computer win", 1, 0, 3, 0, false, 2, true},
      {"computer undecided", 1, 1, 1, 0, false, -1, false},
      {"player undecided counts as lost", 0, 1, 1, 0, false, -1, true},
      {"player fast win against a boss is lost", 0, 0, 3, 1, true, -1, true},
      {"player fast win without a boss", 0, 0, 3, 1, false, 2, true},
      {"player slow win against a boss", 0, 0, 3, 0, true, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game.State.ArmyTable[size_t(c.army1)].Alive = 1;
    Game.State.ArmyTable[2].Alive = 1;
    Game.State.ArmyTable[2].Victor = -1;
    Game.State.ArmyTable[size_t(c.army1)].Gold = 0;
    Game.State.ArmyTable[2].Gold = 0;
    Raise(c.army1, 2, 2);
    Raise(2, 2, 0);
    Game.State.ArmyTable[2].Gold = 400;
    Game.State.ArmyTable[size_t(c.army1)].Gold = 400;
    if (c.boss) Game.State.ArmyUnitsTable[2].Place(2).SortGroup = 13;
    Field(*Side1, c.army1, c.outcome1);
    Field(*Side2, 2, c.outcome2);
    const int32_t battles = Game.State.DailyBattleCount;
    Finish(c.resolvedFast);
    EXPECT_EQ(Game.State.DailyBattleCount, battles + (c.counted ? 1 : 0));
    EXPECT_EQ(Game.State.ArmyTable[2].Alive, c.deadArmy == 2 ? 0 : 1);
    // The player's army is never marked dead by a battle.
    EXPECT_EQ(Game.State.ArmyTable[0].Alive, 1);
    const bool player = c.army1 == 0;
    const bool playerLost = player && c.deadArmy == -1;
    if (playerLost) {
      // The hero's healthy army gives nothing; the winner keeps its gold.
      EXPECT_EQ(Outcome.BattleTrophyGold, 0);
      EXPECT_EQ(Game.State.ArmyTable[2].Gold, 400);
      EXPECT_EQ(Outcome.BattleLoserOutcome, c.outcome1);
    }
    if (!player && c.deadArmy == -1) {
      EXPECT_EQ(Outcome.BattleTrophyGold, 0);
      EXPECT_EQ(Game.State.ArmyTable[2].Gold, 400);
    }
    if (c.deadArmy == 2) {
      EXPECT_EQ(Game.State.ArmyTable[size_t(c.army1)].Gold, 800);
    }
  }
}

TEST_F(BattleOutcomeTest, ThreeEqualPotionsGiveTwoAndGoldForTheThird) {
  const int32_t potion = AddItem(TItemType::Potion);
  Item(potion).Cost = 40;
  Item(potion).Unique = 1;
  Raise(1, 1, 1);
  Raise(2, 1, 0);
  GiveItems(2, {potion, potion, potion});
  Game.Rules.BattleTrophies = {0, 0, 0};
  Field(*Side1, 1, 0);
  Field(*Side2, 2, 3, 6);
  Finish();
  EXPECT_EQ(Outcome.BattleTrophyItems, (std::vector<uint16_t>{uint16_t(potion), uint16_t(potion)}));
  EXPECT_EQ(Inventory(1), (std::vector<int32_t>{potion, potion}));
  EXPECT_TRUE(Inventory(2).empty());

  // The first special trophy is awarded when the gold left over is worth more than it.
  const int32_t gem = AddItem(TItemType::Item);
  Item(gem).Cost = 10;
  Game.Rules.BattleTrophies = {gem, 0, 0};
  Game.Rules.BattleTrophiesMultiplier = {3, 1, 1};  // 30 < 40
  Game.State.ArmyTable[2].Alive = 1;
  GiveItems(2, {potion, potion, potion});
  GiveItems(1, {});
  Field(*Side1, 1, 0);
  Field(*Side2, 2, 3, 6);
  Finish();
  EXPECT_EQ(Outcome.BattleTrophyItems,
            (std::vector<uint16_t>{uint16_t(potion), uint16_t(potion), uint16_t(gem)}));
}

TEST_F(BattleOutcomeTest, QualityFallsWithWhatTheWinnerCarries) {
  const int32_t sword = AddItem(TItemType::Sword);
  const int32_t dear = AddItem(TItemType::Sword);
  Item(sword).Cost = 10;
  Item(dear).Cost = 1000;
  Raise(1, 1, 1);
  Raise(2, 1, 0);
  GiveItems(1, {sword, sword});       // the winner carries the sword twice
  GiveItems(2, {sword, dear, dear});  // the loser's average value is far above the sword's
  Game.Rules.BattleTrophies = {0, 0, 0};
  Field(*Side1, 1, 0);
  Field(*Side2, 2, 3, 6);
  Finish();
  EXPECT_EQ(Outcome.BattleTrophyItems, (std::vector<uint16_t>{uint16_t(dear)}));
}

TEST_F(BattleOutcomeTest, WriteBackHealsRegeneratorsAndKnockedOutUnitsKeepOneHealth) {
  Raise(1, 2, 2);
  Raise(2, 2, 2);
  Field(*Side1, 1, 0);
  Field(*Side2, 2, 3);
  Side1->Units[0].Health = 3;
  Side1->Units[0].Fate = 2;
  Side1->Units[0].BattleExperience = 7;
  Side1->Units[1].Health = 0;
  Side1->Units[1].Fate = 5;
  Game.State.ArmyUnitsTable[1].Place(1).BonusSet[0] |= uint8_t(1u << 1);  // Regeneration
  Game.State.GameClock = 12345;
  const int32_t experience = Game.State.ArmyUnitsTable[1].Place(1).Experience;
  Finish();
  const TUnit& regenerator = Game.State.ArmyUnitsTable[1].Place(1);
  EXPECT_EQ(regenerator.Health, regenerator.CurrentStats.Hits);
  EXPECT_EQ(regenerator.LastWoundHealTime, 12345);
  EXPECT_EQ(regenerator.Experience, experience + 7);
  EXPECT_EQ(Game.State.ArmyUnitsTable[1].Place(2).Health, 1);
}

TEST_F(BattleOutcomeTest, FallenAreStrippedButUndeadKeepOrdinaryItems) {
  const int32_t ring = AddItem(TItemType::Ring);
  const int32_t charm = AddItem(TItemType::Ring);
  Item(charm).Unique = 0;
  Raise(1, 1, 1);
  Raise(2, 2, 0);
  TUnit& living = Game.State.ArmyUnitsTable[2].Place(1);
  TUnit& undead = Game.State.ArmyUnitsTable[2].Place(2);
  living.Equipment[6] = ring;
  undead.Equipment[6] = charm;
  undead.Equipment[7] = ring;
  undead.Nature = uint8_t(TUnitKind::Undead);
  Field(*Side1, 1, 0);
  Field(*Side2, 2, 3, 6);
  Finish();
  EXPECT_EQ(living.Equipment[6], 0);
  EXPECT_EQ(undead.Equipment[6], charm);
  EXPECT_EQ(undead.Equipment[7], 0);
}

TEST_F(BattleOutcomeTest, BeatenGarrisonOfTheHerosBuildingIsClearedAndNoted) {
  const int32_t garrison = Target_Index(Game.State, 1);
  Game.State.BuildingStateTable[1].OwnerArmy = 0;
  Raise(1, 2, 2);
  Raise(garrison, 2, 2);
  Field(*Side1, garrison, 0);
  Field(*Side2, 1, 3);
  Finish();
  ASSERT_EQ(Outcome.Notices.size(), 1u);
  EXPECT_EQ(Outcome.Notices[0], (TNotice{NoticeGarrisonAttacked, 1, 1, 0}));

  // The garrison losing is emptied, not marked dead, and counted as empty: no strength, no
  // recruits, and the wound share of a roster without health.
  Game.State.ArmyTable[1].Alive = 1;
  Field(*Side1, 1, 0);
  Field(*Side2, garrison, 3);
  ASSERT_GT(Game.State.ArmyTable[size_t(garrison)].Strength, 0);
  ASSERT_EQ(Game.State.ArmyTable[size_t(garrison)].LivingRecruits, 2);
  Finish();
  const TGameArmy& emptied = Game.State.ArmyTable[size_t(garrison)];
  EXPECT_EQ(emptied.UnitCount, 0);
  EXPECT_EQ(emptied.Alive, 1);
  EXPECT_EQ(Game.State.ArmyUnitsTable[size_t(garrison)].Place(1).TypeIndex, 0);
  EXPECT_EQ(emptied.Strength, 0);
  EXPECT_EQ(emptied.LivingRecruits, 0);
  EXPECT_EQ(emptied.WoundPercent, 100);
}

// A unit wounded in battle is rated as the wounded unit it now is, and its army's strength sums
// the new ratings: a recomputation of the unit (as a loaded game makes) rates it the same.
TEST_F(BattleOutcomeTest, WoundsFromBattleLowerTheUnitsStrengthAndItsArmys) {
  Raise(1, 2, 2);
  Raise(2, 2, 2);
  Field(*Side1, 1, 0);
  Field(*Side2, 2, 3);
  const int32_t fresh = Game.State.ArmyUnitsTable[1].Place(1).Strength;
  Side1->Units[0].HeavyWounds = 2;
  Side1->Units[0].Fate = 2;
  Finish();
  TUnit wounded = Game.State.ArmyUnitsTable[1].Place(1);
  EXPECT_LT(+wounded.Strength, fresh);
  const int32_t rated = wounded.Strength, ratedWithItems = wounded.StrengthWithItems;
  std::vector<int32_t> removed;
  Unit_Recalc(CampaignRules(), wounded, RecalcRestored, -1, removed);
  EXPECT_EQ(+wounded.Strength, rated);
  EXPECT_EQ(+wounded.StrengthWithItems, ratedWithItems);
  EXPECT_EQ(Game.State.ArmyTable[1].Strength, rated + Game.State.ArmyUnitsTable[1].Place(2).Strength);
}

TEST_F(BattleOutcomeTest, SideOutsideTheArmiesChangesNothing) {
  Raise(1, 1, 1);
  Field(*Side1, 1, 0);
  Side2->ArmyId = 99;
  const TCampaignState before = Game.State;
  EXPECT_EQ(Finish(), 0);
  EXPECT_TRUE(Game.State == before);
}

TEST(NoticeTest, ValueZeroAlwaysAppendsPositiveValuesOnce) {
  std::vector<TNotice> notices;
  Notice_Add(notices, 1, 4, 2, 0);
  Notice_Add(notices, 1, 4, 2, 0);
  Notice_Add(notices, 2, 4, 2, 7);
  Notice_Add(notices, 2, 4, 2, 7);
  Notice_Add(notices, 2, 4, 2, 8);
  EXPECT_EQ(notices.size(), 4u);
}

}  // namespace
