// An author's session on the sample, end to end: a toll event written in the event editor's window
// (tree, variable, requirement rows, choices and their results), saved, read back, and played by
// the headless campaign, which starts it when its conditions hold and carries out each answer.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <deque>
#include <memory>

#include "campaign/CampaignClock.h"
#include "campaign/StoryResults.h"
#include "campaign/StoryScan.h"
#include "editor/Edit_Events/EditEvents.h"
#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Global/CoatsAchievements.h"
#include "landscape/ScenarioReader.h"
#include "landscape/ScenarioWriter.h"
#include "tests/campaign/HeadlessCampaign.h"
#include "tests/editor/FormTestSupport.h"
#include "tests/sampleworld/SampleRules.h"
#include "tests/support/TestSupport.h"

using namespace form_test;

namespace {

// The menus answer from a script: each opening takes the next Tag.
struct TMenuScript {
  std::deque<int> Tags;
  QAction* operator()(QMenu* menu) {
    // EXPECT_FALSE only records the failure, so the next line must still return before front() is
    // called on an empty deque.
    EXPECT_FALSE(Tags.empty()) << menu->objectName().toStdString();
    if (Tags.empty()) return nullptr;
    const int tag = Tags.front();
    Tags.pop_front();
    for (QAction* a : menu->actions())
      if (!a->isSeparator() && a->data().toInt() == tag) {
        // A disabled or hidden entry is still returned; the failure is recorded and the session
        // goes on with the entry asked for.
        EXPECT_TRUE(a->isEnabled() && a->isVisible()) << menu->objectName().toStdString() << " " << tag;
        return a;
      }
    ADD_FAILURE() << menu->objectName().toStdString() << " has no entry " << tag;
    return nullptr;
  }
};

// The object name carries the row index last, so "Require_CB2_1" belongs to the second row. A
// function that returns a value cannot use ASSERT_NE, hence the EXPECT.
template <class T>
T* Child(QWidget& window, const QString& name) {
  T* child = window.findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name.toStdString();
  return child;
}

// Clears the edit by key events before typing, because the keys alone would be added to the text
// already there.
void Retype(QWidget* edit, const QString& text) {
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Event e's requirement and result references to events, in row order.
std::vector<int32_t> EventRefs(const TMapScenario& map, int32_t e) {
  // The reference sits in Values[0] for requirement kinds 0 and 11 and result kinds 10 and 12.
  // Requirements come first, then results choice by choice, so two lists taken before and after an
  // edit compare element by element.
  std::vector<int32_t> refs;
  for (const TStoryRequire& r : map.StoryEventRows[size_t(e)].Requires)
    if (r.Kind == 0 || r.Kind == 11) refs.push_back(r.Values[0]);
  for (const TStoryChoice& c : map.StoryEventRows[size_t(e)].Choices)
    for (const TStoryResult& r : c.Results)
      if (r.Kind == 10 || r.Kind == 12) refs.push_back(r.Values[0]);
  return refs;
}

// The saved sample as a headless game reads it, started as a new game.
struct TTollGame : THeadlessCampaign {
  TGameData Data;
  // Units and Strategic belong to the base class, which is constructed before this member binds to
  // them.
  TStoryContext Story{Units, Strategic.Economy};
  explicit TTollGame(const std::string& path) {
    // Rules and achievements are loaded before the scenario, since the read context below points
    // at them.
    sampleworld::SampleWorld_LoadRules(Data, *Rules);
    Load_Achievements(*Rules, Data);
    TScenarioReadContext read;
    read.Data = &Data;
    read.Rules = Rules.get();
    Engine_ClearErrorText();
    EXPECT_TRUE(Map_ReadScenario(*Map, path, read)) << Engine_ErrorText();
    Context.HeroType = 2;
    // Every forecast gives the same outcome, so the campaign does not depend on a computed battle.
    Strategic.Services.Battle_Forecast = [](int32_t, int32_t, TForecastOutcome& forecast) {
      forecast.Side1Outcome = 1;
      return true;
    };
    StartCampaign();
  }
  int32_t ScanAt(int32_t day, int32_t hour, int32_t toll, int32_t variable) {
    // Sets an absolute time, widened to 64 bits before multiplying: day 1, hour 10 is one day's
    // ticks plus ten hours' ticks.
    State.GameClock = int64_t(day) * Clock_TicksPerDay + int64_t(hour) * Clock_TicksPerHour;
    Map->EventVariableValues[size_t(variable)] = toll;
    // Cleared before each scan so that the result rests on the conditions and not on a flag left
    // from earlier.
    State.Story.ForcedEventFlag = false;
    return StoryEvent_ScanAll(Campaign);
  }
  int32_t ItemCount(int32_t item) const {
    int32_t count = 0;
    // Looks at army 0 only, and counts from index 1, leaving slot 0 out.
    const std::vector<int32_t>& inventory = State.ArmyItemsTable[0];
    for (size_t i = 1; i < inventory.size(); ++i)
      if (inventory[i] == item) ++count;
    return count;
  }
};

TEST(EventEditorStory, AnEventWrittenInTheWindowIsPlayedAsWritten) {
  EnsureApplication();
  auto map = ReadSample();
  ASSERT_GT(map->StoryEventCount, 2);
  const int32_t events = map->StoryEventCount;
  // Events are numbered from 1, so the table has one more place than there are events and index 0
  // stays empty.
  std::vector<std::vector<int32_t>> refsBefore(size_t(events) + 1);
  for (int32_t e = 1; e <= events; ++e) refsBefore[size_t(e)] = EventRefs(*map, e);
  const std::u16string firstTitle = map->StoryEventTexts[1].Title;

  TEditEventsContext context;
  context.ItemCount = 100;
  context.UnitCount = 100;
  // Stands in for the picker dialogs: kind 7 answers 1, and other kinds hand back the current
  // value, which leaves the row as it was.
  context.PickValue = [](int32_t kind, int32_t current, QWidget*) { return kind == 7 ? 1 : current; };
  context.ItemName = [](int32_t item) { return u"Lantern No. " + QString::number(item).toStdU16String(); };
  TEditEvents window(nullptr, *map, Texts(), context);
  TMenuScript script;
  // Passed by reference, so the Tags assigned later in the test reach the object the window calls.
  window.MenuChooser = std::ref(script);
  window.show();
  ASSERT_EQ(window.CurrentEvent(), 1);

  // A new event after event 1, moved up: it is event 1 and every reference follows its event.
  window.TreeButtons[0]->click();
  ASSERT_EQ(window.CurrentEvent(), 2);
  window.TreeButtons[2]->click();
  ASSERT_EQ(window.CurrentEvent(), 1);
  ASSERT_EQ(map->StoryEventCount, events + 1);
  EXPECT_EQ(map->StoryEventTexts[2].Title, firstTitle);
  // The new event ends in slot 1, so old event e is now e + 1. References move one away from zero
  // and keep their sign: 3 becomes 4, -3 becomes -4, and 0 stays 0.
  for (int32_t e = 1; e <= events; ++e) {
    std::vector<int32_t> shifted = refsBefore[size_t(e)];
    for (int32_t& ref : shifted) ref += ref > 0 ? 1 : ref < 0 ? -1 : 0;
    EXPECT_EQ(EventRefs(*map, e + 1), shifted) << e;
  }
  window.EditTitle->setText("The toll");

  // The variable "Toll".
  window.sbVar->click();
  ASSERT_TRUE(window.GroupBoxVar->isVisible());
  window.sbAddVar->click();
  Retype(window.EditVar, "Toll");
  // The new variable is appended, so its index is the last one; the same index serves the combo
  // boxes, the saved rows and the game's variable values.
  const int32_t toll = int32_t(window.Vars.Names.size()) - 1;
  EXPECT_EQ(window.Vars.Names.back(), u"Toll");
  EXPECT_EQ(window.ComboBoxVar->itemText(toll), "Toll");

  // "Toll" > 2, and from day 0 every day between 9 and 17.
  script.Tags = {1};  // the kind menu: a variable
  window.sbAddRequire->click();
  Child<QComboBox>(window, "Require_CB1_0")->setCurrentIndex(toll);
  script.Tags = {5};  // greater
  Child<QToolButton>(window, "Require_SB1_0")->click();
  script.Tags = {9 + 2};
  Child<QToolButton>(window, "Require_SB3_0")->click();
  script.Tags = {2};  // date and time
  window.sbAddRequire->click();
  Child<QComboBox>(window, "Require_CB2_1")->setCurrentIndex(1);  // every day
  Child<QComboBox>(window, "Require_CB3_1")->setCurrentIndex(3);  // 9 to 17

  // Two answers of the author's own.
  window.ComboBoxSelect->setCurrentIndex(2);
  window.EditResultCount->setFocus();
  QTest::keyClicks(window.EditResultCount, "Pay; Refuse");
  ASSERT_EQ(window.TabControlResult->count(), 2);
  EXPECT_EQ(window.TabControlResult->tabText(1), "Refuse");

  // Pay: gold -100, Toll := 0.
  window.TabControlResult->setCurrentIndex(0);
  script.Tags = {0};  // gold
  window.sbAddResult->click();
  Retype(window.ResultLines[0].Number, "100");
  // The number was typed as 100; this entry turns it negative, and the row is saved as -100.
  script.Tags = {EntryMinus};
  Child<QToolButton>(window, "Result_SB1_0")->click();
  script.Tags = {6};  // a variable
  window.sbAddResult->click();
  Child<QComboBox>(window, "Result_CB1_1")->setCurrentIndex(toll);
  script.Tags = {2};  // set
  Child<QToolButton>(window, "Result_SB1_1")->click();
  // Refuse: item 1 (the picker opens at once), experience +50.
  window.TabControlResult->setCurrentIndex(1);
  EXPECT_FALSE(window.ResultLines[0].Kind->isVisible());  // the other tab's rows are stored away
  script.Tags = {2};
  window.sbAddResult->click();
  EXPECT_TRUE(window.ResultLines[0].Pick->isVisible());
  EXPECT_EQ(window.ResultLines[0].Pick->text(), "Lantern No. 1");  // the item picked, by name
  script.Tags = {1};
  window.sbAddResult->click();
  Retype(window.ResultLines[1].Number, "50");
  // An empty script proves that each expected menu really opened and took its tag.
  EXPECT_TRUE(script.Tags.empty());
  SaveFrame(window, "editor_events.png");
  window.bbClose->click();
  EXPECT_TRUE(window.EventsChanged);

  TTestFolder folder("editor_events_story");
  const std::string path = folder.File("Toll.Zvl");
  ASSERT_TRUE(Map_WriteScenario(*map, path, {}));
  const auto read = Read(path);
  ASSERT_EQ(read->StoryEventCount, events + 1);
  const TStoryEventRows& rows = read->StoryEventRows[1];
  ASSERT_EQ(rows.Requires.size(), 2u);
  // The unary plus widens a byte field to int, so that a failure prints a number and not a
  // character.
  EXPECT_EQ(+rows.Requires[0].Kind, 1);
  EXPECT_EQ(+rows.Requires[0].Values[0], toll);
  // Stored values differ from menu tags: tag 5 is saved here as 1, and tag 9 + 2 as the operand 2
  // in Values[1].
  EXPECT_EQ(+rows.Requires[0].Params[1], 1);
  EXPECT_EQ(+rows.Requires[0].Values[1], 2);
  EXPECT_EQ(+rows.Requires[1].Kind, 2);
  EXPECT_EQ((std::vector<int32_t>{rows.Requires[1].Values[0], rows.Requires[1].Values[1],
                                  rows.Requires[1].Values[2]}),
            (std::vector<int32_t>{0, 1, 3}));
  EXPECT_EQ(+read->StoryEvents[1].ChoiceMode, 2);
  EXPECT_EQ(read->StoryEventTexts[1].ChoiceTexts, (std::vector<std::u16string>{u"Pay", u"Refuse"}));
  ASSERT_EQ(rows.Choices.size(), 2u);
  ASSERT_EQ(rows.Choices[0].Results.size(), 2u);
  ASSERT_EQ(rows.Choices[1].Results.size(), 2u);
  const TStoryResult gold = rows.Choices[0].Results[0], set = rows.Choices[0].Results[1];
  const TStoryResult items = rows.Choices[1].Results[0], experience = rows.Choices[1].Results[1];
  EXPECT_EQ(+gold.Values[0], -100);
  EXPECT_EQ(+set.Kind, 6);
  // The operand was never entered for this row, so "set" stores 0.
  EXPECT_EQ((std::vector<int32_t>{set.Values[0], set.Params[1], set.Values[1]}),
            (std::vector<int32_t>{toll, 2, 0}));
  EXPECT_EQ((std::vector<int32_t>{items.Kind, items.Values[0], items.Params[2], items.Values[1]}),
            (std::vector<int32_t>{2, 1, 1, 0}));
  EXPECT_EQ((std::vector<int32_t>{experience.Kind, experience.Values[0]}), (std::vector<int32_t>{1, 50}));

  // The game starts it when the toll is above 2 within the hours, and not otherwise.
  TTollGame game(path);
  // ScanAt indexes the variable table without a check of its own, so the size is asserted first.
  ASSERT_GT(game.Map->EventVariableValues.size(), size_t(toll));
  EXPECT_EQ(game.ScanAt(1, 10, 3, toll), 1);
  // Hour 18 lies outside 9 to 17, and in the next scan 2 is not above 2. Another event may start
  // instead, so the checks only rule out event 1.
  EXPECT_NE(game.ScanAt(1, 18, 3, toll), 1);
  EXPECT_NE(game.ScanAt(1, 10, 2, toll), 1);
  // Each answer does what its rows say.
  game.ScanAt(1, 10, 3, toll);
  const int32_t goldBefore = game.State.ArmyTable[0].Gold;
  StoryEvent_Execute(game.Story, 1, 0);
  // Gold is expected to stop at zero: 250 would leave 150, but 60 would leave 0.
  EXPECT_EQ(+game.State.ArmyTable[0].Gold, std::max(goldBefore - 100, 0));
  EXPECT_EQ(game.Map->EventVariableValues[size_t(toll)], 0);
  const int32_t itemsBefore = game.ItemCount(1);
  // The last argument is the answer's index from 0, so 1 is "Refuse".
  StoryEvent_Execute(game.Story, 1, 1);
  EXPECT_EQ(game.ItemCount(1), itemsBefore + 1);
  EXPECT_EQ(Engine_ErrorText(), "");
}

}  // namespace
