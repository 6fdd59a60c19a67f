#pragma once
// Fonts for the GUI tests, made in memory from glyph strips built here and put straight into the
// renderer's font table (no texture: these tests look at sprites and overlay items, not pixels).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Render.h"

// Glyph k of the charset is widths[k] pixels wide and height pixels high.
inline int32_t AddTestFont(T3D_Render& render, const std::u16string& charset,
                           const std::vector<int32_t>& widths, int32_t height) {
  int32_t stripWidth = 1;
  for (int32_t w : widths) stripWidth += w + 1;
  std::vector<uint8_t> pixels(static_cast<size_t>(stripWidth) * height * 4, 0);
  int32_t x = 1;
  for (int32_t w : widths) {
    for (int32_t c = 0; c < w; ++c)
      for (int32_t y = 0; y < height; ++y)
        pixels[(static_cast<size_t>(y) * stripWidth + x + c) * 4 + 3] = 255;
    x += w + 1;
  }
  auto* font = new T3D_Font(&render);
  std::vector<uint8_t> packed;
  int32_t tw = 0, th = 0;
  font->BuildFromStrip(charset, pixels.data(), stripWidth, height, packed, tw, th);
  render.Fonts.push_back(font);
  font->Slot = static_cast<int32_t>(render.Fonts.size()) - 1;
  return font->Slot;
}
