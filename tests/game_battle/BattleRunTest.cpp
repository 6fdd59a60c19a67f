// A whole battle run through the battle step over a small campaign: the player's turns completed
// one call each and replayed headless; F3 at the first player turn against the simulation.
#include <gtest/gtest.h>

#include <functional>

#include "battle/Simulate.h"
#include "campaign/CampaignClock.h"
#include "campaign/Relations.h"
#include "engine/Tv6_System/ErrorText.h"
#include "game/Battle/BattleLoading.h"
#include "game/Battle/BattleStep.h"
#include "game/Battle/EffectsManager.h"
#include "game/Front/PendingBattles.h"
#include "tests/game_saves/SaveWorld.h"

namespace {

using game_saves::TSaveWorld;

constexpr int32_t Opponent = 1;

uint64_t SidesHash(const TBattleState& record) {
  const std::vector<uint8_t> image = BattleDump_Image(record.Sides[0], record.Sides[1], BattleModel().Siege);
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : image) h = (h ^ b) * 1099511628211ull;
  return h;
}

struct TRun {
  uint64_t Hash = 0;
  uint8_t Outcome = 0;
  int32_t PlayerTurns = 0;
  bool Over = false;
};

// Runs the battle on the screen's clock; decide answers each awaited player turn.
TRun RunBattle(const std::function<TBattleTurn(const TBattleTurn& awaited)>& decide) {
  static uint32_t now = 0;
  now = 10000;
  TimeSource = [](bool) { return now; };
  TRun run;
  for (int32_t frame = 0; frame < 200000 && !Battle_IsOver(); ++frame) {
    Battle_Step(int32_t(now));
    if (BattleStepState == 1) {
      EXPECT_TRUE(Battle_CompleteTurn(decide(CurrentTurn)));
      ++run.PlayerTurns;
    }
    now += 40;
  }
  run.Over = Battle_IsOver();
  run.Hash = SidesHash(BattleModel().Record);
  run.Outcome = BattleModel().Record.Sides[0].Outcome;
  return run;
}

class BattleRun : public ::testing::Test {
 protected:
  void SetUp() override {
    world = std::make_unique<TSaveWorld>("battle_run");
    world->WriteScenario(*game_saves::MakeScenario(4, 2), "Run");
    world->StartNew("Run");
    BattleEffects.Clear();
  }
  void TearDown() override {
    BattleEffects.Clear();
    TBattleScreenModel& model = BattleModel();
    model.Session = nullptr;
    model.UnitRules.reset();
    model.Rules = nullptr;
    world.reset();
  }
  std::unique_ptr<TSaveWorld> world;
};

TEST_F(BattleRun, ClickedTurnsReplayHeadlessToTheSameBattle) {
  ASSERT_TRUE(BattleLoading_Prepare(*world->Session, Opponent));
  EXPECT_FALSE(ArenaName.empty());
  const TRun played = RunBattle([](const TBattleTurn& awaited) { return awaited; });
  ASSERT_TRUE(played.Over);
  EXPECT_GT(played.PlayerTurns, 0);
  const std::vector<TBattleTurn> decisions = BattleDecisions;
  ASSERT_EQ(decisions.size(), size_t(played.PlayerTurns));

  ASSERT_TRUE(BattleLoading_Prepare(*world->Session, Opponent));
  size_t next = 0;
  const TRun replayed = RunBattle([&](const TBattleTurn&) { return decisions.at(next++); });
  EXPECT_EQ(next, decisions.size());
  EXPECT_EQ(replayed.Hash, played.Hash);
  EXPECT_EQ(replayed.Outcome, played.Outcome);
}

TEST_F(BattleRun, F3AtTheFirstPlayerTurnEndsWhereTheSimulationEnds) {
  ASSERT_TRUE(BattleLoading_Prepare(*world->Session, Opponent));
  TimeSource = [](bool) { return 10000u; };
  for (int32_t frame = 0; frame < 100 && BattleStepState != 1; ++frame) Battle_Step(10000);
  ASSERT_EQ(BattleStepState, 1);
  // A turn awaiting the player takes no decision until it is completed.
  EXPECT_FALSE(Battle_CompleteTurn(TBattleTurn{}));
  EXPECT_EQ(BattleModel().Record.ResolvedFast, 0);
  Battle_ResolveFast();
  EXPECT_TRUE(Battle_IsOver());
  // The outcome is told the rest was resolved unseen.
  EXPECT_EQ(BattleModel().Record.ResolvedFast, 1);
  const uint64_t fast = SidesHash(BattleModel().Record);

  TBattleScreenModel& model = BattleModel();
  TBattleState simulated{};
  TBattle battle{simulated, *model.UnitRules, *model.Rules, model.Siege, model.Hooks};
  TBattleSimContext context = world->Session->Battles.SimContext;
  Battle_Simulate(battle, model.Sides[0], model.Sides[1], ArenaKind.SceneKind,
                  DayPart_Shift(0, world->Session->State.GameClock), 2, context);
  EXPECT_EQ(simulated.Sides[0].Outcome, model.Record.Sides[0].Outcome);
  EXPECT_EQ(SidesHash(simulated), fast);
}

TEST_F(BattleRun, FinishAppliesTheResultAndClearsTheQueueHead) {
  ASSERT_TRUE(BattleLoading_Prepare(*world->Session, Opponent));
  Battle_ResolveFast();
  PendingBattleQueue = {Opponent, 3};
  world->Session->State.ContactArmy = Opponent;
  int32_t topBar = 0;
  BattleCalls.Map_UpdateTopBar = [&] { ++topBar; };
  Battle_Finish(0);
  BattleCalls.Map_UpdateTopBar = nullptr;
  EXPECT_EQ(PendingBattleQueue, std::vector<int32_t>{3});
  EXPECT_EQ(world->Session->State.ContactArmy, 0);
  EXPECT_EQ(topBar, 1);
  PendingBattleQueue.clear();
}

// The finish decides the battle as the rules would after a simulated fight: the side left
// standing has won and the units' experience is counted, before the campaign takes it.
TEST_F(BattleRun, FinishDecidesTheWinnerAndTheExperience) {
  ASSERT_TRUE(BattleLoading_Prepare(*world->Session, Opponent));
  TBattleScreenModel& model = BattleModel();
  Battle_ResolveFast();
  ASSERT_TRUE(Battle_IsOver());
  TBattleState expected = model.Record;
  TBattle battle{expected, *model.UnitRules, *model.Rules, model.Siege, model.Hooks};
  TBattleArmy side1, side2;
  Battle_CalkResults(battle, side1, side2, false);
  ASSERT_NE(side1.Outcome, 1);
  Battle_Finish(0);
  for (size_t s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    const TBattleArmy& kept = model.Record.Sides[s];
    EXPECT_EQ(kept.Outcome, expected.Sides[s].Outcome);
    EXPECT_EQ(kept.ExpTotal, expected.Sides[s].ExpTotal);
  }
  PendingBattleQueue.clear();
}

// The walls pass to the hero only when he won the assault and was hostile to the building.
TEST_F(BattleRun, AWonAssaultTakesAHostileBuildingOnly) {
  TCampaignState& state = world->Session->State;
  // The small world's hero stands in no group; building 1's group is made his enemy.
  const int32_t own = state.ArmyTable[size_t(HeroArmy)].Faction;
  const int32_t walls = state.BuildingStateTable[1].OwnerFaction;
  ASSERT_NE(own, walls);
  state.FactionRelationTable[size_t(own)][size_t(walls)] = -100;
  state.FactionRelationTable[size_t(walls)][size_t(own)] = -100;
  int32_t hostile = 0, friendly = 0;
  for (int32_t b = 1; size_t(b) < state.BuildingStateTable.size(); ++b)
    (Relation_Get(state, HeroArmy, -b, 0) < 0 ? hostile : friendly) = b;
  ASSERT_GT(hostile, 0);
  ASSERT_GT(friendly, 0);
  struct TCase {
    int32_t Building;
    uint8_t Outcome;
    bool Taken;
  };
  for (const TCase& c : {TCase{hostile, 0, true}, TCase{hostile, 3, false}, TCase{friendly, 0, false}}) {
    SCOPED_TRACE(c.Building * 10 + c.Outcome);
    const int32_t before = state.BuildingStateTable[size_t(c.Building)].OwnerArmy;
    BattleOpponent = state.ArmyCount + c.Building;
    Battle_AssaultFinish(*world->Session, c.Outcome);
    EXPECT_EQ(state.BuildingStateTable[size_t(c.Building)].OwnerArmy == HeroArmy,
              c.Taken || before == HeroArmy);
    state.BuildingStateTable[size_t(c.Building)].OwnerArmy = before;
  }
  // An opponent that is no garrison names no building.
  const auto owners = [&] {
    std::vector<int32_t> list;
    for (const TGameBuilding& building : state.BuildingStateTable) list.push_back(building.OwnerArmy);
    return list;
  };
  const std::vector<int32_t> before = owners();
  for (int32_t opponent : {Opponent, state.ArmyCount, state.ArmyCount + 1000}) {
    BattleOpponent = opponent;
    Battle_AssaultFinish(*world->Session, 0);
  }
  EXPECT_EQ(owners(), before);
}

TEST_F(BattleRun, AnOpponentOutsideTheTablesIsRefused) {
  EXPECT_FALSE(BattleLoading_Prepare(*world->Session, 0));
  EXPECT_FALSE(BattleLoading_Prepare(*world->Session, 100000));
}

}  // namespace
