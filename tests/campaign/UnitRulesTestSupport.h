#pragma once
// Small rules tables built in code for the unit rules: item and unit types added one by one.
#include <cstring>
#include <memory>
#include <vector>

#include "campaign/MainAIOptions.h"
#include "campaign/UnitRecalc.h"

struct TUnitRulesFixture {
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  TMainAIOptions AI;
  TUnitRules UnitRules{*Rules, AI};

  int32_t AddItem(TItemType kind, int32_t subType = 0) {
    const int32_t index = ++Rules->ItemCount;
    TItems& item = Rules->ItemTable[index];
    item = TItems{};
    item.MainType = uint8_t(kind);
    item.SubType = subType;
    item.Unique = 1;
    item.Cost = 10;
    return index;
  }
  TItems& Item(int32_t index) { return Rules->ItemTable[index]; }

  // A spell of the school's battle list that follows previous (-1: a root every mage knows).
  int32_t AddSpell(int32_t school, int32_t previous, int32_t level = 1) {
    const int32_t n = ++Rules->SpellCount;
    Rules->SpellTable[n].School = uint8_t(school);
    Rules->SpellTable[n].Previous = previous;
    Rules->SpellTable[n].Level = level;
    TSchoolBattleSpells& list = Rules->SchoolBattleSpells[size_t(school)];
    list.Spells[list.Count++] = n;
    return n;
  }

  // A plain melee soldier of kind Recruit: HP 10, AT 5, everything else 0 or neutral.
  int32_t AddType(int16_t hits = 10, int16_t attack = 5) {
    const int32_t index = ++Rules->UnitCount;
    TUnit& type = Rules->UnitTypeTable[index];
    std::memset(&type, 0, sizeof type);
    type.BaseType = index;
    type.TypeIndex = index;
    type.Level = 1;
    type.Name.Set("Soldier");
    type.TypeName.Set("Soldier");
    type.Nature = uint8_t(TUnitKind::People);
    type.Kind = uint8_t(TUnitKind::Recruit);
    type.StrengthMultipler = 100;
    type.StartExpirience = 100;
    type.LevelMultipler = 150;
    type.WoundCapacity = 4;
    type.BaseStats.Hits = hits;
    type.BaseStats.Initiative = 10;
    type.BaseStats.AttackBlow = attack;
    type.Weapon[0] = uint8_t(TWeaponKind::AllHand);
    type.Armor = 5;
    type.Shield = 4;
    return index;
  }
  TUnit& Type(int32_t index) { return Rules->UnitTypeTable[index]; }

  // A unit of the type, made as a new unit with its default equipment.
  TUnit MakeUnit(int32_t type, uint8_t mode = RecalcNewDefault, int32_t code = -1) {
    TUnit unit;
    std::memset(&unit, 0, sizeof unit);
    unit.TypeIndex = type;
    std::vector<int32_t> removed;
    Unit_Recalc(UnitRules, unit, mode, code, removed);
    return unit;
  }
  void Recalc(TUnit& unit, uint8_t mode = RecalcRefresh) {
    std::vector<int32_t> removed;
    Unit_Recalc(UnitRules, unit, mode, -1, removed);
  }
};

#include "campaign/EquipmentOps.h"
#include "tests/campaign/CampaignTestSupport.h"

// The rules fixture with a small campaign around it; the unit rules read the campaign's copy of
// the strategic rules.
struct TUnitCampaignFixture : TUnitRulesFixture {
  TTestCampaign Game;
  TUnitContext Context{Game.Campaign, *Rules};

  TUnitCampaignFixture() {
    // Types 1..6 are the heroes; the plain tests use types from 7 on.
    for (int i = 0; i < 6; ++i) AddType();
  }
  TUnitRules CampaignRules() const { return Context.UnitRules(); }
  // Puts a new unit of the type into the next roster place of army a.
  TUnit& Enlist(int32_t army, int32_t type) {
    TGameArmy& record = Game.State.ArmyTable[size_t(army)];
    TUnit& unit = Game.State.ArmyUnitsTable[size_t(army)].Place(++record.UnitCount);
    std::memset(&unit, 0, sizeof unit);
    unit.TypeIndex = type;
    std::vector<int32_t> removed;
    Unit_Recalc(CampaignRules(), unit, RecalcNewDefault, -1, removed);
    return unit;
  }
  void GiveItems(int32_t army, std::vector<int32_t> items) {
    auto& list = Game.State.ArmyItemsTable[size_t(army)];
    list.assign(1, 0);
    list.insert(list.end(), items.begin(), items.end());
    Game.State.ArmyTable[size_t(army)].ItemCount = int32_t(items.size());
  }
  std::vector<int32_t> Inventory(int32_t army) {
    const auto& list = Game.State.ArmyItemsTable[size_t(army)];
    const int32_t count = Game.State.ArmyTable[size_t(army)].ItemCount;
    return std::vector<int32_t>(list.begin() + 1, list.begin() + 1 + count);
  }
};
