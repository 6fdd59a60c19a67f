/*
 * Edits the bonus table of the rules one group at a time. SelectGroup picks a group and FillLists
 * builds its two lists: the types on offer, and the places whose bonuses are shown. Show selects a
 * line and returns its fields, and Store writes fields back to the selected place, so a line must
 * be selected before Store or Delete. Groups and places count from 1 and list lines from 0;
 * ListPlaces translates between them. Add and Delete change the group's count and therefore
 * rebuild the lists.
 */
#include "editor/Info_Bonus/BonusesEditing.h"

#include <algorithm>

#include "engine/Tv6_System/Files.h"

namespace {

// The first letter of a type's name sorts it into a class of groups. Type 0, a type out of range
// and an empty name give '\0'.
char FirstLetter(int32_t type) {
  return type > 0 && type < BonusTypeCount && !BonusTypeNames[size_t(type)].empty()
             ? BonusTypeNames[size_t(type)][0]
             : '\0';
}

// '\0' is in none of the letter sets, so a type with an empty name passes here.
bool StartsWithNoneOf(int32_t type, std::string_view letters) {
  return letters.find(FirstLetter(type)) == std::string_view::npos;
}

bool GroupValid(int32_t group) { return group >= 1 && group <= BonusGroups; }

}  // namespace

TBonusGroupClass BonusGroup_Class(int32_t group) {
  if (group >= 1 && group <= 4) return TBonusGroupClass::Kinds;
  if (group >= 5 && group <= 8) return TBonusGroupClass::Skills;
  if (group >= 9 && group <= 12) return TBonusGroupClass::Plain;
  if (group == 13) return TBonusGroupClass::Effects;
  if (group == 14 || group == 15 || (group >= 19 && group <= 21)) return TBonusGroupClass::Talents;
  // Groups 16 to 18 and numbers outside 1..21 end here; SelectGroup refuses them.
  return TBonusGroupClass::Closed;
}

bool BonusGroup_Offers(int32_t group, int32_t type) {
  if (type <= 0 || type >= BonusTypeCount) return false;
  switch (BonusGroup_Class(group)) {
    case TBonusGroupClass::Kinds:
      return FirstLetter(type) == 'b';
    case TBonusGroupClass::Skills:
      return FirstLetter(type) == 'p';
    case TBonusGroupClass::Plain:
      return StartsWithNoneOf(type, "beprt");
    case TBonusGroupClass::Effects:
      return FirstLetter(type) == 'e';
    case TBonusGroupClass::Talents:
      return FirstLetter(type) == 't';
    case TBonusGroupClass::Closed:
      break;
  }
  return false;
}

bool BonusGroup_Shows(int32_t group, int32_t type) {
  if (BonusGroup_Class(group) == TBonusGroupClass::Closed) return false;
  // Type 0 is shown in each open group although BonusGroup_Offers refuses it; FillLists puts it
  // into the type list by hand.
  if (type == 0) return true;
  // The reserved "r" types are not offered to a plain group, but its list shows them.
  if (BonusGroup_Class(group) == TBonusGroupClass::Plain) return StartsWithNoneOf(type, "bept");
  return BonusGroup_Offers(group, type);
}

TBonusesEditor::TBonusesEditor(TRulesTables& rules, TBonusNamesByLanguage* names, bool modCurrent)
    : rules_(rules), names_(names), mod_(modCurrent) {}

void TBonusesEditor::FillLists() {
  TypeCodes.assign(1, 0);
  for (int32_t t = 1; t < BonusTypeCount; ++t)
    if (BonusGroup_Offers(Group, t)) TypeCodes.push_back(uint8_t(t));
  // The stored count is clamped so that a count beyond the table cannot lead the loop past its
  // last place.
  const int32_t count = std::clamp(rules_.BonusGroupCounts[Group], 0, BonusPlaces);
  // Only talent groups have a Previous list, in which line n stands for place n. 0 marks a group
  // without one.
  PreviousCount = BonusGroup_Class(Group) == TBonusGroupClass::Talents ? count : 0;
  ListPlaces.clear();
  for (int32_t j = 1; j <= count; ++j)
    if (BonusGroup_Shows(Group, rules_.BonusTTXTable[Group][j].Type)) ListPlaces.push_back(j);
}

bool TBonusesEditor::SelectGroup(int32_t group) {
  // Refused before anything changes, so the old group and selection stay.
  if (!GroupValid(group) || BonusGroup_Class(group) == TBonusGroupClass::Closed) return false;
  Group = group;
  CurrentPlace = 0, CurrentLine = -1;
  FillLists();
  // An empty group gets a first bonus at once. Add also selects it, so Show is not needed on this
  // path.
  if (rules_.BonusGroupCounts[Group] <= 0) {
    std::string error;
    Add(error);
    return true;
  }
  Show(0);
  return true;
}

TBonusFields TBonusesEditor::Fields(int32_t place) const {
  TBonusFields f;
  if (place < 1 || place > std::min(rules_.BonusGroupCounts[Group], BonusPlaces)) return f;
  const TBonusTTX& b = rules_.BonusTTXTable[Group][place];
  f.Name = b.Name, f.Descript = b.Descript, f.FileName = b.FileName;
  const auto at = std::find(TypeCodes.begin(), TypeCodes.end(), b.Type);
  // A type that is shown but not offered, such as an "r" type in a plain group, has no line and
  // gives -1. Store then leaves the type alone, so passing the fields through changes nothing
  // there.
  f.TypeLine = at == TypeCodes.end() ? -1 : int32_t(at - TypeCodes.begin());
  f.Value = b.Value;
  f.PreviousLine = PreviousCount > 0 && b.Previous >= 0 && b.Previous <= PreviousCount ? b.Previous : -1;
  f.Active = b.Active;
  f.Icon = b.WindowIcon;
  return f;
}

TBonusFields TBonusesEditor::Show(int32_t line) {
  if (line < 0 || line >= int32_t(ListPlaces.size())) {
    CurrentPlace = 0, CurrentLine = -1;
    return {};
  }
  CurrentLine = line;
  CurrentPlace = ListPlaces[size_t(line)];
  return Fields(CurrentPlace);
}

void TBonusesEditor::Store(const TBonusFields& f) {
  if (CurrentPlace < 1 || CurrentPlace > std::min(rules_.BonusGroupCounts[Group], BonusPlaces)) return;
  TBonusTTX& b = rules_.BonusTTXTable[Group][CurrentPlace];
  b.Name = f.Name, b.Descript = f.Descript, b.FileName = f.FileName;
  // Every type on offer is also shown in the group, so a new type cannot take the bonus off the
  // list and ListPlaces needs no rebuild.
  if (f.TypeLine >= 0 && f.TypeLine < int32_t(TypeCodes.size())) b.Type = TypeCodes[size_t(f.TypeLine)];
  b.Value = f.Value;
  // The Previous list's line; a group without the list stores -1.
  b.Previous = PreviousCount > 0 ? f.PreviousLine : -1;
  b.Active = f.Active;
  b.WindowIcon = f.Icon;
}

int32_t TBonusesEditor::LineOf(int32_t place) const {
  const auto at = std::find(ListPlaces.begin(), ListPlaces.end(), place);
  return at == ListPlaces.end() ? -1 : int32_t(at - ListPlaces.begin());
}

bool TBonusesEditor::Add(std::string& error) {
  int32_t& count = rules_.BonusGroupCounts[Group];
  if (count >= BonusPlaces) {
    error = "Bonuses: group " + std::to_string(Group) + " holds " + std::to_string(BonusPlaces) +
            " bonuses, no more can be added";
    return false;
  }
  // count is a reference into the rules, so this already enlarges the group, and FillLists below
  // sees the new place.
  const int32_t place = ++count;
  // The place keeps what the table held there; only its name is new.
  rules_.BonusTTXTable[Group][place].Name = NewBonusName;
  if (names_)
    for (auto& language : names_->Lang) language[Group][place] = {};
  FillLists();
  // The type left in the place may be one that this group does not show. The place is then listed
  // by hand; as the highest one it keeps the list in rising order.
  if (LineOf(place) < 0) ListPlaces.push_back(place);
  Show(LineOf(place));
  return true;
}

bool TBonusesEditor::Delete() {
  const int32_t count = std::min(rules_.BonusGroupCounts[Group], BonusPlaces);
  const int32_t gone = CurrentPlace, line = CurrentLine;
  if (gone < 1 || gone > count) return false;
  auto& group = rules_.BonusTTXTable[Group];
  // The later bonuses move down one place, and their names in each language move with them so that
  // both stay matched.
  for (int32_t j = gone; j < count; ++j) {
    group[j] = group[j + 1];
    if (names_)
      for (auto& language : names_->Lang) language[Group][j] = language[Group][j + 1];
  }
  if (names_)
    for (auto& language : names_->Lang) language[Group][count] = {};
  rules_.BonusGroupCounts[Group] = count - 1;
  // Previous holds place numbers, which the move has shifted. After deleting place 3, a 3 becomes
  // 0, a 5 becomes 4, and 2 or -1 stays.
  for (int32_t j = 1; j < count; ++j) {
    int32_t& previous = group[j].Previous;
    if (previous == gone)
      previous = 0;
    else if (previous > gone)
      --previous;
  }
  CurrentPlace = 0, CurrentLine = -1;
  FillLists();
  if (rules_.BonusGroupCounts[Group] <= 0) {
    std::string error;
    Add(error);
  } else {
    // The selection stays on the same line, now the next bonus, or goes to the last line when the
    // end was deleted. With an empty list this is Show(-1), which clears the selection.
    Show(std::min(line, int32_t(ListPlaces.size()) - 1));
  }
  return true;
}

std::string InfoBonus_IconFile(const TGameData& data, std::string_view file, bool active) {
  const std::string base = ExtractBaseName(file);
  // Without a base name the paths below would consist of a folder and an extension only.
  if (base.empty()) return {};
  const std::string big = "Big\\Common\\Icons\\" + base;
  const std::string shown = active ? "Common\\Icons\\Abilities\\" + base + "_Simple.DDS"
                                   : "Windows\\Common\\Icons\\" + base + ".TGA";
  // The big pictures come first in the list. For an active bonus with base "Fire" it is
  // Big\Common\Icons\Fire.TGA, the same as DDS, then Common\Icons\Abilities\Fire_Simple.DDS.
  return RulesFiles_FindPicture(data, {big + ".TGA", big + ".DDS", shown});
}
