#pragma once
// The story events as a tree, without a window. The scenario keeps the events flat, parents before
// their children, each with its depth; the window's tree shows them in that order, node i - 1 for
// event i. Every operation keeps that agreement and renumbers every reference to an event.
#include <cstdint>
#include <string_view>
#include <vector>

#include "gamedata/Global/MapTables.h"

// The six tree buttons, by Tag.
enum class TTreeOp : uint8_t { Add = 1, OutOfParent = 2, Up = 3, Down = 4, IntoPrevious = 5, Delete = 6 };

constexpr int32_t EventTree_MaxLevel = 4;

// The tree depth of events 1..n (entry 0 unused). A stored level with no fitting parent among the
// event's ancestors, or above the deepest level, does not reorder anything: such an event hangs at
// the top level (or as deep as allowed) where the table lists it.
std::vector<int32_t> EventTree_Levels(const TMapScenario& map);

struct TTreeButtons {
  bool Delete = false, IntoPrevious = false, OutOfParent = false, Up = false, Down = false;
  bool operator==(const TTreeButtons&) const = default;
};
// Which buttons act on the selected event (0: none).
TTreeButtons EventTree_Buttons(const std::vector<int32_t>& levels, int32_t selected);

struct TTreeChange {
  int32_t Selected = 0;  // the event to load afterwards, 0 for none
  bool Changed = false;  // the order, a level or the count changed
};
// Runs one button on the selected event (0: none; only Add runs then). The slots are re-ordered to
// the new tree, the levels stored, and every event reference of the rows and of the header follows
// its event; a reference to a deleted event becomes 0. A change raises eventsChanged.
TTreeChange ChangeTree(TMapScenario& map, TTreeOp op, int32_t selected, std::u16string_view newEventTitle,
                       bool& eventsChanged);

// Copies event slot from onto slot to: the record, its rows, its texts.
void Event_CopySlot(TMapScenario& map, int32_t from, int32_t to);

// "<title> #007": at least three digits.
std::u16string Event_NewTitle(std::u16string_view newEventTitle, int32_t number);

// Gives event e colour c and gives it to its children that have no children of their own; deeper
// events keep theirs. Returns the events recoloured.
std::vector<int32_t> Event_Recolour(TMapScenario& map, int32_t e, int32_t colour, bool& eventsChanged);
