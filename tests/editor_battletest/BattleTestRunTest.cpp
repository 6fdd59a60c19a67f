// The test battle loop on the project's own rules data, stepped as the window's timer steps it,
// against the headless model's battles.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleField.h"
#include "battle/Simulate.h"
#include "editor/AIBattle_Test/BattleTest.h"
#include "editor/AIBattle_Test/BattleTestFiles.h"
#include "tests/battle/AIBattleWorld.h"

namespace {

constexpr int32_t MidX = 75, MidY = 30;

// Folds every byte of both sides into one number, padding and unused slots included, so equal
// hashes ask for byte-equal armies and not just equal visible fields.
uint64_t Hash(const TBattleSides& sides) {
  uint64_t h = 1469598103934665603ull;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&sides);
  for (size_t i = 0; i < sizeof(TBattleSides); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

// Each test gets its own set-up, clock and record of view calls, while the rules data is shared.
class BattleTestRunTest : public ::testing::Test {
 protected:
  // Made once for the whole suite; a test that changed it would affect the tests after it.
  static void SetUpTestSuite() { World = new TAIBattleWorld; }
  static void TearDownTestSuite() {
    delete World;
    World = nullptr;
  }
  void SetUp() override {
    // The time source is global and captures this fixture, so TearDown must replace it before the
    // fixture is destroyed.
    TimeSource = [this](bool) { return Clock; };
    Test = MakeTest(*Setup);
    // Five melee types of the project, then five more for the other side.
    for (int32_t t : World->FightingTypes())
      if (World->Tables->UnitTypeTable[t].AttackClass == AttackMelee && Types.size() < 10) Types.push_back(t);
    // PlaceFiveASide reads indices 0 to 9, so fewer than ten types would run past the end.
    ASSERT_EQ(Types.size(), 10u);
  }
  void TearDown() override {
    TimeSource = [](bool) { return 1000u; };
  }

  std::unique_ptr<TBattleTest> MakeTest(TBattleTestSetup& setup) {
    TBattleTestContext context;
    context.UnitRules = World->UnitRules.get();
    auto test = std::make_unique<TBattleTest>(setup, context);
    // The view calls are recorded in the fixture, so a second TBattleTest made here adds to the
    // same lists.
    test->View.ShowResult = [this](const std::string& text) { Results.push_back(text); };
    test->View.SetRunSwitch = [this](int32_t position) { RunMoves.push_back(position); };
    test->View.SetTitle = [this](const std::string& title) { Titles.push_back(title); };
    return test;
  }
  void PlaceFiveASide() {
    // Side 2's cells; side 1 gets the same ones with x negated, so (2, 3) faces (-2, 3). Types 0
    // to 4 go to side 1 and 5 to 9 to side 2.
    const int32_t cells[5][2] = {{1, 1}, {1, 3}, {1, 5}, {2, 3}, {3, 3}};
    for (int32_t i = 0; i < 5; ++i) {
      ASSERT_EQ(Test->PlacementClick(-cells[i][0], cells[i][1], MidX, MidY, Types[size_t(i)]),
                TPlacementClick::Placed);
      ASSERT_EQ(Test->PlacementClick(cells[i][0], cells[i][1], MidX, MidY, Types[size_t(i + 5)]),
                TPlacementClick::Placed);
    }
  }
  // Steps the loop as the timer would, the clock moving by the loop's wish; the last status.
  TBattleRunStatus Drive(TBattleTest& test, int32_t steps = 1000000) {
    TBattleRunStatus status = TBattleRunStatus::Idle;
    for (int32_t i = 0; i < steps; ++i) {
      status = test.StepBattle();
      // Waiting also covers a pause for a click, which no passing of time ends. A caller that
      // expects such a pause gives a small step count.
      if (status != TBattleRunStatus::Waiting) break;
      // The clock moves by at least 1, so time passes even when the loop asks for no delay.
      Clock += std::max<uint32_t>(1, test.NextStepDelay());
    }
    return status;
  }
  // The headless battle of the sides in mode 2 with the results after it.
  std::unique_ptr<TBattleState> Headless(const TBattleArmy& side1, const TBattleArmy& side2,
                                         std::array<TBattleArmy, 2>& results) {
    auto state = std::make_unique<TBattleState>();
    // Takes the rules and siege info of the fixture's own Test, also when the battle compared with
    // it ran in another TBattleTest.
    TBattle battle{*state, *World->UnitRules, Test->Rules, Test->SiegeInfo, World->Hooks};
    TBattleSimContext context;
    context.Decide = AI_ChooseAction;
    Battle_Simulate(battle, side1, side2, 1, 1, 2, context);
    // The results are worked out from the finished state, so this must follow the simulation.
    Battle_CalkResults(battle, results[0], results[1], false);
    return state;
  }

  static TAIBattleWorld* World;
  uint32_t Clock = 5000;
  std::vector<int32_t> Types;
  std::vector<std::string> Results;
  std::vector<int32_t> RunMoves;
  std::vector<std::string> Titles;
  // Cleared in its initializer, so SetUp already has a valid set-up to hand to MakeTest.
  std::unique_ptr<TBattleTestSetup> Setup = [] {
    auto setup = std::make_unique<TBattleTestSetup>();
    BattleTest_Clear(*setup);
    return setup;
  }();
  std::unique_ptr<TBattleTest> Test;
};
TAIBattleWorld* BattleTestRunTest::World = nullptr;

TEST_F(BattleTestRunTest, BothAIToTheEndEqualsTheHeadlessBattle) {
  PlaceFiveASide();
  Test->SwitchMode(true);
  // Copies of the starting armies, kept apart from the battle's own sides so that the headless
  // battle starts from the same units.
  auto sides = std::make_unique<TBattleSides>();
  (*sides)[0] = Setup->Side1;
  (*sides)[1] = Setup->Side2;
  // The headless battle applies no level by itself. Level 0 is set here by hand, to match what the
  // window's battle starts with.
  BattleTest_ApplyAILevel((*sides)[0], 1, 0);
  BattleTest_ApplyAILevel((*sides)[1], 2, 0);
  Test->Switches.Speed = 0;
  Test->RunBattle();
  // Nothing is played until sbRun is switched on.
  EXPECT_EQ(Drive(*Test, 50), TBattleRunStatus::Waiting);
  EXPECT_EQ(Test->TestBattle->Round, 0);
  EXPECT_EQ(Test->Phase(), TBattleRunPhase::WaitRun);
  Test->sbRunClick(1);
  ASSERT_EQ(Drive(*Test), TBattleRunStatus::Ended);
  EXPECT_EQ(Test->Phase(), TBattleRunPhase::Idle);
  EXPECT_TRUE(Test->TestBattle->Ended);

  auto results = std::make_unique<std::array<TBattleArmy, 2>>();
  auto headless = Headless((*sides)[0], (*sides)[1], *results);
  EXPECT_EQ(Hash(Test->TestBattle->Sides), Hash(headless->Sides));
  // The results are compared byte for byte, as the sides are by their hash.
  EXPECT_EQ(std::memcmp(results.get(), Test->BattleTestResults.get(), sizeof *results), 0);
  ASSERT_EQ(Results.size(), 1u);
  // rfind from position 0 finds the text only at the very start, so this is a prefix test.
  EXPECT_EQ(Results[0].rfind("Битва завершена\n", 0), 0u);
  EXPECT_EQ(Results[0], Test->ResultText());
  // The text is made anew at each call, so the language can change after the battle has ended.
  Test->Context.English = true;
  EXPECT_EQ(Test->ResultText().rfind("Battle over\n", 0), 0u);
}

TEST_F(BattleTestRunTest, ADumpRunsAsTheHeadlessBattleWithItsOwnAISettings) {
  PlaceFiveASide();
  char pattern[] = "/tmp/battletestrun_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = std::string(pattern) + "/";
  // The two sides get different settings, so a mix-up of the sides on loading would show.
  Setup->Side1.KillTarget = 1;
  Setup->Side2.AIAction = 1;
  const TSiegeInfo none{SiegeInfo_NoAssault, SiegeInfo_NoAssault, 0, 0, 0, {0, 0, 0}};
  ASSERT_TRUE(Save_BattleDump(Setup->Side1, Setup->Side2, none, dir, "t", false));
  auto loaded = std::make_unique<TBattleTestSetup>();
  BattleTest_Clear(*loaded);
  auto test = MakeTest(*loaded);
  const TBattleTestLoad load = test->OpenFile(dir + "t.Bgd");
  // Removed before the checks, so a failed one leaves no files behind; the battle needs only what
  // was loaded.
  std::system(("rm -rf '" + dir + "'").c_str());
  ASSERT_TRUE(load.Taken) << load.Message;
  EXPECT_EQ(load.Message, "");
  EXPECT_TRUE(test->KeepDumpAI);
  test->Switches.AILevel = {3, 3};  // not applied: the dump keeps its own
  test->SwitchMode(true);
  // Taken from the loaded armies with no level applied, unlike in the test above, because the
  // dump's own settings must hold.
  auto sides = std::make_unique<TBattleSides>();
  (*sides)[0] = loaded->Side1;
  (*sides)[1] = loaded->Side2;
  EXPECT_EQ(+test->TestBattle->Sides[0].KillTarget, 1);
  EXPECT_EQ(+test->TestBattle->Sides[1].KillTarget, 0);
  test->Switches.Speed = 0;
  // With the switch already on, the loop passes its first wait without a click.
  test->Switches.Run = 1;
  test->RunBattle();
  ASSERT_EQ(Drive(*test), TBattleRunStatus::Ended);
  auto results = std::make_unique<std::array<TBattleArmy, 2>>();
  auto headless = Headless((*sides)[0], (*sides)[1], *results);
  EXPECT_EQ(Hash(test->TestBattle->Sides), Hash(headless->Sides));
}

TEST_F(BattleTestRunTest, PauseAfterEveryDecisionRepeatAndEnd) {
  PlaceFiveASide();
  Test->SwitchMode(true);
  Test->Switches.Speed = 2;
  Test->RunBattle();
  Test->sbRunClick(1);
  EXPECT_EQ(Drive(*Test, 100), TBattleRunStatus::Waiting);
  EXPECT_EQ(Test->Phase(), TBattleRunPhase::WaitStep);
  // The pause turns the run switch off itself and tells the view so, once for each pause.
  EXPECT_EQ(Test->Switches.Run, 0);
  ASSERT_EQ(RunMoves, std::vector<int32_t>{0});
  // A copy, since the loop goes on writing to Turn.
  const TBattleTurn first = Test->Turn;
  ASSERT_EQ(Titles.size(), 1u);
  EXPECT_NE(Titles[0].find("Режим боя Ход: 0, армия: #" + std::to_string(first.Side)), std::string::npos);
  // Waiting holds the decision; repeat decides again for the same unit.
  EXPECT_EQ(Drive(*Test, 20), TBattleRunStatus::Waiting);
  EXPECT_EQ(Titles.size(), 1u);
  // One title is set for each decision, so the second title shows that the unit was decided for
  // again, and the equal Turn that nothing was carried out in between.
  Test->sbRepeatClick();
  EXPECT_EQ(Drive(*Test, 20), TBattleRunStatus::Waiting);
  EXPECT_EQ(Titles.size(), 2u);
  EXPECT_EQ(Test->Turn, first);
  EXPECT_FALSE(Test->RepeatRequest);
  // Run on: that decision carried out, the next one waits again.
  Test->sbRunClick(1);
  EXPECT_EQ(Drive(*Test, 1000), TBattleRunStatus::Waiting);
  EXPECT_EQ(Test->Phase(), TBattleRunPhase::WaitStep);
  EXPECT_EQ(Titles.size(), 3u);
  // Three pauses: the first decision, its repeat and the next unit's decision. The clicks that
  // switch running on are not reported.
  EXPECT_EQ(RunMoves, (std::vector<int32_t>{0, 0, 0}));
  // End: no more pauses, the result box at the end.
  Test->sbEndClick();
  ASSERT_EQ(Drive(*Test), TBattleRunStatus::Ended);
  EXPECT_EQ(Results.size(), 1u);
}

TEST_F(BattleTestRunTest, AStopEndsTheLoopWithoutResultsAndARestartReplacesIt) {
  PlaceFiveASide();
  Test->SwitchMode(true);
  Test->Switches.Speed = 1;
  Test->RunBattle();
  Test->sbRunClick(1);
  EXPECT_EQ(Test->StepBattle(), TBattleRunStatus::Waiting);
  EXPECT_EQ(Test->Phase(), TBattleRunPhase::WaitDelay);
  // At speed 1 the loop waits 1000 on the clock after a decision, and NextStepDelay gives what is
  // left of it: 600 once 400 have passed.
  EXPECT_EQ(Test->NextStepDelay(), 1000u);
  Clock += 400;
  EXPECT_EQ(Test->NextStepDelay(), 600u);
  // sbBegin from inside the running loop: the mode switch stops it, the new loop starts afresh.
  Test->SwitchMode(true);
  Test->RunBattle();
  EXPECT_EQ(Test->Phase(), TBattleRunPhase::WaitRun);
  EXPECT_EQ(Test->TestBattle->Round, 0);
  // Escape or the editor button: the loop ends at its next step, nothing shown.
  Test->StopRequest = true;
  // The request is used up by one step: Stopped is reported once, and after that the loop is idle.
  EXPECT_EQ(Test->StepBattle(), TBattleRunStatus::Stopped);
  EXPECT_EQ(Test->StepBattle(), TBattleRunStatus::Idle);
  EXPECT_TRUE(Results.empty());
}

TEST_F(BattleTestRunTest, AManualSideWaitsForItsDecision) {
  PlaceFiveASide();
  // Level 4 leaves a side's decisions to the user, here on both sides.
  Test->Switches.AILevel = {4, 4};
  Test->Switches.Speed = 0;
  Test->SwitchMode(true);
  std::vector<std::pair<int32_t, int32_t>> pointed;
  Test->View.PointAtCell = [&](int32_t x, int32_t y) { pointed.push_back({x, y}); };
  Test->RunBattle();
  Test->sbRunClick(1);
  EXPECT_EQ(Drive(*Test, 100), TBattleRunStatus::Waiting);
  ASSERT_EQ(Test->Phase(), TBattleRunPhase::WaitManual);
  EXPECT_EQ(Test->Turn.PlayerDecides, 1);
  EXPECT_EQ(Test->Switches.Run, 0);
  // The view is pointed at the acting unit's cell so that the user can see whose decision is
  // wanted.
  ASSERT_EQ(pointed.size(), 1u);
  const TUnit* acting = Battle_Unit(*Test->TestBattle, Test->Turn.Side, Test->Turn.Unit);
  ASSERT_NE(acting, nullptr);
  EXPECT_EQ(pointed[0], std::make_pair(+acting->FormationColumn, +acting->FormationRow));
  EXPECT_EQ(Drive(*Test, 20), TBattleRunStatus::Waiting);
  // The developer decides to wait: the loop runs on and carries it out.
  Test->Turn.Action = mWait;
  Test->Turn.GoalX = Test->Turn.GoalY = 0;
  // Raised after the action and goal are filled in, as the next step takes the decision from Turn
  // and lowers the flag again.
  Test->Decided = true;
  // Kept because the step may move Turn on to the next unit before HasWaited is checked.
  const int32_t side = Test->Turn.Side, unit = Test->Turn.Unit;
  EXPECT_EQ(Test->StepBattle(), TBattleRunStatus::Waiting);
  EXPECT_EQ(Test->Switches.Run, 1);
  EXPECT_FALSE(Test->Decided);
  EXPECT_EQ(+Battle_Unit(*Test->TestBattle, side, unit)->HasWaited, 1);
  // Back to the computer for both: the battle runs to its end.
  Test->Switches.AILevel = {0, 0};
  // Passes the new levels on to the battle already running, which could otherwise stop again for a
  // manual decision.
  Test->sbAILevelClick();
  Test->sbEndClick();
  EXPECT_EQ(Drive(*Test), TBattleRunStatus::Ended);
}

// The sample layout that ScenarioMaker makes loads whole and fights to its end.
TEST_F(BattleTestRunTest, TheSampleLayoutLoadsAndFights) {
  // Set by hand so that the reset made by loading a layout can be seen.
  Test->KeepDumpAI = true;
  // Switched on before loading, so that opening the file fills the disposition map too.
  Test->Switches.TestDisposition = true;
  const TBattleTestLoad load = Test->OpenFile(std::string(TV_PROGRAM_DIR) + "/Battles/Sample.bsd");
  EXPECT_FALSE(Test->KeepDumpAI);  // a layout brings no AI settings
  EXPECT_EQ(CellMap_Get(Test->DispositionMap, Cell_Make(-1, 1)), 1);
  ASSERT_TRUE(load.Taken) << load.Message;
  EXPECT_EQ(load.Message, "");
  EXPECT_EQ(+Setup->Side1.LiveCount, 5);
  EXPECT_EQ(+Setup->Side2.LiveCount, 5);
  // The second unit's level comes from the layout, so more than types and cells is loaded.
  EXPECT_EQ(+Setup->Side1.Units[1].ExperienceLevel, 2);
  for (int32_t n = 0; n < 5; ++n) EXPECT_GT(+Setup->Side2.Units[n].Health, 0) << n;
  Test->SwitchMode(true);
  Test->Switches.Speed = 0;
  Test->RunBattle();
  // The end click also gets past the first wait for the run switch, so no sbRunClick is needed.
  Test->sbEndClick();
  EXPECT_EQ(Drive(*Test), TBattleRunStatus::Ended);
  EXPECT_EQ(Results.size(), 1u);
}

}  // namespace
