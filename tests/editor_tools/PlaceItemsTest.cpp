// Placing and moving map items: the records a placement writes, the preview, full tables,
// moves that carry the centre vertex along, palette entries that name no model.
#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <set>

#include "editor/LandscapeEdit/ItemScene.h"
#include "editor/LandscapeEdit/PlaceItems.h"
#include "landscape/Surface.h"
#include "tests/editor_tools/ToolTestSupport.h"

namespace {

using namespace tooltest;

// Takes the placing tool through its cycle: a mode and a palette entry are chosen,
// Tool_BeginNewObject or Tool_BeginMoveObject makes a preview, dragging and the wheel change it,
// and Tool_PlaceNewObject or Tool_PlaceMovedObject turns it into a map record with its scene
// instances. The preview carries the state between these calls, so a begin call has to come before
// any drag or placement. The tests then read the records, the vertex marks and the scene, and also
// cover refusals, abandoned moves and items without a model.
constexpr float kPiF = std::numbers::pi_v<float>;

class PlaceItems : public TToolFixture {
 protected:
  void SetUp() override {
    StartTools(128);
    // A preview holds the full scale, while a building record holds it relative to the default.
    // With 0.5 here, a preview of 1.5 is stored as 3.
    items_.DefBuildingScale = 0.5f, items_.DefObjectScale = 0.65f, items_.DefArmyScale = 3;
    tool_.View.Scene = &items_;
    // Category 1 holds model 1, category 2 models 2..3 (the second a tower with a collision box).
    BuildingModel(1, {Box("Hut", {-1, 0, -1}, {1, 1, 1})});
    BuildingModel(2, {Box("Tower", {-1, 0, -1}, {1, 4, 1}), Box("TowerCollision", {-1, 0, -1}, {1, 1, 1})});
    BuildingModel(2, {Box("Keep", {-2, 0, -2}, {2, 4, 2})});
    // A range is the first model and the number of models, so this one covers models 2 and 3.
    world_.BuildingModelRanges[2] = {2, 2};
    for (int m = 0; m < 12; ++m)
      ObjectModel(m < 2 ? 1 : 2, {Box("Rock" + std::to_string(m), {0, 0, 0}, {1, 1, 1})});
    // Ten models from 3 on: the loop above puts the first two rocks in category 1 and the rest in
    // category 2.
    world_.ObjectModelRanges[2] = {3, 10};
    world_.UnitAvatarMeshes.resize(100);
    // The only unit given a figure; the other slots stay empty, which the test of items without a
    // model relies on.
    world_.UnitAvatarMeshes[12] = {Box("Knight", {0, 0, 0}, {1, 2, 1})};
    tool_.PointModels[2] = {Box("MarkerYellow", {0, 0, 0}, {1, 1, 1})};
    tool_.View.World = &world_;
    // Counts the calls, so a test can tell a placement from a refusal.
    tool_.SetModified = [this] { ++modified_; };
  }
  // Chooses the entry and places its preview at the point.
  bool Place(int32_t kind, int32_t entry, TVec3 at, float angle = 0) {
    // Sets the preview's position and angle itself instead of going through the pointer. The
    // result is false when the placement is refused.
    tool_.EditToolMode = kind, tool_.PaletteEntry = entry;
    Tool_BeginNewObject(tool_);
    tool_.Preview.Pos = at;
    tool_.Preview.Angle = angle;
    Tool_UpdatePreview(tool_);
    return Tool_PlaceNewObject(tool_);
  }
  std::string MeshName(int32_t sceneMesh) { return Scene().MeshAt(sceneMesh)->MeshName; }

  int32_t modified_ = 0;
};

TEST_F(PlaceItems, ABuildingTakesTheNextIndexAndNumberAndScaleOne) {
  // The counter holds the last number given out, so the next building gets 42.
  map_->ScenarioHeader.UIDCounters[Map_UIDBuilding] = 41;
  tool_.EditToolMode = TOOL_BUILDING, tool_.PaletteEntry = 2;
  Tool_BeginNewObject(tool_);
  // Entry 2 is the tower, the first model of category 2, with its body and its collision box.
  ASSERT_EQ(tool_.Preview.Meshes.size(), 2u);
  EXPECT_EQ(MeshName(tool_.Preview.Meshes[1]), "BuildingNew/1");
  // The collision box carries this group bit and the visible body does not.
  EXPECT_TRUE(Scene().MeshAt(tool_.Preview.Meshes[1])->Groups & 8192);
  EXPECT_FALSE(Scene().MeshAt(tool_.Preview.Meshes[0])->Groups & 8192);
  tool_.Preview.Pos = {30, 0, 41};
  ASSERT_TRUE(Tool_PlaceNewObject(tool_));
  ASSERT_EQ(map_->MapBuildingCount, 1);
  const TMapBuilding& b = map_->MapBuildings[1];
  EXPECT_EQ(+b.Scale, 1.0f);
  EXPECT_EQ(+b.Category, 2);
  // Counted from 0 within the category, not over all models.
  EXPECT_EQ(+b.Model, 0);
  EXPECT_EQ(+b.UID, 42);
  EXPECT_EQ(+b.Owner, -1);
  EXPECT_EQ(+b.Group, -1);
  EXPECT_EQ(+b.CellX, 30);
  EXPECT_EQ(+b.CellZ, 41);
  EXPECT_EQ(+map_->MapVertices(30, 41).Building, 1);
  EXPECT_EQ(items_.BuildingInstances[1].size(), 2u);
  // Slot 0 is unused, so one building needs at least two entries.
  EXPECT_GE(map_->BuildingTexts.size(), 2u);
  // Back to select mode with no entry; the preview is gone.
  EXPECT_EQ(tool_.EditToolMode, TOOL_SELECT);
  EXPECT_EQ(tool_.PaletteEntry, 0);
  EXPECT_TRUE(tool_.Preview.Meshes.empty());
  EXPECT_EQ(modified_, 1);
}

TEST_F(PlaceItems, AnArmyKeepsThePreviewAngleLessPiAndAPointItsMarker) {
  ASSERT_TRUE(Place(TOOL_ARMY, 3, {50, 0, 60}, 0.75f));
  const TMapArmy& a = map_->MapArmies[1];
  // The record stores the preview's angle less pi: 0.75 becomes about -2.39.
  EXPECT_FLOAT_EQ(+a.Facing, 0.75f - std::numbers::pi_v<float>);
  EXPECT_EQ(+a.Avatar, 12);
  EXPECT_EQ(+a.ArmyType, 2);
  EXPECT_EQ(+a.Support, 1);
  EXPECT_EQ(+a.UID, 1);
  ASSERT_TRUE(Place(TOOL_POINT, 2, {70, 0, 80}));
  const TMapPoint& p = map_->MapPoints[1];
  EXPECT_EQ(+p.Kind, 2);
  EXPECT_EQ(+p.CellX, 70);
  EXPECT_EQ(+p.CellZ, 80);
  ASSERT_EQ(tool_.PointInstances[1].size(), 1u);
  EXPECT_GE(map_->PointTexts.size(), 2u);  // the writer reads a text per point
}

TEST_F(PlaceItems, AFullTableRefusesAndLeavesEveryTableAsItWas) {
  struct Case {
    int32_t kind, entry;
    int32_t* count;
    int32_t full;
  } cases[] = {{TOOL_BUILDING, 1, &map_->MapBuildingCount, Map_MaxBuildings},
               {TOOL_OBJECT, 7, &map_->MapObjectCount, Map_MaxObjects},
               {TOOL_ARMY, 3, &map_->MapArmyCount, Map_MaxArmies},
               {TOOL_POINT, 2, &map_->MapPointCount, Map_MaxPoints}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    *c.count = c.full;
    // Copied after the count is raised to its limit, so the comparison shows only what the refused
    // placement did. It spans the whole state, UID counters included.
    const auto before = std::make_unique<TMapState>(*map_);
    EXPECT_FALSE(Place(c.kind, c.entry, {20, 0, 20}));
    EXPECT_TRUE(*map_ == *before);
    EXPECT_EQ(modified_, 0);
  }
}

TEST_F(PlaceItems, AMovedBuildingTakesItsCentreVertexAlong) {
  ASSERT_TRUE(Place(TOOL_BUILDING, 1, {10, 0, 20}, 0.5f));
  // Grabs the building one cell to the right of its centre. The offset kept is position less
  // pointer, 10 - 11 = -1, so the building does not jump to the pointer.
  tool_.CursorPoint = {11, 0, 20};
  Tool_BeginMoveObject(tool_, TOOL_BUILDING, 1);
  ASSERT_EQ(tool_.Preview.Meshes.size(), 1u);
  EXPECT_EQ(MeshName(tool_.Preview.Meshes[0]), "BuildingMoved001/0");
  EXPECT_EQ(Scene().MeshAt(items_.BuildingInstances[1][0])->Visible, 0);
  EXPECT_EQ(Scene().MeshAt(items_.BuildingInstances[1][0])->Drawable, 0) << "culling would show it again";
  EXPECT_EQ(tool_.Preview.GrabOffset.x, -1);
  tool_.Preview.Pos = {90, 0, 100};
  tool_.Preview.Scale = 1.5f;
  Tool_PlaceMovedObject(tool_);
  const TMapBuilding& b = map_->MapBuildings[1];
  EXPECT_EQ(+b.X, 90);
  EXPECT_EQ(+b.CellZ, 100);
  // The preview's 1.5 over the default of 0.5.
  EXPECT_EQ(+b.Scale, 3.0f);
  EXPECT_EQ(+b.Angle, 0.5f);
  // The mark has to leave the old vertex as well as appear on the new one, or the building would
  // be found in two places.
  EXPECT_EQ(+map_->MapVertices(10, 20).Building, 0);
  EXPECT_EQ(+map_->MapVertices(90, 100).Building, 1);
  const T3D_SceneMesh* root = Scene().MeshAt(items_.BuildingInstances[1][0]);
  EXPECT_EQ(root->Visible, 1);
  EXPECT_EQ(root->Drawable, 1);
  EXPECT_FLOAT_EQ(root->World(0, 3), 90);
  EXPECT_TRUE(tool_.Preview.Meshes.empty());
  EXPECT_EQ(tool_.Preview.MoveItemKind, 0);
}

TEST_F(PlaceItems, APreviewFollowsOnTheGroundTurnsWithTheRightButtonAndScalesByTheWheel) {
  tool_.EditToolMode = TOOL_BUILDING, tool_.PaletteEntry = 1;
  Tool_BeginNewObject(tool_);
  tool_.CursorPoint = {20, 5, 30};
  Tool_DragPreview(tool_, TPreviewDrag::Follow);
  const float ground = SetXYpointToLandscape(*map_, {20, 0, 30}, true).y;
  EXPECT_FLOAT_EQ(tool_.Preview.Pos.x, 20);
  // The pointer's own height of 5 plays no part: the preview is set on the ground, 0.01 below its
  // surface.
  EXPECT_FLOAT_EQ(tool_.Preview.Pos.y, ground - 0.01f);
  EXPECT_FLOAT_EQ(Scene().MeshAt(tool_.Preview.Meshes[0])->World(0, 3), 20);
  // The right button turns it as the pointer goes round it, from the pointer's first direction;
  // it stays where it was.
  struct Case {
    TVec3 cursor;
    float angle;
  } turns[] = {{{30, 0, 30}, 0}, {{20, 0, 20}, 0.5f * kPiF}, {{10, 0, 30}, kPiF}, {{20, 0, 40}, 1.5f * kPiF}};
  // The cases build on each other. The first pointer position sets the direction that counts as 0,
  // and the angle then grows as the pointer moves round through smaller z: a quarter turn at (20,
  // 20), a half at (10, 30), three quarters at (20, 40).
  for (const Case& c : turns) {
    tool_.CursorPoint = c.cursor;
    Tool_DragPreview(tool_, TPreviewDrag::Turn);
    EXPECT_NEAR(tool_.Preview.Angle, c.angle, 1e-5f) << c.cursor.x << " " << c.cursor.z;
    EXPECT_FLOAT_EQ(tool_.Preview.Pos.x, 20);
  }
  // Both buttons: neither follows nor turns.
  tool_.CursorPoint = {60, 0, 60};
  Tool_DragPreview(tool_, TPreviewDrag::Stay);
  EXPECT_FLOAT_EQ(tool_.Preview.Pos.x, 20);
  EXPECT_NEAR(tool_.Preview.Angle, 1.5f * kPiF, 1e-5f);
  // Two notches up and one down: 0.01 over the default scale of 0.5, stored as 1.02.
  Tool_ScalePreview(tool_, 120);
  Tool_ScalePreview(tool_, 120);
  Tool_ScalePreview(tool_, -120);
  // One notch remains after the three calls: 0.51 / 0.5 = 1.02, or 102 percent.
  EXPECT_EQ(Tool_PreviewScalePercent(tool_), 102);
  ASSERT_TRUE(Tool_PlaceNewObject(tool_));
  EXPECT_NEAR(+map_->MapBuildings[1].Scale, 1.02f, 1e-5f);
  EXPECT_NEAR(+map_->MapBuildings[1].Angle, 1.5f * kPiF, 1e-5f);
}

TEST_F(PlaceItems, AMovedBuildingTurnsFromItsOwnAngleAboutWhereItWasGrabbed) {
  ASSERT_TRUE(Place(TOOL_BUILDING, 1, {10, 0, 20}, 0.5f));
  tool_.CursorPoint = {11, 0, 20};
  Tool_BeginMoveObject(tool_, TOOL_BUILDING, 1);
  // The pointer has not moved since the grab, so following it gives 11 - 1 = 10, the old place.
  Tool_DragPreview(tool_, TPreviewDrag::Follow);
  EXPECT_FLOAT_EQ(tool_.Preview.Pos.x, 10);
  // The pointer goes round to the building's far side: half a turn on top of its own angle.
  tool_.CursorPoint = {9, 0, 20};
  // From (11, 20) to (9, 20) is half a circle round the building at (10, 20). The turn is added to
  // the stored 0.5 and does not replace it.
  Tool_DragPreview(tool_, TPreviewDrag::Turn);
  EXPECT_NEAR(tool_.Preview.Angle, 0.5f + kPiF, 1e-5f);
  Tool_PlaceMovedObject(tool_);
  EXPECT_NEAR(+map_->MapBuildings[1].Angle, 0.5f + kPiF, 1e-5f);
  EXPECT_FLOAT_EQ(+map_->MapBuildings[1].X, 10);
}

TEST_F(PlaceItems, AMoveGivenUpLeavesTheItemShownAndMarkedWhereItWas) {
  ASSERT_TRUE(Place(TOOL_BUILDING, 1, {10, 0, 20}));
  const TMapBuilding before = map_->MapBuildings[1];
  Tool_BeginMoveObject(tool_, TOOL_BUILDING, 1);
  // Starting a move clears the vertex mark at once, so giving the move up has to put it back.
  ASSERT_EQ(+map_->MapVertices(10, 20).Building, 0);
  // Choosing another palette page drops the preview.
  tool_.EditToolMode = TOOL_OBJECT, tool_.PaletteEntry = 7;
  // Beginning another preview ends the pending move first: the mark returns, the record stays as
  // it was and the hidden meshes are shown again.
  Tool_BeginNewObject(tool_);
  EXPECT_EQ(tool_.Preview.MoveItemKind, 0);
  EXPECT_EQ(tool_.Preview.MoveItemIndex, 0);
  EXPECT_EQ(+map_->MapVertices(10, 20).Building, 1);
  EXPECT_TRUE(map_->MapBuildings[1] == before);
  const T3D_SceneMesh* root = Scene().MeshAt(items_.BuildingInstances[1][0]);
  EXPECT_EQ(root->Visible, 1);
  EXPECT_EQ(root->Drawable, 1);
}

TEST_F(PlaceItems, AnArmyMovedWithoutTurningKeepsItsAngle) {
  ASSERT_TRUE(Place(TOOL_ARMY, 3, {50, 0, 60}, 0.1f));
  const TMapArmy before = map_->MapArmies[1];
  Tool_BeginMoveObject(tool_, TOOL_ARMY, 1);
  Tool_PlaceMovedObject(tool_);
  // The comparison is exact. Adding pi to the stored angle and taking it off again can change the
  // last bits of a float, so an angle that was not turned must come back unchanged.
  EXPECT_TRUE(map_->MapArmies[1] == before);
}

TEST_F(PlaceItems, RockEntriesDrawANewRockEachTimeAndBadEntriesEndTheTool) {
  // A fixed seed makes the draws the same on each run.
  uint32_t seed = 7;
  // The 32-bit product wraps, which is defined for unsigned numbers and keeps the sequence going.
  auto next = [&seed] { return seed = seed * 0x08088405u + 1; };
  tool_.RandomFraction = [&] { return next() * (1.0 / 4294967296.0); };
  // Scales a 32-bit draw to 0..n-1 by taking the upper half of a 64-bit product: half the range
  // with n = 5 gives 2.
  tool_.Random = [&](int32_t n) { return int32_t((uint64_t(next()) * uint64_t(n)) >> 32); };
  // Model and scale are kept as a pair, because six draws from five models must repeat a model.
  std::set<std::pair<int32_t, float>> rocks;
  for (int i = 0; i < 6; ++i) {
    tool_.EditToolMode = TOOL_OBJECT, tool_.PaletteEntry = 5;
    Tool_BeginNewObject(tool_);
    EXPECT_EQ(tool_.PaletteEntry, 5);
    // Entry 5 draws from models 8 to 12, a part of category 2.
    EXPECT_GE(tool_.Preview.NewObjectModel, 8);
    EXPECT_LE(tool_.Preview.NewObjectModel, 12);
    rocks.insert({tool_.Preview.NewObjectModel, tool_.Preview.Scale});
  }
  EXPECT_GT(rocks.size(), 3u);
  // Entries naming no model: select mode, no entry, no preview, nothing read outside a table.
  struct Case {
    int32_t kind, entry;
  } cases[] = {{TOOL_BUILDING, 0}, {TOOL_BUILDING, 4}, {TOOL_BUILDING, -3}, {TOOL_BUILDING, 1 << 30},
               {TOOL_OBJECT, 20},  {TOOL_OBJECT, -2},  {TOOL_ARMY, 16},     {TOOL_ARMY, 0},
               {TOOL_POINT, 4},    {TOOL_POINT, -1}};
  // Covers entries below, at and far beyond the ends of the tables. Each must reset the mode and
  // the entry, so no tool stays active without a preview.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.entry));
    tool_.EditToolMode = c.kind, tool_.PaletteEntry = c.entry;
    Tool_BeginNewObject(tool_);
    EXPECT_EQ(tool_.EditToolMode, TOOL_SELECT);
    EXPECT_EQ(tool_.PaletteEntry, 0);
    EXPECT_TRUE(tool_.Preview.Meshes.empty());
  }
  // A marker that did not load: no preview, and the point is placed without a model.
  ASSERT_TRUE(Place(TOOL_POINT, 1, {5, 0, 5}));
  EXPECT_EQ(+map_->MapPoints[1].Kind, 1);
  // The record is written all the same; only its list of scene meshes stays empty.
  EXPECT_TRUE(tool_.PointInstances[1].empty());
}

// Placed by the pointer, an item whose figure or marker did not load goes where the pointer is.
TEST_F(PlaceItems, AnItemWithoutAModelStillFollowsThePointer) {
  for (const int32_t kind : {TOOL_ARMY, TOOL_POINT}) {
    SCOPED_TRACE(kind);
    tool_.EditToolMode = kind, tool_.PaletteEntry = 1;  // unit 63 has no figure; marker 1 no model
    Tool_BeginNewObject(tool_);
    ASSERT_TRUE(tool_.Preview.Meshes.empty());
    tool_.CursorPoint = {20, 0, 30};
    // With no mesh to move, the drag still has to update the preview's position, as that is what
    // the record takes over.
    Tool_DragPreview(tool_, TPreviewDrag::Follow);
    ASSERT_TRUE(Tool_PlaceNewObject(tool_));
  }
  // Each kind was placed once, so both records have index 1 in their own tables.
  EXPECT_NEAR(map_->MapArmies[1].X, 20, 1e-4);
  EXPECT_NEAR(map_->MapArmies[1].Z, 30, 1e-4);
  EXPECT_NEAR(map_->MapPoints[1].X, 20, 1e-4);
  EXPECT_NEAR(map_->MapPoints[1].Z, 30, 1e-4);
}

}  // namespace
