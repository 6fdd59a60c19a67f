#pragma once
// The bonus database window's work without a window: which bonus types each group may hold, the
// group's list, the shown bonus's values as the controls hold them, adding and deleting bonuses.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/Info_Bonus/BonusesFile.h"
#include "gamedata/Global/RulesTables.h"

enum class TBonusGroupClass : uint8_t { Kinds, Skills, Plain, Effects, Talents, Closed };
TBonusGroupClass BonusGroup_Class(int32_t group);
// Whether the group's type list offers the type (never "No", which is always its first line).
bool BonusGroup_Offers(int32_t group, int32_t type);
// Whether the group's bonus list shows a bonus of the type.
bool BonusGroup_Shows(int32_t group, int32_t type);

// The picture of a bonus's icon file for the window's preview: "Big\Common\Icons\" + the base name
// + ".TGA" or ".DDS", else what the game shows (an active bonus's "Common\Icons\Abilities\" + base
// + "_Simple.DDS", another's "Windows\Common\Icons\" + base + ".TGA"); empty when none is found.
std::string InfoBonus_IconFile(const TGameData& data, std::string_view file, bool active);

inline constexpr char16_t NewBonusName[] = u"? ? ?";

// The shown bonus as its controls hold it. A line of -1 selects nothing and keeps the stored
// value: a type the list does not offer, a Previous outside the list.
struct TBonusFields {
  std::u16string Name, Descript;
  std::string FileName;
  int32_t TypeLine = 0;
  int32_t Value = 0;
  int32_t PreviousLine = -1;  // talent groups: the place, 0 none
  bool Active = false;
  int32_t Icon = -1;
};

class TBonusesEditor {
 public:
  TBonusesEditor(TRulesTables& rules, TBonusNamesByLanguage* names, bool modCurrent);

  int32_t Group = 1;
  std::vector<uint8_t> TypeCodes;   // the code of each line of the type list
  std::vector<int32_t> ListPlaces;  // the place of each line of the bonus list
  int32_t PreviousCount = 0;        // the Previous list's places 1..count; 0 without the list
  int32_t CurrentPlace = 0, CurrentLine = -1;

  // False for a group that cannot be chosen (16..18, outside 1..21): nothing changes. An empty
  // group gets a new bonus; else its first shown bonus is shown.
  bool SelectGroup(int32_t group);
  TBonusFields Show(int32_t line);
  TBonusFields Fields(int32_t place) const;
  // Into the current bonus (nothing without one).
  void Store(const TBonusFields& fields);
  int32_t LineOf(int32_t place) const;

  bool CanSave() const { return mod_; }
  // A new last place named "? ? ?", shown. False, with the reason, when the group is full.
  bool Add(std::string& error);
  // Deletes the current bonus: the places behind it, the Previous links of the group and the texts
  // of every language move down (a link to it becomes none); the group is chosen again with the
  // same line, or the new last one, shown.
  bool Delete();

 private:
  void FillLists();
  TRulesTables& rules_;
  TBonusNamesByLanguage* names_;
  bool mod_;
};
