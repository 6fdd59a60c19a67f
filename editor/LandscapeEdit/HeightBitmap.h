#pragma once
// Height bitmaps for the generator: the red byte of every pixel of an uncompressed BMP of 8, 24
// or 32 bits, top row first.
#include <cstdint>
#include <string>
#include <vector>

struct THeightBitmap {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Red;  // Width x Height, row y at y x Width
};

// False with a message naming the file for what is not such a bitmap, is cut short, or is not
// side x side pixels (sizeText, a blank, side "х" side).
bool HeightBitmap_Read(const std::string& path, int32_t side, const std::string& sizeText,
                       THeightBitmap& bitmap, std::string& error);
