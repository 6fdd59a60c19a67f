#include "gamedata/Global/RulesNames.h"

TBonusType BonusType_FromName(std::string_view name) {
  int32_t found = 0;
  for (int32_t i = 1; i < BonusTypeCount; ++i)
    if (BonusTypeNames[i] == name) found = i;
  return static_cast<TBonusType>(found);
}
