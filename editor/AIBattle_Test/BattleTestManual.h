#pragma once
// Manual control of a test battle without a window: the acting unit's action list, what a click
// on a row or on a card decides, the cursor over a card and the completion of the decision.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/BattleField.h"
#include "battle/BattleState.h"
#include "campaign/UnitRecalc.h"

// The action list: spells (or attack/shoot), wait, abilities, potions, withdraw (and retreat for
// unit 1). Rows of the three groups end before SpellRowsEnd, AbilityRowsEnd, PotionRowsEnd.
struct TBattleActionList {
  std::vector<std::u16string> Rows;
  int32_t SpellRowsEnd = 0, AbilityRowsEnd = 0, PotionRowsEnd = 0;
  int32_t Selected = 0;
  std::u16string Hint;
};
// Built for the turn's acting unit; the turn's ability number is cleared for wait and retreat.
// english: the list's own words in English (Russian otherwise).
TBattleActionList BattleTestManual_ActionList(const TUnitRules& rules, const TBattleState& state,
                                              TBattleTurn& turn, bool english = false);

// A click on row of the list. The turn's order parameters are set; decided is set for wait,
// abilities, potions, withdraw and retreat. SpellTargets: a spell row was chosen, its targets
// are now in the action map (the field must be redrawn); Hint: the list's new hint.
struct TBattleListClick {
  bool SpellTargets = false;
  std::u16string Hint;
};
TBattleListClick BattleTestManual_ListClick(TBattle& battle, const TBattleActionList& list, int32_t row,
                                            TBattleTurn& turn, bool& decided);

// The side of a card a click at (px, py) of a w x h card aims from. middle: the middle third of
// both height and width aims at the cell itself.
struct TBattleClickStep {
  int32_t Row = 0, Column = 0;
};
TBattleClickStep BattleTestManual_ClickStep(int32_t px, int32_t py, int32_t w, int32_t h, bool middle);
// The cell (x, y) moved by the step; on even rows a column step of +1, on odd rows -1 stays in
// the column when the row changes (hex neighbours).
TCell BattleTestManual_StepCell(int32_t x, int32_t y, const TBattleClickStep& step);

// Whether a click on cell (x, y) aims from a side: melee, or a touch spell of the chosen slot.
bool BattleTestManual_Directional(const TBattleState& state, const TRulesTables& rules,
                                  const TBattleTurn& turn, int32_t x, int32_t y);

// A left click on cell (x, y) with the goal cell the card's side gives: None (nothing to do
// there), Refused (a melee target the unit cannot reach: error beep), Busy (the target still
// animates: action mBusy, not decided) or Decided (plain beep).
enum class TBattleTargetClick : uint8_t { None, Refused, Busy, Decided };
TBattleTargetClick BattleTestManual_TargetClick(const TBattleState& state, TBattleTurn& turn, int32_t x,
                                                int32_t y, bool& decided);

// The cursor (100 arrow, 112..125 swords, spells, shoot; -1 leave as it is) over card (x, y) at
// (px, py) of a w x h card while the turn is decided by hand.
int32_t BattleTestManual_Cursor(const TBattleState& state, const TRulesTables& rules, const TBattleTurn& turn,
                                int32_t x, int32_t y, int32_t px, int32_t py, int32_t w, int32_t h);

// The spell slot of the chosen row for a magic unit (row r -> slot r + 1 when it holds a castable
// entry), 0 otherwise.
int32_t BattleTestManual_SpellSlot(const TUnit& unit, int32_t row);
