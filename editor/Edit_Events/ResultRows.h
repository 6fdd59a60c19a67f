#pragma once
// The result rows of a choice, without a window: what each row's controls show for its kind,
// what the row's buttons, menus and lists change, and reading the controls back into the row.
#include <array>
#include <cstdint>
#include <vector>

#include "editor/Edit_Events/RequirementRows.h"

// The value controls of a result line, left to right in the order the kind lists them.
enum class TResultControl : uint8_t { SB1, SB2, SB3, CB1, CB2, CB3, CB4, Number, Pick };

// A target button's Tag for a target type the row does not have: the button asks for one, and
// storing leaves the row's target as it was.
constexpr int32_t NoTarget = -1000;

struct TResultRowView {
  int32_t Kind = 0;             // the kind button's Tag
  int32_t State = RowComplete;  // RowNewOrInvalid: a new row, or one shown failed
  bool Failed = false;          // the row names something outside its lists: shown bare, stored unchanged
  std::array<TRowButton, 3> SB{};
  std::array<TRowCombo, 4> CB{};
  TRowSpin Number;
  TRowPick Pick;
  std::vector<TResultControl> Order;
};

// Value-menu entries of the result rows.
enum : int32_t {
  EntryPlus = 0,
  EntryMinus = 1,
  EntryDigit0 = 9,
  EntrySwitchOff = 19,  // kind 5
  EntryStartNow = 21,   // kind 12
};

// The event icon of result kind 0..13, lighter for a new row; -1 for other kinds.
int32_t ResultKindImage(int32_t kind, bool isNew);

// How row shows as a row of kind (row null: a new row, all fields zero). Never changes the row.
TResultRowView Result_Show(const TStoryResult* row, int32_t kind, const TEventLists& lists);

// A row the author gives kind from the kind menu while event currentEvent is edited: a new row,
// with the follow-up of a delayed event (the event itself, after two days).
TResultRowView Result_New(int32_t kind, int32_t currentEvent, const TEventLists& lists);

// Reads the controls back into row; fields the kind does not use keep their bytes.
void Result_Store(const TResultRowView& view, const TEventLists& lists, TStoryResult& row);

// The menu a row button (1..3) opens.
enum class TResultMenu : uint8_t {
  None,
  Value,       // the value menu, entries Ranges (none: as the last opening left it)
  Army,        // the army groups: Hero / CurrentArmy say which extra entries show
  ArmyAsLeft,  // the army groups as the last opening left them
  Building,    // the building groups
  Target,      // building groups, the point entry, army groups
  ArmyAction,  // the action menus of kinds 4, 5, 8 and 13
  BuildingAction,
  LogAction,
  HeroAction,
  Toggle,  // no menu: the button steps its Tag (Result_Toggle)
};
struct TResultMenuUse {
  TResultMenu Menu = TResultMenu::None;
  std::vector<std::pair<int32_t, int32_t>> Ranges;
  bool Hero = false, CurrentArmy = false;
  bool NoPoint = false;     // the target menu without its point entry
  bool OnlyPlaces = false;  // the target menu with the building groups and the point entry only
};
TResultMenuUse Result_ButtonMenu(const TResultRowView& view, int32_t sb);

// A kind 11 point action or a kind 13 toggle stepped by its button.
void Result_Toggle(TResultRowView& view, int32_t sb);

// What a handler asks the window to do next.
struct TResultFollowUp {
  int32_t OpenButton = 0;  // click this button (1..3): its menu opens
  int32_t DropCombo = 0;   // drop this combo (1..4) down
  bool PickEvent = false;  // the event-and-choice picker on the second combo
};

// The value menu's entry chosen for button sb.
void Result_ValueMenuClick(TResultRowView& view, int32_t sb, int32_t entry);

// An action chosen from the action menu of the row's kind (4, 5, 8, 13).
TResultFollowUp Result_ActionClick(TResultRowView& view, int32_t action, const TEventLists& lists);

// A group chosen for button sb from the army, building or target menu. Target tags: building
// group g as g + 1, the point entry 0, army group g as -(g + 1).
enum class TGroupMenu : uint8_t { Army, Building, Target };
TResultFollowUp Result_GroupMenuClick(TResultRowView& view, int32_t sb, TGroupMenu menu, int32_t tag,
                                      const TEventLists& lists);

// Combo cb (1..4) changed its ItemIndex.
void Result_ComboChange(TResultRowView& view, int32_t cb, const TEventLists& lists);
