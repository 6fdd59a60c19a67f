#pragma once
// The weapon choice menu without a window: which entries a unit may pick from, the captions of the
// caster entries, the picture cell of a choice and a unit type's default choice.
#include <array>
#include <cstdint>
#include <string>

#include "campaign/Equipment.h"

struct TRulesTables;
struct TUnit;

// The menu's entries in menu order: "Случайное", a separator, the weapons, then the four caster
// entries each followed by its five numbered presets.
inline constexpr int32_t WeaponMenuEntries = 2 + 25 + 4 * 6;
struct TWeaponMenuEntry {
  const char* Name;     // the component name, ppm...
  const char* Caption;  // before the texts are read
  int32_t Kind;         // item kind the entry needs; -1 none (random, separator, claws, paw)
  int32_t Preset;       // 1..5 for a numbered caster entry, else 0
  bool Dagger;          // the weapon with a dagger in the second hand
  bool Caster;
};
extern const std::array<TWeaponMenuEntry, WeaponMenuEntries> WeaponMenu_Entries;

struct TWeaponMenuState {
  std::array<bool, WeaponMenuEntries> Visible{};
  std::array<std::u16string, WeaponMenuEntries> Caption{};  // set for the numbered caster entries
};

// The menu for a unit with the weapon-kind set: captions holds the entries' current captions (the
// numbered caster entries get theirs rebuilt from the school's preset names).
TWeaponMenuState WeaponMenu_Prepare(const TUnit& unit, TItemKindSet kinds, bool allowRandom,
                                    const TRulesTables* rules,
                                    const std::array<std::u16string, WeaponMenuEntries>& captions);
// The same for a unit type index; an index outside -255..255 offers nothing.
TWeaponMenuState WeaponMenu_PrepareType(const TRulesTables& rules, int32_t typeIndex, bool allowRandom,
                                        const std::array<std::u16string, WeaponMenuEntries>& captions);

// The weapon choice an entry stands for (its Tag): -1 random, 1..14 a melee weapon, 15..18 one with
// a dagger, 19 claws, 20 paws, 21..25 the shooting weapons, then the hand, staff, wand and book, six
// codes each (26, 32, 38, 44, and their five presets after each); 0 for the separator.
int32_t WeaponMenu_Choice(const TWeaponMenuEntry& entry);

// The cell of the weapon strip a choice shows: -1 for the empty picture, else the cell.
int32_t WeaponImage_Cell(bool hasWeapon, int32_t choice);
inline constexpr int32_t WeaponImage_RandomCell = 49;

// The choice a new unit of the type carries: by its attack class and weapon code; 0 none (and for
// an index outside the table).
int32_t DefaultWeapon_OfUnit(const TUnit& unit);
int32_t DefaultWeapon_OfType(const TRulesTables& rules, int32_t typeIndex);
