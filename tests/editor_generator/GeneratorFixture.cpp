#include "GeneratorFixture.h"

#include <algorithm>

#include "editor/LandscapeEdit/ToolData.h"

namespace {
std::unique_ptr<TMapState> NewMap(int32_t side) {
  auto map = std::make_unique<TMapState>();
  map->MapInitRecord.MapSide = side;
  map->MapInitRecord.CliffAngle = 45;
  return map;
}
}  // namespace

TGenMap::TGenMap(int32_t side) : Map(NewMap(side)), Context(*Map), N(side) {}

uint64_t CellHash(const TMapScenario& map) {
  uint64_t h = 1469598103934665603ull;
  const int32_t n = map.MapInitRecord.MapSide;
  for (int32_t x = 0; x <= n; ++x) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(map.MapCells.Row(x));
    for (size_t i = 0; i < size_t(n + 1) * sizeof(TMapCell); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  }
  return h;
}

void FillWorkLayer(int32_t layer, int16_t v) {
  std::fill_n(WorkLayer(layer), kWorkLayerSide * kWorkLayerSide, v);
}
