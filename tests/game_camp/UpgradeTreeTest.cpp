// Upgrade trees built, placed and stated from unit types and talents made in code.
#include <gtest/gtest.h>

#include "engine/Tv6_System/ErrorText.h"
#include "game/Camp/UpgradeTree.h"
#include "gamedata/Global/RulesTables.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

// Checks the upgrade tree on small rule tables the tests fill themselves, so each expected node,
// position and state can be worked out by hand. The usual path is to make types or talents, build
// or add nodes, link them to get child indexes and places, then set states, and each step reads
// what the one before left in the tree's node list. Click tests go on to spend a level-up on a
// unit in the campaign state. Error text is shared by the whole process, so tests that read it
// clear it before and after.
class UpgradeTreeTest : public ::testing::Test, protected TUnitCampaignFixture {
 protected:
  void SetUp() override { Game.MakeArmies(1, 0); }
  // A new type leading to the given ones.
  int32_t Line(std::initializer_list<int32_t> next) {
    // The types passed in must exist before this call, so lines are written leaves first and the
    // root last. An empty list makes a leaf.
    const int32_t type = AddType();
    int i = 0;
    // The index is not checked against the size of NextUnit, so the list must fit it.
    for (const int32_t n : next) Type(type).NextUnit[i++] = n;
    return type;
  }
  // Gives the first match in node order, which matters when one type stands in the tree twice. A
  // missing type fails the test but still returns node 0, so the tree must not be empty.
  const TTreeNode& NodeOf(const TUpgradeTree& tree, int32_t type) {
    for (const auto& node : tree.Nodes)
      if (node.UnitType == type) return node;
    ADD_FAILURE() << "no node of type " << type;
    return tree.Nodes[0];
  }
  // States come in node order, which for talents is the order they were added, not the order of
  // prerequisites.
  std::vector<uint8_t> States(const TUpgradeTree& tree) {
    std::vector<uint8_t> states;
    for (const auto& node : tree.Nodes) states.push_back(node.State);
    return states;
  }
};

TEST_F(UpgradeTreeTest, TwoSingleLeafChildrenStandAt97WithTwoLeavesAnd50WithMore) {
  // A root with two leaves.
  const int32_t a = Line({}), b = Line({}), small = Line({a, b});
  TUpgradeTree tree;
  // The result is the number of leaves, not of nodes: 2 here, though the tree has three nodes.
  EXPECT_EQ(tree.BuildForUnitType(*Rules, a), 2);
  tree.Link(*Rules, 500, 0);
  EXPECT_EQ(NodeOf(tree, small).X, 500);
  // The root stands 905 below the given y, and each level above it is 115 higher.
  EXPECT_EQ(NodeOf(tree, small).Y, 905);
  EXPECT_EQ(NodeOf(tree, a).X, 500 - 97);
  // The sign of Link tells the side, negative being left. Here -2 goes with the wide step of 97,
  // while the step of 50 below has -1 and a child straight above has 0.
  EXPECT_EQ(NodeOf(tree, a).Link, -2);
  EXPECT_EQ(NodeOf(tree, b).X, 500 + 97);
  EXPECT_EQ(NodeOf(tree, b).Y, 905 - 115);

  // Four leaves: the two pairs at +-97 from the root, each pair's leaves at +-50 from its parent.
  const int32_t l1 = Line({}), l2 = Line({}), r1 = Line({}), r2 = Line({});
  const int32_t left = Line({l1, l2}), right = Line({r1, r2}), root = Line({left, right});
  tree.Clear();
  EXPECT_EQ(tree.BuildForUnitType(*Rules, r2), 4);
  tree.Link(*Rules, 500, 100);
  EXPECT_EQ(tree.Nodes[0].UnitType, root);
  EXPECT_EQ(NodeOf(tree, left).X, 500 - 97);
  EXPECT_EQ(NodeOf(tree, right).X, 500 + 97);
  // Offsets add up along the path: 500 - 97 = 403 for the parent, then 403 - 50 = 353 for its left
  // leaf.
  EXPECT_EQ(NodeOf(tree, l1).X, 500 - 97 - 50);
  EXPECT_EQ(NodeOf(tree, l2).X, 500 - 97 + 50);
  EXPECT_EQ(NodeOf(tree, r1).Link, -1);
  EXPECT_EQ(NodeOf(tree, r2).Y, 100 + 905 - 2 * 115);
}

TEST_F(UpgradeTreeTest, ThreeChildrenPutTheFirstSingleLeafStraightAbove) {
  const int32_t leaf = Line({}), x = Line({}), y = Line({}), z = Line({});
  // The unnamed second leaf of pairB brings the leaves to five: x, y, leaf, z and this one.
  const int32_t pairA = Line({x, y}), pairB = Line({z, Line({})});
  // The leaf is put between the pairs in the list, and the pairs take the sides in their listed
  // order.
  const int32_t root = Line({pairA, leaf, pairB});
  TUpgradeTree tree;
  EXPECT_EQ(tree.BuildForUnitType(*Rules, root), 5);
  tree.Link(*Rules, 0, 0);
  EXPECT_EQ(NodeOf(tree, leaf).Link, 0);
  EXPECT_EQ(NodeOf(tree, pairA).X, -97);
  EXPECT_EQ(NodeOf(tree, pairB).X, 97);
}

TEST_F(UpgradeTreeTest, TheRootIsTheHighestNumberedTypeLeadingUp) {
  // The leaf has two parents. The climb takes high, the larger number, and goes on to top, while
  // low has nothing leading to it and is its own root.
  const int32_t leaf = Line({}), low = Line({leaf}), high = Line({leaf}), top = Line({high});
  EXPECT_EQ(UpgradeTree_FindRoot(*Rules, leaf), top);
  EXPECT_EQ(UpgradeTree_FindRoot(*Rules, low), low);
  TUpgradeTree tree;
  // Type numbers run from 1 to UnitCount. Both neighbours of that range count no leaves and leave
  // no node behind.
  EXPECT_EQ(tree.AddUnitNode(*Rules, 0, 0), 0);
  EXPECT_EQ(tree.AddUnitNode(*Rules, Rules->UnitCount + 1, 0), 0);
  EXPECT_TRUE(tree.Nodes.empty());
}

// Mod data may lead a line back into itself: the walk stops at the repeated type with one line.
TEST_F(UpgradeTreeTest, ANextUnitCycleStopsTheWalkWithOneErrorLine) {
  const int32_t a = Line({}), b = Line({a}), c = Line({b});
  Type(a).NextUnit[0] = c;
  // A second loop, from c straight to itself, so the data repeats a type in two places and still
  // may give just one error line.
  Type(c).NextUnit[1] = c;
  Engine_ClearErrorText();
  TUpgradeTree tree;
  EXPECT_EQ(tree.BuildForUnitType(*Rules, b), 1);
  EXPECT_EQ(tree.Nodes.size(), 3u);
  tree.Link(*Rules, 0, 0);
  // Linking and setting states walk the same looping data, so they run before the error text is
  // read: they must neither hang nor add a line.
  tree.SetStates(*Rules, b, true);
  const std::string errors = Engine_ErrorText();
  EXPECT_NE(errors.find("NEXTUNIT CYCLE"), std::string::npos);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  Engine_ClearErrorText();
}

TEST_F(UpgradeTreeTest, TheTypeAndItsAncestorsAreLearnedAndItsChildrenAvailableOnlyWithALevelUp) {
  const int32_t l1 = Line({}), l2 = Line({}), other = Line({}), mid = Line({l1, l2}),
                root = Line({mid, other});
  TUpgradeTree tree;
  tree.BuildForUnitType(*Rules, mid);
  tree.Link(*Rules, 0, 0);
  ASSERT_EQ(tree.Nodes[0].UnitType, root);
  // Without a level-up even the direct children of mid stay locked.
  tree.SetStates(*Rules, mid, false);
  for (const auto& node : tree.Nodes)
    EXPECT_EQ(node.State, node.UnitType == mid || node.UnitType == root ? NodeLearned : NodeLocked)
        << node.UnitType;
  tree.SetStates(*Rules, mid, true);
  EXPECT_EQ(NodeOf(tree, l1).State, NodeAvailable);
  EXPECT_EQ(NodeOf(tree, l2).State, NodeAvailable);
  // A sibling branch stays locked even with a level-up, since only children of the unit's present
  // type open.
  EXPECT_EQ(NodeOf(tree, other).State, NodeLocked);
}

TEST_F(UpgradeTreeTest, TalentsAreLinkedByPrerequisiteAndOpenWithALevelUp) {
  // Group 20: place 1 open, place 2 after 1, place 3 after 2.
  for (int32_t p = 1; p <= 3; ++p) {
    Rules->BonusTTXTable[20][p].Type = uint8_t(170 + p);
    // Previous is a place within the group, and 0 means no prerequisite.
    Rules->BonusTTXTable[20][p].Previous = p - 1;
    Rules->BonusTypeIndex[size_t(170 + p)] = {20, p};
  }
  Rules->BonusGroupCounts[20] = 3;
  TUpgradeTree tree;
  // Added in reverse, so node 0 is 173 and node 2 is 171. Linking therefore has to find children
  // by prerequisite and not by position in the list.
  for (int32_t t = 173; t >= 171; --t) tree.AddTalent(*Rules, t, 10 * t, 0, 60, 60);
  tree.Link(*Rules);
  EXPECT_EQ(tree.Nodes[2].Child[0], 1);  // 171 leads to 172
  EXPECT_EQ(tree.Nodes[1].Child[0], 0);
  TUnit hero{};
  tree.SetTalentStates(*Rules, hero, false);
  EXPECT_EQ(States(tree), (std::vector<uint8_t>{NodeLocked, NodeLocked, NodeLocked}));
  tree.SetTalentStates(*Rules, hero, true);
  EXPECT_EQ(States(tree), (std::vector<uint8_t>{NodeLocked, NodeLocked, NodeAvailable}));
  // Learned talents are bits: 171 is byte 21, bit 3. With it set, 171 turns learned and 172 takes
  // its place as the available one.
  hero.BonusSet[171 / 8] |= uint8_t(1 << (171 % 8));
  tree.SetTalentStates(*Rules, hero, true);
  EXPECT_EQ(States(tree), (std::vector<uint8_t>{NodeLocked, NodeAvailable, NodeLearned}));
}

TEST_F(UpgradeTreeTest, TalentButtonsAreTheCommonEightAndTheHeroTypesSix) {
  Rules->BonusTypeIndex[171] = {20, 1};
  Rules->BonusTypeIndex[179] = {20, 2};
  Rules->BonusTTXTable[20][2].Previous = 1;
  TUpgradeTree tree;
  // Every button gets the same rectangle, as only the nodes and their links are checked here.
  auto everyButton = [](const char*, TButtonRect& rect) {
    rect = {10, 20, 60, 60};
    return true;
  };
  Tent_BuildTalentTree(tree, *Rules, 1, everyButton);
  ASSERT_EQ(tree.Nodes.size(), 14u);
  EXPECT_EQ(tree.Nodes[8].Talent, 179);
  EXPECT_EQ(tree.Nodes[0].Child[0], 8);  // tIronHealth after tCommander
  Tent_BuildTalentTree(tree, *Rules, 3, everyButton);
  // The tree is not cleared between builds, so a build has to replace the old nodes: 8 remain, not
  // 14 + 8.
  EXPECT_EQ(tree.Nodes.size(), 8u);
  // A button the lookup refuses gets no node, and the others are still built.
  Tent_BuildTalentTree(tree, *Rules, 2, [](const char* name, TButtonRect&) { return name[2] != 'S'; });
  EXPECT_EQ(tree.Nodes.size(), 13u);  // b_Stream missing
  EXPECT_EQ(Tent_TalentButtonsFor(1).size(), 14u);
  EXPECT_EQ(Tent_TalentButtonsFor(2).back().Talent, 196);
  EXPECT_EQ(Tent_TalentButtonsFor(6)[8].Talent, 185);
  EXPECT_EQ(Tent_TalentButtonsFor(3).size(), 8u);
}

TEST_F(UpgradeTreeTest, AClickOnAnAvailableNodeSpendsTheLevelUp) {
  const int32_t next = Line({}), start = Line({next});
  // The hero takes place 1, so the unit enlisted next stands at place 2, the last argument of the
  // clicks below.
  Enlist(HeroArmy, 1);
  TUnit& unit = Enlist(HeroArmy, start);
  unit.PendingUpgrades = 1;
  TUpgradeTree tree;
  tree.BuildForUnitType(*Rules, start);
  tree.Link(*Rules);
  tree.SetStates(*Rules, start, true);
  // The learned root does nothing, nor a unit line read for the hero's place.
  EXPECT_FALSE(UpgradeTree_NodeClick(tree, Context, 0, 2));
  // The hero gets a level-up too, so the refusal cannot come from having none to spend.
  Game.State.ArmyUnitsTable[HeroArmy].Place(1).PendingUpgrades = 1;
  EXPECT_FALSE(UpgradeTree_NodeClick(tree, Context, 1, 1));
  EXPECT_EQ(Game.State.ArmyUnitsTable[HeroArmy].Place(1).PendingUpgrades, 1);
  EXPECT_TRUE(UpgradeTree_NodeClick(tree, Context, 1, 2));
  EXPECT_EQ(unit.TypeIndex, next);
  EXPECT_EQ(unit.PendingUpgrades, 0);
}

TEST_F(UpgradeTreeTest, TheHeroLearnsNoTalentPastTheTwentyFourth) {
  Rules->BonusTTXTable[20][1].Type = 171;
  Rules->BonusTypeIndex[171] = {20, 1};
  Rules->BonusGroupCounts[20] = 1;
  TUpgradeTree tree;
  tree.AddTalent(*Rules, 171, 0, 0, 60, 60);
  tree.Link(*Rules);
  // Set by hand, so that the hero's level alone decides whether the click is taken.
  tree.Nodes[0].State = NodeAvailable;
  TUnit& hero = Enlist(HeroArmy, 1);
  struct Case {
    int32_t level;
    bool spent;
  };
  // The refused level comes first, because the accepted click teaches the talent and would change
  // the second case.
  for (const Case c : {Case{25, false}, Case{24, true}}) {
    hero.ExperienceLevel = c.level;
    hero.PendingUpgrades = 1;
    EXPECT_EQ(UpgradeTree_NodeClick(tree, Context, 0, 1), c.spent) << c.level;
    EXPECT_EQ(hero.PendingUpgrades, c.spent ? 0 : 1);
  }
  // The talent goes to the slot of the hero's level less one: level 24 fills index 23.
  EXPECT_EQ(hero.Talents[23], 171);
}

TEST(UpgradeTreeDraw, PulseSwingsOverOnePeriodAndTheHoverFadeTakes120Ms) {
  struct Case {
    int64_t now;
    int32_t k, r, alpha;
  };
  // Available frames swing 128..255; the selection glow 0..140.
  for (const Case c :
       {Case{0, 127, 128, 255}, Case{600, 127, 128, 128}, Case{1200, 127, 128, 255}, Case{300, 140, 0, 70},
        Case{900, 140, 0, 70}, Case{1799, 140, 0, 1}, Case{2400, 140, 0, 140}})
    EXPECT_EQ(UpgradeTree_Pulse(c.now, c.k, c.r), c.alpha) << c.now;
  // Halfway through the fade 255 * 60 / 120 is cut to 127. Fading out subtracts that from 255,
  // hence 128 below. A time of -1 means the hover has not begun or not ended.
  EXPECT_EQ(UpgradeTree_HoverFade(1060, 1000, -1), 127);
  EXPECT_EQ(UpgradeTree_HoverFade(5000, 1000, -1), 255);
  EXPECT_EQ(UpgradeTree_HoverFade(1060, -1, 1000), 128);
  EXPECT_EQ(UpgradeTree_HoverFade(1200, -1, 1000), 0);
  EXPECT_EQ(UpgradeTree_HoverFade(1200, -1, -1), 0);
  EXPECT_EQ(UpgradeTree_ArrowOffset(-3).X, 47);
  EXPECT_EQ(UpgradeTree_ArrowOffset(3).X, -70);
  EXPECT_EQ(UpgradeTree_ArrowOffset(1).Y, 85);
}

}  // namespace

namespace {

// Two types of a line may upgrade to the same type: no cycle, the type stands under both.
TEST_F(UpgradeTreeTest, TwoPathsToOneTypeAreNoCycle) {
  const int32_t top = Line({}), mid = Line({top}), root = Line({mid, top});
  Engine_ClearErrorText();
  TUpgradeTree tree;
  // The shared type counts as a leaf under each parent, giving two leaves and four nodes: root,
  // mid and top twice. A repeat is a cycle only along one path from the root.
  EXPECT_EQ(tree.BuildForUnitType(*Rules, top), 2);
  tree.Link(*Rules, 0, 0);
  EXPECT_EQ(Engine_ErrorText(), "");
  ASSERT_EQ(tree.Nodes.size(), 4u);
  EXPECT_EQ(tree.Nodes[0].UnitType, root);
  EXPECT_EQ(tree.Nodes[0].ChildCount(), 2);
  EXPECT_EQ(NodeOf(tree, mid).ChildCount(), 1);
  Engine_ClearErrorText();
}

}  // namespace
