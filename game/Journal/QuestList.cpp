/*
 * Turns journal entries into a list of rows and stacks them, each quest followed by its lines.
 * Rows count from 1, with row 0 as the starting point above the first, and Events and RowOfEvent
 * translate between row and entry numbers. Init must come first, since the entries stay with the
 * caller and are reached through a pointer. Then AddRow is called for each quest and directly
 * after it for its lines, SetShapes finds the place of each row in its group, and Layout, which
 * relies on those shapes, sets tops and heights.
 */
#include "game/Journal/QuestList.h"

#include "game/Journal/Journal.h"

namespace {

// The height of a paper not sized yet.
constexpr int32_t kUnsizedPaper = 512;

}  // namespace

void TQuestList::Init(std::vector<TEventStructure>& entries) {
  Entries = &entries;
  Count = 0;
  Events.assign(1, 0);
  RowOfEvent.clear();
  Rows.assign(1, QuestRow{});
  RowCounters[0] = RowCounters[1] = 0;
}

// Gives the first row past the group: with a quest in row 1, its lines in 2 and 3 and another
// quest in 4, it returns 4. A line that does not follow its quest directly is not found.
int32_t TQuestList::GroupEnd(int32_t row) const {
  const int32_t event = Events[size_t(row)];
  int32_t j = row + 1;
  while (j <= Count && ParentOf(j) == event) ++j;
  return j;
}

TEventStructure& TQuestList::EntryOf(int32_t row) const { return (*Entries)[size_t(Events[size_t(row)])]; }

// Returns the parent's entry number, not its row; a number outside the entries counts as no
// parent.
int32_t TQuestList::ParentOf(int32_t row) const {
  const int32_t parent = EntryOf(row).Parent;
  return parent >= 1 && size_t(parent) < Entries->size() ? parent : 0;
}

// Returns 0 for an entry that is out of range or already listed, so an entry never has two rows.
int32_t TQuestList::AddRow(int32_t event) {
  if (event < 1 || size_t(event) >= Entries->size()) return 0;
  // The entries may have grown since the last call; new ones start at 0, not listed.
  if (RowOfEvent.size() < Entries->size()) RowOfEvent.resize(Entries->size(), 0);
  if (RowOfEvent[size_t(event)] != 0) return 0;
  const int32_t r = Count + 1;
  RowOfEvent[size_t(event)] = r;
  Events.resize(size_t(r) + 1, 0);
  Events[size_t(r)] = event;
  if (Rows.size() < size_t(r) + 1) Rows.resize(size_t(r) + 1);
  RowX = AreaX + 13;
  // Taken after the resize above, which may move the rows in memory.
  const QuestRow& previous = Rows[size_t(r - 1)];
  QuestRow row;
  row.Visible = true;
  row.Top = previous.Top + previous.Height;
  const TEventStructure& entry = (*Entries)[size_t(event)];
  row.RowKind = entry.Kind == JournalKind_Quest ? QuestRowKind_Quest : QuestRowKind_Other;
  const int32_t parent = entry.Parent >= 1 && size_t(entry.Parent) < Entries->size() ? entry.Parent : 0;
  // A line shows its own mark only once its quest has some flag set; done wins over failed.
  if (parent == 0 || (*Entries)[size_t(parent)].Flags != 0) {
    if ((entry.Flags & JournalFlag_Done) != 0)
      row.Mark = JournalFlag_Done;
    else if ((entry.Flags & JournalFlag_Failed) != 0)
      row.Mark = JournalFlag_Failed;
  }
  row.ExpandChecked = entry.Expanded;
  Rows[size_t(r)] = row;
  Count = r;
  return r;
}

void TQuestList::Clear() {
  Count = 0;
  Events.assign(1, 0);
  RowOfEvent.assign(Entries != nullptr ? Entries->size() : 0, 0);
  // Row 0 stays, because the next first row is placed from it.
  Rows.resize(1);
  RowCounters[0] = RowCounters[1] = 0;
}

// A negative row means all rows. Height is set here as if the row were open; PlaceRow later puts
// in the height for its real state.
void TQuestList::LayoutRow(int32_t row) {
  if (row < 0) {
    for (int32_t r = 1; r <= Count; ++r) LayoutRow(r);
    return;
  }
  if (row < 1 || row > Count) return;
  QuestRow& r = Rows[size_t(row)];
  TEventStructure& entry = EntryOf(row);
  const int32_t parent = ParentOf(row);
  r.TrackVisible = r.Mark == 0 && entry.HasMarkers && (parent == 0 || (*Entries)[size_t(parent)].Expanded);
  // A hidden track box clears tracking.
  entry.Tracked = entry.Tracked && r.TrackVisible;
  r.Height = ExpandedHeight(row);
}

void TQuestList::SizePaper(int32_t row) {
  if (row < 1 || row > Count) return;
  QuestRow& r = Rows[size_t(row)];
  int32_t h = r.ExpandChecked ? ExpandedHeight(row) : r.TitleHeight;
  const int32_t end = ParentOf(row) == 0 ? GroupEnd(row) : row + 1;
  for (int32_t j = row + 1; j < end; ++j) {
    // Done for a closed quest too, since it also updates the lines' track boxes. Open, a quest of
    // 60 with lines of 20 and 30 gets a paper of 110; closed, just its title's height.
    LayoutRow(j);
    if (r.ExpandChecked) h += Rows[size_t(j)].Height;
  }
  r.PaperHeight = h;
}

void TQuestList::SizeAllPapers() {
  for (int32_t r = 1; r <= Count; ++r) SizePaper(r);
}

// A quest, two lines and another quest become head, middle, last and single. A quest in the last
// row is single even if its entry has children, as no line follows it.
void TQuestList::SetShapes() {
  for (int32_t r = 1; r <= Count; ++r) {
    QuestRow& row = Rows[size_t(r)];
    if (ParentOf(r) > 0)
      row.Shape = r == Count || ParentOf(r + 1) == 0 ? QuestShape_Last : QuestShape_Middle;
    else
      row.Shape = r < Count && EntryOf(r).HasChildren ? QuestShape_Head : QuestShape_Single;
  }
}

bool TQuestList::ChildExpanded(int32_t row) const {
  if (ParentOf(row) != 0) return false;
  const int32_t end = GroupEnd(row);
  for (int32_t j = row + 1; j < end; ++j)
    if (Rows[size_t(j)].ExpandChecked) return true;
  return false;
}

// Places a row under the given last visible one, where 0 stands for the top of the list.
void TQuestList::PlaceRow(int32_t row, int32_t last) {
  QuestRow& r = Rows[size_t(row)];
  if (!r.Visible) {
    r.Top = QuestList_HiddenY;
    r.Open = false;
    return;
  }
  r.Top = Rows[size_t(last)].Top + Rows[size_t(last)].Height;
  // A line opens with its quest: its own box is never shown.
  const int32_t parent = ParentOf(row);
  r.Open = r.ExpandChecked || ChildExpanded(row) || (parent > 0 && (*Entries)[size_t(parent)].Expanded);
  if (r.Open) {
    // Sizing also resets the heights of the quest's lines, which does no harm because they are
    // placed after it.
    if ((r.Shape == QuestShape_Single || r.Shape == QuestShape_Head) &&
        (r.PaperHeight == 0 || r.PaperHeight == kUnsizedPaper))
      SizePaper(row);
    const int32_t e = ExpandedHeight(row);
    r.Height = r.Shape == QuestShape_Single || r.Shape == QuestShape_Last ? e + QuestList_BottomRoll : e;
  } else {
    // Lines of a closed quest take no room, so the next quest moves up to right below the title
    // and its gap.
    r.Height =
        r.Shape == QuestShape_Middle || r.Shape == QuestShape_Last ? 0 : r.TitleHeight + QuestList_RowGap;
  }
}

// Lines are reached through their quest's group, never by the outer loop. LastVisibleRow ends as
// the lowest visible row, or 0 if there is none.
void TQuestList::Layout() {
  LastVisibleRow = 0;
  for (int32_t i = 1; i <= Count; ++i) {
    if (ParentOf(i) != 0) continue;
    PlaceRow(i, LastVisibleRow);
    if (!Rows[size_t(i)].Visible) continue;
    LastVisibleRow = i;
    const int32_t end = GroupEnd(i);
    for (int32_t j = i + 1; j < end; ++j) {
      PlaceRow(j, LastVisibleRow);
      if (Rows[size_t(j)].Visible) LastVisibleRow = j;
    }
  }
}
