#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "editor/Colors/Colors.h"

namespace {

int32_t Rgb(int32_t r, int32_t g, int32_t b) { return r + g * 256 + b * 65536; }

TEST(EditorColors, ChannelRules) {
  EXPECT_EQ(Color_Make(300, 0, 0), 255);
  EXPECT_EQ(Color_Make(300, 0, 0), Color_Make(255, 0, 0));
  EXPECT_EQ(Color_Make(1, 2, 65535), Rgb(1, 2, 255));

  for (int32_t c : {0, 0x123456, 0xFFFFFF, 0x80FF01}) {
    EXPECT_EQ(Color_Brightness(c, 100), c) << c;
    EXPECT_EQ(Color_Brightness(c, 200), 0xFFFFFF) << c;
    EXPECT_EQ(Color_Brightness(c, 0), 0) << c;
    EXPECT_EQ(Color_AdjustChannels(c, 100, 100, 100), c) << c;
  }
  EXPECT_EQ(Color_Brightness(Rgb(100, 200, 50), 40), Rgb(40, 80, 20));
  EXPECT_EQ(Color_Brightness(Rgb(100, 200, 50), 175),
            Rgb(100 + 155 * 75 / 100, 200 + 55 * 75 / 100, 50 + 205 * 75 / 100));
  // A negative percent gives black, never channels below 0 that spill into the next one.
  EXPECT_EQ(Color_Brightness(Rgb(100, 200, 50), -30), 0);

  // -50 and 150 move a channel the same way; 0 turns it off.
  EXPECT_EQ(Color_AdjustChannels(Rgb(50, 60, 70), -50, 150, 0), Rgb(152, 157, 0));
  EXPECT_EQ(Color_AdjustChannels(Rgb(50, 60, 70), 150, -50, 0), Rgb(152, 157, 0));
  EXPECT_EQ(Color_AdjustChannels(Rgb(55, 60, 70), -10, 100, 100), Rgb(75, 60, 70));
  EXPECT_EQ(Color_AdjustChannels(Rgb(200, 100, 40), 75, 75, 100), Rgb(150, 75, 40));

  EXPECT_EQ(Color_Gamma(Rgb(128, 64, 0), 100), Rgb(255, 128, 0));
  EXPECT_EQ(Color_Gamma(Rgb(200, 0, 0), 600), Rgb(255, 0, 0));
  EXPECT_EQ(Color_Gamma(Rgb(10, 20, 30), 0), 0xFFFFFF);
  EXPECT_EQ(Color_Gamma(Rgb(128, 64, 32), 200), Rgb(255, 64, 16));
  // Black has no brightest channel: it stays black.
  EXPECT_EQ(Color_Gamma(0, 600), 0);
  EXPECT_EQ(Color_Gamma(0, 0), 0);

  // System colours become their RGB value before any arithmetic.
  EXPECT_EQ(Color_Brightness(static_cast<int32_t>(0xFF000005u), 100), 0xFFFFFF);
  EXPECT_EQ(Color_Brightness(static_cast<int32_t>(0xFF000063u), 100), 0);
}

// Pixels in memory order blue, green, red, alpha.
struct TPicture {
  int32_t Width, Height;
  std::vector<uint8_t> Bytes;
  TPicture(int32_t w, int32_t h, int32_t colour, uint8_t alpha = 255)
      : Width(w), Height(h), Bytes(w * h * 4) {
    for (int32_t i = 0; i < w * h; ++i) Set(i % w, i / w, colour, alpha);
  }
  void Set(int32_t x, int32_t y, int32_t colour, uint8_t alpha) {
    uint8_t* p = &Bytes[(y * Width + x) * 4];
    p[0] = (colour >> 16) & 0xFF;
    p[1] = (colour >> 8) & 0xFF;
    p[2] = colour & 0xFF;
    p[3] = alpha;
  }
  TPreviewSource Source() const { return {Bytes.data(), Width, Height, 0}; }
};

// The rows and columns of the bitmap that are not the background.
struct TCovered {
  int32_t X0 = 1 << 30, X1 = -1, Y0 = 1 << 30, Y1 = -1;
};
TCovered Covered(const TPreviewBitmap& b, int32_t background) {
  TCovered c;
  for (int32_t y = 0; y < b.Height; ++y)
    for (int32_t x = 0; x < b.Width; ++x)
      if (b.At(x, y) != background) {
        c.X0 = std::min(c.X0, x);
        c.X1 = std::max(c.X1, x);
        c.Y0 = std::min(c.Y0, y);
        c.Y1 = std::max(c.Y1, y);
      }
  return c;
}

TEST(EditorColors, PreviewsFitTheTargetAndBlendOverTheBackground) {
  const int32_t bg = Rgb(10, 20, 30), red = Rgb(255, 0, 0);
  const struct {
    int32_t Tw, Th, W, H;
    TCovered Expected;
  } cases[] = {
      {64, 32, 32, 32, {0, 31, 8, 23}},       // wide: the width filled, centred in height
      {32, 64, 32, 32, {8, 23, 0, 31}},       // tall
      {256, 256, 53, 53, {0, 52, 0, 52}},     // the spell icon
      {10, 6, 32, 32, {11, 20, 13, 18}},      // small: copied 1:1 into the middle
      {1, 600, 53, 53, {26, 26, 0, 52}},      // one column scaled down: no division by zero
      {600, 1, 53, 53, {0, 52, 26, 26}},      // one row
      {700, 700, 600, 600, {0, 512, 0, 512}}  // past the largest side: clipped, the rest background
  };
  for (const auto& c : cases) {
    const TPicture picture(c.Tw, c.Th, red);
    const TPreviewBitmap b = Sprite_ToBitmap(picture.Source(), c.W, c.H, bg, true);
    ASSERT_EQ(b.Width, c.W);
    ASSERT_EQ(b.Height, c.H);
    const TCovered got = Covered(b, bg);
    EXPECT_EQ(got.X0, c.Expected.X0) << c.Tw << "x" << c.Th;
    EXPECT_EQ(got.X1, c.Expected.X1) << c.Tw << "x" << c.Th;
    EXPECT_EQ(got.Y0, c.Expected.Y0) << c.Tw << "x" << c.Th;
    EXPECT_EQ(got.Y1, c.Expected.Y1) << c.Tw << "x" << c.Th;
    EXPECT_EQ(b.At(got.X0, got.Y0), red);
  }

  // Half-transparent pixels: colour sums carry alpha and the average alpha applies again.
  TPicture shade(2, 1, Rgb(200, 100, 0), 128);
  shade.Set(1, 0, 0, 128);  // a shadow: black, not opaque
  const TPreviewBitmap kept = Sprite_ToBitmap(shade.Source(), 2, 1, bg, true);
  EXPECT_EQ(kept.At(0, 0),
            Rgb(10 * 127 / 255 + 100 * 128 / 255, 20 * 127 / 255 + 50 * 128 / 255, 30 * 127 / 255));
  EXPECT_EQ(kept.At(1, 0), Rgb(10 * 127 / 255, 20 * 127 / 255, 30 * 127 / 255));
  const TPreviewBitmap dropped = Sprite_ToBitmap(shade.Source(), 2, 1, bg, false);
  EXPECT_EQ(dropped.At(0, 0), kept.At(0, 0));
  EXPECT_EQ(dropped.At(1, 0), bg);

  // Four source pixels averaged into one cell.
  TPicture four(2, 2, Rgb(0, 0, 0));
  four.Set(0, 0, Rgb(200, 0, 0), 255);
  four.Set(1, 1, Rgb(0, 100, 0), 255);
  EXPECT_EQ(Sprite_ToBitmap(four.Source(), 1, 1, bg, true).At(0, 0), Rgb(50, 25, 0));

  // Many pixels per cell, every alpha: the sums against the rule written out pixel by pixel.
  TPicture noise(37, 15, 0);
  uint32_t seed = 12345;
  for (int32_t y = 0; y < 15; ++y)
    for (int32_t x = 0; x < 37; ++x) {
      seed = seed * 1103515245u + 12345u;
      const bool shadow = seed % 7 == 0;
      noise.Set(x, y, shadow ? 0 : static_cast<int32_t>(seed >> 8 & 0xFFFFFF),
                static_cast<uint8_t>(seed >> 3));
    }
  for (const bool keep : {false, true}) {
    const TPreviewBitmap b = Sprite_ToBitmap(noise.Source(), 11, 7, bg, keep);
    // s = 11 / 37 (the width is the tighter fit); the rows are centred: oy = 1.
    int32_t sums[7][11][5] = {};
    for (int32_t y = 0; y < 15; ++y)
      for (int32_t x = 0; x < 37; ++x) {
        const uint8_t* p = &noise.Bytes[(y * 37 + x) * 4];
        int32_t a = p[3];
        if (!keep && a < 255 && p[0] == 0 && p[1] == 0 && p[2] == 0) a = 0;
        const int32_t cx = static_cast<int32_t>(std::nearbyint(x / 36.0L * 10)),
                      cy = 1 + static_cast<int32_t>(std::nearbyint(y / 14.0L * (6 - 2)));
        int32_t* cell = sums[cy][cx];
        cell[0] += p[2] * a / 255, cell[1] += p[1] * a / 255, cell[2] += p[0] * a / 255, cell[3] += a,
            ++cell[4];
      }
    for (int32_t y = 0; y < 7; ++y)
      for (int32_t x = 0; x < 11; ++x) {
        const int32_t* cell = sums[y][x];
        int32_t expected = bg;
        if (cell[4] > 0) {
          const int32_t a = cell[3] / cell[4];
          const int32_t bgc[3] = {10, 20, 30};
          int32_t c[3];
          for (int i = 0; i < 3; ++i) c[i] = bgc[i] * (255 - a) / 255 + cell[i] / cell[4] * a / 255;
          expected = Rgb(c[0], c[1], c[2]);
        }
        ASSERT_EQ(b.At(x, y), expected) << x << "," << y << (keep ? " kept" : " dropped");
      }
  }

  // Nothing to draw: background, and no size at all for a negative one.
  EXPECT_EQ(Covered(Sprite_ToBitmap({}, 8, 8, bg, true), bg).X1, -1);
  EXPECT_TRUE(Sprite_ToBitmap(TPicture(4, 4, red).Source(), -3, 8, bg, true).Colors.empty());
}

}  // namespace
