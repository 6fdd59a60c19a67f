/*
 * Decides whether a unit may wear an item and moves items between its 14 slots, its defaults and
 * the list going back to the inventory. Checking and changing are separate: Unit_CanEquip only
 * returns a code, while Unit_ApplicableItems and Unit_ResetSlot alter the unit without asking it.
 * Both finish with Unit_Recalc, which can take off further items. The right hand, left hand, spare
 * slot and horse depend on each other, so a change to one often moves what is in another.
 */
#include "campaign/Equipment.h"

#include <algorithm>
#include <cmath>

#include "campaign/AIRandom.h"

namespace {

// Slots count from 1 while the equipment arrays count from 0, hence the s - 1 at each access.
// Slots 5 to 8 take kinds 27 and 28 and have no names here.
constexpr int32_t SlotRight = 1, SlotLeft = 2, SlotHelmet = 3, SlotArmor = 4, SlotBelt1 = 9, SlotBelt2 = 10,
                  SlotHorseItem = 12, SlotHorse = 13, SlotSpare = 14;

// Kind 4 is left out because it goes in the left hand and is checked against the unit's Dagger
// field.
bool IsWeaponKind(int32_t kind) { return (kind >= 0 && kind <= 3) || (kind >= 5 && kind <= 21); }
bool IsTwoHandedOrSpectral(int32_t kind) { return (kind >= 5 && kind <= 11) || kind == 13; }
// Only the low 16 bits are compared, so references differing in sign or upper bits still match; an
// empty slot matches nothing.
bool SameItem(int32_t a, int32_t b) { return a != 0 && b != 0 && ItemRef_Index(a) == ItemRef_Index(b); }

// Item values 1 and 2 shut out the opposing units, while 3 and 4 demand a matching one. A unit of
// alignment 0 may thus use items of 1 or 2 but not of 3 or 4.
bool AlignmentAllows(uint8_t itemAlignment, uint8_t unitAlignment) {
  switch (itemAlignment) {
    case 1:
      return unitAlignment != 2 && unitAlignment != 4;
    case 2:
      return unitAlignment != 1 && unitAlignment != 3;
    case 3:
      return unitAlignment == 1 || unitAlignment == 3;
    case 4:
      return unitAlignment == 2 || unitAlignment == 4;
    default:
      return true;
  }
}

// Steps shared by the ways an item goes on: the old item and the default going back.
struct TPutOn {
  const TRulesTables& Rules;
  TUnit& U;
  std::vector<int32_t>& Returned;

  int32_t& Slot(int32_t s) { return U.Equipment[s - 1]; }
  int32_t Default(int32_t s) const { return U.DefaultEquipment[s - 1]; }
  int32_t KindIn(int32_t s) { return Item_Kind(Rules, Slot(s)); }
  void Append(int32_t item) {
    if (item != 0) Returned.push_back(item);
  }
  // Defaults are not inventory items, so they are dropped silently. This only records the old
  // item; the caller must overwrite the slot afterwards.
  void OldGoesBack(int32_t s) {
    if (Slot(s) != 0 && Slot(s) != Default(s)) Returned.push_back(Slot(s));
  }
  // The item goes to slot s: the old item goes back, and a copy of the unit's own default goes
  // back to the inventory.
  void Put(int32_t s, int32_t item) {
    OldGoesBack(s);
    Slot(s) = item;
    if (item == Default(s)) Append(item);
  }
  // A left-hand item cannot stay beside a two-handed or spectral weapon, so such a weapon gives
  // way to the unit's default right-hand item.
  void PutLeft(int32_t item) {
    Put(SlotLeft, item);
    if (IsTwoHandedOrSpectral(KindIn(SlotRight))) {
      OldGoesBack(SlotRight);
      Slot(SlotRight) = Default(SlotRight);
    }
  }
  // Used while a lance fills the right hand: the weapon waits in the spare slot. A copy of the
  // default is not stored, because an empty spare slot already means the default returns when the
  // lance is put away.
  void SetAside(int32_t item) {
    Append(Slot(SlotSpare));
    if (item == Default(SlotRight)) {
      Append(item);
      Slot(SlotSpare) = 0;
    } else {
      Slot(SlotSpare) = item;
    }
  }
  // Natural placement of a weapon. A new lance replaces one already in hand but otherwise waits in
  // the spare slot, leaving the current weapon in use.
  void PutWeapon(int32_t item, int32_t kind) {
    if (kind == 12) {
      if (KindIn(SlotRight) == 12) {
        OldGoesBack(SlotRight);
        Slot(SlotRight) = item;
      } else {
        Append(Slot(SlotSpare));
        Slot(SlotSpare) = item;
      }
      return;
    }
    if (KindIn(SlotRight) == 12) {
      SetAside(item);
      return;
    }
    PutInHand(item, kind);
  }
  // A weapon straight into the right hand, with the left hand following the weapon's kind.
  void PutInHand(int32_t item, int32_t kind) {
    // Here the lance does go into the hand, and the weapon it displaces moves to the spare slot so
    // that it can return later.
    if (kind == 12) {
      if (KindIn(SlotRight) == 12) {
        OldGoesBack(SlotRight);
      } else {
        Append(Slot(SlotSpare));
        Slot(SlotSpare) = Slot(SlotRight);
      }
      Slot(SlotRight) = item;
      return;
    }
    Put(SlotRight, item);
    // Both hands are taken, so the left slot becomes truly empty rather than falling back to its
    // default.
    if (IsTwoHandedOrSpectral(kind)) {
      OldGoesBack(SlotLeft);
      Slot(SlotLeft) = 0;
      return;
    }
    // Kind 15 cannot be used with a shield (kind 23), so the left hand returns to its default.
    if (kind == 15 && KindIn(SlotLeft) == 23) {
      OldGoesBack(SlotLeft);
      Slot(SlotLeft) = Default(SlotLeft);
    }
    // Restores the left hand that an earlier two-handed weapon had emptied.
    if (Slot(SlotLeft) == 0) Slot(SlotLeft) = Default(SlotLeft);
  }
};

}  // namespace

int32_t ItemRef_Index(int32_t reference) {
  // Widened first so that the lowest int32 can be negated. For example, -65541 becomes 65541,
  // whose low 16 bits give item 5.
  const int64_t magnitude = reference < 0 ? -int64_t(reference) : int64_t(reference);
  return static_cast<int32_t>(magnitude & 0xFFFF);
}

const TItems* Item_Of(const TRulesTables& rules, int32_t reference) {
  const int32_t index = ItemRef_Index(reference);
  if (index < 1 || index > std::min(rules.ItemCount, MaxItems)) return nullptr;
  return &rules.ItemTable[index];
}

int32_t Item_Kind(const TRulesTables& rules, int32_t reference) {
  const TItems* item = Item_Of(rules, reference);
  return item ? item->MainType : -1;
}

// Builds a bit set from the weapon codes: 23 to 30 stand for groups of kinds, and other codes name
// a single kind.
TItemKindSet Unit_WeaponKinds(const TUnit& unit) {
  TItemKindSet set = 0;
  auto add = [&](std::initializer_list<int> kinds) {
    for (int k : kinds) set |= TItemKindSet(1) << k;
  };
  for (uint8_t w : unit.Weapon) {
    switch (w) {
      case 0:
        break;
      case 23:
        add({0, 1, 2, 3, 6, 7, 8, 9, 10, 11});
        break;
      case 24:
        add({0, 1, 2, 3});
        break;
      case 25:
        add({8, 9, 10});
        break;
      case 26:
        add({6, 7, 9, 11});
        break;
      // AllShot: every shooting weapon (Sling, Bow, Arbalet, Gun, Canon); read as a single code
      // it would name Clothes, which no weapon list means.
      case 27:
        add({14, 15, 16, 17, 18});
        break;
      case 28:
        add({0, 8});
        break;
      case 29:
        add({3, 10});
        break;
      case 30:
        add({1, 9});
        break;
      default:
        // Single codes are one above the kind, so code 1 sets bit 0 and code 40 sets bit 39;
        // larger codes are ignored.
        if (w <= 40) set |= TItemKindSet(1) << (w - 1);
        break;
    }
  }
  if (unit.Horse) set |= TItemKindSet(1) << 12;
  return set;
}

bool Unit_CanUseItem(const TRulesTables& rules, const TUnit& unit, int32_t reference) {
  const TItems* item = Item_Of(rules, reference);
  if (!item) return false;
  if (item->Unique != 0 && item->Unique != 1) return false;
  // A unit of equipment type 3 accepts item types 2 and 3; for other units the types must be
  // equal.
  if (unit.EquipmentType == 3) {
    if (item->EquipmentType != 2 && item->EquipmentType != 3) return false;
  } else if (item->EquipmentType != unit.EquipmentType) {
    return false;
  }
  // Items with Unique 0 are reserved for undead and ghosts.
  if (item->Unique == 0 && unit.Kind != uint8_t(TUnitKind::Undead) && unit.Kind != uint8_t(TUnitKind::Ghost))
    return false;
  const int32_t kind = item->MainType;
  if ((kind == 12 || kind == 32 || kind == 33) && !unit.Horse) return false;
  return true;
}

int32_t Unit_FindUsableItem(const TRulesTables& rules, const TUnit& unit, uint8_t kind) {
  int32_t found = 0;
  const int32_t count = std::min(rules.ItemCount, MaxItems);
  for (int32_t i = 1; i <= count; ++i) {
    const TItems& item = rules.ItemTable[i];
    if (item.MainType != kind || !Unit_CanUseItem(rules, unit, i)) continue;
    if (kind == 23) {
      const bool fits = (unit.Shield == 1 && item.SubType == 1) || (unit.Shield == 2 && item.SubType < 2) ||
                        (unit.Shield == 3 && item.SubType == 3);
      if (!fits) continue;
    }
    // The search does not stop at a match, so the usable item with the highest index wins; 0 means
    // none was found.
    found = i;
  }
  return found;
}

// Tests run from the item itself to the unit's skills, alignment and finally the slot. Unknown
// kinds and missing skills return at once, whereas an alignment code is kept and may still be
// replaced by a slot code.
uint8_t Unit_CanEquip(const TRulesTables& rules, const TUnit& unit, int32_t reference, int32_t slot) {
  const TItems* item = Item_Of(rules, reference);
  if (!item) return EquipUnknownKind;
  const int32_t kind = item->MainType;
  if (unit.Kind == uint8_t(TUnitKind::Ghost) && kind != 13) {
    // A ghost refuses everything but kind 13 with a randomly chosen reason, so repeated calls may
    // differ. The number is drawn before the boss test, so a boss uses one up too and then goes
    // through the ordinary checks.
    static constexpr uint8_t GhostCodes[6] = {2, 3, 4, 6, 7, 8};
    const uint8_t code = GhostCodes[AI_RandomInt(6)];
    if (unit.SortGroup != uint8_t(TSortGroup::Bosses)) return code;
  }
  bool usable = true;
  if (IsWeaponKind(kind)) {
    usable = ItemKindSet_Has(Unit_WeaponKinds(unit), kind);
  } else if (kind == 4) {
    usable = unit.Dagger != 0;
  } else if (kind == 22) {
    usable = BonusSet_Has(unit.BonusSet, int(TBonusType::bBow)) ||
             BonusSet_Has(unit.BonusSet, int(TBonusType::bArbalet));
  } else if (kind == 23) {
    switch (unit.Shield) {
      case 0:
        usable = false;
        break;
      case 1:
        usable = item->SubType == 1;
        break;
      case 2:
        usable = item->SubType <= 2;
        break;
      case 3:
        usable = item->SubType == 3;
        break;
      default:
        break;
    }
  } else if (kind == 24) {
    const int32_t a = unit.Armor;
    // Armor 3 allows subtypes up to 2, since 2 + 1 <= 3; above 5 every subtype fits, and below 2
    // none does.
    usable = a >= 2 && (a > 5 || int64_t(item->SubType) + 1 <= a);
  } else if (kind == 25) {
    // The margin is wider for this kind: Armor 4 allows subtypes up to 2. Kind 26 instead needs an
    // exact match.
    usable = int64_t(item->SubType) + 2 <= unit.Armor;
  } else if (kind == 26) {
    usable = item->SubType == unit.Armor;
  } else if (kind == 32 || kind == 33) {
    usable = unit.Horse != 0;
  } else if (kind > 33) {
    return EquipUnknownKind;
  }
  if (!usable) return EquipNotSkill;

  uint8_t code = AlignmentAllows(item->Alignment, unit.Alignment) ? EquipAllowed : EquipNotAlignment;
  if (slot == EquipCheckItemOnly) return code;

  // Applies only to a real slot number, so the negative check arguments never yield a bad place.
  // It overrides an alignment refusal.
  auto wrongSlot = [&](bool fits) {
    if (slot > 0 && !fits) code = EquipBadPlace;
  };
  auto wornIn = [&](int32_t first, int32_t last) {
    for (int32_t s = first; s <= last; ++s)
      if (SameItem(unit.Equipment[s - 1], reference)) return true;
    return false;
  };
  if (IsWeaponKind(kind)) {
    wrongSlot(slot == (kind == 12 ? SlotSpare : SlotRight));
    if (code == EquipAllowed && wornIn(SlotRight, SlotRight)) code = EquipAlreadyUsed;
    // Replaces the bad place just set, so that a lance aimed at the right hand without a horse
    // gets its own reason.
    if (kind == 12 && slot == SlotRight && unit.Equipment[SlotHorse - 1] == 0) code = EquipLanceWithoutHorse;
  } else if (kind == 4 || kind == 22 || kind == 23) {
    wrongSlot(slot == SlotLeft);
    if (code == EquipAllowed && wornIn(SlotLeft, SlotLeft)) code = EquipAlreadyUsed;
    // The skill is there, but the weapon now held leaves no room for a shield; kinds 0 to 3, 12
    // and 16 do.
    if (code == EquipAllowed && kind == 23) {
      const int32_t right = Item_Kind(rules, unit.Equipment[SlotRight - 1]);
      if ((right >= 5 && right <= 11) || (right >= 13 && right <= 15) || (right >= 17 && right <= 21))
        code = EquipNotNow;
    }
  } else if (kind == 24) {
    wrongSlot(slot == SlotHelmet);
    if (code == EquipAllowed && wornIn(SlotHelmet, SlotHelmet)) code = EquipAlreadyUsed;
  } else if (kind == 25 || kind == 26) {
    wrongSlot(slot == SlotArmor);
    if (code == EquipAllowed && wornIn(SlotArmor, SlotArmor)) code = EquipAlreadyUsed;
  } else if (kind == 27 || kind == 28) {
    wrongSlot(slot >= 5 && slot <= 8);
    if (code == EquipAllowed && wornIn(5, 8)) code = EquipAlreadyUsed;
  } else if (kind >= 29 && kind <= 31) {
    // No check for an item already worn, so both belt slots may hold the same item.
    wrongSlot(slot == SlotBelt1 || slot == SlotBelt2);
  } else if (kind == 32) {
    wrongSlot(slot == SlotHorse);
  } else if (kind == 33) {
    wrongSlot(slot == SlotHorseItem);
    if (code == EquipAllowed && wornIn(SlotHorseItem, SlotHorseItem)) code = EquipAlreadyUsed;
  }
  // For a use check, alignment and a busy hand no longer matter; a missing skill has already
  // returned above.
  if (slot == EquipCheckUse && code != EquipAlreadyUsed) code = EquipAllowed;
  return code;
}

void Unit_ApplicableItems(const TUnitRules& rules, TUnit& unit, int32_t item, int32_t slot,
                          std::vector<int32_t>& returned, float factor) {
  // Cleared before the lookup, so an unknown item gives an empty list and an unchanged unit.
  returned.clear();
  const TItems* record = Item_Of(rules.Rules, item);
  if (!record) return;
  const int32_t kind = record->MainType;
  TPutOn put{rules.Rules, unit, returned};
  std::vector<int32_t> removed;

  // Only slot 0 drinks; a negative slot puts the same potion on the belt.
  if (slot == 0 && kind == 29) {
    const int32_t hp = unit.CurrentStats.Hits;
    // A living unit must have lost health or carry heavy wounds that this potion can treat;
    // otherwise it is handed back undrunk.
    const bool applies = unit.Health > 0 && ((unit.Health < hp && record->dHit > 0) ||
                                             (unit.HeavyWounds > 0 && record->dWound > 0));
    if (!applies) {
      returned.push_back(item);
    } else {
      if (unit.HeavyWounds < unit.WoundCapacity || unit.ImportantNPC) {
        // Wounds are treated and the unit recomputed first, so the health gain below is capped by
        // the new Hits. Wound healing is cut down and health rounded: with factor 0.5, a value of
        // 7 removes 3 wounds but gives 4 health.
        const double healed = std::trunc(double(record->dWound) * double(factor));
        unit.HeavyWounds = int32_t(std::max(0.0, double(unit.HeavyWounds) - healed));
        Unit_Recalc(rules, unit, RecalcRefresh, -1, removed);
        returned.insert(returned.end(), removed.begin(), removed.end());
      }
      if (unit.Health > 0) {
        const double gained = std::nearbyint(double(record->dHit) * double(factor));
        unit.Health = int16_t(std::min<double>(unit.CurrentStats.Hits, double(unit.Health) + gained));
      }
      // The low 16 bits are read as a signed number, so 65531 counts as -5 and turns 12 mana into
      // 7.
      int32_t mana = unit.Mana + int16_t(uint16_t(record->dMana & 0xFFFF));
      mana = std::min<int32_t>(mana, unit.CurrentStats.MagicPower);
      if (mana < 0) mana = 1;
      unit.Mana = int16_t(mana);
    }
  } else if (slot <= 0) {
    if (kind == 4 || kind == 22 || kind == 23) {
      put.PutLeft(item);
    } else if (IsWeaponKind(kind)) {
      put.PutWeapon(item, kind);
    } else if (kind == 24) {
      put.Put(SlotHelmet, item);
    } else if (kind == 25 || kind == 26) {
      put.Put(SlotArmor, item);
    } else if (kind == 27 || kind == 28) {
      // Takes the first empty slot of 5 to 7, else slot 8, whose old item goes back. With 5 and 6
      // filled the item lands in 7.
      int32_t s = 8;
      for (int32_t c = 5; c <= 7; ++c)
        if (put.Slot(c) == 0) {
          s = c;
          break;
        }
      put.Append(put.Slot(s));
      put.Slot(s) = item;
    } else if (kind >= 29 && kind <= 31) {
      const int32_t s = put.Slot(SlotBelt1) == 0 ? SlotBelt1 : SlotBelt2;
      put.Append(put.Slot(s));
      put.Slot(s) = item;
    } else if (kind == 32 || kind == 33) {
      const int32_t s = kind == 32 ? SlotHorse : SlotHorseItem;
      put.Append(put.Slot(s));
      put.Slot(s) = item;
    }
  } else if (slot <= UnitEquipSlots) {
    // Aimed at the spare slot, a weapon is simply stored and neither hand changes.
    if (IsWeaponKind(kind) && slot == SlotSpare) {
      put.Append(put.Slot(SlotSpare));
      put.Slot(SlotSpare) = item;
    } else if (IsWeaponKind(kind) && slot == SlotRight) {
      // Unlike the natural placement, naming the right hand puts a lance straight into it.
      put.PutInHand(item, kind);
    } else if ((kind == 4 || kind == 22 || kind == 23) && slot == SlotLeft) {
      put.PutLeft(item);
    } else if ((kind == 24 && slot == SlotHelmet) || ((kind == 25 || kind == 26) && slot == SlotArmor)) {
      put.Put(slot, item);
    } else if (((kind == 27 || kind == 28) && slot >= 5 && slot <= 8) ||
               (kind >= 29 && kind <= 31 && (slot == SlotBelt1 || slot == SlotBelt2)) ||
               (kind == 32 && slot == SlotHorse) || (kind == 33 && slot == SlotHorseItem)) {
      put.Append(put.Slot(slot));
      put.Slot(slot) = item;
    }
  }
  // Runs once the slots are final; whatever the recompute takes off joins the list going back.
  Unit_Recalc(rules, unit, RecalcRefresh, -1, removed);
  returned.insert(returned.end(), removed.begin(), removed.end());
}

// The item taken off is not added to the list here, so a caller that wants to keep it must read
// the slot first. An empty or invalid slot changes nothing.
void Unit_ResetSlot(const TUnitRules& rules, TUnit& unit, int32_t slot, std::vector<int32_t>& removed) {
  removed.clear();
  if (slot < 1 || slot > UnitEquipSlots || unit.Equipment[slot - 1] == 0) return;
  int32_t* equip = unit.Equipment;
  const int32_t* defaults = unit.DefaultEquipment;
  const TRulesTables& table = rules.Rules;
  switch (slot) {
    case SlotRight: {
      // Putting away a lance brings the spare weapon back to the hand; without one the default
      // returns.
      const bool lance = Item_Kind(table, equip[0]) == 12;
      if (lance && equip[SlotSpare - 1] != 0) {
        equip[0] = equip[SlotSpare - 1];
        equip[SlotSpare - 1] = 0;
      } else {
        equip[0] = defaults[0];
      }
      // These weapons leave the left hand free, so an empty left slot gets its default back.
      const int32_t right = Item_Kind(table, equip[0]);
      if ((right >= 0 && right <= 3) || right == 15 || right == 16)
        if (equip[1] == 0) equip[1] = defaults[1];
      break;
    }
    case SlotLeft:
    case SlotHelmet:
    case SlotArmor:
      equip[slot - 1] = defaults[slot - 1];
      break;
    case SlotHorse:
      // A lance needs the horse, so it moves to the spare slot and the weapon waiting there, or
      // the default, takes the hand. The lance is saved first because its slot is overwritten
      // before the spare one.
      if (Item_Kind(table, equip[0]) == 12) {
        const int32_t lance = equip[0];
        equip[0] = equip[SlotSpare - 1] != 0 ? equip[SlotSpare - 1] : defaults[0];
        equip[SlotSpare - 1] = lance;
      }
      equip[SlotHorse - 1] = 0;
      break;
    default:
      // The remaining slots have no default to return to and are left empty.
      equip[slot - 1] = 0;
      break;
  }
  Unit_Recalc(rules, unit, RecalcRefresh, -1, removed);
}
