// The forest brushes: the picked point at radius 1, a compact table after erasing, the force's
// odds, spacing and terrain tests, model entries, the forest floor, chunk repairs against a whole
// rebuild, and broken or full tree tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/LandscapeEdit/BrushTrees.h"
#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/Texturing.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "tests/editor_tools/ToolTestSupport.h"

namespace {

using namespace tooltest;

class TreeBrush : public TToolFixture {
 protected:
  void SetUp() override {
    StartTools(128);
    EdRandom_SetSeed(20261215);
    tool_.SetModified = [this] { modifiedAtCount_.push_back(map_->MapTreeCount); };
  }
  // One model (a crown and a trunk) for every kind, so the forest cells have meshes to compare.
  void TreeModels() {
    for (int32_t k = 1; k <= TREE_KIND_COUNT; ++k) {
      world_.TreeModels.push_back({Triangle(MESH_TREECOMA, "T" + std::to_string(k) + " coma"),
                                   Triangle(MESH_NORMALMAPPED, "T" + std::to_string(k))});
      world_.TreeModelParts.push_back({ptFoliage, ptTrunk});
      world_.TreeModelRanges[size_t(k)] = {k, 1};
    }
    world_.TreeModelCount = TREE_KIND_COUNT;
    tool_.View.World = &world_;
    const TForestInputs inputs{map_.get(), &world_, tool_.DefTreeScale, nullptr};
    Cells_BuildForest(forest_, inputs, terrain_.ForestCellsPerRow, terrain_.LandCellsPerRow, host_);
    tool_.View.Forest = &forest_;
  }
  int32_t AddTree(int32_t kind, float x, float z) {
    const int32_t t = ++map_->MapTreeCount;
    TMapTree& tree = map_->MapTrees[size_t(t)];
    tree.X = x, tree.Z = z, tree.Kind = kind, tree.Scale = 1;
    tree.Block = Land_CellIndex16(*map_, x, z);
    map_->MapVertices(int32_t(std::nearbyint(x)), int32_t(std::nearbyint(z))).Tree = uint16_t(t);
    return t;
  }
  // Every vertex index names a tree of the table that stands on that vertex.
  void ExpectConsistent() {
    const int32_t n = map_->MapSide();
    for (int32_t x = 0; x <= n; ++x)
      for (int32_t z = 0; z <= n; ++z) {
        const int32_t t = map_->MapVertices(x, z).Tree;
        if (t == 0) continue;
        ASSERT_LE(t, map_->MapTreeCount) << x << "," << z;
        EXPECT_EQ(std::nearbyint(map_->MapTrees[size_t(t)].X), x);
        EXPECT_EQ(std::nearbyint(map_->MapTrees[size_t(t)].Z), z);
      }
  }
  void Paint(int32_t entry, int32_t x, int32_t z, int32_t radius) {
    Brush_Trees(tool_, brush_, x, z, radius, entry);
  }

  TTreeBrush brush_;
  TForestCells forest_;
  std::vector<int32_t> modifiedAtCount_;
};

TEST_F(TreeBrush, RadiusOneReplacesTheVertexTreeByOneAtThePickedPointWhateverTheGroundAndForce) {
  AddTree(7, 40, 40);
  map_->MapCells(40, 40).Kind = WaterDeep;
  map_->MapCells(40, 40).Height = 250;
  tool_.CursorPoint = {40.3f, 0, 39.8f};
  brush_.Force = 0;
  Paint(4, 40, 40, 1);
  ASSERT_EQ(map_->MapTreeCount, 1);
  const TMapTree& tree = map_->MapTrees[1];
  EXPECT_EQ(+tree.X, 40.3f);
  EXPECT_EQ(+tree.Z, 39.8f);
  EXPECT_EQ(+tree.Y, 2.5f);
  EXPECT_EQ(+tree.Kind, 4);
  EXPECT_EQ(+tree.Carried0, 1);
  EXPECT_EQ(+tree.Block, Land_CellIndex16(*map_, 40, 40));
  EXPECT_EQ(+map_->MapVertices(40, 40).Tree, 1);
  // The document was marked before the table changed.
  EXPECT_EQ(modifiedAtCount_, (std::vector<int32_t>{1}));
}

TEST_F(TreeBrush, ErasingTheLastTreeOnlyCountsDownAndAnotherTakesTheLastIntoItsSlot) {
  struct Case {
    int32_t erased;             // tree index erased
    int32_t slotOneKind;        // kind left in slot 1 afterwards
    uint16_t vertexOfLastTree;  // index on the last tree's vertex afterwards
  } cases[] = {{3, 1, 0}, {1, 3, 1}, {2, 1, 2}};
  for (const Case& c : cases) {
    map_->MapTreeCount = 0;
    for (int32_t x = 0; x <= 128; ++x)
      for (int32_t z = 0; z <= 128; ++z) map_->MapVertices(x, z).Tree = 0;
    const float at[4] = {0, 10, 20, 30};
    for (int32_t k = 1; k <= 3; ++k) AddTree(k, at[k], at[k]);
    const TMapTree last = map_->MapTrees[3];
    Brush_EraseTrees(tool_, brush_, int32_t(at[c.erased]), int32_t(at[c.erased]), 1, true);
    SCOPED_TRACE(c.erased);
    EXPECT_EQ(map_->MapTreeCount, 2);
    EXPECT_EQ(+map_->MapTrees[1].Kind, c.slotOneKind);
    EXPECT_EQ(+map_->MapVertices(int32_t(at[c.erased]), int32_t(at[c.erased])).Tree, 0);
    EXPECT_EQ(+map_->MapVertices(30, 30).Tree, c.vertexOfLastTree);
    if (c.erased < 3) {
      EXPECT_EQ(std::memcmp(&map_->MapTrees[size_t(c.erased)], &last, sizeof last), 0);
    }
    ExpectConsistent();
  }
}

TEST_F(TreeBrush, ForceGivesTheOddsOfAVertexAboveRadiusOne) {
  // Grass has neither terrain nor spacing tests: only the force decides.
  struct Case {
    int32_t force;
    double low, high;
  } cases[] = {{0, 0.005, 0.02}, {100, 0.30, 0.38}};
  for (const Case& c : cases) {
    brush_.Force = c.force;
    int32_t planted = 0, tried = 0;
    for (int32_t stroke = 0; stroke < 8; ++stroke) {
      Paint(12, 64, 64, 20);
      planted += map_->MapTreeCount;
      tried += 1129;  // vertices within 19 of the centre
    }
    EXPECT_GT(double(planted) / tried, c.low) << c.force;
    EXPECT_LT(double(planted) / tried, c.high) << c.force;
  }
}

TEST_F(TreeBrush, TallTreesKeepTwoVerticesApartAlongTheAxesAndBushesOne) {
  brush_.Force = 100;
  for (int32_t kind : {1, 2, 3, 4, 5, 6, 10, 13, 7}) {
    Paint(kind, 60, 60, 20);
    const int32_t count = map_->MapTreeCount;
    ASSERT_GT(count, 50) << kind;
    const int32_t reach = kind == 7 ? 1 : 2;
    for (int32_t a = 1; a <= count; ++a)
      for (int32_t b = a + 1; b <= count; ++b) {
        const int32_t dx = int32_t(std::abs(std::nearbyint(map_->MapTrees[size_t(a)].X) -
                                            std::nearbyint(map_->MapTrees[size_t(b)].X)));
        const int32_t dz = int32_t(std::abs(std::nearbyint(map_->MapTrees[size_t(a)].Z) -
                                            std::nearbyint(map_->MapTrees[size_t(b)].Z)));
        const bool tooClose = (dx <= 1 && dz <= 1) || (dx == 0 && dz <= reach) || (dz == 0 && dx <= reach);
        EXPECT_FALSE(tooClose) << kind << ": " << a << " and " << b;
      }
    ExpectConsistent();
  }
}

TEST_F(TreeBrush, GroundTestsByTreeKind) {
  struct Case {
    int32_t kind;
    uint8_t ground, slope;
    bool plants;
  } cases[] = {{4, WaterDeep, 0, false},    {12, BreakSnow, 0, false}, {4, WaterShalow, 0, false},
               {13, WaterShalow, 0, false}, {7, WaterShalow, 0, true}, {4, LandFlat, 41, false},
               {4, LandFlat, 40, true},     {7, LandFlat, 60, true},   {7, LandFlat, 61, false},
               {10, LandFlat, 41, false},   {8, LandHill, 90, true},   {11, BreakHill, 90, true}};
  brush_.Force = 100;
  for (const Case& c : cases) {
    for (int32_t x = 30; x <= 50; ++x)
      for (int32_t z = 30; z <= 50; ++z)
        map_->MapCells(x, z).Kind = c.ground, map_->MapCells(x, z).Slope = c.slope;
    Paint(c.kind, 40, 40, 8);
    EXPECT_EQ(map_->MapTreeCount > 0, c.plants) << c.kind << " on " << int(c.ground) << "/" << int(c.slope);
  }
}

TEST_F(TreeBrush, ModelEntriesPickKindAndVariantAndUnknownEntriesChangeNothing) {
  world_.TreeModelRanges[4] = {1, 2};
  world_.TreeModelRanges[6] = {3, 1};
  world_.TreeModelCount = 3;
  tool_.View.World = &world_;
  struct Case {
    int32_t entry, kind, variant;  // kind 0: nothing planted
  } cases[] = {{13 + 2, 4, 1}, {13 + 1, 4, 0}, {13 + 3, 6, 0}, {13 + 4, 0, 0}, {0, 0, 0}, {-3, 0, 0}};
  tool_.CursorPoint = {50, 0, 50};
  for (const Case& c : cases) {
    map_->MapTreeCount = 0;
    map_->MapVertices(50, 50).Tree = 0;
    modifiedAtCount_.clear();
    Paint(c.entry, 50, 50, 1);
    SCOPED_TRACE(c.entry);
    ASSERT_EQ(map_->MapTreeCount, c.kind ? 1 : 0);
    EXPECT_EQ(modifiedAtCount_.size(), c.kind ? 1u : 0u);
    if (!c.kind) continue;
    EXPECT_EQ(+map_->MapTrees[1].Kind, c.kind);
    EXPECT_EQ(+map_->MapTrees[1].Variant, c.variant);
  }
}

TEST_F(TreeBrush, TheForestFloorFollowsTheOptionAndReachesHandPaintedCells) {
  brush_.Force = 100;
  const auto before = std::make_unique<TMapState>(*map_);
  Paint(4, 64, 64, 6);
  ASSERT_GT(map_->MapTreeCount, 0);
  EXPECT_TRUE(map_->MapCells == before->MapCells);  // option off: the ground stays
  Brush_EraseTrees(tool_, brush_, 64, 64, 6, true);
  // On: a tree paints the forest floor, also on a hand-painted cell, whose vertex shows it.
  brush_.AutoTreeTexture = true;
  map_->MapCells(64, 64).Carried4[8] = 3;
  tool_.CursorPoint = {64, 0, 64};
  Paint(4, 64, 64, 1);
  // The painted cell and one at the rim, past the retextured disc.
  for (const int32_t at : {64, 65}) {
    EXPECT_GT(map_->MapCells(at, at).TextureWeights[TexGrassForest - 1], 0) << at;
    const TMapVertex& v = map_->MapVertices(at, at);
    bool shown = false;
    for (int32_t i = 0; i < v.LayerCount; ++i) shown = shown || v.Layers[i].Texture == TexGrassForest;
    EXPECT_TRUE(shown) << at;
  }
  // Erasing clears it again.
  Brush_EraseTrees(tool_, brush_, 64, 64, 1, true);
  EXPECT_EQ(map_->MapCells(64, 64).TextureWeights[TexGrassForest - 1], 0);
}

TEST_F(TreeBrush, TouchedCellsShowWhatAWholeRebuildMakes) {
  TreeModels();
  brush_.Force = 100;
  brush_.AutoTreeTexture = true;
  auto bytes = [&](const std::vector<int32_t>& slots, int32_t cell) {
    const T3D_Mesh* mesh = size_t(cell) < slots.size() ? render_.Mesh_Get(slots[size_t(cell)]) : nullptr;
    return mesh ? std::string(mesh->VertexBlock.begin(), mesh->VertexBlock.end()) + "/" +
                      std::to_string(mesh->IndexCount)
                : std::string("none");
  };
  auto expectWhole = [&] {
    TForestCells fresh;
    const TForestInputs inputs{map_.get(), &world_, tool_.DefTreeScale, nullptr};
    Cells_BuildForest(fresh, inputs, terrain_.ForestCellsPerRow, terrain_.LandCellsPerRow, host_);
    for (int32_t f = 1; f <= fresh.ForestCellCount; ++f)
      for (auto slots : {&TForestCells::PlantFoliageMeshes, &TForestCells::PlantTrunkMeshes})
        EXPECT_EQ(bytes(forest_.*slots, f), bytes(fresh.*slots, f)) << "forest cell " << f;
    TLandCells land;
    Cells_BuildLand(land, *map_, terrain_.LandCellsPerRow, host_);
    for (int32_t c = 1; c <= land.LandCellCount; ++c)
      for (auto slots :
           {&TLandCells::PlainCellMeshes, &TLandCells::HillCellMeshes, &TLandCells::WaterCellMeshes})
        EXPECT_EQ(bytes(land_.*slots, c), bytes(land.*slots, c)) << "land cell " << c;
  };
  // A disc reaching three forest rows and columns, one of them only off the eight points at the
  // radius; a disc whose rim lies on the first vertices of a chunk.
  for (const int32_t at : {31, 84}) {
    Paint(4, at + 5, at, 20);
    ASSERT_GT(map_->MapTreeCount, 100);
    // Each chunk once, at most two rows by two columns.
    std::vector<int32_t> chunks = DirtyChunks();
    EXPECT_LE(chunks.size(), 4u);
    std::sort(chunks.begin(), chunks.end());
    EXPECT_EQ(std::adjacent_find(chunks.begin(), chunks.end()), chunks.end());
    expectWhole();
    Brush_EraseTrees(tool_, brush_, at + 5, at, 20, true);
    EXPECT_EQ(map_->MapTreeCount, 0);
    expectWhole();
  }
}

TEST_F(TreeBrush, EdgesRadiiBrokenAndFullTablesStayConsistent) {
  TreeModels();
  brush_.Force = 100;
  brush_.AutoTreeTexture = true;
  // Three trees on one vertex, an index past the count, a tree that is not a number.
  AddTree(4, 70, 70);
  AddTree(5, 70.2f, 69.9f);
  AddTree(6, 69.8f, 70.1f);
  map_->MapVertices(80, 80).Tree = 9;
  const int32_t lost = AddTree(7, 90, 90);
  map_->MapTrees[size_t(lost)].X = std::nanf("");
  for (int32_t radius : {0, 1, 20, 21})
    for (int32_t x : {0, 1, 64, 127, 128})
      for (int32_t z : {0, 128, 70}) {
        Paint(radius % 2 ? 4 : 7, x, z, radius);
        Brush_EraseTrees(tool_, brush_, x + 3, z - 2, radius, radius != 20);
      }
  Brush_EraseTrees(tool_, brush_, 80, 80, 2, true);
  Brush_EraseTrees(tool_, brush_, 90, 90, 1, true);
  Brush_EraseTrees(tool_, brush_, 70, 70, 20, true);
  Paint(4, -1, 5, 5);
  Paint(4, 5, 129, 5);
  ExpectConsistent();
  // A full table plants nothing more and still erases.
  map_->MapTreeCount = Map_MaxTrees;
  tool_.CursorPoint = {20, 0, 20};
  Paint(4, 20, 20, 1);
  EXPECT_EQ(map_->MapTreeCount, Map_MaxTrees);
  Paint(4, 40, 40, 10);
  EXPECT_EQ(map_->MapTreeCount, Map_MaxTrees);
  map_->MapVertices(40, 40).Tree = 1;
  map_->MapTrees[1].X = 40, map_->MapTrees[1].Z = 40;
  Brush_EraseTrees(tool_, brush_, 40, 40, 1, true);
  EXPECT_EQ(map_->MapTreeCount, Map_MaxTrees - 1);
  // A count beyond the table's records is held to them.
  map_->MapTreeCount = 1 << 30;
  Paint(4, 30, 30, 3);
  EXPECT_EQ(map_->MapTreeCount, Map_MaxTrees);
}

}  // namespace
