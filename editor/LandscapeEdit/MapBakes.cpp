/*
 * Writes baked lighting inputs into the map's cells and lists the ambient sound sources. Object
 * heights come first because the sky pass counts them as part of the horizon; the terrain chunks
 * are rebuilt last. The sky pass copies what it reads into flat arrays, so the workers share that
 * copy and each vertex writes only its own cell. The sound list depends on none of this and needs
 * just the vertex kinds and the buildings.
 */
#include "editor/LandscapeEdit/MapBakes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "editor/LandscapeEdit/ChunkRebuild.h"
#include "landscape/Terrain.h"
#include "landscape/TerrainGrid.h"
#include "landscape/TerrainWorkers.h"

namespace {
constexpr double kPi = std::numbers::pi;
constexpr int32_t kSectors = 32;

struct TSample {
  int32_t I, J;
  double D;
  int32_t Sector;     // -1 for the vertex itself
  double NearWeight;  // 1 - D / 160 within 160, else 0
  bool Near;
};

// The window of offsets within 30.05 cells: every one within 10, beyond that those with i + j odd.
const std::vector<TSample>& SkyWindow() {
  static const std::vector<TSample> window = [] {
    std::vector<TSample> samples;
    for (int32_t i = -30; i <= 30; ++i)
      for (int32_t j = -30; j <= 30; ++j) {
        // Distances are in tenths of a cell, the unit of the object heights, so a rise divided by
        // D is a plain slope.
        const double d = 10 * std::sqrt(double(i * i + j * j));
        if (!(d < 300.5) || (d > 100 && (i + j) % 2 == 0)) continue;
        TSample s{i, j, d, -1, d <= 160 ? 1 - d / 160 : 0, d <= 160};
        if (i != 0 || j != 0) {
          // The angle plus pi spans 0 to 2 pi, which 16 / pi turns into 0..32. Offset (0, 1) gives
          // 15.75, rounded to sector 16; (0, -1) gives 31.75, rounded to 32 and wrapped to 0
          // below.
          s.Sector = int32_t(std::nearbyint((std::atan2(double(i), double(j)) + kPi - kPi / 64) * 16 / kPi));
          if (s.Sector == kSectors) s.Sector = 0;
        }
        samples.push_back(s);
      }
    return samples;
  }();
  return window;
}

// Relies on the order of the enum: every kind numbered from deep water to hummocks counts as wet.
bool WetKind(uint8_t kind) { return kind >= VertexDeepWater && kind <= VertexHummocks; }

// What the sky pass reads, in flat rows of N + 1: vertex heights, object heights, wet vertices.
struct TSkyInputs {
  int32_t N, Stride;
  std::vector<float> Y;
  std::vector<uint8_t> ObjectHeight, Wet;
  explicit TSkyInputs(const TMapState& map) : N(Land_MapSide(map)), Stride(N + 1) {
    const size_t count = size_t(Stride) * size_t(Stride);
    Y.resize(count);
    ObjectHeight.resize(count);
    Wet.resize(count);
    for (int32_t x = 0; x <= N; ++x)
      for (int32_t z = 0; z <= N; ++z) {
        const size_t i = size_t(x) * size_t(Stride) + size_t(z);
        Y[i] = map.MapVertices(x, z).Position[1];
        ObjectHeight[i] = map.MapCells(x, z).ObjectHeight;
        Wet[i] = WetKind(map.MapVertices(x, z).VertexKind);
      }
  }
};

// The steepest rise in each of 32 directions gives the blocked share of the sky; the near samples
// give the wet share of the ground. It reads only the copied inputs, so vertices can be done in
// any order.
void SkyOfVertex(TMapState& map, const TSkyInputs& in, int32_t x, int32_t z) {
  const std::vector<TSample>& window = SkyWindow();
  // The steepest rise per sector; the arc tangent is taken once a sector, as it only grows.
  std::array<double, kSectors> steepest;
  steepest.fill(-HUGE_VAL);
  const int64_t centre = int64_t(x) * in.Stride + z;
  const double y0 = in.Y[size_t(centre)];
  double own = 0, wet = 0, all = 0;
  const bool inside = x >= 30 && z >= 30 && x <= in.N - 30 && z <= in.N - 30;
  for (const TSample& s : window) {
    if (!inside && (x + s.I < 0 || x + s.I > in.N || z + s.J < 0 || z + s.J > in.N)) continue;
    const size_t p = size_t(centre + int64_t(s.I) * in.Stride + s.J);
    const uint8_t objectHeight = in.ObjectHeight[p];
    if (s.Sector < 0) {
      own = std::min(objectHeight / 2.0, 180.0);
    } else {
      const double rise = (10 * (double(in.Y[p]) - y0) + objectHeight) / s.D;
      steepest[size_t(s.Sector)] = std::max(steepest[size_t(s.Sector)], rise);
    }
    if (s.Near) {
      all += s.NearWeight;
      if (in.Wet[p]) wet += s.NearWeight;
    }
  }
  // 57.2 converts degrees to radians, near enough. On bare ground e is about 0; an object height
  // of 180 gives own = 90 and e = 1, which blocks a level sector fully.
  const double e = 1 - std::sin((90 - own) / 57.2);
  double sum = 0;
  for (const double rise : steepest) {
    const double best = rise == -HUGE_VAL ? -10 : std::max(-10.0, std::atan(rise) * 57.2);
    if (best > -10) {
      const double t = std::sin(best / 57.2);
      sum += e + t < 1 ? e + t : 1;
    } else {
      sum += 0.17 + e;
    }
  }
  TMapCell& cell = map.MapCells(x, z);
  // Falling ground adds negative shares, so the difference can pass 1 and is clamped. A rim rising
  // at 45 degrees all round gives 1 - 0.707, stored as 75.
  cell.SkyLight = uint8_t(std::lrint(255 * std::clamp(1 - sum / kSectors, 0.0, 1.0)));
  // The factor 1.2 reaches full wetness at five sixths of the weight; with half of it wet the
  // result is 0.6, stored as 153.
  cell.LightFactor = uint8_t(std::lrint(255 * std::min(1.0, all > 0 ? 1.2 * wet / all : 0.0)));
}
}  // namespace

void Bake_ObjectHeights(TMapState& map, const THeightTexel& texel,
                        const std::function<void(int32_t x, int32_t z)>& showTexel) {
  const int32_t n = Land_MapSide(map);
  if (!texel) return;
  for (int32_t x = 0; x < n; ++x) {
    for (int32_t z = 0; z < n; ++z) {
      // Texel rows run against z: row 0 goes to cell n and row n - 1 to cell 1.
      TMapCell& cell = map.MapCells(x, n - z);
      const double v = texel(x, z);
      // Both terms are in tenths: v = 0.9 over ground of 400 hundredths gives 99 - 40 = 59.
      const double h = std::nearbyint(1000 * (0.999 - v) - cell.Height / 10.0);
      cell.ObjectHeight = h >= 0 && h <= 255 ? uint8_t(h) : 0;  // a texel that is not a number too
    }
    if (showTexel) showTexel(x, n - 1);
  }
}

void Bake_Sky(TMapState& map, TParallelizer* workers, const std::function<void()>& step) {
  const int32_t n = Land_MapSide(map);
  SkyWindow();  // made once, before the workers read it
  const TSkyInputs inputs(map);
  constexpr int32_t kRowsAStep = 32;
  // Rows go out in blocks of 32 so that step can run on this thread between blocks, n + 1 times in
  // all.
  for (int32_t first = 0; first <= n; first += kRowsAStep) {
    const int32_t rows = std::min(kRowsAStep, n + 1 - first);
    auto work = [&](int32_t a, int32_t b) {
      for (int32_t x = first + a; x <= first + b; ++x)
        for (int32_t z = 0; z <= n; ++z) SkyOfVertex(map, inputs, x, z);
    };
    Terrain_ForChunks(workers, rows, 1, work);
    if (step)
      for (int32_t r = 0; r < rows; ++r) step();
  }
}

void Bake_Shadows(TMapState& map, const THeightTexel& texel, const TBakeRun& run) {
  const int32_t n = Land_MapSide(map), chunks = (n / 64) * (n / 64);
  if (run.ProgressStart) run.ProgressStart(n + chunks);
  Bake_ObjectHeights(map, texel, run.ShowTexel);
  if (run.ProgressStep) run.ProgressStep();
  Bake_Sky(map, run.Workers, run.ProgressStep);
  if (!run.Tools) return;
  for (int32_t k = 1; k <= chunks; ++k) {
    Tool_RebuildLandChunk(*run.Tools, -k);
    if (run.ProgressStep) run.ProgressStep();
  }
}

void Bake_SoundMap(TMapState& map, const TBakeRun& run) {
  const int32_t n = Land_MapSide(map), perSide = n / 64;
  if (run.ProgressStart) run.ProgressStart(perSide + 1);
  map.SoundMap.clear();
  // Sound kinds of the vertex classes water, swamp, forest, cliffs and open land.
  constexpr uint8_t kClassSound[6] = {0, 2, 6, 1, 4, 5};
  auto classOf = [](uint8_t kind) {
    if (kind == VertexDeepWater || kind == VertexShallowWater) return 1;
    if (kind == VertexSwamp || kind == VertexHummocks) return 2;
    if (kind >= VertexLightConifers && kind <= VertexDenseForest) return 3;
    if (kind == VertexCliff) return 4;
    if (kind >= VertexStoneRoad && kind <= VertexPlain) return 5;
    return 0;
  };
  for (int32_t r = 0; r < perSide; ++r) {
    for (int32_t c = 0; c < perSide; ++c) {
      std::array<int32_t, 6> counts{};
      // Both ends are included, so neighbouring chunks share their edge vertices and each counts
      // 65 x 65 = 4225.
      for (int32_t x = 64 * r; x <= 64 * r + 64; ++x)
        for (int32_t z = 64 * c; z <= 64 * c + 64; ++z)
          ++counts[size_t(classOf(map.MapVertices(x, z).VertexKind))];
      // The last class above the half of the chunk wins.
      int32_t chosen = 0;
      // Two classes can both pass 2048, say with 2100 each; the higher class number then wins.
      // When none passes, the chunk gets no source.
      for (int32_t k = 1; k <= 5; ++k)
        if (counts[size_t(k)] > 2048) chosen = k;
      if (chosen > 0)
        map.SoundMap.push_back(TMapSound{int16_t(64 * r + 32), int16_t(64 * c + 32),
                                         float(counts[size_t(chosen)]) / 2048.0f, kClassSound[chosen]});
    }
    if (run.ProgressStep) run.ProgressStep();
  }
  // Entries count from 1, so the last valid index is the size less one; an empty table gives -1
  // and the loop does not run.
  const int32_t buildings = std::min<int32_t>(map.MapBuildingCount, int32_t(map.MapBuildings.size()) - 1);
  for (int32_t b = 1; b <= buildings; ++b) {
    const TMapBuilding& building = map.MapBuildings[size_t(b)];
    const uint8_t kind = building.BuildingType;
    if (kind != 0 && kind != 10) continue;
    map.SoundMap.push_back(
        TMapSound{building.CellX, building.CellZ, kind == 0 ? 0.75f : 0.25f, uint8_t(kind == 0 ? 7 : 9)});
  }
  if (run.ProgressStep) run.ProgressStep();
}
