/*
 * Tells which action codes spend a unit's action, and compares the two sides as raw memory.
 */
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

// Reserved places count as well, so sides differing only there are unequal.
bool TBattleSides::operator==(const TBattleSides& other) const {
  return std::memcmp(data(), other.data(), sizeof(TBattleArmy) * size()) == 0;
}
