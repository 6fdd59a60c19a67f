#include "editor/LandscapeEdit/ToolData.h"

#include <memory>

namespace {
constexpr int kCells = kWorkLayerSide * kWorkLayerSide;
std::unique_ptr<int16_t[]> g_layers[kWorkLayerCount];
std::unique_ptr<uint8_t[]> g_mask;
}  // namespace

void LandscapeEdit_Start() {
  for (auto& layer : g_layers)
    if (!layer) layer = std::make_unique<int16_t[]>(kCells);
  if (!g_mask) g_mask = std::make_unique<uint8_t[]>(kCells);
}

int16_t* WorkLayer(int layer) {
  if (layer < 0 || layer >= kWorkLayerCount) return nullptr;
  LandscapeEdit_Start();
  return g_layers[layer].get();
}

uint8_t* VertexMask() {
  LandscapeEdit_Start();
  return g_mask.get();
}
