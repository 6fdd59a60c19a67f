#include "gamedata/Global/RulesNames.h"

#include <string>
#include <unordered_map>

TBonusType BonusType_FromName(std::string_view name) {
  // Every unit, item and spell names its bonuses; a map keeps that from scanning 203 names each.
  static const std::unordered_map<std::string_view, int32_t> byName = [] {
    std::unordered_map<std::string_view, int32_t> map;
    for (int32_t i = 1; i < BonusTypeCount; ++i) map[BonusTypeNames[static_cast<size_t>(i)]] = i;
    return map;
  }();
  const auto found = byName.find(name);
  return static_cast<TBonusType>(found == byName.end() ? 0 : found->second);
}
