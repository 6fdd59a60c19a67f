#pragma once
// The bridges' decks: for each bridge building the model-space vertex positions of its model's deck
// part (the last part named as an entrance). The game takes them from its map scene; the headless
// runs of the same campaign read the same part from the model file, so both stand armies at the
// same heights.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "landscape/Surface.h"

struct TMapState;
struct TDataFolders;

// The positions (the first three floats of every vertex format) of a vertex block; empty when the
// block is shorter than count vertices of stride bytes or a vertex cannot hold a position.
std::vector<TVec3> Mesh_VertexPositions(const std::vector<uint8_t>& block, int32_t count, int32_t stride);

// The decks of the map's bridges (category 31), each taken once from deckOf(building) and kept, so
// that they are read later without their source (on any thread).
TBridgeDecks Bridge_DecksTable(const TMapState& map, float defBuildingScale,
                               const std::function<std::vector<TVec3>(int32_t building)>& deckOf);

// The decks as the game's world and map scene hold them, read from the building model files in
// folders.BuildingsFolder without a renderer: the model a building's category and number pick
// among the ".D3D" files the game's world loads, its last part whose mesh name marks an entrance.
TBridgeDecks Bridge_DecksFromModelFiles(const TMapState& map, const TDataFolders& folders,
                                        float defBuildingScale);

// The game's placing of armies (Land_ArmySurface) for a run of the campaign without the game's map
// scene: the decks read from the model files, at the scene's building scale.
std::function<void(float (&position)[3])> Bridge_ModelFilesArmySurface(const TMapState& map,
                                                                       const TDataFolders& folders);
