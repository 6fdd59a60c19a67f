// The map editor's pictures: the splash and About scenes, the view's cursors 100..125 and the unit
// group marks of the lists. Written as PNG into "Editor/"; the parts meant to be transparent
// (cursors, marks) are filled with the key colour magenta, which the editor masks out.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/Shell/PngWrite.h"
#include "tools/WorldMaker/IconDrawing.h"
#include "tools/WorldMaker/Symbols.h"
#include "tools/WorldMaker/WorldMaker.h"

namespace {

const std::string kEditor = "Editor/";
constexpr uint32_t kKey = 0xFF00FF;

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lrint(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// RGB rows; a pixel under half covered becomes the key colour when keyed, else the colour over black.
std::vector<uint8_t> EditorPicture_Rgb(const TPicture& picture, bool keyed) {
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(picture.Width()) * size_t(picture.Height()) * 3);
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x) {
      const TRgba& p = picture.At(x, y);
      if (keyed && p.a < 0.5f) {
        rgb.insert(rgb.end(), {0xFF, 0x00, 0xFF});
        continue;
      }
      const float a = keyed ? 1.0f : p.a;
      rgb.insert(rgb.end(), {Byte(p.r * a), Byte(p.g * a), Byte(p.b * a)});
    }
  return rgb;
}

}  // namespace

bool EditorPicture_WritePng(const std::string& out, const std::string& name, const TPicture& picture,
                            bool keyed) {
  const std::string png = Png_Encode(picture.Width(), picture.Height(), EditorPicture_Rgb(picture, keyed));
  return !png.empty() && World_WriteFile(out, kEditor + name, std::vector<uint8_t>(png.begin(), png.end()));
}

bool EditorPicture_WriteBmp(const std::string& out, const std::string& name, const TPicture& picture) {
  return World_WriteFile(out, kEditor + name,
                         Bmp24_Encode(picture.Width(), picture.Height(), EditorPicture_Rgb(picture, false)));
}

namespace {

// A ridge of hills: below the noise line the colour, above it nothing.
void Hills(TPicture& p, uint32_t seed, float base, float height, int32_t period, const TRgba& colour) {
  for (int32_t x = 0; x < p.Width(); ++x) {
    const float top = base - height * Noise_Fractal(seed, float(x) / 64.0f, 0.5f, period, 4);
    for (int32_t y = std::max(0, int32_t(top)); y < p.Height(); ++y)
      p.Blend(x, y, colour, y == int32_t(top) ? 1.0f - (top - std::floor(top)) : 1.0f);
  }
}

void Castle(TPicture& p, float cx, float ground, float scale, const TRgba& colour) {
  const auto rect = [&](float x0, float y0, float x1, float y1) {
    Draw_Rect(p, cx + x0 * scale, ground - y1 * scale, cx + x1 * scale, ground - y0 * scale, colour);
  };
  rect(-60, -50, 60, 40);  // the wall runs down behind the nearer hills
  for (float x : {-60.0f, -18.0f, 38.0f}) {
    rect(x, 0, x + 22, 70);
    Draw_Polygon(p,
                 {{cx + (x - 4) * scale, ground - 70 * scale},
                  {cx + (x + 11) * scale, ground - 100 * scale},
                  {cx + (x + 26) * scale, ground - 70 * scale}},
                 colour);
  }
  for (float x = -58; x < 60; x += 12) rect(x, 40, x + 6, 47);
}

// The scene behind the splash and the About box: evening (splash) or night (About) over hills, a
// castle on the ridge and a dark foreground that carries the About box's texts.
TPicture Scene(bool night) {
  const int32_t w = 450, h = 420;
  TPicture p(w, h);
  const TRgba top = night ? Rgba(0x0B1026) : Rgba(0x28305C);
  const TRgba horizon = night ? Rgba(0x2C3A64) : Rgba(0xE89A58);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) p.At(x, y) = Rgba_Mix(top, horizon, std::pow(float(y) / 260.0f, 1.6f));
  for (uint32_t i = 0; i < (night ? 140u : 40u); ++i) {
    const float sx = Hash_Unit(7, i) * w, sy = Hash_Unit(8, i) * 200.0f;
    Draw_Disc(p, sx, sy, 0.6f + Hash_Unit(9, i) * 0.9f, Rgba(0xFFF4DC, night ? 0.9f : 0.5f));
  }
  if (night)
    Draw_Disc(p, 350, 80, 26, Rgba(0xF2EED8));
  else
    Draw_Disc(p, 120, 225, 34, Rgba(0xFFD890, 0.95f));
  Hills(p, 41, 250, 70, 8, night ? Rgba(0x1C2646) : Rgba(0x6A4C6A));
  Castle(p, 300, 222, 0.8f, night ? Rgba(0x101528) : Rgba(0x3A2C44));
  if (night) {
    for (float x : {264.0f, 296.0f, 330.0f}) Draw_Rect(p, x, 180, x + 3, 186, Rgba(0xFFC860));
  }
  Hills(p, 57, 300, 60, 6, night ? Rgba(0x121A30) : Rgba(0x3A3048));
  Hills(p, 73, 372, 80, 5, night ? Rgba(0x0A0F1E) : Rgba(0x1E1A26));
  // A frame so the borderless splash reads as one piece.
  for (int32_t i = 0; i < 3; ++i) {
    const TRgba edge = Rgba(0xC8A060, 0.9f - 0.25f * float(i));
    Draw_Rect(p, float(i), float(i), float(w - i), float(i + 1), edge);
    Draw_Rect(p, float(i), float(h - i - 1), float(w - i), float(h - i), edge);
    Draw_Rect(p, float(i), float(i), float(i + 1), float(h - i), edge);
    Draw_Rect(p, float(w - i - 1), float(i), float(w - i), float(h - i), edge);
  }
  return p;
}

// A 32 x 32 arrow cursor with its tip at (1, 1) and, but for cursor 100, a badge naming the tool.
TPicture Cursor(int32_t id) {
  TPicture p(32, 32);
  const std::vector<TPoint2> arrow = {{1, 1}, {1, 20}, {6, 15}, {10, 23}, {13, 22}, {9, 14}, {15, 14}};
  std::vector<TPoint2> outline;
  for (const TPoint2& pt : arrow) outline.push_back(pt);
  Draw_Polygon(p, outline, Rgba(0x000000));
  std::vector<TPoint2> inner;
  for (const TPoint2& pt : arrow)
    inner.push_back({1.0f + (pt.x - 1.0f) * 0.82f + 0.8f, 1.0f + (pt.y - 1.0f) * 0.82f + 1.6f});
  Draw_Polygon(p, inner, Rgba(0xFFFFFF));
  if (id >= 112 && id <= 125) {
    // The battle test's cursors: a sword (112..117), a spell (118..124) or a bow (125) on the badge,
    // and a pointer showing the side the blow or touch comes from: L, R, DL, DR, UL, UR.
    const bool sword = id <= 117;
    Draw_Disc(p, 23, 23, 8.5f, Rgba(0x000000));
    Draw_Disc(p, 23, 23, 7.5f, Rgba(sword ? 0x804020 : id == 125 ? 0x306030 : 0x303080));
    Symbol_Draw(p,
                sword       ? TSymbol::Sword
                : id == 125 ? TSymbol::Arrow
                            : TSymbol::Star,
                23, 23, 11, Rgba(0xFFF0C8));
    const int32_t side = sword ? id - 112 : id - 119;  // -1: the plain spell
    if (side >= 0 && id != 125) {
      static const float dx[6] = {-1, 1, -0.5f, 0.5f, -0.5f, 0.5f},
                         dy[6] = {0, 0, 0.87f, 0.87f, -0.87f, -0.87f};
      const float ex = 23 + dx[side] * 8.5f, ey = 23 + dy[side] * 8.5f;
      Draw_Disc(p, ex, ey, 3, Rgba(0xFFD040));
    }
    return p;
  }
  if (id != 100) {
    const auto symbol = static_cast<TSymbol>((id - 101) % static_cast<int32_t>(TSymbol::Count));
    const uint32_t plate = Hash_U32(uint32_t(id), 5) & 0x7F7F7F;
    Draw_Disc(p, 23, 23, 8.5f, Rgba(0x000000));
    Draw_Disc(p, 23, 23, 7.5f, Rgba(plate | 0x303030));
    Symbol_Draw(p, symbol, 23, 23, 11, Rgba(0xFFF0C8));
  }
  return p;
}

// The unit group mark: a small banner; the line variant a banner on a bar for the list's rows.
TPicture UnitGroup(bool line) {
  TPicture p(line ? 64 : 16, 16);
  if (line) Draw_Rect(p, 0, 13, 64, 15, Rgba(0x806040));
  Draw_Rect(p, 2, 1, 4, 15, Rgba(0x5A4030));
  Draw_Polygon(p, {{4, 2}, {14, 4}, {4, 9}}, Rgba(0xB83030));
  return p;
}

// The weapon strip: one 24-pixel cell per weapon choice 1..49 (cell choice - 1), the last cell
// the random choice. Each weapon is drawn as itself, lying from the lower left to the upper right;
// a weapon with a dagger has the dagger across it, and a caster's preset shows its number in dots.
constexpr int32_t WeaponCell = 24, WeaponCells = 50;

const TRgba Steel = Rgba(0xD8DCE0), Wood = Rgba(0x8A5A2C), Gold = Rgba(0xD8B040), Iron = Rgba(0x6A6E74);

// A point along the cell's diagonal (t 0 lower left .. 1 upper right), moved sideways by s.
TPoint2 Along(float x0, float t, float s = 0) {
  const float d = 3 + 18 * t;
  return {x0 + d + s * 0.7071f, float(WeaponCell) - d + s * 0.7071f};
}
void Shaft(TPicture& p, float x0, float t0, float t1, float width, const TRgba& colour) {
  const TPoint2 a = Along(x0, t0), b = Along(x0, t1);
  Draw_Line(p, a.x, a.y, b.x, b.y, width, colour);
}
void Blade(TPicture& p, float x0, float guard, float tip, float width) {
  Shaft(p, x0, 0.02f, guard, 2.2f, Wood);
  const TPoint2 g1 = Along(x0, guard, -3.5f), g2 = Along(x0, guard, 3.5f);
  Draw_Line(p, g1.x, g1.y, g2.x, g2.y, 1.8f, Gold);
  Shaft(p, x0, guard, tip, width, Steel);
}
void Dagger(TPicture& p, float x0) {
  // Across the main weapon, from the lower right.
  Draw_Line(p, x0 + 19, 20, x0 + 16, 17, 2, Wood);
  Draw_Line(p, x0 + 15, 16, x0 + 9, 10, 1.8f, Steel);
}
// The head of a hafted weapon at t on the shaft.
void Head(TPicture& p, float x0, int32_t kind, float t) {
  const TPoint2 c = Along(x0, t);
  switch (kind) {
    case 1:  // axe: a blade on one side
      Draw_Polygon(p, {Along(x0, t - 0.12f, 0), Along(x0, t - 0.16f, 7), Along(x0, t + 0.14f, 7), Along(x0, t + 0.1f, 0)},
                   Steel);
      break;
    case 2: {  // crowbill: a spike on one side
      const TPoint2 a = Along(x0, t, 0), b = Along(x0, t - 0.1f, 7);
      Draw_Line(p, a.x, a.y, b.x, b.y, 2.2f, Steel);
      break;
    }
    case 3:  // mace
      Draw_Disc(p, c.x, c.y, 3.6f, Iron);
      Draw_Disc(p, c.x - 1, c.y - 1, 1.3f, Steel);
      break;
    case 10: {  // hammer: a block across the shaft
      const TPoint2 a = Along(x0, t, -5), b = Along(x0, t, 5);
      Draw_Line(p, a.x, a.y, b.x, b.y, 4.5f, Iron);
      break;
    }
    default: {  // a point: spear, pike, lance
      const TPoint2 tip = Along(x0, t + 0.14f), l = Along(x0, t, -2.5f), r = Along(x0, t, 2.5f);
      Draw_Polygon(p, {tip, l, r}, Steel);
    }
  }
}
void Bow(TPicture& p, float x0, float cx, float cy, float r, float width) {
  // An arc open to the lower left, and its string.
  std::vector<TPoint2> arc;
  for (int32_t i = 0; i <= 8; ++i) {
    const float a = -0.25f * 3.14159f + 3.14159f * float(i) / 8.0f;
    arc.push_back({x0 + cx + r * std::cos(a), cy - r * std::sin(a)});
  }
  for (size_t i = 1; i < arc.size(); ++i) Draw_Line(p, arc[i - 1].x, arc[i - 1].y, arc[i].x, arc[i].y, width, Wood);
  Draw_Line(p, arc.front().x, arc.front().y, arc.back().x, arc.back().y, 0.8f, Rgba(0xE8E0D0));
}

void WeaponGlyph(TPicture& p, int32_t cell, float x0) {
  const int32_t choice = cell + 1;
  if (choice >= 1 && choice <= 18) {
    const int32_t kind = choice <= 14 ? choice - 1 : choice - 15;  // the item kind: 0 sword .. 13 spectral
    switch (kind) {
      case 0:
        Blade(p, x0, 0.25f, 0.95f, 2.6f);
        break;
      case 4:  // dagger
        Blade(p, x0, 0.45f, 0.85f, 2.2f);
        break;
      case 8:  // longsword
        Blade(p, x0, 0.32f, 1.0f, 3.2f);
        break;
      case 13: {  // spectral: a pale sword, glowing
        Draw_Line(p, Along(x0, 0.3f).x, Along(x0, 0.3f).y, Along(x0, 0.95f).x, Along(x0, 0.95f).y, 5, Rgba(0x5080C0));
        Blade(p, x0, 0.25f, 0.95f, 2.4f);
        break;
      }
      case 5:  // pole
        Shaft(p, x0, 0.0f, 1.0f, 2.4f, Wood);
        break;
      case 6: {  // pitchfork: a shaft and three tines
        Shaft(p, x0, 0.0f, 0.7f, 2.0f, Wood);
        const TPoint2 a = Along(x0, 0.7f, -4), b = Along(x0, 0.7f, 4);
        Draw_Line(p, a.x, a.y, b.x, b.y, 1.6f, Iron);
        for (const float s : {-4.0f, 0.0f, 4.0f}) {
          const TPoint2 f = Along(x0, 0.7f, s), t = Along(x0, 0.98f, s);
          Draw_Line(p, f.x, f.y, t.x, t.y, 1.4f, Iron);
        }
        break;
      }
      case 9:  // halberd: an axe with a point
        Shaft(p, x0, 0.0f, 0.8f, 2.0f, Wood);
        Head(p, x0, 1, 0.68f);
        Head(p, x0, 7, 0.82f);
        break;
      case 12:  // lance: a long cone
        Shaft(p, x0, 0.0f, 0.25f, 2.4f, Wood);
        Draw_Polygon(p, {Along(x0, 1.0f), Along(x0, 0.25f, -3.5f), Along(x0, 0.25f, 3.5f)}, Steel);
        break;
      default:  // hafted: axe 1, crowbill 2, mace 3, spear 7, hammer 10, pike 11
        Shaft(p, x0, 0.0f, kind == 11 ? 0.88f : 0.78f, 2.0f, Wood);
        Head(p, x0, kind, kind == 7 || kind == 11 ? 0.78f : 0.72f);
    }
    if (choice >= 15) Dagger(p, x0);
    return;
  }
  switch (choice) {
    case 19:  // claws: three curved scratches
      for (const float s : {-4.5f, 0.0f, 4.5f}) {
        const TPoint2 a = Along(x0, 0.15f, s), b = Along(x0, 0.55f, s + 1.5f), c = Along(x0, 0.9f, s);
        Draw_Line(p, a.x, a.y, b.x, b.y, 1.8f, Rgba(0xE0D8C8));
        Draw_Line(p, b.x, b.y, c.x, c.y, 1.4f, Rgba(0xE0D8C8));
      }
      return;
    case 20:  // paw: a pad and four toes
      Draw_Disc(p, x0 + 12, 15, 4.5f, Rgba(0x7A5A40));
      for (int32_t t = 0; t < 4; ++t) Draw_Disc(p, x0 + 6.5f + float(t) * 3.7f, 8.5f - (t == 1 || t == 2 ? 2 : 0), 1.9f, Rgba(0x7A5A40));
      return;
    case 21:  // sling: a cord and its pouch with a stone
      Draw_Line(p, x0 + 4, 4, x0 + 12, 16, 1, Rgba(0xC8B898));
      Draw_Line(p, x0 + 20, 4, x0 + 12, 16, 1, Rgba(0xC8B898));
      Draw_Ellipse(p, x0 + 12, 17, 4, 2.5f, Wood);
      Draw_Disc(p, x0 + 12, 16, 1.8f, Iron);
      return;
    case 22:  // bow and arrow
      Bow(p, x0, 10, 14, 8, 2.2f);
      Draw_Line(p, x0 + 4, 20, x0 + 19, 5, 1, Steel);
      return;
    case 23:  // arbalest: a stock with a bow across it
      Draw_Line(p, x0 + 4, 20, x0 + 18, 6, 3, Wood);
      Draw_Line(p, x0 + 9, 5, x0 + 21, 17, 1.8f, Iron);
      return;
    case 24:  // gun: stock and barrel
      Draw_Line(p, x0 + 3, 19, x0 + 9, 15, 4, Wood);
      Draw_Line(p, x0 + 9, 15, x0 + 21, 6, 2, Iron);
      return;
    case 25:  // cannon: a barrel on a wheel
      Draw_Line(p, x0 + 4, 15, x0 + 20, 7, 5, Iron);
      Draw_Disc(p, x0 + 10, 17, 4, Wood);
      Draw_Disc(p, x0 + 10, 17, 1.5f, Iron);
      return;
    default:
      break;
  }
  if (choice >= 26 && choice <= 49) {
    const int32_t kind = (choice - 26) / 6, preset = (choice - 26) % 6;
    const TRgba glow = Rgba(0x70A0F0);
    if (kind == 0) {  // the hand: a palm and fingers, a spark above
      Draw_Disc(p, x0 + 11, 15, 4.2f, Rgba(0xE0B090));
      for (int32_t f = 0; f < 4; ++f) Draw_Line(p, x0 + 7.5f + f * 2.4f, 13, x0 + 7 + f * 2.6f, 7.5f, 1.6f, Rgba(0xE0B090));
      Draw_Star(p, x0 + 17, 5, 3, 1.2f, 4, glow);
    } else if (kind == 1) {  // staff with an orb
      Shaft(p, x0, 0.0f, 0.82f, 2.2f, Wood);
      const TPoint2 o = Along(x0, 0.88f);
      Draw_Disc(p, o.x, o.y, 3, glow);
    } else if (kind == 2) {  // wand with a star
      Shaft(p, x0, 0.25f, 0.75f, 1.6f, Rgba(0xE8E0D0));
      const TPoint2 o = Along(x0, 0.82f);
      Draw_Star(p, o.x, o.y, 4, 1.6f, 5, Gold);
    } else {  // book
      Draw_Rect(p, x0 + 5, 6, x0 + 19, 19, Rgba(0x7A2A2A));
      Draw_Rect(p, x0 + 7, 7, x0 + 18, 17.5f, Rgba(0xF0E8D0));
      Draw_Line(p, x0 + 12.5f, 7, x0 + 12.5f, 17.5f, 1, Rgba(0x7A2A2A));
    }
    for (int32_t d = 0; d < preset; ++d) Draw_Disc(p, x0 + 3 + float(d) * 3.6f, 21.5f, 1.3f, Gold);
    return;
  }
  Symbol_Draw(p, TSymbol::Star, x0 + WeaponCell / 2.0f, WeaponCell / 2.0f, WeaponCell - 6.0f, Rgba(0xD8D0C0));
}

TPicture WeaponStrip() {
  TPicture p(WeaponCell * WeaponCells, WeaponCell);
  for (int32_t c = 0; c < WeaponCells; ++c) {
    const float x = float(c * WeaponCell);
    Draw_Rect(p, x + 1, 1, x + WeaponCell - 1, WeaponCell - 1, Rgba(0x3A3226));
    WeaponGlyph(p, c, x);
  }
  return p;
}
// A badge on a plate: the medal and class strips' cells.
void Badge(TPicture& p, int32_t cell, TSymbol symbol, uint32_t ground, uint32_t ink) {
  const float cx = float(cell * WeaponCell) + WeaponCell / 2.0f, cy = WeaponCell / 2.0f;
  Draw_Disc(p, cx, cy, 10.5f, Rgba(0x181410));
  Draw_Disc(p, cx, cy, 9.5f, Rgba(ground));
  Symbol_Draw(p, symbol, cx, cy, 13, Rgba(ink));
}

// The medal strip, cell = the medal's form value: 0 the empty picture (no place), 1 a free place,
// then hardy, fast, strong and sturdy.
TPicture MedalStrip() {
  TPicture p(WeaponCell * 6, WeaponCell);
  for (int32_t c = 0; c < 6; ++c) Draw_Rect(p, float(c * WeaponCell) + 1, 1, float(c * WeaponCell + WeaponCell) - 1,
                                            WeaponCell - 1, Rgba(0x2A2620));
  Draw_Line(p, WeaponCell * 1.5f - 5, WeaponCell / 2.0f, WeaponCell * 1.5f + 5, WeaponCell / 2.0f, 2.5f,
            Rgba(0xA09880));
  Draw_Line(p, WeaponCell * 1.5f, WeaponCell / 2.0f - 5, WeaponCell * 1.5f, WeaponCell / 2.0f + 5, 2.5f,
            Rgba(0xA09880));
  Badge(p, 2, TSymbol::Heart, 0xC89640, 0xB02020);
  Badge(p, 3, TSymbol::Bolt, 0xC89640, 0x2050B0);
  Badge(p, 4, TSymbol::Sword, 0xC89640, 0x302820);
  Badge(p, 5, TSymbol::Tower, 0xC89640, 0x305030);
  return p;
}

// The slot class strip, cell = the class mark: militia, mercenary, professional, follower,
// friend, hero.
TPicture ClassStrip() {
  static const TSymbol symbols[6] = {TSymbol::Leaf, TSymbol::Disc,  TSymbol::Sword,
                                     TSymbol::Star, TSymbol::Heart, TSymbol::Crown};
  static const uint32_t grounds[6] = {0x5A7A3A, 0x8A6A2A, 0x4A5A7A, 0x5A5A5A, 0x7A3A5A, 0x8A2A2A};
  TPicture p(WeaponCell * 6, WeaponCell);
  for (int32_t c = 0; c < 6; ++c) {
    Draw_Rect(p, float(c * WeaponCell) + 1, 1, float(c * WeaponCell + WeaponCell) - 1, WeaponCell - 1,
              Rgba(0x3A3226));
    Badge(p, c, symbols[c], grounds[c], 0xF4ECD0);
  }
  return p;
}

// The building dialog's recruit modes: cell 0 empty; 1..3 the classes militia, mercenaries and
// professional (as the class strip); then for each of the three offers (to the hero, to the other
// armies, to the garrison) a bright badge while it is set and a dim one while it is clear.
TPicture RecruitStrip() {
  constexpr int32_t Cells = 10;
  TPicture p(WeaponCell * Cells, WeaponCell);
  for (int32_t c = 0; c < Cells; ++c)
    Draw_Rect(p, float(c * WeaponCell) + 1, 1, float(c * WeaponCell + WeaponCell) - 1, WeaponCell - 1,
              Rgba(0x3A3226));
  static const TSymbol classes[3] = {TSymbol::Leaf, TSymbol::Disc, TSymbol::Sword};
  static const uint32_t classGrounds[3] = {0x5A7A3A, 0x8A6A2A, 0x4A5A7A};
  for (int32_t c = 0; c < 3; ++c) Badge(p, 1 + c, classes[c], classGrounds[c], 0xF4ECD0);
  static const TSymbol offers[3] = {TSymbol::Crown, TSymbol::Star, TSymbol::Tower};
  for (int32_t o = 0; o < 3; ++o) {
    Badge(p, 4 + 2 * o, offers[o], 0xC89640, 0x302010);
    Badge(p, 5 + 2 * o, offers[o], 0x4A4640, 0x8A8478);
  }
  return p;
}

// The road tool's strip: cell 0 the tool (two roads crossing), then the four road kinds, path,
// lane, road and highway, each a band across a meadow, wider and paler with its kind.
TPicture RoadStrip() {
  constexpr int32_t Cells = 5;
  TPicture p(WeaponCell * Cells, WeaponCell);
  for (int32_t c = 0; c < Cells; ++c) {
    const float x = float(c * WeaponCell);
    Draw_Rect(p, x + 1, 1, x + WeaponCell - 1, WeaponCell - 1, Rgba(0x4E7A34));
    if (c == 0) {
      Draw_Line(p, x + 3, WeaponCell - 4, x + WeaponCell - 3, 4, 4, Rgba(0xC8A870));
      Draw_Line(p, x + 3, 4, x + WeaponCell - 3, WeaponCell - 4, 4, Rgba(0xC8A870));
      continue;
    }
    const float width = 1.5f + 2.0f * float(c), shade = 0.8f + 0.05f * float(c);
    Draw_Line(p, x + 2, WeaponCell - 5, x + WeaponCell - 2, 5, width, Rgba_Scale(Rgba(0xB89860), shade));
    if (c == 4)  // the highway's kerbs
      for (const float d : {-width / 2, width / 2})
        Draw_Line(p, x + 2 + d, WeaponCell - 5 + d, x + WeaponCell - 2 + d, 5 + d, 1, Rgba(0x6A6460));
  }
  return p;
}

// One 16 x 16 picture of the battle test's status sheet, by its number.
void BattleStatusIcon(TPicture& p, int32_t icon, float x, float y) {
  const auto at = [&](float u, float v) { return TPoint2{x + u, y + v}; };
  const float cx = x + 8, cy = y + 8;
  const TRgba dark = Rgba(0x202020), steel = Rgba(0xC8CCD4), wood = Rgba(0x8A5A2A);
  if (icon <= 4) {  // health: full, hurt, badly hurt, undead, invincible
    const uint32_t colours[5] = {0x30B040, 0xE0C020, 0xD02020, 0x909090, 0xF0D040};
    Symbol_Draw(p,
                icon == 3   ? TSymbol::Skull
                : icon == 4 ? TSymbol::Star
                            : TSymbol::Heart,
                cx, cy, 14, Rgba(colours[icon]));
  } else if (icon <= 12) {  // conditions; the odd one after each marks a battle counter
    const int32_t c = (icon - 5) / 2;
    const uint32_t colours[4] = {0xE8E8E8, 0xA040C0, 0x4060D0, 0xE0D020};
    const TSymbol symbols[4] = {TSymbol::Disc, TSymbol::Eye, TSymbol::Lozenge, TSymbol::Bolt};
    Symbol_Draw(p, symbols[c], cx, cy, 13, Rgba(colours[c]));
    if ((icon - 5) % 2 == 1) Draw_Disc(p, x + 13, y + 3, 2.5f, Rgba(0xFF3030));
  } else if (icon <= 39) {  // item types 0..23 (13 + type); 37..39 shields in the off hand
    const int32_t t = icon - 13;
    if (t >= 23) {
      std::vector<TPoint2> shield = Shield_Outline(x + 3, y + 2, 10, 12);
      Draw_Polygon(p, shield, icon == 39 ? Rgba(0x4070C0) : Rgba(0x806040));
    } else if (t >= 19 && t <= 21) {  // staff, wand, book
      if (t == 21) {
        Draw_Rect(p, x + 3, y + 3, x + 13, y + 13, Rgba(0x7A2A2A));
        Draw_Rect(p, x + 5, y + 4, x + 12, y + 12, Rgba(0xF0E8D0));
      } else {
        Draw_Line(p, x + 3, y + 13, x + 12, y + 4, t == 19 ? 2.0f : 1.2f, wood);
        Draw_Star(p, x + 12, y + 4, 3.5f, 1.5f, 5, Rgba(0x60C0FF));
      }
    } else if (t >= 14 && t <= 18) {  // sling, bow, arbalest, gun, cannon
      if (t >= 17) {
        Draw_Line(p, x + 2, y + 11, x + 14, y + 6, t == 18 ? 4.0f : 2.0f, dark);
        Draw_Line(p, x + 3, y + 12, x + 6, y + 14, 2, wood);
      } else {
        Symbol_Draw(p, TSymbol::Crescent, cx, cy, 14, wood);
        Draw_Line(p, x + 6, y + 1, x + 6, y + 15, 0.8f, Rgba(0xF0F0F0));
        if (t == 16) Draw_Line(p, x + 2, y + 8, x + 14, y + 8, 1.5f, dark);
      }
    } else if (t == 22) {  // arrow
      Draw_Line(p, x + 3, y + 13, x + 13, y + 3, 1, wood);
      Draw_Polygon(p, {at(13, 3), at(9, 4), at(12, 7)}, steel);
    } else {  // hand weapons: a shaft or hilt and a head by the kind
      const bool pole = t == 5 || t == 6 || t == 7 || t == 9 || t == 11 || t == 12;
      const float hilt = pole ? 0 : 4;
      Draw_Line(p, x + 2, y + 14, x + 2 + hilt, y + 14 - hilt, 2, pole ? wood : dark);
      const float x0 = x + 2 + hilt, y0 = y + 14 - hilt;
      switch (t) {
        case 0:
        case 4:
        case 8:
        case 13:  // blades
          Draw_Line(p, x0, y0, t == 4 ? x0 + 5 : x + 14, t == 4 ? y0 - 5 : y + 2, t == 8 ? 2.5f : 1.8f,
                    t == 13 ? Rgba(0xA0E0FF, 0.8f) : steel);
          break;
        case 1:
        case 9:  // axes
          Draw_Line(p, x0, y0, x + 12, y + 4, 1.5f, wood);
          Draw_Polygon(p, {at(9, 2), at(15, 3), at(14, 9)}, steel);
          break;
        case 2:
        case 3:
        case 10:  // crowbill, mace, hammer
          Draw_Line(p, x0, y0, x + 11, y + 5, 1.5f, wood);
          if (t == 3)
            Draw_Disc(p, x + 12, y + 4, 3.2f, steel);
          else
            Draw_Rect(p, x + 9, y + 1, x + 15, y + 6, steel);
          break;
        default:  // pole, pitchfork, spear, pike, lance
          Draw_Line(p, x0, y0, x + 13, y + 3, 1.5f, wood);
          Draw_Polygon(p, {at(15, 1), at(11, 3), at(13, 5)}, steel);
          if (t == 6) Draw_Line(p, x + 10, y + 2, x + 14, y + 6, 1, steel);
          break;
      }
    }
  } else if (icon >= 74 && icon <= 81) {  // lance or not, second battle flag, fear
    const int32_t k = icon - 74;
    const bool lance = k < 4, flag = (k % 4) >= 2, fear = k % 2 == 1;
    Draw_Line(p, x + 2, y + 14, x + 14, y + 2, lance ? 2.0f : 1.0f, lance ? wood : Rgba(0x808080));
    if (flag) Draw_Disc(p, x + 4, y + 4, 3, Rgba(0xF0A020));
    if (fear) Draw_Disc(p, x + 12, y + 12, 3, Rgba(0x8030A0));
  } else if (icon >= 82 && icon <= 89) {  // level 0..7: pips in two rows
    const int32_t level = icon - 82;
    Draw_Rect(p, x + 1, y + 1, x + 15, y + 15, Rgba(0x303048));
    for (int32_t i = 0; i < level; ++i)
      Draw_Disc(p, x + 3.5f + float(i % 4) * 3, y + 5 + float(i / 4) * 6, 1.3f, Rgba(0xF0D040));
  }
  // 40..73 stay empty: 73 is the empty icon.
}

// The battle test's status sheet: 10 x 9 pictures of 16 x 16, numbered row by row.
TPicture BattleStatusSheet() {
  TPicture p(160, 144);
  for (int32_t icon = 0; icon < 90; ++icon)
    BattleStatusIcon(p, icon, float(icon % 10 * 16), float(icon / 10 * 16));
  return p;
}
}  // namespace

void EditorPictures_AddJobs(std::vector<TWorldJob>& jobs) {
  jobs.push_back({"editor splash and About", [](const std::string& out) {
                    return EditorPicture_WritePng(out, "RavOzavSplash.png", Scene(false), false) &&
                           EditorPicture_WritePng(out, "RavOzavAbout.png", Scene(true), false);
                  }});
  jobs.push_back({"editor cursors and marks", [](const std::string& out) {
                    for (int32_t id = 100; id <= 125; ++id)
                      if (!EditorPicture_WritePng(out, "Cursor" + std::to_string(id) + ".png", Cursor(id), true))
                        return false;
                    return EditorPicture_WritePng(out, "IconBattleStatus.Png", BattleStatusSheet(), true) &&
                           EditorPicture_WritePng(out, "UNITGROUP.png", UnitGroup(false), true) &&
                           EditorPicture_WritePng(out, "UNITGROUPLINE.png", UnitGroup(true), true);
                  }});
  jobs.push_back({"editor weapon strips", [](const std::string& out) {
                    return EditorPicture_WritePng(out, "IconWeapons.Png", WeaponStrip(), false) &&
                           EditorPicture_WritePng(out, "IconMedals.Png", MedalStrip(), false) &&
                           EditorPicture_WritePng(out, "IconMercenary.Png", ClassStrip(), false) &&
                           EditorPicture_WritePng(out, "IconRecruit.Png", RecruitStrip(), false) &&
                           EditorPicture_WritePng(out, "IconRoad.Png", RoadStrip(), false);
                  }});
}
