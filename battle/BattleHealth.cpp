/*
 * Carries one change of health through to its consequences. BattleUnit_ChangeHealth works in a
 * fixed order: health, heavy wounds, death through TakeOut, the sides' totals, and last
 * BattleUnit_AddExp, which therefore sees the health already changed. BattleUnit_HorseHit calls
 * BattleUnit_HorseFall when the mount gives way and runs TakeOut itself if the fall kills the
 * rider. Battle_RefreshNeighbours flags units and has Battle_UpdateFear rebuild the fear and
 * neighbour effects of each flagged living one. Sides are 1 and 2 and units count from 1, so
 * direct array access subtracts one.
 */
#include "battle/BattleHealth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "battle/BattleField.h"
#include "battle/BattleStats.h"
#include "campaign/Equipment.h"

namespace {

using B = TBonusType;

constexpr int32_t HorseSlot = 12;    // equipment slot 13 at [12]
constexpr int32_t ReserveSlot = 13;  // slot 14: the weapon not in hand
constexpr int32_t ItemKindLance = 12;

int16_t ClampToInt16(int64_t value) {
  return static_cast<int16_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// Awards are far below these bounds; a forecast value read from a dump may not be.
int64_t RoundHalfEven(long double value) {
  // With the default rounding mode a tie goes to the even number: 2.5 gives 2, 3.5 gives 4. NaN
  // has to be caught before the cast, since clamp would let it through.
  const long double rounded = std::nearbyint(value);
  if (!(rounded == rounded)) return 0;
  return static_cast<int64_t>(std::clamp<long double>(rounded, -4.0e18L, 4.0e18L));
}

void AddMerit(TUnit& unit, int64_t amount) {
  // The sum is formed in 128 bits so that it cannot wrap; the result stops at plus or minus the
  // largest int64_t.
  const __int128 sum = static_cast<__int128>(unit.Merit) + amount;
  const __int128 limit = std::numeric_limits<int64_t>::max();
  unit.Merit = static_cast<int64_t>(sum > limit ? limit : sum < -limit ? -limit : sum);
}

// The unit a supporter entry names: +u the same side as the owner, -u the other side.
TUnit* SupporterUnit(TBattleState& state, int32_t ownerSide, int8_t entry) {
  if (entry == 0) return nullptr;
  // Sides are 1 and 2, so 3 - ownerSide is the other one. Entry -7 owned by side 1 names unit 7 of
  // side 2.
  return entry > 0 ? Battle_Unit(state, ownerSide, entry) : Battle_Unit(state, 3 - ownerSide, -entry);
}

bool IsTerrible(const TBattleState& state, int32_t side, int32_t unit) {
  return BattleUnit_HasBonus(state, side, unit, B::Terrible) ||
         BattleUnit_HasBonus(state, side, unit, B::pTerrible);
}
bool IsFearless(const TBattleState& state, int32_t side, int32_t unit) {
  return BattleUnit_HasBonus(state, side, unit, B::Fearless) ||
         BattleUnit_HasBonus(state, side, unit, B::eCourage) ||
         BattleUnit_HasBonus(state, side, unit, B::bUndead);
}

// Unit 1 of the side counts as its leader; the bonus works only while that unit lives.
bool LeaderHoldsTogether(const TBattleState& state, int32_t side) {
  const TUnit* leader = Battle_Unit(state, side, 1);
  return leader && leader->Health > 0 && BattleUnit_HasBonus(state, side, 1, B::tCohesion);
}

// The item the unit takes up instead of a lance: the first usable one of its weapon kinds.
int32_t FirstUsableWeapon(const TRulesTables& rules, const TUnit& unit) {
  const TItemKindSet kinds = Unit_WeaponKinds(unit);
  // Kinds are tried in ascending order, so the lowest usable kind wins; 0 means that nothing
  // suitable was found.
  for (int32_t kind = 0; kind < 40; ++kind) {
    if (kind == ItemKindLance || !ItemKindSet_Has(kinds, kind)) continue;
    if (const int32_t item = Unit_FindUsableItem(rules, unit, uint8_t(kind)); item != 0) return item;
  }
  return 0;
}

// The unit is out of the battle: its fate, the killers' count, one living unit fewer on its side
// and the end of the battle when a side has none left.
void TakeOut(TBattle& battle, int32_t side, int32_t unit, int32_t sourceSide) {
  // The unit must exist, as the pointer is not checked. Health goes to 0 first, so that the passes
  // over living units below leave it out.
  TBattleState& state = battle.State;
  TUnit& u = *Battle_Unit(state, side, unit);
  u.Health = 0;
  // Fate depends on HeavyWounds, so the caller must have counted the final wound before calling.
  u.Fate = u.HeavyWounds < u.WoundCapacity || u.ImportantNPC ? 5 : 6;
  if (sourceSide >= 1 && sourceSide <= BattleSides) {
    TBattleSideBlock& block = state.SideBlocks[size_t(sourceSide - 1)];
    // The count stops at 255, and the living units of the source's side then each receive a copy
    // of it.
    if (block.Kills < 255) ++block.Kills;
    for (TUnit& k : Battle_Side(state, sourceSide)->Units)
      if (k.Health > 0) k.SideKills = block.Kills;
  }
  // The count is lowered, not recounted: units past it (the reserves of a simulated battle) stay
  // out of the fight even though they live.
  TBattleArmy& army = *Battle_Side(state, side);
  army.LiveCount = std::clamp(army.LiveCount - 1, 0, BattleUnitsPerSide);
  // LiveUnits is rebuilt from the units still alive, in number order, and the rest is filled with
  // 0. It may name more units than LiveCount says.
  int32_t listed = 0;
  for (int32_t k = 1; k <= BattleUnitsPerSide; ++k)
    if (army.Units[k - 1].Health > 0) army.LiveUnits[listed++] = k;
  for (int32_t k = listed; k < BattleUnitsPerSide; ++k) army.LiveUnits[k] = 0;
  CellMap_Set(state.Occupancy, BattleUnit_Cell(state, side, unit), 0);
  // Once set, Ended stays set. Besides an empty side, reaching the last allowed round also ends
  // the battle here.
  if (state.Ended || state.Sides[0].LiveCount == 0 || state.Sides[1].LiveCount == 0 ||
      state.Round >= battle.Rules.BattleEndTurn)
    state.Ended = 1;
}

}  // namespace

int64_t BattleUnit_ForecastValue(const TUnit& unit) {
  int64_t value = 0;
  // Forecast is copied out byte by byte, so its alignment within the record does not matter.
  std::memcpy(&value, unit.Forecast, sizeof(value));
  return value;
}

uint8_t BattleUnit_DeathCode(const TBattleState& state, int32_t side, int32_t unit) {
  const TUnit* u = Battle_Unit(state, side, unit);
  if (!u || u->CurrentBonus[4] != uint8_t(B::bInvincible)) return mDie;
  return u->Mounted ? mDieGhostHorse : mDieGhost;
}

uint8_t BattleUnit_ChangeHealth(TBattle& battle, int32_t side, int32_t unit, int32_t delta, uint8_t kind,
                                int32_t sourceSide, int32_t sourceUnit) {
  TBattleState& state = battle.State;
  TUnit* u = Battle_Unit(state, side, unit);
  // A missing or fallen unit changes nothing, so a second blow on a corpse cannot count the death
  // twice.
  if (!u || u->Health <= 0) return BattleUnit_DeathCode(state, side, unit);

  // This reaction is returned only if the unit survives; a death code replaces it further down.
  uint8_t reaction = mNone;
  switch (kind) {
    case mFight:
    case mFightGroup:
    case mFightLong:
    case mFightCounter:
    case mFightBack:
    case mFightMirror:
    case mShoot:
    case mShootSlow:
    case mShootAimed:
    case mQuake:
      reaction = mDefense;
      break;
    case mEnemy:
    case mEnemyAll:
    case mEnemySpecial:
      reaction = mCursed;
      break;
    case mAlly:
    case mAllyAll:
      reaction = mBlessed;
      break;
    default:
      break;
  }

  // Only the health really lost goes into the accounts: with 30 left, a delta of -50 counts as
  // -30. The negation is done in 64 bits because the lowest int32_t has no positive counterpart.
  const int32_t effective = delta < 0 && -int64_t(delta) > u->Health ? -u->Health : delta;
  u->Health = ClampToInt16(int64_t(u->Health) + delta);
  if (delta < 0) Counter_Add(u->HitsSinceActed, 1);

  const bool sourceGiven = Battle_Unit(state, sourceSide, sourceUnit) != nullptr;
  // Read before WoundedInBattle is set below, so the bonus spares the unit only the first heavy
  // wound of the battle.
  const bool ironHealthSpares = BattleUnit_HasBonus(state, side, unit, B::tIronHealth) && !u->WoundedInBattle;
  // The full delta is compared, not the capped loss. With FullHealth 45 the half is 22, so a loss
  // of 23 wounds heavily and 22 does not. A source with pStrength wounds heavily with any loss.
  if (delta < 0 && (u->FullHealth / 2 < -int64_t(delta) ||
                    (sourceGiven && BattleUnit_HasBonus(state, sourceSide, sourceUnit, B::pStrength)))) {
    if (!ironHealthSpares) {
      Counter_Add(u->HeavyWounds, 1);
      u->Fate = 2;
    }
    u->WoundedInBattle = 1;
    Unit_ApplyEffect(*u, 4);
    // Reaching the wound capacity kills whatever health is left: the zero sends the unit into the
    // death branch below.
    if (u->HeavyWounds >= u->WoundCapacity) u->Health = 0;
  }

  uint8_t result = reaction;
  if (u->Health > 0) {
    u->Health = std::min(int16_t(u->Health), int16_t(u->CurrentStats.Hits));
  } else {
    // Tested afresh, because the heavy wound step may just have set WoundedInBattle. A killing
    // blow that was also heavy thus adds two wounds, or one if iron health spared the first.
    const bool spared = BattleUnit_HasBonus(state, side, unit, B::tIronHealth) && !u->WoundedInBattle;
    if (!spared) Counter_Add(u->HeavyWounds, 1);
    TakeOut(battle, side, unit, sourceSide);
    result = BattleUnit_DeathCode(state, side, unit);
  }

  TBattleArmy& army = *Battle_Side(state, side);
  if (effective < 0) {
    Counter_Add(army.DamageTaken, -int64_t(effective));
    Counter_Add(state.RoundLoss[size_t(side - 1)], -int64_t(effective));
  } else {
    Counter_Add(army.HealthPool, effective);
  }
  // Group, counter and back blows earn no experience. An effective change of 0 from any other step
  // is passed on and treated as support.
  if (kind != 0 && sourceGiven && kind != mFightGroup && kind != mFightCounter && kind != mFightBack)
    BattleUnit_AddExp(state, sourceSide, sourceUnit, side, unit, effective);
  return result;
}

void BattleUnit_AddExp(TBattleState& state, int32_t sourceSide, int32_t sourceUnit, int32_t targetSide,
                       int32_t targetUnit, int32_t change) {
  TUnit* source = Battle_Unit(state, sourceSide, sourceUnit);
  TUnit* target = Battle_Unit(state, targetSide, targetUnit);
  if (!source || !target) return;
  TBattleArmy& sourceArmy = *Battle_Side(state, sourceSide);
  Counter_Add(sourceArmy.ActionCount, 1);
  Counter_Add(sourceArmy.AwardCount, 1);
  Counter_Add(source->ExperienceAwards[0], 1);
  Counter_Add(source->ExperienceAwards[1], 1);
  auto& sourceSupporters = Battle_UnitRecord(state, sourceSide, sourceUnit)->Supporters;
  const long double value = static_cast<long double>(BattleUnit_ForecastValue(*target));

  if (change != 0) {
    const long double amount = std::abs(static_cast<long double>(change));
    // Damage is measured against the target's full hits, healing against its health after the
    // healing.
    const int32_t divisor = change < 0 ? target->CurrentStats.Hits : target->Health;
    // A target without health or HP left to measure by gives the base award alone.
    const long double share = divisor > 0 ? amount * value / divisor : 0.0L;
    // Example: a loss of 20 from 40 hits at value 3000000 gives a share of 1500000, so e1 is
    // 1700000. The target's own e2 below comes to 1600000.
    const int64_t e1 = RoundHalfEven(share + 200000.0L);
    AddMerit(*source, e1);
    // Each supporter gets the full e1, not a part of it, and its entry is cleared so that one act
    // of support pays once.
    for (int8_t& entry : sourceSupporters) {
      if (TUnit* supporter = SupporterUnit(state, sourceSide, entry)) AddMerit(*supporter, e1);
      entry = 0;
    }
    if (change < 0) {
      const int32_t hits = target->CurrentStats.Hits;
      const int64_t e2 = RoundHalfEven((hits > 0 ? amount * value / hits : 0.0L) + 100000.0L);
      AddMerit(*target, e2);
      // The target's supporters are paid too, but their entries stay for its own next action.
      for (int8_t entry : Battle_UnitRecord(state, targetSide, targetUnit)->Supporters)
        if (TUnit* supporter = SupporterUnit(state, targetSide, entry)) AddMerit(*supporter, e2);
    }
    return;
  }
  // Support earns the source no merit now. Those who had supported the source receive its own
  // forecast value, and their entries are used up.
  const int64_t own = BattleUnit_ForecastValue(*source);
  for (int8_t& entry : sourceSupporters) {
    if (TUnit* supporter = SupporterUnit(state, sourceSide, entry)) AddMerit(*supporter, own);
    entry = 0;
  }
  auto& targetSupporters = Battle_UnitRecord(state, targetSide, targetUnit)->Supporters;
  // The source takes the first free entry, signed as SupporterUnit reads it; if none is free, the
  // support is not recorded.
  for (int8_t& entry : targetSupporters)
    if (entry == 0) {
      entry = static_cast<int8_t>(sourceSide == targetSide ? sourceUnit : -sourceUnit);
      break;
    }
}

uint8_t BattleUnit_HorseFall(TBattle& battle, int32_t side, int32_t unit, uint8_t code) {
  TUnit* u = Battle_Unit(battle.State, side, unit);
  if (!u) return code;
  const TRulesTables& rules = battle.UnitRules.Rules;
  // A negative item number marks the horse as lost; one already negative stays so, and a second
  // fall cannot bring it back.
  u->Equipment[HorseSlot] = u->Equipment[HorseSlot] > 0 ? -u->Equipment[HorseSlot] : u->Equipment[HorseSlot];
  const int32_t oldMain = u->Equipment[0];
  int32_t newMain = u->Equipment[ReserveSlot];
  // The reserve weapon comes to hand. Without one the default weapon does, unless it is a lance,
  // which is replaced by another usable kind or by 0 for none.
  if (newMain == 0) {
    newMain = u->DefaultEquipment[0];
    if (Item_Kind(rules, newMain) == ItemKindLance) newMain = FirstUsableWeapon(rules, *u);
  }
  u->Equipment[0] = newMain;
  u->Equipment[ReserveSlot] = oldMain;
  u->Mounted = 0;
  std::vector<int32_t> removed;
  // The recalculation must follow the changes of equipment and mount, and the battle copies must
  // follow it, or they would keep the mounted values.
  Unit_Recalc(battle.UnitRules, *u, RecalcHorseLost, -1, removed);
  std::memcpy(u->BattleStatsCopy, &u->CurrentStats, sizeof(u->BattleStatsCopy));
  std::memcpy(u->BattleBonusSet, u->BonusSet, BonusSetBytes);
  if (code == 1) return 1;

  Counter_Add(u->HeavyWounds, 1);
  if (code != 0 && code != mDie) u->Fate = 2;
  if (code != 0) u->WoundedInBattle = 1;
  Unit_ApplyEffect(*u, 4);
  // The fall can kill, but only health and code change here. The caller has to run TakeOut, as
  // BattleUnit_HorseHit does.
  if (u->HeavyWounds >= u->WoundCapacity) {
    u->Health = 0;
    code = BattleUnit_DeathCode(battle.State, side, unit);
  }
  return code == mDie ? mHorseDie : mHorseFall;
}

uint8_t BattleUnit_HorseHit(TBattle& battle, int32_t attackerSide, int32_t attackerUnit, int32_t targetSide,
                            int32_t targetUnit, uint8_t code) {
  TUnit* target = Battle_Unit(battle.State, targetSide, targetUnit);
  if (!target || !target->Mounted || target->CurrentBonus[4] == uint8_t(B::bInvincible)) return code;
  bool polearm = false;
  for (B weapon : {B::bPitchfork, B::bSpear, B::bHalberd, B::bPike, B::bLance})
    polearm = polearm || BattleUnit_HasBonus(battle.State, attackerSide, attackerUnit, weapon);
  // Only polearm hits wear the horse down; it falls when the counter stands at 0, and later hits
  // then stop at the Mounted check above.
  if (polearm) Counter_Add(target->HorseHitsInBattle, -1);
  if (polearm && target->HorseHitsInBattle == 0) {
    // Kept because the fall may zero it: a rider with 12 left who dies adds 12 to the losses. If
    // the blow itself had already killed him, this is 0 and TakeOut is not repeated.
    const int32_t health = target->Health;
    const uint8_t reaction = BattleUnit_HorseFall(battle, targetSide, targetUnit, code);
    // A fall at the wound limit kills: the death goes through the same accounts as any other,
    // or a corpse would keep its cell and the battle would miss its end.
    if (health > 0 && target->Health <= 0) {
      TakeOut(battle, targetSide, targetUnit, attackerSide);
      TBattleArmy& army = *Battle_Side(battle.State, targetSide);
      Counter_Add(army.DamageTaken, health);
      Counter_Add(battle.State.RoundLoss[size_t(targetSide - 1)], health);
    }
    return reaction;
  }
  return code == mDie ? uint8_t(mHorseDie) : code;
}

void Battle_UpdateFear(TBattle& battle, int32_t side, int32_t unit) {
  TBattleState& state = battle.State;
  TUnit* u = Battle_Unit(state, side, unit);
  if (!u) return;
  u->CommanderNear = 0;
  u->CohesionAllies = 0;
  bool frightened = false;
  const TCell cell = BattleUnit_Cell(state, side, unit);
  const bool cohesion = LeaderHoldsTogether(state, side);
  // One side frightens the other up to the level: both ways round.
  auto frighten = [&](int32_t otherSide, int32_t other, int32_t level) {
    // A frightened neighbour has its stats recalculated at once; for the unit itself only the
    // level changes, and its stats are left to the caller.
    TUnit& o = *Battle_Unit(state, otherSide, other);
    if (IsTerrible(state, otherSide, other) && !IsFearless(state, side, unit) && u->FearLevel < level) {
      u->FearLevel = level;
      frightened = true;
    }
    if (IsTerrible(state, side, unit) && !IsFearless(state, otherSide, other) && o.FearLevel < level) {
      o.FearLevel = level;
      BattleUnit_CalkStats(battle, otherSide, other);
    }
  };
  for (int32_t d = 1; d <= 6; ++d) {
    TCell next;
    if (!Cell_Neighbour(state, cell, d, next)) continue;
    const int32_t v = CellMap_Get(state.Occupancy, next);
    const int64_t numberFound = Occupancy_UnitNumber(v);
    if (numberFound < 1 || numberFound > BattleUnitsPerSide) continue;
    const int32_t number = int32_t(numberFound);
    if (Cell_HoldsUnit(state, side, next, 0, RelationEnemy)) {
      frighten(3 - side, number, 2);
    } else if (Cell_HoldsUnit(state, side, next, 0, RelationAlly)) {
      if (battle.Rules.FriendlyFear) frighten(side, number, 1);
      if (BattleUnit_HasBonus(state, side, number, B::tCommander)) u->CommanderNear = 1;
      if (cohesion && Battle_Unit(state, side, number)->AttackClass == AttackMelee && u->CohesionAllies < 255)
        ++u->CohesionAllies;
    }
  }
  // Fear fades by one step per call in which nothing raised it: with no terrible neighbour, level
  // 2 becomes 1 and then 0.
  if (!frightened && u->FearLevel > 0) --u->FearLevel;
  Battle_UnitRecord(state, side, unit)->Refresh = 0;
}

void Battle_RefreshNeighbours(TBattle& battle, int32_t side, int32_t unit) {
  TBattleState& state = battle.State;
  if (side < 1 || side > BattleSides) return;
  TBattleSideBlock& block = state.SideBlocks[size_t(side - 1)];
  // A living leader with tCohesion affects the whole side, so every unit is flagged; otherwise
  // only the given unit is.
  const bool all = LeaderHoldsTogether(state, side);
  for (int32_t k = 1; k <= BattleUnitsPerSide; ++k)
    block.Units[size_t(k - 1)].Refresh = all || k == unit ? 1 : 0;
  for (int32_t k = 1; k <= BattleUnitsPerSide; ++k) {
    if (!block.Units[size_t(k - 1)].Refresh) continue;
    const TUnit& u = *Battle_Unit(state, side, k);
    if (u.TypeIndex == 0 || u.Health <= 0) {
      // Empty places and fallen units have no neighbours to answer to.
      block.Units[size_t(k - 1)].Refresh = 0;
      continue;
    }
    Battle_UpdateFear(battle, side, k);
    // The given unit's own stats are not recalculated by this loop, so the caller must do that
    // after the refresh.
    if (k != unit) BattleUnit_CalkStats(battle, side, k);
  }
}
