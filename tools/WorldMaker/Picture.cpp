/*
 * Draws in floating-point RGBA with straight alpha, packs the result as DDS or TGA bytes, packs
 * ready RGB bytes as BMP, and writes byte buffers to disk. The shape functions hand a bounding box
 * and an inside test to Fill, which counts sample hits and passes their share to TPicture::Blend
 * as coverage. The noise functions take their randomness from Hash_U32 at wrapped lattice cells.
 * Picture_Shade and Picture_Outline work from the alpha the shapes left behind, so they belong
 * after the drawing. Dds_Encode halves the picture level by level and sends each 4 x 4 block
 * through Dxt_EncodeBlock. The encoders share no state, while World_WriteFile keeps a locked set
 * of names when World_OneWriterPerFile is on.
 */
#include "tools/WorldMaker/Picture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

namespace {

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// Quintic fade with zero slope and zero curvature at 0 and 1, so neighbouring noise cells join
// without a visible crease. Smooth(0.5) is 0.125 * (0.5 * -12 + 10) = 0.5.
float Smooth(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
// The % operator keeps the sign of v, so negative cells need the extra step: Wrap(-1, 8) gets -1
// and returns 7. The period must be above zero.
int32_t Wrap(int32_t v, int32_t period) {
  const int32_t m = v % period;
  return m < 0 ? m + period : m;
}

}  // namespace

TRgba Rgba(uint32_t rgb, float alpha) {
  return {float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f, float(rgb & 255) / 255.0f,
          alpha};
}
// t is not clamped: values outside 0..1 run past a or b.
TRgba Rgba_Mix(const TRgba& a, const TRgba& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
TRgba Rgba_Scale(const TRgba& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

TPicture::TPicture(int32_t width, int32_t height, TRgba fill)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), fill) {}

// Source-over blending. Colours are stored unmultiplied, hence the division by the resulting
// alpha. Half-opaque over half-opaque gives outA = 0.5 + 0.5 * 0.5 = 0.75, and the new colour
// weighs 0.5 / 0.75, two thirds. Positions outside the picture are ignored, so callers need not
// clip.
void TPicture::Blend(int32_t x, int32_t y, const TRgba& colour, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const float a = Clamp01(coverage) * colour.a;
  if (a <= 0) return;
  TRgba& p = At(x, y);
  const float outA = a + p.a * (1 - a);
  if (outA <= 0) return;
  p.r = (colour.r * a + p.r * p.a * (1 - a)) / outA;
  p.g = (colour.g * a + p.g * p.a * (1 - a)) / outA;
  p.b = (colour.b * a + p.b * p.a * (1 - a)) / outA;
  p.a = outA;
}

// Replaces pixels, alpha included, so transparent source pixels erase what was there. Parts that
// hang over the edge are dropped.
void TPicture::Paste(const TPicture& source, int32_t x0, int32_t y0) {
  for (int32_t y = 0; y < source.Height(); ++y)
    for (int32_t x = 0; x < source.Width(); ++x)
      if (x0 + x >= 0 && y0 + y >= 0 && x0 + x < width_ && y0 + y < height_)
        At(x0 + x, y0 + y) = source.At(x, y);
}

// ---- Noise -------------------------------------------------------------------------------------

uint32_t Hash_U32(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  // The arguments are mixed in one after another, so their order matters. Unsigned arithmetic
  // wraps by definition, which keeps the result equal on every platform; changing any constant
  // changes all noise built on it.
  uint32_t h = 0x9E3779B9u ^ a;
  for (uint32_t v : {b, c, d}) {
    h ^= v + 0x7F4A7C15u + (h << 6) + (h >> 2);
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
  }
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

// Keeps the top 24 bits, which a float holds exactly, and divides by 2^24. The largest result is
// 16777215 / 16777216; dividing all 32 bits could round up to 1.
float Hash_Unit(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return float(Hash_U32(a, b, c, d) >> 8) / 16777216.0f;
}

// Blends the hashed values of the four cell corners, first along x, then along y. Corner indices
// are wrapped before hashing, so x = period reads the same corners as x = 0 and the tile has no
// seam.
float Noise_Value(uint32_t seed, float x, float y, int32_t period) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int32_t ix = int32_t(fx), iy = int32_t(fy);
  const float tx = Smooth(x - fx), ty = Smooth(y - fy);
  auto v = [&](int32_t dx, int32_t dy) {
    return Hash_Unit(seed, uint32_t(Wrap(ix + dx, period)), uint32_t(Wrap(iy + dy, period)));
  };
  const float a = v(0, 0) + (v(1, 0) - v(0, 0)) * tx;
  const float b = v(0, 1) + (v(1, 1) - v(0, 1)) * tx;
  return a + (b - a) * ty;
}

// Each corner gets a unit gradient at a hashed angle, and its dot product with the offset from
// that corner is blended. At a lattice point the result is therefore 0. The salt 7 keeps these
// hashes apart from those of Noise_Value under the same seed.
float Noise_Perlin(uint32_t seed, float x, float y, int32_t period) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int32_t ix = int32_t(fx), iy = int32_t(fy);
  const float rx = x - fx, ry = y - fy;
  auto grad = [&](int32_t dx, int32_t dy) {
    const float angle =
        Hash_Unit(seed, uint32_t(Wrap(ix + dx, period)), uint32_t(Wrap(iy + dy, period)), 7) * 6.2831853f;
    return std::cos(angle) * (rx - float(dx)) + std::sin(angle) * (ry - float(dy));
  };
  const float tx = Smooth(rx), ty = Smooth(ry);
  const float a = grad(0, 0) + (grad(1, 0) - grad(0, 0)) * tx;
  const float b = grad(0, 1) + (grad(1, 1) - grad(0, 1)) * tx;
  // Unit gradients in two dimensions peak near 0.707, so the square root of 2 stretches the result
  // to about -1..1.
  return (a + (b - a) * ty) * 1.4142f;
}

// Needs at least one octave, since the sum is divided by the total amplitude.
float Noise_Fractal(uint32_t seed, float x, float y, int32_t period, int32_t octaves, float persistence) {
  float sum = 0, amplitude = 1, total = 0;
  for (int32_t o = 0; o < octaves; ++o) {
    const float scale = float(1 << o);
    // Doubling the coordinates and the period together keeps every octave tiling over the same
    // area. The seed step gives each octave its own lattice, so they do not repeat one pattern at
    // different sizes.
    sum += Noise_Perlin(seed + uint32_t(o) * 101u, x * scale, y * scale, period << o) * amplitude;
    total += amplitude;
    amplitude *= persistence;
  }
  // The factor 1.6 raises the contrast, because summed octaves seldom reach their limits. A
  // normalised sum of 0.5 becomes 0.5 + 0.4 = 0.9, and anything above 0.625 is cut to 1.
  return Clamp01(0.5f + 0.5f * sum / total * 1.6f);
}

void Noise_Cells(uint32_t seed, float x, float y, int32_t period, float& f1, float& f2, uint32_t* cellId) {
  const int32_t ix = int32_t(std::floor(x)), iy = int32_t(std::floor(y));
  // Larger than any distance inside the 3 x 3 search, which stays below 2.83, so the first two
  // points replace it.
  f1 = f2 = 9;
  for (int32_t dy = -1; dy <= 1; ++dy)
    for (int32_t dx = -1; dx <= 1; ++dx) {
      // The hash uses the wrapped cell while the position below uses the unwrapped one. A cell
      // across the seam thus keeps its point and its id, yet lies at the right distance from (x,
      // y).
      const uint32_t cx = uint32_t(Wrap(ix + dx, period)), cy = uint32_t(Wrap(iy + dy, period));
      const float px = float(ix + dx) + Hash_Unit(seed, cx, cy, 1);
      const float py = float(iy + dy) + Hash_Unit(seed, cx, cy, 2);
      const float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
      if (d < f1) {
        // The old nearest becomes the second nearest, so f2 must be set before f1 is overwritten.
        f2 = f1, f1 = d;
        if (cellId) *cellId = Hash_U32(seed, cx, cy, 3);
      } else if (d < f2) {
        f2 = d;
      }
    }
}

// ---- Shapes ------------------------------------------------------------------------------------

namespace {

// Even-odd rule: each edge crossed by a ray towards larger x flips the answer, so areas that
// overlap themselves twice become holes. The uneven comparison with y counts a shared corner once
// and skips horizontal edges, which would otherwise divide by zero.
bool InsidePolygon(const std::vector<TPoint2>& p, float x, float y) {
  bool inside = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
      inside = !inside;
  return inside;
}

// Clips the box to the picture, then tests 16 points per pixel at offsets 0.125, 0.375, 0.625 and
// 0.875. Eight hits give coverage 0.5. A pixel is blended once per shape, so a translucent shape
// does not darken where it overlaps itself.
template <class TInside>
void Fill(TPicture& picture, float x0, float y0, float x1, float y1, const TRgba& colour, TInside inside) {
  const int32_t ax = std::max(0, int32_t(std::floor(x0))), ay = std::max(0, int32_t(std::floor(y0)));
  const int32_t bx = std::min(picture.Width() - 1, int32_t(std::ceil(x1)));
  const int32_t by = std::min(picture.Height() - 1, int32_t(std::ceil(y1)));
  for (int32_t y = ay; y <= by; ++y)
    for (int32_t x = ax; x <= bx; ++x) {
      int32_t hits = 0;
      for (int32_t sy = 0; sy < 4; ++sy)
        for (int32_t sx = 0; sx < 4; ++sx)
          if (inside(float(x) + (float(sx) + 0.5f) / 4, float(y) + (float(sy) + 0.5f) / 4)) ++hits;
      if (hits) picture.Blend(x, y, colour, float(hits) / 16);
    }
}

}  // namespace

void Draw_Polygon(TPicture& picture, const std::vector<TPoint2>& points, const TRgba& colour) {
  if (points.size() < 3) return;
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const TPoint2& p : points)
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  Fill(picture, x0, y0, x1, y1, colour, [&](float x, float y) { return InsidePolygon(points, x, y); });
}

// A zero radius draws nothing: the quotient is infinite or not a number and fails the comparison.
void Draw_Ellipse(TPicture& picture, float cx, float cy, float rx, float ry, const TRgba& colour) {
  Fill(picture, cx - rx, cy - ry, cx + rx, cy + ry, colour, [&](float x, float y) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1;
  });
}

void Draw_Disc(TPicture& picture, float cx, float cy, float r, const TRgba& colour) {
  Draw_Ellipse(picture, cx, cy, r, r, colour);
}

void Draw_Rect(TPicture& picture, float x0, float y0, float x1, float y1, const TRgba& colour) {
  Fill(picture, x0, y0, x1, y1, colour,
       [&](float x, float y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; });
}

// Builds a rectangle by moving both ends half the width along the normal, so the ends are cut
// square at the given points. From (0, 0) to (10, 0) with width 2 the normal step is (0, 1) and
// the rectangle spans y -1 to 1. Zero length has no direction and draws nothing.
void Draw_Line(TPicture& picture, float x0, float y0, float x1, float y1, float width, const TRgba& colour) {
  const float dx = x1 - x0, dy = y1 - y0, length = std::sqrt(dx * dx + dy * dy);
  if (length <= 0) return;
  const float nx = -dy / length * width / 2, ny = dx / length * width / 2;
  Draw_Polygon(picture, {{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}},
               colour);
}

void Draw_Star(TPicture& picture, float cx, float cy, float outer, float inner, int32_t points,
               const TRgba& colour, float turn) {
  std::vector<TPoint2> p;
  for (int32_t i = 0; i < points * 2; ++i) {
    // Starts a quarter turn back, which points up because y grows downwards; turn is in radians.
    // Five points give ten corners, 36 degrees apart, with outer and inner radius taking turns.
    const float angle = turn - 1.5707963f + float(i) * 3.14159265f / float(points);
    const float r = i % 2 ? inner : outer;
    p.push_back({cx + std::cos(angle) * r, cy + std::sin(angle) * r});
  }
  Draw_Polygon(picture, p, colour);
}

// Treats the blurred alpha as a height: its slope gives the light, its shortfall from 1 the dark
// rim. Deep inside a shape the blur is 1 and flat, so the colour stays as it was.
void Picture_Shade(TPicture& picture, float strength) {
  const int32_t w = picture.Width(), h = picture.Height();
  // The blur grows with the shorter side, 4 pixels for a 64-pixel picture, so the rim keeps its
  // proportion.
  const int32_t radius = std::max(1, std::min(w, h) / 16);
  std::vector<float> alpha(size_t(w) * size_t(h)), blurred(alpha.size());
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) alpha[size_t(y * w + x)] = picture.At(x, y).a;
  // Two box passes across and down.
  std::vector<float> across(alpha.size());
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      float s = 0;
      // Clamping repeats the border pixels, so a shape that runs off the picture gets no rim along
      // that border.
      for (int32_t k = -radius; k <= radius; ++k) s += alpha[size_t(y * w + std::clamp(x + k, 0, w - 1))];
      across[size_t(y * w + x)] = s / float(2 * radius + 1);
    }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      float s = 0;
      for (int32_t k = -radius; k <= radius; ++k) s += across[size_t(std::clamp(y + k, 0, h - 1) * w + x)];
      blurred[size_t(y * w + x)] = s / float(2 * radius + 1);
    }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      TRgba& p = picture.At(x, y);
      if (p.a <= 0) continue;
      const float b = blurred[size_t(y * w + x)];
      const float gx =
          blurred[size_t(y * w + std::min(x + 1, w - 1))] - blurred[size_t(y * w + std::max(x - 1, 0))];
      const float gy =
          blurred[size_t(std::min(y + 1, h - 1) * w + x)] - blurred[size_t(std::max(y - 1, 0) * w + x)];
      // The slope shrinks as the blur widens, and multiplying by the radius evens that out. With
      // radius 4 and strength 0.5, a straight left edge has slope 2/9 and blur 5/9: 1 + 0.356 -
      // 0.133 = 1.22. The matching right edge gets 1 - 0.356 - 0.133 = 0.51.
      const float light = 1 + strength * (gx + gy) * float(radius) * 0.8f - strength * (1 - b) * 0.6f;
      p = Rgba_Scale(p, std::clamp(light, 0.3f, 1.6f));
      p.r = Clamp01(p.r), p.g = Clamp01(p.g), p.b = Clamp01(p.b);
    }
}

void Picture_Outline(TPicture& picture, const TRgba& colour) {
  // Neighbours are read from this copy. Read from the picture itself, fresh outline pixels would
  // count as opaque and the outline would creep right and down.
  const TPicture source = picture;
  for (int32_t y = 0; y < source.Height(); ++y)
    for (int32_t x = 0; x < source.Width(); ++x) {
      if (source.At(x, y).a >= 0.5f) continue;
      float best = 0;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const int32_t sx = x + dx, sy = y + dy;
          if (sx >= 0 && sy >= 0 && sx < source.Width() && sy < source.Height())
            best = std::max(best, source.At(sx, sy).a);
        }
      // The pixel's own faint colour goes back over the outline, which keeps the edge smooth: with
      // alpha 0.25 over an opaque outline, a quarter of the old colour remains.
      if (best >= 0.5f) {
        TRgba under = colour;
        const TRgba& top = source.At(x, y);
        picture.At(x, y) = under;
        picture.Blend(x, y, top, 1);
      }
    }
}

// Neighbours wrap round the borders, so a tiling height field gives a tiling normal map; adding w
// - 1 or h - 1 avoids a negative index. Flat ground gives (0.5, 0.5, 1). A rise of 0.5 along x
// with strength 2 gives the normal (-0.707, 0, 0.707), stored as red 0.146 and blue 0.854.
TPicture Picture_NormalsFromHeight(const TPicture& height, float strength) {
  const int32_t w = height.Width(), h = height.Height();
  TPicture out(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const float dx = height.At((x + 1) % w, y).r - height.At((x + w - 1) % w, y).r;
      const float dy = height.At(x, (y + 1) % h).r - height.At(x, (y + h - 1) % h).r;
      float nx = -dx * strength, ny = -dy * strength, nz = 1;
      const float l = std::sqrt(nx * nx + ny * ny + nz * nz);
      nx /= l, ny /= l, nz /= l;
      out.At(x, y) = {nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, nz * 0.5f + 0.5f, 1};
    }
  return out;
}

// ---- Encodings ---------------------------------------------------------------------------------

namespace {

// Clamping matters beyond colour: end points fitted in EncodeColour can leave 0..1, and an
// oversized channel would spill into its neighbour's bits.
uint16_t To565(float r, float g, float b) {
  const int32_t ri = int32_t(std::lround(Clamp01(r) * 31)), gi = int32_t(std::lround(Clamp01(g) * 63));
  const int32_t bi = int32_t(std::lround(Clamp01(b) * 31));
  return uint16_t((ri << 11) | (gi << 5) | bi);
}

void From565(uint16_t c, float out[3]) {
  out[0] = float((c >> 11) & 31) / 31, out[1] = float((c >> 5) & 63) / 63, out[2] = float(c & 31) / 31;
}

// Low byte first whatever the machine's own order, as the DDS format expects.
void Put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) out[at + size_t(k)] = uint8_t(v >> (8 * k));
}

// Fits a line through the 16 colours, takes the extremes along it as end points, then gives each
// pixel the nearest of four colours on that line. Alpha plays no part.
void EncodeColour(const TRgba block[16], uint8_t* out) {
  float mean[3] = {0, 0, 0};
  for (int i = 0; i < 16; ++i)
    mean[0] += block[i].r / 16, mean[1] += block[i].g / 16, mean[2] += block[i].b / 16;
  // Upper half of the symmetric covariance matrix: rr, rg, rb, gg, gb, bb.
  float cov[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 16; ++i) {
    const float d[3] = {block[i].r - mean[0], block[i].g - mean[1], block[i].b - mean[2]};
    cov[0] += d[0] * d[0], cov[1] += d[0] * d[1], cov[2] += d[0] * d[2];
    cov[3] += d[1] * d[1], cov[4] += d[1] * d[2], cov[5] += d[2] * d[2];
  }
  // Repeated multiplication by the matrix turns this grey diagonal towards the direction of
  // greatest spread. A block of one colour has next to no covariance; the break then keeps the
  // diagonal and avoids dividing by zero.
  float axis[3] = {0.57735f, 0.57735f, 0.57735f};
  for (int k = 0; k < 6; ++k) {
    const float n[3] = {cov[0] * axis[0] + cov[1] * axis[1] + cov[2] * axis[2],
                        cov[1] * axis[0] + cov[3] * axis[1] + cov[4] * axis[2],
                        cov[2] * axis[0] + cov[4] * axis[1] + cov[5] * axis[2]};
    const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (l < 1e-9f) break;
    axis[0] = n[0] / l, axis[1] = n[1] / l, axis[2] = n[2] / l;
  }
  float lo = 0, hi = 0;
  for (int i = 0; i < 16; ++i) {
    const float t = (block[i].r - mean[0]) * axis[0] + (block[i].g - mean[1]) * axis[1] +
                    (block[i].b - mean[2]) * axis[2];
    lo = std::min(lo, t), hi = std::max(hi, t);
  }
  uint16_t c0 = To565(mean[0] + axis[0] * hi, mean[1] + axis[1] * hi, mean[2] + axis[2] * hi);
  uint16_t c1 = To565(mean[0] + axis[0] * lo, mean[1] + axis[1] * lo, mean[2] + axis[2] * lo);
  // In DXT1 a larger first colour selects the four-colour mode; otherwise index 3 would mean
  // transparent black. The swap must precede the index search, as the indices refer to this order.
  // Equal end points leave all indices at 0, which is c0 in either mode.
  if (c0 < c1) std::swap(c0, c1);
  uint32_t indices = 0;
  if (c0 != c1) {
    float p[4][3];
    // The palette comes from the rounded end points, so distances are measured against the colours
    // a decoder will produce.
    From565(c0, p[0]);
    From565(c1, p[1]);
    for (int k = 0; k < 3; ++k) p[2][k] = (2 * p[0][k] + p[1][k]) / 3, p[3][k] = (p[0][k] + 2 * p[1][k]) / 3;
    for (int i = 0; i < 16; ++i) {
      int best = 0;
      float bestD = 1e9f;
      for (int j = 0; j < 4; ++j) {
        const float dr = block[i].r - p[j][0], dg = block[i].g - p[j][1], db = block[i].b - p[j][2];
        const float d = dr * dr + dg * dg + db * db;
        if (d < bestD) bestD = d, best = j;
      }
      // Two bits per pixel, first pixel lowest: index 3 at pixel 5 adds 3 << 10.
      indices |= uint32_t(best) << (2 * i);
    }
  }
  Put16(out, c0);
  Put16(out + 2, c1);
  for (int k = 0; k < 4; ++k) out[4 + k] = uint8_t(indices >> (8 * k));
}

// Larger alpha first selects the mode with eight evenly spaced values. A block of one alpha keeps
// all indices at 0, which reads back as a0.
void EncodeAlpha(const TRgba block[16], uint8_t* out) {
  uint8_t a[16], a0 = 0, a1 = 255;
  for (int i = 0; i < 16; ++i) {
    a[i] = uint8_t(std::lround(Clamp01(block[i].a) * 255));
    a0 = std::max(a0, a[i]), a1 = std::min(a1, a[i]);
  }
  out[0] = a0, out[1] = a1;
  uint64_t indices = 0;
  if (a0 != a1) {
    int32_t palette[8] = {a0, a1};
    // Six steps between the ends, rounded down. For 255 and 0, entry 2 is 1530 / 7 = 218 and entry
    // 7 is 255 / 7 = 36, so an alpha of 40 picks index 7.
    for (int i = 2; i < 8; ++i) palette[i] = ((8 - i) * a0 + (i - 1) * a1) / 7;
    for (int i = 0; i < 16; ++i) {
      int best = 0, bestD = 1 << 20;
      for (int j = 0; j < 8; ++j) {
        const int d = std::abs(palette[j] - int32_t(a[i]));
        if (d < bestD) bestD = d, best = j;
      }
      // Sixteen 3-bit indices fill 48 bits, so the value must be widened before a shift of up to
      // 45.
      indices |= uint64_t(best) << (3 * i);
    }
  }
  for (int k = 0; k < 6; ++k) out[2 + k] = uint8_t(indices >> (8 * k));
}

// Averages 2 x 2 pixels. Once a side has shrunk to 1 it stays 1, and the clamped index reads the
// same row or column twice. A width of 5 gives 2, taken from columns 0 to 3.
TPicture HalfSize(const TPicture& p, bool normalMap) {
  const int32_t w = std::max(1, p.Width() / 2), h = std::max(1, p.Height() / 2);
  TPicture out(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      TRgba s{0, 0, 0, 0};
      for (int32_t dy = 0; dy < 2; ++dy)
        for (int32_t dx = 0; dx < 2; ++dx) {
          const TRgba& q = p.At(std::min(2 * x + dx, p.Width() - 1), std::min(2 * y + dy, p.Height() - 1));
          s.r += q.r / 4, s.g += q.g / 4, s.b += q.b / 4, s.a += q.a / 4;
        }
      // The average of differing unit normals is shorter than 1, so it is unpacked, stretched and
      // packed again. Normals that cancel out have no direction and are left as averaged.
      if (normalMap) {
        float n[3] = {s.r * 2 - 1, s.g * 2 - 1, s.b * 2 - 1};
        const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (l > 1e-6f)
          s.r = n[0] / l * 0.5f + 0.5f, s.g = n[1] / l * 0.5f + 0.5f, s.b = n[2] / l * 0.5f + 0.5f;
      }
      out.At(x, y) = s;
    }
  return out;
}

}  // namespace

void Dxt_EncodeBlock(const TRgba block[16], TDxt kind, uint8_t* out) {
  if (kind == TDxt::Dxt5) {
    EncodeAlpha(block, out);
    EncodeColour(block, out + 8);
  } else {
    EncodeColour(block, out);
  }
}

std::vector<uint8_t> Dds_Encode(const TPicture& picture, TDxt kind, bool normalMap) {
  const size_t blockBytes = kind == TDxt::Dxt5 ? 16 : 8;
  int32_t levels = 1;
  // Counts until both sides are 1, so the longer side decides: 256 x 64 has 9 levels.
  for (int32_t w = picture.Width(), h = picture.Height(); w > 1 || h > 1;
       w = std::max(1, w / 2), h = std::max(1, h / 2))
    ++levels;
  // The four-byte magic plus the 124-byte header, zeroed so that unused fields need no writing.
  std::vector<uint8_t> out(128, 0);
  std::memcpy(out.data(), "DDS ", 4);
  Put32(out, 4, 124);
  Put32(out, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000);
  Put32(out, 12, uint32_t(picture.Height()));
  Put32(out, 16, uint32_t(picture.Width()));
  // Byte size of the top level alone, with sides rounded up to whole blocks. 78 x 22 in DXT5 is 20
  // * 6 * 16 = 1920.
  Put32(out, 20,
        uint32_t(size_t((picture.Width() + 3) / 4) * size_t((picture.Height() + 3) / 4) * blockBytes));
  Put32(out, 28, uint32_t(levels));
  Put32(out, 76, 32);
  Put32(out, 80, 0x4);
  std::memcpy(out.data() + 84, kind == TDxt::Dxt5 ? "DXT5" : "DXT1", 4);
  Put32(out, 108, 0x1000 | 0x8 | 0x400000);
  TPicture level = picture;
  for (int32_t l = 0; l < levels; ++l) {
    const int32_t bw = (level.Width() + 3) / 4, bh = (level.Height() + 3) / 4;
    const size_t start = out.size();
    // Growing the vector may move its storage, so the write position below is worked out from
    // out.data() afterwards.
    out.resize(start + size_t(bw) * size_t(bh) * blockBytes);
    for (int32_t by = 0; by < bh; ++by)
      for (int32_t bx = 0; bx < bw; ++bx) {
        TRgba block[16];
        // Pixels run row by row. Where a block reaches past the picture, as on levels smaller than
        // 4 x 4, the last column or row is repeated.
        for (int32_t i = 0; i < 16; ++i)
          block[i] = level.At(std::min(bx * 4 + i % 4, level.Width() - 1),
                              std::min(by * 4 + i / 4, level.Height() - 1));
        Dxt_EncodeBlock(block, kind,
                        out.data() + start + (size_t(by) * size_t(bw) + size_t(bx)) * blockBytes);
      }
    // Each level is made from the unpacked one before it, so compression error does not build up
    // down the chain.
    if (l + 1 < levels) level = HalfSize(level, normalMap);
  }
  return out;
}

// The header holds each side in 16 bits, so neither may exceed 65535. Type 2 is uncompressed true
// colour.
std::vector<uint8_t> Tga_Encode(const TPicture& picture) {
  std::vector<uint8_t> out(18, 0);
  out[2] = 2;
  out[12] = uint8_t(picture.Width()), out[13] = uint8_t(picture.Width() >> 8);
  out[14] = uint8_t(picture.Height()), out[15] = uint8_t(picture.Height() >> 8);
  out[16] = 32;
  out[17] = 0x28;  // eight alpha bits, top row first
  out.reserve(18 + size_t(picture.Width()) * size_t(picture.Height()) * 4);
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x) {
      const TRgba& p = picture.At(x, y);
      // The format stores blue first and alpha last.
      for (float c : {p.b, p.g, p.r, p.a}) out.push_back(uint8_t(std::lround(Clamp01(c) * 255)));
    }
  return out;
}

// World_WriteFile reads this outside its lock, so set it before jobs start on several threads.
bool World_OneWriterPerFile = false;

bool World_WriteFile(const std::string& folder, const std::string& relative,
                     const std::vector<uint8_t>& bytes) {
  namespace fs = std::filesystem;
  const fs::path path = fs::path(folder) / relative;
  if (World_OneWriterPerFile) {
    // The game finds files whatever their letter case: two jobs making one name would race.
    static std::mutex lock;
    static std::set<std::string> written;
    // Normalising makes different spellings of one path equal. The name is taken before the write
    // is tried, so a second attempt after a failed write is refused too.
    std::string key = path.lexically_normal().string();
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    const std::lock_guard<std::mutex> guard(lock);
    if (!written.insert(key).second) {
      std::fprintf(stderr, "WorldMaker: %s is made by two jobs\n", path.string().c_str());
      return false;
    }
  }
  // The result is not looked at here: if the folder is missing, opening the file below fails.
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  // Beside the target, then renamed over it: a reader never sees half a file.
  const fs::path temp = path.string() + ".part";
  {
    // The inner block closes the stream, and so flushes it, before the rename. The temporary name
    // depends on the target alone, so two threads must not write one target at the same time.
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file) return false;
  }
  fs::rename(temp, path, error);
  if (error) {
    std::fprintf(stderr, "WorldMaker: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

std::vector<uint8_t> Bmp24_Encode(int32_t w, int32_t h, const std::vector<uint8_t>& rgb) {
  // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of 16. The
  // padding stays zero from the vector's fill.
  const int32_t stride = (w * 3 + 3) / 4 * 4;
  std::vector<uint8_t> b(54 + size_t(stride) * size_t(h), 0);
  const auto put = [&](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = uint8_t(value >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, uint32_t(b.size()), 4);
  // Pixels start after the 14-byte file header and the 40-byte info header.
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, uint32_t(w), 4);
  put(22, uint32_t(h), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, uint32_t(stride) * uint32_t(h), 4);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const size_t from = (size_t(y) * size_t(w) + size_t(x)) * 3;
      // A positive height in the header means bottom row first, so with h = 4 the top row, y = 0,
      // lands in file row 3.
      const size_t at = 54 + size_t(h - 1 - y) * size_t(stride) + size_t(x) * 3;
      b[at] = rgb[from + 2];  // the format keeps blue first
      b[at + 1] = rgb[from + 1];
      b[at + 2] = rgb[from];
    }
  return b;
}
