// The event tree's six operations: the new order of the slots, the stored levels, and every
// reference to an event following it.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "editor/Edit_Events/EventTree.h"
#include "tests/editor_events/EventsFixture.h"

namespace {

// The original number of the event in each slot 1..n, 0 for a new one.
std::vector<int32_t> Order(const TMapScenario& map) {
  // Relies on the fixture giving the event in slot e the UID 1000 + e. A new event takes its UID
  // from the scenario's counter, which stays below that range, and so reads as 0.
  std::vector<int32_t> order;
  for (int32_t e = 1; e <= map.StoryEventCount; ++e) {
    const int32_t uid = map.StoryEvents[size_t(e)].UID;
    order.push_back(uid > 1000 ? uid - 1000 : 0);
  }
  return order;
}
std::vector<int32_t> StoredLevels(const TMapScenario& map) {
  std::vector<int32_t> levels;
  // Parent holds the depth of the event, not the number of its parent; the tree follows from the
  // depths and the slot order together.
  for (int32_t e = 1; e <= map.StoryEventCount; ++e) levels.push_back(map.StoryEvents[size_t(e)].Parent);
  return levels;
}

// Levels, Order and NewLevels start at slot 1, while Selected and SelectedAfter are slot numbers
// with 0 for no selection.
struct TOpCase {
  const char* Name;
  std::vector<int32_t> Levels;
  TTreeOp Op;
  int32_t Selected;
  std::vector<int32_t> Order, NewLevels;
  int32_t SelectedAfter;
  bool Changed;
};

TEST(EventTree, OperationsReorderTheSlotsAsTheTreeShowsThem) {
  using enum TTreeOp;
  // In "up takes the subtree", event 2 owns 3 and 4, so all three go before event 1: the order
  // becomes 2, 3, 4, 1, the levels 0, 1, 1, 0, and the selection follows event 2 to slot 1. A
  // refused operation keeps order, levels and a valid selection and reports no change; a selection
  // past the table comes back as 0.
  const TOpCase cases[] = {
      {"up before the previous sibling", {0, 0, 0}, Up, 3, {1, 3, 2}, {0, 0, 0}, 2, true},
      {"up takes the subtree", {0, 0, 1, 1}, Up, 2, {2, 3, 4, 1}, {0, 1, 1, 0}, 1, true},
      {"up on a first child", {0, 1, 1}, Up, 2, {1, 2, 3}, {0, 1, 1}, 2, false},
      {"down before the sibling after next", {0, 0, 0}, Down, 1, {2, 1, 3}, {0, 0, 0}, 2, true},
      {"down to the end of the parent", {0, 1, 1, 0}, Down, 2, {1, 3, 2, 4}, {0, 1, 1, 0}, 3, true},
      {"down past a subtree", {0, 1, 0, 1}, Down, 1, {3, 4, 1, 2}, {0, 1, 0, 1}, 3, true},
      {"down on a last child", {0, 1, 1}, Down, 3, {1, 2, 3}, {0, 1, 1}, 3, false},
      {"out before the parent's next sibling",
       {0, 1, 1, 0},
       OutOfParent,
       2,
       {1, 3, 2, 4},
       {0, 1, 0, 0},
       3,
       true},
      {"out of the last top-level parent", {0, 0, 1}, OutOfParent, 3, {1, 3, 2}, {0, 0, 0}, 2, true},
      {"out with children", {0, 1, 2, 1, 0}, OutOfParent, 2, {1, 4, 2, 3, 5}, {0, 1, 0, 1, 0}, 3, true},
      {"out at the top level", {0, 0}, OutOfParent, 2, {1, 2}, {0, 0}, 2, false},
      {"into the previous sibling", {0, 0, 1}, IntoPrevious, 2, {1, 2, 3}, {0, 1, 2}, 2, true},
      {"into without a previous sibling", {0, 1}, IntoPrevious, 2, {1, 2}, {0, 1}, 2, false},
      // A subtree already four deep would leave levels the table cannot hold.
      {"into past the deepest level",
       {0, 0, 1, 2, 3, 4},
       IntoPrevious,
       2,
       {1, 2, 3, 4, 5, 6},
       {0, 0, 1, 2, 3, 4},
       2,
       false},
      {"add after a level-0 subtree", {0, 1, 1, 0}, Add, 1, {1, 2, 3, 0, 4}, {0, 1, 1, 0, 0}, 4, true},
      {"add as a level-2 event's first child",
       {0, 1, 2, 3, 2},
       Add,
       3,
       {1, 2, 3, 0, 4, 5},
       {0, 1, 2, 3, 3, 2},
       4,
       true},
      {"add before a deeper next sibling", {0, 1, 1}, Add, 2, {1, 2, 0, 3}, {0, 1, 1, 1}, 3, true},
      {"add as the last sibling", {0, 1, 0}, Add, 2, {1, 2, 0, 3}, {0, 1, 1, 0}, 3, true},
      {"add with nothing selected", {0, 1}, Add, 0, {1, 2, 0}, {0, 1, 0}, 3, true},
      {"delete with children", {0, 1, 1, 0}, Delete, 1, {4}, {0}, 1, true},
      {"delete the last", {0, 0, 0}, Delete, 3, {1, 2}, {0, 0}, 2, true},
      {"delete the only one", {0}, Delete, 1, {}, {}, 0, true},
      {"nothing selected", {0, 0}, Delete, 0, {1, 2}, {0, 0}, 0, false},
      {"a selection past the table", {0, 0}, Up, 9, {1, 2}, {0, 0}, 0, false},
  };
  for (const TOpCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto map = EventsAt(c.Levels);
    // Declared anew for each case, so a true left by an earlier case cannot pass for this one's
    // result.
    bool eventsChanged = false;
    const TTreeChange change = ChangeTree(*map, c.Op, c.Selected, u"New", eventsChanged);
    EXPECT_EQ(Order(*map), c.Order);
    EXPECT_EQ(StoredLevels(*map), c.NewLevels);
    EXPECT_EQ(change.Selected, c.SelectedAfter);
    EXPECT_EQ(change.Changed, c.Changed);
    // Every change of the tree marks the scenario changed.
    EXPECT_EQ(eventsChanged, c.Changed);
    // Slot 0 belongs to no event but stays in every table, so deleting the only event still leaves
    // one slot.
    const size_t slots = c.Order.size() + 1;
    EXPECT_EQ(map->StoryEvents.size(), slots);
    EXPECT_EQ(map->StoryEventRows.size(), slots);
    EXPECT_EQ(map->StoryEventTexts.size(), slots);
    EXPECT_EQ(map->StoryEventCalk.size(), slots);
    // Each event's rows, texts and calculation data travel with its record.
    for (size_t j = 1; j < slots; ++j) {
      const int32_t old = c.Order[j - 1];
      // A new event has no earlier title or calculation data to compare with.
      if (old == 0) continue;
      // The title is built from a single digit, so a case here can have at most nine events.
      EXPECT_EQ(map->StoryEventTexts[j].Title, u"e" + std::u16string(1, char16_t(u'0' + old)));
      EXPECT_EQ(map->StoryEventCalk[j].GroupCount, old);
    }
  }
}

TEST(EventTree, MovingRenumbersEveryEventReference) {
  // Moving event 3 up swaps the numbers 2 and 3 and leaves 1 and 4 alone, which gives every
  // expected value below.
  auto map = EventsAt({0, 0, 0, 0});
  TStoryEventRows& rows = map->StoryEventRows[1];
  // Kind 0 keeps its sign when renumbered, so -3 becomes -2, while a negative value in kind 11 is
  // left as it is. Numbers that name no event, such as 99 and INT32_MIN, must come through
  // untouched.
  rows.Requires = {Row(0, -3), Row(0, 2),   Row(0, 4),         Row(11, 3),  Row(1, 3),
                   Row(0, 99), Row(0, -99), Row(0, INT32_MIN), Row(11, -3), Row(200, 3)};
  // For kind 8 the first parameter tells what the value names: 0, 1 and 3 make it an event, so 3
  // becomes 2, while with 2 or 4 it stays 3.
  rows.Choices[0].Results = {Row(8, 3, 0), Row(8, 3, 1), Row(8, 3, 3), Row(8, 3, 2, 1), Row(8, 3, 4),
                             Row(10, 2),   Row(12, 3),   Row(6, 3),    Row(255, 3)};
  map->StoryEventRows[3].Requires = {Row(0, 3)};
  TMapStory& h = map->ScenarioHeader;
  // The header packs event and choice as event * 10 + choice. 31 is event 3, choice 1 and becomes
  // 21; 20 is event 2 with choice 0 and becomes 30.
  h.VictoryEvent = 31;
  h.DefeatEvent = 20;
  h.NextMapEvents[0] = 0;
  h.NextMapEvents[1] = 5;    // no event
  h.NextMapEvents[2] = 999;  // past the table
  bool eventsChanged = false;
  ChangeTree(*map, TTreeOp::Up, 3, u"New", eventsChanged);

  auto values = [](const std::vector<TStoryRow>& list) {
    std::vector<int32_t> out;
    for (const TStoryRow& row : list) out.push_back(row.Values[0]);
    return out;
  };
  // Kinds 1 and 6 name variables, action 2 a building, kinds 200 and 255 nothing known.
  EXPECT_EQ(values(map->StoryEventRows[1].Requires),
            (std::vector<int32_t>{-2, 3, 4, 2, 3, 99, -99, INT32_MIN, -3, 3}));
  EXPECT_EQ(values(map->StoryEventRows[1].Choices[0].Results),
            (std::vector<int32_t>{2, 2, 2, 3, 3, 3, 2, 3, 3}));
  EXPECT_EQ(values(map->StoryEventRows[2].Requires),
            (std::vector<int32_t>{2}));  // event 3's own row moved along
  EXPECT_EQ(h.VictoryEvent, 21);
  EXPECT_EQ(h.DefeatEvent, 30);
  EXPECT_EQ(h.NextMapEvents[0], 0);
  EXPECT_EQ(h.NextMapEvents[1], 5);
  EXPECT_EQ(h.NextMapEvents[2], 999);
}

TEST(EventTree, DeletingClearsReferencesToTheSubtreeAndLowersLaterOnes) {
  // Deleting event 2 takes its children 3 and 4 along, so only 1 and 5 remain and 5 becomes 2.
  // References to 2, 3 or 4 turn to 0, and -5 turns to -2.
  auto map = EventsAt({0, 0, 1, 1, 0});
  map->StoryEventRows[1].Requires = {Row(0, 2), Row(0, -3), Row(11, 4), Row(0, 5), Row(0, -5)};
  map->StoryEventRows[5].Choices[0].Results = {Row(12, 5), Row(10, 3)};
  TMapStory& h = map->ScenarioHeader;
  // Clearing only the event part of 32 would leave 2, a choice without an event, so the whole
  // number has to become 0.
  h.VictoryEvent = 32;  // a choice of a deleted event names nothing at all
  h.DefeatEvent = 51;
  bool eventsChanged = false;
  ChangeTree(*map, TTreeOp::Delete, 2, u"New", eventsChanged);

  // Stops the test on failure, since the checks below index slot 2 and its rows.
  ASSERT_EQ(Order(*map), (std::vector<int32_t>{1, 5}));
  const auto& conditions = map->StoryEventRows[1].Requires;
  EXPECT_EQ(conditions[0].Values[0], 0);
  EXPECT_EQ(conditions[1].Values[0], 0);
  EXPECT_EQ(conditions[2].Values[0], 0);
  EXPECT_EQ(conditions[3].Values[0], 2);
  EXPECT_EQ(conditions[4].Values[0], -2);
  EXPECT_EQ(map->StoryEventRows[2].Choices[0].Results[0].Values[0], 2);
  EXPECT_EQ(map->StoryEventRows[2].Choices[0].Results[1].Values[0], 0);
  EXPECT_EQ(h.VictoryEvent, 0);
  EXPECT_EQ(h.DefeatEvent, 21);
  EXPECT_TRUE(eventsChanged);
}

TEST(EventTree, AddingMakesAFreshEvent) {
  auto map = EventsAt({});
  // Even slot 0 is gone from the texts, so adding has to grow this table before it can write the
  // title.
  map->StoryEventTexts.clear();  // a scenario read without texts
  map->ScenarioHeader.UIDCounters[0] = 41;
  bool eventsChanged = false;
  const TTreeChange change = ChangeTree(*map, TTreeOp::Add, 0, u"Event", eventsChanged);
  ASSERT_EQ(map->StoryEventCount, 1);
  EXPECT_EQ(change.Selected, 1);
  EXPECT_TRUE(eventsChanged);
  // The number in the title is not the UID, which is 42 here. It is padded to three digits, and
  // longer numbers are kept whole.
  EXPECT_EQ(map->StoryEventTexts[1].Title, u"Event #001");
  const TStoryEventStart& event = map->StoryEvents[1];
  EXPECT_EQ(event.UID, 42);
  EXPECT_EQ(map->ScenarioHeader.UIDCounters[0], 42);
  EXPECT_EQ(event.ChoiceCount, 1);
  EXPECT_EQ(event.ChoiceMode, 0);
  EXPECT_EQ(event.PictureBase, 0);
  EXPECT_TRUE(map->StoryEventRows[1].Requires.empty());
  ASSERT_EQ(map->StoryEventRows[1].Choices.size(), 1u);
  EXPECT_TRUE(map->StoryEventRows[1].Choices[0].Results.empty());

  EXPECT_EQ(Event_NewTitle(u"E", 1234), u"E #1234");
  EXPECT_EQ(Event_NewTitle(u"E", 56), u"E #056");
}

TEST(EventTree, StoredLevelsOutOfShapeKeepTheTableOrder) {
  // 7 is past the deepest level; the second 2 has no level-1 event above it in its own line.
  auto map = EventsAt({0, 1, 7, 2, 0, 2, 3});
  // Entry 0 is unused. Event 3's 7 becomes 0, and event 4 then has no level-1 event to sit under,
  // so it becomes 0 too. Event 6 drops from 2 to 0, and event 7, stored one deeper than 6, stays
  // its child at level 1.
  EXPECT_EQ(EventTree_Levels(*map), (std::vector<int32_t>{0, 0, 1, 0, 0, 0, 0, 1}));
  bool eventsChanged = false;
  // Event 7 is a last child, so Down moves nothing, yet the corrected levels are written back and
  // that alone counts as a change.
  const TTreeChange change = ChangeTree(*map, TTreeOp::Down, 7, u"New", eventsChanged);
  EXPECT_EQ(Order(*map), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(StoredLevels(*map), (std::vector<int32_t>{0, 1, 0, 0, 0, 0, 1}));
  EXPECT_TRUE(change.Changed);  // the levels were put right
}

TEST(EventTree, ButtonsFollowTheSelectedNode) {
  // The deepest level is 4. Event 2 has event 1 before it, but its subtree already reaches level
  // 4, so IntoPrevious stays off; in the flat list the same event may go in. Selection 8 is past
  // the last event and enables nothing.
  const std::vector<int32_t> deep = {0, 0, 0, 1, 1, 2, 3, 4};  // entry 0 unused
  const std::vector<int32_t> flat = {0, 0, 0, 1};
  struct {
    const std::vector<int32_t>& Levels;
    int32_t Selected;
    TTreeButtons Expected;
  } cases[] = {
      {deep, 0, {}},
      {deep, 1, {.Delete = true, .Down = true}},
      {deep, 2, {.Delete = true, .Up = true}},  // its subtree reaches level 4
      {deep, 3, {.Delete = true, .OutOfParent = true, .Down = true}},
      {deep, 4, {.Delete = true, .OutOfParent = true, .Up = true}},
      {deep, 7, {.Delete = true, .OutOfParent = true}},
      {deep, 8, {}},
      {flat, 2, {.Delete = true, .IntoPrevious = true, .Up = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Selected);
    // Compares the whole set, so a button wrongly enabled fails as surely as one missing.
    EXPECT_EQ(EventTree_Buttons(c.Levels, c.Selected), c.Expected);
  }
}

TEST(EventTree, RecolouringReachesTheLeafChildrenOnly) {
  // Events 2, 3 and 4 are children of 1, but 4 has a child of its own, so the new colour passes
  // over both 4 and 5.
  auto map = EventsAt({0, 1, 1, 1, 2, 0});
  // Sets a mode first so that the check below can tell that recolouring leaves it alone.
  for (int32_t e = 1; e <= 6; ++e) map->StoryEvents[size_t(e)].Mode = 2;
  bool eventsChanged = false;
  EXPECT_EQ(Event_Recolour(*map, 1, 7, eventsChanged), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_TRUE(eventsChanged);
  std::vector<int32_t> colours;
  for (int32_t e = 1; e <= 6; ++e) colours.push_back(map->StoryEvents[size_t(e)].PictureBase);
  EXPECT_EQ(colours, (std::vector<int32_t>{7, 7, 7, 0, 0, 0}));
  EXPECT_EQ(map->StoryEvents[2].Mode, 2);
  EXPECT_TRUE(Event_Recolour(*map, 9, 7, eventsChanged).empty());
}

TEST(EventTree, CopySlotCarriesEverything) {
  auto map = EventsAt({0, 1});
  map->StoryEventRows[2].Requires = {Row(3, 5)};
  map->StoryEventTexts[2].Captions = {u"yes", u"no"};
  map->StoryEventTexts.resize(3);
  Event_CopySlot(*map, 2, 0);
  EXPECT_EQ(map->StoryEvents[0], map->StoryEvents[2]);
  EXPECT_EQ(map->StoryEventRows[0], map->StoryEventRows[2]);
  EXPECT_EQ(map->StoryEventTexts[0], map->StoryEventTexts[2]);
  EXPECT_EQ(map->StoryEventCalk[0], map->StoryEventCalk[2]);
  // Only slot 0 is left, still holding the texts of the first copy, so the next copy must clear
  // them rather than skip the table.
  map->StoryEventTexts.resize(1);  // slot 2 has no texts: it copies as empty
  Event_CopySlot(*map, 2, 0);
  EXPECT_EQ(map->StoryEventTexts[0], TStoryEventText{});
  // A missing target is ignored; the tables must not grow to make room for it.
  Event_CopySlot(*map, 2, 5);  // no slot 5
  EXPECT_EQ(map->StoryEvents.size(), 3u);
}

TEST(EventTree, BadTablesNeitherCrashNorLoseBytes) {
  auto map = EventsAt({0, 1, 0, 4});
  // Unknown kinds, wild values and a long list of rows come back exactly after a move and its undo.
  std::vector<TStoryRow>& conditions = map->StoryEventRows[2].Requires;
  // The kinds run through all 256 byte values. The first values go from -40,000,000 to 39,182,081,
  // inside 32 bits, and the nearest to zero is -1131, so none of them names one of the four
  // events.
  for (int32_t r = 0; r < 10'000; ++r) {
    TStoryRow row = Row(uint8_t(r % 256), r * 7919 - 40'000'000, uint8_t(r % 5), uint8_t(r % 3));
    row.Carried5[1] = uint8_t(r);
    row.Values[2] = -r;
    conditions.push_back(row);
  }
  map->StoryEventRows[3].Choices[0].Results = conditions;
  std::memset(map->StoryEvents[3].Carried40, 0xAB, 4);
  map->StoryEvents[4].Parent = 3;  // a level the table may hold, under event 3 after the undo too
  const auto before = std::make_unique<TMapScenario>(*map);
  bool eventsChanged = false;
  // Takes events 3 and 4 before event 1, giving 3, 4, 1, 2. The Down on slot 1 then carries them
  // back past event 1 and its child.
  ChangeTree(*map, TTreeOp::Up, 3, u"New", eventsChanged);
  ChangeTree(*map, TTreeOp::Down, 1, u"New", eventsChanged);
  // The moves store event 4 at its real depth, 1, in place of the 3 set above, so that one field
  // is put back before the whole scenario is compared.
  map->StoryEvents[4].Parent = 3;
  EXPECT_TRUE(*map == *before);

  // A count past the tables, and a level no table holds.
  map->StoryEventCount = 50;
  map->StoryEvents[1].Parent = 255;
  // The tables hold only four events, so 40 has to be refused although the stored count of 50
  // would allow it.
  ChangeTree(*map, TTreeOp::Delete, 40, u"New", eventsChanged);
  ChangeTree(*map, TTreeOp::Delete, 4, u"New", eventsChanged);
  // The count must come from the tables: four events less the deleted one, not 50 less one.
  EXPECT_EQ(map->StoryEventCount, 3);
  EXPECT_EQ(Order(*map), (std::vector<int32_t>{1, 2, 3}));
}

}  // namespace
