#pragma once
// Automatic texturing: a cell's sixteen texture weights from its terrain kind, its height and the
// three mode layers, then the forest floor under the trees.
#include <cstdint>

#include "editor/LandscapeEdit/Levels.h"

// The cell filter of one texturing call.
struct TTextureCall {
  int32_t CentreX = 0, CentreZ = 0;
  int32_t Radius = 0;  // 0: every cell
  int32_t Filter = 0;  // 0 unpainted cells, 22 all, 23 land, 24 cliffs
};
bool Texture_CellFilter(const TMapScenario& map, const TTextureCall& call, int32_t x, int32_t z,
                        int32_t margin);

// chunk 0: the whole map, then the ground under every tree; below 0: the whole map without
// trees; k >= 1: chunk k, its trees and its vertex textures.
void Gen_TextureLandscape(TGenContext& context, int32_t chunk, int32_t centreX, int32_t centreZ,
                          int32_t radius, int32_t filter);
// The forest floor under tree t (1-based): GrassForest 100, or 0 when clearing.
void Tree_PaintGround(TMapScenario& map, int32_t tree, bool clear);

// The texture slots of the cell weights (slot k is TextureWeights[k - 1]).
enum TTextureSlot : int32_t {
  TexSand = 1,
  TexPebble,
  TexSwamp,
  TexHummocks,
  TexGrassWater,
  TexGrassFlat,
  TexGrassStepp,
  TexGrassHill,
  TexGrassForest,
  TexArable,
  TexField,
  TexRoad,
  TexStoneRoad,
  TexDust,
  TexGreenRock,
  TexHardRock,
};
