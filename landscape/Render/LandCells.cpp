/*
 * Turns the height map into water, plain and hill meshes, one of each per square land cell, with a
 * sub-mesh for each block that has triangles. Cell_BuildLandGeometry fills a TLandCellGeometry
 * from the map alone, using a builder owned by the calling thread, and Cell_StoreLand then moves
 * that geometry into render meshes. Cells_BuildLand does this for the whole map and may build one
 * row of cells on other threads while it stores the previous one. Cell_BuildLand does it for a
 * single cell and relies on the row length that Cells_BuildLand has set.
 */
#include "landscape/Render/LandCells.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/Tv6_Render/Render.h"
#include "landscape/Terrain.h"
#include "landscape/TerrainGrid.h"
#include "landscape/TerrainWorkers.h"

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

constexpr int32_t kBlockPoints = BLOCK_SIZE + 1;  // grid points along a block side

// One corner of such a kind is enough to put a whole triangle into the hill mesh; see AddLand.
bool IsHillKind(uint8_t kind) {
  return kind == 3 || kind == 5 || kind == 7 || kind == 9 || kind == 11 || kind == 12;
}

// Rounding to the nearest integer, halves to even.
int32_t Nearest(float v) { return int32_t(std::nearbyint(v)); }

// The grid points of the three corners, in winding order.
struct TTriangle {
  int32_t x[3], z[3];
};

// What one cell build keeps while it adds triangles.
class TLandCellBuilder {
 public:
  // One builder per thread, kept between cells: its tables are reused instead of allocated anew.
  void Build(const TMapState& map, TLandCellGeometry& out, int32_t perRow, int32_t cell) {
    mapPtr_ = &map, outPtr_ = &out;
    auto clock = std::chrono::steady_clock::now();
    // Cells count from 1, with z running fastest: with 4 cells per row, cell 7 has x0 = 1 *
    // LAND_CELL_SIZE and z0 = 2 * LAND_CELL_SIZE.
    const int32_t x0 = ((cell - 1) / perRow) * LAND_CELL_SIZE, z0 = ((cell - 1) % perRow) * LAND_CELL_SIZE;
    for (int32_t k = 0; k < LAND_KIND_COUNT; ++k) {
      outPtr_->Vertices[size_t(k)].clear();
      outPtr_->Indices[size_t(k)].clear();
      outPtr_->BlockIndexCounts[size_t(k)].fill(0);
    }
    // Keys of every triangle first: their number sizes the vertex cache.
    keys_.clear();
    std::vector<int32_t>& keys = keys_;
    // The loop order i, j, t must match Slot(): keys are appended, and their position is later
    // used as the slot number for keyIndex_.
    for (int32_t i = 0; i < LAND_CELL_SIZE; ++i)
      for (int32_t j = 0; j < LAND_CELL_SIZE; ++j)
        for (int32_t t = 0; t < 2; ++t) {
          const TTriangle tri = Triangle(x0 + i, z0 + j, t);
          layers_[Slot(i, j, t)] = Land_TriangleLayers(V(tri, 0), V(tri, 1), V(tri, 2));
          keys.push_back(Land_CombinationKey(layers_[Slot(i, j, t)]));
        }
    std::vector<int32_t>& distinct = distinct_;
    // Each key is replaced by its rank among the sorted distinct keys, which gives small dense
    // numbers. Keys 5, 22, 5 become ranks 0, 1, 0.
    distinct = keys;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (size_t s = 0; s < keys.size(); ++s)
      keyIndex_[s] = int32_t(std::lower_bound(distinct.begin(), distinct.end(), keys[s]) - distinct.begin());
    const int32_t keyCount = int32_t(distinct.size());
    out.KeyMs = MillisecondsSince(clock), clock = std::chrono::steady_clock::now();
    // 289 is the 17 x 17 grid points of a block and 4624 is 16 such blocks, enough for the water,
    // which has one vertex per point and block. The land figures are only estimates; the vectors
    // still grow when a cell needs more.
    outPtr_->Vertices[LAND_WATER].reserve(4624);
    outPtr_->Vertices[LAND_PLAIN].reserve(size_t(keyCount / 4 + 32) * 289);
    outPtr_->Vertices[LAND_HILL].reserve(size_t(keyCount / 4 + 32) * 289 + 4624);
    out.StagingMs = MillisecondsSince(clock), clock = std::chrono::steady_clock::now();
    // The vertex cache of a block holds a slot per key that occurs in the block only, so that a
    // cell of many combinations does not clear a table of all of them for every block.
    std::vector<int32_t>& local = local_;
    std::vector<int32_t>& touched = touched_;
    local.assign(size_t(keyCount), -1);
    touched.clear();

    for (int32_t w = 0; w < LAND_BLOCKS_PER_CELL; ++w) {
      // The block's place in the cell: a / 4 counts along x and a % 4 along z. The position w in
      // this order, not a, is the index into BlockIndexCounts.
      const int32_t a = LandBlockOrder[size_t(w)];
      bx_ = x0 + BLOCK_SIZE * (a / 4), bz_ = z0 + BLOCK_SIZE * (a % 4);
      // Only the entries the previous block set are cleared, so the cost follows the keys in a
      // block and not those in the cell.
      for (int32_t k : touched) local[size_t(k)] = -1;
      touched.clear();
      for (int32_t i = 0; i < BLOCK_SIZE; ++i)
        for (int32_t j = 0; j < BLOCK_SIZE; ++j)
          for (int32_t t = 0; t < 2; ++t) {
            const int32_t k = keyIndex_[Slot(bx_ - x0 + i, bz_ - z0 + j, t)];
            if (local[size_t(k)] < 0) local[size_t(k)] = int32_t(touched.size()), touched.push_back(k);
          }
      // Slot 0 is for water, then each key has one slot for plain and one for hill. A block with 3
      // keys has 7 slots, so its cache needs 289 * 7 = 2023 entries.
      slots_ = 1 + 2 * int32_t(touched.size());
      // Starting anew for each block means that blocks never share vertices. They must not,
      // because the atlas coordinates are measured from the block's own corner and differ on the
      // common edge.
      NewBlockCache(size_t(kBlockPoints * kBlockPoints * slots_));
      // The index lists run on through all blocks; the growth since this point is the block's own
      // index count, from which Cell_StoreLand cuts the sub-meshes.
      std::array<size_t, LAND_KIND_COUNT> before{};
      for (int32_t k = 0; k < LAND_KIND_COUNT; ++k) before[size_t(k)] = outPtr_->Indices[size_t(k)].size();
      for (int32_t i = 0; i < BLOCK_SIZE; ++i)
        for (int32_t j = 0; j < BLOCK_SIZE; ++j)
          for (int32_t t = 0; t < 2; ++t) {
            const int32_t ci = bx_ - x0 + i, cj = bz_ - z0 + j;
            const TTriangle tri = Triangle(bx_ + i, bz_ + j, t);
            const size_t s = Slot(ci, cj, t);
            // Water comes first and decides about land. A triangle across the shoreline goes into
            // both, one wholly above the water only into land, one wholly below it only into
            // water.
            if (AddWater(tri)) AddLand(tri, layers_[s], local[size_t(keyIndex_[s])]);
          }
      for (int32_t k = 0; k < LAND_KIND_COUNT; ++k)
        outPtr_->BlockIndexCounts[size_t(k)][size_t(w)] =
            int32_t(outPtr_->Indices[size_t(k)].size() - before[size_t(k)]);
    }
    out.TriangleMs = MillisecondsSince(clock);
  }

 private:
  // Two triangles per quad, numbered through the whole cell; i and j count from the cell's corner,
  // not from the map's.
  static size_t Slot(int32_t i, int32_t j, int32_t t) {
    return (size_t(i) * LAND_CELL_SIZE + size_t(j)) * 2 + size_t(t);
  }
  const TMapVertex& V(const TTriangle& tri, int k) const { return mapPtr_->MapVertices(tri.x[k], tri.z[k]); }

  // Splits 1 and 4 cut the quad along P10-P01, other values along P00-P11. All four triangles wind
  // the same way, which the face normal in AddLand and the shared index lists depend on. The same
  // t must give the same triangle in the key pass and in the block pass.
  TTriangle Triangle(int32_t x, int32_t z, int32_t t) const {
    const int32_t split = Land_QuadSplit(*mapPtr_, x, z);
    // Corners P00, P10, P01, P11.
    const int32_t px[4] = {x, x + 1, x, x + 1}, pz[4] = {z, z, z + 1, z + 1};
    static constexpr int32_t kAcross[2][3] = {{0, 1, 2}, {3, 2, 1}};
    static constexpr int32_t kAlong[2][3] = {{0, 1, 3}, {3, 2, 0}};
    const auto& order = (split == 1 || split == 4) ? kAcross[t] : kAlong[t];
    TTriangle tri{};
    for (int k = 0; k < 3; ++k) tri.x[k] = px[order[k]], tri.z[k] = pz[order[k]];
    return tri;
  }

  // A block of many combinations has a large cache of which it uses little: instead of clearing
  // it for every block, an entry is empty (-1) until it is stamped with the block's number.
  void NewBlockCache(size_t size) {
    // The tables only grow, and new stamps are 0, a number no block ever has. When the counter
    // wraps to 0 all stamps are cleared and counting restarts at 1, or old entries could pass for
    // current ones.
    if (cache_.size() < size) cache_.resize(size), stamps_.resize(size, 0);
    if (++stamp_ == 0) std::fill(stamps_.begin(), stamps_.end(), 0), stamp_ = 1;
  }
  // Takes points of the current block only, its far edge included. The reference lets the caller
  // store a new vertex index directly; it must not be kept past NewBlockCache, which can move the
  // table.
  int32_t& Cached(int32_t x, int32_t z, int32_t slot) {
    const size_t i = size_t(((x - bx_) * kBlockPoints + (z - bz_)) * slots_ + slot);
    if (stamps_[i] != stamp_) stamps_[i] = stamp_, cache_[i] = -1;
    return cache_[i];
  }

  // The part that water and land vertices share, all taken from the map cell at the grid point. A
  // LightFactor of 255 gives weights of 10 and 1.
  void Common(T3D_Vertex& v, int32_t x, int32_t z) const {
    const TMapCell& cell = mapPtr_->MapCells(x, z);
    v.Color = (uint32_t(cell.SkyLight) << 24) | 0x00FFFFFFu;
    v.Weights[1] = float(cell.LightFactor) * 10.0f / 255.0f;
    v.Weights[2] = std::sqrt(float(cell.LightFactor) / 255.0f);
    // Packs the grid point into one integer: x = 5, z = 2 gives 2053. It can be taken apart again
    // as long as x is below 1024.
    v.ExtraInt = z * 1024 + x;
  }

  // The water pass: true when the triangle also belongs on land.
  bool AddWater(const TTriangle& tri) {
    // The two tests differ at exact equality: a triangle lying level with the water is not above
    // it, so it goes into water, and it is also at the surface, so it goes into land.
    bool allAbove = true, someAtOrAbove = false;
    for (int k = 0; k < 3; ++k) {
      const TMapVertex& v = V(tri, k);
      allAbove = allAbove && v.Position[1] > v.WaterHeight;
      someAtOrAbove = someAtOrAbove || v.Position[1] >= v.WaterHeight;
    }
    if (!allAbove) {
      T3D_VertexArray& vertices = outPtr_->Vertices[LAND_WATER];
      for (int k = 0; k < 3; ++k) {
        int32_t& cached = Cached(tri.x[k], tri.z[k], 0);
        if (cached < 0) {
          const TMapVertex& src = V(tri, k);
          T3D_Vertex v;
          // The vertex sits at the water's height, while the height of the ground below goes into
          // Extra[0].
          v.Position = {float(tri.x[k]), src.WaterHeight, float(tri.z[k])};
          v.Normal = {0, 1, 0};
          // Measured from the map's origin, so the pattern runs on over block and cell borders and
          // repeats every 16 units.
          v.UV[0] = float(tri.x[k]) / 16.0f, v.UV[1] = float(tri.z[k]) / 16.0f;
          Common(v, tri.x[k], tri.z[k]);
          // Scales the ground height's magnitude so that 3 becomes 255; a height of -1.5 gives
          // 127.5, which rounds to 128.
          v.Extra[0] = uint8_t(Nearest(std::fabs(src.Position[1]) * 255.0f / 3.0f) & 0xFF);
          v.Extra[2] = 128;
          cached = int32_t(vertices.size());
          vertices.push_back(v);
        }
        outPtr_->Indices[LAND_WATER].push_back(cached);
      }
    }
    return someAtOrAbove;
  }

  // Vertices are shared only between triangles of the same block, key and kind, because the
  // texture coordinates and weights in a vertex depend on the triangle's layer list and its order.
  void AddLand(const TTriangle& tri, const std::array<uint8_t, 4>& layers, int32_t keyIndex) {
    bool hill = false;
    for (int k = 0; k < 3; ++k) hill = hill || IsHillKind(mapPtr_->MapCells(tri.x[k], tri.z[k]).Kind);
    const int32_t kind = hill ? LAND_HILL : LAND_PLAIN;
    // Skips the water slot: the first key uses slot 1 for plain and 2 for hill, the second key 3
    // and 4.
    const int32_t slot = 1 + 2 * keyIndex + (hill ? 1 : 0);
    bool anyFace = false;
    if (hill)
      for (int k = 0; k < 3; ++k) anyFace = anyFace || V(tri, k).FaceNormal;
    // The face normal is worked out only when some corner of a hill triangle asks for it;
    // otherwise this default is never read.
    TVec3 face{0, 1, 0};
    if (anyFace) {
      const TVec3 p0 = Position(tri, 0), p1 = Position(tri, 1), p2 = Position(tri, 2);
      // This order of edges makes the normal point up: on flat ground with corners P00, P10, P01
      // the edges are (1,0,0) and (1,0,-1), and their cross product points along +y.
      face = Vec3_Normalize(Vec3_Cross(Vec3_Normalize(Vec3_Sub(p1, p0)), Vec3_Normalize(Vec3_Sub(p1, p2))));
    }
    T3D_VertexArray& vertices = outPtr_->Vertices[size_t(kind)];
    for (int k = 0; k < 3; ++k) {
      const TMapVertex& src = V(tri, k);
      // A corner with its own face normal gets a new vertex for each triangle and stays out of the
      // cache, since sharing it would give the neighbours this triangle's normal. Plain triangles
      // ignore the flag.
      const bool own = hill && src.FaceNormal;
      int32_t* cached = own ? nullptr : &Cached(tri.x[k], tri.z[k], slot);
      if (cached && *cached >= 0) {
        outPtr_->Indices[size_t(kind)].push_back(*cached);
        continue;
      }
      T3D_Vertex v;
      v.Position = Position(tri, k);
      v.Normal = own ? face : Vec3_Normalize({src.Normal[0], src.Normal[1], src.Normal[2]});
      Common(v, tri.x[k], tri.z[k]);
      const TMapCell& cell = mapPtr_->MapCells(tri.x[k], tri.z[k]);
      // Weights are read at this point for the triangle's layers, so a layer chosen because of
      // another corner can weigh 0 here. Layer 0 marks an unused place and is skipped.
      int32_t weights[4] = {}, sum = 0;
      for (int l = 0; l < 4; ++l) {
        if (layers[size_t(l)] == 0) continue;
        Land_AtlasUV(layers[size_t(l)], float(tri.x[k]), float(tri.z[k]), float(bx_), float(bz_), v.UV[2 * l],
                     v.UV[2 * l + 1]);
        weights[l] = cell.TextureWeights[layers[size_t(l)] - 1];
        sum += weights[l];
      }
      // Scales the weights to a total of about 255, rounding down: 10, 20 and 40 give 36, 72 and
      // 145. A sum of 0 must not be divided by.
      for (int l = 0; l < 4; ++l) v.Extra[l] = uint8_t(sum > 0 ? weights[l] * 255 / sum : weights[l]);
      const int32_t index = int32_t(vertices.size());
      vertices.push_back(v);
      if (cached) *cached = index;
      outPtr_->Indices[size_t(kind)].push_back(index);
    }
  }

  TVec3 Position(const TTriangle& tri, int k) const {
    const TMapVertex& v = V(tri, k);
    return {v.Position[0], v.Position[1], v.Position[2]};
  }

  const TMapState* mapPtr_ = nullptr;
  TLandCellGeometry* outPtr_ = nullptr;
  // keyIndex_ holds cell-wide key ranks, local_ maps such a rank to its number within the current
  // block or -1, and touched_ lists the ranks that are set.
  std::vector<int32_t> keys_, distinct_, local_, touched_;
  std::array<std::array<uint8_t, 4>, LAND_CELL_SIZE * LAND_CELL_SIZE * 2> layers_{};
  std::array<int32_t, LAND_CELL_SIZE * LAND_CELL_SIZE * 2> keyIndex_{};
  std::vector<int32_t> cache_;
  std::vector<uint32_t> stamps_;
  uint32_t stamp_ = 0;
  int32_t slots_ = 1;
  int32_t bx_ = 0, bz_ = 0;
};

// Both tables are indexed by the land kind, so their order must follow the LAND_ constants. The
// name gets the kind's running number appended.
const char* const kKindNames[LAND_KIND_COUNT] = {"WaterCell", "PlainCell", "HillCell"};
constexpr int32_t kKindFormats[LAND_KIND_COUNT] = {MESH_WATER, MESH_LANDSKAPE, MESH_LANDSKAPE};

void SetLandTextures(T3D_Mesh& mesh, int32_t kind, const std::string& folder) {
  if (kind == LAND_WATER) {
    mesh.SetTexture(folder + "WaterRipple1_n.DDS", 0, 0);
    mesh.SetTexture(folder + "WaterRipple2_n.DDS", 1, 0);
    mesh.SetTexture(folder + "WaterSky.DDS", 2, 0);
    return;
  }
  const std::string base = kind == LAND_PLAIN ? "LandTextures" : "HillTextures";
  mesh.SetTexture(folder + base + ".DDS", 0, 1);
  mesh.SetTexture(folder + base + "_n.DDS", 2, 1);
}

std::vector<int32_t>& Slots(TLandCells& cells, int32_t kind) {
  return kind == LAND_WATER   ? cells.WaterCellMeshes
         : kind == LAND_PLAIN ? cells.PlainCellMeshes
                              : cells.HillCellMeshes;
}
// Counts the meshes created for a kind. Cell_StoreLand raises it before naming a mesh, so the
// first of a kind is number 1.
int32_t& Counter(TLandCells& cells, int32_t kind) {
  return kind == LAND_WATER   ? cells.WaterCellCount
         : kind == LAND_PLAIN ? cells.PlainCellCount
                              : cells.HillCellCount;
}

}  // namespace

// Returns the up to four textures with the largest summed weight, heaviest first and the lower
// number first on a tie; unused places are 0. Sums of 100 for texture 3 and 40 each for 7 and 2
// give {3, 2, 7, 0}. With five or more textures the lightest are dropped.
std::array<uint8_t, 4> Land_TriangleLayers(const TMapVertex& a, const TMapVertex& b, const TMapVertex& c) {
  // At most twelve layers meet in a triangle: sum them per texture in a short list.
  uint8_t textures[12];
  int32_t sums[12];
  int32_t count = 0;
  for (const TMapVertex* v : {&a, &b, &c})
    for (int32_t l = 0; l < std::min<int32_t>(v->LayerCount, 4); ++l) {
      const uint8_t t = v->Layers[l].Texture;
      if (t < 1 || t > TERRAIN_TEXTURE_COUNT) continue;
      int32_t k = 0;
      while (k < count && textures[k] != t) ++k;
      if (k == count) textures[count] = t, sums[count++] = 0;
      sums[k] += v->Layers[l].Weight;
    }
  std::array<uint8_t, 4> layers{};
  for (int32_t n = 0; n < 4; ++n) {
    int32_t best = -1;
    for (int32_t k = 0; k < count; ++k)
      if (sums[k] > 0 &&
          (best < 0 || sums[k] > sums[best] || (sums[k] == sums[best] && textures[k] < textures[best])))
        best = k;
    if (best < 0) break;
    layers[size_t(n)] = textures[best];
    // Takes the chosen texture out of the next rounds, which accept only sums above 0.
    sums[best] = 0;
  }
  return layers;
}

// Writes the four layers as digits in base 17, so different lists get different keys while texture
// numbers stay at 16 or below. {3, 2, 0, 0} gives 3 + 34 = 37, and {2, 3, 0, 0} gives 53.
int32_t Land_CombinationKey(const std::array<uint8_t, 4>& l) {
  return l[0] + 17 * l[1] + 289 * l[2] + 4913 * l[3];
}

// The atlas has 4 x 4 tiles, and a block spans 500/512 of one with a margin of 6/512 on either
// side. For texture 6, in the second column and row, u runs from about 0.253 to 0.497 across the
// block. v is turned over: it falls as z grows.
void Land_AtlasUV(int32_t t, float x, float z, float bx, float bz, float& u, float& v) {
  u = ((x - bx) / 16.0f * 500.0f / 512.0f + 3.0f / 256.0f) / 4.0f + float((t - 1) % 4) * 0.25f;
  v = ((1.0f - (z - bz) / 16.0f) * 500.0f / 512.0f + 3.0f / 256.0f) / 4.0f + float((t - 1) / 4) * 0.25f;
}

// A cell outside 1..perRow * perRow, or a map wider than the limit, leaves out untouched rather
// than emptied.
void Cell_BuildLandGeometry(const TMapState& map, int32_t perRow, int32_t cell, TLandCellGeometry& out) {
  if (perRow <= 0 || cell < 1 || cell > perRow * perRow || perRow * LAND_CELL_SIZE > Map_MaxSide) return;
  thread_local std::unique_ptr<TLandCellBuilder> builder = std::make_unique<TLandCellBuilder>();
  builder->Build(map, out, perRow, cell);
}

// Needs the tables and LandCellCount from Cells_BuildLand. With create, a mesh is made for every
// kind, even one without triangles, so that a later rebuild has a mesh to fill.
void Cell_StoreLand(TLandCells& cells, int32_t cell, bool create, const TMapRenderHost& host,
                    const TLandCellGeometry& geometry) {
  T3D_Render* render = host.Render;
  if (!render || cell < 1 || cell > cells.LandCellCount) return;
  for (int32_t kind = 0; kind < LAND_KIND_COUNT; ++kind) {
    std::vector<int32_t>& slots = Slots(cells, kind);
    if (slots.size() <= size_t(cell)) slots.resize(size_t(cell) + 1, -1);
    if (create) {
      const int32_t n = ++Counter(cells, kind);
      slots[size_t(cell)] = render->Mesh_Create(kKindFormats[kind], kKindNames[kind] + std::to_string(n), 1);
      if (T3D_Mesh* mesh = render->Mesh_Get(slots[size_t(cell)]))
        SetLandTextures(*mesh, kind, host.Folders.LandscapeFolder);
    }
    T3D_Mesh* mesh = render->Mesh_Get(slots[size_t(cell)]);
    if (!mesh) continue;
    const TIntArray& indices = geometry.Indices[size_t(kind)];
    // A rebuilt cell whose kind lost all its triangles must not keep the old ones.
    if (indices.empty()) {
      if (!create) mesh->ImportGeometry({}, {});
      continue;
    }
    // Sub-meshes are added only after the import has succeeded, since their ranges refer to the
    // new indices.
    if (!mesh->ImportGeometry(geometry.Vertices[size_t(kind)], indices)) continue;
    int32_t first = 0;
    // Empty blocks get no sub-mesh, so a sub-mesh's number is not its block's number. Counts of 6,
    // 0 and 12 give the ranges (0, 6) and (6, 12).
    for (const int32_t count : geometry.BlockIndexCounts[size_t(kind)]) {
      if (count > 0) mesh->AddSubMesh(first, count);
      first += count;
    }
  }
}

void Cell_BuildLand(TLandCells& cells, const TMapState& map, int32_t cell, bool create,
                    const TMapRenderHost& host) {
  TLandCellGeometry geometry;
  Cell_BuildLandGeometry(map, cells.LandCellsPerRow, cell, geometry);
  if (host.Editor()) host.Step();
  Cell_StoreLand(cells, cell, create, host, geometry);
  // The editor steps twice per cell, once after the geometry and once after the meshes; the game
  // steps only when the cell is new.
  if (host.Editor() || create) host.Step();
}

void Cells_BuildLand(TLandCells& cells, const TMapState& map, int32_t landCellsPerRow,
                     const TMapRenderHost& host, TParallelizer* workers) {
  cells.LandCellsPerRow = std::clamp(landCellsPerRow, 0, Map_MaxSide / LAND_CELL_SIZE);
  cells.LandCellCount = cells.LandCellsPerRow * cells.LandCellsPerRow;
  // One entry more than there are cells, because cells count from 1 and entry 0 stays unused.
  const size_t length = size_t(cells.LandCellCount) + 1;
  for (auto* table : {&cells.WaterCellMeshes, &cells.PlainCellMeshes, &cells.HillCellMeshes,
                      &cells.WaterCellSceneMeshes, &cells.PlainCellSceneMeshes, &cells.HillCellSceneMeshes})
    table->assign(length, -1);
  cells.WaterCellCount = cells.PlainCellCount = cells.HillCellCount = 0;
  cells.KeyMs = cells.StagingMs = cells.TriangleMs = cells.MeshMs = 0;
  // Cells do not share vertices: their geometry is built independently, a row of cells at a time
  // so that the geometry waiting for its meshes stays small. The meshes are made on the calling
  // thread in cell order (their slots and names follow it, and the device wants its own thread):
  // with workers, the next row's geometry is built meanwhile, two rows of geometry at most.
  const int32_t perRow = cells.LandCellsPerRow;
  std::vector<TLandCellGeometry> rows[2] = {std::vector<TLandCellGeometry>(size_t(perRow)),
                                            std::vector<TLandCellGeometry>(size_t(perRow))};
  auto buildRow = [&](int32_t r) {
    // Two buffers take turns: even rows use the first, odd rows the second. Row r therefore
    // overwrites row r - 2, which must have been stored by then.
    std::vector<TLandCellGeometry>& row = rows[r % 2];
    auto work = [&](int32_t first, int32_t last) {
      for (int32_t k = first; k <= last; ++k)
        Cell_BuildLandGeometry(map, perRow, r * perRow + k + 1, row[size_t(k)]);
    };
    Terrain_ForChunks(workers, perRow, 1, work);
  };
  auto storeRow = [&](int32_t r) {
    for (int32_t k = 0; k < perRow; ++k) {
      const TLandCellGeometry& g = rows[r % 2][size_t(k)];
      // These times were measured on the threads that built the cells, so with workers their sums
      // can exceed the time that really passed.
      cells.KeyMs += g.KeyMs, cells.StagingMs += g.StagingMs, cells.TriangleMs += g.TriangleMs;
      if (host.Editor()) host.Step();
      const auto clock = std::chrono::steady_clock::now();
      Cell_StoreLand(cells, r * perRow + k + 1, true, host, g);
      cells.MeshMs += MillisecondsSince(clock);
      host.Step();
    }
  };
  // Without helpers, or with a single row, building and storing simply alternate on the calling
  // thread.
  if (!workers || workers->WorkerCount() <= 1 || perRow < 2) {
    for (int32_t r = 0; r < perRow; ++r) buildRow(r), storeRow(r);
  } else {
    std::mutex lock;
    std::condition_variable changed;
    // The last row finished on each side, -1 for none; both are read and written only under the
    // lock.
    int32_t built = -1, stored = -1;
    std::thread builder([&] {
      for (int32_t r = 0; r < perRow; ++r) {
        {
          std::unique_lock<std::mutex> hold(lock);
          changed.wait(hold, [&] { return stored >= r - 2; });  // its buffer's row is stored
          if (stored >= perRow) return;                         // the calling thread gave up
        }
        // Built without holding the lock, so the calling thread can store the previous row
        // meanwhile. Setting built under the lock afterwards makes the finished geometry visible
        // to it.
        buildRow(r);
        std::lock_guard<std::mutex> hold(lock);
        built = r;
        changed.notify_all();
      }
    });
    auto setStored = [&](int32_t r) {
      std::lock_guard<std::mutex> hold(lock);
      stored = r;
      changed.notify_all();
    };
    try {
      for (int32_t r = 0; r < perRow; ++r) {
        {
          std::unique_lock<std::mutex> hold(lock);
          changed.wait(hold, [&] { return built >= r; });
        }
        storeRow(r);
        setStored(r);
      }
    } catch (...) {
      // A normal run never gets past perRow - 1, so this value both ends any wait of the builder
      // thread and tells it to stop.
      setStored(perRow);
      // The thread uses this function's locals by reference, and destroying a std::thread that is
      // not joined ends the program, so it has to finish before the exception goes on.
      builder.join();
      throw;
    }
    builder.join();
  }
  auto sum = [](double ms) { return std::to_string(int64_t(ms)); };
  host.LogLine(1, "Расчет глобальных индексов текстур = " + sum(cells.KeyMs));
  host.LogLine(1, "Выделение памяти = " + sum(cells.StagingMs));
  host.LogLine(1, "Добавление треугольников = " + sum(cells.TriangleMs));
  host.LogLine(1, "Апдейт мешей = " + sum(cells.MeshMs));
  host.LogLine(6, "Генерация ячеек рельефа");
}
