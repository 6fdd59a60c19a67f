// The whole-map terrain pass. Its steps visit the grid z outer, x inner; each runs in row chunks
// on the worker pool and gives the same bytes as one thread:
// - steps that read only their own vertex, or data an earlier step finished, run in any order;
// - the texture limit reads the final layers of the vertices before it: it is guessed in any
//   order and mended in the pass's order where a guess was wrong;
// - normals are gathered per vertex from its quads in the order the quads would add them.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <queue>
#include <vector>

#include "engine/Tv6_System/PackedChunks.h"
#include "engine/Tv6_System/Parallelizer.h"
#include "landscape/Terrain.h"
#include "landscape/TerrainVertex.h"
#include "landscape/TerrainWorkers.h"

namespace {

void Progress(const TLandPassOptions& options, int32_t n, int32_t every) {
  if (!options.ProgressStep) return;
  for (int32_t z = 0; z <= n; z += every) options.ProgressStep();
}

int32_t ModelCount(const std::vector<int32_t>& counts, int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(counts.size()) ? counts[index] : 0;
}

// The pass's work grids, one byte a vertex each, in one block on huge pages and never cleared
// (each step writes every byte it later reads): faulting a few MB in 4 KB pages on the calling
// thread cost more than whole parallel steps.
class TWorkGrids {
 public:
  enum : int32_t { Drops, NextDrops, Changed, NextChanged, TreeClasses, Count };
  explicit TWorkGrids(int32_t n) : size_(size_t(n + 1) * size_t(n + 1)) {
    block_ = static_cast<uint8_t*>(Packed_AllocateLarge(size_ * Count));
    if (!block_) throw std::bad_alloc();
  }
  ~TWorkGrids() { Packed_FreeLarge(block_); }
  TWorkGrids(const TWorkGrids&) = delete;
  TWorkGrids& operator=(const TWorkGrids&) = delete;
  uint8_t* Grid(int32_t which) { return block_ + size_ * size_t(which); }

 private:
  size_t size_;
  uint8_t* block_;
};

// Positions, water heights and the texture layers before the limit.
void InitialVertices(TMapState& map, int32_t n, TParallelizer* workers) {
  auto work = [&](int32_t first, int32_t last) {
    for (int32_t x = first; x <= last; ++x)
      for (int32_t z = 0; z <= n; ++z) {
        TMapCell& cell = map.MapCells(x, z);
        TMapVertex& vertex = map.MapVertices(x, z);
        const int32_t height = std::max<int32_t>(cell.Height, -300);
        vertex.Position[0] = static_cast<float>(x);
        vertex.Position[1] = static_cast<float>(height) / 100.0f;
        vertex.Position[2] = static_cast<float>(z);
        vertex.WaterHeight = static_cast<float>(cell.WaterHeight) / 100.0f;
        TerrainVertex_ChooseLayers(cell, vertex);
      }
  };
  Terrain_ForChunks(workers, n + 1, 16, work);
}

// The texture limit of a vertex reads the final layers of the four vertices before it (the pass
// visits z outer, x inner), so a dropped layer can change the vertices after it. Each chunk of
// rows first runs in the pass's order, taking the rows beside the chunk as dropping nothing; then,
// all at once from the previous round, the vertices whose neighbours before them changed are
// computed again until a round changes little; the rest is mended one by one in the pass's order.
// The one-by-one pass's drops are the only ones that agree with every vertex's neighbours, so
// each way ends with the same bytes (one thread: a single chunk, nothing to mend).
const int8_t* LimitTextures(TMapState& map, int32_t n, TWorkGrids& grids, TParallelizer* workers) {
  constexpr int32_t kMaxRounds = 8;
  const int32_t stride = n + 1;
  int8_t* drops = reinterpret_cast<int8_t*>(grids.Grid(TWorkGrids::Drops));
  int8_t* next = reinterpret_cast<int8_t*>(grids.Grid(TWorkGrids::NextDrops));
  uint8_t* changed = grids.Grid(TWorkGrids::Changed);
  uint8_t* changedNext = grids.Grid(TWorkGrids::NextChanged);
  auto index = [stride](int32_t x, int32_t z) { return size_t(x) * stride + z; };
  // The vertices before (x, z) in the pass's order whose layers it reads.
  auto beforeChanged = [&](int32_t x, int32_t z) {
    return (z > 0 && ((x > 0 && changed[index(x - 1, z - 1)]) || changed[index(x, z - 1)] ||
                      (x < n && changed[index(x + 1, z - 1)]))) ||
           (x > 0 && changed[index(x - 1, z)]);
  };

  std::atomic<int64_t> changes{0};
  auto chunks = [&](int32_t first, int32_t last) {
    const TLimitDrops known{drops, first, last};
    int64_t local = 0;
    for (int32_t z = 0; z <= n; ++z)
      for (int32_t x = first; x <= last; ++x) {
        const size_t i = index(x, z);
        const TMapVertex& vertex = map.MapVertices(x, z);
        drops[i] = vertex.LayerCount == 3 ? static_cast<int8_t>(TerrainVertex_LimitDrop(
                                                TerrainVertexView{map, n, true, x, z}, vertex, x, z, &known))
                                          : int8_t{-1};
        // A drop on the chunk's edge was not seen by the rows beside it.
        changed[i] = drops[i] >= 0 && ((x == first && first > 0) || (x == last && last < n));
        local += changed[i];
      }
    changes += local;
  };
  Terrain_ForChunks(workers, n + 1, 16, chunks);

  // The rounds run on the workers, the mending on the calling thread: round on while more than a
  // few dozen vertices changed.
  constexpr int64_t kMendAtMost = 64;
  for (int32_t round = 1; round <= kMaxRounds && changes.load() > kMendAtMost; ++round) {
    changes = 0;
    const TLimitDrops known{drops, 0, n};
    auto work = [&](int32_t first, int32_t last) {
      int64_t local = 0;
      for (int32_t x = first; x <= last; ++x)
        for (int32_t z = 0; z <= n; ++z) {
          const size_t i = index(x, z);
          const TMapVertex& vertex = map.MapVertices(x, z);
          int8_t drop = drops[i];
          if (beforeChanged(x, z) && vertex.LayerCount == 3)
            drop = static_cast<int8_t>(
                TerrainVertex_LimitDrop(TerrainVertexView{map, n, true, x, z}, vertex, x, z, &known));
          next[i] = drop;
          changedNext[i] = drop != drops[i];
          local += changedNext[i];
        }
      changes += local;
    };
    Terrain_ForChunks(workers, n + 1, 16, work);
    std::swap(drops, next);
    std::swap(changed, changedNext);
  }
  if (changes.load() == 0) return drops;

  // Vertices to compute again, by their place in the pass's order (z (N + 1) + x).
  std::priority_queue<int32_t, std::vector<int32_t>, std::greater<int32_t>> again;
  auto after = [&](int32_t x, int32_t z) {
    const int32_t dx[4] = {1, 0, -1, 1}, dz[4] = {1, 1, 1, 0};
    for (int32_t i = 0; i < 4; ++i) {
      const int32_t ax = x + dx[i], az = z + dz[i];
      if (ax >= 0 && ax <= n && az <= n && map.MapVertices(ax, az).LayerCount == 3)
        again.push(az * stride + ax);
    }
  };
  // The changed vertices, found by the workers a chunk of rows each.
  constexpr int32_t kRows = 16;
  std::vector<std::vector<int32_t>> found(size_t(n / kRows + 1));
  auto scan = [&](int32_t first, int32_t last) {
    std::vector<int32_t>& list = found[size_t(first / kRows)];
    for (int32_t x = first; x <= last; ++x)
      for (int32_t z = 0; z <= n; ++z)
        if (changed[index(x, z)]) list.push_back(z * stride + x);
  };
  Terrain_ForChunks(workers, n + 1, kRows, scan);
  for (const std::vector<int32_t>& list : found)
    for (const int32_t key : list) after(key % stride, key / stride);
  const TLimitDrops known{drops, 0, n};
  int32_t previous = -1;
  while (!again.empty()) {
    const int32_t key = again.top();
    again.pop();
    if (key == previous) continue;
    previous = key;
    const int32_t x = key % stride, z = key / stride;
    int8_t& drop = drops[index(x, z)];
    const int8_t now = static_cast<int8_t>(
        TerrainVertex_LimitDrop(TerrainVertexView{map, n, true, x, z}, map.MapVertices(x, z), x, z, &known));
    if (now == drop) continue;
    drop = now;
    after(x, z);
  }
  return drops;
}

void FinishVertices(TMapState& map, int32_t n, const int8_t* drops, TParallelizer* workers) {
  auto work = [&](int32_t first, int32_t last) {
    for (int32_t x = first; x <= last; ++x)
      for (int32_t z = 0; z <= n; ++z) {
        TerrainVertex_DropLayer(map.MapVertices(x, z), drops[size_t(x) * (n + 1) + z]);
        TerrainVertex_Finish(TerrainVertexView{map, n, true, x, z}, map, x, z);
      }
  };
  Terrain_ForChunks(workers, n + 1, 16, work);
}

// Each worker takes the trees standing on its rows of vertices, in the trees' order, so a later
// tree on a vertex still wins.
void PlaceTrees(TMapState& map, int32_t n, const TLandModelCounts* models, TParallelizer* workers) {
  const int32_t count = std::min<int32_t>(map.MapTreeCount, int32_t(map.MapTrees.size()) - 1);
  auto work = [&](int32_t first, int32_t last) {
    for (int32_t t = 1; t <= count; ++t) {
      TMapTree& tree = map.MapTrees[t];
      const int32_t x = Land_RoundToGrid(tree.X, n);
      if (x < first || x > last) continue;
      if (models && tree.Variant >= ModelCount(models->TreeKinds, tree.Kind)) tree.Variant = 0;
      map.MapVertices(x, Land_RoundToGrid(tree.Z, n)).Tree = static_cast<uint16_t>(t);
      tree.Block = Land_CellIndex16(map, tree.X, tree.Z);
    }
  };
  Terrain_ForChunks(workers, n + 1, 128, work);
}

// Vertex kinds, and the cells' heights raised to -300 (read as raised since the first step).
void KindsAndHeights(TMapState& map, int32_t n, TWorkGrids& grids, TParallelizer* workers) {
  // Each kind counts the trees of 48 neighbours: read them from a byte a vertex.
  uint8_t* treeClasses = grids.Grid(TWorkGrids::TreeClasses);
  auto classes = [&](int32_t first, int32_t last) {
    for (int32_t x = first; x <= last; ++x)
      for (int32_t z = 0; z <= n; ++z)
        treeClasses[size_t(x) * (n + 1) + z] = TerrainVertex_TreeClass(map, x, z);
  };
  Terrain_ForChunks(workers, n + 1, 32, classes);
  auto work = [&](int32_t first, int32_t last) {
    for (int32_t x = first; x <= last; ++x)
      for (int32_t z = 0; z <= n; ++z) {
        TMapCell& cell = map.MapCells(x, z);
        if (cell.Height < -300) cell.Height = -300;
        TerrainVertex_Kind(map, x, z, treeClasses);
      }
  };
  Terrain_ForChunks(workers, n + 1, 16, work);
}

void PlaceBuildingsAndObjects(TMapState& map, int32_t n, const TLandModelCounts* models) {
  const int32_t buildings = std::min<int32_t>(map.MapBuildingCount, int32_t(map.MapBuildings.size()) - 1);
  for (int32_t b = 1; b <= buildings; ++b) {
    TMapBuilding& building = map.MapBuildings[b];
    if (building.Category <= 0) continue;
    if (models && building.Model >= ModelCount(models->BuildingCategories, building.Category))
      building.Model = 0;
    map.MapVertices(Land_RoundToGrid(building.X, n), Land_RoundToGrid(building.Z, n)).Building =
        static_cast<uint16_t>(b);
  }
  const int32_t objects = std::min<int32_t>(map.MapObjectCount, int32_t(map.MapObjects.size()) - 1);
  for (int32_t o = 1; o <= objects; ++o) {
    TMapObject& object = map.MapObjects[o];
    if (object.Kind <= 0) continue;
    if (models && object.Model >= ModelCount(models->ObjectKinds, object.Kind)) object.Model = 0;
    map.MapVertices(Land_RoundToGrid(object.X, n), Land_RoundToGrid(object.Z, n)).Object =
        static_cast<uint16_t>(o);
  }
}

// The two triangles of a quad: their unit normals and whether they touch a cliff cell.
struct TQuadTriangles {
  int32_t split = 0;
  TVec3 normal[2]{};
  bool cliff[2] = {false, false};
};

void QuadLine(const TMapState& map, int32_t n, int32_t qx, std::vector<TQuadTriangles>& line) {
  if (qx < 0 || qx > n - 1) return;
  auto cliff = [&](int32_t x, int32_t z) { return Land_IsCliffKind(map.MapCells(x, z).Kind); };
  for (int32_t qz = 0; qz < n; ++qz) {
    TQuadTriangles& q = line[qz];
    const int32_t x = qx, z = qz;
    q.split = Land_QuadSplit(map, x, z);
    const bool c1 = cliff(x, z), c2 = cliff(x + 1, z), c3 = cliff(x, z + 1), c4 = cliff(x + 1, z + 1);
    if (q.split == 1 || q.split == 4) {
      q.normal[0] = TerrainVertex_TriangleNormal(map, x, z + 1, x + 1, z, x, z);
      q.normal[1] = TerrainVertex_TriangleNormal(map, x + 1, z + 1, x + 1, z, x, z + 1);
      q.cliff[0] = c3 || c2 || c1;
      q.cliff[1] = c4 || c2 || c3;
    } else {
      q.normal[0] = TerrainVertex_TriangleNormal(map, x, z, x, z + 1, x + 1, z + 1);
      q.normal[1] = TerrainVertex_TriangleNormal(map, x + 1, z, x, z, x + 1, z + 1);
      q.cliff[0] = c1 || c3 || c4;
      q.cliff[1] = c2 || c1 || c4;
    }
  }
}

// Whether the triangles of a quad (split 1/4 or not) hold the quad's corner 1..4.
constexpr bool kHolds[2][2][5] = {
    // split 1 or 4: triangles 3-2-1 and 4-2-3
    {{false, true, true, true, false}, {false, false, true, true, true}},
    // split 2 or 3: triangles 1-3-4 and 2-1-4
    {{false, true, false, true, true}, {false, true, true, false, true}},
};

void Normals(TMapState& map, int32_t n, TParallelizer* workers) {
  auto work = [&](int32_t first, int32_t last) {
    std::vector<TQuadTriangles> previous(std::max(n, 1)), current(std::max(n, 1));
    QuadLine(map, n, first - 1, previous);
    for (int32_t x = first; x <= last; ++x) {
      QuadLine(map, n, x, current);
      for (int32_t z = 0; z <= n; ++z) {
        TMapVertex& vertex = map.MapVertices(x, z);
        const bool ownCliff = Land_IsCliffKind(map.MapCells(x, z).Kind);
        // The vertex's quads in the order the pass adds them, with its corner number in each.
        const struct {
          int32_t qx, qz, corner;
          const std::vector<TQuadTriangles>* line;
        } quads[4] = {{x - 1, z - 1, 4, &previous},
                      {x, z - 1, 3, &current},
                      {x - 1, z, 2, &previous},
                      {x, z, 1, &current}};
        for (const auto& q : quads) {
          if (q.qx < 0 || q.qx > n - 1 || q.qz < 0 || q.qz > n - 1) continue;
          const TQuadTriangles& t = (*q.line)[q.qz];
          const int32_t kind = (t.split == 1 || t.split == 4) ? 0 : 1;
          for (int32_t i = 0; i < 2; ++i) {
            if (!kHolds[kind][i][q.corner]) continue;
            TerrainVertex_AddNormal(vertex, t.normal[i]);
            if (t.cliff[i] && !ownCliff) vertex.CliffBorder = 1;
          }
        }
      }
      std::swap(previous, current);
    }
  };
  Terrain_ForChunks(workers, n + 1, 32, work);
}

void ClearVertices(TMapState& map, TParallelizer* workers) {
  auto work = [&](int32_t first, int32_t last) {
    std::memset(static_cast<void*>(map.MapVertices.Row(first)), 0,
                sizeof(TMapVertex) * size_t(Map_GridSide) * size_t(last - first + 1));
  };
  Terrain_ForChunks(workers, Map_GridSide, 64, work);
}

}  // namespace

void Land_CalkTexturesAndNormals(TMapState& map, TTerrainState& terrain, const TLandPassOptions& options) {
  const int32_t n = Land_MapSide(map);
  TParallelizer* workers = options.Workers;

  terrain.LandCellsPerRow = n / LAND_CELL_SIZE;
  terrain.ForestCellsPerRow = n / BLOCK_SIZE;
  terrain.LandCellCount = terrain.LandCellsPerRow * terrain.LandCellsPerRow;
  terrain.ForestCellCount = terrain.ForestCellsPerRow * terrain.ForestCellsPerRow;

  BlockGrid_Build(map, terrain.ForestCellsPerRow, terrain.BlockGrid, true, workers);
  ClearVertices(map, workers);

  TWorkGrids grids(n);
  InitialVertices(map, n, workers);
  FinishVertices(map, n, LimitTextures(map, n, grids, workers), workers);
  Progress(options, n, 16);

  PlaceTrees(map, n, options.Models, workers);
  KindsAndHeights(map, n, grids, workers);
  Progress(options, n, 32);

  PlaceBuildingsAndObjects(map, n, options.Models);
  Normals(map, n, workers);
  Progress(options, n - 1, 64);
}
