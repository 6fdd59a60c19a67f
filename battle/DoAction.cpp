/*
 * Plays one unit's turn and writes it down as a list of steps. Run first turns the unit, stores
 * its order and decides who reacts, then goes through one branch of strikes and hands the outcome
 * to Battle_SettleTurn. Strikes go through Battle_ApplyStep, which leaves the struck unit's
 * reaction in the code. The steps recorded after a strike take S.ActorChange and S.TargetChange
 * from the battle state, so they must be added before the next strike. Steps that belong together
 * share a group number taken from GroupCounter.
 */
#include "battle/DoAction.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "battle/ApplyStep.h"
#include "battle/BattleField.h"
#include "battle/BattleField3D.h"
#include "battle/BattleHealth.h"
#include "battle/BattleStats.h"
#include "battle/Hits.h"
#include "battle/HitsSupport.h"
#include "battle/TurnEnd.h"
#include "campaign/Equipment.h"
#include "campaign/MainAIOptions.h"
#include "campaign/UnitRecalc.h"

namespace {

using B = TBonusType;
using E = TSpellEffect;
constexpr int32_t ItemKindPotion = 29;

// Modes 2 and 3 open a new group; modes 1 and 3 store its number negated. From counter 0, mode 3
// gives -2 and a following mode 0 gives 2, so both steps carry the same number with different
// signs.
TBattleStep& AppendStep(TBattleState& state, int32_t mode, TActionList& list) {
  if (mode == 2 || mode == 3) state.GroupCounter += 2;
  TBattleStep& step = list.emplace_back();
  step.Group = (mode == 1 || mode == 3) ? -state.GroupCounter : state.GroupCounter;
  return step;
}

bool Has(const TBattleState& s, int32_t side, int32_t unit, B b) {
  return BattleUnit_HasBonus(s, side, unit, b);
}
bool Alive(const TBattleState& s, int32_t side, int32_t unit) {
  const TUnit* u = Battle_Unit(s, side, unit);
  return u && u->Health > 0;
}

// The unit standing next to the actor in the given direction, when it is of the given side.
int32_t FlankUnit(const TBattleState& s, int32_t side, int32_t unit, int32_t ts, int32_t tu, int32_t mode,
                  TCell& cell) {
  const int32_t dir = BattleUnit_AttackDir(s, side, unit, ts, tu, mode);
  if (dir == 0) return 0;
  const TCell from = BattleUnit_Cell(s, side, unit);
  if (!Hex_Neighbour(from.X, from.Y, dir, cell.Y, cell.X)) return 0;
  // Occupancy holds units of side 1 as positive and units of side 2 as negative numbers: -3 is
  // unit 3 of side 2.
  const int32_t occ = CellMap_Get(s.Occupancy, cell);
  const int32_t os = occ > 0 ? 1 : occ < 0 ? 2 : 0;
  return os == ts ? std::abs(occ) : 0;
}

// The free cell nearest to the wanted one (the wanted one first, then by distance in scan
// order); y 0 when the field is full.
TCell NearestFreeCell(const TBattleState& s, const TCell& wanted) {
  TCell best{};
  int32_t bestDistance = INT32_MAX;
  for (int32_t x = -3; x <= 3; ++x)
    for (int32_t y = 1; y <= 6; ++y) {
      if (!Hex_CellValid(x, y, 0)) continue;
      const TCell c{x, y};
      if (CellMap_Get(s.Occupancy, c) != 0) continue;
      // A wanted cell off the map makes every distance 0, so the first free cell in scan order is
      // taken.
      const int32_t d = CellMap_Index(wanted) >= 0 ? Hex_Distance(c, wanted) : 0;
      if (d < bestDistance) {
        bestDistance = d;
        best = c;
      }
    }
  return best;
}

// State of one turn. TS, TU and TargetCell start as the turn's target but move on during a mass
// spell, while Turn stays as given. The struct holds references, so battle, turn and list must
// outlive it.
struct TActionRun {
  TBattle& Battle;
  TBattleState& S;
  const TBattleTurn& Turn;
  TActionList& List;
  int32_t Side, Unit;
  int32_t TS, TU;  // working target
  TCell TargetCell;
  // StepCode goes into the strike, ActorKind is what gets recorded for the actor. They differ for
  // a pike thrust over two cells, struck as mFightLong and recorded as mFight.
  uint8_t StepCode, ActorKind;
  // Result of the strikes for Battle_SettleTurn, added up over the hits of a sweep or mass spell.
  int64_t Total = 0;
  uint8_t LastCode = 0;

  TActionRun(TBattle& battle, const TBattleTurn& turn, TActionList& list)
      : Battle(battle),
        S(battle.State),
        Turn(turn),
        List(list),
        Side(turn.Side),
        Unit(turn.Unit),
        TS(turn.TargetSide),
        TU(turn.TargetUnit),
        TargetCell{turn.CellX, turn.CellY},
        StepCode(turn.Action),
        ActorKind(turn.Action) {}

  // A strike of a on b; code holds b's reaction afterwards.
  int32_t Strike(int32_t as, int32_t au, int32_t bs, int32_t bu, uint8_t& code, const TCell* cell = nullptr,
                 int32_t value = -1) {
    const int32_t r = Battle_ApplyStep(Battle, as, au, bs, bu, cell ? *cell : TargetCell,
                                       value < 0 ? Turn.Param1 : value, code);
    // Kept from each strike, counterblows included, so at the end it is the code of the last one.
    LastCode = code;
    return r;
  }
  void Step(int32_t us, int32_t uu, int32_t vs, int32_t vu, uint8_t kind, uint8_t value,
            const TUnitChange& change, int32_t mode) {
    ActionList_AddFull(S, mode, List, change, us, uu, vs, vu, kind, value);
  }

  // Mirror and recoil answer without looking at LastCodeOfTarget, and the mirror wins when both
  // are present. An ordinary blow back needs a target that survived.
  void Retaliation() {
    if (Has(S, TS, TU, B::eEvilProtect) || Has(S, TS, TU, B::pMagicRecoil)) {
      const uint8_t kind = Has(S, TS, TU, B::eEvilProtect) ? mFightMirror : mFightRecoil;
      uint8_t code = kind;
      Strike(TS, TU, Side, Unit, code);
      Step(TS, TU, Side, Unit, kind, 0, S.ActorChange, 2);
      Step(Side, Unit, TS, TU, code, 0, S.TargetChange, 1);
      return;
    }
    if (!IsDeathReaction(LastCodeOfTarget)) {
      BattleUnit_FaceTo(S, TS, TU, Side, Unit);
      uint8_t code = mFightBack;
      Strike(TS, TU, Side, Unit, code);
      Step(TS, TU, Side, Unit, mFightBack, 0, S.ActorChange, 2);
      Step(Side, Unit, TS, TU, code, 0, S.TargetChange, 1);
    }
  }
  // Must be set from the actor's strike before Retaliation is called, which reads it to see
  // whether the target fell.
  uint8_t LastCodeOfTarget = 0;

  void Run();
  void Summon();
  void Potion();
};

void TActionRun::Summon() {
  const TUnitRules& R = Battle.UnitRules;
  TUnit* actor = Battle_Unit(S, Side, Unit);
  if (!actor || Turn.Param1 < 1 || Turn.Param1 > UnitSpellBookSize) return;
  // The price is fixed before anything is summoned and paid at the end, even when no unit could be
  // placed.
  const int32_t cost = Spell_CalkManaCost(Battle, Side, Unit, Turn.Param1, 0, 0);
  const TSpell* spell = Spell_Of(R.Rules, actor->SpellBook[Turn.Param1 - 1].Spell);
  TBattleArmy& army = *Battle_Side(S, Side);
  for (int32_t e = 0; spell && e < 3; ++e) {
    if (spell->Effect[e] != uint8_t(E::eSummonGhost)) continue;
    const int32_t school = actor->MagicSchool;
    const auto& types = R.AI.SummonGhostTypes;
    // Schools count from 1. One outside the table gives type 0, which the check below turns down.
    const int32_t type = school >= 1 && size_t(school) <= types.size() ? types[size_t(school - 1)] : 0;
    // Both counters are tested because each serves as an index: UnitCount for the new unit's slot,
    // LiveCount for its place in LiveUnits.
    if (army.UnitCount >= BattleUnitsPerSide || army.LiveCount >= BattleUnitsPerSide || type <= 0 ||
        type > MaxUnitTypes)
      continue;
    // One unit per cell: a second summons takes the nearest free cell, or none appears.
    const TCell cell = CellMap_Get(S.Occupancy, TargetCell) == 0 && CellMap_Index(TargetCell) >= 0
                           ? TargetCell
                           : NearestFreeCell(S, TargetCell);
    if (cell.Y == 0) continue;
    army.LiveCount++;
    army.UnitCount++;
    const int32_t n = army.UnitCount;
    army.LiveUnits[army.LiveCount - 1] = n;
    TUnit& u = army.Units[n - 1];
    u = R.Rules.UnitTypeTable[type];
    std::vector<int32_t> removed;
    Unit_Recalc(R, u, RecalcNewRandom, 0, removed);
    // BattleUnit_CalkStats starts from these two copies, so they are taken after Unit_Recalc and
    // before the call below.
    std::memcpy(u.BattleStatsCopy, &u.CurrentStats, sizeof u.BattleStatsCopy);
    std::memcpy(u.BattleBonusSet, u.BonusSet, BonusSetBytes);
    u.FormationColumn = cell.X;
    u.FormationRow = cell.Y;
    u.ActionsPerRound = 1;
    u.ActionsLeft = 1;
    // The sign carries the side. The cell is filled in before BattleUnit_CalkStats, which looks
    // for allies around the new unit.
    CellMap_Set(S.Occupancy, cell, Side == 1 ? n : -n);
    if (TUnitBattleRecord* rec = Battle_UnitRecord(S, Side, Unit)) rec->SummonedUnit = uint8_t(n);
    BattleUnit_PlaceAndFace(S, Side, n, 0, 0, 0, 0);
    BattleUnit_CalkStats(Battle, Side, n);
    ActionList_AddTarget(S, 1, List, Side, Unit, Side, n, mSpellSummon, 0);
    ActionList_Add(S, 0, List, Side, n, mSummon, 0);
    Battle_UpdateFear(Battle, Side, n);
  }
  if (TUnit* a = Battle_Unit(S, Side, Unit)) a->Mana = ClampToInt16(int64_t(a->Mana) - cost);
}

// The drinker is actor and target in one. Param3, the chosen entry of the belt list, is passed as
// the value in place of Param1.
void TActionRun::Potion() {
  uint8_t code = mPotion;
  Strike(Side, Unit, Side, Unit, code, nullptr, Turn.Param3);
  // ActionList_AddChange drops kinds below 2, so a code of 0 would leave the drink out of the
  // list.
  if (code == 0) code = mPotion;
  ActionList_AddChange(S, 1, List, S.ActorChange, Side, Unit, code, 0);
  TUnit* actor = Battle_Unit(S, Side, Unit);
  if (!actor) return;
  // Param3 points into PotionBeltSlot, which in turn holds the belt number: if Param3 is 1 and
  // that entry is 2, Equipment[9] is emptied.
  if (Turn.Param3 >= 1 && Turn.Param3 <= 2) {
    const int32_t belt = actor->PotionBeltSlot[Turn.Param3 - 1];
    if (belt >= 1 && belt <= 2) actor->Equipment[7 + belt] = 0;
  }
  // The belt list is rebuilt without gaps from what is still worn. If just Equipment[9] holds a
  // potion, the first entry becomes 2 and the count 1.
  actor->PotionSlotCount = 0;
  std::memset(reinterpret_cast<uint8_t*>(actor) + offsetof(TUnit, PotionBeltSlot), 0, 8);
  for (int16_t belt = 1; belt <= 2; ++belt)
    if (Item_Kind(Battle.UnitRules.Rules, actor->Equipment[7 + belt]) == ItemKindPotion)
      actor->PotionBeltSlot[actor->PotionSlotCount++] = belt;
}

// Phase 1 sets the flags sweep, strikeFirst, retaliate and area; phase 2 takes the first branch
// that fits, tested in that order.
void TActionRun::Run() {
  TUnit* actor = Battle_Unit(S, Side, Unit);
  TBattleArmy* army = Battle_Side(S, Side);
  TUnitBattleRecord* rec = Battle_UnitRecord(S, Side, Unit);
  if (!actor || !army || !rec) return;
  const uint8_t action = Turn.Action;
  const int32_t other = OtherSide(Side);
  bool sweep = false, strikeFirst = false, retaliate = false, area = false;
  int32_t areaBonus = 0;
  // G and H are the two extra units a sweep can hit, with 0 for none; cellG and cellH are their
  // cells.
  int32_t G = 0, H = 0;
  TCell cellG{}, cellH{};
  const TUnitRules& R = Battle.UnitRules;

  // Phase 1: preparation.
  switch (action) {
    case mMove:
    case mMoveTo:
    case mRetreat: {
      BattleUnit_PlaceAndFace(S, Side, Unit, 0, 0, TargetCell.X, TargetCell.Y);
      TUnitOrder& order = rec->Order;
      if (action == mMove) {
        order.OrderKind = mMove;
        order.Param1 = Turn.Param1;
        order.Param2 = Turn.Param2;
        order.Param3 = Turn.Param3;
        order.GoalX = Turn.GoalX;
        order.GoalY = Turn.GoalY;
        // An order's target is signed relative to the actor: positive for its own side, negative
        // for the other. Without a target side the earlier target stays.
        if (Turn.TargetSide > 0) order.Target = Turn.TargetSide == Side ? Turn.TargetUnit : -Turn.TargetUnit;
      } else if (action == mMoveTo) {
        // Starts from an empty order. Melee units of an army with PlayerFlag go on to fight unless
        // they have eInsanity, and magic units go on to cast the spell in Param1.
        order = TUnitOrder{};
        if (actor->AttackClass == AttackMelee)
          order.OrderKind = army->PlayerFlag && !Has(S, Side, Unit, B::eInsanity) ? mFight : 0;
        else if (actor->AttackClass == AttackMagic) {
          order.OrderKind = mSpell;
          order.Param1 = Turn.Param1;
        }
        if (order.OrderKind != 0) order.Target = Turn.TargetSide == Side ? Turn.TargetUnit : -Turn.TargetUnit;
      }
      uint8_t code = action;
      Strike(Side, Unit, TS, TU, code);
      ActionList_Add(S, 1, List, Side, Unit, action, Turn.MoveVariant);
      // Living enemy pikemen next to the cell the unit now stands on brace themselves, unless they
      // already have. A plain mMove does not trigger this.
      if (action != mMove) {
        const TBattleArmy& enemies = *Battle_Side(S, other);
        const TCell now = BattleUnit_Cell(S, Side, Unit);
        for (int32_t u = 1; u <= std::clamp(enemies.UnitCount, 0, BattleUnitsPerSide); ++u) {
          TUnit* pike = Battle_Unit(S, other, u);
          if (!pike || pike->Health <= 0 || WeaponKind(*pike) != uint8_t(B::bPike) || pike->PikeBraced)
            continue;
          if (Hex_Distance(BattleUnit_Cell(S, other, u), now) != 1) continue;
          pike->PikeBraced = 1;
          ActionList_Add(S, 0, List, other, u, mSitDown, 0);
        }
      }
      // mMove and mMoveTo end here without Battle_SettleTurn; a retreat matches no branch of phase
      // 2 and goes straight to it.
      if (action != mRetreat) return;
      break;
    }
    case mFight: {
      BattleUnit_PlaceAndFace(S, Side, Unit, TS, TU, 0, 0);
      // A long sword sweeps as soon as one of the two flank cells holds a unit of the target's
      // side; otherwise the fight goes on as a blow at one target.
      if (Has(S, Side, Unit, B::bLongSword)) {
        G = FlankUnit(S, Side, Unit, TS, TU, 3, cellG);
        H = FlankUnit(S, Side, Unit, TS, TU, 2, cellH);
        sweep = G + H > 0;
      }
      const TCell own = BattleUnit_Cell(S, Side, Unit);
      const TCell tcell = BattleUnit_Cell(S, TS, TU);
      // Two cells away the pike thrusts with a code of its own and gives up the braced position.
      if (Has(S, Side, Unit, B::bPike) && Hex_Distance(own, tcell) == 2) {
        StepCode = mFightLong;
        actor->PikeBraced = 0;
      }
      // Blows back need adjacent cells. eEvilProtect, bPaw and pMagicRecoil answer whatever the
      // facing; BackStrike and the two sword bonuses fail when the actor stands behind the target.
      if (Hex_Distance(own, tcell) == 1) {
        const TUnit* t = Battle_Unit(S, TS, TU);
        if (Has(S, TS, TU, B::eEvilProtect) || Has(S, TS, TU, B::bPaw) || Has(S, TS, TU, B::pMagicRecoil))
          retaliate = true;
        else if (t && (Has(S, TS, TU, B::BackStrike) || Has(S, TS, TU, B::bSword) ||
                       Has(S, TS, TU, B::bSwordDagger)))
          retaliate = !Cell_IsBehind(own, tcell, t->Facing);
      }
      // An actor that has not moved can be met first just by counter stance, paws or a fencing
      // master. One that has moved can also run into spears, pikes and unused pitchforks.
      if (actor->MovesMade == 0 && !Has(S, TS, TU, B::eCounterPos) && !Has(S, TS, TU, B::bPaw) &&
          !Has(S, TS, TU, B::tFencingMaster))
        strikeFirst = false;
      else
        strikeFirst = BattleUnit_CanStrikeFirst(S, TS, TU, own);
      break;
    }
    case mShoot:
      BattleUnit_PlaceAndFace(S, Side, Unit, TS, TU, 0, 0);
      if (actor->Engaged) StepCode = mShootSlow;
      // Tested last, so an aimed shot overrides the slow shot of an engaged unit.
      if (actor->Stance == uint8_t(B::pAimedShot)) StepCode = mShootAimed;
      ActorKind = StepCode;
      break;
    case mSpell:
      BattleUnit_PlaceAndFace(S, Side, Unit, 0, 0, TargetCell.X, TargetCell.Y);
      break;
    case mEnemy:
    case mAlly: {
      BattleUnit_PlaceAndFace(S, Side, Unit, TS, TU, 0, 0);
      const TSpell* spell = Turn.Param1 >= 1 && Turn.Param1 <= UnitSpellBookSize
                                ? Spell_Of(R.Rules, actor->SpellBook[Turn.Param1 - 1].Spell)
                                : nullptr;
      for (int32_t e = 0; spell && e < 3; ++e)
        if (spell->EffectBonus[e] == uint8_t(B::eCureCircle) ||
            spell->EffectBonus[e] == uint8_t(B::eStrikeCircle)) {
          area = true;
          areaBonus = spell->EffectBonus[e];
        }
      break;
    }
    default:
      break;
  }

  // Phase 2: the action.
  if (action == mFight || action == mShoot || action == mEnemy || action == mAlly) {
    // A sweep shuts out the branches below, so the units it hits may strike first but do not
    // retaliate afterwards.
    if (sweep) {
      bool q = BattleUnit_HasFirstStrike(S, TS, TU) || (G > 0 && BattleUnit_HasFirstStrike(S, TS, G)) ||
               (H > 0 && BattleUnit_HasFirstStrike(S, TS, H));
      // Against an actor that has not moved, at least one of the three units must be in counter
      // stance or a fencing master.
      if (q && actor->MovesMade == 0) {
        auto counter = [&](int32_t u) {
          return u > 0 && (Has(S, TS, u, B::eCounterPos) || Has(S, TS, u, B::tFencingMaster));
        };
        q = counter(TU) || counter(G) || counter(H);
      }
      bool actorDied = false;
      if (q) {
        const TCell own = BattleUnit_Cell(S, Side, Unit);
        for (int32_t u : {G, TU, H}) {
          if (u <= 0 || !BattleUnit_CanStrikeFirst(S, TS, u, own)) continue;
          // Counting the strike is what uses up a pitchfork, which BattleUnit_HasFirstStrike
          // accepts while the count is 0.
          if (TUnitBattleRecord* r = Battle_UnitRecord(S, TS, u)) ++r->FirstStrikes;
          BattleUnit_FaceTo(S, TS, u, Side, Unit);
          uint8_t code = mFightCounter;
          Strike(TS, u, Side, Unit, code);
          Step(TS, u, Side, Unit, mFightCounter, 0, S.ActorChange, 0);
          actorDied = IsDeathReaction(code);
        }
        Step(Side, Unit, TS, TU, actorDied ? mDie : mDefense, mFightGroup, S.TargetChange, 1);
      }
      if (!actorDied) {
        Total = 0;
        // Mode 3 opens a new group for the swing, and the hits that follow join it with mode 0.
        ActionList_AddTarget(S, 3, List, Side, Unit, TS, TU, mFightGroup, 0);
        struct TSweepHit {
          int32_t U;
          uint8_t Code;
          TCell Cell;
        };
        // The target is struck with mFight, the flank units with mFightGroup. Each hit passes its
        // own cell, because Strike would otherwise fall back on TargetCell.
        const TSweepHit hits[3] = {
            {G, mFightGroup, cellG}, {TU, mFight, TargetCell}, {H, mFightGroup, cellH}};
        for (const TSweepHit& h : hits) {
          if (h.U <= 0) continue;
          uint8_t code = h.Code;
          Total += Strike(Side, Unit, TS, h.U, code, &h.Cell);
          if (IsDeathReaction(code)) S.UnitDied = 1;
          Step(TS, h.U, Side, Unit, code, 0, S.TargetChange, 0);
        }
      }
    } else if (strikeFirst) {
      if (TUnitBattleRecord* r = Battle_UnitRecord(S, TS, TU)) ++r->FirstStrikes;
      BattleUnit_FaceTo(S, TS, TU, Side, Unit);
      uint8_t code = mFightCounter;
      Strike(TS, TU, Side, Unit, code);
      Step(TS, TU, Side, Unit, mFightCounter, 0, S.ActorChange, 0);
      Step(Side, Unit, TS, TU, code, action, S.TargetChange, 1);
      // The actor's blow falls just when it survived the first strike, and its target may then
      // still retaliate.
      if (!IsDeathReaction(code)) {
        uint8_t hitCode = mFight;
        Total = Strike(Side, Unit, TS, TU, hitCode);
        LastCodeOfTarget = hitCode;
        if (IsDeathReaction(hitCode)) S.UnitDied = 1;
        Step(Side, Unit, TS, TU, mFight, 0, S.ActorChange, 3);
        Step(TS, TU, Side, Unit, hitCode, 0, S.TargetChange, 0);
        if (retaliate) Retaliation();
      }
    } else if (retaliate) {
      uint8_t code = StepCode;
      Total = Strike(Side, Unit, TS, TU, code);
      LastCodeOfTarget = code;
      if (IsDeathReaction(code)) S.UnitDied = 1;
      Step(Side, Unit, TS, TU, mFight, 0, S.ActorChange, 1);
      Step(TS, TU, Side, Unit, code, 0, S.TargetChange, 0);
      Retaliation();
    } else if (area) {
      uint8_t code = StepCode;
      // The cure is one strike that adds nothing to Total; the other circle strikes the target and
      // then the units around it.
      if (areaBonus == int32_t(B::eCureCircle)) {
        Strike(Side, Unit, TS, TU, code);
        ActionList_AddChange(S, 1, List, S.ActorChange, Side, Unit, action, 0);
        ActionList_AddChange(S, 0, List, S.TargetChange, TS, TU, code, 0);
      } else {
        Total = Strike(Side, Unit, TS, TU, code);
        Step(Side, Unit, TS, TU, action, 0, S.ActorChange, 1);
        Step(TS, TU, Side, Unit, code, 0, S.TargetChange, 0);
        // The splash hits the side opposed to the target, so a circle cast on an ally hurts the
        // enemies around it. BattleUnit_CalkStats previews it the same way.
        const int32_t around = OtherSide(TS);
        const TBattleArmy* aroundArmy = Battle_Side(S, around);
        const TCell centre = BattleUnit_Cell(S, TS, TU);
        for (int32_t u = 1; aroundArmy && u <= std::clamp(aroundArmy->UnitCount, 0, BattleUnitsPerSide);
             ++u) {
          if (!Alive(S, around, u) || Hex_Distance(BattleUnit_Cell(S, around, u), centre) != 1) continue;
          uint8_t c = mEnemyInstantly;
          const TCell at = BattleUnit_Cell(S, around, u);
          Strike(Side, Unit, around, u, c, &at);
          Step(around, u, Side, Unit, c, 0, S.TargetChange, 0);
        }
      }
      if (TUnit* a = Battle_Unit(S, Side, Unit))
        a->Mana =
            ClampToInt16(int64_t(a->Mana) - Spell_CalkManaCost(Battle, Side, Unit, Turn.Param1, TS, TU));
    } else {
      const bool spell = action == mEnemy || action == mAlly;
      const TSpell* sp = spell && Turn.Param1 >= 1 && Turn.Param1 <= UnitSpellBookSize
                             ? Spell_Of(R.Rules, actor->SpellBook[Turn.Param1 - 1].Spell)
                             : nullptr;
      // Mana burn turns a single spell into a mass one if the mana covers the multiplied price: a
      // cost of 10 and a value of 3 need 30 mana.
      const bool manaBurn =
          spell && Has(S, Side, Unit, B::eManaBurnPos) &&
          int64_t(actor->Mana) >=
              int64_t(Spell_CalkManaCost(Battle, Side, Unit, Turn.Param1, 0, 0)) * R.BV(B::eManaBurnPos);
      if (spell && ((sp && sp->MassEffect) || manaBurn)) {
        StepCode = action == mEnemy ? mEnemyAll : mAllyAll;
        ActionList_Add(S, 1, List, Side, Unit, StepCode, 0);
        for (int32_t x = -3; x <= 3; ++x)
          for (int32_t y = 1; y <= 6; ++y) {
            const TCell cell{x, y};
            const uint8_t mark = CellMap_GetByte(S.ActionMap, cell);
            if (mark == 0 || mark == mPoint) continue;
            const int32_t occ = CellMap_Get(S.Occupancy, cell);
            // The working target follows the scan, so the code after the loop sees the last marked
            // cell, not the turn's target.
            TS = occ > 0 ? 1 : occ < 0 ? 2 : 0;
            TU = std::abs(occ);
            if (TS == 0) continue;
            TargetCell = cell;
            uint8_t code = action;
            Total += Strike(Side, Unit, TS, TU, code, &cell);
            Step(TS, TU, Side, Unit, code, 0, S.TargetChange, 0);
          }
        if (TUnit* a = Battle_Unit(S, Side, Unit)) {
          // The burn price is asked without a target, like the test that allowed the burn.
          const int64_t cost = manaBurn ? int64_t(R.BV(B::eManaBurnPos)) *
                                              Spell_CalkManaCost(Battle, Side, Unit, Turn.Param1, 0, 0)
                                        : Spell_CalkManaCost(Battle, Side, Unit, Turn.Param1, TS, TU);
          a->Mana = ClampToInt16(a->Mana - cost);
        }
      } else {
        // Asked before the strike, so nothing the strike does to either unit alters the price.
        const int32_t cost = spell ? Spell_CalkManaCost(Battle, Side, Unit, Turn.Param1, TS, TU) : 0;
        uint8_t code = StepCode;
        Total = Strike(Side, Unit, TS, TU, code);
        if (IsDeathReaction(code)) S.UnitDied = 1;
        Step(Side, Unit, TS, TU, ActorKind, 0, S.ActorChange, 1);
        Step(TS, TU, Side, Unit, code, 0, S.TargetChange, 0);
        if (TUnit* a = Battle_Unit(S, Side, Unit); spell && a)
          a->Mana = ClampToInt16(int64_t(a->Mana) - cost);
        // An mAlly spell on a charming unit of the other side brings a special strike on one
        // living unit there with pLifesteal, the one with the highest number. Total then holds the
        // result of that strike.
        if (action == mAlly && TS != Side && TS > 0 && Has(S, TS, TU, B::pCharming)) {
          const TBattleArmy* ta = Battle_Side(S, TS);
          for (int32_t u = std::clamp(ta->UnitCount, 0, BattleUnitsPerSide); u >= 1; --u) {
            if (!Alive(S, TS, u) || !Has(S, TS, u, B::pLifesteal)) continue;
            uint8_t c = mEnemySpecial;
            const TCell at = BattleUnit_Cell(S, TS, u);
            Total = Strike(Side, Unit, TS, u, c, &at, 0);
            Step(TS, u, Side, Unit, c, 0, S.TargetChange, 2);
            break;
          }
        }
      }
    }
    // The attack streak follows the working target.
    if (TUnit* a = Battle_Unit(S, Side, Unit)) {
      // Hitting enemy 4 twice and then enemy 2 gives counts of 1, 2 and 1; acting on the own side
      // clears the streak.
      if (TS == Side) {
        a->LastEnemy = 0;
        a->AttacksOnLastEnemy = 0;
      } else if (a->LastEnemy == TU) {
        ++a->AttacksOnLastEnemy;
      } else {
        a->LastEnemy = TU;
        a->AttacksOnLastEnemy = 1;
      }
    }
  } else if (action == mSpell) {
    Summon();
  } else if (action == mAction) {
    ActionList_Add(S, 1, List, Side, Unit, mAction, 0);
    Battle_UpdateFear(Battle, Side, Unit);
  } else if (action == mPotion) {
    Potion();
  }

  // Receives the turn as given, not the working target. LastCode is still 0 if no strike was made,
  // as after mAction.
  Battle_SettleTurn(Battle, Turn, List, Total, LastCode);
}

}  // namespace

void ActionList_AddFull(TBattleState& state, int32_t mode, TActionList& list, const TUnitChange& change,
                        int32_t side, int32_t unit, int32_t targetSide, int32_t targetUnit, uint8_t kind,
                        uint8_t value) {
  // Kinds 0 and 1 are dropped before AppendStep, so they leave GroupCounter as it was.
  if (kind < 2) return;
  TBattleStep& step = AppendStep(state, mode, list);
  step.Change = change;
  step.Side = side;
  step.Unit = unit;
  step.TargetSide = targetSide;
  step.TargetUnit = targetUnit;
  step.Kind = kind;
  step.Value = value;
}

// Fills Extra, where ActionList_AddFull fills Value, and sets neither a target nor a change.
void ActionList_Add(TBattleState& state, int32_t mode, TActionList& list, int32_t side, int32_t unit,
                    uint8_t kind, uint8_t extra) {
  if (kind < 2) return;
  TBattleStep& step = AppendStep(state, mode, list);
  step.Side = side;
  step.Unit = unit;
  step.Kind = kind;
  step.Extra = extra;
}

void ActionList_AddTarget(TBattleState& state, int32_t mode, TActionList& list, int32_t side, int32_t unit,
                          int32_t targetSide, int32_t targetUnit, uint8_t kind, uint8_t value) {
  ActionList_AddFull(state, mode, list, TUnitChange{}, side, unit, targetSide, targetUnit, kind, value);
}

// Passes 0 for target side and unit, for steps that concern one unit alone.
void ActionList_AddChange(TBattleState& state, int32_t mode, TActionList& list, const TUnitChange& change,
                          int32_t side, int32_t unit, uint8_t kind, uint8_t value) {
  ActionList_AddFull(state, mode, list, change, side, unit, 0, 0, kind, value);
}

void Battle_DoAction(TBattle& battle, const TBattleTurn& turn, TActionList& list) {
  // Cleared before the unit is checked, so a turn for a missing unit yields an empty list and not
  // the previous one.
  list.clear();
  battle.State.UnitDied = 0;
  battle.State.GroupCounter = 0;
  if (!Battle_Unit(battle.State, turn.Side, turn.Unit)) return;
  TActionRun run(battle, turn, list);
  run.Run();
}
