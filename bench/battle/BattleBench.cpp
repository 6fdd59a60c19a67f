// The battle rules the strategic AI's forecasts run many times: reading the rule constants at
// the start of each simulated battle, recomputing a unit's statistics, a hit and the new round.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "battle/BattleField.h"
#include "battle/BattleHealth.h"
#include "battle/BattleRules.h"
#include "battle/BattleStats.h"
#include "campaign/MainAIOptions.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/RulesTables.h"

namespace {

TGameData& ProjectData() {
  // The lambda runs once, on the first call, and later calls return the same object. The path is
  // built from TV_SOURCE_DIR, so the data comes from the source tree whatever the working folder
  // is.
  static TGameData data = [] {
    TGameData d;
    GameData_Init(d, std::string(TV_SOURCE_DIR) + "/data/");
    return d;
  }();
  return data;
}

void BM_LoadBattleAIOptions_Cached(benchmark::State& state) {
  TBattleRules rules;
  // This load before the loop fills the cache and also sets up ProjectData, so neither the file
  // reading nor GameData_Init is counted in the timed calls.
  Load_BattleAIOptions(rules, ProjectData());
  for (auto _ : state) {
    Load_BattleAIOptions(rules, ProjectData());
    benchmark::DoNotOptimize(rules);
  }
}
BENCHMARK(BM_LoadBattleAIOptions_Cached);

void BM_LoadBattleAIOptions_ReadEveryTime(benchmark::State& state) {
  TBattleRules rules;
  for (auto _ : state) {
    // Clearing inside the loop forces the next load to read its values again; the clearing itself
    // is part of the measured time.
    BattleAIOptions_ClearCache();
    Load_BattleAIOptions(rules, ProjectData());
    benchmark::DoNotOptimize(rules);
  }
}
BENCHMARK(BM_LoadBattleAIOptions_ReadEveryTime);

// Two full sides of 15 units facing each other, with the usual battle conditions on.
struct TBenchBattle {
  // Members are initialised in the order they are declared. UnitRules is built from Tables and AI,
  // and Battle from State, UnitRules, Rules, Siege and Hooks, so Battle has to stay last and
  // Tables must come before UnitRules.
  std::unique_ptr<TRulesTables> Tables = std::make_unique<TRulesTables>();
  TMainAIOptions AI;
  TUnitRules UnitRules{*Tables, AI};
  TBattleRules Rules;
  TSiegeInfo Siege{SiegeInfo_NoAssault, SiegeInfo_NoAssault, 0, 0, 0, {0, 0, 0}};
  TBattleHooks Hooks;
  std::unique_ptr<TBattleState> State = std::make_unique<TBattleState>();
  TBattle Battle{*State, UnitRules, Rules, Siege, Hooks};

  TBenchBattle() {
    for (int32_t b = 0; b < BonusTypeCount; ++b) Tables->BonusValueByType[size_t(b)] = 5;
    State->DayPart = 8;
    State->BattleKind = 9;
    const int32_t columns[3] = {1, 2, 3};
    for (int32_t side = 1; side <= 2; ++side) {
      TBattleArmy& army = State->Sides[size_t(side - 1)];
      for (int32_t k = 1; k <= 15; ++k) {
        TUnit& u = army.Units[k - 1];
        u.TypeIndex = 1;
        // Every third unit gets class 13 and the rest class 4, which gives five and ten a side.
        u.AttackClass = k % 3 == 0 ? 13 : 4;
        TUnitStats stats{30, 10, 12, 8, 6, 5, 4, 3};
        u.CurrentStats = stats;
        std::memcpy(u.BattleStatsCopy, &stats, sizeof(stats));
        u.Health = 30;
        u.FullHealth = 30;
        u.WoundCapacity = 4;
        u.FearLevel = k % 2;
        u.StunLevel = k % 4;
        // Five units fill a column before the next one starts, and side 1 is mirrored to negative
        // columns. Unit 7 has (7 - 1) / 5 = 1, so it stands in column -2 or 2, and its row is 6 %
        // 5 + 1 = 2.
        u.FormationColumn = side == 1 ? -columns[(k - 1) / 5] : columns[(k - 1) / 5];
        u.FormationRow = (k - 1) % 5 + 1;
        for (TBonusType b : {TBonusType::tTraveler, TBonusType::pRedneck, TBonusType::tRage})
          BonusSet_Include(u.BattleBonusSet, int(b));
        // The map tells the sides apart by sign: unit 7 is stored as 7 for side 1 and as -7 for
        // side 2. A cell that fails the check is left out of the map, though its unit still joins
        // LiveUnits.
        if (Hex_CellValid(u.FormationColumn, u.FormationRow, 0))
          CellMap_Set(State->Occupancy, Cell_Make(u.FormationColumn, u.FormationRow), side == 1 ? k : -k);
        // The list is filled from index 0 but holds unit numbers that start at 1, hence Units[k -
        // 1] above and plain k here.
        army.LiveUnits[army.LiveCount++] = k;
      }
    }
  }
};

void BM_CalkStats(benchmark::State& state) {
  TBenchBattle battle;
  int32_t unit = 0;
  for (auto _ : state) {
    // Side and unit advance together: (1, 1), (2, 2), (1, 3) and so on. As 2 and 15 share no
    // factor, all 30 units are visited before a pair repeats.
    BattleUnit_CalkStats(battle.Battle, 1 + unit % 2, 1 + unit % 15);
    ++unit;
  }
}
BENCHMARK(BM_CalkStats);

void BM_RefreshNeighbours(benchmark::State& state) {
  TBenchBattle battle;
  for (auto _ : state) Battle_RefreshNeighbours(battle.Battle, 1, 7);
}
BENCHMARK(BM_RefreshNeighbours);

void BM_HitAndHeal(benchmark::State& state) {
  TBenchBattle battle;
  for (auto _ : state) {
    // The two calls pass opposite amounts, -3 and 3, for the same unit. Hits alone would wear its
    // 30 health down over the many passes, and the loop would end up timing a dead unit.
    BattleUnit_ChangeHealth(battle.Battle, 2, 4, -3, 4, 1, 2);
    BattleUnit_ChangeHealth(battle.Battle, 2, 4, 3, 19, 2, 5);
  }
}
BENCHMARK(BM_HitAndHeal);

void BM_NewRound(benchmark::State& state) {
  TBenchBattle battle;
  // The loop keeps advancing one and the same battle, so the end turn is moved out to 1 << 30,
  // about a billion, to keep the battle's time limit from being reached during the run.
  battle.Rules.BattleEndTurn = 1 << 30;
  for (auto _ : state) benchmark::DoNotOptimize(Battle_NewRound(*battle.State, battle.Rules));
}
BENCHMARK(BM_NewRound);

}  // namespace

BENCHMARK_MAIN();
