#pragma once
// The script driver's frames read back: its PNGs are 8-bit RGB rows without filters, packed with
// zlib; a test looks at their pixels as a player would.
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/GameProgramRun.h"

namespace game_program {

inline uint32_t PngBigEndian(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
         uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

// RGB rows (top first) of a frame; false when the file is not such a PNG.
inline bool ReadRgbPng(const std::filesystem::path& path, int32_t& width, int32_t& height,
                       std::vector<uint8_t>& rgb) {
  const std::string bytes = ReadText(path);
  if (bytes.size() < 33 || bytes.compare(1, 3, "PNG") != 0) return false;
  width = int32_t(PngBigEndian(bytes, 16)), height = int32_t(PngBigEndian(bytes, 20));
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
  std::string packed;
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const uint32_t length = PngBigEndian(bytes, at);
    if (at + 12 + length > bytes.size()) return false;
    if (bytes.compare(at + 4, 4, "IDAT") == 0) packed += bytes.substr(at + 8, length);
    at += 12 + length;
  }
  const size_t row = size_t(width) * 3 + 1;
  std::vector<uint8_t> raw(row * size_t(height));
  uLongf rawSize = uLongf(raw.size());
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size())) !=
          Z_OK ||
      rawSize != raw.size())
    return false;
  rgb.clear();
  for (int32_t y = 0; y < height; ++y) {
    if (raw[size_t(y) * row] != 0) return false;
    rgb.insert(rgb.end(), raw.begin() + std::ptrdiff_t(size_t(y) * row + 1),
               raw.begin() + std::ptrdiff_t(size_t(y + 1) * row));
  }
  return true;
}

}  // namespace game_program
