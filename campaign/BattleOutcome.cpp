/*
 * Carries a finished battle over into the campaign. AI_GetBattleResult wraps ApplyBattle, which
 * picks the winner, writes both sides back to their rosters, hands out experience and then moves
 * trophies and gold from loser to winner. The order matters: trophy lists are built from the
 * roster and inventory before these are stripped or emptied, and gold is set before the pocket
 * money of the fallen is added. Army numbers above ArmyCount are building garrisons, and in the
 * trophy lists entry 0 holds averages while the items start at 1.
 */
#include "campaign/BattleOutcome.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "campaign/ArmyMovement.h"
#include "campaign/CampaignClock.h"
#include "campaign/Descriptions.h"
#include "campaign/Economy.h"
#include "campaign/EconomySupport.h"
#include "campaign/Experience.h"
#include "campaign/Formation.h"
#include "campaign/Prices.h"
#include "campaign/StrategicPlan.h"
#include "campaign/UnitRecalc.h"
#include "campaign/UnitStrength.h"

namespace {

using B = TBonusType;

constexpr int32_t SortGroupBosses = 13;
constexpr int32_t SlotRightHand = 1;
constexpr int32_t SlotHorse = 13;
constexpr int32_t SlotOffHand = 14;

enum : uint8_t { FateWounded = 2, FateRouted = 3, FateKnockedOut = 5, FateDead = 6 };

// Routed units count as fallen and lose their gear like the dead; wounded ones do not.
bool Fallen(uint8_t fate) { return fate == FateRouted || fate == FateKnockedOut || fate == FateDead; }

int32_t ItemType(const TRulesTables& rules, int32_t item) {
  const TItems* record = Item_Of(rules, item);
  // An unknown item gets type -1, which matches no item type, and the two helpers below answer 0
  // for it.
  return record ? record->MainType : -1;
}
int32_t ItemCost(const TRulesTables& rules, int32_t item) {
  const TItems* record = Item_Of(rules, item);
  return record ? record->Cost : 0;
}
int32_t ItemUnique(const TRulesTables& rules, int32_t item) {
  const TItems* record = Item_Of(rules, item);
  return record ? record->Unique : 0;
}

bool ArmyValid(const TCampaignState& state, int32_t army) {
  // Garrison numbers above ArmyCount pass as well, as long as both tables reach that far.
  return army >= 0 && size_t(army) < state.ArmyTable.size() && size_t(army) < state.ArmyUnitsTable.size();
}
int32_t StartCountOf(const TBattleArmy& side) {
  const int32_t count = side.StartCount;
  // Battle units are read up to this count, so it is kept within 0 and RosterPlaces.
  return count < 0 ? 0 : (count > RosterPlaces ? RosterPlaces : count);
}
// The roster unit behind battle unit k of the side, null when its place is outside the roster.
TUnit* RosterUnit(const TUnitContext& context, const TBattleArmy& side, int32_t k) {
  // k counts from 1, the arrays of the side from 0.
  const int32_t slot = side.RosterSlots[k - 1];
  return context.Place(side.ArmyId, slot);
}

void AppendInventory(TCampaignState& state, int32_t army, const std::vector<uint16_t>& items) {
  if (!ArmyValid(state, army) || size_t(army) >= state.ArmyItemsTable.size()) return;
  TGameArmy& record = state.ArmyTable[size_t(army)];
  auto& list = state.ArmyItemsTable[size_t(army)];
  int32_t count = record.ItemCount;
  if (count < 0) count = 0;
  // Element 0 is not an item, hence count + 1. Cutting the list to the recorded count first puts
  // the new items right behind the valid ones: with 3 items and 2 new ones the list ends at size 6
  // and ItemCount at 5.
  list.resize(size_t(count) + 1);
  for (const uint16_t item : items) list.push_back(item);
  record.ItemCount = count + int32_t(items.size());
}

// Steps 19..21: quality of the loser's items, the ones taken and the gold sums, and the special
// trophies.
void TakeTrophies(const TUnitContext& context, const std::vector<TTrophyEntry>& winner,
                  std::vector<TTrophyEntry>& loser, TBattleOutcome& outcome) {
  const TRulesTables& rules = context.Rules;
  const TMainAIOptions& ai = context.Campaign.Rules;
  const auto isSpecial = [&](int32_t item) {
    for (const int32_t trophy : ai.BattleTrophies)
      if (trophy != 0 && trophy == item) return true;
    return false;
  };
  for (size_t i = 1; i < loser.size(); ++i) {
    TTrophyEntry& entry = loser[i];
    // Quality starts at 4 and an item is taken from 3 up, so it may lose one point at most. Items
    // with Unique of 4 or more keep the full 4.
    entry.Quality = 4;
    if (ItemUnique(rules, entry.Item) >= 4) continue;
    const int32_t type = ItemType(rules, entry.Item);
    for (size_t w = 1; w < winner.size(); ++w) {
      if (winner[w].Item != entry.Item) continue;
      const int32_t count = winner[w].Count;
      // Several amulets, rings or potions are useful, so owning up to 2 costs nothing, 3 or 4 one
      // point and 5 or more two. For other gear a single copy already costs a point.
      if (type == int32_t(TItemType::Amulet) || type == int32_t(TItemType::Ring) ||
          type == int32_t(TItemType::Potion)) {
        if (count >= 5)
          entry.Quality -= 2;
        else if (count >= 3)
          entry.Quality -= 1;
      } else if (type != int32_t(TItemType::Item)) {
        entry.Quality -= count < 2 ? 1 : 2;
      }
    }
    // Items of the plain Item type skip the value checks, as they skipped the count above, and
    // stay at 4.
    if (type == int32_t(TItemType::Item)) continue;
    if (entry.Value < loser[0].Value) entry.Quality -= 1;
    const int32_t winnerAverage = winner[0].Value;
    // Against a winner's average of 100, value 60 loses one point because 120 >= 100, while value
    // 40 loses two because 80 is less.
    if (entry.Value < winnerAverage) entry.Quality -= int64_t(entry.Value) * 2 >= winnerAverage ? 1 : 2;
  }

  // What is not taken is added up by cost: sum1 for Unique 1, sum2 for Unique 2 and 3. Other
  // classes add nothing.
  int64_t sum1 = 0, sum2 = 0;
  for (size_t i = 1; i < loser.size(); ++i) {
    const TTrophyEntry& entry = loser[i];
    int32_t remaining = entry.Count;
    // One copy is taken, two of a potion, and the whole stack of a plain Item unless it is a
    // special trophy. Of 5 potions costing 10 each, 2 are taken and 30 goes into the sums.
    if (entry.Quality >= 3 && remaining > 0) {
      const int32_t type = ItemType(rules, entry.Item);
      outcome.BattleTrophyItems.push_back(uint16_t(entry.Item));
      --remaining;
      if (remaining > 0 && type == int32_t(TItemType::Potion)) {
        outcome.BattleTrophyItems.push_back(uint16_t(entry.Item));
        --remaining;
      }
      if (type == int32_t(TItemType::Item) && !isSpecial(entry.Item))
        for (; remaining > 0; --remaining) outcome.BattleTrophyItems.push_back(uint16_t(entry.Item));
    }
    const int64_t rest = int64_t(entry.Cost) * remaining;
    const int32_t unique = ItemUnique(rules, entry.Item);
    if (unique == 1)
      sum1 += rest;
    else if (unique == 2 || unique == 3)
      sum2 += rest;
  }

  const auto specialCost = [&](size_t t) {
    return int64_t(ItemCost(rules, ai.BattleTrophies[t])) * ai.BattleTrophiesMultiplier[t];
  };
  // Trophy 1 is paid for by sum2 alone and uses it up. If it is not given, sum2 goes over to sum1
  // and helps towards trophy 0: sums of 300 and 500 against a price of 600 leave 800 for the
  // second test. Each is given once at most.
  if (Item_Of(rules, ai.BattleTrophies[1]) && specialCost(1) < sum2)
    outcome.BattleTrophyItems.push_back(uint16_t(ai.BattleTrophies[1]));
  else
    sum1 += sum2;
  if (Item_Of(rules, ai.BattleTrophies[0]) && specialCost(0) < sum1)
    outcome.BattleTrophyItems.push_back(uint16_t(ai.BattleTrophies[0]));
}

// Step 23: the fallen of the losing side give up what they carried beyond their own defaults.
void StripFallen(const TUnitContext& context, const TBattleArmy& loser, TBattleOutcome& outcome) {
  const TRulesTables& rules = context.Rules;
  for (int32_t k = 1; k <= StartCountOf(loser); ++k) {
    if (!Fallen(loser.Units[k - 1].Fate)) continue;
    TUnit* unit = RosterUnit(context, loser, k);
    if (!unit) continue;
    const bool undead = unit->Nature == uint8_t(TUnitKind::Undead);
    for (int32_t j = 1; j <= UnitEquipSlots; ++j) {
      const int32_t item = unit->Equipment[j - 1];
      if (item <= 0) continue;
      const int32_t standard = unit->DefaultEquipment[j - 1];
      // Slots 5 to 12 and the off hand are emptied even of default gear; in the other slots an
      // item equal to the default stays.
      const bool alwaysTaken = (j >= 5 && j <= 12) || j == SlotOffHand;
      if (!alwaysTaken && item == standard) continue;
      // The undead give up only items with a Unique class above 0.
      if (undead && ItemUnique(rules, item) <= 0) continue;
      // Slots 1 to 4 fall back to the default item, so the unit is not left bare there; the others
      // become empty.
      unit->Equipment[j - 1] = j <= 4 ? standard : 0;
    }
    // This adds to the gold, so the caller must have set the loser's share before.
    outcome.BattleTrophyGold += Unit_CalkPocketMoney(context.Campaign.Rules, *unit);
  }
}

// Round((1 - healthy / count) x gold), halves to even; the whole gold when the roster is empty.
int32_t LoserGoldShare(const TGameArmy& loser) {
  // With 100 gold, 8 units and 2 healthy the share is 75. With 5 gold and 1 of 2 healthy, 2.5
  // rounds to 2.
  const int32_t gold = loser.Gold;
  const int32_t count = loser.UnitCount;
  const int32_t healthy = loser.HealthyCount;
  const long double ratio = count == 0 ? 0.0L : static_cast<long double>(healthy) / count;
  return static_cast<int32_t>(std::nearbyint((1.0L - ratio) * gold));
}

uint8_t ApplyBattle(const TUnitContext& context, TBattleOutcome& outcome, const TBattleEnd& battle,
                    int32_t& winner, int32_t& loserArmy) {
  // The references winner and loserArmy are written only once a winner is known. The caller can
  // read them even after an exception, for its error text.
  TCampaign& campaign = context.Campaign;
  TCampaignState& state = campaign.State;
  // Sides are numbered 1 and 2, so 3 minus a side is its opponent and 0 can mean none.
  TBattleArmy* sides[3] = {nullptr, &battle.Side1, &battle.Side2};
  // Both sides are checked before anything is written, so a bad number leaves the campaign as it
  // was.
  for (int32_t s = 1; s <= 2; ++s)
    if (!ArmyValid(state, sides[s]->ArmyId)) {
      Economy_ReportOnce("AI_GetBattleResult", std::to_string(sides[s]->ArmyId), "ARMY OUT OF RANGE");
      return battle.Side1.Outcome;
    }

  const int32_t player = battle.Side1.ArmyId == HeroArmy ? 1 : (battle.Side2.ArmyId == HeroArmy ? 2 : 0);
  int32_t w = 0;
  // Outcome 0 marks the winner, and side 2 prevails if both have it. Without a winner the player's
  // opponent gets the victory; a battle without the player then stays undecided, with w at 0.
  if (battle.Side1.Outcome == 0) w = 1;
  if (battle.Side2.Outcome == 0) w = 2;
  if (w == 0 && player != 0) w = 3 - player;
  // A quickly resolved battle cannot be won by the player against a roster holding a boss: the
  // victory goes to the enemy.
  if (battle.ResolvedFast != 0 && player != 0 && w == player) {
    const int32_t enemy = sides[3 - player]->ArmyId;
    const TGameArmy& record = state.ArmyTable[size_t(enemy)];
    for (int32_t p = 1; p <= std::min<int32_t>(record.UnitCount, RosterPlaces); ++p)
      if (state.ArmyUnitsTable[size_t(enemy)].Place(p).SortGroup == SortGroupBosses) {
        w = 3 - player;
        break;
      }
  }
  const int32_t l = w == 0 ? 0 : 3 - w;
  // The day's count is of battles that someone won.
  if (w != 0) state.DailyBattleCount += 1;

  // Battle experience has to be in the roster before the level-ups below can use it.
  Battle_WriteBackSide(context, battle.Side1);
  Battle_WriteBackSide(context, battle.Side2);

  std::vector<int32_t> removed;
  for (int32_t s = 1; s <= 2; ++s) {
    const int32_t army = sides[s]->ArmyId;
    const int32_t count = std::min<int32_t>(state.ArmyTable[size_t(army)].UnitCount, RosterPlaces);
    for (int32_t p = 1; p <= count; ++p) Unit_LevelUp(context, army, p, -1, removed);
  }

  // A horse lost in battle comes back, and so does the weapon carried while riding.
  const TUnitRules unitRules = context.UnitRules();
  for (int32_t s = 1; s <= 2; ++s) {
    const int32_t army = sides[s]->ArmyId;
    if (army == HeroArmy) continue;
    const int32_t count = std::min<int32_t>(state.ArmyTable[size_t(army)].UnitCount, RosterPlaces);
    for (int32_t p = 1; p <= count; ++p) {
      TUnit& unit = state.ArmyUnitsTable[size_t(army)].Place(p);
      const int32_t horse = unit.Equipment[SlotHorse - 1];
      // A lost horse is kept as its negative item number, so -57 turns back into 57. This runs
      // before the trophy lists, which take positive numbers only. The hero's army is left out.
      if (horse >= 0) continue;
      unit.Equipment[SlotHorse - 1] = -horse;
      std::swap(unit.Equipment[SlotRightHand - 1], unit.Equipment[SlotOffHand - 1]);
      Unit_Recalc(unitRules, unit, RecalcRefresh, -1, removed);
    }
  }

  if (player != 0) {
    // Counted whether the player won or lost.
    outcome.PlayerBattleCount += 1;
    const TBattleArmy& hero = *sides[player];
    const int32_t startCount = hero.StartCount;
    if (hero.ExpTotal > 0 && startCount > 0) {
      // Other armies learn from the hero's battles: 1000 experience over 8 units is 125 each, and
      // at 50 percent the gain is 62, both divisions rounding down.
      const int64_t gain =
          int64_t(hero.ExpTotal / startCount) *
          campaign.Rules.Difficulty(campaign.Context.Campaign_Difficulty).EnemyExperienceFromHero / 100;
      // Starts at 1 and ends at ArmyCount, so neither the hero nor garrisons gain; dead armies and
      // the two that fought are skipped too.
      for (int32_t army = 1; army <= state.ArmyCount && size_t(army) < state.ArmyTable.size(); ++army) {
        const TGameArmy& record = state.ArmyTable[size_t(army)];
        if (!record.Alive || army == battle.Side1.ArmyId || army == battle.Side2.ArmyId) continue;
        const int32_t count = std::min<int32_t>(record.UnitCount, RosterPlaces);
        for (int32_t p = 1; p <= count; ++p) {
          TUnit& unit = state.ArmyUnitsTable[size_t(army)].Place(p);
          if (unit.Health <= 1) continue;
          // The sum is made in 64 bits and clamped, so large experience cannot overflow.
          unit.Experience = static_cast<int32_t>(
              std::clamp<int64_t>(int64_t(unit.Experience) + gain, INT32_MIN, INT32_MAX));
          Unit_LevelUp(context, army, p, 0, removed);
        }
      }
    }
  }

  // Cleared even without the player, so no values of an earlier battle remain. Entries go by
  // roster slot, not by battle order, and the dead keep 0.
  outcome.BattleExpBySlot.fill(0);
  if (player != 0) {
    const TBattleArmy& hero = *sides[player];
    for (int32_t k = 1; k <= std::min(12, StartCountOf(hero)); ++k) {
      const TUnit& unit = hero.Units[k - 1];
      const int32_t slot = hero.RosterSlots[k - 1];
      if (unit.Fate != FateDead && slot >= 1 && slot <= 12)
        outcome.BattleExpBySlot[size_t(slot)] = unit.BattleExperience;
    }
  }

  // The player's own formation is not touched; in a battle without the player both sides are
  // reformed.
  for (int32_t s = 1; s <= 2; ++s)
    if (s != player) Army_Reform(context, sides[s]->ArmyId, FormationOwnStyle);

  // Cleared before the winner is tested, so an undecided battle yields no trophies.
  outcome.BattleTrophyItems.clear();
  outcome.BattleTrophyGold = 0;
  if (w != 0) {
    const int32_t a = sides[w]->ArmyId;
    const int32_t b = sides[l]->ArmyId;
    winner = a;
    loserArmy = b;
    // The player's army is never marked dead here: its defeat belongs to the screens.
    const bool loserIsArmy = b <= state.ArmyCount;
    if (loserIsArmy && b != HeroArmy) {
      // AI_Army_Active later reads Alive, Defeated and DeathTime to time the army's return.
      TGameArmy& record = state.ArmyTable[size_t(b)];
      record.Victor = a;
      record.Alive = 0;
      record.Defeated = 1;
      record.DeathTime = state.GameClock;
    }
    outcome.BattleLoserOutcome = sides[l]->Outcome;
    if (loserIsArmy) {
      if (context.Services.Army_UpdateOnMap) context.Services.Army_UpdateOnMap(b);
      // A defeated army's request is withdrawn, and PendingReplans goes down only if there was
      // one, so the total stays in step with the levels.
      if (size_t(b) < state.ReplanLevels.size() && state.ReplanLevels[size_t(b)] > 0) {
        state.ReplanLevels[size_t(b)] = 0;
        state.PendingReplans -= 1;
      }
    }
    Relation_MarkChanged(state, a);

    std::vector<TTrophyEntry> winnerList, loserList;
    // The winner is listed with the gear of all its units, the loser with that of its fallen, each
    // with its inventory. Both must be built before the inventory is emptied and StripFallen runs.
    Trophy_BuildList(context, *sides[w], false, winnerList);
    Trophy_BuildList(context, *sides[l], true, loserList);
    TakeTrophies(context, winnerList, loserList, outcome);

    TGameArmy& loser = state.ArmyTable[size_t(b)];
    // A loser with no gold or a debt gives nothing, and the debt is not passed on.
    if (loser.Gold < 1) {
      outcome.BattleTrophyGold = 0;
    } else {
      outcome.BattleTrophyGold = LoserGoldShare(loser);
      loser.Gold -= outcome.BattleTrophyGold;
    }
    loser.ItemCount = 0;
    // Only the unused element 0 remains; items not chosen as trophies are gone.
    if (size_t(b) < state.ArmyItemsTable.size()) state.ArmyItemsTable[size_t(b)].assign(1, 0);

    StripFallen(context, *sides[l], outcome);

    // The values of surviving marauders on the winning side add up to a percentage taken off the
    // gold: a total of 20 turns 200 into 160.
    int64_t marauders = 0;
    for (int32_t k = 1; k <= StartCountOf(*sides[w]); ++k) {
      const TUnit& unit = sides[w]->Units[k - 1];
      if (unit.Fate != FateDead && BonusSet_Has(unit.BonusSet, int(B::pMarauder)))
        marauders += context.Rules.BonusValueByType[size_t(B::pMarauder)];
    }
    outcome.BattleTrophyGold =
        static_cast<int32_t>(int64_t(outcome.BattleTrophyGold) * (100 - marauders) / 100);
    outcome.BattleTrophyGold = Economy_CalkGoldCorrection(campaign, 0, outcome.BattleTrophyGold);

    AppendInventory(state, a, outcome.BattleTrophyItems);
    state.ArmyTable[size_t(a)].Gold += outcome.BattleTrophyGold;
    // A garrison's roster is wiped only now, because the trophy list and StripFallen still had to
    // read it.
    if (b > state.ArmyCount) {
      TGameArmy& garrison = state.ArmyTable[size_t(b)];
      std::memset(&state.ArmyUnitsTable[size_t(b)], 0, sizeof(TArmyUnits));
      std::memset(garrison.Formation, 0, sizeof garrison.Formation);
      // Every count of the emptied roster, not only the unit counts: strength, recruits and wound
      // share would otherwise stay those of the fallen garrison.
      Army_UpdateCounts(state, b);
    }
  }

  // The old siege is copied before the wipe, since its attacker and level are carried into the
  // fresh record.
  const TSiegeInfo previous = state.SiegeInfo;
  std::memset(&state.SiegeInfo, 0, sizeof state.SiegeInfo);
  state.SiegeInfo.Attacker = SiegeInfo_NoAssault;
  state.SiegeInfo.AttackerSide = previous.Attacker;
  state.SiegeInfo.SiegeLevel = previous.SiegeLevel;

  // The player is told only of a battle fought without them in which a garrison of their own
  // building won. With ArmyCount 40, winner 43 is building 3.
  if (player == 0 && w != 0 && winner > state.ArmyCount) {
    const int32_t building = winner - state.ArmyCount;
    if (size_t(building) < state.BuildingStateTable.size() &&
        state.BuildingStateTable[size_t(building)].OwnerArmy == HeroArmy)
      Notice_Add(outcome.Notices, NoticeGarrisonAttacked, building, loserArmy, 0);
  }
  return battle.Side1.Outcome;
}

}  // namespace

void Trophy_AddItem(const TRulesTables& rules, int32_t item, std::vector<TTrophyEntry>& list) {
  // Entry 0 is reserved for the averages, so the first item goes to index 1. An item already
  // listed only raises its count, which keeps each item in one entry.
  if (list.empty()) list.emplace_back();
  for (size_t i = 1; i < list.size(); ++i)
    if (list[i].Item == item) {
      list[i].Count += 1;
      return;
    }
  TTrophyEntry entry;
  entry.Item = item;
  entry.Cost = ItemCost(rules, item);
  const int32_t type = ItemType(rules, item);
  const int32_t factor = type == int32_t(TItemType::Amulet) || type == int32_t(TItemType::Ring)
                             ? 3
                             : (type == int32_t(TItemType::Potion) ? 2 : 1);
  // Value weighs small items up when they are compared: at cost 100 a ring is worth 300, a potion
  // 200 and other gear 100.
  entry.Value = entry.Cost * factor;
  entry.Count = 1;
  list.push_back(entry);
}

void Trophy_BuildList(const TUnitContext& context, const TBattleArmy& side, bool deadOnly,
                      std::vector<TTrophyEntry>& list) {
  const TCampaignState& state = context.Campaign.State;
  const TRulesTables& rules = context.Rules;
  list.assign(1, TTrophyEntry{});
  const int32_t army = side.ArmyId;
  if (!ArmyValid(state, army)) return;
  if (size_t(army) < state.ArmyItemsTable.size()) {
    const auto& items = state.ArmyItemsTable[size_t(army)];
    // An empty item list gives -1, and the loop does not run.
    const int32_t count =
        std::min<int64_t>(state.ArmyTable[size_t(army)].ItemCount, int64_t(items.size()) - 1);
    for (int32_t i = 1; i <= count; ++i)
      if (items[size_t(i)] > 0) Trophy_AddItem(rules, items[size_t(i)], list);
  }
  for (int32_t k = 1; k <= StartCountOf(side); ++k) {
    if (deadOnly && !Fallen(side.Units[k - 1].Fate)) continue;
    const TUnit* unit = RosterUnit(context, side, k);
    if (!unit) continue;
    for (int32_t j = 0; j < UnitEquipSlots; ++j)
      if (unit->Equipment[j] > 0) Trophy_AddItem(rules, unit->Equipment[j], list);
  }
  // Selection sort by cost: among equal costs the first found stays first.
  for (size_t i = 1; i + 1 < list.size(); ++i) {
    size_t cheapest = i;
    for (size_t j = i + 1; j < list.size(); ++j)
      if (list[j].Cost < list[cheapest].Cost) cheapest = j;
    if (cheapest != i) std::swap(list[i], list[cheapest]);
  }
  int64_t cost = 0, value = 0, count = 0;
  for (size_t i = 1; i < list.size(); ++i) {
    // Potions do not enter the averages, which are weighted by count: one ring of cost 100 and
    // three swords of cost 40 give an average cost of 220 / 4 = 55 and an average value of 420 / 4
    // = 105. A list with nothing but potions has averages of 0.
    if (ItemType(rules, list[i].Item) == int32_t(TItemType::Potion)) continue;
    cost += int64_t(list[i].Cost) * list[i].Count;
    value += int64_t(list[i].Value) * list[i].Count;
    count += list[i].Count;
  }
  list[0].Count = int32_t(count);
  list[0].Cost = count < 1 ? 0 : int32_t(cost / count);
  list[0].Value = count < 1 ? 0 : int32_t(value / count);
}

void Battle_WriteBackSide(const TUnitContext& context, const TBattleArmy& side) {
  TCampaignState& state = context.Campaign.State;
  if (!ArmyValid(state, side.ArmyId)) return;
  for (int32_t k = 1; k <= StartCountOf(side); ++k) {
    const TUnit& fought = side.Units[k - 1];
    TUnit* unit = RosterUnit(context, side, k);
    if (!unit) continue;
    unit->Experience += fought.BattleExperience;
    // Slots 9 to 11 are taken over as the battle left them; the other slots keep the roster's
    // items here.
    for (int32_t slot = 9; slot <= 11; ++slot) unit->Equipment[slot - 1] = fought.Equipment[slot - 1];
    const uint8_t fate = fought.Fate;
    if (fate == FateWounded || fate == FateKnockedOut || fate == FateDead) {
      unit->LastWoundHealTime = state.GameClock;
      // The total grows by the new wounds only, so the difference must be taken before the old
      // count is replaced: from 1 to 3 adds 2.
      unit->HeavyWoundsTotal += fought.HeavyWounds - unit->HeavyWounds;
      unit->HeavyWounds = fought.HeavyWounds;
    }
    // Wounds are applied before the hit points are read, as health is capped by the value that
    // results.
    Unit_ApplyWounds(context.UnitRules(), *unit, 19);
    const int16_t full = unit->CurrentStats.Hits;
    unit->Health = std::min(fought.Health, full);
    // A unit knocked out at 0 survives with 1, which Army_UpdateCounts counts as living but not
    // fit.
    if (fate == FateKnockedOut && fought.Health == 0) unit->Health = 1;
    // Any of the three regeneration bonuses replaces the health worked out above with the full
    // value.
    if (BonusSet_Has(unit->BonusSet, int(B::Regeneration)) ||
        BonusSet_Has(unit->BonusSet, int(B::pRegeneration)) ||
        BonusSet_Has(unit->BonusSet, int(B::bRegeneration)))
      unit->Health = full;
  }
  Army_UpdateCounts(state, side.ArmyId);
}

uint8_t AI_GetBattleResult(const TUnitContext& context, TBattleOutcome& outcome, const TBattleEnd& battle) {
  int32_t winner = -1, loser = -1;
  try {
    const uint8_t result = ApplyBattle(context, outcome, battle, winner, loser);
    // The hook runs after the whole result is applied, and only if someone won.
    if (winner >= 0 && context.Campaign.Hooks.Battle_Won) context.Campaign.Hooks.Battle_Won(winner, loser);
    return result;
  } catch (const std::exception&) {
    TCampaign& campaign = context.Campaign;
    // Changes made before the exception remain. The captions are added only for armies already
    // known, since -1 means no winner was set yet.
    campaign.Context.AIErrorText =
        "AI_GetBattleResult, time " +
        GameClock_ToText(campaign.State, campaign.Map.ScenarioHeader.StartDate, 0) + ", army " +
        (winner >= 0 ? Army_Caption(campaign, winner, 1) : std::string()) + " defeat " +
        (loser >= 0 ? Army_Caption(campaign, loser, 1) : std::string());
    Economy_ReportOnce("AI_GetBattleResult", std::to_string(battle.Side1.ArmyId), "STEP FAILED");
    return battle.Side1.Outcome;
  }
}
