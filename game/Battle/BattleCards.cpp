/*
 * Keeps the battle screen's action bar, its two unit cards and the initiative bar in step with the
 * battle. Showing a side A unit on the first card builds its slots straight into the current turn
 * and chooses a spell for it when one qualifies. A click goes through ActionSlot_Apply, which
 * either completes the turn or only changes the chosen spell. The initiative bar works in two
 * steps: an update sorts the entries and sets their target places, and the animation call moves
 * them there and returns those to draw.
 */
#include "game/Battle/BattleCards.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/Hits.h"
#include "battle/HitsSupport.h"
#include "campaign/Descriptions.h"
#include "campaign/Equipment.h"
#include "engine/Tv6_GUI/StringList.h"
#include "game/Battle/BattleState.h"
#include "game/Battle/BattleStep.h"
#include "game/Saves/Telemetry.h"
#include "game/Widgets/Descriptions.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/WidgetHelpers.h"
#include "platform/System/CodePage.h"

std::array<TActionSlot, ActionSlotCount> ActionSlots;
std::array<TUnitCard, 2> UnitCards;
// Holds slot indices, not spell numbers, at unit number minus one. 0 can stand for nothing
// remembered because ActionBar_Build puts the wait button in slot 0.
std::array<int32_t, BattleUnitsPerSide> RememberedActionButton{};
std::vector<TInitiativeEntry> InitiativeBar;

namespace {

TSlotLook Look(std::string picture, uint32_t tint = 0xFFFFFF) { return {std::move(picture), 0, tint}; }
TSlotLook Icon(int32_t sprite, uint32_t tint = 0xFFFFFF) { return {{}, sprite, tint}; }

// The four looks of a shared icon set ("Sandglass", "Retreat").
std::array<TSlotLook, 4> SharedLooks(const std::string& base) {
  // The order is fixed: plain, pressed, lit, disabled. ActionSlot_Apply relies on it when it
  // copies look 0 over look 3.
  return {Look(base + "_Simple"), Look(base + "_Putted"), Look(base + "_Lighten"),
          Look(base + "_Putted", SlotDisabledTint)};
}

// A unit number out of range gets a spare variable that is set back to 0 on each such call, so
// reads give 0 and writes are lost.
int32_t& Remembered(int32_t unit) {
  static int32_t none = 0;
  return unit >= 1 && unit <= BattleUnitsPerSide ? RememberedActionButton[size_t(unit - 1)] : (none = 0);
}

// n advances only when a slot is taken, and entries beyond a full bar are dropped. ButtonInput and
// PlainInput start as opposites, so a disabled slot still takes plain input.
void Fill(int32_t& n, uint8_t kind, int32_t param, bool enabled, const std::array<TSlotLook, 4>& looks) {
  if (n >= ActionSlotCount) return;
  TActionSlot& s = ActionSlots[size_t(n++)];
  s.Kind = kind;
  s.Param = param;
  s.Enabled = enabled;
  s.InLayout = true;
  s.ButtonInput = enabled;
  s.PlainInput = !enabled;
  s.Looks = looks;
}

}  // namespace

// Goes through BonusTypeIndex to a group and place that both count from 1, so an index entry of
// zeros gives null.
const TBonusTTX* Bonus_Entry(const TRulesTables& rules, int32_t bonus) {
  if (bonus < 0 || bonus >= BonusTypeCount) return nullptr;
  const TBonusPlace place = rules.BonusTypeIndex[size_t(bonus)];
  if (place.Group < 1 || place.Group > BonusGroups || place.Place < 1 || place.Place > BonusPlaces)
    return nullptr;
  return &rules.BonusTTXTable[place.Group][place.Place];
}

void ActionBar_Empty(int32_t from) {
  for (int32_t i = std::max(from, 0); i < 12; ++i) {
    TActionSlot& s = ActionSlots[size_t(i)];
    s.Kind = SlotNone;
    s.Enabled = s.InLayout = s.ButtonInput = s.PlainInput = false;
  }
}

// Slots are packed in the order wait, retreat, abilities, potions, spells, so their indices shift
// with what the unit has. With no retreat, two abilities and one potion, the first spell sits in
// slot 4.
void ActionBar_Build(TBattle& battle, TBattleTurn& turn, int32_t side, int32_t unit) {
  const TUnit* u = Battle_Unit(battle.State, side, unit);
  if (!u) return ActionBar_Empty(0);
  const TRulesTables& rules = battle.UnitRules.Rules;
  int32_t n = 0;
  Fill(n, SlotWait, 0, !u->HasWaited, SharedLooks("Sandglass"));
  // Cell2 holds the retreat cell, which ActionSlot_Apply copies into the turn's cell when the
  // button is used. A Cell2Y of 0 or less means no button.
  if (battle.Rules.UseRetreat && turn.Cell2Y > 0) Fill(n, SlotRetreat, 0, true, SharedLooks("Retreat"));
  for (int32_t m = 1; m <= std::clamp(u->AbilityCount, 0, 5); ++m) {
    const TBonusTTX* b = Bonus_Entry(rules, u->Abilities[m - 1]);
    // The sandglass looks remain when the ability has no entry or no icon.
    std::array<TSlotLook, 4> looks = SharedLooks("Sandglass");
    if (b && b->IconSimple >= 1)
      looks = {Icon(b->IconSimple), Icon(b->IconPutted), Icon(b->IconLighten),
               Icon(b->IconPutted, SlotDisabledTint)};
    Fill(n, SlotAbility, m, u->Stance == 0, looks);
  }
  for (int32_t m = 1; m <= std::clamp<int32_t>(u->PotionSlotCount, 0, 2); ++m) {
    int32_t sprite = 0;
    // Belt place 1 or 2 maps to Equipment[8] or Equipment[9]. Any other place leaves sprite 0, but
    // the slot is still added.
    const int32_t belt = u->PotionBeltSlot[m - 1];
    if (const TItems* item = belt >= 1 && belt <= 2 ? Item_Of(rules, u->Equipment[7 + belt]) : nullptr)
      if (item->Image >= 0 && size_t(item->Image) < rules.ItemIconSprites.size())
        sprite = rules.ItemIconSprites[size_t(item->Image)];
    Fill(n, SlotItem, m, true,
         {Icon(sprite), Icon(sprite, 0xDCDCDC), Icon(sprite, 0x808080), Icon(sprite, SlotDisabledTint)});
  }
  if (u->AttackClass == AttackMagic)
    for (int32_t s = 1; s <= UnitSpellBookSize; ++s) {
      const TSpell* spell = Spell_Of(rules, u->SpellBook[s - 1].Spell);
      // Entries without a spell take no slot, so Param keeps the spell book number s. With entries
      // 1 and 3 filled, two neighbouring slots carry 1 and 3.
      if (!spell) continue;
      Fill(n, SlotSpell, s, u->SpellCastable[s - 1] != 0,
           {Icon(spell->IconPlain), Icon(spell->IconPutted), Icon(spell->IconLighten),
            Icon(spell->IconPutted, SlotDisabledTint)});
    }
  AwaitingSide = side;
  AwaitingUnit = unit;
  const int32_t remembered = Remembered(unit);
  int32_t chosen = -1;
  // The bar may have shifted since the index was remembered, so it counts only if that slot now
  // holds an enabled spell.
  if (remembered > 0 && remembered < n && ActionSlots[size_t(remembered)].Kind == SlotSpell &&
      ActionSlots[size_t(remembered)].Enabled)
    chosen = remembered;
  for (int32_t i = 0; chosen < 0 && i < n; ++i) {
    const TActionSlot& s = ActionSlots[size_t(i)];
    // With nothing remembered, a Param1 of 0 takes the first enabled spell, and any other value
    // takes the spell with that number even if it is disabled.
    if (s.Kind == SlotSpell && (turn.Param1 == 0 ? s.Enabled : s.Param == turn.Param1)) chosen = i;
  }
  if (chosen >= 0) ActionSlot_Apply(battle, turn, chosen);
  // Slots from n on may still hold the buttons of the unit shown before, until they are emptied
  // here.
  ActionBar_Empty(n);
}

// True means the turn is complete and can be carried out. False means the slot was refused or a
// spell was chosen, which still needs a target. Enabled is not tested here, so ActionButton_Select
// checks ButtonInput before calling.
bool ActionSlot_Apply(TBattle& battle, TBattleTurn& turn, int32_t slot) {
  if (slot < 0 || slot >= ActionSlotCount || ActionSlots[size_t(slot)].Kind == SlotNone) return false;
  TActionSlot& clicked = ActionSlots[size_t(slot)];
  for (int32_t i = 0; i < ActionSlotCount; ++i) {
    TActionSlot& s = ActionSlots[size_t(i)];
    // Gives the button back to the spell chosen before, so it can be picked again. Disabled spells
    // stay as they are.
    if (i != slot && s.Kind == SlotSpell && s.Enabled) {
      s.ButtonInput = true;
      s.PlainInput = false;
    }
  }
  const TUnit* unit = Battle_Unit(battle.State, turn.Side, turn.Unit);
  switch (clicked.Kind) {
    case SlotSpell:
      if (unit != nullptr && clicked.Param >= 1 && clicked.Param <= UnitSpellBookSize)
        BetaLog_PlayerValue(turn.Unit, BetaKind_BattleSpell, unit->SpellBook[clicked.Param - 1].Spell);
      Remembered(turn.Unit) = slot;
      turn.Param1 = clicked.Param;
      Spell_CalkTargets(battle, turn.Side, turn.Unit, clicked.Param);
      // The markers are refreshed after Spell_CalkTargets, so they follow the targets of the new
      // spell. Both hooks are optional.
      if (BattleCalls.Field_RefreshMarkers) BattleCalls.Field_RefreshMarkers();
      if (BattleCalls.Scene_MarkChanged) BattleCalls.Scene_MarkChanged();
      // The chosen spell shows pressed and cannot be chosen again.
      clicked.Looks[3] = clicked.Looks[0];
      clicked.ButtonInput = false;
      clicked.PlainInput = true;
      return false;
    case SlotWait:
      turn.Action = mWait;
      turn.TargetSide = turn.TargetUnit = 0;
      turn.CellX = turn.CellY = 0;
      BetaLog_PlayerValue(turn.Unit, BetaKind_BattleWait, mWait);
      return true;
    case SlotRetreat:
      turn.CellX = turn.Cell2X;
      turn.CellY = turn.Cell2Y;
      turn.Action = mRetreat;
      BetaLog_PlayerValue(turn.Unit, BetaKind_BattleWait, mRetreat);
      return true;
    case SlotAbility:
      turn.Action = mAction;
      turn.Param2 = clicked.Param;
      turn.TargetSide = turn.TargetUnit = 0;
      turn.CellX = turn.CellY = 0;
      if (unit != nullptr && clicked.Param >= 1 && clicked.Param <= std::min(unit->AbilityCount, 5))
        BetaLog_PlayerValue(turn.Unit, BetaKind_BattleAbility, unit->Abilities[clicked.Param - 1]);
      return true;
    case SlotItem: {
      turn.Action = mPotion;
      turn.Param3 = clicked.Param;
      // The belt is looked up only for the log. An empty place skips the log entry, but the turn
      // still completes as a potion.
      const int32_t belt = unit != nullptr && clicked.Param >= 1 && clicked.Param <= 2
                               ? unit->PotionBeltSlot[clicked.Param - 1]
                               : 0;
      const int32_t reference = belt >= 1 && belt <= 2 ? unit->Equipment[7 + belt] : 0;
      if (reference != 0) BetaLog_PlayerValue(turn.Unit, BetaKind_BattleItem, ItemRef_Index(reference));
      return true;
    }
    default:
      return false;
  }
}

// Acts only while the step state is 1 and the first card shows the unit whose turn it is, so a
// click on a card left from another unit does nothing.
void ActionButton_Select(int32_t slot) {
  if (BattleStepState != 1 || UnitCards[0].Side != CurrentTurn.Side || UnitCards[0].Unit != CurrentTurn.Unit)
    return;
  if (slot < 0 || slot >= ActionSlotCount || !ActionSlots[size_t(slot)].ButtonInput) return;
  TBattle battle = Battle_Current();
  // Works on a copy: a finished turn goes to Battle_CompleteTurn, while a spell choice is written
  // back so that Param1 is kept for the target click.
  TBattleTurn turn = CurrentTurn;
  if (ActionSlot_Apply(battle, turn, slot))
    Battle_CompleteTurn(turn);
  else
    CurrentTurn = turn;
}

void ActionButton_Hint(int32_t slot, TGUI_Object* owner,
                       const std::function<std::u16string(std::string_view)>& text) {
  if (HintTable.empty()) return;
  THint& hint = HintTable.front();
  // The hint is set up and cleared before the checks, so a slot that fails them shows an empty
  // hint and not the text of the last one.
  hint.Setup(HintNotHovered, HintHovered, owner, true, nullptr);
  hint.Clear();
  const TBattleScreenModel& model = BattleModel();
  if (slot < 0 || slot >= ActionSlotCount || !model.UnitRules || UnitCards[0].Side != CurrentTurn.Side ||
      UnitCards[0].Unit != CurrentTurn.Unit)
    return;
  const TUnit* unit = Battle_Unit(model.Record, CurrentTurn.Side, CurrentTurn.Unit);
  if (unit == nullptr) return;
  const TUnitRules& unitRules = *model.UnitRules;
  const TRulesTables& rules = unitRules.Rules;
  const TActionSlot& s = ActionSlots[size_t(slot)];
  switch (s.Kind) {
    case SlotSpell: {
      if (s.Param < 1 || s.Param > UnitSpellBookSize) return;
      hint.AddLine();
      Hint_AddSeparatedText(hint, Unit_AbilityDescription(unitRules, s.Param, *unit, false));
      hint.AddLine();
      // Laid out already here because an unknown spell returns just below. The mana line added
      // after it needs the second layout.
      hint.Layout(0);
      const TSpell* spell = Spell_Of(rules, unit->SpellBook[s.Param - 1].Spell);
      if (spell == nullptr) return;
      if (TGUI_StringList* list = hint.LineList())
        list->AddText(text("ManaCost") + u" " + Narrow_ToWide(std::to_string(spell->CostMana)), Hint_Font(), -1, 1,
                      HintTextColor, -1000);
      hint.Layout(0);
      return;
    }
    case SlotItem: {
      const int32_t belt = s.Param >= 1 && s.Param <= 2 ? unit->PotionBeltSlot[s.Param - 1] : 0;
      const int32_t reference = belt >= 1 && belt <= 2 ? unit->Equipment[7 + belt] : 0;
      if (Item_Of(rules, reference) == nullptr) return;
      hint.AddLine();
      Item_Description(hint, rules, ItemRef_Index(reference), 0);
      hint.Layout(0);
      return;
    }
    case SlotAbility:
      if (s.Param >= 1 && s.Param <= std::min(unit->AbilityCount, 5))
        Hint_SetText(Bonus_Description(unitRules, unit->Abilities[s.Param - 1]));
      return;
    case SlotWait:
      Hint_SetText(text("BattleActions_Wait"));
      return;
    case SlotRetreat:
      Hint_SetText(text("RetreatInBattle"));
      return;
    default:
      return;
  }
}

void UnitCard_Show(int32_t card, int32_t side, int32_t unit, bool force) {
  if (card < 1 || card > 2) return;
  TUnitCard& c = UnitCards[size_t(card - 1)];
  // Tested before the Ended check, so a card can be emptied after the battle too. A side or unit
  // of 0 leaves the card as it is.
  if (side == -1 || unit == -1) {
    c = TUnitCard{};
    return;
  }
  TBattleScreenModel& model = BattleModel();
  if (model.Record.Ended || side == 0 || unit == 0) return;
  // Returning here for the same unit also avoids rebuilding the action bar. Callers pass force
  // when that unit's data has changed.
  if (c.Side == side && c.Unit == unit && !force) return;
  c.Side = side;
  c.Unit = unit;
  c.Mirrored = card == 2;
  UnitStats_Show(card);
  if (card != 1) return;
  // CurrentTurn is passed by reference, so the spell that ActionBar_Build chooses becomes part of
  // the real turn.
  if (side == BattleSideA && model.UnitRules) {
    TBattle battle = Battle_Current();
    ActionBar_Build(battle, CurrentTurn, side, unit);
  } else {
    ActionBar_Empty(0);
  }
}

void UnitStats_Show(int32_t card) {
  if (card < 1 || card > 2) return;
  TUnitCard& c = UnitCards[size_t(card - 1)];
  const TUnit* unit = c.Side > 0 && c.Unit > 0 ? Battle_Unit(BattleModel().Record, c.Side, c.Unit) : nullptr;
  if (unit == nullptr) return;
  c.Health = unit->Health;
  // Any other class keeps the number it had.
  if (unit->AttackClass == AttackMagic)
    c.Second = unit->Mana;
  else if (unit->AttackClass == AttackMelee)
    c.Second = unit->CurrentStats.AttackBlow;
  else if (unit->AttackClass == AttackRanged)
    c.Second = unit->CurrentStats.AttackShot;
}

// Dead units are hidden and given a very low key but never removed, so an entry keeps its position
// data between updates. After the battle has ended the keys stay as they were, while places are
// still worked out for the given screen height.
void InitiativeBar_Update(const TBattleState& state, int32_t now, int32_t screenHeight) {
  if (!state.Ended)
    for (int32_t side = 1; side <= BattleSides; ++side) {
      const TBattleArmy& army = state.Sides[size_t(side - 1)];
      for (int32_t unit = 1; unit <= std::clamp(army.UnitCount, 0, BattleUnitsPerSide); ++unit) {
        const TUnit* u = Battle_Unit(state, side, unit);
        if (!u) continue;
        auto it = std::find_if(InitiativeBar.begin(), InitiativeBar.end(),
                               [&](const TInitiativeEntry& e) { return e.Side == side && e.Unit == unit; });
        const bool alive = u->Health > 0;
        if (it == InitiativeBar.end()) {
          TInitiativeEntry e;
          e.Side = side;
          e.Unit = unit;
          e.Shown = alive;
          e.Key = alive ? BattleUnit_Initiative(state, side, unit) : -100000000;
          InitiativeBar.push_back(e);
        } else if (!alive) {
          it->Shown = false;
          it->Key = -100000000;
        } else {
          // A unit that has ended its turn this round is ranked for the next one, 100000 lower. In
          // round 3, an initiative of 25 gives key 25 if it last ended a turn in round 2, and
          // -99975 if it already did in round 3.
          const int32_t next = u->TurnEndedRound >= state.Round ? state.Round + 1 : state.Round;
          it->Key = BattleUnit_Initiative(state, side, unit) - 100000 * (next - state.Round);
        }
      }
    }
  // The stable sort keeps units with equal keys in their former order, so their portraits do not
  // swap at each update.
  std::stable_sort(InitiativeBar.begin(), InitiativeBar.end(),
                   [](const TInitiativeEntry& a, const TInitiativeEntry& b) { return a.Key > b.Key; });
  // On a low screen the places from the second on move closer, down to the least pitch; what still
  // runs past the foot is not drawn.
  const int32_t shown = int32_t(std::count_if(InitiativeBar.begin(), InitiativeBar.end(),
                                              [](const TInitiativeEntry& e) { return e.Shown; }));
  constexpr int32_t second = 96 + InitiativeBar_Step;
  int32_t step = InitiativeBar_Step;
  // The first two places are fixed, so only the shown - 2 gaps after them can shrink, and
  // requiring more than two also keeps the divisor above zero. With 5 shown, three gaps share the
  // room left, rounded down so the last portrait still fits unless the least pitch applies.
  if (shown > 2 && int64_t(second) + int64_t(step) * (shown - 2) + InitiativeBar_PortraitFoot > screenHeight)
    step = std::max(InitiativeBar_LeastStep, (screenHeight - second - InitiativeBar_PortraitFoot) / (shown - 2));
  int32_t place = 0;
  for (TInitiativeEntry& e : InitiativeBar) {
    if (!e.Shown) continue;
    e.TargetX = 4;
    e.TargetY = place == 0 ? 46 : second + step * (place - 1);
    // A portrait that moves down the order enters again from the left, while one that stays or
    // moves up glides. When A, B, C becomes B, C, A, A goes from place 0 to 2 and slides in, and
    // the other two glide.
    if (e.PreviousPlace < place) e.SlideIn = true;
    if (!e.SlideIn) {
      // Starts from the present position, so an update in the middle of a glide does not make the
      // portrait jump.
      e.StartX = e.X;
      e.StartY = e.Y;
      e.StartTime = now;
    }
    e.PreviousPlace = place++;
  }
}

// The pointers lead into InitiativeBar, so they must be used before the next update or clear,
// which can move or drop the entries.
std::vector<const TInitiativeEntry*> InitiativeBar_Animate(int32_t now, int32_t screenHeight) {
  std::vector<const TInitiativeEntry*> drawn;
  for (TInitiativeEntry& e : InitiativeBar) {
    if (!e.Shown) continue;
    if (e.SlideIn) {
      // From the screen's left edge: a portrait never stands off the screen.
      e.X = e.StartX = 0;
      // Placed at its target height at once, so only the short way to TargetX is left to glide. It
      // is skipped in this call and can be drawn from the next one.
      e.Y = e.StartY = e.TargetY;
      e.StartTime = now;
      e.SlideIn = false;
      continue;
    }
    if (e.X != e.TargetX || e.Y != e.TargetY) {
      const double dx = e.TargetX - e.StartX, dy = e.TargetY - e.StartY;
      // The time is 5 units per pixel of straight distance. From (4, 46) to (4, 146) is 100 pixels
      // and takes 500, so at 250 the fraction is 0.5 and Y is 96. A zero duration goes straight to
      // the target, avoiding a division by zero.
      const double duration = std::nearbyint(std::sqrt(dx * dx + dy * dy) * 5);
      const double f = duration > 0 ? double(now - e.StartTime) / duration : 1;
      if (f < 1) {
        e.X = e.StartX + int32_t(std::lrint(dx * f));
        e.Y = e.StartY + int32_t(std::lrint(dy * f));
      } else {
        e.X = e.TargetX;
        e.Y = e.TargetY;
      }
    }
    // A portrait whose foot passes the screen's edge is left out of the result, but its position
    // has still been advanced above.
    if (int64_t(e.Y) + InitiativeBar_PortraitFoot <= screenHeight) drawn.push_back(&e);
  }
  return drawn;
}

// Entries are matched by side and unit number alone, so without a clear the units of another
// battle would take over the old portraits' places and hidden state.
void InitiativeBar_Clear() { InitiativeBar.clear(); }
