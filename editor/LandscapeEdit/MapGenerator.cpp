/*
 * Builds a map by running the relief, cliff, forest, texture and normal stages in a fixed order
 * over the shared map record. Gen_RunStages checks the side, fills the derived settings and calls
 * Gen_GenerateMap, which makes either the flat map or the staged relief. Cell heights change their
 * meaning on the way: raw noise or bitmap values, then 0..999 after Gen_NormalizeZones, then
 * hundredths after FinalRelief. The zones and the relief type live in file-level variables, so two
 * runs must not overlap. Random draws follow the map number's seed, so the order of the drawing
 * stages is part of the result.
 */
#include "editor/LandscapeEdit/MapGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/HeightBitmap.h"
#include "editor/LandscapeEdit/NoiseRelief.h"
#include "editor/LandscapeEdit/ReliefCleanup.h"
#include "editor/LandscapeEdit/ReliefTypes.h"
#include "editor/LandscapeEdit/Texturing.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "engine/Tv6_System/DebugLog.h"
#include "landscape/Terrain.h"
#include "landscape/TerrainGrid.h"

namespace {
// Written by Gen_NormalizeZones and read by FinalRelief; it keeps the last run's zones until the
// next normalisation.
TGenZones g_zones;
// Set by Gen_GenerateMap before it normalises; a direct call of Gen_NormalizeZones uses the type
// of the last run.
int32_t g_reliefType = 0;

// Holds value to lo..hi; names the key in the repair text when it moved.
void Hold(int32_t& value, int32_t lo, int32_t hi, const char* key, std::string& repaired) {
  const int32_t held = std::clamp(value, lo, hi);
  if (held == value) return;
  if (!repaired.empty()) repaired += ", ";
  repaired += std::string(key) + " " + std::to_string(value) + " -> " + std::to_string(held);
  value = held;
}

template <size_t N>
void HoldWidths(std::array<int32_t, N>& widths, const std::array<int32_t, N>& defaults, const char* key,
                std::string& repaired) {
  // Summed in 64 bits, so huge widths from a file cannot overflow. The limit of 100000 keeps the
  // later int32 product with 1000 in range.
  int64_t sum = 0;
  bool negative = false;
  for (const int32_t w : widths) {
    negative |= w < 0;
    sum += std::max(w, 0);
  }
  if (!negative && sum > 0 && sum <= 100000) return;
  if (!repaired.empty()) repaired += ", ";
  repaired += key;
  for (int32_t& w : widths) w = std::max(w, 0);
  // A negative width alone only becomes 0: -5, 13, 9 turns into 0, 13, 9. The defaults come in
  // when nothing positive is left or the sum is too large.
  if (sum <= 0 || sum > 100000) widths = defaults;
}

// The inverse of the kinds Gen_NormalizeZones gives, 2 * (zone - 1): kind 4 is zone 3, and 10 or
// more is zone 6.
int32_t ZoneOfKind(uint8_t kind) {
  if (kind <= 1) return 1;
  if (kind >= 10) return 6;
  return kind / 2 + 1;
}

// tan(t x 0.78539) to the exponent; an integral exponent keeps the sign, as does any other here.
long double Shape(long double t, float exponent) {
  // The factor is just under pi / 4, so -1..1 maps almost onto itself. With exponent 3, t = 0.5
  // becomes 0.414 cubed, about 0.07, which flattens the ground around the zone's middle height.
  const long double base = std::tan(t * 0.78539L);
  const long double e = exponent;
  // A negative base has a real power only for an integral exponent; for others the magnitude is
  // raised and the sign put back, or the result would not be a number.
  if (e == std::floor(e)) return std::pow(base, e);
  return base < 0 ? -std::pow(-base, e) : std::pow(base, e);
}

// Maps each cell's normalised height through the profile of its zone and mode, then sets the kind
// anew from the final height. It stays on one thread because summit cells draw random numbers in
// cell order.
void FinalRelief(TGenContext& context, int32_t n) {
  TMapState& map = context.Map;
  const TMapInit& init = map.MapInitRecord;
  const TGenLevels& lv = context.Levels;
  const bool terracing = GenInit_Byte(init, GenInit_Terracing) != 0;
  const int32_t s1 = GenInit_Int(init, GenInit_TextureSplit1), s2 = GenInit_Int(init, GenInit_TextureSplit2);
  context.StartProgress(n / 2);
  for (int32_t x = 0; x <= n; ++x) {
    for (int32_t z = 0; z <= n; ++z) {
      TMapCell& cell = map.MapCells(x, z);
      const int32_t zone = ZoneOfKind(cell.Kind);
      int32_t mode = 2;
      if (terracing) {
        const int32_t layer = zone == 4 ? 4 : (zone == 3 || zone == 5) ? 3 : 2;
        const int32_t v = WorkLayer(layer)[x * kWorkLayerSide + z];
        mode = v <= s1 ? 1 : v < s2 ? 2 : 3;
      }
      const int32_t start = g_zones.Start[zone], threshold = g_zones.Threshold[zone];
      long double t = 0;
      // Start..Threshold becomes -1..1: in a zone 200..400 a height of 250 gives -0.5. A zone of a
      // single height keeps t = 0, its middle.
      if (threshold != start) t = 2.0L * (cell.Height - start) / (threshold - start) - 1;
      const float exponent = GenProfile(init, zone, mode, TProfile::Exponent);
      if (exponent > 0) t = Shape(t, exponent);
      const long double bottom = GenProfile(init, zone, mode, TProfile::Bottom);
      const long double middle = GenProfile(init, zone, mode, TProfile::Middle);
      const long double top = GenProfile(init, zone, mode, TProfile::Top);
      // Two straight pieces meet at the middle: -1 gives the bottom, 0 the middle, 1 the top. With
      // 4, 7 and 10, t = -0.5 gives 5.5, stored as 550.
      int32_t h =
          Gen_Height16(t < 0 ? (middle + t * (middle - bottom)) * 100 : (middle + t * (top - middle)) * 100);
      uint8_t kind = Gen_LowLandKind(h, lv);
      if (h < -149) {
        kind = WaterDeep;
      } else if (h <= 0) {
        kind = WaterShalow;
      } else if (kind == 0 && h <= lv.RockLevel + 25) {
        kind = LandRock;
      } else if (kind == 0) {
        kind = LandHigh;
        // Drawn in separate statements because the order of two calls within one expression is not
        // fixed, and the order decides the map.
        const int32_t a = EdRandom(2), b = EdRandom(5);
        h = std::min<int32_t>(h + a * (75 + 10 * b), INT16_MAX);
      }
      cell.Height = int16_t(h);
      cell.Kind = kind;
    }
    context.ShowProgress(x);
  }
  Log_App("Итоговый рельеф", 6);
}
}  // namespace

const TGenZones& Gen_Zones() { return g_zones; }

void Gen_SetVertex(TMapState& map, int32_t x, int32_t z) {
  TMapVertex& v = map.MapVertices(x, z);
  v.Position[0] = float(x);
  v.Position[1] = float(map.MapCells(x, z).Height) / 100.0f;
  v.Position[2] = float(z);
}

int16_t Gen_Height16(long double h) {
  // The tests are negated so that a value that is not a number ends here instead of reaching
  // lrint.
  if (!(h > INT16_MIN)) return INT16_MIN;
  if (!(h < INT16_MAX)) return INT16_MAX;
  return int16_t(std::lrint(h));
}

std::string Gen_ClampSettings(TGenSettings& s) {
  std::string repaired;
  HoldWidths(s.ZoneWidths, TGenSettings{}.ZoneWidths, "zone widths", repaired);
  HoldWidths(s.ModeWidths, TGenSettings{}.ModeWidths, "mode widths", repaired);
  Hold(s.Smoothing, 0, 4, "Smoothing", repaired);
  Hold(s.Complexity, 0, 5, "Complexity", repaired);
  Hold(s.Hills, 0, 10, "Hills", repaired);
  Hold(s.BreakAngle, 5, 85, "BreakAngle", repaired);
  // The two ranges meet at 700, so the lowland can never lie above the upland.
  Hold(s.LowLand, 100, 700, "LowLandHight", repaired);
  Hold(s.HighLand, 700, 1500, "HighLandHight", repaired);
  return repaired.empty() ? repaired : "ERROR generator settings out of range: " + repaired;
}

int32_t Gen_SizeCodeSide(int32_t sizeCode) {
  constexpr int32_t sides[4] = {512, 640, 768, 1024};
  return sizeCode >= 0 && sizeCode < 4 ? sides[sizeCode] : 0;
}

int32_t Gen_ProgressMaximum(int32_t sizeCode, int32_t mapNumber, int32_t reliefType, int32_t side) {
  constexpr int32_t maxima[5] = {338, 378, 427, 520, 640};
  if (sizeCode < 0 || sizeCode > 4) return 0;
  return maxima[sizeCode] - (mapNumber == 0 ? 8 : 0) + (reliefType > 0 ? side : 0);
}

void Gen_StoreSettings(TMapInit& init, const TGenSettings& s, bool terracing, bool borders,
                       bool highMountains) {
  // At least 1, so three zero widths do not divide by zero. Widths 47, 13, 9 sum to 69 and give
  // the splits 681 and 869 of 1000.
  const int32_t modeSum = std::max(1, s.ModeWidths[0] + s.ModeWidths[1] + s.ModeWidths[2]);
  GenInit_SetInt(init, GenInit_TextureSplit1, s.ModeWidths[0] * 1000 / modeSum);
  GenInit_SetInt(init, GenInit_TextureSplit2, (s.ModeWidths[0] + s.ModeWidths[1]) * 1000 / modeSum);
  GenInit_SetByte(init, GenInit_Terracing, terracing);
  GenInit_SetByte(init, GenInit_MountainBorders, borders);
  GenInit_SetByte(init, GenInit_HighMountains, highMountains);
  GenInit_SetInt(init, GenInit_Smoothing, s.Smoothing);
  GenInit_SetInt(init, GenInit_Complexity, s.Complexity);
  GenInit_SetInt(init, GenInit_Hills, s.Hills);
  init.CliffAngle = s.BreakAngle;
}

void Gen_FillProfile(TMapInit& init, const TGenLevels& lv, bool highMountains) {
  // Rock starts as far above the upland as the upland lies above the lowland: 400 and 1000 give 16
  // units.
  const long double l = lv.LowLandLevel, h = lv.HighLandLevel, rock = (2 * h - l) / 100;
  auto set = [&](int32_t zone, int32_t mode, TProfile field, long double value) {
    GenProfile_Set(init, zone, mode, field, float(value));
  };
  // From zone 2 up, each zone's top is the next one's bottom, so heights do not jump where zones
  // meet. Change one and its neighbour must follow.
  for (int32_t m = 1; m <= 3; ++m) {
    set(1, m, TProfile::Bottom, -3);
    set(1, m, TProfile::Middle, -2);
    set(1, m, TProfile::Top, 0);
    set(1, m, TProfile::Exponent, 1);
    set(2, m, TProfile::Top, l / 100);
    set(3, m, TProfile::Bottom, l / 100);
    set(3, m, TProfile::Top, h / 100);
    set(4, m, TProfile::Bottom, h / 100);
    set(4, m, TProfile::Top, rock);
    set(5, m, TProfile::Bottom, rock);
    set(5, m, TProfile::Middle, rock + (m - 1));
    set(5, m, TProfile::Top, rock + 2);
    const long double bottom6 = rock + 2, top6 = highMountains ? 90 : 30;
    set(6, m, TProfile::Bottom, bottom6);
    set(6, m, TProfile::Middle, bottom6 + (top6 - bottom6) / 2);
    set(6, m, TProfile::Top, top6);
  }
  set(2, 1, TProfile::Middle, (long double)lv.WaterLevel / 100);
  set(2, 2, TProfile::Middle, l / 200);
  set(2, 3, TProfile::Middle, l / 100);
  set(3, 1, TProfile::Middle, l / 100);
  set(3, 2, TProfile::Middle, (l + h) / 200);
  set(3, 3, TProfile::Middle, h / 100);
  set(4, 1, TProfile::Middle, h / 100);
  set(4, 2, TProfile::Middle, (3 * h - l) / 200);
  set(4, 3, TProfile::Middle, rock);
  // In zones 3 and 4, mode 1 has its middle at the bottom and mode 3 at the top, so half of the
  // zone is level. The exponents of mode 2 are not written here and keep the record's values.
  for (int32_t zone = 2; zone <= 4; ++zone) {
    set(zone, 1, TProfile::Exponent, 3);
    set(zone, 3, TProfile::Exponent, 3);
  }
  set(5, 1, TProfile::Exponent, 3);
}

// Stretches the heights to 0..999, then cuts their histogram so that each zone covers a share of
// the cells in proportion to its width. Blocks gather their own extremes and counts and merge them
// under the lock; these are integer results, so the split into blocks does not change them.
void Gen_NormalizeZones(TGenContext& context, const TGenRun& run) {
  TMapState& map = context.Map;
  const int32_t n = context.Side();
  int32_t low = 30000, high = -30000;
  std::mutex merge;
  Gen_ForRowBlocks(context, 0, n, [&](int32_t first, int32_t last) {
    int32_t lo = 30000, hi = -30000;
    for (int32_t x = first; x <= last; ++x)
      for (int32_t z = 0; z <= n; ++z) {
        lo = std::min<int32_t>(lo, map.MapCells(x, z).Height);
        hi = std::max<int32_t>(hi, map.MapCells(x, z).Height);
      }
    std::lock_guard lock(merge);
    low = std::min(low, lo);
    high = std::max(high, hi);
  });
  std::array<int32_t, 1001> bins{};
  Gen_ForRowBlocks(context, 0, n, [&](int32_t first, int32_t last) {
    std::array<int32_t, 1001> own{};
    for (int32_t x = first; x <= last; ++x)
      for (int32_t z = 0; z <= n; ++z) {
        TMapCell& cell = map.MapCells(x, z);
        // A grid of one height has no span: it all lies at 0.
        const int32_t h =
            high > low ? int32_t(std::lrint((long double)((cell.Height - low) * 999) / (high - low))) : 0;
        // Replaces the height in place, so the extremes must be complete before this pass starts.
        // With extremes -200 and 600, a height of 0 becomes 250.
        cell.Height = int16_t(h);
        map.MapVertices(x, z).WorkField = int16_t(h);
        ++own[h];
      }
    std::lock_guard lock(merge);
    for (size_t i = 0; i < own.size(); ++i) bins[i] += own[i];
  });
  const int32_t total = (n + 1) * (n + 1);

  TGenZones& zones = g_zones;
  int64_t sum = 0;
  for (int32_t j = 1; j <= 6; ++j) {
    zones.Weight[j] = std::max(run.ZoneWidths[j - 1], 0);
    sum += zones.Weight[j];
  }
  if (sum <= 0) {  // six empty panels: equal shares
    for (int32_t j = 1; j <= 6; ++j) zones.Weight[j] = 1;
    sum = 6;
  }
  // Relief types 4 to 6 widen the water zone, more so on small maps. Widths summing to 173 on side
  // 512 give 43, so a water width of 15 becomes 58, or 273 for type 6.
  const int32_t extra = int32_t(std::nearbyint((long double)sum * 128 / std::max(n, 1)));
  if (g_reliefType == 4 || g_reliefType == 5) {
    zones.Weight[1] += extra;
    sum += extra;
  } else if (g_reliefType == 6) {
    zones.Weight[1] += 6 * extra;
    sum += 6 * extra;
  }
  zones.Cumulative[0] = 0;
  for (int32_t j = 1; j <= 6; ++j)
    zones.Cumulative[j] =
        int32_t(std::nearbyint((long double)total / sum * zones.Weight[j])) + zones.Cumulative[j - 1];
  zones.Cumulative[6] = std::min(zones.Cumulative[6], total);
  context.Step();

  // Makes zone 1 start at 0 through the same Threshold + 1 rule as the others.
  zones.Threshold[0] = -1;
  int32_t before = 0;
  for (int32_t bin = 0; bin <= 1000; ++bin) {
    if (bins[bin] == 0) continue;
    const int32_t after = before + bins[bin];
    // A zone ends in the bin where the running count reaches its cumulative count. Zones are taken
    // in rising order because each start needs the threshold before it. If zones 1 and 2 both end
    // in bin 40, zone 2 is pushed to 41..41, so ranges do not overlap.
    for (int32_t j = 1; j <= 6; ++j)
      if (zones.Cumulative[j] >= before && after >= zones.Cumulative[j]) {
        zones.Start[j] = zones.Threshold[j - 1] + 1;
        zones.Threshold[j] = std::max(bin, zones.Start[j]);
      }
    before = after;
  }
  // Rounded shares may fall short of the total; this puts the highest cells in zone 6 all the
  // same.
  zones.Threshold[6] = 1000;

  Gen_ForRowBlocks(context, 0, n, [&](int32_t first, int32_t last) {
    for (int32_t x = first; x <= last; ++x)
      for (int32_t z = 0; z <= n; ++z) {
        TMapCell& cell = map.MapCells(x, z);
        cell.Kind = WaterDeep;
        map.MapVertices(x, z).GroupField = 0;
        for (int32_t j = 2; j <= 6; ++j)
          if (zones.Start[j] <= cell.Height && cell.Height <= zones.Threshold[j])
            cell.Kind = uint8_t(2 * (j - 1));
      }
  });
  context.Step();
}

void Gen_GenerateMap(TGenContext& context, const TGenRun& run, int32_t mapNumber, int32_t reliefType,
                     int32_t compass, const std::string& heightFile) {
  TMapState& map = context.Map;
  TMapInit& init = map.MapInitRecord;
  const int32_t n = context.Side();
  const bool highMountains = GenInit_Byte(init, GenInit_HighMountains) != 0;
  reliefType = std::clamp(reliefType, 0, 6);
  compass = std::clamp(compass, 0, 3);
  Gen_FillProfile(init, context.Levels, highMountains);
  EdRandom_SetSeed(uint32_t(mapNumber));
  g_reliefType = reliefType;

  if (mapNumber == 0) {
    Log_App("Cтарт генерации пустой карты " + std::to_string(n), 5);
    const int16_t flat = Gen_Height16((long double)GenProfile(init, 3, 1, TProfile::Bottom) * 100);
    for (int32_t x = 0; x <= n; ++x)
      for (int32_t z = 0; z <= n; ++z) {
        TMapCell& cell = map.MapCells(x, z);
        cell.Height = flat;
        cell.SkyLight = 255;
        Gen_SetVertex(map, x, z);
      }
    Gen_MountainBorder(context, run);
    Log_App("Карта очищена", 6);
  } else {
    Log_App("Cтарт автогенерации карты " + std::to_string(n), 5);
    // The error code form does not throw: a path that cannot be examined falls through to the
    // noise relief.
    std::error_code missing;
    if (!heightFile.empty() && std::filesystem::is_regular_file(heightFile, missing)) {
      THeightBitmap bitmap;
      std::string error;
      if (!HeightBitmap_Read(heightFile, n, run.ErrorSizeText, bitmap, error)) {
        if (run.ShowError)
          run.ShowError(error);
        else
          Log_App("ERROR " + error, 2);
        return;  // the relief stays empty
      }
      // Bitmap row y goes to z = n - y, so row 0 lies along the edge z = n.
      for (int32_t x = 0; x <= n; ++x)
        for (int32_t y = 0; y <= n; ++y) map.MapCells(x, n - y).Height = bitmap.Red[size_t(y) * (n + 1) + x];
    } else {
      int16_t* base = WorkLayer(0);
      Gen_NoiseRelief(context, base, mapNumber, n, 1, GenInit_Int(init, GenInit_Smoothing));
      for (int32_t x = 0; x <= n; ++x)
        for (int32_t z = 0; z <= n; ++z) map.MapCells(x, z).Height = base[x * kWorkLayerSide + z];
    }
    Gen_ModeLayers(context, mapNumber);
    Log_App("Нормируем шум", 6);
    Gen_NormalizeZones(context, run);
    Log_App("Нормируем рельеф", 6);
    if (reliefType > 0) Gen_ReliefEffect(context, reliefType, Gen_ReliefLines(context, reliefType, compass));
    Gen_LowlandSmoothing(context, run);
    // The tilt changes the heights, so zones and kinds are made again. The weights restart from
    // the run's widths, so the water is not widened twice.
    if (reliefType >= 4 && reliefType <= 6) {
      Gen_CoastTilt(context, reliefType, compass);
      Gen_NormalizeZones(context, run);
    }
    Log_App("Второе сглаживание и нормировка", 6);
    Gen_Puddles(context);
    Gen_DryHollows(context);
    FinalRelief(context, n);
    if (GenInit_Byte(init, GenInit_MountainBorders) == 1) Gen_MountainBorder(context, run);
    Gen_ModeSeams(context);
    Gen_Hills(context);
    Gen_ShoreLine(context);
  }
  // The final relief has already used the zone 6 top, so a high-mountain map is generated with 90
  // but its record ends with 30.
  for (int32_t m = 1; m <= 3; ++m) GenProfile_Set(init, 6, m, TProfile::Top, 30);
}

// The three mode layers, as a loaded map makes them again from its number. The empty map makes
// none: its levels and textures read what the layers hold.
void Gen_ModeLayers(TGenContext& context, int32_t mapNumber) {
  const int32_t n = context.Side();
  // Layers 2, 3 and 4 take the seeds number + 1, + 2 and + 3. The unsigned sum wraps where a
  // signed one would overflow.
  for (int32_t layer = 2; layer <= 4; ++layer)
    Gen_NoiseRelief(context, WorkLayer(layer), int32_t(uint32_t(mapNumber) + uint32_t(layer - 1)), n, 2, 0);
}

bool Gen_RunStages(TGenContext& context, const TGenRun& run, int32_t reliefType, int32_t compass,
                   const std::string& heightFile) {
  TMapState& map = context.Map;
  TMapInit& init = map.MapInitRecord;
  const int32_t n = init.MapSide;
  if (n < 64 || n > Map_MaxSide) {
    Log_App("ERROR map side " + std::to_string(n) + " cannot be generated", 2);
    return false;
  }
  const int32_t mapNumber = init.MapNumber;
  GenInit_SetInt(init, GenInit_ChunkCount, (n / 64) * (n / 64));
  GenInit_SetInt(init, GenInit_VertexCount, (n + 1) * (n + 1));
  // Twice the rounded logarithm plus one: 512 gives 19, 768 gives 21.
  GenInit_SetInt(init, GenInit_LogSide, 2 * int32_t(std::nearbyint(std::log2((long double)n))) + 1);
  EdRandom_SetSeed(uint32_t(mapNumber));
  map.MapCells.Clear();

  Gen_GenerateMap(context, run, mapNumber, reliefType, compass, heightFile);
  Gen_LevelsAndCliffs(context, 0);
  if (mapNumber > 0 && run.Forest) {
    // Seeded again so that the forest's draws do not depend on how many numbers the relief stages
    // used.
    EdRandom_SetSeed(uint32_t(mapNumber));
    if (run.ForestStage)
      run.ForestStage(context);
    else
      Gen_Forest(context, run.TreeModels);
  }
  // Without the forest stage the trees stay as they were: confirming the map settings empties
  // the tree table (Map_RebuildAll).
  Gen_TextureLandscape(context, mapNumber > 0 ? 0 : -1, 0, 0, 0, 0);
  if (run.Terrain) {
    TLandPassOptions options;
    options.Workers = context.Workers;
    options.ProgressStep = context.ProgressStep;
    Land_CalkTexturesAndNormals(map, *run.Terrain, options);
  }
  return true;
}
