// Sample's first fight: the hero's starting army against the Red Hand gang, prepared as the battle
// screen prepares it and fought to the end by the battle AI, as F3 resolves it. The gang must lose,
// but not for nothing: the hero's side comes out with wounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "battle/AIChooseAction.h"
#include "battle/BattleRules.h"
#include "battle/BattleSides.h"
#include "battle/Hits.h"
#include "battle/Simulate.h"
#include "campaign/BattleTerrain.h"
#include "campaign/CampaignClock.h"
#include "campaign/MainAIOptions.h"
#include "campaign/UnitRecalc.h"
#include "campaign_battle/CampaignBattles.h"
#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Global/TimeSource.h"
#include "landscape/ScenarioReader.h"
#include "tests/campaign/HeadlessCampaign.h"
#include "tests/sampleworld/SampleRules.h"
#include "tools/ScenarioMaker/StoryNumbers.h"

namespace sampleworld {
namespace {

constexpr int32_t Knight = 1;

// Sample started as a new game with the knight, on the rules the game loads.
struct TSampleGame : THeadlessCampaign {
  TGameData Data;
  TCampaignBattles Battles{Units};

  bool Read() {
    Engine_ClearErrorText();
    SampleWorld_LoadRules(Data, *Rules);
    Load_MainAIOptions(AI, Data, *Rules, Unit_TypeRecalcHook(*Rules, AI));
    TScenarioReadContext read;
    read.Data = &Data;
    read.Rules = Rules.get();
    return Map_ReadScenario(*Map, EnginePath("Scenarios") + "\\Sample.Zvl", read);
  }
  void Start(int32_t seed) {
    Context.HeroType = Knight;
    Context.Campaign_Difficulty = 2;
    CampaignDriver_Bind(Driver);
    CampaignBattles_Bind(Battles, Strategic, &Driver);
    State.Paths.PathFindingOn = 1;
    State.Paths.PassabilityCopyOn = 1;
    PathMap_Rebuild(Campaign);
    // The new game draws from the seed, not from the processor's clock: each case is one game.
    static int32_t startSeed;
    startSeed = seed;
    AI_SetRandomizeSource([] { Random_State() = uint32_t(startSeed); });
    AI_StartScenario(Strategic, 0, seed);
    AI_SetRandomizeSource(nullptr);
  }
};

struct TFight {
  uint8_t Outcome = 0;
  int64_t Health = 0, FullHealth = 0;  // the hero's side after the battle
};

// The hero against the army as the battle screen sets it up, resolved by the simulation.
TFight FightOut(TSampleGame& g, int32_t army, uint8_t dayPart) {
  TCampaignState& state = g.State;
  const TGameArmy& hero = state.ArmyTable[0];
  TBattleTerrain terrain{0, 0};
  Battle_SampleTerrain(*g.Map, hero.CellX, hero.CellY, terrain);
  Army_ArrangeFormation(state, 0);
  Army_ArrangeFormation(state, army);
  auto sides = std::make_unique<TBattleSides>();
  Battle_PrepareSide(g.Campaign, *g.Rules, 0, false, (*sides)[0]);
  Battle_PrepareSide(g.Campaign, *g.Rules, army, true, (*sides)[1]);
  auto record = std::make_unique<TBattleState>();
  const TUnitRules unitRules = g.Units.UnitRules();
  const TBattleHooks hooks = Battle_StandardHooks(unitRules);
  const TBattleRules rules;
  TBattle battle{*record, unitRules, rules, state.SiegeInfo, hooks};
  TBattleSimContext context;
  context.Decide = AI_ChooseAction;
  Battle_Simulate(battle, (*sides)[0], (*sides)[1], terrain.SceneKind, dayPart, 2, context);
  TFight fight;
  Battle_CalkResults(battle, (*sides)[0], (*sides)[1], false);
  fight.Outcome = (*sides)[0].Outcome;
  const TBattleArmy& heroSide = record->Sides[0];
  for (int32_t k = 0; k < heroSide.StartCount && k < RosterPlaces; ++k) {
    fight.Health += std::max<int64_t>(0, heroSide.Units[k].Health);
    fight.FullHealth += heroSide.Units[k].FullHealth;
  }
  return fight;
}

// The simulation waits for no animation: a clock standing past their end will do.
struct TStillClock {
  TStillClock() {
    TimeSource = [](bool) { return 1000u; };
  }
  ~TStillClock() { TimeSource_Reset(); }
};

// Thirty new games (seeds 1 to 30), each fought at four hours of its first day: the first fight
// is meant to be won by every start, not by a lucky one.
TEST(SampleBanditBattle, TheStartingArmyBeatsTheRedHandWithWoundsAtFourHoursOfThirtyStarts) {
  const TStillClock clock;
  for (int32_t seed = 1; seed <= 30; ++seed) {
    auto g = std::make_unique<TSampleGame>();
    ASSERT_TRUE(g->Read()) << Engine_ErrorText();
    g->Start(seed);
    ASSERT_EQ(Engine_ErrorText(), "");
    ASSERT_GT(g->State.ArmyTable[0].UnitCount, 1);
    ASSERT_GT(g->State.ArmyTable[story::sample::RedHand].UnitCount, 1);
    const int64_t day = g->State.GameClock / Clock_TicksPerDay * Clock_TicksPerDay;
    // Morning, day, evening and night each give the arena its own light and the units theirs.
    for (int32_t hour : {7, 12, 19, 23}) {
      const uint8_t part = DayPart_Shift(0, day + hour * Clock_TicksPerHour);
      const TFight fight = FightOut(*g, story::sample::RedHand, part);
      EXPECT_EQ(fight.Outcome, 0) << "seed " << seed << ", hour " << hour;
      EXPECT_LT(fight.Health, fight.FullHealth) << "seed " << seed << ", hour " << hour;
    }
  }
  Engine_ClearErrorText();
}

}  // namespace
}  // namespace sampleworld
