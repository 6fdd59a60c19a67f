#pragma once
// The map generator: a whole map from one map number and the panel's settings. Number 0 gives
// the empty map, flat lowland framed by mountains; any other number the staged relief.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "editor/LandscapeEdit/ForestGeneration.h"
#include "editor/LandscapeEdit/Levels.h"

struct TTerrainState;

// The panel's settings as the options file keeps them.
struct TGenSettings {
  std::array<int32_t, 6> ZoneWidths{15, 30, 70, 15, 15, 28};  // water .. rock
  std::array<int32_t, 3> ModeWidths{47, 13, 9};
  int32_t Smoothing = 4;
  int32_t Complexity = 3;
  int32_t Hills = 3;
  int32_t BreakAngle = 45;
  int32_t LowLand = 400;
  int32_t HighLand = 1000;
};
// Holds every value to its control's range; a text naming what was repaired, empty when nothing
// was.
std::string Gen_ClampSettings(TGenSettings& settings);

// Map side of a size code: 512, 640, 768, 1024; 0 for 1280 and any other code, which the grids
// cannot hold.
int32_t Gen_SizeCodeSide(int32_t sizeCode);
// The progress bar's maximum of one generation.
int32_t Gen_ProgressMaximum(int32_t sizeCode, int32_t mapNumber, int32_t reliefType, int32_t side);

// What a run needs beyond the map and its settings record.
struct TGenRun {
  std::array<int32_t, 6> ZoneWidths{15, 30, 70, 15, 15, 28};
  bool Forest = true;
  // Height stamps of radius 20 (41 x 41 bytes, the first offset outer) by set 1..2 and variant
  // 0..3; without one the border stays flat.
  std::function<const uint8_t*(int32_t set, int32_t variant)> BorderStamp;
  // Replaces the forest stage; without one Gen_Forest plants with TreeModels.
  std::function<void(TGenContext&)> ForestStage;
  TTreeModelCounts TreeModels{};
  TTerrainState* Terrain = nullptr;  // given: the texture layers and normals are rebuilt
  // The message box of a height bitmap that cannot be used; without one the message is logged.
  std::function<void(const std::string&)> ShowError;
  std::string ErrorSizeText = "Размер карты высот должен быть";
};

// Zones 1..6 (water .. rock) of the last classification, in normalised heights 0..999.
struct TGenZones {
  std::array<int32_t, 7> Start{}, Threshold{}, Weight{}, Cumulative{};
};
const TGenZones& Gen_Zones();

// The vertex of cell (x, z) at the cell's height.
void Gen_SetVertex(TMapState& map, int32_t x, int32_t z);
// A height in hundredths rounded (halves to even) and held to int16.
int16_t Gen_Height16(long double h);
inline bool Gen_OnMap(int32_t n, int32_t x, int32_t z) { return x >= 0 && x <= n && z >= 0 && z <= n; }

// The settings record's fields from the panel: splits, switches, passes, angle, complexity, hills.
void Gen_StoreSettings(TMapInit& init, const TGenSettings& settings, bool terracing, bool borders,
                       bool highMountains);
// The height profile of zones 1..6 from the level heights; entries marked kept stay as they are.
void Gen_FillProfile(TMapInit& init, const TGenLevels& levels, bool highMountains);

// The three mode layers of a map number (seeds number + 1, + 2, + 3), as a loaded map needs them.
void Gen_ModeLayers(TGenContext& context, int32_t mapNumber);
// The whole generation for the map number and side of the settings record. False, with one error
// line, for a side the grids cannot hold.
bool Gen_RunStages(TGenContext& context, const TGenRun& run, int32_t reliefType, int32_t compass,
                   const std::string& heightFile);
void Gen_GenerateMap(TGenContext& context, const TGenRun& run, int32_t mapNumber, int32_t reliefType,
                     int32_t compass, const std::string& heightFile);
void Gen_NormalizeZones(TGenContext& context, const TGenRun& run);
