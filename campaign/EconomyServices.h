#pragma once
// Rules of later parts of the campaign model that the building, economy and respawn rules call.
// Each owner fills its entry when it is linked in; an empty entry is skipped.
#include <cstdint>
#include <functional>

struct TCampaignHooks;
struct TUnitContext;

struct TEconomyServices {
  // Building b passes to army a; cause is the building that pressed it (0 none).
  std::function<void(int32_t army, int32_t building, int32_t cause)> Building_ChangeOwner;
  // Draws the army's four random way points.
  std::function<void(int32_t army)> AI_Army_RollWaypoints;
  // Marks every cached relation score involving the target (army, or ArmyCount + building) stale.
  std::function<void(int32_t target)> Relation_MarkChanged;
};

// Fills the clock's hooks that these rules own (changes of side, limits, restock, the economic
// day). Both objects must outlive the hooks.
void Economy_BindHooks(TCampaignHooks& hooks, const TUnitContext& context, const TEconomyServices& services);
// Fills the unit rules' services that these rules own (relations, the gold correction).
void Economy_BindUnitServices(TUnitContext& context);
