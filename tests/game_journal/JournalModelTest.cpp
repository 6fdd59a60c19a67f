/*
 * Checks how recorded story answers turn into journal entries and list rows. The tests build a
 * small world in code, record runs of its events, rebuild the journal from the world's map and
 * state, then read the entries directly or the rows after filling the list for a tab. A run
 * changes only the world's own records, so the journal learns of it through a later rebuild or an
 * update of that event. Entries are indexed by event number, rows by place in the list.
 */
#include <gtest/gtest.h>

#include "engine/Tv6_System/ErrorText.h"
#include "game/Journal/Journal.h"
#include "tests/game_journal/JournalTestSupport.h"

namespace game_journal {
namespace {

// The events of the rows shown on a tab, in list order.
std::vector<int32_t> ShownEvents(TJournal& journal, TStoryWorld& world, int32_t tab) {
  // The tab is set before the fill because the fill picks the visible rows by it. It stays set on
  // the journal afterwards, and the journal must have been rebuilt since the last run.
  journal.JournalTab = tab;
  Journal_FillList(journal, *world.Map, world.State);
  std::vector<int32_t> events;
  const TQuestList& list = journal.JournalQuestList;
  // Rows and Events share an index that starts at 1, so Count itself is a valid index. Hidden rows
  // stay in the list and are passed over.
  for (int32_t r = 1; r <= list.Count; ++r)
    if (list.Rows[size_t(r)].Visible) events.push_back(list.Events[size_t(r)]);
  return events;
}

// Quest wins when an answer sets both flags. With neither set the entry still keeps its text, but
// its kind keeps it off even the All tab.
TEST(JournalModel, AnswerFlagsGiveTheEntryKind) {
  struct TCase {
    bool Quest, Note;
    uint8_t Kind;
    bool Listed;
  };
  const TCase cases[] = {{true, false, JournalKind_Quest, true},
                         {false, true, JournalKind_Note, true},
                         {true, true, JournalKind_Quest, true},
                         {false, false, JournalKind_None, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "quest " << c.Quest << " note " << c.Note);
    TStoryWorld world;
    const int32_t event = world.AddEvent(u"E", {{c.Quest, c.Note, {}, u"text"}});
    world.Run(event, 0);
    TJournal journal;
    Journal_Rebuild(journal, *world.Map, world.State);
    EXPECT_EQ(journal.JournalEntries[size_t(event)].Kind, c.Kind);
    EXPECT_EQ(journal.JournalEntries[size_t(event)].Text, u"text");
    EXPECT_EQ(ShownEvents(journal, world, JournalTab_All).size(), c.Listed ? 1u : 0u);
  }
}

// The list is two levels deep. The third event names as its parent a line that has a parent
// itself, so it gets no row and the line does not count as having children.
TEST(JournalModel, ALineOfALineSitsUnderNoQuest) {
  TStoryWorld world;
  const int32_t quest = world.AddEvent(u"Quest", {{true, false, {}, u"q"}});
  const int32_t line =
      world.AddEvent(u"Line", {{true, false, {JournalResult(JournalResult_Parent, quest)}, u"l"}});
  const int32_t deeper =
      world.AddEvent(u"Deeper", {{true, false, {JournalResult(JournalResult_Parent, line)}, u"d"}});
  for (int32_t e : {quest, line, deeper}) world.Run(e, 0);
  TJournal journal;
  Journal_Rebuild(journal, *world.Map, world.State);
  EXPECT_EQ(ShownEvents(journal, world, JournalTab_All), (std::vector<int32_t>{quest, line}));
  EXPECT_TRUE(journal.JournalEntries[size_t(quest)].HasChildren);
  EXPECT_FALSE(journal.JournalEntries[size_t(line)].HasChildren);
  EXPECT_EQ(journal.JournalQuestList.Rows[1].Shape, QuestShape_Head);
  // The shape follows the place in the group: the quest heads it, and its only line is also the
  // last one.
  EXPECT_EQ(journal.JournalQuestList.Rows[2].Shape, QuestShape_Last);
}

// A line follows its quest from tab to tab whatever its own kind. Event 3 is a note under quest 2,
// so it stands on Main with it, while note 1 has no parent and stands on Other. Once event 4 is
// run, both 2 and 3 leave Main for Done and note 1 stays where it was.
TEST(JournalModel, ADoneQuestMovesWithItsLinesToTheDoneTab) {
  TStoryWorld world;
  const int32_t note = world.AddEvent(u"Note", {{false, true, {}, u"n"}});
  const int32_t quest = world.AddEvent(u"Quest", {{true, false, {}, u"q"}});
  const int32_t line =
      world.AddEvent(u"Line", {{false, true, {JournalResult(JournalResult_Parent, quest)}, u"l"}});
  // With neither flag set the ending adds no row of its own; its result acts on the quest, and
  // only after the ending has been run.
  const int32_t ending =
      world.AddEvent(u"End", {{false, false, {JournalResult(JournalResult_Done, quest)}, u""}});
  for (int32_t e : {note, quest, line}) world.Run(e, 0);
  TJournal journal;
  Journal_Rebuild(journal, *world.Map, world.State);
  EXPECT_EQ(ShownEvents(journal, world, JournalTab_Main), (std::vector<int32_t>{quest, line}));
  EXPECT_EQ(ShownEvents(journal, world, JournalTab_Other), (std::vector<int32_t>{note}));
  EXPECT_TRUE(ShownEvents(journal, world, JournalTab_Done).empty());

  world.Run(ending, 0);
  Journal_Rebuild(journal, *world.Map, world.State);
  EXPECT_TRUE(ShownEvents(journal, world, JournalTab_Main).empty());
  EXPECT_EQ(ShownEvents(journal, world, JournalTab_Done), (std::vector<int32_t>{quest, line}));
  EXPECT_EQ(ShownEvents(journal, world, JournalTab_Other), (std::vector<int32_t>{note}));
  EXPECT_EQ(ShownEvents(journal, world, JournalTab_All), (std::vector<int32_t>{note, quest, line}));
}

// A failed quest goes to the Done tab just as a done one does, and the row's mark tells them
// apart. A quest that has both results shows Done.
TEST(JournalModel, DoneAndFailedShowTheDoneMark) {
  struct TCase {
    std::vector<uint8_t> Results;
    uint8_t Mark;
  };
  const TCase cases[] = {{{JournalResult_Failed}, JournalFlag_Failed},
                         {{JournalResult_Done}, JournalFlag_Done},
                         {{JournalResult_Failed, JournalResult_Done}, JournalFlag_Done}};
  for (const TCase& c : cases) {
    TStoryWorld world;
    const int32_t quest = world.AddEvent(u"Quest", {{true, false, {}, u"q"}});
    TChoiceSpec closing;
    for (uint8_t what : c.Results) closing.Results.push_back(JournalResult(what, quest));
    const int32_t ending = world.AddEvent(u"End", {closing});
    world.Run(quest, 0);
    world.Run(ending, 0);
    TJournal journal;
    Journal_Rebuild(journal, *world.Map, world.State);
    // The test must end here if the row is missing, since the next check reads row 1.
    ASSERT_EQ(ShownEvents(journal, world, JournalTab_Done), (std::vector<int32_t>{quest}));
    EXPECT_EQ(journal.JournalQuestList.Rows[1].Mark, c.Mark);
  }
}

// Seven marker results give four markers. Building 1 at 10.5, 11.5 becomes 10, 12; point 1 stays
// 40, 41; army 2 at 300.4, 200.6 becomes 300, 201; target code 9 gives zeros. Building 99, point
// -1 and army 3 lie outside the world's tables and are dropped, and events 77 and 55 leave flags
// and parent at 0.
TEST(JournalModel, MarkersTakeRoundedPlacesAndBadReferencesAreSkippedOnce) {
  TStoryWorld world;
  const int32_t quest = world.AddEvent(
      u"Quest", {{true,
                  false,
                  {JournalResult(JournalResult_Marker, 1, 1), JournalResult(JournalResult_Marker, 1, 2),
                   JournalResult(JournalResult_Marker, 2, 3), JournalResult(JournalResult_Marker, 1, 9),
                   JournalResult(JournalResult_Marker, 99, 1), JournalResult(JournalResult_Marker, -1, 2),
                   JournalResult(JournalResult_Marker, 3, 3), JournalResult(JournalResult_Done, 77),
                   JournalResult(JournalResult_Parent, 55)},
                  u"q"}});
  world.Run(quest, 0);
  // The error text belongs to no single journal, so it is emptied first; otherwise text left from
  // earlier could satisfy the searches below.
  Engine_ClearErrorText();
  TJournal journal;
  Journal_Rebuild(journal, *world.Map, world.State);
  const TEventStructure& entry = journal.JournalEntries[size_t(quest)];
  // Halves go to even; an unknown target is kept but never drawn.
  const std::vector<QuestMarker> expected = {{10, 12, 2}, {40, 41, 5}, {300, 201, 1}, {0, 0, 0}};
  EXPECT_EQ(entry.Markers, expected);
  EXPECT_EQ(entry.Parent, 0);
  EXPECT_EQ(entry.Flags, 0);
  const std::string errors = Engine_ErrorText();
  for (const char* cause : {"building 99", "point -1", "army 3", "flagged event 77", "parent event 55"})
    EXPECT_NE(errors.find(cause), std::string::npos) << cause;
  // Meeting the same bad references again must add nothing, so the text is compared with the copy
  // taken after the first rebuild.
  Journal_Rebuild(journal, *world.Map, world.State);
  Journal_FillList(journal, *world.Map, world.State);
  EXPECT_EQ(Engine_ErrorText(), errors);
  Engine_ClearErrorText();
}

// The event has one choice and its record names choice 4. A rebuild then takes kind and marker
// from the first choice but leaves the text empty. Updating the event alone returns false, as it
// does for 0, the unused row, and for 9, beyond the only event, 1.
TEST(JournalModel, ChoiceOutsideTheEventRebuildsFromTheFirstAndUpdatesNothing) {
  TStoryWorld world;
  const int32_t event =
      world.AddEvent(u"E", {{true, false, {JournalResult(JournalResult_Marker, 1, 1)}, u"t"}});
  world.Run(event, 4);
  TJournal journal;
  Journal_Rebuild(journal, *world.Map, world.State);
  const TEventStructure& entry = journal.JournalEntries[size_t(event)];
  EXPECT_EQ(entry.Kind, JournalKind_Quest);
  EXPECT_EQ(entry.Markers.size(), 1u);
  EXPECT_TRUE(entry.Text.empty());
  EXPECT_FALSE(Journal_UpdateEvent(journal, *world.Map, world.State, event));
  EXPECT_FALSE(Journal_UpdateEvent(journal, *world.Map, world.State, 0));
  EXPECT_FALSE(Journal_UpdateEvent(journal, *world.Map, world.State, 9));
}

TEST(JournalModel, FillingTheListClearsTheNotice) {
  TStoryWorld world;
  const int32_t quest = world.AddEvent(u"Quest", {{true, false, {}, u"q"}});
  const int32_t plain = world.AddEvent(u"Plain", {{false, false, {}, u""}});
  TJournal journal;
  Journal_Rebuild(journal, *world.Map, world.State);
  EXPECT_FALSE(Journal_HasNews(journal));
  world.Run(quest, 0);
  // This update takes in a new quest answer and so raises the notice; the rebuild and fill that
  // follow take it down again.
  EXPECT_TRUE(Journal_UpdateEvent(journal, *world.Map, world.State, quest));
  EXPECT_TRUE(Journal_HasNews(journal));
  Journal_Rebuild(journal, *world.Map, world.State);
  Journal_FillList(journal, *world.Map, world.State);
  EXPECT_FALSE(Journal_HasNews(journal));
  // Reopening without new answers, and an answer the journal does not care for, show nothing.
  Journal_Rebuild(journal, *world.Map, world.State);
  Journal_FillList(journal, *world.Map, world.State);
  EXPECT_FALSE(Journal_HasNews(journal));
  world.Run(plain, 0);
  EXPECT_FALSE(Journal_UpdateEvent(journal, *world.Map, world.State, plain));
  EXPECT_FALSE(Journal_HasNews(journal));
}

TEST(JournalModel, ALaterAnswerReplacesTextAndMarkersButKeepsFlags) {
  TStoryWorld world;
  const int32_t quest =
      world.AddEvent(u"Quest", {{true, false, {JournalResult(JournalResult_Marker, 1, 1)}, u"first"},
                                {true, false, {JournalResult(JournalResult_Marker, 1, 2)}, u"second"}});
  const int32_t ending =
      world.AddEvent(u"End", {{false, false, {JournalResult(JournalResult_Failed, quest)}, u""}});
  world.Run(quest, 0);
  world.Run(ending, 0);
  TJournal journal;
  Journal_Rebuild(journal, *world.Map, world.State);
  // The quest is answered again after it has failed. Its text and marker now come from choice 1
  // alone, while the flag comes from the other event, whose run is still on record.
  world.Run(quest, 1);
  Journal_Rebuild(journal, *world.Map, world.State);
  const TEventStructure& entry = journal.JournalEntries[size_t(quest)];
  EXPECT_EQ(entry.Text, u"second");
  EXPECT_EQ(entry.Markers, (std::vector<QuestMarker>{{40, 41, 5}}));
  EXPECT_EQ(entry.Flags, JournalFlag_Failed);
}

}  // namespace
}  // namespace game_journal
