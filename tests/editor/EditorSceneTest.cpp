// The editor's map view without a window: the world's real plant models on the offscreen device,
// counted for the tree check as the forest builder merges them.
#include <gtest/gtest.h>

#include <string>

#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/ScenarioChecks.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/Files.h"
#include "landscape/Render/ForestCells.h"
#include "landscape/TerrainGrid.h"
#include "tests/editor/EditorSampleView.h"

namespace {

// The crown model of most vertices among every kind's first variant.
struct TCrown {
  int32_t Kind = 0;
  int64_t Vertices = 0;
};
TCrown LargestCrown(TEditorScene& scene) {
  TCrown best;
  for (int32_t kind = 1; kind <= TREE_KIND_COUNT; ++kind)
    if (const int64_t v = scene.PlantVertexCount(kind, 0, 0); v > best.Vertices) best = {kind, v};
  return best;
}

// count trees of the kind at the middle of the first 16-cell block of chunk 1.
void PlantTrees(TMapState& map, int32_t kind, int32_t count) {
  const int32_t block = Land_CellIndex16(map, 8, 8);
  map.MapTreeCount = count;
  for (int32_t t = 1; t <= count; ++t) {
    TMapTree& tree = map.MapTrees[size_t(t)];
    tree = TMapTree{};
    tree.X = 8, tree.Z = 8, tree.Scale = 1;
    tree.Kind = kind, tree.Variant = 0, tree.Block = block;
  }
}

TEST(EditorSceneTrees, TheTreeCheckCountsTheLoadedCrownsAndReportsTheChunkPastTheLimit) {
  TSampleView view;
  ASSERT_TRUE(view.Ready) << view.Error;
  TEditorScene& scene = view.Scene;
  const TCrown crown = LargestCrown(scene);
  ASSERT_GT(crown.Vertices, 0) << "no tree model has a crown";
  const TPlantVertexCount count = [&](int32_t kind, int32_t variant, int32_t part) {
    return scene.PlantVertexCount(kind, variant, part);
  };
  TMapState& map = scene.Map();

  // One tree: the count is what the forest builder merges into the cell's crown mesh.
  PlantTrees(map, crown.Kind, 1);
  TForestCells cells;
  cells.ForestCellsPerRow = map.MapInitRecord.MapSide / 16;
  cells.ForestCellCount = cells.ForestCellsPerRow * cells.ForestCellsPerRow;
  Forest_BuildTreesByCell(cells, map);
  T3D_VertexArray merged;
  TWordArray indices;
  Forest_AppendCell(cells, {&map, &scene.World(), TEditorScene::TreeScale, nullptr}, scene.Host,
                    map.MapTrees[1].Block, 0, merged, indices);
  EXPECT_EQ(int64_t(merged.size()), crown.Vertices);
  // Kinds and variants the world has no model for add nothing; nor does a part out of range.
  EXPECT_EQ(scene.PlantVertexCount(0, 0, 0), 0);
  EXPECT_EQ(scene.PlantVertexCount(TREE_KIND_COUNT + 1, 0, 0), 0);
  EXPECT_EQ(scene.PlantVertexCount(crown.Kind, 100000, 0), 0);
  EXPECT_EQ(scene.PlantVertexCount(crown.Kind, 0, 3), 0);

  // The fewest trees whose crowns pass 65,534 vertices in chunk 1, and one fewer.
  const int32_t over = int32_t((65535 + crown.Vertices - 1) / crown.Vertices);
  ASSERT_LE(over, Map_MaxTrees);
  PlantTrees(map, crown.Kind, over - 1);
  EXPECT_EQ(Check_TreeVertices(map, count), "");
  PlantTrees(map, crown.Kind, over);
  std::vector<TTreeOverflow> overflows;
  EXPECT_EQ(Check_TreeVertices(map, count, &overflows),
            "Переполнение вершин для деревьев в ячейках\nк1(X:0-64 Y:0-64)");
  ASSERT_EQ(overflows.size(), 1u);
  EXPECT_EQ(overflows[0].CentreX, 32);
  EXPECT_EQ(overflows[0].CentreZ, 32);
}

}  // namespace
