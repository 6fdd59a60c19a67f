/*
 * Pins down how a point of the campaign map turns into a battle scene, which is a scene kind plus
 * a mask of features. The fixture borrows one shared map, empties it and gives it a side of 256,
 * and each test then lays its own vertices, buildings and covering numbers. Sample runs the whole
 * choice through Battle_SampleTerrain, while two tests call Battle_TerrainScores and
 * Battle_ChooseSceneKind directly to check the numbers beneath it. Vertex kinds and scene kinds
 * are separate numberings: ground of vertex kind 10 gives scene 8.
 */
#include <gtest/gtest.h>

#include "campaign/BattleTerrain.h"
#include "gamedata/Global/GameData.h"
#include "tests/campaign/CampaignTestSupport.h"

namespace {

struct BattleTerrainTest : ::testing::Test {
  TMapState& Map = SharedTestMap();

  // The map is shared and outlives a test, so whatever an earlier one left is wiped here. The
  // count has to return to 0 too, because AddBuilding numbers from it.
  BattleTerrainTest() {
    Map.MapVertices.Clear();
    Map.MapBuildings.Clear();
    Map.MapBuildingCount = 0;
    Map.MapInitRecord = {};
    Map.MapInitRecord.MapSide = 256;
  }
  ~BattleTerrainTest() override { Map.MapVertices.Clear(); }

  void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t kind) {
    for (int32_t x = x0; x <= x1; ++x)
      for (int32_t y = y0; y <= y1; ++y) Map.MapVertices(x, y).VertexKind = kind;
  }
  // A building of the kind and model category standing on (x, y).
  int32_t AddBuilding(uint8_t kind, int32_t category, int16_t x, int16_t y) {
    // Numbers start at 1, since 0 on a vertex stands for no building.
    const int32_t b = ++Map.MapBuildingCount;
    TMapBuilding& building = Map.MapBuildings[size_t(b)];
    building.BuildingType = kind;
    building.Category = category;
    building.CellX = x;
    building.CellZ = y;
    return b;
  }
  void Cover(int32_t x, int32_t y, int32_t b) { Map.MapVertices(x, y).CoveringBuilding = uint16_t(b); }
  TBattleTerrain Sample(int32_t x, int32_t y) {
    // Starts from junk values, so that a kind or mask of 0 proves the call wrote both even for a
    // rejected point.
    TBattleTerrain terrain{99, 0xFFFF};
    Battle_SampleTerrain(Map, x, y, terrain, DefaultArenaSkipKinds);
    return terrain;
  }
  static bool Has(const TBattleTerrain& terrain, uint8_t feature) {
    return (terrain.SceneFeatures >> feature) & 1u;
  }
};

TEST_F(BattleTerrainTest, PointsNearAnEdgeAreNotSampled) {
  // Kind 0 marks a rejected point. With a side of 256 the accepted coordinates run from 11 to 245,
  // and one coordinate outside that range is enough to reject.
  struct {
    int32_t x, y;
    uint8_t kind;
  } cases[] = {{10, 100, 0}, {100, 10, 0}, {246, 100, 0}, {100, 246, 0}, {11, 11, 1}, {245, 245, 1}};
  for (const auto& c : cases) {
    const TBattleTerrain terrain = Sample(c.x, c.y);
    EXPECT_EQ(terrain.SceneKind, c.kind) << c.x << ", " << c.y;
    if (c.kind == 0) {
      EXPECT_EQ(uint16_t(terrain.SceneFeatures), 0);
    }
  }
}

TEST_F(BattleTerrainTest, ChoiceKeepsTheSelectionSortsTieOrderAndSkipsUnavailableKinds) {
  // Equal scores go to the lower kind in these rows, and no scores at all give kind 1. In the
  // fourth row 13 leads with 90 but is skipped, and 8 then beats 12 at 40 each; in the fifth both
  // 11 and 14 are skipped, which leaves 9 with only 20.
  struct {
    std::vector<std::pair<int, int64_t>> scores;  // kind, score
    uint8_t kind;
  } cases[] = {
      {{}, 1},
      {{{1, 5}, {4, 5}}, 1},
      {{{4, 5}, {10, 5}}, 4},
      {{{13, 90}, {12, 40}, {8, 40}}, 8},
      {{{11, 50}, {14, 60}, {9, 20}}, 9},
      {{{2, 0}, {7, 3}}, 7},
  };
  for (const auto& c : cases) {
    int64_t scores[16] = {};
    for (const auto& [kind, score] : c.scores) scores[kind - 1] = score;
    EXPECT_EQ(Battle_ChooseSceneKind(scores, DefaultArenaSkipKinds), c.kind);
  }
}

TEST_F(BattleTerrainTest, VertexCountsScoreTheirKinds) {
  // A disc of 16 around (100, 100) has 745 vertices at most; a square of kind 3 inside it.
  Fill(98, 98, 100, 100, 3);  // 9 vertices, all within 6
  int64_t scores[16];
  Battle_TerrainScores(Map, 100, 100, scores);
  EXPECT_EQ(scores[9], 14) << "1.5 x 9 = 13.5 rounds to even";
  // This square also overwrites the nine vertices of kind 3 laid above.
  Fill(90, 90, 110, 110, 7);
  Battle_TerrainScores(Map, 100, 100, scores);
  // The 441 vertices of the square all lie within 16 (its corner is at 15): 89 nearer than 6 and
  // 220 at 6..10, so 1.3 x 441 + 4 x 89 + 2 x 220 = 1369.3.
  EXPECT_EQ(scores[0], 1369);
  EXPECT_EQ(Sample(100, 100).SceneKind, 1);
  Fill(84, 84, 116, 116, 10);
  EXPECT_EQ(Sample(100, 100).SceneKind, 8);
  // The disc of reach 16 holds 749 vertices, all of kind 10: x 3 while the point itself is forest.
  Battle_TerrainScores(Map, 100, 100, scores);
  EXPECT_EQ(scores[7], 3 * 749);
  Map.MapVertices(100, 100).VertexKind = 9;
  Battle_TerrainScores(Map, 100, 100, scores);
  EXPECT_EQ(scores[7], 1122) << "x 1.5 of the 748 left";
  EXPECT_EQ(scores[10], 2) << "1.5 x 1 = 1.5 rounds to even";
}

TEST_F(BattleTerrainTest, BuildingUnderThePointDecidesWhenItOutscoresTheTerrain) {
  Fill(84, 84, 116, 116, 8);
  const int32_t castle = AddBuilding(1, 2, 100, 100);  // CastleBig
  Cover(100, 100, castle);
  EXPECT_EQ(Sample(100, 100).SceneKind, 5);
  // The castle stays in the building list at the same cell, but the vertex now names the bridge,
  // and only the named building counts as standing under the point.
  const int32_t bridge = AddBuilding(18, 31, 100, 100);
  Cover(100, 100, bridge);
  const TBattleTerrain overBridge = Sample(100, 100);
  EXPECT_EQ(overBridge.SceneKind, 4) << "kind 13 scores best but is not available";
  EXPECT_FALSE(Has(overBridge, ArenaBridge));
  Fill(84, 84, 116, 116, 1);
  const TBattleTerrain lake = Sample(100, 100);
  EXPECT_EQ(lake.SceneKind, 12);
  EXPECT_TRUE(Has(lake, ArenaBridge));
  EXPECT_TRUE(Has(lake, ArenaIsland));
}

TEST_F(BattleTerrainTest, TownWithinSixtyFourMakesAPlainATown) {
  AddBuilding(0, 1, 163, 100);
  EXPECT_EQ(Sample(100, 100).SceneKind, 2);
  // At 163 the town is 63 away and counts; at 164 it is exactly 64 away and no longer does, so the
  // limit itself is excluded.
  Map.MapBuildings[1].CellX = 164;
  EXPECT_EQ(Sample(100, 100).SceneKind, 1);
}

TEST_F(BattleTerrainTest, VillageOnTheRingMakesAVillageEvenNearATown) {
  AddBuilding(0, 1, 110, 100);
  const int32_t village = AddBuilding(6, 12, 140, 140);
  // The village's own cell is far off. It is found through the covering number on a ring vertex,
  // here 6 right and 6 up of the point.
  Cover(106, 94, village);
  EXPECT_EQ(Sample(100, 100).SceneKind, 3);
  Cover(106, 94, 0);
  Cover(105, 94, village);
  EXPECT_EQ(Sample(100, 100).SceneKind, 2) << "only every second vertex of the ring counts";
}

TEST_F(BattleTerrainTest, RoadAndNearbyBuildingsSetFeatures) {
  Map.MapVertices(103, 101).VertexKind = 5;
  AddBuilding(4, 8, 130, 100);   // church at 30
  AddBuilding(2, 5, 100, 132);   // fort at 32: too far
  AddBuilding(8, 13, 100, 80);   // tavern
  AddBuilding(12, 16, 90, 100);  // port: only by the swamp
  const TBattleTerrain plain = Sample(100, 100);
  EXPECT_EQ(plain.SceneKind, 1);
  EXPECT_EQ(uint16_t(plain.SceneFeatures), (1u << ArenaRoad) | (1u << ArenaChurch) | (1u << ArenaTavern));

  // The fill also wipes the road vertex at (103, 101). Church and tavern still stand in reach, yet
  // the exact mask below shows that the swamp scene takes neither of them.
  Fill(84, 84, 116, 116, 3);
  AddBuilding(12, 16, 91, 101);
  const TBattleTerrain swamp = Sample(100, 100);
  EXPECT_EQ(swamp.SceneKind, 10);
  EXPECT_EQ(uint16_t(swamp.SceneFeatures), (1u << ArenaGalere) | (1u << ArenaKogg));
}

TEST_F(BattleTerrainTest, SceneNames) {
  EXPECT_EQ(BattleScene_Name(1), "Plain");
  EXPECT_EQ(BattleScene_Name(8), "PineForest");
  EXPECT_EQ(BattleScene_Name(12), "Lake");
  // Kinds without a name give an empty text, even one as far out as 200.
  EXPECT_EQ(BattleScene_Name(16), "");
  EXPECT_EQ(BattleScene_Name(200), "");
}

}  // namespace
