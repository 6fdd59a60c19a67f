/*
 * Checks how free places in an army's three-by-six formation grid are marked, and how a unit
 * type's weapon slots become a set of item kinds. The grid tests put units into a zeroed army,
 * call Army_FormationCells and compare its marks, turned into (row, column) pairs, with a
 * hand-written set or with one derived from the battle field's neighbour function. Input that must
 * be refused has its own checks: false comes back and the output is empty. The weapon test works
 * on a rules table alone and shares nothing with the grid.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "battle/BattleField.h"
#include "campaign/FormationCells.h"

namespace {

using TCellList = std::set<std::pair<int32_t, int32_t>>;  // (row from the middle, column)

struct TArmyFixture {
  std::unique_ptr<TBattleArmy> Army = std::make_unique<TBattleArmy>();
  TArmyFixture() { std::memset(Army.get(), 0, sizeof *Army); }
  // x is the signed distance from the middle row and y the column; the marks are indexed by the
  // distance without its sign. LiveCount picks the next place, so it has to start at zero.
  void Add(int32_t x, int32_t y, int16_t health = 10) {
    TUnit& unit = Army->Units[Army->LiveCount++];
    unit.FormationColumn = x;
    unit.FormationRow = y;
    unit.Health = health;
  }
  TCellList Marked() const {
    TFormationMarks marks{};
    EXPECT_TRUE(Army_FormationCells(*Army, marks));
    TCellList cells;
    for (int32_t r = 1; r <= 3; ++r)
      for (int32_t c = 1; c <= 6; ++c)
        if (marks[size_t(r - 1)][size_t(c - 1)] != 0) cells.insert({r, c});
    return cells;
  }
};

TEST(FormationCellsTest, MarksFreePlacesBesideAndBehindLivingUnits) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<int32_t, int32_t>> Living;
    TCellList Expected;
  };
  // Place (1, 3) is expected whenever no living unit stands on it, even if nothing borders it: a
  // unit at (-2, 3) gives (3, 2) and (3, 3) behind it, plus (1, 3).
  const std::vector<TCase> cases = {
      {"no unit", {}, {{1, 3}}},
      {"front middle, lower side", {{-1, 3}}, {{1, 2}, {1, 4}, {2, 3}, {2, 4}}},
      {"front middle, upper side", {{1, 3}}, {{1, 2}, {1, 4}, {2, 3}, {2, 4}}},
      {"second row", {{-2, 3}}, {{1, 3}, {3, 2}, {3, 3}}},
      {"back row has nothing behind", {{3, 3}}, {{1, 3}}},
      {"front row edges stay on the field", {{-1, 1}, {-1, 5}}, {{1, 2}, {1, 3}, {1, 4}, {2, 2}, {2, 5}}},
      {"occupied cells are never marked",
       {{-1, 3}, {-1, 4}, {-2, 3}},
       {{1, 2}, {1, 5}, {2, 4}, {2, 5}, {3, 2}, {3, 3}}},
      {"a unit on the middle row is passed over", {{0, 3}}, {{1, 3}}},
  };
  for (const TCase& c : cases) {
    TArmyFixture f;
    for (auto [x, y] : c.Living) f.Add(x, y);
    EXPECT_EQ(f.Marked(), c.Expected) << c.Name;
  }
}

// Only units below LiveCount with health above zero count, so this army yields the same single
// place as an empty one.
TEST(FormationCellsTest, FallenUnitsAndUnitsPastTheCountTakeNoPart) {
  TArmyFixture f;
  f.Add(-1, 3, 0);
  f.Add(-2, 4, -5);
  f.Army->Units[5].FormationColumn = -1;  // beyond the count
  f.Army->Units[5].FormationRow = 1;
  f.Army->Units[5].Health = 10;
  EXPECT_EQ(f.Marked(), (TCellList{{1, 3}}));
}

// The campaign model keeps its own copy of the field's neighbour rule: it must agree with the
// battle rules on every cell of a side.
TEST(FormationCellsTest, AgreesWithTheBattleFieldNeighbours) {
  for (int32_t r = 1; r <= 3; ++r)
    for (int32_t c = 1; c <= 6; ++c) {
      if (!Hex_CellValid(r, c, 0)) continue;
      TCellList expected;
      // A front unit opens places beside and behind it, a deeper one only the two behind, hence
      // directions 1 and 2 alone for rows 2 and 3.
      const std::vector<int32_t> directions =
          r == 1 ? std::vector<int32_t>{6, 1, 2, 3} : std::vector<int32_t>{1, 2};
      for (int32_t d : directions) {
        int32_t nx = 0, ny = 0;
        if (Hex_Neighbour(r, c, d, ny, nx) && nx >= 1 && nx <= 3) expected.insert({nx, ny});
      }
      if (!(r == 1 && c == 3)) expected.insert({1, 3});
      expected.erase({r, c});
      TArmyFixture f;
      f.Add(-r, c);
      EXPECT_EQ(f.Marked(), expected) << "cell " << r << "," << c;
    }
}

TEST(FormationCellsTest, RefusesLivingUnitsOffTheGrid) {
  for (auto [x, y] : std::vector<std::pair<int32_t, int32_t>>{{-1, 0}, {-1, 7}, {4, 3}, {-9, 2}}) {
    TArmyFixture f;
    f.Add(x, y);
    TFormationMarks marks{};
    // A mark set beforehand shows that a refusal also clears the output.
    marks[0][0] = 1;
    EXPECT_FALSE(Army_FormationCells(*f.Army, marks)) << x << "," << y;
    EXPECT_EQ(marks, TFormationMarks{}) << x << "," << y;
  }
}

TEST(FormationCellsTest, WeaponKindsOfAUnitType) {
  auto rules = std::make_unique<TRulesTables>();
  auto kinds = [&](std::vector<TWeaponKind> weapons, uint8_t horse, int32_t index = 7) {
    TUnit& type = rules->UnitTypeTable[index];
    std::memset(type.Weapon, 0, sizeof type.Weapon);
    for (size_t i = 0; i < weapons.size(); ++i) type.Weapon[i] = uint8_t(weapons[i]);
    type.Horse = horse;
    // Starts with bit 0 set, so a call that merely added kinds would report a stray kind 0 for the
    // type without weapons.
    TItemKindSet set = 1;
    EXPECT_TRUE(Unit_WeaponKindsByIndex(*rules, index, set));
    std::set<int32_t> members;
    for (int32_t k = 0; k < 40; ++k)
      if (ItemKindSet_Has(set, k)) members.insert(k);
    return members;
  };
  EXPECT_EQ(kinds({TWeaponKind::AllSword, TWeaponKind::Mace}, 1), (std::set<int32_t>{0, 3, 8, 12}));
  EXPECT_EQ(kinds({}, 0), std::set<int32_t>{});
  // The shooting weapons, not the armour kind that the code's plain reading would name.
  EXPECT_EQ(kinds({TWeaponKind::AllShot}, 0), (std::set<int32_t>{14, 15, 16, 17, 18}));
  EXPECT_EQ(kinds({TWeaponKind::AllPole, TWeaponKind::Book}, 0, -3), (std::set<int32_t>{6, 7, 9, 11, 21}));

  TItemKindSet set = 1;
  EXPECT_FALSE(Unit_WeaponKindsByIndex(*rules, 256, set));
  EXPECT_EQ(set, 0u);
  EXPECT_FALSE(Unit_WeaponKindsByIndex(*rules, -256, set));
}

}  // namespace
