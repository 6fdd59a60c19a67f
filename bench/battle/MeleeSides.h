#pragma once
// Two sides of plain melee units for the battle benchmarks: count units a side in formation,
// columns of rowsPerColumn.
#include <cstring>

#include "battle/BattleState.h"

inline void MeleeSides_Fill(TBattleSides& sides, int32_t count, int32_t rowsPerColumn) {
  for (int32_t side = 1; side <= 2; ++side) {
    TBattleArmy& army = sides[size_t(side - 1)];
    army.ArmyId = side;
    const int32_t sign = side == 1 ? -1 : 1;
    for (int32_t k = 1; k <= count; ++k) {
      TUnit& u = army.Units[k - 1];
      const TUnitStats stats{
          int16_t(30 + k), int16_t(4 + k % 3), int16_t(10 + k % 4), 0, 0, int16_t(3 + k % 3), 3, 0};
      u.TypeIndex = 1;
      u.AttackClass = 4;
      u.Health = stats.Hits;
      u.CurrentStats = stats;
      std::memcpy(u.BattleStatsCopy, &stats, sizeof stats);
      u.FullHealth = stats.Hits;
      u.WoundCapacity = 4;
      u.ActionsPerRound = u.ActionsLeft = 1;
      u.Strength = 100;
      u.FormationColumn = sign * (1 + (k - 1) / rowsPerColumn);
      u.FormationRow = 1 + (k - 1) % rowsPerColumn;
    }
  }
}
