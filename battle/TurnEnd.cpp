/*
 * Settles a turn after its action has been carried out. Battle_SettleTurn first keeps the counts
 * of repeated spells and clears the state of a unit that passes, then spends one action, which a
 * kill may give back. While actions remain it stops there; otherwise the turn ends, the chosen
 * stance takes hold and may act on the neighbour cells, and cures, poison and similar effects
 * change the unit's health. Marks for what happened gather in the state's ActorAfter, from which
 * the closing entry of the action list is made. The rout check comes last, when the health changes
 * are done.
 */
#include "battle/TurnEnd.h"

#include <algorithm>
#include <cstring>

#include "battle/AIMoveMaps.h"
#include "battle/ApplyStep.h"
#include "battle/BattleField.h"
#include "battle/BattleHealth.h"
#include "battle/BattleStats.h"
#include "battle/DoAction.h"
#include "battle/Hits.h"
#include "battle/HitsSupport.h"

namespace {

using B = TBonusType;
using E = TSpellEffect;

bool Has(const TBattleState& s, int32_t side, int32_t unit, B b) {
  return BattleUnit_HasBonus(s, side, unit, b);
}

// The unit of the other side standing in the neighbour cell of direction dir, 0 when none.
int32_t EnemyAt(const TBattleState& s, int32_t side, const TCell& cell, int32_t dir, TCell& at) {
  // The cell goes in as X, Y but the neighbour comes back through at.Y, at.X; at may be used only
  // after this call succeeds.
  if (!Hex_Neighbour(cell.X, cell.Y, dir, at.Y, at.X)) return 0;
  if (!Cell_HoldsUnit(s, side, at, 0, RelationEnemy)) return 0;
  // The map's number may carry a sign; dropping it gives the plain unit number that the battle
  // calls expect.
  return std::abs(CellMap_Get(s.Occupancy, at));
}

// Runs the immediate part of the stance just chosen. Of the cases here only the quake writes
// total, which the caller reads later for the vampire's share.
void AbilityAtTurnEnd(TBattle& battle, int32_t side, int32_t unit, TUnit& actor, TActionList& list,
                      int64_t& total) {
  TBattleState& s = battle.State;
  const TUnitRules& R = battle.UnitRules;
  const int32_t other = OtherSide(side);
  const TCell cell = BattleUnit_Cell(s, side, unit);
  switch (static_cast<B>(actor.Stance)) {
    case B::bQuake:
      ActionList_Add(s, 0, list, side, unit, mQuake, 0);
      for (int32_t dir = 1; dir <= 6; ++dir) {
        TCell at;
        const int32_t e = EnemyAt(s, side, cell, dir, at);
        if (e == 0) continue;
        // Set anew for each neighbour, so nothing a step may leave in it reaches the next one.
        uint8_t code = mQuake;
        total = Battle_ApplyStep(battle, side, unit, other, e, at, 0, code);
        ActionList_AddFull(s, 0, list, s.TargetChange, other, e, side, unit, code, 0);
      }
      break;
    case B::pCover:
      // The flag goes in before the allies' stats are recalculated, so it is already in place when
      // their numbers are worked out.
      BonusSet_Include(actor.BonusSet, int32_t(B::eCoverPos));
      for (int32_t dir = 1; dir <= 6; ++dir) {
        TCell at;
        if (!Hex_Neighbour(cell.X, cell.Y, dir, at.Y, at.X) || !Cell_HoldsUnit(s, side, at, 0, RelationAlly))
          continue;
        BattleUnit_CalkStats(battle, side, std::abs(CellMap_Get(s.Occupancy, at)));
      }
      break;
    case B::pSuppressionWill:
      for (int32_t dir = 1; dir <= 6; ++dir) {
        TCell at;
        const int32_t e = EnemyAt(s, side, cell, dir, at);
        // The neighbour must be strictly below the bonus value: with a value of 5, a stat 8 of 4
        // is affected and one of 5 is passed over.
        if (e == 0 || BattleUnit_GetStat(s, other, e, 8) >= R.BV(B::pSuppressionWill)) continue;
        ActionList_Add(s, 0, list, side, unit, mAction, 0);
        uint8_t code = mFightWill;
        Battle_ApplyStep(battle, side, unit, other, e, at, 0, code);
        ActionList_Add(s, 0, list, other, e, code, 0);
      }
      break;
    case B::pMeditation:
    case B::bMeditation: {
      // Both bonuses are tested whichever stance was chosen, so a unit having both gains both.
      // With mana 10, values 3 and 2 and MagicPower 14, the sum of 15 is cut to 14.
      int64_t mana = actor.Mana;
      if (Has(s, side, unit, B::bMeditation)) mana += R.BV(B::bMeditation);
      if (Has(s, side, unit, B::pMeditation)) mana += R.BV(B::pMeditation);
      actor.Mana = ClampToInt16(std::min<int64_t>(mana, actor.CurrentStats.MagicPower));
      // Meditation is spent at once, unlike the other stances here, which stay set.
      actor.Stance = 0;
      break;
    }
    // Other stances do nothing at this moment; they merely remain in actor.Stance.
    default:
      break;
  }
}

}  // namespace

void Battle_SettleTurn(TBattle& battle, const TBattleTurn& turn, TActionList& list, int64_t total,
                       uint8_t lastCode) {
  TBattleState& s = battle.State;
  const TUnitRules& R = battle.UnitRules;
  const int32_t side = turn.Side, unit = turn.Unit;
  TUnit* actor = Battle_Unit(s, side, unit);
  TUnitBattleRecord* rec = Battle_UnitRecord(s, side, unit);
  if (!actor || !rec) return;
  const uint8_t action = turn.Action;

  // Counts casts of the same entry in a row: entries 4, 4, 7 leave the count at 1, 2, 1.
  if (action == mSpell || action == mEnemy || action == mAlly) {
    if (actor->LastSpellEntry == turn.Param1) {
      ++actor->SameSpellCasts;
    } else {
      actor->LastSpellEntry = turn.Param1;
      actor->SameSpellCasts = 1;
    }
  }
  if (action == mWait) actor->HasWaited = 1;
  // Stands before the test for actions that cost nothing, so the clearing happens either way.
  // Stats are recalculated last because the stance has just gone.
  if (action == mSkip || action == mWait || action == mRetreat) {
    actor->Stance = 0;
    actor->LastSpellEntry = 0;
    actor->SameSpellCasts = 0;
    actor->LastEnemy = 0;
    actor->AttacksOnLastEnemy = 0;
    rec->Order.OrderKind = 0;
    Battle_UpdateFear(battle, side, unit);
    BattleUnit_CalkStats(battle, side, unit);
  }
  if (!BattleAction_UsesAction(action)) return;

  // Taken before the costs and recoveries below, so that the change built from it at the end can
  // cover them.
  if (s.KeepChanges) UnitSnapshot_Take(s, side, unit, s.ActorAfter);
  --actor->ActionsLeft;
  // A lance charge that kills gives the action back: ActionsLeft goes 1, 0, 1 and the turn goes
  // on. ExtraActionUsed then blocks the rage case below too, so the two together give one extra
  // action until the turn ends.
  if (WeaponKind(*actor) == uint8_t(B::bLance) &&
      (Has(s, side, unit, B::pRammingAttack) || Has(s, side, unit, B::tTournamentHero)) &&
      actor->MovesMade > 0 && IsDeathReaction(lastCode) && actor->ExtraActionUsed == 0) {
    ++actor->ActionsLeft;
    ++actor->ExtraActionUsed;
    actor->MovesMade = 0;
  }
  // Rage looks at the battle's UnitDied flag, not at lastCode, and needs neither a lance nor a
  // move.
  if ((Has(s, side, unit, B::eBloodyRage) || Has(s, side, unit, B::pBloodRage)) && s.UnitDied &&
      actor->ExtraActionUsed == 0) {
    ++actor->ActionsLeft;
    ++actor->ExtraActionUsed;
    actor->MovesMade = 0;
    UnitSnapshot_AddMark(s.ActorAfter, int32_t(B::pBloodRage));
  }
  if (action != mSkip && action != mAction && action != mPotion) actor->HitsSinceActed = 0;
  BattleUnit_CalkEngaged(s, side, unit);
  rec->Order = TUnitOrder{};
  if (actor->ActionsLeft > 0) return;

  // The unit's turn ends.
  actor->TurnEndedRound = s.Round + 1;
  actor->ExtraAction = 0;
  actor->ExtraActionUsed = 0;
  actor->HasWaited = 0;
  const int16_t mp = actor->CurrentStats.MagicPower;
  if (Has(s, side, unit, B::PowerRecovering))
    actor->Mana = ClampToInt16(std::min<int64_t>(int64_t(actor->Mana) + R.BV(B::PowerRecovering), mp));
  // A share of MagicPower on top of the flat recovery: with mp 40 and a bonus of 15 it adds 40 *
  // 15 / 100 = 6, so mana 30 becomes 36 and 37 stops at 40.
  if (Has(s, side, unit, B::pPowerRecovering))
    actor->Mana = ClampToInt16(
        std::min<int64_t>(int64_t(actor->Mana) + int64_t(mp) * R.BV(B::pPowerRecovering) / 100, mp));
  actor->MovesMade = 0;
  if (Has(s, side, unit, B::eInvulnerability) || Has(s, side, unit, B::eParalysation)) {
    actor->Stance = 0;
  } else if (action == mAction) {
    // Param2 counts from 1 and the clamp keeps it inside the ability array. With three abilities,
    // 3 takes Abilities[2], while 0 or 4 gives no stance.
    const int32_t count = std::clamp(actor->AbilityCount, 0, 5);
    actor->Stance = turn.Param2 >= 1 && turn.Param2 <= count ? actor->Abilities[turn.Param2 - 1] : 0;
    AbilityAtTurnEnd(battle, side, unit, *actor, list, total);
  } else if (action != mSkip && action != mPotion) {
    actor->Stance = 0;
  }
  actor->StunLevel = std::max(actor->StunLevel - 1, 0);
  if (Has(s, side, unit, B::eRust)) {
    const long double F = BattleUnit_EffectFactor(battle, side, unit, int32_t(B::eRust));
    const int64_t v = Unit_ArmourDamage(*actor);
    // Rust eats a share of the armour still whole, on a scale of 10000. If F * value / 100 is 1000
    // and v is 2000, the result is (1e8 - 9000 * 8000) / 10000 = 2800: a tenth of the remaining
    // 8000 is added.
    Unit_SetArmourDamage(
        *actor, RoundHalfEven((1e8L - (10000.0L - F * R.BV(B::eRust) / 100.0L) * (10000.0L - v)) / 10000.0L));
  }
  if (Has(s, side, unit, B::eInvalid) && actor->InvalidCount < 255) ++actor->InvalidCount;
  if (actor->ParalysisTurns > 0) --actor->ParalysisTurns;
  rec->NobleInspired = 0;
  if (rec->InsanityTurns > 0) --rec->InsanityTurns;
  rec->FirstStrikes = 0;

  if (actor->Health > 0) {
    bool cureAndMove = false;
    // Cures run before the durations are counted down, so an effect in its last turn still heals.
    for (TUnitEffect& slot : actor->Effects) {
      const TSpell* spell = Spell_Of(R.Rules, slot.Spell);
      if (!spell) continue;
      for (int32_t e = 1; e <= 3; ++e) {
        if (spell->Effect[e - 1] != uint8_t(E::eCure)) continue;
        // A cure circle heals nothing here, but its EffectAdd can still earn the extra action
        // below.
        if (spell->EffectBonus[e - 1] != uint8_t(B::eCureCircle)) {
          const int32_t p = Spell_CalkPower(battle, slot.Spell, e, slot.Value, slot.Power, side, unit, 0);
          const int64_t health = int64_t(ClampToInt16(int64_t(actor->Health) + p));
          actor->Health =
              ClampToInt16(std::clamp<int64_t>(health, 0, std::max<int16_t>(actor->CurrentStats.Hits, 0)));
          UnitSnapshot_AddInstantSpell(s.ActorAfter, slot.Spell);
        }
        if (spell->EffectAdd[e - 1] > 0 && Has(s, side, unit, B::eCureAndMove)) cureAndMove = true;
      }
    }
    // Collected in a flag so that several cures give one action, not one each. The raised
    // ActionsLeft lets the unit be chosen again although its turn has ended.
    if (cureAndMove) {
      actor->ExtraAction = 1;
      ++actor->ActionsLeft;
    }
    for (TUnitEffect& slot : actor->Effects) {
      if (slot.Spell == 0) continue;
      if (--slot.TurnsLeft <= 0) {
        slot.TurnsLeft = 0;
        slot.Spell = 0;
      }
    }
    const int32_t ts = turn.TargetSide, tu = turn.TargetUnit;
    if (total != 0 && (actor->AttackClass == AttackMelee || actor->AttackClass == AttackRanged) &&
        (Has(s, side, unit, B::VampireBat) || Has(s, side, unit, B::bVampire)) && Battle_Unit(s, ts, tu) &&
        !Has(s, ts, tu, B::ThePhantom) && !Has(s, ts, tu, B::TheUndead) && !Has(s, ts, tu, B::bUndead) &&
        !Has(s, ts, tu, B::bStone) && !Has(s, ts, tu, B::bVampire)) {
      // The percentages add up: a total of 40 with values 50 and 25 passes 40 * 75 / 100 = 30 on
      // as the health change.
      int64_t q = Has(s, side, unit, B::bVampire) ? R.BV(B::bVampire) : 0;
      if (Has(s, side, unit, B::VampireBat)) q += R.BV(B::VampireBat);
      BattleUnit_ChangeHealth(battle, side, unit, ClampToInt32(total * q / 100), 0, 0, 0);
      UnitSnapshot_AddMark(s.ActorAfter, int32_t(B::bVampire));
    }
    // Regeneration and poison are netted as percentages of stat 1 and applied in one step: 10
    // against 15 gives -5, which on 80 is -4. SilverStruck stops the regeneration but not the
    // poison.
    int64_t r = 0;
    if (!actor->SilverStruck) {
      if (Has(s, side, unit, B::Regeneration)) r += R.BV(B::Regeneration);
      if (Has(s, side, unit, B::bRegeneration)) r += R.BV(B::bRegeneration);
      if (Has(s, side, unit, B::pRegeneration)) r += R.BV(B::pRegeneration);
      if (r > 0) UnitSnapshot_AddMark(s.ActorAfter, int32_t(B::bRegeneration));
    }
    if (Has(s, side, unit, B::Poisoned) || Has(s, side, unit, B::ePoison)) {
      if (Has(s, side, unit, B::ePoison)) r -= R.BV(B::ePoison);
      if (Has(s, side, unit, B::Poisoned)) r -= R.BV(B::Poisoned);
      UnitSnapshot_AddMark(s.ActorAfter, int32_t(B::ePoison));
    }
    if (r != 0)
      BattleUnit_ChangeHealth(battle, side, unit,
                              ClampToInt32(int64_t(BattleUnit_GetStat(s, side, unit, 1)) * r / 100), 0, 0, 0);
    // Health is tested again before each further loss, as the one before may have killed the unit.
    // This loss is a flat amount, not a percentage.
    if (actor->Health > 0 && Has(s, side, unit, B::pDegenerate)) {
      BattleUnit_ChangeHealth(battle, side, unit, -R.BV(B::pDegenerate), 0, 0, 0);
      UnitSnapshot_AddMark(s.ActorAfter, int32_t(B::pDegenerate));
    }
    // The negative stat is itself the loss: at -3 the unit loses 3 health.
    if (actor->Health > 0 && Has(s, side, unit, B::eWillLost) && BattleUnit_GetStat(s, side, unit, 8) < 0) {
      BattleUnit_ChangeHealth(battle, side, unit, BattleUnit_GetStat(s, side, unit, 8), 0, 0, 0);
      UnitSnapshot_AddMark(s.ActorAfter, int32_t(B::eWillLost));
    }
    uint8_t kind = mEndTurn;
    if (actor->Health < 1)
      kind = BattleUnit_DeathCode(s, side, unit);
    else
      BattleUnit_CalkStats(battle, side, unit);
    if (s.KeepChanges) UnitChange_Make(s, s.ActorAfter, side, unit, s.ActorChange);
    ActionList_AddChange(s, 3, list, s.ActorChange, side, unit, kind, 0);
  }
  // Cleared after the regeneration test has read it, so one silver strike holds back regeneration
  // at one turn end.
  actor->SilverStruck = 0;
  // The commander's own state may have changed or ended above, so the living units of the side get
  // their stats worked out again.
  if (Has(s, side, unit, B::tCommander)) {
    const TBattleArmy& army = *Battle_Side(s, side);
    for (int32_t u = 1; u <= std::clamp(army.UnitCount, 0, BattleUnitsPerSide); ++u)
      if (BattleUnit_Health(s, side, u) > 0) BattleUnit_CalkStats(battle, side, u);
  }
  if (s.UnitDied) Battle_CheckRout(battle, side);
}
