// The world maker's block compressor and picture files: blocks decode back to their colours, the
// four-colour mode is always chosen, alpha keeps its extremes, and odd-sized pictures read back
// through the game's DDS reader with every level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/Tv6_Render/ImageReaders.h"
#include "engine/Tv6_System/ErrorText.h"
#include "tools/WorldMaker/Picture.h"

namespace {

// A plain decoder of the two block kinds, as a texture unit decodes them.
void Decode(const uint8_t* block, TDxt kind, TRgba out[16]) {
  const uint8_t* colour = kind == TDxt::Dxt5 ? block + 8 : block;
  uint16_t c[2];
  std::memcpy(c, colour, 4);
  float p[4][3];
  for (int k = 0; k < 2; ++k)
    p[k][0] = float((c[k] >> 11) & 31) / 31, p[k][1] = float((c[k] >> 5) & 63) / 63,
    p[k][2] = float(c[k] & 31) / 31;
  for (int i = 0; i < 3; ++i) {
    if (c[0] > c[1])
      p[2][i] = (2 * p[0][i] + p[1][i]) / 3, p[3][i] = (p[0][i] + 2 * p[1][i]) / 3;
    else
      p[2][i] = (p[0][i] + p[1][i]) / 2, p[3][i] = 0;
  }
  uint32_t indices;
  std::memcpy(&indices, colour + 4, 4);
  for (int i = 0; i < 16; ++i) {
    const int k = (indices >> (2 * i)) & 3;
    out[i] = {p[k][0], p[k][1], p[k][2], 1};
  }
  if (kind == TDxt::Dxt5) {
    const int a0 = block[0], a1 = block[1];
    int palette[8] = {a0, a1};
    for (int i = 2; i < 8; ++i) palette[i] = a0 > a1 ? ((8 - i) * a0 + (i - 1) * a1) / 7 : 0;
    if (a0 <= a1) {
      for (int i = 2; i < 6; ++i) palette[i] = ((6 - i) * a0 + (i - 1) * a1) / 5;
      palette[6] = 0, palette[7] = 255;
    }
    uint64_t bits = 0;
    std::memcpy(&bits, block + 2, 6);
    for (int i = 0; i < 16; ++i) out[i].a = float(palette[(bits >> (3 * i)) & 7]) / 255;
  }
}

float Error(const TRgba a[16], const TRgba b[16]) {
  float worst = 0;
  for (int i = 0; i < 16; ++i)
    worst = std::max({worst, std::fabs(a[i].r - b[i].r), std::fabs(a[i].g - b[i].g),
                      std::fabs(a[i].b - b[i].b), std::fabs(a[i].a - b[i].a)});
  return worst;
}

TEST(PictureEncoding, BlocksDecodeBackToTheirColours) {
  struct TCase {
    const char* name;
    TDxt kind;
    TRgba (*texel)(int i);
    float tolerance;
  };
  // Four colours (eight alphas) per block: a ramp of sixteen steps is off by up to a sixth (a
  // fourteenth) of its span.
  const TCase cases[] = {
      {"one colour", TDxt::Dxt1, [](int) { return Rgba(0x4A7A2C); }, 0.02f},
      {"two colours", TDxt::Dxt1, [](int i) { return i % 2 ? Rgba(0xF0E0C0) : Rgba(0x203040); }, 0.02f},
      {"a grey ramp", TDxt::Dxt1,
       [](int i) {
         return TRgba{float(i) / 15, float(i) / 15, float(i) / 15, 1};
       },
       0.17f},
      {"a colour ramp", TDxt::Dxt1,
       [](int i) { return Rgba_Mix(Rgba(0x2F5A22), Rgba(0xD8C48E), float(i) / 15); }, 0.12f},
      {"cut-out leaves", TDxt::Dxt5, [](int i) { return Rgba(0x5E8A2E, i % 3 ? 1.0f : 0.0f); }, 0.02f},
      {"soft alpha", TDxt::Dxt5, [](int i) { return Rgba(0x808080, float(i) / 15); }, 0.075f},
  };
  for (const TCase& c : cases) {
    TRgba in[16], out[16];
    for (int i = 0; i < 16; ++i) in[i] = c.texel(i);
    uint8_t block[16] = {};
    Dxt_EncodeBlock(in, c.kind, block);
    Decode(block, c.kind, out);
    EXPECT_LE(Error(in, out), c.tolerance) << c.name;
    // Two different end colours always take the four-colour mode (no black punch-through).
    uint16_t ends[2];
    std::memcpy(ends, c.kind == TDxt::Dxt5 ? block + 8 : block, 4);
    EXPECT_TRUE(ends[0] > ends[1] || ends[0] == ends[1]) << c.name;
  }
}

TEST(PictureEncoding, OddSizedPicturesReadBackWithEveryLevel) {
  struct TCase {
    int32_t width, height;
    TDxt kind;
    int32_t levels;
  };
  const TCase cases[] = {
      {230, 190, TDxt::Dxt1, 8}, {64, 64, TDxt::Dxt5, 7}, {256, 64, TDxt::Dxt1, 9}, {3, 5, TDxt::Dxt5, 3}};
  for (const TCase& c : cases) {
    TPicture picture(c.width, c.height);
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x)
        picture.At(x, y) = {float(x) / float(c.width), float(y) / float(c.height), 0.5f, 1};
    const std::vector<uint8_t> bytes = Dds_Encode(picture, c.kind);
    int32_t format = 0, width = 0, height = 0;
    std::vector<TPixelBuffer*> levels;
    std::string reason;
    ASSERT_TRUE(DDS_Parse(bytes.data(), bytes.size(), format, levels, width, height, reason)) << reason;
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(int32_t(levels.size()), c.levels) << c.width << " x " << c.height;
    // Every level was read from the file and the file holds nothing more.
    size_t total = 128;
    for (const TPixelBuffer* level : levels) total += size_t(level->width) * size_t(level->height);
    EXPECT_EQ(total, bytes.size());
    Image_FreeLevels(levels);
  }
}

TEST(PictureEncoding, TgaPicturesKeepTheirRowsAndAlpha) {
  TPicture picture(5, 3, {0, 0, 0, 0});
  picture.At(0, 0) = Rgba(0xFF0000);
  picture.At(4, 2) = Rgba(0x0000FF, 0.5f);
  const std::vector<uint8_t> bytes = Tga_Encode(picture);
  int32_t format = 0;
  TPixelBuffer* level = nullptr;
  std::string reason;
  ASSERT_TRUE(TGA_Parse(bytes.data(), bytes.size(), format, level, reason)) << reason;
  EXPECT_EQ(format, 21);
  ASSERT_EQ(level->width, 5);
  const uint8_t* first = Buffer_PixelPtr(level, 0, 0);
  const uint8_t* last = Buffer_PixelPtr(level, 4, 2);
  EXPECT_EQ(std::vector<uint8_t>(first, first + 4),
            (std::vector<uint8_t>{0, 0, 255, 255}));  // B G R A, top row first
  EXPECT_EQ(std::vector<uint8_t>(last, last + 4), (std::vector<uint8_t>{255, 0, 0, 128}));
  Buffer_Free(level);
}

}  // namespace
