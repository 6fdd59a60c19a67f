/*
 * Works out gold amounts from rule percentages, building margins, relations and leader bonuses.
 * Intermediate values are kept in int64 or long double and squeezed into int32 near the end, so
 * large costs saturate instead of wrapping. Hire and item prices share the scenario building
 * lookup, the relation and the leader check; healing and item prices also pass through an optional
 * gold correction service. Input that names no valid building, unit or item gives 0. Healing with
 * action 3 is the one path that changes state.
 */
#include "campaign/Prices.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using B = TBonusType;
using LD = long double;

// NaN becomes 0, and the clamp keeps the value inside int64, since casting a larger one is
// undefined. Under the default rounding mode halves go to the even number: 2.5 gives 2, 9.5 gives
// 10.
int64_t R(LD value) {
  if (!(value == value)) return 0;
  return static_cast<int64_t>(std::nearbyint(std::clamp(value, LD(-9.0e18), LD(9.0e18))));
}
int32_t ToGold(int64_t value) {
  return int32_t(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Building numbers start at 1 and must fit both the state's count and the scenario table, which
// can differ in length.
const TMapBuilding* ScenarioBuilding(const TUnitContext& context, int32_t building) {
  const auto& buildings = context.Campaign.Map.MapBuildings;
  if (building < 1 || building > context.Campaign.State.BuildingCount ||
      building >= int32_t(buildings.size()))
    return nullptr;
  return &buildings[size_t(building)];
}

// The leader is the unit at place 1; an army with nobody there has no bonus.
bool LeaderHas(const TUnitContext& context, int32_t army, B bonus) {
  const TUnit* leader = context.Place(army, 1);
  return leader && BonusSet_Has(leader->BonusSet, int(bonus));
}

// The building number is negated because relation targets below 0 mean buildings, and direction 1
// puts the building's side first. Without the service the relation counts as 0, which leaves hire
// prices unscaled.
int32_t Relation(const TUnitContext& context, int32_t army, int32_t building) {
  return context.Services.Relation_Get ? context.Services.Relation_Get(army, -building, 1) : 0;
}

// Corrects prices for HeroArmy alone. Callers here pass mode 0 for a sale and 1 for a purchase or
// healing.
int32_t Corrected(const TUnitContext& context, int32_t army, uint8_t mode, int32_t price) {
  if (army != HeroArmy || !context.Services.Economy_CalkGoldCorrection) return price;
  return context.Services.Economy_CalkGoldCorrection(mode, price);
}

}  // namespace

// Several kinds can share one switch: kind 24 subtype 2 and kind 25 subtype 1 both read goods[6].
// Kinds 13, 14 and 34 have no case, so Item_CalkPrice treats them as not traded when they are
// sold.
bool Building_TradesItemGroup(const TMapBuilding& b, const TItems& item) {
  const uint8_t* goods = b.GoodsGroups;  // scenario +303 .. +317
  const int32_t sub = item.SubType;
  switch (item.MainType) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      return goods[0];
    case 15:
    case 16:
    case 22:
      return goods[1];
    case 19:
    case 20:
    case 21:
      return goods[2];
    case 17:
    case 18:
      return goods[3];
    case 23:
      return goods[7];
    case 24:
      return sub == 1 ? goods[8] : sub == 2 ? goods[6] : sub == 3 ? goods[5] : sub == 4 ? goods[4] : false;
    case 25:
      return sub == 1 ? goods[6] : sub == 2 ? goods[5] : sub == 3 ? goods[4] : false;
    case 26:
      return (sub == 1 || sub == 2) ? goods[8] : false;
    case 27:
      return goods[9];
    case 28:
      return goods[10];
    case 29:
      return (item.dHit > 0 || item.dWound > 0) ? goods[13] : goods[14];
    case 30:
      return goods[11];
    case 31:
      return goods[12];
    case 32:
      return b.SellsHorses;
    case 33:
      return b.SellsHorseItems;
    default:
      return false;
  }
}

int32_t Building_CalkHirePrice(const TUnitContext& context, int32_t building, int32_t slot, int32_t army) {
  const TMapBuilding* scenario = ScenarioBuilding(context, building);
  const auto& states = context.Campaign.State.BuildingStateTable;
  // Slots are numbered 1 to 9 while HireSlots and Hire start at 0, hence the slot - 1 below.
  if (!scenario || building >= int32_t(states.size()) || slot < 1 || slot > 9) return 0;
  const int32_t type = states[size_t(building)].HireSlots[slot - 1].UnitType;
  if (!TRangeArray<TUnit, -MaxUnitTypes, MaxUnitTypes>::InRange(type)) return 0;
  const TMainAIOptions& rules = context.Campaign.Rules;
  int64_t price = context.Rules.UnitTypeTable[type].Cost;
  switch (scenario->Hire[slot - 1].RecruitMode) {
    case 0:
      price = price * rules.RecruitHiring / 100;
      break;
    case 1:
      price = price * rules.MercenaryHiring / 100;
      break;
    case 2:
      price = price * rules.LeaderHiring / 100;
      break;
    default:
      price = 0;
      break;
  }
  // With no valid army the plain price is returned, before relation and leader bonus.
  if (!context.Army(army)) return ToGold(price);
  // Each relation point shifts the price by a twentieth: a price of 200 becomes 150 at relation 5
  // and 250 at relation -5.
  price = price * (20 - Relation(context, army, building)) / 20;
  // The bonus value counts three times, so a value of 5 leaves 85 percent.
  if (LeaderHas(context, army, B::tFeudal))
    price = price * (100 - 3 * int64_t(context.Rules.BonusValueByType[size_t(B::tFeudal)])) / 100;
  return ToGold(price);
}

int32_t Unit_CalkHealingCost(const TUnitContext& context, int32_t army, int32_t place, uint8_t action) {
  TUnit* unit = context.Place(army, place);
  TGameArmy* record = context.Army(army);
  if (!unit || !record) return 0;
  const int32_t hp = unit->CurrentStats.Hits;
  // A unit with Health 0, or one at full health without heavy wounds, costs nothing and is left
  // alone even with action 3.
  if (unit->Health == 0 || (unit->Health == hp && unit->HeavyWounds == 0)) return 0;
  const TMainAIOptions& rules = context.Campaign.Rules;
  int64_t base = rules.PeasantHealing;
  if (BonusSet_Has(unit->BonusSet, int(B::pNoble)))
    base = rules.NobleHealing;
  else if (unit->Level > 2)
    base = rules.RecruitHealing;
  const int64_t c = base * 10000;
  // h is the cost of a full healing in ten-thousandths of gold. Level 3, experience level 2,
  // UnitLevelPercent 10 and base 20 give 1.5 * 200000 = 300000, or 30 gold.
  const int64_t h =
      R((LD(int64_t(unit->Level) + unit->ExperienceLevel) * rules.UnitLevelPercent / 100 + 1) * c);
  const int64_t capacity = unit->WoundCapacity;
  int64_t w = 0;
  // One wound short of capacity is charged at HeavyWoundsPercent; otherwise the charge is
  // proportional, so 2 wounds of capacity 4 add half of h. At or past capacity nothing is added
  // unless the unit is an ImportantNPC.
  if (int64_t(unit->HeavyWounds) + 1 == capacity)
    w = R(LD(rules.HeavyWoundsPercent) * h / 100);
  else if ((unit->HeavyWounds < capacity || unit->ImportantNPC) && capacity > 0)
    w = R(LD(unit->HeavyWounds) * h / capacity);
  const LD missing = hp > 0 ? 1 - LD(unit->Health) / hp : 0;
  // With h 300000, half the health missing and w 0, t is 150000 and then 75000. HealingCostPercent
  // 100 and MinHealingCost 2 make (75000 + 20000) / 10000 = 9.5, rounded to 10.
  int64_t t = R(missing * h + w);
  t = R(LD(t) / 2);
  int32_t price =
      t > 0 ? ToGold(R((LD(rules.HealingCostPercent) * t / 100 + LD(rules.MinHealingCost) * 10000) / 10000))
            : 0;
  if (price > 0) price = Corrected(context, army, 1, price);
  // If the gold is short nothing changes, yet the price is still returned, so the return value
  // alone does not tell whether the unit was healed.
  if (action == 3 && record->Gold >= price) {
    unit->HeavyWounds = 0;
    std::vector<int32_t> removed;
    Unit_Recalc(context.UnitRules(), *unit, RecalcRefresh, -1, removed);
    // Health is taken after Unit_Recalc so that it matches the recalculated Hits.
    unit->Health = unit->CurrentStats.Hits;
    record->Gold -= price;
  }
  return price;
}

int32_t Unit_CalkMaintenance(const TMainAIOptions& rules, const TUnit& unit) {
  switch (unit.HireClass) {
    case 1:
      return ToGold(int64_t(unit.Cost) * rules.MercenaryMaintenance / 100);
    case 2:
      return ToGold(int64_t(unit.Cost) * rules.LeaderMaintenance / 100);
    default:
      return 0;
  }
}

// Factor is in ten-thousandths of the unit's cost: cost 3000 with Factor 50 gives 15, then held
// between the rule's Minimum and Maximum. A Kind beyond the rule table gets 0.
int32_t Unit_CalkPocketMoney(const TMainAIOptions& rules, const TUnit& unit) {
  if (unit.Kind >= rules.PocketMoneyRules.size()) return 0;
  const TPocketMoneyRule& rule = rules.PocketMoneyRules[unit.Kind];
  int64_t money = R(LD(unit.Cost) * rule.Factor / 10000);
  if (money > rule.Maximum)
    money = rule.Maximum;
  else if (money < rule.Minimum)
    money = rule.Minimum;
  return ToGold(money);
}

int32_t Item_CalkPrice(const TUnitContext& context, uint8_t direction, int32_t reference, int32_t army,
                       int32_t building) {
  const TItems* item = Item_Of(context.Rules, reference);
  const TMapBuilding* scenario = ScenarioBuilding(context, building);
  if (!item || !scenario) return 0;
  const int32_t kind = item->MainType;
  int64_t percent = 0;
  // Kinds outside these ranges, such as 13, keep a margin of 0.
  if ((kind >= 0 && kind <= 12) || (kind >= 14 && kind <= 22))
    percent = scenario->PriceMargins[0];
  else if (kind >= 23 && kind <= 26)
    percent = scenario->PriceMargins[1];
  else if (kind == 29)
    percent = scenario->PriceMargins[3];
  else if (kind == 32 || kind == 33)
    percent = scenario->HorseMargin;
  else if (kind == 34)
    percent = 100;
  else if (kind == 27 || kind == 28 || kind == 30 || kind == 31)
    percent = scenario->PriceMargins[2];
  const int64_t p = percent * 100;
  const int32_t r = Relation(context, army, building);
  // h is the price scale in ten-thousandths, 10000 being the item's full cost; a better relation
  // lowers it.
  const LD h = LD(20 - r) * p / 20;
  int64_t l = 0;
  const TMainAIOptions& rules = context.Campaign.Rules;
  if (direction == 1) {
    // When selling, a scale above 100 percent is damped by a square root: 14400 becomes 12000.
    const int64_t o = R(h) > 10000 ? R(std::sqrt(h / 10000) * 10000) : R(h);
    // The seller gets 70 percent, raised by a good relation: relation 0 turns 12000 into 8400,
    // while relation 9 multiplies by 0.7 / 0.5 = 1.4. From 18 up the factor is not positive, so
    // the division is skipped.
    const LD relationFactor = LD(18 - r) / 18;
    l = relationFactor > 0 ? R(o * LD(0.7) / relationFactor) : R(o * LD(0.7));
    // A divisor of 0 in the rules file would divide by zero: it means no reduction.
    const int64_t divisor = std::max<int64_t>(
        rules.Difficulty(context.Campaign.Context.Campaign_Difficulty).SellIncorrectItem, 1);
    if (!Building_TradesItemGroup(*scenario, *item)) l = R(LD(l) / divisor);
    const int32_t index = ItemRef_Index(reference);
    if (kind == 34 && std::find(rules.BattleTrophies.begin(), rules.BattleTrophies.end(), index) !=
                          rules.BattleTrophies.end()) {
      const uint8_t* goods = scenario->GoodsGroups;
      const int32_t switches[10] = {0, 1, 2, 7, 4, 5, 6, 8, 9, 10};
      // Each of the ten listed switches that is on gives back a tenth of what dividing by d takes
      // away: none leaves l / d, all ten leave l. With d 4 and five switches, 0.25 + 0.75 * 0.5 =
      // 0.625 of l remains.
      int64_t w = 0;
      for (int32_t s : switches)
        if (goods[s]) w += 1000;
      const LD d = LD(divisor);
      l = R((LD(l) / d * 10000 + LD(l) * (d - 1) / d * w) / 10000);
    }
  } else {
    l = R(h);
  }
  // A bonus value of 10 gives 1.1 times the scale when selling and 0.9 times when buying.
  if (LeaderHas(context, army, B::tMerchant)) {
    const LD merchant = LD(context.Rules.BonusValueByType[size_t(B::tMerchant)]) / 100;
    l = direction == 1 ? R((merchant + 1) * l) : R(l * (1 - merchant));
  }
  const uint8_t dayPart = context.Campaign.State.DayPart;
  // Day parts 5 to 7 are worse for the army both ways: a sale is divided by 1.1 and a purchase
  // multiplied by it.
  if (dayPart >= 5 && dayPart <= 7) l = direction == 1 ? R(LD(l) / 11000 * 10000) : R(l * LD(1.1));
  int32_t price = ToGold(R(LD(item->Cost) * l / 10000));
  price = Corrected(context, army, direction == 1 ? 0 : 1, price);
  // Applied after the correction, so an item with a cost of at least 1 is not priced at 0 or
  // below.
  if (item->Cost >= 1 && price < 1) price = 1;
  return price;
}
