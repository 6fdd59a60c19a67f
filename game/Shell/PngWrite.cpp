/*
 * Builds a PNG picture in memory and writes it to disk: each row gets a leading filter byte, zlib
 * packs the rows into one stream, and chunks with length and checksum carry it behind the
 * signature.
 */
#include "game/Shell/PngWrite.h"

#include <zlib.h>

#include "platform/System/FileSystem.h"

namespace {

void PutBig(std::string& out, uint32_t v) {
  const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  out.append(bytes, 4);
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  // The length counts the data alone, while the checksum covers type and data, hence the joined
  // body.
  PutBig(out, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  PutBig(out,
         static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

}  // namespace

std::string Png_Encode(int32_t width, int32_t height, const std::vector<uint8_t>& rgb) {
  if (width <= 0 || height <= 0) return {};
  const size_t rowBytes = size_t(width) * 3;
  // Dividing avoids an overflowing product: 11 bytes at width 2 hold 11 / 6 = 1 row, too few for a
  // height of 2.
  if (rgb.size() / rowBytes < size_t(height)) return {};
  std::string raw;
  raw.reserve((rowBytes + 1) * size_t(height));
  for (int32_t y = 0; y < height; ++y) {
    raw.push_back('\0');  // no filter
    raw.append(reinterpret_cast<const char*>(rgb.data() + size_t(y) * rowBytes), rowBytes);
  }
  // Holds the buffer's capacity going in; compress2 replaces it with the real length, to which
  // packed is then cut.
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 6) != Z_OK)
    return {};
  packed.resize(packedSize);
  std::string header;
  PutBig(header, uint32_t(width));
  PutBig(header, uint32_t(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  std::string out("\x89PNG\r\n\x1a\n", 8);
  Chunk(out, "IHDR", header);
  Chunk(out, "IDAT", packed);
  Chunk(out, "IEND", "");
  return out;
}

bool Png_Write(std::string_view enginePath, int32_t width, int32_t height, const std::vector<uint8_t>& rgb) {
  const std::string bytes = Png_Encode(width, height, rgb);
  return !bytes.empty() && Platform_WriteFileAtomic(enginePath, bytes.data(), bytes.size());
}
