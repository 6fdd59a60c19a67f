// The sample world's scenarios on their passability as the game draws it (the MAP pipe's index
// picture of the generated models at the world's building scale, on the offscreen device): a
// click on any building an army can enter, from the open ground before its gate, gives the hero a
// march that ends inside it, and that ground is reached on foot from the hero's start. A click
// sends the hero to the vertex under the building's middle, so the lane through the gate must
// hold that vertex wherever the building stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "campaign/ArmyMovement.h"
#include "campaign/PathGrid.h"
#include "engine/Tv6_System/ErrorText.h"
#include "game/Map/MapInput.h"
#include "game/Map/MapPassability.h"
#include "landscape/PickCodes.h"
#include "tests/game_map/MapSampleGame.h"
#include "tests/game_map/MapTestSupport.h"
#include "tests/sampleworld/SampleMapPass.h"

namespace game_map {
namespace {

class SampleGates : public ::testing::TestWithParam<const char*> {
 protected:
  void TearDown() override {
    Map_BindSession(nullptr);
    TimeSource_Reset();
  }

  // The ground before the building's gate, which faces its model's +z: the first vertex along
  // that way past every vertex the building covers that an army may stand on; 0 when none lies
  // within reach.
  uint32_t BeforeTheGate(int32_t building) const {
    const TMapState& map = *game_.Map;
    const TMapBuilding& b = map.MapBuildings[size_t(building)];
    const float dx = std::sin(b.Angle), dz = std::cos(b.Angle);
    constexpr int32_t kReach = 24;
    auto at = [&](int32_t d) {
      return MapPoint_Pack(int32_t(std::lrint(b.X + dx * float(d))),
                           int32_t(std::lrint(b.Z + dz * float(d))));
    };
    auto covering = [&](uint32_t p) {
      return map.MapVertices(MapPoint_X(p), MapPoint_Y(p)).CoveringBuilding;
    };
    int32_t past = 1;
    for (int32_t d = 0; d <= kReach; ++d)
      if (covering(at(d)) == building) past = d + 1;
    for (int32_t d = past; d <= kReach; ++d) {
      const uint32_t p = at(d);
      if (covering(p) == 0 && PathMap_GetCell(game_.Session->State, p) != 0) return p;
    }
    return 0;
  }

  // The cells of the path grid's region holding the point; the whole grid's walkable cells.
  int32_t RegionCells(uint32_t point, int32_t& walkable) {
    TCampaignState& state = game_.Session->State;
    const int32_t region = PathMap_Region(state, point);
    const std::vector<int32_t>& regions = state.Paths.Regions;
    walkable = int32_t(regions.size() - size_t(std::count(regions.begin(), regions.end(), 0)));
    return region == 0 ? 0 : int32_t(std::count(regions.begin(), regions.end(), region));
  }

  TSampleGame game_;
  sampleworld::TSampleMapPass pass_;
};

TEST_P(SampleGates, AClickOnEveryEnterableBuildingMarchesTheHeroInThroughItsGate) {
  ASSERT_TRUE(game_.Start(GetParam())) << Engine_ErrorText();
  ASSERT_TRUE(pass_.Open(game_.Rules.get()));
  TMapState& map = *game_.Map;
  TGameSession& session = *game_.Session;
  TCampaignState& state = session.State;
  pass_.AddMap(map);
  // The map's first frame: the pass over the drawn picture, the event points' blocks, the plans.
  const TBridgeDecks decks = MapScene_BridgeDecks(pass_.Context);
  session.Hooks.Land_CalkPassability = [&] { pass_.Calk(map, decks); };
  MapPassability_Redo(session, nullptr);
  Map_BindSession(&session);
  Map_ResetState();
  // Every building is reached on foot from where the hero starts: no river without its bridge,
  // no cliff between.
  const TGameArmy& heroAtStart = state.ArmyTable[0];
  const int32_t home = PathMap_Region(state, MapPoint_Pack(heroAtStart.CellX, heroAtStart.CellY));
  ASSERT_NE(home, 0) << "the hero starts on ground no army may stand on";

  int32_t enterable = 0;
  for (int32_t b = 1; b <= map.MapBuildingCount; ++b) {
    const TMapBuilding& building = map.MapBuildings[size_t(b)];
    // A bridge is walked over, not entered; a model of collision alone is no building to enter.
    if (building.Category == BRIDGE_CATEGORY || Building_ModelCollision(map, pass_.World, b)) continue;
    ++enterable;
    const std::string name = "building " + std::to_string(b) + " (category " +
                             std::to_string(building.Category) + ") at " + std::to_string(building.X) + ", " +
                             std::to_string(building.Z);
    const uint32_t start = BeforeTheGate(b);
    ASSERT_NE(start, 0u) << name << ": no ground before the gate";
    // Open country, not a clearing that a wood or the water shuts in.
    int32_t walkable = 0;
    EXPECT_GE(RegionCells(start, walkable), walkable / 10) << name << ": its gate is shut in";
    EXPECT_EQ(PathMap_Region(state, start), home) << name << ": the hero cannot walk there from his start";
    TGameArmy& hero = state.ArmyTable[0];
    hero.Position[0] = float(MapPoint_X(start)), hero.Position[2] = float(MapPoint_Y(start));
    hero.CellX = int16_t(MapPoint_X(start)), hero.CellY = int16_t(MapPoint_Y(start));
    hero.Building = 0;

    Map_MarchOrder(Pick_Code(TPickClass::Building, b), {});
    EXPECT_TRUE(Army_HasPath(state, 0)) << name << ": a click on it gives no march";
    const TPF_Tracker& path = state.Paths.ArmyTrackerTable[0];
    if (Army_HasPath(state, 0) && path.LastWayPoint >= 0 &&
        size_t(path.LastWayPoint) < path.WayPoints.size()) {
      const uint32_t end = path.WayPoints[size_t(path.LastWayPoint)];
      EXPECT_EQ(end, session.Context.PlayerDestination) << name;
      // An army goes in on a vertex of the building it may stand on.
      const TMapVertex& last = map.MapVertices(MapPoint_X(end), MapPoint_Y(end));
      // Copies: the vertex record is packed, and the checks take their values by reference.
      const int32_t covering = last.CoveringBuilding, passability = last.PassabilityCopy;
      EXPECT_EQ(covering, b) << name << ": the march ends outside it";
      EXPECT_NE(passability, 0) << name;
    }
    Army_ResetPath(state, 0);
  }
  EXPECT_GE(enterable, 5) << "the town, the castle, the villages and the mill";
}

INSTANTIATE_TEST_SUITE_P(Scenarios, SampleGates,
                         ::testing::Values("Sample.Zvl", "CampaignA.Zvl", "CampaignB.Zvl", "Bench.Zvl",
                                           "Scenario01_Prologue.Zvl"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           const std::string file = info.param;
                           return file.substr(0, file.find('.'));
                         });

}  // namespace
}  // namespace game_map
