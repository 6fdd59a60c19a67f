// Battles without the hero fought out at once, and buildings changing hands.
#include <gtest/gtest.h>

#include <cstring>

#include "campaign/ArmyMovement.h"
#include "campaign/Encounters.h"
#include "tests/campaign/EconomyTestSupport.h"

namespace {

// Each test starts with three armies of one soldier each and two buildings, and scripts its
// battles instead of running them. A contact is an army number, or a negative building number: -1
// is building 1.
struct EncountersTest : TEconomyFixture, testing::Test {
  TBattleOutcome Outcome;
  int32_t Soldier = 0;
  // Outcome byte of side 1 per fight in order; further fights are won by side 1.
  std::vector<uint8_t> Results;
  std::vector<int32_t> Fought;  // the contacts fought, in order
  bool AttackerLosesEveryone = false;
  // Stands in for the battle. Fought.size() is read before the push, so the first fight takes
  // Results[0], the second Results[1], and so on. Side 2 gets the mirrored outcome: 0 gives 3, 3
  // gives 0, and anything else gives 1 to both.
  TBattleFightHook Fight = [this](int32_t army, int32_t target, TBattleArmy& side1, TBattleArmy& side2) {
    const uint8_t result = Fought.size() < Results.size() ? Results[Fought.size()] : 0;
    Fought.push_back(target);
    std::memset(&side1, 0, sizeof side1);
    std::memset(&side2, 0, sizeof side2);
    side1.ArmyId = army;
    side2.ArmyId = target >= 0 ? target : Target_Index(Game.State, target);
    side1.Outcome = result;
    side2.Outcome = result == 0 ? 3 : (result == 3 ? 0 : 1);
    // Empties the attacker's ranks while the outcome can still be a win, so a test can tell "won"
    // from "has units left". The counts must be refreshed after the raw memset.
    if (AttackerLosesEveryone) {
      std::memset(&Game.State.ArmyUnitsTable[size_t(army)], 0, sizeof(TArmyUnits));
      Army_UpdateCounts(Game.State, army);
    }
    return true;
  };

  EncountersTest() {
    MakeWorld(3, 2);
    Game.State.ArmyItemsTable.assign(Game.State.ArmyTable.size(), std::vector<int32_t>(1, 0));
    Game.State.ReplanLevels.assign(4, 0);
    Soldier = AddType();
    for (int32_t a = 1; a <= 3; ++a) Raise(a);
    // Distinctive values, so a test can recognise them on a captured building.
    Game.State.ArmyTable[1].CoatOfArms = 17;
    Game.State.ArmyTable[1].Faction = 2;
  }
  void Raise(int32_t army) {
    // The reset lets a test raise the same army again after it was beaten or emptied.
    Game.State.ArmyTable[size_t(army)].UnitCount = 0;
    Enlist(army, Soldier);
    Army_UpdateCounts(Game.State, army);
  }
  void Resolve(std::vector<int32_t> contacts) {
    Game.State.ContactList = contacts;
    AI_ResolveEncounter(Context, Outcome, Fight, 1);
  }
};

TEST_F(EncountersTest, UndefendedBuildingIsTakenWithoutAFight) {
  // Offers from the former owner, filled in so that their removal on capture can be seen.
  Building(1).HireSlots[0].UnitType = 5;
  Building(1).HireSlots[0].Available = 2;
  Resolve({-1});
  EXPECT_TRUE(Fought.empty());
  EXPECT_EQ(Building(1).OwnerArmy, 1);
  EXPECT_EQ(Building(1).OwnerFaction, 2);
  EXPECT_EQ(Building(1).CoatOfArms, 17);
  EXPECT_EQ(Game.State.ArmyTable[size_t(Target_Index(Game.State, 1))].CoatOfArms, 17);
  EXPECT_EQ(Building(1).HireSlots[0].UnitType, 0);
  EXPECT_EQ(Building(1).HireSlots[0].Available, 0);
}

TEST_F(EncountersTest, DefendedBuildingIsTakenOnlyAfterAWin) {
  // A unit in the garrison is what makes the building defended, so the contact now leads to a
  // fight.
  Raise(Target_Index(Game.State, 1));
  Results = {3};
  Resolve({-1});
  EXPECT_EQ(Fought, (std::vector<int32_t>{-1}));
  EXPECT_EQ(Building(1).OwnerArmy, -1);
  EXPECT_EQ(Game.State.ArmyTable[1].Alive, 0);

  // The lost fight left army 1 dead, so it is revived and manned again before the winning round.
  Game.State.ArmyTable[1].Alive = 1;
  Raise(1);
  Fought.clear();
  Results = {0};
  Resolve({-1});
  EXPECT_EQ(Building(1).OwnerArmy, 1);
}

// The series: which contacts are fought, and whether the building (a later contact) is taken.
TEST_F(EncountersTest, SeriesGoesOnWhileWonAndUnitsRemain) {
  Raise(Target_Index(Game.State, 1));
  // Results is empty, so both fights count as wins.
  Resolve({2, -1});
  EXPECT_EQ(Fought, (std::vector<int32_t>{2, -1}));
  EXPECT_EQ(Building(1).OwnerArmy, -1);  // only a building as the first contact is taken

  Game.State.ArmyTable[2].Alive = 1;
  Raise(2);
  Raise(Target_Index(Game.State, 1));
  Fought.clear();
  AttackerLosesEveryone = true;
  Resolve({2, -1});
  EXPECT_EQ(Fought, (std::vector<int32_t>{2}));

  Raise(1);
  Game.State.ArmyTable[2].Alive = 1;
  Raise(2);
  Fought.clear();
  AttackerLosesEveryone = false;
  // Outcome 1 is no win for side 1, so the series ends after army 2 although army 1 still has its
  // soldier.
  Results = {1};
  Resolve({2, 3});
  EXPECT_EQ(Fought, (std::vector<int32_t>{2}));
}

TEST_F(EncountersTest, ArmyWithoutAFitUnitLosesInsteadOfFighting) {
  // One point of health leaves the only soldier unfit, so the army is lost without the hook being
  // called, and the contact is recorded as its victor.
  Game.State.ArmyUnitsTable[1].Place(1).Health = 1;
  Army_UpdateCounts(Game.State, 1);
  Resolve({2});
  EXPECT_TRUE(Fought.empty());
  EXPECT_EQ(Game.State.ArmyTable[1].Alive, 0);
  EXPECT_EQ(Game.State.ArmyTable[1].Victor, 2);
}

TEST_F(EncountersTest, HeroLosingABuildingIsNoted) {
  // Each call hands the building to army 1, so the hero's ownership is restored before the next
  // one. A last argument of 0 gives the plain notice, and 2 gives the notice that carries that
  // number.
  Building(1).OwnerArmy = 0;
  Building_ChangeOwner(Context, Outcome.Notices, 1, 1, 0);
  Building(1).OwnerArmy = 0;
  Building_ChangeOwner(Context, Outcome.Notices, 1, 1, 0);
  Building(1).OwnerArmy = 0;
  Building_ChangeOwner(Context, Outcome.Notices, 1, 1, 2);
  Building(1).OwnerArmy = 0;
  Building_ChangeOwner(Context, Outcome.Notices, 1, 1, 2);
  EXPECT_EQ(Outcome.Notices, (std::vector<TNotice>{{NoticeBuildingTaken, 1, 1, 0},
                                                   {NoticeBuildingTaken, 1, 1, 0},
                                                   {NoticeBuildingTakenBy, 1, 1, 2}}));
  // Another owner's loss is not the hero's business; b 0 with a in no building does nothing.
  Building_ChangeOwner(Context, Outcome.Notices, 2, 1, 0);
  Building_ChangeOwner(Context, Outcome.Notices, 3, 0, 0);
  EXPECT_EQ(Outcome.Notices.size(), 3u);
  EXPECT_EQ(Building(1).OwnerArmy, 2);
}

TEST_F(EncountersTest, VillageKeepsItsHireSlots) {
  Scenario(2).Services[4] = 1;
  Building(2).HireSlots[1].UnitType = 5;
  Building(2).HireSlots[1].Available = 3;
  // With building number 0 the call falls back on the building the army stands in, here building
  // 2.
  Game.State.ArmyTable[1].Building = 2;
  Building_ChangeOwner(Context, Outcome.Notices, 1, 0, 0);
  EXPECT_EQ(Building(2).OwnerArmy, 1);
  EXPECT_EQ(Building(2).HireSlots[1].Available, 3);
}

}  // namespace
