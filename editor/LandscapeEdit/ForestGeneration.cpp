/*
 * Grows the map's forests from a noise layer. Gen_Forest fills work layer 5, then Forest_Grow
 * collects the vertices above the threshold, joins neighbouring ones into regions, gives each
 * region one tree kind and plants in row order; ground outside the regions gets scattered plants
 * by its cell kind. The region number travels in the vertices' GroupField, and the free flags in
 * the shared vertex mask. Every choice draws from one random stream, so the order of draws, even
 * within a condition, is part of the result. Forest_Regenerate also renews textures and meshes.
 */
#include "editor/LandscapeEdit/ForestGeneration.h"

#include <algorithm>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "editor/LandscapeEdit/ChunkRebuild.h"
#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/MapGenerator.h"
#include "editor/LandscapeEdit/NoiseRelief.h"
#include "editor/LandscapeEdit/Texturing.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "engine/Tv6_System/DebugLog.h"
#include "landscape/Render/WorldResources.h"
#include "landscape/Surface.h"
#include "landscape/TerrainGrid.h"

namespace {
// Above 600 a vertex belongs to a forest; above 800 every second one is tried for a tree instead
// of every fourth.
constexpr int32_t kForestThreshold = 600, kDenseThreshold = 800;
// Region numbers live in the vertices' int16 group field.
constexpr int32_t kMaxRegions = 32767;

bool ForestGround(uint8_t kind) {
  return kind == LandBeach || kind == LandFlat || kind == LandHill || kind == LandRock;
}

// A scale from 0.9375 up to 1.0625, centred on 1.
long double StandardWeight() { return EdRandom_Real() / 8 + 1 - 1.0L / 16; }

// Noise and Free point into shared work buffers the run does not own; anything else that uses
// those buffers during a run would spoil it.
struct TForestRun {
  TGenContext& Context;
  TMapState& Map;
  int32_t N;
  const int16_t* Noise;
  uint8_t* Free;
  int32_t L5(int32_t x, int32_t z) const { return Noise[WorkIndex(x, z)]; }
  // The map test comes first because the lookups after it index by x and z. The ground and
  // threshold tests match those of Candidates, so a region holds candidates only.
  bool Joins(int32_t x, int32_t z) const {
    return Gen_OnMap(N, x, z) && Free[WorkIndex(x, z)] && ForestGround(Map.MapCells(x, z).Kind) &&
           L5(x, z) > kForestThreshold;
  }
  // Candidates has cleared the tree numbers and planting goes in row order, so the trees found
  // here are those of the row before and of the vertex just before in this row.
  bool NeighbourHasTree(int32_t x, int32_t z) const {
    for (int32_t d = 1; d <= 8; ++d) {
      const int32_t nx = x + NeighbourDX[size_t(d)], nz = z + NeighbourDZ[size_t(d)];
      if (Gen_OnMap(N, nx, nz) && Map.MapVertices(nx, nz).Tree != 0) return true;
    }
    return false;
  }
};

// The candidates, in row order: forest ground above the forest threshold.
std::vector<std::pair<int32_t, int32_t>> Candidates(TForestRun& run) {
  std::vector<std::pair<int32_t, int32_t>> list;
  list.reserve(50000);
  for (int32_t x = 0; x <= run.N; ++x) {
    for (int32_t z = 0; z <= run.N; ++z) {
      TMapVertex& v = run.Map.MapVertices(x, z);
      // Cleared on every vertex, not just on candidates: Forest_Grow later reads GroupField
      // everywhere, and 0 there means open ground.
      v.Tree = 0;
      v.GroupField = 0;
      if (ForestGround(run.Map.MapCells(x, z).Kind) && run.L5(x, z) > kForestThreshold) {
        // Grows by a fixed 50000 entries instead of leaving the growth to the vector.
        if (list.size() == list.capacity()) list.reserve(list.size() + 50000);
        list.emplace_back(x, z);
      }
    }
    if (x > 0 && x % 256 == 0) run.Context.Step();
  }
  return list;
}

// Grows the regions ring by ring from the first free candidate; returns the region count. The
// rings grow as needed, however wide a region is.
int32_t GrowRegions(TForestRun& run, const std::vector<std::pair<int32_t, int32_t>>& candidates) {
  std::fill_n(run.Free, size_t(kWorkLayerSide) * kWorkLayerSide, uint8_t(1));
  const int32_t blocks = (run.N / 128) * (run.N / 128);
  // N = 512 has 16 blocks, so 16000 candidates give a maximum of 2000. A side below 128 has no
  // block, and the test avoids dividing by 0.
  run.Context.StartProgress(blocks > 0 ? 2 * int32_t(candidates.size()) / blocks : 0);
  std::vector<std::pair<int32_t, int32_t>> current, next;
  int32_t regions = 0;
  size_t i = 0;
  // If the numbers run out, the remaining candidates keep group 0 and are planted like open
  // ground.
  while (regions < kMaxRegions) {
    // Vertices only ever leave the free set, so the scan resumes where the last one stopped.
    while (i < candidates.size() && !run.Free[WorkIndex(candidates[i].first, candidates[i].second)]) ++i;
    if (i >= candidates.size()) break;
    const int32_t r = ++regions;
    // A vertex leaves the free set as soon as it is found, not when its own neighbours are
    // visited; otherwise several members of a ring would add it again.
    auto join = [&](int32_t x, int32_t z) {
      run.Map.MapVertices(x, z).GroupField = int16_t(r);
      run.Free[WorkIndex(x, z)] = 0;
      next.emplace_back(x, z);
    };
    next.clear();
    join(candidates[i].first, candidates[i].second);
    while (!next.empty()) {
      // The swap lets both rings keep their memory from one round to the next.
      std::swap(current, next);
      next.clear();
      for (const auto& [x, z] : current)
        for (int32_t d = 1; d <= 8; ++d) {
          const int32_t nx = x + NeighbourDX[size_t(d)], nz = z + NeighbourDZ[size_t(d)];
          if (run.Joins(nx, nz)) join(nx, nz);
        }
    }
    run.Context.ShowProgress(int32_t(i + 1));
  }
  return regions;
}

// A full table returns before any draw is made; fullLogged keeps the message to one per
// Forest_Grow.
void Plant(TForestRun& run, const TTreeModelCounts& models, int32_t x, int32_t z, int32_t kind,
           long double weight, bool& fullLogged) {
  TMapState& map = run.Map;
  // Slot 0 is left out, since tree number 0 on a vertex means no tree.
  const int32_t capacity = std::min<int32_t>(Map_MaxTrees, int32_t(map.MapTrees.size()) - 1);
  if (map.MapTreeCount >= capacity) {
    if (!fullLogged) Log_App("ERROR the tree table is full at " + std::to_string(capacity) + " trees", 2);
    fullLogged = true;
    return;
  }
  const int32_t t = map.MapTreeCount + 1;
  TMapTree& tree = map.MapTrees[size_t(t)];
  // Shifts the tree by -0.5 up to 0: a draw of 0.5 moves it by -0.25. Height and block are still
  // taken from the vertex itself.
  const long double dx = (EdRandom_Real() - 1) / 2;
  const long double dz = (EdRandom_Real() - 1) / 2;
  tree.X = float(x + dx);
  tree.Z = float(z + dz);
  tree.Y = float(map.MapCells(x, z).Height) / 100.0f;
  tree.Scale = float(weight);
  tree.Angle = float(EdRandom_Real() * std::numbers::pi_v<long double> * 2);
  tree.Kind = kind;
  // A kind without models gets variant 0, and EdRandom(0) still advances the seed, so the later
  // draws do not depend on whether models exist.
  tree.Variant = EdRandom(std::max(models[size_t(kind)], 0));
  tree.Block = Land_CellIndex16(map, float(x), float(z));
  map.MapTreeCount = t;
  // The tint's draws follow the tree's other draws in the one stream of the map number.
  Tree_RandomTint(map, t, TTintDraws{EdRandom_Real, EdRandom});
  map.MapVertices(x, z).Tree = uint16_t(t);
}
}  // namespace

TTreeModelCounts Forest_ModelCounts(const TWorldResources& world) {
  TTreeModelCounts counts{};
  for (size_t k = 1; k < counts.size(); ++k) counts[k] = world.TreeModelRanges[k].Count;
  return counts;
}

// The noise seed is the stream's present state, so the forest depends on the draws made before
// this call.
void Gen_Forest(TGenContext& context, const TTreeModelCounts& models) {
  Gen_NoiseRelief(context, WorkLayer(5), int32_t(EdRandom_Seed()), context.Side(), 3, 0);
  Forest_Grow(context, models);
}

// Work layer 5 must already hold the noise. The vertex mask is overwritten.
void Forest_Grow(TGenContext& context, const TTreeModelCounts& models) {
  TMapState& map = context.Map;
  const int32_t n = context.Side();
  const TGenLevels& levels = context.Levels;
  TForestRun run{context, map, n, WorkLayer(5), VertexMask()};

  map.MapTreeCount = 0;
  const auto candidates = Candidates(run);
  const int32_t regionCount = GrowRegions(run, candidates);
  std::vector<int32_t> regionKinds(size_t(regionCount) + 1, 0);
  // One draw per region, made after all regions are known. Kinds are 1..6; entry 0 is unused.
  for (int32_t r = 1; r <= regionCount; ++r) regionKinds[size_t(r)] = EdRandom(6) + 1;

  bool fullLogged = false;
  for (int32_t x = 0; x <= n; ++x) {
    for (int32_t z = 0; z <= n; ++z) {
      const TMapCell& cell = map.MapCells(x, z);
      const int32_t region = map.MapVertices(x, z).GroupField;
      bool plant = false;
      int32_t kind = 0;
      long double w = 0;
      auto choose = [&](int32_t k, long double weight) {
        plant = true;
        kind = k;
        w = weight;
      };
      if (region > 0) {
        const int32_t l5 = run.L5(x, z);
        // The scale grows with the noise: at 601 it runs from about 0.69 to 0.81, at 1000 from
        // about 1.19 to 1.31.
        w = EdRandom_Real() / 8 + (long double)l5 / 800 - 1.0L / 16;
        kind = regionKinds[size_t(region)];
        plant = l5 > kDenseThreshold ? EdRandom(2) == 0 : EdRandom(4) == 0;
        // No tree beside another: the vertex stays bare, or in regions of kinds up to TreeBirch
        // becomes a stump one time in 30.
        if (plant && run.NeighbourHasTree(x, z)) {
          plant = false;
          if (kind <= TreeBirch && EdRandom(30) == 0) choose(TreeStump, 1.0L);
        } else if (plant && kind <= TreeBirch) {
          // One tree in ten is redrawn from kinds 1..3, which can give the region's own kind
          // again.
          if (EdRandom(10) == 0) kind = EdRandom(3) + 1;
        } else if (plant && kind == TreeOak) {
          // Thins oaks by a further four: away from other trees, one in 8 on dense ground and one
          // in 16 elsewhere.
          plant = EdRandom(4) == 0;
        }
      } else {
        // Texture slots count from 1, the weights array from 0.
        const auto weight = [&](int32_t slot) { return int32_t(cell.TextureWeights[slot - 1]); };
        switch (cell.Kind) {
          case LandBeach:
          case BreakBeach: {
            if (cell.Kind == BreakBeach && 4 * int32_t(cell.Height) <= levels.LowLandLevel &&
                EdRandom(3) == 0)
              choose(TreeBush, EdRandom_Real() / 2 + 1);
            // These rules are tried one after another and a later hit replaces an earlier one. The
            // draw stands before the weight test, so it is made whatever the texture.
            if (EdRandom(60) == 0) choose(TreeBush, StandardWeight());
            if (EdRandom(20) == 0 && weight(TexGrassWater) >= 50) choose(TreeBush, StandardWeight());
            if (EdRandom(40) == 0 && weight(TexGrassWater) >= 25) choose(TreeBush, StandardWeight());
            if (EdRandom(20) == 0 && (weight(TexGrassWater) >= 50 || weight(TexGrassHill) >= 50))
              choose(TreeHummock, StandardWeight());
            break;
          }
          case LandFlat:
          case LandHill:
          case LandRock:
            if (EdRandom(600) == 0) {
              const int32_t k = EdRandom(6) + 1;
              choose(k, StandardWeight());
            }
            if (EdRandom(400) == 0) choose(TreeBush, StandardWeight());
            // Here the slope is tested first: steep cells make no draw for flowers.
            if (cell.Slope < 10 && EdRandom(200) == 0) choose(TreeFlowers, StandardWeight());
            break;
          case BreakFlat:
          case BreakHill:
          case BreakRock:
          case BreakHigh:
          case BreakSnow:
            if (EdRandom(30) == 0) choose(TreeBush, StandardWeight());
            break;
          default:  // water and the high land stay bare
            break;
        }
      }
      if (plant) Plant(run, models, x, z, kind, w, fullLogged);
    }
    if (x > 0 && x % 128 == 0) context.Step();
  }
  Log_App("Генерация лесов", 6);
}

// The map's data is finished before any mesh is built from it. The forest's beach rules read the
// texture weights as they stood before Gen_TextureLandscape renews them.
void Forest_Regenerate(TGenContext& context, TToolContext& tools, const TTreeModelCounts& models) {
  Log_App("Перегенерация лесов", 5);
  Gen_LevelsAndCliffs(context, 0);
  Gen_Forest(context, models);
  Gen_TextureLandscape(context, 0, 0, 0, 0, 0);
  // A side of 512 gives 64 land chunks here and 1024 forest cells below.
  const int32_t perSide = context.Side() / 64, chunks = perSide * perSide;
  for (int32_t k = 1; k <= chunks; ++k) {
    // One chunk per call, so that progress can advance after each.
    Tool_RebuildLandChunk(tools, -k);
    context.Step();
  }
  Log_App("Генерация ячеек рельефа", 6);
  const int32_t cells = (context.Side() / 16) * (context.Side() / 16);
  for (int32_t i = 1; i <= cells; ++i) {
    Tool_RebuildForestChunk(tools, i);
    context.Step();
  }
  Log_App("Генерация ячеек лесов", 6);
  Log_App("Перегенерация лесов завершена", 7);
}
