/*
 * Answers the camp window's questions about a unit from its record, and carries out the weapon
 * switch and the closing step, without touching a widget. Slots are looked up in TentSlots, whose
 * Shows number picks either worn equipment or the unit's own default items. Upgrade trees are
 * reached from roster place to line type to a tree in TTentTrees, which places of the same line
 * share and which is kept between calls. Closing compares the army with a copy the caller took
 * earlier.
 */
#include "game/Camp/CampModel.h"

#include "campaign/ArmyMovement.h"
#include "campaign/EquipmentOps.h"
#include "campaign/Hiring.h"
#include "campaign/StrategicPlan.h"
#include "game/Map/MapScene.h"
#include "game/Shell/DecisionLog.h"
#include "game/Widgets/ItemLists.h"
#include "gamedata/Global/RulesNames.h"
#include "gamedata/Global/RulesTables.h"

// The own items' small slots stand beside their equipment cell (96) on the tent's side, 4 pixels
// off it: a small slot (50) over the cell's corner hid the item in it.
const std::array<TTentSlot, TentSlotCount> TentSlots = {{
    {"s_t1", 0, 0, 11, 5, false},
    {"s_t2", 0, 0, 12, 6, false},
    {"s_t3", 0, 0, 13, 7, false},
    {"s_t4", 0, 0, 14, 8, false},
    {"s_w2", 0, 0, ikLeftHand, 2, false},
    {"s_w1", 0, 0, ikRightHand, 1, false},
    {"s_Helmet", 0, 0, ikHead, 3, false},
    {"s_Armor", 0, 0, ikBody, 4, false},
    {"s_b1", 0, 0, ikBelt1, 9, false},
    {"s_b2", 0, 0, ikBelt1 + 1, 10, false},
    {"s_b3", 0, 0, ikBelt3, 0, false},
    {"s_b4", 0, 0, ikHorseItem2, 12, true},
    {"s_Horse", 0, 0, ikHorse, 13, true},
    {"s_Pike", 0, 0, ikAlterWeapon, 14, true},
    {"s_w2", -54, 74, ikDefault, -2, false},
    {"s_w1", 100, 74, ikDefault, -1, false},
    {"s_Helmet", 100, 74, ikDefault, -3, false},
    {"s_Armor", 100, 86, ikDefault, -4, false},
}};

int32_t Tent_SlotItem(const TUnit& unit, int32_t slot) {
  if (slot < 0 || slot >= TentSlotCount) return 0;
  const int32_t shows = TentSlots[size_t(slot)].Shows;
  // Negative numbers count the own items from 1, so Shows -3 reads DefaultEquipment[2].
  if (shows < 0) return unit.DefaultEquipment[size_t(-shows - 1)];
  if (shows == 0 || shows > UnitEquipSlots) return 0;
  if (TentSlots[size_t(slot)].RidersOnly && !Unit_CanRide(unit)) return 0;
  const int32_t item = unit.Equipment[size_t(shows - 1)];
  // The own item of a hand, the head or the body shows in its small slot only.
  if (shows <= 4 && item == unit.DefaultEquipment[size_t(shows - 1)]) return 0;
  return item;
}

// The mounted state has no flag of its own here: it is read from the third current bonus.
bool Unit_IsMounted(const TUnit& unit) { return unit.CurrentBonus[2] == uint8_t(TBonusType::bLance); }

bool Unit_CanRide(const TUnit& unit) { return unit.Horse != 0; }

int32_t Tent_LineType(const TRulesTables& rules, const TUnit& unit) {
  // A type outside 1..count falls back to BaseType, and 0 comes back when that is outside too;
  // callers take 0 as having no line.
  const int32_t count = std::min(rules.UnitCount, MaxUnitTypes);
  if (unit.TypeIndex >= 1 && unit.TypeIndex <= count) return unit.TypeIndex;
  return unit.BaseType >= 1 && unit.BaseType <= count ? unit.BaseType : 0;
}

TTentPageVariables Tent_PageVariables(int32_t page, int32_t heroType, bool canRide) {
  TTentPageVariables v;
  if (page > 0) {
    v.Upg = 1;
    // Only page 1 with one of these three types adds a hero layout: type 6 gives UpgHero and
    // UpgBaroness, while page 3 sets Upg without them.
    if (page == 1 && (heroType == 1 || heroType == 2 || heroType == 6)) {
      v.UpgHero = 1;
      v.UpgKnight = heroType == 1;
      v.UpgMystic = heroType == 2;
      v.UpgBaroness = heroType == 6;
    }
  }
  v.Horse = page != 0 && canRide ? 1 : 0;
  return v;
}

int32_t TTentTrees::Find(int32_t unitType) const {
  for (size_t i = 0; i < Lines.size(); ++i)
    for (const TTreeNode& node : Lines[i].Nodes)
      if (node.UnitType == unitType) return int32_t(i);
  return -1;
}

void Tent_AssignTrees(TTentTrees& trees, const TUnitContext& context, int32_t army, int32_t rootX,
                      int32_t windowY) {
  // Places are assigned from nothing on each call, so one that has emptied since goes back to -1,
  // while the trees themselves stay.
  trees.OfPlace.fill(-1);
  const TGameArmy* record = context.Army(army);
  if (record == nullptr) return;
  const int32_t count = std::min<int32_t>(record->UnitCount, 12);
  for (int32_t place = 2; place <= count; ++place) {
    const TUnit* unit = context.Place(army, place);
    const int32_t type = unit != nullptr ? Tent_LineType(context.Rules, *unit) : 0;
    if (type == 0) continue;
    // Units whose types are nodes of one tree share it; a new tree is built only when no tree
    // holds the type.
    int32_t tree = trees.Find(type);
    if (tree < 0) {
      TUpgradeTree& added = trees.Lines.emplace_back();
      added.Init();
      added.BuildForUnitType(context.Rules, type);
      added.Link(context.Rules, rootX, windowY);
      tree = int32_t(trees.Lines.size()) - 1;
    }
    trees.OfPlace[size_t(place)] = tree;
  }
}

bool Tent_TakeHorse(const TUnitContext& context, int32_t army, int32_t place) {
  const TUnit* unit = context.Place(army, place);
  if (unit == nullptr || unit->Equipment[12] == 0) return false;
  DecisionLog_Line("takehorse", context.Campaign.State.GameClock, army, place);
  std::vector<int32_t> removed;
  // The present state chooses the set to change to: 0 for a mounted unit, 1 for one on foot.
  Unit_SwapWeapons(context, army, place, Unit_IsMounted(*unit) ? 0 : 1, removed);
  return true;
}

bool Tent_CloseArmy(TCampaignState& state, int32_t army, const TArmyUnits& opened) {
  if (army < 0 || size_t(army) >= state.ArmyUnitsTable.size()) return false;
  // The counts are refreshed before the comparison, so they are brought up to date even when the
  // roster is the same.
  Army_UpdateCounts(state, army);
  if (!Army_RosterChanged(state.ArmyUnitsTable[size_t(army)], opened)) return false;
  Relation_MarkChanged(state, army);
  return true;
}

bool Tent_NodeInfoUnit(const TUnitContext& context, int32_t army, int32_t place, int32_t type, TUnit& shown) {
  const TUnit* unit = place >= 2 ? context.Place(army, place) : nullptr;
  if (unit == nullptr || unit->TypeIndex == 0 || type < 1 || type > context.Rules.UnitCount) return false;
  // The caller's unit is written only once the checks have passed.
  Unit_Assign(context, *unit, type, shown);
  return true;
}
