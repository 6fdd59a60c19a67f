/*
 * Checks the story results that act on the map: those for armies, buildings and the hero. Each
 * test builds a row with Row and hands it to Apply, which picks the handler by the row's kind. It
 * then reads the game state, the queue of map results, or the lists in which the fixture records
 * service calls. Rows in one test work on the same world, so later expectations rest on what
 * earlier rows left behind, and their order matters.
 */
#include <gtest/gtest.h>

#include "campaign/AIRandom.h"
#include "campaign/PathGrid.h"
#include "campaign/StoryResultsMap.h"
#include "tests/campaign/StoryTestSupport.h"

namespace {

// The recording callbacks capture this, so the lists they fill live exactly as long as the
// fixture. gtest builds a new fixture for each test, and nothing recorded carries over from one to
// the next.
struct StoryResultsMapTest : TStoryFixture, ::testing::Test {
  TStoryContext Story{Context, Services};
  std::vector<int32_t> Refreshed;
  std::vector<std::string> Achievements;
  std::vector<int32_t> WaitsCancelled;

  StoryResultsMapTest() {
    MakeWorld(3, 3);
    Game.State.GameClock = At(1, 12);
    // The placing test depends on this part of the day: it expects an army of behaviour 13 to come
    // back hidden.
    Game.State.DayPart = 2;
    Story.Services.MapArmyRender_Refresh = [this](int32_t a) { Refreshed.push_back(a); };
    Story.Services.Steam_SetAchievement = [this](std::string_view uid) {
      Achievements.emplace_back(uid);
      return true;
    };
    // Only calls that switch the wait off are recorded; switching one on would leave the list as
    // it is.
    Story.Services.Army_SetWait = [this](int32_t a, bool on, int32_t) {
      if (!on) WaitsCancelled.push_back(a);
    };
    // Armies 1 to 3 start with one patrol point of radius 5, so the patrol test can tell replaced
    // points from untouched ones. Army 0 gets none.
    for (int32_t a = 1; a <= 3; ++a) {
      Army(a).PatrolCount = 1;
      Army(a).PatrolPoints[0].Radius = 5;
    }
  }
  // Calls the handler directly, without an event or a choice around the row. A row of any other
  // kind falls through all three tests and does nothing, so a mistyped kind shows up only in the
  // expectations that follow.
  void Apply(const TStoryResult& row) {
    if (row.Kind == rsArmy) StoryResult_Army(Story, row);
    if (row.Kind == rsBuilding) StoryResult_Building(Story, row);
    if (row.Kind == rsHero) StoryResult_Hero(Story, row);
  }
  // This is the live list, not a copy. Entries pile up over successive Apply calls until a test
  // clears it.
  std::vector<TMapResult>& Results() { return Game.State.Story.MapResultList; }
  void PlaceAt(int32_t a, int16_t x, int16_t y) {
    Army(a).CellX = x;
    Army(a).CellY = y;
  }
  // Writes the cell and the world position alike, so a search by either finds the building in the
  // same place. The y of the map is Z in the scenario data.
  void BuildingAt(int32_t b, int16_t x, int16_t y) {
    Scenario(b).CellX = x;
    Scenario(b).CellZ = y;
    Scenario(b).X = x;
    Scenario(b).Z = y;
  }
};

// Code -2 stands for the nearest living army and -1 for the army in contact. Armies 1 and 2 are
// both 10 cells from army 0, so the tie goes to 1; army 3 is nearer but dead.
TEST_F(StoryResultsMapTest, ArmyCodesResolveToNearestMetOrNamedArmies) {
  PlaceAt(0, 100, 100);
  PlaceAt(1, 110, 100);
  PlaceAt(2, 100, 90);
  PlaceAt(3, 101, 101);
  Army(3).Alive = 0;
  EXPECT_EQ(StoryResult_ResolveArmy(Story, -2), 1) << "equal distances: the lower number";
  // Nobody has been met yet, so the code resolves to -1, which is no army.
  EXPECT_EQ(StoryResult_ResolveArmy(Story, -1), -1);
  Game.State.ContactArmy = 2;
  EXPECT_EQ(StoryResult_ResolveArmy(Story, -1), 2);
  // A plain number comes back as it is, even though army 3 is dead here.
  EXPECT_EQ(StoryResult_ResolveArmy(Story, 3), 3);
  Game.State.ContactArmy = 0;
  // With no contact the removal row has no army to act on, and must queue nothing.
  Apply(Row(rsArmy, 1, 0, 0, 0, -1));
  EXPECT_TRUE(Results().empty());
}

// The same row is applied twice, first to a living army and then to a dead one, and only the
// second may change anything. The scenario position is rounded to the nearest cell: 200.4 gives
// 200 and 300.6 gives 301.
TEST_F(StoryResultsMapTest, PlacingBringsADeadArmyBackOnly) {
  ScenarioArmy(1).X = 200.4f;
  ScenarioArmy(1).Z = 300.6f;
  Apply(Row(rsArmy, 0, 0, 0, 0, 1, 0));
  EXPECT_TRUE(Results().empty()) << "already alive";
  Army(1).Alive = 0;
  Army(1).Behaviour = 13;
  Apply(Row(rsArmy, 0, 0, 0, 0, 1, 0));
  EXPECT_EQ(Army(1).Alive, 1);
  EXPECT_EQ(Army(1).CellX, 200);
  EXPECT_EQ(Army(1).CellY, 301);
  EXPECT_EQ(Army(1).Hidden, 1) << "a ghost by day";
  EXPECT_EQ(Game.State.ReplanLevels[1], 5);
  // One entry in total also proves that the first, refused row left nothing in the queue.
  EXPECT_EQ(Results(), (std::vector<TMapResult>{{2, 10, 1}}));
  EXPECT_EQ(Refreshed, std::vector<int32_t>{1});
}

// Building 1 is 50 cells away, owned and a castle; building 2 is 20 away and owned; building 3 is
// 1 away and belongs only to the faction. Building 3 loses both times although it is nearest, so
// the kind of claim weighs more than distance.
TEST_F(StoryResultsMapTest, PlacingInABuildingPrefersHomeThenOwnedCastleThenFaction) {
  Army(2).Alive = 0;
  Army(2).Faction = 4;
  PlaceAt(2, 100, 100);
  // A failed search must leave the army dead instead of reviving it at its old cell.
  Apply(Row(rsArmy, 0, 0, 0, 0, 2, 2));
  EXPECT_EQ(Army(2).Alive, 0) << "no building to go to";
  BuildingAt(1, 150, 100);
  BuildingAt(2, 120, 100);
  BuildingAt(3, 101, 100);
  Building(1).OwnerArmy = 2;
  Scenario(1).Services[0] = 1;
  Building(2).OwnerArmy = 2;
  Building(3).OwnerFaction = 4;
  Scenario(3).Services[0] = 1;
  Apply(Row(rsArmy, 0, 0, 0, 0, 2, 2));
  EXPECT_EQ(Army(2).CellX, 150) << "the owned castle before a nearer owned building";
  // The row works on dead armies only, so the army has to be killed again before the second
  // placing.
  Army(2).Alive = 0;
  Army(2).HomeBuilding = 2;
  Apply(Row(rsArmy, 0, 0, 0, 0, 2, 2));
  EXPECT_EQ(Army(2).CellX, 120);
}

// Covers three codes on three different armies, so that one step cannot disturb the next.
TEST_F(StoryResultsMapTest, RemovingTaskAndPatrol) {
  Game.State.ContactArmy = 1;
  // The level and the pending count are set as a pair. Removing the army has to drop both, or the
  // count would go on including an army that is gone.
  Game.State.ReplanLevels[1] = 3;
  Game.State.PendingReplans = 1;
  Apply(Row(rsArmy, 1, 0, 0, 0, 1));
  EXPECT_EQ(Army(1).Alive, 0);
  EXPECT_EQ(Game.State.ContactArmy, 0);
  EXPECT_EQ(Game.State.ReplanLevels[1], 0);
  EXPECT_EQ(Game.State.PendingReplans, 0);

  // The stored task kind is translated, since none of the row's numbers is 4. A new task also ends
  // the army's wait and raises its replan level to 5.
  Apply(Row(rsArmy, 2, 0, 1, 1, 2, 3));
  EXPECT_EQ(Army(2).TaskKind, 4);
  EXPECT_EQ(Army(2).TaskTarget, 3);
  EXPECT_EQ(Army(2).FreeTargeting, 1);
  EXPECT_EQ(Game.State.ReplanLevels[2], 5);
  EXPECT_EQ(WaitsCancelled, std::vector<int32_t>{2});

  // Radii 4 and 6 arrive as 7 and 9, each 3 larger, and replace the fixture's single point of
  // radius 5. The third point stays at 0, beyond the end of the patrol.
  ScenarioArmy(3).Patrol[0] = {10, 10, {0, 4}};
  ScenarioArmy(3).Patrol[1] = {20, 20, {0, 6}};
  Apply(Row(rsArmy, 3, 0, 0, 0, 3, 3));
  EXPECT_EQ(Army(3).PatrolPoints[0].Radius, 7);
  EXPECT_EQ(Army(3).PatrolPoints[1].Radius, 9);
  EXPECT_EQ(Army(3).PatrolPoints[2].Radius, 0);
  Apply(Row(rsArmy, 3, 0, 1, 0, 3, 4));
  EXPECT_EQ(Army(3).PatrolCount, 2);
}

// A path cell set to 1 counts as free. Both (0, -3) and (1, 0) from army 2 are free at first and
// the former wins, so it stands later in the order of offsets. Blocking it leaves (1, 0).
TEST_F(StoryResultsMapTest, MovingNextToAnArmyTakesTheLastFreeOffset) {
  Game.State.Paths.MakeGrid(64, 64);
  PlaceAt(2, 160, 160);
  PathMap_SetCellXY(Game.State, 160, 157, 1);
  PathMap_SetCellXY(Game.State, 161, 160, 1);
  Apply(Row(rsArmy, 5, 0, 3, 0, 1, 2));
  EXPECT_EQ(Army(1).CellX, 160);
  EXPECT_EQ(Army(1).CellY, 157);
  EXPECT_EQ(Game.State.ReplanLevels[1], 5);
  PathMap_SetCellXY(Game.State, 160, 157, 0);
  Apply(Row(rsArmy, 5, 0, 3, 0, 1, 2));
  EXPECT_EQ(Army(1).CellX, 161);
  PathMap_SetCellXY(Game.State, 161, 160, 0);
  Apply(Row(rsArmy, 5, 0, 3, 0, 1, 2));
  EXPECT_EQ(Army(1).CellX, 160) << "none free: the army's own cell";
  EXPECT_EQ(Army(1).CellY, 160);
  BuildingAt(2, 300, 310);
  // The row differs from the earlier ones by 1 in place of 3, which makes the target building 2
  // instead of army 2. No free path cell is left by now, and the move still succeeds.
  Apply(Row(rsArmy, 5, 0, 1, 0, 1, 2));
  EXPECT_EQ(Army(1).CellX, 300);
  EXPECT_EQ(Army(1).CellY, 310);
}

TEST_F(StoryResultsMapTest, HealingAndWoundingSpreads) {
  const int32_t type = AddType(20);
  // The units carry 0, 1, 2 and 3 wounds. Healing 2 brings the first three to 0, and the one with
  // a single wound must not drop below it.
  for (int i = 0; i < 4; ++i) Enlist(1, type).HeavyWounds = i;
  Unit(1, 4).Health = 0;
  Apply(Row(rsArmy, 6, 0, 0, 0, 1, 2));
  EXPECT_EQ(Unit(1, 1).HeavyWounds, 0);
  EXPECT_EQ(Unit(1, 2).HeavyWounds, 0);
  EXPECT_EQ(Unit(1, 3).HeavyWounds, 0);
  EXPECT_EQ(Unit(1, 4).HeavyWounds, 3) << "a fallen unit is left alone";

  Apply(Row(rsArmy, 7, 0, 3, 0, 1, 9));
  EXPECT_EQ(Unit(1, 1).HeavyWounds, Unit(1, 1).WoundCapacity) << "the leader, up to the capacity";

  // Spread 1: the chance halves after a hit and moves halfway to 100 after a miss.
  AI_ReseedRandom(Game.State, 2, 0, 0);
  for (int i = 0; i < 4; ++i) Enlist(2, type);
  std::vector<int32_t> expected;
  int32_t chance = 50;
  // These draws use up the sequence seeded above, so the result can match only if the handler
  // seeds the generator in the same way for this army.
  for (int32_t p = 1; p <= 4; ++p) {
    const bool hit = AI_RandomInt(100) < chance;
    expected.push_back(hit ? 1 : 0);
    // Integer division matters here: from 50 a hit gives 25 and then 12, while a miss gives 75 and
    // then 87. A different rounding could turn a later hit into a miss.
    chance = hit ? chance / 2 : chance + (100 - chance) / 2;
  }
  Apply(Row(rsArmy, 7, 0, 1, 0, 2, 1));
  std::vector<int32_t> wounds;
  for (int32_t p = 1; p <= 4; ++p) wounds.push_back(Unit(2, p).HeavyWounds);
  EXPECT_EQ(wounds, expected);

  // Which units are hit is left open; only the sum is checked, and it starts from the wounds of
  // the previous row.
  Apply(Row(rsArmy, 7, 0, 4, 0, 2, 3));
  int32_t total = 0;
  for (int32_t p = 1; p <= 4; ++p) total += Unit(2, p).HeavyWounds;
  int32_t expectedTotal = 3;
  for (int32_t w : expected) expectedTotal += w;
  EXPECT_EQ(total, expectedTotal) << "three single wounds";
}

// Wounds a story event gives or heals rate the unit anew, as a recomputation of it rates it.
TEST_F(StoryResultsMapTest, StoryWoundsRateTheUnitAnew) {
  Enlist(1, AddType(20));
  const int32_t fresh = Unit(1, 1).Strength;
  // Works on a copy, so the comparison cannot repair the strength of the unit under test.
  const auto recomputed = [this] {
    TUnit unit = Unit(1, 1);
    std::vector<int32_t> removed;
    Unit_Recalc(CampaignRules(), unit, RecalcRestored, -1, removed);
    return int32_t(unit.Strength);
  };
  Apply(Row(rsArmy, 7, 0, 3, 0, 1, 2));  // the leader takes two wounds
  ASSERT_EQ(Unit(1, 1).HeavyWounds, 2);
  // The unary plus makes an int value of the field, so the gtest macro does not bind a reference
  // to the member itself.
  EXPECT_LT(+Unit(1, 1).Strength, fresh);
  EXPECT_EQ(+Unit(1, 1).Strength, recomputed());
  Apply(Row(rsArmy, 6, 0, 0, 0, 1, 2));  // and is healed
  ASSERT_EQ(Unit(1, 1).HeavyWounds, 0);
  EXPECT_EQ(+Unit(1, 1).Strength, fresh);
}

// The switch rows use 1 for shut and 0 for open, so hiring given 0 ends open and trade given 1
// ends closed. The rows touch different fields or different buildings, which lets them all be
// checked together afterwards.
TEST_F(StoryResultsMapTest, BuildingSwitchesIncomeAndOwner) {
  Army(2).Faction = 3;
  Army(2).CoatOfArms = 17;
  Apply(Row(rsBuilding, 0, 1, 0, 0, 1));
  Apply(Row(rsBuilding, 1, 1, 0, 0, 1));
  Apply(Row(rsBuilding, 2, 0, 0, 0, 1));
  Apply(Row(rsBuilding, 3, 1, 0, 0, 1));
  Apply(Row(rsBuilding, 6, 0, 0, 0, 1));
  Apply(Row(rsBuilding, 6, 1, 0, 0, 2));
  Apply(Row(rsBuilding, 7, 0, 0, 0, 3, 2));
  EXPECT_EQ(Building(1).EntranceClosed, 1);
  EXPECT_EQ(Army(Garrison(1)).Alive, 0);
  EXPECT_EQ(Building(1).HiringOpen, 1);
  EXPECT_EQ(Building(1).TradeOpen, 0);
  // Switch 0 puts the due time behind the clock, switch 1 well ahead of it.
  EXPECT_EQ(Building(1).IncomeDueTime, Game.State.GameClock - 14400000);
  EXPECT_EQ(Building(2).IncomeDueTime, Game.State.GameClock + 432000000);
  // A change of owner copies faction and coat of arms from the new owner's army, and the coat of
  // arms goes to the garrison too.
  EXPECT_EQ(Building(3).OwnerArmy, 2);
  EXPECT_EQ(Building(3).OwnerFaction, 3);
  EXPECT_EQ(Building(3).CoatOfArms, 17);
  EXPECT_EQ(Army(Garrison(3)).CoatOfArms, 17);
  // The world has three buildings. The count of 1 also shows that none of the rows above logged an
  // error.
  Apply(Row(rsBuilding, 0, 1, 0, 0, 9));
  EXPECT_EQ(ErrorLines(), 1);
}

TEST_F(StoryResultsMapTest, HeroRestTeleportModesAndAchievements) {
  Apply(Row(rsHero, 0, 2, 0, 0, 1));
  // The whole list is compared, so the order of the entries is part of what is promised.
  EXPECT_EQ(Results(), (std::vector<TMapResult>{{15, 16, 0}, {12, 16, 1560}, {16, 16, 0}, {12, 16, 1}}));
  // Without this the next comparison would still contain the entries of the rest. It covers the
  // teleport and the two rows after it together.
  Results().clear();
  BuildingAt(2, 400, 410);
  Apply(Row(rsHero, 1, 1, 0, 0, 2));
  EXPECT_EQ(Army(0).CellX, 400);
  EXPECT_EQ(Army(0).Building, 2);
  Apply(Row(rsHero, 3, 1));
  Apply(Row(rsHero, 4, 0, 0, 0, 1));
  EXPECT_EQ(Results(),
            (std::vector<TMapResult>{{6, 10, 0}, {7, 16, 0}, {9, 16, 0}, {13, 16, 0}, {15, 16, 0}}));
  Rules->AchievementList.resize(2);
  Rules->AchievementList[1].UID = "ACH_DRAGON";
  // The game hears of the same achievement by its index, after the platform.
  std::vector<int32_t> reported;
  Game.Hooks.Achievement_Reported = [&](int32_t index) {
    // Called any earlier than the platform service, the hook would find this list still empty.
    EXPECT_EQ(Achievements.size(), 1u);
    reported.push_back(index);
  };
  Apply(Row(rsHero, 5, 0, 0, 0, 1));
  // The list holds indices 0 and 1, so 2 is the first one past its end: one error line, and
  // neither the platform nor the hook is told.
  Apply(Row(rsHero, 5, 0, 0, 0, 2));
  EXPECT_EQ(Achievements, std::vector<std::string>{"ACH_DRAGON"});
  EXPECT_EQ(reported, std::vector<int32_t>{1});
  EXPECT_EQ(ErrorLines(), 1);
}

// The hero holds the same item as built-in equipment, as worn equipment and twice in the
// inventory. Only the built-in piece may survive.
TEST_F(StoryResultsMapTest, LossOfValuablesKeepsQuestItemsAndBuiltInWeapons) {
  const int32_t gold = AddItem(TItemType(40));
  const int32_t quest = AddItem(TItemType(40));
  // A cost of 0 is the only thing that sets the quest item apart from the gold.
  Item(quest).Cost = 0;
  const int32_t type = AddType();
  TUnit& hero = Enlist(0, type);
  hero.DefaultEquipment[0] = gold;
  hero.Equipment[0] = gold;
  hero.Equipment[8] = gold;
  hero.Equipment[9] = quest;
  GiveItems(0, {gold, quest, gold});
  Apply(Row(rsHero, 6));
  EXPECT_EQ(Inventory(0), std::vector<int32_t>{quest});
  EXPECT_EQ(Unit(0, 1).Equipment[0], gold);
  EXPECT_EQ(Unit(0, 1).Equipment[8], 0);
  EXPECT_EQ(Unit(0, 1).Equipment[9], quest);
  // Two pieces from the inventory and one from slot index 8 make three changes.
  EXPECT_EQ(Game.State.Story.EventItemChanges.size(), 3u);
}

}  // namespace
