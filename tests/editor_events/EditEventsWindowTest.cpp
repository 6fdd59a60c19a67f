// The event editor window on Qt's offscreen platform: the sample's events edited, saved and read
// back, and hostile rows that the window shows without changing them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <climits>
#include <filesystem>
#include <memory>

#include "editor/Edit_Events/EditEvents.h"
#include "engine/Tv6_System/ErrorText.h"
#include "landscape/ScenarioReader.h"
#include "landscape/ScenarioWriter.h"
#include "platform/System/CodePage.h"
#include "tests/editor/FormTestSupport.h"
#include "tests/editor_events/EventsFixture.h"
#include "tests/support/TestSupport.h"

using namespace form_test;

namespace {

void Select(TEditEvents& window, int32_t e) {
  for (QTreeWidgetItemIterator it(window.TreeView); *it; ++it)
    if ((*it)->data(0, Qt::UserRole).toInt() == e) window.TreeView->setCurrentItem(*it);
}

TEST(EventEditorWindow, OnlyTheEditsReachTheSavedSample) {
  EnsureApplication();
  auto map = ReadSample();
  ASSERT_GT(map->StoryEventCount, 1);
  int32_t e = 0, r = 0;  // a date row of an event after the first
  for (int32_t i = 2; i <= map->StoryEventCount && !e; ++i)
    for (size_t k = 0; k < map->StoryEventRows[size_t(i)].Requires.size() && !e; ++k)
      if (map->StoryEventRows[size_t(i)].Requires[k].Kind == 2) e = i, r = int32_t(k);
  ASSERT_GT(e, 1);
  const int32_t repeat = map->StoryEventRows[size_t(e)].Requires[size_t(r)].Values[1] == 3 ? 4 : 3;
  const std::vector<TStoryEventStart> events = map->StoryEvents;
  const std::vector<TStoryEventRows> rows = map->StoryEventRows;
  const std::vector<TStoryEventText> texts = map->StoryEventTexts;

  TEditEvents window(nullptr, *map, Texts(), {});
  window.show();
  ASSERT_EQ(window.CurrentEvent(), 1);
  Select(window, e);  // event 1 is committed unedited on the way
  ASSERT_EQ(window.CurrentEvent(), e);
  window.EditTitle->setText("The toll gate");
  auto* repeatList = window.findChild<QComboBox*>("Require_CB2_" + QString::number(r));
  ASSERT_NE(repeatList, nullptr);
  ASSERT_TRUE(repeatList->isVisible());
  repeatList->setCurrentIndex(repeat);
  std::filesystem::create_directories(TV_FRAMES_DIR);
  EXPECT_TRUE(window.grab().save(TV_FRAMES_DIR "/editor_events.png"));
  window.bbClose->click();
  EXPECT_TRUE(window.EventsChanged);

  TTestFolder folder("editor_events_window");
  const std::string path = folder.File("Edited.Zvl");
  ASSERT_TRUE(Map_WriteScenario(*map, path, {}));
  const auto read = Read(path);
  ASSERT_EQ(read->StoryEventCount, map->StoryEventCount);
  for (int32_t i = 1; i <= read->StoryEventCount; ++i) {
    TStoryEventRows expectedRows = rows[size_t(i)];
    TStoryEventText expectedTexts = texts[size_t(i)];
    if (i == e) {
      expectedRows.Requires[size_t(r)].Values[1] = repeat;
      expectedTexts.Title = u"The toll gate";
    }
    EXPECT_TRUE(read->StoryEvents[size_t(i)] == events[size_t(i)]) << i;
    EXPECT_EQ(read->StoryEventRows[size_t(i)], expectedRows) << i;
    EXPECT_EQ(read->StoryEventTexts[size_t(i)], expectedTexts) << i;
  }
}

TEST(EventEditorWindow, HostileRowsAreShownAndKeptAsTheyWere) {
  EnsureApplication();
  auto map = EventsAt({0, 7, 0});
  map->StoryEvents[1].ChoiceMode = 9;
  std::vector<TStoryRequire>& rows = map->StoryEventRows[1].Requires;
  for (int kind = 0; kind <= 255; ++kind) {
    TStoryRequire row = Row(uint8_t(kind), kind % 2 ? INT_MIN : 1000000, 200, 99);
    row.Values[1] = -77;
    row.Values[2] = INT_MAX;
    row.Carried5[1] = 0x42;
    rows.push_back(row);
  }
  map->StoryEventRows[3].Requires.assign(1000, Row(3, 0));
  for (int32_t e : {1, 3})
    map->StoryEvents[size_t(e)].RequireCount = int32_t(map->StoryEventRows[size_t(e)].Requires.size());
  const TStoryEventRows first = map->StoryEventRows[1];

  TEditEvents window(nullptr, *map, Texts(), {});
  window.show();
  Select(window, 3);
  Select(window, 1);
  EXPECT_EQ(window.TreeView->topLevelItem(0)->foreground(0).color(), QColor(Qt::red));
  EXPECT_NE(window.TreeView->topLevelItem(1)->foreground(0).color(), QColor(Qt::red));
  window.EditFind->setText("#1003");  // the search selects by unique number
  EXPECT_EQ(window.CurrentEvent(), 3);
  window.close();
  EXPECT_EQ(map->StoryEventRows[1], first);
  EXPECT_EQ(map->StoryEvents[1].ChoiceMode, 9);
  EXPECT_EQ(map->StoryEventRows[3].Requires.size(), 1000u);
  EXPECT_EQ(map->StoryEvents[2].Parent, 7);
}

TEST(EventEditorWindow, RowLinesAreReusedAndHidden) {
  EnsureApplication();
  auto map = EventsAt({0, 0});
  map->StoryEventCount = 2;
  map->StoryEventRows[1].Requires.assign(5, Row(2, 4));
  map->StoryEventRows[2].Requires.assign(3, Row(11, 1));
  for (int32_t e : {1, 2})
    map->StoryEvents[size_t(e)].RequireCount = int32_t(map->StoryEventRows[size_t(e)].Requires.size());

  TEditEvents window(nullptr, *map, Texts(), {});
  window.show();
  ASSERT_EQ(window.RequireLines.size(), 5u);
  Select(window, 2);  // three rows after five: lines 3 and 4 keep nothing visible
  ASSERT_EQ(window.RequireLines.size(), 5u);
  for (size_t line = 0; line < 5; ++line) {
    const auto& l = window.RequireLines[line];
    EXPECT_EQ(l.Kind->isVisible(), line < 3) << line;
    EXPECT_EQ(l.CB[0]->isVisible(), line < 3) << line;  // the event list of a follow-up row
    EXPECT_FALSE(l.Number->isVisible()) << line;
    EXPECT_FALSE(l.Pick->isVisible()) << line;
  }
  // Deleting rows down to none leaves line 0 hidden and the event without rows.
  for (int i = 0; i < 3; ++i) window.DeleteRequireRow(0);
  EXPECT_FALSE(window.RequireLines[0].Kind->isVisible());
  EXPECT_FALSE(window.RequireLines[0].CB[0]->isVisible());
  window.close();
  EXPECT_TRUE(map->StoryEventRows[2].Requires.empty());
  EXPECT_EQ(map->StoryEvents[2].RequireCount, 0);
  EXPECT_EQ(map->StoryEventRows[1].Requires.size(), 5u);
}

}  // namespace
