// New map settings empty the map of its items; the building models' reach is measured once.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/LandscapeEdit/MapReset.h"
#include "editor/LandscapeEdit/PlaceItems.h"
#include "editor/RavOzav/Progress.h"
#include "tests/editor_tools/ToolTestSupport.h"

namespace {

using namespace tooltest;

// Checks that Map_RebuildAll clears a populated map and builds meshes for the side in
// MapInitRecord. The fixture gives a map of side 128 one of each item, with scene instances and
// vertex marks for some, and each test edits the init record before rebuilding. Map number 0 loses
// everything, while number 12 keeps its trees if the flag asks for it. The last test is separate
// and has Calc_ModelHeightMatrices fill ModelRadius.
class MapReset : public TToolFixture {
 protected:
  void SetUp() override {
    StartTools(128);
    BuildingModel(1, {Box("Hut", {-4, 0, -4}, {4, 1, 2})});
    tool_.View.World = &world_;
    tool_.View.Forest = &forest_;
    tool_.PointModels[1] = {Box("MarkerRed", {0, 0, 0}, {1, 1, 1})};
    // One of each item, a tree and an event.
    AddBuilding(1, {10, 0, 10});
    MapScene_AddItem(context_, ITEM_BUILDING, 1);
    map_->MapVertices(10, 10).Building = 1;
    AddObject(1, {20, 0, 20});
    map_->MapArmyCount = 1;
    tool_.EditToolMode = TOOL_POINT, tool_.PaletteEntry = 1;
    Tool_BeginNewObject(tool_);
    tool_.Preview.Pos = {30, 0, 30};
    Tool_PlaceNewObject(tool_);
    map_->MapTreeCount = 1;
    map_->MapTrees[1].X = map_->MapTrees[1].Z = 40, map_->MapTrees[1].Kind = 1;
    map_->MapVertices(40, 40).Tree = 1;
    map_->StoryEventCount = 1;
    // Slot 0 is not an event, so one event needs two entries; after a reset one entry remains.
    map_->StoryEvents.resize(2), map_->StoryEventRows.resize(2), map_->StoryEventCalk.resize(2);
  }
  TForestCells forest_;
};

TEST_F(MapReset, ANumberZeroMapKeepsNoItemAndGetsMeshesForItsNewSize) {
  map_->MapInitRecord.MapSide = 256;
  tool_.Paths = &paths_;
  TProgressState progress;
  Map_RebuildAll(tool_, true, &progress);
  for (int32_t count : {map_->MapTreeCount, map_->MapBuildingCount, map_->MapObjectCount, map_->MapArmyCount,
                        map_->MapPointCount, map_->StoryEventCount})
    EXPECT_EQ(count, 0);
  EXPECT_EQ(map_->StoryEvents.size(), 1u);
  EXPECT_EQ(+map_->MapVertices(10, 10).Building, 0);
  EXPECT_EQ(+map_->MapVertices(40, 40).Tree, 0);
  EXPECT_EQ(items_.BuildingInstances.size(), 1u);
  EXPECT_EQ(tool_.PointInstances.size(), 1u);
  // A side of 256 gives 4 by 4 land cells of 64.
  EXPECT_EQ(land_.LandCellCount, 16);
  EXPECT_EQ(tool_.Overlays.LandCellCount, 16);
  EXPECT_EQ(progress.Maximum, 2 * 16 + 256 / 4 + 16 + 8);
  ASSERT_NE(paths_.Paths.PathGrid, nullptr);
  EXPECT_EQ(paths_.Paths.PathGrid->Width, 1);
}

TEST_F(MapReset, AGeneratedMapKeepsItsForestOnlyWhenAsked) {
  map_->MapInitRecord.MapNumber = 12;
  Map_RebuildAll(tool_, true, nullptr);
  EXPECT_EQ(map_->MapTreeCount, 1);
  EXPECT_EQ(+map_->MapVertices(40, 40).Tree, 1);
  EXPECT_EQ(map_->MapBuildingCount, 0);
  // Runs on the map the first call left, so the flag alone decides that the tree goes.
  Map_RebuildAll(tool_, false, nullptr);
  EXPECT_EQ(map_->MapTreeCount, 0);
}

TEST_F(MapReset, ModelReachIsMeasuredAtTheDefaultScaleAndUnloadedModelsReachNothing) {
  items_.DefBuildingScale = 0.5f;
  // Neither slot names a loaded mesh, and model 3 has no parts at all; both must measure 0.
  BuildingModel(2, {-1, 999});
  BuildingModel(3, {});
  Calc_ModelHeightMatrices(tool_);
  // Entry 0 plus one for each of the three models.
  ASSERT_EQ(tool_.ModelRadius.size(), 4u);
  // Corner (-4, -4) at half scale: (-2, -2).
  EXPECT_FLOAT_EQ(tool_.ModelRadius[1], float(std::sqrt(8.0)));
  EXPECT_EQ(tool_.ModelRadius[2], 0);
  EXPECT_EQ(tool_.ModelRadius[3], 0);
}

}  // namespace
