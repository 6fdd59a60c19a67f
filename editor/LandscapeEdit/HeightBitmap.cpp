/*
 * Loads the whole BMP into memory, checks its header fields and then copies one colour byte per
 * pixel into the caller's bitmap. The checks run from signature to dimensions to format to data
 * size, and each guards the reads after it. After a refusal the caller's bitmap is empty and error
 * holds the text to show.
 */
#include "editor/LandscapeEdit/HeightBitmap.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {
// A 1025 x 1025 bitmap of 32 bits is about 4 MB; anything far beyond is refused unread.
constexpr std::streamoff kMaxFileSize = 64 << 20;

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
}  // namespace

bool HeightBitmap_Read(const std::string& path, int32_t side, const std::string& sizeText,
                       THeightBitmap& bitmap, std::string& error) {
  bitmap = {};
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    error = "Не удалось открыть файл " + path;
    return false;
  }
  const std::streamoff size = file.tellg();
  if (size > kMaxFileSize) {
    error = "Файл слишком велик для карты высот: " + path;
    return false;
  }
  file.seekg(0);
  const std::vector<uint8_t> b{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // The 54 bytes cover both headers, so the fixed offsets read below need no further size checks.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || U32(b, 14) < 40) {
    error = "Файл не является картинкой BMP: " + path;
    return false;
  }
  const int32_t width = int32_t(U32(b, 18)), rawHeight = int32_t(U32(b, 22));
  const uint16_t bits = U16(b, 28);
  const uint32_t compression = U32(b, 30);
  if (width != side + 1 || (rawHeight != side + 1 && rawHeight != -(side + 1))) {
    error = sizeText + " " + std::to_string(side + 1) + "х" + std::to_string(side + 1);
    return false;
  }
  if ((bits != 8 && bits != 24 && bits != 32) || compression != 0) {
    error = "Карта высот должна быть несжатой картинкой BMP в 8, 24 или 32 бита: " + path;
    return false;
  }
  const int32_t height = side + 1;
  // Rows are padded to four bytes: 1025 pixels of 24 bits take 3075 bytes and are stored as 3076.
  const size_t stride = (size_t(width) * bits / 8 + 3) / 4 * 4;
  const size_t offset = U32(b, 10);
  const size_t paletteAt = 14 + size_t(U32(b, 14));
  size_t colours = U32(b, 46);
  if (bits == 8 && colours == 0) colours = 256;
  // offset is compared with the size first, since the unsigned subtraction after it would
  // otherwise wrap.
  if (offset > b.size() || stride * height > b.size() - offset ||
      (bits == 8 && (colours > 256 || paletteAt + 4 * colours > b.size()))) {
    error = "Файл картинки обрезан: " + path;
    return false;
  }
  bitmap.Width = width;
  bitmap.Height = height;
  bitmap.Red.resize(size_t(width) * height);
  for (int32_t y = 0; y < height; ++y) {
    // A positive height means the bottom row is stored first, so of 1025 rows y 0 reads stored row
    // 1024.
    const size_t row = offset + stride * size_t(rawHeight > 0 ? height - 1 - y : y);
    for (int32_t x = 0; x < width; ++x) {
      uint8_t red;
      if (bits == 8) {
        // A palette entry is blue, green, red and a spare byte; an index past the palette gives 0.
        const size_t index = b[row + x];
        red = index < colours ? b[paletteAt + 4 * index + 2] : 0;
      } else {
        red = b[row + size_t(x) * (bits / 8) + 2];
      }
      bitmap.Red[size_t(y) * width + x] = red;
    }
  }
  return true;
}
