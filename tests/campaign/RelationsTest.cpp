#include <gtest/gtest.h>

#include "campaign/Relations.h"
#include "tests/campaign/EconomyTestSupport.h"

namespace {

class RelationsTest : public ::testing::Test, protected TEconomyFixture {
 protected:
  void SetUp() override { MakeWorld(2, 1); }
  void SetRelation(int32_t a, int32_t b, int16_t value) {
    Game.State.ArmyRelationTable[size_t(a)][size_t(b)].Value = value;
  }
};

TEST_F(RelationsTest, CombinesBothDirectionsAndScalesByTwenty) {
  struct {
    int16_t x, y;
    uint8_t direction;
    int32_t result;
  } const cases[] = {
      {50, -30, 0, 1}, {50, -30, 1, -1}, {19, 0, 0, 0},    {-19, 0, 0, 0},  {-20, 0, 0, -1},
      {100, 0, 0, 5},  {100, 50, 0, 5},  {-40, 90, 0, -2}, {-40, 90, 1, 2}, {30, -30, 0, 0},
  };
  for (const auto& c : cases) {
    SetRelation(1, 2, c.x);
    SetRelation(2, 1, c.y);
    EXPECT_EQ(Relation_Get(Game.State, 1, 2, c.direction), c.result)
        << c.x << " " << c.y << " direction " << int(c.direction);
  }
}

TEST_F(RelationsTest, BuildingsReadTheirOwnerArmyOrFactionAndAreHostileWithNeither) {
  EXPECT_EQ(Relation_Get(Game.State, 1, -1, 0), -1);
  EXPECT_EQ(Relation_Get(Game.State, 0, -1, 1), -1);

  Building(1).OwnerArmy = 2;
  SetRelation(1, 2, 60);
  SetRelation(2, 1, 0);
  EXPECT_EQ(Relation_Get(Game.State, 1, -1, 0), 3);

  Building(1).OwnerArmy = -1;
  Building(1).OwnerFaction = 1;
  Game.State.FactionRelationTable = {{0, 60}, {-25, 0}};
  Army(1).Faction = 0;
  EXPECT_EQ(Relation_Get(Game.State, 1, -1, 0), 1);   // (60 - 25) div 20
  EXPECT_EQ(Relation_Get(Game.State, 1, -1, 1), -1);  // -25 div 20
}

TEST_F(RelationsTest, OutOfRangeSidesReadNeutral) {
  EXPECT_EQ(Relation_Get(Game.State, 7, 1, 0), 0);
  EXPECT_EQ(Relation_Get(Game.State, 1, 9, 0), 0);
  EXPECT_EQ(Relation_Get(Game.State, 1, -5, 0), 0);
  Building(1).OwnerArmy = 40;
  EXPECT_EQ(Relation_Get(Game.State, 1, -1, 0), 0);
}

TEST_F(RelationsTest, OnePostOfRadiusZeroIsStationaryAndNeverReplans) {
  TGameArmy& army = Army(1);
  EXPECT_TRUE(Army_UpdateStationary(Game.State, 1));   // no points, no task
  EXPECT_FALSE(Army_UpdateStationary(Game.State, 0));  // the hero moves
  army.PatrolCount = 1;
  army.PatrolPoints[0] = {300, 300, 0, 0};
  EXPECT_TRUE(Army_UpdateStationary(Game.State, 1));
  EXPECT_EQ(army.Stationary, 1);
  Army_RequestReplan(Game.State, 1, 3);
  EXPECT_EQ(Game.State.ReplanLevels[1], 0);
  EXPECT_EQ(Game.State.PendingReplans, 0);

  army.PatrolPoints[0].Radius = 5;
  EXPECT_FALSE(Army_UpdateStationary(Game.State, 1));
  Army_RequestReplan(Game.State, 1, 3);
  Army_RequestReplan(Game.State, 1, 2);  // lower levels never lower the pending one
  Army_RequestReplan(Game.State, 1, 5);
  Army_RequestReplan(Game.State, 2, 5);  // no points, no task: nothing to plan
  EXPECT_EQ(Game.State.ReplanLevels[1], 5);
  EXPECT_EQ(Game.State.ReplanLevels[2], 0);
  EXPECT_EQ(Game.State.PendingReplans, 1);
}

TEST_F(RelationsTest, PatrolAreaHoldsItsRadiusAndCorridorButNotTheCorridorsEnd) {
  Game.State.Paths.MapLimit = 896;
  TGameArmy& army = Army(1);
  army.PatrolCount = 2;
  army.PatrolPoints[0] = {200, 200, 0, 4};
  army.PatrolPoints[1] = {240, 200, 0, 4};
  auto inside = [&](int32_t x, int32_t y) {
    return Army_InPatrolArea(Game.Campaign, 1, Economy_PackPoint(x, y));
  };
  EXPECT_TRUE(inside(204, 200));   // on the radius
  EXPECT_TRUE(inside(202, 203));   // 3 + 2 div 2
  EXPECT_FALSE(inside(205, 200));  // just past it
  EXPECT_FALSE(inside(220, 202));  // between the points, not joined
  EXPECT_FALSE(inside(128, 200));  // the map's band
  Game.Map.MapVertices(202, 200).VertexKind = 1;
  EXPECT_FALSE(inside(202, 200));  // a vertex outside every patrol area

  army.PatrolPoints[1].Kind = 2;
  EXPECT_TRUE(inside(202, 200));  // the corridor ignores the vertex kind
  Game.Map.MapVertices(202, 200).VertexKind = 0;
  EXPECT_TRUE(inside(220, 202));   // in the corridor
  EXPECT_FALSE(inside(220, 204));  // as wide as the radii: 4 is not below 4
  army.PatrolCount = 0;
  EXPECT_FALSE(inside(200, 200));

  // The corridor widens from radius 0 to 8; at its end (t = L) only the point's radius counts.
  army.PatrolCount = 2;
  army.PatrolPoints[0] = {200, 200, 0, 0};
  army.PatrolPoints[1] = {240, 200, 2, 8};
  EXPECT_TRUE(inside(230, 205));   // width 6 at t = 30
  EXPECT_FALSE(inside(210, 203));  // width 2 at t = 10
  EXPECT_TRUE(inside(240, 208));
}

}  // namespace
