// The relief brush's stamp sheet: 5 rows (levels, from a smooth mound to a rocky peak) of 5
// variants, each a 41 x 41 cell on a 42-pixel pitch. The editor reads the red byte as the height
// the brush adds, so the cells are grey, highest at the centre and 0 at the rim.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/WorldMaker/IconDrawing.h"
#include "tools/WorldMaker/Picture.h"
#include "tools/WorldMaker/WorldMaker.h"

namespace {

constexpr int32_t kCell = 41, kPitch = 42, kCount = 5;
constexpr int32_t kSide = (kCount - 1) * kPitch + kCell;

}  // namespace

float BrushStamp_Height(int32_t level, int32_t variant, float u, float v) {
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

void BrushSheet_AddJobs(std::vector<TWorldJob>& jobs) {
  jobs.push_back({"Editor/BrushMountain.Bmp", [](const std::string& out) {
                    std::vector<uint8_t> grey(size_t(kSide) * kSide, 0);
                    for (int32_t level = 1; level <= kCount; ++level)
                      for (int32_t variant = 0; variant < kCount; ++variant)
                        for (int32_t j = 0; j < kCell; ++j)
                          for (int32_t i = 0; i < kCell; ++i) {
                            const float u = float(i - 20) / 20.5f, v = float(j - 20) / 20.5f;
                            const float h = BrushStamp_Height(level, variant, u, v);
                            grey[size_t((level - 1) * kPitch + j) * kSide + size_t(variant * kPitch + i)] =
                                uint8_t(std::lrint(h * 255.0f));
                          }
                    std::vector<uint8_t> rgb;
                    rgb.reserve(grey.size() * 3);
                    for (const uint8_t g : grey) rgb.insert(rgb.end(), {g, g, g});
                    return World_WriteFile(out, "Editor/BrushMountain.Bmp", Bmp24_Encode(kSide, kSide, rgb));
                  }});
}
