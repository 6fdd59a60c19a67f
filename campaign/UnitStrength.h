#pragma once
// The strength rating: one number per unit weighing how long it survives against how hard it
// strikes. The strategic AI compares armies by summing it.
#include "campaign/UnitRecalc.h"

// Computes the rating (624) and the rating with the worn items' own values (626); nothing else
// of the unit changes.
void Unit_CalkStrength(const TUnitRules& rules, TUnit& unit);

// Heavy wounds applied to health and initiative (Unit_ApplyEffect) with the rating brought up to
// date: the rating weighs the scaled health, and the campaign's wound changes (battle results, the
// hourly healing, story events) recompute nothing else.
void Unit_ApplyWounds(const TUnitRules& rules, TUnit& unit, uint8_t mode);
