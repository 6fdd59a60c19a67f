// Fonts made by FontMaker read back as the game reads them, and text drawn with them lands where
// the glyph widths say.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/ImageReaders.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/IniFile.h"
#include "tests/tools/OffscreenSprites.h"
#include "tools/FontMaker/FontStrip.h"

namespace {

std::string DejaVu() {
  const char* dir = std::getenv("TV_DEJAVU_DIR");
  return std::string(dir != nullptr && *dir ? dir : "/usr/share/fonts/truetype/dejavu") + "/DejaVuSans.ttf";
}

// A strip of solid glyphs of the given widths, height rows high, each with a clear top-left pixel.
TFontStrip SolidStrip(const std::u32string& charset, const std::vector<int>& widths, int height) {
  TFontStrip strip;
  strip.Height = height;
  strip.Width = 1;
  for (int w : widths) strip.Width += w + 1;
  strip.Alpha.assign(static_cast<size_t>(strip.Width) * height, 0);
  int x = 1;
  for (int w : widths) {
    for (int c = 0; c < w; ++c)
      for (int y = 0; y < height; ++y) strip.Alpha[static_cast<size_t>(y) * strip.Width + x + c] = 255;
    strip.Alpha[static_cast<size_t>(x)] = 0;
    x += w + 1;
  }
  strip.Charset = charset;
  return strip;
}

}  // namespace

TEST(FontMaker, StripKeepsEveryGlyphWholeAndReadsBackAsWritten) {
  TFontStrip strip;
  std::string error;
  // The quote and the per-cent sign have gaps inside; the space, a character beyond 16 bits and one
  // DejaVu lacks drop out.
  ASSERT_TRUE(FontMaker_Render(DejaVu(), 16, U"AB\"% i\U0001F600\u4E00", strip, error)) << error;
  EXPECT_EQ(strip.Charset, U"AB\"%i");
  EXPECT_EQ(strip.Dropped, U" \U0001F600\u4E00");

  std::vector<uint8_t> pixels;
  for (uint8_t a : strip.Alpha) pixels.insert(pixels.end(), {255, 255, 255, a});
  std::vector<T3D_FontStripGlyph> glyphs;
  int32_t top = 0, height = 0;
  ASSERT_TRUE(Font_FindGlyphs(pixels.data(), strip.Width, strip.Height, 100, glyphs, top, height));
  EXPECT_EQ(top, 0);
  EXPECT_EQ(height, strip.Height);
  ASSERT_EQ(glyphs.size(), strip.Charset.size());
  for (size_t k = 0; k < glyphs.size(); ++k) {
    EXPECT_EQ(glyphs[k].X, strip.GlyphX[k]) << k;
    EXPECT_EQ(glyphs[k].Width, strip.GlyphWidth[k]) << k;
  }
  // The first texel of the packed texture, where spaces sample, is clear.
  EXPECT_EQ(strip.Alpha[static_cast<size_t>(strip.GlyphX[0])], 0);

  // A 32-bit top-left-origin TGA, and the description file the game reads.
  const std::vector<uint8_t> tga = FontMaker_EncodeTGA(strip);
  int32_t format = 0;
  TPixelBuffer* level = nullptr;
  std::string reason;
  ASSERT_TRUE(TGA_Parse(tga.data(), tga.size(), format, level, reason)) << reason;
  EXPECT_EQ(format, 21);
  EXPECT_EQ(level->width, strip.Width);
  EXPECT_EQ(std::vector<uint8_t>(level->data, level->data + pixels.size()), pixels);
  Buffer_Free(level);

  const std::string text = FontMaker_Description("Small.tga", strip.Charset);
  TIniFile ini;
  ini.LoadFromBuffer(text.data(), text.size());
  ASSERT_TRUE(ini.SelectSection("Font"));
  EXPECT_EQ(ini.ReadString("Texture", -1), "Small.tga");
  EXPECT_EQ(ini.ReadWideString("Charset", -1), u"AB\"%i");

  EXPECT_FALSE(FontMaker_Render("/nonexistent.ttf", 16, U"A", strip, error));
  EXPECT_FALSE(FontMaker_Render(DejaVu(), 16, U" \t", strip, error));
}

TEST(FontMaker, TextOfTheExampleLandsAtZeroElevenAndNineteen) {
  TOffscreenSprites draw;
  ASSERT_TRUE(draw.Init("font_example", 64, 32));
  // A = 10, B = 12, C = 2: average 8, spacing 1.
  TFontStrip strip = SolidStrip(U"ABC", {10, 12, 2}, 8);
  std::string error;
  ASSERT_TRUE(FontMaker_Write(draw.Folder, "Example", strip, error)) << error;
  const int32_t slot = draw.Render.Font_Load(draw.Folder + "/Example.ini");
  T3D_Font* font = draw.Render.Font_Get(slot);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(draw.Render.Font_Load(draw.Folder + "/EXAMPLE.INI"), slot);
  EXPECT_EQ(font->Widths[32], 8);

  const int32_t sprite = draw.Render.Sprite_Create(0, 0, 0);
  font->BuildText("A B", sprite, 0, -1000);
  const T3D_Sprite* built = draw.Render.Sprite_Get(sprite);
  ASSERT_EQ(built->QuadCount(), 3);
  EXPECT_EQ(built->Vertices[4].X, 11);
  EXPECT_EQ(built->Vertices[8].X, 19);
  draw.Render.Scene_DrawSprite(draw.Scene, sprite, 5, 4, -1);
  draw.Draw();
  std::vector<int32_t> expected;
  for (int32_t x = 5; x < 15; ++x) expected.push_back(x);   // A
  for (int32_t x = 24; x < 36; ++x) expected.push_back(x);  // B; the space quad shows nothing
  EXPECT_EQ(draw.LitColumns(4, 12), expected);
  EXPECT_EQ(draw.LitColumns(12, 32), std::vector<int32_t>{});
  EXPECT_EQ(draw.Red(5, 5), 255);
  EXPECT_EQ(draw.Red(5, 4), 0);  // the clear top-left pixel of A

  // Wide text: no quad for the space, B still at 19.
  font->BuildTextW(u"A B", sprite, 0, -1000);
  ASSERT_EQ(built->QuadCount(), 2);
  EXPECT_EQ(built->Vertices[4].X, 19);
}

TEST(FontMaker, DejaVuTextDrawsEachGlyphAtItsWidths) {
  TOffscreenSprites draw;
  ASSERT_TRUE(draw.Init("font_dejavu", 128, 40));
  TFontStrip strip;
  std::string error;
  ASSERT_TRUE(FontMaker_Render(DejaVu(), 20, FontMaker_DefaultCharset(), strip, error)) << error;
  ASSERT_TRUE(FontMaker_Write(draw.Folder, "Default", strip, error)) << error;
  T3D_Font* font = draw.Render.Font_Get(draw.Render.Font_Load(draw.Folder + "/Default.ini"));
  ASSERT_NE(font, nullptr);
  ASSERT_NE(font->Texture, -1);
  EXPECT_EQ(font->GlyphHeight, strip.Height);
  auto glyphWidth = [&](char32_t c) {
    for (size_t k = 0; k < strip.Charset.size(); ++k)
      if (strip.Charset[k] == c) return strip.GlyphWidth[k];
    return -1;
  };
  const int32_t wA = glyphWidth(U'A'), wB = glyphWidth(U'B'), space = font->Widths[32];
  EXPECT_EQ(font->Widths[u'A'], wA);
  EXPECT_EQ(font->Widths[0x416], glyphWidth(U'\u0416'));  // Cyrillic Zhe

  const int32_t sprite = draw.Render.Sprite_Create(0, 0, 0);
  font->BuildText("A B", sprite, 0, -1000);
  draw.Render.Scene_DrawSprite(draw.Scene, sprite, 3, 2, -1);
  draw.Draw();
  // Every drawn texel is the strip's own pixel: A from x 3, B after A, the spacing and a space.
  const int32_t xB = 3 + wA + 1 + space;
  const int32_t glyphX[2] = {strip.GlyphX[strip.Charset.find(U'A')], strip.GlyphX[strip.Charset.find(U'B')]};
  const int32_t drawX[2] = {3, xB}, widths[2] = {wA, wB};
  for (int g = 0; g < 2; ++g)
    for (int32_t y = 0; y < strip.Height; ++y)
      for (int32_t x = 0; x < widths[g]; ++x)
        ASSERT_NEAR(draw.Red(drawX[g] + x, 2 + y),
                    strip.Alpha[static_cast<size_t>(y) * strip.Width + glyphX[g] + x], 2)
            << "glyph " << g << " at " << x << "," << y;
  for (int32_t x = 3 + wA; x < xB; ++x)
    for (int32_t y = 2; y < 2 + strip.Height; ++y) ASSERT_LE(draw.Red(x, y), 1) << x << "," << y;
}
