/*
 * Works out which weapons a unit's menu offers and converts a menu entry to a choice code, and
 * that code to a picture cell. WeaponMenu_PrepareType looks up a type's weapon kinds and hands
 * them to WeaponMenu_Prepare, which walks the entry table and fills a state with the same indexes.
 * The default-weapon functions produce codes in the numbering of WeaponMenu_Choice, so the two
 * must stay in step. Nothing here keeps state between calls.
 */
#include "editor/RavOzav/WeaponMenu.h"

#include <algorithm>
#include <string_view>

#include "campaign/FormationCells.h"
#include "gamedata/Global/RulesTables.h"

namespace {

constexpr int32_t KindHand = 34;  // the caster's bare hand: the "Item" kind
constexpr uint8_t ClassMelee = 4, ClassRanged = 13, ClassMagic = 16;
constexpr uint8_t KindAnimal = 4, KindMonster = 18, KindBeast = 19;

// Strips plain spaces only, from both ends; a text of nothing but spaces becomes empty.
std::u16string Trimmed(const std::u16string& text) {
  size_t a = 0, b = text.size();
  while (a < b && text[a] == u' ') ++a;
  while (b > a && text[b - 1] == u' ') --b;
  return text.substr(a, b - a);
}

}  // namespace

// clang-format off
const std::array<TWeaponMenuEntry, WeaponMenuEntries> WeaponMenu_Entries = {{
    {"ppmRandom", "Случайное", -1, 0, false, false},
    {"N1", "-", -1, 0, false, false},
    {"ppmSword", "Меч", 0, 0, false, false},
    {"ppmSwordDagger", "Меч и кинжал", 0, 0, true, false},
    {"ppmAxe", "Топор", 1, 0, false, false},
    {"ppmAxeDagger", "Топор и кинжал", 1, 0, true, false},
    {"ppmCrowbill", "Клевец", 2, 0, false, false},
    {"ppmCrowbillDagger", "Клевец и кинжал", 2, 0, true, false},
    {"ppmMace", "Булава", 3, 0, false, false},
    {"ppmMaceDagger", "Булава и кинжал", 3, 0, true, false},
    {"ppmDagger", "Кинжал", 4, 0, false, false},
    {"ppmPole", "Шест", 5, 0, false, false},
    {"ppmPitchfork", "Вилы", 6, 0, false, false},
    {"ppmSpear", "Копьё", 7, 0, false, false},
    {"ppmLongsword", "Двуручный меч", 8, 0, false, false},
    {"ppmHalberd", "Алебарда", 9, 0, false, false},
    {"ppmHammer", "Молот", 10, 0, false, false},
    {"ppmPike", "Пика", 11, 0, false, false},
    {"ppmLance", "Рыцарское копьё", 12, 0, false, false},
    {"ppmSpectral", "Призрачное оружие", 13, 0, false, false},
    {"ppmClaws", "Когти", -1, 0, false, false},
    {"ppmPaw", "Лапы", -1, 0, false, false},
    {"ppmSling", "Праща", 14, 0, false, false},
    {"ppmBow", "Лук", 15, 0, false, false},
    {"ppmArbalet", "Арбалет", 16, 0, false, false},
    {"ppmGun", "Ружьё", 17, 0, false, false},
    {"ppmCanon", "Пушка", 18, 0, false, false},
    {"ppmHand", "Рука", KindHand, 0, false, true},
    {"ppmHand1", "Рука - 1", KindHand, 1, false, true},
    {"ppmHand2", "Рука - 2", KindHand, 2, false, true},
    {"ppmHand3", "Рука - 3", KindHand, 3, false, true},
    {"ppmHand4", "Рука - 4", KindHand, 4, false, true},
    {"ppmHand5", "Рука - 5", KindHand, 5, false, true},
    {"ppmStaff", "Посох", 19, 0, false, true},
    {"ppmStaff1", "Посох - 1", 19, 1, false, true},
    {"ppmStaff2", "Посох - 2", 19, 2, false, true},
    {"ppmStaff3", "Посох - 3", 19, 3, false, true},
    {"ppmStaff4", "Посох - 4", 19, 4, false, true},
    {"ppmStaff5", "Посох - 5", 19, 5, false, true},
    {"ppmWand", "Жезл", 20, 0, false, true},
    {"ppmWand1", "Жезл - 1", 20, 1, false, true},
    {"ppmWand2", "Жезл - 2", 20, 2, false, true},
    {"ppmWand3", "Жезл - 3", 20, 3, false, true},
    {"ppmWand4", "Жезл - 4", 20, 4, false, true},
    {"ppmWand5", "Жезл - 5", 20, 5, false, true},
    {"ppmBook", "Книга", 21, 0, false, true},
    {"ppmBook1", "Книга - 1", 21, 1, false, true},
    {"ppmBook2", "Книга - 2", 21, 2, false, true},
    {"ppmBook3", "Книга - 3", 21, 3, false, true},
    {"ppmBook4", "Книга - 4", 21, 4, false, true},
    {"ppmBook5", "Книга - 5", 21, 5, false, true},
}};
// clang-format on

TWeaponMenuState WeaponMenu_Prepare(const TUnit& unit, TItemKindSet kinds, bool allowRandom,
                                    const TRulesTables* rules,
                                    const std::array<std::u16string, WeaponMenuEntries>& captions) {
  TWeaponMenuState state;
  state.Caption = captions;
  const uint8_t attackClass = unit.AttackClass, kind = unit.Kind, school = unit.MagicSchool;
  const bool dagger = unit.Dagger != 0;
  // Counts the kinds in the set, since a random pick is offered only when there are at least two
  // to pick from.
  int32_t plainKinds = 0;
  for (int32_t k = 0; k < 32; ++k) plainKinds += ItemKindSet_Has(kinds, k);
  // A caster entry needs both the magic class and a non-zero school; otherwise the loop skips it,
  // with its caption as passed in.
  const bool caster = attackClass == ClassMagic && school != 0;
  for (size_t i = 0; i < WeaponMenu_Entries.size(); ++i) {
    const TWeaponMenuEntry& e = WeaponMenu_Entries[i];
    const std::string_view name = e.Name;
    bool& visible = state.Visible[i];
    // Random, claws and paw are told apart by name because they share Kind -1 with the separator.
    // The separator matches no branch and stays invisible in this state.
    if (name == "ppmRandom") {
      visible = allowRandom && plainKinds >= 2;
    } else if (name == "ppmClaws") {
      visible = kinds != 0 && attackClass == ClassMelee && kind == KindAnimal;
    } else if (name == "ppmPaw") {
      visible = kinds != 0 && attackClass == ClassMelee && (kind == KindMonster || kind == KindBeast);
    } else if (e.Caster) {
      if (!caster) continue;
      if (e.Preset > 0) {
        // The caption names the school's preset; the numbered entries stay hidden.
        const std::u16string& own = captions[i];
        std::u16string preset;
        // The school is checked against the table's size before it is used as an index; without
        // rules or with a school past the end, the preset name stays empty.
        if (rules && school < SpellPresetSchools) preset = rules->SpellPresetNames[school][size_t(e.Preset)];
        // Only the part before the first hyphen is kept: "Посох - 3" becomes "Посох", then " - "
        // and the preset name. A caption without a hyphen is kept whole, as find then returns
        // npos.
        state.Caption[i] = Trimmed(own.substr(0, own.find(u'-'))) + u" - " + preset;
        continue;
      }
      // The bare hand is offered to a caster with any weapon kind at all, not only when its own
      // kind is in the set.
      visible = ItemKindSet_Has(kinds, e.Kind) || (e.Kind == KindHand && kinds != 0);
    } else if (e.Kind >= 0) {
      visible = ItemKindSet_Has(kinds, e.Kind) && (!e.Dagger || dagger);
    }
  }
  return state;
}

TWeaponMenuState WeaponMenu_PrepareType(const TRulesTables& rules, int32_t typeIndex, bool allowRandom,
                                        const std::array<std::u16string, WeaponMenuEntries>& captions) {
  TItemKindSet kinds = 0;
  // When the lookup fails, the type table is not read: nothing is visible and the captions come
  // back unchanged.
  if (!Unit_WeaponKindsByIndex(rules, typeIndex, kinds)) {
    TWeaponMenuState none;
    none.Caption = captions;
    return none;
  }
  return WeaponMenu_Prepare(rules.UnitTypeTable[typeIndex], kinds, allowRandom, &rules, captions);
}

// The named entries are settled first, because random, claws and paw also have Kind -1 and would
// otherwise return 0 like the separator.
int32_t WeaponMenu_Choice(const TWeaponMenuEntry& e) {
  const std::string_view name = e.Name;
  if (name == "ppmRandom") return -1;
  if (name == "ppmClaws") return 19;
  if (name == "ppmPaw") return 20;
  // Each caster kind takes six consecutive codes, the plain one and its five presets. Wand preset
  // 3 has Kind 20, so 32 + 6 * 1 + 3 = 41; hand preset 2 gives 28.
  if (e.Caster) return (e.Kind == KindHand ? 26 : 32 + 6 * (e.Kind - 19)) + e.Preset;
  if (e.Kind < 0) return 0;
  // Must come before the plain case, as both variants share a Kind: the sword is 1, the sword with
  // dagger 15.
  if (e.Dagger) return e.Kind + 15;
  return e.Kind <= 13 ? e.Kind + 1 : e.Kind + 7;  // the shooting kinds 14..18 are 21..25
}

int32_t WeaponImage_Cell(bool hasWeapon, int32_t choice) {
  if (!hasWeapon || choice == 0) return -1;
  if (choice < 0) return WeaponImage_RandomCell;
  // Codes start at 1 and cells at 0. The highest menu code, 49 for book preset 5, gives cell 48,
  // just before the random cell.
  return choice - 1;
}

int32_t DefaultWeapon_OfUnit(const TUnit& unit) {
  const int32_t code = unit.Bonus[2];  // the weapon code
  switch (unit.AttackClass) {
    case ClassMelee:
    case ClassRanged:
      return code - 113;
    case ClassMagic:
      // The integer division drops the preset and leaves the plain entry of the group: code 147
      // gives 8 / 6 * 6 + 26 = 32, the plain staff.
      return (code - 139) / 6 * 6 + 26;
    default:
      return 0;
  }
}

int32_t DefaultWeapon_OfType(const TRulesTables& rules, int32_t typeIndex) {
  // Negative type indexes are valid too, so the range is checked on both sides of zero.
  if (typeIndex < -MaxUnitTypes || typeIndex > MaxUnitTypes) return 0;
  return DefaultWeapon_OfUnit(rules.UnitTypeTable[typeIndex]);
}
