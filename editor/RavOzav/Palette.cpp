/*
 * Turns clicks and buttons of the tool panel into changes of one shared TToolState, and derives
 * from that state the frames and arrow drawn over the palette picture. PaletteKind holds the page,
 * EditToolMode the active tool, and LastPaletteEntry lets a page come back with its last choice.
 * The rest loads data: terrain codes become colour slots, and a BMP sheet is reduced to its red
 * bytes, then scaled into brush stamps. Problems found there go to an error list and loading
 * carries on with what is left.
 */
#include "editor/RavOzav/Palette.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "editor/Option/EditorSettings.h"
#include "engine/Tv6_System/IniFile.h"

namespace {

// On the relief page cells 10 and 11 hold the options, 12 the switch and 13 to 19 the levels.
constexpr int32_t kReliefOptionCell = 10, kReliefSwitchCell = 12, kReliefLevelCell = 13, kReliefLastCell = 19;
constexpr int32_t kHalfCell = 46;

// Guards the index page - 1 into LastPaletteEntry; page 8, set by Palette_RoadOff, has no slot
// there.
bool PageRemembers(int32_t page) { return page >= 1 && page <= PalettePageCount; }

// Cells count from 1 along the rows, and the four offsets are relative to the cell's corner: cell
// 5 starts at x = 4 % 3 * 93 = 93, y = 4 / 3 * 93 = 93.
TPaletteRect CellRect(int32_t cell, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const int32_t x0 = (cell - 1) % PaletteColumns * PaletteCell,
                y0 = (cell - 1) / PaletteColumns * PaletteCell;
  return {x0 + left, y0 + top, x0 + right, y0 + bottom};
}

// Reads a little-endian number of up to four bytes, highest byte first. There is no bounds check,
// so the caller must have tested the size.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int32_t bytes) {
  uint32_t v = 0;
  for (int32_t i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + size_t(i)];
  return v;
}

}  // namespace

// ---- Tool choice ------------------------------------------------------------------------------

TPaletteClick Palette_Click(TToolState& tool, int32_t x, int32_t y) {
  TPaletteClick r;
  // A point right of the third column would otherwise choose a cell of the next row.
  if (x < 0 || y < 0 || x >= PaletteColumns * PaletteCell) return r;
  // For example (100, 100) gives 1 * 3 + 1 + 1 = 5.
  int32_t e = y / PaletteCell * PaletteColumns + x / PaletteCell + 1;
  // Pages 6 and 7 share one picture, so the cell hit decides the page: cell 2 is entry 2 of page
  // 7, cell 5 becomes entry 2 of page 6.
  if (tool.PaletteKind == 6 || tool.PaletteKind == 7) {
    if (e > ArmyPictureCells) return r;
    if (e >= 4) {
      tool.PaletteKind = 6;
      e -= 3;
    } else {
      tool.PaletteKind = 7;
    }
  }
  // Past the level cells there are no relief choices.
  if (tool.PaletteKind == 2 && e > kReliefLastCell) return r;
  r.Chosen = true;
  tool.EditToolMode = tool.PaletteKind;
  if (tool.PaletteKind == 2 && e >= kReliefOptionCell) {
    if (e < kReliefSwitchCell) {
      // Each option is half a cell wide, so x = 100 gives 100 / 46 + 1 = 3. This overwrites the
      // tens digit that an entry from 7 up has put in.
      tool.ReliefOption = x / kHalfCell + 1;
    } else if (e == kReliefSwitchCell) {
      // The switch cell is split into an upper and a lower half: y = 300 gives 6 - 6 = 0, y = 330
      // gives 7 - 6 = 1.
      tool.ReliefSwitch = y / kHalfCell - 6;
    } else {
      tool.ReliefLevel = e - kReliefSwitchCell;
      const int32_t row = (e - 1) / PaletteColumns, col = (e - 1) % PaletteColumns;
      // The angle runs from the cell's centre to the click, with x as the first argument: 0 points
      // down the picture and a quarter turn points right. Palette_Marks relies on this when it
      // adds sine to x and cosine to y.
      tool.ReliefAngle =
          float(std::atan2(double(x) - (col + 0.5) * PaletteCell, double(y) - (row + 0.5) * PaletteCell));
    }
    // Returns before the entry is stored, so the relief entry in use stays chosen while its
    // options change.
    r.OptionCell = true;
    r.Cursor = CursorDown;
    return r;
  }
  if (PageRemembers(tool.PaletteKind)) {
    tool.LastPaletteEntry[size_t(tool.PaletteKind - 1)] = e;
    tool.PaletteEntry = e;
  }
  // The ones digit keeps the chosen option and the tens digit carries entries 7 to 9: entry 8 with
  // option 3 gives 3 + 20 = 23. Entries 1 to 6 clear the tens.
  if (tool.PaletteKind == 2) tool.ReliefOption = tool.ReliefOption % 10 + (e >= 7 ? (e - 6) * 10 : 0);
  r.Cursor = CursorSet;
  return r;
}

// Pages 1 to 3 give 0 and the others 999. A page outside 1..6 changes nothing; page 7 is reached
// through a click on the picture shared with page 6.
int32_t Palette_ChoosePage(TToolState& tool, int32_t page) {
  if (page < 1 || page > 6) return 999;
  tool.PaletteKind = page;
  tool.EditToolMode = page;
  tool.PaletteEntry = tool.LastPaletteEntry[size_t(page - 1)];
  return page <= 3 ? 0 : 999;
}

bool Palette_DeleteEnabled(int32_t page) { return page >= 3 && page <= 7; }

void Palette_Select(TToolState& tool, bool down) {
  if (down) {
    // Entry 0 makes Palette_Marks draw nothing. The page's own choice survives in LastPaletteEntry
    // and returns on release.
    tool.PaletteEntry = 0;
    tool.EditToolMode = ToolSelect;
    return;
  }
  tool.EditToolMode = tool.PaletteKind;
  if (PageRemembers(tool.PaletteKind))
    tool.PaletteEntry = tool.LastPaletteEntry[size_t(tool.PaletteKind - 1)];
}

void Palette_Delete(TToolState& tool) { tool.EditToolMode = ToolDelete; }

void Palette_RoadOff(TToolState& tool) {
  // Page 8 is outside the remembered pages and equals ToolSelect, so a later release of the select
  // button still ends in the select tool.
  tool.PaletteKind = 8;
  tool.EditToolMode = ToolSelect;
}

void Palette_RoadKind(TToolState& tool, int32_t kind) {
  tool.EditToolMode = ToolRoad;
  // A new road kind drops a half-finished road: the start cell has to be chosen again.
  tool.RoadAwaitStart = true;
  tool.RoadKind = std::clamp(kind, 1, 4);
}

// ---- The marks over the palette picture --------------------------------------------------------

TPaletteMarks Palette_Marks(const TToolState& tool) {
  TPaletteMarks m;
  if (tool.PaletteEntry <= 0) return m;
  // Undoes the shift made in Palette_Click: entry 2 of page 6 is cell 5 of the shared picture.
  const int32_t cell = tool.PaletteEntry + (tool.PaletteKind == 6 ? 3 : 0);
  m.Frames.push_back(CellRect(cell, 1, 0, 91, 91));
  m.Frames.push_back(CellRect(cell, 3, 2, 89, 89));
  // The level, option and switch marks belong to relief entries 1 to 6.
  if (tool.PaletteKind != 2 || tool.PaletteEntry > 6) return m;
  const int32_t levelCell = tool.ReliefLevel + kReliefSwitchCell;
  m.Frames.push_back(CellRect(levelCell, 1, 1, 90, 90));
  if (tool.ReliefLevel >= 1 && tool.ReliefLevel <= 3) {
    // Equal corners turn the rectangle into a single point, 72 right and 20 down in the level's
    // cell.
    const TPaletteRect c = CellRect(levelCell, 72, 20, 72, 20);
    m.Arrow = true;
    m.ArrowX = float(c.X0);
    m.ArrowY = float(c.Y0);
    m.ArrowEndX = m.ArrowX + 10 * std::sin(tool.ReliefAngle);
    m.ArrowEndY = m.ArrowY + 10 * std::cos(tool.ReliefAngle);
  }
  // Half of 93 is not whole, so the right edge depends on whether the option is odd: option 1
  // spans 1 to 43, option 2 spans 47 to 90.
  const int32_t o = tool.ReliefOption, u = (o - 1) * PaletteCell / 2;
  m.Frames.push_back({u + 1, 280, u + 44 - o % 2, 369});
  // 558 / 2 = 279 is the top of the fourth row. Switch 0 gives 280 to 322, switch 1 gives 326 to
  // 369.
  const int32_t s = tool.ReliefSwitch, t = (s * PaletteCell + 558) / 2;
  m.Frames.push_back({187, t + 1, 276, t + 43 + s % 2});
  return m;
}

// ---- Terrain colours ---------------------------------------------------------------------------

TTerrainEntry TerrainEntry_Parse(const std::string& code) {
  // The kind is set before the number is read, so a code such as "Lx" comes back as land with slot
  // 0, which TerrainColours_Read then reports. "M12" gives mountain slot 12.
  TTerrainEntry e;
  if (code.empty()) return e;
  const char kind = code[0];
  e.Land = kind == 'L' || kind == 'A';
  e.Mountain = kind == 'M' || kind == 'A';
  const std::string digits = code.substr(1, 2);
  // A sign counts only when a character follows it; a lone sign fails the digit test and leaves
  // slot 0.
  size_t i = digits.size() > 1 && (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
  if (i == digits.size()) return e;
  int32_t slot = 0;
  for (; i < digits.size(); ++i) {
    if (digits[i] < '0' || digits[i] > '9') return e;
    slot = slot * 10 + (digits[i] - '0');
  }
  e.Slot = digits[0] == '-' ? -slot : slot;
  return e;
}

TTerrainColours TerrainColours_Read(TIniFile& ini, const std::string& fileName,
                                    std::vector<std::string>& errors) {
  TTerrainColours t;
  const auto codes = EditorSettings_TextureMap(ini);
  const auto colours = EditorSettings_TextureColors(ini);
  for (int32_t k = 0; k < TerrainPaletteCount; ++k) {
    TTerrainEntry& e = t.Palette[size_t(k)];
    e = TerrainEntry_Parse(codes[size_t(k)]);
    if (!e.Land && !e.Mountain) continue;
    if (e.Slot < 1 || e.Slot > ColourSlotCount) {
      errors.push_back(fileName + ": [TextureMap] UsedTexture item " + std::to_string(k + 1) + " \"" +
                       codes[size_t(k)] + "\" names no colour slot 1..16");
      continue;
    }
    // When two entries name the same slot, the later one wins.
    if (e.Land) t.Land[size_t(e.Slot - 1)] = colours[size_t(k)];
    if (e.Mountain) t.Mountain[size_t(e.Slot - 1)] = colours[size_t(k)];
  }
  for (const int32_t c : t.Land)
    t.MaxColourChannel = std::max({t.MaxColourChannel, c & 255, (c >> 8) & 255, (c >> 16) & 255});
  // The two colours after the 21 palette entries are the water's.
  t.Water = {colours[TerrainPaletteCount], colours[TerrainPaletteCount + 1]};
  return t;
}

// ---- Relief brush stamps -----------------------------------------------------------------------

const uint8_t* TBrushStamps::Stamp(int32_t level, int32_t size, int32_t variant) const {
  // Gives null outside the built stamps. The pointer looks into the stored list, so rebuilding the
  // stamps makes it invalid.
  if (level < 1 || level > ReliefLevelCount || size < 1 || size > StampSizeCount || variant < 0)
    return nullptr;
  const std::vector<uint8_t>& list = Stamps[size_t(level - 1)][size_t(size - 1)];
  if (size_t(variant + 1) * StampCells > list.size()) return nullptr;
  return list.data() + size_t(variant) * StampCells;
}

bool Bmp_ReadRedBytes(const std::vector<uint8_t>& b, const std::string& name, TRedPicture& out,
                      std::string& error) {
  out = {};
  const auto refuse = [&](const char* why) {
    error = name + ": " + why;
    return false;
  };
  // 54 bytes are the 14-byte file header and the 40-byte info header; with them present, the fixed
  // reads below stay inside the data.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return refuse("not a BMP picture");
  const uint32_t offset = Le(b, 10, 4), header = Le(b, 14, 4);
  const int32_t width = int32_t(Le(b, 18, 4)), rawHeight = int32_t(Le(b, 22, 4));
  const uint32_t bits = Le(b, 28, 2), compression = Le(b, 30, 4);
  if (header < 40) return refuse("an old BMP header");
  if (bits != 24 && bits != 32) return refuse("only 24- and 32-bit pictures are read");
  if (compression != 0) return refuse("a compressed picture");
  constexpr int32_t kMaxSide = 16384;
  // The range test comes before std::abs, which cannot take the lowest int32_t.
  if (width < 1 || width > kMaxSide || rawHeight == 0 || rawHeight < -kMaxSide || rawHeight > kMaxSide)
    return refuse("a picture size out of range");
  const int32_t height = std::abs(rawHeight);
  // Rows are padded to four bytes: 3 pixels of 24 bits take 9 bytes and are stored in 12. The
  // 64-bit sum keeps a large offset from wrapping past the size test.
  const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
  if (offset < 54 || uint64_t(offset) + stride * uint64_t(height) > b.size())
    return refuse("the pixels are cut short");
  out.Width = width;
  out.Height = height;
  out.Red.resize(size_t(width) * size_t(height));
  for (int32_t y = 0; y < height; ++y) {
    const int32_t row = rawHeight > 0 ? height - 1 - y : y;  // positive heights store the bottom row first
    const size_t at = offset + size_t(row) * stride;
    // Pixels are stored blue, green, red, hence the + 2.
    for (int32_t x = 0; x < width; ++x)
      out.Red[size_t(y) * size_t(width) + size_t(x)] = b[at + size_t(x) * bits / 8 + 2];
  }
  return true;
}

bool Bmp_ReadRed(const std::string& path, TRedPicture& out, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    out = {};
    error = path + ": missing";
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return Bmp_ReadRedBytes(bytes, path, out, error);
}

void Brush_BuildStampsFrom(const TRedPicture& sheet, TBrushStamps& stamps) {
  stamps.VariantCount.fill(5);
  // Zeroing comes first, so a sheet refused below still leaves lists of full length, and Stamp
  // gives zero bytes instead of null.
  for (int32_t level = 1; level <= ReliefLevelCount; ++level)
    for (auto& list : stamps.Stamps[size_t(level - 1)])
      list.assign(size_t(stamps.VariantCount[size_t(level - 1)]) * StampCells, 0);
  // 4 * 42 + 41 = 209 pixels; the pitch leaves one pixel between cells.
  constexpr int32_t kSheetSide = (ReliefLevelCount - 1) * StampPitch + StampSide;
  if (sheet.Width < kSheetSide || sheet.Height < kSheetSide ||
      sheet.Red.size() < size_t(sheet.Width) * size_t(sheet.Height))
    return;
  constexpr int32_t kGrid = StampSide + 2;  // -21..21: the spread reaches one past the size
  for (int32_t level = 1; level <= ReliefLevelCount; ++level)
    for (int32_t v = 0; v < stamps.VariantCount[size_t(level - 1)]; ++v) {
      // Variants run across the sheet and levels down it. The copy puts x first, as the stamp
      // index does, so full can be copied straight into size 20.
      const int32_t left = v * StampPitch, top = (level - 1) * StampPitch;
      uint8_t full[StampSide][StampSide];
      for (int32_t i = 0; i < StampSide; ++i)
        for (int32_t j = 0; j < StampSide; ++j)
          full[i][j] = sheet.Red[size_t(top + j) * size_t(sheet.Width) + size_t(left + i)];
      for (int32_t s = StampSizeCount; s >= 1; --s) {
        uint8_t* out = stamps.Stamps[size_t(level - 1)][size_t(s - 1)].data() + size_t(v) * StampCells;
        if (s == StampSizeCount) {
          std::copy(&full[0][0], &full[0][0] + StampCells, out);
          continue;
        }
        int64_t sum[kGrid][kGrid] = {};
        double weight[kGrid][kGrid] = {};
        for (int32_t i = -20; i <= 20; ++i)
          for (int32_t j = -20; j <= 20; ++j) {
            // Each source cell moves towards the centre by s / 20 and shares its value among the
            // four cells around the spot. For s = 10, i = 5 lands on 2.5 and gives half to 2 and
            // half to 3.
            const double rx = double(i) * s / 20, ry = double(j) * s / 20;
            // The cast cuts towards zero, so the neighbour lies outwards, on the side of the sign:
            // -2.5 is shared by -2 and -3.
            const int32_t p = int32_t(rx), q = int32_t(ry);
            const double fx = std::abs(rx - p), fy = std::abs(ry - q);
            const int32_t si = (i > 0) - (i < 0), sj = (j > 0) - (j < 0);
            const double value = full[i + 20][j + 20];
            const auto spread = [&](int32_t a, int32_t c, double w) {
              sum[a + 21][c + 21] += int64_t(std::nearbyint(value * w));
              weight[a + 21][c + 21] += w;
            };
            spread(p, q, (1 - fx) * (1 - fy));
            spread(p + si, q, fx * (1 - fy));
            spread(p, q + sj, (1 - fx) * fy);
            spread(p + si, q + sj, fx * fy);
          }
        for (int32_t a = -s; a <= s; ++a)
          for (int32_t c = -s; c <= s; ++c) {
            // Dividing by the collected weight makes an average, so a smaller stamp keeps its
            // height. Cells beyond s keep the zero from above.
            const double w = weight[a + 21][c + 21];
            const double ratio = w > 0 ? std::nearbyint(double(sum[a + 21][c + 21]) / w) : 0;
            // The shares are rounded one by one and may average above 255, which would wrap in a
            // byte.
            out[(a + 20) * StampSide + (c + 20)] = uint8_t(std::min(ratio, 255.0));
          }
      }
    }
}

void Brush_BuildStamps(const std::string& editorFolder, TBrushStamps& stamps,
                       std::vector<std::string>& errors) {
  TRedPicture sheet;
  std::string error;
  // The names are simply joined, so the folder must end with its separator.
  if (!Bmp_ReadRed(editorFolder + "BrushMountain.Bmp", sheet, error)) {
    errors.push_back(error + ": the relief brush strokes without stamps");
    sheet = {};
  } else if (sheet.Width < (ReliefLevelCount - 1) * StampPitch + StampSide ||
             sheet.Height < (ReliefLevelCount - 1) * StampPitch + StampSide) {
    errors.push_back(editorFolder + "BrushMountain.Bmp: smaller than its 5 x 5 cells");
  }
  Brush_BuildStampsFrom(sheet, stamps);
}
