/*
 * Owns the scratch grids, allocated zero-filled on first request and then reused with their old
 * contents, plus the list of chunks touched by an edit.
 */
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
  // A layer number out of range gives null, which callers must not index.
  if (layer < 0 || layer >= kWorkLayerCount) return nullptr;
  LandscapeEdit_Start();
  return g_layers[layer].get();
}

uint8_t* VertexMask() {
  LandscapeEdit_Start();
  return g_mask.get();
}

int32_t DirtyChunksLast = 0;

std::vector<int32_t>& DirtyChunks() {
  static std::vector<int32_t> list;
  return list;
}

void Tool_AddDirtyChunk(int32_t chunk, std::vector<int32_t>& list, bool clear) {
  if (clear) list.clear();
  // A duplicate returns early and leaves DirtyChunksLast unchanged.
  for (const int32_t k : list)
    if (k == chunk) return;
  list.push_back(chunk);
  DirtyChunksLast = int32_t(list.size()) - 1;
}
