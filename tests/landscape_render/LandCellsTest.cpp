// Terrain cell meshes: names, formats, block order and counts of a 2 x 2-cell map, the layer
// choice, the water split, the atlas coordinates and weights of a vertex.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_System/Parallelizer.h"
#include "landscape/Render/LandCells.h"
#include "landscape/Terrain.h"
#include "tests/landscape_render/MapRenderTestSupport.h"

namespace {

using namespace maptest;

// Each test gets a fresh renderer, a folder of landscape files and empty land cells. render_ is
// declared first and so is destroyed last, after host_, which is set up with its address.
class LandCells : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine_ClearErrorText();
    ASSERT_TRUE(render_.Init(nullptr, 64, 64, false, 0, 0, D3DFMT_D24S8));
    host_ = folder_.Host(&render_);
  }
  // Land_CalkTexturesAndNormals has to come first, because Cells_BuildLand works on the same map
  // and takes LandCellsPerRow from the same terrain_.
  void Build(TMapState& map) {
    Land_CalkTexturesAndNormals(map, terrain_);
    Cells_BuildLand(cells_, map, terrain_.LandCellsPerRow, host_);
  }
  // Cells are numbered from 1, so the cell number indexes the slot list directly. The slot must
  // hold an existing mesh, as the pointer is dereferenced unchecked.
  T3D_Mesh& Mesh(const std::vector<int32_t>& slots, int32_t cell) {
    return *render_.Mesh_Get(slots[size_t(cell)]);
  }

  T3D_Render render_;
  TLandscapeFolder folder_{"landcells"};
  TMapRenderHost host_;
  TTerrainState terrain_;
  TLandCells cells_;
};

TEST_F(LandCells, TwoByTwoCellMapHasNamedMeshesBlocksInOrderAndSharedVertices) {
  auto map = FlatMap(128);
  Build(*map);
  ASSERT_EQ(cells_.LandCellCount, 4);
  // Four cells give five entries because index 0 belongs to no cell.
  EXPECT_EQ(cells_.PlainCellMeshes.size(), 5u);
  for (int32_t c = 1; c <= 4; ++c) {
    SCOPED_TRACE(c);
    T3D_Mesh& water = Mesh(cells_.WaterCellMeshes, c);
    T3D_Mesh& plain = Mesh(cells_.PlainCellMeshes, c);
    T3D_Mesh& hill = Mesh(cells_.HillCellMeshes, c);
    EXPECT_EQ(water.MeshName, "WaterCell" + std::to_string(c));
    EXPECT_EQ(plain.MeshName, "PlainCell" + std::to_string(c));
    EXPECT_EQ(hill.MeshName, "HillCell" + std::to_string(c));
    EXPECT_EQ(water.VertexFormat, MESH_WATER);
    EXPECT_EQ(plain.VertexFormat, MESH_LANDSKAPE);
    // Dry: the water mesh exists with its three textures and no geometry.
    EXPECT_EQ(water.VertexCount, 0);
    EXPECT_EQ(water.Textures.size(), 3u);
    EXPECT_TRUE(water.SubMeshes.empty());
    EXPECT_EQ(hill.VertexCount, 0);
    // One key everywhere: 17 x 17 shared points per block, two triangles per quad.
    EXPECT_EQ(plain.VertexCount, 16 * 289);
    // 64 x 64 quads of six indices make 24576, which is also 16 blocks of 1536.
    EXPECT_EQ(plain.IndexCount, 64 * 64 * 6);
    ASSERT_EQ(plain.SubMeshes.size(), 17u);  // the whole range, then one per block
    // z runs fastest in the cell numbers: cell 2 starts at (0, 64), cell 3 at (64, 0) and cell 4
    // at (64, 64).
    const int32_t x0 = ((c - 1) / 2) * 64, z0 = ((c - 1) % 2) * 64;
    // The blocks do not simply run along z: after (0, 16) comes (16, 0) and not (0, 32), so the
    // first four form a 2 x 2 square.
    const int32_t order[4][2] = {{0, 0}, {0, 16}, {16, 0}, {16, 16}};
    for (int k = 0; k < 4; ++k) {
      // Sub-mesh records are packed: their fields are read by value.
      const T3D_SubMesh& s = plain.SubMeshes[size_t(k + 1)];
      // EXPECT_EQ takes its arguments by reference, which a packed field may not allow; the unary
      // plus hands it a temporary instead.
      EXPECT_EQ(+s.Corners[0][0], float(x0 + order[k][0]));
      EXPECT_EQ(+s.Corners[0][2], float(z0 + order[k][1]));
      // A block of 16 x 16 quads takes 16 * 16 * 6 = 1536 indices, so block k starts at k * 1536.
      EXPECT_EQ(+s.First, k * 1536);
      EXPECT_EQ(+s.Count, 1536);
    }
    ASSERT_EQ(plain.Textures.size(), 2u);
    EXPECT_EQ(plain.Textures[0].Stage, 0);
    EXPECT_EQ(plain.Textures[0].Clamp, 1);
    EXPECT_EQ(plain.Textures[1].Stage, 2);
  }
  EXPECT_EQ(cells_.PlainCellCount, 4);
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
}

TEST_F(LandCells, TheStrongestFourTexturesBecomeTheLayers) {
  auto vertex = [](std::initializer_list<std::pair<uint8_t, uint8_t>> layers) {
    TMapVertex v{};
    // The layers fill up from the front, and LayerCount ends as the number of pairs given.
    for (const auto& [t, w] : layers) v.Layers[v.LayerCount++] = {t, w};
    return v;
  };
  struct TCase {
    const char* name;
    TMapVertex a, b, c;
    std::array<uint8_t, 4> layers;
  };
  // Expected layers are texture numbers in falling order of summed weight, with 0 for an empty
  // place. In the first case texture 5 (50) is the fifth and drops out. In the second, texture 7
  // sums to 60 and so comes before 9 (55) and 2 (50).
  const TCase cases[] = {
      {"sums 90 80 70 60 50",
       vertex({{1, 90}, {2, 80}, {3, 70}}),
       vertex({{4, 60}, {5, 50}}),
       vertex({}),
       {1, 2, 3, 4}},
      {"summed over the vertices",
       vertex({{7, 30}}),
       vertex({{7, 30}, {2, 50}}),
       vertex({{9, 55}}),
       {7, 9, 2, 0}},
      {"ties to the lower number", vertex({{6, 40}}), vertex({{3, 40}}), vertex({}), {3, 6, 0, 0}},
      {"no weight, no layer", vertex({{4, 0}}), vertex({}), vertex({}), {0, 0, 0, 0}},
  };
  for (const TCase& c : cases) EXPECT_EQ(Land_TriangleLayers(c.a, c.b, c.c), c.layers) << c.name;
  // The key is a number in base 17 with the first layer as its lowest digit: 1 + 2 * 17 + 3 * 289
  // + 4 * 4913. Layer numbers 0 to 16 therefore cannot collide.
  EXPECT_EQ(Land_CombinationKey({1, 2, 3, 4}), 1 + 34 + 867 + 19652);
}

TEST_F(LandCells, ATriangleWithOneVertexUnderWaterGoesIntoBothMeshes) {
  auto map = FlatMap(64);
  for (int32_t x = 0; x <= 64; ++x)
    for (int32_t z = 0; z <= 64; ++z) map->MapCells(x, z).Height = 100, map->MapCells(x, z).WaterHeight = 0;
  // Only this point lies below the water height of 0; its neighbours stay at 100.
  map->MapCells(10, 10).Height = -50;
  Land_CalkTexturesAndNormals(*map, terrain_);
  TLandCellGeometry g;
  Cell_BuildLandGeometry(*map, 1, 1, g);
  // Every triangle around the low vertex has it under water and two vertices above.
  const int32_t around = int32_t(g.Indices[LAND_WATER].size()) / 3;
  EXPECT_GE(around, 3);
  // With all quads cut along the same diagonal, an inner grid point is a corner of six triangles.
  EXPECT_LE(around, 6);
  // The plain mesh still holds all 4096 quads: triangles that reach under water are added to the
  // water mesh, not moved there.
  EXPECT_EQ(g.Indices[LAND_PLAIN].size(), size_t(64 * 64 * 6));
  for (const T3D_Vertex& v : g.Vertices[LAND_WATER]) {
    EXPECT_EQ(v.Position.y, 0.0f);  // on the water surface
    EXPECT_EQ(v.Extra[2], 128);
    // The coordinate grows by 1 every 16 units, so x = 10 gives 0.625.
    EXPECT_EQ(v.UV[0], v.Position.x / 16);
  }
  EXPECT_EQ(g.BlockIndexCounts[LAND_WATER][0], around * 3);  // block (0, 0) holds (10, 10)
}

TEST_F(LandCells, VerticesCarryAtlasCoordinatesWeightsLightAndTheirGridPoint) {
  auto map = FlatMap(64);
  for (int32_t x = 0; x <= 64; ++x)
    for (int32_t z = 0; z <= 64; ++z) {
      TMapCell& cell = map->MapCells(x, z);
      // Weight index i belongs to texture i + 1, so these are textures 1 and 6.
      cell.TextureWeights[0] = 30, cell.TextureWeights[5] = 70, cell.LightFactor = 51, cell.SkyLight = 200;
    }
  // This runs before the weights of (20, 20) are cleared, so the geometry builder is the step that
  // meets the empty cell.
  Land_CalkTexturesAndNormals(*map, terrain_);
  // A vertex whose cell has no weight at all keeps 0 on every layer.
  std::memset(map->MapCells(20, 20).TextureWeights, 0, 16);
  TLandCellGeometry g;
  Cell_BuildLandGeometry(*map, 1, 1, g);
  const T3D_Vertex* origin = nullptr;
  const T3D_Vertex* bare = nullptr;
  for (const T3D_Vertex& v : g.Vertices[LAND_PLAIN]) {
    if (v.ExtraInt == 0 && !origin) origin = &v;
    // ExtraInt packs the grid point with a factor of 1024, here 20500 for (20, 20). A point can
    // have several vertices, and the first one found is kept.
    if (v.ExtraInt == 20 * 1024 + 20 && !bare) bare = &v;
  }
  ASSERT_NE(origin, nullptr);
  ASSERT_NE(bare, nullptr);
  // Layer 1 is texture 6 (weight 70), layer 2 texture 1; block (0, 0) at its origin.
  EXPECT_FLOAT_EQ(origin->UV[0], (3.0f / 256) / 4 + 0.25f);
  // The atlas has 4 x 4 tiles, and texture 6 sits in the second column and second row, hence 0.25
  // on both axes. 500/512 + 3/256 is 253/256, so the far edge keeps the same 3/256 margin as the
  // near one.
  EXPECT_FLOAT_EQ(origin->UV[1], (500.0f / 512 + 3.0f / 256) / 4 + 0.25f);
  EXPECT_FLOAT_EQ(origin->UV[2], (3.0f / 256) / 4);
  // Weights are scaled from percent to bytes with integer division: 70 becomes 178 and 30 becomes
  // 76.
  EXPECT_EQ(origin->Extra[0], 70 * 255 / 100);
  EXPECT_EQ(origin->Extra[1], 30 * 255 / 100);
  EXPECT_EQ(origin->Extra[2], 0);
  // The top byte 0xC8 is the cell's SkyLight of 200.
  EXPECT_EQ(origin->Color, 0xC8FFFFFFu);
  // A LightFactor of 51 is 0.2 of 255: this weight holds ten times that, 2.0, and the next one its
  // square root.
  EXPECT_FLOAT_EQ(origin->Weights[1], 51 * 10.0f / 255);
  EXPECT_FLOAT_EQ(origin->Weights[2], std::sqrt(0.2f));
  EXPECT_EQ(bare->Extra[0] | bare->Extra[1] | bare->Extra[2] | bare->Extra[3], 0);
}

TEST_F(LandCells, HillKindsGoIntoTheHillMeshAndWorkersBuildTheSameGeometry) {
  auto map = FlatMap(128);
  for (int32_t x = 70; x <= 90; ++x)
    for (int32_t z = 5; z <= 20; ++z) map->MapCells(x, z).Kind = 5, map->MapCells(x, z).Height = 300;
  Build(*map);
  EXPECT_GT(Mesh(cells_.HillCellMeshes, 3).IndexCount, 0);  // x 64.., z 0..: cell 3
  EXPECT_EQ(Mesh(cells_.HillCellMeshes, 1).IndexCount, 0);
  // Each triangle goes to either the plain or the hill mesh, so the two counts add up to the whole
  // cell.
  EXPECT_EQ(Mesh(cells_.PlainCellMeshes, 3).IndexCount + Mesh(cells_.HillCellMeshes, 3).IndexCount,
            64 * 64 * 6);

  TParallelizer workers;
  workers.InitExact(4);
  TLandCells parallel;
  Cells_BuildLand(parallel, *map, terrain_.LandCellsPerRow, host_, &workers);
  for (int32_t c = 1; c <= 4; ++c) {
    // Comparing the whole vertex block also catches vertices that workers put in a different
    // order.
    EXPECT_EQ(Mesh(parallel.HillCellMeshes, c).VertexBlock, Mesh(cells_.HillCellMeshes, c).VertexBlock);
    EXPECT_EQ(Mesh(parallel.PlainCellMeshes, c).Indices, Mesh(cells_.PlainCellMeshes, c).Indices);
  }
  EXPECT_EQ(Mesh(parallel.PlainCellMeshes, 1).MeshName, "PlainCell1");  // the counters start again
  workers.Done();
}

TEST_F(LandCells, ACellOfManyTextureMixesBuildsTheSameAfterOtherCells) {
  auto map = FlatMap(128);
  uint32_t seed = 7;
  // The generator is seeded with a constant, so each run builds the same map. Dividing by 65536
  // drops the low bits, which repeat quickly in such a generator.
  auto next = [&seed](uint32_t limit) { return (seed = seed * 1103515245u + 12345u) / 65536u % limit; };
  for (int32_t x = 0; x <= 128; ++x)
    for (int32_t z = 0; z <= 128; ++z) {
      TMapCell& cell = map->MapCells(x, z);
      cell.Height = int16_t(next(400));
      for (uint8_t& w : cell.TextureWeights) w = 0;
      // The limit is drawn again on each pass of the loop, so a cell gets between one and five
      // additions.
      for (uint32_t i = 0; i < 1 + next(5); ++i) cell.TextureWeights[next(16)] += uint8_t(1 + next(60));
    }
  Land_CalkTexturesAndNormals(*map, terrain_);
  // A builder that has built nothing yet, on a thread of its own.
  TLandCellGeometry fresh, after;
  std::thread([&] { Cell_BuildLandGeometry(*map, 2, 4, fresh); }).join();
  // The same output object is filled again and again, so anything left over from cells 1 to 3, in
  // it or in this thread's builder, would show up as a difference.
  for (int32_t c = 1; c <= 3; ++c) Cell_BuildLandGeometry(*map, 2, c, after);
  Cell_BuildLandGeometry(*map, 2, 4, after);
  for (int32_t k = 0; k < LAND_KIND_COUNT; ++k) {
    EXPECT_EQ(after.Indices[size_t(k)], fresh.Indices[size_t(k)]);
    // The sizes must match before the loop below may index both lists.
    ASSERT_EQ(after.Vertices[size_t(k)].size(), fresh.Vertices[size_t(k)].size());
    for (size_t v = 0; v < fresh.Vertices[size_t(k)].size(); ++v)
      EXPECT_EQ(after.Vertices[size_t(k)][v].ExtraInt, fresh.Vertices[size_t(k)][v].ExtraInt);
  }
  // A vertex is shared by the triangles of its block that mix the same textures: fewer vertices
  // than corners.
  EXPECT_LT(fresh.Vertices[LAND_PLAIN].size(), fresh.Indices[LAND_PLAIN].size());
}

}  // namespace
