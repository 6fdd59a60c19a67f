// Repairs limited to the chunks an edit touched: the chunk list, chunk meshes against a whole
// rebuild, passability and the path grid by blocks, item transforms, the icon camera.
#include <gtest/gtest.h>

#include "campaign/PathGridBlocks.h"
#include "editor/LandscapeEdit/ChunkRebuild.h"
#include "editor/LandscapeEdit/ItemScene.h"
#include "editor/LandscapeEdit/Overlays.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "tests/editor_tools/ToolTestSupport.h"

namespace {

using namespace tooltest;

TEST(DirtyChunkList, KeepsEachChunkOnceAndRemembersWhereTheLastNewOneWent) {
  std::vector<int32_t> list{9};
  Tool_AddDirtyChunk(3, list, true);
  Tool_AddDirtyChunk(5, list, false);
  EXPECT_EQ(DirtyChunksLast, 1);
  Tool_AddDirtyChunk(3, list, false);
  EXPECT_EQ(list, (std::vector<int32_t>{3, 5}));
  EXPECT_EQ(DirtyChunksLast, 1);
}

class ChunkRepair : public TToolFixture {
 protected:
  std::string Bytes(const std::vector<int32_t>& slots, int32_t cell) {
    const T3D_Mesh* mesh = render_.Mesh_Get(slots[size_t(cell)]);
    if (!mesh) return "none";
    return std::string(mesh->VertexBlock.begin(), mesh->VertexBlock.end()) + "/" +
           std::to_string(mesh->IndexCount);
  }
  // Every terrain mesh of the map as a whole rebuild makes it.
  std::vector<std::string> WholeRebuild() {
    TLandCells fresh;
    Cells_BuildLand(fresh, *map_, terrain_.LandCellsPerRow, host_);
    std::vector<std::string> out;
    for (int32_t c = 1; c <= fresh.LandCellCount; ++c)
      for (auto* slots : {&fresh.WaterCellMeshes, &fresh.PlainCellMeshes, &fresh.HillCellMeshes})
        out.push_back(Bytes(*slots, c));
    return out;
  }
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (int32_t c = 1; c <= land_.LandCellCount; ++c)
      for (auto* slots : {&land_.WaterCellMeshes, &land_.PlainCellMeshes, &land_.HillCellMeshes})
        out.push_back(Bytes(*slots, c));
    return out;
  }
};

TEST_F(ChunkRepair, AChunkRebuildLeavesTheSameMeshesAsAWholeRebuild) {
  StartTools(128);
  // A hill and a pool inside chunk 4 (x and z 64..127).
  for (int32_t x = 80; x <= 100; ++x)
    for (int32_t z = 70; z <= 110; ++z) {
      map_->MapCells(x, z).Height = int16_t(x < 90 ? 900 : -300);
      map_->MapCells(x, z).WaterHeight = 0;
    }
  Land_CalkTexturesAndNormals(*map_, terrain_);
  const std::vector<std::string> whole = WholeRebuild();
  ASSERT_NE(Shown(), whole);  // the edit shows nowhere yet
  Tool_RebuildLandChunk(tool_, 4);
  EXPECT_EQ(Shown(), whole);
  for (auto* instances :
       {&land_.WaterCellSceneMeshes, &land_.PlainCellSceneMeshes, &land_.HillCellSceneMeshes})
    EXPECT_EQ(Scene().MeshAt((*instances)[4])->Visible, 1);
}

// A scene mesh's set-up as the passes read it: drawable, groups, layer, states, shaders,
// textures, and the passes it enters.
std::string SceneSetUp(T3D_Scene& scene, int32_t index) {
  const T3D_SceneMesh* sm = scene.MeshAt(index);
  if (!sm) return "none";
  std::string out = std::to_string(sm->Drawable) + " g" + std::to_string(sm->Groups) + " l" +
                    std::to_string(sm->SortLayer) + " s" + std::to_string(sm->States.Mask) + ":" +
                    std::to_string(sm->States.Value);
  for (const T3D_PassShader& s : sm->Shaders)
    out += " " + s.PassName + std::to_string(s.Kind) + "=" + std::to_string(s.Shader);
  for (const T3D_SceneMeshTexture& t : sm->Textures)
    out += " t" + std::to_string(t.Stage) + "=" + std::to_string(t.Slot);
  if (const T3D_Mesh* mesh = sm->GetMesh())
    for (const T3D_MeshTexture& t : mesh->Textures)
      out += " m" + std::to_string(t.Stage) + "=" + std::to_string(t.Slot);
  for (int32_t p = 0; p < scene.PassCount; ++p) {
    const T3D_RenderPass& pass = *scene.Passes[p];
    for (int32_t e = 0; e < pass.EntryCount; ++e)
      if (pass.Entries[size_t(e)].Mesh == index) out += " in " + pass.Name;
  }
  return out;
}

TEST_F(ChunkRepair, AKindOfGroundAChunkGainsIsSetUpAsAWholeBuildSetsItUp) {
  StartTools(128);
  // The flat map has no rock or water geometry anywhere.
  ASSERT_EQ(render_.Mesh_Get(land_.HillCellMeshes[4])->VertexCount, 0);
  ASSERT_EQ(render_.Mesh_Get(land_.WaterCellMeshes[4])->VertexCount, 0);
  for (int32_t x = 80; x <= 100; ++x)
    for (int32_t z = 70; z <= 110; ++z) {
      map_->MapCells(x, z).Height = int16_t(x < 90 ? 900 : -300);
      map_->MapCells(x, z).WaterHeight = 0;
    }
  for (int32_t x = 80; x < 90; ++x)
    for (int32_t z = 70; z <= 110; ++z) map_->MapCells(x, z).Kind = 3;  // rock
  Land_CalkTexturesAndNormals(*map_, terrain_);
  Tool_RebuildLandChunk(tool_, 4);
  // The same chunk as a whole build puts it into the scene, beside the rebuilt one.
  TLandCells whole;
  Cells_BuildLand(whole, *map_, terrain_.LandCellsPerRow, host_);
  TMapSceneContext wholeContext = context_;
  wholeContext.Land = &whole;
  MapScene_AddLandCell(wholeContext, 4);
  T3D_Scene& scene = Scene();
  scene.Mesh_Sort("MAIN");
  // Twice: the passes that copy another pass's entries find them made the second time.
  for (int32_t round = 0; round < 2; ++round) {
    scene.InvalidatePasses();
    for (int32_t p = 0; p < scene.PassCount; ++p) scene.Passes[p]->Pipeline_Calculate();
  }
  struct Kind {
    const char* name;
    std::vector<int32_t>*rebuilt, *built;
  } kinds[] = {{"water", &land_.WaterCellSceneMeshes, &whole.WaterCellSceneMeshes},
               {"plain", &land_.PlainCellSceneMeshes, &whole.PlainCellSceneMeshes},
               {"hill", &land_.HillCellSceneMeshes, &whole.HillCellSceneMeshes}};
  for (const Kind& k : kinds) {
    const std::string built = SceneSetUp(scene, (*k.built)[4]);
    EXPECT_NE(built.find(" in PIPE"), std::string::npos) << k.name << ": " << built;
    EXPECT_EQ(SceneSetUp(scene, (*k.rebuilt)[4]), built) << k.name;
  }
}

TEST_F(ChunkRepair, UnknownChunksAndItemsAreIgnored) {
  StartTools(128);
  const std::vector<std::string> before = Shown();
  for (int32_t c : {0, 5, -5, 1 << 30, -(1 << 30)}) {
    Tool_RebuildLandChunk(tool_, c);
    Tool_RebuildForestChunk(tool_, c);
  }
  EXPECT_EQ(Shown(), before);
  // Records naming no model, no category or no item: nothing is read outside a table.
  const int32_t b = AddBuilding(99, {10, 0, 10});
  map_->MapBuildings[size_t(b)].Model = -7;
  AddObject(3, {20, 0, 20});
  map_->MapObjects[1].Model = 1 << 30;
  for (int32_t kind : {0, 3, TOOL_BUILDING, TOOL_OBJECT, TOOL_ARMY, TOOL_POINT, 9})
    for (int32_t index : {-1, 0, 1, 2, 1 << 30}) {
      Tool_UpdateObject(tool_, kind, index);
      Tool_RebuildBuilding(tool_, kind, index);
      Tool_UpdateItemPassability(tool_, kind, index);
      EXPECT_EQ(Tool_ItemMeshes(tool_, kind, index), nullptr);
    }
  EXPECT_EQ(Tool_BuildingRadius(tool_, b), 0.0f);
}

TEST_F(ChunkRepair, PathGridTakesWholeBlocksClearOfTheEdgeBand) {
  StartTools(512);
  for (int32_t x = 0; x <= 512; ++x)
    for (int32_t z = 0; z <= 512; ++z) map_->MapVertices(x, z).PassabilityCopy = 7;
  // 8 chunks a side: chunk 28 is row 3, column 3 (191..255); chunk 20 row 2 (127..191) reaches
  // into the band; chunk 6 lies in it.
  const std::vector<int32_t> chunks{28, 20, 6, 0, -4, 65, 1 << 30};
  const uint16_t before = Grid(220, 200);
  ASSERT_NE(before, 7);
  PathMap_UpdateBlocks(paths_, *map_, 8, chunks);
  struct Case {
    int32_t x, z;
    bool copied;
  } cases[] = {{191, 191, true},  {255, 255, true},  {220, 200, true}, {190, 200, false},
               {256, 200, false}, {150, 150, false}, {128, 320, false}};
  for (const Case& c : cases) EXPECT_EQ(Grid(c.x, c.z), c.copied ? 7 : before) << c.x << "," << c.z;
}

TEST_F(ChunkRepair, AnObjectBlocksItsVertexAndAMoveFreesTheOneItLeft) {
  StartTools(512);
  const int32_t o = AddObject(2, {300, 0, 300});
  Tool_UpdateItemPassability(tool_, TOOL_OBJECT, o);
  EXPECT_EQ(Grid(300, 300), 0);
  EXPECT_NE(Grid(340, 300), 0);
  // Moved into the next chunk row: its old vertex is ground again.
  const TVec3 former{300, 0, 300};
  map_->MapObjects[size_t(o)].X = 340;
  Tool_UpdateItemPassability(tool_, TOOL_OBJECT, o, &former);
  EXPECT_EQ(Grid(340, 300), 0);
  EXPECT_NE(Grid(300, 300), 0);
}

TEST_F(ChunkRepair, ItemTransformsFollowTheirRecords) {
  StartTools(128);
  BuildingModel(2, {Box("House", {-1, 0, -1}, {1, 2, 1}), Box("HouseCollision", {-1, 0, -1}, {1, 1, 1})});
  const int32_t b = AddBuilding(2, {10, 0, 20});
  MapScene_AddItem(context_, ITEM_BUILDING, b);
  ASSERT_EQ(items_.BuildingInstances[size_t(b)].size(), 2u);
  TMapBuilding& record = map_->MapBuildings[size_t(b)];
  record.X = 40, record.Scale = 2, record.Angle = 0;
  Tool_UpdateObject(tool_, TOOL_BUILDING, b);
  const TMatrix4& world = Scene().MeshAt(items_.BuildingInstances[size_t(b)][0])->World;
  EXPECT_FLOAT_EQ(world(0, 3), 40);
  EXPECT_FLOAT_EQ(world(2, 3), 20);
  EXPECT_FLOAT_EQ(world(0, 0), 2);
  // A changed model shows after a rebuild: one mesh now.
  BuildingModel(3, {Box("Tower", {-1, 0, -1}, {1, 5, 1})});
  record.Category = 3;
  Tool_RebuildBuilding(tool_, TOOL_BUILDING, b);
  EXPECT_EQ(items_.BuildingInstances[size_t(b)].size(), 1u);
}

TEST_F(ChunkRepair, TheIconCameraLeavesTheMapItsSize) {
  StartTools(128);
  map_->MapInitRecord.MapSide = 512;
  map_->MapLowestHeight = -3, map_->MapHighestHeight = 40;
  Tool_InitView(tool_, 0.6f, 0.3f, 120, 0.5f, {-1000, 1000, 1000});
  EXPECT_EQ(+map_->MapSide(), 512);
  EXPECT_EQ(map_->MapLowestHeight, -3);
  EXPECT_EQ(map_->MapHighestHeight, 40);
  EXPECT_EQ(pipe_.MapCameraDistance, 120);
}

}  // namespace
