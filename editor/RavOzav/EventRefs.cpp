/*
 * Splits a packed event reference and looks up the icon, title and choice label to show, returning
 * early with what is known so far when a table has no such entry.
 */
#include "editor/RavOzav/EventRefs.h"

#include <cstdlib>

#include "editor/SelectList/SelectRules.h"
#include "gamedata/Global/MapTables.h"

TEventRefView EventRef_View(const TMapScenario& map, int32_t reference, const TSelectTexts& texts) {
  TEventRefView view;
  if (reference == 0) return view;
  view.None = false;
  const int64_t whole = std::llabs(int64_t(reference));  // INT32_MIN has no int32 magnitude
  // 123 means event 12, choice 3, and so does -123.
  view.Event = int32_t(whole / 10);
  view.Choice = int32_t(whole % 10);
  const size_t e = size_t(view.Event);
  // An event outside the table still reports its number and choice, with no icon and no title.
  if (e >= map.StoryEvents.size()) return view;
  const TStoryEventStart& event = map.StoryEvents[e];
  const TStoryEventText* text = e < map.StoryEventTexts.size() ? &map.StoryEventTexts[e] : nullptr;
  view.Image = SelectVal_EventImage(event);
  if (text) view.Title = text->Title;
  if (view.Choice == 0 || e >= map.StoryEventRows.size()) return view;
  const auto& choices = map.StoryEventRows[e].Choices;
  // A choice the event does not have shows no value: mode 1 needs none.
  const TSelect none{};
  const TSelect& choice = size_t(view.Choice) <= choices.size() ? choices[size_t(view.Choice - 1)].Select : none;
  // From mode 3 on, a missing choice gets no label at all; below that the empty one is passed on.
  if (event.ChoiceMode >= 3 && size_t(view.Choice) > choices.size()) return view;
  SelectVal_ChoiceText(texts, event, text, choice, view.Choice, view.ChoiceLabel);
  return view;
}
