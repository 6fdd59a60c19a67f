#pragma once
// The battle test's set-up: four cell maps over the 7 x 6 grid (x-major, x -3..3 then y 1..6)
// and the two sides. Written whole as the battle dump and its first four maps as the layout
// file, so every byte keeps its place.
#include <cstddef>
#include <cstdint>

#include "battle/BattleState.h"
#include "gamedata/Global/UnitRecord.h"

#pragma pack(push, 1)
struct TBattleTestSetup {
  TCellMap CellUnit;    // +n unit n of side 1, -n unit n of side 2, 0 empty
  TCellMap CellType;    // unit type index of that unit
  TCellMap CellWeapon;  // weapon choice code of that unit
  TCellMap CellLevel;   // level 0..7 of that unit
  TBattleArmy Side1;    // the lower army (rows -1..-3)
  TBattleArmy Side2;    // the upper army (rows 1..3)
};
#pragma pack(pop)

inline constexpr int32_t BattleTestCellMapBytes = 168;
inline constexpr int32_t BattleTestLayoutBytes = 4 * BattleTestCellMapBytes;
inline constexpr int32_t BattleTestSetupBytes = 52720;
static_assert(sizeof(TCellMap) == BattleTestCellMapBytes);
static_assert(sizeof(TBattleTestSetup) == BattleTestSetupBytes);
static_assert(offsetof(TBattleTestSetup, CellType) == 168);
static_assert(offsetof(TBattleTestSetup, CellWeapon) == 336);
static_assert(offsetof(TBattleTestSetup, CellLevel) == 504);
static_assert(offsetof(TBattleTestSetup, Side1) == BattleTestLayoutBytes);
static_assert(offsetof(TBattleTestSetup, Side2) == BattleTestLayoutBytes + sizeof(TBattleArmy));

// Side 1 or 2 of the set-up.
inline TBattleArmy& BattleTest_Side(TBattleTestSetup& setup, int32_t side) {
  return side == 1 ? setup.Side1 : setup.Side2;
}
inline const TBattleArmy& BattleTest_Side(const TBattleTestSetup& setup, int32_t side) {
  return side == 1 ? setup.Side1 : setup.Side2;
}
