#pragma once
// A map building's running record: set up from its scenario record with its garrison, and
// restocked once per game day: the scenario's fixed goods stay, the rest of the stock is rolled
// anew from the item table by the trade settings, and every hire slot gains a unit when its
// refill period has passed (garrison slots put theirs straight into the garrison).
#include <cstdint>

#include "gamedata/Global/UnitRecord.h"

struct TUnitContext;
struct TMainAIOptions;
struct TRulesTables;
struct TItems;
struct TMapBuilding;

constexpr int32_t BuildingGoodsPlaces = 40;
constexpr int32_t BuildingHireSlots = 9;

// Fills building b's record and its garrison from the scenario record.
void Building_InitState(const TUnitContext& context, int32_t b);
// Restocks every building; full = 1 also rebuilds the fixed goods (scenario start).
void Buildings_DailyRestock(const TUnitContext& context, uint8_t full);
// Fills the free places of b's 40 goods with items rolled by b's trade settings; b 0 rolls by the
// map's record 0 (the editor's market test).
void Building_RollGoods(const TUnitContext& context, int32_t b, int32_t (&goods)[BuildingGoodsPlaces]);
// The day's refill of b's hire slots.
void Building_RestockHireSlots(const TUnitContext& context, int32_t b);
// Whether slot s (1..9) of b gets a unit today (whole game days); g is b's garrison.
bool HireSlot_ReadyToday(const TUnitContext& context, int32_t b, int32_t s, int32_t today, int32_t g);
// The unit type of a slot code: the code itself below 250, else a weighted draw from pool
// code - 250; 0 when the pool is empty.
int32_t HireSlot_PickType(const TMainAIOptions& rules, int32_t code);
// Slots 1..9 with a unit code, not garrison slots, open to army a (0: the hero).
int32_t Building_CountHireSlots(const TUnitContext& context, int32_t b, int32_t a);
// b's trade switch for the kind and subtype of the item reference.
bool Building_TradesItemKind(const TUnitContext& context, int32_t b, int32_t item);
// Orders b's 40 places by cost, dearest first; fixed and empty places count as cost 0.
void Building_SortGoodsByCost(const TUnitContext& context, int32_t b);
