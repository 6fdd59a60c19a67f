/*
 * Times Sprite_ToBitmap reducing an icon to 53 x 53 against Qt's smooth scaling followed by a
 * blend written out by hand. Both cases start from the same generated pixels, made before the
 * timed loop, and allocate a new result in each iteration.
 */
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdint>
#include <vector>

#include "editor/Colors/Colors.h"

namespace {

// A 256 x 256 icon: a soft disc with a dark half-transparent rim, in blue, green, red, alpha.
std::vector<uint8_t> Icon() {
  std::vector<uint8_t> pixels(256 * 256 * 4);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      uint8_t* p = &pixels[(y * 256 + x) * 4];
      const int d2 = (x - 128) * (x - 128) + (y - 128) * (y - 128);
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(x ^ y);
      // Compares squared distances, which avoids a root: opaque within radius 100, half
      // transparent up to 120, clear beyond. The pixel at (128, 20) is 108 from the centre, 11664
      // squared, and gets 128.
      p[3] = d2 < 100 * 100 ? 255 : d2 < 120 * 120 ? 128 : 0;
    }
  return pixels;
}

void BM_SpriteToBitmap(benchmark::State& state) {
  const std::vector<uint8_t> pixels = Icon();
  const TPreviewSource source{pixels.data(), 256, 256, 0};
  for (auto _ : state) {
    TPreviewBitmap b = Sprite_ToBitmap(source, 53, 53, 0xF0F0F0, true);
    benchmark::DoNotOptimize(b.Colors.data());
  }
}
BENCHMARK(BM_SpriteToBitmap);

// The same picture scaled by Qt and blended over the window colour: what a plain preview costs.
void BM_QImageScaled(benchmark::State& state) {
  std::vector<uint8_t> pixels = Icon();
  // The image wraps the vector's memory without copying it, so the pixels must outlive it.
  const QImage image(pixels.data(), 256, 256, QImage::Format_ARGB32);
  for (auto _ : state) {
    QImage target(53, 53, QImage::Format_RGB32);
    target.fill(QColor(0xF0, 0xF0, 0xF0));
    // Keeping the aspect ratio of a square source gives exactly 53 x 53, so the loops below cover
    // the whole target.
    const QImage scaled = image.scaled(53, 53, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    for (int y = 0; y < scaled.height(); ++y) {
      const QRgb* from = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
      QRgb* to = reinterpret_cast<QRgb*>(target.scanLine(y));
      for (int x = 0; x < scaled.width(); ++x) {
        const int a = qAlpha(from[x]);
        to[x] = qRgb((qRed(to[x]) * (255 - a) + qRed(from[x]) * a) / 255,
                     (qGreen(to[x]) * (255 - a) + qGreen(from[x]) * a) / 255,
                     (qBlue(to[x]) * (255 - a) + qBlue(from[x]) * a) / 255);
      }
    }
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_QImageScaled);

}  // namespace

BENCHMARK_MAIN();
