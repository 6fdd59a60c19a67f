// The TGA and DDS readers on pictures built here, good and hostile.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Tv6_Render/ImageReaders.h"
#include "platform/Video/VideoTypes.h"

namespace {

std::vector<uint8_t> Tga(uint8_t type, int w, int h, int depth, uint8_t descriptor,
                         const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& palette = {},
                         uint8_t mapBits = 24, uint8_t idLength = 0) {
  // A TGA header is 18 bytes with two-byte fields stored low byte first; the id, the palette and
  // the pixels follow in that order. Nothing here checks that size and depth agree with the pixel
  // bytes, so the tests can build files that lie.
  std::vector<uint8_t> f(18, 0);
  f[0] = idLength;
  f[1] = palette.empty() ? 0 : 1;
  f[2] = type;
  // The length counts entries, not bytes: 6 palette bytes at 24 bits are 2 entries. The inner
  // choice avoids a division by zero when mapBits is below 8.
  uint16_t mapLength = uint16_t(palette.size() / (mapBits / 8 ? mapBits / 8 : 1));
  f[5] = uint8_t(mapLength), f[6] = uint8_t(mapLength >> 8);
  f[7] = mapBits;
  f[12] = uint8_t(w), f[13] = uint8_t(w >> 8);
  f[14] = uint8_t(h), f[15] = uint8_t(h >> 8);
  f[16] = uint8_t(depth);
  f[17] = descriptor;
  f.insert(f.end(), idLength, 'x');
  f.insert(f.end(), palette.begin(), palette.end());
  f.insert(f.end(), pixels.begin(), pixels.end());
  return f;
}

struct TParsed {
  bool ok;
  int32_t format = 0;
  TPixelBuffer* buffer = nullptr;
  std::string reason;
  // The struct owns the buffer the parser hands out. A copy would free it twice, so ParseTga takes
  // the struct by reference.
  ~TParsed() { Buffer_Free(buffer); }
};

void ParseTga(const std::vector<uint8_t>& f, TParsed& p) {
  p.ok = TGA_Parse(f.data(), f.size(), p.format, p.buffer, p.reason);
}

TEST(TgaReaderTest, TwentyFourBitsFromTheBottomLeftBecomeTopFirstWithOpaqueAlpha) {
  // Rows in the file: bottom row (1, 2, 3), (4, 5, 6), then top row (7, 8, 9), (10, 11, 12).
  TParsed p;
  // Bit 0x20 of the descriptor is clear, which means the bottom row comes first in the file.
  ParseTga(Tga(2, 2, 2, 24, 0x00, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), p);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.format, D3DFMT_A8R8G8B8);
  ASSERT_EQ(p.buffer->bitsPerPixel, 32);
  const uint8_t expected[16] = {7, 8, 9, 255, 10, 11, 12, 255, 1, 2, 3, 255, 4, 5, 6, 255};
  EXPECT_EQ(std::memcmp(p.buffer->data, expected, 16), 0);
}

TEST(TgaReaderTest, OriginTopRightIsMirroredAndNotFlipped) {
  TParsed p;
  // 0x30 sets both origin bits: 0x20 says top row first, so the rows keep their order, and 0x10
  // says right to left, so 1, 2, 3 becomes 3, 2, 1.
  ParseTga(Tga(3, 3, 2, 8, 0x30, {1, 2, 3, 4, 5, 6}), p);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.format, D3DFMT_L8);
  const uint8_t expected[6] = {3, 2, 1, 6, 5, 4};
  EXPECT_EQ(std::memcmp(p.buffer->data, expected, 6), 0);
}

TEST(TgaReaderTest, ColourMappedAndSixteenBitPictures) {
  TParsed mapped;
  // Pixel value 1 picks the second palette entry, 40, 50, 60, and the three-byte entry is filled
  // up with alpha 255.
  ParseTga(Tga(1, 2, 1, 8, 0x20, {1, 0}, {10, 20, 30, 40, 50, 60}), mapped);
  ASSERT_TRUE(mapped.ok);
  EXPECT_EQ(mapped.format, D3DFMT_A8R8G8B8);
  const uint8_t expected[8] = {40, 50, 60, 255, 10, 20, 30, 255};
  EXPECT_EQ(std::memcmp(mapped.buffer->data, expected, 8), 0);
  TParsed words;
  ParseTga(Tga(2, 1, 1, 16, 0x20, {0x1F, 0xF8}), words);
  ASSERT_TRUE(words.ok);
  EXPECT_EQ(words.format, D3DFMT_R5G6B5);
  EXPECT_EQ(words.buffer->data[1], 0xF8);
  TParsed straight;
  ParseTga(Tga(2, 1, 1, 32, 0x20, {1, 2, 3, 4}), straight);
  ASSERT_TRUE(straight.ok);
  EXPECT_EQ(straight.buffer->data[3], 4);
}

TEST(TgaReaderTest, RefusedPicturesLeaveNoPixels) {
  struct TCase {
    const char* name;
    std::vector<uint8_t> file;
    bool reported;  // an error line names the reason
  };
  std::vector<uint8_t> huge = Tga(2, 1, 1, 32, 0x20, {1, 2, 3, 4});
  // Such a row needs 65535 x 4 = 262140 bytes, so the claimed size has to be held against the
  // file's length before pixels are read.
  huge[12] = 0xFF, huge[13] = 0xFF;  // 65535 wide, with four bytes of pixels
  std::vector<uint8_t> tooLarge = Tga(2, 1, 1, 8, 0x20, {});
  const int32_t limit = Image_MaxDimension;
  // There are two sorts of refusal: kinds of picture the reader does not handle fail with an empty
  // reason, damaged or impossible files name one. In the palette case the map has entries 0 and 1
  // and the second pixel asks for 2.
  const TCase cases[] = {
      {"empty file", {}, true},
      {"header cut short", std::vector<uint8_t>(10, 0), true},
      {"run-length type", Tga(10, 1, 1, 32, 0, {1, 2, 3, 4}), false},
      {"colour map of 16-bit entries", Tga(1, 1, 1, 8, 0, {0}, {1, 2}, 16), false},
      {"colour-mapped without a map", Tga(1, 1, 1, 8, 0, {0}), false},
      {"depth 15", Tga(2, 1, 1, 15, 0, {1, 2}), false},
      {"pixels cut short", Tga(2, 4, 4, 32, 0, {1, 2, 3}), true},
      {"size far beyond the bytes", huge, true},
      {"id longer than the file", Tga(2, 1, 1, 8, 0, {}, {}, 24, 200), true},
      {"palette index past the map", Tga(1, 2, 1, 8, 0, {0, 2}, {1, 2, 3, 4, 5, 6}), true},
      {"zero width", Tga(2, 0, 4, 8, 0, {}), true},
  };
  for (const TCase& c : cases) {
    TParsed p;
    ParseTga(c.file, p);
    EXPECT_FALSE(p.ok) << c.name;
    EXPECT_EQ(p.buffer, nullptr) << c.name;
    EXPECT_EQ(!p.reason.empty(), c.reported) << c.name;
  }
  // The limit is a global, so the old value must be back before the test ends. The checks until
  // then are EXPECTs; a failing ASSERT would return early and leave the limit at 2 for later
  // tests.
  Image_MaxDimension = 2;
  TParsed p;
  ParseTga(Tga(3, 3, 1, 8, 0x20, {1, 2, 3}), p);
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.reason, "IMAGE TOO LARGE");
  Image_MaxDimension = limit;
}

std::vector<uint8_t> Dds(int w, int h, int levels, const char* code, size_t payload) {
  // The 128 bytes are the four of the magic and a header of 124. Height is at 12, width at 16, the
  // level count at 28 and the four-character code at 84.
  std::vector<uint8_t> f(128, 0);
  std::memcpy(f.data(), "DDS ", 4);
  auto put = [&](size_t at, int32_t v) { std::memcpy(&f[at], &v, 4); };
  put(4, 124), put(12, h), put(16, w), put(28, levels);
  std::memcpy(&f[84], code, 4);
  // As 7 is odd, 256 bytes in a row all differ, so a byte tells its place within such a run.
  for (size_t i = 0; i < payload; ++i) f.push_back(uint8_t(i * 7));
  return f;
}

struct TDds {
  bool ok;
  int32_t format = 0, width = 0, height = 0;
  std::vector<TPixelBuffer*> levels;
  std::string reason;
  ~TDds() { Image_FreeLevels(levels); }
};

void ParseDds(const std::vector<uint8_t>& f, TDds& d) {
  d.ok = DDS_Parse(f.data(), f.size(), d.format, d.levels, d.width, d.height, d.reason);
}

TEST(DdsReaderTest, LevelsHalveDownToOneBlockEach) {
  // 256 x 64 DXT1 with 9 levels: 64x16, 32x8, 16x4, 8x2, 4x1, 2x1, 1x1, 1x1, 1x1 blocks.
  const int blocks[9][2] = {{64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}, {1, 1}, {1, 1}};
  size_t total = 0;
  // The payload is exact, 1369 blocks or 10952 bytes, so a reader that wanted one block more would
  // run out of data.
  for (auto& b : blocks) total += size_t(b[0]) * b[1] * 8;
  TDds d;
  ParseDds(Dds(256, 64, 9, "DXT1", total), d);
  ASSERT_TRUE(d.ok) << d.reason;
  EXPECT_EQ(d.format, D3DFMT_DXT1);
  EXPECT_EQ(d.width, 256);
  EXPECT_EQ(d.height, 64);
  ASSERT_EQ(d.levels.size(), 9u);
  for (int i = 0; i < 9; ++i) {
    // Compressed levels measure width in bytes per row of blocks and height in rows of blocks:
    // level 0 is 64 x 8 = 512 by 16, not 256 by 64.
    EXPECT_EQ(d.levels[i]->width, blocks[i][0] * 8) << i;
    EXPECT_EQ(d.levels[i]->height, blocks[i][1]) << i;
  }
  EXPECT_EQ(d.levels[1]->data[0], uint8_t((64 * 16 * 8) * 7));  // levels follow one another
}

TEST(DdsReaderTest, FourCharacterCodeChoosesTheBlockSize) {
  const struct {
    const char* code;
    int32_t format;
    int rowBytes;
  } cases[] = {{"DXT1", D3DFMT_DXT1, 8},
               {"DXT3", D3DFMT_DXT3, 16},
               {"DXT5", D3DFMT_DXT5, 16},
               {"ATI2", D3DFMT_DXT1, 8}};
  for (auto& c : cases) {
    TDds d;
    // A 4 x 4 picture is one block, and 16 bytes are enough for either block size; the 8 left over
    // with DXT1 are no error.
    ParseDds(Dds(4, 4, 1, c.code, 16), d);
    ASSERT_TRUE(d.ok) << c.code;
    EXPECT_EQ(d.format, c.format) << c.code;
    EXPECT_EQ(d.levels[0]->width, c.rowBytes) << c.code;
  }
}

TEST(DdsReaderTest, LyingHeadersAreCappedOrRefused) {
  TDds zero;  // no mip count: the top level is still read
  ParseDds(Dds(8, 8, 0, "DXT1", 32), zero);
  ASSERT_TRUE(zero.ok);
  EXPECT_EQ(zero.levels.size(), 1u);
  TDds many;  // more levels than an 8 x 8 chain holds: four are read
  ParseDds(Dds(8, 8, 1000000, "DXT5", 4096), many);
  ASSERT_TRUE(many.ok);
  // The sides run 8, 4, 2, 1. Those levels take 64 + 16 + 16 + 16 = 112 of the 4096 bytes, so the
  // picture's size ends the chain, not the data.
  EXPECT_EQ(many.levels.size(), 4u);
  // With the last level missing, three of four levels are complete (32 + 8 + 8 bytes), yet the
  // whole picture is refused and no level is kept.
  const struct {
    const char* name;
    std::vector<uint8_t> file;
  } refused[] = {
      {"short header", std::vector<uint8_t>(100, 0)},
      {"missing blocks", Dds(64, 64, 1, "DXT1", 100)},
      {"missing last level", Dds(8, 8, 4, "DXT1", 32 + 8 + 8)},
      {"negative width", Dds(-4, 4, 1, "DXT1", 64)},
      {"zero height", Dds(4, 0, 1, "DXT1", 64)},
      {"beyond the device", Dds(1 << 20, 4, 1, "DXT1", 64)},
  };
  for (auto& c : refused) {
    TDds d;
    ParseDds(c.file, d);
    EXPECT_FALSE(d.ok) << c.name;
    EXPECT_TRUE(d.levels.empty()) << c.name;
    EXPECT_FALSE(d.reason.empty()) << c.name;
  }
}

// The editor's previews: the top level decoded to B, G, R, A texels.
struct TDecoded {
  bool ok;
  TPixelBuffer* picture = nullptr;
  std::string reason;
  ~TDecoded() { Buffer_Free(picture); }
  std::vector<uint8_t> Texel(int32_t x, int32_t y) const {
    // This needs a decoded 32-bit picture, so the tests assert ok before they ask for a texel.
    const uint8_t* p = Buffer_PixelPtr(picture, x, y);
    return {p[0], p[1], p[2], p[3]};
  }
};

void Decode(const std::vector<uint8_t>& f, TDecoded& d, int32_t maxSide = 1024) {
  d.ok = Image_DecodePicture(f.data(), f.size(), maxSide, d.picture, d.reason);
}

// A DDS whose payload is the given blocks.
std::vector<uint8_t> DdsOf(int w, int h, const char* code, const std::vector<uint8_t>& blocks) {
  std::vector<uint8_t> f = Dds(w, h, 1, code, 0);
  f.insert(f.end(), blocks.begin(), blocks.end());
  return f;
}

using TBgra = std::vector<uint8_t>;

TEST(DdsDecodeTest, BlocksGiveTheirFourColoursAndAlpha) {
  // Colour end points pure red (0xF800) and pure blue (0x001F); texels 0..3 take indices 0..3.
  const std::vector<uint8_t> redBlue = {0x00, 0xF8, 0x1F, 0x00, 0b11100100, 0, 0, 0};
  // In this order DXT1 has three colours: index 2 is halfway, 255 / 2 = 127, and index 3 is
  // transparent black.
  const std::vector<uint8_t> blueRed = {0x1F, 0x00, 0x00, 0xF8, 0b11100100, 0, 0, 0};  // c0 < c1
  // DXT5 alpha 255 .. 0 over eight steps; texels 0..2 take indices 0, 1, 2.
  std::vector<uint8_t> dxt5 = {255, 0, 0b10001000, 0, 0, 0, 0, 0};
  // Alpha indices are three bits each, lowest first and running across bytes, so texel 3 is back
  // at index 0. Index 2 gives (6 x 255 + 1 x 0) / 7 = 218.
  dxt5.insert(dxt5.end(), redBlue.begin(), redBlue.end());
  // DXT3 alpha nibbles 15, 0, 8, 1 for texels 0..3.
  std::vector<uint8_t> dxt3 = {0x0F, 0x18, 0, 0, 0, 0, 0, 0};
  // The low nibble comes first, so 0x18 is 8 and then 1. A nibble is multiplied by 17 to fill a
  // byte: 8 gives 136 and 1 gives 17.
  dxt3.insert(dxt3.end(), redBlue.begin(), redBlue.end());
  // With four colours, index 2 is two thirds of the first end point and one third of the second,
  // red 170 and blue 85; index 3 is the reverse.
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    TBgra texels[4];
  } cases[] = {
      {"DXT1 four colours",
       DdsOf(4, 4, "DXT1", redBlue),
       {{0, 0, 255, 255}, {255, 0, 0, 255}, {85, 0, 170, 255}, {170, 0, 85, 255}}},
      {"DXT1 three colours and a hole",
       DdsOf(4, 4, "DXT1", blueRed),
       {{255, 0, 0, 255}, {0, 0, 255, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}}},
      {"DXT5 interpolated alpha",
       DdsOf(4, 4, "DXT5", dxt5),
       {{0, 0, 255, 255}, {255, 0, 0, 0}, {85, 0, 170, 218}, {170, 0, 85, 255}}},
      {"DXT3 explicit alpha",
       DdsOf(4, 4, "DXT3", dxt3),
       {{0, 0, 255, 255}, {255, 0, 0, 0}, {85, 0, 170, 136}, {170, 0, 85, 17}}},
  };
  for (const auto& c : cases) {
    TDecoded d;
    Decode(c.file, d);
    ASSERT_TRUE(d.ok) << c.name << ": " << d.reason;
    ASSERT_EQ(d.picture->bitsPerPixel, 32) << c.name;
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(d.Texel(x, 0), c.texels[x]) << c.name << " texel " << x;
  }
}

TEST(DdsDecodeTest, OddSizesCutTheLastBlocksAndOnlyTheTopLevelIsRead) {
  // 5 x 3: two blocks across, one down; the second block is all blue. A missing second level
  // does not matter to a preview.
  std::vector<uint8_t> blocks = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0, 0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0};
  std::vector<uint8_t> file = DdsOf(5, 3, "DXT1", blocks);
  // Byte 28 is the low byte of the level count. DDS_Parse refuses a file that lacks a claimed
  // level, while a preview gets by with the top one.
  file[28] = 3;  // three levels claimed
  TDecoded d;
  Decode(file, d);
  ASSERT_TRUE(d.ok) << d.reason;
  EXPECT_EQ(d.picture->width, 5);
  EXPECT_EQ(d.picture->height, 3);
  EXPECT_EQ(d.Texel(3, 2), (TBgra{0, 0, 255, 255}));
  EXPECT_EQ(d.Texel(4, 2), (TBgra{255, 0, 0, 255}));
}

TEST(DdsDecodeTest, TgaPicturesAreWidenedToFourBytes) {
  TDecoded grey;
  Decode(Tga(3, 2, 1, 8, 0x20, {7, 200}), grey);
  ASSERT_TRUE(grey.ok) << grey.reason;
  EXPECT_EQ(grey.Texel(1, 0), (TBgra{200, 200, 200, 255}));
  TDecoded packed;  // 5-6-5 pure green
  Decode(Tga(2, 1, 1, 16, 0x20, {0xE0, 0x07}), packed);
  ASSERT_TRUE(packed.ok) << packed.reason;
  // The bytes E0 07 are the word 0x07E0 with its six green bits set; 63 must widen to 255, where a
  // plain shift would stop at 252.
  EXPECT_EQ(packed.Texel(0, 0), (TBgra{0, 255, 0, 255}));
}

TEST(DdsDecodeTest, HostilePicturesAreRefusedWithAReason) {
  const std::vector<uint8_t> block(8, 0);
  std::vector<uint8_t> noMagic = Dds(4, 4, 1, "DXT1", 8);
  // Read as a TGA, the type is byte 2, here the letter S, which is no TGA type either.
  noMagic[0] = 'X';
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    const char* reason;
  } cases[] = {
      {"short header", {'D', 'D', 'S', ' ', 1, 2}, "TRUNCATED HEADER"},
      {"top level cut short", Dds(8, 8, 1, "DXT1", 31), "TRUNCATED FILE"},
      {"blocks claimed beyond the bytes", Dds(1024, 1024, 1, "DXT5", 64), "TRUNCATED FILE"},
      {"larger than a preview", DdsOf(2048, 4, "DXT1", std::vector<uint8_t>(512 * 8)), "IMAGE TOO LARGE"},
      {"beyond the device", Dds(1 << 20, 4, 1, "DXT1", 64), "IMAGE TOO LARGE"},
      {"negative height", DdsOf(4, -4, "DXT1", block), "EMPTY IMAGE"},
      {"neither DDS nor TGA", noMagic, "UNKNOWN FORMAT"},
      {"nothing", {}, "TRUNCATED HEADER"},
  };
  // The reasons also fix the order of the checks: 1 << 20 columns with 64 bytes is both too large
  // and cut short, and the size is named. The 2048 x 4 picture has its 512 blocks complete, so the
  // limit of 1024 alone refuses it.
  for (const auto& c : cases) {
    TDecoded d;
    Decode(c.file, d);
    EXPECT_FALSE(d.ok) << c.name;
    EXPECT_EQ(d.picture, nullptr) << c.name;
    EXPECT_EQ(d.reason, c.reason) << c.name;
  }
}

}  // namespace
