#pragma once
// Makes the game's bitmap fonts: a glyph strip (one band of glyphs side by side, each glyph a run of
// columns with visible pixels, separated by fully transparent columns) and the font description
// file that names the strip and lists the glyphs' characters in strip order.
#include <cstdint>
#include <string>
#include <vector>

struct TFontStrip {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Alpha;  // Width x Height coverage, top row first
  std::u32string Charset;      // the characters of the glyphs, in strip order
  std::vector<int> GlyphX;     // first column of each glyph
  std::vector<int> GlyphWidth;
  std::u32string Dropped;  // asked-for characters the font has no visible glyph for
};

// Printable ASCII, Latin-1, the Polish letters, Cyrillic for Russian, Belarusian and Ukrainian, and
// the common typographic marks. The space is never part of a strip: readers use the average width.
std::u32string FontMaker_DefaultCharset();

std::u32string FontMaker_DecodeUtf8(const std::string& text);
std::string FontMaker_EncodeUtf8(const std::u32string& text);

// Renders the characters with FreeType at the given pixel height into a strip. Characters that the
// font lacks, blanks and control codes are left out (listed in Dropped). False with a reason when
// the font cannot be opened or no glyph is left.
bool FontMaker_Render(const std::string& fontFile, int pixelSize, const std::u32string& wanted,
                      TFontStrip& strip, std::string& error);

// A 32-bit true-colour TGA, top row first: white pixels whose alpha is the coverage.
std::vector<uint8_t> FontMaker_EncodeTGA(const TFontStrip& strip);

// The description file: section "Font" with the strip's file name and the charset as UTF-8.
std::string FontMaker_Description(const std::string& textureFileName, const std::u32string& charset);

// Writes <folder>/<name>.ini and <folder>/<name>.tga.
bool FontMaker_Write(const std::string& folder, const std::string& name, const TFontStrip& strip,
                     std::string& error);
