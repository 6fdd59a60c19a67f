#pragma once
// The requirement rows of the current event, without a window: what each row's controls show for
// its kind, reading them back into the row, and the number boxes that step day-and-hour spans.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/Edit_Events/EventLists.h"
#include "gamedata/Global/MapTables.h"

// The lists a row's combo boxes are filled from.
enum class TRowList : uint8_t {
  None,
  Event,        // owner-drawn event reference, with choices
  FollowEvent,  // the same without choices
  Variables,
  Time,
  Repeat,
  Period,
  Army,           // army list Group
  ArmyHeroFirst,  // army list Group, entry 0 the hero's army
  Building,       // building list Group
  Points,
  Victory,
  Master,
  Owner,
  Mercenary,  // "any unit", then the mercenary classes
  Diplomacy,
  DiplomacyTo,
  Groups,
  Properties,
  // Lists of the result rows only.
  Mercenaries,  // the mercenary classes alone
  Activate,
  TargetPriority,
  Patrol,
  Hits,
  MapVisibility,
  Achievements,
};

// The value controls of a row, left to right in the order the kind lists them.
enum class TRowControl : uint8_t { SB1, SB2, SB3, SB4, CB1, CB2, CB3, Option, Number, Pick };

struct TRowButton {
  bool Visible = false;
  int32_t Tag = 0;
};
struct TRowCombo {
  bool Visible = false, Enabled = true;
  TRowList List = TRowList::None;
  int32_t Group = 0;
  int32_t ItemIndex = 0;
  int32_t Tag = 0;  // event references: event x 10 + choice
  bool QuestEvents = false;  // the reference is picked among the events with quest choices
};
struct TRowSpin {
  bool Visible = false, Enabled = true;
  bool AllowNegative = false;  // off: a day-and-hour span kept in Tag
  int32_t Value = 0, Min = 0, Max = 0, Increment = 1, Tag = 0, Width = 0;
};
struct TRowPick {
  bool Visible = false;
  bool Units = false;  // a unit code, else an item
  int32_t Tag = 0;
};

// The kind button's states.
enum : int32_t { RowComplete = 0, RowChoiceMissing = 1, RowNewOrInvalid = 2 };

struct TRequireRowView {
  int32_t Kind = 0;  // the kind button's Tag
  int32_t State = RowComplete;
  bool Failed = false;  // the row names something outside its lists: shown bare, stored unchanged
  std::array<TRowButton, 4> SB{};
  std::array<TRowCombo, 3> CB{};
  TRowCombo Option;
  TRowSpin Number;
  TRowPick Pick;
  std::vector<TRowControl> Order;
};

// The event icon of requirement kind 0..11 in state 0..2; -1 for other kinds.
int32_t RequireKindImage(int32_t kind, int32_t state);

// Value-menu entries of the comparisons, by comparison code 0..3.
int32_t Require_ComparisonEntry(int32_t comparison);

// How row shows as a row of kind (row null: a new row, all fields zero). Never changes the row.
TRequireRowView Require_Show(const TStoryRequire* row, int32_t kind, const TEventLists& lists,
                             const TMapScenario& map);

// Reads the controls back into row; fields the kind does not use keep their bytes.
void Require_Store(const TRequireRowView& view, const TEventLists& lists, TStoryRequire& row);

// The option list of a date row (kind 2) or a relation row (kind 10) changed to index.
void Require_OptionChange(TRequireRowView& view, int32_t index, const TEventLists& lists);

// Combo cb (1..3) of the row changed its ItemIndex.
void Require_ComboChange(TRequireRowView& view, int32_t cb, const TEventLists& lists);

// The value menu's entry chosen for button sb (1..4).
void Require_ValueMenuClick(TRequireRowView& view, int32_t sb, int32_t entry);

// What the army, building and point menus choose for button sb (1..4): the button takes the
// group, the combo beside it that group's list at its first entry, enabled when the list holds
// more than that entry. The point menu of a distance row's operand: 0 the points, -(g + 1) army
// list g, b + 1 building list b.
void Require_GroupMenuClick(TRequireRowView& view, int32_t sb, int32_t tag, const TEventLists& lists);

// A number box as the author steps it: plain numbers when negatives are allowed, else a span
// "days<DaySeparator> hh<HourSuffix>" kept in Tag as sign x (hours + days x 100).
struct TSpinEditState {
  std::u16string Text;
  int32_t Value = 0, Min = 0, Max = 0, Increment = 1, Tag = 0;
  bool AllowNegative = false;
  int32_t Caret = 0;  // characters before the caret
};
struct TSpanTexts {
  std::u16string DaySeparator = u" ,";
  std::u16string HourSuffix = u" ";
  std::u16string NoDate;  // shown for Tag 99: the second fixed answer
};
// step +1 / -1 up and down, 0 retyped text, 99 show the Tag.
void StepSpinData(TSpinEditState& spin, int32_t step, const TSpanTexts& texts);
