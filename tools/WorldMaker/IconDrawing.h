#pragma once
// The game's icon drawings, shared with the editor's sheets that show the same pictures small.
#include <string>
#include <utility>
#include <vector>

#include "tools/WorldMaker/ModelBuilder.h"
#include "tools/WorldMaker/WorldMaker.h"

TPicture Icon_Item(const TRulesPictures::TItem& item);  // 64 x 64, clear around the object
// The bust of a unit, 230 x 190 with its frame; name seeds its colours.
TPicture Icon_Portrait(const TRulesPictures::TUnit& unit, const std::string& name);
TPicture Icon_Coat(int32_t number, int32_t size);  // a shield, clear around it
// The head and shoulders of a unit's portrait, side x side.
TPicture Icon_UnitBust(const TRulesPictures::TUnit& unit, int32_t side);
// The square (x0, y0, side) of the source averaged down to out x out pixels (alpha-weighted).
TPicture Icon_Shrink(const TPicture& source, float x0, float y0, float side, int32_t out);
// Blends the picture over the target at (x0, y0), clipped to the target.
void Icon_Over(TPicture& target, const TPicture& picture, int32_t x0, int32_t y0);

// Writes a picture as PNG into "Editor/"; keyed pictures get the key colour where they are clear.
bool EditorPicture_WritePng(const std::string& out, const std::string& name, const TPicture& picture, bool keyed);
// The same as an opaque 24-bit BMP (the colour over black).
bool EditorPicture_WriteBmp(const std::string& out, const std::string& name, const TPicture& picture);

// Ground slot 1..16 of the land (or hill) atlas, side x side pixels for the whole tile.
TPicture LandTexture_Swatch(int32_t slot, bool hill, int32_t side);
// The relief brush stamp's height 0..1 of level (1..5) and variant at the cell point (u, v) in -1..1.
float BrushStamp_Height(int32_t level, int32_t variant, float u, float v);
TRgba ForestTile_Colour(int32_t tile);  // tile 0..15 of the forest atlas, its mean colour
// The base colour of a building (atlas 0, 1 ruin) or object (2) atlas at texture point (u, v).
TRgba Model_AtlasColour(int32_t atlas, float u, float v);
// The landscape models' shapes, for the editor's palette pictures: a building category's body
// (1..32) and whether it wears the ruin texture, a tree kind's (0..12) variants, an object kind (0..5).
// The tree and object kinds, whose names begin the model files (name + "01", "02"...).
inline constexpr int32_t ModelTreeKindCount = 13, ModelObjectKindCount = 6, ModelBuildingCategoryCount = 32;
extern const char* const ModelTreeKinds[ModelTreeKindCount];
extern const char* const ModelObjectKinds[ModelObjectKindCount];
TMeshBuilder Model_Building(int32_t category);
bool Model_BuildingRuined(int32_t category);
int32_t Model_TreeVariants(int32_t kind);
std::vector<TModelPart> Model_Tree(int32_t kind, int32_t variant);
TMeshBuilder Model_Object(int32_t kind);

// The editor's sheets: their cell sizes and how their cells are numbered.
inline constexpr int32_t SmallIconSide = 25;     // item and unit sheets, the group strip
inline constexpr int32_t MediumIconSide = 32;    // the item icon picker's sheet
inline constexpr int32_t LargeIconSide = 64;     // the item window's sheet
inline constexpr int32_t ItemSheetColumns = 20;  // cell = the game's item icon number
inline constexpr int32_t UnitSheetColumns = 10;  // cell = a unit type's type index
inline constexpr int32_t EventIconSide = 16, EventColours = 12, EventModes = 18;
// The event editor's menu sheets, in the order its image list takes them after the event icons:
// one row per menu entry, of event-icon cells; the army sheet has a column per army state.
struct TEventMenuSheet {
  const char* File;
  int32_t Rows;
};
inline constexpr int32_t EventMenuSheetCount = 8, EventSubArmyRows = 11, EventArmyStates = 5;
inline constexpr TEventMenuSheet EventMenuSheets[EventMenuSheetCount] = {
    {"IconSubArmy.Png", EventSubArmyRows},
    {"IconSubBuilding.Png", 15},
    {"IconMath.Png", 26},
    {"IconArmyResult.Png", 8},
    {"IconBuildingResult.Png", 8},
    {"IconLogResult.Png", 5},
    {"IconSubUnit.Png", 4},
    {"IconHeroResult.Png", 10}};
TPicture EventMenuSheet(int32_t sheet);       // sheet 0..7 of the list above
inline constexpr int32_t UnitGroupCells = 9;  // the unit groups 250..258
inline constexpr int32_t CoatCellSide = 66, CoatColumns = 12, CoatCount = 84;
// The palette sheets: cells of 92 pixels on a 93-pixel grid, three to a row; cell n is entry n + 1.
inline constexpr int32_t PaletteCellSide = 92, PaletteCellPitch = 93, PaletteSheetColumns = 3;
inline constexpr int32_t PaletteTextureCells = 24;  // 21 textures, 3 automatic texturings
inline constexpr int32_t PaletteReliefCells = 21;   // the relief tools and choices: 19, a row filled
inline constexpr int32_t PaletteArmyCells = 18;     // 3 event points, 15 armies
inline constexpr int32_t CampaignMapWidth = 440, CampaignMapHeight = 220;

// The blank icon file that sorts first in the game's item icon list, so that no item shows it.
inline const char* const BlankItemIcon = "00Empty";
// The battle trophy's icon, in the same folder: it takes a number too.
inline const char* const TrophyItemIcon = "Trophy_04";
// The game's icon numbers of the item icon files the world maker writes: the position of each
// icon in the sorted file list, the blank first entry at 0.
std::vector<std::pair<std::string, int32_t>> ItemIcon_Numbers(const std::vector<TRulesPictures::TItem>& items);
