/*
 * Turns TGA and DDS data into pixel buffers, either as texture levels or as one 32-bit picture.
 * The parsing functions work on bytes in memory and explain a failure through Reason; the loading
 * functions read the file, call them and write the reason to the error text. For textures, DDS
 * levels stay compressed and TGA pixels keep 8, 16 or 32 bits, while the picture path decodes or
 * widens to B, G, R, A. Buffers handed out on success belong to the caller, and a failed call
 * hands out none.
 */
#include "engine/Tv6_Render/ImageReaders.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/Tv6_System/ByteReader.h"
#include "engine/Tv6_System/ErrorText.h"
#include "platform/System/FileSystem.h"
#include "platform/Video/VideoDevice.h"
#include "platform/Video/VideoTypes.h"

// The largest side that TGA_Parse and ReadDdsHeader accept. DDS sides are 32-bit fields and the
// block counts are computed in int, so this limit also keeps those sums from overflowing.
int32_t Image_MaxDimension = 16384;

void Image_FreeLevels(std::vector<TPixelBuffer*>& Levels) {
  for (TPixelBuffer*& b : Levels) Buffer_Free(b);
  Levels.clear();
}

// TGA header, 18 bytes, little-endian:
//   0 id length, 1 colour-map type, 2 image type, 3-4 first colour-map entry, 5-6 colour-map
//   length, 7 colour-map entry bits, 8-11 origin, 12-13 width, 14-15 height, 16 pixel bits,
//   17 descriptor (0x10 right-to-left, 0x20 top-to-bottom).
// Then the id, the colour map, the pixels.
bool TGA_Parse(const uint8_t* Data, size_t Size, int32_t& Format, TPixelBuffer*& Level0,
               std::string& Reason) {
  // Cleared first and set again only at the very end, so every failing return leaves the caller
  // with null.
  Level0 = nullptr;
  Reason.clear();
  TByteReader r(Data, Size);
  uint8_t idLength = r.U8();
  uint8_t mapType = r.U8();
  uint8_t imageType = r.U8();
  r.U16();  // first colour-map entry: not used
  uint16_t mapLength = r.U16();
  uint8_t mapBits = r.U8();
  r.U32();  // origin
  int32_t width = r.U16();
  int32_t height = r.U16();
  uint8_t depth = r.U8();
  uint8_t descriptor = r.U8();
  // The header reads are checked once, here, before any of the fields is used.
  if (r.Failed()) {
    Reason = "TRUNCATED HEADER";
    return false;
  }
  // Uncompressed palette, true-colour and grey images only. These three returns leave Reason
  // empty, which means the kind is not supported rather than the file damaged: Load_TGA then logs
  // nothing, and Image_DecodePicture reports an unknown format.
  if (imageType != 1 && imageType != 2 && imageType != 3) return false;
  if (imageType == 1 && (mapType != 1 || mapBits != 24)) return false;
  if (depth != 8 && depth != 16 && depth != 24 && depth != 32) return false;
  if (width == 0 || height == 0) {
    Reason = "EMPTY IMAGE";
    return false;
  }
  if (width > Image_MaxDimension || height > Image_MaxDimension) {
    Reason = "IMAGE TOO LARGE";
    return false;
  }
  if (!r.Skip(idLength)) {
    Reason = "TRUNCATED FILE";
    return false;
  }
  const uint8_t* palette = nullptr;
  if (imageType == 1) {
    palette = r.Take(size_t(mapLength) * 3);
    if (!palette) {
      Reason = "TRUNCATED FILE";
      return false;
    }
  }
  const size_t pixelBytes = size_t(depth / 8);
  // Multiplied as size_t, because two 16-bit sides can give a product beyond int32 if the limit is
  // raised.
  const size_t count = size_t(width) * size_t(height);
  const uint8_t* pixels = r.Take(count * pixelBytes);
  if (!pixels) {
    Reason = "TRUNCATED FILE";
    return false;
  }
  int32_t outBits;
  if (depth == 8 && imageType == 1)
    outBits = 32, Format = D3DFMT_A8R8G8B8;
  else if (depth == 8)
    outBits = 8, Format = D3DFMT_L8;
  else if (depth == 16)
    outBits = 16, Format = D3DFMT_R5G6B5;
  else
    outBits = 32, Format = D3DFMT_A8R8G8B8;
  // Checked before the buffer exists, so a bad index needs no clean-up and the copy loop can use
  // every index unchecked.
  if (depth == 8 && imageType == 1) {
    // Every index must name an entry of the map.
    for (size_t i = 0; i < count; ++i) {
      if (pixels[i] >= mapLength) {
        Reason = "BAD PALETTE INDEX";
        return false;
      }
    }
  }
  TPixelBuffer* b = Buffer_Create(width, height, outBits);
  if (!b) {
    Reason = "OUT OF MEMORY";
    return false;
  }
  uint8_t* out = b->data;
  if (depth == 8 && imageType == 1) {
    for (size_t i = 0; i < count; ++i) {
      // Entries are three bytes, already in B, G, R order: index 2 copies bytes 6 to 8. The map
      // has no alpha, so the pixel is made opaque.
      std::memcpy(out + i * 4, palette + size_t(pixels[i]) * 3, 3);
      out[i * 4 + 3] = 255;
    }
  } else if (depth == 24) {
    for (size_t i = 0; i < count; ++i) {
      std::memcpy(out + i * 4, pixels + i * 3, 3);
      out[i * 4 + 3] = 255;
    }
  } else {
    // Here a pixel has the same size in the file and in the buffer, so the block is copied whole.
    std::memcpy(out, pixels, count * pixelBytes);
  }
  const size_t bpp = size_t(outBits / 8);
  const size_t row = size_t(width) * bpp;
  // Mirrors each row in place. With width 5, columns 0 and 1 change places with 4 and 3, and the
  // middle one stays.
  if (descriptor & 0x10) {
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* line = out + size_t(y) * row;
      for (int32_t x = 0; x < width / 2; ++x) {
        uint8_t* a = line + size_t(x) * bpp;
        uint8_t* c = line + size_t(width - 1 - x) * bpp;
        for (size_t k = 0; k < bpp; ++k) std::swap(a[k], c[k]);
      }
    }
  }
  // Without the flag the file starts with the bottom row, while the buffer has to start with the
  // top one. Rows are swapped in pairs through one spare row.
  if (!(descriptor & 0x20)) {
    std::vector<uint8_t> temp(row);
    for (int32_t y = 0; y < height / 2; ++y) {
      uint8_t* a = out + size_t(y) * row;
      uint8_t* c = out + size_t(height - 1 - y) * row;
      std::memcpy(temp.data(), a, row);
      std::memcpy(a, c, row);
      std::memcpy(c, temp.data(), row);
    }
  }
  Level0 = b;
  return true;
}

namespace {

// DDS: 4 bytes magic and a 124-byte header; height at 12, width at 16, mip count at 28, the
// four-character code at 84. Then the levels, each rows of 4x4 blocks of 8 (DXT1) or 16 bytes.
struct TDdsHeader {
  // The defaults describe DXT1. Format and BlockBytes depend on each other and must change
  // together, as ReadDdsHeader does for DXT3 and DXT5.
  int32_t Width = 0, Height = 0, LevelCount = 1, Format = D3DFMT_DXT1, BlockBytes = 8;
  // Sides are rounded up to whole blocks: 5x5 in DXT1 takes 2 x 2 blocks, 32 bytes, and even a 1x1
  // level takes one block.
  size_t LevelBytes(int32_t w, int32_t h) const {
    return size_t((w + 3) / 4) * size_t(BlockBytes) * size_t((h + 3) / 4);
  }
};

bool ReadDdsHeader(TByteReader& r, TDdsHeader& h, std::string& Reason) {
  // One check for the whole header, so the seeks and reads below stay inside the data.
  if (!r.CanRead(128)) {
    Reason = "TRUNCATED HEADER";
    return false;
  }
  r.Seek(12);
  h.Height = r.I32();
  h.Width = r.I32();
  r.Seek(28);
  int32_t levelCount = r.I32();
  r.Seek(84);
  uint32_t code = r.U32();
  r.Seek(128);
  if (h.Width <= 0 || h.Height <= 0) {
    Reason = "EMPTY IMAGE";
    return false;
  }
  if (h.Width > Image_MaxDimension || h.Height > Image_MaxDimension) {
    Reason = "IMAGE TOO LARGE";
    return false;
  }
  // Counts the halvings down to 1x1: 256x64 gives 9 levels, the shorter side staying at 1 once it
  // gets there.
  int32_t chain = 1;
  for (int32_t w = h.Width, v = h.Height; w > 1 || v > 1; w = std::max(1, w / 2), v = std::max(1, v / 2))
    ++chain;
  // A count of 0 still holds the top level; more levels than the chain can hold are not read.
  h.LevelCount = std::min(std::max(levelCount, 1), chain);
  if (code == Video_FourCC('D', 'X', 'T', '3')) h.BlockBytes = 16, h.Format = D3DFMT_DXT3;
  if (code == Video_FourCC('D', 'X', 'T', '5')) h.BlockBytes = 16, h.Format = D3DFMT_DXT5;
  return true;
}

}  // namespace

// Levels hold blocks, so their buffer sizes are not the picture's size; that is why Width and
// Height are returned separately.
bool DDS_Parse(const uint8_t* Data, size_t Size, int32_t& Format, std::vector<TPixelBuffer*>& Levels,
               int32_t& Width, int32_t& Height, std::string& Reason) {
  Levels.clear();
  Reason.clear();
  TByteReader r(Data, Size);
  TDdsHeader header;
  if (!ReadDdsHeader(r, header, Reason)) return false;
  Format = header.Format;
  Width = header.Width, Height = header.Height;
  int32_t w = header.Width, h = header.Height;
  for (int32_t i = 0; i < header.LevelCount; ++i) {
    const size_t bytes = header.LevelBytes(w, h);
    const uint8_t* at = r.Take(bytes);
    if (!at) {
      // A chain is returned whole or not at all, so the levels already read are freed when a later
      // one fails.
      Image_FreeLevels(Levels);
      Reason = "TRUNCATED FILE";
      return false;
    }
    // An 8-bit buffer with one row of blocks per line. A 5x5 DXT1 level becomes 16 wide and 2
    // high, the same 32 bytes that are copied into it.
    TPixelBuffer* b = Buffer_Create(((w + 3) / 4) * header.BlockBytes, (h + 3) / 4, 8);
    if (!b) {
      Image_FreeLevels(Levels);
      Reason = "OUT OF MEMORY";
      return false;
    }
    std::memcpy(b->data, at, bytes);
    Levels.push_back(b);
    w = std::max(1, w / 2), h = std::max(1, h / 2);
  }
  return true;
}

// Decodes the top level only; smaller levels in the data are not read. MaxSide is tested before
// the buffer is made, so a picture over the limit costs no memory.
bool DDS_Decode(const uint8_t* Data, size_t Size, int32_t MaxSide, TPixelBuffer*& Picture,
                std::string& Reason) {
  Picture = nullptr;
  Reason.clear();
  TByteReader r(Data, Size);
  TDdsHeader header;
  if (!ReadDdsHeader(r, header, Reason)) return false;
  if (header.Width > MaxSide || header.Height > MaxSide) {
    Reason = "IMAGE TOO LARGE";
    return false;
  }
  const size_t bytes = header.LevelBytes(header.Width, header.Height);
  const uint8_t* blocks = r.Take(bytes);
  if (!blocks) {
    Reason = "TRUNCATED FILE";
    return false;
  }
  Picture = Buffer_Create(header.Width, header.Height, 32);
  if (!Picture) {
    Reason = "OUT OF MEMORY";
    return false;
  }
  Video_DecodeBlocks(header.Format, blocks, bytes, header.Width, header.Height, Picture->data);
  return true;
}

namespace {

// An 8-bit grey or 16-bit 5-6-5 picture widened to B, G, R, A.
TPixelBuffer* Widened(TPixelBuffer*& source) {
  // A 32-bit picture is handed over as it is and source becomes null, so the caller cannot free it
  // as well. If the new buffer cannot be made, source is left for the caller to free.
  if (source->bitsPerPixel == 32) return std::exchange(source, nullptr);
  TPixelBuffer* wide = Buffer_Create(source->width, source->height, 32);
  if (!wide) return nullptr;
  const size_t count = size_t(source->width) * size_t(source->height);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* out = wide->data + i * 4;
    if (source->bitsPerPixel == 8) {
      out[0] = out[1] = out[2] = source->data[i];
    } else {
      const uint16_t c = uint16_t(source->data[i * 2] | (source->data[i * 2 + 1] << 8));
      const uint8_t red = (c >> 11) & 31, green = (c >> 5) & 63, blue = c & 31;
      // The top bits are repeated in the freed low bits so that the full range is reached: 31
      // becomes 248 + 7 = 255 and 0 stays 0. A plain shift would stop at 248.
      out[0] = uint8_t((blue << 3) | (blue >> 2));
      out[1] = uint8_t((green << 2) | (green >> 4));
      out[2] = uint8_t((red << 3) | (red >> 2));
    }
    out[3] = 255;
  }
  Buffer_Free(source);
  return wide;
}

}  // namespace

bool Image_DecodePicture(const uint8_t* Data, size_t Size, int32_t MaxSide, TPixelBuffer*& Picture,
                         std::string& Reason) {
  Picture = nullptr;
  Reason.clear();
  // DDS is recognised by its first four bytes. TGA has no such mark at its start, so everything
  // else is tried as TGA and judged by its header fields.
  if (Size >= 4 && std::memcmp(Data, "DDS ", 4) == 0) return DDS_Decode(Data, Size, MaxSide, Picture, Reason);
  int32_t format = 0;
  TPixelBuffer* level = nullptr;
  if (!TGA_Parse(Data, Size, format, level, Reason)) {
    if (Reason.empty()) Reason = "UNKNOWN FORMAT";
    return false;
  }
  if (level->width > MaxSide || level->height > MaxSide) {
    Buffer_Free(level);
    Reason = "IMAGE TOO LARGE";
    return false;
  }
  Picture = Widened(level);
  // Frees what Widened left behind when it failed; after a success the pixels are in Picture.
  Buffer_Free(level);
  if (!Picture) Reason = "OUT OF MEMORY";
  return Picture != nullptr;
}

bool Image_LoadPicture(const std::string& FileName, int32_t MaxSide, TPixelBuffer*& Picture) {
  Picture = nullptr;
  std::vector<uint8_t> bytes;
  if (!Platform_ReadFile(FileName, bytes)) {
    Engine_AppendError("Image_LoadPicture", FileName, "FILE NOT FOUND");
    return false;
  }
  std::string reason;
  if (!Image_DecodePicture(bytes.data(), bytes.size(), MaxSide, Picture, reason)) {
    Engine_AppendError("Image_LoadPicture", FileName, reason);
    return false;
  }
  return true;
}

// Format is written only on success, through a local, so a failed load leaves the caller's value
// alone.
bool Load_TGA(const std::string& FileName, int32_t& Format, TPixelBuffer*& Level0) {
  Level0 = nullptr;
  std::vector<uint8_t> bytes;
  if (!Platform_ReadFile(FileName, bytes)) {
    Engine_AppendError("Load_TGA", FileName, "FILE NOT FOUND");
    return false;
  }
  std::string reason;
  int32_t format = 0;
  if (!TGA_Parse(bytes.data(), bytes.size(), format, Level0, reason)) {
    if (!reason.empty()) Engine_AppendError("Load_TGA", FileName, reason);
    return false;
  }
  Format = format;
  return true;
}

// On failure Levels is empty, but Format, Width and Height may already hold the header's values,
// so they count only when this returns true.
bool Load_DDS(const std::string& FileName, int32_t& Format, std::vector<TPixelBuffer*>& Levels,
              int32_t& Width, int32_t& Height) {
  Levels.clear();
  std::vector<uint8_t> bytes;
  if (!Platform_ReadFile(FileName, bytes)) {
    Engine_AppendError("Load_DDS", FileName, "FILE NOT FOUND");
    return false;
  }
  std::string reason;
  if (!DDS_Parse(bytes.data(), bytes.size(), Format, Levels, Width, Height, reason)) {
    Engine_AppendError("Load_DDS", FileName, reason);
    return false;
  }
  return true;
}
