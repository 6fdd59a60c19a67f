#pragma once
// Small readings of unit records and tables shared by the action rules.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "battle/BattleState.h"
#include "gamedata/Global/RulesTables.h"

inline int64_t RoundHalfEven(long double value) {
  if (!(value == value)) return 0;
  constexpr long double kMax = 9.2e18L;
  // llrint rounds as nearbyint does (halves to even) without saving the floating-point
  // environment, which made nearbyint on long double the forecasts' largest cost.
  return static_cast<int64_t>(std::llrint(std::clamp(value, -kMax, kMax)));
}
inline int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
inline int16_t ClampToInt16(int64_t v) {
  return static_cast<int16_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// The weapon bonus of the unit's current bonus slots.
inline uint8_t WeaponKind(const TUnit& u) { return u.CurrentBonus[2]; }

// The battle AI's attack value of the unit, unsigned 16-bit inside its forecast.
inline int32_t BattleUnit_AttackValue(const TUnit& u) {
  uint16_t v;
  std::memcpy(&v, u.Forecast + 84, sizeof v);
  return v;
}
// The forecast's experience value, x 10000.
inline int64_t BattleUnit_ForecastValueField(const TUnit& u) {
  int64_t v;
  std::memcpy(&v, u.Forecast, sizeof v);
  return v;
}

// Armour damage as a fraction x 10000, kept behind the first effect place.
inline int64_t Unit_ArmourDamage(const TUnit& u) {
  int64_t v;
  std::memcpy(&v, u.EffectSlot0 + 8, sizeof v);
  return v;
}
inline void Unit_SetArmourDamage(TUnit& u, int64_t v) { std::memcpy(u.EffectSlot0 + 8, &v, sizeof v); }

inline const TSpell* Spell_Of(const TRulesTables& rules, int32_t spell) {
  if (spell < 1 || spell > std::min(rules.SpellCount, MaxSpells)) return nullptr;
  return &rules.SpellTable[spell];
}

inline bool IsDeathReaction(int32_t code) {
  return code == mDie || code == mHorseDie || code == mDieGhost || code == mDieGhostHorse;
}

// The other side.
inline int32_t OtherSide(int32_t side) { return side == 1 ? 2 : 1; }
