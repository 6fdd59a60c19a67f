#pragma once
// What the battle scene looks like, from the map around the place of the battle: one scene kind
// (plain, town, village, castle, tower, ruins, forests, swamp, lake) and the features that switch
// tagged objects of the scene on (road, castle, village, mill, ...).
#include <cstdint>
#include <string_view>

struct TMapState;

#pragma pack(push, 1)
struct TBattleTerrain {
  uint8_t SceneKind;       // 1..16; 0 when the point was not sampled
  uint16_t SceneFeatures;  // bit i: feature ArenaKindNames[i]
};
#pragma pack(pop)
static_assert(sizeof(TBattleTerrain) == 3);

// Features, as bits of SceneFeatures.
enum : uint8_t {
  ArenaRoad = 0,
  ArenaTown = 1,
  ArenaCastle = 2,
  ArenaVillage = 3,
  ArenaMill = 4,
  ArenaHouse = 5,
  ArenaTavern = 6,
  ArenaRuins = 7,
  ArenaRuinC = 8,
  ArenaRuinT = 9,
  ArenaChurch = 10,
  ArenaBridge = 11,
  ArenaKogg = 12,
  ArenaGalere = 13,
  ArenaIsland = 14,
  ArenaForest = 15,
};

constexpr int32_t BattleTerrain_Reach = 16;      // vertices counted up to this distance
constexpr int32_t BattleTerrain_EdgeBand = 10;   // points this near an edge are not sampled
constexpr int32_t BattleTerrain_TownReach = 64;  // a town nearer than this makes a plain a town
constexpr int32_t BattleTerrain_FeatureReach = 32;

// Samples the map around the map point (x, y). availableKinds holds bit k for every scene kind k
// the choice may end on (the game's ArenaSkipKinds).
void Battle_SampleTerrain(const TMapState& map, int32_t x, int32_t y, TBattleTerrain& terrain,
                          uint16_t availableKinds);
// With the game's set of available kinds.
void Battle_SampleTerrain(const TMapState& map, int32_t x, int32_t y, TBattleTerrain& terrain);
// The sixteen (kind, score) entries in kind order before the selection sort, for kinds 1..16 at
// [0..15]; the scores only, without the town, village and feature rules.
void Battle_TerrainScores(const TMapState& map, int32_t x, int32_t y, int64_t (&scores)[16]);
// Kind of the first entry, after sorting (kind, score) pairs by score, highest first, with the
// selection sort's tie order, that is available; 0 when none is.
uint8_t Battle_ChooseSceneKind(const int64_t (&scores)[16], uint16_t availableKinds);
// The arena scene the battle loading screen uses for a kind; empty for 0 and 16.
std::string_view BattleScene_Name(uint8_t kind);
