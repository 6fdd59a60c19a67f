#pragma once
// The camp's decisions without its window: which item each of the 18 equipment slots shows, the
// layout switches of a page, which upgrade tree each roster place uses, the take-horse switch and
// what closing the camp does to the army. The camp window calls these; tests call them headless.
#include <array>
#include <cstdint>
#include <vector>

#include "game/Camp/UpgradeTree.h"
#include "gamedata/Global/UnitRecord.h"

struct TRulesTables;
struct TUnitContext;
struct TCampaignState;

// One equipment slot of the camp: the layout place it stands at (with a shift), its slot kind and
// what it shows: equipment place 1..14, 0 nothing, -1..-4 the unit's own right hand, left hand,
// helmet and armour. Hidden own items are those equal to the unit's own item of that place.
struct TTentSlot {
  const char* Place;
  int32_t Dx, Dy;
  uint8_t Kind;
  int32_t Shows;
  bool RidersOnly;
};
constexpr int32_t TentSlotCount = 18;
extern const std::array<TTentSlot, TentSlotCount> TentSlots;
// The slot that swaps places with the lance slot under "cb_TakeHorse" (0-based).
constexpr int32_t TentWeaponSlot = 5, TentLanceSlot = 13;

// The item slot i (0-based) shows for the unit; 0 empty.
int32_t Tent_SlotItem(const TUnit& unit, int32_t slot);
// The unit carries its mounted weapon set.
bool Unit_IsMounted(const TUnit& unit);
// The unit may ride: it has horse, lance and horse-item slots.
bool Unit_CanRide(const TUnit& unit);
// The type a unit's line is looked up by: a named character's base type.
int32_t Tent_LineType(const TRulesTables& rules, const TUnit& unit);

// The layout switches of a page: n > 0 the tree page of roster place n, n < 0 the equipment page of
// place -n; heroType is the type of the hero when n is 1.
struct TTentPageVariables {
  int32_t Upg = 0, UpgHero = 0, UpgKnight = 0, UpgBaroness = 0, UpgMystic = 0, Horse = 0;
};
TTentPageVariables Tent_PageVariables(int32_t page, int32_t heroType, bool canRide);

// The unit-line trees of the camp: one per line the army has met, and the tree of each roster
// place 1..12 (-1 none; the hero's place never has one).
struct TTentTrees {
  std::vector<TUpgradeTree> Lines;
  std::array<int32_t, 13> OfPlace{};
  // The index of the tree holding a node of the type; -1 when none.
  int32_t Find(int32_t unitType) const;
};
// Gives each unit of roster places 2..count its line's tree, building a tree for a line met the
// first time, placed with its root at (rootX, the bottom level of windowY). Trees stay for later
// openings.
void Tent_AssignTrees(TTentTrees& trees, const TUnitContext& context, int32_t army, int32_t rootX,
                      int32_t windowY);

// The take-horse switch of roster place `place`: a unit holding a horse goes over to its mounted
// weapons or back; the items it hands back join the army's inventory. False without a horse.
bool Tent_TakeHorse(const TUnitContext& context, int32_t army, int32_t place);

// What a unit-line node shows on a right press: the unit of roster place `place` as the node's type
// would make it (a copy; the unit stays as it is). False for the hero's place, whose tree is
// talents, for an empty place and for a type outside the rules.
bool Tent_NodeInfoUnit(const TUnitContext& context, int32_t army, int32_t place, int32_t type, TUnit& shown);

// Leaving the camp: the army's counts brought up to date and, when its roster differs from the
// copy taken at opening, its relations marked for recomputation. True when they were marked.
bool Tent_CloseArmy(TCampaignState& state, int32_t army, const TArmyUnits& opened);
