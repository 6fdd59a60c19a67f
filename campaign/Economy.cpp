/*
 * Moves gold between buildings and armies and lets linked buildings change hands.
 * Economy_DailyTick pays building income straight to the owner's army or, when the scenario header
 * sets ManualIncome, into treasuries that can flow between linked buildings and wait to be
 * collected; upkeep follows. IncomeDueTime ties the parts together: Building_CollectIncome pays in
 * advance and moves it on, and the daily income code tests it. Buildings_HourlyTick weighs
 * neighbouring garrisons and hands a building over through a service callback. The two bind
 * functions install these methods as callbacks.
 */
#include "campaign/Economy.h"

#include <string>

#include "campaign/Buildings.h"
#include "campaign/EconomyServices.h"
#include "campaign/EconomySupport.h"
#include "campaign/Hiring.h"
#include "campaign/Prices.h"
#include "campaign/Relations.h"

namespace {

using BK = TBuildingKind;

// Village, Farm, Tavern, House and Market pass their treasury on and change sides.
bool IsSmallBuilding(uint8_t kind) {
  return kind == uint8_t(BK::Village) || kind == uint8_t(BK::Farm) || kind == uint8_t(BK::Tavern) ||
         kind == uint8_t(BK::House) || kind == uint8_t(BK::Market);
}

bool IsNamed(const TCampaign& campaign, int32_t b) {
  const auto& texts = campaign.Map.BuildingTexts;
  return size_t(b) < texts.size() && !texts[size_t(b)].Name.empty();
}

// Highest building number the loops may use, inclusive; with an empty state table it is below 1
// and they do not run.
int32_t BuildingLimit(const TCampaignState& state) {
  return std::min<int32_t>(state.BuildingCount, int32_t(state.BuildingStateTable.size()) - 1);
}

// Linked buildings that exist; the list may hold numbers a broken start left behind.
const std::vector<int32_t>* LinkedOf(const TCampaignState& state, int32_t b) {
  if (size_t(b) >= state.LinkedBuildings.size()) return nullptr;
  return &state.LinkedBuildings[size_t(b)];
}

int64_t GarrisonStrength(const TCampaignState& state, int32_t b) {
  const size_t garrison = size_t(Target_Index(state, b));
  return garrison < state.ArmyTable.size() ? state.ArmyTable[garrison].Strength : 0;
}

// Map distance between two buildings' entrances; two on one cell count as one apart.
int32_t BuildingDistance(const TMapBuilding& from, const TMapBuilding& to) {
  return std::max(Map_OctileDistance(Building_MapPoint(from), Building_MapPoint(to)), 1);
}

// With daily at 1 this is a running average over seven: 70 and a new 140 give (420 + 140) / 7 =
// 80. Otherwise the amount is added on, giving 210.
int16_t Averaged(int16_t average, int64_t amount, uint8_t daily) {
  return Economy_ToInt16(daily == 1 ? (int64_t(average) * 6 + amount) / 7 : int64_t(average) + amount);
}

// Upkeep of one unit has been taken: a shortfall stays on the unit, else its debt is cleared.
void SettleUnit(TGameArmy& payer, TUnit& unit) {
  if (payer.Gold < 0) {
    unit.UnpaidUpkeep = Economy_ToInt16(int64_t(unit.UnpaidUpkeep) - payer.Gold);
    payer.Gold = 0;
  } else {
    unit.UnpaidUpkeep = 0;
  }
}

// Units in places 2 and up whose unpaid upkeep exceeds the income leave; the next unit moves up
// and is tested in the same place.
void DismissUnpaid(const TUnitContext& context, int32_t army, int32_t income) {
  TGameArmy* record = context.Army(army);
  if (!record) return;
  std::vector<int32_t> items;
  int32_t place = 2;
  // Each pass either advances or removes a unit, so it ends within the roster's places.
  for (int32_t guard = 0; guard < 2 * RosterPlaces && place <= Army_RosterCount(*record); ++guard) {
    const TUnit& unit = *context.Place(army, place);
    // The debt must exceed the income: at an income of 100 a unit owed 100 stays and one owed 101
    // goes.
    if (unit.UnpaidUpkeep > income)
      Army_StoreUnitItems(context, army, place, true, items);
    else
      ++place;
  }
}

void TreasuryIncome(const TUnitContext& context, uint8_t daily) {
  const TCampaign& campaign = context.Campaign;
  TCampaignState& state = campaign.State;
  for (int32_t b = 1; b <= BuildingLimit(state); ++b) {
    const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, b);
    TGameBuilding& building = state.BuildingStateTable[size_t(b)];
    if (!scenario || scenario->GoldIncome == 0 || building.Reserved282 != 0 ||
        building.IncomeDueTime > state.GameClock)
      continue;
    const int32_t income = Building_CalkIncome(campaign, building.OwnerArmy, b);
    const int32_t limit = Building_ReserveLimit(campaign, b);
    // A treasury already above its limit is cut back and gets no income this time, and its average
    // stays as it was.
    if (building.Treasury > limit) {
      building.Treasury = Economy_ToInt16(limit);
      continue;
    }
    const int32_t amount =
        building.OwnerArmy == HeroArmy ? Economy_CalkGoldCorrection(campaign, 0, income) : income;
    // The average takes the whole amount even where the limit cuts what is stored: 480 plus 50 at
    // a limit of 500 stores 500.
    building.IncomePerDay = Averaged(building.IncomePerDay, amount, daily);
    building.Treasury = Economy_ToInt16(std::min<int64_t>(int64_t(building.Treasury) + amount, limit));
  }
}

// Sends the treasury of small named buildings to one linked building of the same owner army.
// Buildings go in number order, so gold sent to a higher-numbered small building can move on in
// the same pass, while gold sent to a lower one waits for the next.
void TreasuryFlow(const TUnitContext& context, uint8_t daily) {
  const TCampaign& campaign = context.Campaign;
  TCampaignState& state = campaign.State;
  for (int32_t b = 1; b <= BuildingLimit(state); ++b) {
    const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, b);
    if (!scenario || !IsSmallBuilding(scenario->BuildingType) || !IsNamed(campaign, b)) continue;
    TGameBuilding& building = state.BuildingStateTable[size_t(b)];
    int32_t receiver = 0;
    int64_t best = 0;
    if (const std::vector<int32_t>* linked = LinkedOf(state, b)) {
      for (int32_t other : *linked) {
        const TMapBuilding* otherScenario = Economy_ScenarioBuilding(campaign, other);
        if (!otherScenario || !Economy_BuildingState(state, other) || otherScenario->GoldIncome == 0 ||
            state.BuildingStateTable[size_t(other)].OwnerArmy != building.OwnerArmy)
          continue;
        const int64_t pull = Economy_Round(static_cast<long double>(GarrisonStrength(state, other)) /
                                           BuildingDistance(*scenario, *otherScenario));
        // Strength 900 at distance 30 pulls with 30 and beats 400 at 20, which pulls with 20. The
        // pull must be above 0, so a neighbour without garrison strength receives nothing, and on
        // a tie the first one listed wins.
        if (pull > best) {
          best = pull;
          receiver = other;
        }
      }
    }
    building.TakenOverBy = Economy_ToInt16(receiver);
    if (receiver == 0) continue;
    const int32_t limit = Building_ReserveLimit(campaign, receiver);
    if (limit <= 0) continue;
    TGameBuilding& target = state.BuildingStateTable[size_t(receiver)];
    const int64_t moved = building.Treasury;
    target.LinkedGoldPerDay = Averaged(target.LinkedGoldPerDay, moved, daily);
    target.Treasury = Economy_ToInt16(std::min<int64_t>(int64_t(target.Treasury) + moved, limit));
    // The full amount leaves even if the receiver's limit cut it: 100 sent to a treasury of 450
    // with a limit of 500 leaves 500 there and 0 here.
    building.Treasury = Economy_ToInt16(int64_t(building.Treasury) - moved);
  }
  // This needs its own loop, since a treasury can still grow while later buildings send theirs.
  // The garrison's gold is overwritten with the final treasury, for unnamed small buildings too.
  for (int32_t b = 1; b <= BuildingLimit(state); ++b) {
    const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, b);
    TGameArmy* garrison = context.Army(Target_Index(state, b));
    if (scenario && garrison && IsSmallBuilding(scenario->BuildingType))
      garrison->Gold = state.BuildingStateTable[size_t(b)].Treasury;
  }
}

void Upkeep(const TUnitContext& context) {
  const TCampaign& campaign = context.Campaign;
  TCampaignState& state = campaign.State;
  const TMainAIOptions& rules = campaign.Rules;
  for (int32_t a = 0; a <= state.ArmyCount && size_t(a) < state.ArmyTable.size(); ++a) {
    TGameArmy& army = state.ArmyTable[size_t(a)];
    if (!army.Alive || size_t(a) >= state.ArmyUnitsTable.size()) continue;
    // The first RecruitLimit units of classes 0 and 5, in roster order, cost nothing. With a limit
    // of 3 the fourth pays RecruitMaintenance percent of its Cost, so 20 for a Cost of 200 at 10
    // percent.
    int64_t n = army.RecruitLimit;
    for (int32_t p = 1; p <= Army_RosterCount(army); ++p) {
      TUnit& unit = *context.Place(a, p);
      int64_t cost = 0;
      if (unit.HireClass == 0 || unit.HireClass == 5) {
        if (--n < 0) cost = int64_t(unit.Cost) * rules.RecruitMaintenance / 100;
      } else if (unit.HireClass == 1 || unit.HireClass == 2) {
        cost = Unit_CalkMaintenance(rules, unit);
      }
      // Charging and settling stay paired for each unit, so that a shortfall lands on the unit
      // that caused it. Earlier places are paid first when gold runs short.
      Economy_AddGold(army, -cost);
      SettleUnit(army, unit);
    }
    if (a != HeroArmy) DismissUnpaid(context, a, army.DailyIncome);
  }

  // Garrisons come after the armies' own units, so an owner short of gold pays the troops with it
  // first. Only classes 1 and 2 cost anything here, and dismissal goes by the owner's DailyIncome.
  for (int32_t b = 1; b <= BuildingLimit(state); ++b) {
    const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, b);
    const int32_t owner = state.BuildingStateTable[size_t(b)].OwnerArmy;
    const int32_t garrison = Target_Index(state, b);
    TGameArmy* payer = owner >= 0 ? context.Army(owner) : nullptr;
    TGameArmy* guard = context.Army(garrison);
    if (!scenario || !payer || !guard || !payer->Alive || !Building_OwnerPaysGarrison(*scenario) ||
        guard->UnitCount == 0 || size_t(garrison) >= state.ArmyUnitsTable.size())
      continue;
    for (int32_t p = 1; p <= Army_RosterCount(*guard); ++p) {
      TUnit& unit = *context.Place(garrison, p);
      if (unit.HireClass != 1 && unit.HireClass != 2) continue;
      Economy_AddGold(*payer, -int64_t(Unit_CalkMaintenance(rules, unit)));
      SettleUnit(*payer, unit);
    }
    if (owner != HeroArmy) DismissUnpaid(context, garrison, payer->DailyIncome);
  }
}

}  // namespace

// The difficulty percentage follows the army passed in, not the building's owner: 200 gold at 150
// percent gives 300.
int32_t Building_CalkIncome(const TCampaign& campaign, int32_t a, int32_t b) {
  const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, b);
  if (!scenario) {
    Economy_ReportOnce("Building_CalkIncome", std::to_string(b), "BUILDING OUT OF RANGE");
    return 0;
  }
  const TDifficultyRules& difficulty = campaign.Rules.Difficulty(campaign.Context.Campaign_Difficulty);
  const int64_t percent = a == HeroArmy ? difficulty.HeroIncome : difficulty.EnemyIncome;
  return Economy_ToInt32(int64_t(scenario->GoldIncome) * percent / 100);
}

int32_t Building_ReserveLimit(const TCampaign& campaign, int32_t b) {
  const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, b);
  const TGameBuilding* building = Economy_BuildingState(campaign.State, b);
  if (!scenario || !building) return 0;
  const TMainAIOptions& rules = campaign.Rules;
  // The limit is a percentage of one income, so 500 percent of 100 lets 500 pile up. Being
  // fortified is tested first and wins over collecting in person.
  const int64_t percent = Building_Fortified(*scenario)          ? rules.CastleGoldReservePercent
                          : Building_CollectsInPerson(*scenario) ? rules.VillageGoldReservePercent
                                                                 : rules.OtherBuildingGoldReservePercent;
  return Economy_ToInt32(int64_t(Building_CalkIncome(campaign, building->OwnerArmy, b)) * percent / 100);
}

int32_t Economy_CalkGoldCorrection(const TCampaign& campaign, uint8_t mode, int32_t amount) {
  const uint16_t norm = campaign.Map.ScenarioHeader.HeroGold;
  // The correction divides by the norm; a scenario without one is not corrected.
  if (norm == 0) return amount;
  float sum = 0.0f;
  for (int32_t gold : campaign.State.GoldHistory) sum += float(gold);
  const float average = sum / 24.0f;
  const float norms = 5.0f * average / float(norm);
  // Cutting to whole fifths makes the correction move in steps: an average of 1300 against a norm
  // of 1000 gives 6.5, cut to 6, so x is 1.2.
  const float w = std::trunc(std::clamp(norms, -1.0e9f, 1.0e9f));
  const float x = w / 5.0f;
  const float x2 = x * x;
  const float gc = float(campaign.Rules.Difficulty(campaign.Context.Campaign_Difficulty).GoldCorrection);
  // At x = 1 the quotient is about 49.76; a GoldCorrection of 100 makes f about 0.498, so 1000
  // gold becomes about 502 in mode 0 and 1498 in mode 1. The quotient levels off towards 120 as x
  // grows, and at x = 0 nothing is corrected.
  const float f = x2 / (x2 / 120.0f + 0.011764705882352941f) * gc / 10000.0f;
  const long double factor = mode == 1 ? 1.0L + (long double)f : 1.0L - (long double)f;
  return Economy_ToInt32(Economy_Round(factor * amount));
}

void Economy_DailyTick(const TUnitContext& context, uint8_t daily) {
  const TCampaign& campaign = context.Campaign;
  TCampaignState& state = campaign.State;
  if (!campaign.Map.ScenarioHeader.ManualIncome) {
    for (int32_t b = 1; b <= BuildingLimit(state); ++b) {
      const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, b);
      const TGameBuilding& building = state.BuildingStateTable[size_t(b)];
      if (!scenario || scenario->GoldIncome == 0 || building.OwnerArmy < 0 || building.Reserved282 != 0)
        continue;
      // A village whose income was collected ahead pays nothing until its due time; other kinds
      // are not held back by it here.
      if (scenario->BuildingType == uint8_t(BK::Village) && building.IncomeDueTime > state.GameClock)
        continue;
      TGameArmy* owner = context.Army(building.OwnerArmy);
      if (!owner) {
        Economy_ReportOnce("Economy_DailyTick", std::to_string(b), "OWNER ARMY OUT OF RANGE");
        continue;
      }
      Economy_AddGold(*owner, Building_CalkIncome(campaign, building.OwnerArmy, b));
    }
  } else {
    TreasuryIncome(context, daily);
    TreasuryFlow(context, daily);
  }
  // Upkeep comes after income so that today's gold can pay for it. Calls with another daily value
  // skip it.
  if (daily == 1) Upkeep(context);
}

void Building_CollectTreasury(const TCampaign& campaign, int32_t a, int32_t b) {
  if (!campaign.Map.ScenarioHeader.ManualIncome) return;
  TGameBuilding* building = Economy_BuildingState(campaign.State, b);
  if (!building || a < 0 || size_t(a) >= campaign.State.ArmyTable.size()) {
    Economy_ReportOnce("Building_CollectTreasury", std::to_string(a) + ", " + std::to_string(b),
                       "ARMY OR BUILDING OUT OF RANGE");
    return;
  }
  Economy_AddGold(campaign.State.ArmyTable[size_t(a)], building->Treasury);
  building->Treasury = 0;
}

void Building_CollectIncome(const TUnitContext& context, int32_t a, int32_t b) {
  const TCampaign& campaign = context.Campaign;
  TCampaignState& state = campaign.State;
  const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, b);
  TGameBuilding* building = Economy_BuildingState(state, b);
  TGameArmy* army = context.Army(a);
  if (!scenario || !building || !army) {
    Economy_ReportOnce("Building_CollectIncome", std::to_string(a) + ", " + std::to_string(b),
                       "ARMY OR BUILDING OUT OF RANGE");
    return;
  }
  if (!Building_CollectsInPerson(*scenario) || building->IncomeDueTime > state.GameClock) return;
  const int64_t v = context.UnitRules().BV(TBonusType::tFeudal);
  // With v at 3 the due time moves (3 + 2) * 14,400,000 = 72,000,000 clock units ahead.
  building->IncomeDueTime =
      Economy_Round(static_cast<long double>(state.GameClock) + (v + 2) * 1440.0L * 10000);
  // Pays v incomes at once plus the treasury: 3 * 100 + 40 = 340. The income uses the visiting
  // army's percentage, whoever owns the building.
  Economy_AddGold(*army, int64_t(Building_CalkIncome(campaign, a, b)) * v + building->Treasury);
  building->Treasury = 0;
}

void Buildings_HourlyTick(const TUnitContext& context, const TEconomyServices& services) {
  const TCampaign& campaign = context.Campaign;
  TCampaignState& state = campaign.State;
  for (int32_t b = 1; b <= BuildingLimit(state); ++b) {
    const std::vector<int32_t>* linked = LinkedOf(state, b);
    const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, b);
    if (!linked || linked->empty() || !scenario) continue;
    TGameBuilding& building = state.BuildingStateTable[size_t(b)];
    const int64_t days =
        Economy_Round(static_cast<long double>(state.GameClock - building.OwnerChangeTime) / 1440);
    bool held = false;
    int64_t strongest = 0;
    int32_t source = 0;
    for (int32_t other : *linked) {
      const TMapBuilding* otherScenario = Economy_ScenarioBuilding(campaign, other);
      if (!otherScenario || !Economy_BuildingState(state, other)) continue;
      const TGameBuilding& neighbour = state.BuildingStateTable[size_t(other)];
      if (neighbour.OwnerArmy < 0) continue;
      const int32_t r = Relation_Get(state, neighbour.OwnerArmy, -b, 0);
      if (r < 0) {
        const long double distance =
            Map_OctileDistance(Building_MapPoint(*scenario), Building_MapPoint(*otherScenario)) + 50;
        const int64_t pressure =
            Economy_Round(static_cast<long double>(days) * GarrisonStrength(state, other) / distance);
        if (pressure > strongest) {
          strongest = pressure;
          source = other;
        }
      } else if (r > 0) {
        // A friendly neighbour of the same army or faction blocks a takeover however strong the
        // pressure is. Relation 0 neither presses nor holds.
        if (neighbour.OwnerArmy == building.OwnerArmy || neighbour.OwnerFaction == building.OwnerFaction)
          held = true;
      }
    }
    // With days at 20, strength 300000 and distance 50 the pressure is 20 * 300000 / (50 + 50) =
    // 60000, which is not yet enough.
    if (held || strongest <= 60000) continue;
    const int32_t newOwner = state.BuildingStateTable[size_t(source)].OwnerArmy;
    if (services.Building_ChangeOwner) services.Building_ChangeOwner(newOwner, b, source);
    // Written after the callback so that this value stands, and also when no callback is
    // installed. TreasuryFlow uses the same field for its receiver.
    state.BuildingStateTable[size_t(b)].TakenOverBy = Economy_ToInt16(source);
  }
}

void Economy_BindUnitServices(TUnitContext& context) {
  // The lambdas refer to the campaign object itself, so it must outlive the context's services.
  const TCampaign& campaign = context.Campaign;
  context.Services.Relation_Get = [&campaign](int32_t a, int32_t target, int32_t direction) {
    return Relation_Get(campaign.State, a, target, uint8_t(direction));
  };
  context.Services.Economy_CalkGoldCorrection = [&campaign](uint8_t mode, int32_t amount) {
    return Economy_CalkGoldCorrection(campaign, mode, amount);
  };
}

void Economy_BindHooks(TCampaignHooks& hooks, const TUnitContext& context, const TEconomyServices& services) {
  // Context and services are held by reference: both must outlive the hooks, and later changes to
  // them take effect at the next call.
  hooks.Buildings_HourlyTick = [&context, &services] { Buildings_HourlyTick(context, services); };
  hooks.Army_RecalcLimits = [&context](int32_t a, int32_t b) { Army_RecalcLimits(context, a, b); };
  hooks.Buildings_DailyRestock = [&context](uint8_t full) { Buildings_DailyRestock(context, full); };
  hooks.Economy_DailyTick = [&context](uint8_t daily) { Economy_DailyTick(context, daily); };
}
