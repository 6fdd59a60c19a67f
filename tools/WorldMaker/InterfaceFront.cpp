// The pictures of the front screens' windows (loading, main menu, the new-game screens, saves,
// options, credits, top scores, achievements): buttons in their states, panels, frames, bars and
// the emblems drawn on them, all under the interface folder's "Windows\Front\".
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/WorldMaker/InterfaceKit.h"
#include "tools/WorldMaker/WorldMaker.h"

namespace {

// Draws the front screens' widgets in code and queues their writing as named jobs.
// InterfaceFront_AddJobs walks small tables of names, sizes, materials and emblem functions and
// adds lambdas that hold copies of their table rows, so nothing is painted until a job runs. A
// running job builds a TPicture with one of the helpers here and hands it to Write, or straight to
// World_WritePicture for files outside the front folder. Emblems share one signature, TEmblem, so
// a button painter can take whichever sign it is given and colour it through StateInk. A job stops
// at its first failed write and returns false, leaving earlier files in place.
const char* const kFolder = "Interface/Windows/Front/";
// The state loops below write one file per entry, so an entry added here adds a file to every
// button set that loops over it.
constexpr TUiButtonState kStates[] = {TUiButtonState::Normal, TUiButtonState::Hover, TUiButtonState::Pressed,
                                      TUiButtonState::Disabled};

bool Write(const std::string& out, const std::string& name, const TPicture& picture) {
  // The name is joined directly to the folder, which is why kFolder ends in a slash, and the
  // extension is added here, so callers pass bare names such as "check_on".
  return World_WritePicture(out, kFolder + name + ".dds", picture, TDxt::Dxt5);
}

// The glow and shading a button state gives an emblem drawn on a plain plate.
TRgba StateInk(TUiButtonState state, const TRgba& ink) {
  // Hover and pressed derive from the emblem's own ink, but disabled ignores it and returns one
  // fixed grey, so disabled emblems look alike whatever their colour. An unlisted state falls back
  // to the plain ink.
  switch (state) {
    case TUiButtonState::Hover:
      return Rgba_Mix(ink, Rgba(0xfff0c0), 0.35f);
    case TUiButtonState::Pressed:
      return Rgba_Scale(ink, 0.8f);
    case TUiButtonState::Disabled:
      return Rgba(0x777777);
    case TUiButtonState::Normal:
    default:
      return ink;
  }
}

using TEmblem = void (*)(TPicture&, float cx, float cy, float size, const TRgba& ink);

// The tip reaches 0.45 of the size to the left and the base only 0.3 to the right, which keeps the
// triangle's centre of mass within 0.05 of the size from cx. The other arrows balance their shapes
// in the same manner.
void ArrowLeft(TPicture& p, float cx, float cy, float s, const TRgba& ink) {
  Draw_Polygon(p, {{cx - s * 0.45f, cy}, {cx + s * 0.3f, cy - s * 0.42f}, {cx + s * 0.3f, cy + s * 0.42f}},
               ink);
}
void ArrowRight(TPicture& p, float cx, float cy, float s, const TRgba& ink) {
  Draw_Polygon(p, {{cx + s * 0.45f, cy}, {cx - s * 0.3f, cy - s * 0.42f}, {cx - s * 0.3f, cy + s * 0.42f}},
               ink);
}
void ArrowUp(TPicture& p, float cx, float cy, float s, const TRgba& ink) {
  Draw_Polygon(p, {{cx, cy - s * 0.4f}, {cx + s * 0.42f, cy + s * 0.3f}, {cx - s * 0.42f, cy + s * 0.3f}},
               ink);
}
void ArrowDown(TPicture& p, float cx, float cy, float s, const TRgba& ink) {
  Draw_Polygon(p, {{cx, cy + s * 0.4f}, {cx + s * 0.42f, cy - s * 0.3f}, {cx - s * 0.42f, cy - s * 0.3f}},
               ink);
}
void Tick(TPicture& p, float cx, float cy, float s, const TRgba& ink) {
  // The short stroke ends at 0.1 left of centre and the long one starts at 0.14 left on the same
  // height, so the two overlap and close the corner of the tick.
  Draw_Line(p, cx - s * 0.38f, cy, cx - s * 0.1f, cy + s * 0.3f, s * 0.16f, ink);
  Draw_Line(p, cx - s * 0.14f, cy + s * 0.3f, cx + s * 0.4f, cy - s * 0.34f, s * 0.16f, ink);
}
void Cross(TPicture& p, float cx, float cy, float s, const TRgba& ink) {
  Draw_Line(p, cx - s * 0.32f, cy - s * 0.32f, cx + s * 0.32f, cy + s * 0.32f, s * 0.15f, ink);
  Draw_Line(p, cx - s * 0.32f, cy + s * 0.32f, cx + s * 0.32f, cy - s * 0.32f, s * 0.15f, ink);
}

// A round plate with an emblem, for arrows and the small icon buttons.
TPicture RoundButton(int32_t size, TUiButtonState state, TEmblem emblem, const TRgba& ink) {
  TPicture p = Ui_Button(size, size, state);
  // The square button serves only as a source of face colours; they are copied into a second
  // picture through a circular mask.
  TPicture round(size, size);
  const float r = float(size) * 0.5f;
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      // Distance is measured from the pixel's centre, hence the added half, so the circle stays
      // symmetric for even and odd sizes.
      const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
      // Coverage falls from 1 to 0 over the last pixel of the edge. With size 52, r is 26: pixels
      // up to 24.5 from the centre are solid and those from 25.5 outwards are left untouched.
      const float cover = std::clamp(r - 0.5f - d, 0.0f, 1.0f);
      TRgba c = p.At(x, y);
      // The plate's own alpha is dropped so that the outline of the round button comes from cover
      // alone.
      c.a = 1;
      // The gold ring takes the outer 3.5 pixels and fades from 1.2 at the top towards 0.7 at the
      // bottom. The dark edge is tested after it because its range lies inside the ring's and must
      // win.
      if (d > r - 3.5f) c = Rgba_Scale(Rgba(0x9c7a3c), 1.2f - float(y) / float(size) * 0.5f);
      if (d > r - 1.5f) c = Rgba(0x1e140a);
      round.Blend(x, y, c, cover);
    }
  // A null emblem yields a bare plate. A pressed emblem sits one pixel lower, and its size is 0.55
  // of the button's, 28.6 for a 52 pixel one.
  if (emblem)
    emblem(round, r, r + (state == TUiButtonState::Pressed ? 1.0f : 0.0f), float(size) * 0.55f,
           StateInk(state, ink));
  return round;
}

// The 100 x 100 buttons of the options screen: a 70 x 70 plate in the middle.
TPicture SquareButton(TUiButtonState state, TEmblem emblem, const TRgba& ink) {
  TPicture p(100, 100);
  // An offset of 15 centres the 70 pixel plate, since 15 + 70 + 15 makes 100. The emblem is then
  // placed by the full canvas's middle, and unlike in RoundButton it must not be null.
  p.Paste(Ui_Button(70, 70, state), 15, 15);
  emblem(p, 50, state == TUiButtonState::Pressed ? 51.0f : 50.0f, 46, StateInk(state, ink));
  return p;
}

// The hero plates: a tall panel with the hero's sign painted on it.
void KnightSign(TPicture& p, float cx, float cy, float s, const TRgba& ink) {
  // A heater shield with a sword behind it.
  Draw_Line(p, cx, cy - s * 0.62f, cx, cy + s * 0.62f, s * 0.07f, Rgba(0xd8d8e0));
  // The guard spans 0.42 to 0.37 above the centre, clear of the shield's top edge at 0.3. The
  // blade is drawn before the shield, so only its two ends stay visible.
  Draw_Rect(p, cx - s * 0.2f, cy - s * 0.42f, cx + s * 0.2f, cy - s * 0.37f, Rgba(0xb08a3c));
  std::vector<TPoint2> shield;
  // The outline runs left to right along the flat top, then follows a half ellipse from the right
  // side through the bottom to the left. Both parts must keep this direction or the polygon would
  // cross itself.
  for (int32_t i = 0; i <= 16; ++i) {
    const float t = float(i) / 16.0f;
    shield.push_back({cx - s * 0.32f + s * 0.64f * t, cy - s * 0.3f});
  }
  for (int32_t i = 0; i <= 16; ++i) {
    const float a = 3.14159265f * float(i) / 16.0f;
    shield.push_back({cx + std::cos(a) * s * 0.32f, cy - s * 0.05f + std::sin(a) * s * 0.45f});
  }
  Draw_Polygon(p, shield, Rgba(0x1e140a));
  // The same points are shrunk to 88 percent about a spot slightly above the centre and filled
  // again, leaving the first fill as a dark rim. At size 190 the rim is about 7 pixels wide at the
  // sides and 10 at the bottom.
  for (TPoint2& q : shield) q = {cx + (q.x - cx) * 0.88f, cy - s * 0.04f + (q.y - cy + s * 0.04f) * 0.88f};
  Draw_Polygon(p, shield, ink);
  Draw_Rect(p, cx - s * 0.035f, cy - s * 0.25f, cx + s * 0.035f, cy + s * 0.3f, Rgba(0xe8d7a0));
  Draw_Rect(p, cx - s * 0.22f, cy - s * 0.06f, cx + s * 0.22f, cy + s * 0.01f, Rgba(0xe8d7a0));
}
void BaronessSign(TPicture& p, float cx, float cy, float s, const TRgba& ink) {
  // A crown over a rose.
  std::vector<TPoint2> crown = {{cx - s * 0.36f, cy - s * 0.12f}, {cx - s * 0.36f, cy - s * 0.44f},
                                {cx - s * 0.18f, cy - s * 0.26f}, {cx, cy - s * 0.52f},
                                {cx + s * 0.18f, cy - s * 0.26f}, {cx + s * 0.36f, cy - s * 0.44f},
                                {cx + s * 0.36f, cy - s * 0.12f}};
  Draw_Polygon(p, crown, Rgba(0xd9b04a));
  // Each ball sits 0.02 of the size above its crown point, the middle point being the taller one.
  // Comparing with zero exactly works because x takes the literal values of the list.
  for (float x : {-0.36f, 0.0f, 0.36f})
    Draw_Disc(p, cx + s * x, cy - s * (x == 0 ? 0.54f : 0.46f), s * 0.05f, ink);
  Draw_Line(p, cx, cy + s * 0.1f, cx, cy + s * 0.62f, s * 0.05f, Rgba(0x3d6b2a));
  Draw_Ellipse(p, cx + s * 0.12f, cy + s * 0.4f, s * 0.12f, s * 0.05f, Rgba(0x4f8a34));
  // Five petals stand 1.2566 radians, or 72 degrees, apart around the bloom's centre. They come
  // after the stem to hide its top, and before the two centre discs, which would otherwise be
  // covered.
  for (int32_t i = 0; i < 5; ++i) {
    const float a = float(i) * 1.2566f;
    Draw_Disc(p, cx + std::cos(a) * s * 0.12f, cy + s * 0.08f + std::sin(a) * s * 0.12f, s * 0.13f,
              Rgba_Scale(ink, 0.8f));
  }
  Draw_Disc(p, cx, cy + s * 0.08f, s * 0.1f, ink);
  Draw_Disc(p, cx, cy + s * 0.08f, s * 0.05f, Rgba_Scale(ink, 0.6f));
}
void MysticSign(TPicture& p, float cx, float cy, float s, const TRgba& ink) {
  // A crescent and a star over a staff.
  Draw_Line(p, cx, cy - s * 0.2f, cx, cy + s * 0.62f, s * 0.06f, Rgba(0x6b4a2a));
  // The crescent is what remains of the outer circle once a smaller one, shifted right and up, is
  // taken away. The shift of about 0.134 of the size exceeds the 0.04 difference in radii, so the
  // horns open to the upper right, where the star is placed later.
  const float ox = cx, oy = cy - s * 0.3f, outer = s * 0.3f;
  const float ix = cx + s * 0.12f, iy = cy - s * 0.36f, inner = s * 0.26f;
  // The box around the outer circle is widened by a pixel on each side because the conversion to
  // integer cuts off fractions and could lose part of the soft edge.
  for (int32_t y = int32_t(oy - outer) - 1; y <= int32_t(oy + outer) + 1; ++y)
    for (int32_t x = int32_t(ox - outer) - 1; x <= int32_t(ox + outer) + 1; ++x) {
      int32_t hits = 0;
      for (int32_t k = 0; k < 16; ++k) {
        // Sixteen samples per pixel lie on a 4 by 4 grid at offsets 0.125, 0.375, 0.625 and 0.875.
        // A pixel with 8 hits is blended at half strength, which smooths both arcs at once.
        const float px = float(x) + (float(k % 4) + 0.5f) / 4, py = float(y) + (float(k / 4) + 0.5f) / 4;
        hits += std::hypot(px - ox, py - oy) <= outer && std::hypot(px - ix, py - iy) > inner;
      }
      p.Blend(x, y, ink, float(hits) / 16);
    }
  Draw_Star(p, cx + s * 0.16f, cy - s * 0.38f, s * 0.13f, s * 0.055f, 5, Rgba(0xfff2b0));
  Draw_Disc(p, cx, cy - s * 0.02f, s * 0.06f, Rgba(0x9fd8ff));
}

TPicture HeroButton(TUiButtonState state, TEmblem sign, const TRgba& ink, uint32_t seed) {
  // The two sheets get neighbouring seeds so that stone and parchment do not share one. The inner
  // sheet is 40 smaller each way and pasted at 20, leaving an even stone border.
  TPicture p = Ui_Panel(240, 320, TUiMaterial::Stone, seed, 14);
  TPicture inner = Ui_Panel(200, 280, TUiMaterial::Parchment, seed + 1, 10);
  p.Paste(inner, 20, 20);
  sign(p, 120, 165, 190, StateInk(state, ink));
  // This factor covers the whole picture, sign included, on top of what StateInk already did. A
  // pressed sign's ink is therefore scaled by 0.8 and then by 0.85, about 0.68 in total.
  const float light = state == TUiButtonState::Hover ? 1.2f : state == TUiButtonState::Pressed ? 0.85f : 1.0f;
  for (int32_t y = 0; y < p.Height(); ++y)
    for (int32_t x = 0; x < p.Width(); ++x) {
      TRgba& c = p.At(x, y);
      c = Rgba_Scale(c, light);
      if (state == TUiButtonState::Disabled) {
        // The weights add up to 1, so a grey pixel keeps its level here and is then dimmed to 0.7.
        // A channel of 119 ends near 83, and alpha is carried over so the corners keep their
        // shape.
        const float g = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
        c = {g * 0.7f, g * 0.7f, g * 0.7f, c.a};
      }
    }
  if (state == TUiButtonState::Hover || state == TUiButtonState::Pressed) {
    // The rim is laid on after the brightness pass so its gold is the same for hover and pressed.
    // Its size and corner value repeat those of the stone panel and have to change with them.
    const TPicture rim = Ui_Frame(240, 320, 5, Rgba(0xffd27a), 14);
    for (int32_t y = 0; y < 320; ++y)
      for (int32_t x = 0; x < 240; ++x) p.Blend(x, y, rim.At(x, y), 1);
  }
  return p;
}

// A check box picture: a sunken cell, checked ones carry a tick.
TPicture CheckPicture(bool checked, bool pressed, bool disabled) {
  TPicture p = Ui_Slot(34, 34, disabled ? Rgba(0x6a6a6a) : Rgba(0xb08a3c));
  // The cell is brightened before the tick is drawn, so a pressed box lights up while its tick
  // keeps the same colour.
  if (pressed)
    for (int32_t y = 0; y < 34; ++y)
      for (int32_t x = 0; x < 34; ++x) p.At(x, y) = Rgba_Scale(p.At(x, y), 1.25f);
  if (checked) Tick(p, 17, 16, 30, disabled ? Rgba(0x9a9a9a) : Rgba(0xf0d070));
  return p;
}

// A slider knob of the scroll bars.
TPicture Slider(int32_t w, int32_t h, bool hover) {
  TPicture p = Ui_Button(w, h, hover ? TUiButtonState::Hover : TUiButtonState::Normal, TUiMaterial::Stone);
  // The longer side decides the direction of travel, and the grip lines run across it. A square
  // knob counts as a horizontal one.
  const bool tall = h > w;
  for (int32_t k = -1; k <= 1; ++k) {
    // Three lines stand 5 pixels apart around the middle: a knob 52 tall gets them at 21, 26 and
    // 31.
    const float c = (tall ? float(h) : float(w)) * 0.5f + float(k) * 5;
    if (tall)
      Draw_Line(p, float(w) * 0.28f, c, float(w) * 0.72f, c, 1.6f, Rgba(0x1e140a, 0.8f));
    else
      Draw_Line(p, c, float(h) * 0.28f, c, float(h) * 0.72f, 1.6f, Rgba(0x1e140a, 0.8f));
  }
  return p;
}

// A sunken groove the scroll bars run in.
TPicture Track(int32_t w, int32_t h) {
  TPicture p = Ui_Slot(w, h, Rgba(0x6b5430));
  return p;
}

// A red cloth ribbon for screen titles, with folded tails.
TPicture Ribbon(int32_t w, int32_t h) {
  TPicture p(w, h);
  const float fw = float(w), fh = float(h), tail = fh * 0.9f;
  // The last point is pulled inwards to 0.35 of the tail, which cuts the notch of a swallowtail.
  // The second polygon mirrors this one at the right end.
  Draw_Polygon(p, {{0, fh * 0.25f}, {tail, fh * 0.25f}, {tail, fh}, {0, fh}, {tail * 0.35f, fh * 0.62f}},
               Rgba(0x5e1414));
  Draw_Polygon(
      p,
      {{fw, fh * 0.25f}, {fw - tail, fh * 0.25f}, {fw - tail, fh}, {fw, fh}, {fw - tail * 0.35f, fh * 0.62f}},
      Rgba(0x5e1414));
  // The body is painted after the tails and overlaps their inner parts. For 680 by 84 it covers
  // columns 45 to 634 and rows 0 to 68, so the tails hang out below it.
  for (int32_t y = 0; y < h - int32_t(fh * 0.18f); ++y)
    for (int32_t x = int32_t(tail * 0.6f); x < w - int32_t(tail * 0.6f); ++x) {
      const float t = float(y) / (fh * 0.82f);
      // The second noise coordinate is constant, so the value changes only along x and the folds
      // run straight down the cloth.
      const float fold = Noise_Fractal(77, float(x) / 40, 0.5f, 64, 3) * 0.25f;
      TRgba c = Rgba_Scale(Rgba(0x9a2222), 1.15f - 0.45f * t - fold);
      // Gold replaces the cloth in the top four and the bottom five rows; at height 84 those are
      // rows 0 to 3 and 64 to 68.
      if (y < 4 || y > int32_t(fh * 0.82f) - 5) c = Rgba(0xc9a048);
      p.Blend(x, y, c, 1);
    }
  Picture_Shade(p, 0.3f);
  return p;
}

// The game's crest for the main menu: a shield with crossed swords and a thorn vine.
TPicture Crest(int32_t size) {
  TPicture p(size, size);
  const float s = float(size), c = s * 0.5f;
  // The two passes mirror each other about the middle through dir. They precede the shield, which
  // covers the crossing.
  for (float dir : {-1.0f, 1.0f}) {
    Draw_Line(p, c - dir * s * 0.4f, s * 0.12f, c + dir * s * 0.38f, s * 0.86f, s * 0.045f, Rgba(0xcfd3da));
    Draw_Line(p, c - dir * s * 0.1f, s * 0.66f, c + dir * s * 0.05f, s * 0.79f, s * 0.06f, Rgba(0xb08a3c));
  }
  std::vector<TPoint2> shield;
  for (int32_t i = 0; i <= 20; ++i) shield.push_back({s * 0.22f + s * 0.56f * float(i) / 20.0f, s * 0.18f});
  for (int32_t i = 0; i <= 20; ++i) {
    const float a = 3.14159265f * float(i) / 20.0f;
    shield.push_back({c + std::cos(a) * s * 0.28f, s * 0.42f + std::sin(a) * s * 0.44f});
  }
  Draw_Polygon(p, shield, Rgba(0xc9a048));
  // Shrinking the outline to 86 percent about the picture's middle leaves a gold rim, about 10
  // pixels wide at the sides for a 256 pixel crest.
  for (TPoint2& q : shield) q = {c + (q.x - c) * 0.86f, s * 0.5f + (q.y - s * 0.5f) * 0.86f};
  Draw_Polygon(p, shield, Rgba(0x233d6b));
  // The thorn vine across the field.
  for (int32_t i = 0; i < 60; ++i) {
    // The vine spans 0.28 to 0.72 of the width, inside the blue field's 0.26 to 0.74. At size 256
    // the discs are about 1.9 pixels apart with a radius of 3.6, so they merge into one stroke.
    const float t = float(i) / 59.0f, x = s * 0.28f + t * s * 0.44f;
    const float y = s * 0.5f + std::sin(t * 9.0f) * s * 0.06f;
    Draw_Disc(p, x, y, s * 0.014f, Rgba(0x3e6b2e));
    // This picks steps 3, 9, 15 and so on to 57, giving ten evenly spaced thorns.
    if (i % 6 == 3)
      Draw_Polygon(p, {{x, y - s * 0.01f}, {x + s * 0.012f, y - s * 0.045f}, {x + s * 0.02f, y}},
                   Rgba(0x2c4a20));
  }
  Draw_Disc(p, c, s * 0.36f, s * 0.05f, Rgba(0xb8202a));
  Draw_Disc(p, c, s * 0.36f, s * 0.025f, Rgba(0x7a1016));
  // Shading comes before the outline so that the outline's dark colour is not shaded with the
  // rest.
  Picture_Shade(p, 0.35f);
  Picture_Outline(p, Rgba(0x140c06));
  return p;
}

// The progress bar's fill: molten gold, brighter in the middle.
TPicture BarFill() {
  TPicture p(256, 16);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 256; ++x) {
      // The distance is 1 on rows 0 and 15 and about 0.07 on the two middle rows. Squaring it
      // keeps the bright core broad, and as x plays no part the bar can be cut at any length.
      const float t = std::fabs(float(y) - 7.5f) / 7.5f;
      p.At(x, y) = Rgba_Mix(Rgba(0xffe08a), Rgba(0x9a5a10), t * t);
    }
  return p;
}

// A sunken bed for a bar, with a rim.
TPicture BarBed(int32_t w, int32_t h) {
  TPicture p = Ui_Slot(w, h, Rgba(0xb08a3c));
  return p;
}

// A line of gold with a diamond in the middle, under headings.
TPicture Separator(int32_t w) {
  TPicture p(w, 16);
  const float fw = float(w);
  for (int32_t x = 0; x < w; ++x) {
    // The fourth power holds the line nearly solid for most of its length and fades it at the
    // ends: halfway out the alpha is still 0.94, at the very end 0.
    const float t = std::fabs(float(x) - fw * 0.5f) / (fw * 0.5f), a = 1 - t * t * t * t;
    p.Blend(x, 6, Rgba(0xe0bc60, a), 1);
    p.Blend(x, 7, Rgba(0xc9a048, a), 1);
    p.Blend(x, 8, Rgba(0x3a2410, a * 0.8f), 1);
  }
  // The diamonds follow the line so that they cover its middle, and the red one is set inside the
  // gold to leave a border.
  Draw_Polygon(p, {{fw * 0.5f - 12, 8}, {fw * 0.5f, 1}, {fw * 0.5f + 12, 8}, {fw * 0.5f, 15}},
               Rgba(0xc9a048));
  Draw_Polygon(p, {{fw * 0.5f - 6, 8}, {fw * 0.5f, 4}, {fw * 0.5f + 6, 8}, {fw * 0.5f, 12}}, Rgba(0x9a2222));
  return p;
}

// A rolled parchment strip: the tips frame.
TPicture Scroll(int32_t w, int32_t h, uint32_t seed) {
  TPicture p(w, h);
  // The sheet is inset by 12 at the sides and 6 above and below, while the rolls drawn next take
  // the full height and so stand out past it.
  p.Paste(Ui_Panel(w - 24, h - 12, TUiMaterial::Parchment, seed, 6), 12, 6);
  for (float x : {6.0f, float(w) - 6.0f}) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t dx = -6; dx <= 6; ++dx) {
        // Squaring the offset makes the shading symmetric, 1.1 in the middle of a roll and 0.5 at
        // its edges, which makes the flat strip look round.
        const float t = float(dx) / 6.0f;
        p.Blend(int32_t(x) + dx, y, Rgba_Scale(Rgba(0xcdb88a), 1.1f - t * t * 0.6f), 1);
      }
  }
  return p;
}

// A trash-can sign for the delete button.
void TrashSign(TPicture& p, float cx, float cy, float s, const TRgba& ink) {
  // The lid ends 0.24 above the centre and the can starts at 0.2, so the plate shows through as a
  // gap. The ribs use a fixed dark colour and do not follow the state's ink.
  Draw_Rect(p, cx - s * 0.32f, cy - s * 0.34f, cx + s * 0.32f, cy - s * 0.24f, ink);
  Draw_Rect(p, cx - s * 0.1f, cy - s * 0.42f, cx + s * 0.1f, cy - s * 0.34f, ink);
  Draw_Polygon(p,
               {{cx - s * 0.26f, cy - s * 0.2f},
                {cx + s * 0.26f, cy - s * 0.2f},
                {cx + s * 0.2f, cy + s * 0.4f},
                {cx - s * 0.2f, cy + s * 0.4f}},
               ink);
  for (float x : {-0.1f, 0.0f, 0.1f})
    Draw_Line(p, cx + s * x, cy - s * 0.12f, cx + s * x, cy + s * 0.3f, s * 0.04f, Rgba(0x1e140a));
}

// A blank shield shown where the chosen coat of arms goes.
TPicture CoatBlank() {
  TPicture p(54, 54);
  std::vector<TPoint2> shield;
  // The top edge runs from 8 to 46 and the arc, centred on 27 with a half width of 19, meets the
  // same two sides. Its lowest point is 49, which leaves room for the outline inside the 54
  // pixels.
  for (int32_t i = 0; i <= 10; ++i) shield.push_back({8 + 38 * float(i) / 10.0f, 6});
  for (int32_t i = 0; i <= 12; ++i) {
    const float a = 3.14159265f * float(i) / 12.0f;
    shield.push_back({27 + std::cos(a) * 19, 22 + std::sin(a) * 27});
  }
  Draw_Polygon(p, shield, Rgba(0x8a7a5a));
  Picture_Shade(p, 0.4f);
  Picture_Outline(p, Rgba(0x1e140a));
  return p;
}

// The top scores' table: a parchment sheet with a heading band and ten banded rows, 50 apart from
// 80 down.
TPicture ScoresBoard() {
  TPicture p = Ui_Panel(1160, 600, TUiMaterial::Parchment, 1733, 8);
  Draw_Rect(p, 12, 12, 1148, 68, Rgba(0x6b4a1c, 0.25f));
  // Stepping by two tints every other row and leaves the rest bare. A band starts 4 above its row
  // and is 48 high: row 0 covers 76 to 124, row 2 covers 176 to 224.
  for (int32_t i = 0; i < 10; i += 2)
    Draw_Rect(p, 12, 76 + float(i) * 50, 1148, 124 + float(i) * 50, Rgba(0x6b4a1c, 0.1f));
  for (float x : {80.0f, 290.0f, 520.0f, 660.0f, 780.0f, 900.0f})
    Draw_Rect(p, x - 2, 16, x, 580, Rgba(0x6b4a1c, 0.18f));
  return p;
}

// The achievements' board: ten by five sunken places, 100 apart, the first 40 in from the corner.
TPicture AchievementsBoard() {
  TPicture p = Ui_Panel(1080, 580, TUiMaterial::Parchment, 1811, 8);
  // One slot is drawn once and stamped fifty times. It begins at 34, six pixels before the place
  // it surrounds, and the last one ends at 1010 by 510, within the board.
  const TPicture slot = Ui_Slot(76, 76, Rgba(0xb08a3c));
  for (int32_t r = 0; r < 5; ++r)
    for (int32_t c = 0; c < 10; ++c)
      for (int32_t y = 0; y < 76; ++y)
        for (int32_t x = 0; x < 76; ++x) p.Blend(34 + c * 100 + x, 34 + r * 100 + y, slot.At(x, y), 1);
  return p;
}

// A candle on a brass dish, its wick at (40, 14), for the credits.
TPicture Candle() {
  TPicture p(80, 112);
  // Parts are painted from back to front. The darker ellipse lies 4 lower than the bright one and
  // shows as the dish's thickness.
  Draw_Ellipse(p, 40, 100, 38, 10, Rgba(0x6b4a1c));
  Draw_Ellipse(p, 40, 96, 36, 9, Rgba(0xc9a048));
  Draw_Rect(p, 26, 24, 54, 96, Rgba(0xeae0c8));
  Draw_Ellipse(p, 40, 24, 14, 4, Rgba(0xf6efdc));
  // The formula puts the drip at x 30 at height 36 and the one at 47 at about 56, so the two do
  // not line up.
  for (float x : {30.0f, 47.0f}) Draw_Ellipse(p, x, 36 + (x - 30) * 1.2f, 3, 10, Rgba(0xf6efdc));
  Draw_Line(p, 40, 24, 40, 13, 2, Rgba(0x2a1a10));
  Picture_Shade(p, 0.4f);
  return p;
}

// A black veil laid over the screen under an overlay window.
TPicture Veil() { return TPicture(16, 16, Rgba(0x000000, 0.55f)); }

// Veils that fade in from their top edge (a band under a screen's foot) or from both sides (a
// column down the middle).
TPicture VeilFade(bool across) {
  // Only the fading direction needs 256 steps; the other side is constant and is kept at 16.
  TPicture p(across ? 256 : 16, across ? 16 : 256);
  for (int32_t y = 0; y < p.Height(); ++y)
    for (int32_t x = 0; x < p.Width(); ++x) {
      // Across, t rises from near 0 at both sides to near 1 in the middle; down, it goes from
      // exactly 0 on the first row to 1 on the last.
      const float t = across ? 1 - std::fabs(float(x) - 127.5f) / 128 : float(y) / 255;
      // Full strength is reached at 0.3 or 0.45 of the way, so the column is even from x 38 to 217
      // and the band from row 115 to its foot.
      const float ramp = std::clamp(t / (across ? 0.3f : 0.45f), 0.0f, 1.0f);
      // The cubic eases in and out, so no visible line marks where the fade starts or stops. Half
      // way up the ramp the alpha is 0.31, and it never exceeds 0.62.
      p.At(x, y) = Rgba(0x000000, 0.62f * ramp * ramp * (3 - 2 * ramp));
    }
  return p;
}

// A row of the saves list and its glow when chosen: 802 x 86, the screen writes the texts on it.
TPicture SaveRow() {
  TPicture p = Ui_Panel(802, 86, TUiMaterial::DarkWood, 2027, 8);
  Draw_Rect(p, 30, 40, 772, 41, Rgba(0xc9a048, 0.35f));
  return p;
}
// Size and corner value match SaveRow, so the glow can be laid over a row at the same position.
// The faint wash tints the row's face as well as its edge.
TPicture SaveRowGlow() {
  TPicture p = Ui_Frame(802, 86, 6, Rgba(0xffd27a, 0.85f), 8);
  for (int32_t y = 0; y < 86; ++y)
    for (int32_t x = 0; x < 802; ++x) p.Blend(x, y, Rgba(0xffd27a), 0.06f);
  return p;
}

struct TButtonSet {
  std::string Name;
  int32_t Width, Height;
  TUiMaterial Material;
};

}  // namespace

// Queues the front pictures without drawing them. Jobs capture table rows by value, so each keeps
// its own sizes and function pointers until it is run.
void InterfaceFront_AddJobs(std::vector<TWorldJob>& jobs) {
  // Plain plates in four states: the widget sizes the layouts are drawn around.
  static const TButtonSet kPlates[] = {{"btn_menu", 380, 62, TUiMaterial::DarkWood},
                                       {"btn", 210, 56, TUiMaterial::DarkWood},
                                       {"btn_small", 150, 46, TUiMaterial::DarkWood},
                                       {"tab", 230, 52, TUiMaterial::Parchment},
                                       {"choice", 170, 50, TUiMaterial::DarkWood}};
  // One job writes a plate in its four states, and a failed write ends that job only by its false
  // result; the file name is the set's name, an underscore and the state's name.
  for (const TButtonSet& set : kPlates)
    jobs.push_back({"front " + set.Name, [set](const std::string& out) {
                      for (TUiButtonState state : kStates)
                        if (!Write(out, set.Name + "_" + Ui_ButtonStateName(state),
                                   Ui_Button(set.Width, set.Height, state, set.Material)))
                          return false;
                      return true;
                    }});

  struct TRound {
    const char* Name;
    // Used for both width and height, since RoundButton draws on a square.
    int32_t Size;
    TEmblem Emblem;
    uint32_t Ink;
  };
  static const TRound kRound[] = {
      {"arrow_left", 52, ArrowLeft, 0xe8d7a0},  {"arrow_right", 52, ArrowRight, 0xe8d7a0},
      {"scroll_up", 30, ArrowUp, 0xe8d7a0},     {"scroll_down", 30, ArrowDown, 0xe8d7a0},
      {"scroll_left", 30, ArrowLeft, 0xe8d7a0}, {"scroll_right", 30, ArrowRight, 0xe8d7a0},
      {"delete", 48, TrashSign, 0xd8c8a0}};
  for (const TRound& r : kRound)
    jobs.push_back({std::string("front ") + r.Name, [r](const std::string& out) {
                      for (TUiButtonState state : kStates)
                        if (!Write(out, std::string(r.Name) + "_" + Ui_ButtonStateName(state),
                                   RoundButton(r.Size, state, r.Emblem, Rgba(r.Ink))))
                          return false;
                      return true;
                    }});

  // Both buttons of a state are written in the same pass, eight files in all, and the || stops
  // before cancel if apply fails.
  jobs.push_back({"front square buttons", [](const std::string& out) {
                    for (TUiButtonState state : kStates) {
                      const std::string s = Ui_ButtonStateName(state);
                      if (!Write(out, "apply_" + s, SquareButton(state, Tick, Rgba(0xf0d070))) ||
                          !Write(out, "cancel_" + s, SquareButton(state, Cross, Rgba(0xd86050))))
                        return false;
                    }
                    return true;
                  }});

  struct THero {
    const char* Name;
    TEmblem Sign;
    uint32_t Ink;
  };
  static const THero kHeroes[] = {{"knight", KnightSign, 0x2a4f8f},
                                  {"baroness", BaronessSign, 0xb8202a},
                                  {"mystic", MysticSign, 0xe0c060}};
  // The ink also feeds the panel seed, so recolouring a sign changes the seed of its stone and
  // parchment too. The four states of a hero share the seed.
  for (const THero& h : kHeroes)
    jobs.push_back({std::string("front hero ") + h.Name, [h](const std::string& out) {
                      for (TUiButtonState state : kStates)
                        if (!Write(out, std::string("hero_") + h.Name + "_" + Ui_ButtonStateName(state),
                                   HeroButton(state, h.Sign, Rgba(h.Ink), Hash_U32(h.Ink))))
                          return false;
                      return true;
                    }});

  // The arguments are checked, pressed and disabled. Pressed is not combined with disabled here,
  // so six pictures cover the cases.
  jobs.push_back({"front check boxes", [](const std::string& out) {
                    return Write(out, "check_off", CheckPicture(false, false, false)) &&
                           Write(out, "check_on", CheckPicture(true, false, false)) &&
                           Write(out, "check_off_pressed", CheckPicture(false, true, false)) &&
                           Write(out, "check_on_pressed", CheckPicture(true, true, false)) &&
                           Write(out, "check_off_disabled", CheckPicture(false, false, true)) &&
                           Write(out, "check_on_disabled", CheckPicture(true, false, true));
                  }});

  // The knob's proportions choose its grip: 30 by 52 gets horizontal lines, 40 by 30 vertical
  // ones. Both tracks are 30 across, equal to the knobs' breadth.
  jobs.push_back({"front sliders", [](const std::string& out) {
                    return Write(out, "slider_v_normal", Slider(30, 52, false)) &&
                           Write(out, "slider_v_hover", Slider(30, 52, true)) &&
                           Write(out, "slider_h_normal", Slider(40, 30, false)) &&
                           Write(out, "slider_h_hover", Slider(40, 30, true)) &&
                           Write(out, "track_v", Track(30, 400)) && Write(out, "track_h", Track(400, 30));
                  }});

  // Panels: the window bodies, stretched a little by the layouts where they need to.
  struct TPanel {
    const char* Name;
    int32_t Width, Height;
    TUiMaterial Material;
    float Corner;
  };
  static const TPanel kPanels[] = {{"panel_menu", 460, 640, TUiMaterial::DarkWood, 16},
                                   {"panel_large", 1200, 880, TUiMaterial::DarkWood, 18},
                                   {"panel_medium", 760, 480, TUiMaterial::DarkWood, 16},
                                   {"page_large", 1080, 660, TUiMaterial::Parchment, 10},
                                   {"page_medium", 660, 300, TUiMaterial::Parchment, 10},
                                   {"page_list", 540, 760, TUiMaterial::Parchment, 10},
                                   {"name_field", 420, 44, TUiMaterial::Parchment, 8}};
  // The seed is made from width and height, so resizing a panel also changes its seed, and two
  // panels of equal size would get the same one.
  for (const TPanel& panel : kPanels)
    jobs.push_back({std::string("front ") + panel.Name, [panel](const std::string& out) {
                      return Write(
                          out, panel.Name,
                          Ui_Panel(panel.Width, panel.Height, panel.Material,
                                   Hash_U32(uint32_t(panel.Width), uint32_t(panel.Height)), panel.Corner));
                    }});

  // Pictures the screens load by name: the scenario rows' scroll and the saves' rows.
  jobs.push_back({"front rows", [](const std::string& out) {
                    return World_WritePicture(out, "Interface/Windows/Journal/BigScroll.DDS",
                                              Scroll(500, 76, 313), TDxt::Dxt5) &&
                           World_WritePicture(out, "Interface/Windows/SaveLoad/slot_save2.DDS", SaveRow(),
                                              TDxt::Dxt5) &&
                           World_WritePicture(out, "Interface/Windows/SaveLoad/slot_save_glow2.DDS",
                                              SaveRowGlow(), TDxt::Dxt5);
                  }});

  // The && chain writes in the listed order and skips everything after the first failure.
  jobs.push_back({"front ornaments", [](const std::string& out) {
                    return Write(out, "ribbon", Ribbon(680, 84)) && Write(out, "crest", Crest(256)) &&
                           Write(out, "separator", Separator(600)) &&
                           Write(out, "tips_scroll", Scroll(900, 120, 91)) &&
                           Write(out, "bar_fill", BarFill()) && Write(out, "bar_bed", BarBed(252, 27)) &&
                           Write(out, "coat_blank", CoatBlank()) && Write(out, "veil", Veil()) &&
                           Write(out, "veil_band", VeilFade(false)) &&
                           Write(out, "veil_column", VeilFade(true)) &&

                           Write(out, "frame_region", Ui_Slot(880, 620, Rgba(0x9c7a3c))) &&
                           Write(out, "slot_coat", Ui_Slot(74, 74, Rgba(0xb08a3c))) &&
                           Write(out, "scores_board", ScoresBoard()) && Write(out, "candle", Candle()) &&
                           Write(out, "achievements_board", AchievementsBoard());
                  }});
}
