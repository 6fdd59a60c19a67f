#pragma once
// The panel over the event window that shows what an answer gave and took: up to four rows of
// icons (items received, items lost, units joined, units left), gold as a coin with its amount.
#include <array>
#include <cstdint>
#include <vector>

struct TStoryState;

// Gold in the item rows.
constexpr int32_t EventGoldItem = 39321;
constexpr int32_t EventResultsColumn = 100, EventResultsRowHeight = 120, EventResultsTop = 100;

struct tEventCollect {
  int32_t GoldGained = 0;
  int32_t GoldLost = 0;
  std::vector<int32_t> ReceivedItems, LostItems;  // item numbers, gold as EventGoldItem
  std::vector<int32_t> ReceivedCounts, LostCounts;
  std::vector<int32_t> JoinedUnits, LeftUnits;  // unit types
  int32_t ReceivedCount() const { return int32_t(ReceivedItems.size()); }
  int32_t LostCount() const { return int32_t(LostItems.size()); }
  int32_t JoinedCount() const { return int32_t(JoinedUnits.size()); }
  int32_t LeftCount() const { return int32_t(LeftUnits.size()); }
};
extern tEventCollect EventCollect;

// The panel's layout variables ("Items.vis", "s_Area.*", "c_1".."c_4").
struct TEventResultsLayout {
  bool Shown = false;
  int32_t AreaWidth = 0, AreaHeight = 0, AreaY = 0;
  std::array<bool, 4> CaptionVisible{};
  std::array<int32_t, 4> CaptionY{};
};

// Rows in drawing order.
enum TEventResultsRow : int32_t { erReceived = 0, erLost = 1, erJoined = 2, erLeft = 3 };

// One icon of the panel: an item (or the coin), or a unit portrait, with its count text (0: none).
struct TEventResultsCell {
  int32_t Row = erReceived;
  int32_t Id = 0;  // item number, EventGoldItem or unit type
  int32_t X = 0, Y = 0;
  int32_t Count = 0;  // shown at (X + 40, Y + 77) when above 0: an item count above 1 or gold
  bool operator==(const TEventResultsCell&) const = default;
};

// The box a picture of the panel fits in: the column less the gaps the area's frame leaves on
// both sides of a row, so that a portrait or an icon larger than it stays inside the frame.
constexpr int32_t EventResultsPicture = 80;
struct TEventResultsPictureBox {
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  bool operator==(const TEventResultsPictureBox&) const = default;
};
// A picture of width x height drawn for the cell at (x, y): shrunk to the box keeping its
// proportions (never enlarged), centred across the box and standing on its foot.
TEventResultsPictureBox EventResults_PictureBox(int32_t x, int32_t y, float width, float height);

// Empties the record; the panel hides.
TEventResultsLayout EventResults_ClearRecord();
// Fills the record from the change lists of the last answer and lays the panel out.
TEventResultsLayout EventResults_CollectFrom(const TStoryState& story);
// The icons of the panel on a screen guiWidth wide, each row centred (every entry gets its count).
std::vector<TEventResultsCell> EventResults_Cells(int32_t guiWidth);
