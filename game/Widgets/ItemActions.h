#pragma once
// The campaign changes the camp and building windows make with their item and unit widgets:
// equipping from the army's inventory, taking an item off, moving an item between personages,
// buying and selling in a market, and moving or exchanging units between two armies' formations.
// Window-free: the widgets' handlers call them and tests call them headless. Each one checks
// first and then changes the campaign, or refuses and changes nothing. A change that happens is
// written to the decision log (equip, unequip, moveequipped, moveunit, banish, pay).
#include <cstdint>
#include <string_view>

#include "campaign/EquipmentOps.h"

// The inventory entry (1..count) of the army holding exactly that reference; 0 when none.
int32_t Inventory_Find(const TUnitContext& context, int32_t army, int32_t item);
// Removes entry 1..count, moving the later entries down; false outside the inventory.
bool Inventory_RemoveEntry(const TUnitContext& context, int32_t army, int32_t entry);

// Puts an item of the army's inventory on roster place `place` (slot 0: the item's natural slot,
// a potion is drunk, with the potion factor). The Unit_CanEquip reason; EquipAllowed when done,
// the displaced items then back in the inventory. EquipUnknownKind when the unit or the item is
// missing.
uint8_t Army_EquipFromInventory(const TUnitContext& context, int32_t army, int32_t place, int32_t item,
                                int32_t slot, float factor);
// Takes the item of equipment slot 1..14 off the place into the inventory; false when the slot
// holds nothing that comes off (an empty slot or the unit's own default item).
bool Army_UnequipToInventory(const TUnitContext& context, int32_t army, int32_t place, int32_t slot);
// Moves the item of fromPlace's slot to toPlace (slot 0: natural). The reason of the refusal,
// with nothing changed, or EquipAllowed.
uint8_t Army_MoveEquipped(const TUnitContext& context, int32_t army, int32_t fromPlace, int32_t fromSlot,
                          int32_t toPlace, int32_t toSlot, float factor);

enum TTradeResult : uint8_t {
  TradeDone = 0,
  TradeNoItem = 1,   // the place or entry holds no item
  TradeNoPrice = 2,  // the market gives nothing for it / sells it for nothing
  TradeNoGold = 3,   // the army cannot pay
  TradeFull = 4,     // the market holds 40 goods: it has no place for a sold item
};
// The army buys the item of goods place 1..40 of the building at Item_CalkPrice: the gold goes,
// the item joins the inventory; a fixed good (negative reference) stays on sale.
TTradeResult Market_BuyItem(const TUnitContext& context, int32_t army, int32_t building, int32_t goodsPlace);
// The army sells inventory entry 1..count: the gold comes, the item takes the building's first
// free goods place; a market with no free place buys nothing, so no sold item is lost.
TTradeResult Market_SellItem(const TUnitContext& context, int32_t army, int32_t building, int32_t entry);

// Panel places 0..11 of an army panel and the formation cell each one shows.
constexpr int32_t PanelPlaces = 12;
bool PanelPlace_Cell(int32_t place, int32_t& column, int32_t& row);
// The roster place a panel place shows, 0 for an empty or held cell.
int32_t Army_UnitAtPanelPlace(const TUnitContext& context, int32_t army, int32_t place);
// Text key of the "Hints" section refusing a drop of roster place sourceSlot of sourceArmy on panel
// place targetPlace of targetArmy; empty when the drop may happen. The player's army is HeroArmy.
std::string_view Army_UnitMoveRefusal(const TUnitContext& context, int32_t sourceArmy, int32_t sourceSlot,
                                      int32_t targetArmy, int32_t targetPlace);
// The drop: a move or swap within one formation, or a move or exchange between two armies. False
// when nothing moved (refused, or no free roster place): the unit stays where it was.
bool Army_MoveUnit(const TUnitContext& context, int32_t sourceArmy, int32_t sourceSlot, int32_t targetArmy,
                   int32_t targetPlace);
// The banish button: the unit leaves the army, what it wore goes to the player's army's inventory.
// False, with nothing changed, for an empty place, the hero, or a unit with the ally mark.
bool Army_CanBanish(const TUnitContext& context, int32_t army, int32_t place);
bool Army_BanishUnit(const TUnitContext& context, int32_t army, int32_t place);
// The payment button: the army pays the unit's unpaid upkeep. False, with nothing changed, when
// the unit owes nothing or the army's gold does not exceed the debt.
bool Army_PayUpkeep(const TUnitContext& context, int32_t army, int32_t place);
// The ally mark: a unit whose own story forbids giving it away.
bool Unit_HasAllyMark(const TUnit& unit);
