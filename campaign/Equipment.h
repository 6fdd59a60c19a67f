#pragma once
// Equipment rules: which items a unit may carry in which slot, automatic choices for new units,
// putting an item on (or drinking a potion) and taking one off.
#include <cstdint>
#include <vector>

#include "campaign/UnitRecalc.h"

// Equip reason codes of Unit_CanEquip.
enum : uint8_t {
  EquipAllowed = 0,
  EquipUnknownKind = 1,
  EquipNotSkill = 2,
  EquipNotSimple = 3,
  EquipNotAlignment = 4,
  EquipNotNow = 5,
  EquipNotAngry = 6,
  EquipNotCursed = 7,
  EquipNoNeed = 8,
  EquipLanceWithoutHorse = 10,
  EquipBadPlace = 11,
  EquipAlreadyUsed = 12,
};

// Slot arguments of Unit_CanEquip besides 1..14.
constexpr int32_t EquipCheckItemOnly = -1;
constexpr int32_t EquipCheckUse = -2;

// An item kind set: bit k for item kind k (40 bits).
using TItemKindSet = uint64_t;
inline bool ItemKindSet_Has(TItemKindSet set, int32_t kind) {
  return kind >= 0 && kind < 40 && ((set >> kind) & 1u);
}

// Low 16 bits of the absolute value.
int32_t ItemRef_Index(int32_t reference);
// The item a reference names; null for 0 and for an index outside the loaded items.
const TItems* Item_Of(const TRulesTables& rules, int32_t reference);
// The main kind of the item a reference names; -1 when none.
int32_t Item_Kind(const TRulesTables& rules, int32_t reference);

bool Unit_CanUseItem(const TRulesTables& rules, const TUnit& unit, int32_t item);
int32_t Unit_FindUsableItem(const TRulesTables& rules, const TUnit& unit, uint8_t kind);
uint8_t Unit_CanEquip(const TRulesTables& rules, const TUnit& unit, int32_t item, int32_t slot);
// The item kinds the unit's Weapon list allows (and Lance when it may ride).
TItemKindSet Unit_WeaponKinds(const TUnit& unit);

// Puts the item on the unit (slot 0 or below: its natural slot, a potion given with slot 0 is
// drunk; 1..14 that slot), lists what goes back to the inventory and recomputes the unit.
void Unit_ApplicableItems(const TUnitRules& rules, TUnit& unit, int32_t item, int32_t slot,
                          std::vector<int32_t>& returned, float factor);
// Takes the item off a slot, puts the default back where it belongs and recomputes the unit.
void Unit_ResetSlot(const TUnitRules& rules, TUnit& unit, int32_t slot, std::vector<int32_t>& removed);
