// The map frame's game time: the step of each speed, the scripted waits and the campaign step
// run beside the drawing.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "campaign/CampaignDriver.h"
#include "engine/Tv6_GUI/Processor.h"
#include "landscape/Render/MapSceneArmies.h"
#include "landscape/Render/Personage.h"
#include "tests/game_map/MapTestSupport.h"

namespace game_map {
namespace {

struct TStepCase {
  float Speed;
  int32_t Ms;
  bool FreeFlow;
  int64_t Step;
};

TEST_F(MapWorld, StepFollowsSpeedExceptInFreeFlow) {
  const TStepCase cases[] = {
      {1.0f, 25, false, 1042}, {4.0f, 25, false, 4167}, {0.5f, 25, false, 521},
      {4.0f, 25, true, 1042},  {2.5f, 40, false, 4167}, {1.0f, 0, false, 0},
  };
  for (const TStepCase& c : cases) {
    MapSpeed = c.Speed;
    MapClockDivisor = Map_ClockDivisor(c.Speed);
    MapFreeFlow = c.FreeFlow;
    EXPECT_EQ(Map_ComputeStep(c.Ms, 5000), c.Step) << "speed " << c.Speed << " ms " << c.Ms;
    EXPECT_TRUE(MapNormalStep);
  }
  EXPECT_EQ(Map_ClockDivisor(1.0f), 800000);
}

TEST_F(MapWorld, ScriptedMarchStepsAtSpeedOneWhateverTheSpeed) {
  MapSpeed = 4.0f;
  MapClockDivisor = Map_ClockDivisor(4.0f);
  MapCommandQueue.push_back(TMapCommand{11, 2, 1, 1000000000, 1});
  EXPECT_EQ(Map_ComputeStep(25, 5000), 1042);
}

TEST_F(MapWorld, OneMinuteWaitEndsAtOnceWithAStepOfTen) {
  Frame();
  MapCommand_Add(12, 1, 80, 0);
  Frame();  // the wait starts; time was stopped
  EXPECT_TRUE(MapWaitActive);
  const int64_t before = State().GameClock;
  Frame();
  EXPECT_EQ(MapStep, 10);
  EXPECT_FALSE(MapNormalStep);
  EXPECT_FALSE(MapWaitActive);
  EXPECT_EQ(State().GameClock, before + 10);
}

struct TWaitCase {
  int32_t Minutes;
  int32_t Duration;
};

// A wait is timed by the real clock: the game clock lands on the wait's end when its real
// duration is over, not before, and then stops again (pause mode is on).
TEST_F(MapWorld, WaitsLastTheirRealDurationAndEndOnTheirEndTime) {
  for (const TWaitCase c : {TWaitCase{30, 2400}, TWaitCase{90, 2000}}) {
    SCOPED_TRACE(c.Minutes);
    Map_ResetState();
    Frame();
    MapCommand_Add(12, c.Minutes, c.Duration, 0);
    Frame();
    const int32_t start = MapWaitStart;
    const int64_t end = MapWaitEnd;
    EXPECT_EQ(end - State().GameClock, int64_t(c.Minutes) * 10000);
    while (MapWaitActive && int32_t(VirtualClock) - start < 10000) {
      EXPECT_LT(State().GameClock, end);
      Frame();
    }
    EXPECT_EQ(int32_t(VirtualClock) - start, c.Duration);
    EXPECT_EQ(State().GameClock, end);
    Frame();
    Frame();
    EXPECT_EQ(State().GameClock, end);
    EXPECT_TRUE(MapCommandQueue.empty());
  }
}

TEST_F(MapWorld, PausedMapKeepsItsClock) {
  const int64_t clock = State().GameClock;
  for (int i = 0; i < 100; ++i) Frame();
  EXPECT_EQ(State().GameClock, clock);
  EXPECT_EQ(MapClockStart, 0);
  MapPauseMode = false;
  Frame();
  Frame();
  EXPECT_EQ(MapStep, 1042);
  EXPECT_GT(State().GameClock, clock);
}

// The map's campaign step and the headless driver share the model's calls: the same steps give
// the same saved tables.
TEST_F(MapWorld, TwoDaysThroughTheMapAreTheDriversGame) {
  game_saves::TSaveWorld other("MapDriverTwin");
  auto scenario = game_saves::MakeScenario(6, 3);
  other.WriteScenario(*scenario, "Map");
  other.StartNew("Map");
  TimeSource = [](bool) { return VirtualClock; };  // the twin's world took the clock
  ASSERT_EQ(SavedTables_Hash(World->Session->Campaign), SavedTables_Hash(other.Session->Campaign));

  MapPauseMode = false;
  MapSpeed = 4.0f;
  MapClockDivisor = Map_ClockDivisor(4.0f);
  const int64_t end = State().GameClock + 2 * game_saves::TicksPerDay;
  std::vector<int64_t> steps;
  int32_t frames = 0;
  while (State().GameClock < end) {
    Frame();
    ASSERT_LT(++frames, 20000) << State().GameClock << " step " << MapStep << " start " << MapClockStart;
    ASSERT_FALSE(MapSuspended) << "a battle started at " << State().GameClock;
    if (MapStep > 0) steps.push_back(MapStep);
  }
  for (const int64_t step : steps) ASSERT_TRUE(CampaignDriver_Step(other.Session->Driver, step));
  EXPECT_EQ(State().GameClock, other.Session->State.GameClock);
  EXPECT_EQ(SavedTables_Hash(World->Session->Campaign), SavedTables_Hash(other.Session->Campaign));
}

// The worker steps the campaign while the main thread draws; a figure rebuilt from the step waits
// for the hand-back and is rebuilt on the main thread.
TEST_F(MapWorld, WorkerStepsBesideTheDrawingWithoutSceneCalls) {
  MapArmyRender_SetCount(MapArmies().ArmyRenderTable, State().ArmyCount + 1);
  World->Session->Scene.UpdateArmy = Map_RequestArmyUpdate;
  const std::thread::id main = std::this_thread::get_id();
  std::atomic<int32_t> foreign{0}, rebuilt{0};
  MapSceneHooks.UpdateArmy = [&](int32_t) {
    if (std::this_thread::get_id() != main) ++foreign;
    ++rebuilt;
  };
  std::atomic<int32_t> drawn{0};
  std::atomic<bool> overlapped{false};
  MapScreenLinks.RenderScene = [&](bool) {
    ++drawn;
    if (MapRenderBusy.load()) overlapped = true;
  };
  Map_StartWorker(*World->Session);
  MapPauseMode = false;
  MapSpeed = 4.0f;
  MapClockDivisor = Map_ClockDivisor(4.0f);
  const int64_t clock = State().GameClock;
  for (int i = 0; i < 500; ++i) Frame();
  EXPECT_EQ(drawn.load(), 500);
  EXPECT_TRUE(overlapped.load());
  EXPECT_GT(State().GameClock, clock);
  EXPECT_EQ(foreign.load(), 0);
  for (const TMapArmyGameRender& entry : MapArmies().ArmyRenderTable) EXPECT_EQ(entry.BeingUpdated, 0);
  EXPECT_TRUE(Map_WorkerRunning());
  MapSceneHooks = {};
}

// A load from the map marks every figure stale from the loader's thread; the map shown again
// rebuilds them before its first frame rather than one frame after it.
TEST_F(MapWorld, FiguresMarkedStaleAreRebuiltWhenTheMapIsShown) {
  MapArmyRender_SetCount(MapArmies().ArmyRenderTable, State().ArmyCount + 1);
  std::vector<int32_t> rebuilt;
  MapSceneHooks.UpdateArmy = [&](int32_t army) { rebuilt.push_back(army); };
  std::thread([] { Map_RequestArmyUpdate(1); }).join();
  ASSERT_EQ(MapArmies().ArmyRenderTable[1].BeingUpdated, 1);
  ASSERT_TRUE(rebuilt.empty());
  Map_WindowProc(GUI_WND_SHOW, nullptr);
  EXPECT_EQ(rebuilt, std::vector<int32_t>{1});
  EXPECT_EQ(MapArmies().ArmyRenderTable[1].BeingUpdated, 0);
  MapSceneHooks = {};
}

TEST_F(MapWorld, ThrowingWorkerStepIsReportedOnceAndTheMapRuns) {
  Map_SetAmbient(false);
  MapAmbientEmitters = {TMapAmbience{0, 0, 0, 1, 2}};
  std::atomic<int32_t> throws{0};
  MapAmbience_Play = [&](int32_t, bool) {
    ++throws;
    throw std::runtime_error("ambient loop failed");
  };
  Map_StartWorker(*World->Session);
  MapPauseMode = false;
  testing::internal::CaptureStderr();
  for (int i = 0; i < 20; ++i) Frame();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_GT(throws.load(), 1);
  EXPECT_TRUE(Map_WorkerRunning());
  size_t reports = 0;
  for (size_t at = err.find("Main AI Error"); at != std::string::npos; at = err.find("Main AI Error", at + 1))
    ++reports;
  EXPECT_EQ(reports, 1u) << err;
  EXPECT_NE(err.find("ambient loop failed"), std::string::npos);
}

TEST_F(MapWorld, FrameDoesNotWaitOnAnEndedWorker) {
  Map_StartWorker(*World->Session);
  Map_StopWorker();
  MapPauseMode = false;
  Frame();
  Frame();
  EXPECT_EQ(MapStep, 1042);
  EXPECT_FALSE(MapRenderBusy.load());
}

}  // namespace
}  // namespace game_map

namespace game_map {
namespace {

TEST_F(MapWorld, NoticeNamingNothingOnTheMapIsSkippedWithOneLine) {
  World->Session->Outcome.Notices = {TNotice{1, 1, 2, 0}, TNotice{3, 99, 1, 0}, TNotice{2, 1, 2, -5}};
  testing::internal::CaptureStderr();
  Frame();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(World->Session->Outcome.Notices.empty());
  EXPECT_NE(err.find("kind 3 naming 99, 1, 0"), std::string::npos) << err;
  EXPECT_NE(err.find("kind 2 naming 1, 2, -5"), std::string::npos) << err;
  EXPECT_EQ(err.find("kind 1"), std::string::npos) << err;
}

}  // namespace
}  // namespace game_map
