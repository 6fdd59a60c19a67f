/*
 * Builds the running state of the buildings from their scenario records and restocks their goods
 * and hire slots. Building_InitState fills one building together with the army record that serves
 * as its garrison. Buildings_DailyRestock first clears the rolled goods of every selling building
 * and brings the unique item counts up to date, then rolls goods and refills hire slots building
 * by building. In a goods list a negative entry is an item set by the scenario, a positive one was
 * rolled, and 0 is a free place. Random draws follow a reseed for each building, so their order
 * matters.
 */
#include "campaign/Buildings.h"

#include <cstring>
#include <string>

#include "campaign/AIRandom.h"
#include "campaign/EconomySupport.h"
#include "campaign/Formation.h"
#include "campaign/Goods.h"
#include "campaign/Hiring.h"
#include "campaign/Prices.h"
#include "campaign/UnitRecalc.h"

namespace {

using IT = TItemType;

constexpr int32_t PoolFirstCode = UnitPoolCodeBase;
// The last code is inclusive; subtracting PoolFirstCode from a code in this range gives the index
// into UnitTypePools.
constexpr int32_t PoolLastCode = UnitPoolCodeBase + UnitTypePoolCount - 1;

// The goods groups of the stock limits.
enum TGoodsGroup : int32_t { ggWeapons, ggArmour, ggOthers, ggPotions, ggHorses, ggNone };

TGoodsGroup GoodsGroupOf(int32_t type) {
  if ((type >= 0 && type <= 12) || (type >= 14 && type <= 22)) return ggWeapons;
  if (type >= 23 && type <= 26) return ggArmour;
  if (type == 29) return ggPotions;
  if (type == 32 || type == 33) return ggHorses;
  if (type == 27 || type == 28 || type == 30 || type == 31) return ggOthers;
  // Type 13 and types above 33 end here, and Building_RollGoods never offers an item without a
  // group.
  return ggNone;
}

struct TGroupLimits {
  int32_t Most;
  int32_t Lowest;
  int32_t Highest;
};

TGroupLimits LimitsOf(const TMapBuilding& b, TGoodsGroup group) {
  if (group == ggHorses) return {b.HorseOffers, b.HorseMinPrice, b.HorseMaxPrice};
  // No places and a highest price below the lowest: nothing can meet these limits.
  if (group == ggNone) return {0, 0, -1};
  // The group is used directly as an index, so the first four enumerators must keep the order of
  // the scenario's arrays.
  return {b.OfferCounts[group], b.MinPrices[group], b.MaxPrices[group]};
}

bool PassesAlignment(const TMapBuilding& b, uint8_t alignment) {
  switch (TAlignment(alignment)) {
    case TAlignment::Good:
      return b.TradesGood;
    case TAlignment::Evil:
      return b.TradesEvil;
    // The two Max alignments want a building that trades one side and refuses the other, where
    // plain Good and Evil only ask for their own switch.
    case TAlignment::MaxGood:
      return b.TradesGood && !b.TradesEvil;
    case TAlignment::MaxEvil:
      return b.TradesEvil && !b.TradesGood;
    case TAlignment::Neutral:
      return b.TradesNeutral;
  }
  return false;
}

// The type switch of the roll: helmets, armour and clothes of a subtype without a switch pass.
bool PassesTypeSwitch(const TMapBuilding& b, const TItems& item) {
  const int32_t type = item.MainType;
  const int32_t sub = item.SubType;
  if (type == int32_t(IT::Helm) && !(sub >= 1 && sub <= 4)) return true;
  if (type == int32_t(IT::Armor) && !(sub >= 1 && sub <= 3)) return true;
  if (type == int32_t(IT::Clothes) && !(sub >= 1 && sub <= 2)) return true;
  return Building_TradesItemGroup(b, item);
}

// An item beyond the table counts as 0, which for a unique item means there is none to offer.
int32_t UniqueCount(const TCampaignState& state, int32_t item) {
  return size_t(item) < state.UniqueItemCounts.size() ? state.UniqueItemCounts[size_t(item)] : 0;
}

int32_t ItemLimit(const TRulesTables& rules) { return std::clamp(rules.ItemCount, 0, MaxItems); }

// A garrison slot's count: the garrison's units of the slot's type or, for a pool code, one for
// each pool member a unit's type matches.
int32_t GarrisonSlotCount(const TUnitContext& context, int32_t code, int32_t g) {
  const TGameArmy* garrison = context.Army(g);
  if (!garrison) return 0;
  const TUnitTypePool* pool = nullptr;
  if (code >= PoolFirstCode && code <= PoolLastCode)
    pool = &context.Campaign.Rules.UnitTypePools[size_t(code - PoolFirstCode)];
  int32_t count = 0;
  for (int32_t p = 1; p <= Army_RosterCount(*garrison); ++p) {
    const int32_t type = context.Place(g, p)->TypeIndex;
    if (code < PoolFirstCode) {
      if (type == code) ++count;
    } else if (pool) {
      for (size_t i = 1; i < pool->Plain.size(); ++i)
        if (pool->Plain[i] == type) ++count;
    }
  }
  return count;
}

}  // namespace

void Building_InitState(const TUnitContext& context, int32_t b) {
  const TCampaign& campaign = context.Campaign;
  TCampaignState& state = campaign.State;
  const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, b);
  TGameBuilding* building = Economy_BuildingState(state, b);
  const int32_t g = Target_Index(state, b);
  TGameArmy* garrison = context.Army(g);
  // Checked before anything is written, because the code below clears the building, the garrison,
  // its units and its items by these indexes.
  if (!scenario || !building || !garrison || size_t(g) >= state.ArmyUnitsTable.size() ||
      size_t(g) >= state.ArmyItemsTable.size()) {
    Economy_ReportOnce("Building_InitState", std::to_string(b), "BUILDING OUT OF RANGE");
    return;
  }
  const TGameContext& game = campaign.Context;
  const THeroClassEntry* heroSetup = Economy_HeroSetup(campaign, game.HeroType);
  // A coat the player chose wins, then the default of the hero's class; without a class entry the
  // coat passed in stays.
  auto heroCoat = [&](int32_t coat) {
    if (game.ChosenCoat > 0) return game.ChosenCoat;
    return heroSetup ? int32_t(HeroSetup_DefaultCoat(*heroSetup)) : coat;
  };

  // Zeroing the whole record also empties the goods and hire slots and sets each slot's last
  // refill to day 0, so the assignments below must come after it.
  std::memset(building, 0, sizeof *building);
  building->OwnerArmy = scenario->Owner;
  building->OwnerFaction = scenario->Group;
  building->CoatOfArms = scenario->CoatByte;
  if (scenario->Owner >= 0) {
    const TGameArmy* owner = context.Army(scenario->Owner);
    const TMapArmy* ownerScenario = Economy_ScenarioArmy(campaign, scenario->Owner);
    if (owner && ownerScenario && owner->Hierarchy == 3 && ownerScenario->Owner == 0)
      building->CoatOfArms = heroCoat(building->CoatOfArms);
  }
  // This comes after the scenario's owner was copied and overrides it: a building allowed to the
  // hero's class starts in the hero's hands. The null test stands first because HeroType - 1 is
  // used as an index.
  if (heroSetup && scenario->HeroClassAllowed[game.HeroType - 1]) {
    building->OwnerArmy = HeroArmy;
    building->OwnerFaction = 0;
    building->CoatOfArms = heroCoat(building->CoatOfArms);
  }
  building->Undiscovered = scenario->Unknown;
  building->EntranceClosed = scenario->EntranceInactive;
  building->HiringOpen = 1;
  building->TradeOpen = 1;
  building->HealingOffered = 1;
  building->FourthService = 1;

  std::memset(garrison, 0, sizeof *garrison);
  std::memset(&state.ArmyUnitsTable[size_t(g)], 0, sizeof(TArmyUnits));
  // The item list starts with a single 0 entry instead of being empty; the garrison's items are
  // appended behind it further down.
  state.ArmyItemsTable[size_t(g)].assign(1, 0);
  building->SiegeVolley = uint16_t(scenario->DefenderAttack);
  building->SiegeValue = uint16_t(scenario->GateDurability);
  building->SiegeLevel = scenario->BattleDefence;
  garrison->CoatOfArms = building->CoatOfArms;
  const int64_t goldBase = Building_GarrisonGoldBase(*scenario);
  garrison->Gold = Economy_ToInt32(goldBase + scenario->GoldIncome);

  // Without manual income the treasury keeps the 0 from the clearing. With a base of 500 and an
  // income of 100, a fortified building gets 600, but one that also collects in person ends with
  // 500, because the second test overwrites the first.
  if (campaign.Map.ScenarioHeader.ManualIncome) {
    if (Building_Fortified(*scenario)) building->Treasury = Economy_ToInt16(goldBase + scenario->GoldIncome);
    if (Building_CollectsInPerson(*scenario)) building->Treasury = Economy_ToInt16(goldBase);
  }

  const TUnitRules unitRules = context.UnitRules();
  std::vector<int32_t> removed;
  for (const TUnitSlot& group : scenario->Garrison) {
    if (group.UnitType == 0) continue;
    for (int32_t n = 0; n < group.UnitCount; ++n) {
      const int32_t place = Army_AddUnit(context, g, group.UnitType, group.RecruitKind, group.Medals);
      // Place 0 means the unit was not added. Only the rest of this group is given up; the next
      // group is still tried.
      if (place == 0) break;
      Unit_Recalc(unitRules, *context.Place(g, place), RecalcNewChosen, group.WeaponChoice, removed);
    }
  }
  // A hidden garrison has its units in place already and is merely marked as not alive.
  garrison->Alive = scenario->GarrisonHidden ? 0 : 1;

  AI_ReseedRandom(state, b, 0, 0);
  for (int32_t s = 1; s <= BuildingHireSlots; ++s) {
    const THireEntry& entry = scenario->Hire[s - 1];
    // A slot that starts with nobody keeps unit type 0; Building_RestockHireSlots picks the type
    // when it first refills.
    if (entry.StartCount == 0) continue;
    THireSlotState& slot = building->HireSlots[s - 1];
    slot.Available = entry.StartCount;
    // A pool code is settled to one concrete type here, so the slot state holds the drawn type and
    // not the scenario's code.
    slot.UnitType = Economy_ToInt16(HireSlot_PickType(campaign.Rules, entry.UnitType));
  }

  for (int16_t item : scenario->GarrisonItems) {
    if (item == 0) continue;
    context.Inventory_Append(g, {int32_t(item)});
  }
  // Equipping and forming up come last because they work on the units and the items added above.
  Army_AutoEquip(context, g);
  Army_Reform(context, g, 6);
}

void Buildings_DailyRestock(const TUnitContext& context, uint8_t full) {
  const TCampaign& campaign = context.Campaign;
  TCampaignState& state = campaign.State;
  // State records are numbered from 1, so the usable count is the table size less one, whatever
  // BuildingCount says.
  const int32_t buildings =
      std::min<int32_t>(state.BuildingCount, int32_t(state.BuildingStateTable.size()) - 1);
  if (full == 1) {
    for (int32_t b = 1; b <= buildings; ++b) {
      TGameBuilding& building = state.BuildingStateTable[size_t(b)];
      // Cleared before the test for selling, so a building that sells nothing ends a full restock
      // with an empty list.
      std::memset(building.Goods, 0, sizeof building.Goods);
      const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, b);
      if (!scenario || !Building_SellsGoods(*scenario)) continue;
      // Storing the scenario's items negated is what lets them survive the clearing of rolled
      // goods below.
      for (int32_t i = 0; i < 8; ++i) building.Goods[i] = -int32_t(scenario->ShopItems[i]);
    }
  }

  const int32_t items = ItemLimit(context.Rules);
  // Item numbers index this table directly, hence one element more than there are items; elements
  // added by the resize start at 0.
  if (state.UniqueItemCounts.size() != size_t(items) + 1) state.UniqueItemCounts.resize(size_t(items) + 1);
  for (int32_t b = 1; b <= buildings; ++b) {
    const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, b);
    if (!scenario || !Building_SellsGoods(*scenario)) continue;
    for (int32_t& entry : state.BuildingStateTable[size_t(b)].Goods) {
      if (entry == 0) continue;
      const TItems* item = Item_Of(context.Rules, entry);
      // The entry must be read before it is cleared: an unsold unique item goes back into its
      // count here and would otherwise be lost to later rolls.
      if (item && item->Unique == 4) ++state.UniqueItemCounts[size_t(ItemRef_Index(entry))];
      if (entry > 0) entry = 0;
    }
  }

  // A separate pass, so that the unique counts include the returns from all buildings before the
  // first one rolls.
  for (int32_t b = 1; b <= buildings; ++b) {
    const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, b);
    if (!scenario) continue;
    AI_ReseedRandom(state, b, 0, 0);
    if (Building_SellsGoods(*scenario))
      Building_RollGoods(context, b, state.BuildingStateTable[size_t(b)].Goods);
    if (Building_HasHireSlots(*scenario)) Building_RestockHireSlots(context, b);
  }
}

void Building_RollGoods(const TUnitContext& context, int32_t b, int32_t (&goods)[BuildingGoodsPlaces]) {
  // Building 0 is the editor's market test: the map's unused record 0 holds its trade settings.
  const auto& records = context.Campaign.Map.MapBuildings;
  const TMapBuilding* scenario =
      b == 0 && records.size() > 0 ? &records[0] : Economy_ScenarioBuilding(context.Campaign, b);
  if (!scenario) {
    Economy_ReportOnce("Building_RollGoods", std::to_string(b), "BUILDING OUT OF RANGE");
    return;
  }
  const TRulesTables& rules = context.Rules;
  const TCampaignState& state = context.Campaign.State;
  const int32_t items = ItemLimit(rules);
  // The random part of a key can be as large as the dearest item's cost, so cheap and dear items
  // mix. With a spread of 1000, an item costing 200 gets a key from 200 to 1199.
  const int32_t spread = std::max(rules.ItemMaxCost, 0);

  std::vector<TGoodsChoice> choices;
  choices.reserve(size_t(items) + 64);
  for (int32_t i = 1; i <= items; ++i) {
    const TItems& item = rules.ItemTable[i];
    const int64_t cost = item.Cost < 0 ? -int64_t(item.Cost) : int64_t(item.Cost);
    int64_t key = AI_RandomInt(spread) + cost;
    // The random number is drawn even when the key is then set to 0. Skipping the draw would shift
    // the numbers of all later items. A key of 0 is passed over in the selection loop.
    if (item.Unique == 4 && UniqueCount(state, i) == 0) key = 0;
    choices.push_back({i, key});
    // Potions enter twice with separate keys, so the same potion can take two places in one list.
    if (item.MainType == uint8_t(IT::Potion)) choices.push_back({i, AI_RandomInt(spread) + cost});
  }

  int32_t counts[ggNone + 1] = {};
  for (int32_t entry : goods) {
    // Only the scenario's own goods are counted up front, and they use up their group's limit:
    // with a limit of 3 and one fixed weapon, at most two weapons are rolled.
    if (entry >= 0) continue;
    if (const TItems* item = Item_Of(rules, entry)) ++counts[GoodsGroupOf(item->MainType)];
  }

  // A full list takes nothing more, so the roll ends as soon as no place is left.
  int32_t place = 0;
  while (place < BuildingGoodsPlaces && goods[place] != 0) ++place;
  TGoodsSelectionOrder order(std::move(choices));
  TGoodsChoice choice;
  while (place < BuildingGoodsPlaces && order.Next(choice)) {
    if (choice.Key < 1) continue;
    const TItems& item = rules.ItemTable[choice.Item];
    if (!PassesAlignment(*scenario, item.Alignment) || !PassesTypeSwitch(*scenario, item)) continue;
    const TGoodsGroup group = GoodsGroupOf(item.MainType);
    const TGroupLimits limits = LimitsOf(*scenario, group);
    // The price bounds are inclusive, and they are compared with the plain cost, not with the
    // random key.
    if (group == ggNone || counts[group] >= limits.Most || item.Cost < limits.Lowest ||
        item.Cost > limits.Highest)
      continue;
    if (item.Unique == 4 && UniqueCount(state, choice.Item) <= 0) continue;
    goods[place] = choice.Item;
    // Counted at once, so the next candidate of the group meets the updated limit. The place then
    // moves on past goods already in the list.
    ++counts[group];
    while (place < BuildingGoodsPlaces && goods[place] != 0) ++place;
  }
}

void Building_RestockHireSlots(const TUnitContext& context, int32_t b) {
  const TCampaign& campaign = context.Campaign;
  TCampaignState& state = campaign.State;
  const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, b);
  TGameBuilding* building = Economy_BuildingState(state, b);
  const int32_t g = Target_Index(state, b);
  if (!scenario || !building || !context.Army(g)) {
    Economy_ReportOnce("Building_RestockHireSlots", std::to_string(b), "BUILDING OUT OF RANGE");
    return;
  }
  const int32_t today = Economy_ToInt32(state.GameClock / 1440 / 10000);
  bool joined = false;
  for (int32_t s = 1; s <= BuildingHireSlots; ++s) {
    const THireEntry& entry = scenario->Hire[s - 1];
    THireSlotState& slot = building->HireSlots[s - 1];
    // Must come before the readiness test, which compares Available with the slot's maximum. With
    // a maximum of 3 and three matching units in the garrison the slot stays shut; after a loss it
    // counts 2 and can refill.
    if (entry.GarrisonEntry) slot.Available = Economy_ToInt16(GarrisonSlotCount(context, entry.UnitType, g));
    if (!HireSlot_ReadyToday(context, b, s, today, g)) continue;
    if (entry.GarrisonEntry) {
      const int32_t type = HireSlot_PickType(campaign.Rules, entry.UnitType);
      // A garrison slot puts a real unit into the army instead of raising a number; its Available
      // catches up at the next restock.
      if (type != 0 && Army_AddUnitOfClass(context, g, type, 0) != 0) joined = true;
    } else {
      // A new type is drawn only when nobody is left to hire, so units waiting in one slot all
      // share a type.
      if (slot.Available <= 0)
        slot.UnitType = Economy_ToInt16(HireSlot_PickType(campaign.Rules, entry.UnitType));
      // An empty pool leaves the slot without a type, and a slot without a type holds nobody.
      if (slot.UnitType != 0) slot.Available = Economy_ToInt16(int64_t(slot.Available) + 1);
    }
    // The day is noted even if the pool was empty or the garrison took nobody, so the full wait
    // starts over.
    slot.LastRefillDay = Economy_ToInt16(today);
  }
  // Called once after all slots instead of for each unit, and only if the service is set.
  if (joined && context.Services.Army_UpdateCounts) context.Services.Army_UpdateCounts(g);
}

bool HireSlot_ReadyToday(const TUnitContext& context, int32_t b, int32_t s, int32_t today, int32_t g) {
  const TMapBuilding* scenario = Economy_ScenarioBuilding(context.Campaign, b);
  const TGameBuilding* building = Economy_BuildingState(context.Campaign.State, b);
  if (!scenario || !building || s < 1 || s > BuildingHireSlots) {
    Economy_ReportOnce("HireSlot_ReadyToday", std::to_string(b) + ", " + std::to_string(s),
                       "BUILDING OR SLOT OUT OF RANGE");
    return false;
  }
  const THireEntry& entry = scenario->Hire[s - 1];
  const THireSlotState& slot = building->HireSlots[s - 1];
  // A full slot is refused before any random number is drawn, as is an entry without a unit type.
  if (entry.UnitType == 0 || slot.Available >= entry.MaxCount) return false;
  if (entry.GarrisonEntry) {
    const TGameArmy* garrison = context.Army(g);
    // The garrison's total size limits these slots too, not just the number of matching units.
    if (!garrison || garrison->UnitCount >= scenario->GarrisonSupport) return false;
  }
  // With 9 days and a last refill on day 20, the slot is due on day 29 and has a grace of 3 days.
  // Days 29 to 31 each refill with a chance of 1 in 4, and day 32 refills for certain. With fewer
  // than 3 days the grace is 0 and the due day itself is certain.
  const int64_t due = int64_t(slot.LastRefillDay) + entry.Days;
  const int32_t q = entry.Days / 3;
  if (today < due) return false;
  if (today == due + q) return true;
  return AI_RandomInt(q + 1) == 0;
}

int32_t HireSlot_PickType(const TMainAIOptions& rules, int32_t code) {
  // Ordinary unit types pass through unchanged, including 0 for no unit.
  if (code < PoolFirstCode) return code;
  if (code > PoolLastCode) {
    Economy_ReportOnce("HireSlot_PickType", std::to_string(code), "NO SUCH UNIT POOL");
    return 0;
  }
  const std::vector<int32_t>& list = rules.UnitTypePools[size_t(code - PoolFirstCode)].Weighted;
  // Element 0 holds the number of entries that follow, cut down to what the list really contains.
  // Repeated types raise their chance: from 3, 7, 7, 9 type 7 comes up two times in three. An
  // empty pool gives 0, which the callers treat as no type.
  const int32_t count = list.empty() ? 0 : std::clamp<int32_t>(list[0], 0, int32_t(list.size()) - 1);
  if (count == 0) return 0;
  return list[size_t(1 + AI_RandomInt(count))];
}

int32_t Building_CountHireSlots(const TUnitContext& context, int32_t b, int32_t a) {
  const TMapBuilding* scenario = Economy_ScenarioBuilding(context.Campaign, b);
  if (!scenario) return 0;
  int32_t count = 0;
  // Counts slots, not units: a slot with nobody available today still counts, and garrison entries
  // never do.
  for (const THireEntry& entry : scenario->Hire)
    if (entry.UnitType != 0 && !entry.GarrisonEntry &&
        (a == HeroArmy ? entry.HeroMayHire : entry.OthersMayHire))
      ++count;
  return count;
}

bool Building_TradesItemKind(const TUnitContext& context, int32_t b, int32_t item) {
  const TMapBuilding* scenario = Economy_ScenarioBuilding(context.Campaign, b);
  const TItems* record = Item_Of(context.Rules, item);
  return scenario && record && Building_TradesItemGroup(*scenario, *record);
}

void Building_SortGoodsByCost(const TUnitContext& context, int32_t b) {
  TGameBuilding* building = Economy_BuildingState(context.Campaign.State, b);
  if (!building) return;
  auto cost = [&context](int32_t entry) -> int64_t {
    // Free places and negative entries weigh 0 and so end behind goods with a positive cost.
    // Entries costing 0, 30 and 90 come out as 90, 30, 0.
    if (entry <= 0) return 0;
    const TItems* item = Item_Of(context.Rules, entry);
    return item ? item->Cost : 0;
  };
  int32_t* goods = building->Goods;
  for (int32_t p = 0; p < BuildingGoodsPlaces - 1; ++p) {
    int32_t dearest = p;
    for (int32_t q = p + 1; q < BuildingGoodsPlaces; ++q)
      if (cost(goods[q]) > cost(goods[dearest])) dearest = q;
    std::swap(goods[p], goods[dearest]);
  }
}
