// Levelling under a building: the disc and its rim, trees, normals as a whole recompute gives
// them, the map's edges and records that name no model or an absurd scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "editor/LandscapeEdit/ItemScene.h"
#include "editor/LandscapeEdit/LevelGround.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "tests/editor_tools/ToolTestSupport.h"

namespace {

using namespace tooltest;

// Checks Tool_LevelUnderBuilding on an editor map of side 128. Each test shapes the ground, adds
// building records and levels them by index, then compares heights, vertices, normals and
// VertexMask with a copy of the map taken earlier or with a whole recompute. The expected heights
// depend on ModelRadius, which the fixture fills by hand: the ground is flat inside the model's
// radius and blends into the old ground over two more cells. The last test calls
// Tool_AddTriangleNormal directly, with a mask it marks itself.
class LevelGround : public TToolFixture {
 protected:
  void SetUp() override {
    StartTools(128);
    BuildingModel(1, {Box("Hut", {-1, 0, -1}, {1, 1, 1})});
    tool_.View.World = &world_;
    // Given directly, not measured: the hut's own box reaches only about 1.41, so the levelled
    // radii in these tests come from this 3.
    tool_.ModelRadius = {0, 3};
  }
  // A slope with a bump, heights in hundredths.
  void Slope() {
    // Both bounds are inclusive, as a map of side 128 has 129 rows of vertices. The largest height
    // stays below 2610, well inside int16_t, and the remainder term keeps neighbouring cells from
    // lying in one plane.
    for (int32_t x = 0; x <= 128; ++x)
      for (int32_t z = 0; z <= 128; ++z) map_->MapCells(x, z).Height = int16_t(x * 13 + z * 7 + (x * z) % 50);
    // Brings vertex positions and normals in line with the heights just written, before a test
    // copies or levels the map.
    Land_CalkTexturesAndNormals(*map_, terrain_);
  }
  // Drops the length, so two normals compare equal when they point the same way.
  static TVec3 Unit(const TMapVertex& v) {
    return Vec3_Normalize(Vec3_Make(v.Normal[0], v.Normal[1], v.Normal[2]));
  }
};

TEST_F(LevelGround, AFootprintOfThreeLevelsRadiusFiveWithTheInnerDiscAtTheCentreHeight) {
  Slope();
  const auto before = std::make_unique<TMapState>(*map_);
  AddBuilding(1, {40.4f, 0, 70});
  std::vector<int32_t> retextured;
  tool_.RetextureChunk = [&](int32_t k) { retextured.push_back(k); };
  Tool_LevelUnderBuilding(tool_, 1);
  const int32_t h0 = before->MapCells(40, 70).Height;
  // Runs two cells past the rim at 5, so untouched ground is compared as well.
  for (int32_t dx = -7; dx <= 7; ++dx)
    for (int32_t dz = -7; dz <= 7; ++dz) {
      const int32_t x = 40 + dx, z = 70 + dz;
      const double d = std::sqrt(double(dx * dx + dz * dz));
      const int32_t h = before->MapCells(x, z).Height;
      int32_t want = h;
      // The weight of the centre height falls from 1 at distance 3 to 0 at distance 5. At (44, 70)
      // the distance is 4, the old height 1092 and the centre 1010, so the cell becomes 1051.
      if (d < 3)
        want = h0;
      else if (d <= 5)
        want = int32_t(std::nearbyint(h * (1 - (5 - d) * 0.5) + h0 * (5 - d) * 0.5));
      SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dz));
      EXPECT_EQ(+int32_t(map_->MapCells(x, z).Height), want);
      EXPECT_EQ(+map_->MapVertices(x, z).Position[1], float(want) / 100);
      // The rim at exactly 5 is marked although its height does not change.
      EXPECT_EQ(VertexMask()[WorkIndex(x, z)], d <= 5 ? 1 : 0);
    }
  // The disc spans x 35..45 and z 65..75, inside a single chunk, which must be reported once and
  // not per cell.
  EXPECT_EQ(retextured, (std::vector<int32_t>{2}));  // x 0..63, z 64..127
}

TEST_F(LevelGround, LevelledNormalsAreWhatAWholeRecomputeGivesAndTreesFollowTheGround) {
  Slope();
  // An oak (a crown and a trunk) on a levelled cell, in the forest meshes of the view.
  world_.TreeModelRanges[4] = {1, 1};
  world_.TreeModelCount = 1;
  world_.TreeModels.push_back({Triangle(MESH_TREECOMA, "Oak-0 coma"), Triangle(MESH_NORMALMAPPED, "Oak-1")});
  world_.TreeModelParts.push_back({ptFoliage, ptTrunk});
  const int32_t t = ++map_->MapTreeCount;
  TMapTree& tree = map_->MapTrees[size_t(t)];
  // Two cells from the building's centre, so in the flat disc: the ground here goes from 11.16 to
  // 11.22 and the tree has to follow.
  tree.X = 62, tree.Z = 40, tree.Scale = 1, tree.Kind = 4, tree.Block = Land_CellIndex16(*map_, 62, 40);
  tree.Y = map_->MapVertices(62, 40).Position[1];
  map_->MapVertices(62, 40).Tree = uint16_t(t);
  TForestCells forest;
  const TForestInputs inputs{map_.get(), &world_, tool_.DefTreeScale, nullptr};
  // Built before levelling, so that the tool has shown meshes to bring up to date.
  Cells_BuildForest(forest, inputs, terrain_.ForestCellsPerRow, terrain_.LandCellsPerRow, host_);
  tool_.View.Forest = &forest;
  AddBuilding(1, {64, 0, 40});
  Tool_LevelUnderBuilding(tool_, 1);
  EXPECT_EQ(+tree.Y, map_->MapCells(62, 40).Height / 100.0f);
  TForestCells whole;
  // The inputs point at the live map, so this second build reads the levelled heights and the
  // moved tree.
  Cells_BuildForest(whole, inputs, terrain_.ForestCellsPerRow, terrain_.LandCellsPerRow, host_);
  const int32_t cell = Land_CellIndex16(*map_, 62, 40);
  for (auto slots : {&TForestCells::PlantFoliageMeshes, &TForestCells::PlantTrunkMeshes}) {
    const T3D_Mesh* shown = render_.Mesh_Get((forest.*slots)[size_t(cell)]);
    const T3D_Mesh* fresh = render_.Mesh_Get((whole.*slots)[size_t(cell)]);
    // Without this, two empty meshes would pass as equal.
    ASSERT_GT(fresh->VertexCount, 0);
    EXPECT_EQ(shown->VertexBlock, fresh->VertexBlock);
  }
  // The recompute below overwrites the map in place, so the levelled normals are saved first.
  auto levelled = std::make_unique<TMapState>(*map_);
  Land_CalkTexturesAndNormals(*map_, terrain_);
  for (int32_t x = 57; x <= 71; ++x)
    for (int32_t z = 33; z <= 47; ++z) {
      if (!VertexMask()[WorkIndex(x, z)]) continue;
      const TVec3 a = Unit(levelled->MapVertices(x, z)), b = Unit(map_->MapVertices(x, z));
      EXPECT_NEAR(+a.x, b.x, 1e-5) << x << "," << z;
      EXPECT_NEAR(+a.y, b.y, 1e-5) << x << "," << z;
      EXPECT_NEAR(+a.z, b.z, 1e-5) << x << "," << z;
    }
}

TEST_F(LevelGround, FlatGroundKeepsItsHeightsButGetsItsNormalsBack) {
  // Spoils the normals while the heights stay level. Levelling then has no height to change, and
  // only recomputed normals can point straight up again.
  for (int32_t x = 40; x <= 60; ++x)
    for (int32_t z = 40; z <= 60; ++z) map_->MapVertices(x, z).Normal[0] = 5;
  AddBuilding(1, {50, 0, 50});
  const auto before = std::make_unique<TMapState>(*map_);
  Tool_LevelUnderBuilding(tool_, 1);
  EXPECT_TRUE(map_->MapCells == before->MapCells);
  for (int32_t x = 45; x <= 55; ++x)
    for (int32_t z = 45; z <= 55; ++z) {
      if (std::hypot(x - 50, z - 50) > 5) continue;
      EXPECT_NEAR(+Unit(map_->MapVertices(x, z)).y, 1, 1e-6) << x << "," << z;
    }
}

TEST_F(LevelGround, EdgesAndBadRecordsLevelOnlyWhatLiesOnTheMap) {
  Slope();
  const auto before = std::make_unique<TMapState>(*map_);
  // Off the map, no model, a scale that is not a number or absurdly large.
  const TVec3 spots[] = {{-40, 0, 10}, {10, 0, 1e9f}, {20, 0, 20}, {30, 0, 30}, {90, 0, 90}};
  // The records get indices 1 to 5 in the order of the spots, which the lines below rely on.
  for (const TVec3& at : spots) AddBuilding(1, at);
  map_->MapBuildings[3].Category = 77;
  map_->MapBuildings[4].Scale = std::nanf("");
  map_->MapBuildings[5].Scale = 1e30f;
  for (int32_t b = 1; b <= 2; ++b) Tool_LevelUnderBuilding(tool_, b);
  EXPECT_TRUE(map_->MapCells == before->MapCells);
  // Building 5 comes after 3 and 4, whose small discs do not reach (90, 90), so the height it
  // spreads is still the one in the copy. Indices 0, 6 and -1 name no record at this point.
  for (int32_t b : {3, 4, 5, 0, 6, -1}) Tool_LevelUnderBuilding(tool_, b);
  // The model-less and not-a-number ones level radius 2; the huge one the whole map, at once.
  for (int32_t x = 0; x <= 128; x += 16)
    EXPECT_EQ(+map_->MapCells(x, 128 - x).Height, +before->MapCells(90, 90).Height);
  // In a corner only the quarter on the map.
  AddBuilding(1, {0, 0, 0});
  Tool_LevelUnderBuilding(tool_, 6);
  EXPECT_EQ(+map_->MapCells(2, 0).Height, +map_->MapCells(0, 0).Height);
}

}  // namespace

namespace {

using namespace tooltest;

TEST_F(LevelGround, ATriangleAddsItsNormalToMarkedCornersAndShadesBesideCliffs) {
  std::memset(VertexMask(), 0, size_t(kWorkLayerSide) * kWorkLayerSide);
  // Corner (10, 11) is left unmarked on purpose.
  VertexMask()[WorkIndex(10, 10)] = VertexMask()[WorkIndex(11, 10)] = 1;
  for (int32_t x = 10; x <= 11; ++x)
    for (int32_t z = 10; z <= 11; ++z) {
      TMapVertex& v = map_->MapVertices(x, z);
      // The 7 is neither of the expected values, so a 0 or 1 read back was written by the call,
      // even at the unmarked corner.
      v.Normal[0] = v.Normal[1] = v.Normal[2] = 0, v.CliffBorder = 7;
    }
  struct Case {
    uint8_t cliffKind;  // of corner (10, 11)
    uint8_t shading[3];
  } cases[] = {{LandFlat, {0, 0, 0}}, {BreakHill, {1, 1, 0}}};
  // Normals are not cleared between the cases, so a marked corner gathers one unit normal from
  // each pass and ends at length 2.
  for (const Case& c : cases) {
    map_->MapCells(10, 11).Kind = c.cliffKind;
    Tool_AddTriangleNormal(*map_, 10, 10, 11, 10, 10, 11);
    const int32_t corners[3][2] = {{10, 10}, {11, 10}, {10, 11}};
    for (int32_t i = 0; i < 3; ++i)
      EXPECT_EQ(+map_->MapVertices(corners[i][0], corners[i][1]).CliffBorder, c.shading[i]) << i;
  }
  // Marked corners summed both triangles' unit normals; the unmarked one kept its own.
  EXPECT_NEAR(+std::fabs(map_->MapVertices(10, 10).Normal[1]), 2, 1e-6);
  EXPECT_EQ(+map_->MapVertices(10, 11).Normal[1], 0);
  // A corner off the map: nothing at all.
  VertexMask()[WorkIndex(128, 128)] = VertexMask()[WorkIndex(0, 0)] = 1;
  const TMapVertex edge = map_->MapVertices(128, 128), corner = map_->MapVertices(0, 0);
  // The first corner is on the map and marked, yet one corner outside is enough to drop the whole
  // triangle.
  Tool_AddTriangleNormal(*map_, 128, 128, 129, 128, 128, 129);
  Tool_AddTriangleNormal(*map_, -1, 0, 0, 0, 0, 1);
  EXPECT_TRUE(map_->MapVertices(128, 128) == edge);
  EXPECT_TRUE(map_->MapVertices(0, 0) == corner);
}

}  // namespace
