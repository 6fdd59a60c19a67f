#pragma once
// The item database window's work without a window: the list of one main type, the shown item's
// values as the controls hold them, adding and deleting items, and what the buttons allow.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "campaign/UnitRecalc.h"
#include "editor/Info_Items/ItemsFile.h"
#include "gamedata/Global/RulesTables.h"

// The bonus families of an item (Live, Attack, Defense, Spirit) are bonus groups 9..12.
inline constexpr int32_t ItemBonusFamilies = 4;
inline constexpr int32_t ItemBonusFirstGroup = 9;
inline constexpr int32_t ItemNameLength = 50;
inline constexpr int32_t ItemPotionType = 29;

// Main types the list refuses: the items of these types are not edited here.
bool ItemFilter_Refused(int32_t mainType);
// Main types whose filter line looks refused (Scroll and SpellBook can still be chosen).
bool ItemFilter_Engraved(int32_t mainType);
// Shield, Helm, Armor and Clothes: the types with sub-types.
bool ItemType_HasSubTypes(int32_t mainType);
// Weapons and armour that are drawn on the unit: without a model file their line is tinted.
bool ItemType_NeedsModel(int32_t mainType);

// Per family: the code on each list line (line 0 is "no bonus", code 0) and the line of each code
// (0 for a code the family does not offer).
struct TItemBonusLists {
  std::array<std::vector<uint8_t>, ItemBonusFamilies> CodeAtPosition;
  std::array<std::array<int32_t, BonusTypeCount>, ItemBonusFamilies> PositionOfCode{};
};
TItemBonusLists ItemBonusLists_Make(const TRulesTables& rules);

// The shown item as its controls hold it.
struct TItemFields {
  std::u16string Name;
  std::string FileName, IconFileName;
  int32_t Icon = 0;
  int32_t MainType = 0;
  int32_t SubTypeLine = -1;  // -1 while the type has no sub-types
  int32_t Cost = 0, Unique = 0, EquipmentType = 0, Alignment = 0;
  TUnitStats Max{}, Abs{}, Prc{};
  // Live 1, 2, Attack 1, 2, ...; -1: a code the family does not offer, kept as it is.
  std::array<int32_t, 2 * ItemBonusFamilies> BonusLine{};
  int32_t dHit = 0, dWound = 0, dMana = 0;
  int32_t Strength = 0;
};
// The equipment type can be chosen only for Unique 0 or 1; otherwise it is 4.
bool ItemFields_EquipmentEnabled(const TItemFields& fields);
void ItemFields_UniqueChanged(TItemFields& fields);
// dHit, dWound and dMana belong to potions.
bool ItemFields_PotionEnabled(const TItemFields& fields);

class TItemsEditor {
 public:
  // names may be null (no per-language texts kept); modCurrent: a mod is current, so the window
  // may add, delete and save.
  TItemsEditor(TRulesTables& rules, TItemNamesByLanguage* names, bool modCurrent);

  const TItemBonusLists Bonus;
  int32_t Filter = 0, PreviousFilter = 0;
  bool ByStrength = true;
  std::vector<int32_t> ListItems;  // the item of each list line
  int32_t CurrentItem = 0, CurrentItemLine = -1;

  // A refused type leaves the filter at its previous type and gives false. Otherwise the list is
  // refilled; a type without items gets a new one (Add), else its first line is shown.
  bool SelectFilter(int32_t mainType);
  // The filter's items, by Strength or by Unique x 10000 + Cost, largest first.
  void FillList();
  // The line's item becomes current; its values.
  TItemFields Show(int32_t line);
  TItemFields Fields(int32_t item) const;
  // Into the current item (nothing without one); true when its main type changed and the list was
  // refilled.
  bool Store(const TItemFields& fields);
  // -1 when the list does not show the item.
  int32_t LineOf(int32_t item) const;

  bool CanAdd() const { return mod_; }
  bool CanDelete() const { return mod_ && CurrentItem > rules_.ItemCountLoaded; }
  bool CanSave() const { return mod_; }
  // A copy of the current item (an empty record without one) named "+ " and its name, of the
  // filter's type, shown. False when the table is full.
  bool Add();
  // Deletes the current item when it was added since the rules were loaded; the items behind it,
  // their files and their texts in every language move down. No item is current afterwards.
  bool Delete();

  // The current item's rating as its button shows it: the rating, then " <E" and the count of
  // failed equips ">" when there were any. Not stored.
  std::string RatingCaption(const TUnitRules& unitRules) const;
  // Every item's Strength := its rating.
  void RateAll(const TUnitRules& unitRules);
  // The proposed price of the current item (1 without one).
  int32_t ProposedCost() const;

 private:
  TRulesTables& rules_;
  TItemNamesByLanguage* names_;
  bool mod_;
};
