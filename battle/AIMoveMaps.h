#pragma once
// The battle AI's move maps: steps from a start cell flooded over the free cells, cut down to the
// cells from which a unit can strike, the best-cell searches over a cell map, and the engaged
// flag. Plain computation over the battle state; nothing here allocates.
#include <cstdint>

#include "battle/BattleField.h"
#include "battle/BattleState.h"

// Values of a move map besides the step counts 0..776.
inline constexpr int32_t MoveMapFree = 777;      // free, not (or no longer) reached
inline constexpr int32_t MoveMapHeld = 888;      // held by a living unit
inline constexpr int32_t MoveMapOffField = 999;  // not one of the 30 cells
inline constexpr int32_t MoveMapNoTarget = 666;  // distance when no target can be reached

// Side 1, 2: flood from the unit's cell, the free cell counted empty; side 0: flood from the free
// cell. The flood stops after a round whose last numbered cell is the stop cell.
void Battle_CalkMoveMap(const TBattleState& state, int32_t side, int32_t unit, TCellMap& map,
                        const TCell& stop, const TCell& free);
void Battle_CalkMoveMapFree(const TBattleState& state, int32_t side, int32_t unit, TCellMap& map,
                            const TCell& free);
void Battle_CalkUnitMoveMap(const TBattleState& state, int32_t side, int32_t unit, TCellMap& map);

// Frees numbered cells no longer linked to the start.
void MoveMap_Prune(TCellMap& map);
// The fewest steps to a cell from which the unit reaches a target (MoveMapNoTarget when none);
// for a melee unit, or with trim, the map keeps only the routes to such cells.
int32_t MoveMap_TrimToAttack(const TBattleState& state, int32_t side, int32_t unit, bool trim,
                             const TCell& excluded, TCellMap& map);
int32_t MoveMap_TrimToNearestAttack(const TBattleState& state, int32_t side, int32_t unit, bool trim,
                                    TCellMap& map);
// The largest step count of the map; 0 when none.
int32_t MoveMap_MaxDistance(const TCellMap& map);
// The cell with the smallest positive entry in scan order, first of equals; (0, 0) when none.
TCell CellMap_FindMinPositive(const TCellMap& map);

// 1 when an enemy (for an insane unit: an ally) stands next to the unit, else 0.
void BattleUnit_CalkEngaged(TBattleState& state, int32_t side, int32_t unit);

// Reach directions of the unit: 18 with a pike, else 6.
int32_t BattleUnit_Reach(const TBattleState& state, int32_t side, int32_t unit);
// The side the unit fights: its own when insane, else the other.
int32_t BattleUnit_EnemySide(const TBattleState& state, int32_t side, int32_t unit);
// Whether a living unit of targetSide stands on the cell.
bool Cell_HoldsLivingOf(const TBattleState& state, const TCell& cell, int32_t targetSide);

// What the battle AI did, counted per thread for the benchmarks.
struct TBattleAICounters {
  int64_t Decisions = 0;
  int64_t Hits = 0;
  int64_t ForecastPasses = 0;
  int64_t Floods = 0;
};
TBattleAICounters& BattleAI_Counters();
