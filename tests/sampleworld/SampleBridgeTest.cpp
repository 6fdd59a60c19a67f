// The "Sample" map's passability made through the MAP pipe with the generated world, as the game
// makes it: the old bridge's deck carries an army's path over the river; without the decks the
// river is crossed only far away, at the ford. An army walking that path stands on the deck, at
// the height the game's scene gives it and the headless runs read from the model file.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "campaign/ArmyMovement.h"
#include "campaign/EconomySupport.h"
#include "campaign/PathGrid.h"
#include "engine/Tv6_PathFinder/Tv6_PathFinder.h"
#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Global/Folders.h"
#include "landscape/ScenarioReader.h"
#include "landscape/Surface.h"
#include "tests/sampleworld/BenchScenarioGame.h"
#include "tests/sampleworld/SampleMapPass.h"
#include "tests/sampleworld/SampleRules.h"

namespace sampleworld {
namespace {

class SampleBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine_ClearErrorText();
    SampleWorld_LoadRules(data_, *rules_);
    ASSERT_TRUE(pass_.Open(rules_.get()));
    TScenarioReadContext read;
    read.Data = &data_;
    read.Rules = rules_.get();
    ASSERT_TRUE(Map_ReadScenario(*map_, EnginePath("Scenarios") + "\\Sample.Zvl", read))
        << Engine_ErrorText();
    pass_.AddMap(*map_);
    for (int32_t b = 1; b <= map_->MapBuildingCount; ++b)
      if (map_->MapBuildings[size_t(b)].Category == BRIDGE_CATEGORY) bridge_ = b;
  }

  // The nearest vertex to (x, z) an army may stand on, searched ring by ring.
  uint32_t Walkable(float x, float z) const {
    const int32_t n = Land_MapSide(*map_), cx = int32_t(std::lrint(x)), cz = int32_t(std::lrint(z));
    for (int32_t r = 0; r <= 4; ++r)
      for (int32_t dx = -r; dx <= r; ++dx)
        for (int32_t dz = -r; dz <= r; ++dz) {
          const int32_t vx = cx + dx, vz = cz + dz;
          if (vx >= 0 && vz >= 0 && vx <= n && vz <= n && map_->MapVertices(vx, vz).PassabilityCopy >= 2)
            return MapPoint_Pack(vx, vz);
        }
    return MapPoint_Pack(cx, cz);
  }

  // The pass with these decks, then an army's path over its grid between two points on the line
  // through the bridge, 12 units either side of it; empty when there is none.
  std::vector<uint32_t> PathOverTheRiver(const TBridgeDecks& decks, int32_t& cost) {
    pass_.Calk(*map_, decks);
    const int32_t n = Land_MapSide(*map_);
    TPF_Grid* grid = PF_CreateGrid(int16_t(n + 1), int16_t(n + 1));
    for (int32_t x = 0; x <= n; ++x)
      for (int32_t z = 0; z <= n; ++z) PF_SetCell(grid, x, z, map_->MapVertices(x, z).PassabilityCopy);
    // The bridge's length runs along its model's z, turned about the vertical axis.
    const TMapBuilding& bridge = map_->MapBuildings[size_t(bridge_)];
    const float dx = std::sin(bridge.Angle) * 12, dz = std::cos(bridge.Angle) * 12;
    const uint32_t from = Walkable(bridge.X - dx, bridge.Z - dz), to = Walkable(bridge.X + dx, bridge.Z + dz);
    TPF_Map map = PF_CreateMap(grid);
    TPF_Tracker tracker;
    tracker.Init(map, 0, true);
    tracker.ResetPenalty();
    tracker.AddSource(from, 0);
    std::vector<uint32_t> cells;
    if (tracker.Spread(to, true) && tracker.BuildPath(to, false)) {
      for (int32_t i = 0; i <= tracker.StepCount; ++i)
        cells.push_back(MapPoint_Pack(tracker.PathSteps[size_t(i)].X, tracker.PathSteps[size_t(i)].Y));
      cost = tracker.PathCost;
    }
    tracker.Done();
    PF_FreeGrid(grid);
    return cells;
  }

  bool OnTheBridge(uint32_t cell) const {
    return map_->MapVertices(MapPoint_X(cell), MapPoint_Y(cell)).CoveringBuilding == bridge_;
  }

  TGameData data_;
  std::unique_ptr<TRulesTables> rules_ = std::make_unique<TRulesTables>();
  std::unique_ptr<TMapState> map_ = std::make_unique<TMapState>();
  TSampleMapPass pass_;
  int32_t bridge_ = 0;
};

TEST_F(SampleBridge, AnArmysPathCrossesTheRiverOverTheBridge) {
  ASSERT_GT(bridge_, 0) << "Sample has a bridge";
  const TBridgeDecks decks = MapScene_BridgeDecks(pass_.Context);
  ASSERT_FALSE(decks.DeckVertices(bridge_).empty()) << "the bridge model has a deck part with kept data";

  int32_t cost = 0;
  const std::vector<uint32_t> path = PathOverTheRiver(decks, cost);
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
  int32_t deck = 0;
  const int32_t n = Land_MapSide(*map_);
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) {
      const TMapVertex& v = map_->MapVertices(x, z);
      if (v.CoveringBuilding == bridge_ && v.Passability == 4) ++deck;
    }
  EXPECT_GE(deck, 6) << "vertices of the deck";  // a row of them spans the deep water
  ASSERT_FALSE(path.empty());
  int32_t onDeck = 0;
  for (const uint32_t cell : path) onDeck += OnTheBridge(cell);
  EXPECT_GE(onDeck, 4) << "the path walks the deck";
  EXPECT_LE(path.size(), 40u) << "straight over, no detour";

  // Without the decks the bridge covers nothing and the path, if any, goes round by the ford.
  int32_t roundCost = 0;
  const std::vector<uint32_t> round = PathOverTheRiver(TBridgeDecks{}, roundCost);
  for (const uint32_t cell : round) EXPECT_FALSE(OnTheBridge(cell));
  if (!round.empty()) {
    EXPECT_GT(roundCost, 2 * cost);
  }
}

// The headless runs read the deck from the model file: the same vertices the scene holds.
TEST_F(SampleBridge, TheModelFileGivesTheDeckTheSceneHolds) {
  ASSERT_GT(bridge_, 0);
  const TBridgeDecks scene = MapScene_BridgeDecks(pass_.Context);
  const TBridgeDecks files =
      Bridge_DecksFromModelFiles(*map_, pass_.Host.Folders, pass_.Items.DefBuildingScale);
  EXPECT_EQ(files.DefBuildingScale, scene.DefBuildingScale);
  ASSERT_TRUE(files.DeckVertices);
  for (int32_t b = 0; b <= map_->MapBuildingCount + 1; ++b) {
    const std::span<const TVec3> want = scene.DeckVertices(b), got = files.DeckVertices(b);
    ASSERT_EQ(got.size(), want.size()) << "building " << b;
    for (size_t v = 0; v < want.size(); ++v)
      EXPECT_TRUE(got[v].x == want[v].x && got[v].y == want[v].y && got[v].z == want[v].z) << v;
  }
  EXPECT_FALSE(files.DeckVertices(bridge_).empty());
  // A folder without the models holds no deck.
  TDataFolders elsewhere = pass_.Host.Folders;
  elsewhere.BuildingsFolder += "Missing\\";
  EXPECT_TRUE(Bridge_DecksFromModelFiles(*map_, elsewhere, 0.5f).DeckVertices(bridge_).empty());
}

// The campaign's army steps over the bridge on the real pass's path: the stored height is the
// deck's (above the river) while the army is on it, the ground's before and after.
TEST_F(SampleBridge, AnArmyWalkingOverTheBridgeStandsOnItsDeck) {
  ASSERT_GT(bridge_, 0);
  const TBridgeDecks decks = MapScene_BridgeDecks(pass_.Context);
  int32_t cost = 0;
  const std::vector<uint32_t> path = PathOverTheRiver(decks, cost);
  ASSERT_GE(path.size(), 2u);

  // The same scenario as a headless game, its ground cells the real pass's (as the replay of a
  // game installs the grid the game drew).
  TBenchScenarioGame game(EnginePath("Scenarios") + "\\Sample.Zvl");
  ASSERT_TRUE(game.Loaded);
  TMapState& played = *game.Map;
  const int32_t n = Land_MapSide(*map_);
  ASSERT_EQ(Land_MapSide(played), n);
  game.Hooks.Land_CalkPassability = [&] {
    for (int32_t x = 0; x <= n; ++x)
      for (int32_t z = 0; z <= n; ++z) {
        const TMapVertex& from = map_->MapVertices(x, z);
        TMapVertex& to = played.MapVertices(x, z);
        to.MoveCost = from.MoveCost, to.Passability = from.Passability;
        to.PassabilityCopy = from.PassabilityCopy, to.CoveringBuilding = from.CoveringBuilding;
      }
  };
  PathMap_Rebuild(game.Campaign);

  // An army of the map put at the path's start, walking it.
  const int32_t a = 1;
  ASSERT_GE(game.State.ArmyCount, a);
  TGameArmy& army = game.State.ArmyTable[size_t(a)];
  army.Alive = 1, army.Building = 0, army.Hidden = 0;
  army.Position[0] = float(MapPoint_X(path.front())), army.Position[2] = float(MapPoint_Y(path.front()));
  army.Position[1] = 100;  // any height: the first step puts it on the surface
  army.CellX = int16_t(MapPoint_X(path.front())), army.CellY = int16_t(MapPoint_Y(path.front()));
  Army_SetWait(game.Strategic, a, false, 0);
  if (army.Speed <= 0) army.Speed = 75000;
  Army_SyncSpeed(game.State, a);
  TPF_Tracker& tracker = game.State.Paths.ArmyTrackerTable[size_t(a)];
  tracker.Reset(path.front());
  tracker.WayPoints = path;
  tracker.LastWayPoint = int32_t(path.size()) - 1;
  Army_StartLeg(game.Strategic, a, false);

  int32_t onDeck = 0, afterDeck = 0;
  bool arrived = false;
  for (int32_t step = 0; step < 5000 && !arrived; ++step) {
    Army_Move(game.Strategic, a, 1000);
    const TVec3 at = Vec3_Make(army.Position[0], army.Position[1], army.Position[2]);
    const TVec3 ground = SetXYpointToLandscape(*map_, at, true);
    const TMapVertex& nearest = map_->MapVertices(Land_RoundToGrid(at.x, n), Land_RoundToGrid(at.z, n));
    // The game's figure stands on the scene's deck: the stored height is that one.
    ASSERT_FLOAT_EQ(at.y, Land_PointOnSurface(*map_, decks, at, true).y) << "step " << step;
    if (nearest.CoveringBuilding == bridge_ && at.y > ground.y) {
      ++onDeck;
      EXPECT_GT(at.y, float(nearest.WaterHeight)) << "the deck is above the river, step " << step;
      EXPECT_EQ(afterDeck, 0) << "one crossing";
    } else {
      EXPECT_FLOAT_EQ(at.y, ground.y) << "on the ground, step " << step;
      if (onDeck > 0) ++afterDeck;
    }
    arrived = Army_MapPoint(army) == path.back();
  }
  EXPECT_TRUE(arrived) << "the army walked the whole path";
  EXPECT_GE(onDeck, 4) << "steps on the deck";
  EXPECT_GE(afterDeck, 2) << "steps on the far bank";
}

}  // namespace
}  // namespace sampleworld
