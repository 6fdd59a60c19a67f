// A whole battle whose player turns are decided the way the screen decides them: a click on an
// enemy on the field, else the action bar's wait slot, else the turn as the rules left it; the
// recorded decisions replay headless to the same battle.
#include <gtest/gtest.h>

#include "game/Battle/BattleCards.h"
#include "game/Battle/BattleField.h"
#include "game/Battle/BattleLoading.h"
#include "game/Battle/BattleLog.h"
#include "game/Battle/BattleStep.h"
#include "game/Battle/BattleWindow.h"
#include "game/Battle/EffectsManager.h"
#include "game/Shell/Console.h"
#include "tests/game_saves/SaveWorld.h"

namespace {

// The player's choice for the awaited turn through the field and the action bar.
TBattleTurn Decide(const TBattleTurn& awaited, int32_t& clicks, int32_t& slots) {
  TBattle battle = Battle_Current();
  const TBattleState& record = BattleModel().Record;
  EXPECT_EQ(UnitCards[0].Side, awaited.Side);
  EXPECT_EQ(UnitCards[0].Unit, awaited.Unit);
  for (int32_t unit = 1; unit <= BattleUnitsPerSide; ++unit) {
    const TUnit* u = Battle_Unit(record, 2, unit);
    if (!u || u->Health <= 0) continue;
    if (CellMap_GetByte(record.ActionMap, BattleUnit_Cell(record, 2, unit)) <= 1) continue;
    TBattleTurn turn = awaited;
    if (Field_ClickAt(battle, turn, {Personage_PickCode(2, unit), 0})) {
      ++clicks;
      return turn;
    }
  }
  TBattleTurn turn = awaited;
  if (ActionSlots[0].Kind == SlotWait && ActionSlots[0].ButtonInput && ActionSlot_Apply(battle, turn, 0)) {
    ++slots;
    return turn;
  }
  return awaited;
}

uint64_t RecordHash(const TBattleState& record) {
  const std::vector<uint8_t> image = BattleDump_Image(record.Sides[0], record.Sides[1], BattleModel().Siege);
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : image) h = (h ^ b) * 1099511628211ull;
  return h;
}

uint64_t PlayBattle(const std::function<TBattleTurn(const TBattleTurn&)>& decide) {
  static uint32_t now = 0;
  now = 10000;
  TimeSource = [](bool) { return now; };
  for (int32_t frame = 0; frame < 200000 && !Battle_IsOver(); ++frame) {
    Battle_Step(int32_t(now));
    if (BattleStepState == 1) {
      EXPECT_TRUE(Battle_CompleteTurn(decide(CurrentTurn)));
    }
    now += 40;
  }
  EXPECT_TRUE(Battle_IsOver());
  return RecordHash(BattleModel().Record);
}

// A small campaign of four against two, started.
std::unique_ptr<game_saves::TSaveWorld> StartedWorld(const char* name) {
  auto world = std::make_unique<game_saves::TSaveWorld>(name);
  world->WriteScenario(*game_saves::MakeScenario(4, 2), "Run");
  world->StartNew("Run");
  return world;
}

TEST(BattleDecisions, FieldClicksAndSlotsReplayHeadless) {
  auto world = StartedWorld("battle_decisions");
  const TBattleScreenCalls saved = BattleCalls;
  BattleUi_Install();
  BattleEffects.Clear();
  BattleLog_Clear();
  ASSERT_TRUE(BattleLoading_Prepare(*world->Session, 1));
  int32_t clicks = 0, slots = 0;
  const uint64_t played = PlayBattle([&](const TBattleTurn& t) { return Decide(t, clicks, slots); });
  EXPECT_GT(clicks, 0);  // the small world's enemy is within reach
  EXPECT_FALSE(InitiativeBar.empty());
  EXPECT_FALSE(BattleLog.Queue.empty());
  // The log names the units from the rules tables.
  BattleLog_Update(INT32_MAX);
  ASSERT_FALSE(BattleLog.Pages.empty());
  EXPECT_FALSE(BattleLog.Pages[0][0].Text.empty());
  const std::vector<TBattleTurn> decisions = BattleDecisions;

  BattleCalls = saved;
  ASSERT_TRUE(BattleLoading_Prepare(*world->Session, 1));
  size_t next = 0;
  EXPECT_EQ(PlayBattle([&](const TBattleTurn&) { return decisions.at(next++); }), played);
  EXPECT_EQ(next, decisions.size());

  BattleEffects.Clear();
  BattleLog = TBattleLog{};
  InitiativeBar_Clear();
  TBattleScreenModel& model = BattleModel();
  model.Session = nullptr;
  model.UnitRules.reset();
  model.Rules = nullptr;
}

// The cards keep the numbers their stats were built with; the turn that ends the battle shows no
// card anew, and the step's rebuild still brings its blows onto them.
TEST(BattleDecisions, TheCardsNumbersFollowTheTurnThatEndsTheBattle) {
  auto world = StartedWorld("battle_cards");
  const TBattleScreenCalls saved = BattleCalls;
  BattleUi_Install();
  ASSERT_TRUE(BattleLoading_Prepare(*world->Session, 1));
  TBattleState& record = BattleModel().Record;
  TUnit* hero = Battle_Unit(record, 1, 1);
  TUnit* foe = Battle_Unit(record, 2, 1);
  ASSERT_TRUE(hero != nullptr && foe != nullptr);
  UnitCard_Show(1, 1, 1, true);
  UnitCard_Show(2, 2, 1, true);
  const int32_t health = foe->Health;
  ASSERT_GT(health, 3);
  EXPECT_EQ(UnitCards[1].Health, health);
  EXPECT_EQ(UnitCards[0].Health, hero->Health);
  // The last blow: the battle is over, the shows change nothing.
  record.Ended = 1;
  foe->Health = 3;
  UnitCard_Show(2, 2, 1, true);
  EXPECT_EQ(UnitCards[1].Health, health);
  ASSERT_TRUE(BattleCalls.UnitCards_RebuildStats);
  BattleCalls.UnitCards_RebuildStats();
  EXPECT_EQ(UnitCards[1].Health, 3);
  EXPECT_EQ(UnitCards[0].Health, hero->Health);
  // An empty card stays empty.
  UnitCard_Show(1, -1, -1, true);
  BattleCalls.UnitCards_RebuildStats();
  EXPECT_EQ(UnitCards[0].Health, 0);

  BattleCalls = saved;
  UnitCards = {};
  TBattleScreenModel& model = BattleModel();
  model.Session = nullptr;
  model.UnitRules.reset();
  model.Rules = nullptr;
}

// The battle's end refreshes the map's top bar through the hook the map screen sets.
TEST(BattleDecisions, TheFinishRefreshesTheMapsTopBar) {
  const TBattleScreenCalls saved = BattleCalls;
  BattleUi_Install();
  BattleModel().Session = nullptr;
  int32_t topBar = 0;
  Console_UpdateTopBar = [&topBar] { ++topBar; };
  Battle_Finish(0);
  Console_UpdateTopBar = nullptr;
  BattleCalls = saved;
  EXPECT_EQ(topBar, 1);
}

}  // namespace
