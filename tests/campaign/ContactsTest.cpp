/*
 * Checks how an army's contacts with nearby armies and with a building it enters are found, ranked
 * and recorded. Each contact case places armies and sets relations, then runs Check, which
 * measures distances and asks Army_CheckContact for the outcome. Besides that result, the check
 * leaves its findings in the campaign state, such as ContactList, SiegeInfo and the replan levels,
 * and the tests read them there.
 */
#include <gtest/gtest.h>

#include "campaign/Contacts.h"
#include "campaign/MapDistance.h"
#include "tests/campaign/StrategicTestSupport.h"

namespace {

// The result is a whole number, at least the longer side and at most the sum of both: a 5 by 5
// offset gives 7, while a single diagonal step gives just 1.
TEST(MapDistanceTest, OctileDistanceOfPackedPoints) {
  struct Case {
    int32_t x1, y1, x2, y2, expected;
  };
  const Case cases[] = {
      {0, 0, 3, 5, 6}, {0, 0, 0, 0, 0}, {10, 10, 7, 10, 3}, {5, 0, 0, 5, 7}, {0, 0, 1, 1, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(Map_Distance(MapPoint_Pack(c.x1, c.y1), MapPoint_Pack(c.x2, c.y2)), c.expected)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  const float position[3] = {12.5f, 3.0f, 13.5f};
  EXPECT_EQ(Vec3_ToMapPoint(position), MapPoint_Pack(12, 14));  // halves go to the even neighbour
}

class ContactsTest : public ::testing::Test, protected TStrategicFixture {
 protected:
  void SetUp() override {
    MakeWorld(3, 2);
    // Forty cells between neighbours keep the armies out of contact until a test moves them.
    for (int32_t a = 0; a <= 3; ++a) Place(a, 200.0f + 40.0f * a, 200.0f);
    Game.State.NearDistances.assign(4, 0);
  }
  // The map is shared by the whole program: the covered vertices go back to open ground.
  void TearDown() override {
    for (const auto& [x, y] : Covered) Game.Map.MapVertices(x, y).CoveringBuilding = 0;
  }
  int32_t Check(int32_t a) {
    AI_Army_MeasureDistances(Game.State, a);
    return Army_CheckContact(Game.Campaign, a);
  }
  // The building's cell and the vertex it covers are set together, and the vertex is noted for
  // TearDown.
  void PutBuilding(int32_t b, int32_t x, int32_t y) {
    Scenario(b).CellX = int16_t(x);
    Scenario(b).CellZ = int16_t(y);
    Game.Map.MapVertices(x, y).CoveringBuilding = uint16_t(b);
    Covered.emplace_back(x, y);
  }
  std::vector<std::pair<int32_t, int32_t>> Covered;
  void EnterBuilding(int32_t a, int32_t b) {
    Army(a).Building = b;
    Army(a).BuildingChanged = 1;
  }
};

TEST_F(ContactsTest, FriendlyArmiesMeetWithinThreeCells) {
  Place(1, 300.0f, 300.0f);
  Place(2, 303.0f, 300.0f);
  EXPECT_EQ(Check(1), ContactFriendly);
  EXPECT_EQ(Game.State.ArmyRelationTable[1][2].LastMeeting, Game.State.GameClock);
  Place(2, 300.0f, 304.0f);
  Game.State.GameClock = 50;
  EXPECT_EQ(Check(1), ContactNone);
  EXPECT_NE(Game.State.ArmyRelationTable[1][2].LastMeeting, 50);
  EXPECT_EQ(Game.State.SiegeInfo.Attacker, SiegeInfo_NoAssault);
}

TEST_F(ContactsTest, MeetingByteAsksBothForAnUrgentReplan) {
  Place(1, 300.0f, 300.0f);
  Place(2, 302.0f, 300.0f);
  Army(1).PatrolCount = 1;
  Army(1).PatrolPoints[0].Radius = 5;
  Army(2).TaskKind = 4;
  Game.State.ReplanLevels.assign(4, 0);
  // The byte stands in army 2's row, yet the check of army 1 finds it and raises both replan
  // levels to 5.
  Game.State.ArmyRelationTable[2][1].Meeting = 1;
  EXPECT_EQ(Check(1), ContactMeeting);
  EXPECT_EQ(Game.State.ReplanLevels[1], 5);
  EXPECT_EQ(Game.State.ReplanLevels[2], 5);
}

TEST_F(ContactsTest, LaterFriendlyArmyReplacesBattleButHostileStaysListed) {
  Place(1, 301.0f, 300.0f);
  Place(2, 302.0f, 300.0f);
  Relate(3, 1, -40);
  Place(3, 300.0f, 301.0f);
  // Army 1 is hostile and army 2, looked at later, is not: the result is the friendly one, but
  // army 1 remains in the list.
  EXPECT_EQ(Check(3), ContactFriendly);
  EXPECT_EQ(Game.State.ContactList, std::vector<int32_t>({1}));
  Relate(3, 2, -40);
  EXPECT_EQ(Check(3), ContactBattle);
  EXPECT_EQ(Game.State.ContactList, std::vector<int32_t>({1, 2}));
}

TEST_F(ContactsTest, HeroMeetingSetsContactArmyAndHiddenArmyMeetsNobody) {
  Place(0, 300.0f, 300.0f);
  Place(1, 300.0f, 301.0f);
  Relate(0, 1, -40);
  EXPECT_EQ(Check(0), ContactBattle);
  EXPECT_EQ(Game.State.ContactArmy, 1);
  Army(1).Hidden = 1;
  // Hiding works one way: army 1 still meets the hero in its own check, while the hero's check no
  // longer finds army 1.
  EXPECT_EQ(Check(1), ContactFriendly);
  EXPECT_EQ(Check(0), ContactNone);
}

TEST_F(ContactsTest, BuildingsAreEnteredTakenOrAssaulted) {
  PutBuilding(1, 340, 340);
  Place(1, 340.0f, 340.0f);
  EnterBuilding(1, 1);
  // Ownerless: taken; its garrison defends it.
  EXPECT_EQ(Check(1), ContactDefended);
  // A garrison is listed as its building's number made negative, an army as its own number.
  EXPECT_EQ(Game.State.ContactList, std::vector<int32_t>({-1}));
  // A village does not defend with its garrison.
  Scenario(1).Services[4] = 1;
  EXPECT_EQ(Check(1), ContactUndefended);
  EXPECT_TRUE(Game.State.ContactList.empty());
  // Owned by a friend: entered.
  Building(1).OwnerArmy = 2;
  EXPECT_EQ(Check(1), ContactEnter);
  // Owned by an enemy and fortified: assault with the garrison's archers on the volley.
  Scenario(1).Services[4] = 0;
  Scenario(1).Services[0] = 1;
  Relate(1, 2, -40);
  Building(1).SiegeVolley = 7;
  Building(1).SiegeValue = 30;
  Building(1).SiegeLevel = 2;
  TUnit& archer = Game.GiveUnit(Garrison(1), 5, 5);
  archer.AttackClass = 13;
  archer.CurrentStats.AttackShot = 4;
  EXPECT_EQ(Check(1), ContactAssault);
  const TSiegeInfo& siege = Game.State.SiegeInfo;
  EXPECT_EQ(siege.Attacker, 1);
  EXPECT_EQ(siege.AttackerSide, 1);
  // SiegeVolley 7 plus the one archer's AttackShot 4.
  EXPECT_EQ(siege.Volley, 11);
  EXPECT_EQ(siege.SiegeValue, 30);
  EXPECT_EQ(siege.SiegeLevel, 2);
  // An enemy army inside a building to take is listed and fought, the assault still comes first.
  Place(2, 341.0f, 340.0f);
  Army(2).Building = 1;
  EXPECT_EQ(Check(1), ContactAssault);
  EXPECT_EQ(Game.State.ContactList, std::vector<int32_t>({-1, 2}));
  // Without the fortification the same contacts give a defended building, and the attacker noted
  // by the last check must be cleared.
  Scenario(1).Services[0] = 0;
  EXPECT_EQ(Check(1), ContactDefended);
  EXPECT_EQ(Game.State.SiegeInfo.Attacker, SiegeInfo_NoAssault);
}

TEST_F(ContactsTest, EnemyInsideTheSameBuildingIsFoughtAtAnyDistanceAndEnteringNeverReplacesIt) {
  PutBuilding(2, 360, 360);
  Building(2).OwnerFaction = 0;
  Place(1, 360.0f, 360.0f);
  EnterBuilding(1, 2);
  // Ten cells off on both axes, well past the three-cell reach in the open; being in building 2 is
  // what brings the battle.
  Place(3, 370.0f, 370.0f);
  Army(3).Building = 2;
  Relate(1, 3, -40);
  EXPECT_EQ(Check(1), ContactBattle);
  Relate(1, 3, 0);
  EXPECT_EQ(Check(1), ContactEnter);
}

TEST_F(ContactsTest, BadArmyNumberIsRefused) {
  EXPECT_EQ(Army_CheckContact(Game.Campaign, 99), ContactNone);
  EXPECT_EQ(Army_CheckContact(Game.Campaign, -1), ContactNone);
  AI_Army_MeasureDistances(Game.State, 42);
  EXPECT_EQ(Game.State.NearestDistance, 1111);
}

}  // namespace
