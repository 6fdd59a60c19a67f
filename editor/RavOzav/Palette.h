#pragma once
// The tool panel without a window: the palette's pages and clicks, the tool buttons' effect on
// the tool state, the marks drawn over the palette picture; and what the palette and the brushes
// load from the editor folder: the terrain colours and the relief brush stamps.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/RavOzav/MouseTools.h"

class TIniFile;

inline constexpr int32_t PaletteCell = 93;
inline constexpr int32_t PaletteColumns = 3;
// The army and point picture: cells 1..3 the point markers, 4..18 the armies.
inline constexpr int32_t ArmyPictureCells = 18;

// ---- Tool choice ------------------------------------------------------------------------------

struct TPaletteClick {
  bool Chosen = false;      // a cell of the page was hit
  bool OptionCell = false;  // a relief option cell: the entry is kept
  int32_t Cursor = -1;
};
// A click on the palette picture at (x, y). The form then begins a new item, redraws the palette,
// enables the delete button for pages 3..7 and releases the delete and select buttons.
TPaletteClick Palette_Click(TToolState& tool, int32_t x, int32_t y);

// A page button (Tag 1..6). Gives the brush size argument: 0 shows the brush, 999 hides it.
int32_t Palette_ChoosePage(TToolState& tool, int32_t page);
// The delete button is usable on the pages whose items can be deleted.
bool Palette_DeleteEnabled(int32_t page);
// The select button pressed (down) or released.
void Palette_Select(TToolState& tool, bool down);
void Palette_Delete(TToolState& tool);
// The road button released, and a road kind (Tag 1..4) chosen from its menu.
void Palette_RoadOff(TToolState& tool);
void Palette_RoadKind(TToolState& tool, int32_t kind);

// ---- The marks over the palette picture --------------------------------------------------------

struct TPaletteRect {
  int32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  bool operator==(const TPaletteRect&) const = default;
};
struct TPaletteMarks {
  std::vector<TPaletteRect> Frames;  // each drawn as four lines
  bool Arrow = false;                // the level's direction arrow
  float ArrowX = 0, ArrowY = 0;      // its circle's centre
  float ArrowEndX = 0, ArrowEndY = 0;
};
TPaletteMarks Palette_Marks(const TToolState& tool);

// ---- Terrain colours ---------------------------------------------------------------------------

inline constexpr int32_t TerrainPaletteCount = 21;
inline constexpr int32_t ColourSlotCount = 16;
struct TTerrainEntry {
  int32_t Slot = 0;
  bool Land = false, Mountain = false;
};
struct TTerrainColours {
  std::array<TTerrainEntry, TerrainPaletteCount> Palette{};
  std::array<int32_t, ColourSlotCount> Land{}, Mountain{};  // slots 1..16
  std::array<int32_t, 2> Water{};                           // shallow, deep
  int32_t MaxColourChannel = 0;
};
// One "UsedTexture" code: L land, M mountain, A both; the slot from its second and third
// characters, 0 when they are no number.
TTerrainEntry TerrainEntry_Parse(const std::string& code);
// [TextureMap] and [TextureColor] of the settings. An entry that paints a slot outside 1..16
// paints nothing and adds an error line naming the file.
TTerrainColours TerrainColours_Read(TIniFile& ini, const std::string& fileName,
                                    std::vector<std::string>& errors);

// ---- Relief brush stamps -----------------------------------------------------------------------

inline constexpr int32_t StampSide = 41;
inline constexpr int32_t StampCells = StampSide * StampSide;
inline constexpr int32_t StampSizeCount = 20;
inline constexpr int32_t StampPitch = 42;
// [level 1..5][size 1..20]: the variants' 41 x 41 bytes each, index (x + 20) * 41 + (z + 20).
struct TBrushStamps {
  std::array<int32_t, ReliefLevelCount> VariantCount{5, 5, 5, 5, 5};
  std::array<std::array<std::vector<uint8_t>, StampSizeCount>, ReliefLevelCount> Stamps;
  const uint8_t* Stamp(int32_t level, int32_t size, int32_t variant) const;
};
// A picture's red bytes, row by row from the top.
struct TRedPicture {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Red;
};
// An uncompressed 24- or 32-bit BMP. False with the reason (naming the file) for anything else.
bool Bmp_ReadRed(const std::string& path, TRedPicture& out, std::string& error);
bool Bmp_ReadRedBytes(const std::vector<uint8_t>& bytes, const std::string& name, TRedPicture& out,
                      std::string& error);
// The stamps from the sheet's 5 x 5 cells; a sheet too small leaves them all zero.
void Brush_BuildStampsFrom(const TRedPicture& sheet, TBrushStamps& stamps);
// From "BrushMountain.Bmp" of the folder; a missing or refused sheet gives zero stamps and an error line.
void Brush_BuildStamps(const std::string& editorFolder, TBrushStamps& stamps,
                       std::vector<std::string>& errors);
