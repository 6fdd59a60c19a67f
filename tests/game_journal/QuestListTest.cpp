/*
 * Checks how the journal's quest list lays out its rows, hides tracking and scrolls. A small story
 * is run, the journal is rebuilt and the list filled, and fixed text heights replace real
 * measuring so that each position can be worked out by hand. Expanding a row or moving the scroll
 * position takes effect through Journal_ApplyScroll, which the cases call before they read the
 * rows. Rows count from 1, and row 0 holds the origin of the content.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/Journal/Journal.h"
#include "tests/game_journal/JournalTestSupport.h"

namespace game_journal {
namespace {

constexpr int32_t kTitle = 20, kText = 40;

// A quest with two lines (the first with a marker) and a note, the list filled on the all tab
// with every row measured as the window would.
struct TListWorld {
  TStoryWorld World;
  TJournal Journal;
  int32_t Quest = 0, LineA = 0, LineB = 0, Note = 0;

  // The quest comes first because its lines name it as their parent by its event number. All four
  // events have to be run before Fill, which builds the list from the resulting state.
  TListWorld() {
    Quest = World.AddEvent(u"Quest", {{true, false, {JournalResult(JournalResult_Marker, 1, 1)}, u"q"}});
    LineA = World.AddEvent(
        u"A", {{true,
                false,
                {JournalResult(JournalResult_Parent, Quest), JournalResult(JournalResult_Marker, 1, 2)},
                u"a"}});
    LineB = World.AddEvent(u"B", {{true, false, {JournalResult(JournalResult_Parent, Quest)}, u"b"}});
    Note = World.AddEvent(u"Note", {{false, true, {}, u"n"}});
    for (int32_t e : {Quest, LineA, LineB, Note}) World.Run(e, 0, 30);
    Journal.JournalQuestList.AreaX = 100;
    Journal.JournalQuestList.AreaY = 50;
    Journal.JournalQuestList.AreaWidth = 500;
    Journal.JournalQuestList.AreaHeight = 300;
    Fill();
  }
  void Fill() {
    Journal_Rebuild(Journal, *World.Map, World.State);
    Journal_FillList(Journal, *World.Map, World.State);
    TQuestList& list = Journal.JournalQuestList;
    // Heights go in after Journal_FillList has set up the rows and before SizeAllPapers, which
    // adds them up.
    for (int32_t r = 1; r <= list.Count; ++r) {
      list.Rows[size_t(r)].TitleHeight = kTitle;
      list.Rows[size_t(r)].TextHeight = kText;
    }
    list.SizeAllPapers();
    Journal_ApplyScroll(Journal, true);
  }
  void Expand(int32_t row, bool expanded) {
    TQuestList& list = Journal.JournalQuestList;
    // The open state is kept twice, in the row's check box and in the entry behind it, and both
    // must agree before the paper is sized and the rows are placed again.
    list.Rows[size_t(row)].ExpandChecked = expanded;
    list.EntryOf(row).Expanded = expanded;
    list.SizePaper(row);
    Journal_ApplyScroll(Journal, true);
  }
  const QuestRow& Row(int32_t r) const { return Journal.JournalQuestList.Rows[size_t(r)]; }
};

TEST(QuestList, ACollapsedGroupTakesOneTitleRowAndExpandingOpensItsLines) {
  TListWorld w;
  const TQuestList& list = w.Journal.JournalQuestList;
  ASSERT_EQ(list.Count, 4);
  EXPECT_EQ(list.Events, (std::vector<int32_t>{0, w.Quest, w.LineA, w.LineB, w.Note}));
  const int32_t origin = list.AreaY + QuestList_TextGap;
  // A shut row is 20 plus the gap, an open one 20 + 40 plus the gap.
  const int32_t collapsed = kTitle + QuestList_RowGap, open = kTitle + kText + QuestList_RowGap;
  struct TRowCase {
    int32_t Row, Top, Height;
  };
  // Lines of a shut quest keep their rows but have height 0, so they and the note share the same
  // top.
  const std::vector<TRowCase> shut = {{1, origin, collapsed},
                                      {2, origin + collapsed, 0},
                                      {3, origin + collapsed, 0},
                                      {4, origin + collapsed, collapsed}};
  for (const TRowCase& c : shut) {
    EXPECT_EQ(w.Row(c.Row).Top, c.Top) << c.Row;
    EXPECT_EQ(w.Row(c.Row).Height, c.Height) << c.Row;
  }
  w.Expand(1, true);
  // Opening the quest also opens its lines, without their own Expand. The last line of the group
  // carries the extra bottom roll, which moves the note down by the same amount.
  const std::vector<TRowCase> opened = {{1, origin, open},
                                        {2, origin + open, open},
                                        {3, origin + 2 * open, open + QuestList_BottomRoll},
                                        {4, origin + 3 * open + QuestList_BottomRoll, collapsed}};
  for (const TRowCase& c : opened) {
    EXPECT_EQ(w.Row(c.Row).Top, c.Top) << c.Row;
    EXPECT_EQ(w.Row(c.Row).Height, c.Height) << c.Row;
    EXPECT_TRUE(c.Row == 4 || w.Row(c.Row).Open) << c.Row;
  }
  // The paper holds the quest's text and both lines.
  EXPECT_EQ(w.Row(1).PaperHeight, 3 * open);
  EXPECT_EQ(list.LastVisibleRow, 4);
}

TEST(QuestList, ALineLosesItsTrackingWhenItsQuestCollapses) {
  TListWorld w;
  w.Expand(1, true);
  TQuestList& list = w.Journal.JournalQuestList;
  list.LayoutRow(-1);
  EXPECT_TRUE(w.Row(1).TrackVisible);
  EXPECT_TRUE(w.Row(2).TrackVisible);
  EXPECT_FALSE(w.Row(3).TrackVisible);  // no markers
  // The mark is set on the entry, which outlives the row's visible state; collapsing must clear it
  // there too, or a hidden line would stay tracked.
  list.EntryOf(2).Tracked = true;
  w.Expand(1, false);
  list.LayoutRow(-1);
  EXPECT_FALSE(w.Row(2).TrackVisible);
  EXPECT_FALSE(list.EntryOf(2).Tracked);
}

TEST(QuestList, ScrollingPlacesTheOriginWithinTheContent) {
  TListWorld w;
  TQuestList& list = w.Journal.JournalQuestList;
  w.Expand(1, true);
  w.Expand(4, true);
  const int32_t content = list.Rows[size_t(list.LastVisibleRow)].Top +
                          list.Rows[size_t(list.LastVisibleRow)].Height - list.Rows[0].Top;
  // If the content fitted the area there would be nothing to scroll, and the cases below would
  // prove nothing.
  ASSERT_GT(content, list.AreaHeight - QuestList_TextGap);
  struct TCase {
    float Position;
    int32_t Origin;
  };
  // The top gap counts only at position 0. Elsewhere the origin is AreaY less the position times
  // (content + gap - height), which at 1 leaves the content's end one gap above the area's bottom.
  const TCase cases[] = {
      {0.0f, list.AreaY + QuestList_TextGap},
      {1.0f, list.AreaY + list.AreaHeight - QuestList_TextGap - content},
      {0.5f, list.AreaY - int32_t(std::lrint(0.5 * (content + QuestList_TextGap - list.AreaHeight)))}};
  for (const TCase& c : cases) {
    list.ScrollPosition = c.Position;
    Journal_ApplyScroll(w.Journal, true);
    EXPECT_EQ(list.Rows[0].Top, c.Origin) << c.Position;
    EXPECT_EQ(list.Rows[1].Top, c.Origin) << c.Position;
  }
  // The wheel steps by a twentieth and stops at the ends.
  list.ScrollPosition = 0.0f;
  // A positive turn scrolls up, so at the top it changes nothing.
  Journal_OnWheel(w.Journal, 120);
  EXPECT_EQ(list.ScrollPosition, 0.0f);
  Journal_OnWheel(w.Journal, -120);
  EXPECT_FLOAT_EQ(list.ScrollPosition, 0.05f);
  // An empty tab scrolls back to the top.
  w.Journal.JournalTab = JournalTab_Done;
  // The list is not filled again: the tab alone leaves no row visible. The position was 0.05
  // before, so the zero below shows a real reset.
  Journal_ApplyScroll(w.Journal, true);
  EXPECT_EQ(list.LastVisibleRow, 0);
  Journal_OnWheel(w.Journal, -120);
  EXPECT_EQ(list.ScrollPosition, 0.0f);
}

}  // namespace
}  // namespace game_journal
