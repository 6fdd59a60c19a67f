#pragma once
// The two sides of a battle (TBattleArmy, the 26,024-byte record of the battle dump): filled from
// an army or a garrison with its units in battle form, its start cells and the computer
// opponent's settings; the tidying of an army's formation before a battle; and the pending
// assault's defenders' volley.
#include <cstdint>
#include <functional>

#include "campaign/Campaign.h"
#include "gamedata/Global/RulesTables.h"
#include "gamedata/Global/UnitRecord.h"

// The record's reserved places, pinned beside the named fields of its declaration.
static_assert(offsetof(TBattleArmy, Reserved17) == 17);
static_assert(offsetof(TBattleArmy, Reserved140) == 140);
static_assert(offsetof(TBattleArmy, Reserved25837) == 25837);
static_assert(offsetof(TBattleArmy, Reserved25916) == 25916);
static_assert(offsetof(TBattleArmy, Reserved25938) == 25938);
static_assert(offsetof(TBattleArmy, Reserved25964) == 25964);
static_assert(offsetof(TBattleArmy, Reserved26020) == 26020);
static_assert(offsetof(TBattleArmy, ArmyId) == 0);

// At most this many active abilities fit a unit's list; further ones are left out.
inline constexpr int32_t UnitAbilitySlots = 5;

// How army a stands to target t (an army, or -building) in the direction given; below 0 hostile.
using TRelationGet = std::function<int32_t(int32_t a, int32_t t, uint8_t direction)>;

// Fills side from ArmyTable entry army (an army or a garrison): side 1 is prepared with
// rightSide false, side 2 with true, after Army_ArrangeFormation of both armies.
void Battle_PrepareSide(const TCampaign& campaign, const TRulesTables& rules, int32_t army, bool rightSide,
                        TBattleArmy& side);
// The battle form of one roster unit.
void Unit_BattleCopy(const TRulesTables& rules, const TUnit& unit, TUnit& battleUnit);
// Exchanges two unit records; each place keeps its own formation column and row.
void Unit_Swap(TUnit& a, TUnit& b);
// Makes the army's formation, its units' cells and its roster agree, closes the roster's gaps and
// recounts its units.
void Army_ArrangeFormation(TCampaignState& state, int32_t army);
// Fills SiegeInfo for an assault of building by army; relationGet answers for the hostile armies
// standing inside the building (without it none of them shoots).
void Siege_Begin(TCampaignState& state, int32_t army, int32_t building, const TRelationGet& relationGet);
// Adds the shooting strength of an army (or garrison) to SiegeInfo's defenders' volley, which
// stops at 65,535.
void Siege_AddShooters(TCampaignState& state, int32_t army);
// The same two into a siege record of the caller's: a forecast's assault leaves the pending one alone.
void Siege_Begin(const TCampaignState& state, int32_t army, int32_t building, const TRelationGet& relationGet,
                 TSiegeInfo& siege);
void Siege_AddShooters(const TCampaignState& state, int32_t army, TSiegeInfo& siege);
