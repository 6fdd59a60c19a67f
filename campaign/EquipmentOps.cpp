/*
 * Moves items between army inventories and roster units, takes units out of an army, and answers
 * questions about bonuses, distance and visibility. TUnitContext turns army and place numbers into
 * record pointers, null when out of range, and the operations stop on null. An item's gain is
 * measured by trying it on and comparing strengths, and Unit_AutoEquip repeats that over the
 * inventory before applying what pays. Inventory lists start at entry 1 and their count sits in
 * the army record, so list and count have to change together.
 */
#include "campaign/EquipmentOps.h"

#include <algorithm>
#include <cstring>

#include "campaign/Experience.h"
#include "campaign/UnitStrength.h"
#include "engine/Tv6_System/ErrorText.h"

namespace {

using B = TBonusType;

bool TakesNoEquipment(const TUnit& unit) {
  return BonusSet_Has(unit.BonusSet, int(B::bStone)) || BonusSet_Has(unit.BonusSet, int(B::bClaws)) ||
         BonusSet_Has(unit.BonusSet, int(B::bPaw));
}

int32_t GainOf(const TRulesTables& rules, const TUnit& before, const TUnit& after, int32_t item) {
  const int32_t kind = Item_Kind(rules, item);
  // These three kinds are judged by StrengthWithItems, other kinds by Strength. The casts come
  // before the subtraction, so a loss is negative, and Unit_AutoEquip skips it like a zero.
  if (kind == 12 || kind == 32 || kind == 33)
    return int32_t(after.StrengthWithItems) - int32_t(before.StrengthWithItems);
  return int32_t(after.Strength) - int32_t(before.Strength);
}

// The inventory of the army with its count checked against the list: a count beyond the list
// is cut back (once reported) so no position past the list is ever read.
std::vector<int32_t>* Inventory(const TUnitContext& context, int32_t army, int32_t*& count) {
  TGameArmy* record = context.Army(army);
  auto& table = context.Campaign.State.ArmyItemsTable;
  if (!record || army >= int32_t(table.size())) return nullptr;
  std::vector<int32_t>& list = table[size_t(army)];
  // Entry 0 is a filler that makes count 0 valid. The rule is count < size: with 4 entries, a
  // count of 7 becomes 3.
  if (list.empty()) list.push_back(0);
  if (record->ItemCount < 0 || size_t(record->ItemCount) >= list.size()) {
    Engine_AppendError("Army_Inventory", std::to_string(army), "ITEM COUNT BEYOND THE LIST");
    record->ItemCount = std::clamp<int32_t>(record->ItemCount, 0, int32_t(list.size()) - 1);
  }
  count = &record->ItemCount;
  return &list;
}

}  // namespace

TUnitRules TUnitContext::UnitRules() const {
  return TUnitRules{Rules, Campaign.Rules, Campaign.Context.PlayerPersonalization,
                    Campaign.Map.ScenarioHeader.PersonalizationMode};
}

TGameArmy* TUnitContext::Army(int32_t army) const {
  auto& table = Campaign.State.ArmyTable;
  return army >= 0 && army < int32_t(table.size()) ? &table[size_t(army)] : nullptr;
}

TUnit* TUnitContext::Place(int32_t army, int32_t place) const {
  auto& table = Campaign.State.ArmyUnitsTable;
  if (army < 0 || army >= int32_t(table.size()) || place < 1 || place > RosterPlaces) return nullptr;
  return &table[size_t(army)].Place(place);
}

void TUnitContext::Inventory_Append(int32_t army, const std::vector<int32_t>& items) const {
  int32_t* count = nullptr;
  std::vector<int32_t>* list = Inventory(*this, army, count);
  if (!list) return;
  for (int32_t item : items) {
    ++*count;
    // Entries past the count are reused, and the list grows only when the new count reaches its
    // size.
    if (size_t(*count) >= list->size()) list->resize(size_t(*count) + 1);
    (*list)[size_t(*count)] = item;
  }
}

void UnitRules_BindHooks(TCampaignHooks& hooks, const TUnitContext& context) {
  // The lambdas hold a reference to context, so it has to outlive the hooks.
  hooks.Unit_ApplyEffect = [&context](TUnit& unit, uint8_t mode) {
    Unit_ApplyWounds(context.UnitRules(), unit, mode);
  };
  hooks.Unit_LevelUp = [&context](int32_t army, int32_t place, int32_t choice,
                                  std::vector<int32_t>& removed) {
    Unit_LevelUp(context, army, place, choice, removed);
  };
}

// The unit is passed by value, so the trial changes a copy and the caller's record stays as it
// was.
int32_t Unit_EquipGain(const TUnitRules& rules, TUnit unit, int32_t item) {
  if (TakesNoEquipment(unit) || Unit_CanEquip(rules.Rules, unit, item, EquipCheckUse) != EquipAllowed)
    return 0;
  const TUnit before = unit;
  std::vector<int32_t> returned;
  Unit_ApplicableItems(rules, unit, item, -1, returned, 1.0f);
  return GainOf(rules.Rules, before, unit, item);
}

int32_t Army_UnitEquipGain(const TUnitContext& context, int32_t army, int32_t place, int32_t item) {
  TUnit* unit = context.Place(army, place);
  if (!unit) return 0;
  const TUnitRules rules = context.UnitRules();
  if (TakesNoEquipment(*unit) || Unit_CanEquip(rules.Rules, *unit, item, EquipCheckUse) != EquipAllowed)
    return 0;
  // The whole record goes back, so nothing of the trial survives.
  const TUnit saved = *unit;
  // Items displaced in the trial are dropped: the unit has them again once its record is restored,
  // so storing them would duplicate them.
  std::vector<int32_t> returned;
  Unit_ApplicableItems(rules, *unit, item, -1, returned, 1.0f);
  const int32_t gain = GainOf(rules.Rules, saved, *unit, item);
  *unit = saved;
  return gain;
}

void Unit_AutoEquip(const TUnitContext& context, int32_t army, int32_t place) {
  int32_t* count = nullptr;
  std::vector<int32_t>* list = Inventory(context, army, count);
  TUnit* unit = context.Place(army, place);
  if (!list || !unit || *count <= 0) return;
  const TUnitRules rules = context.UnitRules();
  std::vector<int32_t> returned;
  int32_t i = 1;
  while (i <= *count) {
    const int32_t item = (*list)[size_t(i)];
    if (Army_UnitEquipGain(context, army, place, item) <= 0) {
      ++i;
      continue;
    }
    Unit_ApplicableItems(rules, *unit, item, -1, returned, 1.0f);
    const size_t n = returned.size();
    // Nothing came back, so the last item fills the hole and i stays, to test the moved item next.
    // With a, b, c and a taken, the list becomes c, b.
    if (n == 0) {
      (*list)[size_t(i)] = (*list)[size_t(*count)];
      --*count;
      list->resize(size_t(*count) + 1);
      continue;
    }
    (*list)[size_t(i)] = returned[0];
    // The first displaced item has the used position, and the rest go after the last item, where
    // this walk reaches them later. Count 3 with n = 3 writes entries 4 and 5 and gives count 5.
    if (n >= 2) {
      list->resize(std::max(list->size(), size_t(*count) + n));
      for (size_t k = 1; k < n; ++k) (*list)[size_t(*count) + k] = returned[k];
      *count += int32_t(n) - 1;
    }
    ++i;
  }
  // With Horse set, a spare lance goes into the hand. Dropping removed loses nothing, because
  // Unit_SwapWeapons has already put those items into the inventory.
  if (unit->Horse) {
    std::vector<int32_t> removed;
    Unit_SwapWeapons(context, army, place, 1, removed);
  }
}

void Army_AutoEquip(const TUnitContext& context, int32_t army) {
  TGameArmy* record = context.Army(army);
  if (!record || record->UnitCount == 0 || record->ItemCount <= 0) return;
  const int32_t units = std::min<int32_t>(record->UnitCount, RosterPlaces);
  // Lower places choose first. The count is read again for each unit because earlier ones may have
  // emptied the inventory.
  for (int32_t p = 1; p <= units; ++p)
    if (record->ItemCount > 0) Unit_AutoEquip(context, army, p);
}

// Takes the unit out of the roster. Its non-default items go to the army's inventory, but for
// HeroArmy without forced they stay in items for the caller. They are gathered before the roster
// shifts, since afterwards the same pointer shows another unit.
void Army_StoreUnitItems(const TUnitContext& context, int32_t army, int32_t place, bool forced,
                         std::vector<int32_t>& items) {
  items.clear();
  TGameArmy* record = context.Army(army);
  TUnit* unit = context.Place(army, place);
  if (!record || !unit) return;
  const int32_t units = std::min<int32_t>(record->UnitCount, RosterPlaces);
  if (place > units) return;
  for (int32_t slot = 1; slot <= UnitEquipSlots; ++slot) {
    const int32_t item = unit->Equipment[slot - 1];
    if (item == 0) continue;
    if (slot <= 4 && item == unit->DefaultEquipment[slot - 1]) continue;
    items.push_back(item);
  }
  if (!items.empty() && (army > HeroArmy || forced)) {
    context.Inventory_Append(army, items);
    items.clear();
  }
  TArmyUnits& roster = context.Campaign.State.ArmyUnitsTable[size_t(army)];
  // With 4 units and place 2 leaving, units 3 and 4 move to 2 and 3 and place 4 is zeroed.
  // Formation holds place numbers, which the shift makes stale, so it is rebuilt from the column
  // and row in each unit.
  for (int32_t p = place; p < units; ++p) roster.Place(p) = roster.Place(p + 1);
  std::memset(&roster.Place(units), 0, sizeof(TUnit));
  record->UnitCount = uint8_t(units - 1);
  std::memset(record->Formation, 0, sizeof record->Formation);
  for (int32_t g = 1; g <= record->UnitCount; ++g) {
    const TUnit& moved = roster.Place(g);
    if (moved.FormationColumn >= 1 && moved.FormationColumn <= 3 && moved.FormationRow >= 1 &&
        moved.FormationRow <= 6)
      record->Formation[moved.FormationColumn - 1][moved.FormationRow - 1] = g;
  }
  if (context.Services.Army_UpdateCounts) context.Services.Army_UpdateCounts(army);
  if (army <= context.Campaign.State.ArmyCount && context.Campaign.Hooks.Army_RecalcLimits)
    context.Campaign.Hooks.Army_RecalcLimits(army, -1);
}

// Exchanges the hand weapon (index 0) with the spare (index 13): mount 0 puts a lance away, mount
// 1 takes it out. On return removed still lists items that are already in the inventory, so a
// caller must not append them again.
void Unit_SwapWeapons(const TUnitContext& context, int32_t army, int32_t place, uint8_t mount,
                      std::vector<int32_t>& removed) {
  removed.clear();
  TUnit* unit = context.Place(army, place);
  if (!unit || unit->Equipment[12] == 0) return;
  const TRulesTables& rules = context.Rules;
  int32_t* equip = unit->Equipment;
  const bool lance = unit->CurrentBonus[2] == uint8_t(B::bLance);
  if (mount == 0 && lance) {
    const int32_t hand = equip[0];
    bool changed = true;
    // The spare is preferred, then the default weapon unless it is of kind 12 itself; with
    // neither, the lance stays in hand.
    if (equip[13] != 0)
      equip[0] = equip[13];
    else if (Item_Kind(rules, unit->DefaultEquipment[0]) != 12)
      equip[0] = unit->DefaultEquipment[0];
    else
      changed = false;
    if (changed) equip[13] = hand;
  } else if (mount == 1 && !lance) {
    if (equip[13] != 0 && Item_Kind(rules, equip[13]) == 12) {
      const int32_t hand = equip[0];
      equip[0] = equip[13];
      // A default weapon is not kept as a spare: from hand D and spare L, mounting gives hand L
      // and spare 0.
      equip[13] = hand == unit->DefaultEquipment[0] ? 0 : hand;
    }
  }
  Unit_Recalc(context.UnitRules(), *unit, RecalcRefresh, -1, removed);
  context.Inventory_Append(army, removed);
}

void Bonus_GetTTX(const TRulesTables& rules, uint8_t bonus, TBonusTTX& out) {
  if (bonus == 0 || bonus >= BonusTypeCount) return;
  const TBonusPlace& at = rules.BonusTypeIndex[bonus];
  if (at.Group < 1 || at.Group > BonusGroups || at.Place < 1 || at.Place > BonusPlaces) return;
  out = rules.BonusTTXTable[at.Group][at.Place];
}

int32_t Map_OctileDistance(uint32_t from, uint32_t to) {
  // X is the low half of a point, Y the high half. From (3, 4) to (10, 8) the result is 7 + 4 / 2
  // = 9.
  const int32_t dx = std::abs(int32_t(from & 0xFFFF) - int32_t(to & 0xFFFF));
  const int32_t dy = std::abs(int32_t(from >> 16) - int32_t(to >> 16));
  return std::max(dx, dy) + std::min(dx, dy) / 2;
}

bool Army_VisibleToHero(const TUnitContext& context, int32_t army) {
  const TGameArmy* record = context.Army(army);
  const TGameArmy* hero = context.Army(HeroArmy);
  if (!record || !hero || !record->Alive || record->Hidden) return false;
  // Going through uint16_t keeps the sign bits of a negative CellX out of the Y half.
  auto packed = [](const TGameArmy& a) {
    return uint32_t(uint16_t(a.CellX)) | (uint32_t(uint16_t(a.CellY)) << 16);
  };
  const int32_t distance = context.Services.Map_Distance
                               ? context.Services.Map_Distance(packed(*record), packed(*hero))
                               : Map_OctileDistance(packed(*record), packed(*hero));
  // The limit is inclusive, and an army with a nonzero Building is not visible at any distance.
  return distance <= context.Campaign.Rules.ArmyVisibility && record->Building == 0;
}

void Unit_PlaceInFormation(const TUnitContext& context, int32_t army, int32_t unitNumber) {
  TGameArmy* record = context.Army(army);
  TUnit* unit = context.Place(army, unitNumber);
  if (!record || !unit) return;
  Unit_PlaceInFormation(record->Formation, *unit, unitNumber, context.Services.Hex_CellValid);
}
