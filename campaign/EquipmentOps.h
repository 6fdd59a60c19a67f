#pragma once
// Equipment operations on the units of army rosters: the gain an item would bring, equipping
// from the army's inventory, taking a unit out with its items, lance and foot weapon, bonus
// definitions and whether the hero sees an army.
#include <cstdint>
#include <functional>
#include <vector>

#include "campaign/Campaign.h"
#include "campaign/Equipment.h"

// Rules of other parts of the campaign that the unit rules call. An empty entry gives the
// neutral answer: relation 0, no gold correction, nothing refreshed, the octile map distance.
struct TUnitServices {
  // Relation_Get(army, -building, 1): the combined attitude div 20, the building side's view first.
  std::function<int32_t(int32_t army, int32_t target, int32_t mode)> Relation_Get;
  // Economy_CalkGoldCorrection(mode, amount) for the player's army: 1 raises a price, 0 lowers.
  std::function<int32_t(uint8_t mode, int32_t amount)> Economy_CalkGoldCorrection;
  std::function<void(int32_t army)> Army_UpdateCounts;
  std::function<void(int32_t army)> Army_UpdateOnMap;
  std::function<int32_t(uint32_t from, uint32_t to)> Map_Distance;
  // Hex_CellValid(column, row) of the battle field; empty: every cell of the battle order counts.
  std::function<bool(int32_t column, int32_t row)> Hex_CellValid;
};

// A campaign with the rules tables the unit rules read.
struct TUnitContext {
  TCampaign& Campaign;
  const TRulesTables& Rules;
  TUnitServices Services{};

  TUnitRules UnitRules() const;
  // The roster place p (1..15) of army a, null when either is outside the tables.
  TUnit* Place(int32_t army, int32_t place) const;
  // The army's record, null outside the table.
  TGameArmy* Army(int32_t army) const;
  // Appends the references to the army's inventory (count + 1 each).
  void Inventory_Append(int32_t army, const std::vector<int32_t>& items) const;
};

constexpr int32_t HeroArmy = 0;

// Fills the campaign clock's unit hooks (wound effect, level-ups) with these rules.
void UnitRules_BindHooks(TCampaignHooks& hooks, const TUnitContext& context);

int32_t Army_UnitEquipGain(const TUnitContext& context, int32_t army, int32_t place, int32_t item);
int32_t Unit_EquipGain(const TUnitRules& rules, TUnit unit, int32_t item);
void Army_AutoEquip(const TUnitContext& context, int32_t army);
void Unit_AutoEquip(const TUnitContext& context, int32_t army, int32_t place);
void Army_StoreUnitItems(const TUnitContext& context, int32_t army, int32_t place, bool forced,
                         std::vector<int32_t>& items);
void Unit_SwapWeapons(const TUnitContext& context, int32_t army, int32_t place, uint8_t mount,
                      std::vector<int32_t>& removed);
// Copies the bonus's definition; leaves out as it was for bonus 0 or one without a definition.
void Bonus_GetTTX(const TRulesTables& rules, uint8_t bonus, TBonusTTX& out);
bool Army_VisibleToHero(const TUnitContext& context, int32_t army);
// Gives the unit in roster place unitNumber of the army a cell of the army's battle order.
void Unit_PlaceInFormation(const TUnitContext& context, int32_t army, int32_t unitNumber);
// The octile distance max(dx, dy) + min(dx, dy) div 2 of two packed map points.
int32_t Map_OctileDistance(uint32_t from, uint32_t to);
