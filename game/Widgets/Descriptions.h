#pragma once
// The texts of the hint pop-ups over item cells, equipment slots, army places, the personage
// panels and the inventory buttons: which lines, in which order, with which text keys and which
// numbers, all read from the rules tables and "Texts.ini".
#include <cstdint>
#include <string>
#include <string_view>

class THint;
class TGUI_Object;
struct TRulesTables;
struct TUnitRules;
struct TUnit;

// The item index that stands for the gold captured in the last battle.
inline constexpr int32_t CapturedGoldItem = 39321;

// The window icon of a bonus type (a sprite slot), 0 when it has none.
int32_t Bonus_Icon(const TRulesTables& rules, int32_t bonus);
// The weapon bonus type of an item main type 0..21 (Sword .. Book), 0 for other types.
uint8_t ItemType_WeaponBonus(int32_t mainType);
// Bonuses the screens never list among a unit's bonuses: bHealthy and the weapon and armour kinds,
// which are shown by their own signs.
bool Bonus_Hidden(int32_t bonus);

// The text of a key of "Texts.ini" in the section ("Texts", "Hints"); empty without the file.
std::u16string Description_Text(std::string_view section, std::string_view key);

// Fills the open hint with the item's description; the caller has set the hint up and cleared it
// and lays it out. capturedGold is shown for CapturedGoldItem.
void Item_Description(THint& hint, const TRulesTables& rules, int32_t item, int32_t capturedGold);
// The same in the general hint with the game's rules and the last battle's trophy gold.
void Item_Description(int32_t item);

// What the item lists tell of one cell or slot for its hint.
struct TItemSlotView {
  bool Shown = true;
  int32_t Item = 0;          // item index, 0 empty
  int32_t Kind = 0;          // the slot kind of the item lists
  std::u16string EmptyText;  // the empty-slot text of the kind (section Texts), empty: none
  TGUI_Object* Widget = nullptr;
};
void ItemHint_Show(THint& hint, const TRulesTables& rules, const TItemSlotView& slot);
void ItemHint_Show(const TItemSlotView& slot);
// The item widgets' hints and equip refusals (TItemScreenHooks) told by these texts, and their
// item and unit moves written to the telemetry.
void ItemScreen_UseDescriptions();

// The inventory page buttons: tags 1..6 and 8.
void InventoryButton_Hint(TGUI_Object* button);

// The Hints key of an equip refusal reason, empty when it has none; its text.
std::string_view EquipRefusal_Key(int32_t reason);
std::u16string EquipRefusal_Text(int32_t reason);

// One text line with the text of a key of section Hints.
void Hint_ShowKey(std::string_view key, TGUI_Object* owner);

// The stats panel's stat and weapon icons: the tag selects the content (-1..-5 stats, 0 empty,
// above 0 a weapon bonus type).
void StatHint_Show(THint& hint, const TRulesTables& rules, TGUI_Object* widget);
void StatHint_Show(TGUI_Object* widget);

// A bonus's name and its description with its numbers filled in, as hint lines.
void BonusHint_Lines(THint& hint, const TRulesTables& rules, int32_t bonus);
// "[n]" becomes Value x n, "[<mark>n]" Value / n (0 counts as 1), rounded halves to even.
std::u16string Bonus_ExpandDescript(std::u16string_view descript, int32_t value, char16_t divisionMark);

// A sign of the signs panel: kind 1..6, a bonus type or a spell, an extra value (-1 none) and the
// unit the sign belongs to (nil none).
struct TSignView {
  uint8_t Kind = 0;
  int32_t Value = -1;
  int32_t Extra = -1;
  const TUnit* Unit = nullptr;
};
void SignHint_Show(THint& hint, const TUnitRules& rules, const TSignView& sign, TGUI_Object* owner);
void SignHint_Show(const TSignView& sign, TGUI_Object* owner);

// A text whose parts are parted by "<br>----------------<br>" or "#\----------------#\", as text
// lines with separator lines between them.
void Hint_AddSeparatedText(THint& hint, std::u16string_view text);
