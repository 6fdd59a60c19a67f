// The texture brushes: one cell's blend, the entries' land, cliff and high-cliff rules, the ring
// painted at force 0, the automatic texturing's filters, and the chunks they repair.
#include <gtest/gtest.h>

#include <array>

#include "editor/LandscapeEdit/BrushTexture.h"
#include "editor/LandscapeEdit/Texturing.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "tests/editor_brushes/BrushReliefTestSupport.h"

namespace {

using namespace brushtest;
using TWeights = std::array<uint8_t, 16>;

// Builds a full set of sixteen weights from (slot, weight) pairs, leaving unnamed slots at 0.
// Slots must lie in 1 to 16, because slot 0 would write before the array; a slot named twice keeps
// its last weight.
TWeights Weights(std::initializer_list<std::pair<int32_t, uint8_t>> slots) {
  TWeights w{};
  for (const auto& [slot, weight] : slots) w[size_t(slot - 1)] = weight;
  return w;
}

// Supplies a map of side 256 and a small palette whose entries differ in the ground they may
// paint. Tests prepare weights and kinds directly in the cells, run a brush, then read back the
// weights and the paint mark. CellWeights and SetWeights convert between the cells' raw arrays and
// TWeights, so that one comparison covers all sixteen slots.
class BrushTexture : public TBrushFixture {
 protected:
  void SetUp() override {
    StartBrushes(256);
    Levels(1, 2, 5, 8, 12, 16);
    // Entries: 1 Road on land, 2 HardRock on cliffs, 3 Arable, 4 Swamp, 5 Dust on both, 17 the high cliffs.
    auto set = [&](int32_t entry, int32_t slot, bool land, bool mountain) {
      // Entries count from 1, so entry 17 sits at index 16. The two flags permit painting on land
      // and on cliffs.
      colours_.Palette[size_t(entry - 1)] = {slot, land, mountain};
    };
    set(1, TexRoad, true, false);
    set(2, TexHardRock, false, true);
    set(3, TexArable, true, false);
    set(4, TexSwamp, true, false);
    set(5, TexDust, true, true);
    set(17, TexGreenRock, false, true);
    set(6, 0, true, false);  // names no slot
    brush_.Textures = &colours_;
  }
  TWeights CellWeights(int32_t x, int32_t z) const {
    TWeights w;
    std::copy(std::begin(map_->MapCells(x, z).TextureWeights), std::end(map_->MapCells(x, z).TextureWeights),
              w.begin());
    return w;
  }
  void SetWeights(int32_t x, int32_t z, const TWeights& w) {
    std::copy(w.begin(), w.end(), map_->MapCells(x, z).TextureWeights);
  }
  // Reads 3 where a texture brush has painted and 0 where automatic texturing has replaced the
  // paint.
  uint8_t Mark(int32_t x, int32_t z) const { return map_->MapCells(x, z).Carried4[8]; }

  TTerrainColours colours_;
};

// Every old weight is scaled by the part the force leaves, the force goes to the painted slot, and
// then only that slot and the two strongest others stay. In the tie case 40, 40 and 20 halve to
// 20, 20 and 10; the 10 is dropped, and 50, 20 and 20 out of 90 become 56, 22 and 22.
TEST_F(BrushTexture, ACellKeepsThePaintedTextureAndTheTwoStrongestOthers) {
  // What is kept is then brought back to a sum of 100 by the vertex's texture layers.
  struct Case {
    const char* name;
    TWeights before;
    int32_t slot;
    double force;
    TWeights after;
  } cases[] = {
      {"full force", Weights({{1, 60}, {6, 40}}), 12, 100, Weights({{12, 100}})},
      {"above full force", Weights({{1, 60}, {6, 40}}), 12, 150, Weights({{12, 100}})},
      {"force 0", Weights({{1, 50}, {6, 30}, {7, 15}, {15, 5}}), 12, 0, Weights({{1, 62}, {6, 38}})},
      {"half, painted slot held", Weights({{6, 60}, {7, 30}, {8, 10}}), 6, 50,
       Weights({{6, 80}, {7, 15}, {8, 5}})},
      {"ties go to the lower slot", Weights({{2, 40}, {3, 40}, {4, 20}}), 12, 50,
       Weights({{12, 56}, {2, 22}, {3, 22}})},
      {"halves to even", Weights({{5, 25}, {9, 75}}), 12, 50, Weights({{12, 50}, {5, 12}, {9, 38}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetWeights(30, 40, c.before);
    // Cleared so that the 3 expected below can only come from this call, even at force 0.
    map_->MapCells(30, 40).Carried4[8] = 0;
    Brush_TextureCell(*map_, 30, 40, c.slot, c.force);
    EXPECT_EQ(CellWeights(30, 40), c.after);
    EXPECT_EQ(Mark(30, 40), 3);
  }
  // No such slot or cell: nothing changes.
  const auto before = std::make_unique<TMapState>(*map_);
  // Slots end at 16 and cells at 256, so 17 and 257 are the first values past each range.
  for (const auto& [x, z, slot] :
       {std::tuple{30, 40, 0}, std::tuple{30, 40, 17}, std::tuple{-1, 0, 12}, std::tuple{257, 3, 12}})
    Brush_TextureCell(*map_, x, z, slot, 100);
  EXPECT_TRUE(map_->MapCells == before->MapCells);
}

TEST_F(BrushTexture, EntriesPaintOnlyTheGroundTheirRulesAllow) {
  const TWeights sand = Weights({{1, 100}});
  struct Case {
    const char* name;
    int32_t entry;
    void (*ground)(TMapState& map);  // around cell (100, 100)
    bool painted;
  } cases[] = {
      {"land entry on flat land", 1, [](TMapState&) {}, true},
      {"cliff entry on flat land", 2, [](TMapState&) {}, false},
      {"cliff entry on a cliff", 2, [](TMapState& m) { m.MapCells(100, 100).Kind = BreakHill; }, true},
      {"land entry on a cliff", 1, [](TMapState& m) { m.MapCells(100, 100).Kind = BreakHill; }, false},
      {"arable on flat land", 3, [](TMapState&) {}, true},
      {"arable next to a cliff", 3, [](TMapState& m) { m.MapCells(101, 99).Kind = BreakFlat; }, false},
      {"arable on a slope", 3, [](TMapState& m) { m.MapCells(100, 100).Slope = 16; }, false},
      {"swamp on a slope", 4, [](TMapState& m) { m.MapCells(100, 100).Slope = 30; }, false},
      {"swamp on a slope under water", 4,
       [](TMapState& m) {
         m.MapCells(100, 100).Slope = 30;
         m.MapVertices(100, 100).WaterHeight = -1.5f;  // + A180 lies above the ground at 0
       },
       true},
      {"swamp beside a cliff above water", 4, [](TMapState& m) { m.MapCells(99, 100).Kind = BreakBeach; },
       false},
      {"swamp beside a cliff under water", 4,
       [](TMapState& m) {
         // The water is set at the cliff cell, not at the painted one: a submerged cliff neighbour
         // no longer keeps swamp away.
         m.MapCells(99, 100).Kind = BreakBeach;
         m.MapVertices(99, 100).WaterHeight = 1;
       },
       true},
      {"land-only entry on a cliff edge", 1, [](TMapState& m) { m.MapVertices(100, 100).CliffBorder = 1; },
       false},
      {"both-ways entry on a cliff edge", 5, [](TMapState& m) { m.MapVertices(100, 100).CliffBorder = 1; },
       true},
      {"entry naming no slot", 6, [](TMapState&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases share one map, so the kinds and slopes left by the case before must be cleared before
    // this case shapes its own ground.
    for (int32_t x = 97; x <= 103; ++x)
      for (int32_t z = 97; z <= 103; ++z)
        map_->MapCells(x, z).Kind = LandFlat, map_->MapCells(x, z).Slope = 0;
    Heights([](int32_t, int32_t) { return 0; });
    for (int32_t x = 98; x <= 102; ++x)
      for (int32_t z = 98; z <= 102; ++z) SetWeights(x, z, sand);
    c.ground(*map_);
    Brush_Texture(tool_, brush_, 100, 100, 1, c.entry);
    const int32_t slot = colours_.Palette[size_t(c.entry - 1)].Slot;
    // Weights is called only for painted cases. That matters for entry 6, whose slot 0 must not
    // reach it.
    EXPECT_EQ(CellWeights(100, 100), c.painted ? Weights({{slot, 100}}) : sand);
  }
}

TEST_F(BrushTexture, TheHighCliffEntryPaintsOnlyCliffsAmongHighCliffs) {
  // A384 = 16 world units: high means 1600 and more.
  struct Case {
    const char* name;
    int32_t low;  // the height of (51, 50)
    uint8_t kind;
    bool painted;
  } cases[] = {{"all high cliffs", 1600, BreakRock, true},
               {"a neighbour too low", 1599, BreakRock, false},
               {"a neighbour no cliff", 2000, LandRock, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Heights([](int32_t, int32_t) { return 2000; });
    for (int32_t x = 45; x <= 55; ++x)
      for (int32_t z = 45; z <= 55; ++z)
        map_->MapCells(x, z).Kind = BreakRock, SetWeights(x, z, Weights({{16, 100}}));
    // Must follow Heights, which sets this cell to 2000 as well. One hundredth below 1600 at a
    // single neighbour is enough to refuse the paint, and so is a high neighbour that is no cliff.
    map_->MapCells(51, 50).Height = int16_t(c.low);
    map_->MapCells(51, 50).Kind = c.kind;
    Brush_Texture(tool_, brush_, 50, 50, 1, 17);
    EXPECT_EQ(CellWeights(50, 50), c.painted ? Weights({{TexGreenRock, 100}}) : Weights({{16, 100}}));
  }
  // Flat land is never painted, however high.
  for (int32_t x = 45; x <= 55; ++x)
    for (int32_t z = 45; z <= 55; ++z) map_->MapCells(x, z).Kind = LandFlat;
  Heights([](int32_t, int32_t) { return 3000; });
  Brush_Texture(tool_, brush_, 50, 50, 3, 17);
  // Relies on the last case above being an unpainted one, which leaves slot 16 at 100 here.
  EXPECT_EQ(CellWeights(50, 50), Weights({{16, 100}}));
}

TEST_F(BrushTexture, TheRingPastTheRadiusKeepsItsTexturesAndIsMarkedAsPainted) {
  for (int32_t x = 80; x <= 120; ++x)
    for (int32_t z = 80; z <= 120; ++z)
      SetWeights(x, z, Weights({{1, 50}, {6, 30}, {7, 20}})), map_->MapCells(x, z).Carried4[8] = 0;
  brush_.Force = 100;
  Brush_Texture(tool_, brush_, 100, 100, 4, 1);
  struct Case {
    // The cells are chosen on both sides of each limit: the end of full force at radius - 1, the
    // ring around the radius, and the square that bounds the stroke. In the ring, force 0 still
    // drops the weakest texture, so 50 and 30 out of 80 become 62 and 38.
    int32_t x, z;
    TWeights after;
    uint8_t mark;
  } cases[] = {
      {103, 100, Weights({{TexRoad, 100}}), 3},             // d 3: full force
      {104, 100, Weights({{1, 62}, {6, 38}}), 3},           // d 4: the ring, force 0
      {103, 103, Weights({{1, 62}, {6, 38}}), 3},           // d 4.24
      {100, 105, Weights({{1, 50}, {6, 30}, {7, 20}}), 0},  // outside the square
      {104, 104, Weights({{1, 50}, {6, 30}, {7, 20}}), 0},  // d 5.66
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.z));
    EXPECT_EQ(CellWeights(c.x, c.z), c.after);
    EXPECT_EQ(Mark(c.x, c.z), c.mark);
  }
  // Between radius - 1 and radius the force falls off: d 3.61 paints at 39.4 (39, 30 and 18, to percent).
  EXPECT_EQ(CellWeights(102, 103), Weights({{TexRoad, 45}, {1, 34}, {6, 21}}));
}

TEST_F(BrushTexture, StrokesShowInEveryChunkThatHoldsAPaintedVertex) {
  // Uneven heights make neighbouring vertices differ, so a chunk repaired from the wrong place
  // would not match by chance.
  Heights([](int32_t x, int32_t z) { return (x * 13 + z * 7) % 900; });
  for (int32_t x = 60; x <= 110; ++x)
    for (int32_t z = 75; z <= 125; ++z) SetWeights(x, z, Weights({{1, 50}, {6, 30}, {7, 20}}));
  Brush_Texture(tool_, brush_, 84, 100, 20, 1);
  // The 16 chunks form four rows of four, each 64 units wide. Centre (84, 100) lies in row 1,
  // column 1, which is chunk 6; the disc reaches back to x 64, the border shared with chunk 2. In
  // z it spans 80 to 120 and touches no other column.
  EXPECT_EQ(DirtyChunks(), (std::vector<int32_t>{6, 2}));
  // The disc's last row, in the first row of chunk 6 and the closing row of chunk 2.
  EXPECT_EQ(CellWeights(64, 100), Weights({{1, 62}, {6, 38}}));
  EXPECT_EQ(CellWeights(65, 100), Weights({{TexRoad, 100}}));
  TLandCells whole;
  Cells_BuildLand(whole, *map_, terrain_.LandCellsPerRow, host_);
  // All chunks are compared, so this also catches a stroke that disturbs one it should have left
  // alone.
  for (int32_t k = 1; k <= 16; ++k) EXPECT_TRUE(ChunkAsBuilt(whole, k)) << k;
}

TEST_F(BrushTexture, AutomaticTexturingFollowsItsFilterWithinTheRadius) {
  // A step makes cliffs beside flat land; every cell starts hand-painted with Road.
  auto ground = [&] {
    Heights([](int32_t x, int32_t) { return x < 100 ? 0 : 1500; });
    for (int32_t x = 0; x <= 256; ++x)
      for (int32_t z = 0; z <= 256; ++z)
        SetWeights(x, z, Weights({{TexRoad, 100}})), map_->MapCells(x, z).Carried4[8] = 3;
  };
  ground();
  TGenContext context(*map_);
  Gen_LevelsAndCliffs(context, -1);
  Gen_TextureLandscape(context, -1, 0, 0, 0, 0);
  // Keeps the result of texturing the whole map as the reference: within its radius and filter,
  // the brush must give the same weights.
  const auto generated = std::make_unique<TMapState>(*map_);
  for (const int32_t filter : {22, 23, 24}) {
    SCOPED_TRACE(filter);
    ground();
    Brush_AutoTexture(tool_, brush_, 100, 40, 6, filter);
    int32_t cliffs = 0, land = 0;
    for (int32_t x = 90; x <= 110; ++x)
      for (int32_t z = 30; z <= 50; ++z) {
        const bool cliff = Land_IsCliffKind(map_->MapCells(x, z).Kind);
        const bool near = (x - 100) * (x - 100) + (z - 40) * (z - 40) <= 36;
        // Filter 22 takes all ground, 23 only what is no cliff, and 24 only cliffs. For 23 the
        // comparison reads true != cliff, for 24 false != cliff.
        const bool wanted = near && (filter == 22 || (filter == 23) != cliff);
        // Counted so that a filter cannot pass merely because the disc held no ground of its sort.
        cliffs += wanted && cliff, land += wanted && !cliff;
        const uint8_t* want = generated->MapCells(x, z).TextureWeights;
        if (wanted) {
          ASSERT_TRUE(std::equal(want, want + 16, map_->MapCells(x, z).TextureWeights)) << x << "," << z;
        } else {
          ASSERT_EQ(CellWeights(x, z), Weights({{TexRoad, 100}})) << x << "," << z;
        }
        // Automatic texturing clears the paint mark where it writes; cells it skips keep their 3.
        ASSERT_EQ(Mark(x, z), wanted ? 0 : 3) << x << "," << z;
      }
    EXPECT_EQ(cliffs > 0, filter != 23);
    EXPECT_EQ(land > 0, filter != 24);
  }
  // Another filter does nothing at all.
  const auto before = std::make_unique<TMapState>(*map_);
  // 21 and 25 are the nearest values on either side of the known filters.
  for (const int32_t filter : {0, 21, 25}) Brush_AutoTexture(tool_, brush_, 100, 40, 6, filter);
  EXPECT_TRUE(map_->MapCells == before->MapCells);
}

TEST_F(BrushTexture, StrokesAtEveryCornerAndEdgeKeepToTheMap) {
  int32_t marks = 0;
  tool_.SetModified = [&] { ++marks; };
  const int32_t spots[][2] = {{0, 0},   {256, 0}, {0, 256},   {256, 256},
                              {128, 0}, {0, 128}, {256, 128}, {128, 256}};
  for (const auto& at : spots)
    for (const int32_t r : {0, 20, 21}) {
      Brush_Texture(tool_, brush_, at[0], at[1], r, 5);
      Brush_AutoTexture(tool_, brush_, at[0], at[1], r, 22);
    }
  // Eight spots, three radii and two brushes make 48 strokes. Each reports exactly one change,
  // even at radius 0 or when cut off by the map's edge.
  EXPECT_EQ(marks, 48);
  // Radius 21 paints as 20: full force to 19, the ring from 20.
  Brush_Texture(tool_, brush_, 128, 128, 21, 5);
  // Unlimited, radius 21 would give full force at 20 units, and z 148 would turn to dust. There
  // the weights stay as they were, and only the mark shows that the ring reached it.
  EXPECT_EQ(CellWeights(128, 147), Weights({{TexDust, 100}}));
  EXPECT_EQ(CellWeights(128, 148), Weights({{1, 100}}));
  EXPECT_EQ(Mark(128, 148), 3);
}

}  // namespace
