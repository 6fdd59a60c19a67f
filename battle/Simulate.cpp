/*
 * Plays a whole battle by computer, either as a forecast whose armies are put back afterwards or,
 * in mode 2, as the real result. Battle_Simulate copies the armies in, prepares both sides,
 * applies the siege volley, takes a snapshot unless the mode is 2, and then gives turns until the
 * battle ends, freezes or fails. A forecast leaves only its totals and round count behind in the
 * restored state, from which the battle can then be played.
 */
#include "battle/Simulate.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

#include "battle/AIChooseAction.h"
#include "battle/BattleField.h"
#include "battle/BattleField3D.h"
#include "battle/BattleHealth.h"
#include "battle/BattleStats.h"
#include "battle/DoAction.h"
#include "battle/HitsSupport.h"
#include "campaign/MainAIOptions.h"

namespace {

using B = TBonusType;

constexpr int32_t SimulatedUnits = 12;
// Consecutive turns of the same unit, counted after its first, that mark a battle as frozen.
constexpr int32_t FreezeRepeats = 50;
// A battle that keeps giving turns ends here even if no rule stops it.
constexpr int64_t TurnLimit = 100000;

// Mastery spares the rider only in kinds 8, 9 and 10; the other listed kinds bring him down
// regardless.
bool LanceFalls(uint8_t kind, bool horseMaster) {
  if (horseMaster) return kind == 5 || kind == 6 || kind == 7 || kind == 11 || kind == 14 || kind == 15;
  return (kind >= 5 && kind <= 11) || kind == 14 || kind == 15;
}

// Sets up one side for the start: lists its living units, resets their battle values and puts them
// on the field. Units are numbered from 1, as in LiveUnits. SiegeVolley later walks slots 1 to
// LiveCount directly instead of going through that list, so the living units have to fill the
// first slots without gaps.
void PrepareSide(TBattle& battle, int32_t side) {
  TBattleState& s = battle.State;
  TBattleArmy& army = *Battle_Side(s, side);
  army.AIControlled = 1;
  army.LiveCount = 0;
  for (int32_t k = 1; k <= SimulatedUnits; ++k)
    if (army.Units[k - 1].TypeIndex != 0 && army.Units[k - 1].Health > 0)
      army.LiveUnits[army.LiveCount++] = k;
  for (int32_t i = army.LiveCount; i < BattleUnitsPerSide; ++i) army.LiveUnits[i] = 0;
  // The reserves have no start cell: they wait from the first round on, not only after it.
  for (int32_t k = SimulatedUnits + 1; k <= BattleUnitsPerSide; ++k) army.Units[k - 1].ActionsLeft = 0;
  army.StartCount = army.UnitCount = army.LiveCount;
  s.RoundLoss[size_t(side - 1)] = 0;
  for (int32_t i = 0; i < army.LiveCount; ++i) {
    const int32_t k = army.LiveUnits[i];
    TUnit& u = army.Units[k - 1];
    if (u.Health > 0) army.StartHealth += u.Health;
    if (WeaponKind(u) == uint8_t(B::bLance) &&
        LanceFalls(s.BattleKind, BonusSet_Has(u.BonusSet, int(B::HorseMaster)) ||
                                     BonusSet_Has(u.BonusSet, int(B::pHorseMaster))))
      BattleUnit_HorseFall(battle, side, k, 1);
    // Replaces whatever the first effect slot held; a spell missing from the rules gives a
    // duration of 0.
    if (BonusSet_Has(u.BonusSet, int(B::tFerrumShield)) && s.Round == 0) {
      const int32_t shield = battle.UnitRules.AI.MisticBattleShield;
      const TSpell* spell = Spell_Of(battle.UnitRules.Rules, shield);
      u.Effects[0] = TUnitEffect{shield, 1, u.CurrentStats.MagicPower, spell ? spell->Time : 0};
    }
    // LevelUp is matched against the side here: 0 on side 1 or 1 on side 2 earns one point of
    // Initiative. The sum is made in 64 bits and clamped, so 32767 does not wrap.
    if ((u.LevelUp == 0 && side == 1) || (u.LevelUp == 1 && side == 2)) {
      TUnitStats start;
      std::memcpy(&start, u.BattleStatsCopy, sizeof start);
      start.Initiative = ClampToInt16(int64_t(start.Initiative) + 1);
      std::memcpy(u.BattleStatsCopy, &start, sizeof start);
    }
    u.ExperienceAwards[0] = u.ExperienceAwards[1] = 0;
    // The sign tells the sides apart: unit 4 is stored as 4 for side 1 and as -4 for side 2.
    CellMap_Set(s.Occupancy, TCell{u.FormationColumn, u.FormationRow}, side == 1 ? k : -k);
    u.Movement[0] = u.Movement[1] = u.Movement[2] = 0.0f;
    u.Facing = u.TurnStartFacing = side == 1 ? 31416 : 0;
    BattleUnit_PlaceAndFace(s, side, k, 0, 0, 0, 0);
  }
  army.HealthPool = army.StartHealth;
}

// Holders of any of these three bonuses take no volley damage; Battle_CheckRout gives the same
// three extra weight for casters.
bool Immune(const TUnit& u) {
  return BonusSet_Has(u.BonusSet, int(B::ThePhantom)) || BonusSet_Has(u.BonusSet, int(B::pLifesteal)) ||
         BonusSet_Has(u.BonusSet, int(B::bInvincible));
}

// Works in two steps: the volley hits the army named by siege.Attacker, then that army's shooters
// answer against the other side. The answer weakens with the harm just done. Both steps write
// health directly and set BattleStartHealth to match, so Battle_CalkArmyStrength counts these
// losses as suffered before the battle.
void SiegeVolley(TBattle& battle, int32_t difficulty) {
  TBattleState& s = battle.State;
  const TSiegeInfo& siege = battle.SiegeInfo;
  const int32_t minDamage = battle.Rules.MinDamage;
  if (siege.Attacker == SiegeInfo_NoAssault) return;
  for (int32_t side = 1; side <= 2; ++side) {
    TBattleArmy& army = *Battle_Side(s, side);
    if (army.ArmyId != siege.Attacker) continue;
    const int32_t live = std::clamp(army.LiveCount, 0, BattleUnitsPerSide);
    if (live < 1) return;
    int64_t acc = 0, meleeSum = 0, rangedSum = 0;
    for (int32_t k = 1; k <= live; ++k) {
      const TUnit& u = army.Units[k - 1];
      if (u.AttackClass == AttackMelee)
        meleeSum += u.CurrentStats.AttackBlow;
      else
        meleeSum += minDamage;
      if (u.AttackClass == AttackRanged) rangedSum += u.CurrentStats.AttackShot;
    }
    const long double share = meleeSum != 0 ? (long double)siege.SiegeValue / meleeSum : 0.0L;
    const int64_t factor = RoundHalfEven((share + 1.0L) * 10000.0L);
    // With Volley 300, SiegeValue 50, meleeSum 100 and 5 living units, factor is 15000 and each
    // unit faces 90 before reductions.
    int64_t v = RoundHalfEven((long double)siege.Volley * factor / live / 10000.0L);
    if (BattleUnit_HasBonus(s, side, 1, B::tSiegesMaster))
      v = (100 - battle.UnitRules.BV(B::tSiegesMaster)) * v / 100;
    if (difficulty < 2) v = v * 80 / 100;
    for (int32_t k = 1; k <= live; ++k) {
      TUnit& u = army.Units[k - 1];
      const int32_t column = std::abs(u.FormationColumn);
      // Columns 1 to 3 take off 5, 10 or 15: from 90, Protect 20 and column 2 leave 60.
      int64_t damage = v - u.CurrentStats.Protect - (column >= 1 && column <= 3 ? 5 * column : 0);
      damage = std::max<int64_t>(damage, minDamage);
      // Must follow the minimum above, which would otherwise give immune units damage again.
      if (Immune(u)) damage = 0;
      if (u.Health <= damage) {
        u.Health = ClampToInt16(minDamage);
        // A unit that would have fallen adds only a fraction to the answer: factor 15000,
        // minDamage 4 and damage 60 add 1000. The test avoids dividing by the 0 of an immune unit.
        if (damage != 0) acc = RoundHalfEven(acc + (long double)factor * minDamage / damage);
      } else {
        u.Health = ClampToInt16(std::max<int64_t>(u.Health - damage, minDamage));
        acc += factor;
      }
      u.BattleStartHealth = u.Health;
    }
    if (rangedSum > 0) {
      acc = RoundHalfEven((long double)acc / live);
      TBattleArmy& other = *Battle_Side(s, OtherSide(side));
      const int32_t otherLive = std::clamp(other.LiveCount, 0, BattleUnitsPerSide);
      if (otherLive < 1) return;
      // Shooters totalling 200 at an average of 15000 spread 300 over the other side, so 10 units
      // face 30 each.
      const int64_t w = RoundHalfEven((long double)rangedSum * acc / otherLive / 10000.0L);
      for (int32_t k = 1; k <= otherLive; ++k) {
        TUnit& u = other.Units[k - 1];
        const int32_t column = std::abs(u.FormationColumn);
        int64_t damage = w - u.CurrentStats.Protect - (column >= 1 && column <= 3 ? 10 + 5 * column : 0);
        damage = std::max<int64_t>(damage, minDamage);
        if (Immune(u)) damage = 0;
        // Where only the minimum would get through, shooters still take it and the rest take
        // nothing.
        if (u.AttackClass != AttackRanged && damage == minDamage) damage = 0;
        u.Health = ClampToInt16(std::max<int64_t>(u.Health - damage, minDamage));
        u.BattleStartHealth = u.Health;
      }
    }
    return;
  }
}

// Copies a run of fields beginning at StartHealth, so the fields from there on must keep the same
// order and size as EndTotals. Inserting a member among them would shift the totals.
void WriteTotals(const TBattleArmy& from, TBattleArmy& to) {
  std::memcpy(to.EndTotals, &from.StartHealth, sizeof to.EndTotals);
}

std::string SideName(const TBattleSimContext& context, const TBattleArmy& army) {
  return context.ArmyName ? context.ArmyName(army.ArmyId) : std::to_string(army.ArmyId);
}

}  // namespace

void Battle_Simulate(TBattle& battle, const TBattleArmy& side1, const TBattleArmy& side2, uint8_t kind,
                     uint8_t dayPart, uint8_t mode, const TBattleSimContext& context) {
  TBattleState& s = battle.State;
  // The armies are copied before the state's sides are overwritten, so the arguments may refer to
  // those very sides.
  auto sides = std::make_unique<TBattleSides>();
  (*sides)[0] = side1;
  (*sides)[1] = side2;
  s.ResolvedFast = 0;
  s.BattleKind = kind;
  s.Round = 0;
  s.DayPart = dayPart;
  if (context.LoadRules) context.LoadRules();
  for (TBattleArmy& side : *sides) {
    // Battle_CalkResults multiplies by these factors, so a zero would wipe out the share earned by
    // merit.
    if (side.HeroExpFactor == 0.0f) side.HeroExpFactor = 1.0f;
    if (side.ExpFactor == 0.0f) side.ExpFactor = 1.0f;
  }
  // Kept from before PrepareSide, so that the dumps hold the armies as received, apart from the
  // factors filled in above.
  const auto handedIn = std::make_unique<TBattleSides>(*sides);
  s.Sides = *sides;
  s.Occupancy.fill(0);
  s.SideBlocks = {};
  PrepareSide(battle, 1);
  PrepareSide(battle, 2);
  s.Sides[0].Outcome = s.Sides[1].Outcome = 1;
  // With one side empty there is nothing to simulate: the function leaves before the dump and the
  // snapshot, with both outcomes still at 1.
  if (s.Sides[0].StartCount < 1 || s.Sides[1].StartCount < 1) {
    s.Ended = 1;
    return;
  }
  // A separate pass, so both sides are already listed and placed when the first unit is computed.
  for (int32_t side = 1; side <= 2; ++side)
    for (int32_t k = 1; k <= s.Sides[size_t(side - 1)].LiveCount; ++k) {
      Battle_UpdateFear(battle, side, k);
      BattleUnit_CalkStats(battle, side, k);
    }
  // The dump carries the name of the side opposite the one that gets PlayerFlag: side 2 in mode 0,
  // side 1 in mode 1.
  if ((mode == 0 || mode == 1) && !context.SavesFolder.empty())
    Save_BattleDump((*handedIn)[0], (*handedIn)[1], battle.SiegeInfo, context.SavesFolder,
                    SideName(context, (*handedIn)[mode == 0 ? 1 : 0]), false);
  // Comes before the snapshot, so the volley's losses remain in the armies a forecast restores.
  SiegeVolley(battle, context.Difficulty);
  s.SimMode = mode;
  const bool restore = mode != 2;
  std::unique_ptr<TBattleSides> keptSides;
  std::array<TBattleSideBlock, BattleSides> keptBlocks{};
  TCellMap keptOccupancy{};
  if (restore) {
    keptSides = std::make_unique<TBattleSides>(s.Sides);
    keptBlocks = s.SideBlocks;
    keptOccupancy = s.Occupancy;
  }
  s.HoldTime = s.TimelineCount = s.Round = s.ActorInitiative = 0;
  // Nothing is shown: no unit waits for the clock, whatever it reads.
  s.TimelineEnd = -1;
  s.Ended = s.Visual = s.KeepChanges = 0;

  TBattleTurn turn, last;
  TActionList list;
  // Both sides' decisions belong to this battle, under rules that stay as loaded above.
  const TAIBattleScope scope(true, context.AICaches);
  int32_t repeats = 0;
  bool failed = false;
  int64_t turns = 0;
  try {
    while (!s.Ended && repeats < FreezeRepeats && turns < TurnLimit) {
      if (context.BeforeTurn) context.BeforeTurn(int32_t(turns));
      ++turns;
      if (Battle_NextTurn(battle, turn, context.Decide)) {
        Battle_DoAction(battle, turn, list);
        Battle_ScheduleActions(s, list, 0);
      }
      // A change of unit resets the count, so the limit of 50 is reached on a unit's 51st turn in
      // a row.
      if (turn.Side == last.Side && turn.Unit == last.Unit)
        ++repeats;
      else
        repeats = 0;
      last = turn;
    }
  } catch (...) {
    // An exception ends only the loop: the report and the restoring below still run. As last was
    // not updated, the report names the unit of the last completed turn.
    failed = true;
  }
  if (failed || repeats >= FreezeRepeats || (!s.Ended && turns >= TurnLimit)) {
    std::string text = std::string("Battle AI test battle ") + (failed ? "error." : "freeze.") + "\n";
    auto caption = [&](int32_t army) {
      return context.ArmyCaption ? context.ArmyCaption(army) : std::to_string(army);
    };
    const TBattleArmy* lastArmy = Battle_Side(s, last.Side);
    const TUnit* lastUnit = Battle_Unit(s, last.Side, last.Unit);
    const std::string name = lastUnit ? lastUnit->Name.Get() : std::string();
    if (s.Sides[0].ArmyId >= 0 && s.Sides[1].ArmyId >= 0) {
      text += caption(s.Sides[0].ArmyId) + " attack " + caption(s.Sides[1].ArmyId) + "\n";
      text += "CurTurn " + std::to_string(s.Round) + ", army " + (lastArmy ? caption(lastArmy->ArmyId) : "") +
              ", unit #" + std::to_string(last.Unit) + " " + name;
    } else {
      text += "CurTurn " + std::to_string(s.Round) + ", army #" + std::to_string(last.Side) + ", unit #" +
              std::to_string(last.Unit) + " " + name;
    }
    if (context.Windowed) {
      if (context.ShowMessage) context.ShowMessage(text, "Batte AI");
      if (!context.SavesFolder.empty())
        Save_BattleDump((*handedIn)[0], (*handedIn)[1], battle.SiegeInfo, context.SavesFolder,
                        SideName(context, (*handedIn)[mode == 0 ? 1 : 0]), true);
    }
  }
  s.TimelineEnd = 0;
  if (restore) {
    // The totals go into the kept armies before these replace the fought ones; afterwards the
    // forecast's figures would be gone. RoundsFought likewise has to be taken before Round is
    // cleared.
    for (int32_t i = 0; i < BattleSides; ++i) WriteTotals(s.Sides[size_t(i)], (*keptSides)[size_t(i)]);
    s.RoundsFought = s.Round;
    s.Sides = *keptSides;
    s.SideBlocks = keptBlocks;
    s.Occupancy = keptOccupancy;
    s.Sides[0].PlayerFlag = mode == 0 ? 1 : 0;
    s.Sides[1].PlayerFlag = mode == 1 ? 1 : 0;
    s.HoldTime = 400;
    s.Visual = 1;
    s.TimelineCount = s.Round = s.ActorInitiative = 0;
    s.Ended = 0;
    s.SideBlocks[0].Kills = s.SideBlocks[1].Kills = 0;
    // The battle played from here starts with no losses, as the forecast did: the forecast's last
    // round would otherwise count in the first round's worst loss.
    s.RoundLoss = {};
    // Mode 3 restores like modes 0 and 1 but leaves KeepChanges off.
    s.KeepChanges = mode != 3 ? 1 : 0;
    // Taken last, so the start copies include the totals and player flags set above.
    s.StartOccupancy = s.Occupancy;
    s.StartSides = s.Sides;
  } else {
    // Mode 2 keeps the armies as the battle left them and stores each one's totals within itself.
    for (TBattleArmy& side : s.Sides) WriteTotals(side, side);
  }
}
