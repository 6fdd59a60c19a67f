#include "battle/BattleState.h"

#include <cstring>

bool BattleAction_UsesAction(uint8_t code) {
  switch (code) {
    case mSkip:
    case mFight:
    case mFightGroup:
    case mFightLong:
    case mFightCounter:
    case mShoot:
    case mShootSlow:
    case mShootAimed:
    case mSpell:
    case mEnemy:
    case mEnemyAll:
    case mAlly:
    case mAllyAll:
    case mRetreat:
    case mAction:
    case mPotion:
      return true;
    default:
      return false;
  }
}

bool TBattleSides::operator==(const TBattleSides& other) const {
  return std::memcmp(data(), other.data(), sizeof(TBattleArmy) * size()) == 0;
}

TBattleArmy* Battle_Side(TBattleState& state, int32_t side) {
  return side >= 1 && side <= BattleSides ? &state.Sides[size_t(side - 1)] : nullptr;
}
const TBattleArmy* Battle_Side(const TBattleState& state, int32_t side) {
  return side >= 1 && side <= BattleSides ? &state.Sides[size_t(side - 1)] : nullptr;
}

TUnit* Battle_Unit(TBattleState& state, int32_t side, int32_t unit) {
  TBattleArmy* army = Battle_Side(state, side);
  return army && unit >= 1 && unit <= BattleUnitsPerSide ? &army->Units[unit - 1] : nullptr;
}
const TUnit* Battle_Unit(const TBattleState& state, int32_t side, int32_t unit) {
  const TBattleArmy* army = Battle_Side(state, side);
  return army && unit >= 1 && unit <= BattleUnitsPerSide ? &army->Units[unit - 1] : nullptr;
}

TUnitBattleRecord* Battle_UnitRecord(TBattleState& state, int32_t side, int32_t unit) {
  if (side < 1 || side > BattleSides || unit < 1 || unit > BattleUnitsPerSide) return nullptr;
  return &state.SideBlocks[size_t(side - 1)].Units[size_t(unit - 1)];
}
const TUnitBattleRecord* Battle_UnitRecord(const TBattleState& state, int32_t side, int32_t unit) {
  if (side < 1 || side > BattleSides || unit < 1 || unit > BattleUnitsPerSide) return nullptr;
  return &state.SideBlocks[size_t(side - 1)].Units[size_t(unit - 1)];
}
