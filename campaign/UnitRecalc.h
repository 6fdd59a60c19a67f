#pragma once
// Unit recomputation: every derived field of a unit (statistics, attack class, bonus set, spell
// book, weapon and armour bonuses, threshold, health limits) from its type, level, personal
// features, equipment and bonuses. Every change of type, level, wounds or equipment ends here.
#include <cstdint>
#include <functional>
#include <vector>

#include "gamedata/Global/RulesTables.h"
#include "gamedata/Global/UnitRecord.h"

struct TMainAIOptions;

// What the unit rules read besides the unit: the rules tables, the strategic rules file (with the
// personal names), the player's personalization switch and the scenario's personalization level.
struct TUnitRules {
  const TRulesTables& Rules;
  const TMainAIOptions& AI;
  bool PlayerPersonalization = false;
  int32_t PersonalizationLevel = 1;  // 1..3

  // BonusValues: the value of a bonus type; 0 outside the table.
  int32_t BV(TBonusType bonus) const { return Rules.BonusValueByType[static_cast<size_t>(bonus)]; }
  int32_t BV(int32_t bonus) const {
    return bonus >= 0 && bonus < BonusTypeCount ? Rules.BonusValueByType[size_t(bonus)] : 0;
  }
};

// Recomputation modes.
enum : uint8_t {
  RecalcRefresh = 0,
  RecalcPromotion = 1,
  RecalcHorseLost = 2,
  RecalcNewDefault = 4,
  RecalcNewRandom = 5,
  RecalcNewChosen = 6,
  RecalcRestored = 7,
};

// Attack classes.
enum : uint8_t { AttackNone = 0, AttackMelee = 4, AttackRanged = 13, AttackMagic = 16 };

// Recomputes the unit in place. removed is cleared and receives what was taken off the unit
// (modes 0 and 1) and was not part of its previous default equipment.
void Unit_Recalc(const TUnitRules& rules, TUnit& unit, uint8_t mode, int32_t weaponCode,
                 std::vector<int32_t>& removed);
// Heavy wounds applied to health and initiative; modes 0, 4, 19, 21, 25, 26.
void Unit_ApplyEffect(TUnit& unit, uint8_t mode);
// The weapon bonus (TBonusType) of an attack class, unit kind and the items in both hands.
uint8_t Unit_CalkWeaponProficiency(const TRulesTables& rules, uint8_t attackClass, uint8_t kind,
                                   int32_t rightItem, int32_t leftItem);
// 4 melee, 13 ranged, 16 magic, 0 none, from the current statistics.
uint8_t Unit_AttackClassOf(const TUnitStats& stats);

// The first free cell of the army's battle order (columns 1..3 outer, rows 1..5 inner) that lies
// on the battle field gets the unit. cellValid is the battle field's test; without it every cell
// of the order counts.
void Unit_PlaceInFormation(int32_t (&formation)[3][6], TUnit& unit, int32_t unitNumber,
                           const std::function<bool(int32_t column, int32_t row)>& cellValid = {});

// The recompute of one type at start-up (mode 0, no weapon choice), as the rules file loader
// takes it.
std::function<void(TUnit&)> Unit_TypeRecalcHook(const TRulesTables& rules, const TMainAIOptions& ai);

// The stat modifiers of the items (accumulated together) on the current statistics, and their
// bonus bytes on the bonus set.
void Equipment_ApplyItems(const TRulesTables& rules, TUnit& unit, const int32_t* items, int32_t count);

// Round half to even of num / den (den > 0), exact on integers.
int64_t RoundRatio(int64_t num, int64_t den);
