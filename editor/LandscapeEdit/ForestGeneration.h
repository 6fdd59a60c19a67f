#pragma once
// Forests of a whole map: regions grown over a noise layer, each with one tree kind, planted
// densely, and bushes, single trees, flowers and hummocks sparsely outside them. A stage of the
// generator and the core of the panel's forest button.
#include <array>
#include <cstdint>

#include "editor/LandscapeEdit/Levels.h"

struct TToolContext;
struct TWorldResources;

enum TTreeKind : int32_t {
  TreeAspen = 1,
  TreeMaple,
  TreeBirch,
  TreeOak,
  TreeSpruce,
  TreePine,
  TreeBush,
  TreeHummock,
  TreeFlowers,
  TreeDry,
  TreeStump,
  TreeGrass,
  TreeApple,
};

// The number of models of each tree kind 1..13 (entry 0 unused).
using TTreeModelCounts = std::array<int32_t, 14>;
TTreeModelCounts Forest_ModelCounts(const TWorldResources& world);

// Replaces every tree of the map. Draws continue the editor's current sequence: the caller seeds
// it. Uses work layer 5 and the vertex mask.
void Gen_Forest(TGenContext& context, const TTreeModelCounts& models);
// Gen_Forest over the forest noise that work layer 5 holds now.
void Forest_Grow(TGenContext& context, const TTreeModelCounts& models);

// The forest button: levels and cliffs, new forests (the sequence continues, it is not seeded),
// texturing, then every terrain chunk and forest cell of the view rebuilt, a progress step each.
void Forest_Regenerate(TGenContext& context, TToolContext& tools, const TTreeModelCounts& models);
