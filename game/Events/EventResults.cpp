/*
 * Keeps the record of what the last answer gave and took, and turns it into positions for the
 * results panel. EventResults_CollectFrom empties and refills the shared EventCollect from the
 * story's change lists and returns the panel's layout; EventResults_Cells later reads the same
 * record to place the icons. Both walk the rows in the order fixed by Rows() and skip the empty
 * ones, so captions and icons keep in step.
 */
#include "game/Events/EventResults.h"

#include <algorithm>
#include <cmath>

#include "campaign/StoryScanState.h"

tEventCollect EventCollect;

namespace {

std::array<const std::vector<int32_t>*, 4> Rows() {
  return {&EventCollect.ReceivedItems, &EventCollect.LostItems, &EventCollect.JoinedUnits,
          &EventCollect.LeftUnits};
}

TEventResultsLayout Layout() {
  TEventResultsLayout layout;
  const auto rows = Rows();
  int32_t total = 0, longest = 0, filled = 0;
  for (const auto* row : rows) {
    total += int32_t(row->size());
    longest = std::max(longest, int32_t(row->size()));
  }
  if (total <= 0) return layout;
  layout.Shown = true;
  // A single icon still gets the width of two, 220; three icons give 320.
  layout.AreaWidth = (longest == 1 ? 2 : longest) * EventResultsColumn + 20;
  layout.AreaY = EventResultsTop - 30;
  for (size_t i = 0; i < rows.size(); ++i) {
    layout.CaptionVisible[i] = !rows[i]->empty();
    if (rows[i]->empty()) continue;
    // Only filled rows take up a place: with just items lost and units left, their captions stand
    // at 83 and 203.
    layout.CaptionY[i] = EventResultsTop - 17 + filled * EventResultsRowHeight;
    ++filled;
  }
  layout.AreaHeight = filled * 130 + 10;
  return layout;
}

}  // namespace

TEventResultsLayout EventResults_ClearRecord() {
  EventCollect = tEventCollect{};
  return {};
}

TEventResultsLayout EventResults_CollectFrom(const TStoryState& story) {
  EventResults_ClearRecord();
  tEventCollect& c = EventCollect;
  if (story.EventGoldChange < 0) {
    c.GoldLost = -story.EventGoldChange;
    // Gold enters an item row as one entry with count 1, so items and counts stay the same length;
    // the amount is held apart.
    c.LostItems.push_back(EventGoldItem);
    c.LostCounts.push_back(1);
  } else if (story.EventGoldChange > 0) {
    c.GoldGained = story.EventGoldChange;
    c.ReceivedItems.push_back(EventGoldItem);
    c.ReceivedCounts.push_back(1);
  }
  for (const TEventItemChange& change : story.EventItemChanges) {
    const bool received = change.Direction == 1;
    (received ? c.ReceivedItems : c.LostItems).push_back(change.Item);
    (received ? c.ReceivedCounts : c.LostCounts).push_back(change.Count);
  }
  for (const TEventUnitChange& change : story.EventUnitChanges)
    (change.Direction == 1 ? c.JoinedUnits : c.LeftUnits).push_back(change.UnitType);
  return Layout();
}

TEventResultsPictureBox EventResults_PictureBox(int32_t x, int32_t y, float width, float height) {
  if (width <= 0 || height <= 0) return {x, y, 0, 0};
  const float side = float(EventResultsPicture);
  // The 1.0 keeps small pictures at their own size. A picture of 160 x 80 is halved to 80 x 40
  // and, for y = 100, starts at 140 to stand on the foot of the box.
  const float scale = std::min({1.0f, side / width, side / height});
  const int32_t w = int32_t(std::lrint(width * scale)), h = int32_t(std::lrint(height * scale));
  return {x + (EventResultsPicture - w) / 2, y + EventResultsPicture - h, w, h};
}

std::vector<TEventResultsCell> EventResults_Cells(int32_t guiWidth) {
  std::vector<TEventResultsCell> cells;
  const auto rows = Rows();
  int32_t y = EventResultsTop;
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::vector<int32_t>& ids = *rows[r];
    if (ids.empty()) continue;
    const int32_t n = int32_t(ids.size());
    // The icons count from 1, so x0 lies one column left of the first: on a width of 1280 two
    // icons give 450 and stand at 550 and 650.
    const int32_t x0 = (guiWidth - (n + 2) * EventResultsColumn) / 2 + 10;
    const std::vector<int32_t>* counts = r == erReceived ? &EventCollect.ReceivedCounts
                                         : r == erLost   ? &EventCollect.LostCounts
                                                         : nullptr;
    for (int32_t i = 1; i <= n; ++i) {
      TEventResultsCell cell{int32_t(r), ids[size_t(i - 1)], x0 + EventResultsColumn * i, y, 0};
      if (cell.Id == EventGoldItem && counts != nullptr)
        cell.Count = r == erReceived ? EventCollect.GoldGained : EventCollect.GoldLost;
      else if (counts != nullptr && size_t(i - 1) < counts->size() && (*counts)[size_t(i - 1)] > 1)
        cell.Count = (*counts)[size_t(i - 1)];
      cells.push_back(cell);
    }
    y += EventResultsRowHeight;
  }
  return cells;
}
