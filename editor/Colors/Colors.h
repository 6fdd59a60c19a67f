#pragma once
// The colours of the editor's owner-drawn lists, trees and cards, and the small icon previews made
// from sprite pictures. A colour value holds red in bits 0-7, green 8-15, blue 16-23; a value with
// bit 31 set names a system colour and is turned into RGB first.
#include <cstddef>
#include <cstdint>
#include <vector>

// A system colour as RGB; any other value keeps its low 24 bits.
int32_t Color_ToRGBValue(int32_t colour);

// Channels above 255 are held to 255.
int32_t Color_Make(uint16_t r, uint16_t g, uint16_t b);
// Each channel scaled by percent / 100 up to 100; above 100 moved towards white by
// (percent - 100) x (255 - channel) / 100; then held to 0..255.
int32_t Color_Brightness(int32_t colour, int32_t percent);
// As Color_Brightness with a percent per channel; a negative percent -p brightens as 100 + p does.
int32_t Color_AdjustChannels(int32_t colour, int32_t percentRed, int32_t percentGreen, int32_t percentBlue);
// Each channel c := 255 x (c / largest) ^ (percent / 100), halves to even. Black stays black.
int32_t Color_Gamma(int32_t colour, int32_t percent);

// A picture in memory: 32-bit pixels whose bytes are blue, green, red, alpha; rows of Stride bytes.
struct TPreviewSource {
  const uint8_t* Pixels = nullptr;
  int32_t Width = 0, Height = 0;
  int32_t Stride = 0;  // 0: Width x 4
};

// The preview: Width x Height colour values, row by row.
struct TPreviewBitmap {
  int32_t Width = 0, Height = 0;
  std::vector<int32_t> Colors;
  int32_t At(int32_t x, int32_t y) const { return Colors[static_cast<size_t>(y) * Width + x]; }
};

// The largest preview side the accumulation covers; a larger bitmap shows Background beyond it.
constexpr int32_t Preview_MaxSide = 513;

// The source scaled down to fit (never up: a small picture is centred 1:1), each target pixel the
// average of the source pixels falling into it, blended over background by their average alpha.
// Without keepDarkPixels, black pixels that are not fully opaque (shadows) count as transparent.
// No source (or an empty one) gives a bitmap of background.
TPreviewBitmap Sprite_ToBitmap(const TPreviewSource& source, int32_t width, int32_t height,
                               int32_t background, bool keepDarkPixels);
