// Pictures of the play screens (map, its menus, events, journal, buildings, camp, battle loading,
// battle menu and victory): panels, plates, buttons in their four states and the small signs the
// layouts of those screens name. Everything is cut from the interface kit and a few shapes.
#include "tools/WorldMaker/InterfacePlay.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/WorldMaker/InterfaceKit.h"
#include "tools/WorldMaker/Symbols.h"
#include "tools/WorldMaker/WorldMaker.h"

namespace {

constexpr float kPi = 3.14159265f;
const TRgba kGold = Rgba(0xE2C071), kDarkGold = Rgba(0x9C7A3C), kInk = Rgba(0x24160C);

// A sign drawn on a button or an icon.
using TSign = std::function<void(TPicture&, float cx, float cy, float size, const TRgba& colour)>;

// Draws the plate first and the sign over it, so the state's relighting in Ui_Button never touches
// the sign; the sign gets its own colour for each state instead. An empty sign leaves a plain
// button.
TPicture SignedButton(int32_t w, int32_t h, TUiButtonState state, TUiMaterial material, const TSign& sign) {
  TPicture p = Ui_Button(w, h, state, material);
  if (sign) {
    TRgba colour = state == TUiButtonState::Disabled ? Rgba(0x8a8a8a) : kGold;
    if (state == TUiButtonState::Hover) colour = Rgba(0xFFE7A8);
    // The sign sinks by 1.5 pixels together with the pressed plate. Its size is half of the
    // shorter side, so a 280 by 54 button hands the sign a size of 27.
    const float dy = state == TUiButtonState::Pressed ? 1.5f : 0.0f;
    sign(p, float(w) * 0.5f, float(h) * 0.5f + dy, float(std::min(w, h)) * 0.5f, colour);
  }
  return p;
}

// The symbol is captured by value, so the returned function can be stored in a picture list and
// called long after this call has ended.
TSign SymbolSign(TSymbol symbol) {
  return [symbol](TPicture& p, float cx, float cy, float size, const TRgba& c) {
    Symbol_Draw(p, symbol, cx, cy, size * 0.9f, c);
  };
}

// Like the other signs below, this one is laid out in fractions of s around the centre, so it
// scales with the button. For s = 20 each bar is 20 long and 4 thick.
void PlusSign(TPicture& p, float cx, float cy, float s, const TRgba& c) {
  Draw_Rect(p, cx - s * 0.5f, cy - s * 0.1f, cx + s * 0.5f, cy + s * 0.1f, c);
  Draw_Rect(p, cx - s * 0.1f, cy - s * 0.5f, cx + s * 0.1f, cy + s * 0.5f, c);
}
void MinusSign(TPicture& p, float cx, float cy, float s, const TRgba& c) {
  Draw_Rect(p, cx - s * 0.5f, cy - s * 0.1f, cx + s * 0.5f, cy + s * 0.1f, c);
}
// The base lies 0.3 s to the right of the centre and the tip 0.4 s to the left. The exit button of
// the building screen joins its shaft to this base, so moving the base opens a gap there.
void LeftSign(TPicture& p, float cx, float cy, float s, const TRgba& c) {
  Draw_Polygon(p, {{cx + s * 0.3f, cy - s * 0.5f}, {cx + s * 0.3f, cy + s * 0.5f}, {cx - s * 0.4f, cy}}, c);
}
void RightSign(TPicture& p, float cx, float cy, float s, const TRgba& c) {
  Draw_Polygon(p, {{cx - s * 0.3f, cy - s * 0.5f}, {cx + s * 0.4f, cy}, {cx - s * 0.3f, cy + s * 0.5f}}, c);
}
void UpSign(TPicture& p, float cx, float cy, float s, const TRgba& c) {
  Draw_Polygon(p, {{cx - s * 0.5f, cy + s * 0.3f}, {cx, cy - s * 0.4f}, {cx + s * 0.5f, cy + s * 0.3f}}, c);
}
void DownSign(TPicture& p, float cx, float cy, float s, const TRgba& c) {
  Draw_Polygon(p, {{cx - s * 0.5f, cy - s * 0.3f}, {cx + s * 0.5f, cy - s * 0.3f}, {cx, cy + s * 0.4f}}, c);
}
void CloseSign(TPicture& p, float cx, float cy, float s, const TRgba& c) {
  Draw_Line(p, cx - s * 0.4f, cy - s * 0.4f, cx + s * 0.4f, cy + s * 0.4f, s * 0.18f, c);
  Draw_Line(p, cx - s * 0.4f, cy + s * 0.4f, cx + s * 0.4f, cy - s * 0.4f, s * 0.18f, c);
}
void PlaySign(TPicture& p, float cx, float cy, float s, const TRgba& c) {
  Draw_Polygon(p, {{cx - s * 0.3f, cy - s * 0.45f}, {cx + s * 0.45f, cy}, {cx - s * 0.3f, cy + s * 0.45f}},
               c);
}
void PauseSign(TPicture& p, float cx, float cy, float s, const TRgba& c) {
  Draw_Rect(p, cx - s * 0.4f, cy - s * 0.45f, cx - s * 0.1f, cy + s * 0.45f, c);
  Draw_Rect(p, cx + s * 0.1f, cy - s * 0.45f, cx + s * 0.4f, cy + s * 0.45f, c);
}
void MenuSign(TPicture& p, float cx, float cy, float s, const TRgba& c) {
  // The bars stand 0.32 s apart and are 0.16 s thick, so the gaps between them are 0.16 s as well.
  for (int32_t k = -1; k <= 1; ++k)
    Draw_Rect(p, cx - s * 0.45f, cy + float(k) * s * 0.32f - s * 0.08f, cx + s * 0.45f,
              cy + float(k) * s * 0.32f + s * 0.08f, c);
}
void BookSign(TPicture& p, float cx, float cy, float s, const TRgba& c) {
  // The two pages leave a gap of 0.06 s at the centre that reads as the spine, and their outer
  // edges stand 0.1 s higher than the inner ones, which gives the look of an open book.
  Draw_Polygon(p,
               {{cx - s * 0.55f, cy - s * 0.35f},
                {cx - s * 0.03f, cy - s * 0.25f},
                {cx - s * 0.03f, cy + s * 0.45f},
                {cx - s * 0.55f, cy + s * 0.35f}},
               c);
  Draw_Polygon(p,
               {{cx + s * 0.03f, cy - s * 0.25f},
                {cx + s * 0.55f, cy - s * 0.35f},
                {cx + s * 0.55f, cy + s * 0.35f},
                {cx + s * 0.03f, cy + s * 0.45f}},
               c);
}
void TentSign(TPicture& p, float cx, float cy, float s, const TRgba& c) {
  Draw_Polygon(p, {{cx, cy - s * 0.55f}, {cx + s * 0.6f, cy + s * 0.45f}, {cx - s * 0.6f, cy + s * 0.45f}},
               c);
  // The entrance is a darker triangle on the same base line; it has to be drawn after the tent or
  // it would be covered.
  Draw_Polygon(p, {{cx, cy - s * 0.05f}, {cx + s * 0.2f, cy + s * 0.45f}, {cx - s * 0.2f, cy + s * 0.45f}},
               Rgba_Scale(c, 0.3f));
}
void PeopleSign(TPicture& p, float cx, float cy, float s, const TRgba& c) {
  for (float dx : {-0.3f, 0.3f}) {
    Draw_Disc(p, cx + dx * s, cy - s * 0.25f, s * 0.18f, c);
    Draw_Ellipse(p, cx + dx * s, cy + s * 0.3f, s * 0.26f, s * 0.3f, c);
  }
}
void CoinSign(TPicture& p, float cx, float cy, float s, const TRgba& c) {
  // Three layers from back to front: a dark disc as the edge, a slightly smaller bright one
  // shifted up and left so that more of the edge shows at the lower right, and a dark stroke on
  // top.
  Draw_Disc(p, cx, cy, s * 0.5f, Rgba_Scale(c, 0.7f));
  Draw_Disc(p, cx - s * 0.04f, cy - s * 0.04f, s * 0.42f, c);
  Draw_Rect(p, cx - s * 0.06f, cy - s * 0.25f, cx + s * 0.04f, cy + s * 0.2f, Rgba_Scale(c, 0.6f));
}

// A transparent picture with one sign.
TPicture Icon(int32_t size, const TSign& sign, const TRgba& colour) {
  TPicture p(size, size);
  // The sign must hold a function here: unlike SignedButton there is no test, and calling an empty
  // std::function throws std::bad_function_call. So TPlaySignKind::None is fine for a button but
  // not for an icon.
  sign(p, float(size) * 0.5f, float(size) * 0.5f, float(size) * 0.8f, colour);
  Picture_Shade(p, 0.5f);
  // The outline comes after the shading, so the ink keeps its own colour.
  Picture_Outline(p, kInk);
  return p;
}

}  // namespace

// A plate for a title or a name: a panel with round ends.
TPicture PlayPicture_Plate(int32_t w, int32_t h, TUiMaterial material, uint32_t seed) {
  // A corner of 0.45 of the height is just short of a half circle: a plate 60 high gets a radius
  // of 27. The width should be at least the height for this shape to hold.
  return Ui_Panel(w, h, material, seed, float(h) * 0.45f);
}

// Black fading to transparent from top to bottom.
TPicture PlayPicture_TopShade(int32_t w, int32_t h) {
  TPicture p(w, h);
  // The alpha is 0.75 in the top row and falls evenly; for h = 100 the last row still has 0.0075,
  // so it ends almost, not exactly, at zero.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) p.At(x, y) = Rgba(0x000000, 0.75f * (1.0f - float(y) / float(h)));
  return p;
}

// A translucent dark panel with a thin gold rim: text frames that the screens resize.
TPicture PlayPicture_Glass(int32_t w, int32_t h, float alpha) {
  TPicture p(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const float n = Noise_Fractal(0x61a55, float(x) / 64, float(y) / 64, 64, 3);
      p.At(x, y) = Rgba(0x000000, 0);
      p.Blend(x, y, Rgba_Mix(Rgba(0x120c08, alpha), Rgba(0x2a1d12, alpha), n), 1.0f);
    }
  // The frame is made as a picture of its own and laid over the glass. Its corner of 8 matches the
  // radius that the loop below uses to cut the corners, so the two have to change together.
  TPicture frame = Ui_Frame(w, h, 3, kDarkGold, 8);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) p.Blend(x, y, frame.At(x, y), 1.0f);
  // Round the corners away.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // How far the pixel lies beyond the centre of the nearest corner circle, zero along the
      // straight parts. At (0, 0) it is 8 and 8, and 128 > 64 clears the pixel; at (0, 8) it is 8
      // and 0, and 64 is kept.
      const float dx = std::max({8.0f - float(x), float(x) - float(w - 9), 0.0f});
      const float dy = std::max({8.0f - float(y), float(y) - float(h - 9), 0.0f});
      if (dx * dx + dy * dy > 64.0f) p.At(x, y).a = 0;
    }
  return p;
}

// A dark vignette picture with a big faint emblem: the stand-in backgrounds of full screens.
TPicture PlayPicture_Backdrop(int32_t w, int32_t h, uint32_t seed, TSymbol emblem, uint32_t tint) {
  TPicture p = Ui_Panel(w, h, TUiMaterial::Stone, seed, 2);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const float dx = float(x) / float(w) - 0.5f, dy = float(y) / float(h) - 0.5f;
      // Brightness is 0.7 at the centre and drops with the squared distance. In a corner dx and dy
      // are 0.5 each, which gives 0.7 - 0.9 = -0.2, so the lower clamp keeps 0.12 there instead of
      // a negative colour.
      const float v = std::clamp(0.7f - 1.8f * (dx * dx + dy * dy), 0.12f, 0.7f);
      TRgba& c = p.At(x, y);
      // The tint takes the pixel's own alpha, so the mix changes the colour and leaves the soft
      // border of the panel as it was.
      c = Rgba_Mix(Rgba_Scale(c, v), Rgba(tint, c.a), 0.25f);
    }
  TPicture mark(w, h);
  // Sized by the height, not the width, and centred a little above the middle at 45 percent. The
  // alpha of 0.06 keeps it a faint mark behind whatever is laid on top.
  Symbol_Draw(mark, emblem, float(w) * 0.5f, float(h) * 0.45f, float(h) * 0.7f, Rgba(0xd8c090, 0.06f));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) p.Blend(x, y, mark.At(x, y), 1.0f);
  return p;
}

// The day dial: day sky on the upper half, night sky on the lower, a sun and a moon.
TPicture PlayPicture_DayDial(int32_t size) {
  TPicture p(size, size);
  const float r = float(size) * 0.5f;
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      const float dx = float(x) + 0.5f - r, dy = float(y) + 0.5f - r;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d > r) continue;
      // The change from day to night takes place only between r / 4 above and r / 4 below the
      // centre; beyond that the sky is plain day or plain night.
      const float t = std::clamp(0.5f + dy / (r * 0.5f), 0.0f, 1.0f);
      p.Blend(x, y, Rgba_Mix(Rgba(0x7fb4e0), Rgba(0x101a3a), t), std::clamp(r - d, 0.0f, 1.0f));
    }
  Draw_Disc(p, r, r * 0.42f, r * 0.2f, Rgba(0xffd24a));
  Draw_Disc(p, r, r * 1.58f, r * 0.17f, Rgba(0xe8e8f0));
  // A disc in the night colour, shifted right and up, bites into the moon and leaves a crescent.
  // It must follow the moon and use the same colour as the night sky above.
  Draw_Disc(p, r + r * 0.08f, r * 1.54f, r * 0.15f, Rgba(0x101a3a));
  for (int32_t k = 0; k < 14; ++k) {
    // With hash values between 0 and 1 the angle runs from 0.1 to 0.9 pi. As y grows downwards,
    // the sine there is positive and the stars stay in the lower, night half. The fixed hash seeds
    // put them in the same places on each run.
    const float a = Hash_Unit(0xd1a1, uint32_t(k)) * kPi * 0.8f + kPi * 0.1f;
    const float rr = r * (0.3f + 0.6f * Hash_Unit(0xd1a2, uint32_t(k)));
    Draw_Disc(p, r + std::cos(a) * rr, r + std::sin(a) * rr, 1.2f, Rgba(0xffffff, 0.8f));
  }
  return p;
}

// A ring that frames a round picture, with a pointer at its top.
TPicture PlayPicture_Bezel(int32_t size, float inner) {
  TPicture p(size, size);
  const float r = float(size) * 0.5f - 1;
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      const float dx = float(x) + 0.5f - float(size) * 0.5f, dy = float(y) + 0.5f - float(size) * 0.5f;
      const float d = std::sqrt(dx * dx + dy * dy);
      // The ring lies between inner and r, with one pixel of fade on each side. For size 214 and
      // inner 92, r is 106 and the ring is solid from distance 93 to 105.
      const float cover = std::clamp(r - d, 0.0f, 1.0f) * std::clamp(d - inner, 0.0f, 1.0f);
      if (cover <= 0) continue;
      const float n = Noise_Fractal(0xbe2e1, float(x) / 32, float(y) / 32, 64, 3);
      const float light = 1.0f - 0.5f * dy / float(size);
      p.Blend(x, y, Rgba_Scale(Rgba_Mix(Rgba(0x6b4a22), Rgba(0xc9a04e), n), light), cover);
    }
  // A triangle hanging from the top edge. For size 214 and inner 92 its tip is at y = 30.56, while
  // the hole begins at y = 15, so the pointer reaches about 15 pixels into the framed picture.
  Draw_Polygon(
      p, {{float(size) * 0.5f - 9, 2}, {float(size) * 0.5f + 9, 2}, {float(size) * 0.5f, inner * 0.18f + 14}},
      Rgba(0xf0d890));
  Picture_Outline(p, kInk);
  return p;
}

// A slot frame with an item cell look.
TPicture PlayPicture_Cell(int32_t w, int32_t h, uint32_t tint) { return Ui_Slot(w, h, Rgba(tint)); }

// A glowing ring, transparent inside.
TPicture PlayPicture_Glow(int32_t size, uint32_t colour) {
  TPicture p(size, size);
  const float r = float(size) * 0.5f;
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      const float d = std::hypot(float(x) + 0.5f - r, float(y) + 0.5f - r);
      // The glow peaks at 0.8 r and reaches zero at 0.6 r and at r; for size 96 that is 38.4, 28.8
      // and 48. Squaring it when it becomes the alpha makes the fall-off softer.
      const float a = std::clamp(1.0f - std::fabs(d - r * 0.8f) / (r * 0.2f), 0.0f, 1.0f);
      p.At(x, y) = Rgba(colour, a * a);
    }
  return p;
}

// A rolled paper end of a scroll.
TPicture PlayPicture_ScrollRoll(int32_t w, int32_t h) {
  TPicture p(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const float t = (float(y) + 0.5f) / float(h) * 2 - 1;
      if (std::fabs(t) > 0.95f) continue;
      const float n = Noise_Fractal(0x5c011, float(x) / 48, float(y) / 16, 64, 3);
      // The square root is the profile of a cylinder lit from the front: 1 along the middle,
      // falling towards both sides. The cut at 0.95 above keeps its argument positive and leaves a
      // narrow transparent strip at the top and bottom.
      const float shade = std::sqrt(1 - t * t) * (0.75f + 0.25f * n);
      p.At(x, y) = Rgba_Scale(Rgba(0xd9c493), 0.45f + 0.6f * shade);
    }
  for (float x : {4.0f, float(w) - 4.0f})
    Draw_Ellipse(p, x, float(h) * 0.5f, 6, float(h) * 0.45f, Rgba(0x7a5a30));
  Picture_Outline(p, kInk);
  return p;
}

// A thin gilt line for separating parts of a panel.
TPicture PlayPicture_Separator(int32_t w, int32_t h) {
  TPicture p(w, h);
  Draw_Line(p, 6, float(h) * 0.5f, float(w) - 6, float(h) * 0.5f, 2, kDarkGold);
  Draw_Star(p, float(w) * 0.5f, float(h) * 0.5f, float(h) * 0.5f, float(h) * 0.2f, 4, kGold);
  return p;
}

// A horizontal selection band that fades out at both ends.
TPicture PlayPicture_Band(int32_t w, int32_t h, uint32_t colour, float alpha) {
  TPicture p(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Sideways the band fades from zero to full over 15 percent of the width, about 77 pixels
      // for 512. Vertically the factor never drops below 0.3, so the top and bottom rows stay
      // visible.
      const float e = std::min(float(x), float(w - 1 - x)) / (float(w) * 0.15f);
      const float v = std::min(float(y), float(h - 1 - y)) / (float(h) * 0.3f);
      p.At(x, y) = Rgba(colour, alpha * std::clamp(e, 0.0f, 1.0f) * std::clamp(v, 0.3f, 1.0f));
    }
  return p;
}

// Only queues the drawing functions; no pixel is made here. The capture by value copies the sign
// and the numbers, because the sign is often a temporary that is gone by the time a picture is
// drawn.
void PlayPictures_AddButton(TPlayPictures& list, const std::string& base, int32_t w, int32_t h,
                            TUiMaterial material, const TPlaySign& sign) {
  for (TUiButtonState state :
       {TUiButtonState::Normal, TUiButtonState::Hover, TUiButtonState::Pressed, TUiButtonState::Disabled})
    list.push_back({base + "_" + Ui_ButtonStateName(state) + ".dds",
                    [=] { return SignedButton(w, h, state, material, sign); }});
}

// Yields an empty function for None and for unknown values, which SignedButton takes as a button
// without a sign. Code that calls the result directly must pass one of the other kinds.
TPlaySign PlaySign_Of(TPlaySignKind kind) {
  switch (kind) {
    case TPlaySignKind::Plus:
      return PlusSign;
    case TPlaySignKind::Minus:
      return MinusSign;
    case TPlaySignKind::Left:
      return LeftSign;
    case TPlaySignKind::Right:
      return RightSign;
    case TPlaySignKind::Up:
      return UpSign;
    case TPlaySignKind::Down:
      return DownSign;
    case TPlaySignKind::Close:
      return CloseSign;
    case TPlaySignKind::Play:
      return PlaySign;
    case TPlaySignKind::Pause:
      return PauseSign;
    case TPlaySignKind::Menu:
      return MenuSign;
    case TPlaySignKind::Book:
      return BookSign;
    case TPlaySignKind::Tent:
      return TentSign;
    case TPlaySignKind::People:
      return PeopleSign;
    case TPlaySignKind::Coin:
      return CoinSign;
    case TPlaySignKind::None:
    default:
      return nullptr;
  }
}

TPicture PlayPicture_Icon(int32_t size, TPlaySignKind kind, uint32_t colour) {
  return Icon(size, PlaySign_Of(kind), Rgba(colour));
}
TPicture PlayPicture_Symbol(int32_t size, TSymbol symbol, uint32_t colour) {
  // The sign's own 0.9 comes on top of the 0.8 in Icon, so a symbol gets 0.72 of the picture:
  // about 23 for a size of 32.
  return Icon(size, SymbolSign(symbol), Rgba(colour));
}
TPicture PlayPicture_Shield(int32_t w, int32_t h, uint32_t field, TSymbol symbol) {
  TPicture p(w, h);
  Draw_Polygon(p, Shield_Outline(2, 2, float(w) - 4, float(h) - 4), kDarkGold);
  // The field is inset by 9 against 2 for the gold below it, which leaves a rim of 7 at the top
  // and sides and 9 at the bottom. The gold must be drawn first.
  Draw_Polygon(p, Shield_Outline(9, 9, float(w) - 18, float(h) - 20), Rgba(field));
  Symbol_Draw(p, symbol, float(w) * 0.5f, float(h) * 0.46f, float(w) * 0.75f, kGold);
  Picture_Shade(p, 0.6f);
  Picture_Outline(p, kInk);
  return p;
}

void PlayPictures_AddJobs(std::vector<TWorldJob>& jobs, const std::string& name, const TPlayPictures& list) {
  // One job a picture, so that the big backgrounds spread over the threads.
  for (const auto& [file, make] : list)
    jobs.push_back({name + ": " + file, [file = file, make = make](const std::string& out) {
                      // The drawing happens inside the job, on whichever thread runs it, so the
                      // functions in the list must not change shared data. The file name and
                      // function are copied into the job, which therefore does not need the list
                      // any more.
                      return World_WritePicture(out, "Interface/" + file, make(), TDxt::Dxt5);
                    }});
}

// Appends to the given jobs and leaves those already there in place: first the pieces shared
// between screens, then the pictures of the single screens.
void InterfacePlay_AddJobs(std::vector<TWorldJob>& jobs) {
  TPlayPictures shared;
  // The button sets every play screen shares.
  PlayPictures_AddButton(shared, "Windows/Play/btn_wide", 280, 54, TUiMaterial::DarkWood, nullptr);
  PlayPictures_AddButton(shared, "Windows/Play/btn_mid", 220, 48, TUiMaterial::DarkWood, nullptr);
  PlayPictures_AddButton(shared, "Windows/Play/btn_small", 150, 40, TUiMaterial::DarkWood, nullptr);
  const std::pair<const char*, TPlaySignKind> signs[] = {{"plus", TPlaySignKind::Plus},
                                                         {"minus", TPlaySignKind::Minus},
                                                         {"left", TPlaySignKind::Left},
                                                         {"right", TPlaySignKind::Right},
                                                         {"close", TPlaySignKind::Close}};
  for (const auto& [name, kind] : signs)
    PlayPictures_AddButton(shared, std::string("Windows/Play/btn_") + name, 40, 40, TUiMaterial::DarkWood,
                           PlaySign_Of(kind));
  shared.push_back({"Windows/Play/title_plate.dds",
                    [] { return PlayPicture_Plate(560, 60, TUiMaterial::DarkWood, 0x7171e); }});
  // Scroll bars: the two arrows in three looks and the slider.
  for (const auto& [name, kind] :
       {std::pair{"sb_up", TPlaySignKind::Up}, std::pair{"sb_down", TPlaySignKind::Down}})
    for (const auto& [suffix, state] :
         {std::pair{"", TUiButtonState::Normal}, std::pair{"_hover", TUiButtonState::Hover},
          std::pair{"_pressed", TUiButtonState::Pressed}})
      shared.push_back({std::string("Windows/Play/") + name + suffix + ".dds", [kind = kind, state = state] {
                          // The normal look has an empty suffix, so the files are sb_up.dds,
                          // sb_up_hover.dds and sb_up_pressed.dds. PlayPictures_AddButton would
                          // append _normal and add a disabled picture, so the loop queues them
                          // itself.
                          return SignedButton(22, 22, state, TUiMaterial::DarkWood, PlaySign_Of(kind));
                        }});
  shared.push_back({"Windows/Play/sb_slider.dds", [] { return Ui_Button(18, 40, TUiButtonState::Normal); }});
  shared.push_back(
      {"Windows/Play/sb_slider_hover.dds", [] { return Ui_Button(18, 40, TUiButtonState::Hover); }});
  shared.push_back({"Windows/Play/coin.dds", [] { return Icon(48, CoinSign, kGold); }});
  PlayPictures_AddJobs(jobs, "play screens", shared);
  InterfacePlay_AddScreenJobs(jobs);
}
