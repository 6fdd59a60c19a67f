/*
 * Works out which equipment a unit may be given and what its statistics and automatic bonuses
 * would become, reading the rules tables without changing them. Unit_EquipmentLists turns the
 * weapon keywords into a set of main types, lists the items passing that set and the usability
 * check, and settles the right hand first because the left list is built from the item selected
 * there. Unit_EstimateStats and Unit_BaseBonuses take plain item numbers, so they can be fed from
 * the lists' Item() results.
 */
#include "editor/Info_Unit/UnitEstimate.h"

#include <algorithm>
#include <limits>

#include "campaign/UnitRecalc.h"

namespace {

constexpr TItemKindSet Kinds(std::initializer_list<int32_t> kinds) {
  TItemKindSet set = 0;
  for (const int32_t k : kinds) set |= TItemKindSet{1} << k;
  return set;
}

// Gives -1 for an item without a record, so callers can compare ranges of main types without a
// separate null check.
int32_t MainType(const TRulesTables& rules, int32_t item) {
  const TItems* record = Item_Of(rules, item);
  return record ? record->MainType : -1;
}

bool Usable(const TRulesTables& rules, const TUnit& model, int32_t item, bool forced) {
  return forced || Unit_CanUseItem(rules, model, item);
}

// The line of the item, 0 when it is not listed.
void Select(TEquipmentList& list, int32_t item) {
  // The search starts behind the empty line, so the list must already hold its leading 0; begin()
  // + 1 on an empty vector would be invalid.
  const auto found = std::find(list.Lines.begin() + 1, list.Lines.end(), item);
  list.Selected =
      item != 0 && found != list.Lines.end() ? static_cast<int32_t>(found - list.Lines.begin()) : 0;
}

// Two lines: the one item is chosen and the list locked.
void SelectOrLock(TEquipmentList& list, int32_t item, bool used) {
  // Two lines are the empty one and a single item. That item is selected even when another, or
  // none, was asked for.
  if (list.Lines.size() == 2) {
    list.Selected = 1;
    list.Enabled = false;
  } else {
    Select(list, item);
    list.Enabled = used;
  }
}

bool ShieldFits(int32_t shieldLine, int32_t subType) {
  return shieldLine == 3 ? subType == 3 : subType <= shieldLine;
}

int16_t ClampStat(int64_t value) {
  return static_cast<int16_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

}  // namespace

TItemKindSet Unit_AllowedItemTypes(const uint8_t (&weapons)[3], bool horse) {
  TItemKindSet set = horse ? Kinds({12}) : 0;
  for (const uint8_t w : weapons) {
    // Keywords 1 to 22 name one main type, shifted by one: keyword 13 sets bit 12. The later ones
    // stand for groups, and 0 or anything above 30 adds nothing.
    if (w >= 1 && w <= 22)
      set |= TItemKindSet{1} << (w - 1);
    else if (w == 23)
      set |= Kinds({0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11});
    else if (w == 24)
      set |= Kinds({0, 1, 2, 3});
    else if (w == 25)
      set |= Kinds({8, 9, 10});
    else if (w == 26)
      set |= Kinds({5, 6, 7, 9, 11});
    else if (w == 27)
      set |= Kinds({14, 15, 16, 17, 18});
    else if (w == 28)
      set |= Kinds({0, 8});
    else if (w == 29)
      set |= Kinds({3, 10});
    else if (w == 30)
      set |= Kinds({1, 9});
  }
  return set;
}

TEquipmentLists Unit_EquipmentLists(const TRulesTables& rules, const TEquipmentInputs& in, int32_t right,
                                    int32_t left, int32_t helmet, int32_t armor) {
  const TItemKindSet allowed = Unit_AllowedItemTypes(in.Weapon, in.Horse);
  // Only these four fields are filled for Unit_CanUseItem; the rest of the record stays zero, so
  // the check can't depend on the unit's statistics or level.
  TUnit model{};
  model.EquipmentType = in.EquipmentType;
  model.Nature = in.Nature;
  model.Kind = in.Kind;
  model.Horse = in.Horse ? 1 : 0;
  const int32_t count = std::min(rules.ItemCount, MaxItems);
  const auto itemsOf = [&](TEquipmentList& list, bool forced, auto&& wanted) {
    for (int32_t i = 1; i <= count; ++i)
      if (wanted(rules.ItemTable[i]) && Usable(rules, model, i, forced)) list.Lines.push_back(i);
  };

  TEquipmentLists lists;
  TEquipmentList& r = lists.Right;
  r.Lines = {0};
  itemsOf(r, in.UseAllWeapon, [&](const TItems& item) { return ItemKindSet_Has(allowed, item.MainType); });
  SelectOrLock(r, right, in.Used);

  TEquipmentList& l = lists.Left;
  // Read after the right hand is settled, since SelectOrLock may have chosen a different item from
  // the one passed in. Main types that no branch below handles, such as 4 or 14, leave the left
  // list without lines and Selected at -1.
  const int32_t held = MainType(rules, r.Item());
  const auto shields = [&](const TItems& item) {
    return item.MainType == 23 && ShieldFits(in.ShieldLine, item.SubType);
  };
  if (held < 0) {
    l.Lines = {0};
    l.Selected = 0;
  } else if ((held >= 0 && held <= 3) || held == 12) {
    l.Lines = {0};
    itemsOf(l, in.UseAllWeapon,
            [&](const TItems& item) { return shields(item) || (in.PlusDagger && item.MainType == 4); });
    Select(l, left);
    l.Enabled = l.Lines.size() >= 2 && in.Used;
  } else if ((held >= 6 && held <= 11) || held == 13 || (held >= 17 && held <= 21)) {
    if (in.ShieldLine == 0) {
      l.Lines = {HandInUse};
      l.Selected = 0;
    } else {
      l.Lines = {0};
      itemsOf(l, in.UseAllWeapon, shields);
      Select(l, left);
      l.Enabled = in.Used;
    }
  } else if (held == 15 || held == 16) {
    l.Lines = {0};
    itemsOf(l, in.UseAllWeapon, [](const TItems& item) { return item.MainType == 22; });
    SelectOrLock(l, left, in.Used);
  }

  TEquipmentList& h = lists.Helmet;
  h.Lines = {0};
  itemsOf(h, in.UseAllDefence,
          [&](const TItems& item) { return item.MainType == 24 && item.SubType + 1 == in.ArmorLine; });
  Select(h, helmet);
  h.Enabled = h.Lines.size() >= 2 && in.Used;

  TEquipmentList& a = lists.Armor;
  a.Lines = {0};
  itemsOf(a, in.UseAllDefence, [&](const TItems& item) {
    // The two armor types count their subtypes from different lines: for ArmorLine 3 this lists
    // type 25 with subtype 1 and type 26 with subtype 3.
    return (item.MainType == 25 && item.SubType + 2 == in.ArmorLine) ||
           (item.MainType == 26 && item.SubType == in.ArmorLine);
  });
  Select(a, armor);
  a.Enabled = a.Lines.size() >= 2 && in.Used;
  return lists;
}

TStatEstimate Unit_EstimateStats(const TRulesTables& rules, const TUnitStats& base,
                                 const TUnitStats& growthTenths, int32_t right, int32_t left, int32_t helmet,
                                 int32_t armor) {
  const int32_t rightType = MainType(rules, right);
  if (rightType >= 6 && rightType <= 11 && MainType(rules, left) == 23) left = 0;
  const TItems* items[4] = {Item_Of(rules, right), Item_Of(rules, left), Item_Of(rules, helmet),
                            Item_Of(rules, armor)};
  TStatEstimate estimate;
  for (int32_t s = 0; s < UnitStatCount; ++s) {
    int64_t v = base[s];
    for (const TItems* item : items) {
      if (item == nullptr) continue;
      const int64_t m = item->Max[s];
      // A positive Max is a floor for values that aren't negative: 20 with Max 30 becomes 30, and
      // 40 stays. A negative Max replaces zero or anything lower than itself: with -5, both 0 and
      // -10 become -5, while 10 stays.
      if (m > 0 && v >= 0 && v < m) v = m;
      if (m < 0 && (v < m || v == 0)) v = m;
    }
    // A separate pass, because adding Abs inside the Max loop would let a later item's floor
    // swallow an earlier item's bonus.
    for (const TItems* item : items)
      if (item != nullptr) v += item->Abs[s];
    // Percentages compound in ten-thousandths: +10 and +20 give 11000, then 13200, so a value of
    // 50 becomes 66.
    int64_t k = 10000;
    for (const TItems* item : items)
      if (item != nullptr) k = RoundRatio(k * (100 + item->Prc[s]), 100);
    v = RoundRatio(v * k, 10000);
    estimate.Value[s] = ClampStat(v);
    // Growth is added to the unclamped value and multiplied before the division, so fractions
    // build up: 15 tenths add 1, 3 and 4 points over the three levels.
    for (int32_t n = 1; n <= 3; ++n)
      estimate.LevelUps[static_cast<size_t>(n - 1)][s] = ClampStat(v + int64_t{growthTenths[s]} * n / 10);
  }
  return estimate;
}

std::array<uint8_t, 8> Unit_BaseBonuses(const TRulesTables& rules, uint8_t nature, uint8_t kind,
                                        uint8_t levelUp, int32_t right, int32_t left, int16_t magicPower) {
  using B = TBonusType;
  const auto code = [](B b) { return static_cast<uint8_t>(b); };
  enum { Live1, Live2, Attack1, Attack2, Defense1, Defense2, Spirit1, Spirit2 };
  std::array<uint8_t, 8> bonus{};
  bonus[Live1] = code(B::bHealthy);
  if (levelUp == 0) {
    bonus[Live2] = code(B::bMobile);
    bonus[Attack1] = Unit_CalkWeaponProficiency(rules, AttackMelee, kind, right, left);
  } else {
    // Ranged and magic units are rated by the right hand alone; the left item is passed as 0.
    bonus[Live2] = code(B::bStationary);
    bonus[Attack1] =
        Unit_CalkWeaponProficiency(rules, levelUp == 1 ? AttackRanged : AttackMagic, kind, right, 0);
  }
  const auto natureIs = [nature](TUnitKind k) { return nature == static_cast<uint8_t>(k); };
  const auto kindIs = [kind](TUnitKind k) { return kind == static_cast<uint8_t>(k); };
  if (natureIs(TUnitKind::Other) && kindIs(TUnitKind::Statue)) {
    bonus[Live1] = code(B::bStone);
    bonus[Spirit1] = code(B::bQuake);
  } else if (natureIs(TUnitKind::Undead)) {
    if (kindIs(TUnitKind::Undead)) {
      bonus[Live1] = code(B::bUndead);
      bonus[Defense1] = code(B::bShootIgnor);
    } else if (kindIs(TUnitKind::Vampire)) {
      bonus[Live1] = code(B::bUndead);
      bonus[Attack2] = code(B::bVampire);
      bonus[Defense1] = code(B::bEvasive);
    } else if (kindIs(TUnitKind::Ghost)) {
      bonus[Live1] = code(B::bUndead);
      bonus[Live2] = code(B::bLevitation);
      bonus[Defense1] = code(B::bInvincible);
    } else if (kindIs(TUnitKind::Lich)) {
      bonus[Live1] = code(B::bUndead);
    }
  } else if (natureIs(TUnitKind::Animal) && kindIs(TUnitKind::Monster)) {
    bonus[Live1] = code(B::bRegeneration);
  }
  // Comes last on purpose: magic power replaces the bQuake a statue was given in the same slot.
  if (magicPower > 0) bonus[Spirit1] = code(B::bMeditation);
  return bonus;
}
