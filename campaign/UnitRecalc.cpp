/*
 * Rebuilds a unit's derived values from its type row, experience, equipment and wounds.
 * Unit_Recalc does it in a fixed order in which later steps read what earlier ones left: type
 * part, grown stats, personal name and changes, equipment, spell book, bonus set, item effects,
 * wounds, health and last the strength. The mode decides whether gear and spells are kept, checked
 * or chosen anew. Some of them come from random draws, so an added or removed draw shifts those
 * that follow.
 */
#include "campaign/UnitRecalc.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "campaign/AIRandom.h"
#include "campaign/Equipment.h"
#include "campaign/MainAIOptions.h"
#include "campaign/UnitStrength.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Random.h"

namespace {

using B = TBonusType;
constexpr uint8_t Bonus(B b) { return static_cast<uint8_t>(b); }

constexpr int32_t SlotRight = 0, SlotLeft = 1, SlotHelmet = 2, SlotArmor = 3, SlotHorse = 12;

// The weapon bonus of item kinds 0..21 (Sword .. Book).
constexpr uint8_t WeaponBonusKinds[22] = {
    Bonus(B::bSword),  Bonus(B::bAxe),       Bonus(B::bCrowbill), Bonus(B::bMace),      Bonus(B::bDagger),
    Bonus(B::bPole),   Bonus(B::bPitchfork), Bonus(B::bSpear),    Bonus(B::bLongSword), Bonus(B::bHalberd),
    Bonus(B::bHammer), Bonus(B::bPike),      Bonus(B::bLance),    Bonus(B::bSpectral),  Bonus(B::bSling),
    Bonus(B::bBow),    Bonus(B::bArbalet),   Bonus(B::bGun),      Bonus(B::bCanon),     Bonus(B::bStaff),
    Bonus(B::bWand),   Bonus(B::bBook)};
// Indexed by the right-hand kind 0 to 3, so the order must match the first four entries of
// WeaponBonusKinds.
constexpr uint8_t DaggerBonusKinds[4] = {Bonus(B::bSwordDagger), Bonus(B::bAxeDagger),
                                         Bonus(B::bCrowbillDagger), Bonus(B::bMaceDagger)};

int16_t ClampStat(int64_t value) {
  return static_cast<int16_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

bool IsOneHandedKind(int32_t kind) { return kind >= 0 && kind <= 3; }

// Kinds that keep a second-hand item: one-handed weapons, lance, bow, arbalet.
bool KeepsLeftHand(int32_t kind) { return IsOneHandedKind(kind) || kind == 12 || kind == 15 || kind == 16; }

struct TRecalcWork {
  const TUnitRules& R;
  TUnit& U;
  std::vector<int32_t>& Removed;
  // The default gear as it was on entry. It must be filled before the type part is copied, or
  // TakeOff could no longer tell an old default piece from one the unit was given.
  int32_t Defaults[UnitEquipSlots];

  // An item taken off a slot goes to the list unless it was the slot's previous default.
  void TakeOff(int32_t slot, int32_t item) {
    if (item != 0 && item != Defaults[slot]) Removed.push_back(item);
  }
  void Wear(int32_t slot, int32_t item, bool listOld = true) {
    if (U.Equipment[slot] == item) return;
    if (listOld) TakeOff(slot, U.Equipment[slot]);
    U.Equipment[slot] = item;
  }
  bool MayEquip(int32_t item) const {
    return Unit_CanEquip(R.Rules, U, item, EquipCheckItemOnly) == EquipAllowed;
  }
};

// A kind drawn by AI_RandomInt(22) until it lies in the allowed set; the draws are bounded so a
// set without any of the 22 kinds can never hold the loop.
int32_t DrawKind(TItemKindSet allowed) {
  allowed &= (TItemKindSet(1) << 22) - 1;
  if (allowed == 0) return -1;
  for (int32_t tries = 0; tries < 10000; ++tries) {
    const int32_t kind = AI_RandomInt(22);
    if (ItemKindSet_Has(allowed, kind)) return kind;
  }
  for (int32_t kind = 0; kind < 22; ++kind)
    if (ItemKindSet_Has(allowed, kind)) return kind;
  return -1;
}

// A foot weapon kind among the allowed one-handed kinds, Sword when none.
int32_t DrawFootKind(TItemKindSet allowed) {
  const int32_t kind = DrawKind(allowed & 0xF);
  return kind < 0 ? 0 : kind;
}

void Personalize(const TUnitRules& rules, TUnit& unit) {
  const TPersonalizationRules& p = rules.AI.PersonalizationRules;
  // The unit's own seed gives it the same name and changes at each recomputation while the rules
  // stay the same. The saved state goes back at the end so that the caller's random sequence goes
  // on undisturbed; an early return in between would break that.
  const uint32_t savedSeed = Random_State();
  AI_SetRandomSeed(unit.PersonalSeed, 0, 0);

  const int32_t group = unit.NameGroup;
  // The lists come in pairs, one per sex: 0 and 1, 2 and 3, 6 and 7. Unit_Recalc calls this only
  // for Sex 0 or 1, which keeps the index inside the pair.
  const size_t list = (group == 7 || group == 8) ? 0 : (group == 10 || group == 11) ? 2 : 6;
  const std::vector<std::string>& names = rules.AI.PersonalNames.Lists[list + unit.Sex];
  std::string name = unit.Name.Get();
  if (!names.empty()) name = names[size_t(AI_RandomInt(int32_t(names.size())))].substr(0, 40);

  int32_t deltas[UnitStatCount] = {};
  const uint8_t attackClass = unit.AttackClass;
  // The draw comes before the class test and so is used up even by a unit with no attack class;
  // swapping the two would change the later draws of such units.
  if (AI_RandomInt(100) < p.FeaturesPercent &&
      (attackClass == AttackMelee || attackClass == AttackRanged || attackClass == AttackMagic)) {
    const size_t featureClass = attackClass == AttackMelee    ? fcMelee
                                : attackClass == AttackRanged ? fcRanged
                                                              : fcMagic;
    const std::vector<int32_t>& features = rules.AI.FeatureLists[featureClass];
    if (!features.empty()) {
      const int32_t number = features[size_t(AI_RandomInt(int32_t(features.size())))];
      if (number >= 0 && size_t(number) < rules.AI.PersonalFeatures.size()) {
        const TPersonalFeature& feature = rules.AI.PersonalFeatures[size_t(number)];
        const int32_t count = std::clamp(feature.EpithetCount, 0, 3);
        if (count > 0) {
          const size_t e = size_t(AI_RandomInt(count));
          const std::string& epithet = unit.Sex == 0 ? feature.MaleEpithets[e] : feature.FemaleEpithets[e];
          name = (name + " " + epithet).substr(0, 40);
        }
        if (rules.PlayerPersonalization && rules.PersonalizationLevel == 3)
          for (int s = 0; s < UnitStatCount; ++s) deltas[s] += feature.StatDeltas[size_t(s)];
      }
    }
  }
  unit.Name.Set(name);

  if (rules.PlayerPersonalization && rules.PersonalizationLevel >= 2) {
    const int32_t count = std::clamp(p.SmallRandomCount, 0, MainAI_MaxSmallRandomCount);
    for (int32_t i = 0; i < count; ++i) {
      int32_t stat = -1;
      switch (AI_RandomInt(6)) {
        case 0:
          stat = 0;
          break;
        case 1:
          stat = 1;
          break;
        case 2:
          stat = attackClass == AttackMelee    ? 2
                 : attackClass == AttackRanged ? 3
                 : attackClass == AttackMagic  ? 4
                                               : -1;
          break;
        case 3:
          stat = 5;
          break;
        case 4:
          stat = 6;
          break;
        default:
          stat = 7;
          break;
      }
      // A stat that a feature or an earlier pass has already changed is left alone, and no spread
      // is drawn for it. Stat -1, from a unit without an attack class, does nothing.
      if (stat >= 0 && deltas[stat] == 0) deltas[stat] = AI_RandomSpread(p.SmallRandomMaxDelta[size_t(stat)]);
    }
  }
  for (int s = 0; s < UnitStatCount; ++s)
    unit.CurrentStats[s] = ClampStat(int64_t(unit.CurrentStats[s]) + deltas[s]);
  Random_State() = savedSeed;
}

int32_t BookCount(const TUnit& unit) {
  int32_t n = 0;
  for (const TUnitSpell& entry : unit.SpellBook)
    if (entry.Spell != 0) ++n;
  return n;
}

bool BookHas(const TUnit& unit, int32_t filled, int32_t spell) {
  for (int32_t i = 0; i < filled && i < UnitSpellBookSize; ++i)
    if (unit.SpellBook[i].Spell == spell) return true;
  return false;
}

const TSpell* SpellOf(const TRulesTables& rules, int32_t spell) {
  return spell >= 1 && spell <= std::min(rules.SpellCount, MaxSpells) ? &rules.SpellTable[spell] : nullptr;
}

// Sets book entry n + 1 and counts it; the book keeps seven entries, more are dropped.
void BookAppend(TUnit& unit, int32_t& n, int32_t spell) {
  if (n >= UnitSpellBookSize) return;
  unit.SpellBook[n] = {spell, 1};
  ++n;
}

void FillSpellBook(const TUnitRules& r, TUnit& unit, int32_t weaponCode) {
  for (TUnitSpell& entry : unit.SpellBook) entry = {0, 0};
  const int32_t school = unit.MagicSchool;
  if (school < 1 || school > 8) return;
  const TRulesTables& rules = r.Rules;
  // This set only serves to find lifesteal; Unit_Recalc builds it again once the weapon and armour
  // bonuses are known.
  std::memset(unit.BonusSet, 0, sizeof unit.BonusSet);
  for (uint8_t b : unit.CurrentBonus) BonusSet_Include(unit.BonusSet, b);
  for (uint8_t b : unit.BonusAdd) BonusSet_Include(unit.BonusSet, b);

  // The codes 32 to 49 hold three weapon kinds with six choices each: 40 is the second kind with
  // preset 2, since 14 % 6 = 2, while 38 has preset 0 and gets its spells from the school's list.
  // A code below 26 also gives 0.
  const int32_t preset = weaponCode >= 26 ? (weaponCode - 26) % 6 : 0;
  unit.SpellPreset = static_cast<uint8_t>(preset);
  const TSchoolBattleSpells& list = rules.SchoolBattleSpells[size_t(school)];
  const int32_t listCount = std::clamp(list.Count, 0, MaxSchoolBattleSpells);
  const bool lifesteal = BonusSet_Has(unit.BonusSet, Bonus(B::pLifesteal));
  int32_t n = 0;
  if (preset > 0) {
    if (preset <= SpellPresetsPerSchool) {
      const auto& values = rules.SpellPresetValues[size_t(school)][size_t(preset)];
      for (int32_t d = 1; d <= unit.Level - 1 && d <= SpellPresetValueCount && d <= UnitSpellBookSize; ++d)
        if (values[size_t(d)] > 0) {
          unit.SpellBook[d - 1] = {values[size_t(d)], 1};
          n = d;
        }
    }
  } else {
    for (int32_t i = 0; i < listCount; ++i) {
      const TSpell* spell = SpellOf(rules, list.Spells[i]);
      // A negative Previous marks a starting spell; these go in first because the draws below
      // build on what the book already holds.
      if (spell && spell->Previous < 0) BookAppend(unit, n, list.Spells[i]);
    }
    // A level 3 unit of type 2 with two experience levels gets 2 + 2 = 4 as its limit, which
    // bounds both the spell level and the count.
    int32_t limit = unit.Level - 1;
    if (unit.TypeIndex >= 1 && unit.TypeIndex <= 6) limit += unit.ExperienceLevel;
    if (lifesteal) {
      limit = r.BV(B::pLifesteal);
      if (n > limit) n = 0;
    }
    // The limit filters spell levels whole; only the count is bound by the book's seven entries.
    const int32_t room = std::min(limit, UnitSpellBookSize);
    // A round gathers the spells whose predecessor is already in the book and draws one of them,
    // so a chain is learned from its start. The loop ends early when nothing more can be learned.
    while (n < room) {
      int32_t candidates[MaxSchoolBattleSpells];
      int32_t count = 0;
      for (int32_t i = 0; i < listCount; ++i) {
        const int32_t number = list.Spells[i];
        const TSpell* spell = SpellOf(rules, number);
        if (spell && spell->Previous > 0 && spell->Level <= limit && !BookHas(unit, n, number) &&
            BookHas(unit, n, spell->Previous))
          candidates[count++] = number;
      }
      if (count == 0) break;
      BookAppend(unit, n, candidates[AI_RandomInt(count)]);
    }
  }
  if (lifesteal)
    for (int32_t i = 0; i < listCount; ++i) {
      const TSpell* spell = SpellOf(rules, list.Spells[i]);
      if (spell && spell->Previous == 0 && spell->Effect[0] == uint8_t(TSpellEffect::eWillLifeSteal) &&
          spell->Effect[1] == uint8_t(TSpellEffect::eWillManaSteal))
        BookAppend(unit, n, list.Spells[i]);
    }
}

}  // namespace

// Works on top of CurrentStats and BonusSet, so a second call without rebuilding the stats would
// count the items twice.
void Equipment_ApplyItems(const TRulesTables& rules, TUnit& unit, const int32_t* items, int32_t count) {
  int32_t fixed[UnitStatCount] = {};
  int64_t added[UnitStatCount] = {};
  int64_t factor[UnitStatCount];
  for (int64_t& f : factor) f = 10000;
  for (int32_t i = 0; i < count; ++i) {
    const TItems* item = Item_Of(rules, items[i]);
    if (!item) continue;
    for (int s = 0; s < UnitStatCount; ++s) {
      const int32_t v = item->Max[s];
      // The highest positive value wins, but a negative one beats any positive and the lowest
      // negative beats the others. 5 and 8 fix the stat at 8; with -3 among them it is fixed at 3,
      // whatever the order.
      if ((v > 0 && fixed[s] >= 0 && v > fixed[s]) || (v < 0 && v < fixed[s])) fixed[s] = v;
      added[s] += item->Abs[s];
      factor[s] = RoundRatio(factor[s] * (100 + int64_t(item->Prc[s])), 100);
    }
    for (uint8_t b : item->Bonus)
      if (b != 0) BonusSet_Include(unit.BonusSet, b);
  }
  for (int s = 0; s < UnitStatCount; ++s) {
    int64_t stat = unit.CurrentStats[s];
    // A fixed value replaces the stat before sums and percentages apply. A stat of 50 with +10 and
    // twice 10 percent gives 60 * 12100 / 10000 = 72.6, so 73.
    if (fixed[s] != 0) stat = std::abs(fixed[s]);
    stat += added[s];
    if (factor[s] != 0) stat = RoundRatio(stat * factor[s], 10000);
    unit.CurrentStats[s] = ClampStat(stat);
  }
}

int64_t RoundRatio(int64_t num, int64_t den) {
  if (den == 0) return 0;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  // Division truncates towards zero, so a negative remainder is first moved to the floor. Halves
  // then go to the even number: 5/2 gives 2, 7/2 gives 4 and -5/2 gives -2.
  int64_t q = num / den;
  int64_t rem = num % den;
  if (rem < 0) {
    rem += den;
    --q;
  }
  // q = floor; rem in 0..den-1
  const int64_t twice = rem * 2;
  if (twice > den || (twice == den && (q & 1))) ++q;
  return q;
}

// The winner must be strictly above both others, so a tie for the top gives AttackNone.
uint8_t Unit_AttackClassOf(const TUnitStats& s) {
  if (s.AttackBlow > 0 && s.AttackBlow > s.AttackShot && s.AttackBlow > s.MagicPower) return AttackMelee;
  if (s.AttackShot > 0 && s.AttackShot > s.AttackBlow && s.AttackShot > s.MagicPower) return AttackRanged;
  if (s.MagicPower > 0 && s.MagicPower > s.AttackBlow && s.MagicPower > s.AttackShot) return AttackMagic;
  return AttackNone;
}

uint8_t Unit_CalkWeaponProficiency(const TRulesTables& rules, uint8_t attackClass, uint8_t kind,
                                   int32_t rightItem, int32_t leftItem) {
  const int32_t right = Item_Kind(rules, rightItem);
  if (right < 0) {
    if (attackClass == AttackMelee) {
      if (kind == 3 || kind == 4 || kind == 15) return Bonus(B::bClaws);
      if (kind == 18 || kind == 19) return Bonus(B::bPaw);
    } else if (attackClass == AttackMagic) {
      if (kind != 4 && kind != 18 && kind != 19) return Bonus(B::bHand);
    }
    return 0;
  }
  if (attackClass == AttackMelee && right <= 13) {
    if (IsOneHandedKind(right) && Item_Kind(rules, leftItem) == 4) return DaggerBonusKinds[right];
    return WeaponBonusKinds[right];
  }
  if (attackClass == AttackRanged && right >= 14 && right <= 18) return WeaponBonusKinds[right];
  if (attackClass == AttackMagic && right >= 19 && right <= 21) return WeaponBonusKinds[right];
  return 0;
}

void Unit_ApplyEffect(TUnit& unit, uint8_t mode) {
  if (mode != 0 && mode != 4 && mode != 19 && mode != 21 && mode != 25 && mode != 26) return;
  const int64_t capacity = unit.WoundCapacity;
  if (capacity <= 0) return;  // the loader keeps 4; a capacity of 0 has nothing to scale by
  if (mode == 19) unit.HeavyWounds = std::min<int32_t>(unit.HeavyWounds, unit.WoundCapacity);
  const int64_t left = capacity - unit.HeavyWounds;
  // The part left by heavy wounds: 1 wound of 4 at a full health of 50 gives 37.5, rounded to the
  // even 38.
  auto scaled = [&](int64_t full) { return RoundRatio(static_cast<int32_t>(left * full), capacity); };
  switch (mode) {
    case 0:
    case 19: {
      // Only mode 0 takes the full values from the current stats, so it needs freshly built ones;
      // run twice, it would scale the scaled values again. The other modes start from the stored
      // full values.
      if (mode == 0) {
        unit.FullHealth = unit.CurrentStats.Hits;
        unit.FullInitiative = unit.CurrentStats.Initiative;
      }
      unit.CurrentStats.Hits = ClampStat(std::max<int64_t>(scaled(unit.FullHealth), 0));
      unit.CurrentStats.Initiative = ClampStat(std::max<int64_t>(scaled(unit.FullInitiative), 0));
      if (unit.ImportantNPC && unit.CurrentStats.Hits == 0) {
        unit.CurrentStats.Hits = 1;
        unit.CurrentStats.Initiative = 1;
      }
      break;
    }
    case 21:
    case 25:
    case 26:
      unit.CurrentStats.Hits = ClampStat(scaled(unit.FullHealth));
      unit.CurrentStats.Initiative = ClampStat(scaled(unit.FullInitiative));
      if (mode == 26 && unit.ImportantNPC && unit.CurrentStats.Hits <= 0) {
        unit.CurrentStats.Hits = 1;
        unit.CurrentStats.Initiative = 1;
      }
      if (mode == 25 && unit.Health < unit.CurrentStats.Hits) unit.Health = unit.CurrentStats.Hits;
      if (mode == 26 && unit.Health > unit.CurrentStats.Hits) unit.Health = unit.CurrentStats.Hits;
      break;
    case 4: {
      TUnitStats battle;
      std::memcpy(&battle, unit.BattleStatsCopy, sizeof battle);
      battle.Hits = ClampStat(scaled(unit.FullHealth));
      battle.Initiative = ClampStat(scaled(unit.FullInitiative));
      std::memcpy(unit.BattleStatsCopy, &battle, sizeof battle);
      if (unit.Health > battle.Hits) unit.Health = battle.Hits;
      break;
    }
    default:
      break;
  }
}

// Recomputes the unit in place. A type index of 0 or out of range leaves the unit as it is, with
// removed empty. RecalcRestored turns into RecalcRefresh on the way, and RecalcNewChosen can turn
// into another mode, so a new test of the mode must stand on the right side of these changes.
void Unit_Recalc(const TUnitRules& r, TUnit& unit, uint8_t mode, int32_t weaponCode,
                 std::vector<int32_t>& removed) {
  removed.clear();
  const TRulesTables& rules = r.Rules;
  const int32_t typeIndex = unit.TypeIndex;
  if (typeIndex == 0 || !TRangeArray<TUnit, -MaxUnitTypes, MaxUnitTypes>::InRange(typeIndex)) {
    // Reported once per index, however often a bad roster row is recomputed.
    static std::atomic<int32_t> lastReported{0};
    if (typeIndex != 0 && lastReported.exchange(typeIndex) != typeIndex)
      Engine_AppendError("Unit_Recalc", std::to_string(typeIndex), "UNIT TYPE OUT OF RANGE");
    return;
  }
  TRecalcWork w{r, unit, removed, {}};
  std::memcpy(w.Defaults, unit.DefaultEquipment, sizeof w.Defaults);

  // Type part, keeping a personal name.
  const std::string name = unit.Name.Get();
  // The type's own name is kept cut to 20 characters: a longer type name is not a personal one.
  const bool personalName = std::string_view(name).substr(0, 20) != unit.TypeName.Get();
  // A type row recomputed through Unit_TypeRecalcHook can be its own source and then needs no
  // copy.
  if (&rules.UnitTypeTable[typeIndex] != &unit)
    std::memcpy(&unit, &rules.UnitTypeTable[typeIndex], UnitTypePartSize);
  if (personalName) unit.Name.Set(std::string_view(name).substr(0, 40));
  if (unit.NameGroup == 0) unit.NameGroup = unit.Kind;

  if (unit.Kind == uint8_t(TUnitKind::Hero))
    for (int t = 0; t < 11; ++t) {
      if (unit.Talents[t] == Bonus(B::tMountedCombat)) unit.Horse = 1;
      if (unit.Talents[t] == Bonus(B::tTwoHandedWeapon)) {
        if (unit.Weapon[1] == 0)
          unit.Weapon[1] = uint8_t(TWeaponKind::AllTwoHand);
        else if (unit.Weapon[2] == 0)
          unit.Weapon[2] = uint8_t(TWeaponKind::AllTwoHand);
      }
    }

  // A refresh or restore keeps the unit's own defaults, which may differ from its type's after a
  // weapon was drawn for it.
  if (mode == RecalcRefresh || mode == RecalcRestored)
    std::memcpy(unit.DefaultEquipment, w.Defaults, sizeof w.Defaults);
  if (mode == RecalcRestored) {
    if (unit.FullHealth < unit.Health) unit.Health = ClampStat(unit.FullHealth);
    std::memcpy(unit.CurrentBonus, unit.Bonus, UnitBonusBytes);
    std::memcpy(unit.CurrentBonusAdd, unit.BonusAdd, UnitBonusBytes);
    mode = RecalcRefresh;
  }
  unit.TypeIndex = typeIndex;

  // On promotion the old default weapons stay the defaults if the new type may use them, while
  // slots still holding the old default armour or helmet are emptied. Other pieces stay on until
  // the checks below.
  if (mode == RecalcPromotion) {
    if (w.MayEquip(w.Defaults[SlotRight])) unit.DefaultEquipment[SlotRight] = w.Defaults[SlotRight];
    if (w.MayEquip(w.Defaults[SlotLeft])) unit.DefaultEquipment[SlotLeft] = w.Defaults[SlotLeft];
    if (unit.Equipment[SlotArmor] != 0 && unit.Equipment[SlotArmor] == w.Defaults[SlotArmor])
      unit.Equipment[SlotArmor] = 0;
    if (unit.Equipment[SlotHelmet] != 0 && unit.Equipment[SlotHelmet] == w.Defaults[SlotHelmet])
      unit.Equipment[SlotHelmet] = 0;
  }
  // The maximum before the change. Health is fitted to the new maximum from it at the end, so it
  // must be read before the stats are rebuilt.
  int64_t oldMaximum = unit.CurrentStats.Hits;

  for (int s = 0; s < UnitStatCount; ++s) {
    // Counted in tenths to keep the fraction until the end: growth 2.5 over 3 levels is 7.5,
    // rounded to 8, so a base of 30 becomes 38.
    const int64_t growthTenths = int64_t(unit.GrowthWhole[s]) * 10 + unit.GrowthTenths[s];
    unit.CurrentStats[s] = ClampStat(RoundRatio(growthTenths * unit.ExperienceLevel, 10) + unit.BaseStats[s]);
  }
  // The class without gear: it steers the personal changes and the choice of weapons below, and is
  // worked out again once the items count.
  unit.AttackClass = Unit_AttackClassOf(unit.CurrentStats);

  if (r.AI.PersonalizationRules.UseUnitPersonalization && unit.PersonalSeed > 0 && !unit.ImportantNPC &&
      unit.Sex <= 1 && unit.SortGroup != uint8_t(TSortGroup::Bosses))
    Personalize(r, unit);

  if (mode == RecalcPromotion) {
    oldMaximum = unit.WoundCapacity > 0
                     ? RoundRatio(int64_t(unit.FullHealth) * (unit.WoundCapacity - unit.HeavyWounds),
                                  unit.WoundCapacity)
                     : unit.FullHealth;
  }
  if (mode == RecalcNewChosen && weaponCode == -1) mode = RecalcNewRandom;
  if (mode == RecalcNewChosen && weaponCode == 0) mode = RecalcNewDefault;
  if (mode == RecalcNewChosen) {
    const uint8_t c = unit.AttackClass;
    // A code that does not fit the attack class, such as 33 for a melee unit, falls back to the
    // default gear; 26 to 31 fit no class.
    const bool inRange = (c == AttackMelee && weaponCode >= 1 && weaponCode <= 20) ||
                         (c == AttackRanged && weaponCode >= 21 && weaponCode <= 25) ||
                         (c == AttackMagic && weaponCode >= 32 && weaponCode <= 49);
    if (!inRange) mode = RecalcNewDefault;
  }

  int32_t* equip = unit.Equipment;
  if (mode == RecalcRefresh || mode == RecalcPromotion) {
    if (!w.MayEquip(equip[SlotRight]))
      w.Wear(SlotRight, unit.DefaultEquipment[SlotRight], mode == RecalcPromotion);
    // Read after the right hand may have changed, so that the left hand is judged by the weapon
    // now held. A refresh empties the left hand only for kinds 5 to 11, a promotion for every kind
    // that keeps no second item.
    const int32_t rightKind = Item_Kind(rules, equip[SlotRight]);
    if (KeepsLeftHand(rightKind)) {
      if (!w.MayEquip(equip[SlotLeft])) w.Wear(SlotLeft, unit.DefaultEquipment[SlotLeft]);
    } else if ((rightKind >= 5 && rightKind <= 11) || (mode == RecalcPromotion)) {
      w.Wear(SlotLeft, 0);
    }
    if (!w.MayEquip(equip[SlotArmor])) w.Wear(SlotArmor, unit.DefaultEquipment[SlotArmor]);
    if (!w.MayEquip(equip[SlotHelmet])) w.Wear(SlotHelmet, unit.DefaultEquipment[SlotHelmet]);
  } else if (mode == RecalcNewDefault || mode == RecalcNewRandom || mode == RecalcNewChosen) {
    unit.Health = unit.CurrentStats.Hits;
    unit.Mana = unit.CurrentStats.MagicPower;
    std::memcpy(unit.CurrentBonus, unit.Bonus, UnitBonusBytes);
    std::memcpy(unit.CurrentBonusAdd, unit.BonusAdd, UnitBonusBytes);
    // Health and the old maximum both start at the value without gear, so without a health debt
    // the difference added at the end fills the unit up: 30 bare and 36 with items give 30 + 36 -
    // 30 = 36.
    oldMaximum = unit.CurrentStats.Hits;
    unit.HeavyWounds = 0;
    std::memcpy(equip, unit.DefaultEquipment, sizeof unit.Equipment);
    const int32_t defaultKind = Item_Kind(rules, equip[SlotRight]);
    if (unit.AttackClass == AttackMelee && defaultKind >= 6 && defaultKind <= 11) equip[SlotLeft] = 0;
    const TItemKindSet allowed = Unit_WeaponKinds(unit);
    if (mode == RecalcNewDefault) {
      if (defaultKind == 12) {
        // A default lance comes with a horse, and a foot weapon becomes the default instead. If
        // the lance later may not be worn, a refresh puts that foot weapon in the hand.
        equip[SlotHorse] = Unit_FindUsableItem(rules, unit, 32);
        unit.DefaultEquipment[SlotRight] = Unit_FindUsableItem(rules, unit, uint8_t(DrawFootKind(allowed)));
      }
    } else if (allowed != 0) {
      int32_t kind = -1;
      if (mode == RecalcNewChosen) {
        // Codes 1 to 14 are kinds 0 to 13, 15 to 18 the one-handed kinds with a dagger, 21 to 25
        // kinds 14 to 18, and 32 to 49 three kinds with six codes each: 45 gives 19 + 13 / 6 = 21.
        if (weaponCode >= 1 && weaponCode <= 14)
          kind = weaponCode - 1;
        else if (weaponCode >= 15 && weaponCode <= 18)
          kind = weaponCode - 15;
        else if (weaponCode >= 21 && weaponCode <= 25)
          kind = weaponCode - 7;
        else if (weaponCode >= 32 && weaponCode <= 49)
          kind = 19 + (weaponCode - 32) / 6;
      }
      // Codes 19 and 20 name no kind: they draw one like a random weapon.
      if (kind < 0) kind = DrawKind(allowed);
      if (kind >= 0) {
        bool mounted = false;
        // For a lance the foot weapon is fitted first, together with its left-hand item, so that
        // it becomes the default; the lance then replaces it in the right hand.
        if (kind == 12) {
          mounted = true;
          kind = DrawFootKind(allowed);
        }
        equip[SlotRight] = Unit_FindUsableItem(rules, unit, uint8_t(kind));
        const bool withDagger = mode == RecalcNewChosen && weaponCode >= 15 && weaponCode <= 18;
        if (withDagger)
          equip[SlotLeft] = Unit_FindUsableItem(rules, unit, 4);
        else if (IsOneHandedKind(kind) || kind == 12)
          equip[SlotLeft] = Unit_FindUsableItem(rules, unit, 23);
        else if (kind == 15 || kind == 16)
          equip[SlotLeft] = Unit_FindUsableItem(rules, unit, 22);
        else
          equip[SlotLeft] = 0;
        unit.DefaultEquipment[SlotRight] = equip[SlotRight];
        if (mounted) {
          equip[SlotHorse] = Unit_FindUsableItem(rules, unit, 32);
          equip[SlotRight] = Unit_FindUsableItem(rules, unit, 12);
        }
      }
    }
  }

  // A refresh skips this and keeps the spells the unit has.
  if (mode == RecalcPromotion || mode == RecalcNewDefault || mode == RecalcNewRandom ||
      mode == RecalcNewChosen)
    FillSpellBook(r, unit, weaponCode);

  unit.CurrentBonus[2] = Unit_CalkWeaponProficiency(rules, unit.AttackClass, unit.Kind, equip[SlotRight],
                                                    unit.AttackClass == AttackMelee ? equip[SlotLeft] : 0);
  const uint8_t fifth = unit.Bonus[4];
  // These three bonuses keep the fifth place; otherwise the armour sets it. Subtypes 0 to 3 are
  // added to bClothes, so the enum must keep those four in a row. No armour counts as subtype 0.
  if (fifth != Bonus(B::bShootIgnor) && fifth != Bonus(B::bInvincible) && fifth != Bonus(B::bEvasive)) {
    const TItems* armour = Item_Of(rules, equip[SlotArmor]);
    const int32_t subtype = armour ? armour->SubType : 0;
    unit.CurrentBonus[4] = uint8_t(Bonus(B::bClothes) + (subtype >= 0 && subtype <= 3 ? subtype : 0));
  }
  std::memset(unit.BonusSet, 0, sizeof unit.BonusSet);
  for (uint8_t b : unit.CurrentBonus) BonusSet_Include(unit.BonusSet, b);
  for (uint8_t b : unit.BonusAdd) BonusSet_Include(unit.BonusSet, b);

  const bool lance = unit.CurrentBonus[2] == Bonus(B::bLance);
  int32_t counted[UnitEquipSlots];
  int32_t countedItems = 0;
  for (int32_t slot = 0; slot < 13; ++slot) {
    if (slot == 8 || slot == 9 || slot == 10) continue;
    // The horse slot and items of kind 33 count only while a lance is held.
    if (!lance && (slot == SlotHorse || Item_Kind(rules, equip[slot]) == 33)) continue;
    counted[countedItems++] = equip[slot];
  }
  Equipment_ApplyItems(rules, unit, counted, countedItems);
  // Talents join the set only now, and the necromancy and horse tests below rely on them.
  for (uint8_t b : unit.Talents) BonusSet_Include(unit.BonusSet, b);

  if ((mode == RecalcPromotion || mode == RecalcNewDefault || mode == RecalcNewRandom ||
       mode == RecalcNewChosen) &&
      unit.AttackClass == AttackMagic && BonusSet_Has(unit.BonusSet, Bonus(B::tNecromancy)) &&
      BookCount(unit) <= 6)
    for (TUnitSpell& entry : unit.SpellBook)
      if (entry.Spell == 0) {
        entry = {7, 1};
        break;
      }

  if (lance) {
    unit.Mounted = 1;
    int32_t hits = 3;
    if (BonusSet_Has(unit.BonusSet, Bonus(B::tTournamentHero))) ++hits;
    if (BonusSet_Has(unit.BonusSet, Bonus(B::Stability))) hits += r.BV(B::Stability);
    unit.HorseHits = uint8_t(std::clamp(hits, 0, 255));
    unit.HorseHitsInBattle = unit.HorseHits;
  } else {
    unit.Mounted = 0;
    unit.HorseHitsInBattle = 0;
  }
  unit.AttackClass = Unit_AttackClassOf(unit.CurrentStats);

  // A threshold of 0 would let a level-up loop run for ever: it is at least 1.
  const double threshold =
      std::nearbyint(std::pow(double(unit.LevelMultipler) / 100.0, double(unit.ExperienceLevel)) *
                     double(unit.StartExpirience) / 5.0) *
      5.0;
  // Multiplier 150, start 100 and level 3 give 337.5, rounded in steps of five to 340. An overflow
  // stops at the largest multiple of five, and a NaN, the only value unequal to itself, becomes 1.
  unit.NextLevelExperience = int32_t(std::clamp(threshold == threshold ? threshold : 1.0, 1.0,
                                                double(std::numeric_limits<int32_t>::max() / 5 * 5)));

  // Must come after the items, as it stores the values with gear as the full ones, and before hp
  // is read.
  Unit_ApplyEffect(unit, 0);

  const int64_t hp = unit.CurrentStats.Hits;
  if (int64_t(unit.Health) - unit.HealthDebt > 1) {
    int64_t health = unit.Health;
    // Losing the horse only caps health. A promotion keeps the proportion: 20 of 40 becomes 30 of
    // 60. Otherwise the missing points stay the same: 20 of 40 becomes 26 of 46.
    if (mode == RecalcHorseLost)
      health = std::min(health, hp);
    else if (mode == RecalcPromotion)
      health = oldMaximum > 0 ? RoundRatio(health * hp, oldMaximum) : hp;
    else
      health = health + hp - oldMaximum;
    if (mode != RecalcHorseLost) {
      health += unit.HealthDebt;
      if (health > 0) {
        unit.HealthDebt = 0;
      } else {
        // Health that would fall to 0 or below stops at 1, and the rest is kept as a negative
        // debt. 10 of 50 with the maximum down to 35 gives -5, so health 1 and debt -6; back at 50
        // it is 1 + 15 - 6 = 10 again.
        unit.HealthDebt = ClampStat(health - 1);
        health = 1;
      }
    }
    unit.Health = ClampStat(health);
  }
  if (unit.CurrentStats.Defense < 0) unit.CurrentStats.Defense = 0;
  if (unit.CurrentStats.Protect < 0) unit.CurrentStats.Protect = 0;
  if (unit.CurrentStats.Initiative < 1) unit.CurrentStats.Initiative = 1;
  Unit_CalkStrength(r, unit);
}

void Unit_PlaceInFormation(int32_t (&formation)[3][6], TUnit& unit, int32_t unitNumber,
                           const std::function<bool(int32_t, int32_t)>& cellValid) {
  // Fills column 1 from row 1 to 5 before the next column. When no cell is free the unit keeps its
  // old column and row.
  for (int32_t c = 1; c <= 3; ++c)
    for (int32_t row = 1; row <= 5; ++row)
      if (formation[c - 1][row - 1] == 0 && (!cellValid || cellValid(c, row))) {
        formation[c - 1][row - 1] = unitNumber;
        unit.FormationColumn = c;
        unit.FormationRow = row;
        return;
      }
}

std::function<void(TUnit&)> Unit_TypeRecalcHook(const TRulesTables& rules, const TMainAIOptions& ai) {
  // The hook holds references, so both tables must outlive it. The list of removed gear is
  // discarded.
  return [&rules, &ai](TUnit& type) {
    const TUnitRules unitRules{rules, ai};
    std::vector<int32_t> removed;
    Unit_Recalc(unitRules, type, RecalcRefresh, -1, removed);
  };
}
