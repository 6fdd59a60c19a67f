#pragma once
// Scratch grids the terrain tools and the generator share. They are sized for the largest map
// (1024 cells, 1025 vertices a side), made once and kept for the life of the program.
#include <cstdint>
#include <vector>

inline constexpr int kWorkLayerSide = 1025;
inline constexpr int kWorkLayerCount = 6;

// Layer 0 the generator's heights, 2..4 the texture-choice modes, 5 the forest noise.
int16_t* WorkLayer(int layer);
// One byte a vertex; each stage that uses it gives it its own meaning.
uint8_t* VertexMask();
// x is the first index, as the generator lays its layers out.
inline int WorkIndex(int x, int z) { return x * kWorkLayerSide + z; }

// Allocates the layers on first use; the unit's end frees only its lists, never the layers.
void LandscapeEdit_Start();

// The chunks of the current edit, each once, and the position of the last one added.
std::vector<int32_t>& DirtyChunks();
extern int32_t DirtyChunksLast;
// Appends the chunk unless the list holds it already (emptied first when clear).
void Tool_AddDirtyChunk(int32_t chunk, std::vector<int32_t>& list, bool clear);
