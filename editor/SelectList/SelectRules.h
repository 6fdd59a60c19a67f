#pragma once
// The drop-down tree picker's lists without a window: which entries each kind shows, their
// grouping and order, the preselection of the current value and what a click, OK or Cancel give.
//
// Values: an event is its number x 10, choice k (1..9) of it event x 10 + k; a unit type its
// index, named characters negative; an item its index; 0 the not-selected or none entry; 9999 a
// group header, never returned.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TIniFile;
struct TMapScenario;
struct TRulesTables;

inline constexpr int32_t SelectVal_Header = 9999;
inline constexpr int32_t SelectVal_FormHeight = 491;
inline constexpr int32_t SelectVal_RowHeight = 25;

enum class TSelectKind : int32_t {
  EventsWithChoices = 0,
  Events = 1,
  EventsOrNone = 2,
  QuestEvents = 3,
  Units = 4,
  UnitsWithGroups = 5,
  UnitsWithAny = 6,
  Items = 7,
};

// The captions the trees take from the editor's texts; missing keys keep these.
struct TSelectTexts {
  std::u16string Caption = u"Select";
  std::u16string NotSelect = u"Not selected";
  std::u16string None = u"None";
  std::array<std::u16string, 2> ResultText{u"Done", u"Failed"};
  std::array<std::u16string, 10> UnitGroup{};  // header, then the nine groups
  std::array<std::u16string, 12> UnitKind{};
  std::array<std::u16string, 13> SortGroup{};
  std::u16string UnitNPC = u"Named characters";
  std::array<std::u16string, 5> UnitAny{};  // header, then the four entries
  std::array<std::u16string, 37> ItemType{};
  TSelectTexts();
};
// Sections [MainWindow] and [Select] (and the item types of [Items]) of the editor's texts.
TSelectTexts SelectVal_ReadTexts(TIniFile& texts);

struct TSelectNode {
  std::u16string Text;
  int32_t Value = 0;
  int32_t Parent = -1;  // node index, -1 for a root
  int32_t Level = 0;
  int32_t Image = -1;  // event icon; -1 none (choice rows and the card trees)
};

// Nodes in tree order: every node comes after its parent and before the parent's next sibling.
struct TSelectTree {
  TSelectKind Kind = TSelectKind::Items;
  bool Known = false;  // an unknown kind shows an empty tree
  std::u16string Caption;
  std::vector<TSelectNode> Nodes;
  bool HasChildren(int32_t node) const;
};

struct TSelectSource {
  const TMapScenario* Map = nullptr;    // the events and the named-character count
  const TRulesTables* Rules = nullptr;  // the unit and item tables
  bool SortByGroup = false;             // the option NstUnitSort
};

struct TStoryEventStart;
struct TStoryEventText;
struct TSelect;
// The text of choice k (1..9) by the event's select mode: the answer caption, the choice's own
// text, its value with "%" or its value; false when the mode lists no choices.
bool SelectVal_ChoiceText(const TSelectTexts& texts, const TStoryEventStart& event, const TStoryEventText* text,
                          const TSelect& choice, int32_t k, std::u16string& out);
// The event's icon: its picture base moved on by its mode.
int32_t SelectVal_EventImage(const TStoryEventStart& event);

// A unit type's (an index in the table) or an item's (1..MaxItems) name: the loaded wide text, or
// the record's own where none was loaded.
std::u16string SelectVal_UnitName(const TRulesTables& rules, int32_t unit);
std::u16string SelectVal_ItemName(const TRulesTables& rules, int32_t item);

TSelectTree SelectVal_Fill(int32_t kind, const TSelectSource& source, const TSelectTexts& texts);

// The 12 kind groups (1..12) a unit type belongs to, as a bit set (bit g).
uint32_t SelectVal_UnitKindGroups(int32_t kind, int32_t nature, int32_t levelUp, int32_t sortGroup,
                                  int32_t attackBlow, int32_t attackShot, int32_t magicPower);

// What the open picker holds: the node shown selected, the expanded nodes, the pending value.
struct TSelectState {
  int32_t Current = 0;
  int32_t Pending = 0;
  int32_t Selected = -1;
  bool SelectEnabled = true;
  std::vector<int32_t> Expanded;
};

// Every node holding Current is selected in tree order (the last one stays) and its parent
// expanded; a named character (negative) is preselected as a unit type is, so OK without a click
// keeps it. Current 0 or a header value selects nothing; the pending value is Current.
TSelectState SelectVal_Preselect(const TSelectTree& tree, int32_t current);
// A mouse click on a node; the keyboard moving the selection changes nothing.
void SelectVal_Click(TSelectState& state, const TSelectTree& tree, int32_t node);
// The value the call returns: the pending one after OK, else Current.
int32_t SelectVal_Result(const TSelectState& state, bool accepted);

// The form's height under top: shortened to keep 32 pixels above the work area's bottom, but never
// below three rows, so a picker opened at the very bottom still shows its entries.
int32_t SelectVal_Height(int32_t top, int32_t workBottom);
