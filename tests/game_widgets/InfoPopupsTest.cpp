/*
 * Checks the rules behind the information pop-ups with no window open: where a pop-up lands, which
 * army and relation stand for a building, when the garrison part is shown and how an income hint
 * is worded. The building tests write relations, owners and formations straight into the tables of
 * a fresh TWorld, then ask an Info_ function for its answer. Position, garrison and income cases
 * need no campaign and run from tables of inputs and expected results.
 */
#include <gtest/gtest.h>

#include "campaign/CampaignState.h"
#include "game/Widgets/InfoPopups.h"
#include "gamedata/Global/MapRecords.h"

namespace {

struct TPositionCase {
  int32_t X, Y, W, H, Left, Top;
};

TEST(InfoPopups, PositionKeptOnScreen) {
  // Each row is the requested point, the size and the expected corner on an 800 x 600 screen. For
  // 790 with width 200, centring gives 690, which would end at 890, so the left edge becomes 800 -
  // 200 = 600. For the oversized case the right-edge rule alone would give 800 - 900 = -100, so
  // the limit at 0 has to win.
  const TPositionCase cases[] = {
      {400, 300, 200, 100, 300, 250},  // centred on the point
      {790, 300, 200, 100, 600, 250},  // right edge: ends at the edge
      {10, 5, 200, 100, 0, 0},         // top left: starts at the corner
      {400, 590, 200, 100, 300, 500},  // bottom edge
      {400, 300, 900, 700, 0, 0},      // larger than the screen
  };
  for (const TPositionCase& c : cases) {
    int32_t left = -1, top = -1;
    Info_PopupPosition(c.X, c.Y, c.W, c.H, 800, 600, left, top);
    EXPECT_EQ(left, c.Left) << c.X << "," << c.Y;
    EXPECT_EQ(top, c.Top) << c.X << "," << c.Y;
  }
}

// Three scenario armies and one building whose garrison is army 4.
struct TWorld {
  TCampaignState State;
  TWorld() {
    // The counts must be set before the tables are sized from them. Garrisons are numbered after
    // the scenario armies, so building 1 gets army 3 + 1 = 4.
    State.ArmyCount = 3;
    State.BuildingCount = 1;
    CampaignState_SizeTables(State);
    State.BuildingStateTable[1].OwnerArmy = -1;
  }
  // Puts a living army into building 1 and writes the same relation in both directions; -5 is
  // stored as -100.
  void Inside(int32_t army, int32_t relationToPlayer) {
    State.ArmyTable[size_t(army)].Alive = 1;
    State.ArmyTable[size_t(army)].Building = 1;
    State.ArmyRelationTable[0][size_t(army)].Value = relationToPlayer * 20;
    State.ArmyRelationTable[size_t(army)][0].Value = relationToPlayer * 20;
  }
};

TEST(InfoPopups, BuildingArmyChoice) {
  {
    TWorld world;  // nobody anywhere: the garrison
    EXPECT_EQ(Info_BuildingArmy(world.State, 1), 4);
  }
  {
    TWorld world;  // a manned garrison comes first
    world.State.ArmyTable[4].Formation[1][2] = 1;
    world.Inside(2, -5);
    EXPECT_EQ(Info_BuildingArmy(world.State, 1), 4);
  }
  {
    TWorld world;  // empty garrison, a friendly and a hostile army inside: the hostile one
    world.Inside(1, 5);
    world.Inside(3, -5);
    EXPECT_EQ(Info_BuildingArmy(world.State, 1), 3);
  }
  {
    TWorld world;  // two friendly armies: the later one
    world.Inside(1, 5);
    world.Inside(2, 5);
    EXPECT_EQ(Info_BuildingArmy(world.State, 1), 2);
  }
  {
    TWorld world;  // a dead hostile army does not count
    world.Inside(1, 5);
    world.Inside(2, -5);
    world.State.ArmyTable[2].Alive = 0;
    EXPECT_EQ(Info_BuildingArmy(world.State, 1), 1);
  }
  TWorld world;
  EXPECT_EQ(Info_BuildingArmy(world.State, 0), -1);
  EXPECT_EQ(Info_BuildingArmy(world.State, 2), -1);
}

TEST(InfoPopups, BuildingRelation) {
  TWorld world;
  world.State.BuildingStateTable[1].OwnerArmy = 0;
  EXPECT_EQ(Info_BuildingRelation(world.State, 1), irOwn);
  world.State.BuildingStateTable[1].OwnerArmy = 2;
  const struct {
    int32_t Value;
    TInfoRelation Relation;
  } cases[] = {{-40, irHostile}, {0, irNeutral}, {40, irFriendly}};
  for (const auto& c : cases) {
    world.State.ArmyRelationTable[0][2].Value = c.Value;
    world.State.ArmyRelationTable[2][0].Value = c.Value;
    EXPECT_EQ(Info_BuildingRelation(world.State, 1), c.Relation) << c.Value;
    // An army has no neutral answer: the 0 that makes its building irNeutral makes the army itself
    // irFriendly.
    EXPECT_EQ(Info_ArmyRelation(world.State, 2), c.Value < 0 ? irHostile : irFriendly) << c.Value;
  }
  EXPECT_EQ(Info_RelationKey(irNeutral), "InfoRelationship_Neutral");
  EXPECT_EQ(uint32_t(Info_RelationColor(irHostile)), 0xFFFF1414u);
}

TEST(InfoPopups, GarrisonSection) {
  const struct {
    uint8_t Garrison, Village, Ruin;
    bool Shown;
  } cases[] = {{1, 0, 0, true}, {0, 0, 0, false}, {1, 1, 0, false}, {1, 0, 1, false}};
  for (const auto& c : cases) {
    TMapBuilding building{};
    building.Services[1] = c.Garrison, building.Services[4] = c.Village, building.Services[7] = c.Ruin;
    EXPECT_EQ(Info_GarrisonShown(building), c.Shown) << int(c.Garrison) << int(c.Village) << int(c.Ruin);
  }
}

TEST(InfoPopups, IncomeHintText) {
  // Each [#] becomes the amount. Text from <> on is dropped when PaysInto is false; when it is
  // true only the mark goes, and the name follows after a space, with or without a mark.
  const struct {
    std::u16string_view Text;
    bool PaysInto;
    std::u16string_view Expected;
  } cases[] = {
      {u"Gives [#] gold a day.", false, u"Gives 25 gold a day."},
      {u"[#] and [#]", false, u"25 and 25"},
      {u"Gives [#] gold<> to", false, u"Gives 25 gold"},
      {u"Gives [#] gold<> to", true, u"Gives 25 gold to Ravenhold"},
      {u"Gives [#] gold", true, u"Gives 25 gold Ravenhold"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Info_IncomeHintText(c.Text, 25, c.PaysInto, u"Ravenhold"), c.Expected);
}

}  // namespace
