// The map scene's game routines: roster snapshots, the army tables freed, the walk and relax
// animations and the day and night ambient loops; and the pending battle and building arrival.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "campaign/Relations.h"
#include "game/Front/PendingBattles.h"
#include "landscape/Render/MapSceneArmies.h"
#include "landscape/Render/Personage.h"
#include "tests/game_map/MapTestSupport.h"

namespace game_map {
namespace {

TEST(MapRoster, CopyIsUnchangedUntilAUnitChanges) {
  // Zeroed memory makes each place start as empty, with TypeIndex 0, and gives the fields not set
  // below a known value.
  auto roster = std::make_unique<TArmyUnits>();
  std::memset(roster.get(), 0, sizeof *roster);
  roster->Place(1).TypeIndex = 3;
  roster->Place(2).TypeIndex = 1;
  roster->Place(2).Equipment[0] = 7;
  auto snapshot = std::make_unique<TArmyUnits>();
  Army_CopyRoster(*roster, *snapshot);
  EXPECT_FALSE(Army_RosterChanged(*roster, *snapshot));

  // Each entry makes one kind of difference. The bonus entry flips a single bit, and "hired" and
  // "dismissed" change whether a place is filled at all: 5 goes from empty to type 2, and 2 from
  // type 1 to empty.
  const std::vector<std::pair<const char*, void (*)(TArmyUnits&)>> changes = {
      {"item", [](TArmyUnits& r) { r.Place(2).Equipment[0] = 8; }},
      {"bonus", [](TArmyUnits& r) { r.Place(1).BonusSet[3] ^= 4; }},
      {"stats", [](TArmyUnits& r) { r.Place(1).CurrentStats.Hits += 1; }},
      {"weapon", [](TArmyUnits& r) { r.Place(2).Weapon[1] = 2; }},
      {"hired", [](TArmyUnits& r) { r.Place(5).TypeIndex = 2; }},
      {"dismissed", [](TArmyUnits& r) { r.Place(2).TypeIndex = 0; }},
  };
  for (const auto& [what, change] : changes) {
    // A fresh copy for each change, so that an earlier change cannot be the one that is noticed.
    auto current = std::make_unique<TArmyUnits>(*roster);
    change(*current);
    EXPECT_TRUE(Army_RosterChanged(*current, *snapshot)) << what;
  }
}

TEST(MapAmbience, DayAndNightSwitchAtTheirMinutes) {
  // Minutes since the start and the expected part: 1 by day, 2 by night. Minute 406 is 6:46 and
  // 1210 is 20:10; 1440 + 406 is 6:46 on the second day, so the part must follow the minute within
  // the day.
  const std::pair<int32_t, int32_t> cases[] = {{0, 2},    {405, 2},  {406, 1},       {1209, 1},
                                               {1210, 2}, {1439, 2}, {1440 + 406, 1}};
  // The clock counts 10000 to the minute. Adding 9999 takes the last tick of the minute, which
  // must still belong to the same part as its first.
  for (const auto& [minute, part] : cases)
    EXPECT_EQ(Map_DayPart(int64_t(minute) * 10000 + 9999), part) << minute;
}

TEST(MapAmbience, TheListenerStandsAtTheEyeFacingTheLookedAtPoint) {
  for (const float pitch : {0.0f, 0.6f, 1.2f}) {
    SCOPED_TRACE(pitch);
    // The camera looks at (10, 0, 20) from 100 units along its own y axis. With no pitch the eye
    // is at (10, 100, 20), straight above that point.
    const TMatrix4 camera = Matrix_Multiply(Matrix_RotationX(pitch), Matrix_Translation(10, 0, 20));
    const TMapListener at = Map_ListenerAt(camera, 100);
    const TVec4 eye = Vec4_Transform({0, 100, 0, 1}, camera);
    EXPECT_NEAR(at.Eye.x, eye.x, 1e-3);
    EXPECT_NEAR(at.Eye.y, eye.y, 1e-3);
    EXPECT_NEAR(at.Eye.z, eye.z, 1e-3);
    EXPECT_NEAR(Vec3_Dot(at.Facing, at.Facing), 1, 1e-4);
    EXPECT_NEAR(Vec3_Dot(at.Up, at.Up), 1, 1e-4);
    EXPECT_NEAR(Vec3_Dot(at.Up, at.Facing), 0, 1e-4);
    // Zero is allowed because at pitch 0 the facing points straight down, and an up vector at
    // right angles to it lies flat.
    EXPECT_GE(at.Up.y, 0);
    // The facing reaches the looked-at point from the eye.
    const TVec4 point = Vec4_Transform({0, 0, 0, 1}, camera);
    // The facing has length 1, so 100 times it spans the camera distance. An error of 1e-4 in the
    // facing grows to 1e-2 here, hence the wider tolerance.
    EXPECT_NEAR(at.Eye.x + 100 * at.Facing.x, point.x, 1e-2);
    EXPECT_NEAR(at.Eye.z + 100 * at.Facing.z, point.z, 1e-2);
  }
}

TEST_F(MapWorld, AmbientLoopsRestartOnlyWhenThePartOfTheDayChanges) {
  std::vector<std::pair<int32_t, bool>> calls;
  // Switching off first leaves no part of the day in force, so the first switch-on below counts as
  // a change.
  Map_SetAmbient(false);
  // Slot 11 is the loop of part 2 and slot 12 that of part 1, as the calls below show.
  MapAmbientEmitters = {TMapAmbience{0, 0, 0, 11, 12}};
  MapAmbience_Play = [&](int32_t slot, bool play) { calls.emplace_back(slot, play); };
  State().GameClock = 405LL * 10000;
  EXPECT_EQ(Map_SetAmbient(true), 2);
  // The loop of the other part is stopped before the current one is started.
  EXPECT_EQ(calls, (std::vector<std::pair<int32_t, bool>>{{12, false}, {11, true}}));
  calls.clear();
  EXPECT_EQ(Map_SetAmbient(true), 2);
  EXPECT_TRUE(calls.empty());
  State().GameClock = 406LL * 10000;
  EXPECT_EQ(Map_SetAmbient(true), 1);
  EXPECT_EQ(calls, (std::vector<std::pair<int32_t, bool>>{{11, false}, {12, true}}));
  calls.clear();
  Map_SetAmbient(false);
  // Switching off stops both slots, whichever of them was playing.
  EXPECT_EQ(calls, (std::vector<std::pair<int32_t, bool>>{{11, false}, {12, false}}));
}

TEST_F(MapWorld, StandingArmiesRelaxAndMarchingOnesWalk) {
  // The table needs one entry more than ArmyCount, since the armies run from 0, the hero, up to
  // and including ArmyCount.
  MapArmyRender_SetCount(MapArmies().ArmyRenderTable, State().ArmyCount + 1);
  for (TMapArmyGameRender& entry : MapArmies().ArmyRenderTable) entry.Shown = 1;
  MapArmies_Animate(0);
  for (int32_t a = 0; a <= State().ArmyCount; ++a) {
    if (State().ArmyTable[size_t(a)].Alive) {
      EXPECT_EQ(MapArmies().ArmyRenderTable[size_t(a)].AnimationName, "relax");
    }
  }
  // The path stays set to the end of the test, so the return to "relax" further down comes from
  // the zero argument alone.
  State().Paths.ArmyTrackerTable[0].PathLength = 10;
  MapArmies_Animate(1042);
  EXPECT_EQ(MapArmies().ArmyRenderTable[0].AnimationName, "walk");
  MapArmies_Animate(0);
  EXPECT_EQ(MapArmies().ArmyRenderTable[0].AnimationName, "relax");
  MapArmies().ArmyRenderTable.clear();
}

TEST_F(MapWorld, ClearArmiesEmptiesEveryArmyTable) {
  std::vector<int32_t> removed;
  MapSceneHooks.RemoveArmy = [&](int32_t army, bool) { removed.push_back(army); };
  // Read before the tables are cleared. Armies 0 to count are removed, which makes count + 1
  // calls.
  const int32_t count = State().ArmyCount;
  MapScene_ClearArmies(true);
  EXPECT_EQ(removed.size(), size_t(count) + 1);
  EXPECT_TRUE(State().ArmyTable.empty());
  EXPECT_TRUE(State().ArmyUnitsTable.empty());
  EXPECT_TRUE(State().Paths.ArmyTrackerTable.empty());
  EXPECT_TRUE(State().ArmyRelationTable.empty());
  removed.clear();
  // With the tables already empty a second clear finds no army to remove.
  MapScene_ClearArmies(true);
  EXPECT_TRUE(removed.empty());
  // The hook holds a reference to the local list and TearDown does not reset MapSceneHooks, so it
  // must go before the test returns.
  MapSceneHooks = {};
}

// A building without defenders ahead of an army in the queue is dropped for the army's battle;
// alone it passes to the hero without a battle.
TEST_F(MapWorld, PendingBattleServesTheFirstOpponent) {
  TCampaignState& state = State();
  // The garrison of a building is an army in the same table, at an index past ArmyCount. In the
  // queue a positive number names an army and a negative one a building.
  const int32_t garrison = Target_Index(state, 1);
  state.ArmyTable[size_t(garrison)].UnitCount = 0;
  int32_t opponent = 0, loadings = 0;
  MapScreenLinks.PrepareBattle = [&](int32_t o) { opponent = o; };
  MapScreenLinks.ShowBattleLoading = [&] { ++loadings; };

  PendingBattleQueue = {-1, 2};
  EXPECT_TRUE(Map_BattleStart());
  EXPECT_EQ(opponent, 2);
  EXPECT_EQ(loadings, 1);
  EXPECT_EQ(std::count(PendingBattleQueue.begin(), PendingBattleQueue.end(), -1), 0);

  // Zeroed so that the 2 from the battle before cannot pass for a new call.
  opponent = 0;
  PendingBattleQueue = {-1};
  EXPECT_FALSE(Map_BattleStart());
  EXPECT_EQ(opponent, 0);
  EXPECT_EQ(state.BuildingStateTable[1].OwnerArmy, 0);

  // A defended building is fought by its garrison.
  const int32_t defenders = Target_Index(state, 2);
  ASSERT_GT(state.ArmyTable[size_t(defenders)].UnitCount, 0);
  PendingBattleQueue = {-2, 3};
  EXPECT_TRUE(Map_BattleStart());
  EXPECT_EQ(opponent, defenders);
  EXPECT_GT(opponent, state.ArmyCount);

  testing::internal::CaptureStderr();
  // 77 and building 40 name nothing in this small world and are reported; 0 is the hero himself.
  // All three are passed over and army 3 is served.
  PendingBattleQueue = {77, -40, 0, 3};
  EXPECT_TRUE(Map_BattleStart());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(opponent, 3);
  EXPECT_NE(err.find("army 77"), std::string::npos) << err;
  EXPECT_NE(err.find("building 40"), std::string::npos) << err;
}

TEST_F(MapWorld, ArrivalAtABuildingLeadsInOrToItsDefenders) {
  int32_t target = 0;
  // The link reads the local by reference, so setting target later changes the hero's goal.
  MapFrameLinks.TargetBuilding = [&] { return target; };
  // Starts at -1 so that the 0 expected after the first call must have been written by it.
  int32_t kind = -1;
  EXPECT_FALSE(Map_BuildingEntryCheck(0, kind));
  EXPECT_EQ(kind, 0);
  TCampaignState& state = State();
  state.BuildingStateTable[2].OwnerArmy = -1;
  // Building 2 is not yet the hero's target, so being there does not lead in.
  EXPECT_FALSE(Map_BuildingEntryCheck(2, kind));
  target = 2;
  EXPECT_TRUE(Map_BuildingEntryCheck(2, kind));
  EXPECT_EQ(kind, 1);
  // A closed entrance refuses the same building that let the hero in just before.
  state.BuildingStateTable[2].EntranceClosed = 1;
  EXPECT_FALSE(Map_BuildingEntryCheck(2, kind));
  EXPECT_FALSE(Map_BuildingEntryCheck(99, kind));
}

}  // namespace
}  // namespace game_map

namespace game_map {
namespace {

// The changed-building mark belongs to the model (contacts read it, saves keep it): the figures
// show each building change once and leave the mark as it is.
TEST_F(MapWorld, BuildingChangeIsShownOnceAndTheMarkKept) {
  std::vector<std::pair<int32_t, int32_t>> plates;
  MapSceneHooks.AddToPlate = [&](int32_t building, int32_t army) { plates.emplace_back(building, army); };
  TGameArmy& army = State().ArmyTable[2];
  army.Alive = 1;
  army.Building = 3;
  army.BuildingChanged = 1;
  // With a zero argument no change is shown, and it is still waiting for the next call.
  MapArmies_UpdateModels(0);
  EXPECT_TRUE(plates.empty());
  MapArmies_UpdateModels(1042);
  // The mark is still 1 here, so the figures must remember for themselves that they have shown
  // this change.
  MapArmies_UpdateModels(1042);
  EXPECT_EQ(plates, (std::vector<std::pair<int32_t, int32_t>>{{3, 2}}));
  EXPECT_EQ(army.BuildingChanged, 1);
  MapSceneHooks = {};
}

}  // namespace
}  // namespace game_map
