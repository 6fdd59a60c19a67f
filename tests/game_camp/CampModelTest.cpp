// The camp's window-free decisions over units and rules made in code: the equipment slots, the
// page switches, the unit-line trees of the roster places, the take-horse switch and the close.
#include <gtest/gtest.h>

#include "game/Camp/CampModel.h"
#include "gamedata/Global/RulesNames.h"
#include "gamedata/Global/RulesTables.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

class CampModelTest : public ::testing::Test, protected TUnitCampaignFixture {
 protected:
  void SetUp() override { Game.MakeArmies(2, 0); }
  int32_t Line(std::initializer_list<int32_t> next) {
    const int32_t type = AddType();
    int i = 0;
    for (const int32_t n : next) Type(type).NextUnit[i++] = n;
    return type;
  }
};

TEST_F(CampModelTest, SlotsShowEquipmentOwnItemsApartAndRiderSlotsOnlyForRiders) {
  TUnit unit{};
  for (int32_t s = 0; s < UnitEquipSlots; ++s) unit.Equipment[s] = 100 + s;
  unit.DefaultEquipment[0] = 100;  // the own right-hand item is held
  unit.DefaultEquipment[1] = 55;   // the own left-hand item is not
  unit.DefaultEquipment[2] = 102;  // the own helmet is worn
  unit.DefaultEquipment[3] = 66;
  struct Case {
    int32_t slot;
    bool rider;
    int32_t item;
  };
  const Case cases[] = {
      {0, false, 104},                   // s_t1: talisman place 5
      {4, false, 101},                   // s_w2: place 2, not the own item
      {5, false, 0},                     // s_w1: place 1 holds the own item
      {6, false, 0},                     // s_Helmet: the own helmet
      {7, false, 103},                   // s_Armor: place 4
      {8, false, 108},                   // s_b1: place 9
      {9, false, 109},                   // s_b2: place 10
      {10, false, 0},                    // s_b3: never filled
      {11, false, 0},  {11, true, 111},  // s_b4: place 12, riders only
      {12, false, 0},  {12, true, 112},  // s_Horse
      {13, false, 0},  {13, true, 113},  // s_Pike
      {14, false, 55}, {15, false, 100}, {16, false, 102}, {17, false, 66},  // own items
      {-1, true, 0},   {18, true, 0},
  };
  for (const Case& c : cases) {
    unit.Horse = c.rider;
    EXPECT_EQ(Tent_SlotItem(unit, c.slot), c.item) << "slot " << c.slot << " rider " << c.rider;
  }
  // The small slots stand beside their cells, by the cell and small slot sizes.
  EXPECT_EQ(TentSlots[14].Dx, -54);
  EXPECT_EQ(TentSlots[17].Dy, 86);
}

TEST_F(CampModelTest, PageSwitchesFollowThePageTheHeroTypeAndRiding) {
  struct Case {
    int32_t page, heroType;
    bool rider;
    TTentPageVariables v;
  };
  const Case cases[] = {
      {1, 1, true, {1, 1, 1, 0, 0, 1}},  {1, 2, false, {1, 1, 0, 0, 1, 0}},
      {1, 6, false, {1, 1, 0, 1, 0, 0}}, {1, 3, false, {1, 0, 0, 0, 0, 0}},  // only the common eight
      {3, 1, true, {1, 0, 0, 0, 0, 1}},  {-3, 1, false, {0, 0, 0, 0, 0, 0}},
      {-1, 1, true, {0, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    const TTentPageVariables v = Tent_PageVariables(c.page, c.heroType, c.rider);
    EXPECT_EQ(std::tie(v.Upg, v.UpgHero, v.UpgKnight, v.UpgBaroness, v.UpgMystic, v.Horse),
              std::tie(c.v.Upg, c.v.UpgHero, c.v.UpgKnight, c.v.UpgBaroness, c.v.UpgMystic, c.v.Horse))
        << "page " << c.page << " hero type " << c.heroType;
  }
}

TEST_F(CampModelTest, UnitsOfOneLineShareATreeAndANewLineAddsOneThatStays) {
  const int32_t top = Line({}), recruit = Line({top});
  const int32_t other = Line({});
  Enlist(HeroArmy, 1);
  Enlist(HeroArmy, recruit);
  Enlist(HeroArmy, top);
  TTentTrees trees;
  Tent_AssignTrees(trees, Context, HeroArmy, 700, 0);
  ASSERT_EQ(trees.Lines.size(), 1u);
  EXPECT_EQ(trees.OfPlace[1], -1);  // the hero has talents, not a line
  EXPECT_EQ(trees.OfPlace[2], 0);
  EXPECT_EQ(trees.OfPlace[3], 0);
  EXPECT_EQ(trees.Lines[0].Nodes[0].UnitType, recruit);
  EXPECT_EQ(trees.Lines[0].Nodes[0].X, 700);

  // A named character is looked up by its base type.
  TUnit& named = Enlist(HeroArmy, other);
  named.TypeIndex = -4, named.BaseType = other;
  Tent_AssignTrees(trees, Context, HeroArmy, 700, 0);
  ASSERT_EQ(trees.Lines.size(), 2u);
  EXPECT_EQ(trees.OfPlace[4], 1);
  // The next opening without that unit keeps its tree.
  Game.State.ArmyTable[HeroArmy].UnitCount = 3;
  Tent_AssignTrees(trees, Context, HeroArmy, 700, 0);
  EXPECT_EQ(trees.Lines.size(), 2u);
  EXPECT_EQ(trees.OfPlace[4], -1);
}

TEST_F(CampModelTest, TheTakeHorseSwitchNeedsAHorseAndSwapsTheLanceIn) {
  const int32_t horse = AddItem(TItemType::Horse), lance = AddItem(TItemType::Lance);
  const int32_t rider = AddType();
  Type(rider).Horse = 1;
  Enlist(HeroArmy, 1);
  TUnit& unit = Enlist(HeroArmy, rider);
  const TUnit before = unit;
  EXPECT_FALSE(Tent_TakeHorse(Context, HeroArmy, 2));
  EXPECT_EQ(std::memcmp(&unit, &before, sizeof unit), 0);
  EXPECT_FALSE(Tent_TakeHorse(Context, HeroArmy, 9));

  unit.Equipment[12] = horse;
  unit.Equipment[13] = lance;
  const int32_t hand = unit.Equipment[0];
  EXPECT_TRUE(Tent_TakeHorse(Context, HeroArmy, 2));
  EXPECT_EQ(unit.Equipment[0], lance);
  EXPECT_EQ(unit.Equipment[13], hand == unit.DefaultEquipment[0] ? 0 : hand);
  EXPECT_TRUE(Unit_IsMounted(unit));
  EXPECT_TRUE(Tent_TakeHorse(Context, HeroArmy, 2));
  EXPECT_FALSE(Unit_IsMounted(unit));
  EXPECT_EQ(unit.Equipment[13], lance);
}

TEST_F(CampModelTest, ANodeShowsTheUnitAsItsTypeWouldMakeItAndLeavesTheUnitAlone) {
  const int32_t top = Line({}), recruit = Line({top});
  Type(top).BaseStats.Hits = Type(recruit).BaseStats.Hits + 40;
  Enlist(HeroArmy, 1);
  TUnit& unit = Enlist(HeroArmy, recruit);
  const TUnit before = unit;
  TUnit shown{};
  ASSERT_TRUE(Tent_NodeInfoUnit(Context, HeroArmy, 2, top, shown));
  EXPECT_EQ(shown.TypeIndex, top);
  EXPECT_NE(shown.BaseStats.Hits, unit.BaseStats.Hits);
  EXPECT_EQ(std::memcmp(&unit, &before, sizeof unit), 0);
  struct Case {
    int32_t place, type;
  };
  // The hero's talents, an empty place, types outside the rules.
  for (const Case c :
       {Case{1, top}, Case{3, top}, Case{2, 0}, Case{2, Context.Rules.UnitCount + 1}, Case{0, top}}) {
    SCOPED_TRACE(c.place * 100 + c.type);
    EXPECT_FALSE(Tent_NodeInfoUnit(Context, HeroArmy, c.place, c.type, shown));
  }
}

TEST_F(CampModelTest, ClosingMarksTheRelationsOnlyWhenTheRosterChanged) {
  Enlist(HeroArmy, 1);
  Enlist(HeroArmy, 7);
  auto marked = [this] {
    int32_t count = 0;
    for (const auto& row : Game.State.ArmyRelationTable)
      for (const auto& cell : row) count += cell.Recompute;
    return count;
  };
  const TArmyUnits opened = Game.State.ArmyUnitsTable[HeroArmy];
  EXPECT_FALSE(Tent_CloseArmy(Game.State, HeroArmy, opened));
  EXPECT_EQ(marked(), 0);
  Game.State.ArmyUnitsTable[HeroArmy].Place(2).Experience += 10;
  EXPECT_TRUE(Tent_CloseArmy(Game.State, HeroArmy, opened));
  EXPECT_GT(marked(), 0);
}

}  // namespace
