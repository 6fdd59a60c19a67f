/*
 * Supplies the generator tests with an empty map, hashes of its cells and trees, a way to fill a
 * work layer, and a picture of the relief. The hashes reduce a generated map to one number that a
 * test can compare with another run or a stored value.
 */
#include "GeneratorFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "editor/LandscapeEdit/ToolData.h"
#include "game/Shell/PngWrite.h"
#include "landscape/TerrainGrid.h"

namespace {
std::unique_ptr<TMapState> NewMap(int32_t side) {
  auto map = std::make_unique<TMapState>();
  map->MapInitRecord.MapSide = side;
  map->MapInitRecord.CliffAngle = 45;
  return map;
}
}  // namespace

// Context refers to the map behind Map, so the class must declare Map before Context.
TGenMap::TGenMap(int32_t side) : Map(NewMap(side)), Context(*Map), N(side) {}

// Hashes raw record bytes, row by row over the n + 1 cells in use, so a change to the layout of
// TMapCell changes the result too.
uint64_t CellHash(const TMapScenario& map) {
  uint64_t h = 1469598103934665603ull;
  const int32_t n = map.MapInitRecord.MapSide;
  for (int32_t x = 0; x <= n; ++x) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(map.MapCells.Row(x));
    for (size_t i = 0; i < size_t(n + 1) * sizeof(TMapCell); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  }
  return h;
}

// Trees count from 1, so hashing starts at record 1; an empty table returns the starting value.
uint64_t TreeHash(const TMapScenario& map) {
  uint64_t h = 1469598103934665603ull;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&map.MapTrees[1]);
  for (size_t i = 0; i < size_t(map.MapTreeCount) * sizeof(TMapTree); ++i)
    h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

void FillWorkLayer(int32_t layer, int16_t v) {
  std::fill_n(WorkLayer(layer), kWorkLayerSide * kWorkLayerSide, v);
}

void WriteReliefPicture(const TMapScenario& map, const std::string& name) {
  const int32_t n = map.MapInitRecord.MapSide;
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(n + 1) * (n + 1) * 3);
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) {
      const TMapCell& cell = map.MapCells(x, z);
      // Height 500 gives shade 41; the cap of 200 keeps every colour sum below within a byte.
      const int32_t shade = std::clamp(cell.Height / 12, 0, 200);
      if (cell.Kind <= WaterShalow) {
        rgb.insert(rgb.end(), {20, uint8_t(60 + (cell.Kind ? 40 : 0)), 160});
      } else if (Land_IsCliffKind(cell.Kind)) {
        rgb.insert(rgb.end(), {uint8_t(90 + shade / 2), uint8_t(70 + shade / 2), 60});
      } else {
        rgb.insert(rgb.end(), {uint8_t(40 + shade), uint8_t(120 + shade / 2), uint8_t(30 + shade)});
      }
    }
  // The stream does not create folders, so the directory has to exist before the file is opened.
  std::filesystem::create_directories(TV_FRAMES_DIR);
  std::ofstream(std::string(TV_FRAMES_DIR) + "/" + name + ".png", std::ios::binary)
      << Png_Encode(n + 1, n + 1, rgb);
}
