// The made pictures, read back through the game's own TGA and DDS readers.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/Tv6_Render/ImageReaders.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/PixelBuffer.h"
#include "tests/sampleworld/SampleWorldTestSupport.h"

namespace sampleworld {
namespace {

// The two DXT values are the format's own four letters stored from the low byte up: 0x44 is D,
// 0x58 X, 0x54 T and the top byte the digit.
constexpr int32_t kFormatDxt1 = 0x31545844, kFormatDxt5 = 0x35545844, kFormatArgb = 21;

// Counts the levels from the full size down to 1 x 1. Each side halves on its own and stays at 1
// once there, so 64 x 16 goes on through 4 x 1 and 2 x 1 and gives 7. A size of 0 x 0 gives 1,
// which an empty level list cannot equal.
int32_t FullChain(int32_t width, int32_t height) {
  int32_t levels = 1;
  while (width > 1 || height > 1) width = std::max(1, width / 2), height = std::max(1, height / 2), ++levels;
  return levels;
}

struct TDds {
  bool Read = false;
  int32_t Format = 0, Width = 0, Height = 0, Levels = 0;
  std::vector<uint8_t> Level0;
};

TDds ReadDds(const std::string& enginePath) {
  TDds d;
  std::vector<TPixelBuffer*> levels;
  d.Read = Load_DDS(enginePath, d.Format, levels, d.Width, d.Height);
  d.Levels = int32_t(levels.size());
  // An empty list or a null first level leaves Level0 empty. The product of the buffer's width and
  // height is taken as its byte count.
  if (!levels.empty() && levels[0])
    d.Level0.assign(levels[0]->data, levels[0]->data + size_t(levels[0]->width) * size_t(levels[0]->height));
  // Level0 is a copy of its own, so the levels can go before the result is returned.
  Image_FreeLevels(levels);
  return d;
}

TEST(WorldPictures, EveryPictureReadsWithItsWholeMipChain) {
  size_t pictures = 0;
  for (const char* folder : {"Landscape", "Personages", "Interface/Common/Icons", "Interface/Common/Cursors",
                             "Interface/Windows/Common/Icons"}) {
    for (const fs::path& file : FilesUnder(folder, {".dds"})) {
      // Cleared for each file, so that text left by one picture is not blamed on the next.
      Engine_ClearErrorText();
      const TDds d = ReadDds(NativeToEnginePath(file.string()));
      EXPECT_TRUE(d.Read) << file;
      EXPECT_EQ(Engine_ErrorText(), "") << file;
      EXPECT_TRUE(d.Format == kFormatDxt1 || d.Format == kFormatDxt5) << file;
      EXPECT_EQ(d.Levels, FullChain(d.Width, d.Height)) << file;
      ++pictures;
    }
    for (const fs::path& file : FilesUnder(folder, {".tga"})) {
      Engine_ClearErrorText();
      int32_t format = 0;
      TPixelBuffer* level = nullptr;
      EXPECT_TRUE(Load_TGA(NativeToEnginePath(file.string()), format, level)) << file;
      EXPECT_EQ(format, kFormatArgb) << file;
      EXPECT_EQ(Engine_ErrorText(), "") << file;
      Buffer_Free(level);
      ++pictures;
    }
  }
  // Guards the loops above: a missing or empty folder would otherwise pass without a single check.
  EXPECT_GT(pictures, 600u);
}

TEST(WorldPictures, LandscapeTexturesHaveTheNamesAndLayoutsTheWorldLoads) {
  struct TCase {
    const char* name;
    int32_t format;
  };
  const TCase cases[] = {{"WaterRipple1_n", kFormatDxt1},  {"WaterRipple2_n", kFormatDxt1},
                         {"WaterSky", kFormatDxt1},        {"LandTextures", kFormatDxt1},
                         {"LandTextures_n", kFormatDxt1},  {"HillTextures", kFormatDxt1},
                         {"HillTextures_n", kFormatDxt1},  {"ForestTexture_d", kFormatDxt5},
                         {"ForestTexture_n", kFormatDxt1}, {"Error", kFormatDxt1}};
  for (const TCase& c : cases) {
    const TDds d = ReadDds(EnginePath(std::string("Landscape/") + c.name + ".DDS"));
    // Stops the test here, since the size and format below mean nothing after a failed read.
    ASSERT_TRUE(d.Read) << c.name;
    EXPECT_EQ(d.Format, c.format) << c.name;
    EXPECT_EQ(d.Width, d.Height) << c.name;
  }
  // The atlases hold 4 x 4 tiles of whole blocks, and no two tiles are alike.
  for (const char* atlas : {"LandTextures", "HillTextures"}) {
    const TDds d = ReadDds(EnginePath(std::string("Landscape/") + atlas + ".DDS"));
    // Four tiles across, each of whole 4-pixel blocks, need a width that divides by 16.
    ASSERT_EQ(d.Width % 16, 0);
    // A DXT1 block packs 4 x 4 pixels into 8 bytes. An atlas 1024 wide has 256 blocks and 2048
    // bytes to a row of blocks, 512 of them in each tile.
    const size_t rowBytes = size_t(d.Width / 4) * 8, tileBytes = rowBytes / 4;
    std::vector<std::vector<uint8_t>> tiles(16);
    for (int32_t t = 0; t < 16; ++t)
      for (int32_t row = 0; row < d.Height / 16; ++row) {
        // Skips the tile rows above, then the tiles to the left. With 1024 x 1024, tile 5 starts
        // at (1 * 64 + 0) * 2048 + 1 * 512 = 131584. The last tile ends at Width * Height / 2, the
        // size of a DXT1 level.
        const size_t at = size_t((t / 4) * (d.Height / 16) + row) * rowBytes + size_t(t % 4) * tileBytes;
        tiles[size_t(t)].insert(tiles[size_t(t)].end(), d.Level0.begin() + std::ptrdiff_t(at),
                                d.Level0.begin() + std::ptrdiff_t(at + tileBytes));
      }
    // Starting b after a compares each pair once, 120 in all, and never a tile with itself.
    for (size_t a = 0; a < 16; ++a)
      for (size_t b = a + 1; b < 16; ++b)
        EXPECT_NE(tiles[a], tiles[b]) << atlas << " tiles " << a + 1 << ", " << b + 1;
  }
  int32_t format = 0;
  TPixelBuffer* level = nullptr;
  EXPECT_TRUE(Load_TGA(EnginePath("Interface/Common/Empty.tga"), format, level));
  Buffer_Free(level);
  // Must stop on failure, because level is dereferenced next; the picture before it is only loaded
  // and freed.
  ASSERT_TRUE(Load_TGA(EnginePath("Interface/Unknown.tga"), format, level));
  EXPECT_EQ(level->width, 16);
  Buffer_Free(level);
}

TEST(WorldPictures, EightyCoatsOfArmsInBothSizesAndTheEightCursors) {
  const std::vector<fs::path> coats = FilesUnder("Interface/Common/Icons/Coats", {".dds"});
  size_t main = 0;
  for (const fs::path& coat : coats) {
    // The listing reaches into the "32" folder too. Small copies are skipped here and checked
    // through their large twin, so main counts coats and not files.
    if (coat.parent_path().filename() == "32") continue;
    ++main;
    EXPECT_TRUE(fs::exists(coat.parent_path() / "32" / coat.filename())) << coat;
    const TDds big = ReadDds(NativeToEnginePath(coat.string()));
    const TDds small = ReadDds(NativeToEnginePath((coat.parent_path() / "32" / coat.filename()).string()));
    EXPECT_EQ(big.Width, 64);
    EXPECT_EQ(small.Width, 32);
  }
  EXPECT_GE(main, 80u);
  for (const char* cursor : {"Cursor", "Loading", "Cursor_battle", "Cursor_action", "Cursor_enter",
                             "Cursor_move", "Inspect", "Cursor_stop"})
    EXPECT_TRUE(FileFound(EnginePath(std::string("Interface/Common/Cursors/") + cursor + ".tga"))) << cursor;
}

}  // namespace
}  // namespace sampleworld
