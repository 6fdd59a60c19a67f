/*
 * Merges the trees of the map into a few large meshes, one for each plant part of a cell, in two
 * ways. The editor keeps a mesh set per forest cell, which Cell_BuildForest can refill alone after
 * a change; the game merges 16 forest cells into a land cell, with a sub-mesh per block. Both sort
 * the trees with Forest_BuildTreesByCell and gather geometry through Forest_AppendCell. The lists
 * in TreesByCell are shared working data: they need ForestCellCount set beforehand and are cleared
 * once the meshes are built.
 */
#include "landscape/Render/ForestCells.h"

#include <algorithm>
#include <chrono>

#include "engine/Tv6_Render/Render.h"
#include "landscape/Surface.h"
#include "landscape/TerrainGrid.h"
#include "landscape/TerrainWorkers.h"

namespace {

const char* const kPartNames[PLANT_PART_COUNT] = {"PlantFoliage", "PlantTrunk", "PlantGrass"};
// The formats differ only for grass, which the editor draws in the foliage format.
constexpr int32_t kEditorFormats[PLANT_PART_COUNT] = {MESH_TREECOMA, MESH_NORMALMAPPED, MESH_TREECOMA};
constexpr int32_t kGameFormats[PLANT_PART_COUNT] = {MESH_TREECOMA, MESH_NORMALMAPPED, MESH_GRASS};

std::vector<int32_t>& Slots(TForestCells& cells, int32_t part) {
  return part == 0 ? cells.PlantFoliageMeshes : part == 1 ? cells.PlantTrunkMeshes : cells.PlantGrassMeshes;
}

void SetForestTextures(T3D_Mesh& mesh, const std::string& folder) {
  mesh.SetTexture(folder + "ForestTexture_d.DDS", 0, 0);
  mesh.SetTexture(folder + "ForestTexture_n.DDS", 2, 0);
}

TIntArray Widened(const TWordArray& indices) { return TIntArray(indices.begin(), indices.end()); }

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// Lists the tree numbers of each forest cell in ascending order. Trees whose Block is outside
// 1..ForestCellCount enter no list and so are not drawn.
void Forest_BuildTreesByCell(TForestCells& cells, const TMapState& map) {
  cells.TreesByCell.assign(size_t(cells.ForestCellCount) + 1, {});
  const int32_t count = std::clamp(map.MapTreeCount, 0, int32_t(map.MapTrees.size()) - 1);
  for (int32_t i = 1; i <= count; ++i) {
    const int32_t cell = map.MapTrees[size_t(i)].Block;
    if (cell >= 1 && cell <= cells.ForestCellCount) cells.TreesByCell[size_t(cell)].push_back(uint16_t(i));
  }
}

// The model number is the kind's first model plus the variant: first 12 and variant 3 give 15. The
// result 0 means no model; callers skip it, as models count from 1.
int32_t Forest_TreeModel(const TWorldResources& world, int32_t kind, int32_t variant) {
  if (kind < 1 || kind > TREE_KIND_COUNT) return 0;
  const int32_t model = world.TreeModelRanges[size_t(kind)].First + variant;
  if (model < 1 || model > world.TreeModelCount || size_t(model) >= world.TreeModels.size() ||
      size_t(model) >= world.TreeModelParts.size())
    return 0;
  return model;
}

int64_t Forest_PartVertexCount(const TWorldResources& world, T3D_Render& render, int32_t model, int32_t part) {
  if (model < 1 || size_t(model) >= world.TreeModels.size() || size_t(model) >= world.TreeModelParts.size() ||
      part < 0 || part >= PLANT_PART_COUNT)
    return 0;
  const TIntArray& meshes = world.TreeModels[size_t(model)];
  const std::vector<TPlantType>& parts = world.TreeModelParts[size_t(model)];
  int64_t count = 0;
  // Meshes and part types are parallel lists, so the loop ends with the shorter one. A model may
  // have several meshes of the same part, and all of them count.
  for (size_t s = 0; s < meshes.size() && s < parts.size(); ++s)
    if (parts[s] == ForestPartTypes[size_t(part)])
      if (const T3D_Mesh* mesh = render.Mesh_Get(meshes[s])) count += std::max(mesh->VertexCount, 0);
  return count;
}

// Adds to the arrays without clearing them, which lets a land cell collect its 16 blocks in one
// pair of arrays. Callers start with empty ones.
void Forest_AppendCell(const TForestCells& cells, const TForestInputs& in, const TMapRenderHost& host,
                       int32_t f, int32_t part, T3D_VertexArray& vertices, TWordArray& indices) {
  if (f < 1 || size_t(f) >= cells.TreesByCell.size() || !host.Render || !in.World || !in.Map) return;
  const TWorldResources& world = *in.World;
  const TMapState& map = *in.Map;
  const TPlantType type = ForestPartTypes[size_t(part)];
  TSurfaceProc surface;
  if (type == ptGrass) {
    // Static because the procedure below holds a reference to the decks beyond this block. Workers
    // may arrive here together; the language makes the first initialisation of a local static
    // thread-safe.
    static const TBridgeDecks kNoDecks;
    const TBridgeDecks& decks = in.Decks ? *in.Decks : kNoDecks;
    // Only grass gets a surface procedure, as its points have to follow the ground or a bridge
    // deck; for foliage and trunks it stays empty.
    surface = [&map, &decks](const TVec3& p) { return Land_PointOnSurface(map, decks, p, true); };
  }
  for (const uint16_t number : cells.TreesByCell[size_t(f)]) {
    const TMapTree& tree = map.MapTrees[number];
    const int32_t model = Forest_TreeModel(world, tree.Kind, tree.Variant);
    if (model == 0) continue;
    const TIntArray& meshes = world.TreeModels[size_t(model)];
    const std::vector<TPlantType>& parts = world.TreeModelParts[size_t(model)];
    for (size_t s = 0; s < meshes.size() && s < parts.size(); ++s)
      if (parts[s] == type)
        Mesh_AppendTransformed(*host.Render, meshes[s], tree.Tint, vertices, tree.X, tree.Y, tree.Z,
                               tree.Angle, tree.Scale * in.DefTreeScale, indices, surface);
  }
}

void Cell_BuildForestGeometry(const TForestCells& cells, const TForestInputs& in, const TMapRenderHost& host,
                              int32_t landCellsPerRow, int32_t cell, TForestCellGeometry& out) {
  // The output is reused from one row of cells to the next, so it is emptied before the checks; a
  // refused cell then yields nothing instead of old geometry.
  for (int32_t p = 0; p < PLANT_PART_COUNT; ++p) {
    out.Vertices[size_t(p)].clear();
    out.Indices[size_t(p)].clear();
    out.BlockIndexCounts[size_t(p)].fill(0);
  }
  if (!in.Map || landCellsPerRow <= 0 || cell < 1 || cell > landCellsPerRow * landCellsPerRow) return;
  const int32_t x0 = ((cell - 1) / landCellsPerRow) * LAND_CELL_SIZE;
  const int32_t z0 = ((cell - 1) % landCellsPerRow) * LAND_CELL_SIZE;
  for (int32_t p = 0; p < PLANT_PART_COUNT; ++p)
    for (int32_t w = 0; w < LAND_BLOCKS_PER_CELL; ++w) {
      const int32_t a = LandBlockOrder[size_t(w)];
      // The block's centre, 8 in from its corner, serves to look up its forest cell, well away
      // from the borders between cells. In land cell 1 with a = 6 it is x = 16 + 8 = 24, z = 32 +
      // 8 = 40.
      const float cx = float(x0 + BLOCK_SIZE * (a / 4) + 8), cz = float(z0 + BLOCK_SIZE * (a % 4) + 8);
      const size_t before = out.Indices[size_t(p)].size();
      Forest_AppendCell(cells, in, host, Land_CellIndex16(*in.Map, cx, cz), p, out.Vertices[size_t(p)],
                        out.Indices[size_t(p)]);
      out.BlockIndexCounts[size_t(p)][size_t(w)] = int32_t(out.Indices[size_t(p)].size() - before);
    }
}

// With create the caller must have filled TreesByCell, which saves sorting all trees again for
// each cell. Without it the lists are built here and dropped at the end, and the meshes are those
// made by an earlier creating call.
void Cell_BuildForest(TForestCells& cells, const TForestInputs& in, int32_t cell, bool create,
                      const TMapRenderHost& host) {
  T3D_Render* render = host.Render;
  if (!render || !in.Map || cell < 1 || cell > cells.ForestCellCount) return;
  const bool ownList = !create;
  if (ownList) Forest_BuildTreesByCell(cells, *in.Map);
  for (int32_t p = 0; p < PLANT_PART_COUNT; ++p) {
    std::vector<int32_t>& slots = Slots(cells, p);
    if (slots.size() <= size_t(cell)) slots.resize(size_t(cell) + 1, -1);
    T3D_VertexArray vertices;
    TWordArray indices;
    auto clock = std::chrono::steady_clock::now();
    Forest_AppendCell(cells, in, host, cell, p, vertices, indices);
    cells.MergeMs += MillisecondsSince(clock), clock = std::chrono::steady_clock::now();
    if (create) {
      slots[size_t(cell)] = render->Mesh_Create(kEditorFormats[p], kPartNames[p] + std::to_string(cell), 1);
      // Textures are set at creation only; a refill replaces just the geometry.
      if (T3D_Mesh* mesh = render->Mesh_Get(slots[size_t(cell)]))
        SetForestTextures(*mesh, host.Folders.LandscapeFolder);
    }
    // Runs for empty arrays too, so a cell that has lost its last tree is still passed on to its
    // mesh.
    if (T3D_Mesh* mesh = render->Mesh_Get(slots[size_t(cell)]))
      mesh->ImportGeometry(vertices, Widened(indices));
  }
  if (cell % 4 == 0) host.Step();
  if (ownList) cells.TreesByCell.clear();
}

void Cells_BuildForest(TForestCells& cells, const TForestInputs& in, int32_t forestCellsPerRow,
                       int32_t landCellsPerRow, const TMapRenderHost& host, TParallelizer* workers) {
  T3D_Render* render = host.Render;
  if (!render || !in.Map) return;
  cells.ForestCellsPerRow = std::clamp(forestCellsPerRow, 0, Map_MaxSide / BLOCK_SIZE);
  cells.ForestCellCount = cells.ForestCellsPerRow * cells.ForestCellsPerRow;
  landCellsPerRow = std::clamp(landCellsPerRow, 0, Map_MaxSide / LAND_CELL_SIZE);
  // The mesh tables are indexed by forest cell in the editor and by land cell in the game. A map
  // side of 512 gives 32 x 32 = 1024 entries in one case and 8 x 8 = 64 in the other.
  const int32_t count = host.Editor() ? cells.ForestCellCount : landCellsPerRow * landCellsPerRow;
  for (auto* table :
       {&cells.PlantFoliageMeshes, &cells.PlantTrunkMeshes, &cells.PlantGrassMeshes,
        &cells.PlantFoliageSceneMeshes, &cells.PlantTrunkSceneMeshes, &cells.PlantGrassSceneMeshes})
    table->assign(size_t(count) + 1, -1);
  cells.CountMs = cells.MergeMs = cells.MeshMs = 0;
  const auto clock = std::chrono::steady_clock::now();
  Forest_BuildTreesByCell(cells, *in.Map);
  cells.CountMs = MillisecondsSince(clock);
  if (host.Editor()) {
    for (int32_t c = 1; c <= count; ++c) Cell_BuildForest(cells, in, c, true, host);
    cells.TreesByCell.clear();
    auto sum = [](double ms) { return std::to_string(int64_t(ms)); };
    host.LogLine(1, "Считаем деревья в ячейке = " + sum(cells.CountMs));
    host.LogLine(1, "Генерим ячейки = " + sum(cells.MergeMs));
    host.LogLine(1, "Апдейт мешей = " + sum(cells.MeshMs));
    host.LogLine(6, "Генерация ячеек лесов");
    return;
  }
  // Land cells read the trees only: their geometry is built a row of cells at a time on the workers.
  std::vector<TForestCellGeometry> row(static_cast<size_t>(landCellsPerRow));
  for (int32_t r = 0; r < landCellsPerRow; ++r) {
    // A worker writes only row[k] of its own cells and reads the tree lists, which stay unchanged
    // meanwhile, so no lock is needed. Mesh creation waits for the loop after the chunks and stays
    // on the calling thread.
    auto work = [&](int32_t first, int32_t last) {
      for (int32_t k = first; k <= last; ++k)
        Cell_BuildForestGeometry(cells, in, host, landCellsPerRow, r * landCellsPerRow + k + 1,
                                 row[size_t(k)]);
    };
    Terrain_ForChunks(workers, landCellsPerRow, 1, work);
    for (int32_t k = 0; k < landCellsPerRow; ++k) {
      const int32_t c = r * landCellsPerRow + k + 1;
      const int32_t x0 = ((c - 1) / landCellsPerRow) * LAND_CELL_SIZE,
                    z0 = ((c - 1) % landCellsPerRow) * LAND_CELL_SIZE;
      // The forest cell of the land cell's last block (48..63 on both axes). It goes into the mesh
      // name only; the tables use c.
      const int32_t f = Land_CellIndex16(*in.Map, float(x0 + 56), float(z0 + 56));
      const TForestCellGeometry& g = row[size_t(k)];
      for (int32_t p = 0; p < PLANT_PART_COUNT; ++p) {
        // Stepping before the test for emptiness keeps the number of progress steps independent of
        // where trees stand.
        host.Step();
        // A part without vertices gets no mesh, and its table entry stays -1.
        if (g.Vertices[size_t(p)].empty()) continue;
        const int32_t slot = render->Mesh_Create(kGameFormats[p], kPartNames[p] + std::to_string(f), 1);
        Slots(cells, p)[size_t(c)] = slot;
        T3D_Mesh* mesh = render->Mesh_Get(slot);
        if (!mesh) continue;
        SetForestTextures(*mesh, host.Folders.LandscapeFolder);
        if (!mesh->ImportGeometry(g.Vertices[size_t(p)], Widened(g.Indices[size_t(p)]))) continue;
        int32_t first = 0;
        // The counts lie in the order the blocks were appended, so their running sum is the start
        // of the next block.
        for (const int32_t n : g.BlockIndexCounts[size_t(p)]) {
          if (n > 0) mesh->AddSubMesh(first, n);
          first += n;
        }
      }
    }
  }
  cells.TreesByCell.clear();
}
