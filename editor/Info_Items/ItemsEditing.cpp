/*
 * Edits the items of the rules tables, one main type at a time. SelectFilter sets the type,
 * FillList turns it into a sorted list of item numbers, Show makes one of them current and hands
 * out its values as TItemFields, and Store writes such fields back to the current item. An item's
 * number is its index, from 1 to ItemCount, in parallel tables for record, files and names, so Add
 * and Delete change these together and then bring list and selection into line.
 */
#include "editor/Info_Items/ItemsEditing.h"

#include <algorithm>

#include "editor/Info_Items/ItemEstimates.h"
#include "platform/System/CodePage.h"

namespace {

bool OneOf(int32_t value, std::initializer_list<int32_t> set) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

std::u16string CutName(std::u16string name) {
  if (name.size() > size_t(ItemNameLength)) name.resize(size_t(ItemNameLength));
  return name;
}

// The record's name and its wide form together, so characters outside the code page survive.
void SetItemName(TRulesTables& rules, int32_t item, const std::u16string& name) {
  const std::u16string cut = CutName(name);
  rules.ItemTable[item].Name.Set(Wide_ToNarrow(cut));
  rules.ItemNames[item].Name = cut;
}

}  // namespace

bool ItemFilter_Refused(int32_t mainType) { return OneOf(mainType, {5, 14, 17, 18, 35, 36}); }

bool ItemFilter_Engraved(int32_t mainType) {
  return ItemFilter_Refused(mainType) || OneOf(mainType, {30, 31});
}

bool ItemType_HasSubTypes(int32_t mainType) { return mainType >= 23 && mainType <= 26; }

bool ItemType_NeedsModel(int32_t mainType) {
  return (mainType >= 0 && mainType <= 3) || (mainType >= 6 && mainType <= 12) || mainType == 15 ||
         mainType == 16 || (mainType >= 19 && mainType <= 21) || mainType == 23;
}

TItemBonusLists ItemBonusLists_Make(const TRulesTables& rules) {
  TItemBonusLists lists;
  for (int32_t f = 0; f < ItemBonusFamilies; ++f) {
    const int32_t group = ItemBonusFirstGroup + f;
    const int32_t count = std::clamp(rules.BonusGroupCounts[group], 0, BonusPlaces);
    lists.CodeAtPosition[size_t(f)].assign(1, 0);
    for (int32_t m = 1; m <= count; ++m) {
      const uint8_t code = rules.BonusTTXTable[group][m].Type;
      lists.CodeAtPosition[size_t(f)].push_back(code);
      if (code < BonusTypeCount) lists.PositionOfCode[size_t(f)][code] = m;
    }
  }
  return lists;
}

bool ItemFields_EquipmentEnabled(const TItemFields& fields) {
  return fields.Unique == 0 || fields.Unique == 1;
}

void ItemFields_UniqueChanged(TItemFields& fields) {
  // Store applies the same rule, so a rarity other than 0 or 1 is saved with type 4 even if this
  // was not called.
  if (!ItemFields_EquipmentEnabled(fields)) fields.EquipmentType = 4;
}

bool ItemFields_PotionEnabled(const TItemFields& fields) { return fields.MainType == ItemPotionType; }

TItemsEditor::TItemsEditor(TRulesTables& rules, TItemNamesByLanguage* names, bool modCurrent)
    : Bonus(ItemBonusLists_Make(rules)), rules_(rules), names_(names), mod_(modCurrent) {}

bool TItemsEditor::SelectFilter(int32_t mainType) {
  if (ItemFilter_Refused(mainType) || mainType < 0 || mainType >= int32_t(ItemTypeNames.size())) {
    Filter = PreviousFilter;
    return false;
  }
  Filter = mainType;
  FillList();
  // A type without items gets its first one at once, so choosing a filter can change the rules.
  // CurrentItem still names the item shown before, if there was one, and Add takes it as the
  // template.
  if (ListItems.empty())
    Add();
  else
    Show(0);
  return true;
}

// Leaves CurrentItem and CurrentItemLine alone, so a caller that rebuilds the list has to set the
// line again.
void TItemsEditor::FillList() {
  PreviousFilter = Filter;
  std::vector<std::pair<int64_t, int32_t>> keyed;
  for (int32_t i = 1; i <= std::min(rules_.ItemCount, MaxItems); ++i) {
    const TItems& item = rules_.ItemTable[i];
    if (item.MainType != Filter) continue;
    // By cost, each step of rarity weighs 10000: rarity 2 at 500 gives 20500 and comes before
    // rarity 1 at 9000 with 19000.
    keyed.emplace_back(ByStrength ? int64_t(item.Strength) : int64_t(item.Unique) * 10000 + item.Cost, i);
  }
  // Selection sort, largest first: each place takes the first largest key of the rest by a swap,
  // so equal keys end up in the order the window has always shown.
  for (size_t p = 0; p < keyed.size(); ++p) {
    size_t best = p;
    for (size_t q = p + 1; q < keyed.size(); ++q)
      if (keyed[q].first > keyed[best].first) best = q;
    // Items A, B, C with keys 5, 5, 9 come out as C, B, A, where a stable sort would give C, A, B.
    std::swap(keyed[p], keyed[best]);
  }
  ListItems.clear();
  for (const auto& [key, item] : keyed) ListItems.push_back(item);
}

TItemFields TItemsEditor::Fields(int32_t item) const {
  TItemFields f;
  if (item < 1 || item > rules_.ItemCount) return f;
  const TItems& it = rules_.ItemTable[item];
  f.Name = RulesText_Wide(rules_.ItemNames[item].Name, it.Name.Get(), sizeof(it.Name.Chars));
  f.FileName = rules_.ItemFiles[item].FileName;
  f.IconFileName = rules_.ItemFiles[item].IconFileName;
  f.Icon = it.Image;
  f.MainType = it.MainType;
  // Stored subtypes count from 1 and lines from 0; -1 means no line, which Store turns back into
  // 0.
  f.SubTypeLine = ItemType_HasSubTypes(it.MainType) ? it.SubType - 1 : -1;
  f.Cost = it.Cost;
  f.Unique = it.Unique;
  f.EquipmentType = it.EquipmentType;
  f.Alignment = it.Alignment;
  f.Max = it.Max;
  f.Abs = it.Abs;
  f.Prc = it.Prc;
  // A code its family does not offer shows no line (-1) and is kept until a line is chosen: the
  // rules' own items carry such codes, and viewing an item must not change it.
  for (size_t b = 0; b < f.BonusLine.size(); ++b) {
    const uint8_t code = it.Bonus[b];
    f.BonusLine[b] = code == 0 ? 0 : code < BonusTypeCount ? Bonus.PositionOfCode[b / 2][code] : 0;
    if (code != 0 && f.BonusLine[b] == 0) f.BonusLine[b] = -1;
  }
  f.dHit = it.dHit;
  f.dWound = it.dWound;
  f.dMana = it.dMana;
  f.Strength = it.Strength;
  return f;
}

TItemFields TItemsEditor::Show(int32_t line) {
  if (line < 0 || line >= int32_t(ListItems.size())) {
    CurrentItem = 0, CurrentItemLine = -1;
    return {};
  }
  CurrentItemLine = line;
  CurrentItem = ListItems[size_t(line)];
  return Fields(CurrentItem);
}

// True only when the main type changed and the list was rebuilt. Other edits, cost and rarity
// included, leave the list in its present order.
bool TItemsEditor::Store(const TItemFields& f) {
  if (CurrentItem < 1 || CurrentItem > rules_.ItemCount) return false;
  TItems& it = rules_.ItemTable[CurrentItem];
  SetItemName(rules_, CurrentItem, f.Name);
  rules_.ItemFiles[CurrentItem].FileName = f.FileName;
  rules_.ItemFiles[CurrentItem].IconFileName = f.IconFileName;
  it.Image = f.Icon;
  const bool typeChanged = it.MainType != f.MainType;
  it.MainType = uint8_t(std::clamp<int32_t>(f.MainType, 0, int32_t(ItemTypeNames.size()) - 1));
  it.SubType = ItemType_HasSubTypes(it.MainType) ? std::max(0, f.SubTypeLine + 1) : 0;
  it.Cost = f.Cost;
  it.Unique = f.Unique;
  it.EquipmentType = ItemFields_EquipmentEnabled(f) ? f.EquipmentType : 4;
  it.Alignment = uint8_t(f.Alignment);
  it.Max = f.Max;
  it.Abs = f.Abs;
  it.Prc = f.Prc;
  for (size_t b = 0; b < f.BonusLine.size(); ++b) {
    const std::vector<uint8_t>& codes = Bonus.CodeAtPosition[b / 2];
    const int32_t line = f.BonusLine[b];
    if (line < 0) continue;
    it.Bonus[b] = line < int32_t(codes.size()) ? codes[size_t(line)] : 0;
  }
  it.dHit = f.dHit;
  it.dWound = f.dWound;
  it.dMana = f.dMana;
  if (!typeChanged) return false;
  FillList();
  // An item moved out of the filter has no line any more (-1) but stays current, so further edits
  // still reach it.
  CurrentItemLine = LineOf(CurrentItem);
  return true;
}

int32_t TItemsEditor::LineOf(int32_t item) const {
  const auto found = std::find(ListItems.begin(), ListItems.end(), item);
  return found == ListItems.end() ? -1 : int32_t(found - ListItems.begin());
}

bool TItemsEditor::Add() {
  if (rules_.ItemCount >= MaxItems) return false;
  const int32_t source = CurrentItem >= 1 && CurrentItem <= rules_.ItemCount ? CurrentItem : 0;
  const int32_t n = ++rules_.ItemCount;
  rules_.ItemTable[n] = source ? rules_.ItemTable[source] : TItems{};
  rules_.ItemFiles[n] = source ? rules_.ItemFiles[source] : TItemFiles{};
  rules_.ItemNames[n] = source ? rules_.ItemNames[source] : TNamesLang{};
  const std::u16string name = source ? Fields(source).Name : std::u16string();
  // The prefix counts towards the length limit, so a name already at the limit loses its last two
  // characters.
  SetItemName(rules_, n, u"+ " + name);
  rules_.ItemTable[n].MainType = uint8_t(Filter);
  if (!ItemType_HasSubTypes(Filter)) rules_.ItemTable[n].SubType = 0;
  if (names_)
    for (auto& language : names_->Lang) language[n] = {};
  FillList();
  Show(LineOf(n));
  return true;
}

bool TItemsEditor::Delete() {
  if (!CanDelete() || CurrentItem > rules_.ItemCount) return false;
  const int32_t gone = CurrentItem, last = rules_.ItemCount;
  // Later items move down one number: deleting 5 of 8 turns 6, 7, 8 into 5, 6, 7, blanks record 8
  // and leaves a count of 7.
  for (int32_t i = gone; i < last; ++i) {
    rules_.ItemTable[i] = rules_.ItemTable[i + 1];
    rules_.ItemFiles[i] = rules_.ItemFiles[i + 1];
    rules_.ItemNames[i] = rules_.ItemNames[i + 1];
    if (names_)
      for (auto& language : names_->Lang) language[i] = language[i + 1];
  }
  rules_.ItemTable[last] = TItems{};
  rules_.ItemFiles[last] = {};
  rules_.ItemNames[last] = {};
  if (names_)
    for (auto& language : names_->Lang) language[last] = {};
  rules_.ItemCount = last - 1;
  // The deleted entry has to go before the renumbering, or the item that takes over its number
  // would be removed with it.
  ListItems.erase(std::remove(ListItems.begin(), ListItems.end(), gone), ListItems.end());
  for (int32_t& item : ListItems)
    if (item > gone) --item;
  CurrentItem = 0, CurrentItemLine = -1;
  return true;
}

std::string TItemsEditor::RatingCaption(const TUnitRules& unitRules) const {
  if (CurrentItem < 1) return {};
  // The rating has to run first, since it sets the failure count that the next line appends after
  // an E.
  std::string caption = std::to_string(Calc_ItemRating(unitRules, CurrentItem));
  if (ItemRatingFailures > 0) caption += " <E" + std::to_string(ItemRatingFailures) + ">";
  return caption;
}

// Replaces the stored Strength, which Store does not write, and leaves the list as it is; a
// strength order shows the new ratings only after FillList.
void TItemsEditor::RateAll(const TUnitRules& unitRules) {
  for (int32_t i = 1; i <= std::min(rules_.ItemCount, MaxItems); ++i)
    rules_.ItemTable[i].Strength = Calc_ItemRating(unitRules, i);
}

// Only a proposal: the record keeps its Cost until Store writes another.
int32_t TItemsEditor::ProposedCost() const {
  return CurrentItem >= 1 ? Calc_ItemValue(rules_, CurrentItem) : 1;
}
