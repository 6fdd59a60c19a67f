/*
 * Builds bitmaps byte by byte in memory, writes them to the temporary directory and checks what
 * comes of them. One test hands the path straight to HeightBitmap_Read and compares red bytes with
 * the formula that painted them. The others store a map number and settings, pass the path to
 * Gen_RunStages, and judge the run by the texts collected through ShowError and by the cells left
 * in the map.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "GeneratorFixture.h"
#include "editor/LandscapeEdit/HeightBitmap.h"
#include "editor/LandscapeEdit/MapGenerator.h"

namespace {
// Stores v low byte first, as bitmap headers need: 40 becomes 40, 0, 0, 0. The bytes must already
// exist, up to at + 3.
void Put32(std::string& s, size_t at, uint32_t v) {
  for (int32_t i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
}

// An uncompressed bitmap whose red byte at (x, y), y from the top, is red(x, y).
std::string Bitmap(int32_t width, int32_t height, int32_t bits,
                   const std::function<uint8_t(int32_t, int32_t)>& red, bool topDown = false) {
  // Rows are padded to a multiple of four bytes: 65 pixels take 196 bytes at 24 bits and 68 at 8
  // bits.
  const size_t stride = (size_t(width) * bits / 8 + 3) / 4 * 4;
  const size_t palette = bits == 8 ? 1024 : 0;
  std::string s(54 + palette + stride * height, '\0');
  s[0] = 'B', s[1] = 'M';
  Put32(s, 2, uint32_t(s.size()));
  Put32(s, 10, uint32_t(54 + palette));
  Put32(s, 14, 40);
  Put32(s, 18, uint32_t(width));
  Put32(s, 22, uint32_t(topDown ? -height : height));
  s[26] = 1;
  s[28] = char(bits);
  // The palette runs backwards so that an index never equals its red value: red 10 is stored as
  // index 245. A reader that took the index for the red byte would fail.
  for (int32_t i = 0; i < int32_t(palette / 4); ++i)
    s[54 + 4 * i + 2] = char(255 - i);  // index i: red 255 - i
  for (int32_t y = 0; y < height; ++y) {
    // Without topDown the bottom row is stored first, so y = 0 of 65 rows lands in stored row 64.
    const size_t row = 54 + palette + stride * size_t(topDown ? y : height - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      if (bits == 8)
        s[row + x] = char(255 - red(x, y));
      else
        s[row + size_t(x) * (bits / 8) + 2] = char(red(x, y));
    }
  }
  return s;
}

std::string Write(const std::string& name, const std::string& bytes) {
  const std::string path = (std::filesystem::temp_directory_path() / ("tv_gen_" + name)).string();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

uint8_t Pattern(int32_t x, int32_t y) { return uint8_t(x * 3 + y); }
}  // namespace

TEST(HeightBitmap, ReadsTheRedBytesOfEveryLayout) {
  struct {
    int32_t Bits;
    bool TopDown;
  } const cases[] = {{24, false}, {32, false}, {8, false}, {24, true}};
  for (const auto& c : cases) {
    const std::string path = Write("ok.bmp", Bitmap(65, 65, c.Bits, Pattern, c.TopDown));
    THeightBitmap bitmap;
    std::string error;
    ASSERT_TRUE(HeightBitmap_Read(path, 64, "size", bitmap, error)) << error;
    EXPECT_EQ(bitmap.Red[0], Pattern(0, 0));
    // Pattern(10, 3) is 33; swapped axes would give 19 and an upside-down picture 91.
    EXPECT_EQ(bitmap.Red[3 * 65 + 10], Pattern(10, 3)) << c.Bits;
    EXPECT_EQ(bitmap.Red[64 * 65 + 64], Pattern(64, 64)) << c.Bits;
  }
}

TEST(HeightBitmap, BadFilesGiveOneMessageAndAnEmptyRelief) {
  std::string huge = Bitmap(65, 65, 24, Pattern);
  // Only the header claims 65535 both ways; the pixels stay 65 x 65. The size message is expected
  // here, not the one for a cut file.
  Put32(huge, 18, 65535);
  Put32(huge, 22, 65535);
  std::string packed = Bitmap(65, 65, 24, Pattern);
  Put32(packed, 30, 1);
  struct {
    const char* Name;
    std::string Bytes;
    const char* Message;
  } const cases[] = {
      {"small.bmp", Bitmap(64, 65, 24, Pattern), "Размер карты высот должен быть 65х65"},
      {"huge.bmp", huge, "Размер карты высот должен быть 65х65"},
      {"cut.bmp", Bitmap(65, 65, 24, Pattern).substr(0, 3000), "обрезан"},
      {"text.bmp", std::string(4000, 'x'), "не является картинкой"},
      {"empty.bmp", "", "не является картинкой"},
      {"packed.bmp", packed, "несжатой"},
  };
  for (const auto& c : cases) {
    const std::string path = Write(c.Name, c.Bytes);
    TGenMap m(64);
    m.Map->MapInitRecord.MapNumber = 5;
    Gen_StoreSettings(m.Map->MapInitRecord, TGenSettings{}, true, false, false);
    TGenRun run;
    std::vector<std::string> messages;
    run.ShowError = [&](const std::string& text) { messages.push_back(text); };
    // A bad picture does not fail the run: it still returns true and reports through ShowError
    // exactly once.
    ASSERT_TRUE(Gen_RunStages(m.Context, run, 0, 0, path));
    ASSERT_EQ(messages.size(), 1u) << c.Name;
    EXPECT_NE(messages[0].find(c.Message), std::string::npos) << messages[0];
    if (std::string(c.Name) != "small.bmp" && std::string(c.Name) != "huge.bmp") {
      EXPECT_NE(messages[0].find(path), std::string::npos) << messages[0];
    }
    int32_t raised = 0;
    for (int32_t x = 0; x <= 64; ++x)
      for (int32_t z = 0; z <= 64; ++z) raised += m.Cell(x, z).Height != 0;
    EXPECT_EQ(raised, 0) << c.Name;
  }
}

TEST(HeightBitmap, TheReliefFollowsThePictureAndAMissingFileGivesNoise) {
  // High on the left of the picture: the first index below 32.
  const std::string path =
      Write("left.bmp", Bitmap(65, 65, 24, [](int32_t x, int32_t) { return x < 32 ? 250 : 5; }));
  TGenMap m(64);
  m.Map->MapInitRecord.MapNumber = 5;
  Gen_StoreSettings(m.Map->MapInitRecord, TGenSettings{}, true, false, false);
  std::vector<std::string> messages;
  TGenRun run;
  run.ShowError = [&](const std::string& text) { messages.push_back(text); };
  ASSERT_TRUE(Gen_RunStages(m.Context, run, 0, 0, path));
  EXPECT_TRUE(messages.empty());
  EXPECT_GT(int32_t(m.Cell(10, 5).Height), int32_t(m.Cell(50, 5).Height) + 500);
  EXPECT_GT(int32_t(m.Cell(10, 60).Height), int32_t(m.Cell(50, 60).Height) + 500);
  const uint64_t fromPicture = CellHash(*m.Map);
  // The same map is generated again, so the hash differs only if the relief of the picture was
  // replaced.
  ASSERT_TRUE(Gen_RunStages(m.Context, run, 0, 0, path + ".none"));
  EXPECT_TRUE(messages.empty());
  EXPECT_NE(CellHash(*m.Map), fromPicture);
}
