#pragma once
// The journal: what the running scenario's story events have told the player, derived each time
// from the campaign's story-event records. Window-free: the model, the tabs' filters and the quest
// list's rows and geometry; the window binds them in JournalWindow.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/Journal/QuestList.h"

struct TMapScenario;
struct TCampaignState;
struct TGameSession;

#pragma pack(push, 1)
// A place on the map, in cells; kind 1 army, 2 building, 5 event point (others are never drawn).
struct QuestMarker {
  int32_t X = 0;
  int32_t Y = 0;
  uint8_t Kind = 0;
  bool operator==(const QuestMarker&) const = default;
};
#pragma pack(pop)
static_assert(sizeof(QuestMarker) == 9);

constexpr uint8_t JournalKind_None = 0, JournalKind_Quest = 1, JournalKind_Note = 2;
constexpr uint8_t JournalFlag_Done = 1, JournalFlag_Failed = 2;
constexpr int32_t JournalTab_All = 1, JournalTab_Main = 2, JournalTab_Other = 3, JournalTab_Done = 4;
// The result kind that speaks to the journal, and what its first parameter asks.
constexpr uint8_t StoryResult_Journal = 8;
constexpr uint8_t JournalResult_Done = 0, JournalResult_Failed = 1, JournalResult_Marker = 2,
                  JournalResult_Parent = 3;
// A choice with more results than this gives no done or failed flag.
constexpr size_t JournalResult_FlagLimit = 32;

struct TEventStructure {
  int32_t Event = 0;
  std::u16string Title;
  std::u16string Text;
  int32_t Parent = 0;  // the quest this entry is a line of; 0 top-level
  bool Expanded = false;
  bool Tracked = false;
  uint8_t Kind = JournalKind_None;
  int32_t RunCount = 0;
  std::vector<QuestMarker> Markers;
  bool HasMarkers = false;
  uint8_t Flags = 0;
  bool HasChildren = false;
};

struct TJournal {
  std::vector<TEventStructure> JournalEntries;  // index = event number, element 0 empty
  int32_t JournalChangeCount = 0;
  int32_t JournalSeenCount = 0;
  int32_t JournalTab = JournalTab_All;
  TQuestList JournalQuestList;
  // The lines of each entry, in event order (made by Journal_MarkParents).
  std::vector<std::vector<int32_t>> Children;
  // Causes already written to the error text, so a bad reference is reported once.
  std::set<std::string> ReportedErrors;
};

// The game's journal.
TJournal& Journal();

void Journal_ResetQuests(TJournal& journal, const TMapScenario& map);
void Journal_Rebuild(TJournal& journal, const TMapScenario& map, const TCampaignState& state);
bool Journal_UpdateEvent(TJournal& journal, const TMapScenario& map, const TCampaignState& state,
                         int32_t event);
void Journal_UpdateAll(TJournal& journal, const TMapScenario& map, const TCampaignState& state);
void Journal_MarkParents(TJournal& journal);
void Journal_FillList(TJournal& journal, const TMapScenario& map, const TCampaignState& state);
void Journal_AddChildren(TJournal& journal, int32_t event);
void Journal_ApplyTabFilter(TJournal& journal);
// Places the list's origin by the scroll position, filters and lays out the rows again.
void Journal_ApplyScroll(TJournal& journal, bool exact);
// One wheel turn (above 0 up, below 0 down, 0 none) over the list.
void Journal_OnWheel(TJournal& journal, int32_t wheel);
// The map's new-journal notice shows while these differ.
inline bool Journal_HasNews(const TJournal& journal) {
  return journal.JournalChangeCount != journal.JournalSeenCount;
}
// The game the journal shows; nil: GameSession(). Tests give their own.
extern TGameSession* JournalSession;
// The game's entry of an event after its answer (the event window calls it); a change counts.
bool Journal_UpdateGameEvent(int32_t event);
