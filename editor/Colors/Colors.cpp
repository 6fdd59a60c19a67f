#include "editor/Colors/Colors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The platform's default system colours by index, as RGB values.
constexpr int32_t SystemColours[] = {0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464,
                                     0x000000, 0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800,
                                     0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF,
                                     0x696969, 0xE3E3E3, 0x000000, 0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9,
                                     0xF2E4D7, 0xFF9933, 0xF0F0F0};

int32_t ScaleChannel(int64_t c, int64_t percent) {
  if (percent < 0)
    c += (255 - c) * -percent / 100;
  else if (percent > 100)
    c += (255 - c) * (percent - 100) / 100;
  else
    c = c * percent / 100;
  return static_cast<int32_t>(std::clamp<int64_t>(c, 0, 255));
}

int32_t ScaleChannels(int32_t colour, const int32_t (&percent)[3]) {
  int32_t value = Color_ToRGBValue(colour);
  int32_t result = 0;
  for (int channel = 0; channel < 3; ++channel) {
    result += ScaleChannel(value % 256, percent[channel]) << (8 * channel);
    value /= 256;
  }
  return result;
}

// v div 255 for v below 65281, in 16 bits.
inline uint32_t Div255(uint32_t v) {
  const uint16_t w = static_cast<uint16_t>(v);
  return static_cast<uint16_t>(w + 1 + (w >> 8)) >> 8;
}

struct TCell {
  int32_t R, G, B, A, Count;
};

// Target cell of each source column (or row): 1:1 with the offset when nothing is scaled, else
// spread evenly over the target side less the offsets on both ends.
std::vector<int32_t> CellsOf(int32_t sourceSide, int32_t targetSide, int32_t offset, bool scaled) {
  std::vector<int32_t> cells(static_cast<size_t>(sourceSide));
  for (int32_t i = 0; i < sourceSide; ++i) {
    if (!scaled) {
      cells[i] = i + offset;
      continue;
    }
    // One source column has no spread to divide: it goes to the middle.
    const long double f = sourceSide > 1 ? static_cast<long double>(i) / (sourceSide - 1) : 0.5L;
    const int32_t span = offset == 0 ? targetSide - 1 : (targetSide - 1) - 2 * offset;
    cells[i] = offset + static_cast<int32_t>(std::llrint(f * span));
  }
  return cells;
}

}  // namespace

int32_t Color_ToRGBValue(int32_t colour) {
  if (colour >= 0) return colour & 0xFFFFFF;
  const int32_t index = colour & 0xFF;
  return index < static_cast<int32_t>(std::size(SystemColours)) ? SystemColours[index] : 0;
}

int32_t Color_Make(uint16_t r, uint16_t g, uint16_t b) {
  return std::min<int32_t>(r, 255) + std::min<int32_t>(g, 255) * 256 + std::min<int32_t>(b, 255) * 65536;
}

int32_t Color_Brightness(int32_t colour, int32_t percent) {
  // A negative percent darkens past black here, it does not brighten.
  const int32_t p = std::max(percent, 0);
  return ScaleChannels(colour, {p, p, p});
}

int32_t Color_AdjustChannels(int32_t colour, int32_t percentRed, int32_t percentGreen, int32_t percentBlue) {
  return ScaleChannels(colour, {percentRed, percentGreen, percentBlue});
}

int32_t Color_Gamma(int32_t colour, int32_t percent) {
  const int32_t value = Color_ToRGBValue(colour);
  const int32_t channels[3] = {value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF};
  const int32_t largest = std::max({channels[0], channels[1], channels[2]});
  if (largest == 0) return 0;  // no brightest channel to scale to
  int32_t result = 0;
  for (int i = 0; i < 3; ++i) {
    const long double c = 255.0L * std::pow(static_cast<long double>(channels[i]) / largest,
                                            static_cast<long double>(percent) / 100);
    result += (c >= 255.0L ? 255 : static_cast<int32_t>(std::nearbyint(c))) << (8 * i);
  }
  return result;
}

TPreviewBitmap Sprite_ToBitmap(const TPreviewSource& source, int32_t width, int32_t height,
                               int32_t background, bool keepDarkPixels) {
  TPreviewBitmap bitmap;
  bitmap.Width = std::max(width, 0);
  bitmap.Height = std::max(height, 0);
  const int32_t bg = Color_ToRGBValue(background);
  bitmap.Colors.assign(static_cast<size_t>(bitmap.Width) * bitmap.Height, bg);
  const int32_t tw = source.Width, th = source.Height;
  if (!source.Pixels || tw <= 0 || th <= 0 || bitmap.Colors.empty()) return bitmap;
  width = bitmap.Width;
  height = bitmap.Height;

  const float sx = static_cast<float>(width) / tw, sy = static_cast<float>(height) / th;
  const float s = sx >= sy ? sy : sx;
  int32_t ox = 0, oy = 0;
  if (s >= 1) {
    ox = (width - tw) / 2;
    oy = (height - th) / 2;
  } else {
    if (sx > sy) ox = static_cast<int32_t>((width - static_cast<double>(tw) * s) / 2);
    if (sy > sx) oy = static_cast<int32_t>((height - static_cast<double>(th) * s) / 2);
  }
  const std::vector<int32_t> cellX = CellsOf(tw, width, ox, s < 1), cellY = CellsOf(th, height, oy, s < 1);

  // Cells past the largest preview side are left out.
  const int32_t gw = std::min(width, Preview_MaxSide), gh = std::min(height, Preview_MaxSide);
  std::vector<TCell> grid(static_cast<size_t>(gw) * gh, TCell{});
  const size_t stride = source.Stride > 0 ? static_cast<size_t>(source.Stride) : static_cast<size_t>(tw) * 4;
  // The cells of a row or column follow the source in order, so each target cell takes a block of
  // source columns and a block of rows: the rows of one block are summed per column first.
  std::vector<uint32_t> columns(static_cast<size_t>(tw) * 4, 0);
  uint32_t* __restrict sumR = columns.data();
  uint32_t* __restrict sumG = sumR + tw;
  uint32_t* __restrict sumB = sumG + tw;
  uint32_t* __restrict sumA = sumB + tw;
  int32_t blockRows = 0;
  const auto flush = [&](int32_t cy) {
    if (blockRows == 0) return;
    if (cy >= 0 && cy < gh) {
      TCell* cells = grid.data() + static_cast<size_t>(cy) * gw;
      for (int32_t x = 0; x < tw; ++x) {
        const int32_t cx = cellX[x];
        if (cx < 0 || cx >= gw) continue;
        TCell& cell = cells[cx];
        cell.R += static_cast<int32_t>(sumR[x]);
        cell.G += static_cast<int32_t>(sumG[x]);
        cell.B += static_cast<int32_t>(sumB[x]);
        cell.A += static_cast<int32_t>(sumA[x]);
        cell.Count += blockRows;
      }
    }
    std::fill(columns.begin(), columns.end(), 0u);
    blockRows = 0;
  };
  const uint32_t dropDark = keepDarkPixels ? 0 : 1;
  for (int32_t y = 0; y < th; ++y) {
    if (y > 0 && cellY[y] != cellY[y - 1]) flush(cellY[y - 1]);
    if (cellY[y] < 0 || cellY[y] >= gh) continue;
    const uint8_t* row = source.Pixels + stride * y;
    for (int32_t x = 0; x < tw; ++x) {
      uint32_t p;
      std::memcpy(&p, row + 4 * static_cast<size_t>(x), 4);  // little-endian: blue in the low byte
      const uint32_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
      // A black pixel that is not opaque is a shadow: it counts as transparent unless kept.
      const uint32_t drop =
          dropDark & static_cast<uint32_t>(p < 0xFF000000u) & static_cast<uint32_t>((p & 0xFFFFFF) == 0);
      const uint32_t a = (p >> 24) & (drop - 1);
      sumR[x] += Div255(r * a);
      sumG[x] += Div255(g * a);
      sumB[x] += Div255(b * a);
      sumA[x] += a;
    }
    ++blockRows;
  }
  flush(cellY[th - 1]);

  const int32_t bgChannels[3] = {bg & 0xFF, (bg >> 8) & 0xFF, (bg >> 16) & 0xFF};
  for (int32_t y = 0; y < gh; ++y)
    for (int32_t x = 0; x < gw; ++x) {
      const TCell& cell = grid[static_cast<size_t>(y) * gw + x];
      if (cell.Count == 0) continue;
      const int32_t a = cell.A / cell.Count;
      const int32_t sums[3] = {cell.R, cell.G, cell.B};
      uint16_t c[3];
      for (int i = 0; i < 3; ++i)
        c[i] = static_cast<uint16_t>(bgChannels[i] * (255 - a) / 255 + sums[i] / cell.Count * a / 255);
      bitmap.Colors[static_cast<size_t>(y) * width + x] = Color_Make(c[0], c[1], c[2]);
    }
  return bitmap;
}
