#pragma once
// Points on the map's surface: the terrain height under an (x, z) point from the same triangles
// the renderer draws, lifted to the water surface or onto a bridge deck when asked.
#include <cstdint>
#include <functional>
#include <span>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "gamedata/Global/MapTables.h"

constexpr int32_t BRIDGE_CATEGORY = 31;

// Where the bridge decks come from: the model positions (y up, the bridge lengthwise along z) of
// the deck part of a building's model, empty when it has none or its mesh keeps no vertex data.
// The map scene fills it; without it no deck is found.
struct TBridgeDecks {
  float DefBuildingScale = 0.0f;
  std::function<std::span<const TVec3>(int32_t building)> DeckVertices;
};

// The point clamped to 0..N (a coordinate that is not a number ends at N) with its height on the
// terrain; with groundOnly false at least the water surface of its nearest vertex.
TVec3 SetXYpointToLandscape(const TMapState& map, const TVec3& point, bool groundOnly);
// SetXYpointToLandscape, then onto the deck when the nearest vertex is covered by a bridge.
TVec3 Land_PointOnSurface(const TMapState& map, const TBridgeDecks& decks, const TVec3& point,
                          bool groundOnly);
// An army's stored position put on the surface as the armies stand: the ground under it (never the
// water surface), or a bridge's deck where one covers its nearest vertex.
void Land_PutArmyOnSurface(const TMapState& map, const TBridgeDecks& decks, float (&position)[3]);
// The campaign model's placing of armies over this map and these decks (kept by the function).
std::function<void(float (&position)[3])> Land_ArmySurface(const TMapState& map, TBridgeDecks decks);
// The point raised to the deck of bridge `building` where the deck is above it; never lowered.
TVec3 Land_HeightOnBridge(const TMapState& map, const TBridgeDecks& decks, const TVec3& point,
                          int32_t building);
// The deck height in model units at the model-space z, sampled as a profile along z.
float Bridge_DeckProfile(std::span<const TVec3> deck, float z);

// Where a tint's draws come from: a real in [0, 1), then two integers below a range.
struct TTintDraws {
  long double (*Real)();
  int32_t (*Int)(int32_t n);
};
// A random colour tint for a newly planted tree, drawn from the engine's generator.
void Tree_RandomTint(TMapState& map, int32_t tree);
// The same from another source: a generated forest draws its tints in the stream of its other
// draws, so that a map number gives the same trees.
void Tree_RandomTint(TMapState& map, int32_t tree, const TTintDraws& draws);
