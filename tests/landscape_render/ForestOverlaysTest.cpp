// Forest cell meshes (editor and game variants, rebuilding one cell) and the editor's overlays:
// the red outline of the playable area, passability marks, flow arrows and single-cell rebuilds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "landscape/Render/EditorOverlays.h"
#include "landscape/Surface.h"
#include "landscape/Render/ForestCells.h"
#include "landscape/Terrain.h"
#include "tests/landscape_render/MapRenderTestSupport.h"

namespace {

using namespace maptest;

class ForestAndOverlays : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine_ClearErrorText();
    ASSERT_TRUE(render_.Init(nullptr, 64, 64, false, 0, 0, D3DFMT_D24S8));
    host_ = folder_.Host(&render_, TMapProgram::Editor);
  }
  int32_t MakeMesh(int32_t format, const std::string& name, float x) {
    const int32_t slot = render_.Mesh_Create(format, name, 1);
    T3D_VertexArray v(3);
    for (int i = 0; i < 3; ++i)
      v[size_t(i)].Position = {x + float(i), float(i), 0}, v[size_t(i)].Normal = {0, 1, 0};
    EXPECT_TRUE(render_.Mesh_Get(slot)->ImportGeometry(v, {0, 1, 2}));
    return slot;
  }
  // Oak (kind 4): one model of a crown and a trunk, no grass.
  void Oaks() {
    world_.TreeModelRanges[4] = {1, 1};
    world_.TreeModelCount = 1;
    world_.TreeModels.push_back(
        {MakeMesh(MESH_TREECOMA, "Oak-0 coma", 0), MakeMesh(MESH_NORMALMAPPED, "Oak-1", 0)});
    world_.TreeModelParts.push_back({ptFoliage, ptTrunk});
  }
  void Tree(TMapState& map, float x, float z, int32_t cell) {
    TMapTree& t = map.MapTrees[size_t(++map.MapTreeCount)];
    t.X = x, t.Z = z, t.Scale = 1, t.Kind = 4, t.Block = cell;
  }
  T3D_Mesh& Mesh(int32_t slot) { return *render_.Mesh_Get(slot); }

  T3D_Render render_;
  TLandscapeFolder folder_{"forest"};
  TMapRenderHost host_;
  TWorldResources world_;
};

TEST_F(ForestAndOverlays, EditorForestCellsMergeTheirTreesInTreeOrderAndRebuildAlone) {
  Oaks();
  auto map = FlatMap(64);
  Tree(*map, 3, 3, 1), Tree(*map, 10, 5, 1), Tree(*map, 20, 20, 6);
  TForestInputs in{map.get(), &world_, 1.0f, nullptr};
  TForestCells cells;
  std::vector<std::pair<int32_t, std::string>> log;
  host_.Log = [&](int32_t kind, const std::string& text) { log.emplace_back(kind, text); };
  Cells_BuildForest(cells, in, 4, 1, host_);
  ASSERT_EQ(cells.ForestCellCount, 16);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].first, 1);
  EXPECT_EQ(log[0].second.rfind("Считаем деревья в ячейке = ", 0), 0u);
  EXPECT_EQ(log[3], (std::pair<int32_t, std::string>{6, "Генерация ячеек лесов"}));
  const T3D_Mesh& crowns = Mesh(cells.PlantFoliageMeshes[1]);
  EXPECT_EQ(crowns.MeshName, "PlantFoliage1");
  EXPECT_EQ(crowns.VertexFormat, MESH_TREECOMA);
  EXPECT_EQ(Mesh(cells.PlantTrunkMeshes[1]).VertexFormat, MESH_NORMALMAPPED);
  EXPECT_EQ(Mesh(cells.PlantGrassMeshes[1]).VertexFormat, MESH_TREECOMA);
  EXPECT_EQ(crowns.VertexCount, 6);  // two trees, tree 1 first
  float first;
  std::memcpy(&first, crowns.VertexBlock.data(), 4);
  EXPECT_FLOAT_EQ(first, 3.0f);
  EXPECT_EQ(crowns.Indices, (TWordArray{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(Mesh(cells.PlantGrassMeshes[1]).VertexCount, 0);    // no grass sub-mesh in the model
  EXPECT_EQ(Mesh(cells.PlantFoliageMeshes[2]).VertexCount, 0);  // an empty cell has its meshes too
  EXPECT_EQ(Mesh(cells.PlantFoliageMeshes[6]).VertexCount, 3);

  // Moving the third tree and rebuilding its cell keeps the slots and leaves cell 1 alone.
  const int32_t slot6 = cells.PlantFoliageMeshes[6];
  const std::vector<uint8_t> cell1 = Mesh(cells.PlantFoliageMeshes[1]).VertexBlock;
  map->MapTrees[3].X = 22;
  Cell_BuildForest(cells, in, 6, false, host_);
  EXPECT_EQ(cells.PlantFoliageMeshes[6], slot6);
  std::memcpy(&first, Mesh(slot6).VertexBlock.data(), 4);
  EXPECT_FLOAT_EQ(first, 22.0f);
  EXPECT_EQ(Mesh(cells.PlantFoliageMeshes[1]).VertexBlock, cell1);
  EXPECT_TRUE(cells.TreesByCell.empty());
}

// Grass bends with the surface under it: on a vertex a bridge covers, that is the bridge's deck when
// the decks are given.
TEST_F(ForestAndOverlays, GrassOnAVertexUnderABridgeStandsOnItsDeck) {
  world_.TreeModelRanges[4] = {1, 1};
  world_.TreeModelCount = 1;
  const int32_t tuft = render_.Mesh_Create(MESH_GRASS, "Tuft", 1);
  T3D_VertexArray v(3);
  for (int i = 0; i < 3; ++i) v[size_t(i)].Position = {0.2f * float(i), 0.5f, 0}, v[size_t(i)].Normal = {0, 1, 0};
  ASSERT_TRUE(render_.Mesh_Get(tuft)->ImportGeometry(v, {0, 1, 2}));
  world_.TreeModels.push_back({tuft});
  world_.TreeModelParts.push_back({ptGrass});
  auto map = FlatMap(64);
  TTerrainState terrain;
  Land_CalkTexturesAndNormals(*map, terrain);  // the vertices' positions
  Tree(*map, 20, 20, 6);
  map->MapBuildingCount = 1;
  TMapBuilding& bridge = map->MapBuildings[1];
  bridge.X = 20, bridge.Z = 20, bridge.Scale = 1, bridge.Category = BRIDGE_CATEGORY;
  map->MapVertices(20, 20).CoveringBuilding = 1;
  const std::vector<TVec3> deck = {{-1, 1.5f, -4}, {1, 1.5f, -4}, {-1, 1.5f, 4}, {1, 1.5f, 4}};
  TBridgeDecks decks{1.0f, [&](int32_t) { return std::span<const TVec3>(deck); }};
  auto tuftHeight = [&](const TBridgeDecks* given) {
    TForestCells cells;
    Cells_BuildForest(cells, {map.get(), &world_, 1.0f, given}, 4, 1, host_);
    const T3D_Mesh& grass = Mesh(cells.PlantGrassMeshes[6]);
    EXPECT_EQ(grass.VertexCount, 3);
    float position[3] = {};
    if (grass.VertexBlock.size() >= sizeof(position)) std::memcpy(position, grass.VertexBlock.data(), sizeof(position));
    return position[1];
  };
  EXPECT_FLOAT_EQ(tuftHeight(&decks), 2.0f);   // the deck and the blade's own half unit
  EXPECT_FLOAT_EQ(tuftHeight(nullptr), 0.5f);  // the ground
}

TEST_F(ForestAndOverlays, GameForestCellsFollowTheLandCellWithASubMeshPerBlock) {
  Oaks();
  host_.Program = TMapProgram::Game;
  auto map = FlatMap(64);
  Tree(*map, 3, 3, 1), Tree(*map, 20, 20, 6);
  TForestInputs in{map.get(), &world_, 1.0f, nullptr};
  TForestCells cells;
  int32_t steps = 0;
  host_.ProgressStep = [&] { ++steps; };
  Cells_BuildForest(cells, in, 4, 1, host_);
  ASSERT_EQ(cells.PlantFoliageMeshes.size(), 2u);
  const T3D_Mesh& crowns = Mesh(cells.PlantFoliageMeshes[1]);
  EXPECT_EQ(crowns.MeshName, "PlantFoliage16");  // the forest cell under the last block
  EXPECT_EQ(Mesh(cells.PlantTrunkMeshes[1]).VertexFormat, MESH_NORMALMAPPED);
  EXPECT_EQ(cells.PlantGrassMeshes[1], -1);  // no grass, no mesh
  ASSERT_EQ(crowns.SubMeshes.size(), 3u);    // the whole, block (0, 0), block (1, 1)
  EXPECT_EQ(+crowns.SubMeshes[1].First, 0);
  EXPECT_EQ(+crowns.SubMeshes[2].First, 3);
  EXPECT_EQ(+crowns.SubMeshes[2].Corners[0][0], 20.0f);
  EXPECT_EQ(steps, 3);
}

TEST_F(ForestAndOverlays, TheGridOutlinesThePlayableAreaInRedOnLines128And384) {
  auto map = FlatMap(512);
  TTerrainState terrain;
  Land_CalkTexturesAndNormals(*map, terrain);
  TOverlayCells cells;
  Cells_BuildGrid(cells, *map, terrain.LandCellsPerRow, 0, host_);
  ASSERT_EQ(cells.LandCellCount, 64);
  int32_t red = 0;
  bool offLine = false, reaches[2] = {false, false};
  for (int32_t c = 1; c <= 64; ++c) {
    const T3D_Mesh& mesh = Mesh(cells.GridCellMeshes[size_t(c)]);
    EXPECT_EQ(mesh.VertexFormat, MESH_GRID);
    EXPECT_LE(mesh.VertexCount, 2320);
    EXPECT_EQ(mesh.IndexCount, 2560 * 2);
    for (size_t k = 0; k + 1 < mesh.Indices.size(); k += 2) {
      float a[4], b[4];
      uint32_t colourA, colourB;
      std::memcpy(a, mesh.VertexBlock.data() + mesh.Indices[k] * 16u, 12);
      std::memcpy(b, mesh.VertexBlock.data() + mesh.Indices[k + 1] * 16u, 12);
      std::memcpy(&colourA, mesh.VertexBlock.data() + mesh.Indices[k] * 16u + 12, 4);
      std::memcpy(&colourB, mesh.VertexBlock.data() + mesh.Indices[k + 1] * 16u + 12, 4);
      // A shared point keeps the colour of the first segment through it: red lines are red at both ends.
      if (colourA != 0xFFFF0000u || colourB != 0xFFFF0000u) continue;
      ++red;
      const bool onX = (a[0] == 128 || a[0] == 384) && a[0] == b[0] && a[2] >= 128 && b[2] <= 384;
      const bool onZ = (a[2] == 128 || a[2] == 384) && a[2] == b[2] && a[0] >= 128 && b[0] <= 384;
      offLine = offLine || !(onX || onZ);
      reaches[0] = reaches[0] || (a[0] == 128 && b[2] == 384);
      reaches[1] = reaches[1] || (a[2] == 384 && b[0] == 384);
      EXPECT_FLOAT_EQ(a[1], 0.02f);
    }
  }
  EXPECT_FALSE(offLine);
  EXPECT_TRUE(reaches[0] && reaches[1]);
  // Four lines of 256 segments, drawn by the blocks on both sides; a segment ending where a black
  // edge of its block passed first takes black at that end.
  EXPECT_GT(red, 4 * 2 * 256 - 4 * 2 * 16);
  EXPECT_LE(red, 4 * 2 * 256);
}

TEST_F(ForestAndOverlays, PassabilityMarksAndFlowArrowsPerBlock) {
  auto map = FlatMap(64);
  TTerrainState terrain;
  Land_CalkTexturesAndNormals(*map, terrain);
  for (int32_t x = 0; x <= 64; ++x)
    for (int32_t z = 0; z <= 64; ++z)
      map->MapVertices(x, z).MoveCost = map->MapVertices(x, z).Passability = 2;
  // Blocked by an obstacle on open ground: the mark shows the passability, not the bare cost.
  map->MapVertices(5, 5).Passability = 0;
  TOverlayGeometry g;
  Cell_BuildOverlayGeometry(*map, {}, 1, OVERLAY_MOVE, 1, g);
  // Every vertex: five points and four segments; the blocked one a crossed red mark of size 0.4.
  EXPECT_EQ(g.Vertices.size(), 65u * 65 * 5);  // the last blocks reach to N
  EXPECT_EQ(g.Indices.size(), (65u * 65 * 4 + 4) * 2);
  const T3D_Vertex* mark = nullptr;
  for (const T3D_Vertex& v : g.Vertices)
    if (v.Position.x == 5 && v.Position.z == 5) mark = &v;
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->Color, 0xFFFF0000u);
  const size_t at = size_t(mark - g.Vertices.data());
  EXPECT_NEAR(std::fabs(g.Vertices[at + 1].Position.x - 5) + std::fabs(g.Vertices[at + 1].Position.z - 5),
              0.4f, 1e-5);
  EXPECT_EQ(g.Vertices[at + 2].Color, 0xFFFF0000u);
  EXPECT_EQ(g.Vertices[at - 1].Color, 0xFF00FF00u);  // the neighbour, class 2 on land

  // Flow: block (0, 0) flows, block (1, 0) has no water and no arrow.
  TBlockGrid blocks(4, std::vector<TBlockCell>(4, TBlockCell{}));
  blocks[0][0] = {8, 8, 0.0f, 0.5f, 127, 0, 0, 1};
  Cell_BuildOverlayGeometry(*map, blocks, 1, OVERLAY_FLOW, 1, g);
  EXPECT_EQ(g.Vertices.size(), 5u);
  EXPECT_EQ(g.Indices.size(), 16u);
  EXPECT_EQ(g.BlockIndexCounts[0], 16);
  EXPECT_EQ(g.BlockIndexCounts[2], 0);              // visiting number 2 is block (1, 0)
  EXPECT_NEAR(g.Vertices[0].Position.x, 10, 1e-5);  // the tip, two units along the flow

  // Cell 5 alone: the other cells keep their meshes as they were.
  auto big = FlatMap(256);
  Land_CalkTexturesAndNormals(*big, terrain);
  TBlockGrid none(16, std::vector<TBlockCell>(16, TBlockCell{}));
  TOverlayCells cells;
  Cells_BuildFlow(cells, *big, none, 4, 0, host_);
  none[4][4] = {72, 72, 1.0f, 0.3f, 0, 0, 0, 1};  // cell 6, not rebuilt
  none[5][0] = {88, 8, 1.0f, 0.3f, 0, 0, 0, 1};   // cell 5
  none[0][5] = {8, 88, 1.0f, 0.3f, 0, 0, 0, 1};   // cell 2, not rebuilt
  Cells_BuildFlow(cells, *big, none, 4, 5, host_);
  EXPECT_EQ(Mesh(cells.FlowCellMeshes[5]).VertexCount, 5);
  EXPECT_EQ(Mesh(cells.FlowCellMeshes[2]).VertexCount, 0);
  EXPECT_EQ(Mesh(cells.FlowCellMeshes[6]).VertexCount, 0);
  EXPECT_EQ(Mesh(cells.FlowCellMeshes[5]).MeshName, "FlowCell5");
}

}  // namespace
