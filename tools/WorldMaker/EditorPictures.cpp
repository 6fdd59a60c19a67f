// The map editor's pictures: the splash and About scenes, the view's cursors 100..125 and the unit
// group marks of the lists. Written as PNG into "Editor/"; the parts meant to be transparent
// (cursors, marks) are filled with the key colour magenta, which the editor masks out.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/Shell/PngWrite.h"
#include "tools/WorldMaker/Symbols.h"
#include "tools/WorldMaker/WorldMaker.h"

namespace {

const std::string kEditor = "Editor/";
constexpr uint32_t kKey = 0xFF00FF;

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lrint(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// RGB rows; a pixel under half covered becomes the key colour when keyed, else the colour over black.
bool WritePng(const std::string& out, const std::string& name, const TPicture& picture, bool keyed) {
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
  const std::string png = Png_Encode(picture.Width(), picture.Height(), rgb);
  return !png.empty() && World_WriteFile(out, kEditor + name, std::vector<uint8_t>(png.begin(), png.end()));
}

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
// the random choice. Melee choices show a blade, the shooting ones an arrow, the casters' a bolt.
constexpr int32_t WeaponCell = 24, WeaponCells = 50;
TPicture WeaponStrip() {
  TPicture p(WeaponCell * WeaponCells, WeaponCell);
  for (int32_t c = 0; c < WeaponCells; ++c) {
    const float x = float(c * WeaponCell);
    const float shade = 0.75f + 0.25f * float(c % 5) / 4.0f;
    Draw_Rect(p, x + 1, 1, x + WeaponCell - 1, WeaponCell - 1, Rgba_Scale(Rgba(0x3A3226), shade));
    const TSymbol symbol = c == WeaponCells - 1 ? TSymbol::Star
                           : c < 18             ? TSymbol::Sword
                           : c < 25             ? TSymbol::Arrow
                                                : TSymbol::Bolt;
    Symbol_Draw(p, symbol, x + WeaponCell / 2.0f, WeaponCell / 2.0f, WeaponCell - 6.0f, Rgba(0xD8D0C0));
  }
  return p;
}
// The medal strip's first cell is the empty picture.
TPicture MedalStrip() {
  TPicture p(WeaponCell * 4, WeaponCell);
  Draw_Rect(p, 1, 1, WeaponCell - 1, WeaponCell - 1, Rgba(0x2A2620));
  for (int32_t c = 1; c < 4; ++c)
    Draw_Disc(p, c * WeaponCell + WeaponCell / 2.0f, WeaponCell / 2.0f, 8, Rgba(c == 1 ? 0xC89640 : 0xA0A0A8));
  return p;
}

}  // namespace

void EditorPictures_AddJobs(std::vector<TWorldJob>& jobs) {
  jobs.push_back({"editor splash and About", [](const std::string& out) {
                    return WritePng(out, "RavOzavSplash.png", Scene(false), false) &&
                           WritePng(out, "RavOzavAbout.png", Scene(true), false);
                  }});
  jobs.push_back({"editor cursors and marks", [](const std::string& out) {
                    for (int32_t id = 100; id <= 125; ++id)
                      if (!WritePng(out, "Cursor" + std::to_string(id) + ".png", Cursor(id), true))
                        return false;
                    return WritePng(out, "UNITGROUP.png", UnitGroup(false), true) &&
                           WritePng(out, "UNITGROUPLINE.png", UnitGroup(true), true);
                  }});
  jobs.push_back({"editor weapon strips", [](const std::string& out) {
                    return WritePng(out, "IconWeapons.Png", WeaponStrip(), false) &&
                           WritePng(out, "IconMedals.Png", MedalStrip(), false);
                  }});
}
