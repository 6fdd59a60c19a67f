#include "gamedata/Global/RulesTables.h"

TRulesTables& GameRules() {
  // Held on the heap: the tables are over a megabyte.
  static const std::unique_ptr<TRulesTables> rules = std::make_unique<TRulesTables>();
  return *rules;
}

bool BonusType_IsKindMarker(int32_t bonus) {
  return (bonus >= static_cast<int32_t>(TBonusType::bSword) &&
          bonus <= static_cast<int32_t>(TBonusType::bHand)) ||
         bonus == static_cast<int32_t>(TBonusType::bStaff) ||
         bonus == static_cast<int32_t>(TBonusType::bWand) ||
         bonus == static_cast<int32_t>(TBonusType::bBook) ||
         (bonus >= static_cast<int32_t>(TBonusType::bClothes) &&
          bonus <= static_cast<int32_t>(TBonusType::bHeavyArmor));
}
