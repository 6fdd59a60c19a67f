// The requirement rows: what a row's controls show for its kind, what they store back, the rows
// that name something outside the lists, and the day-and-hour spans of the number box.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "editor/Edit_Events/RequirementRows.h"
#include "tests/editor_events/EventsFixture.h"

namespace {

// Checks how a requirement row travels between its stored numbers and the controls that edit it.
// Require_Show turns a row, or null for a new one, into a TRequireRowView by looking its numbers
// up in the shared TEventLists; the click and change functions edit that view; Require_Store turns
// list positions and button tags back into numbers. The tests follow this path with untouched,
// edited, new and failing rows, because a row that cannot be shown must come through a store
// unchanged. The last test drives StepSpinData alone, which needs neither view nor scenario.
struct RowsFixture : RowLists {
  TRequireRowView Show(const TStoryRequire& row) const { return Require_Show(&row, row.Kind, lists, *map); }
};

// The fourth number of the first list is SubKind, not a parameter, and each row built this way
// carries the 0xA5 mark in its unused bytes.
constexpr auto Require = FullRow;

TEST(RequirementRows, ListsPlaceEveryArmyBuildingAndPoint) {
  RowsFixture f;
  const TEventLists& l = f.lists;
  // Entry 0 of each list stands for no choice, so real entries start at position 1.
  EXPECT_EQ(l.ArmyListIndex[1], (std::vector<int32_t>{0, 1, 4}));
  EXPECT_EQ(l.ArmyListIndex[2], (std::vector<int32_t>{0, 2, 3}));
  // The last list holds negative numbers, which cannot be confused with the map's armies 1 to 4.
  EXPECT_EQ(l.ArmyListIndex.back(), (std::vector<int32_t>{0, -1, -2}));
  EXPECT_EQ(l.ArmyPlace[3].Group, 2);
  EXPECT_EQ(l.ArmyPlace[3].Position, 2);
  EXPECT_EQ(l.BuildingListIndex[4], (std::vector<int32_t>{0, 3}));
  EXPECT_EQ(l.BuildingGroupOf(3), 4);
  EXPECT_EQ(l.BuildingGroupIndex(2), 0);  // unnamed: in no list
  // A number past the end gives group 0, which is also the group of building 1, so this answer
  // alone does not prove that a building is listed.
  EXPECT_EQ(l.BuildingGroupOf(9999), 0);
  EXPECT_EQ(l.PointListIndex, (std::vector<int32_t>{0, 1, 3}));
  // Point 2 is no event area and is left out, so point 3 moves up to position 2; positions and
  // point numbers are not interchangeable.
  EXPECT_EQ(l.PointPosition(3), 2);
  EXPECT_EQ(l.PointPosition(2), 0);
  // The scenario's two groups and group 0.
  EXPECT_EQ(l.Groups, 3);
}

// Every valid row of every kind shows and stores back to the same bytes.
TEST(RequirementRows, ShowingAndStoringKeepsEveryValidRow) {
  RowsFixture f;
  const TStoryRequire rows[] = {
      Require(0, {1, 0, 0, 0}, {-2, 0, 0}),    Require(0, {2, 1, 0, 0}, {3, 0, 0}),
      Require(1, {2, 3, 0, 0}, {2, 7, 0}),     Require(2, {1, 14, 0, 0}, {3, 2, 0}),
      Require(2, {0, 0, 0, 0}, {5, 1, 3}),     Require(3, {0, 0, 0, 0}, {3, 0, 0}),
      Require(3, {0, 0, 0, 0}, {0, 0, 0}),     Require(4, {2, 0, 0, 0}, {4, 0, 0}),
      Require(5, {4, 0, 0, 0}, {3, 0, 0}),     Require(6, {0, 5, 1, 0}, {7, 2, 0}),
      Require(7, {0, 2, 0, 1}, {-3, 1, 2}),    Require(7, {0, 9, 1, 3}, {252, 0, 0}),
      Require(8, {0, 0, 0, 0}, {2, 3, 150}),   Require(8, {1, 0, 0, 1}, {0, 3, 20}),
      Require(8, {2, 0, 0, 4}, {2, 4, 1}),     Require(8, {0, 0, 0, 6}, {1, 1, 0}),
      Require(9, {1, 1, 0, 0}, {2, 123, 0}),   Require(9, {0, 2, 0, 0}, {10, 5, 3}),
      Require(9, {0, 0, 0, 0}, {11, 9999, 1}), Require(9, {2, 3, 0, 0}, {0, 50, 0}),
      Require(10, {3, 0, 0, 1}, {2, 3, -40}),  Require(10, {0, 0, 0, 0}, {1, 2, 100}),
      Require(10, {2, 0, 0, 0}, {4, 2, 0}),    Require(11, {0, 0, 0, 0}, {2, 0, 0}),
      Require(200, {9, 9, 9, 9}, {-7, 8, 9}),
  };
  for (const TStoryRequire& row : rows) {
    const TRequireRowView view = f.Show(row);
    // The row of kind 200 passes here as well: an unknown kind counts as complete, not as failed.
    EXPECT_FALSE(view.Failed) << int(row.Kind) << " " << row.Values[0];
    EXPECT_EQ(view.State, RowComplete) << int(row.Kind);
    // Onto a blank row every field the kind uses is written back (a kind the editor does not
    // know writes none).
    TStoryRequire stored{};
    if (row.Kind > 11) stored = row;
    // The unused bytes are copied in beforehand, so the comparison below judges just the fields
    // the store has to write.
    std::memcpy(stored.Carried5, row.Carried5, sizeof stored.Carried5);
    Require_Store(view, f.lists, stored);
    EXPECT_TRUE(stored == row) << int(row.Kind) << " " << row.Values[0] << " -> " << stored.Values[0] << " "
                               << stored.Values[1] << " " << stored.Values[2] << " p" << int(stored.Params[0])
                               << int(stored.Params[1]) << " s" << int(stored.SubKind);
  }
}

// Each case shows a row, edits the view as the controls would, and stores it. Menu entries and
// stored codes differ: comparison entry 4 stores 0, and an amount of 1230 for property 2 stores
// 123. Cases with an empty edit show that storing alone can settle a field, such as a count of 0
// becoming 1.
TEST(RequirementRows, EditedControlsStoreTheirCodes) {
  RowsFixture f;
  struct Case {
    const char* name;
    TStoryRequire row;
    void (*edit)(TRequireRowView&, const TEventLists&);
    std::array<int32_t, 4> params;  // Param1..3, SubKind after the store
    std::array<int32_t, 3> values;
  } cases[] = {
      {"comparison entry 2 is equal",
       Require(1, {0, 0, 0, 0}, {1, 4, 0}),
       [](TRequireRowView& v, const TEventLists&) { Require_ValueMenuClick(v, 1, 2); },
       {0, 2, 0, 0},
       {1, 4, 0}},
      {"comparison entry 4 is less",
       Require(1, {0, 3, 0, 0}, {1, 4, 0}),
       [](TRequireRowView& v, const TEventLists&) { Require_ValueMenuClick(v, 1, 4); },
       {0, 0, 0, 0},
       {1, 4, 0}},
      {"gold in tens",
       Require(9, {0, 0, 0, 0}, {2, 0, 0}),
       [](TRequireRowView& v, const TEventLists&) { v.Number.Value = 1230; },
       {0, 0, 0, 0},
       {2, 123, 0}},
      {"a plain property",
       Require(9, {0, 0, 0, 0}, {0, 0, 0}),
       [](TRequireRowView& v, const TEventLists&) { v.Number.Value = 1230; },
       {0, 0, 0, 0},
       {0, 1230, 0}},
      {"date switched to never",
       Require(2, {0, 0, 0, 0}, {5, 1, 3}),
       [](TRequireRowView& v, const TEventLists& l) { Require_OptionChange(v, 3, l); },
       {3, 0, 0, 0},
       {0, 0, 0}},
      {"count 0 is 1",
       Require(6, {0, 0, 0, 0}, {1, 0, 0}),
       [](TRequireRowView&, const TEventLists&) {},
       {0, 1, 0, 0},
       {1, 0, 0}},
      {"an old distance row is at the building",
       Require(8, {0, 0, 0, 0}, {1, 1, 0}),
       [](TRequireRowView&, const TEventLists&) {},
       {0, 0, 0, 2},
       {1, 1, 0}},
      {"points without a point",
       Require(8, {0, 0, 0, 0}, {1, 1, 0}),
       [](TRequireRowView& v, const TEventLists&) {
         // Tag 0 on the second button means the points. Position 0 then stores no point, while
         // Params[0] still changes from 0 to 1.
         v.SB[1].Tag = 0;
         v.CB[1].ItemIndex = 0;
       },
       {1, 0, 0, 2},
       {1, 0, 0}},
      {"army C by operator 4",
       Require(8, {2, 0, 0, 0}, {1, 2, 50}),
       [](TRequireRowView& v, const TEventLists&) {
         // Entry 23 stores as SubKind 4 and makes the third value an army instead of a distance:
         // position 2 of kind group 2 is army 3, which replaces the 50.
         Require_ValueMenuClick(v, 3, 23);
         v.SB[3].Tag = 2;
         v.CB[2].ItemIndex = 2;
       },
       {2, 0, 0, 4},
       {1, 2, 3}},
      {"army 3 against group 2",
       Require(10, {0, 0, 0, 0}, {0, 0, 0}),
       [](TRequireRowView& v, const TEventLists& l) {
         Require_OptionChange(v, 1, l);
         v.SB[0].Tag = 2;  // army 3 is the second of kind group 2
         v.CB[0].ItemIndex = 2;
         // In the group list the position is the group number itself, so entry 2 stores 2, while
         // the same position in the army list stood for army 3.
         v.CB[1].ItemIndex = 2;
       },
       {2, 0, 0, 0},
       {3, 2, 0}},
      {"group against an army",
       Require(10, {0, 0, 0, 0}, {1, 2, 0}),
       [](TRequireRowView& v, const TEventLists& l) {
         // The second side has to become an army before its button and list are set, because the
         // change decides what CB[1] lists. Position 1 of kind group 2 is then army 2. The values
         // end as they began, 1 and 2, and only Params[0] tells that the 2 is now an army and not
         // a group.
         v.CB[2].ItemIndex = 1;
         Require_ComboChange(v, 3, l);
         v.SB[1].Tag = 2;
         v.CB[1].ItemIndex = 1;
       },
       {1, 0, 0, 0},
       {1, 2, 0}},
  };
  for (const Case& c : cases) {
    TRequireRowView view = f.Show(c.row);
    ASSERT_FALSE(view.Failed) << c.name;
    c.edit(view, f.lists);
    TStoryRequire row{};  // blank: a field the store forgets stays 0
    std::memcpy(row.Carried5, c.row.Carried5, sizeof row.Carried5);
    Require_Store(view, f.lists, row);
    EXPECT_EQ((std::array<int32_t, 4>{row.Params[0], row.Params[1], row.Params[2], row.SubKind}), c.params)
        << c.name;
    EXPECT_EQ((std::array<int32_t, 3>{row.Values[0], row.Values[1], row.Values[2]}), c.values) << c.name;
    // The mark must still be there, so a store may not clear the unused bytes.
    EXPECT_EQ(row.Carried5[0], 0xA5) << c.name;
  }
}

// A click on a group menu sets the button's tag and fills the list next to it. For the second
// button of kind 8 one tag covers three sorts of target: 0 is the points, -3 becomes army group 2
// by its own mapping, and a positive tag is a building group plus one, so 5 means group 4.
TEST(RequirementRows, GroupMenusFillTheListBesideTheButton) {
  RowsFixture f;
  struct Case {
    const char* name;
    int32_t kind, sb, tag;
    // The tag after the click can differ from the one clicked: for the first side of a distance,
    // the empty group 3 falls back to 0, the hero.
    int32_t buttonTag;
    TRowList list;
    int32_t group;
    bool enabled;
    int32_t state;
  } cases[] = {
      {"a distance from an empty group is the hero's", 8, 1, 3, 0, TRowList::ArmyHeroFirst, 0, false, 2},
      {"a distance from group 1", 8, 1, 1, 1, TRowList::ArmyHeroFirst, 1, true, 2},
      {"to the points", 8, 2, 0, 0, TRowList::Points, 0, true, 1},
      {"to army group 2", 8, 2, -3, -3, TRowList::Army, 2, true, 1},
      {"to building group 4", 8, 2, 5, 5, TRowList::Building, 4, true, 1},
      {"to an empty building group", 8, 2, 2, 2, TRowList::Building, 1, false, 1},
      {"an owner's building", 5, 1, 0, 0, TRowList::Building, 0, true, 2},
      {"meeting an empty group", 3, 1, 5, 5, TRowList::Army, 5, false, 2},
  };
  for (const Case& c : cases) {
    // A null row gives a new row of the kind, so no case depends on what an earlier one clicked.
    TRequireRowView view = Require_Show(nullptr, c.kind, f.lists, *f.map);
    Require_GroupMenuClick(view, c.sb, c.tag, f.lists);
    // Buttons are counted from 1 in the calls and from 0 in the view's arrays.
    const TRowCombo& combo = view.CB[size_t(c.sb) - 1];
    EXPECT_EQ(view.SB[size_t(c.sb) - 1].Tag, c.buttonTag) << c.name;
    EXPECT_EQ(combo.List, c.list) << c.name;
    EXPECT_EQ(combo.Group, c.group) << c.name;
    EXPECT_EQ(combo.Enabled, c.enabled) << c.name;
    EXPECT_EQ(combo.ItemIndex, 0) << c.name;
    EXPECT_EQ(view.State, c.state) << c.name;
  }
}

TEST(RequirementRows, WhatEachKindShows) {
  RowsFixture f;
  const TRequireRowView relation = f.Show(Require(10, {1, 0, 0, 0}, {1, 2, 0}));
  EXPECT_FALSE(relation.SB[0].Visible);  // a group as first side
  EXPECT_TRUE(relation.SB[1].Visible);
  EXPECT_EQ(relation.CB[1].List, TRowList::ArmyHeroFirst);

  const TRequireRowView never = f.Show(Require(2, {3, 0, 0, 0}, {0, 0, 0}));
  // A span's tag is days * 100 + hours with hours up to 23, so 99 can never be a real span and is
  // free to mean never.
  EXPECT_EQ(never.Number.Tag, 99);
  EXPECT_FALSE(never.Number.Enabled);
  EXPECT_FALSE(never.CB[1].Enabled);
  EXPECT_FALSE(never.CB[2].Enabled);

  const TRequireRowView fresh = Require_Show(nullptr, 8, f.lists, *f.map);
  EXPECT_EQ(fresh.State, RowNewOrInvalid);
  EXPECT_EQ(fresh.SB[2].Tag, 2);
  // A new distance row ends in the number box; the fourth button and third list, which pick a
  // second army, are not part of it.
  EXPECT_EQ(fresh.Order, (std::vector<TRowControl>{TRowControl::SB1, TRowControl::CB1, TRowControl::SB2,
                                                   TRowControl::CB2, TRowControl::SB3, TRowControl::Number}));

  // Choice 3 of an event with own captions and two choices is no longer there.
  f.map->StoryEvents[2].ChoiceMode = 2;
  // Only choices 1 and 2 remain, while the row below still names choice 3 in Params[1].
  f.map->StoryEventRows[2].Choices.resize(2);
  TStoryRequire ran = Require(0, {0, 3, 0, 0}, {2, 0, 0});
  const TRequireRowView dropped = f.Show(ran);
  EXPECT_EQ(dropped.State, RowNewOrInvalid);
  // The tag is event * 10 + choice, so 20 is event 2 with no choice.
  EXPECT_EQ(dropped.CB[0].Tag, 20);
  // Unlike a failed row, this one is written: the lost choice becomes 0 in the stored row.
  Require_Store(dropped, f.lists, ran);
  EXPECT_EQ(ran.Params[1], 0);
}

// Each row breaks one limit of the fixture: event 9 of three, building 2 that has no name, point 2
// that is a hero start, or 101 where 100 is still shown. INT_MIN has no positive counterpart in 32
// bits, so it covers numbers whose sign cannot simply be turned.
TEST(RequirementRows, RowsNamingWhatTheListsLackFailAndKeepTheirBytes) {
  RowsFixture f;
  const TStoryRequire rows[] = {
      Require(0, {0, 0, 0, 0}, {9, 0, 0}),    Require(0, {0, 0, 0, 0}, {INT_MIN, 0, 0}),
      Require(0, {3, 0, 0, 0}, {1, 0, 0}),    Require(1, {0, 0, 0, 0}, {3, 0, 0}),
      Require(1, {0, 0, 0, 0}, {0, 10, 0}),   Require(2, {0, 0, 0, 0}, {0, 0, 8}),
      Require(2, {4, 0, 0, 0}, {0, 0, 0}),    Require(2, {0, 0, 0, 0}, {-1, 0, 0}),
      Require(3, {0, 0, 0, 0}, {999, 0, 0}),  Require(3, {0, 0, 0, 0}, {-1, 0, 0}),
      Require(4, {6, 0, 0, 0}, {1, 0, 0}),    Require(5, {0, 0, 0, 0}, {2, 0, 0}),
      Require(5, {0, 0, 0, 0}, {5000, 0, 0}), Require(6, {0, 1, 0, 0}, {11, 0, 0}),
      Require(6, {0, 1, 0, 0}, {1, 4, 0}),    Require(7, {0, 1, 0, 0}, {254, 0, 0}),
      Require(8, {3, 0, 0, 0}, {1, 1, 0}),    Require(8, {1, 0, 0, 0}, {1, 2, 10}),
      Require(8, {0, 0, 0, 0}, {1, 1, 1000}), Require(8, {0, 0, 0, 5}, {1, 1, 77}),
      Require(9, {0, 0, 0, 0}, {13, 0, 0}),   Require(9, {0, 0, 0, 0}, {10, 0, 99}),
      Require(10, {0, 0, 0, 0}, {1, 2, 101}), Require(10, {0, 0, 0, 0}, {3, 0, 0}),
      Require(11, {0, 0, 0, 0}, {-1, 0, 0}),
  };
  for (const TStoryRequire& row : rows) {
    const TRequireRowView view = f.Show(row);
    EXPECT_TRUE(view.Failed) << int(row.Kind) << " " << row.Values[0];
    EXPECT_EQ(view.State, RowNewOrInvalid);
    EXPECT_TRUE(view.Order.empty());
    // The store gets a full copy instead of a blank row, so anything it writes for a failed view
    // shows up as a difference.
    TStoryRequire stored = row;
    Require_Store(view, f.lists, stored);
    EXPECT_TRUE(stored == row) << int(row.Kind);
  }
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  // Unknown kinds show no controls, and even extreme values must come back untouched.
  for (int kind = 12; kind <= 255; ++kind) {
    const TStoryRequire row = Require(uint8_t(kind), {200, 1, 2, 3}, {INT_MIN, -1, INT_MAX});
    const TRequireRowView view = f.Show(row);
    EXPECT_TRUE(view.Order.empty()) << kind;
    TStoryRequire stored = row;
    Require_Store(view, f.lists, stored);
    EXPECT_TRUE(stored == row) << kind;
  }
}

// A span keeps its result in Tag, a plain number in Value, and the other stays 0. Hours carry into
// days, so one hour up from 0 d, 23 h gives tag 100, not 24. A day down from 0 d, 05 h would pass
// the lower limit 0 and is refused, leaving 5, while a plain number is cut to its limit: 99995
// plus 10 gives 99999.
TEST(RequirementRows, StepSpinDataStepsSpansAndNumbers) {
  const TSpanTexts texts{u" d,", u" h", u"never"};
  struct Case {
    const char* name;
    // The last number is the cursor position, which decides whether a step changes days or hours:
    // 0 lies in the day part, 9 at the end of the hour part.
    TSpinEditState spin;
    // Step 0 only reads and tidies the typed text; 99 ignores the text and writes it from the tag,
    // so 1214 shows as 12 d, 14 h.
    int32_t step;
    std::u16string text;
    int32_t tag, value;
  } cases[] = {
      {"down in the day part at 5 hours", {u"0 d, 05 h", 0, 0, 0, 1, 0, false, 0}, -1, u"0 d, 05 h", 5, 0},
      {"up in the hour part past 23", {u"0 d, 23 h", 0, -9999, 0, 1, 0, false, 9}, 1, u"+1 d, 00 h", 100, 0},
      {"down below zero", {u"0 d, 01 h", 0, -9999, 0, 1, 0, false, 9}, -1, u"0 d, 00 h", 0, 0},
      {"down twice below zero", {u"0 d, 00 h", 0, -9999, 0, 1, 0, false, 9}, -1, u"-0 d, 01 h", -1, 0},
      {"a day up in the day part", {u"2 d, 07 h", 0, 0, 0, 1, 0, false, 1}, 1, u"3 d, 07 h", 307, 0},
      {"typed days alone", {u"4", 0, 0, 0, 1, 0, false, 0}, 0, u"4 d, 00 h", 400, 0},
      {"a digit typed after the hours", {u"1 d, 012 h", 0, 0, 0, 1, 0, false, 8}, 0, u"1 d, 12 h", 112, 0},
      {"hours past 23 read as 0", {u"1 d, 30 h", 0, 0, 0, 1, 0, false, 8}, 0, u"1 d, 00 h", 100, 0},
      {"shown from the Tag", {u"", 0, 0, 0, 1, 1214, false, 0}, 99, u"12 d, 14 h", 1214, 0},
      {"no date", {u"x", 0, 0, 0, 1, 99, false, 0}, 1, u"never", 99, 0},
      {"plain number", {u"40", 40, 0, 999, 1, 0, true, 0}, 1, u"41", 0, 41},
      {"plain number in tens at the top", {u"99995", 99995, 0, 99999, 10, 0, true, 0}, 1, u"99999", 0, 99999},
  };
  // Taken by value, since the call changes the spin state in place.
  for (Case c : cases) {
    StepSpinData(c.spin, c.step, texts);
    EXPECT_EQ(c.spin.Text, c.text) << c.name;
    EXPECT_EQ(c.spin.Tag, c.tag) << c.name;
    EXPECT_EQ(c.spin.Value, c.value) << c.name;
  }
}

}  // namespace
