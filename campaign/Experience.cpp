/*
 * Turns collected experience into levels and spends waiting level-ups on hero skills, new unit
 * types or plain levels. Unit_LevelUp has two paths: choice -1 pays for the levels reached and,
 * for units that can choose, counts them in PendingUpgrades; other choices spend one. Both end in
 * Unit_Recalc, so the level, type, talents and spells have to be written before it. Random picks
 * come from AI_RandomInt.
 */
#include "campaign/Experience.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "campaign/AIRandom.h"

namespace {

bool IsHeroType(int32_t typeIndex) { return typeIndex >= 1 && typeIndex <= 6; }

const TSpell* SpellOf(const TRulesTables& rules, int32_t spell) {
  return spell >= 1 && spell <= std::min(rules.SpellCount, MaxSpells) ? &rules.SpellTable[spell] : nullptr;
}

// Spell 0 would match an empty entry, so LearnSpells tests Previous > 0 before asking.
bool Knows(const TUnit& unit, int32_t spell) {
  for (const TUnitSpell& entry : unit.SpellBook)
    if (entry.Spell == spell) return true;
  return false;
}

// Called before the unit is recomputed: its school and preset are still those of the type it had,
// while the bound comes from its (possibly new) type.
void LearnSpells(const TRulesTables& rules, TUnit& unit) {
  if (!TRangeArray<TUnit, -MaxUnitTypes, MaxUnitTypes>::InRange(unit.TypeIndex)) return;
  const TUnit& type = rules.UnitTypeTable[unit.TypeIndex];
  const int32_t school = unit.MagicSchool;
  if (school < 1 || school > 8) return;
  // The book is filled up to one spell less than the type's level: level 4 allows 3, level 1 none.
  const int32_t bound = std::min(type.Level - 1, UnitSpellBookSize);
  const int32_t preset = unit.SpellPreset;
  if (preset == 0) {
    const TSchoolBattleSpells& list = rules.SchoolBattleSpells[size_t(school)];
    const int32_t listCount = std::clamp(list.Count, 0, MaxSchoolBattleSpells);
    int32_t known = 0;
    for (const TUnitSpell& entry : unit.SpellBook)
      if (entry.Spell != 0) ++known;
    while (known < bound && known < UnitSpellBookSize) {
      int32_t candidates[MaxSchoolBattleSpells];
      int32_t count = 0;
      // A candidate is a spell not yet known whose Previous is known, so an empty book gains
      // nothing here. The list is rebuilt each round because a spell just learned can open the
      // next one.
      for (int32_t i = 0; i < listCount; ++i) {
        const TSpell* spell = SpellOf(rules, list.Spells[i]);
        if (spell && spell->Previous > 0 && Knows(unit, spell->Previous) && !Knows(unit, list.Spells[i]))
          candidates[count++] = list.Spells[i];
      }
      if (count == 0) break;
      const int32_t chosen = candidates[AI_RandomInt(count)];
      // Entry known + 1; in a book with a gap that entry may hold a spell, which must not be lost:
      // the first empty entry takes the new one then.
      TUnitSpell* target = &unit.SpellBook[size_t(known)];
      if (target->Spell != 0)
        for (TUnitSpell& entry : unit.SpellBook)
          if (entry.Spell == 0) {
            target = &entry;
            break;
          }
      *target = {chosen, 1};
      ++known;
    }
  } else if (preset <= SpellPresetsPerSchool) {
    const auto& values = rules.SpellPresetValues[size_t(school)][size_t(preset)];
    // A preset writes its entries by position, replacing what stood there; values of 0 or less
    // leave the entry alone.
    for (int32_t j = 1; j <= bound; ++j)
      if (values[size_t(j)] > 0) unit.SpellBook[j - 1] = {values[size_t(j)], 1};
  }
}

}  // namespace

int32_t Unit_LevelThreshold(const TUnit& unit, int32_t level) {
  // StartExpirience 100 and LevelMultipler 120 at level 2 give 144, which becomes 28.8, rounds to
  // 29 and returns 145.
  const double value = std::nearbyint(double(unit.StartExpirience) *
                                      std::pow(double(unit.LevelMultipler) / 100.0, double(level)) / 5.0) *
                       5.0;
  // Only NaN differs from itself, and it has to be caught before the conversion to an integer. The
  // upper limit is the largest multiple of 5 that fits, 2147483645.
  if (!(value == value)) return 1;
  return int32_t(std::clamp(value, 1.0, double(std::numeric_limits<int32_t>::max() / 5 * 5)));
}

bool Unit_CanChoose(const TUnit& unit) {
  return IsHeroType(unit.TypeIndex) || unit.NextUnit[0] != 0 || unit.NextUnit[1] != 0 ||
         unit.NextUnit[2] != 0;
}

void Unit_LevelUp(const TUnitContext& context, int32_t army, int32_t place, int32_t choice,
                  std::vector<int32_t>& removed) {
  removed.clear();
  TUnit* found = context.Place(army, place);
  if (!found || found->TypeIndex == 0 || found->Health == 0) return;
  TUnit& unit = *found;
  const TRulesTables& rules = context.Rules;
  const TUnitRules unitRules = context.UnitRules();
  const bool canChoose = Unit_CanChoose(unit);
  // A threshold of 0 would let the loop below grant levels without using up experience.
  unit.NextLevelExperience = std::max(unit.NextLevelExperience, 1);

  if (choice == -1) {
    if (unit.NextLevelExperience > unit.Experience) return;
    if (canChoose && unit.PendingUpgrades < 0) unit.PendingUpgrades = 0;
    // With thresholds 100, 120 and 145, 250 experience gives two levels and leaves 30. Experience
    // beyond the cap on levels stays for the next call.
    for (int32_t levels = 0; levels < LevelUp_MaxLevelsPerCall && unit.NextLevelExperience <= unit.Experience;
         ++levels) {
      ++unit.ExperienceLevel;
      if (canChoose) ++unit.PendingUpgrades;
      unit.Experience -= unit.NextLevelExperience;
      unit.NextLevelExperience = Unit_LevelThreshold(unit, unit.ExperienceLevel);
      unit.NewLevelUnseen = 1;
    }
    Unit_Recalc(unitRules, unit, RecalcPromotion, -1, removed);
    removed.clear();  // the items an automatic level-up takes off are dropped
    return;
  }

  if (unit.PendingUpgrades <= 0 && unit.NextLevelExperience > unit.Experience) return;
  if (IsHeroType(unit.TypeIndex)) {
    if (choice / 100 == 0) choice = 0;
    // Hero types 1 to 6 have their own groups 14 to 19 and share groups 20 and 21.
    const int32_t groups[3] = {unit.TypeIndex + 13, 20, 21};
    std::vector<int32_t> candidates;
    for (int32_t group : groups) {
      if (group < 1 || group > BonusGroups) continue;
      const int32_t places = std::clamp(rules.BonusGroupCounts[group], 0, BonusPlaces);
      for (int32_t p = 1; p <= places; ++p) {
        const int32_t previous = rules.BonusTTXTable[group][p].Previous;
        bool open = previous == 0;
        // A skill with a predecessor is open only if that lies in the same group and the unit has
        // its bonus.
        if (previous >= 1 && previous <= places) {
          const uint8_t needed = rules.BonusTTXTable[group][previous].Type;
          open = needed < BonusSetBytes * 8 && BonusSet_Has(unit.BonusSet, needed);
        }
        if (open) candidates.push_back(group * 100 + p);
      }
    }
    if (choice == 0 && !candidates.empty())
      choice = candidates[size_t(AI_RandomInt(int32_t(candidates.size())))];
    const int32_t group = choice / 100, entry = choice % 100;
    // The oldest waiting level is filled first: level 5 with 2 waiting writes position 3, and the
    // next choice writes 4.
    const int32_t position = unit.ExperienceLevel - unit.PendingUpgrades;
    // A position outside the 24 skill bytes is refused.
    if (choice > 0 && group >= 1 && group <= BonusGroups && entry >= 1 && position >= 0 && position < 24)
      unit.Talents[position] = rules.BonusTTXTable[group][entry].Type;
  } else {
    if (choice == 0 && TRangeArray<TUnit, -MaxUnitTypes, MaxUnitTypes>::InRange(unit.TypeIndex)) {
      std::vector<int32_t> upgrades;
      for (int32_t next : rules.UnitTypeTable[unit.TypeIndex].NextUnit)
        if (next > 0) upgrades.push_back(next);
      if (!upgrades.empty()) choice = upgrades[size_t(AI_RandomInt(int32_t(upgrades.size())))];
    }
    // A choice that is no unit type, including 0 when the type has no upgrades, becomes a plain
    // level.
    if (choice < 1 || choice > std::min(rules.UnitCount, MaxUnitTypes)) {
      ++unit.ExperienceLevel;
    } else {
      unit.TypeIndex = choice;
      unit.ExperienceLevel = 0;
    }
    if (unit.AttackClass == AttackMagic) LearnSpells(rules, unit);
  }
  // Levels counted by the automatic path were paid for there, so experience is taken only if the
  // threshold is still reached.
  if (unit.NextLevelExperience <= unit.Experience) unit.Experience -= unit.NextLevelExperience;
  Unit_Recalc(unitRules, unit, RecalcPromotion, -1, removed);
  context.Inventory_Append(army, removed);
  removed.clear();  // already in the inventory
  // Lowered only now because the talent position above depends on it.
  if (unit.PendingUpgrades > 0) --unit.PendingUpgrades;
  if (unit.PendingUpgrades == 0) unit.NewLevelUnseen = 0;
  if (place == 1 && army <= context.Campaign.State.ArmyCount && context.Services.Army_UpdateOnMap)
    context.Services.Army_UpdateOnMap(army);
}
