#pragma once
// Small battles built in code: a campaign with a few armies, rules tables with the items and
// bonus definitions a test names, and a battle state with units placed on the field.
#include <algorithm>
#include <cstring>
#include <memory>

#include "battle/BattleField.h"
#include "battle/BattleState.h"
#include "campaign/Campaign.h"
#include "campaign/MainAIOptions.h"
#include "gamedata/Global/RulesTables.h"

struct TBattleTestWorld {
  std::unique_ptr<TRulesTables> Tables = std::make_unique<TRulesTables>();
  TMainAIOptions AI;
  TUnitRules UnitRules{*Tables, AI};
  TBattleRules Rules;
  TSiegeInfo SiegeInfo{SiegeInfo_NoAssault, SiegeInfo_NoAssault, 0, 0, 0, {0, 0, 0}};
  TBattleHooks Hooks;
  std::unique_ptr<TBattleState> State = std::make_unique<TBattleState>();
  TBattle Battle{*State, UnitRules, Rules, SiegeInfo, Hooks};

  // Item i of the given main kind and sub-type.
  TItems& AddItem(int32_t index, uint8_t kind, int32_t subType = 0) {
    Tables->ItemCount = std::max(Tables->ItemCount, index);
    TItems& item = Tables->ItemTable[index];
    item.MainType = kind;
    item.SubType = subType;
    return item;
  }
  // Bonus definition at (group, place), active unless told otherwise.
  void AddBonusDefinition(int32_t group, int32_t place, TBonusType type, bool active = true) {
    Tables->BonusGroupCounts[group] = std::max(Tables->BonusGroupCounts[group], place);
    Tables->BonusTTXTable[group][place].Type = static_cast<uint8_t>(type);
    Tables->BonusTTXTable[group][place].Active = active;
  }
  void SetBonusValue(TBonusType type, int32_t value) { Tables->BonusValueByType[size_t(type)] = value; }

  // Unit u of side s, alive at (x, y) with the given stats, listed among the side's living units.
  TUnit& PlaceUnit(int32_t side, int32_t unit, int32_t x, int32_t y, int16_t hits = 20,
                   uint8_t attackClass = 4) {
    TBattleArmy& army = *Battle_Side(*State, side);
    TUnit& u = army.Units[unit - 1];
    u.TypeIndex = 1;
    u.FormationColumn = x;
    u.FormationRow = y;
    u.AttackClass = attackClass;
    u.Health = hits;
    u.CurrentStats.Hits = hits;
    u.CurrentStats.Initiative = 5;
    u.FullHealth = hits;
    u.WoundCapacity = 4;
    std::memcpy(u.BattleStatsCopy, &u.CurrentStats, sizeof(TUnitStats));
    CellMap_Set(State->Occupancy, Cell_Make(x, y), side == 1 ? unit : -unit);
    army.LiveUnits[army.LiveCount++] = unit;
    army.UnitCount = std::max(army.UnitCount, unit);
    return u;
  }
  TUnit& Unit(int32_t side, int32_t unit) { return *Battle_Unit(*State, side, unit); }
};

// Gives a unit a bonus in its set and in its battle-start set.
inline void GiveBonus(TUnit& unit, TBonusType bonus) {
  BonusSet_Include(unit.BonusSet, int(bonus));
  BonusSet_Include(unit.BattleBonusSet, int(bonus));
}
