// The passability of a start made on the loading thread: the device draws the buildings' index
// picture on the main thread only, so the buildings reach the path grid at the map's first frame,
// with the event points' blocks laid over them again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "campaign/PathGrid.h"
#include "game/Map/MapPassability.h"
#include "game/Shell/DecisionLog.h"
#include "game/Shell/GameSession.h"
#include "landscape/Passability.h"
#include "landscape/PickCodes.h"
#include "landscape/Terrain.h"
#include "tests/game_map/MapTestSupport.h"

namespace game_map {
namespace {

class MapPassability : public MapWorld {
 protected:
  void SetUp() override {
    MapWorld::SetUp();
    TGameSession& session = *World->Session;
    TMapState& map = session.Map;
    const int32_t n = Land_MapSide(map);
    // The picture the device would draw: building 1 as the three by three vertices of its entrance.
    picture_.assign(size_t(2 * (n + 1)) * size_t(2 * (n + 1)), 0);
    const TMapBuilding& building = map.MapBuildings[1];
    for (int32_t x = building.CellX - 1; x <= building.CellX + 1; ++x)
      for (int32_t z = building.CellZ - 1; z <= building.CellZ + 1; ++z)
        for (int32_t d = 0; d < 4; ++d)
          picture_[size_t(2 * (n - z) + d / 2) * size_t(2 * (n + 1)) + size_t(2 * x + d % 2)] =
              uint16_t(PICK_ENTRANCE_BASE + 1);
    auto pass = [this, &map, n](bool drawn) {
      TPassabilitySources sources;
      if (drawn)
        sources.RenderIndexPicture = [this, n](TIndexPicture& out) {
          out = TIndexPicture{picture_.data(), 2 * (n + 1), 2 * (n + 1), 2 * (n + 1)};
          return true;
        };
      Land_CalkPassability(map, TTerrainState{}, {}, sources);
    };
    const std::thread::id main = std::this_thread::get_id();
    MapPassabilityLinks.CanDraw = [main] { return std::this_thread::get_id() == main; };
    MapPassabilityLinks.Draw = [this, pass] { ++draws_, pass(true); };
    MapPassabilityLinks.Ground = [this, pass] { ++grounds_, pass(false); };
    session.Hooks.Land_CalkPassability = MapPassability_Calk;
    MapScreenLinks.FinishStart = [&session] { MapPassability_Finish(session); };
  }
  void TearDown() override {
    MapPassabilityLinks = {};
    MapPassability_Reset();
    MapWorld::TearDown();
  }
  // The start's rebuild of the path grid on a thread of its own, as the loading thread runs it.
  void RebuildOnLoadingThread() {
    std::thread loading([this] { PathMap_Rebuild(World->Session->Campaign); });
    loading.join();
  }
  uint16_t Grid(int32_t x, int32_t z) { return PathMap_GetCell(State(), MapPoint_Pack(x, z)); }

  std::vector<uint16_t> picture_;
  int32_t draws_ = 0, grounds_ = 0;
};

TEST_F(MapPassability, BuildingsLeftOutByTheLoadingThreadReachTheGridAtTheFirstFrame) {
  TMapState& map = World->Session->Map;
  const TMapBuilding& building = map.MapBuildings[1];
  // A blocked event point away from the building: the whole pass must not open it again.
  TMapPoint& point = map.MapPoints[1];
  point.Radius = 3;
  point.CellX = int16_t(point.X), point.CellZ = int16_t(point.Z);
  State().PointStates[1].Blocked = 1;
  for (int32_t x = 0; x <= Land_MapSide(map); ++x)
    for (int32_t z = 0; z <= Land_MapSide(map); ++z) map.MapVertices(x, z).MoveCost = 5;

  RebuildOnLoadingThread();
  EXPECT_EQ(draws_, 0);
  EXPECT_EQ(grounds_, 1);
  EXPECT_EQ(map.MapVertices(building.CellX, building.CellZ).CoveringBuilding, 0);
  EXPECT_EQ(Grid(building.CellX, building.CellZ), 5);

  Frame();
  EXPECT_EQ(draws_, 1);
  EXPECT_EQ(map.MapVertices(building.CellX, building.CellZ).CoveringBuilding, 1);
  // A named building's entrance costs two more than its ground.
  EXPECT_EQ(Grid(building.CellX, building.CellZ), 7);
  EXPECT_EQ(Grid(point.CellX, point.CellZ), 0);
  EXPECT_EQ(Grid(point.CellX + 3, point.CellZ), 0);
  EXPECT_EQ(Grid(point.CellX + 4, point.CellZ), 5);

  // Once drawn, later frames leave it; a rebuild on the main thread draws at once.
  Frame();
  EXPECT_EQ(draws_, 1);
  PathMap_Rebuild(World->Session->Campaign);
  EXPECT_EQ(draws_, 2);
  Frame();
  EXPECT_EQ(draws_, 2);
}

// The plans after the first frame's pass start the armies' turns at the frame's milliseconds: the
// decision log holds them before the grid, so that a replay plans at the same moment.
TEST_F(MapPassability, TheFirstFramesMillisecondsAreLoggedBeforeItsGrid) {
  const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "first-frame-decisions.log";
  ASSERT_TRUE(DecisionLog_Open(path.string()));
  RebuildOnLoadingThread();
  VirtualClock = 4321;
  const uint32_t ms = GameSession_Milliseconds(*World->Session);
  ASSERT_TRUE(MapPassability_Finish(*World->Session));
  DecisionLog_Close();
  std::ifstream file(path);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<TDecisionLine> lines;
  std::string error;
  ASSERT_TRUE(DecisionLog_Parse(text, lines, error)) << error;
  const auto grid =
      std::find_if(lines.begin(), lines.end(), [](const TDecisionLine& l) { return l.Verb == "grid"; });
  ASSERT_NE(grid, lines.end()) << text;
  const auto lastMs = std::find_if(std::make_reverse_iterator(grid), lines.rend(),
                                   [](const TDecisionLine& l) { return l.Verb == "ms"; });
  ASSERT_NE(lastMs, lines.rend()) << text;
  EXPECT_EQ(lastMs->Int(0), int64_t(ms)) << text;
}

TEST_F(MapPassability, WithoutADeviceTheGroundIsAllAndNothingIsLeftDue) {
  MapPassabilityLinks.CanDraw = nullptr;
  MapPassabilityLinks.Draw = nullptr;
  RebuildOnLoadingThread();
  EXPECT_EQ(grounds_, 1);
  EXPECT_FALSE(MapPassability_Finish(*World->Session));
  EXPECT_EQ(grounds_, 1);
}

}  // namespace
}  // namespace game_map
