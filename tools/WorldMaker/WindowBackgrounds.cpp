// The painted scenes behind the front screens ("Common\Images\<name>.dds" of the interface
// folder): a castle on a hill, a harbour, a house, a market, an altar, ruins and a village, by day
// and by night. Each is laid out in day colours; the night versions pass every colour through a
// moonlight tint and add lit windows, lanterns, a moon and stars on top.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/WorldMaker/WorldMaker.h"

namespace {

constexpr int32_t kWidth = 1280, kHeight = 896;

struct TGlow {
  float X, Y, W, H;
  TRgba Colour;
};

class TScene {
 public:
  TPicture P{kWidth, kHeight, Rgba(0x000000)};
  bool Night = false;
  uint32_t Seed = 0;
  std::vector<TGlow> Glows;  // window panes and lanterns: dark glass by day, lit at night

  // A day colour as the scene shows it: by night under a cold moonlight.
  TRgba C(uint32_t rgb, float alpha = 1) const { return Tint(Rgba(rgb, alpha)); }
  TRgba Tint(const TRgba& c) const {
    if (!Night) return c;
    const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    return {0.16f * c.r + 0.06f * grey, 0.2f * c.g + 0.07f * grey, 0.32f * c.b + 0.12f * grey + 0.02f, c.a};
  }
  float R(uint32_t a, uint32_t b = 0) const { return Hash_Unit(Seed, a, b); }
};

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Fractal noise over the picture from the row first on, worked out every step pixels and
// interpolated in between: the scenes' textures are soft, and the noise is most of their cost.
class TNoiseGrid {
 public:
  TNoiseGrid(uint32_t seed, float scaleX, float scaleY, int32_t octaves, int32_t step, int32_t first = 0)
      : step_(step), first_(std::max(0, first) / step), columns_(kWidth / step + 2) {
    const int32_t rows = kHeight / step + 2 - first_;
    values_.resize(size_t(columns_) * size_t(std::max(rows, 0)));
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < columns_; ++c)
        values_[size_t(r) * size_t(columns_) + size_t(c)] =
            Noise_Fractal(seed, float(c * step) / scaleX, float((r + first_) * step) / scaleY, 64, octaves);
  }
  float At(int32_t x, int32_t y) const {
    const int32_t c = x / step_, r = y / step_ - first_;
    const float fx = float(x % step_) / float(step_), fy = float(y % step_) / float(step_);
    auto v = [&](int32_t dc, int32_t dr) {
      return values_[size_t(r + dr) * size_t(columns_) + size_t(c + dc)];
    };
    return (v(0, 0) * (1 - fx) + v(1, 0) * fx) * (1 - fy) + (v(0, 1) * (1 - fx) + v(1, 1) * fx) * fy;
  }

 private:
  int32_t step_, first_, columns_;
  std::vector<float> values_;
};

// ---- Sky ----------------------------------------------------------------------------------------

void Sky(TScene& s, float horizon, uint32_t top, uint32_t low, float sunX, float sunY) {
  const TRgba nightTop = Rgba(0x070b1e), nightLow = Rgba(0x1d2c4e);
  const TNoiseGrid clouds(s.Seed + 11, 420, 150, 5, 4);
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const float t = Clamp01(float(y) / horizon);
      TRgba c =
          s.Night ? Rgba_Mix(nightTop, nightLow, t * t) : Rgba_Mix(Rgba(top), Rgba(low), std::pow(t, 1.4f));
      // Clouds: soft fractal bands, thinner towards the horizon.
      const float n = clouds.At(x, y);
      const float cloud = Clamp01((n - 0.52f) * 3.2f) * (1 - t * 0.6f);
      const TRgba cloudColour = s.Night ? Rgba(0x2a3550) : Rgba_Mix(Rgba(0xffffff), Rgba(0xf3d9b8), t);
      c = Rgba_Mix(c, cloudColour, cloud * (s.Night ? 0.5f : 0.85f));
      if (!s.Night) {
        const float d = std::hypot(float(x) - sunX, (float(y) - sunY) * 1.3f);
        c = Rgba_Mix(c, Rgba(0xfff4d0), Clamp01(1.2f - d / 260.0f) * 0.6f);
      }
      s.P.At(x, y) = c;
    }
  if (!s.Night) return;
  for (int32_t i = 0; i < 420; ++i) {
    const float x = s.R(1, uint32_t(i)) * kWidth, y = std::pow(s.R(2, uint32_t(i)), 1.5f) * horizon;
    const float b = 0.4f + 0.6f * s.R(3, uint32_t(i));
    const float r = b > 0.9f ? 1.3f : 0.7f;
    Draw_Disc(s.P, x, y, r, Rgba(0xe8eeff, b * (1 - y / horizon * 0.7f)));
  }
  // The moon with a wide halo.
  for (int32_t y = 0; y < int32_t(horizon); ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const float d = std::hypot(float(x) - sunX, float(y) - sunY);
      s.P.Blend(x, y, Rgba(0x9fb4e0), Clamp01(1 - d / 230.0f) * 0.35f);
    }
  Draw_Disc(s.P, sunX, sunY, 34, Rgba(0xf4f0dc));
  Draw_Disc(s.P, sunX + 9, sunY - 6, 7, Rgba(0xd8d2bc));
  Draw_Disc(s.P, sunX - 11, sunY + 9, 5, Rgba(0xdcd6c0));
}

// ---- Land ---------------------------------------------------------------------------------------

// Fills every column below a ridge line with a textured colour; the top pixel is covered in part.
void Ridge(TScene& s, const std::function<float(float)>& height, uint32_t colour, uint32_t shade, float haze,
           uint32_t seed, float grain = 60) {
  const TRgba hazeColour = s.Night ? Rgba(0x1d2c4e) : Rgba(0xc8d8e8);
  std::vector<float> tops(kWidth);
  for (int32_t x = 0; x < kWidth; ++x) tops[size_t(x)] = height(float(x));
  const float highest = *std::min_element(tops.begin(), tops.end());
  const TNoiseGrid noise(seed, grain, grain, 4, 2, int32_t(std::max(0.0f, std::floor(highest))));
  for (int32_t x = 0; x < kWidth; ++x) {
    const float top = tops[size_t(x)];
    for (int32_t y = std::max(0, int32_t(std::floor(top))); y < kHeight; ++y) {
      const float cover = Clamp01(float(y) + 1 - top);
      const float n = noise.At(x, y);
      const float depth = Clamp01((float(y) - top) / 140.0f);
      TRgba c = Rgba_Mix(Rgba(colour), Rgba(shade), Clamp01(n * 1.3f - 0.2f + depth * 0.25f));
      c = s.Tint(c);
      c = Rgba_Mix(c, hazeColour, haze);
      s.P.Blend(x, y, c, cover);
    }
  }
}

std::function<float(float)> Hills(uint32_t seed, float base, float amplitude, float scale) {
  return [=](float x) { return base - amplitude * Noise_Fractal(seed, x / scale, 0.5f, 64, 4); };
}

// Water below a line: the sky's colours darkened, with wave streaks and a glitter path.
void Water(TScene& s, float line, float glitterX) {
  for (int32_t y = int32_t(line); y < kHeight; ++y) {
    const float t = Clamp01((float(y) - line) / (kHeight - line));
    for (int32_t x = 0; x < kWidth; ++x) {
      TRgba c =
          s.Night ? Rgba_Mix(Rgba(0x16233f), Rgba(0x0a1022), t) : Rgba_Mix(Rgba(0x6f9fc0), Rgba(0x2c5670), t);
      const float wave = Noise_Fractal(s.Seed + 5, float(x) / (60 + 200 * t), float(y) / (3 + 12 * t), 64, 3);
      c = Rgba_Scale(c, 0.85f + 0.35f * wave);
      const float path = Clamp01(1 - std::fabs(float(x) - glitterX) / (60 + 160 * t));
      if (wave > 0.58f) c = Rgba_Mix(c, s.Night ? Rgba(0xc8d4f0) : Rgba(0xfff6d8), path * (wave - 0.58f) * 3);
      s.P.At(x, y) = c;
    }
  }
}

void Road(TScene& s, float topX, float topY, float topW, float bottomX, float bottomW) {
  std::vector<TPoint2> edge;
  const int32_t steps = 24;
  for (int32_t i = 0; i <= steps; ++i) {
    const float t = float(i) / steps, e = t * t;
    const float cx = topX + (bottomX - topX) * e + std::sin(t * 3.0f) * 60 * (1 - t);
    edge.push_back({cx - (topW + (bottomW - topW) * e) / 2, topY + (kHeight + 10 - topY) * t});
  }
  std::vector<TPoint2> poly = edge;
  for (int32_t i = steps; i >= 0; --i) {
    const float t = float(i) / steps, e = t * t;
    poly.push_back({edge[size_t(i)].x + topW + (bottomW - topW) * e, edge[size_t(i)].y});
  }
  Draw_Polygon(s.P, poly, s.C(0xa88a5c));
  for (int32_t i = 0; i < 300; ++i) {
    const float t = s.R(40, uint32_t(i)), e = t * t;
    const size_t k = size_t(t * steps);
    const float x = edge[k].x + (topW + (bottomW - topW) * e) * s.R(41, uint32_t(i));
    Draw_Disc(s.P, x, edge[k].y, 0.6f + 2.5f * e, s.C(s.R(42, uint32_t(i)) > 0.5f ? 0x8a6e46 : 0xc4a878));
  }
}

// ---- Things -------------------------------------------------------------------------------------

void Tree(TScene& s, float x, float ground, float size, uint32_t id) {
  Draw_Rect(s.P, x - size * 0.06f, ground - size * 0.5f, x + size * 0.06f, ground, s.C(0x3a2616));
  for (int32_t k = 0; k < 7; ++k) {
    const float a = s.R(50 + uint32_t(k), id) * 6.283f, r = size * (0.15f + 0.2f * s.R(60 + uint32_t(k), id));
    const float cx = x + std::cos(a) * size * 0.2f, cy = ground - size * 0.72f + std::sin(a) * size * 0.18f;
    Draw_Disc(s.P, cx, cy, r, s.C(k % 3 == 0 ? 0x1f3d1c : 0x2d5426));
    Draw_Disc(s.P, cx - r * 0.25f, cy - r * 0.3f, r * 0.55f, s.C(0x45732f, 0.7f));
  }
}

void Pine(TScene& s, float x, float ground, float size) {
  Draw_Rect(s.P, x - size * 0.04f, ground - size * 0.2f, x + size * 0.04f, ground, s.C(0x3a2616));
  for (int32_t k = 0; k < 4; ++k) {
    const float y = ground - size * (0.15f + 0.22f * float(k)), w = size * (0.34f - 0.07f * float(k));
    Draw_Polygon(s.P, {{x - w, y}, {x, y - size * 0.36f}, {x + w, y}}, s.C(k % 2 ? 0x1d3a22 : 0x254a2a));
  }
}

// A window pane: dark by day, a warm light at night.
void Pane(TScene& s, float x, float y, float w, float h, bool lit = true) {
  Draw_Rect(s.P, x - 1.5f, y - 1.5f, x + w + 1.5f, y + h + 1.5f, s.C(0x3a2a1c));
  Draw_Rect(s.P, x, y, x + w, y + h, s.C(0x1c2430));
  if (lit) s.Glows.push_back({x, y, w, h, Rgba(0xffc463)});
}

void House(TScene& s, float x, float ground, float w, float h, uint32_t wall, uint32_t roof, uint32_t id,
           bool timbered = true) {
  const float roofH = w * 0.42f;
  Draw_Rect(s.P, x, ground - h, x + w, ground, s.C(wall));
  // Light from the left: the right part of the wall is in shade.
  Draw_Rect(s.P, x + w * 0.72f, ground - h, x + w, ground, s.C(0x000000, 0.16f));
  if (timbered) {
    for (float t : {0.0f, 0.5f, 1.0f})
      Draw_Rect(s.P, x + w * t - 3, ground - h, x + w * t + 3, ground, s.C(0x4a3020));
    Draw_Rect(s.P, x, ground - h * 0.52f, x + w, ground - h * 0.47f, s.C(0x4a3020));
    Draw_Line(s.P, x, ground - h * 0.5f, x + w * 0.5f, ground - h, 5, s.C(0x4a3020));
  }
  Draw_Polygon(s.P,
               {{x - w * 0.08f, ground - h}, {x + w * 0.5f, ground - h - roofH}, {x + w * 1.08f, ground - h}},
               s.C(roof));
  Draw_Polygon(s.P,
               {{x + w * 0.5f, ground - h - roofH}, {x + w * 1.08f, ground - h}, {x + w * 0.5f, ground - h}},
               s.C(0x000000, 0.18f));
  Draw_Rect(s.P, x + w * 0.7f, ground - h - roofH * 0.9f, x + w * 0.8f, ground - h - roofH * 0.35f,
            s.C(0x5a4a40));
  const float door = std::min(w * 0.2f, h * 0.4f);
  Draw_Rect(s.P, x + w * 0.15f, ground - door * 1.6f, x + w * 0.15f + door, ground, s.C(0x3d2616));
  const int32_t panes = w > 120 ? 2 : 1;
  for (int32_t k = 0; k < panes; ++k)
    Pane(s, x + w * (0.5f + 0.25f * float(k)), ground - h * 0.36f, w * 0.12f, h * 0.2f,
         s.R(70, id + uint32_t(k)) > 0.25f);
  Pane(s, x + w * 0.42f, ground - h * 0.86f, w * 0.14f, h * 0.2f, s.R(71, id) > 0.5f);
}

void Tower(TScene& s, float x, float ground, float w, float h, uint32_t stone, bool cone, uint32_t id) {
  Draw_Rect(s.P, x, ground - h, x + w, ground, s.C(stone));
  Draw_Rect(s.P, x + w * 0.65f, ground - h, x + w, ground, s.C(0x000000, 0.2f));
  for (int32_t k = 0; k < int32_t(h / 14); ++k)
    Draw_Line(s.P, x, ground - float(k) * 14, x + w, ground - float(k) * 14, 1, s.C(0x000000, 0.12f));
  if (cone) {
    Draw_Polygon(
        s.P,
        {{x - w * 0.12f, ground - h}, {x + w * 0.5f, ground - h - w * 1.3f}, {x + w * 1.12f, ground - h}},
        s.C(0x6a2a24));
    Draw_Line(s.P, x + w * 0.5f, ground - h - w * 1.3f, x + w * 0.5f, ground - h - w * 1.3f - 26, 2,
              s.C(0x3a2a1c));
    Draw_Polygon(s.P,
                 {{x + w * 0.5f, ground - h - w * 1.3f - 26},
                  {x + w * 0.5f + 22, ground - h - w * 1.3f - 20},
                  {x + w * 0.5f, ground - h - w * 1.3f - 14}},
                 s.C(0xb02020));
  } else {
    const int32_t teeth = std::max(3, int32_t(w / 14));
    for (int32_t k = 0; k < teeth; k += 2) {
      const float t0 = x + w * float(k) / float(teeth), t1 = x + w * float(k + 1) / float(teeth);
      Draw_Rect(s.P, t0, ground - h - 12, t1, ground - h, s.C(stone));
    }
  }
  for (int32_t k = 0; k < int32_t(h / 70); ++k)
    Pane(s, x + w * 0.42f, ground - h + 30 + float(k) * 70, w * 0.16f, 18, s.R(80, id + uint32_t(k)) > 0.4f);
}

void Boat(TScene& s, float x, float water, float size, uint32_t sail) {
  Draw_Polygon(s.P,
               {{x - size, water - size * 0.22f},
                {x + size, water - size * 0.22f},
                {x + size * 0.75f, water},
                {x - size * 0.7f, water}},
               s.C(0x4a3020));
  Draw_Rect(s.P, x - size, water - size * 0.26f, x + size, water - size * 0.2f, s.C(0x6a4a2e));
  Draw_Line(s.P, x, water - size * 0.22f, x, water - size * 1.5f, 3, s.C(0x3a2616));
  Draw_Polygon(
      s.P,
      {{x + 3, water - size * 1.45f}, {x + size * 0.8f, water - size * 0.35f}, {x + 3, water - size * 0.35f}},
      s.C(sail));
  Draw_Polygon(
      s.P,
      {{x - 3, water - size * 1.3f}, {x - size * 0.6f, water - size * 0.4f}, {x - 3, water - size * 0.4f}},
      s.C(sail, 0.85f));
  // Its reflection.
  Draw_Polygon(s.P,
               {{x - size * 0.7f, water + 2},
                {x + size * 0.75f, water + 2},
                {x + size * 0.6f, water + size * 0.15f},
                {x - size * 0.55f, water + size * 0.15f}},
               s.C(0x000000, 0.25f));
}

void Stall(TScene& s, float x, float ground, float w, uint32_t stripe, uint32_t id) {
  const float h = w * 0.8f;
  for (float t : {0.05f, 0.95f})
    Draw_Rect(s.P, x + w * t - 3, ground - h, x + w * t + 3, ground, s.C(0x4a3020));
  Draw_Rect(s.P, x, ground - h * 0.42f, x + w, ground - h * 0.34f, s.C(0x6a4a2e));
  Draw_Rect(s.P, x + 4, ground - h * 0.34f, x + w - 4, ground - h * 0.1f, s.C(0x5a3e26));
  for (int32_t k = 0; k < 9; ++k) {
    const uint32_t colour = k % 3 == 0 ? 0xd08a2a : k % 3 == 1 ? 0x9a2a22 : 0x6a8a2a;
    Draw_Disc(s.P, x + w * (0.12f + 0.09f * float(k)), ground - h * 0.45f, w * 0.04f, s.C(colour));
  }
  const int32_t strips = 6;
  for (int32_t k = 0; k < strips; ++k) {
    const float x0 = x - w * 0.06f + (w * 1.12f) * float(k) / strips,
                x1 = x - w * 0.06f + (w * 1.12f) * float(k + 1) / strips;
    Draw_Polygon(
        s.P,
        {{x + w * 0.5f, ground - h - w * 0.22f}, {x1, ground - h + w * 0.06f}, {x0, ground - h + w * 0.06f}},
        s.C(k % 2 ? 0xf0e6d0 : stripe));
  }
  for (int32_t k = 0; k < strips; ++k) {
    const float cx = x - w * 0.06f + (w * 1.12f) * (float(k) + 0.5f) / strips;
    Draw_Ellipse(s.P, cx, ground - h + w * 0.06f, w * 0.093f, w * 0.05f, s.C(k % 2 ? 0xf0e6d0 : stripe));
  }
  s.Glows.push_back({x + w * 0.5f - 5, ground - h * 0.75f, 10, 12, Rgba(0xffb040)});
  (void)id;
}

void Column(TScene& s, float x, float ground, float w, float h, uint32_t id, bool broken) {
  Draw_Rect(s.P, x - w * 0.15f, ground - 14, x + w * 1.15f, ground, s.C(0x8a8478));
  std::vector<TPoint2> body = {{x, ground - 14}, {x + w, ground - 14}};
  if (broken) {
    body.push_back({x + w, ground - h * (0.7f + 0.2f * s.R(90, id))});
    body.push_back({x + w * 0.6f, ground - h * (0.85f + 0.1f * s.R(91, id))});
    body.push_back({x + w * 0.3f, ground - h * 0.8f});
    body.push_back({x, ground - h * (0.9f + 0.1f * s.R(92, id))});
  } else {
    body.push_back({x + w, ground - h});
    body.push_back({x, ground - h});
  }
  Draw_Polygon(s.P, body, s.C(0xb8b0a0));
  for (int32_t k = 1; k < 4; ++k)
    Draw_Rect(s.P, x + w * float(k) / 4 - 1.5f, ground - h * 0.8f, x + w * float(k) / 4 + 1.5f, ground - 14,
              s.C(0x000000, 0.15f));
  Draw_Rect(s.P, x + w * 0.7f, ground - h, x + w, ground - 14, s.C(0x000000, 0.12f));
  if (!broken) Draw_Rect(s.P, x - w * 0.2f, ground - h - 16, x + w * 1.2f, ground - h, s.C(0x9a9284));
  // Ivy.
  for (int32_t k = 0; k < 40; ++k)
    Draw_Disc(s.P, x + w * s.R(93, id * 64 + uint32_t(k)), ground - h * 0.5f * s.R(94, id * 64 + uint32_t(k)),
              4, s.C(k % 2 ? 0x2d5426 : 0x3d6b2e));
}

void Grass(TScene& s, float top, uint32_t colour) {
  Ridge(
      s, [&](float x) { return top + 18 * Noise_Fractal(s.Seed + 31, x / 90, 0.2f, 64, 3); }, colour,
      0x1a2e14, 0, s.Seed + 32, 25);
  for (int32_t i = 0; i < 900; ++i) {
    const float x = s.R(100, uint32_t(i)) * kWidth, y = top + 10 + s.R(101, uint32_t(i)) * (kHeight - top);
    const float len = 6 + 14 * (y - top) / (kHeight - top);
    Draw_Line(s.P, x, y, x + (s.R(102, uint32_t(i)) - 0.5f) * 8, y - len, 1.6f,
              s.C(i % 3 ? 0x3d6b2e : 0x5a8a3a));
  }
}

// Lights, vignette and grain: the last strokes of every scene.
void Finish(TScene& s) {
  if (s.Night) {
    for (const TGlow& g : s.Glows) {
      const float cx = g.X + g.W / 2, cy = g.Y + g.H / 2, reach = std::max(g.W, g.H) * 2.5f + 14;
      for (int32_t y = int32_t(cy - reach); y <= int32_t(cy + reach); ++y)
        for (int32_t x = int32_t(cx - reach); x <= int32_t(cx + reach); ++x) {
          const float d = std::hypot(float(x) - cx, float(y) - cy) / reach;
          s.P.Blend(x, y, g.Colour, Clamp01(1 - d) * Clamp01(1 - d) * 0.45f);
        }
      Draw_Rect(s.P, g.X, g.Y, g.X + g.W, g.Y + g.H, Rgba_Mix(g.Colour, Rgba(0xfff0c0), 0.4f));
    }
  }
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const float dx = (float(x) / kWidth - 0.5f) * 2, dy = (float(y) / kHeight - 0.5f) * 2;
      const float v = 1 - 0.35f * Clamp01((dx * dx + dy * dy - 0.35f) / 1.4f);
      const float grain = 1 + (Hash_Unit(s.Seed, uint32_t(x), uint32_t(y)) - 0.5f) * 0.04f;
      TRgba& c = s.P.At(x, y);
      c = Rgba_Scale(c, v * grain);
      c.a = 1;
    }
}

// ---- The scenes ---------------------------------------------------------------------------------

void Castle(TScene& s) {
  Sky(s, 520, 0x3f6fae, 0xe9d8b6, 980, 170);
  Ridge(s, Hills(s.Seed + 1, 470, 120, 300), 0x7e90a0, 0x6a7c8c, s.Night ? 0.3f : 0.45f, s.Seed + 2);
  // The castle hill.
  auto hill = [](float x) {
    const float d = (x - 560) / 360;
    return 600 - 230 * std::exp(-d * d * 2.2f) + 10 * std::sin(x / 37);
  };
  Ridge(s, hill, 0x5e7a3a, 0x3e5428, 0.08f, s.Seed + 3);
  const float top = hill(560);
  Tower(s, 420, top + 30, 230, 120, 0x9a948a, false, 1);  // the curtain wall
  Tower(s, 380, top + 40, 70, 190, 0xa8a296, true, 10);
  Tower(s, 640, top + 40, 80, 210, 0xa8a296, true, 20);
  Tower(s, 500, top + 10, 100, 250, 0xb2ac9e, true, 30);  // the keep
  Tower(s, 470, top + 40, 40, 150, 0x9a948a, false, 40);
  Ridge(s, Hills(s.Seed + 4, 700, 60, 200), 0x4f7a30, 0x35561f, 0, s.Seed + 5);
  Road(s, 600, top + 30, 24, 760, 360);
  for (int32_t k = 0; k < 9; ++k)
    Tree(s, 60 + float(k) * 40 + 20 * s.R(7, uint32_t(k)), 700 + 10 * s.R(8, uint32_t(k)), 110, uint32_t(k));
  for (int32_t k = 0; k < 6; ++k) Pine(s, 950 + float(k) * 55, 690 + 8 * float(k % 2), 160);
  Grass(s, 800, 0x3d6b2e);
}

void Harbor(TScene& s) {
  Sky(s, 480, 0x4f86c0, 0xf0dcc0, 300, 150);
  Ridge(s, Hills(s.Seed + 1, 450, 90, 260), 0x8494a4, 0x6e8090, 0.45f, s.Seed + 2);
  Water(s, 470, 320);
  // The quay town on the right: a stone quay along the far shore, its houses and the lighthouse.
  Draw_Polygon(s.P, {{700, 512}, {1280, 486}, {1280, 520}, {700, 540}}, s.C(0x9a9080));
  Draw_Polygon(s.P, {{700, 540}, {1280, 520}, {1280, 556}, {700, 570}}, s.C(0x6a6256));
  for (int32_t k = 0; k < 12; ++k) {
    const float x = 700 + float(k) * 50;
    Draw_Line(s.P, x, 540 - float(k) * 1.7f, x, 570 - float(k) * 1.2f, 1.2f, s.C(0x000000, 0.25f));
  }
  for (int32_t k = 0; k < 6; ++k)
    House(s, 720 + float(k) * 92, 522 - float(k) * 4.5f, 84, 90 + 30 * s.R(4, uint32_t(k)),
          k % 2 ? 0xd8c8a8 : 0xc0a888, k % 3 ? 0x8a3a2a : 0x5a4a6a, uint32_t(k) * 7);
  Tower(s, 1180, 492, 60, 210, 0xd8d0c0, true, 99);  // the lighthouse
  s.Glows.push_back({1200, 300, 20, 18, Rgba(0xfff0a0)});
  // A jetty from the quay out into the water, on posts.
  for (int32_t k = 0; k < 6; ++k) {
    const float t = float(k) / 5, x = 780 - t * 160, y = 560 + t * 160, w = 3 + t * 6;
    Draw_Rect(s.P, x - w, y, x + w, y + 20 + t * 50, s.C(0x3a2616));
  }
  Draw_Polygon(s.P, {{760, 560}, {800, 558}, {700, 720}, {600, 720}}, s.C(0x6a4a2e));
  Draw_Polygon(s.P, {{600, 720}, {700, 720}, {700, 732}, {600, 732}}, s.C(0x4a3020));
  Boat(s, 260, 640, 120, 0xf0e8d8);
  Boat(s, 520, 560, 70, 0xd8c090);
  Boat(s, 960, 720, 150, 0xe8d0b0);
  Boat(s, 90, 520, 40, 0xf0e8d8);
  for (int32_t k = 0; k < 3; ++k)
    s.Glows.push_back({700 - float(k) * 50, 610 + float(k) * 50, 6, 10, Rgba(0xffb040)});
}

void HouseScene(TScene& s) {
  Sky(s, 500, 0x5a8ac0, 0xf2e2c4, 1050, 120);
  Ridge(s, Hills(s.Seed + 1, 470, 100, 280), 0x7e90a0, 0x6a7c8c, 0.45f, s.Seed + 2);
  Ridge(s, Hills(s.Seed + 3, 560, 50, 220), 0x5e7a3a, 0x4a6230, 0.12f, s.Seed + 4);
  for (int32_t k = 0; k < 10; ++k) Pine(s, 30 + float(k) * 130 + 40 * s.R(5, uint32_t(k)), 560, 120);
  Ridge(s, Hills(s.Seed + 5, 640, 20, 200), 0x4f7a30, 0x35561f, 0, s.Seed + 6);
  House(s, 380, 720, 420, 250, 0xe0d0b0, 0x6a3024, 1);
  House(s, 860, 680, 200, 140, 0xd0c0a0, 0x5a4a3a, 5);
  // A fence and a well.
  for (int32_t k = 0; k < 14; ++k)
    Draw_Rect(s.P, 40 + float(k) * 24, 690, 48 + float(k) * 24, 750, s.C(0x6a4a2e));
  Draw_Rect(s.P, 36, 705, 380, 712, s.C(0x5a3e26));
  Draw_Rect(s.P, 36, 728, 380, 735, s.C(0x5a3e26));
  Draw_Ellipse(s.P, 1130, 760, 60, 18, s.C(0x8a8478));
  Draw_Rect(s.P, 1070, 700, 1190, 760, s.C(0x9a948a));
  Draw_Polygon(s.P, {{1060, 640}, {1130, 600}, {1200, 640}}, s.C(0x6a3024));
  for (float x : {1075.0f, 1180.0f}) Draw_Rect(s.P, x, 640, x + 6, 700, s.C(0x4a3020));
  Tree(s, 1010, 720, 260, 3);
  Grass(s, 760, 0x3d6b2e);
  s.Glows.push_back({330, 640, 10, 14, Rgba(0xffb040)});
}

void Market(TScene& s) {
  Sky(s, 420, 0x4a7ab8, 0xf0dcc0, 1040, 80);
  // Town houses close all round the square.
  for (int32_t k = 0; k < 11; ++k) {
    const float w = 110 + 30 * s.R(1, uint32_t(k)), h = 180 + 90 * s.R(2, uint32_t(k));
    House(s, -40 + float(k) * 125, 560, w, h, k % 2 ? 0xe0d0b0 : 0xd0b890, k % 3 ? 0x7a3a2a : 0x4a4a5a,
          uint32_t(k) * 3);
  }
  Tower(s, 590, 560, 90, 380, 0xb2ac9e, true, 50);  // the town hall's belfry
  Ridge(
      s, [](float) { return 560.0f; }, 0x9a8a70, 0x7a6a54, 0, s.Seed + 3, 18);  // the cobbles
  for (int32_t i = 0; i < 700; ++i) {
    const float y = 565 + s.R(10, uint32_t(i)) * 330, x = s.R(11, uint32_t(i)) * kWidth;
    const float r = 2 + 6 * (y - 560) / 330;
    Draw_Ellipse(s.P, x, y, r * 1.4f, r * 0.7f, s.C(0x6a5a44, 0.5f));
  }
  Stall(s, 90, 720, 260, 0xb02a2a, 1);
  Stall(s, 470, 680, 220, 0x2a5a9a, 2);
  Stall(s, 820, 740, 300, 0x2a7a3a, 3);
  Stall(s, 1130, 670, 180, 0xc08a20, 4);
  for (float x : {400.0f, 760.0f, 1100.0f}) {
    Draw_Rect(s.P, x, 520, x + 6, 640, s.C(0x2a2a2a));
    Draw_Rect(s.P, x - 8, 502, x + 14, 524, s.C(0x2a2a2a));
    Draw_Polygon(s.P, {{x - 10, 502}, {x + 3, 492}, {x + 16, 502}}, s.C(0x2a2a2a));
    s.Glows.push_back({x - 6, 506, 18, 18, Rgba(0xffb850)});
  }
}

void Altar(TScene& s) {
  Sky(s, 470, 0x3a6aa8, 0xead4b4, 640, 140);
  Ridge(s, Hills(s.Seed + 1, 460, 90, 260), 0x7a8ca0, 0x64788c, 0.45f, s.Seed + 2);
  // The forest floor under the pines.
  Ridge(
      s, [](float x) { return 528 + 8 * std::sin(x / 90); }, 0x2f4a2a, 0x22381f, 0.08f, s.Seed + 7);
  for (int32_t k = 0; k < 22; ++k)
    Pine(s, float(k) * 62 + 20 * s.R(3, uint32_t(k)), 540 + 20 * s.R(4, uint32_t(k)), 170);
  Ridge(
      s, [](float x) { return 600 - 40 * std::exp(-std::pow((x - 640) / 400, 2.0f)); }, 0x5e7a3a, 0x3e5428, 0,
      s.Seed + 5);
  // Standing stones in a ring behind the altar.
  for (int32_t k = 0; k < 7; ++k) {
    const float x = 250 + float(k) * 130, h = 150 + 60 * s.R(6, uint32_t(k)) + (k == 3 ? 60 : 0);
    const float g = 600 + 14 * std::fabs(float(k) - 3);
    Draw_Polygon(s.P, {{x - 30, g}, {x - 24, g - h}, {x + 4, g - h - 18}, {x + 28, g - h + 4}, {x + 32, g}},
                 s.C(0x8a8478));
    Draw_Polygon(s.P, {{x + 4, g - h - 18}, {x + 28, g - h + 4}, {x + 32, g}, {x + 6, g}},
                 s.C(0x000000, 0.2f));
  }
  // The altar: a slab on two blocks, candles and a cloth.
  Draw_Rect(s.P, 520, 640, 600, 760, s.C(0x9a948a));
  Draw_Rect(s.P, 680, 640, 760, 760, s.C(0x9a948a));
  Draw_Rect(s.P, 490, 612, 790, 650, s.C(0xb0aa9c));
  Draw_Rect(s.P, 600, 612, 680, 700, s.C(0x7a1e22));
  Draw_Polygon(s.P, {{600, 700}, {640, 720}, {680, 700}}, s.C(0x7a1e22));
  for (float x : {515.0f, 560.0f, 720.0f, 765.0f}) {
    Draw_Rect(s.P, x - 5, 580, x + 5, 612, s.C(0xf0e8d0));
    Draw_Ellipse(s.P, x, 572, 4, 8, Rgba(0xffd070));
    s.Glows.push_back({x - 3, 566, 6, 10, Rgba(0xffb040)});
  }
  // A beam of light on the altar.
  for (int32_t y = 0; y < 640; ++y)
    for (int32_t x = 420; x < 860; ++x) {
      const float centre = 640 + (float(y) - 640) * 0.25f, half = 40 + float(y) * 0.15f;
      const float t = Clamp01(1 - std::fabs(float(x) - centre) / half);
      s.P.Blend(x, y, s.Night ? Rgba(0xa0b8ff) : Rgba(0xfff0c0), t * t * 0.18f * float(y) / 640);
    }
  Grass(s, 770, 0x3d6b2e);
}

void Ruins(TScene& s) {
  Sky(s, 500, 0x4a6a9a, 0xe8c8a0, 300, 200);
  Ridge(s, Hills(s.Seed + 1, 480, 110, 300), 0x7a8898, 0x667484, 0.45f, s.Seed + 2);
  Ridge(
      s, [](float x) { return 640 - 90 * std::exp(-std::pow((x - 760) / 420, 2.0f)); }, 0x6a7a3e, 0x4a5a2a,
      0.05f, s.Seed + 3);
  for (int32_t k = 0; k < 7; ++k) {
    const float x = 430 + float(k) * 95, g = 560 + std::fabs(float(k) - 3) * 12;
    Column(s, x, g, 46, 260 + 40 * s.R(4, uint32_t(k)), uint32_t(k), k % 2 == 1);
  }
  // The remains of an arch across two columns.
  std::vector<TPoint2> arch;
  for (int32_t i = 0; i <= 12; ++i) {
    const float a = 3.14159265f * float(i) / 12;
    arch.push_back({620 + 95 - std::cos(a) * 118, 296 - std::sin(a) * 80});
  }
  for (int32_t i = 12; i >= 0; --i) {
    const float a = 3.14159265f * float(i) / 12;
    arch.push_back({620 + 95 - std::cos(a) * 80, 300 - std::sin(a) * 48});
  }
  Draw_Polygon(s.P, arch, s.C(0xa8a090));
  // Fallen drums in the grass.
  for (int32_t k = 0; k < 5; ++k) {
    const float x = 300 + float(k) * 190, y = 700 + 30 * s.R(5, uint32_t(k));
    Draw_Rect(s.P, x, y - 34, x + 90, y, s.C(0xa8a090));
    Draw_Ellipse(s.P, x + 90, y - 17, 10, 17, s.C(0x8a8478));
  }
  for (int32_t k = 0; k < 5; ++k) Tree(s, 80 + float(k) * 60, 640 + 10 * float(k % 2), 170, 20 + uint32_t(k));
  Tree(s, 1180, 660, 260, 40);
  Grass(s, 780, 0x4a6b2e);
  s.Glows.push_back({700, 520, 8, 12, Rgba(0xffb040)});
}

void Village(TScene& s) {
  Sky(s, 480, 0x5a8ac0, 0xf2e0c0, 200, 130);
  Ridge(s, Hills(s.Seed + 1, 440, 100, 300), 0x8092a4, 0x6c7e90, 0.45f, s.Seed + 2);
  Ridge(s, Hills(s.Seed + 3, 520, 60, 260), 0x6a8a40, 0x56722e, 0.15f, s.Seed + 4);
  // Fields in stripes on the slope.
  for (int32_t k = 0; k < 6; ++k) {
    const float y = 540 + float(k) * 22;
    Draw_Polygon(s.P, {{0, y}, {1280, y - 30}, {1280, y - 14}, {0, y + 16}},
                 s.C(k % 2 ? 0xc8b060 : 0x8aa048, 0.6f));
  }
  Tower(s, 840, 560, 60, 200, 0xc0b8a8, true, 60);  // the church
  House(s, 760, 600, 160, 110, 0xd8d0c0, 0x6a3024, 61, false);
  const float xs[] = {120, 330, 520, 990, 1140}, ws[] = {150, 170, 130, 160, 120};
  for (int32_t k = 0; k < 5; ++k)
    House(s, xs[k], 640 + float(k % 2) * 40, ws[k], 100 + 20 * s.R(5, uint32_t(k)),
          k % 2 ? 0xe0d0b0 : 0xd4c09c, k % 2 ? 0x7a5a2a : 0x6a3024, uint32_t(k) * 11);
  Road(s, 700, 600, 30, 560, 420);
  for (int32_t k = 0; k < 6; ++k)
    Tree(s, 40 + float(k) * 240 + 60 * s.R(6, uint32_t(k)), 760, 150, 70 + uint32_t(k));
  Grass(s, 800, 0x3d6b2e);
}

void TownStreets(TScene& s);

void TownNight(TScene& s) {
  Sky(s, 540, 0x000000, 0x000000, 260, 140);
  TownStreets(s);
}

void TownDay(TScene& s) {
  Sky(s, 540, 0x4a7ab8, 0xf0dcc0, 1000, 120);
  TownStreets(s);
}

void TownStreets(TScene& s) {
  Ridge(s, Hills(s.Seed + 1, 500, 70, 300), 0x7a8898, 0x667484, 0.3f, s.Seed + 2);
  // The town wall and roofs climbing a hill to the castle.
  for (int32_t row = 0; row < 3; ++row)
    for (int32_t k = 0; k < 10; ++k) {
      const float w = 100 + 40 * s.R(10 + uint32_t(row), uint32_t(k)),
                  h = 90 + 70 * s.R(20 + uint32_t(row), uint32_t(k));
      House(s, float(k) * 135 - 30 + float(row) * 40, 560 + float(row) * 90, w, h, 0xd0c0a0,
            row % 2 ? 0x5a4a6a : 0x7a3a2a, uint32_t(row * 20 + k));
    }
  Tower(s, 1000, 470, 70, 260, 0xb2ac9e, true, 90);
  Tower(s, 170, 500, 60, 200, 0xb2ac9e, true, 91);
  Draw_Rect(s.P, 0, 800, 1280, 896, s.C(0x5a5046));
  for (int32_t i = 0; i < 300; ++i)
    Draw_Ellipse(s.P, s.R(30, uint32_t(i)) * kWidth, 805 + s.R(31, uint32_t(i)) * 90, 9, 4,
                 s.C(0x3a342c, 0.6f));
  for (float x : {140.0f, 520.0f, 900.0f, 1200.0f}) {
    Draw_Rect(s.P, x, 700, x + 6, 810, s.C(0x2a2a2a));
    s.Glows.push_back({x - 7, 684, 20, 18, Rgba(0xffb850)});
  }
}

void Church(TScene& s) {
  Sky(s, 500, 0x4a7ab8, 0xf0e0c4, 260, 120);
  Ridge(s, Hills(s.Seed + 1, 470, 90, 280), 0x7e90a0, 0x6a7c8c, 0.45f, s.Seed + 2);
  Ridge(s, Hills(s.Seed + 3, 600, 30, 240), 0x5e7a3a, 0x4a6230, 0.1f, s.Seed + 4);
  // The nave with its tall windows, the bell tower beside it.
  House(s, 380, 640, 460, 230, 0xd8d0c0, 0x5a4a3a, 1, false);
  Tower(s, 780, 640, 110, 420, 0xc8c0b0, true, 2);
  for (int32_t k = 0; k < 4; ++k) Pane(s, 420 + float(k) * 100, 500, 26, 70);
  Pane(s, 820, 330, 30, 50);
  // Gravestones in the grass before it.
  for (int32_t k = 0; k < 9; ++k) {
    const float x = 120 + float(k) * 120 + 30 * s.R(5, uint32_t(k)), y = 720 + 40 * s.R(6, uint32_t(k));
    Draw_Rect(s.P, x, y - 50, x + 34, y, s.C(0x9a948a));
    Draw_Ellipse(s.P, x + 17, y - 50, 17, 12, s.C(0x9a948a));
  }
  for (int32_t k = 0; k < 4; ++k) Pine(s, 60 + float(k) * 90, 650, 190);
  Tree(s, 1120, 690, 260, 9);
  Grass(s, 790, 0x3d6b2e);
}

void Forge(TScene& s) {
  Sky(s, 480, 0x5a7aa8, 0xe8c8a0, 1080, 160);
  Ridge(s, Hills(s.Seed + 1, 460, 100, 280), 0x7e90a0, 0x6a7c8c, 0.45f, s.Seed + 2);
  Ridge(s, Hills(s.Seed + 3, 620, 20, 200), 0x5e6a3a, 0x46522a, 0.05f, s.Seed + 4);
  // The smithy: an open front, the glowing hearth and the anvil before it.
  House(s, 300, 700, 520, 260, 0xc0a888, 0x4a3a2a, 1);
  Draw_Rect(s.P, 420, 560, 700, 700, s.C(0x2a1a10));
  Draw_Ellipse(s.P, 560, 660, 90, 40, Rgba(s.Night ? 0xff7a20 : 0xff9a40));
  s.Glows.push_back({520, 630, 80, 50, Rgba(0xff8030)});
  Draw_Rect(s.P, 880, 720, 980, 750, s.C(0x3a3a40));
  Draw_Polygon(s.P, {{860, 690}, {1010, 690}, {990, 720}, {880, 720}}, s.C(0x4a4a52));
  Draw_Rect(s.P, 900, 750, 960, 800, s.C(0x4a3020));
  Tower(s, 760, 560, 50, 160, 0x8a8478, false, 3);  // the chimney
  for (int32_t k = 0; k < 5; ++k)
    Tree(s, 1080 + float(k) * 50, 700 + 10 * float(k % 2), 180, 10 + uint32_t(k));
  Grass(s, 800, 0x4a6b2e);
}

void Inn(TScene& s) {
  Sky(s, 500, 0x5a8ac0, 0xf2e2c4, 200, 110);
  Ridge(s, Hills(s.Seed + 1, 470, 90, 260), 0x7e90a0, 0x6a7c8c, 0.45f, s.Seed + 2);
  Ridge(s, Hills(s.Seed + 3, 600, 30, 220), 0x5e7a3a, 0x4a6230, 0.1f, s.Seed + 4);
  House(s, 340, 720, 560, 300, 0xe0d0b0, 0x7a3a2a, 1);
  House(s, 860, 700, 220, 160, 0xd0c0a0, 0x5a4a3a, 2);
  // The sign on its bracket, lanterns by the door, barrels.
  Draw_Rect(s.P, 300, 470, 400, 478, s.C(0x3a2616));
  Draw_Rect(s.P, 330, 478, 390, 530, s.C(0x8a5a2a));
  Draw_Ellipse(s.P, 360, 504, 18, 14, s.C(0xc89030));
  for (float x : {560.0f, 700.0f}) s.Glows.push_back({x, 600, 14, 18, Rgba(0xffb040)});
  for (int32_t k = 0; k < 3; ++k) {
    const float x = 160 + float(k) * 60;
    Draw_Rect(s.P, x, 690, x + 50, 750, s.C(0x7a5030));
    Draw_Rect(s.P, x, 705, x + 50, 711, s.C(0x3a3a3a));
    Draw_Rect(s.P, x, 730, x + 50, 736, s.C(0x3a3a3a));
  }
  Road(s, 640, 720, 120, 640, 600);
  Tree(s, 1160, 720, 240, 5);
  Grass(s, 800, 0x3d6b2e);
}

void Mine(TScene& s) {
  Sky(s, 420, 0x4a6a9a, 0xe0c8a8, 1000, 140);
  // The mountain and the gallery's mouth in its flank, propped by beams.
  Ridge(
      s, [](float x) { return 260 + 0.0004f * (x - 560) * (x - 560) + 20 * std::sin(x / 53); }, 0x8a8478,
      0x6a665e, 0.25f, s.Seed + 1);
  Ridge(s, Hills(s.Seed + 2, 620, 40, 180), 0x6a6450, 0x54503e, 0.05f, s.Seed + 3);
  Draw_Polygon(s.P, {{460, 700}, {470, 520}, {560, 470}, {650, 520}, {660, 700}}, s.C(0x120c08));
  for (float x : {450.0f, 650.0f}) Draw_Rect(s.P, x, 500, x + 24, 700, s.C(0x5a3a20));
  Draw_Rect(s.P, 440, 490, 684, 516, s.C(0x5a3a20));
  s.Glows.push_back({545, 600, 16, 20, Rgba(0xffb040)});
  // Rails out of the mouth and a cart of ore.
  Road(s, 560, 700, 60, 640, 260);
  Draw_Rect(s.P, 760, 700, 900, 770, s.C(0x5a4a3a));
  Draw_Ellipse(s.P, 830, 700, 70, 22, s.C(0x4a4a52));
  for (float x : {780.0f, 880.0f}) Draw_Ellipse(s.P, x, 778, 16, 16, s.C(0x2a2a2a));
  for (int32_t k = 0; k < 6; ++k) Pine(s, 60 + float(k) * 60, 690 + 10 * float(k % 2), 170);
  Grass(s, 810, 0x4a5a2e);
}

void TowerScene(TScene& s) {
  Sky(s, 500, 0x3f6fae, 0xe9d8b6, 980, 150);
  Ridge(s, Hills(s.Seed + 1, 480, 110, 300), 0x7e90a0, 0x6a7c8c, 0.45f, s.Seed + 2);
  auto hill = [](float x) {
    const float d = (x - 640) / 300;
    return 640 - 140 * std::exp(-d * d * 2);
  };
  Ridge(s, hill, 0x5e7a3a, 0x3e5428, 0.08f, s.Seed + 3);
  const float top = hill(640);
  // A watchtower behind a palisade.
  Tower(s, 580, top + 20, 120, 360, 0xa8a296, true, 1);
  Pane(s, 628, top - 250, 22, 34);
  for (int32_t k = 0; k < 16; ++k) {
    const float x = 470 + float(k) * 22;
    Draw_Polygon(s.P,
                 {{x, top + 60}, {x, top - 10}, {x + 9, top - 24}, {x + 18, top - 10}, {x + 18, top + 60}},
                 s.C(0x6a4a2e));
  }
  Road(s, 650, top + 60, 30, 760, 320);
  for (int32_t k = 0; k < 6; ++k) Tree(s, 80 + float(k) * 55, 720 + 10 * float(k % 2), 160, uint32_t(k));
  for (int32_t k = 0; k < 5; ++k) Pine(s, 980 + float(k) * 60, 700 + 8 * float(k % 2), 170);
  Grass(s, 800, 0x3d6b2e);
}

void VillageRuins(TScene& s) {
  Sky(s, 490, 0x6a7a90, 0xd8c0a0, 300, 200);
  Ridge(s, Hills(s.Seed + 1, 460, 100, 300), 0x8090a0, 0x6c7c8c, 0.4f, s.Seed + 2);
  Ridge(s, Hills(s.Seed + 3, 560, 40, 260), 0x6a7a3e, 0x56662e, 0.1f, s.Seed + 4);
  // Burnt walls without roofs, charred beams, a dead tree.
  const float xs[] = {140, 420, 700, 980};
  for (int32_t k = 0; k < 4; ++k) {
    const float x = xs[k], g = 650 + float(k % 2) * 40, w = 180, h = 120 + 40 * s.R(5, uint32_t(k));
    Draw_Polygon(s.P,
                 {{x, g},
                  {x, g - h},
                  {x + w * 0.3f, g - h * 0.7f},
                  {x + w * 0.55f, g - h * 0.9f},
                  {x + w, g - h * 0.5f},
                  {x + w, g}},
                 s.C(0x8a7e6a));
    Draw_Rect(s.P, x + w * 0.35f, g - 60, x + w * 0.55f, g, s.C(0x1a1410));
    Draw_Line(s.P, x + 10, g - h * 0.6f, x + w * 0.8f, g - h, 6, s.C(0x2a1e14));
  }
  Draw_Rect(s.P, 1190, 520, 1204, 760, s.C(0x3a2e24));
  for (int32_t k = 0; k < 4; ++k)
    Draw_Line(s.P, 1197, 560 + float(k) * 40, 1197 + (k % 2 ? 60 : -60), 520 + float(k) * 40, 4,
              s.C(0x3a2e24));
  Grass(s, 790, 0x5a6b3e);
}

// The story's own picture where an event names none: an open book by a candle on a desk at night.
// The candle's wick stands where the "Book_Candle" effect burns (the picture's pixel 1126, 787).
void BookCandle(TScene& s) {
  constexpr float wickX = 1126, wickY = 787;
  const TNoiseGrid wall(s.Seed + 1, 90, 40, 4, 4);
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const float d = std::hypot(float(x) - wickX, (float(y) - wickY) * 1.2f);
      const float light = Clamp01(1.1f - d / 900.0f);
      TRgba c = Rgba_Mix(Rgba(0x0c0806), Rgba(0x5a3a20), light * light);
      s.P.At(x, y) = Rgba_Scale(c, 0.85f + 0.3f * wall.At(x, y));
    }
  // The desk, its planks and grain.
  Draw_Polygon(s.P, {{0, 640}, {1280, 610}, {1280, 896}, {0, 896}}, Rgba(0x3a2414));
  for (int32_t k = 0; k < 5; ++k) {
    const float y = 660 + float(k) * 52;
    Draw_Line(s.P, 0, y, 1280, y - 30 + 6 * s.R(7, uint32_t(k)), 2, Rgba(0x24160c, 0.8f));
  }
  // The open book: two pages bent up from the spine, lines of text, a ribbon.
  Draw_Polygon(s.P, {{250, 790}, {300, 600}, {640, 620}, {640, 820}}, Rgba(0x1a0e08));
  Draw_Polygon(s.P, {{640, 820}, {640, 620}, {980, 595}, {1030, 785}}, Rgba(0x1a0e08));
  Draw_Polygon(s.P, {{270, 775}, {315, 590}, {636, 612}, {636, 805}}, Rgba(0xd8c8a2));
  Draw_Polygon(s.P, {{644, 805}, {644, 612}, {965, 585}, {1010, 770}}, Rgba(0xe6d8b4));
  for (int32_t k = 0; k < 9; ++k) {
    const float t = float(k) / 9;
    Draw_Line(s.P, 330 - 30 * t, 625 + 160 * t, 610, 640 + 150 * t, 2, Rgba(0x4a3a2a, 0.55f));
    Draw_Line(s.P, 670, 640 + 150 * t, 950 + 30 * t, 615 + 150 * t, 2, Rgba(0x4a3a2a, 0.55f));
  }
  Draw_Line(s.P, 640, 612, 640, 820, 3, Rgba(0x8a7a5a));
  Draw_Polygon(s.P, {{700, 800}, {716, 800}, {722, 880}, {708, 866}, {694, 884}}, Rgba(0x8a1a1a));
  // The candle on its dish: wax, a drip, the wick, the flame and its light on the page and desk.
  Draw_Ellipse(s.P, wickX, 880, 70, 16, Rgba(0x6a5a40));
  Draw_Ellipse(s.P, wickX, 876, 62, 12, Rgba(0x8a7a58));
  Draw_Rect(s.P, wickX - 22, 800, wickX + 22, 876, Rgba(0xe8dcc0));
  Draw_Ellipse(s.P, wickX, 800, 22, 6, Rgba(0xf4ecd4));
  Draw_Rect(s.P, wickX + 8, 800, wickX + 14, 828, Rgba(0xf4ecd4));
  Draw_Line(s.P, wickX, wickY, wickX, 800, 3, Rgba(0x1a1208));
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const float d = std::hypot(float(x) - wickX, float(y) - (wickY - 20));
      s.P.Blend(x, y, Rgba(0xffb860), Clamp01(1 - d / 420.0f) * Clamp01(1 - d / 420.0f) * 0.5f);
    }
  Draw_Ellipse(s.P, wickX, wickY - 22, 11, 26, Rgba(0xffc860));
  Draw_Ellipse(s.P, wickX, wickY - 16, 5, 14, Rgba(0xfff4d0));
}

struct TSceneKind {
  const char* Name;
  void (*Paint)(TScene&);
  bool Night;
};

bool MakeScene(const std::string& out, const TSceneKind& kind) {
  TScene scene;
  scene.Night = kind.Night;
  // Day and night share the first five letters of the name, and so the seed and the layout.
  uint32_t seed = 0xbac6;
  for (size_t i = 0; i < 5 && kind.Name[i] != 0; ++i) seed = Hash_U32(seed, uint32_t(kind.Name[i]));
  scene.Seed = seed;
  kind.Paint(scene);
  Finish(scene);
  return World_WritePicture(out, std::string("Interface/Common/Images/") + kind.Name + ".dds", scene.P,
                            TDxt::Dxt1);
}

// ---- Particles over the scenes --------------------------------------------------------------------
// The screens run an effect at the middle of the 1500 x 1050 virtual screen and scale everything,
// that middle included, by the picture's width on screen / 1280: an offset (dx, dy) therefore lands
// on the picture's pixel (750 + dx, 525 + dy).

// Fireflies over the grass: warm dots drifting on waves, lit up and out again.
const char* const kFireflies =
    "MinTime=2500\r\nMaxTime=5000\r\nTimeInfinity=Yes\r\nTimeSys=3600000\r\nTimeSpeed=14\r\nUseAlpha=No\r\n"
    "StartRectangle=Yes\r\nStartSizeX=1280\r\nStartSizeY=220\r\nStartCenterX=-110\r\nStartCenterY=195\r\n"
    "SpeedMin=6\r\nSpeedMax=22\r\nSpeedDirection=0\r\nSpeedAngle=180\r\n"
    "WaveAmplitude=12\r\nWaveLength=80\r\nWaveScatter=5\r\nWaveRandomPhase=Yes\r\nWaveTransverse=Yes\r\n"
    "SizeStart=30\r\nSizeMiddle=60\r\nSizeEnd=20\r\nUseSizeMid=Yes\r\nSizeMiddleTime=50\r\n"
    "ColorStart=255,190,40,0\r\nColorMiddle=255,220,90,255\r\nColorEnd=255,190,40,0\r\n"
    "UseColorMid=Yes\r\nColorMiddleTime=50\r\nUseAlphaMid=Yes\r\nAlphaMiddleTime=50\r\n";

// Snow falling over the whole picture, drifting right.
const char* const kSnow =
    "MinTime=11000\r\nMaxTime=15000\r\nTimeInfinity=Yes\r\nTimeSys=3600000\r\nTimeSpeed=36\r\nUseAlpha="
    "Yes\r\n"
    "StartRectangle=Yes\r\nStartSizeX=1500\r\nStartSizeY=20\r\nStartCenterX=-110\r\nStartCenterY=-535\r\n"
    "SpeedMin=55\r\nSpeedMax=85\r\nSpeedDirection=0\r\nSpeedAngle=12\r\nWindDirection=-90\r\nWindSpeed=14\r\n"
    "WaveAmplitude=8\r\nWaveLength=120\r\nWaveScatter=5\r\nWaveRandomPhase=Yes\r\nWaveTransverse=Yes\r\n"
    "SizeStart=45\r\nSizeEnd=45\r\nSizeScatter=20\r\n"
    "ColorStart=255,255,255,210\r\nColorEnd=235,240,255,160\r\n";

// Smoke from the chimney of the house in front.
const char* const kSmoke =
    "MinTime=4000\r\nMaxTime=6000\r\nTimeInfinity=Yes\r\nTimeSys=3600000\r\nTimeSpeed=5\r\nUseAlpha=Yes\r\n"
    "StartSizeX=6\r\nStartSizeY=3\r\nStartCenterX=-55\r\nStartCenterY=-220\r\n"
    "SpeedMin=18\r\nSpeedMax=28\r\nSpeedDirection=180\r\nSpeedAngle=12\r\nWindDirection=-90\r\nWindSpeed="
    "10\r\n"
    "SizeStart=40\r\nSizeEnd=170\r\nSizeScatter=15\r\nRotateStart=20\r\nRotateEnd=5\r\nRotateScatter=10\r\n"
    "ColorStart=215,215,215,0\r\nColorMiddle=200,200,200,190\r\nColorEnd=180,180,180,0\r\n"
    "UseColorMid=Yes\r\nColorMiddleTime=25\r\nUseAlphaMid=Yes\r\nAlphaMiddleTime=25\r\n";

// A soft round dot, white, for a particle's texture.
TPicture Dot(int32_t size, float noise) {
  TPicture p(size, size);
  const float c = float(size) * 0.5f;
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      const float d = std::hypot(float(x) + 0.5f - c, float(y) + 0.5f - c) / c;
      const float n = noise > 0 ? 1 - noise + noise * Noise_Fractal(7, float(x) / 8, float(y) / 8, 64, 3) : 1;
      const float a = Clamp01(1 - d) * Clamp01(1 - d) * n;
      p.At(x, y) = {1, 1, 1, a};
    }
  return p;
}

// The credits' candle: a flickering flame, its halo and a few sparks, standing on the wick of the
// candle the credits window shows at the lower right (the screen's pixel 1320, 930).
const char* const kFlame =
    "MinTime=300\r\nMaxTime=600\r\nTimeInfinity=Yes\r\nTimeSys=3600000\r\nTimeSpeed=24\r\nUseAlpha=No\r\n"
    "StartSizeX=4\r\nStartSizeY=2\r\nStartCenterX=376\r\nStartCenterY=268\r\n"
    "SpeedMin=25\r\nSpeedMax=45\r\nSpeedDirection=180\r\nSpeedAngle=8\r\n"
    "SizeStart=45\r\nSizeEnd=12\r\nSizeScatter=8\r\n"
    "ColorStart=255,200,100,170\r\nColorEnd=255,80,10,0\r\n";
const char* const kHalo =
    "MinTime=400\r\nMaxTime=400\r\nTimeInfinity=Yes\r\nTimeSys=3600000\r\nTimeSpeed=5\r\nUseAlpha=No\r\n"
    "StartSizeX=2\r\nStartSizeY=2\r\nStartCenterX=376\r\nStartCenterY=262\r\n"
    "SizeStart=130\r\nSizeEnd=130\r\nSizeScatter=12\r\nColorScatter=15\r\n"
    "ColorStart=255,150,60,20\r\nColorEnd=255,150,60,20\r\n";
const char* const kSparks =
    "MinTime=1500\r\nMaxTime=2500\r\nTimeInfinity=Yes\r\nTimeSys=3600000\r\nTimeSpeed=2\r\nUseAlpha=No\r\n"
    "StartSizeX=4\r\nStartSizeY=2\r\nStartCenterX=376\r\nStartCenterY=262\r\n"
    "SpeedMin=20\r\nSpeedMax=40\r\nSpeedDirection=180\r\nSpeedAngle=20\r\n"
    "WaveAmplitude=6\r\nWaveLength=40\r\nWaveRandomPhase=Yes\r\nWaveTransverse=Yes\r\n"
    "SizeStart=30\r\nSizeEnd=10\r\nColorStart=255,200,90,255\r\nColorEnd=255,90,20,0\r\n";

struct TSystem {
  const char* Keys;
  int32_t Size;  // of its texture, a soft dot
  float Noise;
};

struct TEffect {
  const char* Name;  // the folder and the file's base name
  std::vector<TSystem> Systems;
};

bool MakeEffect(const std::string& out, const TEffect& e) {
  const std::string base = std::string("Interface/Common/Images/") + e.Name + "/" + e.Name;
  std::string text = "[Main]\r\nSystemsCount=" + std::to_string(e.Systems.size()) + "\r\n";
  for (size_t i = 0; i < e.Systems.size(); ++i) {
    text += "[System" + std::to_string(i + 1) + "]\r\n" + e.Systems[i].Keys;
    if (!World_WritePicture(out, base + std::to_string(i + 1) + ".TGA",
                            Dot(e.Systems[i].Size, e.Systems[i].Noise)))
      return false;
  }
  return World_WriteFile(out, base + ".psi", std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace

void WindowBackgrounds_AddJobs(std::vector<TWorldJob>& jobs) {
  static const TSceneKind kScenes[] = {{"altar", Altar, false},
                                       {"altar_night", Altar, true},
                                       {"castle", Castle, false},
                                       {"castle_night", Castle, true},
                                       {"harbor", Harbor, false},
                                       {"harbor_night", Harbor, true},
                                       {"house", HouseScene, false},
                                       {"house_night", HouseScene, true},
                                       {"market", Market, false},
                                       {"market_night", Market, true},
                                       {"rhuins", Ruins, false},
                                       {"rhuins_night", Ruins, true},
                                       {"town_night", TownNight, true},
                                       {"village", Village, false},
                                       {"village_night", Village, true},
                                       {"town", TownDay, false},
                                       {"church", Church, false},
                                       {"Forge", Forge, false},
                                       {"inn", Inn, false},
                                       {"mine", Mine, false},
                                       {"mine_night", Mine, true},
                                       {"tower", TowerScene, false},
                                       {"tower_night", TowerScene, true},
                                       {"village_ruins", VillageRuins, false},
                                       {"Book_Candle", BookCandle, false}};
  for (const TSceneKind& kind : kScenes)
    jobs.push_back({std::string("background ") + kind.Name,
                    [kind](const std::string& out) { return MakeScene(out, kind); }});
  static const TEffect kEffects[] = {{"village_night", {{kFireflies, 16, 0}}},
                                     {"house_night", {{kFireflies, 16, 0}}},
                                     {"altar_night", {{kFireflies, 16, 0}}},
                                     {"rhuins_night", {{kFireflies, 16, 0}}},
                                     {"castle_night", {{kFireflies, 16, 0}}},
                                     {"town_night", {{kSnow, 16, 0}}},
                                     {"house", {{kSmoke, 32, 0.6f}}},
                                     {"Book_Candle", {{kHalo, 64, 0}, {kFlame, 32, 0}, {kSparks, 8, 0}}}};
  for (const TEffect& effect : kEffects)
    jobs.push_back({std::string("particles ") + effect.Name,
                    [effect](const std::string& out) { return MakeEffect(out, effect); }});
}
