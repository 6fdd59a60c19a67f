// Terrain of the sample maps: layered noise relief with a range of hills, a river winding across
// the map, level ground at the settlements, roads between them, ground textures by height,
// slope, wetness and use, and forests of the tree kinds that fit the ground.
#include <algorithm>
#include <cmath>

#include "tools/ScenarioMaker/ScenarioMaker.h"

namespace {

constexpr float kPi = 3.14159265f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Step(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

float SegmentDistance(float px, float pz, const TSite& a, const TSite& b) {
  const float dx = b.X - a.X, dz = b.Z - a.Z, l2 = dx * dx + dz * dz;
  const float t = l2 > 0 ? Clamp01(((px - a.X) * dx + (pz - a.Z) * dz) / l2) : 0;
  const float x = a.X + t * dx - px, z = a.Z + t * dz - pz;
  return std::sqrt(x * x + z * z);
}

float RoadDistance(const TTerrainPlan& plan, float x, float z) {
  float best = 1e9f;
  for (const auto& [a, b] : plan.Roads)
    best = std::min(best, SegmentDistance(x, z, plan.Sites[size_t(a)], plan.Sites[size_t(b)]));
  return best;
}

// The relief before the settlements are levelled.
float RawHeight(const TTerrainPlan& plan, float x, float z) {
  const float n = float(plan.Side), u = x / n, v = z / n;
  const float base = Noise_Fractal(plan.Seed, u * 4, v * 4, 4, 5);
  const float hills = Step(0.55f, 0.8f, Noise_Fractal(plan.Seed + 1, u * 2, v * 2, 2, 4));
  float h = 3.0f + 10 * base * base + 24 * hills * (0.6f + 0.4f * base);
  const float d = std::fabs(x - Terrain_RiverX(plan, z));
  h = 0.6f + (h - 0.6f) * Step(0, 12, d);
  if (plan.RiverBankGrade > 0) h = std::min(h, 0.6f + plan.RiverBankGrade * d);
  return h;
}

uint8_t Percent(float v) { return uint8_t(std::lround(Clamp01(v) * 100)); }

}  // namespace

const std::u16string& TBiText::In(uint8_t language) const { return language == 0 ? Rus : Eng; }

float Terrain_RiverX(const TTerrainPlan& plan, float z) {
  const float v = (z - plan.Inner(0)) / plan.InnerSide();
  return plan.Inner(0.5f + 0.12f * std::sin(v * 2 * kPi * 1.3f) +
                    0.04f * Noise_Perlin(plan.Seed + 2, v * 4, 0.5f, 4));
}

float Terrain_Height(const TMapScenario& map, float x, float z) {
  const int32_t n = map.MapSide();
  const int32_t ix = std::clamp(int32_t(std::lround(x)), 0, n),
                iz = std::clamp(int32_t(std::lround(z)), 0, n);
  return float(map.MapCells(ix, iz).Height) / 100;
}

TPoint2 Terrain_Make(TMapScenario& map, const TTerrainPlan& plan) {
  const int32_t n = plan.Side;
  map.MapInitRecord.MapSide = n;
  map.MapInitRecord.CliffAngle = 45;
  map.MapInitRecord.ScatterHeight = 40;
  map.MapInitRecord.TerrainLevels[0] = plan.WaterLevel;
  map.MapInitRecord.TerrainLevels[1] = 9;
  map.MapInitRecord.TerrainLevels[2] = 18;
  // Heights, with the settlements levelled above the water.
  std::vector<float> height(size_t(n + 1) * size_t(n + 1)), levels;
  for (const TSite& s : plan.Sites)
    levels.push_back(std::max(plan.WaterLevel + 1.5f, RawHeight(plan, s.X, s.Z)));
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) {
      float h = RawHeight(plan, float(x), float(z));
      for (size_t k = 0; k < plan.Sites.size(); ++k) {
        const TSite& s = plan.Sites[k];
        const float dx = float(x) - s.X, dz = float(z) - s.Z;
        if (dx * dx + dz * dz >= 4 * s.Radius * s.Radius) continue;
        h = levels[k] + (h - levels[k]) * Step(s.Radius, s.Radius * 2, std::sqrt(dx * dx + dz * dz));
      }
      height[size_t(x) * size_t(n + 1) + size_t(z)] = h;
    }
  auto at = [&](int32_t x, int32_t z) {
    return height[size_t(std::clamp(x, 0, n)) * size_t(n + 1) + size_t(std::clamp(z, 0, n))];
  };
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) {
      TMapCell& c = map.MapCells(x, z);
      const float h = at(x, z);
      const float gx = (at(x + 1, z) - at(x - 1, z)) / 2, gz = (at(x, z + 1) - at(x, z - 1)) / 2;
      const float slope = std::atan(std::sqrt(gx * gx + gz * gz)) * 180 / kPi;
      c.Height = int16_t(std::lround(h * 100));
      c.WaterHeight = int16_t(std::lround(plan.WaterLevel * 100));
      c.Slope = uint8_t(std::lround(slope));
      c.SkyLight = 255;
      c.LightFactor = 255;
      const float u = float(x) / float(n), v = float(z) / float(n);
      const float road = RoadDistance(plan, float(x), float(z));
      const float wet = Noise_Fractal(plan.Seed + 3, u * 6, v * 6, 6, 3);
      const float dry = Noise_Fractal(plan.Seed + 4, u * 3, v * 3, 3, 4);
      float w[17] = {};
      if (h < plan.WaterLevel - 0.8f) {
        c.Kind = 0, w[1] = 0.6f, w[2] = 0.4f;
      } else if (h < plan.WaterLevel) {
        c.Kind = 1, w[1] = 0.5f, w[2] = 0.3f, w[5] = 0.2f;
      } else if (h < plan.WaterLevel + 0.5f) {
        c.Kind = 2, w[1] = 0.7f, w[5] = 0.3f;
      } else if (slope > 45) {
        c.Kind = h < 9 ? 5 : (h < 18 ? 7 : (h < 26 ? 9 : 12));
        w[16] = 0.7f, w[15] = 0.3f;
      } else if (h < 9) {
        c.Kind = 4;
        w[6] = 1 - dry, w[7] = dry;
        if (wet > 0.66f && h < plan.WaterLevel + 2.5f) w[3] = 1.2f;  // swamp in wet hollows
        if (h < plan.WaterLevel + 1.5f) w[5] = 0.8f;
      } else if (h < 18) {
        c.Kind = 6, w[8] = 1, w[15] = Step(20, 35, slope);
      } else if (h < 26) {
        c.Kind = 8, w[15] = 0.6f, w[16] = 0.4f, w[14] = 0.3f * dry;
      } else {
        c.Kind = 10, w[16] = 1;  // bare and snowy heights
      }
      if (c.Kind >= 2 && c.Kind != 5 && c.Kind != 7 && c.Kind != 9 && c.Kind != 12) {
        if (road < 2.5f) w[12] = 3 * Step(2.5f, 1.0f, road);
        for (const TSite& s : plan.Sites) {
          const float d = std::hypot(float(x) - s.X, float(z) - s.Z);
          if (d < s.Radius * 0.8f)
            w[13] = std::max(w[13], 2.0f * Step(s.Radius * 0.8f, s.Radius * 0.4f, d));
          else if (d < s.Radius * 2.2f && s.Radius < 12)
            w[10 + int32_t(std::fmod(std::fabs(float(x) / 14), 2))] += 0.8f;
        }
      }
      float sum = 0;
      for (int32_t t = 1; t <= 16; ++t) sum += w[t];
      for (int32_t t = 1; t <= 16; ++t) c.TextureWeights[t - 1] = Percent(sum > 0 ? w[t] / sum : 0);
    }
  // Trees: forests where the forest noise is high, single trees and plants on open ground.
  int32_t count = 0;
  const float step = 2.6f / std::sqrt(plan.TreeDensity);
  for (float fx = 4; fx < float(n) - 4; fx += step)
    for (float fz = 4; fz < float(n) - 4; fz += step) {
      const uint32_t id = uint32_t(int32_t(fx * 7.0f)) * 73856093u ^ uint32_t(int32_t(fz * 7.0f)) * 19349663u;
      const float x = fx + (Hash_Unit(plan.Seed, id, 1) - 0.5f) * step,
                  z = fz + (Hash_Unit(plan.Seed, id, 2) - 0.5f) * step;
      const float h = Terrain_Height(map, x, z);
      const TMapCell& c = map.MapCells(int32_t(std::lround(x)), int32_t(std::lround(z)));
      if (h < plan.WaterLevel + 0.6f || c.Slope > 35 || (c.Kind % 2 == 1 && c.Kind > 2) || c.Kind == 12)
        continue;
      if (RoadDistance(plan, x, z) < 4) continue;
      bool inSite = false;
      for (const TSite& s : plan.Sites) inSite |= std::hypot(x - s.X, z - s.Z) < s.Radius * 1.3f;
      for (const TSite& s : plan.Clearings) inSite |= std::hypot(x - s.X, z - s.Z) < s.Radius;
      if (inSite) continue;
      const float forest = Noise_Fractal(plan.Seed + 5, x / float(n) * 6, z / float(n) * 6, 6, 4);
      const float r = Hash_Unit(plan.Seed, id, 3);
      int32_t kind = 0;
      if (forest > 0.58f) {
        if (h > 11)
          kind = r < 0.5f ? 5 : 6;  // spruce, pine
        else
          kind = std::array<int32_t, 6>{1, 2, 3, 4, 4, 13}[size_t(r * 6)];  // broadleaf, apples
        if (forest < 0.61f) kind = r < 0.5f ? 7 : kind;                     // bushes at the edge
      } else if (r < 0.06f) {
        kind = std::array<int32_t, 6>{8, 9, 10, 11, 12, 7}[size_t(Hash_Unit(plan.Seed, id, 4) * 6)];
      } else {
        continue;
      }
      if (count + 1 >= Map_MaxTrees) continue;
      TMapTree& t = map.MapTrees[size_t(++count)];
      t.X = x, t.Y = h, t.Z = z;
      t.Scale = 0.8f + 0.4f * Hash_Unit(plan.Seed, id, 5);
      t.Angle = Hash_Unit(plan.Seed, id, 6) * 2 * kPi;
      t.Tint = (uint32_t(Hash_Unit(plan.Seed, id, 7) * 60) << 24) | 0xC8D0A0;
      t.Kind = kind;
      t.Variant = kind <= 6 || kind == 13 ? int32_t(Hash_Unit(plan.Seed, id, 8) * 2) : 0;
      t.Block = int32_t(std::lround(x)) / 16 * (n / 16) + int32_t(std::lround(z)) / 16 + 1;
    }
  map.MapTreeCount = count;
  map.MapLowestHeight = 1e9f, map.MapHighestHeight = -1e9f;
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) {
      map.MapLowestHeight = std::min(map.MapLowestHeight, at(x, z) - 0.5f);
      map.MapHighestHeight = std::max(map.MapHighestHeight, at(x, z) + 0.5f);
    }
  // The road crossing the river nearest the middle of the map.
  TPoint2 crossing{Terrain_RiverX(plan, float(n) / 2), float(n) / 2};
  float best = 1e9f;
  for (const auto& [a, b] : plan.Roads) {
    const TSite& p = plan.Sites[size_t(a)];
    const TSite& q = plan.Sites[size_t(b)];
    for (int32_t k = 0; k <= 200; ++k) {
      const float t = float(k) / 200, x = p.X + (q.X - p.X) * t, z = p.Z + (q.Z - p.Z) * t;
      const float d = std::fabs(x - Terrain_RiverX(plan, z));
      if (d < 1.5f && std::fabs(z - float(n) / 2) < best)
        best = std::fabs(z - float(n) / 2), crossing = {x, z};
    }
  }
  return crossing;
}
