// The tree's marks: rows naming what the scenario lacks make their event red; the search text
// marks and selects events.
#include <gtest/gtest.h>

#include <climits>

#include "editor/Edit_Events/EventMarks.h"
#include "tests/editor_events/EventsFixture.h"

namespace {

// Checks the rules that decide when a story event is shown as faulty and when it matches a search.
// Full builds one row from its kind, parameters and values, and each test feeds such rows to the
// checkers along with the small scenario and the limits in MarksFixture. Single requirement and
// result rows are judged first, then whole events through Event_Faulty, which has to look into
// both lists. The search test parses a text once and puts the result to every event, because
// marking an event and selecting it are separate answers.
TStoryRow Full(uint8_t kind, std::array<int32_t, 3> params, std::array<int32_t, 2> values) {
  TStoryRow row = Row(kind, values[0], uint8_t(params[0]), uint8_t(params[1]));
  row.Params[2] = uint8_t(params[2]);
  row.Values[1] = values[1];
  return row;
}

// Three events: event 2 has two choices, event 3 none.
struct MarksFixture {
  std::unique_ptr<TMapScenario> map = EventsAt({0, 0, 0});
  TRefCounts counts;
  MarksFixture() {
    map->StoryEventRows[2].Choices.resize(2);
    map->StoryEventRows[3].Choices.clear();
    // The limits are filled by position, so reordering the fields of TRefCounts would silently
    // change what the tables below test. The first one, 3, has to agree with the three events made
    // above.
    counts = {3, 2, 5, 4, 3, 10, 100, 2, 2};
  }
};

TEST(EventMarks, RequirementRowsNamingWhatIsMissing) {
  MarksFixture f;
  // A negative first value in kind 0 still names an event: -2 is event 2, whose choice 2 exists.
  // INT_MIN is there because its magnitude does not fit in 32 bits. Kind 200 is unknown and never
  // faulty, however wild its numbers.
  struct Case {
    TStoryRow row;
    bool faulty;
  } cases[] = {
      {Full(0, {0, 2, 0}, {-2, 0}), false}, {Full(0, {0, 3, 0}, {2, 0}), true},  // choice 3 of two
      {Full(0, {0, 3, 0}, {3, 0}), false},                                       // an event without choices
      {Full(0, {0, 0, 0}, {4, 0}), true},   {Full(0, {0, 0, 0}, {0, 0}), true},
      {Full(0, {3, 0, 0}, {1, 0}), true},   {Full(0, {0, 0, 0}, {INT_MIN, 0}), true},
      {Full(1, {0, 0, 0}, {2, 0}), false},  {Full(1, {0, 0, 0}, {3, 0}), true},
      {Full(1, {0, 0, 0}, {-1, 0}), true},  {Full(2, {0, 0, 0}, {INT_MAX, 0}), false},
      {Full(3, {0, 0, 0}, {6, 0}), true},   {Full(4, {0, 0, 0}, {0, 0}), true},
      {Full(5, {0, 0, 0}, {4, 0}), false},  {Full(6, {0, 0, 0}, {11, 0}), true},
      {Full(7, {0, 0, 0}, {-2, 0}), false}, {Full(7, {0, 0, 0}, {-3, 0}), true},
      {Full(8, {1, 0, 0}, {5, 3}), false},  {Full(8, {1, 0, 0}, {5, 0}), true},
      {Full(8, {2, 0, 0}, {5, 6}), true},   {Full(9, {0, 0, 0}, {13, 0}), true},
      {Full(10, {3, 0, 0}, {5, 0}), true},  {Full(10, {0, 0, 0}, {2, 2}), false},
      {Full(11, {0, 0, 0}, {0, 0}), true},  {Full(200, {9, 9, 9}, {-9, -9}), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Require_Faulty(c.row, f.counts, *f.map), c.faulty) << int(c.row.Kind) << " " << c.row.Values[0];
  // Full sets only the first two values, so the third is written directly.
  TStoryRow nineTen = Full(9, {0, 0, 0}, {10, 0});
  nineTen.Values[2] = 6;
  EXPECT_TRUE(Require_Faulty(nineTen, f.counts, *f.map));
}

TEST(EventMarks, ResultRowsNamingWhatIsMissing) {
  MarksFixture f;
  // Parameters can decide whether a value is checked: kind 13 with value 6 is faulty when the
  // first parameter is 1 but not when it is 0.
  struct Case {
    TStoryRow row;
    bool faulty;
  } cases[] = {
      {Full(0, {0, 0, 0}, {100, 5}), false}, {Full(1, {0, 0, 0}, {0, 1}), true},
      {Full(2, {0, 0, 0}, {11, 0}), true},   {Full(3, {0, 0, 0}, {251, 0}), false},  // any unit
      {Full(3, {0, 0, 0}, {101, 0}), true},  {Full(4, {2, 0, 1}, {1, 0}), true},
      {Full(4, {2, 0, 3}, {1, 0}), false},   {Full(4, {1, 0, 1}, {1, 0}), false},
      {Full(5, {0, 0, 0}, {5, 0}), true},    {Full(6, {0, 0, 0}, {-1, 0}), true},
      {Full(7, {0, 0, 0}, {-9, 0}), false},  {Full(8, {2, 2, 0}, {4, 0}), true},
      {Full(8, {4, 0, 0}, {2, 0}), false},   {Full(9, {1, 0, 0}, {2, 6}), true},
      {Full(10, {0, 0, 0}, {4, 0}), true},   {Full(12, {0, 0, 0}, {3, 0}), false},
      {Full(11, {0, 0, 0}, {0, 0}), true},   {Full(13, {1, 3, 0}, {6, 0}), true},
      {Full(13, {0, 3, 0}, {6, 0}), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Result_Faulty(c.row, f.counts), c.faulty) << int(c.row.Kind) << " " << c.row.Values[0];

  // After the armies go down to 2, an event meeting army 3 is faulty.
  f.map->StoryEventRows[1].Requires = {Full(3, {0, 0, 0}, {3, 0})};
  EXPECT_FALSE(Event_Faulty(*f.map, 1, f.counts));
  f.counts.Armies = 2;
  EXPECT_TRUE(Event_Faulty(*f.map, 1, f.counts));
  // Army 3 is still missing here, so without this the old requirement would keep the event faulty
  // and the result row below would prove nothing.
  f.map->StoryEventRows[1].Requires.clear();
  f.map->StoryEventRows[1].Choices.assign(1, TStoryChoice{});
  f.map->StoryEventRows[1].Choices[0].Results = {Full(11, {0, 0, 0}, {9, 0})};
  EXPECT_TRUE(Event_Faulty(*f.map, 1, f.counts));
}

TEST(EventMarks, SearchMarksAndSelects) {
  MarksFixture f;
  f.map->StoryEvents[2].UID = 12345;  // past 999: the whole number counts
  f.map->StoryEventTexts[3].Title = u"The toll gate";
  f.map->StoryEventRows[1].Choices[0].Results = {Full(5, {0, 0, 0}, {1234, 0})};
  // A text found in a title marks events but selects none, even when just one matches, as with
  // "toll". A plain number or a # with the full UID also selects; "#123" is not taken as the start
  // of 12345.
  struct Case {
    std::u16string text;
    std::array<bool, 3> marked;
    int32_t selected;
  } cases[] = {
      {u"", {false, false, false}, 0},      {u"toll", {false, false, true}, 0},
      {u"2", {false, true, false}, 2},      {u"7", {false, false, false}, 0},
      {u"#12345", {false, true, false}, 2}, {u"#123", {false, false, false}, 0},
      {u"e", {true, true, true}, 0},
  };
  for (const Case& c : cases) {
    const TEventSearch search = Event_ParseSearch(c.text);
    for (int32_t e = 1; e <= 3; ++e)
      EXPECT_EQ(Event_Matches(*f.map, e, search), c.marked[size_t(e - 1)]) << e << " " << c.text.size();
    EXPECT_EQ(Event_FindSelect(*f.map, search), c.selected) << c.text.size();
  }
  EXPECT_TRUE(Event_GivesBuilding(*f.map, 1, Event_ParseSearch(u"$B1234")));
  // The building number must match whole, so 123 does not find 1234.
  EXPECT_FALSE(Event_GivesBuilding(*f.map, 1, Event_ParseSearch(u"$B123")));
  EXPECT_FALSE(Event_GivesBuilding(*f.map, 2, Event_ParseSearch(u"$B1234")));
}

}  // namespace
