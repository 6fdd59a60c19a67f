#pragma once
// Income, treasuries and upkeep. Without treasuries a building's income goes to its owner army
// every day; with them it gathers in the building up to a reserve limit, small buildings pass
// theirs to the nearest strong building of the same owner, and armies collect by visiting. The
// hero's wealth damps his income and raises his prices; small buildings change sides when a
// hostile neighbour has pressed them long enough.
#include <cstdint>

struct TCampaign;
struct TUnitContext;
struct TEconomyServices;

// b's daily income for army a: income value x HeroIncome (a = 0) or EnemyIncome div 100.
int32_t Building_CalkIncome(const TCampaign& campaign, int32_t a, int32_t b);
// b's reserve limit: its income for its owner x the reserve percent of its kind div 100.
int32_t Building_ReserveLimit(const TCampaign& campaign, int32_t b);
// The amount corrected for the hero's average gold of the last 24 hours: mode 1 raises a price,
// mode 0 lowers an income. A wealth norm of 0 corrects nothing.
int32_t Economy_CalkGoldCorrection(const TCampaign& campaign, uint8_t mode, int32_t amount);
// Income, treasuries and (daily = 1) upkeep of the day; daily = 0 for the priming passes at start.
void Economy_DailyTick(const TUnitContext& context, uint8_t daily);
// With treasuries: a takes b's treasury.
void Building_CollectTreasury(const TCampaign& campaign, int32_t a, int32_t b);
// When b collects in person and its income is due: a takes the income times the tFeudal value
// and the treasury, and the next collection is due that many days + 2 later.
void Building_CollectIncome(const TUnitContext& context, int32_t a, int32_t b);
// Small buildings changing sides under the pressure of hostile linked buildings.
void Buildings_HourlyTick(const TUnitContext& context, const TEconomyServices& services);
