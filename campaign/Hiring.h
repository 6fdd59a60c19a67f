#pragma once
// Units coming into an army: added from a unit group, hired from a building's hire slot, or
// assigned a new type; the recruit limit with the daily income and upkeep it goes with; and the
// computer armies' valuation of a hire slot.
#include <cstdint>

#include "gamedata/Global/UnitRecord.h"

struct TUnitContext;

// Hiring and adding fill roster places 1..12 only.
constexpr int32_t HireablePlaces = 12;

// True when a's units of hire class 0 or 5, living or not, are fewer than its recruit limit.
bool Army_HasRoom(const TUnitContext& context, int32_t a);
// The building's hire level when a's behaviour may hire in a building of its kind, else 0.
int32_t Building_HireLevelFor(const TUnitContext& context, int32_t a, int32_t b);
// Recomputes recruit limit, income, upkeep, balance and owned castles of a, and of b when b is
// 0 or above and not a.
void Army_RecalcLimits(const TUnitContext& context, int32_t a, int32_t b);
// 1 + the tAlchemy value / 100 when a's leader has the talent, else 1.
float Army_AlchemyFactor(const TUnitContext& context, int32_t a);
// target = source with the type index set, recomputed as a new unit of that type.
void Unit_Assign(const TUnitContext& context, const TUnit& source, int32_t type, TUnit& target);
// The unit that hire slot s (1..9) of building b offers.
void Unit_CreateFromHireSlot(const TUnitContext& context, int32_t b, int32_t s, TUnit& unit);
// Copies the unit of slot s into a's first free place among 1..12; the place, 0 when none is
// free or the slot offers no unit. The slot's count and the price are the caller's.
int32_t Army_HireUnit(const TUnitContext& context, int32_t a, int32_t b, int32_t s);
// A new unit of the type in a's first free place among 1..12; the place, 0 when none is free.
int32_t Army_AddUnit(const TUnitContext& context, int32_t a, int32_t type, int32_t hireClass,
                     const uint8_t (&options)[4]);
int32_t Army_AddUnitOfClass(const TUnitContext& context, int32_t a, int32_t type, int32_t hireClass);

// What a hire slot is weighed against: a's living units' strength without equipment by attack
// class (ranged x 3 / 2, magic x 2), their counts and the total.
struct THireStrengthSums {
  int64_t Melee = 0;
  int64_t Ranged = 0;
  int64_t Magic = 0;
  int32_t MeleeCount = 0;
  int32_t RangedCount = 0;
  int32_t MagicCount = 0;
  int64_t Total() const { return Melee + Ranged + Magic; }
};
THireStrengthSums Army_HireStrengthSums(const TUnitContext& context, int32_t a);
// The hire score table: how a leader of one kind values a unit of another (0 no).
int32_t AI_HireKindScore(uint8_t leaderKind, uint8_t unitKind, bool ownsBuilding);
// The value to army a of hiring from slot s of building b; 0 means no.
int64_t AI_HireSlotScore(const TUnitContext& context, int32_t b, int32_t s, int32_t a,
                         const THireStrengthSums& sums);
