/*
 * Keeps the game's one set of rules tables, built on the first GameRules call, and resets a set in
 * place, so a reference to the object stays good across a reload.
 */
#include "gamedata/Global/RulesTables.h"

TRulesTables& GameRules() {
  // Held on the heap: the tables are over a megabyte.
  static const std::unique_ptr<TRulesTables> rules = std::make_unique<TRulesTables>();
  return *rules;
}

// Gives each field the value of its initializer in the struct. A new field needs its line here
// too, or a cleared object no longer compares equal to a new one.
void TRulesTables::Clear() {
  UnitTypeTable.Clear();
  UnitTypeNames.Clear();
  UnitFallSounds.Clear();
  UnitCount = UnitCountLoaded = 0;
  UnitIconsNewestTime = 0;
  ItemTable.Clear();
  ItemFiles.Clear();
  ItemNames.Clear();
  ItemCount = ItemCountLoaded = ItemMaxCost = 0;
  ItemIconFiles.clear();
  ItemIconSprites.clear();
  ItemIconLast = -1;
  ItemIconsNewestTime = 0;
  // Group by group, since clearing the outer array would build a temporary of a whole group, 203
  // places, on the stack.
  for (int32_t group = 1; group <= BonusGroups; ++group) BonusTTXTable[group].Clear();
  BonusGroupCounts.Clear();
  BonusTypeIndex.fill({});
  BonusValueByType.fill(0);
  WeaponBonusTable.fill(0);
  SpellTable.Clear();
  SpellCount = SpellCountLoaded = 0;
  SchoolBattleSpells.fill({});
  SpellPresetNames = {};
  SpellPresetValues = {};
  EffectFiles.clear();
  CoatIcons.clear();
  CoatSprites.clear();
  CoatLastIndex = 0;
  CoatIconsNewestTime = 0;
  AchievementList.clear();
}

bool BonusType_IsKindMarker(int32_t bonus) {
  return (bonus >= static_cast<int32_t>(TBonusType::bSword) &&
          bonus <= static_cast<int32_t>(TBonusType::bHand)) ||
         bonus == static_cast<int32_t>(TBonusType::bStaff) ||
         bonus == static_cast<int32_t>(TBonusType::bWand) ||
         bonus == static_cast<int32_t>(TBonusType::bBook) ||
         (bonus >= static_cast<int32_t>(TBonusType::bClothes) &&
          bonus <= static_cast<int32_t>(TBonusType::bHeavyArmor));
}
