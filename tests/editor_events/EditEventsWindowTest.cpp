// The event editor window on Qt's offscreen platform: the sample's events edited, saved and read
// back, hostile rows that the window shows without changing them, and the event icons of the tree,
// the tree picker and the choice tabs (frame: editor_events_tree.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <climits>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "editor/Edit_Events/EditEvents.h"
#include "editor/Edit_Events/EditEventsWidgets.h"
#include "editor/SelectList/SelectList.h"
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
  EXPECT_EQ(window.SpinEditRepetition->minimum(), 0);
  EXPECT_EQ(window.SpinEditRepetition->maximum(), 99);  // the repetition limit's range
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
  std::vector<TStoryResult>& results = map->StoryEventRows[1].Choices[0].Results;
  for (int kind = 0; kind <= 255; ++kind) {
    TStoryResult row = Row(uint8_t(kind), kind % 2 ? INT_MIN : -1000000, 200, 99);
    row.Values[1] = kind % 3 ? INT_MAX : -77;
    row.SubKind = 0x80;
    results.push_back(row);
  }
  map->StoryEventRows[1].Choices[0].Select.ResultCount = int32_t(results.size());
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

// Every sample event and every one of its choices shown and committed unedited, result rows
// included: the tables keep their bytes. (The sample holds rows beyond the editor's lists, such as
// operands above 9 and variables it has no name for: they show failed and stay as they were; and a
// caption holding ";" stays one choice.)
TEST(EventEditorWindow, EverySampleChoiceCommittedUneditedKeepsItsBytes) {
  EnsureApplication();
  auto map = ReadSample();
  const std::vector<TStoryEventStart> events = map->StoryEvents;
  const std::vector<TStoryEventRows> rows = map->StoryEventRows;
  const std::vector<TStoryEventText> texts = map->StoryEventTexts;
  size_t results = 0;
  for (const TStoryEventRows& r : rows)
    for (const TStoryChoice& c : r.Choices) results += c.Results.size();
  ASSERT_GT(results, 10u);

  TEditEventsContext context;
  context.ItemCount = MaxItems;
  context.UnitCount = MaxUnitTypes;
  TEditEvents window(nullptr, *map, Texts(), context);
  window.show();
  size_t shown = 0;
  for (int32_t e = 1; e <= map->StoryEventCount; ++e) {
    Select(window, e);
    ASSERT_EQ(window.CurrentEvent(), e);
    for (int t = 0; t < window.TabControlResult->count(); ++t) {
      window.TabControlResult->setCurrentIndex(t);
      ASSERT_LT(size_t(t), window.Work.Choices.size());
      const size_t count = window.Work.Choices[size_t(t)].Results.size();
      shown += count;
    }
  }
  EXPECT_EQ(shown, results);
  window.bbClose->click();
  EXPECT_FALSE(window.EventsChanged);
  for (int32_t i = 1; i <= map->StoryEventCount; ++i) {
    EXPECT_TRUE(map->StoryEvents[size_t(i)] == events[size_t(i)]) << i;
    EXPECT_EQ(map->StoryEventRows[size_t(i)], rows[size_t(i)]) << i;
    EXPECT_EQ(map->StoryEventTexts[size_t(i)], texts[size_t(i)]) << i;
  }
}

// The menus answer from a script: each opening takes the next Tag.
struct TMenuScript {
  std::deque<int> Tags;
  QAction* operator()(QMenu* menu) {
    if (Tags.empty()) return nullptr;
    const int tag = Tags.front();
    Tags.pop_front();
    for (QAction* a : menu->actions())
      if (!a->isSeparator() && a->data().toInt() == tag) return a;
    return nullptr;
  }
};

TEST(EventEditorWindow, ResultRowsAndChoiceControls) {
  EnsureApplication();
  auto map = EventsAt({0, 0});
  map->EventVariableNames = {u"", u"a", u"b", u"c"};
  map->EventVariableCount = 4;
  auto& results = map->StoryEventRows[1].Choices[0].Results;
  results = {FullRow(0, {}, {100, 0, 0}), FullRow(6, {0, 2, 0, 0}, {1, 3, 0}), FullRow(7, {}, {0, 0, 0})};
  map->StoryEventRows[1].Choices[0].Select.ResultCount = 3;
  map->StoryEventRows[1].Requires = {Row(1, 2)};
  map->StoryEvents[1].RequireCount = 1;
  map->StoryEventTexts[1].Text = u"Hello";

  TEditEvents window(nullptr, *map, Texts(), {});
  TMenuScript script;
  window.MenuChooser = std::ref(script);
  window.show();
  ASSERT_EQ(window.ResultLines.size(), 3u);
  EXPECT_EQ(window.ResultViews[1].Kind, 6);
  // The value menu shows the entries of the button that opens it, and stays so.
  script.Tags = {1};
  window.findChild<QToolButton*>("Result_SB1_1")->click();
  const QList<QAction*> math = window.PopupMenuMath->actions();
  EXPECT_TRUE(math[2]->isVisible());
  EXPECT_FALSE(math[3]->isVisible());
  // Deleting variable b: the current event's rows follow at once.
  window.sbVar->click();
  window.ListBoxVar->setCurrentRow(1);
  window.sbDelVar->click();
  EXPECT_EQ(window.CurrentEvent(), 1);
  EXPECT_EQ(+map->StoryEventRows[1].Requires[0].Values[0], 1);
  EXPECT_EQ(+map->StoryEventRows[1].Choices[0].Results[1].Values[0], -1);
  // The entry after the kinds deletes the row whose kind button opened the menu.
  script.Tags = {15};
  window.findChild<QToolButton*>("Result_SB0_1")->click();
  EXPECT_EQ(window.ResultViews[1].Kind, 7);
  EXPECT_FALSE(window.ResultLines[2].Kind->isVisible());
  // A result text becomes the question of a yes/no event.
  window.sbChangeResultMode->click();
  EXPECT_EQ(window.ComboBoxSelect->currentIndex(), 1);
  EXPECT_EQ(window.MemoQuestion->toPlainText(), "Hello");
  ASSERT_EQ(window.TabControlResult->count(), 2);
  // The rows of the tab left are stored before the next tab's rows show.
  window.TabControlResult->setCurrentIndex(1);
  EXPECT_FALSE(window.ResultLines[0].Kind->isVisible());
  script.Tags = {12};
  window.sbAddResult->click();
  window.TabControlResult->setCurrentIndex(0);
  EXPECT_EQ(window.ResultViews[0].Kind, 0);
  EXPECT_TRUE(window.ResultLines[1].Kind->isVisible());
  window.bbClose->click();
  const TStoryEventRows& stored = map->StoryEventRows[1];
  ASSERT_EQ(stored.Choices.size(), 2u);
  ASSERT_EQ(stored.Choices[0].Results.size(), 2u);
  EXPECT_EQ(+stored.Choices[0].Results[0].Values[0], 100);
  EXPECT_EQ(+stored.Choices[0].Results[1].Kind, 7);
  ASSERT_EQ(stored.Choices[1].Results.size(), 1u);
  EXPECT_EQ(+stored.Choices[1].Results[0].Kind, 12);
  EXPECT_EQ(map->StoryEventTexts[1].Text, u"Hello");
  EXPECT_EQ(map->EventVariableNames, (std::vector<std::u16string>{u"", u"a", u"c"}));
}

TEST(EventEditorWindow, TypedChoicesBecomeTabs) {
  EnsureApplication();
  auto map = EventsAt({0});
  TEditEvents window(nullptr, *map, Texts(), {});
  window.show();
  window.ComboBoxSelect->setCurrentIndex(3);
  EXPECT_EQ(window.TabControlResult->count(), 0);
  window.EditResultCount->setFocus();
  QTest::keyClicks(window.EditResultCount, "30 70");
  EXPECT_EQ(window.EditResultCount->text(), "30% 70%");
  EXPECT_EQ(window.TabControlResult->count(), 2);
  QTest::keyClicks(window.EditResultCount, "x");
  EXPECT_EQ(window.EditResultCount->text(), "30% 70%");
  window.ComboBoxSelect->setCurrentIndex(5);
  QTest::keyClicks(window.EditResultCount, "3/5;8");
  EXPECT_EQ(window.EditResultCount->text(), "3 5 8");
  EXPECT_EQ(window.TabControlResult->count(), 3);
  window.bbClose->click();
  ASSERT_EQ(map->StoryEventRows[1].Choices.size(), 3u);
  EXPECT_EQ(+map->StoryEventRows[1].Choices[2].Select.Value, 8);
}

// A requirement's and a result's unit or item are shown by name; no unit yet, as not chosen.
TEST(EventEditorWindow, PicksNameTheirUnitOrItem) {
  EnsureApplication();
  auto map = EventsAt({0});
  map->StoryEventRows[1].Requires = {Row(7, 0), Row(7, 5), Row(6, 3)};
  map->StoryEvents[1].RequireCount = 3;
  map->StoryEventRows[1].Choices[0].Results = {Row(3, 0), Row(2, 4)};
  TEditEventsContext context;
  context.ItemCount = 10;
  context.UnitCount = 10;
  context.ItemName = [](int32_t item) { return u"item " + QString::number(item).toStdU16String(); };
  context.UnitCaption = [](int32_t unit) { return u"unit " + QString::number(unit).toStdU16String(); };
  TEditEvents window(nullptr, *map, Texts(), context);
  window.show();
  Texts().SelectSection("EditEvents");
  const QString notSelect = QString::fromStdU16String(Texts().ReadWideString("NotSelect"));
  ASSERT_EQ(window.RequireLines.size(), 3u);
  EXPECT_EQ(window.RequireLines[0].Pick->text(), notSelect);
  EXPECT_EQ(window.RequireLines[1].Pick->text(), "unit 5");
  EXPECT_EQ(window.RequireLines[2].Pick->text(), "item 3");
  ASSERT_GE(window.ResultLines.size(), 2u);
  EXPECT_EQ(window.ResultLines[0].Pick->text(), notSelect);
  EXPECT_EQ(window.ResultLines[1].Pick->text(), "item 4");
}

// An event icon list as the main window makes it: the 12 x 18 event sheet's cells, then ten menu
// rows; every image a colour of its own.
constexpr int32_t SheetCells = 12 * 18;
struct TIconList {
  std::vector<QPixmap> Pixmaps;
  TEditEventsContext Context;
  TIconList() {
    for (int32_t i = 0; i < SheetCells + 10; ++i) {
      QPixmap p(16, 16);
      p.fill(QColor(i & 0xFF, 40 + (i >> 8) * 100, 200));
      Pixmaps.push_back(p);
      Context.EventIcons.push_back(QIcon(p));
    }
    Context.ImageBases = EventImage_Bases(SheetCells, {2, 1, 1, 1, 1, 1, 1, 2});
  }
  QImage Image(int32_t i) const {
    return Pixmaps[size_t(i)].toImage().convertToFormat(QImage::Format_ARGB32);
  }
};

QImage IconImage(const QIcon& icon) {
  return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A node without an image: a clear place of an image's size.
bool Blank(const QIcon& icon) {
  const QImage image = IconImage(icon);
  if (image.size() != QSize(16, 16)) return false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return false;
  return true;
}

QTreeWidgetItem* NodeOf(TEditEvents& window, int32_t e) {
  for (QTreeWidgetItemIterator it(window.TreeView); *it; ++it)
    if ((*it)->data(0, Qt::UserRole).toInt() == e) return *it;
  return nullptr;
}

// Every node shows colour + 12 x mode of the event it stands for; none past the event sheet.
void ExpectNodeImages(TEditEvents& window, const TMapScenario& map, const TIconList& icons) {
  for (QTreeWidgetItemIterator it(window.TreeView); *it; ++it) {
    const int32_t e = (*it)->data(0, Qt::UserRole).toInt();
    const TStoryEventStart& event = map.StoryEvents[size_t(e)];
    const int64_t image = int64_t(event.PictureBase) + 12 * int64_t(event.Mode);
    EXPECT_EQ((*it)->data(0, TEditEvents::NodeImageRole).toLongLong(),
              std::clamp<int64_t>(image, -1, INT32_MAX))
        << e;
    if (image >= 0 && image < SheetCells)
      EXPECT_EQ(IconImage((*it)->icon(0)), icons.Image(int32_t(image))) << e;
    else
      EXPECT_TRUE(Blank((*it)->icon(0))) << e;
  }
}

TEST(EventEditorWindow, TreeImagesFollowColourAndMode) {
  EnsureApplication();
  auto map = EventsAt({0, 1, 1, 0, 0, 0});
  const std::pair<int32_t, uint8_t> shapes[] = {{3, 2}, {5, 0}, {11, 17}, {0, 18}, {-4, 0}, {INT32_MAX, 255}};
  for (size_t i = 0; i < 6; ++i)
    std::tie(map->StoryEvents[i + 1].PictureBase, map->StoryEvents[i + 1].Mode) = shapes[i];
  const TIconList icons;
  TEditEvents window(nullptr, *map, Texts(), icons.Context);
  window.show();
  EXPECT_EQ(window.TreeView->indentation(), 19);
  ExpectNodeImages(window, *map, icons);
  EXPECT_EQ(NodeOf(window, 3)->data(0, TEditEvents::NodeImageRole).toInt(), SheetCells - 1);
  EXPECT_TRUE(Blank(NodeOf(window, 4)->icon(0)));  // the first menu row is no event icon

  // A colour goes at once to the children without children of their own; a shape shows at once.
  ASSERT_EQ(window.CurrentEvent(), 1);
  window.ColourItemClick(7);
  window.ModeItemClick(4);
  EXPECT_EQ(IconImage(NodeOf(window, 1)->icon(0)), icons.Image(4 * 12 + 7));
  EXPECT_EQ(map->StoryEvents[2].PictureBase, 7);
  EXPECT_EQ(IconImage(NodeOf(window, 3)->icon(0)), icons.Image(17 * 12 + 7));
  Select(window, 4);  // commits event 1
  EXPECT_EQ(+map->StoryEvents[1].Mode, 4);
  ExpectNodeImages(window, *map, icons);

  // The tree buttons and the requirement button take caption and hint from the text file.
  Texts().SelectSection("EditEvents");
  std::vector<QToolButton*> buttons(window.TreeButtons.begin(), window.TreeButtons.end());
  buttons.push_back(window.sbAddRequire);
  for (QToolButton* b : buttons) {
    const std::string key = b->objectName().toStdString();
    SCOPED_TRACE(key);
    ASSERT_TRUE(Texts().KeyExists(key));
    EXPECT_EQ(b->text(), QString::fromStdU16String(Texts().ReadWideString(key, 1)));
    EXPECT_EQ(b->toolTip(), QString::fromStdU16String(Texts().ReadWideString(key, 2)));
    EXPECT_FALSE(b->toolTip().isEmpty());
  }

  // Each tree button: the nodes show the events now in their slots.
  Select(window, 1);
  window.TreeButtons[size_t(TTreeOp::Down) - 1]->click();
  ASSERT_EQ(window.CurrentEvent(), 2);
  EXPECT_EQ(IconImage(NodeOf(window, 2)->icon(0)), icons.Image(4 * 12 + 7));
  ExpectNodeImages(window, *map, icons);
  for (TTreeOp op :
       {TTreeOp::OutOfParent, TTreeOp::IntoPrevious, TTreeOp::Up, TTreeOp::Add, TTreeOp::Delete}) {
    Select(window, 3);
    window.TreeButtons[size_t(op) - 1]->click();
    ExpectNodeImages(window, *map, icons);
  }
}

// The tree picker draws each event with the image its node in the window's tree shows.
TEST(EventEditorWindow, PickerShowsTheTreesImages) {
  EnsureApplication();
  auto map = EventsAt({0, 1, 2, 0});
  const std::pair<int32_t, uint8_t> shapes[] = {{3, 2}, {9, 8}, {0, 0}, {2, 18}};
  for (size_t i = 0; i < 4; ++i)
    std::tie(map->StoryEvents[i + 1].PictureBase, map->StoryEvents[i + 1].Mode) = shapes[i];
  const TIconList icons;
  TEditEvents window(nullptr, *map, Texts(), icons.Context);
  TSelectValContext select;
  select.Source.Map = map.get();
  select.EventIcons.assign(icons.Pixmaps.begin(), icons.Pixmaps.begin() + SheetCells);
  map->StoryEventRows[2].Choices[0].Select.Quest = 1;  // kind 3 lists event 2 only
  for (int32_t kind : {0, 1, 2, 3}) {
    TSelectVal picker(nullptr, kind, 0, select);
    picker.resize(300, 400);
    picker.show();
    picker.TreeView->expandAll();
    const QImage shown = picker.TreeView->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int32_t events = 0;
    for (QTreeWidgetItem* item : picker.Items) {
      const int32_t value = item->data(0, Qt::UserRole).toInt();
      if (value <= 0 || value % 10 != 0) continue;
      ++events;
      const QRect row = picker.TreeView->visualItemRect(item);
      const QImage cell = shown.copy(row.left() + 2, row.top() + 1, 16, 16);
      const QIcon tree = NodeOf(window, value / 10)->icon(0);
      if (value / 10 == 4) {
        EXPECT_TRUE(Blank(tree));
        EXPECT_NE(cell, icons.Image(2 + 12 * 18)) << kind;  // no menu row drawn as an event
      } else {
        EXPECT_EQ(cell, IconImage(tree)) << kind << " " << value;
      }
    }
    EXPECT_EQ(events, kind == 3 ? 1 : 4) << kind;
  }
}

// A result row naming an event and one of its choices shows the event's icon, its title and the
// choice's label (select mode 1: the second answer caption), and picks among the quest events.
TEST(EventEditorWindow, EventReferencesShowIconTitleAndChoiceAndPickQuestEvents) {
  EnsureApplication();
  auto map = EventsAt({0, 0});
  std::tie(map->StoryEvents[2].PictureBase, map->StoryEvents[2].Mode) = std::pair<int32_t, uint8_t>{9, 8};
  map->StoryEvents[2].ChoiceMode = 1;
  map->StoryEvents[2].ChoiceCount = 2;
  map->StoryEventRows[2].Choices.resize(2);
  map->StoryEventRows[1].Choices[0].Results = {FullRow(8, {0, 2, 0, 0}, {2, 0, 0})};
  map->StoryEventRows[1].Choices[0].Select.ResultCount = 1;
  const TIconList icons;
  TEditEventsContext context = icons.Context;
  std::vector<int32_t> kinds;
  context.PickValue = [&](int32_t kind, int32_t, QWidget*) {
    kinds.push_back(kind);
    return 21;
  };
  TEditEvents window(nullptr, *map, Texts(), context);
  window.resize(1200, 800);
  window.show();
  auto* combo = dynamic_cast<edit_events::TEventRefCombo*>(window.findChild<QComboBox*>("Result_CB2_0"));
  ASSERT_NE(combo, nullptr);
  ASSERT_TRUE(combo->isVisible());
  EXPECT_TRUE(combo->Ref);
  EXPECT_EQ(combo->currentText(), "e2 -> Failed");
  const QImage shown = combo->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const QRgb icon = IconImage(NodeOf(window, 2)->icon(0)).pixel(8, 8);
  int32_t iconPixels = 0, grey = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      iconPixels += shown.pixel(x, y) == icon;
      grey += qRed(shown.pixel(x, y)) == qGreen(shown.pixel(x, y)) && qRed(shown.pixel(x, y)) > 100 &&
              qRed(shown.pixel(x, y)) < 160;
    }
  EXPECT_GE(iconPixels, 16 * 16 / 2);  // the event's icon, whole
  EXPECT_GT(grey, 0);                  // the choice's label in grey
  std::filesystem::create_directories(TV_FRAMES_DIR);
  EXPECT_TRUE(window.grab().save(TV_FRAMES_DIR "/editor_events_refs.png"));
  // Its picker offers the events with quest choices.
  combo->showPopup();
  EXPECT_EQ(kinds, std::vector<int32_t>{3});
  window.bbClose->click();
  const TStoryRow& stored = map->StoryEventRows[1].Choices[0].Results[0];
  EXPECT_EQ(stored.Values[0], 2);
  EXPECT_EQ(+stored.Params[1], 1);
}

// The choice tabs' images by select mode; a mode this editor does not know keeps the last ones.
TEST(EventEditorWindow, ChoiceTabImagesFollowTheSelectMode) {
  EnsureApplication();
  auto map = EventsAt({0, 0});
  map->StoryEvents[2].ChoiceMode = 9;
  map->StoryEventRows[2].Choices.resize(3);
  map->StoryEvents[2].ChoiceCount = 3;
  const TIconList icons;
  TEditEvents window(nullptr, *map, Texts(), icons.Context);
  window.show();
  const auto images = [&] {
    std::vector<QImage> shown;
    for (int t = 0; t < window.TabControlResult->count(); ++t)
      shown.push_back(IconImage(window.TabControlResult->tabIcon(t)));
    return shown;
  };
  const auto sheet = [&](std::vector<int32_t> cells) {
    std::vector<QImage> expected;
    for (int32_t c : cells) expected.push_back(icons.Image(c));
    return expected;
  };
  struct TCase {
    int Mode;
    const char* Typed;
    std::vector<int32_t> Cells;
  };
  const TCase cases[] = {{0, "", {105}},
                         {1, "", {105, 10}},
                         {3, "30 70", {45, 44}},
                         {5, "3 5 8", {45, 44, 43}},
                         {1, "", {105, 10}}};
  for (const TCase& c : cases) {
    window.ComboBoxSelect->setCurrentIndex(c.Mode);
    window.EditResultCount->clear();
    window.EditResultCount->setFocus();
    QTest::keyClicks(window.EditResultCount, c.Typed);
    EXPECT_EQ(images(), sheet(c.Cells)) << c.Mode << " " << c.Typed;
  }
  Select(window, 2);
  ASSERT_EQ(window.TabControlResult->count(), 3);
  const std::vector<QImage> kept = images();
  EXPECT_EQ(kept[0], icons.Image(105));
  EXPECT_EQ(kept[1], icons.Image(10));
  EXPECT_TRUE(window.TabControlResult->tabIcon(2).isNull());
}

// Frame: the window with its tree of coloured events, nested three deep, one past the sheet.
TEST(EventEditorWindow, FrameOfTheTree) {
  EnsureApplication();
  auto map = EventsAt({0, 1, 2, 2, 1, 0, 1, 0});
  for (int32_t e = 1; e <= map->StoryEventCount; ++e) {
    map->StoryEvents[size_t(e)].PictureBase = (e * 5) % 12;
    map->StoryEvents[size_t(e)].Mode = uint8_t(e == 8 ? 40 : e * 2);
  }
  const TIconList icons;
  TEditEvents window(nullptr, *map, Texts(), icons.Context);
  window.resize(900, 500);
  window.show();
  ExpectNodeImages(window, *map, icons);
  std::filesystem::create_directories(TV_FRAMES_DIR);
  EXPECT_TRUE(window.grab().save(TV_FRAMES_DIR "/editor_events_tree.png"));
}

// The colour menu has an entry per column of the event sheet, the shape menu one per row; each
// is captioned from the texts (a number where they have none) and shows its cell of the sheet.
TEST(EventEditorWindow, ColourAndShapeMenusFollowTheSheet) {
  EnsureApplication();
  auto map = EventsAt({0, 0});
  map->StoryEvents[1].PictureBase = 5;
  map->StoryEvents[1].Mode = 3;
  map->StoryEvents[2].PictureBase = 9;
  const TIconList icons;
  TEditEventsContext shortSheet = icons.Context;  // a sheet of three shapes
  shortSheet.ImageBases = EventImage_Bases(12 * 3, {2, 1, 1, 1, 1, 1, 1, 2});
  struct TCase {
    const TEditEventsContext* Context;
    int32_t Shapes;
    bool Images;
  };
  const TEditEventsContext noSheet;
  for (const TCase& c :
       {TCase{&icons.Context, 18, true}, TCase{&shortSheet, 3, true}, TCase{&noSheet, 18, false}}) {
    SCOPED_TRACE(c.Shapes);
    TEditEvents window(nullptr, *map, Texts(), *c.Context);
    window.show();
    // The image an entry or button shows: the sheet's cell, none without it.
    const auto expectImage = [&](QObject* shown, int32_t cell, const char* what) {
      ASSERT_NE(shown, nullptr);
      const bool inSheet = c.Images && cell < c.Shapes * 12;
      EXPECT_EQ(shown->property("KindImage").toInt(), inSheet ? cell : -1) << what << " " << cell;
      const QIcon icon = qobject_cast<QAction*>(shown) ? qobject_cast<QAction*>(shown)->icon()
                                                       : qobject_cast<QToolButton*>(shown)->icon();
      if (inSheet) {
        EXPECT_EQ(IconImage(icon), icons.Image(cell)) << what << " " << cell;
      } else {
        EXPECT_TRUE(icon.isNull()) << what << " " << cell;
      }
    };
    const auto expectMenu = [&](QMenu* menu, const char* key, int32_t count, int32_t step, int32_t colour) {
      ASSERT_NE(menu, nullptr);
      const QList<QAction*> entries = menu->actions();
      ASSERT_EQ(entries.size(), count) << key;
      Texts().SelectSection("EditEvents");
      for (int32_t i = 0; i < count; ++i) {
        const QAction* a = entries[i];
        EXPECT_EQ(a->text(), QString::fromStdU16String(Texts().ReadWideString(key, i + 1))) << key << i;
        EXPECT_EQ(a->data().toInt(), i);
        expectImage(entries[i], i * step + colour, key);
      }
    };
    ASSERT_EQ(window.CurrentEvent(), 1);
    expectMenu(window.PopupMenuColor, "MenuColorItem", 12, 1, 0);
    expectMenu(window.PopupMenuMode, "MenuModeItem", c.Shapes, 12, 5);
    expectImage(window.sbColor, 5, "sbColor");
    expectImage(window.sbEventMode, 3 * 12 + 5, "sbEventMode");
    Select(window, 2);
    expectMenu(window.PopupMenuMode, "MenuModeItem", c.Shapes, 12, 9);
    expectImage(window.sbEventMode, 9, "sbEventMode");
    EXPECT_FALSE(window.sbColor->toolTip().isEmpty());
    EXPECT_FALSE(window.sbEventMode->toolTip().isEmpty());
  }
}

// An entry chosen from the colour or shape menu below its button changes the event, its node
// and its leaf children; the colour is stored at once, the shape when the event is committed.
TEST(EventEditorWindow, ColourAndShapeChosenBelowTheirButtons) {
  EnsureApplication();
  auto map = EventsAt({0, 1, 1, 2, 0});  // event 1: children 2 (a leaf) and 3 (with child 4)
  const TIconList icons;
  TEditEvents window(nullptr, *map, Texts(), icons.Context);
  window.show();
  std::vector<QMenu*> opened;
  int32_t choice = 0;
  window.MenuChooser = [&](QMenu* menu) -> QAction* {
    opened.push_back(menu);
    return choice >= 0 && choice < menu->actions().size() ? menu->actions()[choice] : nullptr;
  };
  const auto below = [](QWidget* button) { return button->mapToGlobal(QPoint(0, button->height())); };
  ASSERT_EQ(window.CurrentEvent(), 1);
  choice = 7;
  window.sbColor->click();
  ASSERT_EQ(opened, std::vector<QMenu*>{window.PopupMenuColor});
  EXPECT_EQ(QPoint(window.PopupX, window.PopupY), below(window.sbColor));
  const int32_t colours[] = {0, 7, 7, 0, 0, 0};
  for (int32_t e = 1; e <= 5; ++e) EXPECT_EQ(map->StoryEvents[size_t(e)].PictureBase, colours[e]) << e;
  EXPECT_EQ(IconImage(NodeOf(window, 1)->icon(0)), icons.Image(7));
  EXPECT_EQ(IconImage(NodeOf(window, 2)->icon(0)), icons.Image(7));
  EXPECT_EQ(IconImage(NodeOf(window, 3)->icon(0)), icons.Image(0));
  EXPECT_EQ(window.PopupMenuMode->actions()[2]->property("KindImage").toInt(), 2 * 12 + 7);
  EXPECT_TRUE(window.EventsChanged);

  window.EventsChanged = false;
  choice = 4;
  window.sbEventMode->click();
  ASSERT_EQ(opened.back(), window.PopupMenuMode);
  EXPECT_EQ(QPoint(window.PopupX, window.PopupY), below(window.sbEventMode));
  EXPECT_EQ(IconImage(NodeOf(window, 1)->icon(0)), icons.Image(4 * 12 + 7));
  EXPECT_EQ(IconImage(window.sbEventMode->icon()), icons.Image(4 * 12 + 7));
  Select(window, 5);  // commits event 1
  EXPECT_EQ(+map->StoryEvents[1].Mode, 4);
  EXPECT_TRUE(window.EventsChanged);

  choice = -1;  // a menu closed without a choice changes nothing
  const std::vector<TStoryEventStart> before = map->StoryEvents;
  window.sbColor->click();
  window.sbEventMode->click();
  EXPECT_EQ(opened.size(), 4u);
  EXPECT_TRUE(map->StoryEvents == before);
  ExpectNodeImages(window, *map, icons);

  // With every event deleted there is nothing to colour or shape.
  EXPECT_TRUE(window.sbColor->isEnabled());
  while (map->StoryEventCount > 0) {
    Select(window, 1);
    window.TreeButtons[size_t(TTreeOp::Delete) - 1]->click();
  }
  EXPECT_EQ(window.CurrentEvent(), 0);
  EXPECT_FALSE(window.sbColor->isEnabled());
  EXPECT_FALSE(window.sbEventMode->isEnabled());
}

// Event icons that look like the sheet's: a disc of the column's colour with the row's number.
TEditEventsContext SheetLikeIcons() {
  static const QColor colours[12] = {0x7A8A9A, 0xF0F0F0, 0x8A5A2A, 0xD02828, 0xE8801C, 0xE8C820,
                                     0xE070B0, 0x8040C0, 0x3060D0, 0x30A040, 0x30B0C0, 0x303030};
  TEditEventsContext context;
  for (int32_t i = 0; i < SheetCells; ++i) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter paint(&p);
    paint.setRenderHint(QPainter::Antialiasing);
    paint.setPen(QColor(0x101010));
    paint.setBrush(colours[i % 12]);
    paint.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont font = paint.font();
    font.setPixelSize(9);
    paint.setFont(font);
    paint.setPen(colours[i % 12].lightness() > 150 ? Qt::black : Qt::white);
    paint.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::number(i / 12));
    paint.end();
    context.EventIcons.push_back(QIcon(p));
  }
  context.ImageBases = EventImage_Bases(SheetCells, {});
  return context;
}

// Through the window as the editor opens it: a real menu opens just below the shape button, the
// entry taken from it changes the shape and the scenario is marked modified (frame:
// editor_events_shape_menu.png, the window with the menu open over it).
TEST(EventEditorWindow, ShapeMenuOpensBelowItsButtonAndMarksTheScenario) {
  EnsureApplication();
  auto map = EventsAt({0, 1, 0});
  map->StoryEvents[1].PictureBase = 8;
  map->StoryEvents[2].PictureBase = 3;
  map->StoryEvents[2].Mode = 6;
  int modified = 0;
  TEditEventsContext context = SheetLikeIcons();
  context.SetModified = [&modified] { ++modified; };
  QPoint menuAt, expectedAt;
  QTimer::singleShot(0, [&] {
    auto* window = dynamic_cast<TEditEvents*>(QApplication::activeModalWidget());
    if (!window) return;
    window->resize(1000, 560);
    QTimer::singleShot(50, [&, window] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu) {
        menuAt = menu->pos();
        QImage frame = window->grab().toImage();
        const QPoint at = window->mapFromGlobal(menu->pos());
        QImage shown(frame.width(), std::max(frame.height(), at.y() + menu->height()), QImage::Format_ARGB32);
        shown.fill(Qt::white);
        QPainter paint(&shown);
        paint.drawImage(0, 0, frame);
        paint.drawPixmap(at, menu->grab());
        paint.end();
        std::filesystem::create_directories(TV_FRAMES_DIR);
        EXPECT_TRUE(shown.save(TV_FRAMES_DIR "/editor_events_shape_menu.png"));
        menu->setActiveAction(menu->actions()[9]);
        QTest::keyClick(menu, Qt::Key_Return);
      }
    });
    window->sbEventMode->click();
    expectedAt = QPoint(window->PopupX, window->PopupY);
    window->close();
  });
  EXPECT_TRUE(Show_EditEvents(nullptr, *map, Texts(), context));
  EXPECT_EQ(menuAt, expectedAt);
  EXPECT_EQ(+map->StoryEvents[1].Mode, 9);
  EXPECT_EQ(map->StoryEvents[1].PictureBase, 8);
  EXPECT_EQ(+map->StoryEvents[2].Mode, 6);
  EXPECT_EQ(modified, 1);
}

}  // namespace
