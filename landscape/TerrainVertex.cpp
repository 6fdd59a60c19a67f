// Per-vertex terrain: texture layers, the crest and scatter tests, vertex kinds and triangle
// normals. The whole-map pass (TerrainPass.cpp) runs the same code through TerrainVertexView.
#include "landscape/TerrainVertex.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/Tv6_Math/Tv6_Math.h"

// The index is zero-based while texture numbers start at 1, so Swamp at index 2 is texture 3, and
// layer weights are read as w[number - 1].
const char* const TerrainTextureNames[21] = {
    "Sand",      "Pebble",      "Swamp",     "Hummocks",  "GrassWater", "GrassFlat", "GrassStepp",
    "GrassHill", "GrassForest", "Arable",    "Field",     "Road",       "StoneRoad", "Dust",
    "GreenRock", "HardRock",    "Mountain1", "Mountain2", "Mountain3",  "Mountain4", "Mountain5"};

namespace {

constexpr int32_t kSwamp = 3;
constexpr int32_t kLimitDX[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
// Together with kLimitDX this walks the 3 x 3 block row by row: entry 4 is the vertex itself and
// entries 0, 2, 6 and 8 are the diagonals. TerrainVertex_LimitDrop tests those indexes by number,
// so the order must stay.
constexpr int32_t kLimitDZ[9] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
// The crest ring, going round.
constexpr int32_t kRingDX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
// Consecutive entries are next to each other on the ring, so the crest test can use the difference
// of two indexes as their distance along it.
constexpr int32_t kRingDZ[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// Tree kinds outside this test and IsConifer count as no forest at all.
bool IsBroadleaf(int32_t kind) { return (kind >= 1 && kind <= 4) || kind == 13; }
bool IsConifer(int32_t kind) { return kind == 5 || kind == 6; }

}  // namespace

void TerrainVertex_ChooseLayers(TMapCell& cell, TMapVertex& vertex) {
  // Weights to percent, the rounding remainder going to the first greatest texture.
  uint8_t* w = cell.TextureWeights;
  // Three equal weights of 1 become 33 each, total 99, and the first gets the missing 1. Weights
  // 1, 1, 4 become 17, 17, 67, total 101, and the greatest falls to 66. When all weights are 0
  // nothing is scaled and texture 1 receives the full 100.
  int32_t sum = 0;
  for (int32_t t = 0; t < TERRAIN_TEXTURE_COUNT; ++t) sum += w[t];
  int32_t greatest = 0, total = 0;
  for (int32_t t = 0; t < TERRAIN_TEXTURE_COUNT; ++t) {
    // 0 stays 0 and a sum of 100 changes nothing: no division for those.
    if (sum > 0 && sum != 100 && w[t] != 0)
      w[t] = static_cast<uint8_t>(std::nearbyint(double(w[t]) * 100.0 / double(sum)));
    // Both sides are already scaled here, because the array is converted in place as the scan
    // moves on.
    if (w[t] > w[greatest]) greatest = t;
    total += w[t];
  }
  if (total != 100) w[greatest] = static_cast<uint8_t>(w[greatest] + (100 - total));

  // The three strongest (lower number on equal weights): one scan keeping them in order, a
  // later texture passing an earlier one only with a greater weight.
  int32_t slots[3] = {0, 0, 0};
  for (int32_t t = 0; t < TERRAIN_TEXTURE_COUNT; ++t) {
    if (w[t] == 0) continue;
    // Slots hold texture numbers, 0 meaning empty. With weights 20, 50, 10, 20 for textures 1 to 4
    // the slots go 1, then 2 1, then 2 1 3, and texture 4 pushes out 3 but stops behind 1 on the
    // equal weight, leaving 2 1 4.
    int32_t s = 3;
    while (s > 0 && (slots[s - 1] == 0 || w[t] > w[slots[s - 1] - 1])) --s;
    if (s >= 3) continue;
    for (int32_t r = 2; r > s; --r) slots[r] = slots[r - 1];
    slots[s] = t + 1;
  }
  // A selection sort by texture number, greatest first, so 2 1 4 becomes 4 2 1. Empty slots are 0
  // and end up last, which lets the copy loop below stop at the first 0.
  for (int32_t s = 0; s < 2; ++s) {
    int32_t highest = s;
    for (int32_t r = s + 1; r < 3; ++r)
      if (slots[r] > slots[highest]) highest = r;
    std::swap(slots[s], slots[highest]);
  }
  vertex.LayerCount = 0;
  for (int32_t s = 0; s < 4; ++s) vertex.Layers[s] = {0, 0};
  for (int32_t s = 0; s < 3 && slots[s] != 0; ++s) {
    // The kept weights are not scaled up again after a fourth texture is left out, so they may add
    // up to less than 100.
    vertex.Layers[s] = {static_cast<uint8_t>(slots[s]), w[slots[s] - 1]};
    ++vertex.LayerCount;
  }
}

int32_t TerrainVertex_LimitDrop(const TerrainVertexView& view, const TMapVertex& vertex, int32_t x, int32_t z,
                                const TLimitDrops* known) {
  if (vertex.LayerCount != 3) return -1;
  // Only the vertex's own three textures need sums; the others only count as used.
  uint32_t used = 0;
  int32_t weightSum[3] = {0, 0, 0}, useCount[3] = {0, 0, 0};
  const int32_t own[3] = {vertex.Layers[0].Texture, vertex.Layers[1].Texture, vertex.Layers[2].Texture};
  const int32_t n = view.n;
  for (int32_t k = 0; k < 9; ++k) {
    const int32_t vx = x + kLimitDX[k], vz = z + kLimitDZ[k];
    if (vx < 0 || vx > n || vz < 0 || vz > n) continue;
    if (!view.Visible(vx, vz)) continue;  // not computed yet: no layers
    if (k == 6) {
      const int32_t t = view.Split(x - 1, z + 1);
      if (t == 0 || t == 2 || t == 3) continue;
    }
    if (k == 8) {
      const int32_t t = view.Split(x, z + 1);
      if (t == 0 || t == 1 || t == 4) continue;
    }
    if (k == 0) {
      const int32_t t = view.Split(x - 1, z);
      if (t == 0 || t == 1 || t == 4) continue;
    }
    if (k == 2) {
      const int32_t t = view.Split(x, z);
      if (t == 0 || t == 2 || t == 3) continue;
    }
    // The centre comes from the caller's vertex rather than the map record, and it counts with all
    // three layers because its own drop is what is being decided.
    const TMapVertex& other = (k == 4) ? vertex : view.map.MapVertices(vx, vz);
    const int32_t dropped = (k == 4 || !known || vx < known->firstX || vx > known->lastX)
                                ? -1
                                : known->drops[size_t(vx) * (n + 1) + vz];
    const int32_t layers = std::min<int32_t>(other.LayerCount, 3);
    for (int32_t i = 0; i < layers; ++i) {
      const int32_t texture = other.Layers[i].Texture;
      // A known drop is an index into the neighbour's three undropped layers, so this works only
      // while the record still holds them in their first order.
      if (i == dropped || texture < 1 || texture > TERRAIN_TEXTURE_COUNT) continue;
      used |= 1u << texture;
      for (int32_t j = 0; j < 3; ++j)
        if (texture == own[j]) {
          weightSum[j] += other.Layers[i].Weight;
          ++useCount[j];
        }
    }
  }
  // Bits 1 to 21 stand for the texture numbers, so the bit count is the number of different
  // textures around the vertex, its own included.
  if (std::popcount(used) <= 3) return -1;

  // The least product of weight sum and use count goes, not the least weight. Sums 60, 30, 45 with
  // counts 1, 3, 2 give 60, 90, 90, so layer 0 is dropped. On equal products the lower index goes,
  // which is the higher texture number.
  auto product = [&](int32_t i) { return int64_t(weightSum[i]) * useCount[i]; };
  int32_t drop = 0;
  for (int32_t i = 1; i < 3; ++i)
    if (product(i) < product(drop)) drop = i;
  return drop;
}

void TerrainVertex_DropLayer(TMapVertex& vertex, int32_t drop) {
  // The -1 of TerrainVertex_LimitDrop ends here, so its result can be passed on unchecked. A
  // vertex already down to two layers is left alone as well.
  if (drop < 0 || drop > 2 || vertex.LayerCount != 3) return;
  for (int32_t i = drop; i < 2; ++i) vertex.Layers[i] = vertex.Layers[i + 1];
  vertex.Layers[2] = {0, 0};
  vertex.LayerCount = 2;
}

void TerrainVertex_Finish(const TerrainVertexView& view, TMapState& map, int32_t x, int32_t z) {
  TMapVertex& vertex = map.MapVertices(x, z);
  const TMapCell& cell = map.MapCells(x, z);
  const int32_t n = view.n;

  // The factors go by layer position, so the code must be built after the drop. Textures 4, 2, 1
  // give 4 + 2 * 17 + 1 * 289 = 327.
  static constexpr int32_t kCodeFactor[3] = {1, 17, 289};
  vertex.TextureCode = 0;
  for (int32_t i = 0; i < std::min<int32_t>(vertex.LayerCount, 3); ++i)
    vertex.TextureCode += vertex.Layers[i].Texture * kCodeFactor[i];

  const int32_t own = view.CellHeight(x, z);
  // The limit of 30 is in percent, which holds because TerrainVertex_ChooseLayers has written the
  // percentages back to the cell.
  const bool fewSwamp = cell.TextureWeights[kSwamp - 1] < 30;
  // Crest: a vertex standing clear above both flanks between its highest and lowest neighbours.
  if (x > 0 && x < n && z > 0 && z < n) {
    vertex.FaceNormal = 0;
    int32_t h[8];
    // CellHeight hides the difference between the two callers: during the pass, cells up to the
    // current one read as at least -300 and later ones read raw.
    for (int32_t k = 0; k < 8; ++k) h[k] = view.CellHeight(x + kRingDX[k], z + kRingDZ[k]);
    int32_t hi = 0, lo = 0;
    for (int32_t k = 1; k < 8; ++k) {
      if (h[k] > h[hi]) hi = k;
      if (h[k] < h[lo]) lo = k;
    }
    // Distance the shorter way round the ring: indexes 1 and 6 differ by 5 but lie 3 apart. A flat
    // ring leaves both at 0 and fails the test below.
    int32_t d = std::abs(hi - lo);
    d = std::min(d, 8 - d);
    if (d > 2) {
      const int32_t from = std::min(hi, lo), to = std::max(hi, lo);
      int32_t sumBetween = 0, countBetween = 0, sumRest = 0, countRest = 0;
      // With the two extremes at least 3 apart, both flanks hold at least two vertices, so neither
      // division below can be by zero. For extremes 1 and 6 the flanks are 2 to 5 and 0 with 7.
      for (int32_t k = 0; k < 8; ++k) {
        if (k == hi || k == lo) continue;
        if (k > from && k < to) {
          sumBetween += h[k] - own;
          ++countBetween;
        } else {
          sumRest += h[k] - own;
          ++countRest;
        }
      }
      const double meanBetween = double(sumBetween) / countBetween;
      const double meanRest = double(sumRest) / countRest;
      // Differences are neighbour minus own, so each flank must lie more than 5 height units below
      // the vertex on average.
      if (meanBetween < -5.0 && meanRest < -5.0 && fewSwamp) vertex.FaceNormal = 1;
    }
  }

  // At this call FaceNormal holds the crest result but not yet the scatter mark, so moving the
  // call could change what it sees.
  Land_CalkMoveCost(map, x, z);

  // Scattered rocky points above the scatter height.
  if (static_cast<float>(own) / 100.0f > map.MapInitRecord.ScatterHeight && (own + x + z) % 10 == 0 &&
      fewSwamp)
    vertex.FaceNormal = 1;
}

uint8_t TerrainVertex_TreeClass(const TMapState& map, int32_t x, int32_t z) {
  const int32_t tree = map.MapVertices(x, z).Tree;
  // Slot 0 of the tree list stands for no tree. The bound is the smaller of the stated count and
  // the last real index, so a stale tree number gives 0 instead of reading past the list.
  const int32_t treeCount = std::min<int32_t>(map.MapTreeCount, int32_t(map.MapTrees.size()) - 1);
  if (tree == 0 || tree > treeCount) return 0;
  const int32_t kind = map.MapTrees[tree].Kind;
  return IsBroadleaf(kind) ? 1 : IsConifer(kind) ? 2 : 0;
}

void Land_CalkVertexKind(TMapState& map, int32_t x, int32_t z) { TerrainVertex_Kind(map, x, z, nullptr); }

void TerrainVertex_Kind(TMapState& map, int32_t x, int32_t z, const uint8_t* treeClasses) {
  const int32_t n = Land_MapSide(map);
  if (x < 0 || x > n || z < 0 || z > n) return;
  TMapVertex& vertex = map.MapVertices(x, z);
  const uint8_t kind = map.MapCells(x, z).Kind;
  if (kind == WaterDeep) {
    vertex.VertexKind = VertexDeepWater;
    return;
  }
  if (kind == WaterShalow) {
    vertex.VertexKind = VertexShallowWater;
    return;
  }
  if (Land_IsCliffKind(kind)) {
    vertex.VertexKind = VertexCliff;
    return;
  }
  uint8_t result = VertexPlain;
  for (int32_t i = 0; i < std::min<int32_t>(vertex.LayerCount, 3); ++i) {
    // Weights are percentages adding up to at most 100, so no more than one layer can reach 61 and
    // the order of the loop does not matter.
    if (vertex.Layers[i].Weight < 61) continue;
    switch (vertex.Layers[i].Texture) {
      case 3:
        result = VertexSwamp;
        break;
      case 4:
        result = VertexHummocks;
        break;
      case 10:
      case 11:
        result = VertexFields;
        break;
      case 12:
        result = VertexRoad;
        break;
      case 13:
        result = VertexStoneRoad;
        break;
      default:
        break;
    }
  }
  int32_t broadleaf = 0, conifers = 0;
  for (int32_t k = 1; k < NEIGHBOUR_COUNT; ++k) {
    const int32_t vx = x + NeighbourDX[k], vz = z + NeighbourDZ[k];
    if (vx < 0 || vx > n || vz < 0 || vz > n) continue;
    const uint8_t forest =
        treeClasses ? treeClasses[size_t(vx) * (n + 1) + vz] : TerrainVertex_TreeClass(map, vx, vz);
    broadleaf += forest == 1;
    conifers += forest == 2;
  }
  // Forest replaces the texture result, and the conifer test then replaces the forest result.
  // Three conifers with three broadleaf trees first give dense forest and end as light conifers.
  if (broadleaf + conifers >= 6)
    result = VertexDenseForest;
  else if (broadleaf + conifers >= 3)
    result = VertexLightForest;
  if (conifers >= 6)
    result = VertexDenseConifers;
  else if (conifers >= 3)
    result = VertexLightConifers;
  vertex.VertexKind = result;
}

TVec3 TerrainVertex_TriangleNormal(const TMapState& map, int32_t x1, int32_t z1, int32_t x2, int32_t z2,
                                   int32_t x3, int32_t z3) {
  auto position = [&](int32_t x, int32_t z) {
    const TMapVertex& v = map.MapVertices(x, z);
    return Vec3_Make(v.Position[0], v.Position[1], v.Position[2]);
  };
  const TVec3 p1 = position(x1, z1), p2 = position(x2, z2), p3 = position(x3, z3);
  const TVec3 e1 = Vec3_Normalize(Vec3_Sub(p1, p2));
  const TVec3 e2 = Vec3_Normalize(Vec3_Sub(p2, p3));
  // The corner order sets the side the normal points to: swapping two corners turns it round.
  // Being of unit length, it gives large and small triangles the same say in a vertex normal.
  return Vec3_Normalize(Vec3_Cross(e1, e2));
}

void TerrainVertex_AddNormal(TMapVertex& vertex, const TVec3& normal) {
  // The sum is not brought back to unit length, and adding the same triangle twice counts it
  // twice.
  const TVec3 sum = Vec3_Add(Vec3_Make(vertex.Normal[0], vertex.Normal[1], vertex.Normal[2]), normal);
  vertex.Normal[0] = sum.x;
  vertex.Normal[1] = sum.y;
  vertex.Normal[2] = sum.z;
}

void Land_CalkTriangle(TMapState& map, int32_t x1, int32_t z1, int32_t x2, int32_t z2, int32_t x3,
                       int32_t z3) {
  const int32_t n = Land_MapSide(map);
  const int32_t xs[3] = {x1, x2, x3}, zs[3] = {z1, z2, z3};
  // All corners are checked before the first write, so a triangle partly off the grid changes
  // nothing.
  for (int32_t i = 0; i < 3; ++i)
    if (xs[i] < 0 || xs[i] > n || zs[i] < 0 || zs[i] > n) return;
  const TVec3 normal = TerrainVertex_TriangleNormal(map, x1, z1, x2, z2, x3, z3);
  bool cliff = false;
  for (int32_t i = 0; i < 3; ++i) cliff = cliff || Land_IsCliffKind(map.MapCells(xs[i], zs[i]).Kind);
  for (int32_t i = 0; i < 3; ++i) {
    TMapVertex& vertex = map.MapVertices(xs[i], zs[i]);
    TerrainVertex_AddNormal(vertex, normal);
    // One cliff corner is enough to mark the others, while cliff vertices themselves stay
    // unmarked. The flag is set here but not cleared.
    if (cliff && !Land_IsCliffKind(map.MapCells(xs[i], zs[i]).Kind)) vertex.CliffBorder = 1;
  }
}

void Land_CalkVertexTextures(TMapState& map, int32_t x, int32_t z) {
  const int32_t n = Land_MapSide(map);
  if (x < 0 || x > n || z < 0 || z > n) return;
  const TerrainVertexView view{map, n, false, 0, 0};
  TMapVertex& vertex = map.MapVertices(x, z);
  // The three steps depend on this order: the limit needs the chosen layers, and the texture code
  // needs the layers left after the drop. Neighbours are read as they stand and not recomputed.
  TerrainVertex_ChooseLayers(map.MapCells(x, z), vertex);
  TerrainVertex_DropLayer(vertex, TerrainVertex_LimitDrop(view, vertex, x, z, nullptr));
  TerrainVertex_Finish(view, map, x, z);
}
