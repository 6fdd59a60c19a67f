/*
 * Turns an image strip of glyphs into a packed font texture with a width and a textured quad per
 * character, then measures text and builds sprites from those tables. BuildFromStrip drives the
 * first half: Font_FindGlyphs cuts the strip, Font_PackedSize chooses the texture size, and the
 * pixels are copied and handed back to the caller. Widths and Glyphs have equal length and are
 * indexed by UTF-16 code, so one bounds test covers both. TextWidth and BuildSprite only read them
 * and need a successful build first.
 */
#include "engine/Tv6_Render/Font.h"

#include <algorithm>
#include <cstring>

#include "engine/Tv6_Render/Sprite.h"
#include "platform/System/CodePage.h"

namespace {

// A pixel belongs to a glyph when its fourth byte, the alpha, is not zero. The cast comes before
// the multiplication so that large images do not overflow 32 bits.
bool Counts(const uint8_t* pixels, int32_t width, int32_t x, int32_t y) {
  return pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] != 0;
}

bool RowCounts(const uint8_t* pixels, int32_t width, int32_t y) {
  for (int32_t x = 0; x < width; ++x)
    if (Counts(pixels, width, x, y)) return true;
  return false;
}

}  // namespace

// Finds one band of rows, then cuts it at empty columns. The band ends at the first empty row, so
// anything below a gap is ignored. True means a band was found; the glyph list can still be empty,
// which the caller tests.
bool Font_FindGlyphs(const uint8_t* pixels, int32_t width, int32_t height, size_t maxGlyphs,
                     std::vector<T3D_FontStripGlyph>& glyphs, int32_t& top, int32_t& glyphHeight) {
  glyphs.clear();
  top = 0;
  glyphHeight = 0;
  if (pixels == nullptr || width <= 0 || height <= 0) return false;
  top = -1;
  for (int32_t y = 0; y < height && top < 0; ++y)
    if (RowCounts(pixels, width, y)) top = y;
  if (top < 0) {
    top = 0;
    return false;
  }
  int32_t bottom = top;
  while (bottom + 1 < height && RowCounts(pixels, width, bottom + 1)) ++bottom;
  glyphHeight = bottom - top + 1;

  // Zero stands for "not set", so a recorded glyph starts at column 1 or later. The end is the
  // first empty column: with 5 to 8 filled and 9 empty, X is 5 and Width is 4.
  int32_t start = 0, end = 0;
  for (int32_t x = 0; x < width; ++x) {
    bool column = false;
    for (int32_t y = top; y <= bottom && !column; ++y) column = Counts(pixels, width, x, y);
    if (start == 0 && column) start = x;
    if ((end == 0 && start > 0 && !column) || (start > 0 && x == width - 1)) end = x;
    if (start > 0 && end > 0) {
      // Glyphs beyond maxGlyphs are dropped, which keeps charset[i] in range in BuildFromStrip.
      if (glyphs.size() < maxGlyphs)
        glyphs.push_back(T3D_FontStripGlyph{start, top, end - start, glyphHeight});
      start = end = 0;
    }
  }
  return true;
}

// Lays the glyphs out on trial in squares of 32, 64 and so on, with one pixel of gap after each
// glyph and row. Five glyphs of 10 by 10 need three rows at 32, 33 pixels high, and fail; at 64
// they fit one row of height 11, and the height is cut to 64 / 4 = 16.
bool Font_PackedSize(const std::vector<T3D_FontStripGlyph>& glyphs, int32_t glyphHeight, int32_t& width,
                     int32_t& height) {
  width = height = 0;
  const int64_t h = glyphHeight;
  for (int64_t g = 32; g <= kFontMaxTextureSize; g *= 2) {
    int64_t x = 0, f = h + 1;
    bool fits = true;
    for (const auto& glyph : glyphs) {
      // A glyph wider than a row would be copied past the texture's edge.
      if (glyph.Width + 1 >= g) {
        fits = false;
        break;
      }
      if (x + glyph.Width + 1 < g) {
        x += glyph.Width + 1;
      } else {
        x = glyph.Width + 1;
        f += h + 1;
      }
      if (f >= g) {
        fits = false;
        break;
      }
    }
    // Matters for an empty list only; with glyphs the loop has already tested the height.
    if (fits && f >= g) fits = false;
    if (!fits) continue;
    width = static_cast<int32_t>(g);
    height = static_cast<int32_t>(f < g / 4 ? g / 4 : f < g / 2 ? g / 2 : g);
    return true;
  }
  return false;
}

T3D_Font::T3D_Font(T3D_Render* render) : T3D_UniversalResource(render, false) {}

// The old tables are cleared before the strip is examined, so after a false return the previous
// font is gone too.
bool T3D_Font::BuildFromStrip(const std::u16string& charset, const uint8_t* pixels, int32_t width,
                              int32_t height, std::vector<uint8_t>& packed, int32_t& texWidth,
                              int32_t& texHeight) {
  packed.clear();
  texWidth = texHeight = 0;
  char16_t highest = 0;
  for (char16_t c : charset) highest = std::max(highest, c);
  // At least up to the space, whose entry every font has.
  const size_t entries = std::max<size_t>(static_cast<size_t>(highest) + 1, 33);
  Spacing = 1;
  Color = 0xFFFFFFFF;
  Widths.assign(entries, 0);
  Glyphs.assign(entries, {});
  GlyphHeight = 0;

  std::vector<T3D_FontStripGlyph> glyphs;
  int32_t top = 0, h = 0;
  if (!Font_FindGlyphs(pixels, width, height, charset.size(), glyphs, top, h) || glyphs.empty()) return false;
  int64_t total = 0;
  for (const auto& glyph : glyphs) total += glyph.Width;
  // Whole-number average, used as the width of a space: 6, 7 and 10 give 7.
  const int32_t average = static_cast<int32_t>(total / static_cast<int64_t>(glyphs.size()));
  int32_t g = 0, H = 0;
  if (!Font_PackedSize(glyphs, h, g, H)) return false;
  GlyphHeight = h;

  packed.assign(static_cast<size_t>(g) * H * 4, 0);
  int32_t x = 0, y = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const T3D_FontStripGlyph& glyph = glyphs[i];
    const int32_t w = glyph.Width;
    for (int32_t row = 0; row < h; ++row)
      std::memcpy(&packed[(static_cast<size_t>(y + row) * g + x) * 4],
                  &pixels[(static_cast<size_t>(glyph.Y + row) * width + glyph.X) * 4],
                  static_cast<size_t>(w) * 4);
    // Glyphs and characters are paired by position. If the strip holds fewer glyphs, the remaining
    // characters keep width 0.
    const char16_t c = charset[i];
    Widths[c] = w;
    const float u0 = static_cast<float>(x) / g, u1 = static_cast<float>(x + w) / g;
    const float v0 = static_cast<float>(y) / H, v1 = static_cast<float>(y + h) / H;
    auto& quad = Glyphs[c];
    quad[0] = T3D_VertexSprite{0, 0, 0, 1, u0, v0, 0xFFFFFFFF};
    quad[1] = T3D_VertexSprite{static_cast<float>(w), 0, 0, 1, u1, v0, 0xFFFFFFFF};
    quad[2] = T3D_VertexSprite{static_cast<float>(w), static_cast<float>(h), 0, 1, u1, v1, 0xFFFFFFFF};
    quad[3] = T3D_VertexSprite{0, static_cast<float>(h), 0, 1, u0, v1, 0xFFFFFFFF};
    if (i + 1 < glyphs.size()) {
      const int32_t n = x + w + 1;
      // Must wrap exactly where Font_PackedSize does, or rows would be copied past the height it
      // returned.
      if (n + glyphs[i + 1].Width + 1 < g) {
        x = n;
      } else {
        x = 0;
        y += h + 1;
      }
    }
  }
  // Written after the loop, so it replaces the width of a space that charset itself contains.
  Widths[32] = average;
  texWidth = g;
  texHeight = H;
  return true;
}

// Returns the number of spaces; the size comes back through width and height. A spacing of -1000
// selects the font's own, leaving small negative values usable.
int32_t T3D_Font::TextWidth(const std::u16string& text, int32_t& width, bool countSpaces, int32_t spacing,
                            int32_t& height) const {
  height = GlyphHeight;
  width = 0;
  if (text.empty()) return 0;
  if (spacing == -1000) spacing = Spacing;
  int32_t spaces = 0;
  for (char16_t c : text) {
    if (c == 32) ++spaces;
    if ((countSpaces || c != 32) && c < Widths.size()) width += Widths[c];
  }
  // Spaces bring no spacing of their own: "AB C" has 4 - 1 - 1 = 2 gaps.
  width += spacing * (static_cast<int32_t>(text.size()) - spaces - 1);
  return spaces;
}

void T3D_Font::BuildSprite(T3D_Sprite& sprite, const std::u16string& text, bool spaceQuads, uint32_t color,
                           int32_t spacing) const {
  sprite.Clear();
  sprite.SetTexture(Texture, 0, 1);
  // Zero means the font's own colour, so a colour of 0 cannot be requested.
  if (color == 0) color = Color;
  if (spacing == -1000) spacing = Spacing;
  if (text.empty()) return;
  const float h = static_cast<float>(GlyphHeight);
  const int32_t space = Widths.size() > 32 ? Widths[32] : 0;
  float x = 0;
  for (char16_t c : text) {
    if (c == 32) {
      // A space gets a quad only on request, with all texture coordinates zero; x advances either
      // way.
      if (spaceQuads) sprite.AddQuad(255, static_cast<float>(space), h, x, 0, 0, 0, 0, 0);
      x += static_cast<float>(space);
    } else if (c < Widths.size()) {
      const auto& quad = Glyphs[c];
      sprite.AddQuad(255, static_cast<float>(Widths[c]), h, x, 0, quad[0].U, quad[0].V, quad[2].U, quad[2].V);
      x += static_cast<float>(Widths[c] + spacing);
    }
  }
  for (auto& vertex : sprite.Vertices) vertex.Color = color;
}
