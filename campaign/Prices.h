#pragma once
// Gold prices: hiring in a building, healing, daily upkeep, pocket money and item trade.
#include <cstdint>

#include "campaign/EquipmentOps.h"

int32_t Building_CalkHirePrice(const TUnitContext& context, int32_t building, int32_t slot, int32_t army);
// action 0 only prices; 3 also heals and takes the gold when the army has enough.
int32_t Unit_CalkHealingCost(const TUnitContext& context, int32_t army, int32_t place, uint8_t action);
int32_t Unit_CalkMaintenance(const TMainAIOptions& rules, const TUnit& unit);
int32_t Unit_CalkPocketMoney(const TMainAIOptions& rules, const TUnit& unit);
// direction 0 buys (the army pays), 1 sells (the army receives).
int32_t Item_CalkPrice(const TUnitContext& context, uint8_t direction, int32_t item, int32_t army,
                       int32_t building);
// The building's trade switch for the item's kind and subtype; false for kinds without one.
bool Building_TradesItemGroup(const TMapBuilding& building, const TItems& item);
