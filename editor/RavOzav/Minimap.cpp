/*
 * Paints terrain in two stages: PaintCell adds weighted colours to an accumulator holding three
 * channel sums and a weight per pixel, then SetPixel divides the sums by the weight and stores the
 * result in the picture. Generate has to run first, because it fixes the side, area and sample
 * count that UpdateCells and RepaintBox reuse. These two clear and repaint only a patch, so the
 * accumulator elsewhere keeps older sums. Colours is read while painting and has to be filled
 * beforehand by the owner.
 */
#include "editor/RavOzav/Minimap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

TMinimapColours Minimap_Colours(const int32_t* textureColours, int32_t count) {
  TMinimapColours c;
  // With count 18, slots 1 to 16 come from indices 0 to 15, shallow water from 16 and deep water
  // from 17. Land[0] stays unused.
  for (int32_t t = 1; t <= 16 && t <= count; ++t) c.Land[size_t(t)] = uint32_t(textureColours[t - 1]);
  if (count >= 2)
    c.Shallow = uint32_t(textureColours[count - 2]), c.Deep = uint32_t(textureColours[count - 1]);
  // Starting at 1 keeps the division by MaxChannel in PaintCell defined even when all land colours
  // are black.
  c.MaxChannel = 1;
  for (int32_t t = 1; t <= 16; ++t)
    for (int shift = 0; shift < 24; shift += 8)
      c.MaxChannel = std::max<int32_t>(c.MaxChannel, int32_t((c.Land[size_t(t)] >> shift) & 0xFF));
  return c;
}

TMinimap::TMinimap() : acc_(size_t(AccumulatorSide) * AccumulatorSide * 4, 0.0f) {}

void TMinimap::Prepare(const TMapState& map, const std::array<float, 3>& light) {
  n_ = std::clamp(map.MapSide(), 0, AccumulatorSide - 1);
  const float length = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
  // A light of zero length becomes straight up, (0, 1, 0).
  for (int i = 0; i < 3; ++i) light_[i] = length > 0 ? light[size_t(i)] / length : (i == 1 ? 1.0f : 0.0f);
}

void TMinimap::PaintCell(const TMapState& map, int32_t x, int32_t z) {
  // The inner area loses 128 cells on each side, so a map of 512 covers 256 cells. A map of 256 or
  // less has no inner area and paints nothing.
  const double covered = whole_ ? n_ : n_ - 256;
  if (covered <= 0) return;
  const double fx = whole_ ? double(side_) * x / n_ : double(side_) * (x - 128) / covered;
  const double fz = whole_ ? double(side_) * z / n_ : double(side_) * (z - 128) / covered;
  // The records are packed: the normal is copied out rather than read in place.
  float nv[3];
  std::memcpy(nv, reinterpret_cast<const uint8_t*>(&map.MapVertices(x, z)) + offsetof(TMapVertex, Normal),
              sizeof(nv));
  const float nl = std::sqrt(nv[0] * nv[0] + nv[1] * nv[1] + nv[2] * nv[2]);
  const double dot = nl > 0 ? (nv[0] * light_[0] + nv[1] * light_[1] + nv[2] * light_[2]) / nl : 0.0;
  // Maps the cosine from -1..1 to 1/3..1, so slopes facing away from the sun stay visible.
  const double shade = (dot + 2) / 3;
  // At full shade, a texture weight of 100 brings the brightest land channel to 100 * MaxChannel *
  // 2.55 / MaxChannel = 255.
  const double bright = 2.55 / Colours.MaxChannel;
  const TMapCell& cell = map.MapCells(x, z);
  float depthLimit;
  std::memcpy(&depthLimit, reinterpret_cast<const uint8_t*>(&map.MapInitRecord) + 132, sizeof(float));
  const int32_t px0 = int32_t(fx), pz0 = int32_t(fz);
  // Samples 1 to 4 are the pixel itself, its right neighbour, its neighbour in z and the diagonal
  // one.
  for (int32_t s = 1; s <= samples_; ++s) {
    const int32_t px = px0 + (s == 2 || s == 4 ? 1 : 0), pz = pz0 + (s >= 3 ? 1 : 0);
    // Pixels outside the picture take nothing (the last vertex row lies on the edge P).
    if (px < 0 || pz < 0 || px >= side_ || pz >= side_) continue;
    // Bilinear weight: fx = 10.25 gives column 10 a share of 0.75 and column 11 a share of 0.25.
    // At side 1024 each sample counts in full.
    const double w = side_ == 1024 ? 1.0 : (1 - std::abs(px - fx)) * (1 - std::abs(pz - fz));
    if (w <= 0) continue;
    float* sum = &acc_[Index(px, pz)];
    auto add = [&](uint32_t colour, double factor) {
      for (int c = 0; c < 3; ++c) sum[c] += float(((colour >> (8 * c)) & 0xFF) * factor);
    };
    if (cell.Height < cell.WaterHeight) {
      const double d = (cell.Height - cell.WaterHeight) / 100.0, limit = depthLimit;
      // With a limit of -4, a depth of -1 mixes a quarter deep with three quarters shallow. Below
      // the limit only deep is used, as it is for a limit of 0 or more, which also avoids dividing
      // by zero.
      if (d >= limit && limit < 0) {
        add(Colours.Deep, w * (d / limit));
        add(Colours.Shallow, w * (1 - d / limit));
      } else {
        add(Colours.Deep, w);
      }
    } else {
      for (int32_t t = 1; t <= 16; ++t)
        if (cell.TextureWeights[t - 1] > 0)
          add(Colours.Land[size_t(t)], w * shade * cell.TextureWeights[t - 1] * bright);
    }
    sum[3] += float(w);
  }
}

void TMinimap::SetPixel(int32_t i, int32_t o, bool round) {
  const float* sum = &acc_[Index(i, o)];
  // A pixel without weight keeps its colour: 0 after Generate has cleared the picture, the earlier
  // colour after a partial repaint.
  if (sum[3] <= 0) return;
  uint32_t colour = 0;
  for (int c = 0; c < 3; ++c) {
    const double v = sum[c] / sum[3];
    // A value of 127.6 becomes 127 in Generate and 128 in the partial repaints, which pass round
    // as true.
    colour |= uint32_t(std::clamp<long>(round ? std::lrint(v) : long(v), 0, 255)) << (8 * c);
  }
  // The second grid index runs upwards in the picture.
  pixels_[size_t(side_ - 1 - o) * size_t(side_) + size_t(i)] = colour;
}

const std::vector<uint32_t>& TMinimap::Generate(const TMapState& map, const std::array<float, 3>& light,
                                                bool wholeMap, int32_t p,
                                                const std::function<void()>& rowStep) {
  Prepare(map, light);
  whole_ = wholeMap;
  side_ = std::clamp(p, 0, AccumulatorSide - 1);
  pixels_.assign(size_t(side_) * size_t(side_), 0);
  std::fill(acc_.begin(), acc_.end(), 0.0f);
  const int32_t from = wholeMap ? 0 : 128, to = wholeMap ? n_ : n_ - 128;
  // When the picture is smaller than the covered area, vertices lie closer together than pixels
  // and one sample is enough. Otherwise each vertex spreads over four pixels to close the gaps.
  samples_ = side_ < (wholeMap ? n_ : n_ - 256) ? 1 : 4;
  for (int32_t x = from; x <= to; ++x) {
    for (int32_t z = from; z <= to; ++z) PaintCell(map, x, z);
    if (rowStep && x > 0 && x % 32 == 0) rowStep();
  }
  for (int32_t o = 0; o < side_; ++o)
    for (int32_t i = 0; i < side_; ++i) SetPixel(i, o, false);
  return pixels_;
}

bool TMinimap::UpdateCells(const TMapState& map, const std::array<float, 3>& light, int32_t x, int32_t z,
                           int32_t radius) {
  if (side_ <= 0) return false;
  Prepare(map, light);
  if (n_ <= 0) return false;
  // Only the patch's pixels are cleared: the rest of the accumulator is never read here.
  auto pixel = [&](int32_t v) { return std::clamp(int32_t(double(side_) * v / n_), 0, side_ - 1); };
  // The extra pixel at the upper end takes in the neighbour samples. With side 256, map 512, x =
  // 100 and radius 10, columns 45 to 56 are cleared.
  const int32_t p0 = pixel(x - radius), p1 = std::min(pixel(x + radius) + 1, side_ - 1);
  const int32_t q0 = pixel(z - radius), q1 = std::min(pixel(z + radius) + 1, side_ - 1);
  // Index keeps the pixels of one column adjacent in memory, so a single fill clears the column's
  // whole stretch.
  for (int32_t i = p0; i <= p1; ++i) std::fill_n(&acc_[Index(i, q0)], size_t(q1 - q0 + 1) * 4, 0.0f);
  const int32_t x0 = std::max(x - radius, 0), x1 = std::min(x + radius, n_);
  const int32_t z0 = std::max(z - radius, 0), z1 = std::min(z + radius, n_);
  const double reach = radius - 1;
  for (int32_t cx = x0; cx <= x1; ++cx)
    for (int32_t cz = z0; cz <= z1; ++cz)
      if (radius < 1 || std::hypot(double(cx - x), double(cz - z)) <= reach) PaintCell(map, cx, cz);
  for (int32_t i = p0; i <= p1; ++i)
    for (int32_t o = q0; o <= q1; ++o) SetPixel(i, o, true);
  return true;
}

TMinimap::TPixelBox TMinimap::RepaintBox(const TMapState& map, const std::array<float, 3>& light, int32_t x0,
                                         int32_t x1, int32_t z0, int32_t z1,
                                         const std::function<bool(int32_t, int32_t)>& take) {
  if (side_ <= 0) return {};
  Prepare(map, light);
  if (n_ <= 0) return {};
  x0 = std::max(x0, 0), x1 = std::min(x1, n_), z0 = std::max(z0, 0), z1 = std::min(z1, n_);
  if (x1 < x0 || z1 < z0) return {};
  // Every pixel a vertex of the box can reach is cleared; rows and columns stop at the picture's
  // last one.
  auto below = [&](int32_t v) { return std::clamp(int32_t(double(side_) * v / n_), 0, side_ - 1); };
  const int32_t c0 = below(z0), c1 = std::min(below(z1) + 1, side_ - 1);
  for (int32_t i = below(x0); i <= std::min(below(x1) + 1, side_ - 1); ++i)
    std::fill_n(&acc_[Index(i, c0)], size_t(c1 - c0 + 1) * 4, 0.0f);
  for (int32_t x = x0; x <= x1; ++x)
    for (int32_t z = z0; z <= z1; ++z)
      if (take(x, z)) PaintCell(map, x, z);
  // Rounds where below truncates: with side 300 and map 512, vertex 102 lies at 59.77, so clearing
  // starts at 59 but the box starts at 60. Cleared pixels outside the box keep their colour.
  auto nearest = [&](int32_t v) {
    return std::clamp(int32_t(std::lrint(double(side_) * v / n_)), 0, side_ - 1);
  };
  const TPixelBox box{nearest(x0), nearest(x1), nearest(z0), nearest(z1)};
  for (int32_t i = box.I0; i <= box.I1; ++i)
    for (int32_t o = box.O0; o <= box.O1; ++o) SetPixel(i, o, true);
  return box;
}
