#pragma once
// The battle computer opponent: one decision for the acting unit (skip, wait, move, attack, shoot,
// cast, use an ability, drink a potion, retreat), drawn from the battle state alone.
#include <cstdint>
#include <memory>

#include "battle/AIForecasts.h"
#include "battle/AIMoveMaps.h"
#include "battle/BattleState.h"

// One decision in the making, shared by its phases.
struct TAIDecision {
  TBattle& Battle;
  TBattleTurn& Turn;
  int32_t Side = 0;
  int32_t Unit = 0;
  TCellMap MoveMap{};
  TCellMap ApproachMap{};
  int32_t Approach = 0;  // steps to the nearest attack position, MoveMapNoTarget when none
  bool SpellCastable = false;
  bool PlayerSide = false;
  // The blows of the decision's own forecast pass, for the spell previews that follow it on the
  // same state; null before that pass (the previews then work every blow out afresh).
  TForecastBlows* Blows = nullptr;
};

// Fills the turn record (side and unit set) and the state's maps; false when the result is mError.
bool AI_ChooseAction(TBattle& battle, TBattleTurn& turn);

// While one lives on this thread, the decisions made on it are turns of one battle whose rules do
// not change: each starts from the blows of the decisions before it that read nothing changed
// since. A simulated battle opens one; with carry false it makes every decision start afresh, and
// with caching false every decision also keeps nothing within itself (BattleAI_Caching).
class TAIBattleScope {
 public:
  explicit TAIBattleScope(bool carry = true, bool caching = true);
  ~TAIBattleScope();
  TAIBattleScope(const TAIBattleScope&) = delete;
  TAIBattleScope& operator=(const TAIBattleScope&) = delete;

 private:
  std::unique_ptr<TBlowCarry> Carry;
  TBlowCarry* Outer = nullptr;
  bool OuterCaching = true;
};

// Finishing step: stores the code and its value (MoveVariant, ability or potion slot).
bool AI_SetAction(TAIDecision& decision, uint8_t code, int32_t value = 0);
// Target side and unit from the occupancy at the turn's target cell.
void AI_TargetFromCell(TAIDecision& decision);
// Whether that unit lives and is not the acting unit.
bool AI_IsOtherLivingUnit(const TAIDecision& decision, int32_t side, int32_t unit);

// Melee positioning: where a melee unit stands to strike.
enum class TAIPositioning { Stay, Moved, NoCell };
TAIPositioning AI_MeleePosition(TAIDecision& decision);
// Target choice from where the unit stands: sets the turn's target cell, or leaves its row 0.
void AI_ChooseTarget(TAIDecision& decision);
// Every castable spell of a mage scored on every cell it can target (its castable flags set).
struct TAISpellScores {
  std::array<TCellMap, UnitSpellBookSize> Score{};
  std::array<TByteCellMap, UnitSpellBookSize> Doubtful{};
};
void AI_ScoreSpells(TAIDecision& decision, TAISpellScores& scores);
// Spell choice of a mage; true when the decision is finished.
bool AI_ChooseSpell(TAIDecision& decision);
