// Text the GUI builds every time a list is filled: wrapping a paragraph and building line sprites.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Sprite.h"

namespace {

// A font of the 94 printable ASCII characters, 6 to 11 pixels wide and 16 high.
T3D_Font& BenchFont() {
  // Built on the first call and shared by both benchmarks, so making the font stays out of their
  // timed loops.
  static T3D_Font font(nullptr);
  static bool made = false;
  if (!made) {
    std::u16string charset;
    std::vector<int32_t> widths;
    for (char16_t c = 33; c < 127; ++c) {
      charset.push_back(c);
      // Widths repeat in a cycle of six: '!' is 33, and 33 % 6 = 3 makes it 9 wide.
      widths.push_back(6 + c % 6);
    }
    // One clear column at the left and one after each glyph.
    int32_t stripWidth = 1;
    for (int32_t w : widths) stripWidth += w + 1;
    std::vector<uint8_t> pixels(static_cast<size_t>(stripWidth) * 16 * 4, 0);
    int32_t x = 1;
    for (int32_t w : widths) {
      // Sets only the fourth byte of each pixel; the glyphs are solid blocks and the columns
      // between stay 0.
      for (int32_t c = 0; c < w; ++c)
        for (int32_t y = 0; y < 16; ++y) pixels[(static_cast<size_t>(y) * stripWidth + x + c) * 4 + 3] = 255;
      x += w + 1;
    }
    std::vector<uint8_t> packed;
    int32_t tw = 0, th = 0;
    font.BuildFromStrip(charset, pixels.data(), stripWidth, 16, packed, tw, th);
    made = true;
  }
  return font;
}

std::u16string Paragraph(size_t words) {
  std::u16string text;
  // Three words make 10 + 6 + 7 = 23 characters, each piece ending in a space where a line can
  // break.
  for (size_t i = 0; i < words; ++i)
    text += (i % 3 == 0) ? u"Thornvale " : (i % 3 == 1) ? u"road, " : u"castle ";
  return text;
}

}  // namespace

static void BM_WrapParagraph(benchmark::State& state) {
  const T3D_Font& font = BenchFont();
  const std::u16string text = Paragraph(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(GUI_WrapText(text, font.Widths, 1, 400));
  // Counted in characters, so the rates for 40 and 400 words can be compared directly.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WrapParagraph)->Arg(40)->Arg(400);

static void BM_BuildLineSprite(benchmark::State& state) {
  const T3D_Font& font = BenchFont();
  const std::u16string line = Paragraph(8);
  // One sprite is reused and rebuilt on each pass.
  T3D_Sprite sprite(0, 0);
  for (auto _ : state) {
    font.BuildSprite(sprite, line, false, 0, -1000);
    benchmark::DoNotOptimize(sprite.Width);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_BuildLineSprite);

BENCHMARK_MAIN();
