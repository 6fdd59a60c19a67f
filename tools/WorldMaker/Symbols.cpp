/*
 * Draws simple heraldic symbols into a picture the caller owns, builds the outline of a shield,
 * and makes greyed or lightened copies of finished pictures. A symbol is composed of a few filled
 * shapes whose coordinates are fractions of half its size around a given centre, so it scales
 * freely. Later shapes cover earlier ones, which makes the order within a symbol part of its look.
 * Nothing is kept between calls: symbols change the picture passed in, while the recolouring
 * functions leave their input alone and return a new picture.
 */
#include "tools/WorldMaker/Symbols.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

}  // namespace

void Symbol_Draw(TPicture& p, TSymbol symbol, float cx, float cy, float size, const TRgba& c) {
  // size is the full extent, so s reaches from the centre to the edge of the symbol's square. y
  // grows downwards: cy - s is the top.
  const float s = size / 2;
  // Details such as eyes, doors and hilts use a darkened form of the caller's colour, so they stay
  // visible on any bright tint.
  const TRgba dark = Rgba_Scale(c, 0.35f);
  switch (symbol) {
    case TSymbol::Star:
      Draw_Star(p, cx, cy, s, s * 0.42f, 5, c);
      break;
    case TSymbol::Cross:
      Draw_Rect(p, cx - s * 0.22f, cy - s, cx + s * 0.22f, cy + s, c);
      Draw_Rect(p, cx - s, cy - s * 0.22f, cx + s, cy + s * 0.22f, c);
      break;
    case TSymbol::Disc:
      Draw_Disc(p, cx, cy, s * 0.8f, c);
      break;
    case TSymbol::Lozenge:
      Draw_Polygon(p, {{cx, cy - s}, {cx + s * 0.65f, cy}, {cx, cy + s}, {cx - s * 0.65f, cy}}, c);
      break;
    case TSymbol::Crescent: {
      // Inside the moon's disc and outside the disc that bites it.
      const float r1 = s * 0.85f, r2 = s * 0.7f, bx = cx + s * 0.35f, by = cy - s * 0.15f;
      // The box is the moon's, widened by a pixel on each side to make up for the rounding of the
      // casts.
      for (int32_t y = int32_t(cy - r1) - 1; y <= int32_t(cy + r1) + 1; ++y)
        for (int32_t x = int32_t(cx - r1) - 1; x <= int32_t(cx + r1) + 1; ++x) {
          int32_t hits = 0;
          // Each pixel is tested at 16 points in a 4 by 4 grid, at offsets 0.125, 0.375, 0.625 and
          // 0.875. The share that hits becomes the coverage, so 8 hits blend the colour at half
          // strength and the edge comes out smooth.
          for (int32_t k = 0; k < 16; ++k) {
            const float px = float(x) + (float(k % 4) + 0.5f) / 4, py = float(y) + (float(k / 4) + 0.5f) / 4;
            const bool moon = (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r1 * r1;
            const bool bite = (px - bx) * (px - bx) + (py - by) * (py - by) <= r2 * r2;
            if (moon && !bite) ++hits;
          }
          if (hits) p.Blend(x, y, c, float(hits) / 16);
        }
      break;
    }
    case TSymbol::Tower:
      Draw_Rect(p, cx - s * 0.45f, cy - s * 0.5f, cx + s * 0.45f, cy + s, c);
      // The three battlements start at -0.6 s, -0.15 s and 0.3 s and are 0.3 s wide, leaving gaps
      // of 0.15 s. They reach down to -0.45 s, slightly into the wall that begins at -0.5 s, so no
      // seam shows.
      for (int32_t k = 0; k < 3; ++k)
        Draw_Rect(p, cx - s * 0.6f + float(k) * s * 0.45f, cy - s * 0.85f,
                  cx - s * 0.3f + float(k) * s * 0.45f, cy - s * 0.45f, c);
      Draw_Rect(p, cx - s * 0.15f, cy + s * 0.45f, cx + s * 0.15f, cy + s, dark);
      break;
    case TSymbol::Flame:
      Draw_Polygon(p,
                   {{cx, cy - s},
                    {cx + s * 0.35f, cy - s * 0.3f},
                    {cx + s * 0.7f, cy + s * 0.3f},
                    {cx + s * 0.4f, cy + s},
                    {cx - s * 0.4f, cy + s},
                    {cx - s * 0.7f, cy + s * 0.3f},
                    {cx - s * 0.2f, cy - s * 0.2f}},
                   c);
      // The pale core is a fixed colour and does not follow c.
      Draw_Ellipse(p, cx, cy + s * 0.5f, s * 0.3f, s * 0.42f, Rgba(0xFFF0A0));
      break;
    case TSymbol::Drop:
      Draw_Disc(p, cx, cy + s * 0.3f, s * 0.6f, c);
      Draw_Polygon(p, {{cx, cy - s}, {cx + s * 0.55f, cy + s * 0.1f}, {cx - s * 0.55f, cy + s * 0.1f}}, c);
      break;
    case TSymbol::Skull:
      Draw_Ellipse(p, cx, cy - s * 0.15f, s * 0.7f, s * 0.65f, c);
      Draw_Rect(p, cx - s * 0.4f, cy + s * 0.3f, cx + s * 0.4f, cy + s * 0.8f, c);
      Draw_Disc(p, cx - s * 0.28f, cy - s * 0.1f, s * 0.18f, dark);
      Draw_Disc(p, cx + s * 0.28f, cy - s * 0.1f, s * 0.18f, dark);
      // Three dark lines at -0.2 s, 0 and 0.2 s divide the jaw into teeth. They must follow the
      // jaw's rectangle, which would hide them.
      for (int32_t k = -1; k <= 1; ++k)
        Draw_Line(p, cx + float(k) * s * 0.2f, cy + s * 0.45f, cx + float(k) * s * 0.2f, cy + s * 0.8f,
                  s * 0.06f, dark);
      break;
    case TSymbol::Eye:
      Draw_Ellipse(p, cx, cy, s, s * 0.5f, c);
      Draw_Disc(p, cx, cy, s * 0.35f, dark);
      Draw_Disc(p, cx - s * 0.1f, cy - s * 0.1f, s * 0.1f, Rgba(0xFFFFFF));
      break;
    case TSymbol::Leaf:
      Draw_Ellipse(p, cx, cy, s * 0.45f, s * 0.9f, c);
      Draw_Line(p, cx, cy - s * 0.8f, cx, cy + s, s * 0.08f, dark);
      break;
    case TSymbol::Bolt:
      Draw_Polygon(p,
                   {{cx + s * 0.2f, cy - s},
                    {cx - s * 0.5f, cy + s * 0.1f},
                    {cx - s * 0.05f, cy + s * 0.1f},
                    {cx - s * 0.25f, cy + s},
                    {cx + s * 0.5f, cy - s * 0.15f},
                    {cx + s * 0.05f, cy - s * 0.15f}},
                   c);
      break;
    case TSymbol::Sword:
      Draw_Polygon(p,
                   {{cx, cy - s},
                    {cx + s * 0.12f, cy - s * 0.8f},
                    {cx + s * 0.12f, cy + s * 0.4f},
                    {cx - s * 0.12f, cy + s * 0.4f},
                    {cx - s * 0.12f, cy - s * 0.8f}},
                   c);
      Draw_Rect(p, cx - s * 0.45f, cy + s * 0.4f, cx + s * 0.45f, cy + s * 0.52f, c);
      Draw_Rect(p, cx - s * 0.08f, cy + s * 0.52f, cx + s * 0.08f, cy + s * 0.9f, dark);
      Draw_Disc(p, cx, cy + s * 0.95f, s * 0.1f, c);
      break;
    case TSymbol::Crown:
      Draw_Polygon(p,
                   {{cx - s * 0.8f, cy + s * 0.5f},
                    {cx - s * 0.8f, cy - s * 0.5f},
                    {cx - s * 0.4f, cy},
                    {cx, cy - s * 0.7f},
                    {cx + s * 0.4f, cy},
                    {cx + s * 0.8f, cy - s * 0.5f},
                    {cx + s * 0.8f, cy + s * 0.5f}},
                   c);
      break;
    case TSymbol::Tree:
      // The trunk is brown whatever c is. It goes first, and the crown covers its top from 0.2 s
      // to 0.4 s.
      Draw_Rect(p, cx - s * 0.12f, cy + s * 0.2f, cx + s * 0.12f, cy + s, Rgba(0x6A4A2A));
      Draw_Polygon(p, {{cx, cy - s}, {cx + s * 0.7f, cy + s * 0.4f}, {cx - s * 0.7f, cy + s * 0.4f}}, c);
      break;
    case TSymbol::Heart:
      Draw_Disc(p, cx - s * 0.35f, cy - s * 0.2f, s * 0.42f, c);
      Draw_Disc(p, cx + s * 0.35f, cy - s * 0.2f, s * 0.42f, c);
      Draw_Polygon(p, {{cx - s * 0.75f, cy}, {cx + s * 0.75f, cy}, {cx, cy + s * 0.85f}}, c);
      break;
    case TSymbol::Arrow:
      // The shaft ends at (0.4 s, -0.4 s), just past the middle of the head's base at (0.35 s,
      // -0.35 s), so shaft and head join. The arrow points up and to the right.
      Draw_Line(p, cx - s * 0.7f, cy + s * 0.7f, cx + s * 0.4f, cy - s * 0.4f, s * 0.14f, c);
      Draw_Polygon(p,
                   {{cx + s * 0.8f, cy - s * 0.8f},
                    {cx + s * 0.15f, cy - s * 0.55f},
                    {cx + s * 0.55f, cy - s * 0.15f}},
                   c);
      break;
    // Any symbol without a case of its own ends here, TSymbol::Sun among them, and is drawn as a
    // disc with eight rays 45 degrees apart. The rays start at 0.6 s, leaving a gap around the
    // disc of 0.5 s.
    default: {
      Draw_Disc(p, cx, cy, s * 0.5f, c);
      for (int32_t k = 0; k < 8; ++k) {
        const float a = float(k) * kPi / 4;
        Draw_Line(p, cx + std::cos(a) * s * 0.6f, cy + std::sin(a) * s * 0.6f, cx + std::cos(a) * s,
                  cy + std::sin(a) * s, s * 0.12f, c);
      }
      break;
    }
  }
}

// The points run from the top left corner to the right, down the right side to the tip and back up
// the left side, so they can be filled as one polygon.
std::vector<TPoint2> Shield_Outline(float x, float y, float w, float h) {
  std::vector<TPoint2> points{{x, y}, {x + w, y}};
  // The lower half narrows to a point along two curves.
  for (int32_t k = 0; k <= 12; ++k) {
    // At t = 0 the point is on the right side at 45 percent of the height, and at t = 1 it is the
    // tip at the bottom middle. Halfway it is 0.146 w in from the side and 0.839 h down, so the
    // side bulges outwards.
    const float t = float(k) / 12;
    points.push_back(
        {x + w - w / 2 * (1 - std::cos(t * kPi / 2)), y + h * 0.45f + h * 0.55f * std::sin(t * kPi / 2)});
  }
  // The left side is the mirror image, walked backwards to continue from the tip. The tip is added
  // by both loops, so two of the 28 points coincide.
  for (int32_t k = 12; k >= 0; --k) {
    const float t = float(k) / 12;
    points.push_back(
        {x + w / 2 * (1 - std::cos(t * kPi / 2)), y + h * 0.45f + h * 0.55f * std::sin(t * kPi / 2)});
  }
  return points;
}

TPicture Picture_Greyed(const TPicture& picture) {
  TPicture out = picture;
  for (int32_t y = 0; y < out.Height(); ++y)
    for (int32_t x = 0; x < out.Width(); ++x) {
      TRgba& p = out.At(x, y);
      // The weights add up to 1 and follow the eye's greater sensitivity to green. The factor 0.6
      // then dims the result, so white becomes 0.6. Alpha is not touched, and the shape keeps its
      // soft edges.
      const float grey = (p.r * 0.3f + p.g * 0.59f + p.b * 0.11f) * 0.6f;
      p.r = p.g = p.b = grey;
    }
  return out;
}

TPicture Picture_Lightened(const TPicture& picture) {
  TPicture out = picture;
  for (int32_t y = 0; y < out.Height(); ++y)
    for (int32_t x = 0; x < out.Width(); ++x) {
      TRgba& p = out.At(x, y);
      // The added 0.12 lifts even black, which scaling alone would leave as it is. Channels from
      // 0.704 upwards reach the limit of 1, and alpha stays unchanged.
      p.r = std::min(1.0f, p.r * 1.25f + 0.12f), p.g = std::min(1.0f, p.g * 1.25f + 0.12f);
      p.b = std::min(1.0f, p.b * 1.25f + 0.12f);
    }
  return out;
}
