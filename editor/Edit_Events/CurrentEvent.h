#pragma once
// The current event of the event editor, without a window: the working copy the window edits, the
// choice tabs its select mode and the choices field give, and the commit back into the scenario.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/Global/MapTables.h"

// The window's copy of one event while it is edited.
struct TWorkingEvent {
  int32_t Number = 0;  // 0: no event is current
  int32_t Colour = 0;
  uint8_t Mode = 0, UserSelect = 0, OnceDay = 0, SelectMode = 0, SharedText = 0;
  std::vector<TStoryRequire> Requires;
  std::vector<TStoryChoice> Choices;
  int32_t Repetitions = -1;
  uint8_t HasText = 0;
  int32_t Variable = 0;  // select mode 4: the variable's position in the list
  std::u16string Title, Text;
  std::vector<std::u16string> Captions, ResultTexts, LogTexts;
};

// The largest repetition limit the event's spin box offers.
inline constexpr int32_t EventRepetitionMax = 99;

// What the event-level controls hold.
struct TEventForm {
  std::u16string Title, Question, ResultMemo, LogMemo;
  std::u16string ChoicesText;  // the field behind the tabs of select modes 2..6
  // The captions of a mode 2 event as loaded, and the field they gave: while the field is not
  // edited they stay the tabs, so a caption holding ";" or "/" is not cut in two.
  std::vector<std::u16string> LoadedCaptions;
  std::u16string LoadedChoicesText;
  bool RepetitionLimited = false;
  int32_t RepetitionValue = 0;  // 0..EventRepetitionMax
  bool UserSelect = false, OnceDay = false, SharedText = false, Quest = false, Log = false;
  int32_t SelectMode = 0;
  int32_t Variable = 0;
  std::vector<std::u16string> Tabs;
  int32_t Tab = 0;
};

// The fixed tab captions: the single result of mode 0 and the two answers of mode 1.
using TResultCaptions = std::array<std::u16string, 3>;

// The tab captions of a select mode from the choices field (modes 2..6).
std::vector<std::u16string> Event_ChoiceTabs(int32_t selectMode, std::u16string_view choicesText,
                                             const TResultCaptions& captions);

// Rebuilds the tabs from the form's select mode and choices field; the working choices and texts
// follow the new count, keeping the leading ones. The selected tab stays when it still exists.
void Event_ArrangeChoices(TWorkingEvent& work, TEventForm& form, const TResultCaptions& captions);

// The event sheet image of choice tab t under a select mode: fixed cells for the single result and
// the two answers, the other modes' choices counting down the sheet from cell 45 (-1: none left).
// Event_TabImageKept for a mode of no known kind: the tab keeps the image it had.
inline constexpr int32_t Event_TabImageKept = -2;
int32_t Event_TabImage(int32_t selectMode, int32_t tab);

// The texts and flags of the form's selected tab.
void Event_ShowChoiceTab(const TWorkingEvent& work, TEventForm& form);

// Copies event e into the working copy and the form (rows are shown by the caller), with the two
// normalisations of old select modes. False, leaving both untouched, when e is not an event.
bool Event_Load(const TMapScenario& map, int32_t e, const TResultCaptions& captions, TWorkingEvent& work,
                TEventForm& form);

// Reads the event-level controls into the working copy; the rows are read by their own parts.
void Event_ReadForm(const TEventForm& form, TWorkingEvent& work);

// Stores the working copy into its event and makes no event current. Raises eventsChanged when a
// stored byte or text differs. False when no event is current.
bool Event_Commit(TMapScenario& map, TWorkingEvent& work, bool& eventsChanged);

// The choices field as the author types it under select modes 3..6: only numbers, each weight
// followed by "%" (mode 3) or the numbers apart by one blank. The caret (characters before it), when
// given, keeps the numbers and separators before it, so typing goes on where it was.
std::u16string Event_FilterChoicesText(int32_t selectMode, std::u16string_view text,
                                       int32_t* caret = nullptr);

// The labels an event reference may show: each event's title, and for an event of two or more
// choices its title + " -> " + the label of every choice by its select mode.
std::vector<std::u16string> Event_RefLabels(const TMapScenario& map, const TResultCaptions& captions);

// Copies value onto target; true when the bytes differed.
template <class T>
bool StoreIfChanged(const T& value, T& target, bool& eventsChanged) {
  if (target == value) return false;
  target = value;
  eventsChanged = true;
  return true;
}
