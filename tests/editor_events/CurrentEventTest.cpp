// The current event: loading it into the window's values, the choice tabs, reading the values
// back and committing them into the scenario.
#include <gtest/gtest.h>

#include <cstring>

#include "editor/Edit_Events/CurrentEvent.h"
#include "tests/editor_events/EventsFixture.h"

namespace {

const TResultCaptions captions = {u"Result", u"Yes", u"No"};
using Texts = std::vector<std::u16string>;

// Event 1 of a one-event scenario with the choice values given.
std::unique_ptr<TMapScenario> EventWithChoices(uint8_t selectMode, const std::vector<int32_t>& values) {
  // The number of choices is held both in the event's ChoiceCount and in the length of the Choices
  // rows, and both are set here so that they agree.
  auto map = EventsAt({0});
  map->StoryEvents[1].ChoiceMode = selectMode;
  map->StoryEvents[1].ChoiceCount = int32_t(values.size());
  map->StoryEventRows[1].Choices.resize(values.size());
  for (size_t k = 0; k < values.size(); ++k) map->StoryEventRows[1].Choices[k].Select.Value = values[k];
  return map;
}

TEST(CurrentEvent, ChoiceTabsFromTheChoicesField) {
  // Under mode 2 the text is cut at ";" and "/" and trimmed. An empty part in the middle stays as
  // a tab, one after a final separator does not, and an empty text still gives one tab. Under mode
  // 3 only a number closed by "%" counts, so "30% 70" gives one tab and an empty text none. Modes
  // 4 to 6 cut at each single space, so a double space leaves an empty tab.
  struct Case {
    int32_t mode;
    std::u16string text;
    Texts tabs;
  } cases[] = {
      {0, u"ignored", {u"Result"}},
      {1, u"ignored", {u"Yes", u"No"}},
      {2, u" a ; b / c ", {u"a", u"b", u"c"}},
      {2, u"a;;b", {u"a", u"", u"b"}},
      {2, u"", {u""}},
      {2, u"a;", {u"a"}},
      {3, u"30% 70%", {u"30%", u"70%"}},
      {3, u"30% 70", {u"30%"}},
      {3, u"", {}},
      {4, u"3 5 8", {u"3", u"5", u"8"}},
      {5, u"3  5", {u"3", u"", u"5"}},
      {6, u"100", {u"100"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Event_ChoiceTabs(c.mode, c.text, captions), c.tabs) << c.mode << " " << c.text.size();
}

TEST(CurrentEvent, LoadShowsTheChoicesOfEachSelectMode) {
  // Loading may change the mode. A yes/no event with three answers cannot be shown as one, so it
  // loads as mode 2, and a missing or empty caption is replaced by the choice's index: {"", "b"}
  // for three choices gives "0; b; 2".
  struct Case {
    uint8_t mode;
    std::vector<int32_t> values;
    Texts storedCaptions;
    int32_t loadedMode;
    std::u16string field;
    Texts tabs;
  } cases[] = {
      {3, {100}, {}, 0, u"", {u"Result"}},  // a random pick among one choice is no pick
      {1, {0, 0, 0}, {u"", u"b"}, 2, u"0; b; 2", {u"0", u"b", u"2"}},
      {1, {0, 0}, {}, 1, u"", {u"Yes", u"No"}},
      {3, {30, 70}, {}, 3, u"30% 70%", {u"30%", u"70%"}},
      {5, {3, 5, 8}, {}, 5, u"3 5 8", {u"3", u"5", u"8"}},
      {2, {0, 0}, {u"Pay", u"Refuse"}, 2, u"Pay; Refuse", {u"Pay", u"Refuse"}},
  };
  for (const Case& c : cases) {
    auto map = EventWithChoices(c.mode, c.values);
    map->StoryEventTexts[1].ChoiceTexts = c.storedCaptions;
    TWorkingEvent work;
    TEventForm form;
    ASSERT_TRUE(Event_Load(*map, 1, captions, work, form));
    EXPECT_EQ(form.SelectMode, c.loadedMode) << int(c.mode);
    EXPECT_EQ(form.ChoicesText, c.field) << int(c.mode);
    EXPECT_EQ(form.Tabs, c.tabs) << int(c.mode);
    // The working event holds one choice per tab, so a tab's number can be used to find its
    // choice.
    EXPECT_EQ(work.Choices.size(), c.tabs.size());
  }
}

TEST(CurrentEvent, TypedPercentagesBecomeChoiceValues) {
  auto map = EventWithChoices(3, {50, 50});
  TWorkingEvent work;
  TEventForm form;
  ASSERT_TRUE(Event_Load(*map, 1, captions, work, form));
  form.ChoicesText = u"30% 60% 10%";
  // The choices are arranged before the form is read: this step rebuilds the tabs and the working
  // choices from the typed text, here growing them from two to three. Only the commit at the end
  // writes to the scenario.
  Event_ArrangeChoices(work, form, captions);
  Event_ReadForm(form, work);
  bool changed = false;
  ASSERT_TRUE(Event_Commit(*map, work, changed));
  EXPECT_TRUE(changed);
  const TStoryEventRows& rows = map->StoryEventRows[1];
  ASSERT_EQ(rows.Choices.size(), 3u);
  EXPECT_EQ(rows.Choices[0].Select.Value, 30);
  EXPECT_EQ(rows.Choices[1].Select.Value, 60);
  EXPECT_EQ(rows.Choices[2].Select.Value, 10);
  EXPECT_EQ(map->StoryEvents[1].ChoiceCount, 3);
  EXPECT_EQ(work.Number, 0);  // no event is current afterwards
}

TEST(CurrentEvent, QuestionWithOwnCaptionsKeepsTextsPerChoice) {
  auto map = EventsAt({0});
  TWorkingEvent work;
  TEventForm form;
  ASSERT_TRUE(Event_Load(*map, 1, captions, work, form));
  form.Title = u"Toll";
  form.SelectMode = 2;
  form.ChoicesText = u"Pay; Refuse";
  form.Question = u"Pay the toll?";
  Event_ArrangeChoices(work, form, captions);
  // The result text and the quest mark belong to the choice of the current tab. Tab 1 exists only
  // after the choices were arranged, and it makes both values go to "Refuse".
  form.Tab = 1;
  form.ResultMemo = u"You turn back.";
  form.Quest = true;
  Event_ReadForm(form, work);
  bool changed = false;
  ASSERT_TRUE(Event_Commit(*map, work, changed));
  const TStoryEventText& texts = map->StoryEventTexts[1];
  EXPECT_EQ(texts.Title, u"Toll");
  EXPECT_EQ(texts.Text, u"Pay the toll?");
  EXPECT_EQ(texts.ChoiceTexts, (Texts{u"Pay", u"Refuse"}));
  // The choice that was never visited still gets an empty entry, so the captions stay in line with
  // the choices.
  EXPECT_EQ(texts.Captions, (Texts{u"", u"You turn back."}));
  EXPECT_EQ(map->StoryEvents[1].ChoiceMode, 2);
  EXPECT_EQ(map->StoryEvents[1].HasText, 1);
  EXPECT_EQ(map->StoryEventRows[1].Choices[1].Select.Quest, 1);
  EXPECT_EQ(map->StoryEventRows[1].Choices[0].Select.Quest, 0);
}

TEST(CurrentEvent, RepetitionLimitAndChoiceVariable) {
  // The value in the spin box counts only when the limit is on. Without it -1 is stored and the 10
  // is ignored, while a limit of 0 is stored as 0 and stays distinct from no limit.
  struct Case {
    bool limited;
    int32_t spin;
    int32_t stored;
  } cases[] = {{false, 10, -1}, {true, 10, 10}, {true, 0, 0}};
  for (const Case& c : cases) {
    auto map = EventWithChoices(4, {1, 2});
    TWorkingEvent work;
    TEventForm form;
    ASSERT_TRUE(Event_Load(*map, 1, captions, work, form));
    form.RepetitionLimited = c.limited;
    form.RepetitionValue = c.spin;
    form.Variable = 3;
    Event_ReadForm(form, work);
    bool changed = false;
    Event_Commit(*map, work, changed);
    EXPECT_EQ(map->StoryEvents[1].Repetitions, c.stored);
    int32_t variable;
    // The variable's number lies in the event's carried bytes, so it is copied out with memcpy as
    // a whole integer.
    std::memcpy(&variable, map->StoryEvents[1].Carried40, sizeof variable);
    EXPECT_EQ(variable, 3);
  }
}

TEST(CurrentEvent, UneditedEventsKeepTheirBytesOrGetTheNormalForm) {
  // The cases with changes set are events whose stored form contradicts itself, such as a text
  // flag without a text. They are brought into the normal form even without an edit. An unknown
  // select mode like 9 is left alone.
  struct Case {
    const char* name;
    uint8_t mode;
    std::vector<int32_t> values;
    uint8_t hasText;
    bool changes;
    uint8_t storedMode;
  } cases[] = {
      {"plain event", 0, {0}, 0, false, 0},
      {"choices by gold", 6, {100, 200}, 0, false, 6},
      {"unknown select mode", 9, {1, 2, 3}, 0, false, 9},
      {"random among one", 3, {100}, 0, true, 0},
      {"yes/no with three answers", 1, {0, 0, 0}, 0, true, 2},
      {"has-text flag without text", 0, {0}, 1, true, 0},
  };
  for (const Case& c : cases) {
    auto map = EventWithChoices(c.mode, c.values);
    map->StoryEvents[1].HasText = c.hasText;
    // Marker values go into bytes the window has no control for, both in the event and in one
    // requirement row. They show whether a commit rebuilds records from the visible values or
    // keeps the rest.
    map->StoryEvents[1].Carried9[1] = 0x5A;
    map->StoryEventRows[1].Requires.assign(3, Row(200, 7));
    map->StoryEventRows[1].Requires[0].Carried5[2] = 0x77;
    map->StoryEvents[1].RequireCount = 3;
    const TStoryEventStart event = map->StoryEvents[1];
    const TStoryEventRows rows = map->StoryEventRows[1];
    const TStoryEventText texts = map->StoryEventTexts[1];
    TWorkingEvent work;
    TEventForm form;
    ASSERT_TRUE(Event_Load(*map, 1, captions, work, form));
    Event_ReadForm(form, work);
    bool changed = false;
    ASSERT_TRUE(Event_Commit(*map, work, changed));
    EXPECT_EQ(changed, c.changes) << c.name;
    EXPECT_EQ(map->StoryEvents[1].ChoiceMode, c.storedMode) << c.name;
    EXPECT_EQ(map->StoryEventRows[1].Requires, rows.Requires) << c.name;
    EXPECT_EQ(map->StoryEvents[1].Carried9[1], 0x5A) << c.name;
    // A normalised event differs from its stored form by design, so only the checks above apply to
    // it. The others must match completely.
    if (c.changes) continue;
    EXPECT_TRUE(map->StoryEvents[1] == event) << c.name;
    EXPECT_EQ(map->StoryEventRows[1], rows) << c.name;
    EXPECT_EQ(map->StoryEventTexts[1].Title, texts.Title) << c.name;
  }
}

TEST(CurrentEvent, ShorterTextArraysAloneDoNotCountAsAnEdit) {
  auto map = EventWithChoices(2, {0, 0});
  map->StoryEventTexts[1].ChoiceTexts = {u"a", u"b"};
  // Committing cuts the three entries to two, one for each choice, but without an edit by the user
  // this must not be reported as a change.
  map->StoryEventTexts[1].JournalTexts = {u"", u"", u""};  // one entry more than choices
  TWorkingEvent work;
  TEventForm form;
  ASSERT_TRUE(Event_Load(*map, 1, captions, work, form));
  Event_ReadForm(form, work);
  bool changed = false;
  Event_Commit(*map, work, changed);
  EXPECT_FALSE(changed);
  EXPECT_EQ(map->StoryEventTexts[1].JournalTexts.size(), 2u);
}

TEST(CurrentEvent, BadEventNumbersAndLongEventsAreSafe) {
  auto map = EventsAt({0});
  TWorkingEvent work;
  TEventForm form;
  // The scenario has one event, so 1 is the only valid number. The others lie below it, just past
  // the count, and at the largest value, where adding 1 would overflow.
  for (int32_t e : {-1, 0, 2, INT32_MAX}) EXPECT_FALSE(Event_Load(*map, e, captions, work, form)) << e;
  bool changed = false;
  // A commit has to check the working event's number again, because nothing ties it to an earlier
  // successful load.
  work.Number = 5;
  EXPECT_FALSE(Event_Commit(*map, work, changed));
  EXPECT_FALSE(changed);

  map->StoryEventRows[1].Requires.assign(10000, Row(3, 17));
  // Without a text table the event still loads, and the commit has to create the entry before it
  // can store the title.
  map->StoryEventTexts.clear();  // a scenario without texts
  ASSERT_TRUE(Event_Load(*map, 1, captions, work, form));
  EXPECT_EQ(work.Requires.size(), 10000u);
  form.Title = u"t";
  Event_ReadForm(form, work);
  ASSERT_TRUE(Event_Commit(*map, work, changed));
  EXPECT_EQ(map->StoryEventRows[1].Requires.size(), 10000u);
  // The stored count must follow the length of the rows, as the fixture's scenario did not start
  // with these 10000.
  EXPECT_EQ(map->StoryEvents[1].RequireCount, 10000);
  EXPECT_EQ(map->StoryEventTexts[1].Title, u"t");
}

}  // namespace

namespace {

// The choices field as the author types it: only numbers, each weight with "%" under mode 3.
TEST(CurrentEvent, TypedChoicesKeepOnlyTheirNumbers) {
  // Under mode 3 a letter is dropped and the sign is added, so "3a" becomes "3%". Under the other
  // number modes "/" and ";" turn into spaces, while spaces already typed stay, even double or
  // trailing ones. Mode 2 holds captions, so its text is left as typed.
  const struct {
    int32_t mode;
    std::u16string typed, shown;
  } cases[] = {
      {3, u"30 70", u"30% 70%"}, {3, u"30% 7%", u"30% 7%"}, {3, u"3a", u"3%"}, {3, u"", u""},
      {5, u"3/5;8", u"3 5 8"},   {4, u"1  2 ", u"1  2 "},   {6, u"x", u""},    {2, u"a ; b", u"a ; b"},
  };
  for (const auto& c : cases) EXPECT_EQ(Event_FilterChoicesText(c.mode, c.typed), c.shown) << c.mode;
  // Typed one key at a time, the caret goes on after what was typed.
  std::u16string text;
  int32_t caret = 0;
  // Each key is inserted at the caret and the whole text filtered again. After "3" the text is
  // "3%" and the caret must stay before the sign: behind it, the next "0" would give "3%0" and
  // start a new number instead of making "30%".
  for (char16_t key : std::u16string(u"30 70")) {
    text.insert(size_t(caret), 1, key);
    ++caret;
    text = Event_FilterChoicesText(3, text, &caret);
  }
  EXPECT_EQ(text, u"30% 70%");
  // Position 6 lies between the last 0 and its "%", so another digit would still extend the 70.
  EXPECT_EQ(caret, 6);
}

// What an event reference may show: titles, and every choice of events that have two or more.
TEST(CurrentEvent, EventReferenceLabelsNameEveryChoice) {
  auto map = EventWithChoices(3, {30, 70});
  map->StoryEventTexts[1].Title = u"Toll";
  // Under mode 3 a label takes its choice's value with "%". ChoiceCount stays 2 throughout this
  // test, so the labels follow the length of the Choices rows.
  EXPECT_EQ(Event_RefLabels(*map, captions), (Texts{u"Toll -> 30%", u"Toll -> 70%"}));
  map->StoryEvents[1].ChoiceMode = 1;
  map->StoryEventRows[1].Choices.resize(3);  // a third answer of a yes/no event names nothing
  EXPECT_EQ(Event_RefLabels(*map, captions), (Texts{u"Toll -> Yes", u"Toll -> No"}));
  map->StoryEvents[1].ChoiceMode = 2;
  map->StoryEventTexts[1].ChoiceTexts = {u"Pay"};  // captions shorter than the choices
  EXPECT_EQ(Event_RefLabels(*map, captions), (Texts{u"Toll -> Pay", u"Toll -> ", u"Toll -> "}));
  // With a single choice there is nothing to tell apart, so the label is the title alone, without
  // an arrow.
  map->StoryEventRows[1].Choices.resize(1);
  EXPECT_EQ(Event_RefLabels(*map, captions), (Texts{u"Toll"}));
}

}  // namespace

namespace {

// A caption holding ";" stays one choice until the author edits the field.
TEST(CurrentEvent, CaptionsWithSeparatorsStayWholeUntilEdited) {
  auto map = EventWithChoices(2, {0, 0});
  map->StoryEventTexts[1].ChoiceTexts = {u"Lend me your lances", u"Pay first; then we ride"};
  TWorkingEvent work;
  TEventForm form;
  ASSERT_TRUE(Event_Load(*map, 1, captions, work, form));
  // The tabs come from the stored captions and not from cutting the joined text, otherwise the
  // second caption would give two tabs.
  EXPECT_EQ(form.Tabs, (Texts{u"Lend me your lances", u"Pay first; then we ride"}));
  bool changed = false;
  Event_ReadForm(form, work);
  ASSERT_TRUE(Event_Commit(*map, work, changed));
  EXPECT_FALSE(changed);
  EXPECT_EQ(map->StoryEventRows[1].Choices.size(), 2u);
  // The commit leaves no current event, so the event is loaded again before the next edit.
  ASSERT_TRUE(Event_Load(*map, 1, captions, work, form));
  // The edit causes the whole field to be cut anew. The ";" inside the second caption now
  // separates too, and with "Go" the two captions become four tabs.
  form.ChoicesText += u"; Go";
  Event_ArrangeChoices(work, form, captions);
  EXPECT_EQ(form.Tabs.size(), 4u);
}

}  // namespace
