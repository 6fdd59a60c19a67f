// The tutorials book: one picture per page and language ("Interface\Windows\Tutorials\" + the
// page's base name + "_Eng" or "_Rus" + ".DDS") and the book's background "Window_Tutor". A page
// is a parchment sheet with its title (from Config\Tutorials.Ini, which lists the pages), a drawn
// illustration on the left and the lesson on the right, set with DejaVu Serif through FreeType.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/IniFile.h"
#include "tools/WorldMaker/Symbols.h"
#include "tools/WorldMaker/WorldMaker.h"

#ifndef TV_DEJAVU_DIR
// A string literal is needed here, because TFonts glues file names to it by literal concatenation;
// a build that sets its own folder must pass a quoted string, without a trailing slash.
#define TV_DEJAVU_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace {

// A page is drawn at 1280 x 768 and kept at 7/8 of that, so that the book fits a screen 1500
// wide: the page at (312, 62), the contents list at (35, 100) 260 x 800, the close button at
// (80, 878) and the exit button 51 in from the book's right edge at 32.
constexpr int32_t kPageWidth = 1280, kPageHeight = 768;
// Multiplying before dividing keeps the integers exact: 1280 * 7 / 8 = 1120 and 768 * 7 / 8 = 672.
// Both sides divide by 8, so the page keeps its proportions when it is shrunk.
constexpr int32_t kShownWidth = kPageWidth * 7 / 8, kShownHeight = kPageHeight * 7 / 8;
// The width comes to 312 + 1120 + 62 = 1494, just inside the 1500 mentioned above. BookPicture
// repeats the 312 and 62 as the page's corner, so a change here has to be made there too.
constexpr int32_t kBookWidth = 312 + kShownWidth + 62, kBookHeight = 944;
const char kFolder[] = "Interface/Windows/Tutorials/";

const TRgba kInk = Rgba(0x2e1c0e), kBrown = Rgba(0x6b4a2a), kRed = Rgba(0xa02c20), kBlue = Rgba(0x2c4f8c),
            kGold = Rgba(0xd8a830), kGreen = Rgba(0x557a34);

// ---- Text ----

std::u32string Utf32(const std::string& text) {
  // Expects well-formed UTF-8. The result holds one element per code point, which is what the
  // glyph lookup and the word wrap work on.
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = uint8_t(text[i]);
    // The lead byte alone gives the length of the sequence: 0x41 stands by itself, 0xD0 (Cyrillic)
    // starts two bytes and 0xE2 (the long dash) starts three.
    const int32_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // Strips the length bits from the lead byte, leaving 5, 4 or 3 payload bits for lengths 2, 3
    // and 4. For the bytes D0 93, 0xD0 & 0x1F = 0x10, then 0x10 << 6 | 0x13 = 0x413, the letter Г.
    char32_t code = length == 1 ? c : c & (0x7F >> length);
    // The second condition keeps a sequence cut off by the end of the string from reading past it.
    for (int32_t k = 1; k < length && i + size_t(k) < text.size(); ++k)
      code = (code << 6) | (uint8_t(text[i + size_t(k)]) & 0x3F);
    out.push_back(code);
    // May step beyond the end after a cut-off sequence; the loop test is a less-than, so it still
    // stops.
    i += size_t(length);
  }
  return out;
}

// One face at one pixel size; every job opens its own, so the jobs can run side by side.
class TPageFont {
 public:
  // Reports no error itself. A failure at either step leaves the face null, and the owner has to
  // ask Ok() before using the font.
  TPageFont(const std::string& file, int32_t pixels) {
    if (FT_Init_FreeType(&library_) != 0) return;
    if (FT_New_Face(library_, file.c_str(), 0, &face_) != 0) {
      // Makes sure the destructor and Ok() see no face after a failed open; the library handle
      // stays and is still released.
      face_ = nullptr;
      return;
    }
    // A width of 0 tells FreeType to use the same value as the height.
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixels));
  }
  // The face goes first because it belongs to the library: FT_Done_FreeType also destroys the
  // faces still open, so the other order would release the face twice.
  ~TPageFont() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  // The object owns raw FreeType handles; a copy would release the same ones a second time.
  TPageFont(const TPageFont&) = delete;
  TPageFont& operator=(const TPageFont&) = delete;

  // Must be true before Width or Draw is called, since Run uses the face without checking it.
  bool Ok() const { return face_ != nullptr; }

  // Measures by running the same loop as Draw with no picture, so kerning and advances are counted
  // in the same way; position and colour play no part then.
  int32_t Width(const std::u32string& text) { return Run(nullptr, 0, 0, text, {}); }

  // Draws with the baseline at y; returns the width.
  int32_t Draw(TPicture& p, int32_t x, int32_t y, const std::u32string& text, const TRgba& colour) {
    return Run(&p, x, y, text, colour);
  }

 private:
  // Shared by measuring and drawing: p is null when only the width is wanted. The pen counts whole
  // pixels from x, and its final value is the width returned.
  int32_t Run(TPicture* p, int32_t x, int32_t y, const std::u32string& text, const TRgba& colour) {
    int32_t pen = 0;
    FT_UInt previous = 0;
    for (char32_t c : text) {
      // Gives 0 for a character the face lacks. Glyph 0 is still loaded and advanced over, so the
      // face's missing-character sign takes its place, but it takes no part in kerning.
      const FT_UInt glyph = FT_Get_Char_Index(face_, c);
      if (previous && glyph && FT_HAS_KERNING(face_)) {
        FT_Vector kern;
        FT_Get_Kerning(face_, previous, glyph, FT_KERNING_DEFAULT, &kern);
        // FreeType measures here in 1/64 pixel, so shifting by 6 gives whole pixels: a kern of -64
        // moves the pen one pixel left.
        pen += int32_t(kern.x >> 6);
      }
      // Rasterising is asked for only when there is a picture to paint. A glyph that fails to load
      // is skipped without moving the pen, and kerning then continues from the glyph before it.
      if (FT_Load_Glyph(face_, glyph, p ? FT_LOAD_RENDER : FT_LOAD_DEFAULT) != 0) continue;
      const FT_GlyphSlot slot = face_->glyph;
      // The loop below reads one coverage byte per pixel, so a bitmap in another format is not
      // painted, though its advance still counts.
      if (p && slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        // bitmap_top is measured upwards from the baseline while picture rows grow downwards,
        // hence the subtraction: with the baseline at 86 and a top of 30, the first row is 56.
        const int32_t left = x + pen + slot->bitmap_left, top = y - slot->bitmap_top;
        for (int32_t row = 0; row < int32_t(slot->bitmap.rows); ++row)
          for (int32_t col = 0; col < int32_t(slot->bitmap.width); ++col) {
            const int32_t px = left + col, py = top + row;
            // Clips glyph by glyph, so text may hang over a border of the picture without touching
            // memory outside it.
            if (px < 0 || py < 0 || px >= p->Width() || py >= p->Height()) continue;
            // Rows are stepped by pitch rather than width, as FreeType may pad each row.
            const uint8_t cover = slot->bitmap.buffer[row * slot->bitmap.pitch + col];
            // Coverage serves as opacity and gives smooth edges: 255 paints the full colour and
            // 128 about half of it.
            if (cover) p->Blend(px, py, colour, float(cover) / 255.0f);
          }
      }
      // Also in 1/64 pixel. It is added even for glyphs with no pixels, which is how a space gets
      // its width.
      pen += int32_t(slot->advance.x >> 6);
      previous = glyph;
    }
    return pen;
  }

  // Both handles are owned by this object and stay null until FreeType fills them in.
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// Greedy word wrap at the width.
std::vector<std::u32string> Wrap(TPageFont& font, const std::u32string& text, int32_t width) {
  // Breaks at spaces only. The font must be open, because each candidate line is measured with it.
  std::vector<std::u32string> lines;
  std::u32string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(U' ', start);
    if (end == std::u32string::npos) end = text.size();
    const std::u32string word = text.substr(start, end - start);
    // The whole candidate line is measured again rather than adding up word widths, so the space
    // and the kerning around it are included.
    const std::u32string joined = line.empty() ? word : line + U" " + word;
    // The test for an empty line lets a word wider than the column through: it gets a line of its
    // own, unbroken, instead of pushing out an empty line first.
    if (!line.empty() && font.Width(joined) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = joined;
    }
    // Steps over the space. After the last word, end is the text's size, so start passes it and
    // the loop ends.
    start = end + 1;
  }
  // The loop pushes a line only when the next word overflows it, so the last one is still pending
  // here. Empty text gives no lines at all.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// ---- Paper and frames ----

void Parchment(TPicture& p, uint32_t seed, int32_t x0, int32_t y0, int32_t x1, int32_t y1, float edge) {
  // x1 and y1 are exclusive. The noise is taken at picture coordinates, so moving the sheet shows
  // another part of the same pattern rather than the same patch.
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) {
      const float n = Noise_Fractal(seed, float(x) / 96.0f, float(y) / 96.0f, 64, 4);
      TRgba c = Rgba_Mix(Rgba(0xcdb689), Rgba(0xefe2bd), n);
      // Darker towards the sheet's edges, as old paper is.
      const float d = float(std::min(std::min(x - x0, x1 - 1 - x), std::min(y - y0, y1 - 1 - y)));
      // Brightness climbs from 0.78 at the border to 1 at edge pixels inside. With an edge of 60,
      // a pixel 30 in gets 0.78 + 0.22 * 0.5 = 0.89. The clamp keeps the middle of the sheet from
      // growing brighter still.
      c = Rgba_Scale(c, 0.78f + 0.22f * std::clamp(d / edge, 0.0f, 1.0f));
      // Replaces the pixel rather than blending, so the sheet has to be laid before anything that
      // stands on it, and its rectangle must lie inside the picture.
      p.At(x, y) = c;
    }
}

// The four strips lie inside the given box, so a frame never widens what it surrounds. They
// overlap at the corners.
void Frame(TPicture& p, float x0, float y0, float x1, float y1, float width, const TRgba& colour) {
  Draw_Rect(p, x0, y0, x1, y0 + width, colour);
  Draw_Rect(p, x0, y1 - width, x1, y1, colour);
  Draw_Rect(p, x0, y0, x0 + width, y1, colour);
  Draw_Rect(p, x1 - width, y0, x1, y1, colour);
}

// r is half the diagonal, so the shape is 2r wide and 2r high.
void Lozenge(TPicture& p, float cx, float cy, float r, const TRgba& colour) {
  Draw_Polygon(p, {{cx, cy - r}, {cx + r, cy}, {cx, cy + r}, {cx - r, cy}}, colour);
}

// A key cap with its label, its left edge at x and its middle at y; returns its width.
float KeyCap(TPicture& p, TPageFont& font, float x, float y, const std::string& label) {
  const std::u32string text = Utf32(label);
  // Leaves 9 pixels on each side of the label, but never less than the height, so a narrow single
  // letter gets a square cap: a label 10 wide gives 34, one 20 wide gives 38.
  const float w = float(std::max(34, font.Width(text) + 18)), h = 34;
  // The shadow is painted first, 2 right and 3 down, so that the cap covers most of it. It is not
  // part of the width returned.
  Draw_Rect(p, x + 2, y - h / 2 + 3, x + w + 2, y + h / 2 + 3, Rgba(0x3a2814, 0.45f));
  Draw_Rect(p, x, y - h / 2, x + w, y + h / 2, Rgba(0xf6ecd0));
  Frame(p, x, y - h / 2, x + w, y + h / 2, 2, kBrown);
  // Centres the label across the cap; the baseline sits 8 below the middle, so that the letters
  // stand about the middle line.
  font.Draw(p, int32_t(x + (w - float(font.Width(text))) / 2), int32_t(y + 8), text, kInk);
  return w;
}

// ---- Illustrations, each in the box (x, y, w, h) ----

struct TBox {
  // Places are given as fractions of the box: in the 520 x 568 box at (56, 148) that DrawPage
  // uses, X(0.5) is 316 and Y(0.5) is 432. Radii and line widths in the illustrations are often
  // plain pixels, chosen for that size, and do not follow the box.
  float x, y, w, h;
  float X(float u) const { return x + u * w; }
  float Y(float v) const { return y + v * h; }
};

// (x, y) is the foot of the pole, which rises by size; the pennant flies to the right from the top
// 40 percent of it.
void Banner(TPicture& p, float x, float y, float size, const TRgba& colour) {
  Draw_Line(p, x, y, x, y - size, 3, kInk);
  Draw_Polygon(p, {{x, y - size}, {x + size * 0.6f, y - size * 0.8f}, {x, y - size * 0.6f}}, colour);
}

// Draws hexes standing on a corner: r is the centre-to-corner distance, a hex is sqrt(3) * r wide
// and rows lie 1.5 * r apart, so the rows interlock.
void Hexes(TPicture& p, const TBox& b, int32_t columns, int32_t rows, float r) {
  const float dx = r * 1.732f, dy = r * 1.5f;
  // Odd rows are shifted right by half a hex, which makes the grid dx / 2 wider than its columns;
  // taking off dx / 4 centres the whole. With 7 columns and r = 36, centres run from about 113 to
  // 519, and their middle is 316, the middle of the box.
  const float left = b.X(0.5f) - dx * float(columns - 1) / 2 - dx / 4,
              top = b.Y(0.5f) - dy * float(rows - 1) / 2;
  for (int32_t row = 0; row < rows; ++row)
    for (int32_t col = 0; col < columns; ++col) {
      const float cx = left + float(col) * dx + (row % 2 ? dx / 2 : 0), cy = top + float(row) * dy;
      std::vector<TPoint2> hex;
      for (int32_t k = 0; k < 6; ++k) {
        // Angles in radians: corners start at 30 degrees and follow every 60, which puts one at
        // the very top and one at the very bottom.
        const float a = 0.5236f + 1.0472f * float(k);
        hex.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
      }
      // The opacity alternates between 0.35 and 0.45 with the parity of row plus column, so
      // neighbours along a row can be told apart while the ground shows through.
      Draw_Polygon(p, hex, Rgba(0x7a8c50, 0.35f + 0.1f * float((row + col) % 2)));
      // The modulo joins the last corner back to the first to close the outline.
      for (int32_t k = 0; k < 6; ++k)
        Draw_Line(p, hex[size_t(k)].x, hex[size_t(k)].y, hex[size_t(k + 1) % 6].x, hex[size_t(k + 1) % 6].y,
                  1.5f, Rgba(0x4a3a22, 0.8f));
    }
}

// The centre of a hex of the grid drawn by Hexes.
TPoint2 HexAt(const TBox& b, int32_t columns, int32_t rows, float r, int32_t col, int32_t row) {
  // Repeats the placing arithmetic of Hexes, so the two must be changed together and called with
  // the same box, counts and radius, or the units slip off their hexes. Columns and rows count
  // from 0: with r = 36 on the 7 by 6 field, column 1 of row 1 is at about (207, 351).
  const float dx = r * 1.732f, dy = r * 1.5f;
  const float left = b.X(0.5f) - dx * float(columns - 1) / 2 - dx / 4,
              top = b.Y(0.5f) - dy * float(rows - 1) / 2;
  return {left + float(col) * dx + (row % 2 ? dx / 2 : 0), top + float(row) * dy};
}

// Painted from back to front: shadow, coloured rim, lighter face, sign. The face covers 0.78 of
// the radius, so a unit of radius 24 keeps a rim of about 5 pixels.
void Unit(TPicture& p, TPoint2 at, float r, const TRgba& colour, TSymbol sign) {
  Draw_Disc(p, at.x + 2, at.y + 3, r, Rgba(0x20140a, 0.4f));
  Draw_Disc(p, at.x, at.y, r, colour);
  Draw_Disc(p, at.x, at.y, r * 0.78f, Rgba_Scale(colour, 1.25f));
  Symbol_Draw(p, sign, at.x, at.y, r * 1.1f, Rgba(0xf8f0dc));
}

void Arrow(TPicture& p, TPoint2 a, TPoint2 b, float width, const TRgba& colour) {
  // The length is held to at least 1 so that two equal points do not divide by zero; direction and
  // head then shrink to nothing.
  const float dx = b.x - a.x, dy = b.y - a.y, l = std::max(1.0f, std::sqrt(dx * dx + dy * dy));
  const float ux = dx / l, uy = dy / l, head = width * 4;
  // The shaft stops at the base of the head; drawn on to b, its blunt end would show around the
  // tip.
  Draw_Line(p, a.x, a.y, b.x - ux * head, b.y - uy * head, width, colour);
  // The tip is exactly at b. The other two corners lie one head length back and 0.6 of it to
  // either side, along the perpendicular (-uy, ux): a width of 6 gives a head 24 long and about 29
  // across.
  Draw_Polygon(p,
               {{b.x, b.y},
                {b.x - ux * head - uy * head * 0.6f, b.y - uy * head + ux * head * 0.6f},
                {b.x - ux * head + uy * head * 0.6f, b.y - uy * head - ux * head * 0.6f}},
               colour);
}

// base is the ground line and s half the width of the wall; the other measures are multiples of s,
// so the castle scales as a whole.
void Castle(TPicture& p, float cx, float base, float s, const TRgba& stone) {
  Draw_Rect(p, cx - s, base - s * 0.9f, cx + s, base, stone);
  // Each tower is s / 2 wide and flush with an end of the wall. Three teeth of 0.1s at steps of
  // 0.2s end exactly at the tower's far side: 0.4 + 0.1 = 0.5.
  for (float tx : {cx - s, cx + s - s * 0.5f}) {
    Draw_Rect(p, tx, base - s * 1.5f, tx + s * 0.5f, base, Rgba_Scale(stone, 0.9f));
    for (int32_t k = 0; k < 3; ++k)
      Draw_Rect(p, tx + float(k) * s * 0.2f, base - s * 1.65f, tx + float(k) * s * 0.2f + s * 0.1f,
                base - s * 1.5f, Rgba_Scale(stone, 0.9f));
  }
  // Teeth for the stretch between the towers, from -0.5s to +0.5s: the fifth starts at -0.5 + 4 *
  // 0.22 = 0.38 and ends at 0.38 + 0.12 = 0.5.
  for (int32_t k = 0; k < 5; ++k)
    Draw_Rect(p, cx - s * 0.5f + float(k) * s * 0.22f, base - s * 1.02f,
              cx - s * 0.5f + float(k) * s * 0.22f + s * 0.12f, base - s * 0.9f, stone);
  // The gate is an ellipse with a rectangle over its lower half, which leaves only the upper half
  // showing as an arch.
  Draw_Ellipse(p, cx, base - s * 0.3f, s * 0.22f, s * 0.3f, Rgba(0x2a1a0c));
  Draw_Rect(p, cx - s * 0.22f, base - s * 0.3f, cx + s * 0.22f, base, Rgba(0x2a1a0c));
}

// The ridge is 2.1 * s above the base; the town picture counts on that when it plants a banner on
// the roof.
void House(TPicture& p, float cx, float base, float s, const TRgba& wall, const TRgba& roof) {
  Draw_Rect(p, cx - s, base - s * 1.2f, cx + s, base, wall);
  Draw_Polygon(p, {{cx - s * 1.2f, base - s * 1.2f}, {cx, base - s * 2.1f}, {cx + s * 1.2f, base - s * 1.2f}},
               roof);
  Draw_Rect(p, cx - s * 0.25f, base - s * 0.7f, cx + s * 0.25f, base, Rgba(0x3a2412));
}

void Coins(TPicture& p, float x, float base, int32_t count) {
  // Stacks from the bottom up so that each coin overlaps the one below. The gold face lies 2
  // pixels above its dark twin, which shows as the coin's rim.
  for (int32_t k = 0; k < count; ++k) {
    Draw_Ellipse(p, x, base - float(k) * 7, 22, 8, Rgba(0x8a6410));
    Draw_Ellipse(p, x, base - float(k) * 7 - 2, 22, 8, kGold);
  }
}

// Chooses the picture by the page's base name; a name not tested here ends in the last branch with
// the house. The dial, the saves and the journal do not fill the box, so the brown panel laid by
// DrawPage shows around them. Within a branch the order of calls is the order of layers.
void DrawIllustration(TPicture& p, const std::string& page, const TBox& b) {
  if (page == "Tutor_Map") {
    // Fields, a river, a road; the hero's banner and the drawn path to a castle.
    Draw_Rect(p, b.x, b.y, b.x + b.w, b.y + b.h, Rgba(0x8fa860));
    // The places and sizes come from a hash of the index, not from a random generator, so both
    // languages and each new run get the same picture.
    for (int32_t k = 0; k < 40; ++k)
      Draw_Disc(p, b.X(Hash_Unit(11, uint32_t(k))), b.Y(Hash_Unit(12, uint32_t(k))),
                10 + 14 * Hash_Unit(13, uint32_t(k)), Rgba(0x4f7a34, 0.7f));
    std::vector<TPoint2> river = {
        {b.X(0.62f), b.Y(0)}, {b.X(0.55f), b.Y(0.3f)}, {b.X(0.7f), b.Y(0.55f)}, {b.X(0.6f), b.Y(1)}};
    for (size_t k = 0; k + 1 < river.size(); ++k)
      Draw_Line(p, river[k].x, river[k].y, river[k + 1].x, river[k + 1].y, 16, Rgba(0x4f7fb0));
    // Comes after the river so that it crosses over the water.
    Draw_Rect(p, b.X(0.54f), b.Y(0.52f), b.X(0.76f), b.Y(0.58f), Rgba(0x8b5e34));
    Castle(p, b.X(0.84f), b.Y(0.42f), 36, Rgba(0x9a948a));
    Banner(p, b.X(0.84f), b.Y(0.42f) - 60, 40, kRed);
    const TPoint2 from{b.X(0.18f), b.Y(0.72f)}, to{b.X(0.8f), b.Y(0.47f)};
    // Eight marks at ninths of the way; both ends are left out, so the hero and the castle stay
    // uncovered by a mark of their own.
    for (int32_t k = 1; k < 9; ++k) {
      const float t = float(k) / 9.0f;
      // A half sine wave lifts the straight line into an arc, nearly 0 at the ends and 60 pixels
      // high in the middle.
      const TPoint2 a{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t - std::sin(t * 3.14f) * 60};
      const float t2 = t + 0.05f;
      const TPoint2 c{from.x + (to.x - from.x) * t2,
                      from.y + (to.y - from.y) * t2 - std::sin(t2 * 3.14f) * 60};
      // Each mark spans a twentieth of the way, roughly 16 to 23 pixels, of which the head of a
      // width 4 arrow takes 16, so the marks are nearly all arrowhead.
      Arrow(p, a, c, 4, Rgba(0xff7800, 0.9f));
    }
    Unit(p, from, 26, kBlue, TSymbol::Sword);
    Banner(p, from.x + 8, from.y - 24, 44, kBlue);
  } else if (page == "Tutor_Time") {
    // The day's dial: night, morning at nine, day, evening; coins for the day's income.
    const float cx = b.X(0.5f), cy = b.Y(0.45f), r = b.w * 0.36f;
    Draw_Disc(p, cx, cy, r + 8, kBrown);
    Draw_Disc(p, cx, cy, r, Rgba(0xf3e6c2));
    Draw_Ellipse(p, cx, cy + r * 0.5f, r * 0.98f, r * 0.5f, Rgba(0x30406a, 0.85f));
    Symbol_Draw(p, TSymbol::Sun, cx, cy - r * 0.5f, r * 0.55f, kGold);
    Symbol_Draw(p, TSymbol::Crescent, cx, cy + r * 0.55f, r * 0.4f, Rgba(0xe8e8f0));
    for (int32_t h = 0; h < 24; ++h) {
      // Taking off a quarter turn puts hour 0 at the top. As y grows downwards, rising angles run
      // clockwise: hour 6 has angle 0 and points right.
      const float a = 6.2832f * float(h) / 24.0f - 1.5708f;
      // Every third hour gets a longer tick.
      const float inner = h % 3 ? r * 0.9f : r * 0.82f;
      Draw_Line(p, cx + std::cos(a) * inner, cy + std::sin(a) * inner, cx + std::cos(a) * r,
                cy + std::sin(a) * r, 3, kInk);
    }
    // Nine in the morning on a dial of 24 hours with midnight at the top.
    const float nine = 6.2832f * 9.0f / 24.0f - 1.5708f;
    Draw_Line(p, cx, cy, cx + std::cos(nine) * r * 0.8f, cy + std::sin(nine) * r * 0.8f, 7, kRed);
    Draw_Disc(p, cx, cy, 10, kInk);
    Coins(p, b.X(0.3f), b.Y(0.95f), 5);
    Coins(p, b.X(0.45f), b.Y(0.95f), 3);
    Coins(p, b.X(0.6f), b.Y(0.95f), 7);
  } else if (page == "Tutor_Saves") {
    // A book of saves: rows of entries, the newest at the top, and a quill.
    Draw_Rect(p, b.X(0.1f), b.Y(0.08f), b.X(0.9f), b.Y(0.92f), Rgba(0x5a3a22));
    Draw_Rect(p, b.X(0.13f), b.Y(0.1f), b.X(0.87f), b.Y(0.9f), Rgba(0xf1e4c0));
    // Rows repeat every 0.15 of the height and are 0.11 high, which leaves a gap of 0.04; only the
    // first has the brighter fill.
    for (int32_t k = 0; k < 5; ++k) {
      const float y = b.Y(0.15f + 0.15f * float(k));
      Draw_Rect(p, b.X(0.17f), y, b.X(0.83f), y + b.h * 0.11f, Rgba(k == 0 ? 0xe8c878 : 0xd8c8a0));
      Frame(p, b.X(0.17f), y, b.X(0.83f), y + b.h * 0.11f, 2, kBrown);
      // Two bars stand in for writing, the second shorter than the first.
      for (int32_t l = 0; l < 2; ++l)
        Draw_Rect(p, b.X(0.21f), y + 14 + float(l) * 22, b.X(0.21f + (l ? 0.3f : 0.5f)),
                  y + 20 + float(l) * 22, Rgba(0x6b4a2a, 0.7f));
    }
    Draw_Polygon(p, {{b.X(0.78f), b.Y(0.95f)}, {b.X(0.98f), b.Y(0.55f)}, {b.X(0.93f), b.Y(0.56f)}},
                 Rgba(0xf8f8f0));
    Draw_Line(p, b.X(0.78f), b.Y(0.95f), b.X(0.95f), b.Y(0.6f), 2, kInk);
  } else if (page == "Tutor_Battle" || page == "Tutor_Fear") {
    // The field of seven columns and six rows; the hero's side on the left.
    Draw_Rect(p, b.x, b.y, b.x + b.w, b.y + b.h, Rgba(0x7f9658));
    const float r = 36;
    Hexes(p, b, 7, 6, r);
    // Two pages share this field. The fear page leaves out one foe and shows a fleeing one in its
    // stead, with the two signs beneath the grid.
    const bool fear = page == "Tutor_Fear";
    const TSymbol player[] = {TSymbol::Sword, TSymbol::Sword, TSymbol::Arrow, TSymbol::Cross};
    // Pairs of column and row, counted from 0, in the same order as the signs in player.
    const int32_t playerAt[][2] = {{1, 1}, {1, 3}, {0, 2}, {0, 4}};
    for (int32_t k = 0; k < 4; ++k)
      Unit(p, HexAt(b, 7, 6, r, playerAt[k][0], playerAt[k][1]), 24, kBlue, player[k]);
    const int32_t enemyAt[][2] = {{5, 1}, {5, 3}, {6, 2}};
    // On the fear page the foe at column 5, row 3 is missing; the runaway is drawn separately
    // below.
    for (int32_t k = 0; k < 3; ++k)
      if (!fear || k != 1) Unit(p, HexAt(b, 7, 6, r, enemyAt[k][0], enemyAt[k][1]), 24, kRed, TSymbol::Skull);
    if (!fear) {
      // The thick arrow is a swordsman's walk to the hex just before the foe at column 5; the thin
      // pale one is a shot from the archer at column 0 that goes all the way to its target.
      Arrow(p, HexAt(b, 7, 6, r, 1, 3), HexAt(b, 7, 6, r, 4, 3), 6, Rgba(0xffd060));
      Arrow(p, HexAt(b, 7, 6, r, 0, 2), HexAt(b, 7, 6, r, 5, 1), 3, Rgba(0xf0f0f0, 0.9f));
    } else {
      // A frightened foe runs off the field; the sandglass and the retreat sign below.
      const TPoint2 from = HexAt(b, 7, 6, r, 4, 4);
      Unit(p, from, 24, Rgba_Scale(kRed, 0.7f), TSymbol::Drop);
      // Starts 30 from the centre, clear of the unit's radius of 24, and ends 8 short of the box's
      // right side.
      Arrow(p, {from.x + 30, from.y}, {b.x + b.w - 8, from.y + 24}, 6, Rgba(0xf0e0c0));
      // The sandglass is two triangles whose tips meet in the middle of the disc.
      Draw_Disc(p, b.X(0.3f), b.Y(0.9f), 30, Rgba(0xf1e4c0));
      Draw_Polygon(
          p, {{b.X(0.3f) - 14, b.Y(0.9f) - 18}, {b.X(0.3f) + 14, b.Y(0.9f) - 18}, {b.X(0.3f), b.Y(0.9f)}},
          kBrown);
      Draw_Polygon(
          p, {{b.X(0.3f) - 14, b.Y(0.9f) + 18}, {b.X(0.3f) + 14, b.Y(0.9f) + 18}, {b.X(0.3f), b.Y(0.9f)}},
          kBrown);
      Draw_Disc(p, b.X(0.7f), b.Y(0.9f), 30, Rgba(0xf1e4c0));
      // Runs from right to left, towards the side where the hero's army stands.
      Arrow(p, {b.X(0.7f) + 16, b.Y(0.9f)}, {b.X(0.7f) - 18, b.Y(0.9f)}, 5, kBrown);
    }
  } else if (page == "Tutor_Camp") {
    // A tent and the formation: five places in front, four behind, three at the back.
    Draw_Rect(p, b.x, b.y, b.x + b.w, b.y + b.h, Rgba(0x8fa860));
    Draw_Polygon(p, {{b.X(0.5f), b.Y(0.05f)}, {b.X(0.78f), b.Y(0.36f)}, {b.X(0.22f), b.Y(0.36f)}},
                 Rgba(0xd8ccb0));
    Draw_Polygon(p, {{b.X(0.5f), b.Y(0.12f)}, {b.X(0.56f), b.Y(0.36f)}, {b.X(0.44f), b.Y(0.36f)}},
                 Rgba(0x3a2814));
    // The pole's foot is the tip of the tent.
    Banner(p, b.X(0.5f), b.Y(0.05f), 36, kBlue);
    const int32_t perRow[] = {5, 4, 3};
    const TSymbol signs[] = {TSymbol::Sword, TSymbol::Arrow, TSymbol::Star};
    for (int32_t row = 0; row < 3; ++row)
      for (int32_t k = 0; k < perRow[row]; ++k) {
        // Centres a row whatever its count: the five places lie at -176 to 176 from the middle,
        // the four at -132 to 132. Steps of 88 between squares of 72 leave gaps of 16.
        const float cx = b.X(0.5f) + (float(k) - float(perRow[row] - 1) / 2) * 88,
                    cy = b.Y(0.48f + 0.17f * float(row));
        Draw_Rect(p, cx - 36, cy - 36, cx + 36, cy + 36, Rgba(0x1a1612, 0.6f));
        Frame(p, cx - 36, cy - 36, cx + 36, cy + 36, 3, row == 0 ? kGold : kBrown);
        // The last place of the back row stays empty, so the picture also shows what a free place
        // looks like.
        if (k < perRow[row] - (row == 2 ? 1 : 0)) Unit(p, {cx, cy}, 24, kBlue, signs[row]);
      }
  } else if (page == "Tutor_Talents") {
    // A talent tree: three branches rising to a crowned top.
    Draw_Rect(p, b.x, b.y, b.x + b.w, b.y + b.h, Rgba(0x3a2a1a));
    // Fractions of the box, not pixels, with node 0 as the root at the bottom. The links and the
    // signs below refer to nodes by their index here.
    const TPoint2 nodes[] = {{0.5f, 0.88f}, {0.2f, 0.62f}, {0.5f, 0.62f}, {0.8f, 0.62f},
                             {0.2f, 0.36f}, {0.5f, 0.36f}, {0.8f, 0.36f}, {0.5f, 0.12f}};
    const int32_t links[][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 4}, {2, 5}, {3, 6}, {4, 7}, {5, 7}, {6, 7}};
    // Lines go before the discs, which then hide their ends. A link is gold when its upper node,
    // the second of the pair, is open; this condition has to agree with open in the next loop.
    for (const auto& l : links)
      Draw_Line(p, b.X(nodes[l[0]].x), b.Y(nodes[l[0]].y), b.X(nodes[l[1]].x), b.Y(nodes[l[1]].y), 6,
                l[1] <= 2 || l[1] == 5 ? kGold : Rgba(0x807060));
    const TSymbol signs[] = {TSymbol::Heart, TSymbol::Sword, TSymbol::Star, TSymbol::Eye,
                             TSymbol::Tower, TSymbol::Flame, TSymbol::Leaf, TSymbol::Crown};
    for (int32_t k = 0; k < 8; ++k) {
      // Nodes 0, 1, 2 and 5 are shown as learned: the root, two branches, and one step further up
      // the middle branch.
      const bool open = k <= 2 || k == 5;
      Draw_Disc(p, b.X(nodes[k].x), b.Y(nodes[k].y), 40, open ? kGold : Rgba(0x807060));
      Draw_Disc(p, b.X(nodes[k].x), b.Y(nodes[k].y), 33, Rgba(0x2a1e12));
      Symbol_Draw(p, signs[k], b.X(nodes[k].x), b.Y(nodes[k].y), 40, open ? Rgba(0xf8e0a0) : Rgba(0x807060));
    }
  } else if (page == "Tutor_Journal") {
    // An open book: quests on the left page, a little map with marks on the right.
    Draw_Rect(p, b.X(0.03f), b.Y(0.12f), b.X(0.97f), b.Y(0.9f), Rgba(0x5a3a22));
    Draw_Rect(p, b.X(0.06f), b.Y(0.15f), b.X(0.49f), b.Y(0.87f), Rgba(0xf1e4c0));
    Draw_Rect(p, b.X(0.51f), b.Y(0.15f), b.X(0.94f), b.Y(0.87f), Rgba(0xf1e4c0));
    for (int32_t k = 0; k < 4; ++k) {
      const float y = b.Y(0.22f + 0.16f * float(k));
      Lozenge(p, b.X(0.1f), y + 4, 7, k == 0 ? kRed : kBrown);
      Draw_Rect(p, b.X(0.14f), y, b.X(0.45f), y + 7, Rgba(0x6b4a2a, 0.8f));
      Draw_Rect(p, b.X(0.14f), y + 20, b.X(0.38f), y + 25, Rgba(0x6b4a2a, 0.5f));
    }
    Draw_Line(p, b.X(0.55f), b.Y(0.8f), b.X(0.9f), b.Y(0.25f), 8, Rgba(0x4f7fb0, 0.8f));
    Draw_Line(p, b.X(0.56f), b.Y(0.35f), b.X(0.9f), b.Y(0.7f), 5, Rgba(0x8b5e34, 0.8f));
    Symbol_Draw(p, TSymbol::Cross, b.X(0.82f), b.Y(0.62f), 34, kRed);
    Symbol_Draw(p, TSymbol::Star, b.X(0.64f), b.Y(0.3f), 30, kGold);
    Symbol_Draw(p, TSymbol::Tower, b.X(0.7f), b.Y(0.72f), 36, kInk);
  } else if (page == "Tutor_Assault") {
    // A wall with towers under a rain of arrows, and the storming party.
    Draw_Rect(p, b.x, b.y, b.x + b.w, b.y + b.h * 0.6f, Rgba(0xb8c8d8));
    Draw_Rect(p, b.x, b.y + b.h * 0.6f, b.x + b.w, b.y + b.h, Rgba(0x7f9658));
    Castle(p, b.X(0.5f), b.Y(0.62f), 130, Rgba(0x9a948a));
    for (int32_t k = 0; k < 14; ++k) {
      const float x = b.X(0.2f + 0.6f * Hash_Unit(21, uint32_t(k))),
                  y = b.Y(0.66f + 0.12f * Hash_Unit(22, uint32_t(k)));
      // Each shaft leans up and to the left from the point where it sticks.
      Draw_Line(p, x, y, x - 10, y - 26, 2, kInk);
    }
    for (int32_t k = 0; k < 4; ++k)
      Unit(p, {b.X(0.2f + 0.2f * float(k)), b.Y(0.88f)}, 24, kBlue, TSymbol::Sword);
  } else {
    // Towns, castles and villages: a house with the signs of what it offers.
    Draw_Rect(p, b.x, b.y, b.x + b.w, b.y + b.h, Rgba(0xb8c8d8));
    Draw_Rect(p, b.x, b.y + b.h * 0.62f, b.x + b.w, b.y + b.h, Rgba(0x8fa860));
    House(p, b.X(0.5f), b.Y(0.64f), 110, Rgba(0xd8ccb0), Rgba(0xa04a30));
    // 231 is 2.1 * 110, the height of the ridge of the house just drawn, so the banner stands on
    // the roof.
    Banner(p, b.X(0.5f), b.Y(0.64f) - 231, 40, kBlue);
    const TSymbol signs[] = {TSymbol::Sword, TSymbol::Heart, TSymbol::Disc};
    const TRgba colours[] = {kInk, kRed, kGold};
    for (int32_t k = 0; k < 3; ++k) {
      const float cx = b.X(0.2f + 0.3f * float(k)), cy = b.Y(0.84f);
      Draw_Disc(p, cx, cy, 44, kBrown);
      Draw_Disc(p, cx, cy, 38, Rgba(0xf1e4c0));
      Symbol_Draw(p, signs[k], cx, cy, 48, colours[k]);
    }
  }
}

// ---- Pages ----

struct TLesson {
  // Has to equal the Image value in Tutorials.Ini exactly, since MakePage finds the lesson by
  // comparing the two.
  const char* Page;
  // Paragraphs; a paragraph "[F5] text" starts with a key cap.
  std::vector<const char*> Eng, Rus;
};

// Built on the first call and kept for the whole run. C++ makes that first initialisation safe
// between threads, which matters as jobs may run side by side, and the pointers MakePage takes
// into the list stay valid. The order of the entries has no effect, and the two languages need not
// have the same number of paragraphs.
const std::vector<TLesson>& Lessons() {
  static const std::vector<TLesson> lessons = {
      {"Tutor_Map",
       {"Your hero and his army march across the land in their own time. Press the left mouse button on the "
        "ground, on an army or on a building, and the hero sets out; orange marks show the road he takes.",
        "A press while he marches stops him where he stands.",
        "The right button on an army or a building tells you what is known of it. Held on open ground it "
        "turns the view; the wheel brings the land nearer or farther.",
        "[Space] stops and starts the time.", "[+] [-] on the number pad: faster or slower.",
        "[Esc] opens the menu."},
       {"Герой и его войско идут по земле своим чередом. Нажмите левую кнопку мыши на земле, на армии или на "
        "здании — и герой выступит; оранжевые метки покажут его путь.",
        "Нажатие во время похода останавливает героя на месте.",
        "Правая кнопка на армии или здании покажет, что о них известно. Удерживая её на открытой земле, "
        "можно повернуть вид; колесо мыши приближает и отдаляет землю.",
        "[Пробел] останавливает и снова пускает время.", "[+] [-] на цифровом блоке: быстрее или медленнее.",
        "[Esc] открывает меню."}},
      {"Tutor_Time",
       {"A day in Thornvale has twenty-four hours, a month thirty days and a year twelve months. Time runs "
        "only on the map, and only while it is not stopped.",
        "Each morning at nine the day turns: the villages, towns and castles you hold pay their income into "
        "your treasury.",
        "Gold buys soldiers, arms and healing, and pays the wages of those who serve for money. Keep an eye "
        "on the treasury in the top bar."},
       {"В сутках Торнвейла двадцать четыре часа, в месяце тридцать дней, в году двенадцать месяцев. Время "
        "идёт только на карте и только пока оно не остановлено.",
        "Каждое утро в девять начинается новый день: деревни, города и замки, которыми вы владеете, "
        "пополняют вашу казну.",
        "На золото покупают бойцов, оружие и лечение, из него платят жалованье наёмникам. Следите за казной "
        "на верхней панели."}},
      {"Tutor_Saves",
       {"The road is long, and not every battle ends well. Save often.",
        "[F5] makes a quick save under the next number.", "[F8] loads the newest quick save.",
        "With the autosave option on, the game also saves itself every two game hours and keeps the twelve "
        "newest autosaves.",
        "The menu holds the book of saves: there you name a save, load any of them or delete the ones you no "
        "longer need."},
       {"Дорога длинна, и не каждый бой кончается удачей. Сохраняйтесь чаще.",
        "[F5] делает быстрое сохранение под следующим номером.",
        "[F8] загружает последнее быстрое сохранение.",
        "Если включено автосохранение, игра сама сохраняется каждые два игровых часа и хранит двенадцать "
        "последних автосохранений.",
        "В меню есть книга сохранений: там можно назвать сохранение, загрузить любое из них или удалить "
        "ненужные."}},
      {"Tutor_Battle",
       {"Battles are fought on a field of seven columns and six rows. Your army stands on the left, the foe "
        "on the right.",
        "Units act one after another, the quicker first: the initiative bar shows who comes next. When your "
        "unit acts, choose a field to step to or a foe to strike.",
        "Fighters must reach their foe; archers and casters strike from afar. Keep them behind a wall of "
        "shields.",
        "[F1] opens this book in battle too."},
       {"Сражения идут на поле в семь столбцов и шесть рядов. Ваше войско стоит слева, противник — справа.",
        "Отряды действуют по очереди, быстрые раньше: полоса инициативы показывает, кто ходит следующим. "
        "Когда ходит ваш отряд, выберите клетку для шага или врага для удара.",
        "Бойцам ближнего боя нужно дойти до врага; стрелки и чародеи бьют издалека. Прикрывайте их стеной "
        "щитов.",
        "[F1] открывает эту книгу и в бою."}},
      {"Tutor_Fear",
       {"Courage is a weapon too. Losses and terrible foes shake a unit, and a unit that loses heart may "
        "flee the field.",
        "The sandglass lets a unit wait and act later in the round.",
        "The retreat sign, the arrow pointing back, lets your army leave a battle it cannot win. A retreat "
        "costs you the field, but it may save your soldiers."},
       {"Мужество — тоже оружие. Потери и страшные враги подрывают дух отряда, и павший духом отряд может "
        "бежать с поля боя.",
        "Песочные часы позволяют отряду выждать и действовать позже в этом раунде.",
        "Знак отступления позволяет армии покинуть бой, который не выиграть. Отступив, вы уступаете поле, но "
        "можете сберечь бойцов."}},
      {"Tutor_Camp",
       {"In the camp you look after your army. The formation has three rows: five places in front, four in "
        "the middle and three at the back.",
        "Put sturdy fighters in the front row, archers and healers behind them. Drag a soldier with the "
        "mouse to move him.",
        "Arms, armour, rings and amulets are put on by dragging them from the pack into a soldier's slots."},
       {"В лагере вы заботитесь о своём войске. Строй состоит из трёх рядов: пять мест впереди, четыре в "
        "середине и три позади.",
        "Крепких бойцов ставьте в первый ряд, стрелков и лекарей — за ними. Чтобы переставить бойца, "
        "перетащите его мышью.",
        "Оружие, доспехи, кольца и амулеты надевают, перетаскивая их из мешка в ячейки бойца."}},
      {"Tutor_Talents",
       {"Every battle won teaches your soldiers. With enough experience a soldier gains a level and grows "
        "stronger.",
        "When the hero gains a level, a new talent can be chosen in the camp. Talents form a tree: a branch "
        "opens only after the talent below it.",
        "Choose with care: the talents shape the kind of leader your hero becomes."},
       {"Каждая победа чему-то учит ваших бойцов. Набрав довольно опыта, боец получает новый уровень и "
        "становится сильнее.",
        "Когда новый уровень получает герой, в лагере можно выбрать новый талант. Таланты растут деревом: "
        "ветвь открывается только после таланта под ней.",
        "Выбирайте обдуманно: таланты определяют, каким вождём станет ваш герой."}},
      {"Tutor_Journal",
       {"The journal keeps your quests: what you were asked, by whom, and what is left to do.",
        "Its map shows the land, with marks for the places your quests lead to.",
        "[J] [M] [Q] open the journal on the map."},
       {"В журнале записаны ваши задания: кто и о чём вас просил и что ещё осталось сделать.",
        "Карта журнала показывает край и отмечает места, куда ведут задания.",
        "[J] [M] [Q] открывают журнал на карте."}},
      {"Tutor_Assault",
       {"A castle, a tower or a ruin held by a foe must be stormed. Before the assault you see who defends "
        "the walls and may still turn back.",
        "Defenders on the walls shoot at the storming army before the fight begins: a small band may be "
        "broken before it reaches the gate.",
        "Bring enough soldiers, and heal the wounded before you attack."},
       {"Замок, башню или руины, занятые врагом, приходится брать штурмом. Перед приступом вы видите, кто "
        "защищает стены, и ещё можете отступить.",
        "Защитники на стенах обстреливают штурмующих ещё до начала боя: малый отряд может быть разбит, не "
        "дойдя до ворот.",
        "Соберите достаточно бойцов и вылечите раненых, прежде чем идти на приступ."}},
      {"Tutor_Building",
       {"March into a friendly town, castle or village to enter it. Each offers its own services.",
        "Hire recruits and mercenaries to fill your ranks; each kind of building has its own soldiers.",
        "Healers treat the wounded for gold, and merchants buy and sell arms and goods. Prices differ from "
        "place to place."},
       {"Чтобы войти в дружественный город, замок или деревню, приведите туда армию. Каждое место предлагает "
        "что-то своё.",
        "Нанимайте рекрутов и наёмников, чтобы пополнить ряды; у каждого здания свои бойцы.",
        "Лекари лечат раненых за золото, а купцы покупают и продают оружие и товары. Цены в разных местах "
        "разные."}},
  };
  return lessons;
}

// Opened once per page job and used for both of its languages. The sizes are pixels on the full
// 1280 x 768 page, before it is shrunk.
struct TFonts {
  TPageFont Title{TV_DEJAVU_DIR "/DejaVuSerif-Bold.ttf", 42};
  TPageFont Body{TV_DEJAVU_DIR "/DejaVuSerif.ttf", 24};
  TPageFont Key{TV_DEJAVU_DIR "/DejaVuSans-Bold.ttf", 18};
  bool Ok() const { return Title.Ok() && Body.Ok() && Key.Ok(); }
};

// Draws one page; false when the lesson does not fit the page.
bool DrawPage(TPicture& p, TFonts& fonts, const std::string& page, const std::string& title,
              const std::vector<const char*>& paragraphs, std::string& error) {
  // The seed depends on the page name only, so the English and the Russian version lie on the same
  // paper.
  Parchment(p, 0x7a7e + uint32_t(page.size()), 0, 0, kPageWidth, kPageHeight, 60);
  Frame(p, 14, 14, kPageWidth - 14, kPageHeight - 14, 3, kBrown);
  Frame(p, 22, 22, kPageWidth - 22, kPageHeight - 22, 1.5f, kBrown);
  const std::u32string heading = Utf32(title);
  const int32_t titleWidth = fonts.Title.Width(heading);
  // Keeps at least 60 pixels free on either side. On a failure here or further down, the picture
  // is left as far as it got, and the caller must not use it.
  if (titleWidth > kPageWidth - 120) {
    error = page + ": the title is too wide";
    return false;
  }
  fonts.Title.Draw(p, (kPageWidth - titleWidth) / 2, 86, heading, kInk);
  Draw_Line(p, 160, 112, kPageWidth / 2 - 24, 112, 2, kBrown);
  Draw_Line(p, kPageWidth / 2 + 24, 112, kPageWidth - 160, 112, 2, kBrown);
  Lozenge(p, kPageWidth / 2, 112, 10, kRed);

  // The panel around this box reaches from 48 to 584, which leaves 40 pixels before the text
  // column at 624.
  const TBox art{56, 148, 520, 568};
  Draw_Rect(p, art.x - 8, art.y - 8, art.x + art.w + 8, art.y + art.h + 8, kBrown);
  DrawIllustration(p, page, art);
  // Drawn after the illustration so that it stays whole where a shape spills over the box; 5
  // pixels of the brown panel remain visible inside it.
  Frame(p, art.x - 8, art.y - 8, art.x + art.w + 8, art.y + art.h + 8, 3, Rgba(0x3a2814));

  // The column is 1280 - 56 - 624 = 600 wide, with the same right margin as the picture has on the
  // left.
  const int32_t left = 624, width = kPageWidth - 56 - left, lineHeight = 34;
  // y is the baseline of the next line, not its top.
  int32_t y = 180;
  for (const char* paragraph : paragraphs) {
    std::string text = paragraph;
    int32_t indent = 0;
    // Leading key caps: "[F5] [F8] text".
    while (text.size() > 2 && text[0] == '[') {
      const size_t close = text.find("] ");
      // A bracket without "] " after it is no key; it stays in the text and is set as written.
      if (close == std::string::npos) break;
      // The indent grows by the cap's width plus a gap of 8, so a cap of the smallest width, 34,
      // moves the next one by 42. The cap's middle is put 8 above the baseline to line up with the
      // text.
      indent +=
          int32_t(KeyCap(p, fonts.Key, float(left + indent), float(y - 8), text.substr(1, close - 1))) + 8;
      text = text.substr(close + 2);
    }
    // Later lines keep the indent too, so the text hangs clear of the caps, and the wrap width is
    // narrowed by as much.
    for (const std::u32string& line : Wrap(fonts.Body, Utf32(text), width - indent)) {
      fonts.Body.Draw(p, left + indent, y, line, kInk);
      y += lineHeight;
    }
    y += indent ? 12 : 14;
  }
  // y has already moved on by a line and a paragraph gap, so this compares the last baseline plus
  // that gap with 720: after a plain paragraph with its gap of 14, a last baseline of 706 still
  // fits and 707 does not.
  if (y - lineHeight > kPageHeight - 48) {
    error = page + ": the lesson runs off the page";
    return false;
  }
  return true;
}

// One axis of an area-weighted resample: each target pixel averages the source pixels under its
// footprint, weighted by how much of each it covers (sharper than bilinear for drawn text).
TPicture ResampleAxis(const TPicture& source, int32_t size, bool horizontal) {
  const int32_t from = horizontal ? source.Width() : source.Height();
  const int32_t across = horizontal ? source.Height() : source.Width();
  TPicture out(horizontal ? size : source.Width(), horizontal ? source.Height() : size);
  // Source pixels per target pixel: 1280 / 1120 is about 1.143.
  const double scale = double(from) / size;
  for (int32_t i = 0; i < size; ++i) {
    const double begin = i * scale, end = begin + scale;
    for (int32_t k = 0; k < across; ++k) {
      double r = 0, g = 0, b = 0, a = 0;
      // The test against from guards the last target pixel, whose end may land a hair past the
      // source through rounding.
      for (int32_t j = int32_t(begin); j < from && j < end; ++j) {
        // The overlap of source pixel j with the footprint. For target 1 at a scale of 1.143 the
        // footprint is 1.143 to 2.286, so pixel 1 weighs 0.857 and pixel 2 weighs 0.286.
        const double w = std::min<double>(end, j + 1) - std::max<double>(begin, j);
        const TRgba& c = horizontal ? source.At(j, k) : source.At(k, j);
        r += c.r * w, g += c.g * w, b += c.b * w, a += c.a * w;
      }
      TRgba& o = horizontal ? out.At(i, k) : out.At(k, i);
      // The weights of one footprint add up to scale, so dividing by it gives a true average and
      // flat areas keep their colour.
      o = {float(r / scale), float(g / scale), float(b / scale), float(a / scale)};
    }
  }
  return out;
}

// The footprint is a rectangle, so averaging along the rows and then down the columns gives the
// same as averaging the whole area, with fewer reads.
TPicture Resample(const TPicture& source, int32_t width, int32_t height) {
  return ResampleAxis(ResampleAxis(source, width, true), height, false);
}

// The book: dark wood, a parchment column for the contents, a frame for the page.
TPicture BookPicture() {
  TPicture p(kBookWidth, kBookHeight);
  for (int32_t y = 0; y < kBookHeight; ++y)
    for (int32_t x = 0; x < kBookWidth; ++x) {
      // The noise is stretched far more across than down, 180 against 14, which draws it out into
      // long horizontal fibres.
      const float grain = Noise_Fractal(0xb00c, float(x) / 180.0f, float(y) / 14.0f, 64, 4);
      // Stripes along the boards, between 0 and 1; adding the grain to the phase bends them so
      // that they do not look ruled.
      const float stripe = 0.5f + 0.5f * std::sin(float(y) * 0.35f + grain * 9.0f);
      p.At(x, y) = Rgba_Mix(Rgba(0x2b1a10), Rgba(0x5a3a22), 0.35f * stripe + 0.65f * grain);
    }
  Frame(p, 0, 0, float(kBookWidth), float(kBookHeight), 6, Rgba(0x9c7a3c));
  Frame(p, 6, 6, float(kBookWidth - 6), float(kBookHeight - 6), 2, Rgba(0x1e140a));
  Parchment(p, 0xc0de, 20, 40, 298, 930, 30);
  Frame(p, 20, 40, 298, 930, 3, Rgba(0x9c7a3c));
  Draw_Line(p, 60, 96, 268, 96, 2, kBrown);
  // A dark bed 6 pixels larger than the page on each side, with the page's corner at (312, 62).
  // The frame after it is 4 wide and starts another 4 out, so it borders the bed exactly.
  Draw_Rect(p, 306, 56, 312 + kShownWidth + 6, 62 + kShownHeight + 6, Rgba(0x1e140a));
  Frame(p, 302, 52, 312 + kShownWidth + 10, 62 + kShownHeight + 10, 4, Rgba(0x9c7a3c));
  return p;
}

// The ini reader is given an engine path, so the native path is converted first.
std::string TutorialsFile(const std::string& dataFolder) {
  return NativeToEnginePath(dataFolder + "/Config/Tutorials.Ini");
}

// The pages the tutorials file lists: base name and title in each language.
struct TListedPage {
  // Title[0] is English and Title[1] Russian; MakePage relies on this order when it picks the
  // suffix and the lesson.
  std::string Image, Title[2];
};

// Adds to pages as it reads, so after a failure the vector may hold the pages before the bad one;
// use it only when the result is true.
bool ReadPages(const std::string& dataFolder, std::vector<TListedPage>& pages, std::string& error) {
  TIniFile ini;
  if (!ini.Load(TutorialsFile(dataFolder)) || !ini.SelectSection("Hints")) {
    error = "Config/Tutorials.Ini has no section Hints";
    return false;
  }
  const int32_t count = ini.ReadInteger("TutorialsCount", -1, 0);
  // Entries are numbered from 1: Image1 with Line1_Eng and Line1_Rus, and so on.
  for (int32_t n = 1; n <= count; ++n) {
    TListedPage page;
    page.Image = ini.ReadString("Image" + std::to_string(n));
    page.Title[0] = ini.ReadString("Line" + std::to_string(n) + "_Eng");
    page.Title[1] = ini.ReadString("Line" + std::to_string(n) + "_Rus");
    // One incomplete entry rejects the whole list, so a mistake in the file shows at once and not
    // as a missing page.
    if (page.Image.empty() || page.Title[0].empty() || page.Title[1].empty()) {
      error = "Config/Tutorials.Ini: page " + std::to_string(n) + " lacks its picture or a title";
      return false;
    }
    pages.push_back(page);
  }
  return count > 0;
}

// The body of one page job. It makes both languages and stops at the first failure, so the English
// file may already be written when the Russian one fails.
bool MakePage(const std::string& out, const TListedPage& listed) {
  const TLesson* lesson = nullptr;
  for (const TLesson& l : Lessons())
    if (listed.Image == l.Page) lesson = &l;
  std::string error;
  // Checked before any font is opened: a page listed in the ini file needs its text in Lessons as
  // well.
  if (!lesson) {
    std::fprintf(stderr, "WorldMaker: no lesson for the tutorial page %s\n", listed.Image.c_str());
    return false;
  }
  TFonts fonts;
  if (!fonts.Ok()) {
    std::fprintf(stderr, "WorldMaker: the DejaVu fonts are missing in %s\n", TV_DEJAVU_DIR);
    return false;
  }
  // In the order of TListedPage::Title, and language 1 also selects the Russian paragraphs below.
  const char* const suffixes[] = {"_Eng", "_Rus"};
  for (int32_t language = 0; language < 2; ++language) {
    TPicture page(kPageWidth, kPageHeight);
    if (!DrawPage(page, fonts, listed.Image, listed.Title[language], language ? lesson->Rus : lesson->Eng,
                  error)) {
      std::fprintf(stderr, "WorldMaker: %s\n", error.c_str());
      return false;
    }
    // Written at the shown size of 1120 x 672, for example as
    // Interface/Windows/Tutorials/Tutor_Map_Eng.DDS.
    if (!World_WritePicture(out, kFolder + listed.Image + suffixes[language] + ".DDS",
                            Resample(page, kShownWidth, kShownHeight)))
      return false;
  }
  return true;
}

}  // namespace

// Only the list is read here; drawing and writing wait until the jobs run. If the list cannot be
// read, no job is added.
bool Tutorials_AddJobs(std::vector<TWorldJob>& jobs, const std::string& dataFolder) {
  std::vector<TListedPage> pages;
  std::string error;
  if (!ReadPages(dataFolder, pages, error)) {
    std::fprintf(stderr, "WorldMaker: %s\n", error.c_str());
    return false;
  }
  jobs.push_back({"tutorial book", [](const std::string& out) {
                    return World_WritePicture(out, std::string(kFolder) + "Window_Tutor.DDS", BookPicture());
                  }});
  // Each job takes its own copy of the page, because the vector is local and gone by the time the
  // jobs run; a captured reference would dangle.
  for (const TListedPage& page : pages)
    jobs.push_back(
        {"tutorial " + page.Image, [page](const std::string& out) { return MakePage(out, page); }});
  return true;
}
