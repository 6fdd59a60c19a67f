/*
 * Checks what the battle field view shows for a cell. The first tests call the separate rules for
 * icons, number texts, marker colours and card places with plain values. The fixture then puts one
 * unit on the field and builds whole cards from a TBattleFieldSource, first for placement and then
 * for battle, where the card also draws on the unit's forecast. The last test covers empty cards
 * and the choice of cells to redraw.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "battle/AIForecasts.h"
#include "editor/AIBattle_Test/BattleFieldView.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

TEST(BattleFieldView, HealthIconByShareOfHitPoints) {
  struct Case {
    int32_t Health, Hits;
    bool Undead, Invincible;
    int32_t Icon;
  };
  // The share decides, not the health itself: 9 of 30 is 30% and gives icon 2, 10 of 30 is 33% and
  // gives 1, 20 of 30 is 67% and gives 0. Invincible units ignore the share and get 3 if undead,
  // else 4. Zero hit points must give 0 without a division.
  const Case cases[] = {{20, 100, false, false, 2}, {50, 100, false, false, 1}, {70, 100, false, false, 0},
                        {10, 30, false, false, 1},  {20, 30, false, false, 0},  {9, 30, false, false, 2},
                        {5, 100, true, true, 3},    {5, 100, false, true, 4},   {0, 0, false, false, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(BattleField_HealthIcon(c.Health, c.Hits, c.Undead, c.Invincible), c.Icon)
        << c.Health << "/" << c.Hits;
}

TEST(BattleFieldView, ConditionLanceAndLevelIcons) {
  // The icon is 82 plus the level, so level 7 gives 89. Levels outside 0..7 get the empty icon.
  EXPECT_EQ(BattleField_LevelIcon(7), 89);
  EXPECT_EQ(BattleField_LevelIcon(0), 82);
  EXPECT_EQ(BattleField_LevelIcon(8), BattleIconEmpty);
  EXPECT_EQ(BattleField_LevelIcon(-1), BattleIconEmpty);
  EXPECT_EQ(BattleField_ConditionIcon(false, false, false, 0), 5);
  EXPECT_EQ(BattleField_ConditionIcon(true, true, true, 2), 8);
  EXPECT_EQ(BattleField_ConditionIcon(false, true, true, 0), 9);
  EXPECT_EQ(BattleField_ConditionIcon(false, false, true, 1), 12);
  EXPECT_EQ(BattleField_LanceIcon(true, false, false), 74);
  EXPECT_EQ(BattleField_LanceIcon(false, true, true), 81);
}

TEST(BattleFieldView, NumbersWithOneDecimal) {
  // Scores are kept in ten-thousandths: 12345 is 1.2345 and shows as 1.2. BattleField_ValueText
  // does not scale, so 5 shows as 5.0.
  EXPECT_EQ(BattleField_ScoreText(12345), "1.2");
  EXPECT_EQ(BattleField_ScoreText(0), "0.0");
  EXPECT_EQ(BattleField_ScoreText(-25000), "-2.5");
  EXPECT_EQ(BattleField_ScoreText(123456789012), "12,345,678.9");
  EXPECT_EQ(BattleField_ValueText(5), "5.0");
  EXPECT_EQ(BattleField_ValueText(1234), "1,234.0");
}

TEST(BattleFieldView, MarkerTakesTheLastRuleThatHolds) {
  // The colours have blue in the high byte and red in the low one, so 0xFF0000 is blue and
  // 0x0000FF bright red.
  constexpr int32_t Green = 0x008000, Blue = 0xFF0000, Yellow = 0x00D0D0, Orange = 0x0080D0, Red = 0x0000D0,
                    BrightRed = 0x0000FF;
  EXPECT_EQ(BattleField_MarkerColour(0, 6, 0, 10), Green);
  EXPECT_EQ(BattleField_MarkerColour(0, 4, 0, 10), Blue);
  EXPECT_EQ(BattleField_MarkerColour(0, 10, 0, 10), Yellow);
  EXPECT_EQ(BattleField_MarkerColour(6, 4, 4, 10), Orange);
  EXPECT_EQ(BattleField_MarkerColour(10, 0, 0, 10), Red);
  EXPECT_EQ(BattleField_MarkerColour(0, 0, 10, 10), BrightRed);
}

TEST(BattleFieldView, CardPlacesAndTags) {
  EXPECT_EQ(BattleField_CardPos(3, 1).Top, 5);
  // Cards are 116 high with a margin of 5, and x runs from 3 at the top to -3 at the bottom, six
  // cards lower.
  EXPECT_EQ(BattleField_CardPos(-3, 2).Top, 6 * 116 + 5);
  EXPECT_EQ(BattleField_CardLeft(0, 2), 151 + 5);
  // Cells with a negative x are shifted right by 75, about half of the 151 card width; x 0 is not.
  EXPECT_EQ(BattleField_CardLeft(-1, 2), 151 + 5 + 75);
  int32_t x = 0, y = 0;
  // The tag has to carry a negative x and give it back with its sign.
  BattleField_CellOfTag(BattleField_CardTag(-2, 5), x, y);
  EXPECT_EQ(x, -2);
  EXPECT_EQ(y, 5);
}

class BattleFieldCardTest : public ::testing::Test, protected TUnitRulesFixture {
 protected:
  void SetUp() override {
    Sides = std::make_unique<std::array<TBattleArmy, 2>>();
    // Clears both armies, so the unit slots the test does not fill hold zeros.
    std::memset(Sides.get(), 0, sizeof *Sides);
    const int32_t type = AddType(30, 5);
    Type(type).TypeIndex = 17;  // the portrait cell
    TUnit& u = Sides->at(0).Units[0];
    // This assignment replaces the whole unit, so the fields set below must come after it.
    u = MakeUnit(type);
    u.Name.Set("Knight");
    u.Health = 9;
    u.Experience = 40;
    u.Strength = 77;
    u.ExperienceLevel = 7;
    // The cell index is (x + 3) * 6 + (y - 1), here 2 * 6 + 2 = 14. The value 1 names the first
    // unit of side 1.
    Map[size_t((-1 + 3) * 6 + 2)] = 1;  // (-1, 3)
    // The source holds plain pointers to the fixture's members, so changes a test makes to them
    // show in the next card.
    Source.Side1 = &Sides->at(0);
    Source.Side2 = &Sides->at(1);
    Source.UnitMap = &Map;
    Source.Rules = Rules.get();
  }
  std::unique_ptr<std::array<TBattleArmy, 2>> Sides;
  TCellMap Map{};
  TBattleFieldSource Source;
};

TEST_F(BattleFieldCardTest, PlacementCardShowsExperienceAndStrength) {
  const TBattleCard card = BattleField_Card(Source, {}, -1, 3);
  ASSERT_TRUE(card.Occupied);
  EXPECT_EQ(card.Scheme, TCardScheme::Sky);
  // The title is made of the cell as x.y, the signed unit number and the name.
  EXPECT_EQ(card.Texts[0], "-1.3 +1 Knight");
  EXPECT_EQ(card.Texts[1], "9/" + std::to_string(Sides->at(0).Units[0].CurrentStats.Hits));
  EXPECT_EQ(card.Values[0], "Exp: <40>");
  EXPECT_EQ(card.Values[1], "Str: <77>");
  EXPECT_FALSE(card.ValuesSet);
  EXPECT_TRUE(card.AttackTextSet);
  EXPECT_EQ(card.Texts[3], std::to_string(Sides->at(0).Units[0].CurrentStats.AttackBlow));
  EXPECT_EQ(card.Portrait, 17);
  ASSERT_EQ(card.Icons.size(), 7u);
  EXPECT_EQ(card.Icons[0].Icon, 2);  // 9 of 30
  EXPECT_EQ(card.Icons[6].Icon, 89);
}

TEST_F(BattleFieldCardTest, BattleCardShowsTheEstimates) {
  TUnit& u = Sides->at(0).Units[0];
  TBattleForecast f;
  f.ThreatBeforeTurn = 3;
  f.Threat = 9;
  f.ActingDamage = 2;
  f.Value = 12345;
  f.AttackValue = 5;
  BattleUnit_SetForecast(u, f);
  Source.BattleMode = true;
  Source.Ended = false;
  TByteCellMap actions{};
  actions[size_t((-1 + 3) * 6 + 2)] = mFight;
  Source.ActionMap = &actions;
  const TBattleCard card = BattleField_Card(Source, {0, 0, 1, 1, 0, 0}, -1, 3);
  // The first value joins ActingDamage 2, ThreatBeforeTurn 3 and, in brackets, Threat 9.
  EXPECT_EQ(card.Values[0], "2+3 (9)");
  EXPECT_EQ(card.Values[1], "1.2");
  EXPECT_EQ(card.Values[4], "5.0");
  // rfind with position 0 can match only at the start, so this checks the beginning of the hint
  // and leaves the rest open.
  EXPECT_EQ(card.ValueHint.rfind("Удар текущего юнита 2\nДо хода, все 3(0)", 0), 0u);
  Source.English = true;
  EXPECT_EQ(
      BattleField_Card(Source, {0, 0, 1, 1, 0, 0}, -1, 3).ValueHint.rfind("Blow of the acting unit 2\n", 0),
      0u);
  EXPECT_EQ(card.Marker, 0x00D0D0);  // threat during the turn 9 >= health 9
  EXPECT_TRUE(card.Target);
  EXPECT_TRUE(card.ActionCell);
}

TEST_F(BattleFieldCardTest, EmptyCardsAndTheCellsToRedraw) {
  TCellMap marks{};
  marks[size_t((-2 + 3) * 6 + 2)] = 1;
  Source.Disposition = &marks;
  // A cell marked in the disposition is Sun, the same cell passed as the current one is Grass, and
  // an unmarked empty cell is Silver.
  EXPECT_EQ(BattleField_Card(Source, {}, -2, 3).Scheme, TCardScheme::Sun);
  EXPECT_EQ(BattleField_Card(Source, {-2, 3}, -2, 3).Scheme, TCardScheme::Grass);
  EXPECT_EQ(BattleField_Card(Source, {}, 0, 3).Scheme, TCardScheme::Silver);
  Map[size_t(3 * 6 + 2)] = 99;  // a unit number beyond the sides: shown empty
  EXPECT_FALSE(BattleField_Card(Source, {}, 0, 3).Occupied);
  // With no cell given the whole field of 30 cells is drawn, and with one cell just that one. The
  // cell (3, 6) lies off the field, so nothing is drawn.
  EXPECT_EQ(BattleField_CellsToDraw({}).size(), 30u);
  EXPECT_EQ(BattleField_CellsToDraw({2, 3}).size(), 1u);
  EXPECT_EQ(BattleField_CellsToDraw({2, 3, 0, 0, 1, 1}).size(), 30u);
  EXPECT_TRUE(BattleField_CellsToDraw({3, 6}).empty());
}

}  // namespace
