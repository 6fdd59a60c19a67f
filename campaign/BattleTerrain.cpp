/*
 * Turns the map around a battle point into a scene kind and a set of feature bits. Vertices within
 * reach are tallied by kind group and distance, the tallies and the category of the building
 * covering the point become sixteen scores, and the highest scored kind that is available wins.
 * Only then do nearby buildings act: a town or village can turn a plain kind into another, and the
 * features are collected for the kind that results. The scoring and the choice keep no state, so
 * they can be called on their own.
 */
#include "campaign/BattleTerrain.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "campaign/AIRandom.h"
#include "campaign/UnitRecalc.h"
#include "engine/Tv6_PathFinder/Tv6_PathFinder.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/MapTables.h"
#include "gamedata/Global/RulesNames.h"

namespace {

// Counter tables of the vertex kind groups: A 1-2, B 3-4, C 5-6, G 7, H 8, F 9, D 10 and 12, E 11 and 13.
enum : int32_t { GroupA, GroupB, GroupC, GroupG, GroupH, GroupF, GroupD, GroupE, GroupCount };
// Slots 1 to 8 between the total and the centre belong to the directions Octant returns, so these
// indexes must not move into that range.
constexpr int32_t CounterTotal = 0;
constexpr int32_t CounterCentre = 9;
constexpr int32_t CounterRing = 10;
constexpr int32_t CounterSize = 11;

int32_t GroupOfVertexKind(uint8_t kind) {
  switch (kind) {
    case 1:
    case 2:
      return GroupA;
    case 3:
    case 4:
      return GroupB;
    case 5:
    case 6:
      return GroupC;
    case 7:
      return GroupG;
    case 8:
      return GroupH;
    case 9:
      return GroupF;
    case 10:
    case 12:
      return GroupD;
    case 11:
    case 13:
      return GroupE;
    default:
      // Kind 0 and kinds above 13 belong to no group; CountVertices drops them before they reach
      // any counter.
      return -1;
  }
}

// Building kinds of the scenario records.
enum : uint8_t {
  KindTown = 0,
  KindCastle = 1,
  KindFort = 2,
  KindMonastery = 3,
  KindChurch = 4,
  KindChapel = 5,
  KindVillage = 6,
  KindFarm = 7,
  KindTavern = 8,
  KindHouse = 9,
  KindPort = 12,
  KindRuin = 13,
  KindBridge = 18,
};

// An unknown name gives -1, which CategoryIn can never match because it also demands a category of
// at least 1. A point without a covering building has category 0 and fails the same way.
int32_t CategoryIndex(std::string_view name) {
  for (size_t i = 0; i < BuildingCategoryNames.size(); ++i)
    if (BuildingCategoryNames[i] == name) return int32_t(i);
  return -1;
}

bool CategoryIn(int32_t category, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names)
    if (category >= 1 && CategoryIndex(name) == category) return true;
  return false;
}

// The side is capped at Map_MaxSide so that loops clamped to it stay within the coordinates
// CoveringBuilding also accepts.
int32_t MapSide(const TMapState& map) { return std::min(map.MapInitRecord.MapSide, Map_MaxSide); }

// The scenario building covering the vertex, null when none or unknown.
const TMapBuilding* CoveringBuilding(const TMapState& map, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x > Map_MaxSide || y > Map_MaxSide) return nullptr;
  const int32_t b = map.MapVertices(x, y).CoveringBuilding;
  // Building numbers start at 1, and both the count and the actual size of the list are checked,
  // since the two may differ.
  if (b < 1 || b > map.MapBuildingCount || size_t(b) >= map.MapBuildings.size()) return nullptr;
  return &map.MapBuildings[size_t(b)];
}

// Direction 1..8 of a far vertex; these counters feed no score.
int32_t Octant(int32_t dx, int32_t dy) {
  if (dx > 0) return dy > 0 ? 2 : (dy < 0 ? 8 : 1);
  if (dx < 0) return dy > 0 ? 4 : (dy < 0 ? 6 : 5);
  return dy > 0 ? 3 : 7;
}

struct TSamples {
  std::array<std::vector<int32_t>, GroupCount> Tables;
  int32_t Count = 0;  // S
  TSamples() {
    for (auto& table : Tables) table.assign(CounterSize, 0);
  }
  // The accessors widen to 64 bits so that the weighted sums in Battle_TerrainScores are not
  // computed in 32 bits.
  int64_t T(int32_t g) const { return Tables[size_t(g)][CounterTotal]; }
  int64_t C(int32_t g) const { return Tables[size_t(g)][CounterCentre]; }
  int64_t R(int32_t g) const { return Tables[size_t(g)][CounterRing]; }
};

TSamples CountVertices(const TMapState& map, int32_t x, int32_t y) {
  TSamples samples;
  const int32_t n = MapSide(map);
  // The loops cover a square cut off at the map's borders; the distance test then removes the
  // corners that lie beyond the reach.
  for (int32_t vx = Map_ClampCoord(n, x, -BattleTerrain_Reach);
       vx <= Map_ClampCoord(n, x, BattleTerrain_Reach); ++vx)
    for (int32_t vy = Map_ClampCoord(n, y, -BattleTerrain_Reach);
         vy <= Map_ClampCoord(n, y, BattleTerrain_Reach); ++vy) {
      const int32_t d = PF_Distance(x, y, vx, vy);
      if (d > BattleTerrain_Reach) continue;
      const int32_t group = GroupOfVertexKind(map.MapVertices(vx, vy).VertexKind);
      if (group < 0) continue;
      // Distances 0 to 5 count as centre, 6 to 10 as ring, and 11 to 16 go to a direction slot. A
      // vertex at distance 10 is therefore still ring.
      const int32_t counter = d < 6 ? CounterCentre : (d <= 10 ? CounterRing : Octant(vx - x, vy - y));
      TerrainSample_Count(samples.Tables[size_t(group)], counter, samples.Count);
    }
  return samples;
}

// Both ends are exclusive: with a side of 100, coordinates 11 to 89 pass. Battle_SampleTerrain
// relies on this margin when it reads vertices three steps away without a bounds check of its own.
bool InsideSampledArea(const TMapState& map, int32_t x, int32_t y) {
  const int32_t n = MapSide(map);
  return x > BattleTerrain_EdgeBand && x < n - BattleTerrain_EdgeBand && y > BattleTerrain_EdgeBand &&
         y < n - BattleTerrain_EdgeBand;
}

template <class Test>
bool AnyBuildingWithin(const TMapState& map, int32_t x, int32_t y, int32_t reach, Test test) {
  for (int32_t b = 1; b <= map.MapBuildingCount && size_t(b) < map.MapBuildings.size(); ++b) {
    const TMapBuilding& building = map.MapBuildings[size_t(b)];
    // The reach is exclusive, so a building at exactly that distance does not count.
    if (PF_Distance(x, y, building.CellX, building.CellZ) < reach && test(building)) return true;
  }
  return false;
}

}  // namespace

void Battle_TerrainScores(const TMapState& map, int32_t x, int32_t y, int64_t (&scores)[16]) {
  // Kinds 2, 14, 15 and 16 get no formula below and keep this 0.
  std::fill(std::begin(scores), std::end(scores), 0);
  const TSamples s = CountVertices(map, x, y);
  const int64_t all = s.Count;
  const TMapBuilding* cover = CoveringBuilding(map, x, y);
  const int32_t category = cover ? cover->Category : 0;
  const uint8_t ownKind =
      (x >= 0 && y >= 0 && x <= Map_MaxSide && y <= Map_MaxSide) ? map.MapVertices(x, y).VertexKind : 0;
  auto score = [&](int32_t kind) -> int64_t& { return scores[kind - 1]; };

  // Near vertices weigh more than far ones. With a total of 100, 10 in the centre and 20 in the
  // ring, the sum is 1300 + 400 + 400, and a tenth of it gives 210.
  score(1) = RoundRatio(13 * s.T(GroupG) + 40 * s.C(GroupG) + 20 * s.R(GroupG), 10);
  if (CategoryIn(category, {"VillageBig", "VillageMiddle", "RuinVillageAbandonedBig",
                            "RuinVillageAbandonedMiddle", "RuinVillageAbandonedSmall"}))
    score(3) = 4 * all;
  score(4) = s.T(GroupH);
  if (CategoryIn(category, {"Town", "CastleBig", "CastleMiddle", "CastleSmall", "Monastery"}))
    score(5) = 4 * all;
  if (CategoryIn(category, {"Fort", "Military"})) score(6) = 4 * all;
  if (CategoryIn(category, {"RuinCastleBig", "RuinCastleMiddle", "RuinTower", "RuinChurch",
                            "RuinVillageRuinedBig", "RuinVillageRuinedMiddle", "RuinVillageRuinedSmall"}))
    score(7) = 4 * all;
  // Standing on a vertex of the group itself doubles the weight: a total of 40 scores 120 instead
  // of 60. Kind 9 follows the same rule.
  score(8) = (ownKind == 10 || ownKind == 12) ? 3 * s.T(GroupD) : RoundRatio(3 * s.T(GroupD), 2);
  score(9) = (ownKind == 11 || ownKind == 13) ? 3 * s.T(GroupE) : RoundRatio(3 * s.T(GroupE), 2);
  score(10) = RoundRatio(3 * s.T(GroupB), 2);
  score(11) = RoundRatio(3 * s.T(GroupF), 2);
  score(12) = RoundRatio(3 * s.T(GroupA) + 20 * s.C(GroupA) + 10 * s.R(GroupA), 2);
  if (CategoryIn(category, {"Bridge"})) score(13) = 4 * all;
}

uint8_t Battle_ChooseSceneKind(const int64_t (&scores)[16], uint16_t availableKinds) {
  uint8_t kinds[16];
  int64_t values[16];
  for (int32_t i = 0; i < 16; ++i) {
    kinds[i] = uint8_t(i + 1);
    values[i] = scores[i];
  }
  // Selection sort: its tie order decides between equal scores.
  for (int32_t j = 0; j < 15; ++j) {
    int32_t best = j;
    // The strict comparison picks the earliest of equal scores, but the swap can carry an entry
    // behind its equals. Scores 5, 5, 9 for kinds 1, 2, 3 end in the order 3, 2, 1, so kind 2 goes
    // before kind 1. A stable sort would change the chosen scene.
    for (int32_t i = j + 1; i < 16; ++i)
      if (values[i] > values[best]) best = i;
    std::swap(kinds[j], kinds[best]);
    std::swap(values[j], values[best]);
  }
  // The mask has 16 bits, so kind 16 is never found available.
  for (uint8_t kind : kinds)
    if ((availableKinds >> kind) & 1u) return kind;
  return 0;
}

void Battle_SampleTerrain(const TMapState& map, int32_t x, int32_t y, TBattleTerrain& terrain,
                          uint16_t availableKinds) {
  // Cleared before the edge test, so a point too near the border leaves a defined empty result.
  terrain.SceneKind = 0;
  terrain.SceneFeatures = 0;
  if (!InsideSampledArea(map, x, y)) return;
  int64_t scores[16];
  Battle_TerrainScores(map, x, y, scores);
  uint8_t kind = Battle_ChooseSceneKind(scores, availableKinds);
  uint16_t features = 0;
  auto set = [&features](uint8_t feature) { features = uint16_t(features | (1u << feature)); };

  if (kind == 1 || kind == 4) {
    if (AnyBuildingWithin(map, x, y, BattleTerrain_TownReach,
                          [](const TMapBuilding& b) { return b.BuildingType == KindTown; }))
      kind = 2;
    // This runs after the town test and overwrites it, so a village or farm on the ring wins over
    // a town.
    for (int32_t dx = -3; dx <= 3; ++dx)
      for (int32_t dy = -3; dy <= 3; ++dy) {
        // Only the border of the 7 by 7 square is looked at, 24 points; doubling the offsets puts
        // them up to 6 steps from the battle.
        if (std::max(std::abs(dx), std::abs(dy)) != 3) continue;
        const TMapBuilding* cover = CoveringBuilding(map, x + 2 * dx, y + 2 * dy);
        if (cover && (cover->BuildingType == KindVillage || cover->BuildingType == KindFarm)) kind = 3;
      }
  }
  // Tested again because the block above may have made the kind 2 or 3, and those get no road bit.
  if (kind == 1 || kind == 4) {
    for (int32_t dx = -3; dx <= 3; ++dx)
      for (int32_t dy = -3; dy <= 3; ++dy) {
        if (std::max(std::abs(dx), std::abs(dy)) != 3) continue;
        const uint8_t vertexKind = map.MapVertices(x + dx, y + dy).VertexKind;
        if (vertexKind == 5 || vertexKind == 6) set(ArenaRoad);
      }
  }
  // Taken after the town and village rules, so it covers the kinds they assign as well.
  const bool plain = kind >= 1 && kind <= 4;
  for (int32_t b = 1; b <= map.MapBuildingCount && size_t(b) < map.MapBuildings.size(); ++b) {
    const TMapBuilding& building = map.MapBuildings[size_t(b)];
    if (PF_Distance(x, y, building.CellX, building.CellZ) >= BattleTerrain_FeatureReach) continue;
    switch (building.BuildingType) {
      case KindCastle:
      case KindFort:
      case KindMonastery:
        if (plain) set(ArenaCastle);
        break;
      case KindChurch:
      case KindChapel:
        if (plain) set(ArenaChurch);
        break;
      case KindVillage:
        if (kind == 1 || kind == 2 || kind == 4 || kind == 12) set(ArenaVillage);
        break;
      case KindFarm:
        if (plain || kind == 12) set(ArenaMill);
        break;
      case KindTavern:
        if (kind == 1 || kind == 3 || kind == 4) set(ArenaTavern);
        break;
      case KindHouse:
        if (kind == 10) set(ArenaHouse);
        break;
      case KindPort:
        // The parity of the building's row picks one of the two ships, so the same port gives the
        // same one each time.
        if (kind == 10) set(building.CellZ % 2 == 0 ? ArenaGalere : ArenaKogg);
        break;
      case KindRuin:
        if (plain) set(ArenaRuins);
        break;
      case KindBridge:
        if (kind == 12) {
          set(ArenaBridge);
          set(ArenaIsland);
        }
        break;
      default:
        break;
    }
  }
  terrain.SceneKind = kind;
  terrain.SceneFeatures = features;
}

void Battle_SampleTerrain(const TMapState& map, int32_t x, int32_t y, TBattleTerrain& terrain) {
  Battle_SampleTerrain(map, x, y, terrain, GameData().ArenaSkipKinds);
}

std::string_view BattleScene_Name(uint8_t kind) {
  static constexpr std::string_view names[17] = {
      "",       "Plain", "PlainTown", "PlainVillage", "PlainWild", "Castle", "Tower", "Ruins", "PineForest",
      "Forest", "Swamp", "Forest",    "Lake",         "Lake",      "Lake",   "Ruins", ""};
  // The views point at string literals and stay valid for the whole run; a kind of 17 or more
  // gives an empty view instead of reading past the table.
  return kind < 17 ? names[kind] : std::string_view();
}
