// Finding glyphs in a strip, packing them and laying out text, without a device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Sprite.h"

namespace {

// A 32-bit strip: glyph k is a block of widths[k] columns, rows top..top+height-1, one empty
// column before each glyph.
struct TStrip {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
  void Set(int32_t x, int32_t y, uint8_t alpha, uint8_t red = 255) {
    uint8_t* p = &Pixels[(static_cast<size_t>(y) * Width + x) * 4];
    p[0] = 255, p[1] = 255, p[2] = red, p[3] = alpha;
  }
};

// The width is 1 plus the sum of (w + 1), so an empty column also closes the strip. Widths 10, 12
// and 2 give 28 columns with glyphs starting at 1, 12 and 25. The rows above top and the extraRows
// below stay transparent.
TStrip MakeStrip(const std::vector<int32_t>& widths, int32_t height, int32_t top = 0, int32_t extraRows = 0) {
  TStrip strip;
  strip.Width = 1;
  for (int32_t w : widths) strip.Width += w + 1;
  strip.Height = top + height + extraRows;
  strip.Pixels.assign(static_cast<size_t>(strip.Width) * strip.Height * 4, 0);
  int32_t x = 1;
  for (size_t k = 0; k < widths.size(); ++k) {
    // Red is k * 10 + c, so neighbouring columns differ and a copy shifted sideways shows: column
    // 3 of glyph 1 has red 13.
    for (int32_t c = 0; c < widths[k]; ++c)
      for (int32_t y = top; y < top + height; ++y) strip.Set(x + c, y, 200, static_cast<uint8_t>(k * 10 + c));
    x += widths[k] + 1;
  }
  return strip;
}

// This uses EXPECT because gtest's ASSERT macros need a function returning void; after a failure
// the font is still returned and the calling test goes on. The packed pixels are dropped, so
// callers can look at widths and layout but not at the texture.
T3D_Font LoadedFont(const std::u16string& charset, const TStrip& strip) {
  T3D_Font font(nullptr);
  std::vector<uint8_t> packed;
  int32_t w = 0, h = 0;
  EXPECT_TRUE(font.BuildFromStrip(charset, strip.Pixels.data(), strip.Width, strip.Height, packed, w, h));
  return font;
}

// A quad is four vertices with a left one first, so stepping by 4 gives one x per quad, the blank
// quads of spaces included.
std::vector<float> QuadLefts(const T3D_Sprite& sprite) {
  std::vector<float> lefts;
  for (size_t v = 0; v < sprite.Vertices.size(); v += 4) lefts.push_back(sprite.Vertices[v].X);
  return lefts;
}

}  // namespace

TEST(FontGlyphs, TextOfTwoLettersAndASpaceLandsAtTheFontsWidths) {
  // A = 10, B = 12, C = 2: the average glyph width is 8.
  const T3D_Font font = LoadedFont(u"ABC", MakeStrip({10, 12, 2}, 16));
  EXPECT_EQ(font.Widths[u'A'], 10);
  EXPECT_EQ(font.Widths[u'B'], 12);
  EXPECT_EQ(font.Widths[32], 8);
  EXPECT_EQ(font.Spacing, 1);
  EXPECT_EQ(font.Color, 0xFFFFFFFFu);

  T3D_Sprite narrow(0, 0);
  // Colour 0 asks for the font's own colour. A is 10 wide and spacing 1 puts the space at 11; the
  // space advances by 8 with no spacing added, so B starts at 19 and not at 20.
  font.BuildSprite(narrow, u"A B", true, 0, -1000);
  EXPECT_EQ(QuadLefts(narrow), (std::vector<float>{0, 11, 19}));
  EXPECT_FLOAT_EQ(narrow.Vertices[4].U, 0);  // the space shows nothing of the texture
  EXPECT_FLOAT_EQ(narrow.Vertices[6].U, 0);

  T3D_Sprite wide(0, 0);
  // With false the space gets no quad but still moves the pen, so B stays at 19 and the sprite is
  // 19 + 12 = 31 wide.
  font.BuildSprite(wide, u"A B", false, 0, -1000);
  EXPECT_EQ(QuadLefts(wide), (std::vector<float>{0, 19}));
  EXPECT_FLOAT_EQ(wide.Width, 31);
  for (const auto& v : wide.Vertices) EXPECT_EQ(v.Color, 0xFFFFFFFFu);

  int32_t width = 0, height = 0;
  EXPECT_EQ(font.TextWidth(u"A B", width, true, 1, height), 1);
  EXPECT_EQ(width, 31);
  EXPECT_EQ(height, 16);
  // Here false takes the space out of the sum: 10 + 12 + 1 = 23. BuildSprite differs, since there
  // false drops the quad and keeps the advance.
  font.TextWidth(u"A B", width, false, 1, height);
  EXPECT_EQ(width, 23);
  // Only spaces: the spacing term goes negative.
  font.TextWidth(u"   ", width, true, 1, height);
  // Spacing counts once less than there are letters; with no letters that is -1, so 24 - 1 = 23.
  EXPECT_EQ(width, 3 * 8 - 1);
}

// -1000 stands for the font's own spacing when measuring, as it does when building.
TEST(FontGlyphs, TextWidthTakesMinusThousandAsTheFontsSpacing) {
  struct Case {
    const char16_t* text;
    bool countSpaces;
    int32_t fontSpacing, spacing, width;
  };
  // The glyphs of AB add up to 22, so font spacing 4 gives 26, while an explicit 0 is taken as it
  // is. -999 is an ordinary spacing, 22 - 999 = -977. Empty text gives 0 and not 0 - 5.
  const Case cases[] = {
      {u"AB", true, 1, -1000, 23},  {u"AB", true, 4, -1000, 26},   {u"AB", true, 4, 0, 22},
      {u"A B", true, 1, -1000, 31}, {u"A B", false, 3, -1000, 25}, {u"   ", true, 2, -1000, 3 * 8 - 2},
      {u"AB", true, 1, -999, -977}, {u"", true, 5, -1000, 0},
  };
  T3D_Font font = LoadedFont(u"ABC", MakeStrip({10, 12, 2}, 16));
  for (const Case& c : cases) {
    font.Spacing = c.fontSpacing;
    int32_t width = -1, height = 0;
    font.TextWidth(c.text, width, c.countSpaces, c.spacing, height);
    EXPECT_EQ(width, c.width) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text))
                              << " spacing " << c.spacing << " font " << c.fontSpacing;
  }
}

TEST(FontGlyphs, ColourSpacingAndUnknownCharacters) {
  T3D_Font font = LoadedFont(u"ABC", MakeStrip({10, 12, 2}, 16));
  font.SetColor(0x10, 0x20, 0x30);
  font.SetAlpha(0x80);
  EXPECT_EQ(font.Color, 0x80102030u);
  T3D_Sprite sprite(0, 0);
  // A character beyond the table is skipped without advancing; spacing 3 given explicitly.
  font.BuildSprite(sprite, u"A\u4E00B", true, 0, 3);
  // B starts at 10 + 3 = 13: the skipped character adds neither a width nor a second spacing.
  EXPECT_EQ(QuadLefts(sprite), (std::vector<float>{0, 13}));
  for (const auto& v : sprite.Vertices) EXPECT_EQ(v.Color, 0x80102030u);
  // A non-zero colour argument wins over the font's. The sprite is used again without clearing, so
  // BuildSprite has to replace the earlier vertices, and empty text must leave none.
  font.BuildSprite(sprite, u"A", true, 0xFF00FF00u, -1000);
  EXPECT_EQ(sprite.Vertices[0].Color, 0xFF00FF00u);
  font.BuildSprite(sprite, u"", true, 0, -1000);
  EXPECT_TRUE(sprite.Vertices.empty());
}

TEST(FontGlyphs, CharsetAndGlyphCountsNeedNotAgree) {
  // Five characters over six glyphs: the last glyph is ignored.
  T3D_Font five = LoadedFont(u"abcde", MakeStrip({3, 4, 5, 6, 7, 8}, 5));
  EXPECT_EQ(five.Widths[u'e'], 7);
  EXPECT_EQ(five.Widths[32], (3 + 4 + 5 + 6 + 7) / 5);
  // Six characters over five glyphs: the sixth has no width.
  T3D_Font six = LoadedFont(u"abcdef", MakeStrip({3, 4, 5, 6, 7}, 5));
  EXPECT_EQ(six.Widths[u'e'], 7);
  EXPECT_EQ(six.Widths[u'f'], 0);
  // The table is indexed by character code and reaches to the highest character of the charset
  // even when that one has no glyph: 'f' is 102, hence 103 entries.
  EXPECT_EQ(six.Widths.size(), static_cast<size_t>(u'f') + 1);
}

TEST(FontGlyphs, BandAndColumnsFollowTheAlpha) {
  struct TCase {
    const char* name;
    int32_t top, height, extraRows;
    int32_t expectTop, expectHeight;
  };
  const TCase cases[] = {
      {"band in the middle", 3, 7, 4, 3, 7},
      {"band reaching the last row", 5, 9, 0, 5, 9},
      {"band from the first row", 0, 4, 2, 0, 4},
  };
  for (const auto& c : cases) {
    const TStrip strip = MakeStrip({4, 6}, c.height, c.top, c.extraRows);
    std::vector<T3D_FontStripGlyph> glyphs;
    // Starting from -1 keeps the expected top of 0 from passing when nothing is written.
    int32_t top = -1, height = -1;
    ASSERT_TRUE(Font_FindGlyphs(strip.Pixels.data(), strip.Width, strip.Height, 10, glyphs, top, height))
        << c.name;
    EXPECT_EQ(top, c.expectTop) << c.name;
    EXPECT_EQ(height, c.expectHeight) << c.name;
    ASSERT_EQ(glyphs.size(), 2u) << c.name;
    EXPECT_EQ(glyphs[0].X, 1);
    EXPECT_EQ(glyphs[0].Width, 4);
    EXPECT_EQ(glyphs[1].X, 6);
    EXPECT_EQ(glyphs[1].Width, 6);
  }

  // A glyph touching column 0 loses that column; a stray pixel below the band does not count.
  TStrip strip = MakeStrip({5}, 4, 0, 3);
  // Without that loss the glyph would start at 0 and be 6 wide. The band is rows 0 to 3 and ends
  // at the empty row 4, so the pixel in row 6 adds nothing to the height.
  for (int32_t y = 0; y < 4; ++y) strip.Set(0, y, 255);
  strip.Set(3, 6, 255);
  std::vector<T3D_FontStripGlyph> glyphs;
  int32_t top = 0, height = 0;
  ASSERT_TRUE(Font_FindGlyphs(strip.Pixels.data(), strip.Width, strip.Height, 10, glyphs, top, height));
  ASSERT_EQ(glyphs.size(), 1u);
  EXPECT_EQ(glyphs[0].X, 1);
  EXPECT_EQ(glyphs[0].Width, 5);
  EXPECT_EQ(height, 4);
}

TEST(FontGlyphs, PackingPicksThePowerOfTwoTheRowsNeed) {
  // 40 glyphs 20 wide and 30 high: 12 a row in 256, 4 rows need 124 pixels.
  std::vector<T3D_FontStripGlyph> glyphs(40, T3D_FontStripGlyph{0, 0, 20, 30});
  int32_t w = 0, h = 0;
  // A glyph takes one pixel more than its size both ways: 256 / 21 gives 12 a row, and 4 x 31 =
  // 124 goes up to 128. A width of 128 would hold 6 a row and need 7 x 31 = 217 rows.
  ASSERT_TRUE(Font_PackedSize(glyphs, 30, w, h));
  EXPECT_EQ(w, 256);
  EXPECT_EQ(h, 128);
  // Few small glyphs: a quarter of the width is enough height.
  ASSERT_TRUE(Font_PackedSize(std::vector<T3D_FontStripGlyph>(3, T3D_FontStripGlyph{0, 0, 5, 6}), 6, w, h));
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 8);
  // One glyph wider than a row of the first try must not be copied past the texture's edge.
  ASSERT_TRUE(Font_PackedSize({T3D_FontStripGlyph{0, 0, 40, 10}}, 10, w, h));
  EXPECT_EQ(w, 64);
  // Beyond the largest texture a font may make.
  EXPECT_FALSE(Font_PackedSize({T3D_FontStripGlyph{0, 0, 5000, 10}}, 10, w, h));
  // A single glyph of this size is no problem, the sum is: 1000 x 100 x 200 is 20 million pixels,
  // more than the 16.8 million of 4096 x 4096.
  EXPECT_FALSE(
      Font_PackedSize(std::vector<T3D_FontStripGlyph>(1000, T3D_FontStripGlyph{0, 0, 100, 200}), 200, w, h));
}

TEST(FontGlyphs, PackedTextureHoldsEachGlyphUnderItsTextureRectangle) {
  const TStrip strip = MakeStrip({10, 12, 2, 7}, 9, 2, 1);
  T3D_Font font(nullptr);
  std::vector<uint8_t> packed;
  int32_t tw = 0, th = 0;
  ASSERT_TRUE(font.BuildFromStrip(u"WXYZ", strip.Pixels.data(), strip.Width, strip.Height, packed, tw, th));
  ASSERT_EQ(packed.size(), static_cast<size_t>(tw) * th * 4);
  int32_t stripX = 1;
  const char16_t chars[] = {u'W', u'X', u'Y', u'Z'};
  const int32_t widths[] = {10, 12, 2, 7};
  for (int k = 0; k < 4; ++k) {
    const auto& quad = font.Glyphs[chars[k]];
    // U * tw may come out just below a whole number, so 0.5 is added before the cast to reach the
    // nearest pixel.
    const int32_t px = static_cast<int32_t>(quad[0].U * tw + 0.5f),
                  py = static_cast<int32_t>(quad[0].V * th + 0.5f);
    EXPECT_EQ(static_cast<int32_t>((quad[2].U - quad[0].U) * tw + 0.5f), widths[k]);
    EXPECT_EQ(static_cast<int32_t>((quad[2].V - quad[0].V) * th + 0.5f), 9);
    EXPECT_FLOAT_EQ(quad[2].X, static_cast<float>(widths[k]));
    for (int32_t y = 0; y < 9; ++y)
      for (int32_t x = 0; x < widths[k]; ++x)
        ASSERT_EQ(0,
                  std::memcmp(&packed[(static_cast<size_t>(py + y) * tw + px + x) * 4],
                              &strip.Pixels[(static_cast<size_t>(2 + y) * strip.Width + stripX + x) * 4], 4))
            << "glyph " << k << " at " << x << "," << y;
    stripX += widths[k] + 1;
  }
}

TEST(FontGlyphs, UnusableStripsLeaveAnEmptyFont) {
  struct TCase {
    const char* name;
    TStrip strip;
    std::u16string charset;
  };
  TStrip empty;
  empty.Width = 8, empty.Height = 4;
  empty.Pixels.assign(8 * 4 * 4, 0);
  const TCase cases[] = {
      {"no pixel counts", empty, u"AB"},
      {"empty charset", MakeStrip({3, 3}, 4), u""},
      {"no pixels at all", TStrip{}, u"A"},
      {"glyph too wide to pack", MakeStrip({5000}, 2), u"A"},
  };
  for (const auto& c : cases) {
    T3D_Font font(nullptr);
    std::vector<uint8_t> packed;
    int32_t w = 0, h = 0;
    // data() of an empty vector may be non-null, so the null pointer is passed explicitly.
    EXPECT_FALSE(font.BuildFromStrip(c.charset, c.strip.Pixels.empty() ? nullptr : c.strip.Pixels.data(),
                                     c.strip.Width, c.strip.Height, packed, w, h))
        << c.name;
    EXPECT_TRUE(packed.empty()) << c.name;
    // Text still builds (to nothing visible) without touching memory it does not own.
    T3D_Sprite sprite(0, 0);
    font.BuildSprite(sprite, u"AB C", true, 0, -1000);
    int32_t width = 0, height = 0;
    font.TextWidth(u"AB C", width, true, 1, height);
    // This holds for the too wide glyph as well, although its strip has a band of 2 rows: a
    // refused strip leaves no height in the font.
    EXPECT_EQ(height, 0) << c.name;
  }
}
