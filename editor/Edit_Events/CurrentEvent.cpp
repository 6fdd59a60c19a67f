/*
 * Moves one story event of the map through an editing cycle: Event_Load copies it into a working
 * event and fills the form, Event_ReadForm takes the form's values back, and Event_Commit writes
 * the working event into the map. The map stays untouched until the commit, which raises the
 * caller's changed flag. Between load and commit, Event_ArrangeChoices rebuilds the answer tabs
 * from the choices field and resizes the lists that run parallel to them, and Event_ShowChoiceTab
 * fills the memos for the current tab. The form holds the texts of one tab at a time, so
 * Event_ReadForm has to run before the tab or the choices change, or the edits to that tab are
 * lost.
 */
#include "editor/Edit_Events/CurrentEvent.h"

#include <algorithm>
#include <cstring>

#include "engine/Tv6_System/TextConvert.h"

namespace {

// Drops every character up to and including the space at both ends, so tabs and line breaks go
// too; a text of nothing else comes back empty.
std::u16string Trim(std::u16string_view text) {
  size_t first = 0, last = text.size();
  while (first < last && text[first] <= u' ') ++first;
  while (last > first && text[last - 1] <= u' ') --last;
  return std::u16string(text.substr(first, last - first));
}

// std::to_string yields only ASCII digits and a minus sign, so widening char by char is lossless.
std::u16string Decimal(int64_t value) {
  const std::string narrow = std::to_string(value);
  return std::u16string(narrow.begin(), narrow.end());
}

// The engine's integer reading of a caption; other characters only need to stay non-digits.
int32_t CaptionNumber(std::u16string_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  // A plain cast would keep only the low byte and could invent digits: U+0130 would turn into
  // 0x30, the character "0".
  for (char16_t c : text) narrow.push_back(c < 0x80 ? char(c) : '?');
  return ParseInt64(narrow);
}

// Every piece before a "~", trimmed.
std::vector<std::u16string> Pieces(std::u16string_view text) {
  // Text after the last "~" is dropped: "a~b" gives only "a". Callers therefore end the text with
  // a separator first.
  std::vector<std::u16string> pieces;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == u'~') {
      pieces.push_back(Trim(text.substr(start, i - start)));
      start = i + 1;
    }
  return pieces;
}

// Every "% " becomes the piece end "~".
std::u16string PercentEnds(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A "%" without a space after it is copied as it is, which is why the caller adds a space at
    // the end of the text.
    if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] == u' ') {
      out += u'~';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::u16string Join(const std::vector<std::u16string>& parts, std::u16string_view glue) {
  std::u16string joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += glue;
    joined += parts[i];
  }
  return joined;
}

// The variable lives in the first bytes of the raw Carried40 block; memcpy reads it without
// relying on alignment. Event_Commit writes it back the same way, so both must agree on place and
// size.
int32_t VariableOf(const TStoryEventStart& event) {
  int32_t variable;
  std::memcpy(&variable, event.Carried40, sizeof variable);
  return variable;
}

// Reads past the end give an empty value, which lets the parallel text lists be shorter than the
// events or choices they belong to. The result is a copy, so changing it does not change the list.
template <class T>
T At(const std::vector<T>& list, size_t i) {
  return i < list.size() ? list[i] : T{};
}

// Resizes target to the source's length and copies entry by entry: only a changed entry counts.
void StoreTextsIfChanged(const std::vector<std::u16string>& source, std::vector<std::u16string>& target,
                         bool& eventsChanged) {
  target.resize(source.size());
  for (size_t i = 0; i < source.size(); ++i) StoreIfChanged(source[i], target[i], eventsChanged);
}

// Only the numbers and their separators of a choices field.
std::u16string FilteredChoices(int32_t selectMode, std::u16string_view text) {
  // Separators become "~" before trimming, so a space typed at the end survives and the next
  // number can follow it: "10 " stays "10 " in mode 4. Other characters vanish without separating
  // anything: "10,20" becomes "1020".
  std::u16string pieces(text);
  for (char16_t& c : pieces)
    if (c == u'/' || c == u';' || c == u' ') c = u'~';
  pieces = Trim(pieces);
  if (pieces.empty()) return pieces;
  std::u16string out;
  for (char16_t c : pieces) {
    if (c == u'~')
      out += selectMode == 3 ? u"% " : u" ";
    else if (c >= u'0' && c <= u'9')
      out += c;
  }
  // In mode 3 typed percent signs were dropped above and are put back by rule, one before each
  // separator and one at the end: "10/20" and "10% 20%" both give "10% 20%".
  if (selectMode == 3) out += u'%';
  return out;
}

}  // namespace

// Splits the choices field into one caption per answer. Modes 0 and 1 ignore the field and use the
// fixed captions, one or two of them; the other modes take as many tabs as the text has pieces.
std::vector<std::u16string> Event_ChoiceTabs(int32_t selectMode, std::u16string_view choicesText,
                                             const TResultCaptions& captions) {
  std::u16string text = Trim(choicesText);
  switch (selectMode) {
    case 0:
      return {captions[0]};
    case 1:
      return {captions[1], captions[2]};
    case 2:
      // "Yes; No" becomes "Yes~ No~" and gives "Yes" and "No". A separator already at the end adds
      // no extra tab, while an empty field still gives one tab with an empty caption.
      for (char16_t& c : text)
        if (c == u'/' || c == u';') c = u'~';
      if (text.empty() || text.back() != u'~') text += u'~';
      return Pieces(text);
    case 3: {
      // "30% 70%" gets its closing space, turns into "30~70~", and the pieces get their "%" back.
      // A number without a "%" ends no piece, so an empty field gives no tabs here.
      text += u' ';
      std::vector<std::u16string> tabs = Pieces(PercentEnds(text));
      for (std::u16string& tab : tabs) tab += u'%';
      return tabs;
    }
    default:  // 4..6
      for (char16_t& c : text)
        if (c == u' ') c = u'~';
      if (text.empty() || text.back() != u'~') text += u'~';
      return Pieces(text);
  }
}

// Makes the tabs the measure for the working lists: choices, result texts and journal texts are
// resized to match. Shrinking cuts off the last entries together with their contents, and added
// ones start out empty. Shared text keeps a single entry whatever the number of tabs.
void Event_ArrangeChoices(TWorkingEvent& work, TEventForm& form, const TResultCaptions& captions) {
  const int32_t remembered = form.Tab;
  // As long as the field still reads as loaded, the stored captions are used unsplit. A caption
  // such as "Yes/No" contains a separator and would otherwise fall apart into two answers.
  if (form.SelectMode == 2 && !form.LoadedCaptions.empty() && form.ChoicesText == form.LoadedChoicesText) {
    form.Tabs = form.LoadedCaptions;
  } else if (form.SelectMode >= 0 && form.SelectMode <= 6) {
    form.Tabs = Event_ChoiceTabs(form.SelectMode, form.ChoicesText, captions);
  } else {  // a mode this editor does not know keeps its choices as they are
    form.Tabs.clear();
    for (size_t k = 1; k <= work.Choices.size(); ++k) form.Tabs.push_back(Decimal(int64_t(k)));
  }
  const size_t count = form.Tabs.size();
  work.Choices.resize(count);
  work.ResultTexts.resize(form.SharedText ? 1 : count);
  work.LogTexts.resize(form.SharedText ? 1 : count);
  // The chosen tab survives if it still exists; otherwise the first one is selected.
  form.Tab = remembered >= 0 && size_t(remembered) < count ? remembered : 0;
}

int32_t Event_TabImage(int32_t selectMode, int32_t tab) {
  // Modes 2 to 6 count the images downwards: tab 0 gets 45, tab 45 gets 0, and a tab outside that
  // range gets -1.
  if (selectMode == 0 || (selectMode == 1 && tab == 0)) return 105;
  if (selectMode == 1) return 10;
  if (selectMode >= 2 && selectMode <= 6) return tab >= 0 && tab <= 45 ? 45 - tab : -1;
  return Event_TabImageKept;
}

void Event_ShowChoiceTab(const TWorkingEvent& work, TEventForm& form) {
  // Shared texts sit in entry 0 for every tab, but the quest and journal marks below remain
  // separate for each choice, hence the second index.
  const size_t t = form.SharedText ? 0 : size_t(std::max(form.Tab, 0));
  form.ResultMemo = At(work.ResultTexts, t);
  form.LogMemo = At(work.LogTexts, t);
  const size_t tab = size_t(std::max(form.Tab, 0));
  const bool has = tab < work.Choices.size();
  form.Quest = has && work.Choices[tab].Select.Quest != 0;
  form.Log = has && work.Choices[tab].Select.Journal != 0;
}

std::u16string Event_FilterChoicesText(int32_t selectMode, std::u16string_view text, int32_t* caret) {
  if (selectMode < 3 || selectMode > 6) return std::u16string(text);
  std::u16string out = FilteredChoices(selectMode, text);
  if (!caret) return out;
  // The digits and separators before the caret, found again in the new text.
  int32_t digits = 0, separators = 0;
  // Counting digits and separators rather than positions keeps the caret beside the same digit
  // when percent signs are inserted. In mode 3, "10/20" with the caret at 4 has three digits and
  // one separator before it; in "10% 20%" that leads to position 5, again just after the 2.
  for (size_t i = 0; i < text.size() && i < size_t(std::max(*caret, 0)); ++i) {
    if (text[i] >= u'0' && text[i] <= u'9') ++digits;
    if (text[i] == u'/' || text[i] == u';' || text[i] == u' ') ++separators;
  }
  size_t at = 0;
  while (at < out.size()) {
    if (out[at] >= u'0' && out[at] <= u'9') {
      if (digits == 0) break;
      --digits, ++at;
    } else {
      if (separators == 0) break;
      --separators;
      // A "%" and the space after it stand for one typed separator. After the last "%" this steps
      // past the end, so the caret is limited to the text length below.
      at += out[at] == u'%' ? 2 : 1;
    }
  }
  *caret = int32_t(std::min(at, out.size()));
  return out;
}

// Events with fewer than two choices give their title alone, others one line per choice, such as
// "Title -> 30%" in mode 3. Choices without a caption in their mode are left out, so a position in
// the list is not an event number.
std::vector<std::u16string> Event_RefLabels(const TMapScenario& map, const TResultCaptions& captions) {
  std::vector<std::u16string> labels;
  const size_t n = std::min(
      {size_t(std::max(map.StoryEventCount, 0)) + 1, map.StoryEvents.size(), map.StoryEventRows.size()});
  for (size_t e = 1; e < n; ++e) {
    const std::u16string title = At(map.StoryEventTexts, e).Title;
    const std::vector<TStoryChoice>& choices = map.StoryEventRows[e].Choices;
    if (choices.size() < 2) {
      labels.push_back(title);
      continue;
    }
    const int32_t mode = map.StoryEvents[e].ChoiceMode;
    for (size_t k = 0; k < choices.size(); ++k) {
      std::u16string label;
      if (mode == 1 && k < 2) label = captions[k + 1];
      if (mode == 2) label = At(At(map.StoryEventTexts, e).ChoiceTexts, k);
      if (mode >= 3 && mode <= 6) label = Decimal(choices[k].Select.Value) + (mode == 3 ? u"%" : u"");
      if ((mode == 1 && k >= 2) || mode < 1 || mode > 6) continue;
      labels.push_back(title + u" -> " + label);
    }
  }
  return labels;
}

// Events count from 1. An index out of range returns false before work or form is touched.
bool Event_Load(const TMapScenario& map, int32_t e, const TResultCaptions& captions, TWorkingEvent& work,
                TEventForm& form) {
  if (e < 1 || e > map.StoryEventCount || size_t(e) >= map.StoryEvents.size() ||
      size_t(e) >= map.StoryEventRows.size())
    return false;
  const TStoryEventStart& event = map.StoryEvents[size_t(e)];
  const TStoryEventRows& rows = map.StoryEventRows[size_t(e)];
  const TStoryEventText texts = At(map.StoryEventTexts, size_t(e));

  work = TWorkingEvent{};
  work.Number = e;
  work.Colour = event.PictureBase;
  work.Mode = event.Mode;
  work.UserSelect = event.PlayerSelects;
  work.OnceDay = event.OncePerDay;
  work.SelectMode = event.ChoiceMode;
  work.SharedText = event.OneCaption;
  work.Requires = rows.Requires;
  work.Choices = rows.Choices;
  work.Repetitions = event.Repetitions;
  work.HasText = event.HasText;
  work.Variable = VariableOf(event);
  work.Title = texts.Title;
  work.Text = texts.Text;
  work.Captions = texts.ChoiceTexts;
  work.ResultTexts = texts.Captions;
  work.LogTexts = texts.JournalTexts;

  // Old files: an automatic pick among one choice is no pick; a yes/no question with more answers
  // is a question with the authors' own captions.
  if (work.SelectMode >= 3 && work.SelectMode <= 6 && work.Choices.size() == 1) work.SelectMode = 0;
  // Empty captions are filled with the choice's index, counted from 0, so that each answer has
  // something to show in the choices field.
  if (work.SelectMode == 1 && work.Choices.size() > 2) {
    work.SelectMode = 2;
    work.Captions.resize(work.Choices.size());
    for (size_t k = 0; k < work.Captions.size(); ++k)
      if (work.Captions[k].empty()) work.Captions[k] = Decimal(int64_t(k));
  }

  form = TEventForm{};
  form.Title = work.Title;
  form.RepetitionLimited = work.Repetitions >= 0;
  form.RepetitionValue = std::max(work.Repetitions, 0);
  form.UserSelect = work.UserSelect != 0;
  form.OnceDay = work.OnceDay != 0;
  form.SelectMode = work.SelectMode;
  form.SharedText = work.SharedText != 0;
  if (work.SelectMode != 0) {
    form.Question = work.Text;
    if (work.SelectMode == 4) form.Variable = work.Variable;
    std::vector<std::u16string> values;
    for (const TStoryChoice& choice : work.Choices)
      values.push_back(Decimal(choice.Select.Value) + (work.SelectMode == 3 ? u"%" : u""));
    if (work.SelectMode == 2) {
      form.ChoicesText = Join(work.Captions, u"; ");
      form.LoadedCaptions = work.Captions;
      form.LoadedChoicesText = form.ChoicesText;
    }
    if (work.SelectMode >= 3 && work.SelectMode <= 6) form.ChoicesText = Join(values, u" ");
  } else {
    // Without a question the event's own text is edited in the result memo, so it is placed as the
    // only result text; Event_ReadForm takes it back from there.
    work.ResultTexts = {work.Text};
  }
  // Has to come before the tab is shown: it brings the lists to the number of tabs, and may add or
  // drop choices in the working copy.
  Event_ArrangeChoices(work, form, captions);
  form.Tab = 0;
  Event_ShowChoiceTab(work, form);
  return true;
}

// Relies on Event_ArrangeChoices having matched the choices to the tabs. Only the current tab's
// marks and memos are read; the other tabs keep what work already holds.
void Event_ReadForm(const TEventForm& form, TWorkingEvent& work) {
  work.Repetitions = form.RepetitionLimited ? form.RepetitionValue : -1;
  work.UserSelect = form.UserSelect;
  work.OnceDay = form.OnceDay;
  work.SelectMode = uint8_t(form.SelectMode);
  work.Title = form.Title;
  const size_t t = size_t(std::max(form.Tab, 0));
  if (t < work.Choices.size()) {
    work.Choices[t].Select.Quest = form.Quest;
    work.Choices[t].Select.Journal = form.Log;
  }
  const size_t count = work.Choices.size();
  if (work.SelectMode != 0) {
    work.Text = form.Question;
    work.SharedText = form.SharedText;
    if (form.SharedText) {
      work.ResultTexts = {form.ResultMemo};
      work.LogTexts = {form.LogMemo};
    } else {
      work.ResultTexts.resize(count);
      work.LogTexts.resize(count);
      if (t < count) {
        work.ResultTexts[t] = form.ResultMemo;
        work.LogTexts[t] = form.LogMemo;
      }
    }
    if (work.SelectMode == 2) work.Captions = form.Tabs;
    if (work.SelectMode == 4) work.Variable = form.Variable;
    if (work.SelectMode >= 3 && work.SelectMode <= 6)
      for (size_t k = 0; k < count && k < form.Tabs.size(); ++k) {
        const std::u16string& tab = form.Tabs[k];
        // Takes the part before the percent sign, so "30%" stores 30; a caption without the sign
        // is read whole.
        work.Choices[k].Select.Value = CaptionNumber(std::u16string_view(tab).substr(0, tab.find(u'%')));
      }
  } else {
    work.Text = form.ResultMemo;
    work.SharedText = 0;
    work.LogTexts = {form.LogMemo};
  }
  // The journal texts do not count here: only the event's text and, when there is a question, its
  // result texts decide.
  bool hasText = !work.Text.empty();
  if (work.SelectMode != 0) {
    if (work.SharedText)
      hasText |= !At(work.ResultTexts, 0).empty();
    else
      for (const std::u16string& text : work.ResultTexts) hasText |= !text.empty();
  }
  work.HasText = hasText;
}

// Writes the working event back and then sets its number to 0, on refusal as well, so a second
// commit fails until an event is loaded again. eventsChanged is only ever raised here, which lets
// one flag gather several commits.
bool Event_Commit(TMapScenario& map, TWorkingEvent& work, bool& eventsChanged) {
  const int32_t e = work.Number;
  if (e < 1 || e > map.StoryEventCount || size_t(e) >= map.StoryEvents.size() ||
      size_t(e) >= map.StoryEventRows.size()) {
    work.Number = 0;
    return false;
  }
  TStoryEventStart& event = map.StoryEvents[size_t(e)];
  StoreIfChanged(work.Colour, event.PictureBase, eventsChanged);
  StoreIfChanged(work.Mode, event.Mode, eventsChanged);
  StoreIfChanged(work.SelectMode, event.ChoiceMode, eventsChanged);
  StoreIfChanged(work.SharedText, event.OneCaption, eventsChanged);
  StoreIfChanged(int32_t(work.Requires.size()), event.RequireCount, eventsChanged);
  StoreIfChanged(int32_t(work.Choices.size()), event.ChoiceCount, eventsChanged);
  StoreIfChanged(work.Repetitions, event.Repetitions, eventsChanged);
  StoreIfChanged(work.HasText, event.HasText, eventsChanged);
  StoreIfChanged(work.UserSelect, event.PlayerSelects, eventsChanged);
  StoreIfChanged(work.OnceDay, event.OncePerDay, eventsChanged);
  if (VariableOf(event) != work.Variable) {
    std::memcpy(event.Carried40, &work.Variable, sizeof work.Variable);
    eventsChanged = true;
  }

  TStoryEventRows rows{work.Requires, work.Choices};
  // The stored result count is derived from the list itself, just as the requirement and choice
  // counts above are, so that counts and rows agree.
  for (TStoryChoice& choice : rows.Choices) choice.Select.ResultCount = int32_t(choice.Results.size());
  StoreIfChanged(rows, map.StoryEventRows[size_t(e)], eventsChanged);

  if (map.StoryEventTexts.size() <= size_t(e)) map.StoryEventTexts.resize(size_t(e) + 1);
  TStoryEventText& texts = map.StoryEventTexts[size_t(e)];
  StoreIfChanged(work.Title, texts.Title, eventsChanged);
  StoreIfChanged(work.Text, texts.Text, eventsChanged);
  // Without a question the captions and result texts already in the map are left alone; the
  // event's text was stored above.
  if (work.SelectMode != 0) {
    StoreTextsIfChanged(work.Captions, texts.ChoiceTexts, eventsChanged);
    StoreTextsIfChanged(work.ResultTexts, texts.Captions, eventsChanged);
  }
  StoreTextsIfChanged(work.LogTexts, texts.JournalTexts, eventsChanged);
  work.Number = 0;
  return true;
}
