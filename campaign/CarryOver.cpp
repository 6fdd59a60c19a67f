/*
 * Takes the hero's army from one scenario of a campaign into the next. Hero_StoreCarryOver copies
 * army 0, its items, its roster and the event variables into HeroCarryOver and sets
 * CarryOverPresent. Hero_ApplyCarryOver runs once the new scenario's hero army is in the tables,
 * since it reads position and gold from there. The switches in the scenario header decide which
 * units, items and gold come along, and the flag is cleared at the end, so what was stored is
 * applied once.
 */
#include "campaign/CarryOver.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "campaign/ArmyMovement.h"
#include "campaign/CampaignClock.h"
#include "campaign/EconomySupport.h"
#include "campaign/Hiring.h"
#include "campaign/UnitRecalc.h"

namespace {

constexpr uint8_t HireClassRecruit = 0;
constexpr uint8_t HireClassHero = 5;

// The cast matters: toupper is undefined for a negative char, which bytes above 127 are where char
// is signed.
std::string Upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// An item without a record costs 0, and cost 0 is what the code below takes as the mark of a quest
// item.
int32_t ItemCostOf(const TRulesTables& rules, int32_t item) {
  const TItems* record = Item_Of(rules, item);
  return record ? record->Cost : 0;
}

}  // namespace

// Without a hero army it reports and returns, leaving an earlier stored hero and the flag as they
// were.
void Hero_StoreCarryOver(const TUnitContext& context) {
  TCampaign& campaign = context.Campaign;
  TCampaignState& state = campaign.State;
  if (state.ArmyTable.empty() || state.ArmyUnitsTable.empty()) {
    Economy_ReportOnce("Hero_StoreCarryOver", "0", "NO HERO ARMY");
    return;
  }
  THeroCarryOver& kept = state.HeroCarryOver;
  kept.GameClock = state.GameClock;
  kept.GameStartMinute = state.GameStartMinute;
  kept.Army = state.ArmyTable[0];
  kept.Gold = state.ArmyTable[0].Gold;
  kept.Items.assign(1, 0);
  if (!state.ArmyItemsTable.empty()) {
    const auto& items = state.ArmyItemsTable[0];
    // ItemCount may not run past the list: with 7 counted but six elements in the list, five items
    // are kept. Element 0 has to exist, which CampaignState_SizeTables ensures.
    const int32_t count = std::clamp<int32_t>(state.ArmyTable[0].ItemCount, 0, int32_t(items.size()) - 1);
    kept.Items.insert(kept.Items.end(), items.begin() + 1, items.begin() + 1 + count);
  }
  kept.Units.assign(1, state.ArmyUnitsTable[0]);
  // Names are kept beside the values because a variable is found again in the next scenario by its
  // name, not by its number.
  kept.EventVariableValues = campaign.Map.EventVariableValues;
  kept.EventVariableNames = campaign.Map.EventVariableNames;
  state.CarryOverPresent = 1;
}

void Hero_ApplyCarryOver(const TUnitContext& context) {
  TCampaign& campaign = context.Campaign;
  TCampaignState& state = campaign.State;
  const TMapStory& header = campaign.Map.ScenarioHeader;
  if (!state.CarryOverPresent || state.ArmyTable.empty() || state.ArmyUnitsTable.empty() ||
      state.HeroCarryOver.Units.empty()) {
    // The flag goes even when nothing could be applied, so the attempt is not repeated.
    state.CarryOverPresent = 0;
    return;
  }
  THeroCarryOver& kept = state.HeroCarryOver;
  TGameArmy& hero = state.ArmyTable[0];
  const TUnitRules rules = context.UnitRules();
  std::vector<int32_t> removed;

  // The kept army record, but the new scenario's position and gold.
  {
    // Needs a copy, because the next line overwrites the record that hero refers to.
    const TGameArmy fresh = hero;
    hero = kept.Army;
    std::copy(std::begin(fresh.Position), std::end(fresh.Position), std::begin(hero.Position));
    hero.CellX = fresh.CellX;
    hero.CellY = fresh.CellY;
    hero.Gold = fresh.Gold;
    hero.Building = 0;
    hero.BuildingChanged = 1;
  }

  TArmyUnits& keptRoster = kept.Units[0];
  TArmyUnits& roster = state.ArmyUnitsTable[0];
  // Marks places of the kept roster, counted from 0, while Place counts from 1. The later steps
  // use it to skip units that have come already and to find those left behind.
  bool taken[RosterPlaces] = {};
  int32_t next = 1;
  const auto copy = [&](int32_t p) {
    roster.Place(next++) = keptRoster.Place(p);
    taken[p - 1] = true;
  };
  // 1: the hero's own units always come; without the switch they start afresh.
  for (int32_t p = 1; p <= RosterPlaces && next <= RosterPlaces; ++p) {
    const TUnit& unit = keptRoster.Place(p);
    if (unit.TypeIndex <= 0 || unit.Health <= 0 || unit.HireClass != HireClassHero) continue;
    // Remembered here because copy moves next on.
    const int32_t place = next;
    copy(p);
    if (!header.CarryHeroLevel) {
      TUnit& copied = roster.Place(place);
      copied.ExperienceLevel = 0;
      copied.Experience = 0;
      Unit_Recalc(rules, copied, RecalcRefresh, -1, removed);
    }
  }
  // 2: named characters the new scenario knows by their tag.
  if (header.CarryNamedCharacters) {
    const auto& named = campaign.Map.NamedCharacters;
    for (int32_t p = 1; p <= RosterPlaces && next <= RosterPlaces; ++p) {
      const TUnit& unit = keptRoster.Place(p);
      if (taken[p - 1] || unit.TypeIndex >= 0 || unit.Health <= 0) continue;
      const std::string tag = Upper(unit.TagName.Get());
      int32_t match = 0;
      // Searches from entry 1 and without regard to case; if several entries share the tag, the
      // last one wins.
      for (size_t k = 1; k < named.size(); ++k)
        if (Upper(named[k].Unit.TagName.Get()) == tag) match = -int32_t(k);
      if (match == 0) continue;
      const int32_t place = next;
      copy(p);
      // A named character's type is its negative number in the scenario's own list, so it is
      // renumbered: one kept as -2 whose tag is entry 5 here becomes -5.
      roster.Place(place).TypeIndex = match;
    }
  }
  // Takes the living units not yet taken whose hire class fits, in roster order, until the roster
  // is full. The order of the steps is therefore a priority: when places run out, the militia
  // stays behind first.
  const auto copyClass = [&](auto fits) {
    for (int32_t p = 1; p <= RosterPlaces && next <= RosterPlaces; ++p) {
      const TUnit& unit = keptRoster.Place(p);
      if (taken[p - 1] || unit.TypeIndex == 0 || unit.Health <= 0 || !fits(unit.HireClass)) continue;
      copy(p);
    }
  };
  if (header.CarryFollowers) copyClass([](uint8_t c) { return c == 3 || c == 4; });
  if (header.CarryMilitia) copyClass([](uint8_t c) { return c == HireClassRecruit; });
  // The carried units fill places 1..copied without gaps; the loops below stop there and leave the
  // places behind them alone.
  const int32_t copied = next - 1;

  // Drops the unused element 0; the min keeps the start inside the list when it is empty.
  std::vector<int32_t> inventory(kept.Items.begin() + std::min<size_t>(1, kept.Items.size()),
                                 kept.Items.end());
  if (!header.CarryEquipment) {
    for (int32_t p = 1; p <= copied; ++p) {
      TUnit& unit = roster.Place(p);
      // Quest items have to be taken out of the slots before the default equipment overwrites
      // them.
      if (header.CarryQuestItems)
        for (int32_t j = 0; j < UnitEquipSlots; ++j)
          if (unit.Equipment[j] != 0 && ItemCostOf(context.Rules, unit.Equipment[j]) == 0)
            inventory.push_back(unit.Equipment[j]);
      std::copy(std::begin(unit.DefaultEquipment), std::end(unit.DefaultEquipment),
                std::begin(unit.Equipment));
    }
  }
  std::vector<int32_t> items;
  if (header.CarryInventory) {
    for (int32_t p = 1; p <= RosterPlaces; ++p) {
      const TUnit& unit = keptRoster.Place(p);
      // Living units that stay behind hand over their equipment. Slots 1 to 4 give an item only
      // when it differs from the unit's default, later slots always: a default item in slot 2 is
      // lost, the same item in slot 5 comes along.
      if (taken[p - 1] || unit.TypeIndex == 0 || unit.Health <= 0) continue;
      for (int32_t j = 1; j <= UnitEquipSlots; ++j) {
        const int32_t item = unit.Equipment[j - 1];
        if (item == 0) continue;
        if (j >= 5 || item != unit.DefaultEquipment[j - 1]) inventory.push_back(item);
      }
    }
    items = inventory;
  } else if (header.CarryQuestItems) {
    // Without the inventory switch only items of cost 0 pass; with neither switch the list stays
    // empty.
    for (const int32_t item : inventory)
      if (ItemCostOf(context.Rules, item) == 0) items.push_back(item);
  }
  if (state.ArmyItemsTable.empty()) state.ArmyItemsTable.resize(1);
  // Replaces whatever inventory the new scenario gave the hero, even when nothing is carried.
  state.ArmyItemsTable[0].assign(1, 0);
  state.ArmyItemsTable[0].insert(state.ArmyItemsTable[0].end(), items.begin(), items.end());
  hero.ItemCount = int32_t(items.size());

  for (int32_t p = 1; p <= copied; ++p) {
    TUnit& unit = roster.Place(p);
    unit.HeavyWounds = 0;
    unit.Health = unit.CurrentStats.Hits;
    Unit_Recalc(rules, unit, RecalcRefresh, -1, removed);
    // Set again because the refresh may have changed Hits.
    unit.Health = unit.CurrentStats.Hits;
  }
  // The kept record brought the counts of the old roster, so they are taken anew once the units
  // are in place and healed.
  Army_UpdateCounts(state, 0);
  if (header.CarryGold) hero.Gold = kept.Gold;

  // Whole days add up and the time of day comes from the new scenario. A clock of 50400000 is 3
  // days; with a kept start minute of 3360 (2 days), DayDelay 4 and StartDate 540 the result is 9
  // * 1440 + 540 = 13500.
  const int64_t keptDays = kept.GameClock / 1440 / 10000;
  state.GameStartMinute = static_cast<int32_t>(
      (keptDays + header.DayDelay + kept.GameStartMinute / 1440) * 1440 + header.StartDate % 1440);

  // These refer to the map's own lists, so values change in place. A variable whose name was not
  // kept retains the new scenario's value.
  auto& names = campaign.Map.EventVariableNames;
  auto& values = campaign.Map.EventVariableValues;
  // Variable v is named by entry v + 1 of the names; its value is entry v.
  for (size_t v = 0; v + 1 < names.size() && v < values.size(); ++v)
    for (size_t k = 0; k + 1 < kept.EventVariableNames.size() && k < kept.EventVariableValues.size(); ++k)
      if (kept.EventVariableNames[k + 1] == names[v + 1]) values[v] = kept.EventVariableValues[k];

  kept.Items.assign(1, 0);
  Army_RecalcLimits(context, 0, -1);
  state.CarryOverPresent = 0;
}
