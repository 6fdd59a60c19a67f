#pragma once
// An event reference (event x 10 + choice, 0 none) as the pick edits of the event rows show it:
// the event's icon and title, and after it the label of the choice.
#include <cstdint>
#include <string>

struct TMapScenario;
struct TSelectTexts;

struct TEventRefView {
  bool None = true;   // the reference is 0: the "None" text alone
  int32_t Event = 0;  // |reference| div 10
  int32_t Choice = 0;
  int32_t Image = -1;  // the icon cell; -1 none (an event outside the table)
  std::u16string Title;
  std::u16string ChoiceLabel;  // empty: nothing after the title
};
// The sign of the reference is ignored.
TEventRefView EventRef_View(const TMapScenario& map, int32_t reference, const TSelectTexts& texts);

// The four pickers' tree kinds.
enum : int32_t { PickKindEventOrChoice = 0, PickKindEvent = 1, PickKindEventOrNone = 2, PickKindQuestEvent = 3 };
