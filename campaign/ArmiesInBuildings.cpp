/*
 * Carries out a computer army's stop in the building it stands in, and separately sums up as bit
 * flags what a building offers an army. The stop works directly on the shared campaign state in a
 * fixed order: treasury, selling, buying, healing, garrison exchange, hiring, settling in. Gold
 * gained in the early steps is thus there for the later ones. A garrison is itself an army record,
 * found through Target_Index, so the same roster calls serve both sides. Roster places count from
 * 1 and the leader holds place 1; steps that change a roster refresh its counts afterwards.
 */
#include "campaign/ArmiesInBuildings.h"

#include <string>

#include "campaign/ArmyMovement.h"
#include "campaign/Buildings.h"
#include "campaign/CampaignClock.h"
#include "campaign/Descriptions.h"
#include "campaign/EconomySupport.h"
#include "campaign/Equipment.h"
#include "campaign/Hiring.h"
#include "campaign/Prices.h"
#include "campaign/Relations.h"
#include "campaign/TargetScores.h"
#include "campaign/UnitRecalc.h"

namespace {

using BK = TBuildingKind;

constexpr int32_t GoodsPlaces = 40;
constexpr int32_t HireSlots = 9;
constexpr uint8_t SellDirection = 1;
constexpr uint8_t BuyDirection = 0;
constexpr uint8_t HealFully = 3;

// A unit with no health left does not count, while one at full hits still does if it carries heavy
// wounds.
bool NeedsHealing(const TUnit& unit) {
  return unit.TypeIndex != 0 && unit.Health > 0 &&
         (unit.Health < unit.CurrentStats.Hits || unit.HeavyWounds > 0);
}

// Exchanges two roster units; each place keeps its own formation cell.
void SwapKeepingCells(TUnit& a, TUnit& b) {
  if (&a == &b) return;
  const int32_t aColumn = a.FormationColumn, aRow = a.FormationRow;
  const int32_t bColumn = b.FormationColumn, bRow = b.FormationRow;
  // The swap exchanges whole units, cells included, which is why the cells are saved before it and
  // written back after it.
  std::swap(a, b);
  a.FormationColumn = aColumn;
  a.FormationRow = aRow;
  b.FormationColumn = bColumn;
  b.FormationRow = bRow;
}

// The scenario behaviours that may swap recruits with the garrison of a building of this kind.
bool BehaviourFitsKind(uint8_t behaviour, uint8_t kind) {
  // The first two tests compare ranges, so they depend on the order of the TBuildingKind values; a
  // kind inserted before Fort or Chapel changes which behaviours fit.
  if (kind <= uint8_t(BK::Fort)) return behaviour <= 3;
  if (kind <= uint8_t(BK::Chapel)) return behaviour == 4 || behaviour == 5;
  if (kind == uint8_t(BK::Village) || kind == uint8_t(BK::Farm) || kind == uint8_t(BK::House))
    return behaviour >= 9 && behaviour <= 11;
  return false;
}

// A slot's code is either a unit type itself or UnitPoolCodeBase plus a pool number: base + 2
// accepts any type listed in pool 2. Entry 0 of a pool is not looked at.
bool TypeFitsSlot(const TMainAIOptions& rules, int32_t type, int32_t code) {
  if (code == type) return true;
  if (code < UnitPoolCodeBase || code >= UnitPoolCodeBase + UnitTypePoolCount) return false;
  const TUnitTypePool& pool = rules.UnitTypePools[size_t(code - UnitPoolCodeBase)];
  for (size_t i = 1; i < pool.Plain.size(); ++i)
    if (pool.Plain[i] == type) return true;
  return false;
}

void CollectTreasury(const TCampaign& campaign, TGameArmy& army, int32_t a, int32_t b) {
  TCampaignState& state = campaign.State;
  TGameBuilding& building = state.BuildingStateTable[size_t(b)];
  if (!campaign.Map.ScenarioHeader.ManualIncome || building.OwnerArmy != a) return;
  if (building.Treasury > 0) {
    army.Gold += building.Treasury;
    building.Treasury = 0;
  }
  // Cleared whenever the owner calls, even if the treasury was empty.
  state.ArmyTable[size_t(Target_Index(state, b))].Gold = 0;
}

void SellGoods(const TUnitContext& context, int32_t a, int32_t b) {
  TCampaignState& state = context.Campaign.State;
  TGameArmy& army = state.ArmyTable[size_t(a)];
  TGameBuilding& building = state.BuildingStateTable[size_t(b)];
  auto& items = state.ArmyItemsTable[size_t(a)];
  int32_t count = std::clamp<int32_t>(army.ItemCount, 0, int32_t(items.size()) - 1);
  bool storeFree = true;
  int32_t place = 1;
  while (place <= count) {
    const int32_t item = items[size_t(place)];
    const TItems* record = Item_Of(context.Rules, item);
    // An item without a cost (a quest item) has no price ratio: it stays with the army.
    if (!record || record->Cost <= 0) {
      ++place;
      continue;
    }
    const int32_t price = Item_CalkPrice(context, SellDirection, item, a, b);
    const int64_t ratio = int64_t(price) * 10000 / record->Cost;
    // Wealth is gold plus five daily balances, and the ratio is the price in ten-thousandths of
    // the cost. With 300 gold and a balance of 100 wealth is 800, so a price of 60 for a cost of
    // 100 (6000) sells and 59 does not. From 2000 up nothing sells. Gold grows with each sale, so
    // the army gets choosier as it goes.
    const int64_t wealth = int64_t(army.Gold) + 5 * int64_t(army.DailyBalance);
    const bool sell = wealth < 250 || (wealth < 500 && ratio >= 5000) || (wealth < 1000 && ratio >= 6000) ||
                      (wealth < 2000 && ratio >= 7000);
    if (!sell) {
      ++place;
      continue;
    }
    army.Gold += price;
    // The army is paid whether or not the building keeps the item. Once a search finds no empty
    // place, storeFree stays false and later items skip the search.
    if (storeFree && Building_TradesItemKind(context, b, item)) {
      storeFree = false;
      for (int32_t& good : building.Goods)
        if (good == 0) {
          good = item;
          storeFree = true;
          break;
        }
    }
    // The last item fills the gap and place does not advance, so the moved item is judged on the
    // next turn of the loop.
    items[size_t(place)] = items[size_t(count)];
    --count;
  }
  army.ItemCount = count;
  // Items count from 1, so the list keeps one entry more than the count.
  items.resize(size_t(count) + 1);
}

// Returns whether the leader's equipment changed.
bool BuyGoods(const TUnitContext& context, int32_t a, int32_t b) {
  TCampaignState& state = context.Campaign.State;
  TGameArmy& army = state.ArmyTable[size_t(a)];
  TGameBuilding& building = state.BuildingStateTable[size_t(b)];
  if (building.Goods[0] == 0) return false;
  Building_SortGoodsByCost(context, b);
  const TUnitRules rules = context.UnitRules();
  bool leaderChanged = false;
  // The first empty place ends the loop. A bought item's place is cleared only after the loop has
  // reached it, so that gap does not cut the pass short.
  for (int32_t g = 0; g < GoodsPlaces && building.Goods[g] != 0; ++g) {
    const int32_t item = building.Goods[g];
    const int32_t price = Item_CalkPrice(context, BuyDirection, item, a, b);
    // The price must be below the army's gold, not equal to it, so a purchase leaves at least 1.
    // Dearer goods are skipped rather than ending the loop, as another may still be affordable.
    if (price >= army.Gold) continue;
    int32_t best = 0, bestGain = 0;
    for (int32_t p = 1; p <= RosterPlaces; ++p) {
      const TUnit* unit = context.Place(a, p);
      if (!unit || unit->TypeIndex == 0 || unit->Health <= 0) continue;
      const int32_t gain = Army_UnitEquipGain(context, a, p, item);
      // The first living unit is taken whatever its gain, and ties keep the lower place; the check
      // after the loop then drops the item if even the best gain is not above zero.
      if (best == 0 || gain > bestGain) {
        best = p;
        bestGain = gain;
      }
    }
    if (best == 0 || bestGain <= 0) continue;
    std::vector<int32_t> returned;
    Unit_ApplicableItems(rules, *context.Place(a, best), item, -1, returned, 1.0f);
    if (best == 1) leaderChanged = true;
    // Whatever the new item displaces goes into the army's inventory. Selling has already run, so
    // these items are not sold during this stop.
    context.Inventory_Append(a, returned);
    army.Gold -= price;
    building.Goods[g] = 0;
  }
  return leaderChanged;
}

// Sorts a list of place numbers rather than the units, so the sorting leaves the roster in order
// and the leader at place 1.
void Heal(const TUnitContext& context, int32_t a) {
  TCampaignState& state = context.Campaign.State;
  // Weakest first, by strength without equipment; the first of equals stays first.
  std::vector<int32_t> order;
  for (int32_t p = 1; p <= RosterPlaces; ++p) {
    const TUnit* unit = context.Place(a, p);
    if (unit && unit->TypeIndex != 0 && unit->Health > 0) order.push_back(p);
  }
  for (size_t i = 0; i + 1 < order.size(); ++i) {
    size_t weakest = i;
    for (size_t j = i + 1; j < order.size(); ++j)
      if (context.Place(a, order[j])->Strength < context.Place(a, order[weakest])->Strength) weakest = j;
    std::swap(order[i], order[weakest]);
  }
  for (const int32_t p : order) Unit_CalkHealingCost(context, a, p, HealFully);
  Army_UpdateCounts(state, a);
}

// Swaps units one for one, so neither roster changes size. Only garrison units that match one of
// the scenario's garrison entries may be given away.
void ExchangeWithGarrison(const TUnitContext& context, int32_t a, int32_t b, const TMapBuilding& scenario) {
  TCampaignState& state = context.Campaign.State;
  const int32_t g = Target_Index(state, b);
  int32_t total = 0;
  for (const THireEntry& slot : scenario.Hire)
    if (slot.GarrisonEntry) total += slot.MaxCount;
  std::vector<int32_t> marked;
  for (int32_t p = 1; p <= RosterPlaces; ++p) {
    const TUnit* unit = context.Place(g, p);
    if (!unit || unit->TypeIndex == 0) continue;
    for (const THireEntry& slot : scenario.Hire)
      if (slot.GarrisonEntry && slot.UnitType != 0 &&
          TypeFitsSlot(context.Campaign.Rules, unit->TypeIndex, slot.UnitType)) {
        marked.push_back(p);
        // One match is enough; going on could mark the same place twice and inflate the count
        // tested below.
        break;
      }
  }
  // More than half of the planned garrison must be present: with a total of 7 the half is 3, so at
  // least 4 marked units are needed.
  if (state.ArmyTable[size_t(a)].UnitCount >= HireablePlaces || int32_t(marked.size()) <= total / 2) return;
  for (int32_t p = 1; p <= RosterPlaces; ++p) {
    TUnit* recruit = context.Place(a, p);
    if (!recruit || recruit->TypeIndex == 0 || recruit->HireClass != 0) continue;
    // The loop goes on after a swap, and recruit then refers to the stronger unit now in that
    // place. A recruit of strength 10 facing 15, 12 and 20 becomes 15, passes over 12 and ends as
    // 20, leaving 10, 12 and 15 in the garrison.
    for (const int32_t m : marked) {
      TUnit* defender = context.Place(g, m);
      if (defender->AttackClass == recruit->AttackClass && defender->Strength > recruit->Strength)
        SwapKeepingCells(*recruit, *defender);
    }
  }
  Army_UpdateCounts(state, a);
  Army_UpdateCounts(state, g);
}

void HireLoop(const TUnitContext& context, int32_t a, int32_t b) {
  TCampaignState& state = context.Campaign.State;
  TGameArmy& army = state.ArmyTable[size_t(a)];
  TGameBuilding& building = state.BuildingStateTable[size_t(b)];
  // Each pass hires one unit into places 1..12, so the loop ends well before this bound.
  for (int32_t pass = 0; pass < HireablePlaces + 1 && army.UnitCount < HireablePlaces; ++pass) {
    // Worked out anew on each pass, because the unit just hired changes the sums that the slots
    // are scored against.
    const THireStrengthSums sums = Army_HireStrengthSums(context, a);
    int32_t best = 0;
    int64_t bestScore = 0;
    for (int32_t s = 1; s <= HireSlots; ++s) {
      const int64_t score = AI_HireSlotScore(context, b, s, a, sums);
      // Starting from 0 means a slot must score above zero to be hired at all; equal scores keep
      // the lower slot.
      if (score > bestScore) {
        best = s;
        bestScore = score;
      }
    }
    if (best == 0) return;
    // The price is taken before the hire changes the army, and charged only once the hire has
    // succeeded.
    const int32_t price = Building_CalkHirePrice(context, b, best, a);
    if (Army_HireUnit(context, a, b, best) == 0) return;
    army.Gold -= price;
    // Slots are numbered from 1 but stored from 0.
    building.HireSlots[best - 1].Available -= 1;
    Army_RecalcLimits(context, a, -1);
    // Refreshes UnitCount, which the loop condition reads; without it the loop would not notice
    // that the army is full.
    Army_UpdateCounts(state, a);
  }
}

// The scenario record may be null; then only the treasury and buying steps can do anything. The
// refresh flag gathers changes, so the map scene is told at most once, at the end.
void MoveInBuilding(TStrategicAI& ai, int32_t a, int32_t b) {
  const TUnitContext& context = ai.Units;
  const TCampaign& campaign = context.Campaign;
  TCampaignState& state = campaign.State;
  TGameArmy& army = state.ArmyTable[size_t(a)];
  const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, b);
  bool refresh = false;

  CollectTreasury(campaign, army, a, b);
  if (scenario && Building_SellsGoods(*scenario) && army.ItemCount > 0) SellGoods(context, a, b);
  if (BuyGoods(context, a, b)) refresh = true;
  if (scenario && scenario->Healing && army.WoundPercent > 0) Heal(context, a);
  if (scenario && Building_HasHireSlots(*scenario)) {
    const TMapArmy* scenarioArmy = Economy_ScenarioArmy(campaign, a);
    // The exchange comes before hiring because it refuses an army whose places are full, and
    // hiring may fill them.
    if (scenarioArmy && state.BuildingStateTable[size_t(b)].OwnerArmy == a &&
        Building_OwnerPaysGarrison(*scenario) &&
        BehaviourFitsKind(scenarioArmy->Behaviour, scenario->BuildingType))
      ExchangeWithGarrison(context, a, b, *scenario);
    HireLoop(context, a, b);
  }

  const TMapArmy* scenarioArmy = Economy_ScenarioArmy(campaign, a);
  if (scenarioArmy && scenarioArmy->LimitedLifetime && scenario && scenario->BuildingType < 32) {
    const TArmyBehaviorRule& rule =
        campaign.Rules
            .ArmyBehaviorRules[std::min<size_t>(army.Behaviour, campaign.Rules.ArmyBehaviorRules.size() - 1)];
    // BuildingKinds has one bit per building type, so type 5 tests bit 5. The test for a type
    // below 32 above keeps the shift within the mask.
    const bool kindFits = (rule.BuildingKinds >> scenario->BuildingType) & 1u;
    if (kindFits && (army.TaskKind == 0 || army.FreeTargeting)) {
      if (AI_Army_TimeWindow(campaign, a) != 0) {
        Army_SetWait(ai, a, true, rule.StayMinutes);
        // Set after Army_SetWait, so 2 is the value that remains whatever the call stored.
        army.Waiting = 2;
      }
      // Hiding does not depend on the time window: an army of behaviour 13 or 14 is hidden even
      // when no wait was set.
      if (!army.Hidden && (scenarioArmy->Behaviour == 13 || scenarioArmy->Behaviour == 14)) {
        army.Hidden = 1;
        refresh = true;
      }
    }
  }
  if (refresh && ai.Services.MapScene_UpdateArmy) ai.Services.MapScene_UpdateArmy(a);
}

}  // namespace

// Checks every index before the stop begins; a bad one is reported and the army left alone.
// Building 0 means the army is not in a building, which is no error.
void AI_Army_MoveInBuilding(TStrategicAI& ai, int32_t a) {
  TCampaign& campaign = ai.Campaign();
  TCampaignState& state = campaign.State;
  if (a < 0 || a > state.ArmyCount || size_t(a) >= state.ArmyTable.size() ||
      size_t(a) >= state.ArmyItemsTable.size()) {
    Economy_ReportOnce("AI_Army_MoveInBuilding", std::to_string(a), "ARMY OUT OF RANGE");
    return;
  }
  const int32_t b = state.ArmyTable[size_t(a)].Building;
  if (b == 0) return;
  if (b < 0 || b > state.BuildingCount || size_t(b) >= state.BuildingStateTable.size() ||
      size_t(Target_Index(state, b)) >= state.ArmyTable.size()) {
    Economy_ReportOnce("AI_Army_MoveInBuilding", std::to_string(b), "BUILDING OUT OF RANGE");
    return;
  }
  // A failure ends only this army's stop and is reported, not passed on. Nothing is rolled back:
  // gold, items and units changed before it stay changed.
  try {
    MoveInBuilding(ai, a, b);
  } catch (const std::exception&) {
    campaign.Context.AIErrorText = "AI_Army_MoveInBuilding, time " +
                                   GameClock_ToText(state, campaign.Map.ScenarioHeader.StartDate, 0) +
                                   ", army " + Army_Caption(campaign, a, 1) + ", building " +
                                   Army_Caption(campaign, Target_Index(state, b), 1);
    Economy_ReportOnce("AI_Army_MoveInBuilding", std::to_string(a), "STEP FAILED");
  }
}

// Reads the state without changing it, and returns 0 when the scenario building or the army does
// not exist.
uint16_t Building_ServiceFlags(const TUnitContext& context, int32_t b, int32_t a) {
  const TCampaign& campaign = context.Campaign;
  const TCampaignState& state = campaign.State;
  const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, b);
  if (!scenario || b >= int32_t(state.BuildingStateTable.size()) || a < 0 ||
      size_t(a) >= state.ArmyTable.size())
    return 0;
  const TGameBuilding& building = state.BuildingStateTable[size_t(b)];
  uint16_t flags = 0;
  if (scenario->Healing && building.HealingOffered) {
    bool needs = false;
    for (int32_t p = 1; p <= RosterPlaces; ++p) {
      const TUnit* unit = context.Place(a, p);
      if (unit && NeedsHealing(*unit)) needs = true;
    }
    // Where healing is offered exactly one of the two flags is set, so a screen can tell nothing
    // to heal from no healing.
    flags |= needs ? ServiceHealing : ServiceNothingToHeal;
  }
  // Relation_Get takes a building as its negated index, which keeps it apart from an army of the
  // same number.
  if (scenario->Rest && Relation_Get(state, a, -b, 1) < 0) flags |= ServiceHostileRest;
  const bool village = Building_CollectsInPerson(*scenario);
  if (village && building.OwnerArmy == a) {
    const TUnit* leader = context.Place(a, 1);
    // Any other owner collects in person without condition; the hero army needs a leader with the
    // feudal bonus.
    const bool collects =
        a != HeroArmy || (leader && BonusSet_Has(leader->BonusSet, int(TBonusType::tFeudal)));
    if (collects) flags |= state.GameClock >= building.IncomeDueTime ? ServiceIncomeDue : ServiceIncomeLater;
  }
  if (village && Relation_Get(state, a, -b, 0) < 0) flags |= ServiceVillageHostile;
  if (Building_Fortified(*scenario) && scenario->Owner == a) {
    const int32_t g = Target_Index(state, b);
    for (int32_t kind = 1; kind <= 6; ++kind) {
      bool present = false;
      for (int32_t p = 1; p <= RosterPlaces; ++p) {
        const TUnit* unit = context.Place(g, p);
        if (unit && unit->TypeIndex != 0 && unit->Kind == kind) present = true;
      }
      // These flags mark what is missing. Kind 1 gives 0x100 and kind 4 gives 0x100 << 3 = 0x800,
      // so an empty garrison sets all six bits.
      if (!present) flags |= uint16_t(ServiceNoKind1 << (kind - 1));
    }
  }
  if (campaign.Map.ScenarioHeader.ManualIncome && (Building_Fortified(*scenario) || village) &&
      building.OwnerArmy == a && building.Treasury > 0)
    flags |= ServiceTreasury;
  return flags;
}
