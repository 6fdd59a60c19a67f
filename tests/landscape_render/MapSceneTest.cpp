// The map scene's items: names and attachments of multi-mesh models, the groups, layers and codes
// of each kind, missing models, object visibility, animated objects out of phase, clearing, and
// the level crossing of a segment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "landscape/PickCodes.h"
#include "landscape/Render/EditorOverlays.h"
#include "landscape/Render/LandCells.h"
#include "landscape/Surface.h"
#include "platform/System/MessageBox.h"
#include "tests/landscape_render/MapSceneTestSupport.h"

namespace {

using namespace maptest;

// Filled by RecordBox as "caption: text", one entry per box, in the order they were raised. It is
// a global because the hook is a plain function, so a test must clear it before use.
std::vector<std::string> g_boxes;
void RecordBox(std::string_view caption, std::string_view text, bool) {
  g_boxes.push_back(std::string(caption) + ": " + std::string(text));
}

class MapSceneItems : public TMapSceneFixture {
 protected:
  // The map is 64 cells a side. A failed ASSERT inside Start returns from Start alone, but gtest
  // then skips the test body, so no test runs on a half-built pipe.
  void SetUp() override { Start(64, 64, 64); }
  // The index must belong to a live mesh: MeshAt gives null for a removed one, and this
  // dereferences it unchecked.
  T3D_SceneMesh& At(int32_t index) { return *Scene().MeshAt(index); }
  // Looks at direct children only; a grandchild of root does not count as attached.
  bool AttachedTo(int32_t root, int32_t child) {
    for (const T3D_AttachNode& node : Scene().AttachNodes)
      if (node.Mesh == root &&
          std::find(node.Children.begin(), node.Children.end(), child) != node.Children.end())
        return true;
    return false;
  }
  TVec3 CodeColour(uint16_t code) { return Color_FromRGB565(code); }
  // The code reaches the shader as a colour in the mesh's "_CpIndex" constant, so it is compared
  // in that form. The floats must match exactly, and a mesh without the constant counts as having
  // no code.
  bool HasCode(int32_t index, uint16_t code) {
    const TVec3 c = CodeColour(code);
    for (const T3D_Constant& k : At(index).Constants.Constants)
      if (k.Name == "_CpIndex") return k.Value[0] == c.x && k.Value[1] == c.y && k.Value[2] == c.z;
    return false;
  }
};

// Part 0 is the visible body and the root; the "_Collision" and "_Enter" parts hang from it and
// take their own groups. All three carry the building's number, the entrance with 0x4000 added.
TEST_F(MapSceneItems, BuildingPartsNamesAttachmentsGroupsLayersAndCodes) {
  BuildingModel(1, {Box("Hall", {-1, 0, -1}, {1, 1, 1}), Box("Hall_Collision", {-1, 0, -1}, {1, 1, 1}),
                    Box("Hall_Enter", {-1, 0, 1}, {1, 0.1f, 2})});
  BuildingModel(BRIDGE_CATEGORY,
                {Box("Span", {-1, 0, -3}, {1, 1, 3}), Box("Span_Collision", {-1, 0, -3}, {1, 1, 3}),
                 Box("Span_Enter", {-1, 0, -3}, {1, 1, 3})});
  // Buildings are numbered from 1, so number b stands at x = 4b and building 7 at x = 28.
  for (int32_t b = 1; b <= 12; ++b) AddBuilding(1, {float(4 * b), 0, 10});
  // The category is changed before the scene is built, because the model is chosen in
  // MapScene_AddLandscape.
  map_->MapBuildings[11].Category = BRIDGE_CATEGORY;
  map_->MapBuildings[7].Angle = 0.5f, map_->MapBuildings[7].Scale = 2;
  items_.DefBuildingScale = 0.5f;
  MapScene_AddLandscape(context_);

  const std::vector<int32_t>& b7 = items_.BuildingInstances[7];
  ASSERT_EQ(b7.size(), 3u);
  EXPECT_EQ(At(b7[0]).MeshName, "Building007");
  EXPECT_EQ(At(b7[1]).MeshName, "Building007-1");
  EXPECT_EQ(At(b7[2]).MeshName, "Building007-2");
  EXPECT_TRUE(AttachedTo(b7[0], b7[1]));
  EXPECT_TRUE(AttachedTo(b7[0], b7[2]));
  // Turned, scaled by 2 x 0.5, moved to (28, 0, 10).
  const TVec3 corner = Vec3_Transform({1, 0, 0}, At(b7[0]).World);
  // With a net scale of 1 and an angle of 0.5, the local point (1, 0, 0) lands at about (28.878,
  // 0, 9.521): a positive angle turns +x towards -z.
  EXPECT_NEAR(corner.x, 28 + std::cos(0.5f), 1e-4);
  EXPECT_NEAR(corner.z, 10 - std::sin(0.5f), 1e-4);

  struct Case {
    int32_t Building, Part, Groups, Layer;
    uint16_t Code;
  };
  // The bridge, building 11, sits one layer below the ordinary building 12 for the same part: 1
  // against 2 for collision, 3 against 4 for entrances. Both entrance layers lie above both
  // collision layers.
  const Case cases[] = {{12, 0, GROUP_BUILDING, 0, 12},
                        {12, 1, GROUP_COLLISION, 2, 12},
                        {12, 2, GROUP_ENTRANCE, 4, 12 + 0x4000},
                        {11, 1, GROUP_COLLISION, 1, 11},
                        {11, 2, GROUP_ENTRANCE, 3, 11 + 0x4000}};
  for (const Case& c : cases) {
    T3D_SceneMesh& sm = At(items_.BuildingInstances[size_t(c.Building)][size_t(c.Part)]);
    EXPECT_EQ(sm.Groups, c.Groups) << sm.MeshName;
    EXPECT_EQ(sm.SortLayer, c.Layer) << sm.MeshName;
    EXPECT_TRUE(HasCode(sm.Index, c.Code)) << sm.MeshName;
  }
}

TEST_F(MapSceneItems, MissingModelsAreReportedAndSkipped) {
  // The hook is process-wide, so the old one is put back before the checks. No ASSERT stands
  // between the two calls, since its early return would leave RecordBox installed.
  const TMessageBoxHook old = Platform_SetMessageBoxHook(RecordBox);
  g_boxes.clear();
  BuildingModel(1, {Box("Hut", {-1, 0, -1}, {1, 1, 1})});
  ObjectModel(1, {Box("Rock", {-1, 0, -1}, {1, 1, 1})});
  AddBuilding(1, {5, 0, 5});
  AddBuilding(1, {9, 0, 5});
  map_->MapBuildings[2].Model = 3;  // past the category's models
  AddObject(4, {7, 0, 7});          // a kind without models
  AddObject(1, {9, 0, 9});
  MapScene_AddLandscape(context_);
  Platform_SetMessageBoxHook(old);
  // One box for each missing model and none for the good ones; buildings are handled before
  // objects, which fixes the order.
  EXPECT_EQ(g_boxes, (std::vector<std::string>{"Game map init: Building in map not found in game resource!",
                                               "Game map init: Object in map not found in game resource!"}));
  EXPECT_EQ(items_.BuildingInstances[1].size(), 1u);
  EXPECT_TRUE(items_.BuildingInstances[2].empty());
  // A skipped object keeps its number and an empty list. The next one is therefore still object 2,
  // named "Object002" and coded 3000 + 2.
  EXPECT_TRUE(items_.ObjectInstances[1].empty());
  ASSERT_EQ(items_.ObjectInstances[2].size(), 1u);
  EXPECT_EQ(At(items_.ObjectInstances[2][0]).MeshName, "Object002");
  EXPECT_EQ(At(items_.ObjectInstances[2][0]).Groups, GROUP_OBJECT);
  EXPECT_TRUE(HasCode(items_.ObjectInstances[2][0], 3002));

  // Zeroed after the scene is built, so the ones read below come from the visibility call alone.
  pipe_.MapCameraChanged = pipe_.MapSceneChanged = 0;
  MapScene_SetObjectVisible(context_, 2, false);
  EXPECT_EQ(At(items_.ObjectInstances[2][0]).Visible, 0);
  EXPECT_EQ(pipe_.MapCameraChanged, 1);
  EXPECT_EQ(pipe_.MapSceneChanged, 1);
  MapScene_SetObjectVisible(context_, 99, false);  // no such object
}

TEST_F(MapSceneItems, AnimatedObjectsRunOutOfPhase) {
  const int32_t slot = Box("Windmill", {-1, 0, -1}, {1, 2, 1}, true);
  T3D_Skin& skin = render_.Mesh_Get(slot)->Skin;
  // Animation 0 slides the bone along x over 10 s, animation 1 holds it at z = 5.
  skin.Animations = {{"Turn", 10000}, {"Stand", 10000}};
  T3D_SkinTrack slide, hold;
  slide.Times = {0.0f, 10.0f}, slide.Keys = {Matrix_Identity(), Matrix_Translation(10, 0, 0)};
  hold.Times = {0.0f}, hold.Keys = {Matrix_Translation(0, 0, 5)};
  // Tracks run parallel to Animations: track 0 belongs to "Turn", track 1 to "Stand". Key times
  // are in seconds while the animation lengths are in milliseconds.
  skin.Bones[0].Tracks = {slide, hold};
  ObjectModel(1, {slot});
  for (int32_t o = 0; o < 3; ++o) AddObject(1, {float(10 + 10 * o), 0, 10});
  MapScene_AddLandscape(context_);
  ASSERT_EQ(items_.AnimatedInstances.size(), 3u);

  // All three objects are asked for the same time, 0, so any difference in pose comes from each
  // object's own animation and phase.
  MapScene_AnimateObjects(context_, 0);
  // Box gives the bone identity bind matrices, so its matrix is just the interpolated key, and
  // column 3 holds the slide.
  const TMatrix4& first = *At(items_.AnimatedInstances[0]).BoneMatrices[0];
  const TMatrix4& second = *At(items_.AnimatedInstances[1]).BoneMatrices[0];
  const TMatrix4& third = *At(items_.AnimatedInstances[2]).BoneMatrices[0];
  EXPECT_NEAR(first(0, 3), 0, 1e-4);   // animation 0 at 0 ms
  EXPECT_NEAR(second(2, 3), 5, 1e-4);  // animation 1
  EXPECT_NEAR(second(0, 3), 0, 1e-4);
  // The slide covers 10 units in 10 s, so 6000 ms into it x is 10 * 6 / 10 = 6.
  EXPECT_NEAR(third(0, 3), 6, 1e-3);  // animation 0 at 6000 ms
  EXPECT_EQ(At(items_.AnimatedInstances[2]).AlwaysVisible, 1);
}

// Clearing must empty the scene and also reset the map's records and the land cells' handles, so
// each of the three is checked.
TEST_F(MapSceneItems, ClearTakesEverythingOut) {
  BuildingModel(1, {Box("Hut", {-1, 0, -1}, {1, 1, 1}), Box("Hut_Roof", {-1, 1, -1}, {1, 2, 1})});
  ObjectModel(1, {Box("Rock", {-1, 0, -1}, {1, 1, 1})});
  AddBuilding(1, {5, 0, 5}, "Hut");
  AddObject(1, {9, 0, 9});
  TLandCells land;
  Cells_BuildLand(land, *map_, terrain_.LandCellsPerRow, host_);
  // Must be set before MapScene_AddLandscape, which places the land cells it finds in the context.
  context_.Land = &land;
  MapScene_AddLandscape(context_);
  EXPECT_EQ(At(land.PlainCellSceneMeshes[1]).MeshName, "Land0001");
  EXPECT_EQ(At(land.PlainCellSceneMeshes[1]).Groups, GROUP_LAND);
  // Counts slots that still hold a mesh; the size of Meshes alone would not tell, as a slot can be
  // empty.
  auto live = [&] {
    int32_t count = 0;
    for (size_t i = 0; i < Scene().Meshes.size(); ++i) count += Scene().MeshAt(int32_t(i)) != nullptr;
    return count;
  };
  // The hut's two parts and the rock make 3, so a larger count proves that land cells went in too.
  EXPECT_GT(live(), 3);
  MapScene_Clear(context_);
  EXPECT_EQ(live(), 0);
  EXPECT_EQ(map_->MapBuildingCount, 0);
  EXPECT_EQ(map_->MapObjectCount, 0);
  EXPECT_TRUE(map_->BuildingTexts[1].Name.empty());
  // Both handles fall back to -1: the cell's mesh in the renderer and its placement in the scene.
  EXPECT_EQ(land.PlainCellMeshes[1], -1);
  EXPECT_EQ(land.PlainCellSceneMeshes[1], -1);
}

TEST_F(MapSceneItems, EditorOverlaysLieJustAboveTheGround) {
  TOverlayCells overlays;
  Cells_BuildGrid(overlays, *map_, terrain_.LandCellsPerRow, 0, host_);
  Cells_BuildMove(overlays, *map_, terrain_.LandCellsPerRow, 0, host_);
  context_.Overlays = &overlays;
  MapScene_AddOverlays(context_);
  EXPECT_TRUE(items_.OverlaysPresent);
  // Fatal, because At would dereference null on the next line.
  ASSERT_NE(Scene().MeshAt(overlays.GridCellSceneMeshes[1]), nullptr);
  const T3D_SceneMesh& grid = At(overlays.GridCellSceneMeshes[1]);
  const T3D_SceneMesh& move = At(overlays.MoveCellSceneMeshes[1]);
  EXPECT_EQ(grid.MeshName, "Grid0001");
  EXPECT_EQ(move.MeshName, "Move0001");
  EXPECT_EQ(grid.Groups, GROUP_GRID);
  EXPECT_EQ(move.Groups, GROUP_MOVE);
  // Element (1, 3) is the y offset. The move overlay lies at 0.05, above the grid at 0.01, so the
  // two planes never coincide. Both references are read before MapScene_Clear takes their meshes
  // out.
  EXPECT_NEAR(grid.World(1, 3), 0.01f, 1e-6);
  EXPECT_NEAR(move.World(1, 3), 0.05f, 1e-6);
  MapScene_Clear(context_);
  EXPECT_EQ(overlays.GridCellSceneMeshes[1], -1);
  EXPECT_EQ(overlays.MoveCellMeshes[1], -1);
  EXPECT_FALSE(items_.OverlaysPresent);
}

TEST_F(MapSceneItems, EditorArmyMarkersShowTheirTypesFigure) {
  const int32_t figure = Box("Scout", {-1, 0, -1}, {1, 3, 1}, true);
  world_.UnitAvatarMeshes.assign(100, {});
  // An army type leads to its figure through ArmyTypeAvatarUnits, which names a unit whose avatar
  // meshes are used. The list is sized first so that this unit number has an entry.
  world_.UnitAvatarMeshes[size_t(ArmyTypeAvatarUnits[2])] = {figure};
  map_->MapArmyCount = 2;
  map_->MapArmies[1].ArmyType = 2, map_->MapArmies[1].X = 10, map_->MapArmies[1].Z = 20;
  map_->MapArmies[2].ArmyType = 200;  // no such army type: no marker
  items_.DefArmyScale = 3;
  MapScene_AddArmyMarkers(context_);
  ASSERT_EQ(items_.ArmyInstances[1].size(), 1u);
  const T3D_SceneMesh& marker = At(items_.ArmyInstances[1][0]);
  EXPECT_EQ(marker.MeshName, "Army001");
  EXPECT_EQ(marker.Groups, GROUP_ARMY);
  EXPECT_TRUE(HasCode(marker.Index, 6001));
  EXPECT_NEAR(marker.World(0, 3), 10, 1e-5);
  // A half turn makes the x axis cos(180 degrees) = -1, times the scale of 3.
  EXPECT_NEAR(marker.World(0, 0), -3, 1e-5);  // scaled by 3 and turned half round
  // Either the list was never grown to army 2 or its entry is empty; the size test comes first so
  // the index stays in range.
  EXPECT_TRUE(items_.ArmyInstances.size() < 3 || items_.ArmyInstances[2].empty());
}

// A crossing at the segment's start does not count, while one at its end does. Along a rising
// chain of segments, a level met at a shared point is thus found once, by the segment ending
// there.
TEST(SegmentCrossLevel, WhereASegmentCrossesALevel) {
  struct Case {
    TVec3 A, B;
    float Level;
    bool Crosses;
    TVec3 At;
  };
  // In the fourth case the height falls from 10 to 2.5, which is 7.5 / 10 = 0.75 of the way, so z
  // = 0.75 * 20 = 15. The last segment lies wholly in the level and has no single crossing.
  const Case cases[] = {
      {{0, 0, 0}, {10, 10, 0}, 4, true, {4, 4, 0}},    {{0, 0, 0}, {10, 10, 0}, 0, false, {}},
      {{0, 0, 0}, {10, 10, 0}, 10, true, {10, 10, 0}}, {{0, 10, 0}, {0, 0, 20}, 2.5f, true, {0, 2.5f, 15}},
      {{0, 10, 0}, {0, 0, 20}, 10, false, {}},         {{1, 3, 1}, {2, 3, 2}, 3, false, {}}};
  for (const Case& c : cases) {
    TVec3 p{-1, -1, -1};
    EXPECT_EQ(Segment_CrossLevel(c.A, c.B, p, c.Level), c.Crosses) << c.Level;
    if (c.Crosses) {
      EXPECT_NEAR(p.x, c.At.x, 1e-5);
      EXPECT_NEAR(p.y, c.At.y, 1e-5);
      EXPECT_NEAR(p.z, c.At.z, 1e-5);
    }
  }
}

}  // namespace
