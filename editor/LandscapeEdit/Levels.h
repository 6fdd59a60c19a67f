#pragma once
// What every generator stage shares: the level heights, the generator's fields of the map
// settings record, the run's progress counters and workers; and the levels and cliffs of the
// terrain kinds, for the whole map or one 64 x 64 chunk.
#include <cstdint>
#include <functional>
#include <string>

#include "gamedata/Global/MapTables.h"

struct TParallelizer;

// Level heights in hundredths, from the plain height L and the upland height H of the panel.
struct TGenLevels {
  int32_t WaterLevel = 50;
  int32_t LowLandLevel = 400;
  int32_t HighLandLevel = 1000;
  int32_t RockLevel = 1600;
  int32_t SummitLevel = 2200;
  int32_t RockSpan = 3050;
  bool operator==(const TGenLevels&) const = default;
};
TGenLevels GenLevels_Make(int32_t lowLand, int32_t highLand);
// Shore, lowland or upland by the level a height lies under; 0 above the upland.
uint8_t Gen_LowLandKind(int32_t h, const TGenLevels& levels);

// Byte offsets of the generator's fields in the map settings record.
enum TGenInitField : int32_t {
  GenInit_MapNumber = 0,
  GenInit_MapSide = 4,
  GenInit_SizeCode = 8,
  GenInit_VertexCount = 16,
  GenInit_LogSide = 20,
  GenInit_CliffAngle = 24,
  GenInit_ChunkCount = 28,
  GenInit_Smoothing = 32,
  GenInit_Complexity = 36,
  GenInit_Hills = 40,
  GenInit_HighMountains = 107,  // bytes from here
  GenInit_MountainBorders = 108,
  GenInit_Terracing = 109,
  GenInit_TextureSplit1 = 112,  // int32 again
  GenInit_TextureSplit2 = 116,
};
int32_t GenInit_Int(const TMapInit& init, TGenInitField field);
void GenInit_SetInt(TMapInit& init, TGenInitField field, int32_t value);
uint8_t GenInit_Byte(const TMapInit& init, TGenInitField field);
void GenInit_SetByte(TMapInit& init, TGenInitField field, uint8_t value);

// The height profile: float32 in height units per zone 1..6 and mode 1..3.
enum class TProfile : int32_t { Bottom = 68, Middle = 80, Top = 92, Exponent = 104 };
float GenProfile(const TMapInit& init, int32_t zone, int32_t mode, TProfile field);
void GenProfile_Set(TMapInit& init, int32_t zone, int32_t mode, TProfile field, float value);

// One generator run's shared pieces. Stages that draw random numbers stay on the calling thread;
// per-cell passes that read only the previous stage may use the workers.
struct TGenContext {
  explicit TGenContext(TMapState& map) : Map(map) {}
  TMapState& Map;
  TGenLevels Levels;
  TParallelizer* Workers = nullptr;
  std::function<void()> ProgressStep;  // the progress bar's step; may be empty
  int32_t ProgressDivisor = 1;
  int32_t ProgressShown = 0;
  int32_t MinimapHeightOffset = 0;  // the preview's, set by the dry-hollow stage

  int32_t Side() const;  // N, held to the grid
  void Step();
  // Sets the divisor (a zero one counts as 1) and clears the shown value.
  void StartProgress(int32_t divisor);
  // Steps when value div divisor passes the shown value.
  void ShowProgress(int32_t value);
};

// rows(a, b) over blocks of the rows first..last, on the workers when there are some; each row
// must depend only on what an earlier stage left.
void Gen_ForRowBlocks(TGenContext& context, int32_t first, int32_t last,
                      const std::function<void(int32_t, int32_t)>& rows);

// A rectangle of vertices, both ends included.
struct TGenArea {
  int32_t X0 = 0, X1 = -1, Z0 = 0, Z1 = -1;
  bool Empty() const { return X1 < X0 || Z1 < Z0; }
};
// Chunk n >= 1 of the 64 x 64 grid, numbered row by row; the last row and column reach N. Empty
// for a number outside the grid.
TGenArea Gen_ChunkArea(int32_t side, int32_t chunk);

// Kinds and slope angles from the heights. chunk 0: the whole map with logging, progress and the
// cliff mountains; below 0: the same area quietly; n >= 1: chunk n only.
void Gen_LevelsAndCliffs(TGenContext& context, int32_t chunk);
