/*
 * Carries out what the player does with items and units: wearing, taking off and trading items,
 * moving and banishing units, paying upkeep. Equipping, unequipping and unit moves each have an
 * unlogged worker in an anonymous namespace and a public wrapper that writes a decision log line
 * on success, so a compound action can reuse the workers and log once. Inventory entries, roster
 * places, equipment slots and formation cells count from 1, with 0 for none. An army's item list
 * and its ItemCount must change together, as must a formation cell and the column and row stored
 * in the unit it names. Refusals are settled before state is changed, so a refused action leaves
 * units, goods and gold as they were.
 */
#include "game/Widgets/ItemActions.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <utility>

#include "campaign/ArmyMovement.h"
#include "campaign/EconomySupport.h"
#include "campaign/Hiring.h"
#include "campaign/Prices.h"
#include "game/Shell/DecisionLog.h"
#include "game/Shell/ScreenText.h"

namespace {

// Entry 0 of the list is a placeholder, so the items are entries 1..ItemCount. Even a plain lookup
// may write here: it gives an empty list its placeholder and corrects the count. Null means the
// army has no record or no list.
std::vector<int32_t>* InventoryOf(const TUnitContext& context, int32_t army) {
  TGameArmy* record = context.Army(army);
  auto& table = context.Campaign.State.ArmyItemsTable;
  if (!record || army < 0 || size_t(army) >= table.size()) return nullptr;
  std::vector<int32_t>& list = table[size_t(army)];
  // The count comes from a saved game: never trust it past the list.
  if (list.empty()) list.assign(1, 0);
  // A list of 5 elements holds at most 4 items, so a count of 9 becomes 4. The placeholder added
  // above keeps the upper bound from falling below 0, which std::clamp requires.
  record->ItemCount = std::clamp<int32_t>(record->ItemCount, 0, int32_t(list.size()) - 1);
  return &list;
}

// Building 0 is refused like an index past the table, so callers need only test for null.
TGameBuilding* BuildingOf(const TUnitContext& context, int32_t building) {
  auto& table = context.Campaign.State.BuildingStateTable;
  if (building < 1 || size_t(building) >= table.size()) return nullptr;
  return &table[size_t(building)];
}

// Unchecked: column must be 1..3 and row 1..6. Callers get them from PanelPlace_Cell or test the
// unit with CellValid first, since a unit outside the formation carries 0, 0 and would index
// before the array.
int32_t& FormationCell(TGameArmy& army, int32_t column, int32_t row) {
  return army.Formation[column - 1][row - 1];
}

bool CellValid(const TUnit& unit) {
  return unit.FormationColumn >= 1 && unit.FormationColumn <= 3 && unit.FormationRow >= 1 &&
         unit.FormationRow <= 6;
}

// Takes roster place `place` out of the army and closes the ranks, so that every unit stays
// within the counted places 1..UnitCount; formation entries follow their units.
void Roster_RemovePlace(TGameArmy& army, TArmyUnits& roster, int32_t place) {
  // Each later unit moves down one place, so a reference or place number taken earlier for it now
  // means its neighbour. The last place is then zeroed, or its unit would stand in the roster
  // twice.
  for (int32_t p = place; p < RosterPlaces; ++p) roster.Place(p) = roster.Place(p + 1);
  std::memset(&roster.Place(RosterPlaces), 0, sizeof(TUnit));
  for (auto& column : army.Formation)
    for (int32_t& cell : column) {
      // With place 3 removed, a cell holding 3 is emptied, one holding 5 becomes 4 and one holding
      // 2 stays.
      if (cell == place)
        cell = 0;
      else if (cell > place)
        --cell;
    }
}

// The hero army's limits are recalculated whichever two armies took part.
void Armies_Recount(const TUnitContext& context, int32_t a, int32_t b) {
  Army_UpdateCounts(context.Campaign.State, a);
  if (b != a) Army_UpdateCounts(context.Campaign.State, b);
  Army_RecalcLimits(context, HeroArmy, -1);
}

}  // namespace

// Returns the first matching entry, so of several equal items the earliest is found; 0 means not
// found.
int32_t Inventory_Find(const TUnitContext& context, int32_t army, int32_t item) {
  const std::vector<int32_t>* list = InventoryOf(context, army);
  if (!list || item == 0) return 0;
  // Read only after InventoryOf, which has brought the count within the list.
  const int32_t count = context.Army(army)->ItemCount;
  for (int32_t e = 1; e <= count; ++e)
    if ((*list)[size_t(e)] == item) return e;
  return 0;
}

// Later entries move down by one: after entry 2 goes, the old entry 3 is entry 2. Entry numbers
// kept from before the call must be looked up again.
bool Inventory_RemoveEntry(const TUnitContext& context, int32_t army, int32_t entry) {
  std::vector<int32_t>* list = InventoryOf(context, army);
  if (!list) return false;
  TGameArmy& record = *context.Army(army);
  if (entry < 1 || entry > record.ItemCount) return false;
  list->erase(list->begin() + entry);
  --record.ItemCount;
  return true;
}

namespace {

int64_t Clock(const TUnitContext& context) { return context.Campaign.State.GameClock; }

// The potion factor written whole: its bits, read back exactly.
uint32_t FactorBits(float factor) { return std::bit_cast<uint32_t>(factor); }

uint8_t EquipFromInventory(const TUnitContext& context, int32_t army, int32_t place, int32_t item,
                           int32_t slot, float factor) {
  TUnit* unit = context.Place(army, place);
  const int32_t entry = Inventory_Find(context, army, item);
  if (!unit || unit->TypeIndex == 0 || entry == 0) return EquipUnknownKind;
  const uint8_t reason = Unit_CanEquip(context.Rules, *unit, item, slot);
  if (reason != EquipAllowed) return reason;
  // The worn item leaves the inventory before the displaced ones are appended, so the entry found
  // above is still the right one.
  Inventory_RemoveEntry(context, army, entry);
  std::vector<int32_t> displaced;
  Unit_ApplicableItems(context.UnitRules(), *unit, item, slot, displaced, factor);
  context.Inventory_Append(army, displaced);
  return EquipAllowed;
}

bool UnequipToInventory(const TUnitContext& context, int32_t army, int32_t place, int32_t slot) {
  TUnit* unit = context.Place(army, place);
  if (!unit || unit->TypeIndex == 0 || slot < 1 || slot > UnitEquipSlots) return false;
  // Read before the reset, which takes the item out of the slot.
  const int32_t item = unit->Equipment[slot - 1];
  // In slots 1 to 4 the unit's default item counts as nothing to take off. The slot test comes
  // first, so later slots are never looked up among the defaults.
  if (item == 0 || (slot <= 4 && item == unit->DefaultEquipment[slot - 1])) return false;
  std::vector<int32_t> removed;
  Unit_ResetSlot(context.UnitRules(), *unit, slot, removed);
  // The reset lists only what the recomputation took off besides the item itself.
  removed.insert(removed.begin(), item);
  context.Inventory_Append(army, removed);
  return true;
}

}  // namespace

uint8_t Army_EquipFromInventory(const TUnitContext& context, int32_t army, int32_t place, int32_t item,
                                int32_t slot, float factor) {
  const uint8_t reason = EquipFromInventory(context, army, place, item, slot, factor);
  if (reason == EquipAllowed)
    DecisionLog_Line("equip", Clock(context), army, place, item, slot, FactorBits(factor));
  return reason;
}

bool Army_UnequipToInventory(const TUnitContext& context, int32_t army, int32_t place, int32_t slot) {
  if (!UnequipToInventory(context, army, place, slot)) return false;
  DecisionLog_Line("unequip", Clock(context), army, place, slot);
  return true;
}

uint8_t Army_MoveEquipped(const TUnitContext& context, int32_t army, int32_t fromPlace, int32_t fromSlot,
                          int32_t toPlace, int32_t toSlot, float factor) {
  TUnit* from = context.Place(army, fromPlace);
  TUnit* to = context.Place(army, toPlace);
  if (!from || !to || from->TypeIndex == 0 || to->TypeIndex == 0 || fromSlot < 1 || fromSlot > UnitEquipSlots)
    return EquipUnknownKind;
  const int32_t item = from->Equipment[fromSlot - 1];
  if (item == 0) return EquipUnknownKind;
  // Asked before anything comes off, so that a refusal leaves both personages as they were; the
  // same personage is asked without the item on.
  TUnit probe = *to;
  // The trial runs on a copy, so the real unit keeps its item while the new slot is judged as if
  // the old one were already empty.
  if (fromPlace == toPlace) {
    std::vector<int32_t> removed;
    Unit_ResetSlot(context.UnitRules(), probe, fromSlot, removed);
  }
  const uint8_t reason = Unit_CanEquip(context.Rules, probe, item, toSlot);
  if (reason != EquipAllowed) return reason;
  // This can still refuse, for a default item in slots 1 to 4, and then nothing has changed or
  // been logged.
  if (!UnequipToInventory(context, army, fromPlace, fromSlot)) return EquipUnknownKind;
  DecisionLog_Line("moveequipped", Clock(context), army, fromPlace, fromSlot, toPlace, toSlot,
                   FactorBits(factor));
  // The item now lies in the inventory, where the worker finds it by its number. Using the
  // unlogged worker keeps the whole move a single log line.
  return EquipFromInventory(context, army, toPlace, item, toSlot, factor);
}

TTradeResult Market_BuyItem(const TUnitContext& context, int32_t army, int32_t building, int32_t goodsPlace) {
  TGameBuilding* market = BuildingOf(context, building);
  TGameArmy* buyer = context.Army(army);
  if (!market || !buyer || goodsPlace < 1 || goodsPlace > 40 || !InventoryOf(context, army))
    return TradeNoItem;
  const int32_t reference = market->Goods[goodsPlace - 1];
  if (reference == 0 || !Item_Of(context.Rules, reference)) return TradeNoItem;
  const int32_t price = Item_CalkPrice(context, 0, reference, army, building);
  if (price < 1) return TradeNoPrice;
  // Spending the last coin is allowed: a price of 100 passes with exactly 100 gold.
  if (buyer->Gold < price) return TradeNoGold;
  buyer->Gold -= price;
  // A positive reference is a single piece and leaves the shelf; a negative one stays and can be
  // bought again.
  if (reference > 0) market->Goods[goodsPlace - 1] = 0;
  context.Inventory_Append(army, {ItemRef_Index(reference)});
  return TradeDone;
}

TTradeResult Market_SellItem(const TUnitContext& context, int32_t army, int32_t building, int32_t entry) {
  TGameBuilding* market = BuildingOf(context, building);
  const std::vector<int32_t>* list = InventoryOf(context, army);
  if (!market || !list || entry < 1 || entry > context.Army(army)->ItemCount) return TradeNoItem;
  // Copied by value, because the entry is erased before the reference is put on the shelf.
  const int32_t reference = (*list)[size_t(entry)];
  if (reference == 0 || !Item_Of(context.Rules, reference)) return TradeNoItem;
  const int32_t price = Item_CalkPrice(context, 1, reference, army, building);
  if (price < 1) return TradeNoPrice;
  // The free shelf place is sought before the item leaves the inventory, so a full market costs
  // the seller nothing.
  int32_t* const free = std::find(std::begin(market->Goods), std::end(market->Goods), 0);
  if (free == std::end(market->Goods)) return TradeFull;
  Inventory_RemoveEntry(context, army, entry);
  Economy_AddGold(*context.Army(army), price);
  *free = ItemRef_Index(reference);
  return TradeDone;
}

// Turns a panel place into a formation cell. On false the row is left unset and the column is 0,
// so neither may be used.
bool PanelPlace_Cell(int32_t place, int32_t& column, int32_t& row) {
  column = Army_SlotRow(place);
  if (column == 0) return false;
  // Indexed by column; element 0 is never reached. In column 2 a place loses 3, so place 6 there
  // would be row 3.
  static constexpr int32_t kShift[4] = {0, 1, -3, -7};
  row = place + kShift[column];
  return true;
}

// The answer is a roster place, not a panel place. It is 0 for a place off the panel, an empty
// cell, or a cell whose roster place holds no unit.
int32_t Army_UnitAtPanelPlace(const TUnitContext& context, int32_t army, int32_t place) {
  TGameArmy* record = context.Army(army);
  int32_t column = 0, row = 0;
  if (!record || !PanelPlace_Cell(place, column, row)) return 0;
  const int32_t slot = FormationCell(*record, column, row);
  const TUnit* unit = context.Place(army, slot);
  return unit && unit->TypeIndex != 0 ? slot : 0;
}

bool Unit_HasAllyMark(const TUnit& unit) { return unit.ImportantNPC != 0; }

// Returns the text key of the refusal; an empty result means the move is allowed. Moves within one
// army are never refused once the unit and army exist.
std::string_view Army_UnitMoveRefusal(const TUnitContext& context, int32_t sourceArmy, int32_t sourceSlot,
                                      int32_t targetArmy, int32_t targetPlace) {
  const TUnit* dragged = context.Place(sourceArmy, sourceSlot);
  if (!dragged || dragged->TypeIndex == 0 || !context.Army(targetArmy)) return "PersMove_NotEnoughSupport";
  if (sourceArmy == targetArmy) return {};
  const int32_t g = Army_UnitAtPanelPlace(context, targetArmy, targetPlace);
  const TUnit* target = g > 0 ? context.Place(targetArmy, g) : nullptr;
  const bool room = Army_HasRoom(context, HeroArmy);
  std::string_view refusal;
  // Every rule is asked; the last refusal is the one shown.
  if (sourceArmy == HeroArmy) {
    // Roster place 1 of the hero army is the hero, who cannot leave it; the check on the target
    // below keeps him from being swapped out.
    if (sourceSlot == 1)
      refusal = "PersMove_Hero";
    else if (Unit_HasAllyMark(*dragged) || dragged->HireClass > 2)
      refusal = "PersMove_Ally";
    else if (target && !room && dragged->HireClass > 0 && target->HireClass == 0)
      refusal = "PersExchange_Support";
  }
  // Room matters only when the exchange brings a unit of HireClass 0 into the hero army for one of
  // a higher class. Swapping two units of class 0 passes even in a full army.
  if (targetArmy == HeroArmy && target) {
    if (g == 1)
      refusal = "PersExchange_Hero";
    else if (target->TypeIndex < 0 || target->HireClass > 2 || Unit_HasAllyMark(*target))
      refusal = "PersExchange_Ally";
    else if (dragged->HireClass == 0 && target->HireClass > 0 && !room)
      refusal = "PersExchange_Support";
  }
  if (targetArmy == HeroArmy && !target && dragged->HireClass == 0 && !room)
    refusal = "PersMove_NotEnoughSupport";
  return refusal;
}

namespace {

// Handles three cases: a rearrangement within one army, a move to an empty place of another army,
// and an exchange between armies. Only the last two reach the recount.
bool MoveUnit(const TUnitContext& context, int32_t sourceArmy, int32_t sourceSlot, int32_t targetArmy,
              int32_t targetPlace) {
  if (!Army_UnitMoveRefusal(context, sourceArmy, sourceSlot, targetArmy, targetPlace).empty()) return false;
  int32_t column = 0, row = 0;
  if (!PanelPlace_Cell(targetPlace, column, row)) return false;
  TGameArmy& source = *context.Army(sourceArmy);
  TGameArmy& target = *context.Army(targetArmy);
  TUnit& dragged = *context.Place(sourceArmy, sourceSlot);
  const int32_t g = Army_UnitAtPanelPlace(context, targetArmy, targetPlace);
  const bool placed = CellValid(dragged);
  // Kept in locals because the unit's own column and row are overwritten below while its old cell
  // is still needed.
  const int32_t fromColumn = dragged.FormationColumn, fromRow = dragged.FormationRow;

  if (sourceArmy == targetArmy) {
    // Dropping a unit on its own place changes nothing but counts as success.
    if (g == sourceSlot) return true;
    if (placed) FormationCell(source, fromColumn, fromRow) = 0;
    // Roster places stay; only cells change. If unit 2 at column 1, row 3 goes onto unit 5 at
    // column 2, row 4, the first cell becomes 5 and the second 2. If the dragged unit had no cell,
    // the other one loses its own.
    if (g > 0) {
      TUnit& other = *context.Place(targetArmy, g);
      other.FormationColumn = placed ? fromColumn : 0;
      other.FormationRow = placed ? fromRow : 0;
      if (placed) FormationCell(source, fromColumn, fromRow) = g;
    }
    FormationCell(target, column, row) = sourceSlot;
    dragged.FormationColumn = column;
    dragged.FormationRow = row;
    return true;
  }

  if (g == 0) {
    // The first free place among those the counts see; none: the unit stays.
    int32_t free = 0;
    for (int32_t p = 1; p <= HireablePlaces && free == 0; ++p)
      if (context.Place(targetArmy, p)->TypeIndex == 0) free = p;
    if (free == 0) return false;
    TUnit& moved = *context.Place(targetArmy, free);
    moved = dragged;
    moved.FormationColumn = column;
    moved.FormationRow = row;
    FormationCell(target, column, row) = free;
    if (placed) FormationCell(source, fromColumn, fromRow) = 0;
    // Must come last: closing the ranks puts the next unit where the dragged one stood, so
    // `dragged` no longer means the moved unit.
    Roster_RemovePlace(source, context.Campaign.State.ArmyUnitsTable[size_t(sourceArmy)], sourceSlot);
  } else {
    TUnit& other = *context.Place(targetArmy, g);
    // The swap carries the whole records, positions included, so both units need their column and
    // row set anew. From here `dragged` is the unit that came from the target army.
    std::swap(dragged, other);
    dragged.FormationColumn = placed ? fromColumn : 0;
    dragged.FormationRow = placed ? fromRow : 0;
    if (placed) FormationCell(source, fromColumn, fromRow) = sourceSlot;
    other.FormationColumn = column;
    other.FormationRow = row;
    FormationCell(target, column, row) = g;
  }
  Armies_Recount(context, targetArmy, sourceArmy);
  return true;
}

}  // namespace

bool Army_MoveUnit(const TUnitContext& context, int32_t sourceArmy, int32_t sourceSlot, int32_t targetArmy,
                   int32_t targetPlace) {
  if (!MoveUnit(context, sourceArmy, sourceSlot, targetArmy, targetPlace)) return false;
  DecisionLog_Line("moveunit", Clock(context), sourceArmy, sourceSlot, targetArmy, targetPlace);
  return true;
}

bool Army_CanBanish(const TUnitContext& context, int32_t army, int32_t place) {
  const TUnit* unit = context.Place(army, place);
  // The type must be above 0, not merely non-zero. Place 1 is protected in the hero army alone.
  return unit && unit->TypeIndex > 0 && !(army == HeroArmy && place == 1) && !Unit_HasAllyMark(*unit);
}

bool Army_BanishUnit(const TUnitContext& context, int32_t army, int32_t place) {
  if (!Army_CanBanish(context, army, place)) return false;
  DecisionLog_Line("banish", Clock(context), army, place);
  std::vector<int32_t> items;
  Army_StoreUnitItems(context, army, place, false, items);
  // The player's army keeps what its banished unit wore; default items are none of its own.
  std::vector<int32_t> handed;
  for (int32_t item : items)
    if (item > 0) handed.push_back(item);
  // The items go to the hero army even when the unit stood in another one.
  if (!handed.empty()) context.Inventory_Append(HeroArmy, handed);
  Army_RecalcLimits(context, HeroArmy, -1);
  return true;
}

bool Army_PayUpkeep(const TUnitContext& context, int32_t army, int32_t place) {
  TUnit* unit = context.Place(army, place);
  TGameArmy* record = context.Army(army);
  if (!unit || !record || unit->TypeIndex == 0) return false;
  const int32_t debt = unit->UnpaidUpkeep;
  // The army must keep at least 1 gold: a debt of 50 is refused with 50 gold and paid with 51.
  if (debt <= 0 || debt >= record->Gold) return false;
  DecisionLog_Line("pay", Clock(context), army, place);
  record->Gold -= debt;
  unit->UnpaidUpkeep = 0;
  return true;
}
