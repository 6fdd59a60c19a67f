/*
 * Turns the story events that have fired into journal entries and lays those entries out as the
 * rows of the quest list. Journal_Rebuild derives kind, parent and markers from the map and
 * campaign state, while Journal_UpdateEvent fills in text and title and puts done or failed flags
 * on the entries a choice names. Journal_FillList then refreshes the texts, links lines to their
 * parents, adds the rows and applies the tab filter; scrolling repeats only the filter and the
 * layout. Entries, children and rows count from 1, with slot 0 kept as a spare or as the list's
 * origin.
 */
#include "game/Journal/Journal.h"

#include <algorithm>
#include <cmath>

#include "campaign/CampaignState.h"
#include "engine/Tv6_System/ErrorText.h"
#include "game/Shell/GameSession.h"
#include "gamedata/Global/MapTables.h"

namespace {

// Gives the highest usable event index, not a number of rows: slot 0 takes up a row, so a
// StoryEventCount of 40 with 31 rows yields 30. Empty tables yield 0, which makes loops from 1 do
// nothing.
int32_t EventCount(const TMapScenario& map) {
  // The tables of a scenario agree; a short one bounds what is read.
  const size_t rows = std::min(map.StoryEvents.size(), map.StoryEventRows.size());
  return std::clamp(map.StoryEventCount, 0, rows == 0 ? 0 : int32_t(rows) - 1);
}

const TStoryEventState* EventState(const TCampaignState& state, int32_t event) {
  if (event < 0 || size_t(event) >= state.StoryEventStates.size()) return nullptr;
  return &state.StoryEventStates[size_t(event)];
}

// The choice taken last, or nil when it lies outside the event's choices.
const TStoryChoice* LastChoice(const TMapScenario& map, const TCampaignState& state, int32_t event,
                               int32_t& choice) {
  // Only the state table is checked here. The map's rows are indexed directly, so the caller must
  // pass an event no greater than EventCount.
  const TStoryEventState* eventState = EventState(state, event);
  if (eventState == nullptr) return nullptr;
  const auto& choices = map.StoryEventRows[size_t(event)].Choices;
  const int32_t count =
      std::min<int32_t>(map.StoryEvents[size_t(event)].ChoiceCount, int32_t(choices.size()));
  // Written before the range check, so the caller's variable can hold an invalid index when
  // nullptr comes back.
  choice = eventState->LastChoice;
  if (choice < 0 || choice >= count) return nullptr;
  return &choices[size_t(choice)];
}

// A result naming something outside its table is skipped; each cause is written once.
bool InTable(TJournal& journal, int32_t event, const char* what, int32_t value, int32_t count) {
  // Slot 0 is refused too. An empty table arrives as count -1, or 0 for armies, and then no value
  // passes.
  if (value >= 1 && value <= count) return true;
  const std::string cause =
      std::string(what) + " " + std::to_string(value) + " of event " + std::to_string(event);
  // The insert succeeds only for a new cause, so repeated rebuilds don't log the same bad result
  // again.
  if (journal.ReportedErrors.insert(cause).second)
    Engine_AppendError("Journal", cause, "outside its table, journal result skipped");
  return false;
}

int32_t ArmyCountOf(const TCampaignState& state) {
  // The inner max keeps the upper bound at 0 for an empty table, since std::clamp needs its low
  // bound not to exceed its high one.
  return std::clamp(state.ArmyCount, 0, std::max(0, int32_t(state.ArmyTable.size()) - 1));
}

// A marker at the place, rounded to cells.
QuestMarker MarkerAt(float x, float z, uint8_t kind) {
  return {int32_t(std::lrint(x)), int32_t(std::lrint(z)), kind};
}

// Adds one marker to the entry from a result whose Params[1] picks the table and Values[0] the
// row. A refused row returns early and leaves the entry's markers as they were.
void AddMarker(TJournal& journal, const TMapScenario& map, const TCampaignState& state,
               TEventStructure& entry, const TStoryResult& result) {
  const int32_t value = result.Values[0];
  const int32_t buildings = std::min<int32_t>(map.MapBuildingCount, int32_t(map.MapBuildings.size()) - 1);
  const int32_t points = std::min<int32_t>(map.MapPointCount, int32_t(map.MapPoints.size()) - 1);
  QuestMarker marker;
  switch (result.Params[1]) {
    case 1:
      if (!InTable(journal, entry.Event, "building", value, buildings)) return;
      marker = MarkerAt(map.MapBuildings[size_t(value)].X, map.MapBuildings[size_t(value)].Z, 2);
      break;
    case 2:
      if (!InTable(journal, entry.Event, "point", value, points)) return;
      marker = MarkerAt(map.MapPoints[size_t(value)].X, map.MapPoints[size_t(value)].Z, 5);
      break;
    case 3:
      if (!InTable(journal, entry.Event, "army", value, ArmyCountOf(state))) return;
      // The position is copied at this moment, so the marker stays where the army stood until the
      // journal is rebuilt.
      marker =
          MarkerAt(state.ArmyTable[size_t(value)].Position[0], state.ArmyTable[size_t(value)].Position[2], 1);
      break;
    default:
      break;  // an unknown target gives a marker that is never drawn
  }
  entry.Markers.push_back(marker);
  entry.HasMarkers = true;
}

}  // namespace

// When null, Journal_UpdateGameEvent falls back to the session from GameSession().
TGameSession* JournalSession = nullptr;

TJournal& Journal() {
  static TJournal journal;
  return journal;
}

// Starts the journal afresh: parents, markers and flags go, and each entry gets its own index as
// Event. Flags are only ever added elsewhere here, so this is where they are cleared.
void Journal_ResetQuests(TJournal& journal, const TMapScenario& map) {
  journal.JournalEntries.assign(size_t(EventCount(map)) + 1, TEventStructure{});
  for (size_t i = 0; i < journal.JournalEntries.size(); ++i) journal.JournalEntries[i].Event = int32_t(i);
  // Points at the vector itself, not at its elements, so a later reassignment of the entries
  // doesn't leave the list dangling.
  journal.JournalQuestList.Entries = &journal.JournalEntries;
  journal.JournalQuestList.LastVisibleRow = 0;
}

void Journal_Rebuild(TJournal& journal, const TMapScenario& map, const TCampaignState& state) {
  const int32_t n = EventCount(map);
  // Entries of the right size are kept, and with them the flags and parents set earlier.
  if (journal.JournalEntries.size() != size_t(n) + 1) Journal_ResetQuests(journal, map);
  for (int32_t i = 1; i <= n; ++i) {
    TEventStructure& entry = journal.JournalEntries[size_t(i)];
    const TStoryEventState* eventState = EventState(state, i);
    entry.RunCount = eventState != nullptr ? eventState->FireCount : 0;
    if (entry.RunCount <= 0) continue;
    int32_t c = 0;
    const TStoryChoice* choice = LastChoice(map, state, i, c);
    // With no valid last choice, the first one stands in, provided the event has any.
    if (choice == nullptr) {
      const auto& choices = map.StoryEventRows[size_t(i)].Choices;
      if (map.StoryEvents[size_t(i)].ChoiceCount <= 0 || choices.empty()) continue;
      choice = &choices[0];
    }
    if (choice->Select.Quest == 0 && choice->Select.Journal == 0) continue;
    // Cleared before the results are read, or another rebuild would add the same markers again.
    entry.Markers.clear();
    entry.HasMarkers = false;
    if (choice->Select.Journal != 0) entry.Kind = JournalKind_Note;
    // Tested after the note, so a choice that sets both becomes a quest.
    if (choice->Select.Quest != 0) entry.Kind = JournalKind_Quest;
    for (const TStoryResult& result : choice->Results) {
      if (result.Kind != StoryResult_Journal) continue;
      if (result.Params[0] == JournalResult_Parent) {
        // 0 makes the entry top-level again.
        if (result.Values[0] == 0 || InTable(journal, i, "parent event", result.Values[0], n))
          entry.Parent = result.Values[0];
      } else if (result.Params[0] == JournalResult_Marker) {
        AddMarker(journal, map, state, entry, result);
      }
    }
  }
  // Runs last because it needs the entries at their final size; it supplies texts, titles and
  // flags.
  Journal_UpdateAll(journal, map, state);
}

// Refreshes one entry from its last choice and returns whether the journal changed. It doesn't
// look at FireCount, so callers check that first; kind, parent and markers are left to
// Journal_Rebuild.
bool Journal_UpdateEvent(TJournal& journal, const TMapScenario& map, const TCampaignState& state,
                         int32_t event) {
  if (event < 1 || size_t(event) >= journal.JournalEntries.size() || event > EventCount(map)) return false;
  int32_t c = 0;
  const TStoryChoice* choice = LastChoice(map, state, event, c);
  if (choice == nullptr) return false;
  TEventStructure& entry = journal.JournalEntries[size_t(event)];
  const TStoryEventText* texts =
      size_t(event) < map.StoryEventTexts.size() ? &map.StoryEventTexts[size_t(event)] : nullptr;
  entry.Text = texts != nullptr && size_t(c) < texts->JournalTexts.size() ? texts->JournalTexts[size_t(c)]
                                                                          : std::u16string();
  entry.Title = texts != nullptr ? texts->Title : std::u16string();
  bool changed = choice->Select.Journal != 0 || choice->Select.Quest != 0;
  // A choice with more results than the limit has its flag results skipped altogether, not cut
  // short.
  if (choice->Results.size() <= JournalResult_FlagLimit) {
    const int32_t n = int32_t(journal.JournalEntries.size()) - 1;
    for (const TStoryResult& result : choice->Results) {
      if (result.Kind != StoryResult_Journal ||
          (result.Params[0] != JournalResult_Done && result.Params[0] != JournalResult_Failed))
        continue;
      if (!InTable(journal, event, "flagged event", result.Values[0], n)) continue;
      // The flag lands on the event named by the result, not on the one being updated. Or-ing
      // makes repeats harmless and lets an entry carry both marks.
      journal.JournalEntries[size_t(result.Values[0])].Flags |=
          result.Params[0] == JournalResult_Done ? JournalFlag_Done : JournalFlag_Failed;
      changed = true;
    }
  }
  // Rises by one per call however many flags were set: a journal choice that also closes two
  // quests counts once.
  if (changed) ++journal.JournalChangeCount;
  return changed;
}

void Journal_UpdateAll(TJournal& journal, const TMapScenario& map, const TCampaignState& state) {
  // Restarted so that the count covers this pass alone: three fired events, one of them without a
  // change, leave 2.
  journal.JournalChangeCount = 0;
  const int32_t n = std::min(EventCount(map), int32_t(journal.JournalEntries.size()) - 1);
  for (int32_t i = 1; i <= n; ++i) {
    const TStoryEventState* eventState = EventState(state, i);
    if (eventState != nullptr && eventState->FireCount > 0) Journal_UpdateEvent(journal, map, state, i);
  }
}

// Rebuilds the child lists from the Parent fields. Walking the entries by index keeps lines in
// event order: events 4 and 7 under 2 give Children[2] = {4, 7}.
void Journal_MarkParents(TJournal& journal) {
  auto& entries = journal.JournalEntries;
  const int32_t n = int32_t(entries.size()) - 1;
  for (const TEventStructure& entry : entries)
    if (entry.Parent >= 0 && entry.Parent <= n) entries[size_t(entry.Parent)].HasChildren = false;
  journal.Children.assign(entries.size(), {});
  for (const TEventStructure& entry : entries) {
    const int32_t p = entry.Parent;
    if (p < 1 || p > n) continue;
    journal.Children[size_t(p)].push_back(entry.Event);
    // One level only: a line of a line sits under nobody.
    if (entries[size_t(p)].Parent == 0) entries[size_t(p)].HasChildren = true;
  }
}

// Relies on the lists made by Journal_MarkParents, and doesn't descend further, which keeps the
// list to two levels.
void Journal_AddChildren(TJournal& journal, int32_t event) {
  if (event < 1 || size_t(event) >= journal.Children.size()) return;
  for (int32_t line : journal.Children[size_t(event)]) journal.JournalQuestList.AddRow(line);
}

void Journal_FillList(TJournal& journal, const TMapScenario& map, const TCampaignState& state) {
  TQuestList& list = journal.JournalQuestList;
  list.Entries = &journal.JournalEntries;
  list.Clear();
  Journal_UpdateAll(journal, map, state);
  Journal_MarkParents(journal);
  const int32_t n = int32_t(journal.JournalEntries.size()) - 1;
  for (int32_t b = 1; b <= n; ++b) {
    // Entries with a parent are passed over here because Journal_AddChildren places them directly
    // below it.
    const TEventStructure& entry = journal.JournalEntries[size_t(b)];
    if (entry.RunCount <= 0 || (entry.Kind != JournalKind_Quest && entry.Kind != JournalKind_Note) ||
        entry.Parent != 0)
      continue;
    list.AddRow(b);
    if (entry.HasChildren) Journal_AddChildren(journal, b);
  }
  for (int32_t r = 1; r <= list.Count; ++r) {
    const TStoryEventState* eventState = EventState(state, list.Events[size_t(r)]);
    // A LastFired of 50000 becomes 5.0; an event without state gets 0.
    list.Rows[size_t(r)].WrittenAt = eventState != nullptr ? float(eventState->LastFired / 10000) : 0.0f;
  }
  list.LayoutRow(-1);
  list.RowCounters[0] = list.RowCounters[1] = list.Count;
  Journal_ApplyTabFilter(journal);
  list.SetShapes();
  // Everything counted so far is now seen; a later Journal_UpdateEvent that changes something
  // makes the two counters differ.
  journal.JournalSeenCount = journal.JournalChangeCount;
}

namespace {

// A row on a tab: a line by its quest's marks, a top-level row by its own.
bool ShownOnTab(int32_t tab, bool line, bool quest, bool closed) {
  switch (tab) {
    case JournalTab_Main:
      return (line || quest) && !closed;
    case JournalTab_Other:
      return !line && !quest;
    case JournalTab_Done:
      return closed;
    default:
      return true;
  }
}

}  // namespace

void Journal_ApplyTabFilter(TJournal& journal) {
  TQuestList& list = journal.JournalQuestList;
  for (int32_t r = 1; r <= list.Count; ++r) {
    QuestRow& row = list.Rows[size_t(r)];
    const int32_t parent = list.ParentOf(r);
    // A line follows its parent's flags and ignores its own, so a quest and its lines move between
    // the open and done tabs together. ParentOf gives an event index, not a row.
    const bool closed = parent == 0 ? row.Mark != 0 : journal.JournalEntries[size_t(parent)].Flags != 0;
    row.Visible = ShownOnTab(journal.JournalTab, parent != 0, row.RowKind == QuestRowKind_Quest, closed);
  }
}

namespace {

// Measures from the origin row to the bottom of the last visible row. Subtracting the origin
// cancels the scroll: an origin of -100 and a last row at 400, 50 high, give 550.
int32_t ContentHeight(const TQuestList& list) {
  const QuestRow& last = list.Rows[size_t(list.LastVisibleRow)];
  return last.Top + last.Height - list.Rows[0].Top;
}

}  // namespace

// Moves the origin row according to ScrollPosition, then filters and lays out. The height comes
// from the previous layout, so the origin is set first. With exact false, a position strictly
// between 0 and 1 leaves the origin alone unless the content fits.
void Journal_ApplyScroll(TJournal& journal, bool exact) {
  TQuestList& list = journal.JournalQuestList;
  if (list.Count > 0) {
    const int32_t content = ContentHeight(list);
    const int32_t area = list.AreaHeight;
    const float p = list.ScrollPosition;
    int32_t& origin = list.Rows[0].Top;
    // Content that fits is pinned to the top whatever the position. Comparing floats exactly works
    // for the wheel, whose clamping yields precisely 0 or 1 at the ends.
    if (area - QuestList_TextGap >= content || p == 0.0f)
      origin = list.AreaY + QuestList_TextGap;
    else if (p == 1.0f)
      origin = list.AreaY + area - QuestList_TextGap - content;
    else if (exact)
      origin = list.AreaY - int32_t(std::lrint(double(p) * double(content + QuestList_TextGap - area)));
  }
  Journal_ApplyTabFilter(journal);
  list.Layout();
}

void Journal_OnWheel(TJournal& journal, int32_t wheel) {
  TQuestList& list = journal.JournalQuestList;
  if (ContentHeight(list) > list.AreaHeight - QuestList_TextGap) {
    if (wheel == 0) return;
    // Twenty notches cross the whole range, and a position of 0.97 stops at 1 on the next notch
    // down.
    list.ScrollPosition =
        wheel > 0 ? std::max(0.0f, list.ScrollPosition - 0.05f) : std::min(1.0f, list.ScrollPosition + 0.05f);
  } else {
    list.ScrollPosition = 0.0f;
  }
  Journal_ApplyScroll(journal, true);
}

// Updates the live journal for one event after it has run; events that haven't fired return false
// untouched.
bool Journal_UpdateGameEvent(int32_t event) {
  TGameSession& session = JournalSession != nullptr ? *JournalSession : GameSession();
  const TStoryEventState* eventState = EventState(session.State, event);
  if (eventState == nullptr || eventState->FireCount <= 0) return false;
  return Journal_UpdateEvent(Journal(), session.Map, session.State, event);
}
