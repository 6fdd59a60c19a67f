// Software decode of the three block-compressed formats, for drivers without the extension.
#include <cstring>

#include "platform/Video/VideoDevice.h"

namespace {

// Widens the 5- and 6-bit channels to 8 bits by repeating their top bits below, so 31 becomes 248
// | 7 = 255 and 0 stays 0. The bytes are written as B, G, R, A.
void Colour565(uint16_t c, uint8_t out[4]) {
  uint8_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  out[0] = uint8_t((b << 3) | (b >> 2));
  out[1] = uint8_t((g << 2) | (g >> 4));
  out[2] = uint8_t((r << 3) | (r >> 2));
  out[3] = 255;
}

// Colour part of a block: 16 texels, B G R A each. Four-colour mode is forced for DXT3/5.
void DecodeColour(const uint8_t* b, bool allowPunchThrough, uint8_t texels[16][4]) {
  uint16_t c0 = uint16_t(b[0] | (b[1] << 8)), c1 = uint16_t(b[2] | (b[3] << 8));
  uint8_t palette[4][4];
  Colour565(c0, palette[0]);
  Colour565(c1, palette[1]);
  // The order of the two stored colours selects the mode: c0 > c1 gives two blends at thirds,
  // otherwise one midpoint and a fully transparent black entry.
  if (c0 > c1 || !allowPunchThrough) {
    for (int i = 0; i < 3; ++i) {
      palette[2][i] = uint8_t((2 * palette[0][i] + palette[1][i]) / 3);
      palette[3][i] = uint8_t((palette[0][i] + 2 * palette[1][i]) / 3);
    }
    palette[2][3] = palette[3][3] = 255;
  } else {
    for (int i = 0; i < 3; ++i) palette[2][i] = uint8_t((palette[0][i] + palette[1][i]) / 2);
    palette[2][3] = 255;
    palette[3][0] = palette[3][1] = palette[3][2] = palette[3][3] = 0;
  }
  uint32_t bits = uint32_t(b[4]) | (uint32_t(b[5]) << 8) | (uint32_t(b[6]) << 16) | (uint32_t(b[7]) << 24);
  // Two bits per texel from the lowest up: texel 5 uses bits 10 and 11. This writes the alpha byte
  // too, so separate alpha must be decoded after the colour.
  for (int i = 0; i < 16; ++i) std::memcpy(texels[i], palette[(bits >> (2 * i)) & 3], 4);
}

void DecodeExplicitAlpha(const uint8_t* b, uint8_t texels[16][4]) {
  for (int i = 0; i < 16; ++i) {
    // The low half of a byte comes first. Times 17 maps 0..15 exactly onto 0..255: 8 gives 136, 15
    // gives 255.
    uint8_t nibble = (b[i / 2] >> ((i & 1) * 4)) & 15;
    texels[i][3] = uint8_t(nibble * 17);
  }
}

void DecodeInterpolatedAlpha(const uint8_t* b, uint8_t texels[16][4]) {
  uint8_t a[8];
  a[0] = b[0], a[1] = b[1];
  // Ends 255 and 0 give six steps between them, the first being 6 * 255 / 7 = 218. In the other
  // order there are four steps, plus fixed 0 and 255.
  if (a[0] > a[1]) {
    for (int i = 1; i < 7; ++i) a[i + 1] = uint8_t(((7 - i) * a[0] + i * a[1]) / 7);
  } else {
    for (int i = 1; i < 5; ++i) a[i + 1] = uint8_t(((5 - i) * a[0] + i * a[1]) / 5);
    a[6] = 0, a[7] = 255;
  }
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= uint64_t(b[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) texels[i][3] = a[(bits >> (3 * i)) & 7];
}

}  // namespace

void Video_DecodeBlocks(int32_t format, const uint8_t* blocks, size_t blockBytes, int32_t width,
                        int32_t height, uint8_t* bgra) {
  if (width <= 0 || height <= 0) return;
  const size_t size = format == D3DFMT_DXT1 ? 8 : 16;
  // Rounded up, so a width of 5 takes two blocks; the texels past the edge are dropped below.
  const int32_t across = (width + 3) / 4, down = (height + 3) / 4;
  std::memset(bgra, 0, size_t(width) * size_t(height) * 4);
  for (int32_t by = 0; by < down; ++by) {
    for (int32_t bx = 0; bx < across; ++bx) {
      size_t at = (size_t(by) * size_t(across) + size_t(bx)) * size;
      // Data that ends early stops the decode, and the remaining pixels keep the zeros set above.
      if (at + size > blockBytes) return;
      const uint8_t* b = blocks + at;
      uint8_t texels[16][4];
      if (format == D3DFMT_DXT1) {
        DecodeColour(b, true, texels);
      } else {
        DecodeColour(b + 8, false, texels);
        if (format == D3DFMT_DXT3)
          DecodeExplicitAlpha(b, texels);
        else
          DecodeInterpolatedAlpha(b, texels);
      }
      for (int32_t y = 0; y < 4; ++y) {
        int32_t py = by * 4 + y;
        if (py >= height) break;
        for (int32_t x = 0; x < 4; ++x) {
          int32_t px = bx * 4 + x;
          if (px >= width) break;
          std::memcpy(bgra + (size_t(py) * size_t(width) + size_t(px)) * 4, texels[y * 4 + x], 4);
        }
      }
    }
  }
}
