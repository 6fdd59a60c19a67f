#pragma once
// The hero kept between the scenarios of a campaign: stored before the next scenario is read and
// put into it after its start, as the next scenario's header switches allow.
#include "campaign/EquipmentOps.h"

// Keeps the clock, the hero's army, gold, inventory and roster and the event variables.
void Hero_StoreCarryOver(const TUnitContext& context);
// Puts the kept hero into the started scenario and clears the kept state.
void Hero_ApplyCarryOver(const TUnitContext& context);
