// The relief brush's stamp sheet: 5 rows (levels, from a smooth mound to a rocky peak) of 5
// variants, each a 41 x 41 cell on a 42-pixel pitch. The editor reads the red byte as the height
// the brush adds, so the cells are grey, highest at the centre and 0 at the rim.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/WorldMaker/Picture.h"
#include "tools/WorldMaker/WorldMaker.h"

namespace {

constexpr int32_t kCell = 41, kPitch = 42, kCount = 5;
constexpr int32_t kSide = (kCount - 1) * kPitch + kCell;

// Height 0..1 of level (1..5) and variant at the cell point (u, v) in -1..1.
float StampHeight(int32_t level, int32_t variant, float u, float v) {
  const float r = std::sqrt(u * u + v * v);
  if (r >= 1.0f) return 0.0f;
  const float fall = 0.5f + 0.5f * std::cos(r * 3.14159265f);  // smooth to 0 at the rim
  const uint32_t seed = 9100u + uint32_t(level) * 16u + uint32_t(variant);
  const float rough = 0.12f * float(level - 1);
  const float noise = Noise_Fractal(seed, (u + 1.0f) * 2.0f, (v + 1.0f) * 2.0f, 4, 3 + level / 2);
  float h = fall * (1.0f - rough + rough * 2.0f * noise);
  if (level == 5) h = std::min(1.0f, h * 1.6f);  // a plateau: the top cut flat
  if (level == 4) h *= 0.6f + 0.4f * std::abs(std::sin((u * 1.7f + v) * 2.0f + float(variant)));  // ridges
  return std::clamp(h, 0.0f, 1.0f);
}

// A 24-bit BMP, bottom row first as the format keeps it.
std::vector<uint8_t> Bmp24_Encode(const std::vector<uint8_t>& grey, int32_t w, int32_t h) {
  const int32_t stride = (w * 3 + 3) / 4 * 4;
  std::vector<uint8_t> b(54 + size_t(stride) * size_t(h), 0);
  const auto put = [&](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = uint8_t(value >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, uint32_t(b.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, uint32_t(w), 4);
  put(22, uint32_t(h), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, uint32_t(stride) * uint32_t(h), 4);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const size_t at = 54 + size_t(h - 1 - y) * size_t(stride) + size_t(x) * 3;
      b[at] = b[at + 1] = b[at + 2] = grey[size_t(y) * size_t(w) + size_t(x)];
    }
  return b;
}

}  // namespace

void BrushSheet_AddJobs(std::vector<TWorldJob>& jobs) {
  jobs.push_back({"Editor/BrushMountain.Bmp", [](const std::string& out) {
                    std::vector<uint8_t> grey(size_t(kSide) * kSide, 0);
                    for (int32_t level = 1; level <= kCount; ++level)
                      for (int32_t variant = 0; variant < kCount; ++variant)
                        for (int32_t j = 0; j < kCell; ++j)
                          for (int32_t i = 0; i < kCell; ++i) {
                            const float u = float(i - 20) / 20.5f, v = float(j - 20) / 20.5f;
                            const float h = StampHeight(level, variant, u, v);
                            grey[size_t((level - 1) * kPitch + j) * kSide + size_t(variant * kPitch + i)] =
                                uint8_t(std::lrint(h * 255.0f));
                          }
                    return World_WriteFile(out, "Editor/BrushMountain.Bmp", Bmp24_Encode(grey, kSide, kSide));
                  }});
}
