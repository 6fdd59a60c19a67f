#pragma once
// Passability on a live map scene: the index picture is drawn by the "MAP_INDEX" pass and read
// from its readable copy in place, once per pass.
#include <cstdint>
#include <span>

#include "landscape/Passability.h"
#include "landscape/Render/MapRender.h"

struct TMapPipe;
struct TWorldResources;
struct TTerrainState;

// Whether building's model has collision shapes and no entrance (false for an unknown model).
bool Building_ModelCollision(const TMapState& map, const TWorldResources& world, int32_t building);

// Land_CalkPassability over the cells (empty: the whole map) with the picture of this scene's pipe
// (without a pipe: no picture, so no buildings), the decks given and the world's collision flags.
void Land_CalkPassabilityOnMap(TMapState& map, const TTerrainState& terrain, std::span<const int32_t> cells,
                               TMapPipe* pipe, const TMapRenderHost& host, const TWorldResources* world,
                               const TBridgeDecks& decks);
