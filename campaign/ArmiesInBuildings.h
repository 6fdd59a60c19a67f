#pragma once
// A computer army inside a building: it collects the treasury, sells and buys goods, heals,
// trades weak recruits for the garrison's better units, hires, and settles in at its hour. Also
// the summary of what a building offers an army now, which the building screens read.
#include <cstdint>

#include "campaign/StrategicPlanContext.h"

enum : uint16_t {
  ServiceHealing = 0x1,
  ServiceNothingToHeal = 0x2,
  ServiceHostileRest = 0x4,
  ServiceIncomeDue = 0x8,
  ServiceIncomeLater = 0x10,
  ServiceVillageHostile = 0x20 | 0x40,
  ServiceNoKind1 = 0x100,  // ... 0x2000: no garrison unit of unit kind 1..6
  ServiceTreasury = 0x4000,
};

void AI_Army_MoveInBuilding(TStrategicAI& ai, int32_t a);
uint16_t Building_ServiceFlags(const TUnitContext& context, int32_t b, int32_t a);
