// The event variables: deleting one renumbers every row and record that names a variable; the
// names reach the scenario on closing.
#include <gtest/gtest.h>

#include <cstring>

#include "editor/Edit_Events/EventVariables.h"
#include "tests/editor_events/EventsFixture.h"

namespace {

// Checks that the list of event variables and everything that refers to one by number stay in
// step. Vars_Load takes the names of a scenario into a TVarList, Vars_Rename and Vars_Delete act
// on its zero-based Selected, Vars_Add appends, and Vars_Store puts the names back and tells
// whether they changed. Vars_Delete also rewrites the references held in the scenario at once,
// before any store. A choice keeps its reference as raw bytes in Carried40, so the two helpers go
// through memcpy, which needs no alignment.
int32_t ChoiceVariable(const TStoryEventStart& event) {
  int32_t v;
  std::memcpy(&v, event.Carried40, sizeof v);
  return v;
}
void SetChoiceVariable(TStoryEventStart& event, int32_t v) { std::memcpy(event.Carried40, &v, sizeof v); }

// Entry 0 of the name array is a blank that the count leaves out: three names give four entries
// and a count of 3, and variable 0 sits in entry 1.
std::unique_ptr<TMapScenario> WithVariables(const std::vector<std::u16string>& names) {
  auto map = EventsAt({0, 0});
  map->EventVariableNames = {u""};
  map->EventVariableNames.insert(map->EventVariableNames.end(), names.begin(), names.end());
  map->EventVariableCount = int32_t(names.size());
  return map;
}

TEST(EventVariables, DeletingRenumbersEveryVariableReference) {
  auto map = WithVariables({u"a", u"b", u"c"});
  TStoryEventRows& rows = map->StoryEventRows[1];
  // With variable 1 deleted, the kind 1 rows turn 0, 1, 2, -1 into 0, -1, 1, -1. Kinds 0 and 11
  // hold other numbers in Values[0] and must keep them.
  rows.Requires = {Row(1, 0), Row(1, 1), Row(1, 2), Row(1, -1), Row(0, 2), Row(11, 1)};
  // A kind 8 row names a variable when Params[0] is 4, so the same value 2 becomes 1 in the third
  // row and stays 2 in the fourth.
  rows.Choices[0].Results = {Row(6, 1), Row(6, 2), Row(8, 2, 4), Row(8, 2, 0), Row(12, 2)};
  map->StoryEvents[1].ChoiceMode = 4;
  SetChoiceVariable(map->StoryEvents[1], 2);
  map->StoryEvents[2].ChoiceMode = 3;  // the bytes mean nothing here and stay
  SetChoiceVariable(map->StoryEvents[2], 2);

  TVarList list = Vars_Load(*map);
  ASSERT_EQ(list.Names, (std::vector<std::u16string>{u"a", u"b", u"c"}));
  list.Selected = 1;
  ASSERT_TRUE(Vars_Delete(list, *map));
  EXPECT_EQ(list.Names, (std::vector<std::u16string>{u"a", u"c"}));
  EXPECT_EQ(map->EventVariableCount, 2);

  auto values = [](const std::vector<TStoryRow>& list) {
    std::vector<int32_t> out;
    for (const TStoryRow& row : list) out.push_back(row.Values[0]);
    return out;
  };
  EXPECT_EQ(values(rows.Requires), (std::vector<int32_t>{0, -1, 1, -1, 2, 1}));
  EXPECT_EQ(values(rows.Choices[0].Results), (std::vector<int32_t>{-1, 1, 1, 2, 2}));
  EXPECT_EQ(ChoiceVariable(map->StoryEvents[1]), 1);
  EXPECT_EQ(ChoiceVariable(map->StoryEvents[2]), 2);

  // The current event's working rows follow the same way.
  TStoryEventRows working;
  working.Requires = {Row(1, 0)};
  Vars_ShiftRows(working, 0);
  EXPECT_EQ(working.Requires[0].Values[0], -1);

  list.Selected = -1;
  // A selection below or above the two names left is refused, and the list keeps its size.
  EXPECT_FALSE(Vars_Delete(list, *map));
  list.Selected = 7;
  EXPECT_FALSE(Vars_Delete(list, *map));
  EXPECT_EQ(list.Names.size(), 2u);
}

TEST(EventVariables, ClosingStoresTheNames) {
  struct {
    const char* Name;
    std::vector<std::u16string> Stored;
    void (*Edit)(TVarList&, TMapScenario&);
    std::vector<std::u16string> After;  // the name array, entry 0 included
    bool Changed;
  } cases[] = {
      {"unchanged", {u"a", u"b"}, [](TVarList&, TMapScenario&) {}, {u"", u"a", u"b"}, false},
      {"renamed to the same",
       {u"a"},
       [](TVarList& l, TMapScenario&) { l.Selected = 0, Vars_Rename(l, u"a"); },
       {u"", u"a"},
       false},
      {"renamed",
       {u"a"},
       [](TVarList& l, TMapScenario&) { l.Selected = 0, Vars_Rename(l, u"Toll"); },
       {u"", u"Toll"},
       true},
      {"added",
       {u"a"},
       [](TVarList& l, TMapScenario& m) { Vars_Add(l, m, u"NewVar"); },
       {u"", u"a", u"NewVar"},
       true},
      {"all deleted",
       {u"a", u"b"},
       [](TVarList& l, TMapScenario& m) {
         // Selected goes back to 0 before each call, wherever the deletion left it; once the list
         // is empty, 0 is out of range too and the refusal ends the loop.
         for (l.Selected = 0; Vars_Delete(l, m); l.Selected = 0) {
         }
       },
       {},
       true},
      {"none at all", {}, [](TVarList&, TMapScenario&) {}, {}, false},
      {"a rename without a selection",
       {u"a"},
       [](TVarList& l, TMapScenario&) { Vars_Rename(l, u"x"); },
       {u"", u"a"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto map = WithVariables(c.Stored);
    TVarList list = Vars_Load(*map);
    c.Edit(list, *map);
    EXPECT_EQ(Vars_Store(list, *map), c.Changed);
    // Storing an empty list clears entry 0 as well. The case that starts without names loses its
    // lone blank this way, yet that counts as no change.
    if (c.After.empty())
      EXPECT_TRUE(map->EventVariableNames.empty());
    else
      EXPECT_EQ(map->EventVariableNames, c.After);
    EXPECT_EQ(map->EventVariableCount, int32_t(list.Names.size()));
  }
}

TEST(EventVariables, PickerWidthFitsTheWidestName) {
  const auto width = [](const std::u16string& s) { return int32_t(s.size()) * 6; };
  EXPECT_EQ(Vars_ComboWidth({}, width, 21), 0);
  // The widest name is "abcd" with 4 * 6 = 24; the 21 passed in and a fixed 7 are added once.
  EXPECT_EQ(Vars_ComboWidth({u"ab", u"abcd", u"a"}, width, 21), 24 + 21 + 7);
  // A reference above the deleted variable moves down by one, the deleted one becomes -1, and
  // lower ones stay.
  EXPECT_EQ(ShiftVarRef(5, 2), 4);
  EXPECT_EQ(ShiftVarRef(2, 2), -1);
  EXPECT_EQ(ShiftVarRef(1, 2), 1);
  EXPECT_EQ(ShiftVarRef(-1, 0), -1);
}

}  // namespace
