// The scripted map command queue: what each command does when it starts, how long it holds the
// head, and how it gates game time.
#include <gtest/gtest.h>

#include <functional>

#include "game/Map/MapInput.h"
#include "tests/game_map/MapTestSupport.h"

namespace game_map {
namespace {

struct TInstantCase {
  uint8_t Type;
  std::function<bool()> Effect;
};

TEST_F(MapWorld, InstantCommandsTakeEffectAndLeaveInTheirFrame) {
  const TInstantCase cases[] = {
      {7, [] { return !MapClicksEnabled; }},
      {8, [] { return MapClicksEnabled; }},
      {9, [] { return !MapInputEnabled; }},
      {10, [] { return MapInputEnabled; }},
      {13, [] { return MapFreeFlow && !MapPauseMode; }},
      {14, [] { return !MapFreeFlow && MapPauseMode; }},
      {21, [] { return MapNoticesOff; }},
      {22, [] { return !MapNoticesOff; }},
  };
  MapFrameLinks.SetPause = [](bool on) { MapPauseMode = on; };
  MapCommandLinks.SetPause = MapFrameLinks.SetPause;
  for (const TInstantCase& c : cases) MapCommand_Add(c.Type, 0, 0, 0);
  for (const TInstantCase& c : cases) {
    const size_t before = MapCommandQueue.size();
    MapCommand_Run();
    EXPECT_TRUE(c.Effect()) << "type " << int(c.Type);
    EXPECT_EQ(MapCommandQueue.size(), before - 1) << "type " << int(c.Type);
  }
}

TEST_F(MapWorld, EmptiedQueueAsksForTheStoryCheck) {
  MapCommand_Add(5, 3, 2000, 0);
  Event_CheckDue = false;
  MapCommand_Run();
  EXPECT_FALSE(MapCommand_TimeRuns());  // the type-5 hold stops game time
  VirtualClock += 1999;
  MapCommand_Run();
  EXPECT_EQ(MapCommandQueue.size(), 1u);
  EXPECT_FALSE(Event_CheckDue);
  VirtualClock += 1;
  MapCommand_Run();
  EXPECT_TRUE(MapCommandQueue.empty());
  EXPECT_TRUE(Event_CheckDue);
  EXPECT_TRUE(MapCommand_TimeRuns());
}

TEST_F(MapWorld, FadeHidesTheHeroUntilTheFadeBack) {
  MapCommand_Add(15, 0, 1000, 0);
  MapCommand_Add(16, 0, 1000, 0);
  Frame();
  EXPECT_EQ(State().ArmyTable[0].Alive, 0);
  EXPECT_TRUE(MapFadeOn);
  EXPECT_FALSE(MapCommand_TimeRuns());
  Frame(1000);
  Frame();  // 16 starts
  EXPECT_EQ(MapCommandQueue.front().Type, 16);
  EXPECT_EQ(State().ArmyTable[0].Alive, 1);
  EXPECT_FALSE(MapFadeOn);
}

TEST_F(MapWorld, MarchToTheHerosOwnBuildingEndsAfterOneMillisecond) {
  int32_t marches = 0;
  MapFrameLinks.StartMarch = [&](const std::array<float, 3>&, int32_t, int32_t) {
    ++marches;
    return true;
  };
  State().ArmyTable[0].Building = 2;
  MapCommand_Add(11, 2, 1, 1);
  Frame();
  EXPECT_EQ(marches, 0);
  // Still the march target, so the entry check opens the building he stands in.
  EXPECT_EQ(MapTargetBuilding, 2);
  ASSERT_EQ(MapCommandQueue.size(), 1u);
  Frame(1);
  EXPECT_TRUE(MapCommandQueue.empty());
}

// A story that sends the hero into a building makes it the march target, as a click on it does:
// arriving there opens it. A march to a point or an army forgets an earlier building.
TEST_F(MapWorld, AStoryMarchTakesItsTargetInPlaceOfTheOldOne) {
  MapFrameLinks.StartMarch = [](const std::array<float, 3>&, int32_t, int32_t) { return true; };
  const struct {
    int32_t Index, Kind, Building;
  } cases[] = {{2, 1, 2}, {1, 2, 0}, {1, 3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kind);
    MapTargetBuilding = 5;
    MapCommand_Add(11, c.Index, 1, c.Kind);
    Frame();
    EXPECT_EQ(MapTargetBuilding, c.Building);
    MapCommandQueue.clear();
  }
}

// A march to a map point in a free-flow scene has nothing at the point that stops the hero: it
// ends when his path does, and the queue lets the map go on.
TEST_F(MapWorld, MarchToAMapPointEndsOnArrival) {
  MapFreeFlow = true;
  TPF_Tracker& tracker = State().Paths.ArmyTrackerTable[0];
  MapFrameLinks.StartMarch = [&](const std::array<float, 3>& point, int32_t army, int32_t building) {
    EXPECT_EQ(point[0], float(game_saves::WorldSide / 2));
    EXPECT_EQ(army, 0);
    EXPECT_EQ(building, 0);
    tracker.PathLength = 12;
    return true;
  };
  MapCommand_Add(11, 1, 1, 2);
  Frame();
  ASSERT_EQ(MapCommandQueue.size(), 1u);
  EXPECT_EQ(MapCommandQueue.front().Duration, 1000000000);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(MapCommandQueue.size(), 1u);
  tracker.PathLength = 0;  // arrived
  Frame();
  EXPECT_TRUE(MapCommandQueue.empty());
  EXPECT_TRUE(MapInputEnabled);
}

// A story that sends the hero without a free-flow scene: under the march no game time would run,
// so he would never arrive and the keys would stay locked. The march leaves the queue at once,
// his path kept, and the map's time and keys are back.
TEST_F(MapWorld, MarchOutsideAFreeFlowSceneLeavesTheHeroHisPathAndTheKeys) {
  TPF_Tracker& tracker = State().Paths.ArmyTrackerTable[0];
  int32_t marches = 0;
  MapFrameLinks.StartMarch = [&](const std::array<float, 3>&, int32_t, int32_t) {
    ++marches;
    tracker.PathLength = 12;
    return true;
  };
  ASSERT_FALSE(MapFreeFlow);
  MapCommand_Add(11, 1, 1, 2);
  Frame();
  EXPECT_EQ(marches, 1);
  EXPECT_TRUE(MapCommandQueue.empty());
  EXPECT_TRUE(MapCommand_TimeRuns());
  EXPECT_EQ(tracker.PathLength, 12);
}

TEST_F(MapWorld, MarchToATargetNotOnTheMapIsSkipped) {
  int32_t marches = 0;
  MapFrameLinks.StartMarch = [&](const std::array<float, 3>&, int32_t, int32_t) { return ++marches > 0; };
  testing::internal::CaptureStderr();
  MapCommand_Add(11, 99, 1, 3);
  MapCommand_Add(11, -4, 1, 1);
  MapCommand_Add(40, 0, 0, 0);
  for (int i = 0; i < 4; ++i) Frame(1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(marches, 0);
  EXPECT_TRUE(MapCommandQueue.empty());
  EXPECT_NE(err.find("target 99 of kind 3"), std::string::npos) << err;
  EXPECT_NE(err.find("type 40"), std::string::npos) << err;
}

TEST_F(MapWorld, RampAndEndOfSceneFadeEveryEffectOut) {
  EXPECT_EQ(MapCommand_Ramp(500, 1000), 127);
  EXPECT_EQ(MapCommand_Ramp(5000, 1000), 255);
  EXPECT_EQ(MapCommand_Ramp(-5, 1000), 0);
  EXPECT_EQ(MapCommand_Ramp(10, 0), 255);
  EXPECT_EQ(MapCommand_Ramp(500000, 1000000), 255);
  MapCommand_Add(17, 0, 1000, 0);
  MapCommand_Add(23, 0, 1000, 0);
  Frame();
  EXPECT_TRUE(MapBarsOn);
  Frame(1000);
  Frame();
  EXPECT_FALSE(MapBarsOn);
  EXPECT_EQ(MapBarsStart, int32_t(VirtualClock));
  EXPECT_EQ(MapBarsDuration, 1000);
}

}  // namespace
}  // namespace game_map
