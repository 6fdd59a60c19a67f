// The relief brush: level targets, smoothing, noise, the water surface, the int16 limits, the
// chunks it repairs (and only those), the path grid at the border, and the items it re-seats.
#include <gtest/gtest.h>

#include <cmath>

#include "campaign/PathGrid.h"
#include "editor/LandscapeEdit/BrushRelief.h"
#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "tests/editor_brushes/BrushReliefTestSupport.h"

namespace {

using namespace brushtest;

// Fixture on a map of 256 cells a side with six known levels. Levels are in world units while
// cells store hundredths as int16, so A192 = 5 is height 500; the vertices hold the same height as
// a float in world units.
class BrushRelief : public TBrushFixture {
 protected:
  void SetUp() override {
    StartBrushes(256);
    Levels(1, 2, 5, 8, 12, 16);
  }
};

TEST_F(BrushRelief, LevelKindsStopAtTheirTargetAndLeaveWhatLiesPastIt) {
  // A192 = 5 world units = height 500. Rows run from 350 to 650 across the disc.
  struct Case {
    // For a kind with a target, mode 2 raises up to it, mode 1 lowers down to it, mode 3 takes off
    // a share of the excess and mode 4 sets lower ground to it. With force 50, mode 3 turns 560
    // into 530; 501 stays, since nearbyint rounds 0.5 to the even 0, while 503 loses 2.
    int32_t kind, mode, force;
    int32_t (*want)(int32_t h);
  } cases[] = {
      {3, 2, 100, [](int32_t h) { return h < 500 ? std::min(h + 100, 500) : h; }},
      {3, 1, 100, [](int32_t h) { return h > 500 ? std::max(h - 100, 500) : h; }},
      {3, 3, 50, [](int32_t h) { return h >= 500 ? h - int32_t(std::nearbyint((h - 500) / 2.0)) : h; }},
      {3, 4, 100, [](int32_t h) { return h <= 500 ? 500 : h; }},
      // A120 = height 100: everything here lies above it.
      {1, 2, 100, [](int32_t h) { return h; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.mode));
    // At the centre, x = 120 gives 490 plus 0 to 2, so the disc holds ground on both sides of 500
    // and one stroke tests both the change and the stop.
    Heights([](int32_t x, int32_t z) { return 350 + (x - 100) * 7 + z % 3; });
    // The stroke edits the map in place, so the expected heights have to come from a copy made
    // before it.
    const auto before = std::make_unique<TMapState>(*map_);
    brush_.Force = c.force;
    Brush_Relief(tool_, brush_, 120, 130, 20, c.kind, c.mode, 10, false, true);
    // The scan reaches five cells past the radius, so a stroke that spills over its rim fails as
    // well.
    for (int32_t x = 95; x <= 145; ++x)
      for (int32_t z = 105; z <= 155; ++z) {
        const int32_t h = before->MapCells(x, z).Height;
        // The rim belongs to the disc: (140, 130) is at 20 x 20 = 400 and changes, (140, 131) is
        // at 401 and stays.
        const bool inDisc = (x - 120) * (x - 120) + (z - 130) * (z - 130) <= 400;
        ASSERT_EQ(Height(x, z), inDisc ? c.want(h) : h) << x << "," << z;
        // Cell and vertex keep the same height twice and must change together.
        ASSERT_EQ(+map_->MapVertices(x, z).Position[1], float(Height(x, z)) / 100);
      }
  }
}

TEST_F(BrushRelief, SmoothingMovesBothSidesToTheMeanAndLeavesEvenGround) {
  struct Case {
    int32_t (*height)(int32_t x, int32_t z);
    bool even;
  } cases[] = {{[](int32_t x, int32_t z) { return (x * 31 + z * 17) % 400; }, false},
               {[](int32_t, int32_t) { return 420; }, true}};
  for (const Case& c : cases) {
    Heights(c.height);
    const auto before = std::make_unique<TMapState>(*map_);
    Brush_Relief(tool_, brush_, 100, 100, 8, 8, 2, 10, false, true);
    // The mean is taken over the old heights of the cells in the disc, with the rim at 8 x 8 = 64
    // included.
    int64_t sum = 0, count = 0;
    for (int32_t x = 92; x <= 108; ++x)
      for (int32_t z = 92; z <= 108; ++z)
        if ((x - 100) * (x - 100) + (z - 100) * (z - 100) <= 64)
          sum += before->MapCells(x, z).Height, ++count;
    // Heights are whole numbers, so the limits are the mean rounded outwards: with a mean of
    // 199.4, higher ground may sink to 199 and lower ground may rise to 200.
    const double mean = double(sum) / double(count);
    for (int32_t x = 92; x <= 108; ++x)
      for (int32_t z = 92; z <= 108; ++z) {
        const int32_t h = before->MapCells(x, z).Height, now = Height(x, z);
        if (c.even) {
          // Ground that already equals its mean must not drift, not even by a rounding step.
          ASSERT_EQ(now, h);
        } else if (h > mean) {  // towards the mean and never past it
          ASSERT_TRUE(now <= h && now >= std::floor(mean)) << x << "," << z;
        } else {
          ASSERT_TRUE(now >= h && now <= std::ceil(mean)) << x << "," << z;
        }
      }
  }
}

TEST_F(BrushRelief, StampZeroIsTheEditorsNoiseWithoutLevelTargets) {
  // One below the A192 target of 500. Kind 3 in mode 2 would stop there with another stamp, so a
  // result above 500 shows that the target is ignored.
  Heights([](int32_t, int32_t) { return 499; });
  EdRandom_SetSeed(12345);
  brush_.Force = 60;
  Brush_Relief(tool_, brush_, 50, 60, 3, 3, 2, 0, false, true);
  // The same seed replays the stroke's random numbers. The loops must visit the cells in the
  // brush's own order, x outside and z inside, or each number would land on another cell.
  EdRandom_SetSeed(12345);
  bool above = false;
  for (int32_t i = -3; i <= 3; ++i)
    for (int32_t j = -3; j <= 3; ++j) {
      // Skipped before any draw: cells outside the disc use up no random numbers, and drawing for
      // them would shift the rest of the sequence.
      if (i * i + j * j > 9) continue;
      // Two draws for each cell, in this order, since their difference carries the sign.
      const long double first = EdRandom_Real(), second = EdRandom_Real();
      // The difference is rounded to ten-thousandths before the force is applied: 0.25 becomes
      // 2500, then 60 x 2500 / 10000 = 15, and the height is 514.
      const double s = std::nearbyint((first - second) * 10000);
      const int32_t want = 499 + int32_t(std::nearbyint(60 * s / 10000));
      EXPECT_EQ(Height(50 + i, 60 + j), want) << i << "," << j;
      above = above || want > 500;
    }
  EXPECT_TRUE(above);  // the A192 target did not hold the noise
}

TEST_F(BrushRelief, TheWaterStrokeBlendsBetweenTheLevelsOrStepsTheSurface) {
  // A180 = 2, A192 = 5, A384 = 16 (world units).
  struct Case {
    int32_t kind, mode, force;
    bool high;
    // Start and result are in hundredths. Half force from 0 towards (5 - 2) x 100 = 300 gives 150.
    // With "high", force 0 gives 3 x 16 = 48 units, or 4800, and full force 48 - 2 = 46 units, or
    // 4600.
    int32_t start, want;
  } cases[] = {
      {3, 2, 50, false, 0, 150},                                      // between 0 and A192 - A180
      {3, 1, 100, false, 350, 300},                                   // lowers, not below A192 - A180
      {3, 1, 100, false, 250, 250},     {6, 2, 100, false, 0, 1400},  // A384 - A180
      {6, 4, 0, true, 0, 4800},  // "high": the blend starts at its lower level, 3 x A384
      {6, 4, 100, true, 0, 4600},       {7, 2, 30, false, 10, 40},  // no levels: a step by the force
      {7, 2, 100, false, 32767, 32767}, {9, 1, 100, false, -32700, -32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.mode) + "/" + std::to_string(c.force));
    for (int32_t x = 60; x <= 80; ++x)
      for (int32_t z = 60; z <= 80; ++z) map_->MapCells(x, z).WaterHeight = int16_t(c.start);
    brush_.Force = c.force;
    // The last argument chooses the surface: false works on the water, true in the other tests on
    // the ground. The ground height checked below must therefore stay 0.
    Brush_Relief(tool_, brush_, 70, 70, 4, c.kind, c.mode, 10, c.high, false);
    // (72, 71) is inside the disc, as 4 + 1 = 5 is within 4 x 4 = 16; (75, 70) at 25 is outside.
    EXPECT_EQ(+map_->MapCells(72, 71).WaterHeight, c.want);
    EXPECT_EQ(+map_->MapVertices(72, 71).WaterHeight, float(c.want) / 100);
    EXPECT_EQ(+map_->MapCells(75, 70).WaterHeight, c.start);  // outside the disc
    EXPECT_EQ(+map_->MapCells(72, 71).Height, 0);
  }
}

TEST_F(BrushRelief, HeightsStopAtTheInt16LimitsAndTheStrokeCompletes) {
  struct Case {
    // 32700 + 100 would be 32800 and -32700 - 100 would be -32800, both past int16. The force of
    // 100000 also overshoots from a height already at its limit.
    int32_t start, kind, mode, force, want;
  } cases[] = {{32700, 1, 2, 100, 32767},
               {-32700, 3, 1, 100, -32768},
               {32767, 1, 2, 100000, 32767},
               {-32768, 3, 3, 100000, -32768}};
  // With targets this far off, only the int16 range can stop a height. In hundredths 1e9 is 1e11,
  // which does not fit an int32 either.
  Levels(1e9f, 2, -1e9f, 8, 12, 16);  // A120 far above and A192 far below any height
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    // Flat ground first, so that normals and meshes are derived from ordinary heights before the
    // raw cells are overwritten.
    Heights([&](int32_t, int32_t) { return 0; });
    // Below what a loaded map keeps, so set after the terrain pass.
    for (int32_t x = 100; x <= 156; ++x)
      for (int32_t z = 100; z <= 156; ++z) map_->MapCells(x, z).Height = int16_t(c.start);
    brush_.Force = c.force;
    Brush_Relief(tool_, brush_, 128, 128, 20, c.kind, c.mode, 10, false, true);
    // Both diameters are checked from rim to rim, which shows that the stroke ran to its end and
    // did not break off at the first limit.
    for (int32_t d = -20; d <= 20; ++d) {
      ASSERT_EQ(Height(128 + d, 128), c.want) << d;
      ASSERT_EQ(Height(128, 128 + d), c.want) << d;
    }
  }
}

TEST_F(BrushRelief, EachDirtyChunkIsListedOnceAndAtMostFour) {
  // The map is cut into 4 x 4 chunks of 64 cells, counted from 1 with z running fastest: x / 64 *
  // 4 + z / 64 + 1, so (100, 100) is 4 + 1 + 1 = 6. Coordinate 256 counts as the last chunk. The
  // order is checked too: the centre's chunk, its neighbour in x, the one in z, then the diagonal
  // one.
  struct Case {
    int32_t x, z, r;
    std::vector<int32_t> want;
  } cases[] = {{100, 100, 5, {6}},
               {64, 64, 20, {6, 2, 5, 1}},
               {0, 0, 20, {1}},
               {256, 256, 20, {16}},
               {256, 0, 21, {13}},
               {70, 0, 0, {5}},
               {30, 250, 20, {4}},
               {63, 150, 20, {3, 7}},
               {200, 150, 20, {15, 11}},
               // The disc's last row is the first of the next chunk: both show it.
               {84, 100, 20, {6, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.z) + " r" + std::to_string(c.r));
    Brush_Relief(tool_, brush_, c.x, c.z, c.r, 8, 2, 10, false, true);
    EXPECT_EQ(DirtyChunks(), c.want);
  }
}

TEST_F(BrushRelief, TouchedChunksShowTheirNewGroundAndNoOtherChunkIsRebuilt) {
  Heights([](int32_t x, int32_t z) { return (x * 13 + z * 7) % 900 + 200; });
  // A change the brush knows nothing of, in the last chunk: its meshes must stay as they were.
  for (int32_t x = 200; x <= 256; ++x)
    for (int32_t z = 200; z <= 256; ++z)
      map_->MapCells(x, z).Height = 3000, map_->MapVertices(x, z).Position[1] = 30;
  struct Case {
    int32_t x, z;
    std::vector<int32_t> touched;
  } cases[] = {{64, 64, {6, 2, 5, 1}}, {100, 30, {5}}, {130, 70, {10, 6, 9, 5}}, {84, 100, {6, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.z));
    // The strokes add up, and the shown meshes are not rebuilt between cases, so earlier repairs
    // must still hold in later ones.
    Brush_Relief(tool_, brush_, c.x, c.z, 20, 7, 2, 10, false, true);
    ASSERT_EQ(DirtyChunks(), c.touched);
    TLandCells whole;
    // A fresh build of the whole map is the yardstick. It contains the tampered ground of chunk
    // 16, which the shown meshes must lack.
    Cells_BuildLand(whole, *map_, terrain_.LandCellsPerRow, host_);
    for (int32_t k = 1; k <= 16; ++k) {
      // The tampered chunk shows its old ground: it was not rebuilt.
      EXPECT_EQ(ChunkAsBuilt(whole, k), k != 16) << k;
    }
  }
}

TEST_F(BrushRelief, TreesFollowTheGroundInTheForestMeshes) {
  // Oaks in and beside a wide disc, in the forest meshes of the view.
  OakModel();
  // Four spots are within 20 of the centre, the farthest at 17. The fifth is at 22 and must keep
  // its height.
  const int32_t spots[][2] = {{100, 100}, {117, 100}, {100, 83}, {110, 110}, {100, 122}};
  for (const auto& at : spots) {
    // Trees are numbered from 1, so the count is raised first and then used as the index.
    const int32_t t = ++map_->MapTreeCount;
    TMapTree& tree = map_->MapTrees[size_t(t)];
    tree.X = float(at[0]), tree.Z = float(at[1]), tree.Scale = 1, tree.Kind = 4;
    tree.Block = Land_CellIndex16(*map_, tree.X, tree.Z);
    // The vertex stores the tree's number, so tree and ground refer to each other.
    map_->MapVertices(at[0], at[1]).Tree = uint16_t(t);
  }
  const TForestInputs inputs{map_.get(), &world_, tool_.DefTreeScale, nullptr};
  TForestCells forest;
  Cells_BuildForest(forest, inputs, terrain_.ForestCellsPerRow, terrain_.LandCellsPerRow, host_);
  // The stroke reaches the forest meshes through this pointer, so it is set after they are built
  // and before the brush runs.
  tool_.View.Forest = &forest;
  Brush_Relief(tool_, brush_, 100, 100, 20, 2, 2, 10, false, true);
  for (int32_t t = 1; t <= map_->MapTreeCount; ++t) {
    const TMapTree& tree = map_->MapTrees[size_t(t)];
    EXPECT_EQ(+tree.Y, +map_->MapVertices(int32_t(tree.X), int32_t(tree.Z)).Position[1]) << t;
  }
  EXPECT_EQ(+map_->MapTrees[1].Y, 1);  // raised by the stroke
  EXPECT_EQ(+map_->MapTrees[5].Y, 0);  // outside the disc
  TForestCells whole;
  // Built from the map after the stroke, so these meshes hold the trees at their new heights and
  // serve as the expected result.
  Cells_BuildForest(whole, inputs, terrain_.ForestCellsPerRow, terrain_.LandCellsPerRow, host_);
  for (int32_t f = 1; f <= whole.ForestCellCount; ++f)
    for (auto slots : {&TForestCells::PlantFoliageMeshes, &TForestCells::PlantTrunkMeshes}) {
      const T3D_Mesh* shown = render_.Mesh_Get((forest.*slots)[size_t(f)]);
      const T3D_Mesh* fresh = render_.Mesh_Get((whole.*slots)[size_t(f)]);
      // Both builds must agree on whether a cell has a mesh at all. The assertion ends the test
      // before a missing one could be dereferenced below.
      ASSERT_EQ(shown != nullptr, fresh != nullptr) << f;
      if (fresh) {
        EXPECT_EQ(shown->VertexBlock, fresh->VertexBlock) << f;
      }
    }
}

TEST_F(BrushRelief, NormalsOfTheDiscAreWhatAWholeRecomputeGives) {
  Heights([](int32_t x, int32_t z) { return (x * 13 + z * 7) % 300; });
  for (const int32_t r : {1, 7, 20}) {
    SCOPED_TRACE(r);
    Brush_Relief(tool_, brush_, 90, 140, r, 2, 2, 10, false, true);
    // Copied before the next call, which overwrites the normals in the map that the stroke has
    // just changed.
    const auto stroked = std::make_unique<TMapState>(*map_);
    Land_CalkTexturesAndNormals(*map_, terrain_);
    // Only directions are compared: both normals are brought to unit length first, so a difference
    // in length does not count.
    auto unit = [](const TMapVertex& v) {
      return Vec3_Normalize(Vec3_Make(v.Normal[0], v.Normal[1], v.Normal[2]));
    };
    for (int32_t x = 90 - r; x <= 90 + r; ++x)
      for (int32_t z = 140 - r; z <= 140 + r; ++z) {
        if ((x - 90) * (x - 90) + (z - 140) * (z - 140) > r * r) continue;
        const TVec3 a = unit(stroked->MapVertices(x, z)), b = unit(map_->MapVertices(x, z));
        ASSERT_NEAR(a.x, b.x, 1e-5) << x << "," << z;
        ASSERT_NEAR(a.y, b.y, 1e-5) << x << "," << z;
        ASSERT_NEAR(a.z, b.z, 1e-5) << x << "," << z;
      }
  }
}

TEST_F(BrushRelief, ObjectsAndBuildingsStandOnTheNewGroundButBridgesStay) {
  Heights([](int32_t, int32_t) { return 100; });
  const int32_t object = AddObject(1, {50.2f, 1, 50});
  const float lift = 0.25f;
  // The object's height above the ground is kept as a float in raw bytes, hence memcpy. The stroke
  // must add it to the new ground and not drop the object onto it.
  std::memcpy(map_->MapObjects[size_t(object)].Carried48, &lift, sizeof lift);
  // The height comes from the nearest vertex, not the truncated one: x = 49.6 belongs to vertex
  // 50, which the check below reads.
  const int32_t house = AddBuilding(3, {49.6f, 1, 51});
  const int32_t bridge = AddBuilding(31, {51, 1, 49});
  const int32_t away = AddBuilding(3, {-5, 1, 51});  // off the map: left alone
  Brush_Relief(tool_, brush_, 50, 50, 5, 4, 2, 10, false, true);
  const float ground = map_->MapVertices(50, 50).Position[1];
  // If the stroke had left the ground at 1, the checks below could not tell objects that moved
  // from those that stayed.
  ASSERT_NE(ground, 1);
  EXPECT_EQ(+map_->MapObjects[size_t(object)].Y, ground + lift);
  EXPECT_EQ(+map_->MapBuildings[size_t(house)].Y, +map_->MapVertices(50, 51).Position[1]);
  EXPECT_EQ(+map_->MapBuildings[size_t(bridge)].Y, 1);
  EXPECT_EQ(+map_->MapBuildings[size_t(away)].Y, 1);
}

TEST_F(BrushRelief, EveryStrokeMarksTheDocumentFirstAndStopsTheView) {
  int32_t marks = 0;
  // The callback runs inside the stroke and looks at the centre height at that moment. A mark set
  // after the change would see a height other than 0.
  tool_.SetModified = [&] {
    ++marks;
    EXPECT_EQ(Height(10, 10), 0);  // before any change
  };
  Brush_Relief(tool_, brush_, 10, 10, 3, 2, 2, 10, false, true);
  EXPECT_EQ(marks, 1);
  EXPECT_FALSE(tool_.ViewReady);
  EXPECT_NE(Height(10, 10), 0);
}

TEST_F(BrushRelief, StrokesAtEveryCornerAndEdgeKeepToTheMapAndClampTheRadius) {
  Heights([](int32_t x, int32_t z) { return (x * 5 + z * 3) % 700; });
  const int32_t spots[][2] = {{0, 0},   {256, 0}, {0, 256},   {256, 256},
                              {128, 0}, {0, 128}, {256, 128}, {128, 256}};
  // Nothing is compared here; the strokes only have to complete at the map's limits. The formulas
  // vary the other arguments with the kind: modes 1 to 4, stamps 0 to 50, ground for even kinds
  // and water for odd ones.
  for (const auto& at : spots)
    for (int32_t kind = 1; kind <= 9; ++kind)
      for (const int32_t r : {0, 20, 21})
        Brush_Relief(tool_, brush_, at[0], at[1], r, kind, 1 + kind % 4, 10 * (kind % 6), kind == 6,
                     kind % 2 == 0);
  // A radius past the stamps strokes as 20, none as 1.
  for (const auto& [asked, held] : {std::pair{21, 20}, std::pair{0, 1}, std::pair{-4, 1}}) {
    // The map is put back between the two strokes, so both start from the same ground and differ
    // only in the radius asked for.
    const auto start = std::make_unique<TMapState>(*map_);
    Brush_Relief(tool_, brush_, 128, 128, asked, 7, 2, 10, false, true);
    const auto asWanted = std::make_unique<TMapState>(*map_);
    *map_ = *start;
    Brush_Relief(tool_, brush_, 128, 128, held, 7, 2, 10, false, true);
    EXPECT_TRUE(map_->MapCells == asWanted->MapCells) << asked;
  }
  // Off the map: nothing happens.
  const auto before = std::make_unique<TMapState>(*map_);
  int32_t marks = 0;
  tool_.SetModified = [&] { ++marks; };
  // Vertices run from 0 to 256, so -1 and 257 are the first values outside. 1 << 30 is so large
  // that its square overflows an int32. A refused stroke must not mark the document either.
  for (const auto& at : {std::pair{-1, 5}, std::pair{5, 257}, std::pair{1 << 30, 0}})
    Brush_Relief(tool_, brush_, at.first, at.second, 20, 7, 2, 10, false, true);
  EXPECT_TRUE(map_->MapCells == before->MapCells);
  EXPECT_EQ(marks, 0);
}

// Path grid blocks touching the 128-cell border are left whole; others are copied anew.
class BrushReliefPaths : public TBrushFixture {
 protected:
  // On a side of 512 a border of 128 leaves the cells from 128 to 384 inside; on 256 nothing would
  // remain.
  void SetUp() override { StartBrushes(512); }
};

// The refused discs do not reach the border themselves: with radius 4 they start at x = 156 and z
// = 136. It is the block around them that decides.
TEST_F(BrushReliefPaths, ChunksTouchingTheBorderLeaveThePathGridAlone) {
  struct Case {
    int32_t x, z;
    bool copied;
  } cases[] = {{160, 300, false}, {300, 140, false}, {224, 300, true}, {370, 200, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.z));
    PathMap_SetCellXY(paths_, c.x, c.z, 77);
    // Read back as the grid stores it, so the check does not depend on how 77 is encoded. A block
    // copied anew overwrites the mark; a block left alone keeps it.
    const uint16_t marked = Grid(c.x, c.z);
    Brush_Relief(tool_, brush_, c.x, c.z, 4, 7, 2, 10, false, true);
    if (c.copied)
      EXPECT_NE(Grid(c.x, c.z), marked);
    else
      EXPECT_EQ(Grid(c.x, c.z), marked);
  }
}

}  // namespace
