// The result rows of a choice: what a row's controls show for its kind, what they store back, the
// rows that name something outside the lists, and what the row's buttons, menus and lists change.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "editor/Edit_Events/ResultRows.h"
#include "tests/editor_events/EventsFixture.h"

namespace {

using C = TResultControl;

struct ResultsFixture : RowLists {
  TResultRowView Show(const TStoryResult& row) const { return Result_Show(&row, row.Kind, lists); }
  TStoryResult Stored(const TResultRowView& view, TStoryResult row = {}) const {
    Result_Store(view, lists, row);
    return row;
  }
};

struct TFields {
  int32_t p1, p2, p3, p4, v1, v2, v3;
};
TFields Fields(const TStoryResult& row) {
  return {int8_t(row.Params[0]), int8_t(row.Params[1]), int8_t(row.Params[2]), int8_t(row.SubKind),
          row.Values[0],         row.Values[1],         row.Values[2]};
}
#define EXPECT_FIELDS(row, P1, P2, P3, P4, V1, V2, V3)                                 \
  do {                                                                                 \
    const TFields f_ = Fields(row);                                                    \
    EXPECT_EQ(std::vector<int32_t>({f_.p1, f_.p2, f_.p3, f_.p4, f_.v1, f_.v2, f_.v3}), \
              std::vector<int32_t>({P1, P2, P3, P4, V1, V2, V3}));                     \
  } while (0)

// Every valid row of every kind and action shows and stores back to the same bytes.
TEST(ResultRows, ShowingAndStoringKeepsEveryValidRow) {
  ResultsFixture f;
  const TStoryResult rows[] = {
      FullRow(0, {0, 0, 0, 0}, {-150, 3, 0}), FullRow(1, {0, 0, 0, 0}, {400, 0, 0}),
      FullRow(2, {0, 1, 3, 0}, {7, 4, 0}),    FullRow(3, {0, 0, 2, 1}, {252, -3, 0}),
      FullRow(3, {0, 1, 1, 2}, {-200, 2, 0}), FullRow(4, {0, 0, 0, 0}, {1, 2, 0}),
      FullRow(4, {1, 0, 0, 0}, {-2, 0, 0}),   FullRow(4, {2, 0, 3, 1}, {4, 2, 0}),
      FullRow(4, {5, 0, 1, 0}, {3, 3, 0}),    FullRow(4, {5, 0, 2, 0}, {3, 1, 0}),
      FullRow(4, {3, 0, 0, 0}, {1, -35, 0}),  FullRow(4, {3, 0, 1, 0}, {1, 4, 0}),
      FullRow(4, {7, 0, 4, 0}, {2, 9, 0}),    FullRow(5, {0, 1, 0, 0}, {3, 0, 0}),
      FullRow(5, {7, 0, 0, 0}, {1, 4, 0}),    FullRow(6, {0, 2, 0, 0}, {2, 9, 0}),
      FullRow(7, {3, 0, 0, 0}, {0, 0, 0}),    FullRow(8, {1, 2, 0, 0}, {2, 0, 0}),
      FullRow(8, {2, 1, 0, 0}, {3, 0, 0}),    FullRow(8, {4, 0, 0, 0}, {1, 0, 0}),
      FullRow(9, {2, 0, 0, 0}, {3, 2, 0}),    FullRow(9, {3, 0, 0, 1}, {0, 4, 100}),
      FullRow(9, {0, 0, 0, 0}, {1, 0, 20}),   FullRow(10, {0, 0, -5, 0}, {2, -1, 0}),
      FullRow(11, {0, 3, 0, 0}, {3, 0, 0}),   FullRow(12, {0, 1, 0, 0}, {3, 0, 0}),
      FullRow(13, {0, -5, 0, 0}, {-1, 0, 0}), FullRow(13, {1, 1, 0, 0}, {3, 0, 0}),
      FullRow(13, {2, 3, 0, 0}, {4, 0, 0}),   FullRow(13, {3, 1, 0, 0}, {0, 0, 0}),
      FullRow(13, {4, 0, 0, 0}, {1, 0, 0}),   FullRow(13, {5, 0, 0, 0}, {3, 0, 0}),
      FullRow(13, {9, 0, 2, 0}, {0, 5, 0}),   FullRow(13, {6, 0, 0, 0}, {0, 0, 0}),
  };
  for (const TStoryResult& row : rows) {
    const TResultRowView view = f.Show(row);
    SCOPED_TRACE(::testing::Message() << "kind " << int(row.Kind) << " action " << int(row.Params[0]));
    EXPECT_FALSE(view.Failed);
    EXPECT_EQ(view.State, RowComplete);
    // Onto a blank row every field the kind uses is written back (the quest log writes none).
    TStoryResult kept{};
    if (row.Kind == 7) kept = row;
    std::memcpy(kept.Carried5, row.Carried5, sizeof kept.Carried5);
    Result_Store(view, f.lists, kept);
    EXPECT_EQ(std::memcmp(&kept, &row, sizeof kept), 0);
  }
}

// The cases the kinds name: signs, new rows, spans and the parties of a relation.
TEST(ResultRows, RowsStoreTheFieldsTheirKindsName) {
  ResultsFixture f;
  // Amount 150 with the minus entry.
  TResultRowView gold = Result_New(0, 1, f.lists);
  gold.Number.Value = 150;
  Result_ValueMenuClick(gold, 1, EntryMinus);
  EXPECT_FIELDS(f.Stored(gold), 0, 0, 0, 0, -150, 0, 0);
  const TResultRowView again = f.Show(f.Stored(gold));
  EXPECT_EQ(again.SB[0].Tag, EntryMinus);
  EXPECT_EQ(again.Number.Value, 150);
  // A new item row stored at once: give, one item, no item, the hero's army.
  EXPECT_FIELDS(f.Stored(Result_New(2, 1, f.lists)), 0, 0, 1, 0, 0, 0, 0);
  // A delayed event made while event 3 is edited: that event, two days on.
  const TStoryResult delay = f.Stored(Result_New(10, 3, f.lists));
  EXPECT_FIELDS(delay, 0, 0, 0, 0, 3, 2, 0);
  // Time passes minus one day and five hours: both fields negative.
  TResultRowView time = Result_New(13, 1, f.lists);
  time.Number.Tag = -105;
  EXPECT_FIELDS(f.Stored(time), 0, -5, 0, 0, -1, 0, 0);
  // Army 3 against scenario group 2.
  TResultRowView relation = Result_New(9, 1, f.lists);
  relation.CB[2].ItemIndex = 1;
  Result_ComboChange(relation, 3, f.lists);
  EXPECT_TRUE(relation.SB[0].Visible);
  EXPECT_EQ(relation.CB[0].List, TRowList::ArmyHeroFirst);
  EXPECT_EQ(Result_GroupMenuClick(relation, 1, TGroupMenu::Army, 2, f.lists).DropCombo, 1);
  relation.CB[0].ItemIndex = 2;  // army 3
  relation.CB[1].ItemIndex = 2;
  EXPECT_FIELDS(f.Stored(relation), 2, 0, 0, 0, 3, 2, 0);
  // A journal row naming the second choice of event 2, and the event alone.
  TResultRowView journal = Result_New(8, 1, f.lists);
  EXPECT_TRUE(Result_ActionClick(journal, 1, f.lists).PickEvent);
  journal.CB[1].Tag = 22;
  EXPECT_FIELDS(f.Stored(journal), 1, 2, 0, 0, 2, 0, 0);
  journal.CB[1].Tag = 20;
  EXPECT_FIELDS(f.Stored(journal), 1, 0, 0, 0, 2, 0, 0);
  // A variable row in a scenario without variables names none.
  RowLists bare;
  bare.lists.Variables = 0;
  TStoryResult variable{};
  Result_Store(Result_New(6, 1, bare.lists), bare.lists, variable);
  EXPECT_EQ(+variable.Values[0], -1);
}

TEST(ResultRows, ControlsFollowTheKind) {
  ResultsFixture f;
  // The garrison of building 3: its building group on the target button, the building selected.
  const TResultRowView units = f.Show(FullRow(3, {0, 0, 1, 0}, {5, -3, 0}));
  EXPECT_EQ(units.SB[1].Tag, 4 + 1);
  EXPECT_EQ(units.CB[1].List, TRowList::Building);
  EXPECT_EQ(units.CB[1].ItemIndex, 1);
  EXPECT_EQ(units.Order, (std::vector<C>{C::SB1, C::SB3, C::Pick, C::SB2, C::CB2, C::CB1}));
  // Patrol: the list dropped down, the plus sign and a distance at 0; entry 1 counts points.
  TResultRowView army = Result_New(4, 1, f.lists);
  EXPECT_EQ(Result_ActionClick(army, 3, f.lists).DropCombo, 3);
  EXPECT_EQ(army.SB[2].Tag, EntryPlus);
  EXPECT_TRUE(army.Number.Visible);
  EXPECT_EQ(army.Number.Max, 200);
  army.CB[2].ItemIndex = 1;
  Result_ComboChange(army, 3, f.lists);
  EXPECT_FALSE(army.Number.Visible);
  EXPECT_EQ(army.SB[2].Tag, EntryDigit0 + 1);
  EXPECT_EQ(Result_ButtonMenu(army, 3).Ranges, (std::vector<std::pair<int32_t, int32_t>>{{9, 13}}));
  EXPECT_FIELDS(f.Stored(army), 3, 0, 1, 0, 0, 1, 0);
  // A goal asks for its target at once; a target group without entries asks again.
  EXPECT_EQ(Result_ActionClick(army, 2, f.lists).OpenButton, 3);
  EXPECT_EQ(Result_GroupMenuClick(army, 3, TGroupMenu::Target, 1, f.lists).DropCombo, 3);  // group 0: Mill
  EXPECT_EQ(Result_GroupMenuClick(army, 3, TGroupMenu::Target, 2, f.lists).OpenButton, 3);
  EXPECT_EQ(Result_GroupMenuClick(army, 3, TGroupMenu::Target, 5, f.lists).DropCombo, 3);  // group 4: Tower
  army.CB[2].ItemIndex = 1;
  EXPECT_FIELDS(f.Stored(army), 2, 0, 1, 0, 0, 3, 0);
  // A building given to an army asks for the army's group at once.
  TResultRowView building = Result_New(5, 1, f.lists);
  EXPECT_EQ(Result_ActionClick(building, 7, f.lists).OpenButton, 3);
  EXPECT_EQ(Result_ButtonMenu(building, 3).Menu, TResultMenu::ArmyAsLeft);
  EXPECT_EQ(Result_GroupMenuClick(building, 3, TGroupMenu::Army, 2, f.lists).DropCombo, 2);
  // Four clicks on a point row's action bring it back to the first.
  TResultRowView point = f.Show(FullRow(11, {0, 0, 0, 0}, {1, 0, 0}));
  for (int i = 0; i < 4; ++i) Result_Toggle(point, 1);
  EXPECT_EQ(point.SB[0].Tag, 0);
  // A quest-log row after an army row keeps only its kind and first button.
  const TResultRowView log = f.Show(FullRow(7, {0, 0, 0, 0}, {0, 0, 0}));
  EXPECT_EQ(log.Order, (std::vector<C>{C::SB1}));
  // The menus the buttons open.
  EXPECT_TRUE(Result_ButtonMenu(f.Show(FullRow(0, {}, {5, 0, 0})), 2).Hero);
  EXPECT_TRUE(Result_ButtonMenu(army, 1).CurrentArmy);
  EXPECT_TRUE(Result_ButtonMenu(units, 2).NoPoint);
  EXPECT_EQ(Result_ButtonMenu(f.Show(FullRow(13, {1, 2, 0, 0}, {1, 0, 0})), 2).OnlyPlaces, true);
  EXPECT_EQ(Result_ButtonMenu(f.Show(FullRow(12, {}, {1, 0, 0})), 1).Ranges,
            (std::vector<std::pair<int32_t, int32_t>>{{21, 22}}));
  // The kind icons: a row of the event sheet per kind, lighter columns for new rows and states.
  EXPECT_EQ(ResultKindImage(0, false), 11 * 12);
  EXPECT_EQ(ResultKindImage(13, true), 7 * 12 + 3);
  EXPECT_EQ(ResultKindImage(14, false), -1);
  EXPECT_EQ(RequireKindImage(0, 0), 4 * 12 + 9);
  EXPECT_EQ(RequireKindImage(11, 2), 0 * 12 + 3);
  EXPECT_EQ(RequireKindImage(12, 0), -1);
}

// Rows naming what the scenario or the lists do not have are shown failed and written back as
// they were; no list is read outside its entries.
TEST(ResultRows, RowsOutsideTheListsAreKeptUnchanged) {
  ResultsFixture f;
  std::vector<TStoryResult> rows = {
      FullRow(0, {}, {1, 5, 0}),
      FullRow(0, {}, {INT_MIN, 0, 0}),
      FullRow(0, {}, {20000, 0, 0}),
      FullRow(2, {0, 2, 0, 0}, {1, 0, 0}),
      FullRow(2, {0, 0, 1, 0}, {11, 0, 0}),
      FullRow(3, {0, 0, 1, 0}, {1, -2, 0}),
      FullRow(3, {0, 0, 1, 0}, {1, INT_MIN, 0}),
      FullRow(3, {0, 0, 1, 9}, {1, 0, 0}),
      FullRow(4, {}, {-3, 0, 0}),
      FullRow(4, {}, {9, 0, 0}),
      FullRow(4, {0, 0, 0, 0}, {1, 3, 0}),
      FullRow(4, {2, 0, 3, 5}, {1, 1, 0}),
      FullRow(4, {3, 0, 0, 0}, {1, 201, 0}),
      FullRow(5, {}, {2, 0, 0}),
      FullRow(5, {7, 0, 0, 0}, {1, 99, 0}),
      FullRow(6, {}, {3, 0, 0}),
      FullRow(8, {0, 0, 0, 0}, {4, 0, 0}),
      FullRow(9, {4, 0, 0, 0}, {0, 0, 0}),
      FullRow(9, {0, 0, 0, 0}, {3, 0, 0}),
      FullRow(9, {0, 0, 0, 0}, {0, 0, 101}),
      FullRow(10, {0, 0, 5, 0}, {1, -1, 0}),
      FullRow(10, {0, 0, 30, 0}, {1, 1, 0}),
      FullRow(11, {}, {2, 0, 0}),
      FullRow(11, {0, 4, 0, 0}, {1, 0, 0}),
      FullRow(12, {0, 2, 0, 0}, {1, 0, 0}),
      FullRow(13, {4, 0, 0, 0}, {2, 0, 0}),
      FullRow(13, {5, 0, 0, 0}, {4, 0, 0}),
      FullRow(13, {0, 0, 0, 0}, {INT_MIN, 0, 0}),
  };
  for (int kind = 14; kind <= 255; ++kind) rows.push_back(FullRow(uint8_t(kind), {1, 2, 3, 4}, {5, 6, 7}));
  for (const TStoryResult& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << "kind " << int(row.Kind) << " " << row.Values[0] << " " << row.Values[1]);
    TResultRowView view = f.Show(row);
    EXPECT_TRUE(view.Failed);
    EXPECT_EQ(view.State, RowNewOrInvalid);
    EXPECT_TRUE(view.Order.empty());
    // Nothing the author may click changes a failed row.
    Result_ValueMenuClick(view, 1, 3);
    Result_ActionClick(view, 2, f.lists);
    Result_GroupMenuClick(view, 1, TGroupMenu::Army, 1, f.lists);
    Result_ComboChange(view, 3, f.lists);
    Result_Toggle(view, 1);
    EXPECT_EQ(Result_ButtonMenu(view, 1).Menu, TResultMenu::None);
    TStoryResult kept = row;
    Result_Store(view, f.lists, kept);
    EXPECT_EQ(std::memcmp(&kept, &row, sizeof kept), 0);
  }
}

}  // namespace
