/*
 * Draws the basic pieces of a window pixel by pixel: filled panels, buttons, hollow frames, sunken
 * slots and plain bars. A signed distance to a rounded rectangle decides which pixels a panel,
 * slot or rim covers and how soft its border is, while noise fed with a seed and the pixel
 * position gives the surface. A button starts as a finished panel and is then recoloured by state,
 * so a change to the panel shows in the buttons too. Later passes paint over earlier ones, which
 * makes their order matter.
 */
#include "tools/WorldMaker/InterfaceKit.h"

#include <algorithm>
#include <cmath>

namespace {

// Signed distance to a rounded rectangle (negative inside).
float RoundedDistance(float x, float y, float w, float h, float r) {
  // Folds the four corners into one around the centre. With w = 100 and r = 10 the point x = 95
  // gives qx = 45 - 40 = 5; if qy is negative the result is 5 + 0 - 10 = -5, five pixels inside
  // the right edge.
  const float qx = std::fabs(x - w * 0.5f) - (w * 0.5f - r);
  const float qy = std::fabs(y - h * 0.5f) - (h * 0.5f - r);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

TRgba MaterialColour(TUiMaterial material, uint32_t seed, float x, float y) {
  switch (material) {
    case TUiMaterial::Parchment: {
      const float n = Noise_Fractal(seed, x / 64, y / 64, 64, 4);
      return Rgba_Mix(Rgba(0xc9b58a), Rgba(0xeadcb4), n);
    }
    case TUiMaterial::DarkWood: {
      // The divisor is 180 along x but 14 along y, so the noise is stretched sideways and the
      // grain runs horizontally. It also shifts the phase of the sine below, which makes the
      // stripes waver.
      const float grain = Noise_Fractal(seed, x / 180, y / 14, 64, 4);
      const float stripe = 0.5f + 0.5f * std::sin(y * 0.35f + grain * 9.0f);
      return Rgba_Mix(Rgba(0x2b1a10), Rgba(0x5a3a22), 0.35f * stripe + 0.65f * grain);
    }
    case TUiMaterial::Stone:
    default: {
      float f1 = 0, f2 = 0;
      Noise_Cells(seed, x / 48, y / 48, 64, f1, f2);
      const float n = Noise_Fractal(seed + 7, x / 32, y / 32, 64, 3);
      // Where f1 and f2 are nearly equal the factor falls to 0 and the colour to 0.55 of its
      // brightness, which draws the joints; a gap of 0.125 or more gives full brightness.
      const float mortar = std::clamp((f2 - f1) * 8.0f, 0.0f, 1.0f);
      return Rgba_Scale(Rgba_Mix(Rgba(0x4a4d52), Rgba(0x7a7c80), n), 0.55f + 0.45f * mortar);
    }
  }
}

void Rim(TPicture& p, float thickness, float corner, const TRgba& colour, float shadeTop) {
  const float w = float(p.Width()), h = float(p.Height());
  for (int32_t y = 0; y < p.Height(); ++y)
    for (int32_t x = 0; x < p.Width(); ++x) {
      const float d = RoundedDistance(x + 0.5f, y + 0.5f, w, h, corner);
      if (d > 0.5f || d < -thickness - 0.5f) continue;
      // The outer fade times the inner fade. For thickness 4, d = -2 is fully covered, while d = 0
      // and d = -4 both give one half, so both borders of the rim are soft.
      const float cover = std::clamp(0.5f - d, 0.0f, 1.0f) * std::clamp(d + thickness + 0.5f, 0.0f, 1.0f);
      // Light from above: the upper rim is brighter.
      const float light = 1.0f + shadeTop * (0.5f - float(y) / h);
      p.Blend(x, y, Rgba_Scale(colour, light), cover);
    }
}

}  // namespace

TPicture Ui_Panel(int32_t width, int32_t height, TUiMaterial material, uint32_t seed, float corner) {
  TPicture p(width, height);
  const float w = float(width), h = float(height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const float d = RoundedDistance(x + 0.5f, y + 0.5f, w, h, corner);
      const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (cover <= 0) continue;
      // Darker towards the edges, as old paper and polished wood are.
      const float edge = std::clamp(-d / 40.0f, 0.0f, 1.0f);
      TRgba c = Rgba_Scale(MaterialColour(material, seed, float(x), float(y)), 0.7f + 0.3f * edge);
      p.Blend(x, y, c, cover);
    }
  // The wide gold rim goes first and the thin dark line then covers its outermost part; in the
  // other order the gold would hide the line.
  Rim(p, 4, corner, Rgba(0x9c7a3c), 0.6f);
  Rim(p, 1.2f, corner, Rgba(0x1e140a), 0.0f);
  return p;
}

TPicture Ui_Button(int32_t width, int32_t height, TUiButtonState state, TUiMaterial material) {
  // The seed comes from the size alone, so the states of one button share the same grain and the
  // surface does not jump when the state changes.
  TPicture p = Ui_Panel(width, height, material, 0x5eed + uint32_t(width) * 31u + uint32_t(height),
                        std::min(10.0f, float(height) * 0.3f));
  const float h = float(height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      TRgba& c = p.At(x, y);
      if (c.a <= 0) continue;
      const float t = float(y) / h;
      // A convex plate: lit from above, pressed plates are lit from below.
      float light = state == TUiButtonState::Pressed ? 0.8f + 0.3f * t : 1.15f - 0.35f * t;
      if (state == TUiButtonState::Hover) light *= 1.25f;
      TRgba out = Rgba_Scale(c, light);
      if (state == TUiButtonState::Hover) out = Rgba_Mix(out, Rgba(0xffd27a, out.a), 0.18f);
      if (state == TUiButtonState::Disabled) {
        const float grey = 0.3f * out.r + 0.59f * out.g + 0.11f * out.b;
        out = {grey * 0.8f, grey * 0.8f, grey * 0.8f, out.a};
      }
      c = out;
    }
  // The pressed look is also the chosen one (a tab, a difficulty, a row kept down): sunk darker
  // and ringed in gold so that it stands out from its neighbours.
  if (state == TUiButtonState::Pressed) {
    // Must stay equal to the corner passed to Ui_Panel above, or the gold ring would not follow
    // the plate's outline.
    const float corner = std::min(10.0f, h * 0.3f);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        if (p.At(x, y).a > 0) p.At(x, y) = Rgba_Scale(p.At(x, y), 0.75f);
    Rim(p, 4.5f, corner, Rgba(0xf2c45a), 0.3f);
    Rim(p, 1.2f, corner, Rgba(0x1e140a), 0.0f);
  }
  return p;
}

TPicture Ui_Frame(int32_t width, int32_t height, float thickness, const TRgba& colour, float corner) {
  TPicture p(width, height);
  Rim(p, thickness, corner, colour, 0.4f);
  Rim(p, 1.0f, corner, Rgba(0x1e140a), 0.0f);
  return p;
}

TPicture Ui_Slot(int32_t width, int32_t height, const TRgba& tint) {
  TPicture p(width, height);
  const float w = float(width), h = float(height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const float d = RoundedDistance(x + 0.5f, y + 0.5f, w, h, 5);
      const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (cover <= 0) continue;
      // Sunken: dark at the top edge, a faint light at the bottom.
      const float depth = std::clamp(-d / 10.0f, 0.0f, 1.0f);
      const float t = float(y) / h;
      p.Blend(x, y, Rgba_Scale(Rgba(0x1a1612, 0.85f), 0.6f + 0.5f * depth * t), cover);
    }
  Rim(p, 2.5f, 5, tint, 0.5f);
  return p;
}

TPicture Ui_Bar(int32_t width, int32_t height, const TRgba& colour) {
  TPicture p(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const float t = height > 1 ? float(y) / float(height - 1) : 0.0f;
      p.At(x, y) = Rgba_Scale(colour, 1.3f - 0.6f * t);
    }
  return p;
}

const char* Ui_ButtonStateName(TUiButtonState state) {
  switch (state) {
    case TUiButtonState::Hover:
      return "hover";
    case TUiButtonState::Pressed:
      return "pressed";
    case TUiButtonState::Disabled:
      return "disabled";
    case TUiButtonState::Normal:
    default:
      return "normal";
  }
}
