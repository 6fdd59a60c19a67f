/*
 * Brings units into army rosters, keeps an army's recruit limit and daily money figures, and
 * scores hire slots for computer armies. A hired unit is built from its slot first and then copied
 * into the roster, while an added one is built directly in its place; both paths end with a
 * recount and a place in the formation. The recalculation stores its results in the army record,
 * where the room test and the slot score read them, so those answers are as fresh as the last
 * recalculation. Strength sums are gathered once and passed in when slots are scored.
 */
#include "campaign/Hiring.h"

#include <cstring>
#include <string>

#include "campaign/AIRandom.h"
#include "campaign/Economy.h"
#include "campaign/EconomySupport.h"
#include "campaign/Formation.h"
#include "campaign/Prices.h"
#include "campaign/UnitRecalc.h"

namespace {

using B = TBonusType;
using K = TUnitKind;

// The leader is whoever stands at place 1; a missing army, a zero UnitCount or an empty first
// place gives null.
const TUnit* LeaderOf(const TUnitContext& context, int32_t a) {
  const TGameArmy* army = context.Army(a);
  if (!army || army->UnitCount < 1) return nullptr;
  const TUnit* leader = context.Place(a, 1);
  return leader && leader->TypeIndex != 0 ? leader : nullptr;
}

bool LeaderHas(const TUnitContext& context, int32_t a, B bonus) {
  const TUnit* leader = LeaderOf(context, a);
  return leader && BonusSet_Has(leader->BonusSet, int(bonus));
}

const TUnit* UnitType(const TUnitContext& context, int32_t type) {
  if (type == 0 || !TRangeArray<TUnit, -MaxUnitTypes, MaxUnitTypes>::InRange(type)) return nullptr;
  return &context.Rules.UnitTypeTable[type];
}

// Round(AI_RandomFraction x StartExpirience / 3 / 10000): a random part of a third of the
// level curve's base.
int32_t StartingExperience(int32_t startExperience) {
  // The draw is long double and the expression runs left to right, so no integer division
  // truncates: 0.5 and a base of 600000 give 300000 / 3 / 10000 = 10.
  const long double fraction = AI_RandomFraction();
  return Economy_ToInt32(Economy_Round(fraction * startExperience / 3 / 10000));
}

// A full roster gives RosterPlaces + 1, not 0. Callers compare the result with HireablePlaces, so
// a free place beyond 12 counts as none.
int32_t FirstFreePlace(const TArmyUnits& roster) {
  for (int32_t s = 1; s <= RosterPlaces; ++s)
    if (roster.Place(s).TypeIndex == 0) return s;
  return RosterPlaces + 1;
}

// Counts filled places, not the last one used: with places 1 and 3 filled the result is 2.
int32_t CountFilled(const TArmyUnits& roster) {
  int32_t count = 0;
  for (int32_t s = 1; s <= RosterPlaces; ++s)
    if (roster.Place(s).TypeIndex != 0) ++count;
  return count;
}

bool HireKindIn(uint8_t kind, std::initializer_list<K> kinds) {
  for (K k : kinds)
    if (kind == uint8_t(k)) return true;
  return false;
}

}  // namespace

bool Army_HasRoom(const TUnitContext& context, int32_t a) {
  const TGameArmy* army = context.Army(a);
  if (!army) return false;
  int32_t recruits = 0;
  const int32_t units = Army_RosterCount(*army);
  for (int32_t p = 1; p <= units; ++p) {
    const int16_t hireClass = context.Place(a, p)->HireClass;
    if (hireClass == 0 || hireClass == 5) ++recruits;
  }
  return recruits < army->RecruitLimit;
}

// The behaviour decides which building kinds count, and RecalcLimitsOf adds the result to the
// recruit limit. A building of kind 5 gives its UnitSupport to an army of behaviour 4 but 0 to one
// of behaviour 3. Behaviours not listed accept every kind.
int32_t Building_HireLevelFor(const TUnitContext& context, int32_t a, int32_t b) {
  const TGameArmy* army = context.Army(a);
  const TMapBuilding* building = Economy_ScenarioBuilding(context.Campaign, b);
  if (!army || !building) return 0;
  const int32_t kind = building->BuildingType;
  bool hires = false;
  switch (army->Behaviour) {
    case 0:
    case 1:
    case 2:
    case 3:
      hires = kind <= 2;
      break;
    case 4:
    case 5:
      hires = kind <= 5;
      break;
    case 6:
    case 7:
      hires = kind == 10 || kind == 16;
      break;
    case 9:
      hires = kind == 6 || kind == 7 || kind == 8 || kind == 13 || kind == 17;
      break;
    case 10:
      hires = kind == 6 || kind == 7 || kind == 8 || kind == 13 || kind == 15;
      break;
    case 11:
      hires = kind == 6 || kind == 7;
      break;
    case 8:
    case 12:
    case 13:
    case 14:
      hires = false;
      break;
    default:
      hires = true;
      break;
  }
  return hires ? building->UnitSupport : 0;
}

namespace {

// Sums in 64 bits and converts when storing. Upkeep is gathered as a negative amount, so the
// balance is a plain sum: income 300 and upkeep -120 give 180.
void RecalcLimitsOf(const TUnitContext& context, int32_t x, bool capAtArmyCap) {
  TGameArmy* army = context.Army(x);
  if (!army || size_t(x) >= context.Campaign.State.ArmyUnitsTable.size()) {
    Economy_ReportOnce("Army_RecalcLimits", std::to_string(x), "ARMY OUT OF RANGE");
    return;
  }
  const TCampaign& campaign = context.Campaign;
  TCampaignState& state = campaign.State;
  const TDifficultyRules& difficulty = campaign.Rules.Difficulty(campaign.Context.Campaign_Difficulty);
  // The castles are counted straight into the record, so without this reset every recalculation
  // would add to the last count.
  army->OwnedCastles = 0;
  int64_t income = 0;
  int64_t upkeep = 0;
  int64_t limit = 0;

  // The hero's base figures come from the class entry of the leader's type, those of other armies
  // from the scenario. Where either is missing, the difficulty's support still applies.
  if (x == HeroArmy) {
    const TUnit* leader = LeaderOf(context, x);
    const THeroClassEntry* setup = leader ? Economy_HeroSetup(campaign, leader->TypeIndex) : nullptr;
    if (setup) {
      income = HeroSetup_BaseIncome(*setup);
      limit = setup->Upkeep;
    }
    limit += difficulty.HeroSupport;
  } else {
    if (const TMapArmy* scenario = Economy_ScenarioArmy(campaign, x)) {
      income = scenario->GoldIncome;
      limit = scenario->Support;
    }
    limit += difficulty.EnemySupport;
  }
  const TUnitRules unitRules = context.UnitRules();
  // Added before the cap below, so the talent cannot lift the limit past it.
  if (LeaderHas(context, x, B::tLeader)) limit += unitRules.BV(B::tLeader);

  for (int32_t b = 1; b <= state.BuildingCount && size_t(b) < state.BuildingStateTable.size(); ++b) {
    const TGameBuilding& building = state.BuildingStateTable[size_t(b)];
    const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, b);
    if (!scenario || building.OwnerArmy != x || building.Reserved282 != 0) continue;
    if (size_t(b) >= campaign.Map.BuildingTexts.size() || campaign.Map.BuildingTexts[size_t(b)].Name.empty())
      continue;
    if (scenario->BuildingType == uint8_t(TBuildingKind::Castle) ||
        scenario->BuildingType == uint8_t(TBuildingKind::Monastery))
      ++army->OwnedCastles;
    limit += Building_HireLevelFor(context, x, b);
    // A village whose income is not yet due adds no income, but it has already raised the limit
    // and its garrison is still charged.
    const bool villageNotDue =
        scenario->BuildingType == uint8_t(TBuildingKind::Village) && building.IncomeDueTime > state.GameClock;
    if (!villageNotDue) income += Building_CalkIncome(context.Campaign, x, b);
    if (Building_OwnerPaysGarrison(*scenario)) {
      const int32_t garrison = Target_Index(state, b);
      const TGameArmy* record = context.Army(garrison);
      if (!record) continue;
      // The garrison is an army record of its own. Its units of hire class 1 and 2 are charged to
      // the owner; other classes there cost nothing.
      for (int32_t p = 1; p <= Army_RosterCount(*record); ++p) {
        const TUnit& unit = *context.Place(garrison, p);
        if (unit.HireClass == 1 || unit.HireClass == 2) upkeep -= Unit_CalkMaintenance(campaign.Rules, unit);
      }
    }
  }

  const int64_t cap = capAtArmyCap ? campaign.Map.ScenarioHeader.MaxUnitSupport : HireablePlaces;
  limit = std::min(limit, cap);

  // Recruits are free up to the limit, in roster order. With a limit of 3 and five recruits, n
  // runs 2, 1, 0, -1, -2, so the fourth and fifth cost RecruitMaintenance percent of their Cost.
  int64_t n = limit;
  for (int32_t p = 1; p <= Army_RosterCount(*army); ++p) {
    const TUnit& unit = *context.Place(x, p);
    if (unit.HireClass == 0 || unit.HireClass == 5) {
      if (--n < 0) upkeep -= int64_t(unit.Cost) * campaign.Rules.RecruitMaintenance / 100;
    } else if (unit.HireClass == 1 || unit.HireClass == 2) {
      upkeep -= Unit_CalkMaintenance(campaign.Rules, unit);
    }
  }
  army->RecruitLimit = Economy_ToInt32(limit);
  army->DailyIncome = Economy_ToInt32(income);
  army->DailyUpkeep = Economy_ToInt32(upkeep);
  army->DailyBalance = Economy_ToInt32(income + upkeep);
}

}  // namespace

// Army a is capped by the scenario's MaxUnitSupport, b by HireablePlaces. When both are the same
// army the second pass is skipped, as it would overwrite the first result with the other cap.
void Army_RecalcLimits(const TUnitContext& context, int32_t a, int32_t b) {
  RecalcLimitsOf(context, a, true);
  if (b >= 0 && b != a) RecalcLimitsOf(context, b, false);
}

float Army_AlchemyFactor(const TUnitContext& context, int32_t a) {
  if (!LeaderHas(context, a, B::tAlchemy)) return 1.0f;
  return 1.0f + float(context.UnitRules().BV(B::tAlchemy)) / 100.0f;
}

void Unit_Assign(const TUnitContext& context, const TUnit& source, int32_t type, TUnit& target) {
  target = source;
  target.TypeIndex = type;
  std::vector<int32_t> removed;
  Unit_Recalc(context.UnitRules(), target, RecalcNewDefault, -1, removed);
}

// The unit is zeroed before any check, so every early return leaves type index 0, which
// Army_HireUnit takes as no unit. Seeding from the building and slot ties the draws to the slot
// instead of to earlier draws.
void Unit_CreateFromHireSlot(const TUnitContext& context, int32_t b, int32_t s, TUnit& unit) {
  std::memset(&unit, 0, sizeof unit);
  TCampaignState& state = context.Campaign.State;
  const TMapBuilding* scenario = Economy_ScenarioBuilding(context.Campaign, b);
  const TGameBuilding* building = Economy_BuildingState(state, b);
  if (!scenario || !building || s < 1 || s > 9) {
    Economy_ReportOnce("Unit_CreateFromHireSlot", std::to_string(b) + ", " + std::to_string(s),
                       "BUILDING OR SLOT OUT OF RANGE");
    return;
  }
  const THireSlotState& slot = building->HireSlots[s - 1];
  AI_ReseedRandom(state, b, s, 0);
  const TUnit* type = UnitType(context, slot.UnitType);
  if (!type) return;  // a slot without a type offers nobody
  unit.TypeIndex = slot.UnitType;
  unit.HireClass = scenario->Hire[s - 1].RecruitMode;
  std::vector<int32_t> removed;
  const TUnitRules rules = context.UnitRules();
  // An empty slot still yields a unit of its type, with no personal seed and no experience.
  // Army_HireUnit does not look at the count, so the caller must check it before hiring.
  if (slot.Available <= 0) {
    Unit_Recalc(rules, unit, RecalcNewDefault, -1, removed);
    unit.Experience = 0;
    return;
  }
  // The remaining count goes into the seed as well, so the draws follow how many units are left.
  AI_ReseedRandom(state, b, s, slot.Available);
  unit.PersonalSeed = AI_RandomInt(30000) + 1;
  if (unit.HireClass <= 0) {
    Unit_Recalc(rules, unit, RecalcNewDefault, -1, removed);
    unit.Experience = 0;
  } else {
    Unit_Recalc(rules, unit, RecalcNewRandom, -1, removed);
    // StartExpirience is 0 in the cleared unit until the recalculation fills it, so this must come
    // after.
    unit.Experience = StartingExperience(unit.StartExpirience);
  }
}

// The place is looked for before the unit is built, so a full roster costs no random draws. The
// unit must be in the roster before the recount and Army_PlaceUnit, which work by place.
int32_t Army_HireUnit(const TUnitContext& context, int32_t a, int32_t b, int32_t s) {
  TGameArmy* army = context.Army(a);
  if (!army || size_t(a) >= context.Campaign.State.ArmyUnitsTable.size()) {
    Economy_ReportOnce("Army_HireUnit", std::to_string(a), "ARMY OUT OF RANGE");
    return 0;
  }
  TArmyUnits& roster = context.Campaign.State.ArmyUnitsTable[size_t(a)];
  const int32_t place = FirstFreePlace(roster);
  if (place > HireablePlaces) return 0;
  TUnit unit;
  Unit_CreateFromHireSlot(context, b, s, unit);
  if (unit.TypeIndex == 0) return 0;
  roster.Place(place) = unit;
  army->UnitCount = uint8_t(CountFilled(roster));
  Army_PlaceUnit(context, a, place, FormationOwnStyle);
  return place;
}

// All checks come before the first write, so a refused call leaves the roster as it was.
int32_t Army_AddUnit(const TUnitContext& context, int32_t a, int32_t type, int32_t hireClass,
                     const uint8_t (&options)[4]) {
  TGameArmy* army = context.Army(a);
  if (!army || size_t(a) >= context.Campaign.State.ArmyUnitsTable.size()) {
    Economy_ReportOnce("Army_AddUnit", std::to_string(a), "ARMY OUT OF RANGE");
    return 0;
  }
  if (!UnitType(context, type)) {
    Economy_ReportOnce("Army_AddUnit", std::to_string(type), "UNIT TYPE OUT OF RANGE");
    return 0;
  }
  TArmyUnits& roster = context.Campaign.State.ArmyUnitsTable[size_t(a)];
  const int32_t place = FirstFreePlace(roster);
  if (place > HireablePlaces) return 0;
  TUnit& unit = roster.Place(place);
  std::memset(&unit, 0, sizeof unit);
  unit.TypeIndex = type;
  unit.HireClass = int16_t(hireClass);
  std::memcpy(unit.GroupOptions, options, sizeof unit.GroupOptions);
  // Types below 7 get seed 0 and use up no draw; for the others the + 1 keeps the seed off 0.
  unit.PersonalSeed = type < 7 ? 0 : AI_RandomInt(30000) + 1;
  std::vector<int32_t> removed;
  Unit_Recalc(context.UnitRules(), unit, RecalcNewDefault, -1, removed);

  // The first unit of a scenario army is marked important. If the map gives it a name, that name
  // is set and the personal seed cleared.
  if (place == 1 && Economy_ScenarioArmy(context.Campaign, a)) {
    unit.ImportantNPC = 1;
    const auto& texts = context.Campaign.Map.ArmyTexts;
    if (size_t(a) < texts.size() && !texts[size_t(a)].SecondName.empty()) {
      unit.Name.Set(texts[size_t(a)].SecondName);
      unit.PersonalSeed = 0;
    }
  }
  unit.Experience = hireClass <= 0 ? 0 : StartingExperience(unit.StartExpirience);
  army->UnitCount = uint8_t(CountFilled(roster));
  Army_PlaceUnit(context, a, place, FormationOwnStyle);
  return place;
}

int32_t Army_AddUnitOfClass(const TUnitContext& context, int32_t a, int32_t type, int32_t hireClass) {
  const uint8_t none[4] = {0, 0, 0, 0};
  return Army_AddUnit(context, a, type, hireClass, none);
}

// A strength of 100 counts as 100 for melee, 150 for ranged and 200 for magic. Units without
// health and those of other attack classes are left out of both sums and counts.
THireStrengthSums Army_HireStrengthSums(const TUnitContext& context, int32_t a) {
  THireStrengthSums sums;
  const TGameArmy* army = context.Army(a);
  if (!army) return sums;
  for (int32_t p = 1; p <= Army_RosterCount(*army); ++p) {
    const TUnit& unit = *context.Place(a, p);
    if (unit.TypeIndex == 0 || unit.Health <= 0) continue;
    if (unit.AttackClass == AttackMelee) {
      sums.Melee += unit.Strength;
      ++sums.MeleeCount;
    } else if (unit.AttackClass == AttackRanged) {
      sums.Ranged += int64_t(unit.Strength) * 3 / 2;
      ++sums.RangedCount;
    } else if (unit.AttackClass == AttackMagic) {
      sums.Magic += int64_t(unit.Strength) * 2;
      ++sums.MagicCount;
    }
  }
  return sums;
}

// The groups listed for one leader do not overlap, so the order of the tests does not matter now;
// a kind put into two groups would take the first one's score. Leader kinds not listed score 0 and
// so hire nobody.
int32_t AI_HireKindScore(uint8_t leader, uint8_t unit, bool ownsBuilding) {
  auto in = [unit](std::initializer_list<K> kinds) { return HireKindIn(unit, kinds); };
  switch (K(leader)) {
    case K::Animal:
    case K::Monster:
    case K::Beast:
      return in({K::Animal, K::Monster, K::Beast}) ? 10 : 0;
    case K::Recruit:
      return in({K::Recruit}) ? 10 : in({K::Hiler}) ? 5 : 0;
    case K::Military:
      if (in({K::Recruit, K::Military})) return 10;
      if (in({K::Hiler})) return 8;
      if (in({K::Chruchman})) return 5;
      return in({K::Witch, K::Heretic, K::Necromant}) ? 4 : 0;
    case K::Leader:
    case K::Hero:
      if (in({K::Recruit, K::Military, K::Leader})) return 10;
      if (in({K::Hiler})) return 8;
      if (in({K::Chruchman})) return 7;
      if (in({K::Witch, K::Heretic, K::Necromant})) return 6;
      return in({K::Garrison}) && ownsBuilding ? 5 : 0;
    case K::Rogue:
      return in({K::Rogue}) ? 10 : 0;
    case K::Chruchman:
      return in({K::Recruit, K::Military, K::Chruchman}) ? 10 : in({K::Hiler}) ? 5 : 0;
    case K::Witch:
      if (in({K::Recruit, K::Witch})) return 10;
      if (in({K::Rogue})) return 7;
      if (in({K::Heretic, K::Necromant})) return 6;
      return in({K::Hiler}) ? 5 : 0;
    case K::Heretic:
      if (in({K::Recruit, K::Heretic})) return 10;
      if (in({K::Rogue})) return 7;
      if (in({K::Witch, K::Necromant})) return 6;
      return in({K::Hiler}) ? 5 : 0;
    case K::Necromant:
      if (in({K::Recruit, K::Necromant})) return 10;
      if (in({K::Rogue})) return 7;
      if (in({K::Witch, K::Heretic})) return 6;
      return in({K::Hiler}) ? 5 : 0;
    case K::Lich:
      return in({K::Undead, K::Vampire, K::Ghost, K::Lich}) ? 10 : in({K::Necromant}) ? 2 : 0;
    default:
      return 0;
  }
}

int64_t AI_HireSlotScore(const TUnitContext& context, int32_t b, int32_t s, int32_t a,
                         const THireStrengthSums& sums) {
  const TMapBuilding* scenario = Economy_ScenarioBuilding(context.Campaign, b);
  const TGameBuilding* building = Economy_BuildingState(context.Campaign.State, b);
  const TGameArmy* army = context.Army(a);
  if (!scenario || !building || !army || s < 1 || s > 9) {
    Economy_ReportOnce("AI_HireSlotScore", std::to_string(b) + ", " + std::to_string(s),
                       "BUILDING, SLOT OR ARMY OUT OF RANGE");
    return 0;
  }
  const THireSlotState& slot = building->HireSlots[s - 1];
  const THireEntry& entry = scenario->Hire[s - 1];
  const TUnit* type = UnitType(context, slot.UnitType);
  const TUnit* leader = LeaderOf(context, a);
  if (entry.GarrisonEntry || slot.Available <= 0 || !type || !leader || army->UnitCount >= HireablePlaces)
    return 0;
  const int64_t score = AI_HireKindScore(leader->Kind, type->Kind, building->OwnerArmy == a);
  if (score == 0) return 0;

  // Favours the attack class the army is short of. With melee 900, ranged 300 and score 10, the
  // total is 1200: a melee unit gets 12000 / 1000 = 12, a ranged one 12000 / 400 = 30, a magic one
  // 12000 / 100 = 120. The + 100 also prevents a division by zero. Past 4 melee, 3 ranged or 2
  // magic units the result is quartered.
  const int64_t total = sums.Total();
  int64_t e = score;
  if (type->AttackClass == AttackMelee) {
    e = score * total / (sums.Melee + 100);
    if (sums.MeleeCount > 4) e /= 4;
  } else if (type->AttackClass == AttackRanged) {
    e = score * total / (sums.Ranged + 100);
    if (sums.RangedCount > 3) e /= 4;
  } else if (type->AttackClass == AttackMagic) {
    e = score * total / (sums.Magic + 100);
    if (sums.MagicCount > 2) e /= 4;
  }

  const int64_t price = Building_CalkHirePrice(context, b, s, a);
  const int64_t gold = army->Gold;
  // A price equal to the army's gold is refused too, so a hire never empties the purse.
  if (price >= gold) return 0;
  const TMainAIOptions& rules = context.Campaign.Rules;
  switch (entry.RecruitMode) {
    case 0:
      if (army->LivingRecruits >= army->RecruitLimit) return 0;
      break;
    case 1: {
      const int64_t upkeep = int64_t(type->Cost) * rules.MercenaryMaintenance / 100;
      if ((gold - price) - 5 * (int64_t(army->DailyBalance) - upkeep) < 0) return 0;
      break;
    }
    // What is left after the price must carry five days of the new balance. Gold 1000, price 400,
    // balance -50 and upkeep 60 leave 600 - 550 = 50, which passes; upkeep 80 leaves -50 and gives
    // 0.
    case 2: {
      const int64_t upkeep = int64_t(type->Cost) * rules.LeaderMaintenance / 100;
      if ((gold - price) + 5 * (int64_t(army->DailyBalance) - upkeep) < 0) return 0;
      break;
    }
    default:
      break;
  }
  return e * type->Strength;
}
