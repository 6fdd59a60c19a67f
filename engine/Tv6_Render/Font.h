#pragma once
// Bitmap fonts. A font description file (section "Font": "Texture", the glyph strip, and
// "Charset", the characters of the glyphs in strip order) names a TGA strip whose alpha marks the
// glyphs, one band of them separated by transparent columns. Loading finds the glyphs, packs them
// into a power-of-two texture and keeps per character its width and texture rectangle; texts are
// then built into sprites, one quad per character.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Tv6_Render/Resource.h"
#include "engine/Tv6_Render/SpriteTypes.h"
#include "engine/Tv6_System/Types.h"

class T3D_Render;
class T3D_Sprite;

// A glyph found in a strip: its columns and the band's rows.
struct T3D_FontStripGlyph {
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
};

// The glyphs of a 32-bit strip (4 bytes a pixel, alpha the fourth byte), at most maxGlyphs of them.
// top and glyphHeight give the band; false when no pixel counts.
bool Font_FindGlyphs(const uint8_t* pixels, int32_t width, int32_t height, size_t maxGlyphs,
                     std::vector<T3D_FontStripGlyph>& glyphs, int32_t& top, int32_t& glyphHeight);

// The packed texture for glyphs of these widths and one height: the width doubles from 32 until
// every row fits, the height is a quarter, a half or all of it. False when it would pass the
// largest texture the font may make.
bool Font_PackedSize(const std::vector<T3D_FontStripGlyph>& glyphs, int32_t glyphHeight, int32_t& width,
                     int32_t& height);

constexpr int32_t kFontMaxTextureSize = 4096;

class T3D_Font : public T3D_UniversalResource {
 public:
  int32_t Texture = -1;
  uint32_t Color = 0xFFFFFFFF;
  int32_t Spacing = 1;
  int32_t GlyphHeight = 0;
  TIntArray Widths;  // by character code; entry 32 is the average glyph width
  std::vector<std::array<T3D_VertexSprite, 4>> Glyphs;

  explicit T3D_Font(T3D_Render* render);

  void Load(const std::string& path);

  // The device-free half of Load: fills the tables from a strip and returns the packed texture's
  // pixels (texWidth x texHeight, 32-bit). False when the strip holds no usable glyph or the packed
  // texture would be too large; the font then stays empty.
  bool BuildFromStrip(const std::u16string& charset, const uint8_t* pixels, int32_t width, int32_t height,
                      std::vector<uint8_t>& packed, int32_t& texWidth, int32_t& texHeight);

  // Width of the text in pixels and the glyph height; returns the number of spaces. A spacing of
  // -1000 is the font's spacing.
  int32_t TextWidth(const std::u16string& text, int32_t& width, bool countSpaces, int32_t spacing,
                    int32_t& height) const;

  // Refills the sprite of the slot with the text: narrow text in the system code page; a colour of 0
  // is the font's colour and a spacing of -1000 the font's spacing.
  void BuildText(const std::string& text, int32_t spriteSlot, uint32_t color, int32_t spacing);
  // The same for wide text, where a space only advances.
  void BuildTextW(const std::u16string& text, int32_t spriteSlot, uint32_t color, int32_t spacing);
  // The same into a sprite object.
  void BuildSprite(T3D_Sprite& sprite, const std::u16string& text, bool spaceQuads, uint32_t color,
                   int32_t spacing) const;

  void SetAlpha(uint8_t alpha) { Color = (static_cast<uint32_t>(alpha) << 24) | (Color & 0xFFFFFF); }
  void SetColor(uint8_t red, uint8_t green, uint8_t blue) {
    Color = (Color & 0xFF000000) + (static_cast<uint32_t>(red) << 16) + (static_cast<uint32_t>(green) << 8) +
            blue;
  }
};

// Frees every font of the renderer's table (at the renderer's end; fonts are never freed before).
void Render_FreeFonts(T3D_Render& render);
