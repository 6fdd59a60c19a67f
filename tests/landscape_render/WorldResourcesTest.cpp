// World resources: model categories by file-name prefix, sub-mesh naming, formats and plant parts,
// the texture rules with the error texture, broken model files, the editor's listing of D3D and
// DAE twins, and appending transformed models with the 16-bit index limit.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "engine/Tv6_Render/Texture.h"
#include "landscape/Render/WorldResources.h"
#include "tests/landscape_render/MapRenderTestSupport.h"

namespace {

using namespace maptest;

class WorldResources : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine_ClearErrorText();
    ASSERT_TRUE(render_.Init(nullptr, 64, 64, false, 0, 0, D3DFMT_D24S8));
    host_ = folder_.Host(&render_);
  }
  // A small mesh of `count` vertices (a fan of triangles) in the renderer.
  int32_t MakeMesh(int32_t format, const std::string& name, int32_t count = 4, float y = 0) {
    const int32_t slot = render_.Mesh_Create(format, name, 1);
    T3D_VertexArray v(static_cast<size_t>(count));
    TIntArray indices;
    for (int32_t i = 0; i < count; ++i) {
      v[size_t(i)].Position = {float(i % 7), y, float(i / 7)};
      v[size_t(i)].Normal = {0, 1, 0}, v[size_t(i)].Tangent = {1, 0, 0}, v[size_t(i)].Binormal = {0, 0, 1};
      v[size_t(i)].UV[0] = 0.25f;
      if (i >= 2) indices.insert(indices.end(), {0, i - 1, i});
    }
    EXPECT_TRUE(render_.Mesh_Get(slot)->ImportGeometry(v, indices));
    return slot;
  }
  // A model file of records named as given, each of the format.
  void Model(const std::string& relative, const std::vector<std::pair<std::string, int32_t>>& records) {
    TIntArray slots;
    for (const auto& [name, format] : records) slots.push_back(MakeMesh(format, name));
    const std::string path = folder_.Engine(relative);
    std::filesystem::create_directories(std::filesystem::path(NativeFromEngine(path)).parent_path());
    ASSERT_TRUE(Mesh_Save(render_, path, slots));
  }
  static std::string NativeFromEngine(std::string p) {
    for (char& c : p)
      if (c == '\\') c = '/';
    return p;
  }
  std::string Stage0(int32_t slot) {
    for (const T3D_MeshTexture& t : render_.Mesh_Get(slot)->Textures)
      if (t.Stage == 0) return render_.Texture_Get(t.Slot)->Name;
    return "";
  }

  T3D_Render render_;
  TLandscapeFolder folder_{"world"};
  TMapRenderHost host_;
  TWorldResources world_;
};

TEST_F(WorldResources, TreeSubMeshesGetPlantPartsFormatsAndTheForestTexture) {
  Model("Landscape\\Trees\\Oak01.d3d", {{"oak_coma", MESH_TREECOMA},
                                        {"oak_trunk", MESH_NORMALMAPPED},
                                        {"oak_grass", MESH_GRASS},
                                        {"oak_flowers", MESH_GRASS}});
  ASSERT_TRUE(
      Load_GraphData(world_, host_, host_.Folders.TreesFolder, "Oak01.d3d", MESH_TREECOMA, GRAPH_TREES, ""));
  ASSERT_EQ(world_.LastModelMeshes.size(), 4u);
  const char* names[] = {"Oak01-0 coma", "Oak01-1", "Oak01-2 grass", "Oak01-3 flowers"};
  const int32_t formats[] = {MESH_TREECOMA, MESH_NORMALMAPPED, MESH_GRASS, MESH_GRASS};
  const TPlantType parts[] = {ptFoliage, ptTrunk, ptGrass, ptGrass};
  for (size_t i = 0; i < 4; ++i) {
    const T3D_Mesh* mesh = render_.Mesh_Get(world_.LastModelMeshes[i]);
    EXPECT_EQ(mesh->MeshName, names[i]);
    EXPECT_EQ(mesh->VertexFormat, formats[i]);
    EXPECT_EQ(world_.LastModelParts[i], parts[i]);
    EXPECT_EQ(Stage0(world_.LastModelMeshes[i]), "foresttexture_d.dds");
  }
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
}

TEST_F(WorldResources, CategoriesMatchByPrefixAndBrokenFilesAreLeftOut) {
  Model("Landscape\\Buildings\\Town01.d3d", {{"town", MESH_NORMALMAPPED}});
  Model("Landscape\\Buildings\\TownHall.d3d", {{"hall", MESH_NORMALMAPPED},
                                               {"hall Collision", MESH_NORMALMAPPED},
                                               {"roof_skinned", MESH_NORMALMAPPED}});
  Model("Landscape\\Buildings\\Tower.d3d", {{"tower", MESH_NORMALMAPPED}});
  Model("Landscape\\Buildings\\Fort02.d3d", {{"fort", MESH_NORMALMAPPED}, {"gate Enter", MESH_NORMALMAPPED}});
  folder_.Write("Landscape/Buildings/Fort01.d3d", std::string("\x40\0\0\0garbage", 11));  // a broken chain
  folder_.Write("Landscape/Buildings/Textures/Town01_d.DDS", SolidDds(0x884422));
  Model("Landscape\\Trees\\Birch1.d3d", {{"birch_coma", MESH_TREECOMA}});
  Model("Landscape\\Objects\\Rock1.d3d", {{"rock", MESH_NORMALMAPPED}});
  int32_t steps = 0;
  Load_WorldResources(world_, host_, nullptr, [&] { ++steps; });
  EXPECT_EQ(steps, 57);
  EXPECT_EQ(world_.BuildingModelRanges[1].First, 1);
  EXPECT_EQ(world_.BuildingModelRanges[1].Count, 2);  // Town01 and TownHall, not Tower
  EXPECT_EQ(world_.BuildingModelRanges[5].First, 3);  // Fort: the broken Fort01 is not counted
  EXPECT_EQ(world_.BuildingModelRanges[5].Count, 1);
  EXPECT_EQ(world_.BuildingModelCount, 3);
  EXPECT_EQ(world_.BuildingModelCollision[2], 1);  // "Collision" and no "Enter"
  EXPECT_EQ(world_.BuildingModelCollision[3], 0);
  ASSERT_EQ(world_.BuildingModels[2].size(), 3u);
  EXPECT_EQ(render_.Mesh_Get(world_.BuildingModels[2][1])->MeshName, "TownHall-1 Collision");
  EXPECT_EQ(render_.Mesh_Get(world_.BuildingModels[3][1])->MeshName, "Fort02-1 Enter");
  EXPECT_EQ(Stage0(world_.BuildingModels[1][0]), "town01_d.dds");  // found by the model's base name
  EXPECT_EQ(Stage0(world_.BuildingModels[2][0]), "error.dds");     // no texture: the error texture
  EXPECT_TRUE(render_.Mesh_Get(world_.BuildingModels[2][1])->Textures.empty());  // shapes get none
  EXPECT_EQ(world_.TreeModelRanges[3].Count, 1);
  EXPECT_EQ(world_.ObjectModelRanges[1].Count, 1);
  EXPECT_EQ(world_.ErrorTextureName, folder_.Engine("Landscape\\Error.DDS"));
  const std::string errors = Engine_ErrorText();
  EXPECT_NE(errors.find("Load_GraphData"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Fort01.d3d"), std::string::npos) << errors;
}

TEST_F(WorldResources, TheEditorKeepsOneOfEachBaseName) {
  host_.Program = TMapProgram::Editor;
  const auto now = std::filesystem::file_time_type::clock::now();
  auto file = [&](const std::string& name, int days) {
    folder_.Write("Landscape/Buildings/" + name, "x");
    std::filesystem::last_write_time(NativeFromEngine(folder_.Engine("Landscape\\Buildings\\" + name)),
                                     now - std::chrono::hours(24 * days));
  };
  file("House01.D3D", 1), file("House01.DAE", 0);  // upper case: the D3D sorts first and stays
  file("House02.DAE", 3), file("House02.d3d", 1);  // DAE first; the newer d3d stays
  file("House03.DAE", 2), file("House03.d3d", 2);  // equal times: the DAE stays
  file("House04.DAE", 0), file("House04.d3d", 5);  // the newer DAE stays
  ASSERT_EQ(Models_ListFiles(world_, host_, host_.Folders.BuildingsFolder + "House"), 4);
  EXPECT_EQ(world_.ListedFiles, (TStringArray{"House01.D3D", "House02.d3d", "House03.DAE", "House04.DAE"}));
  host_.Program = TMapProgram::Game;
  ASSERT_EQ(Models_ListFiles(world_, host_, host_.Folders.BuildingsFolder + "House"), 4);
  EXPECT_EQ(Models_ListFiles(world_, host_, host_.Folders.BuildingsFolder + "Castle"), 0);
  EXPECT_TRUE(Text_Contains("COLLISION", "wall_collision_2"));
  EXPECT_FALSE(Text_Contains("Enter", "Entrance"));
}

TEST_F(WorldResources, AppendingChecksTheIndexRangeAndBendsGrassOntoTheGround) {
  const int32_t big = MakeMesh(MESH_NORMALMAPPED, "Big", 40000);
  T3D_VertexArray vertices(30000);
  TWordArray indices(3, 0);
  EXPECT_FALSE(Mesh_AppendTransformed(render_, big, 0, vertices, 0, 0, 0, 0, 1, indices));
  EXPECT_EQ(vertices.size(), 30000u);  // nothing appended
  EXPECT_EQ(indices.size(), 3u);
  EXPECT_NE(Engine_ErrorText().find("Mesh_AppendTransformed(Big)"), std::string::npos);

  // Grass between 0.3 and 0.8 above the model's ground follows the surface; above it does not.
  const int32_t low = MakeMesh(MESH_GRASS, "Low", 3, 0.5f), high = MakeMesh(MESH_GRASS, "High", 3, 0.9f);
  const TSurfaceProc surface = [](const TVec3& p) { return TVec3{p.x, 2.0f, p.z}; };
  T3D_VertexArray grass;
  TWordArray grassIndices;
  ASSERT_TRUE(
      Mesh_AppendTransformed(render_, low, 0x80FF0000u, grass, 10, 1, 20, 0, 1, grassIndices, surface));
  ASSERT_TRUE(Mesh_AppendTransformed(render_, high, 0, grass, 10, 1, 20, 0, 1, grassIndices, surface));
  EXPECT_FLOAT_EQ(grass[0].Position.y, 2.5f);
  EXPECT_FLOAT_EQ(grass[3].Position.y, 1.9f);
  EXPECT_EQ(grass[0].Color, 0x80FF0000u);
  EXPECT_EQ(grassIndices, (TWordArray{0, 1, 2, 3, 4, 5}));

  // Scaled, turned a quarter about the vertical, moved; the normal turned with it.
  const int32_t trunk = MakeMesh(MESH_NORMALMAPPED, "Trunk", 3);
  T3D_VertexArray v;
  TWordArray i;
  ASSERT_TRUE(Mesh_AppendTransformed(render_, trunk, 7, v, 100, 0, 200, 1.5707963f, 2, i));
  EXPECT_NEAR(v[1].Position.x, 100, 1e-4);  // (1, 0, 0) x 2 turned onto the z axis
  EXPECT_NEAR(std::fabs(v[1].Position.z - 200), 2, 1e-4);
  EXPECT_NEAR(v[1].Normal.y, 1, 1e-2);
  EXPECT_FLOAT_EQ(v[1].UV[0], 0.25f);
  // A mesh without kept data appends nothing.
  const int32_t lean = render_.Mesh_Create(MESH_NORMALMAPPED, "Lean", 0);
  EXPECT_FALSE(Mesh_AppendTransformed(render_, lean, 0, v, 0, 0, 0, 0, 1, i));
}

}  // namespace
