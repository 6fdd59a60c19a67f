#include "tools/FontMaker/FontStrip.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <set>

#include "platform/System/FileSystem.h"

namespace {

void AppendRange(std::u32string& text, char32_t first, char32_t last) {
  for (char32_t c = first; c <= last; ++c) text.push_back(c);
}

// Characters a strip cannot hold: nothing visible to find in the band.
bool IsBlankOrControl(char32_t c) {
  return c <= 32 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || (c >= 0x2000 && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202F) || c == 0x205F || c == 0x3000 || c == 0xFEFF || c > 0xFFFF;
}

struct TRenderedGlyph {
  char32_t Code = 0;
  int Width = 0;               // ink columns
  int Rows = 0;                // bitmap rows
  int Top = 0;                 // rows above the baseline
  std::vector<uint8_t> Alpha;  // Width x Rows, ink columns only
};

}  // namespace

std::u32string FontMaker_DefaultCharset() {
  std::u32string set;
  AppendRange(set, 33, 126);
  AppendRange(set, 0xA1, 0xAC);
  AppendRange(set, 0xAE, 0xFF);
  // Polish
  for (char32_t c : {0x104, 0x105, 0x106, 0x107, 0x118, 0x119, 0x141, 0x142, 0x143, 0x144, 0x15A, 0x15B,
                     0x179, 0x17A, 0x17B, 0x17C})
    set.push_back(c);
  set.push_back(0x152);
  set.push_back(0x153);
  // Cyrillic: Ё..Џ, А..я, ё..џ, Ґ ґ
  AppendRange(set, 0x401, 0x40C);
  AppendRange(set, 0x40E, 0x44F);
  AppendRange(set, 0x451, 0x45C);
  set.push_back(0x45E);
  set.push_back(0x45F);
  set.push_back(0x490);
  set.push_back(0x491);
  for (char32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2022, 0x2026, 0x2116,
                     0x20AC, 0x2122})
    set.push_back(c);
  return set;
}

std::u32string FontMaker_DecodeUtf8(const std::string& text) {
  std::u32string out;
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<uint8_t>(text[i]);
    const int extra = b < 0x80             ? 0
                      : (b & 0xE0) == 0xC0 ? 1
                      : (b & 0xF0) == 0xE0 ? 2
                      : (b & 0xF8) == 0xF0 ? 3
                                           : -1;
    bool ok = extra >= 0 && i + extra < text.size();
    char32_t c = ok ? (extra == 0 ? b : (b & (0x3F >> extra))) : 0;
    for (int k = 1; ok && k <= extra; ++k) {
      const auto n = static_cast<uint8_t>(text[i + k]);
      ok = (n & 0xC0) == 0x80;
      c = (c << 6) | (n & 0x3F);
    }
    out.push_back(ok ? c : 0xFFFD);
    i += ok ? extra + 1 : 1;
  }
  return out;
}

std::string FontMaker_EncodeUtf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

bool FontMaker_Render(const std::string& fontFile, int pixelSize, const std::u32string& wanted,
                      TFontStrip& strip, std::string& error) {
  strip = TFontStrip{};
  if (pixelSize < 4 || pixelSize > 256) {
    error = "pixel size must lie between 4 and 256";
    return false;
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    error = "FreeType does not start";
    return false;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(library, fontFile.c_str(), 0, &face) != 0) {
    FT_Done_FreeType(library);
    error = "cannot open font " + fontFile;
    return false;
  }
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));

  std::vector<TRenderedGlyph> glyphs;
  std::set<char32_t> seen;
  for (char32_t code : wanted) {
    if (!seen.insert(code).second) continue;
    if (IsBlankOrControl(code)) {
      strip.Dropped.push_back(code);
      continue;
    }
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0 ||
        face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
      strip.Dropped.push_back(code);
      continue;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const int rows = static_cast<int>(bitmap.rows), width = static_cast<int>(bitmap.width);
    int first = width, last = -1;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < width; ++x)
        if (bitmap.buffer[y * bitmap.pitch + x] != 0) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
    if (last < 0) {
      strip.Dropped.push_back(code);
      continue;
    }
    TRenderedGlyph glyph;
    glyph.Code = code;
    glyph.Width = last - first + 1;
    glyph.Rows = rows;
    glyph.Top = face->glyph->bitmap_top;
    glyph.Alpha.resize(static_cast<size_t>(glyph.Width) * rows);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < glyph.Width; ++x)
        glyph.Alpha[static_cast<size_t>(y) * glyph.Width + x] = bitmap.buffer[y * bitmap.pitch + first + x];
    glyphs.push_back(std::move(glyph));
  }
  int above = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  int below = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (glyphs.empty()) {
    error = "no character of the charset has a visible glyph in " + fontFile;
    return false;
  }

  for (const auto& g : glyphs) {
    above = std::max(above, g.Top);
    below = std::max(below, g.Rows - g.Top);
  }
  // An empty top row: a space is drawn from the packed texture's first texel, which is the first
  // glyph's top-left pixel, so that pixel must stay clear.
  above += 1;
  strip.Height = above + below;
  // An empty first column, then each glyph followed by an empty column (readers lose a glyph
  // column that touches either edge).
  strip.Width = 1;
  for (const auto& g : glyphs) strip.Width += g.Width + 1;
  strip.Alpha.assign(static_cast<size_t>(strip.Width) * strip.Height, 0);
  auto at = [&](int x, int y) -> uint8_t& { return strip.Alpha[static_cast<size_t>(y) * strip.Width + x]; };

  int x0 = 1;
  for (const auto& g : glyphs) {
    const int top = above - g.Top;
    for (int y = 0; y < g.Rows; ++y)
      for (int x = 0; x < g.Width; ++x) at(x0 + x, top + y) = g.Alpha[static_cast<size_t>(y) * g.Width + x];
    // Readers find a glyph as a run of columns with visible pixels: a glyph with a gap inside
    // ('"', '%') gets a faint pixel on the baseline row of each empty column so it stays one glyph.
    const int markRow = std::clamp(above - 1, 0, strip.Height - 1);
    for (int x = 0; x < g.Width; ++x) {
      bool ink = false;
      for (int y = 0; y < strip.Height && !ink; ++y) ink = at(x0 + x, y) != 0;
      if (!ink) at(x0 + x, markRow) = 1;
    }
    strip.Charset.push_back(g.Code);
    strip.GlyphX.push_back(x0);
    strip.GlyphWidth.push_back(g.Width);
    x0 += g.Width + 1;
  }
  // Readers take the band as the rows from the first visible row down to the first empty one, so
  // every row of the band must hold a visible pixel somewhere: a faint one in the last glyph's
  // last column, away from the first glyph's corner.
  const int markColumn = strip.GlyphX.back() + strip.GlyphWidth.back() - 1;
  for (int y = 0; y < strip.Height; ++y) {
    bool ink = false;
    for (int x = 0; x < strip.Width && !ink; ++x) ink = at(x, y) != 0;
    if (!ink) at(markColumn, y) = 1;
  }
  return true;
}

std::vector<uint8_t> FontMaker_EncodeTGA(const TFontStrip& strip) {
  std::vector<uint8_t> out(18, 0);
  out[2] = 2;  // true colour, uncompressed
  out[12] = static_cast<uint8_t>(strip.Width & 0xFF);
  out[13] = static_cast<uint8_t>(strip.Width >> 8);
  out[14] = static_cast<uint8_t>(strip.Height & 0xFF);
  out[15] = static_cast<uint8_t>(strip.Height >> 8);
  out[16] = 32;
  out[17] = 0x28;  // origin top left, 8 alpha bits
  out.reserve(out.size() + strip.Alpha.size() * 4);
  for (uint8_t a : strip.Alpha) {
    // White everywhere, so filtering at glyph edges never pulls in a dark fringe.
    out.push_back(255);
    out.push_back(255);
    out.push_back(255);
    out.push_back(a);
  }
  return out;
}

std::string FontMaker_Description(const std::string& textureFileName, const std::u32string& charset) {
  return "[Font]\r\nTexture=" + textureFileName + "\r\nCharset=" + FontMaker_EncodeUtf8(charset) + "\r\n";
}

bool FontMaker_Write(const std::string& folder, const std::string& name, const TFontStrip& strip,
                     std::string& error) {
  if (strip.Width > 0xFFFF || strip.Height > 0xFFFF) {
    error = "strip too large for a TGA image";
    return false;
  }
  if (!Platform_CreateDirs(folder)) {
    error = "cannot create folder " + folder;
    return false;
  }
  const std::string base = folder.empty() ? name : folder + "/" + name;
  const std::vector<uint8_t> tga = FontMaker_EncodeTGA(strip);
  const std::string description = FontMaker_Description(name + ".tga", strip.Charset);
  if (!Platform_WriteFileAtomic(base + ".tga", tga.data(), tga.size()) ||
      !Platform_WriteFileAtomic(base + ".ini", description.data(), description.size())) {
    error = "cannot write " + base + ".tga / .ini";
    return false;
  }
  return true;
}
