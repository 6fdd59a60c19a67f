// The palette's clicks and marks, the tool buttons, the terrain colours and the relief stamps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "editor/RavOzav/Palette.h"
#include "engine/Tv6_System/IniFile.h"

namespace {

// The centre of palette cell e (1-based).
int32_t CellX(int32_t e) { return (e - 1) % 3 * 93 + 46; }
// Cells are 93 pixels square, three to a row. Cell 5 gives x = 4 % 3 * 93 + 46 = 139 and y = 4 / 3
// * 93 + 46 = 139.
int32_t CellY(int32_t e) { return (e - 1) / 3 * 93 + 46; }

// Goes through Palette_ChoosePage and doesn't set the fields directly, so that kind, tool and
// entry agree as they do after a user's click.
TToolState Page(int32_t page) {
  TToolState t;
  Palette_ChoosePage(t, page);
  return t;
}

// One state runs through all the clicks, so their order matters. The units of ReliefOption come
// from the option halves and the tens from the kind: option 3 becomes 23 with entry 8, a click on
// option 2 leaves plain 2, entry 9 makes it 32 and entry 1 brings it back to 2.
TEST(PaletteClick, ReliefOptionsKeepTheKindAndTheKindSetsTheTens) {
  TToolState t = Page(2);
  Palette_Click(t, CellX(4), CellY(4));
  EXPECT_EQ(t.PaletteEntry, 4);
  // Column 100 / 93 = 1 and row 300 / 93 = 3 give cell 3 * 3 + 1 + 1 = 11. Each option cell holds
  // two options side by side, so cell 10 has 1 and 2 and cell 11 begins with 3.
  const TPaletteClick half3 = Palette_Click(t, 100, 300);  // cell 11, left half: option 3
  EXPECT_TRUE(half3.OptionCell);
  EXPECT_EQ(half3.Cursor, CursorDown);
  EXPECT_EQ(t.ReliefOption, 3);
  EXPECT_EQ(t.PaletteEntry, 4);
  const TPaletteClick smooth = Palette_Click(t, CellX(8), CellY(8));
  EXPECT_FALSE(smooth.OptionCell);
  EXPECT_EQ(smooth.Cursor, CursorSet);
  EXPECT_EQ(t.ReliefOption, 23);
  EXPECT_EQ(t.PaletteEntry, 8);
  // An x of 50 lies just right of the middle of cell 10, which is option 2.
  Palette_Click(t, 50, 300);  // option half cell 2 clears the tens
  EXPECT_EQ(t.ReliefOption, 2);
  Palette_Click(t, CellX(9), CellY(9));
  EXPECT_EQ(t.ReliefOption, 32);
  Palette_Click(t, CellX(1), CellY(1));
  EXPECT_EQ(t.ReliefOption, 2);
  EXPECT_EQ(t.LastPaletteEntry[1], 1);

  Palette_Click(t, 200, 330);  // switch cell, lower half
  EXPECT_EQ(t.ReliefSwitch, 1);
  // Levels begin at cell 13, so cell 14 is level 2. The same click sets the angle, measured from
  // the cell's centre at 139.5, 418.5 with x as the first argument of atan2. Angle 0 therefore
  // points down the picture, and this click above the centre gives nearly -pi.
  Palette_Click(t, 93 + 46, 4 * 93 + 10);  // level cell 14 above its centre
  EXPECT_EQ(t.ReliefLevel, 2);
  EXPECT_NEAR(t.ReliefAngle, std::atan2(139 - 139.5, 382 - 418.5), 1e-6);
  // Cells past the levels choose nothing.
  const TToolState before = t;
  EXPECT_FALSE(Palette_Click(t, CellX(20), CellY(20)).Chosen);
  EXPECT_EQ(t.ReliefLevel, before.ReliefLevel);
  EXPECT_EQ(t.PaletteEntry, before.PaletteEntry);
}

// Points and armies share one picture: cells 1 to 3 are points on page 7, and army e sits in cell
// e + 3, up to army 15 in cell 18. A click on a point changes page and tool, although page 6 was
// opened.
TEST(PaletteClick, TheArmyPictureChoosesPointsThenArmies) {
  struct Case {
    int32_t cell, page, entry;
  } cases[] = {{1, 7, 1}, {2, 7, 2}, {3, 7, 3}, {4, 6, 1}, {5, 6, 2}, {18, 6, 15}};
  for (const Case& k : cases) {
    TToolState t = Page(6);
    EXPECT_TRUE(Palette_Click(t, CellX(k.cell), CellY(k.cell)).Chosen);
    EXPECT_EQ(t.PaletteKind, k.page) << k.cell;
    EXPECT_EQ(t.EditToolMode, k.page) << k.cell;
    EXPECT_EQ(t.PaletteEntry, k.entry) << k.cell;
    // The memory counts pages from 0, and the entry is kept under the page the click led to.
    EXPECT_EQ(t.LastPaletteEntry[size_t(k.page - 1)], k.entry);
  }
  TToolState t = Page(6);
  EXPECT_FALSE(Palette_Click(t, CellX(19), CellY(19)).Chosen);
  // An x of 284 falls in column 3, which doesn't exist. Counted on without a check it would pass
  // for cell 4, which is army 1. The entry is 1 already, so only Chosen would show the mistake.
  EXPECT_FALSE(Palette_Click(t, 3 * 93 + 5, 10).Chosen);  // right of the third column
  EXPECT_EQ(t.PaletteKind, 6);
  EXPECT_EQ(t.EditToolMode, 6);
  EXPECT_EQ(t.PaletteEntry, 1);
}

// A page opened for the first time starts at entry 1, and a page opened again returns to its last
// entry.
TEST(PaletteTools, PagesRememberTheirEntryAndTheButtonsSetTheTool) {
  TToolState t;
  EXPECT_EQ(Palette_ChoosePage(t, 1), 0);
  Palette_Click(t, CellX(7), CellY(7));
  EXPECT_EQ(Palette_ChoosePage(t, 5), 999);
  EXPECT_EQ(t.PaletteEntry, 1);
  EXPECT_EQ(Palette_ChoosePage(t, 1), 0);
  EXPECT_EQ(t.PaletteEntry, 7);
  EXPECT_EQ(t.EditToolMode, ToolTexture);
  // Select clears the current entry to 0, but the page and its remembered entry stay, so switching
  // it off brings back the texture tool with entry 7.
  Palette_Select(t, true);
  EXPECT_EQ(t.EditToolMode, ToolSelect);
  EXPECT_EQ(t.PaletteEntry, 0);
  Palette_Select(t, false);
  EXPECT_EQ(t.EditToolMode, ToolTexture);
  EXPECT_EQ(t.PaletteEntry, 7);
  Palette_Delete(t);
  EXPECT_EQ(t.EditToolMode, ToolDelete);
  Palette_RoadKind(t, 3);
  EXPECT_EQ(t.EditToolMode, ToolRoad);
  EXPECT_EQ(t.RoadKind, 3);
  EXPECT_TRUE(t.RoadAwaitStart);
  // Only the tool goes back to select; the palette stays on page 8.
  Palette_RoadOff(t);
  EXPECT_EQ(t.PaletteKind, 8);
  EXPECT_EQ(t.EditToolMode, ToolSelect);
  // Pages 1 and 2, textures and relief, offer no delete tool.
  for (int32_t page = 1; page <= 7; ++page) EXPECT_EQ(Palette_DeleteEnabled(page), page >= 3) << page;
}

// An entry is marked by two nested frames, the second two pixels inside the first. The relief page
// adds one frame each for the level, the option and the switch, in that order, which makes five.
TEST(PaletteMarks, FramesOfTheEntryAndTheReliefChoices) {
  TToolState t = Page(6);
  t.PaletteEntry = 2;  // army 2 sits in cell 5
  TPaletteMarks m = Palette_Marks(t);
  ASSERT_EQ(m.Frames.size(), 2u);
  EXPECT_EQ(m.Frames[0], (TPaletteRect{94, 93, 184, 184}));
  EXPECT_EQ(m.Frames[1], (TPaletteRect{96, 95, 182, 182}));
  t.PaletteEntry = 0;
  EXPECT_TRUE(Palette_Marks(t).Frames.empty());

  t = Page(2);
  t.PaletteEntry = 3;
  t.ReliefLevel = 1;
  t.ReliefOption = 2;
  t.ReliefSwitch = 0;
  t.ReliefAngle = 0;
  m = Palette_Marks(t);
  ASSERT_EQ(m.Frames.size(), 5u);
  EXPECT_EQ(m.Frames[2], (TPaletteRect{1, 373, 90, 462}));   // level cell 13
  EXPECT_EQ(m.Frames[3], (TPaletteRect{47, 280, 90, 369}));  // option 2
  // The switch sits in cell 12, and the value 0 frames its upper half only, from 280 to 322.
  EXPECT_EQ(m.Frames[4], (TPaletteRect{187, 280, 276, 322}));
  EXPECT_TRUE(m.Arrow);
  EXPECT_FLOAT_EQ(m.ArrowX, 72);
  // Angle 0 points down, so the arrow ends lower in the cell, in line with the angle that a level
  // click stores.
  EXPECT_FLOAT_EQ(m.ArrowEndY, 372 + 20 + 10);
  t.ReliefLevel = 4;
  // Level 4 has no direction arrow, and entry 8 below keeps only its own two frames.
  EXPECT_FALSE(Palette_Marks(t).Arrow);
  t.PaletteEntry = 8;
  EXPECT_EQ(Palette_Marks(t).Frames.size(), 2u);
}

// A code is a letter and a slot number. L fills land, M mountain and A both; any other letter
// fills neither, though its number is still read, as in Z07. A number that doesn't parse gives
// slot 0, which is outside the range.
TEST(TerrainColours, CodesFillTheirSlotsAndASlotOutOfRangePaintsNothing) {
  struct Case {
    const char* code;
    int32_t slot;
    bool land, mountain;
  } cases[] = {{"L01", 1, true, false}, {"M16", 16, false, true}, {"A15", 15, true, true},
               {"L1", 1, true, false},  {"Lx1", 0, true, false},  {"", 0, false, false},
               {"Z07", 7, false, false}};
  for (const Case& k : cases) {
    const TTerrainEntry e = TerrainEntry_Parse(k.code);
    EXPECT_EQ(e.Slot, k.slot) << k.code;
    EXPECT_EQ(e.Land, k.land) << k.code;
    EXPECT_EQ(e.Mountain, k.mountain) << k.code;
  }

  // Codes and colours are paired by position, and a refused code still uses up its colour: L17
  // takes Pebble, so A02 gets Swamp, which is 3158064. Valid slots are 1 to 16 and are stored from
  // index 0. Error lines count items from 1, so L17 is item 2 and M00 is item 4.
  TIniFile ini;
  const std::string text =
      "[TextureMap]\r\nUsedTexture=L01,L17,A02,M00,M02\r\n[TextureColor]\r\nSand=255\r\nPebble=65280\r\n"
      "Swamp=3158064\r\nHummocks=1\r\nGrassWater=7\r\nShallowWater=11\r\nDeepWater=12\r\n";
  ASSERT_TRUE(ini.LoadFromBuffer(text.data(), text.size()));
  std::vector<std::string> errors;
  const TTerrainColours c = TerrainColours_Read(ini, "Options_RavOzav.ini", errors);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("Options_RavOzav.ini"), std::string::npos);
  EXPECT_NE(errors[0].find("item 2"), std::string::npos);
  EXPECT_NE(errors[1].find("item 4"), std::string::npos);
  EXPECT_EQ(c.Land[0], 255);
  EXPECT_EQ(c.Land[1], 3158064);
  EXPECT_EQ(c.Mountain[1], 7);  // the last code of a slot wins
  EXPECT_EQ(c.MaxColourChannel, 255);
  EXPECT_EQ(c.Water, (std::array<int32_t, 2>{11, 12}));
}

// Builds a 24-bit BMP in memory: a header of 54 bytes, then rows padded to a multiple of four
// bytes, so a width of 5 takes 16 bytes a row and not 15. A negative height in the header marks
// rows stored from the top down.
std::vector<uint8_t> Bmp24(int32_t w, int32_t h, bool topDown, uint8_t (*red)(int32_t x, int32_t y)) {
  const int32_t stride = (w * 3 + 3) / 4 * 4;
  std::vector<uint8_t> b(54 + size_t(stride) * size_t(h), 0);
  // Writes the low byte first, as the BMP format requires, whatever the machine's own byte order.
  const auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, uint32_t(b.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, uint32_t(w), 4);
  put(22, uint32_t(topDown ? -h : h), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int32_t y = 0; y < h; ++y) {
    const int32_t row = topDown ? y : h - 1 - y;
    for (int32_t x = 0; x < w; ++x) {
      const size_t at = 54 + size_t(row) * size_t(stride) + size_t(x) * 3;
      b[at] = 1;  // blue and green must not be read
      b[at + 1] = 2;
      b[at + 2] = red(x, y);
    }
  }
  return b;
}

// Gives each sheet cell of 42 pixels its own value, level times ten plus variant. Pixel 50, 90
// lies in column 1 and row 2, so it is 31: level 3, variant 1.
uint8_t CellCode(int32_t x, int32_t y) { return uint8_t((y / 42 + 1) * 10 + x / 42); }
// Rises faster along x than along y, so swapped axes show up. The highest value is 41 * 3 + 41 * 2
// = 205, which still fits a byte.
uint8_t Gradient(int32_t x, int32_t y) { return uint8_t((x % 42) * 3 + (y % 42) * 2); }

TEST(BrushStamps, BmpReaderTakesBothRowOrdersAndRefusesHostileSheets) {
  for (bool topDown : {false, true}) {
    TRedPicture p;
    std::string error;
    ASSERT_TRUE(Bmp_ReadRedBytes(Bmp24(5, 3, topDown, Gradient), "s.bmp", p, error)) << error;
    EXPECT_EQ(p.Width, 5);
    EXPECT_EQ(p.Height, 3);
    // Red is stored row by row from the top in both cases, so index 2 * 5 + 4 is the pixel at x 4,
    // y 2, whichever way the file orders its rows.
    EXPECT_EQ(p.Red[2 * 5 + 4], Gradient(4, 2));
  }
  const std::vector<uint8_t> good = Bmp24(5, 3, false, Gradient);
  // Changes one byte of a copy, so each bad file has a single fault and the rest of its header
  // still holds. Offset 21 is the top byte of the width, and offset 11 moves the start of the
  // pixels from 54 to 65334.
  const auto corrupt = [&](size_t at, uint8_t v) {
    std::vector<uint8_t> b = good;
    b[at] = v;
    return b;
  };
  const std::vector<std::vector<uint8_t>> bad = {
      std::vector<uint8_t>(good.begin(), good.end() - 1),  // cut short
      corrupt(0, 'X'),                                     // no signature
      corrupt(28, 8),                                      // paletted
      corrupt(30, 1),                                      // compressed
      corrupt(21, 0x7F),                                   // width beyond every sheet
      corrupt(11, 0xFF),                                   // pixels past the end
  };
  for (const auto& b : bad) {
    TRedPicture p;
    std::string error;
    EXPECT_FALSE(Bmp_ReadRedBytes(b, "Editor/BrushMountain.Bmp", p, error));
    EXPECT_NE(error.find("BrushMountain.Bmp"), std::string::npos) << error;
    // A refused file must leave no pixels behind, and its error must name the file.
    EXPECT_TRUE(p.Red.empty());
  }
}

TEST(BrushStamps, CellsByLevelAndVariantShrunkToEverySize) {
  TRedPicture sheet;
  std::string error;
  ASSERT_TRUE(Bmp_ReadRedBytes(Bmp24(210, 210, false, CellCode), "BrushMountain.Bmp", sheet, error));
  TBrushStamps stamps;
  Brush_BuildStampsFrom(sheet, stamps);
  for (int32_t level = 1; level <= 5; ++level)
    for (int32_t v = 0; v < 5; ++v) {
      const uint8_t code = uint8_t(level * 10 + v);
      const uint8_t* full = stamps.Stamp(level, 20, v);
      ASSERT_NE(full, nullptr);
      EXPECT_EQ(full[0], code);
      EXPECT_EQ(full[StampCells - 1], code);
      // The smallest size, a middle one and the largest that still has to be shrunk; size 20 is
      // the plain copy checked above.
      for (int32_t s : {1, 7, 19}) {
        const uint8_t* st = stamps.Stamp(level, s, v);
        // A flat cell stays nearly flat inside the size (each spread share is rounded) and is 0 outside it.
        for (int32_t x = -20; x <= 20; ++x)
          for (int32_t z = -20; z <= 20; ++z) {
            // Both axes run from -20 to 20, so 20 is added to reach the index, and x picks the row
            // of the stamp.
            const int32_t value = st[(x + 20) * StampSide + (z + 20)];
            if (std::abs(x) <= s && std::abs(z) <= s)
              ASSERT_NEAR(value, code, 3) << level << " " << v << " size " << s << " at " << x << "," << z;
            else
              ASSERT_EQ(value, 0);
          }
      }
    }
  // Each of these calls is one step past a limit: levels end at 5, sizes at 20 and variants at 4.
  EXPECT_EQ(stamps.Stamp(6, 1, 0), nullptr);
  EXPECT_EQ(stamps.Stamp(1, 21, 0), nullptr);
  EXPECT_EQ(stamps.Stamp(1, 1, 5), nullptr);

  // Size 20 copies the cell by x then z; smaller sizes keep a slope's direction.
  ASSERT_TRUE(Bmp_ReadRedBytes(Bmp24(210, 210, true, Gradient), "BrushMountain.Bmp", sheet, error));
  Brush_BuildStampsFrom(sheet, stamps);
  const uint8_t* full = stamps.Stamp(2, 20, 1);
  // With x picking the row, this value is 40 * 3 = 120 and the next one 40 * 2 = 80. A transposed
  // copy would swap them.
  EXPECT_EQ(full[(40) * StampSide + 0], Gradient(40, 0));
  EXPECT_EQ(full[(0) * StampSide + 40], Gradient(0, 40));
  const uint8_t* half = stamps.Stamp(2, 10, 1);
  // A stamp of size 10 fills the indexes 10 to 30, so these are its two ends along x, where the
  // gradient rises.
  EXPECT_LT(half[(10) * StampSide + 20], half[(30) * StampSide + 20]);
  EXPECT_NEAR(half[20 * StampSide + 20], Gradient(20, 20), 3);
}

TEST(BrushStamps, AMissingOrSmallSheetGivesEmptyStampsAndAnErrorLine) {
  const std::string folder = testing::TempDir() + "stamps_missing/";
  std::filesystem::create_directories(folder);
  // The second half of the test writes this file into the same folder, so one left by an earlier
  // run must go first.
  std::filesystem::remove(folder + "BrushMountain.Bmp");
  TBrushStamps stamps;
  std::vector<std::string> errors;
  Brush_BuildStamps(folder, stamps, errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("BrushMountain.Bmp"), std::string::npos);
  // Without a sheet the stamps exist and hold zeros; a null pointer is kept for a level, size or
  // variant out of range.
  ASSERT_NE(stamps.Stamp(5, 20, 4), nullptr);
  EXPECT_EQ(stamps.Stamp(5, 20, 4)[20 * StampSide + 20], 0);

  // A valid BMP that is too small, since five cells of 42 pixels need 210 each way. Its first
  // pixel is 10, so the 0 expected below shows that nothing was copied.
  const std::vector<uint8_t> small = Bmp24(100, 100, false, CellCode);
  std::ofstream(folder + "BrushMountain.Bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(small.data()), std::streamsize(small.size()));
  // The old message is dropped so that the count below covers the second call alone.
  errors.clear();
  Brush_BuildStamps(folder, stamps, errors);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(stamps.Stamp(1, 20, 0)[0], 0);
}

}  // namespace
