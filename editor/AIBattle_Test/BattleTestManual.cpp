/*
 * Turns clicks in a hand-played battle into a TBattleTurn. The list builder lays out rows in a
 * fixed order and records where each group ends; the list click uses those ends to read a row
 * back, so it needs the list built for the same unit. Waiting, abilities and potions are decided
 * in the list, while a spell row only computes targets and leaves the decision to a click on the
 * field. Field clicks and the cursor both read ActionMap, and the step helpers turn a point inside
 * a cell into a neighbouring cell.
 */
#include "editor/AIBattle_Test/BattleTestManual.h"

#include <algorithm>

#include "battle/Hits.h"
#include "battle/HitsSupport.h"
#include "battle/TurnOrder.h"
#include "campaign/Descriptions.h"
#include "campaign/Equipment.h"
#include "gamedata/Global/RulesNames.h"
#include "platform/System/CodePage.h"

namespace {

const TBonusTTX* AbilityEntry(const TRulesTables& rules, int32_t bonus) {
  if (bonus < 0 || bonus >= BonusTypeCount) return nullptr;
  const TBonusPlace& at = rules.BonusTypeIndex[size_t(bonus)];
  if (at.Group < 1 || at.Group > BonusGroups || at.Place < 1 || at.Place > BonusPlaces) return nullptr;
  return &rules.BonusTTXTable[at.Group][at.Place];
}

std::u16string SpellHint(const TUnitRules& rules, const TUnit& u, int32_t slot) {
  return slot >= 1 && slot <= UnitSpellBookSize ? Unit_AbilityDescription(rules, slot, u, false) : u"";
}

int32_t AbilityCount(const TUnit& u) { return std::clamp<int32_t>(u.AbilityCount, 0, 5); }
int32_t PotionCount(const TUnit& u) { return std::clamp<int32_t>(u.PotionSlotCount, 0, 2); }

}  // namespace

// Rows run attack or spells, wait, abilities, potions, withdraw, and retreat for unit 1 only. Unit
// 1 with a melee attack, two abilities and one potion gets rows 0 to 6, with SpellRowsEnd 1,
// AbilityRowsEnd 4 and PotionRowsEnd 5; mAction with Param2 = 2 then selects row 1 + 2 = 3. The
// turn is not only read: Param2 is zeroed for mWait and mRetreat.
TBattleActionList BattleTestManual_ActionList(const TUnitRules& rules, const TBattleState& state,
                                              TBattleTurn& turn, bool english) {
  const auto word = [english](const char16_t* russian, const char16_t* inEnglish) {
    return std::u16string(english ? inEnglish : russian);
  };
  const std::u16string no = word(u"Нет - ", u"No - ");
  TBattleActionList list;
  const TUnit* u = Battle_Unit(state, turn.Side, turn.Unit);
  if (!u) return list;
  const TRulesTables& tables = rules.Rules;
  if (u->AttackClass == AttackMelee) list.Rows.push_back(word(u"Атаковать", u"Attack"));
  if (u->AttackClass == AttackRanged) list.Rows.push_back(word(u"Стрелять", u"Shoot"));
  if (u->AttackClass == AttackMagic) {
    for (const TUnitSpell& entry : u->SpellBook)
      if (const TSpell* spell = Spell_Of(tables, entry.Spell))
        list.Rows.push_back(spell->Name + u" " + Utf8_ToWide(std::to_string(entry.Value)));
    list.Hint = SpellHint(rules, *u, turn.Param1);
  }
  list.SpellRowsEnd = int32_t(list.Rows.size());
  list.Rows.push_back((u->HasWaited ? no : u"") + word(u"Ждать", u"Wait"));
  for (int32_t k = 1; k <= AbilityCount(*u); ++k) {
    const TBonusTTX* b = AbilityEntry(tables, u->Abilities[k - 1]);
    list.Rows.push_back((u->Stance != 0 ? no : u"") + (b ? b->Name : u"?"));
  }
  list.AbilityRowsEnd = int32_t(list.Rows.size());
  for (int32_t k = 1; k <= PotionCount(*u); ++k) {
    const int32_t belt = u->PotionBeltSlot[k - 1];
    // Belt slots 1 and 2 are Equipment places 8 and 9. A potion that cannot be found still gets a
    // row, because clicks identify rows by position.
    const TItems* item = belt >= 1 && belt <= 2 ? Item_Of(tables, u->Equipment[7 + belt]) : nullptr;
    list.Rows.push_back(item ? Narrow_ToWide(item->Name.Get()) : u"?");
  }
  list.PotionRowsEnd = int32_t(list.Rows.size());
  list.Rows.push_back(word(u"Отходить", u"Withdraw"));
  if (turn.Unit == 1) list.Rows.push_back(word(u"Отступать", u"Retreat"));
  switch (turn.Action) {
    case mSpell:
    case mEnemy:
    case mAlly:
      list.Selected = turn.Param1 - 1;
      break;
    case mWait:
      list.Selected = list.SpellRowsEnd;
      turn.Param2 = 0;
      break;
    case mRetreat:
      list.Selected = list.PotionRowsEnd;
      turn.Param2 = 0;
      break;
    case mAction:
      list.Selected = list.SpellRowsEnd + turn.Param2;
      break;
    case mPotion:
      list.Selected = list.AbilityRowsEnd + turn.Param3 - 1;
      break;
    default:
      list.Selected = 0;
  }
  // A parameter the list has no row for selects nothing rather than a row that is not there.
  if (list.Selected < 0 || list.Selected >= int32_t(list.Rows.size())) list.Selected = -1;
  return list;
}

TBattleListClick BattleTestManual_ListClick(TBattle& battle, const TBattleActionList& list, int32_t row,
                                            TBattleTurn& turn, bool& decided) {
  TBattleListClick click;
  const TUnit* u = Battle_Unit(battle.State, turn.Side, turn.Unit);
  if (!u || row < 0 || row >= int32_t(list.Rows.size())) return click;
  turn.Param1 = turn.Param2 = turn.Param3 = 0;
  const int32_t last = int32_t(list.Rows.size()) - 1;
  if (const int32_t slot = BattleTestManual_SpellSlot(*u, row); slot > 0) {
    turn.Param1 = slot;
    Spell_CalkTargets(battle, turn.Side, turn.Unit, slot);
    click.SpellTargets = true;
    click.Hint = SpellHint(battle.UnitRules, *u, slot);
  }
  const auto decide = [&](uint8_t action) {
    turn.Action = action;
    decided = true;
  };
  if (turn.Unit == 1 && row == last) {
    turn.TargetSide = turn.TargetUnit = 0;
    decide(mRetreat);
  }
  if (row == (turn.Unit == 1 ? last - 1 : last)) decide(mSkip);
  // Offsets from the group ends recover the choice: with SpellRowsEnd 1, row 1 gives d = 0,
  // waiting, and row 3 gives d = 2, the second ability. The count limits here and for potions keep
  // the last rows out, so one click decides at most one action.
  const int32_t d = row - list.SpellRowsEnd;
  if (u->Stance == 0 && d >= 0 && d <= AbilityCount(*u)) {
    if (d > 0) turn.Param2 = d;
    turn.GoalX = turn.GoalY = 0;
    decide(d == 0 ? mWait : mAction);
  }
  const int32_t k = row - list.AbilityRowsEnd + 1;
  if (PotionCount(*u) > 0 && k >= 1 && k <= PotionCount(*u)) {
    turn.Param3 = k;
    turn.GoalX = turn.GoalY = 0;
    decide(mPotion);
  }
  return click;
}

// The cell's picture is split into halves across and thirds down, multiplying instead of dividing
// so that nothing is rounded. At 40, 10 in a 60 by 60 picture, 80 > 60 gives Column 1 and 30 < 60
// gives Row 1. With middle set, the centre gives a zero step, the cell itself.
TBattleClickStep BattleTestManual_ClickStep(int32_t px, int32_t py, int32_t w, int32_t h, bool middle) {
  TBattleClickStep step;
  step.Column = px * 2 > w ? 1 : -1;
  step.Row = py * 3 < h ? 1 : py * 3 > 2 * h ? -1 : 0;
  if (middle && step.Row == 0 && px * 3 > w && px * 3 < 2 * w) step.Column = 0;
  return step;
}

// Neighbouring rows of the hex field are offset, so a diagonal step changes y on one side only.
// From (0, 3) a step with Row 1 reaches (1, 3) for Column 1 and (1, 2) for Column -1; from (1, 3)
// the same steps reach (2, 4) and (2, 3).
TCell BattleTestManual_StepCell(int32_t x, int32_t y, const TBattleClickStep& step) {
  int32_t column = step.Column;
  const bool even = x % 2 == 0;
  if (step.Row != 0 && ((even && column == 1) || (!even && column == -1))) column = 0;
  return Cell_Make(x + step.Row, y + column);
}

namespace {

bool TouchSpell(const TRulesTables& rules, const TUnit& u, int32_t slot) {
  if (slot < 1 || slot > UnitSpellBookSize) return false;
  const TSpell* spell = Spell_Of(rules, u.SpellBook[slot - 1].Spell);
  if (!spell) return false;
  return std::any_of(std::begin(spell->Condition), std::end(spell->Condition),
                     [](uint8_t c) { return c == uint8_t(TSpellCondition::cNearby); });
}

}  // namespace

bool BattleTestManual_Directional(const TBattleState& state, const TRulesTables& rules,
                                  const TBattleTurn& turn, int32_t x, int32_t y) {
  const uint8_t a = CellMap_GetByte(state.ActionMap, Cell_Make(x, y));
  if (a == mFight) return true;
  if (a != mSpell && a != mEnemy && a != mAlly) return false;
  const TUnit* u = Battle_Unit(state, turn.Side, turn.Unit);
  return u && TouchSpell(rules, *u, turn.Param1);
}

TBattleTargetClick BattleTestManual_TargetClick(const TBattleState& state, TBattleTurn& turn, int32_t x,
                                                int32_t y, bool& decided) {
  if (decided || !Hex_CellValid(x, y, 0)) return TBattleTargetClick::None;
  const TCell cell = Cell_Make(x, y);
  const uint8_t a = CellMap_GetByte(state.ActionMap, cell);
  turn.TargetSide = turn.TargetUnit = 0;
  if (a == 0 || a == mPoint) {
    turn.Action = mNone;
    return TBattleTargetClick::None;
  }
  // GoalX and GoalY must already hold the cell to strike from; unless that is an mPoint cell or
  // the unit's own, the blow is refused and nothing is decided.
  if (a == mFight) {
    // The unit's own cell is a place to strike from too: it stands next to the target.
    const TCell goal = Cell_Make(turn.GoalX, turn.GoalY);
    if (CellMap_GetByte(state.ActionMap, goal) != mPoint &&
        !Cell_Equal(goal, BattleUnit_Cell(state, turn.Side, turn.Unit))) {
      turn.Action = mNone;
      return TBattleTargetClick::Refused;
    }
  }
  const int32_t entry = CellMap_Get(state.Occupancy, cell);
  const int32_t side = entry < 0 ? 2 : entry > 0 ? 1 : 0;
  const int32_t unit =
      int32_t(Occupancy_UnitNumber(entry) > BattleUnitsPerSide ? 0 : Occupancy_UnitNumber(entry));
  if (side == 0) turn.CellX = x, turn.CellY = y;
  // Tested before the targets are filled, so a click on a busy unit leaves them zero and decided
  // false, and another click can follow.
  if (side != 0 && Battle_IsAnimating(state, side, unit)) {
    turn.Action = mBusy;
    return TBattleTargetClick::Busy;
  }
  turn.TargetSide = side;
  turn.TargetUnit = unit;
  turn.Action = a;
  decided = true;
  return TBattleTargetClick::Decided;
}

int32_t BattleTestManual_Cursor(const TBattleState& state, const TRulesTables& rules, const TBattleTurn& turn,
                                int32_t x, int32_t y, int32_t px, int32_t py, int32_t w, int32_t h) {
  // The groups lie end to end: six swords 112 to 117, the plain spell 118, six touch spells 119 to
  // 124, then shooting 125. A pointer in the lower right gives offset 2 + 1 = 3, so a blow shows
  // 115.
  constexpr int32_t Arrow = 100, SwordL = 112, Spell = 118, SpellL = 119, Shoot = 125;
  if (!turn.PlayerDecides || !Hex_CellValid(x, y, 0)) return Arrow;
  const uint8_t a = CellMap_GetByte(state.ActionMap, Cell_Make(x, y));
  const TBattleClickStep step = BattleTestManual_ClickStep(px, py, w, h, false);
  const TCell approach = BattleTestManual_StepCell(x, y, step);
  const bool right = step.Column > 0;
  // L, R, DL, DR, UL, UR after the first cursor of the group.
  const int32_t offset = (step.Row == 0 ? 0 : step.Row < 0 ? 2 : 4) + (right ? 1 : 0);
  const TUnit* u = Battle_Unit(state, turn.Side, turn.Unit);
  switch (a) {
    case mFight:
      if (!Cell_Equal(approach, BattleUnit_Cell(state, turn.Side, turn.Unit)) &&
          CellMap_GetByte(state.ActionMap, approach) != mPoint)
        return Arrow;
      return SwordL + offset;
    case mSpell:
    case mEnemy:
    case mAlly: {
      if (turn.Param1 == 0 || !u) return -1;
      if (!TouchSpell(rules, *u, turn.Param1)) return Spell;
      const int32_t reach =
          BattleUnit_HasBonus(state, turn.Side, turn.Unit, TBonusType::bLevitation) ? 778 : 777;
      // Levitation raises the limit from 777 to 778, so an approach cell valued exactly 777 is
      // accepted with it and gives the arrow without it.
      if (CellMap_Get(state.PlayerMoveMap, approach) >= reach) return Arrow;
      return SpellL + offset;
    }
    case mShoot:
      return Shoot;
    default:
      return Arrow;
  }
}

// Rows 0 to 6 index the spell book directly. A mage with spells in the first three places only
// gets 0 for row 3, the wait row, since that place is empty.
int32_t BattleTestManual_SpellSlot(const TUnit& unit, int32_t row) {
  if (unit.AttackClass != AttackMagic || row < 0 || row > 6) return 0;
  return unit.SpellBook[row].Spell > 0 ? row + 1 : 0;
}
