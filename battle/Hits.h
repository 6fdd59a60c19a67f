#pragma once
// The battle's arithmetic: the damage of one attack, what a spell effect does to a statistic,
// what a spell costs and where it reaches, and the snapshots, change records and previews that
// tell the battle screen what an action did or would do.
#include <cstdint>

#include "battle/BattleField.h"
#include "battle/BattleState.h"

// Modes of Battle_CalkHit beyond the attack codes: 1 health lost, 2 summed spell powers,
// 3 the kill total; 3 and 6 attack from cell a, 4 and 5 take the target to stand on cell a.
int32_t Battle_CalkHit(TBattle& battle, int32_t side, int32_t unit, int32_t targetSide, int32_t targetUnit,
                       uint8_t mode, TCell cellA = {}, TCell cellB = {});
// While one lives, the caller promises that nothing the hit rules read changes: a mass cure's sum
// over the caster's side, the same for every target, is worked out once per caster, spell and
// effect rather than once per target. Off (on false) every hit works it out afresh.
class TSteadyHits {
 public:
  explicit TSteadyHits(bool on);
  ~TSteadyHits();
  TSteadyHits(const TSteadyHits&) = delete;
  TSteadyHits& operator=(const TSteadyHits&) = delete;

 private:
  bool WasOn = false;
};
// The units a mass cure's sum over its side read since the caller last cleared it, in neither
// UnitReads mask: of each only whether it lives (health above 0), its health statistic (stat 1)
// and its will (stat 8). A blow that read them holds while those stay, whatever else changes.
uint32_t& Battle_CureReads();
// The damage of one hit of the attacker on the defender; action is the attack code.
int32_t Battle_CalkAttackMods(TBattle& battle, int32_t side, int32_t unit, int32_t targetSide,
                              int32_t targetUnit, int32_t action, bool engaged, int32_t distance,
                              const TCell& attackerCell, const TCell& targetCell);

// The change of the target's statistic that effect 1..3 of the spell makes at that level and
// percent; selector 6 reads DF for eDefenseAll, anything else DS.
int32_t Spell_CalkPower(const TBattle& battle, int32_t spell, int32_t effect, int64_t level, int32_t percent,
                        int32_t targetSide, int32_t targetUnit, int32_t selector);
int32_t Spell_CalkEffect(const TBattle& battle, int32_t spell, int32_t effect, int64_t level, int32_t current,
                         int32_t percent, int32_t targetSide, int32_t targetUnit);
inline int32_t Spell_DurationWeight(int32_t value, int32_t duration) {
  return static_cast<int32_t>(int64_t(value) * (duration + 4) / 5);
}
int32_t Spell_CalkManaCost(const TBattle& battle, int32_t side, int32_t unit, int32_t slot,
                           int32_t targetSide, int32_t targetUnit);
bool Spell_CanCast(const TBattle& battle, int32_t side, int32_t unit, int32_t slot, int32_t targetSide,
                   int32_t targetUnit);
// Marks in ActionMap the cells the slot's spell can reach; returns their number.
int32_t Spell_CalkTargets(TBattle& battle, int32_t side, int32_t unit, int32_t slot);

bool Battle_CalkCastPreview(TBattle& battle, int32_t side, int32_t unit, int32_t targetSide,
                            int32_t targetUnit, int32_t slot, TUnitChange& change);
bool Battle_CalkAttackPreview(TBattle& battle, int32_t side, int32_t unit, int32_t targetSide,
                              int32_t targetUnit, const TCell& attackCell, TUnitChange& change);

void UnitSnapshot_Take(const TBattleState& state, int32_t side, int32_t unit, TUnitSnapshot& snapshot);
void UnitChange_Make(const TBattleState& state, const TUnitSnapshot& snapshot, int32_t side, int32_t unit,
                     TUnitChange& change);
void UnitChange_AddMark(TUnitChange& change, int32_t bonus);
void UnitSnapshot_AddMark(TUnitSnapshot& snapshot, int32_t bonus);
void UnitSnapshot_AddInstantSpell(TUnitSnapshot& snapshot, int32_t spell);
// 0 no difference, 1 only improvements, 2 only impairments, 3 both.
int32_t Unit_CompareStats(const TRulesTables& rules, const TUnit& unit);

// The hooks the statistics recomputation needs, answered by the spell rules here.
TBattleHooks Battle_StandardHooks(const TUnitRules& rules);
