// The road brush: texture, force and soft edge by width, the sunk road bed, a zero-length road,
// its minimap patch, chunk meshes against a whole rebuild, the path grid and bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/LandscapeEdit/BrushRoad.h"
#include "editor/LandscapeEdit/Texturing.h"
#include "engine/Tv6_Math/SmallMath.h"
#include "tests/editor_tools/ToolTestSupport.h"

namespace {

using namespace tooltest;

// Paints roads with Brush_Road onto level grass and compares the outcome with values worked out
// here or with a fresh whole build. Each test calls Ground first, which starts the tools and
// builds the meshes that later strokes repair. A stroke changes weights, heights and marks in the
// cells, and the tests follow these into the vertices, chunk meshes, path grid and minimap. The
// map, tools and renderer come from the base fixture and are shared by the helpers.
class RoadBrush : public TToolFixture {
 protected:
  // Flat land at 5 units under GrassFlat alone.
  void Ground(int32_t n) {
    StartTools(n);
    for (int32_t x = 0; x <= n; ++x)
      for (int32_t z = 0; z <= n; ++z) {
        TMapCell& cell = map_->MapCells(x, z);
        cell.Height = 500, cell.Kind = LandFlat;
        for (auto& w : cell.TextureWeights) w = 0;
        cell.TextureWeights[TexGrassFlat - 1] = 100;
      }
    Land_CalkTexturesAndNormals(*map_, terrain_);
    // The chunks come last so that their meshes show the finished ground; otherwise those that no
    // road touches could differ from a whole rebuild.
    for (int32_t c = 1; c <= land_.LandCellCount; ++c) Tool_RebuildLandChunk(tool_, c);
  }
  // Gives a mesh's content as text, since slot numbers may differ between two builds of the same
  // land. A cell past the slots or without a mesh gives "none", so two missing meshes count as
  // equal. Of the indices only the count is compared.
  std::string Bytes(const std::vector<int32_t>& slots, int32_t cell) {
    const T3D_Mesh* mesh = size_t(cell) < slots.size() ? render_.Mesh_Get(slots[size_t(cell)]) : nullptr;
    return mesh ? std::string(mesh->VertexBlock.begin(), mesh->VertexBlock.end()) + "/" +
                      std::to_string(mesh->IndexCount)
                : std::string("none");
  }
  // Slots count from 1 while the weights array starts at 0.
  int32_t Weight(int32_t x, int32_t z, int32_t slot) { return map_->MapCells(x, z).TextureWeights[slot - 1]; }
};

TEST_F(RoadBrush, WidthGivesTextureForceSoftEdgeAndTheSunkBed) {
  struct Case {
    int32_t width, slot, force;
  } cases[] = {
      {1, TexRoad, 70}, {2, TexRoad, 90}, {3, TexRoad, 100}, {4, TexStoneRoad, 100}, {5, TexRoad, 70}};
  Ground(128);
  const auto ground = std::make_unique<TMapState>(*map_);
  int32_t marks = 0;
  tool_.SetModified = [&] { ++marks; };
  for (const Case& c : cases) {
    // Heights sink further with each stroke, so every width must start from the untouched ground.
    map_->MapCells = ground->MapCells;
    map_->MapVertices = ground->MapVertices;
    marks = 0;
    Brush_Road(tool_, {30, 40}, {90, 40}, c.width);
    EXPECT_EQ(marks, 1);
    const double h = c.width / 2.0, outer = h + 0.7;
    for (int32_t d = 0; d <= 5; ++d) {
      SCOPED_TRACE("width " + std::to_string(c.width) + ", " + std::to_string(d) + " off the middle");
      const int32_t z = 40 + d;
      // Full force holds up to half the width, then fades over 0.7 units. Width 3 has h 1.5 and
      // outer 2.2, so d 2 gets 100 * 0.2 = 20 and leaves 80 for the grass. For even widths no
      // whole d falls in the fade.
      const long double f = d <= h ? c.force : d <= outer ? c.force * (outer - d) : 0;
      EXPECT_EQ(Weight(60, z, c.slot), std::lrint(f));
      EXPECT_EQ(Weight(60, z, TexGrassFlat), std::lrint((100 - f) * 100 / 100));
      EXPECT_EQ(map_->MapCells(60, z).Carried4[8], d <= outer ? 3 : 0);
      // The bed sinks by h + d hundredths, with halves rounded to even: width 3 gives 1.5 -> 2 in
      // the middle and 2.5 -> 2 one cell off. The soft edge is painted but not sunk.
      const int32_t height = d <= h ? 500 - int32_t(std::lrint(h + d)) : 500;
      EXPECT_EQ(+map_->MapCells(60, z).Height, height);
      EXPECT_EQ(+map_->MapVertices(60, z).Position[1], float(height) / 100.0f);
    }
  }
  // Width 3 sinks its inner cells by 2 or 3 hundredths and shows as road.
  map_->MapCells = ground->MapCells;
  map_->MapVertices = ground->MapVertices;
  Brush_Road(tool_, {20.3f, 70.6f}, {80.1f, 90.2f}, 3);
  for (int32_t x = 20; x <= 80; ++x)
    for (int32_t z = 65; z <= 95; ++z) {
      const double d = Dist_PointSegment({20.3f, 70.6f}, {80.1f, 90.2f}, {float(x), float(z)});
      const int32_t sunk = 500 - map_->MapCells(x, z).Height;
      // Here h + d runs from 1.5 to 3, which rounds to 2 or 3.
      if (d <= 1.5) {
        EXPECT_TRUE(sunk == 2 || sunk == 3) << x << "," << z;
        EXPECT_EQ(Weight(x, z, TexRoad), 100);
        EXPECT_EQ(+map_->MapVertices(x, z).VertexKind, VertexRoad);
      } else {
        EXPECT_EQ(sunk, 0) << x << "," << z;
      }
    }
}

TEST_F(RoadBrush, AZeroLengthRoadIsADisc) {
  Ground(128);
  Brush_Road(tool_, {64, 64}, {64, 64}, 4);
  // The limit is half the width plus the fade, 2 + 0.7. A cell at (1, 2) is 2.24 away and painted,
  // while (2, 2) is 2.83 away and not.
  for (int32_t x = 56; x <= 72; ++x)
    for (int32_t z = 56; z <= 72; ++z)
      EXPECT_EQ(Weight(x, z, TexStoneRoad) > 0, std::hypot(x - 64, z - 64) < 2.7) << x << "," << z;
}

TEST_F(RoadBrush, TheMinimapPatchReachesOneUnitPastTheEdgeAndStaysInThePicture) {
  Ground(128);
  std::vector<int32_t> colours(18);
  // Gives 18 different colours: the upper two bytes tell t % 8 and the surplus in the lowest byte
  // tells t / 8.
  for (int32_t t = 0; t < 18; ++t) colours[size_t(t)] = 0x101010 * (t % 8) + 0x40 * (t / 8);
  TMinimap minimap;
  minimap.Colours = Minimap_Colours(colours.data(), 18);
  const std::array<float, 3> light{0, 1, 0};
  minimap.Generate(*map_, light, true, 128);
  // The ground turns to sand behind the minimap's back: only repainted pixels show it.
  for (int32_t x = 0; x <= 128; ++x)
    for (int32_t z = 0; z <= 128; ++z) {
      map_->MapCells(x, z).TextureWeights[TexGrassFlat - 1] = 0;
      map_->MapCells(x, z).TextureWeights[TexSand - 1] = 100;
    }
  const std::vector<uint32_t> stale = minimap.Pixels();
  TRoadMinimap patch{&minimap, light, {}};
  Brush_Road(tool_, {20, 64}, {100, 64}, 3, &patch);
  TMinimap fresh;
  fresh.Colours = minimap.Colours;
  fresh.Generate(*map_, light, true, 128);
  auto pixel = [](const std::vector<uint32_t>& p, int32_t x, int32_t z) {
    // Rows run from high z down to 0, so (60, 64) lies in row 63 at index 63 * 128 + 60 = 8124.
    return p[size_t(127 - z) * 128 + size_t(x)];
  };
  for (int32_t d = 0; d <= 5; ++d) {
    const uint32_t now = pixel(minimap.Pixels(), 60, 64 + d);
    // With the edge at 2.2 the limit is 3.2: d 3 carries no road paint but must still be
    // repainted, and d 4 must keep its old pixel.
    if (d < 2.2 + 1) {  // within a unit of the painted edge
      for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(int((now >> shift) & 0xFF), int((pixel(fresh.Pixels(), 60, 64 + d) >> shift) & 0xFF), 1)
            << d;
      // Guards against a fresh picture that happens to equal the stale one, which would let an
      // unpainted pixel pass.
      EXPECT_NE(now, pixel(stale, 60, 64 + d)) << d;
    } else {
      EXPECT_EQ(now, pixel(stale, 60, 64 + d)) << d;
    }
  }
  // Roads along the edges: rows and columns stop at the picture's last ones.
  for (const TVec2 end : {TVec2{128, 128}, TVec2{0, 0}, TVec2{128, 0}}) {
    // Vertices run to 128 but pixels only to 127, so roads ending on the far edges would overrun
    // without a limit.
    Brush_Road(tool_, {64, 64}, end, 5, &patch);
    EXPECT_GE(patch.Repainted.I0, 0);
    EXPECT_GE(patch.Repainted.O0, 0);
    EXPECT_LE(patch.Repainted.I1, 127);
    EXPECT_LE(patch.Repainted.O1, 127);
  }
}

TEST_F(RoadBrush, CrossedChunksShowWhatAWholeRebuildMakes) {
  Ground(128);
  // Along the first vertices of a chunk row (its edge shows in the row before), and across four
  // chunks.
  const TVec2 roads[][2] = {{{64.9f, 10}, {64.9f, 50}}, {{40, 40}, {90, 100}}};
  for (const auto& road : roads) {
    Brush_Road(tool_, road[0], road[1], 1);
    // Built from the same edited map into its own slots, so a chunk the stroke failed to repair
    // shows up as differing bytes.
    TLandCells whole;
    Cells_BuildLand(whole, *map_, terrain_.LandCellsPerRow, host_);
    for (int32_t c = 1; c <= whole.LandCellCount; ++c)
      for (auto slots :
           {&TLandCells::PlainCellMeshes, &TLandCells::HillCellMeshes, &TLandCells::WaterCellMeshes})
        EXPECT_EQ(Bytes(land_.*slots, c), Bytes(whole.*slots, c))
            << "land cell " << c << " road " << road[0].x;
  }
}

TEST_F(RoadBrush, PassabilityReachesThePathGrid) {
  Ground(512);
  Brush_Road(tool_, {200, 300}, {330, 310}, 4);
  for (int32_t x = 200; x <= 330; x += 10) {
    // Follows the road's slope of 10 in 130. Rounding moves z at most half a unit off the middle
    // line, well inside the half width of 2.
    const int32_t z = int32_t(std::lrint(300 + (x - 200) / 13.0));
    EXPECT_EQ(Grid(x, z), map_->MapVertices(x, z).PassabilityCopy) << x;
  }
}

TEST_F(RoadBrush, BadInputNeitherWrapsNorLeavesTheGrid) {
  Ground(128);
  // The lowest heights stay at the bottom of their range instead of wrapping.
  for (int32_t z = 0; z <= 128; ++z) map_->MapCells(10, z).Height = INT16_MIN;
  // Width 4 would sink the middle by 2, to -32770, which 16 bits would turn into 32766.
  Brush_Road(tool_, {10, 0}, {10, 128}, 4);
  for (int32_t z = 0; z <= 128; ++z) EXPECT_EQ(+map_->MapCells(10, z).Height, INT16_MIN);
  const auto before = std::make_unique<TMapState>(*map_);
  const float nan = std::nanf("");
  Brush_Road(tool_, {nan, 3}, {5, 5}, 3);
  Brush_Road(tool_, {3, 3}, {5, INFINITY}, 3);
  EXPECT_TRUE(map_->MapCells == before->MapCells);
  // Widths of zero, below zero and far too large meet ends far off the map; the strokes must
  // return and leave sound weights.
  for (int32_t width : {0, -7, 1000, 1 << 30})
    for (const TVec2 end : {TVec2{-1e9f, -1e9f}, TVec2{1e9f, 64}, TVec2{128, 128}})
      Brush_Road(tool_, {0, 0}, end, width);
  for (int32_t x = 0; x <= 128; ++x)
    for (int32_t z = 0; z <= 128; ++z) {
      int32_t sum = 0;
      for (const uint8_t w : map_->MapCells(x, z).TextureWeights) sum += w;
      // Weights are rounded one by one, so a sum may pass 100 slightly: 20.6, 39.6 and 39.8 become
      // 21, 40 and 40. A negative weight wrapped into its byte would go well beyond.
      EXPECT_LE(sum, 101) << x << "," << z;
    }
}

}  // namespace
