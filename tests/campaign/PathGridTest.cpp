/*
 * Checks the path grid that PathMap_Rebuild makes from the map's vertices, and the map points that
 * close cells, reopen them and show or hide objects. Rebuild sets the map side and builds the
 * grid; MakePoint describes point 1, on which the MapPoint calls then act. Tests write vertex
 * costs through Vertex, so that the destructor can undo them on the shared map. Costs written
 * before Rebuild reach the grid by its copy, later ones only through a cell or point call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "campaign/PathGrid.h"
#include "tests/campaign/CampaignTestSupport.h"

namespace {

// Vertices of the shared map that a test changed go back to zero at its end.
struct TPathGridTest : ::testing::Test {
  TTestCampaign t;
  std::vector<std::pair<int32_t, int32_t>> touched;

  // Notes the coordinates before handing out the reference, so a write through it is undone at the
  // end. Asking twice for one vertex only resets it twice.
  TMapVertex& Vertex(int32_t x, int32_t y) {
    touched.emplace_back(x, y);
    return t.Map.MapVertices(x, y);
  }
  void Rebuild(int32_t side) {
    t.Map.MapInitRecord.MapSide = side;
    PathMap_Rebuild(t.Campaign);
  }
  // Point 1 at (x, y) with the radius, its states as given.
  void MakePoint(int32_t x, int32_t y, uint8_t radius, bool blocked, bool hidden) {
    t.Map.MapPointCount = 1;
    t.Map.MapPoints[1].CellX = int16_t(x);
    t.Map.MapPoints[1].CellZ = int16_t(y);
    t.Map.MapPoints[1].Radius = radius;
    // Points are numbered from 1, so one point needs two entries and entry 0 stays unused.
    t.State.PointStates.assign(2, TPointState{});
    t.State.PointStates[1] = {uint8_t(blocked), uint8_t(hidden)};
  }
  ~TPathGridTest() override {
    for (auto [x, y] : touched) t.Map.MapVertices(x, y) = TMapVertex{};
  }
};

TEST_F(TPathGridTest, GridCoversTheMapLessItsEdgeBand) {
  struct Case {
    int32_t side, cells, limit;
  };
  // The grid spans coordinates 128 to side - 128 inclusive: side 512 gives limit 384 and 384 - 128
  // + 1 = 257 cells. Side 200 gives limit 72, below the first coordinate, so the size stops at 0
  // instead of going negative.
  for (const Case c : {Case{256, 1, 128}, Case{512, 257, 384}, Case{1024, 769, 896}, Case{200, 0, 72}}) {
    Rebuild(c.side);
    ASSERT_TRUE(t.State.Paths.PathGrid);
    EXPECT_EQ(t.State.Paths.PathGrid->Width, c.cells) << c.side;
    EXPECT_EQ(t.State.Paths.PathGrid->Height, c.cells) << c.side;
    EXPECT_EQ(t.State.Paths.MapLimit, c.limit);
  }
}

TEST_F(TPathGridTest, CopyTakesEachVertexsCurrentPathCost) {
  int passes = 0;
  t.Hooks.Land_CalkPassability = [&] { ++passes; };
  Vertex(128, 128).PassabilityCopy = 7;
  Vertex(128, 128).Passability = 9;  // the saved cost is not copied
  Rebuild(256);
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(PathMap_GetCell(t.State, MapPoint_Pack(128, 128)), 7);

  Vertex(896, 130).PassabilityCopy = 3;
  Vertex(897, 130).PassabilityCopy = 4;  // beyond MapLimit
  Rebuild(1024);
  EXPECT_EQ(PathMap_GetCell(t.State, MapPoint_Pack(896, 130)), 3);
  // PF_GetCell takes grid coordinates, which start at the band's inner edge: 896 - 128 = 768 is
  // the last of the 769 columns, and 130 - 128 = 2.
  EXPECT_EQ(PF_GetCell(t.State.Paths.PathGrid.get(), 768, 2), 3);
  EXPECT_EQ(PathMap_GetCell(t.State, MapPoint_Pack(897, 130)), 0);
  EXPECT_EQ(PathMap_GetCell(t.State, MapPoint_Pack(127, 130)), 0);
}

TEST_F(TPathGridTest, SwitchesDecideWhetherTheGridIsMadeAndFilled) {
  Vertex(200, 200).PassabilityCopy = 5;
  t.State.Paths.PassabilityCopyOn = 0;
  Rebuild(512);
  ASSERT_TRUE(t.State.Paths.PathGrid);
  EXPECT_EQ(PathMap_GetCell(t.State, MapPoint_Pack(200, 200)), 0);

  // Fresh tables drop the grid made above; otherwise a leftover grid could hide whether Rebuild
  // made one.
  t.State.Paths = TPathTables{};
  t.State.Paths.PathFindingOn = 0;
  Rebuild(512);
  EXPECT_FALSE(t.State.Paths.PathGrid);
  EXPECT_EQ(t.State.Paths.MapLimit, 384);
  PathMap_SetCell(t.State, MapPoint_Pack(200, 200), 3);  // no grid: ignored
  EXPECT_EQ(PathMap_GetCell(t.State, MapPoint_Pack(200, 200)), 0);
}

TEST_F(TPathGridTest, BlockedPointClosesItsCircleInsideTheGridOnly) {
  t.State.Paths.PassabilityCopyOn = 0;
  Rebuild(512);
  // The square is wider than the circle tested below and reaches into the edge band, so cells on
  // both sides of each border start at 5 and a change shows.
  for (int32_t x = 124; x <= 136; ++x)
    for (int32_t y = 124; y <= 136; ++y) {
      Vertex(x, y).PassabilityCopy = 5;
      PathMap_SetCellXY(t.State, x, y, 5);
    }
  MakePoint(130, 130, 4, true, false);
  MapPoint_SetBlocked(t.Campaign, 1);
  EXPECT_EQ(t.Map.MapVertices(130, 130).PassabilityCopy, 0);
  EXPECT_EQ(t.Map.MapVertices(128, 133).PassabilityCopy, 0);  // distance 3 + 2 / 2 = 4
  EXPECT_EQ(t.Map.MapVertices(127, 130).PassabilityCopy, 5);  // in the band: untouched
  EXPECT_EQ(t.Map.MapVertices(134, 133).PassabilityCopy, 5);  // distance 4 + 3 / 2 = 5
  EXPECT_EQ(PathMap_GetCell(t.State, MapPoint_Pack(130, 130)), 0);
  EXPECT_EQ(PathMap_GetCell(t.State, MapPoint_Pack(134, 133)), 5);
}

TEST_F(TPathGridTest, OpenedPointRestoresTheSavedCostOrTheBaseCost) {
  Rebuild(512);
  Vertex(200, 200).Passability = 6;
  Vertex(200, 200).MoveCost = 2;
  Vertex(201, 200).Passability = 0;
  Vertex(201, 200).MoveCost = 2;
  // These costs are written after Rebuild, so the grid values checked below come from the point
  // call. A saved cost of 6 wins over the base cost 2; a saved cost of 0 falls back to it.
  MakePoint(200, 200, 1, false, false);
  MapPoint_SetBlocked(t.Campaign, 1);
  EXPECT_EQ(PathMap_GetCell(t.State, MapPoint_Pack(200, 200)), 6);
  EXPECT_EQ(PathMap_GetCell(t.State, MapPoint_Pack(201, 200)), 2);
  EXPECT_EQ(t.Map.MapVertices(201, 200).PassabilityCopy, 2);

  MapPoint_SetBlocked(t.Campaign, 2);  // no such point
  MapPoint_SetBlocked(t.Campaign, -1);
}

TEST_F(TPathGridTest, PointShowsOrHidesTheObjectsWithinItsRadius) {
  std::vector<std::pair<int32_t, bool>> calls;
  t.Hooks.MapScene_SetObjectVisible = [&](int32_t object, bool visible) {
    calls.emplace_back(object, visible);
  };
  t.Map.MapObjectCount = 3;
  t.Map.MapObjects[1].X = 300.4f;  // rounds to (300, 300)
  t.Map.MapObjects[1].Z = 299.6f;
  t.Map.MapObjects[2].X = 310.0f;  // distance 10
  t.Map.MapObjects[2].Z = 300.0f;
  t.Map.MapObjects[3].X = 302.5f;  // halves to even: (302, 304), distance 2 + 4 = 5
  t.Map.MapObjects[3].Z = 303.5f;
  MakePoint(300, 300, 5, false, true);
  MapPoint_ShowObjects(t.Campaign, 1);
  // Object 2 lies outside the radius and must get no call at all, not a call with the opposite
  // state.
  EXPECT_EQ(calls, (std::vector<std::pair<int32_t, bool>>{{1, false}, {3, false}}));
  calls.clear();
  t.State.PointStates[1].ObjectsHidden = 0;
  MapPoint_ShowObjects(t.Campaign, 1);
  EXPECT_EQ(calls, (std::vector<std::pair<int32_t, bool>>{{1, true}, {3, true}}));
}

TEST(PathGridTargetTest, BuildingsNumberBehindTheArmies) {
  TCampaignState state;
  state.ArmyCount = 12;
  // Building 3 comes after the 12 armies, at 12 + 3 = 15, whichever sign its number carries.
  EXPECT_EQ(Target_Index(state, -3), 15);
  EXPECT_EQ(Target_Index(state, 3), 15);
}

}  // namespace
