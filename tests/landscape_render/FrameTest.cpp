// A whole map frame through the map scene: terrain cells, a grove, a building and an army figure,
// lit by the sun with the fitted shadow cascade, written as a PNG for a person to look at; the
// map image from straight above; and the cascade's own rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Texture.h"
#include "engine/Tv6_System/Files.h"
#include "landscape/Render/ForestCells.h"
#include "landscape/Render/Frame.h"
#include "landscape/Render/LandCells.h"
#include "landscape/Render/Shadow.h"
#include "tests/landscape_render/MapSceneTestSupport.h"
#include "tests/support/BackBufferPixels.h"

namespace {

using namespace maptest;

// Builds one small known map per test and draws it through the map pipe. A test calls Scenery for
// the full set, or only Start when no meshes are needed, then sets the camera, renders, and
// compares pixels or matrices. land_, forest_ and light_ are members because context_ and inputs_
// keep their addresses, so later changes to light_ reach the next frame.
class MapSceneFrame : public TMapSceneFixture {
 protected:
  // Side in pixels of both the view and the map image. With a playable square 128 units wide, the
  // full image has two pixels to a map unit.
  static constexpr int32_t kView = 256;

  // Fills the map with a strip of water from x = 0 to waterTo, a grove, a keep and a red figure.
  // The defaults leave dry plain from x = 25 on; the sample points in the tests rely on these
  // places.
  void Scenery(int32_t n = 128, int32_t waterTo = 24) {
    Start(kView, kView, n);
    for (int32_t x = 0; x <= n; ++x)
      for (int32_t z = 0; z <= n; ++z)
        if (x <= waterTo)
          map_->MapCells(x, z).Height = -120, map_->MapCells(x, z).WaterHeight = 0,
                            map_->MapCells(x, z).Kind = 1;
    // The heights above must be in place first, since the vertex positions are derived from the
    // cells. The row counts left in terrain are passed on to the land and forest builders below.
    TTerrainState terrain;
    Land_CalkTexturesAndNormals(*map_, terrain);
    // The bounds are set by hand and must take in everything that stands on the map: the keep's
    // roof is at 24, under the 30 given here.
    map_->MapLowestHeight = -1.7f, map_->MapHighestHeight = 30;
    Cells_BuildLand(land_, *map_, terrain.LandCellsPerRow, host_);
    context_.Land = &land_;

    // A grove of cone trees.
    const int32_t crown = render_.Mesh_Create(MESH_TREECOMA, "Fir-0 coma", 1);
    {
      T3D_VertexArray v;
      TIntArray indices;
      // Six triangles of 60 degrees each (1.0472 radians) close the cone: two points on a ring of
      // radius 2 at height 1.5, and the tip at height 7.
      for (int i = 0; i < 6; ++i) {
        const float a0 = float(i) * 1.0472f, a1 = float(i + 1) * 1.0472f;
        for (const TVec3& p : {TVec3{2 * std::cos(a0), 1.5f, 2 * std::sin(a0)},
                               TVec3{2 * std::cos(a1), 1.5f, 2 * std::sin(a1)}, TVec3{0, 7, 0}}) {
          T3D_Vertex x;
          x.Position = p, x.Normal = Vec3_Normalize({p.x, 1, p.z}), x.UV[0] = x.UV[1] = 0.5f;
          v.push_back(x);
        }
        // No vertex is shared between triangles, so the indices are simply the last three added:
        // 0, 1, 2 for the first side, 3, 4, 5 for the second.
        for (int32_t k : {0, 1, 2}) indices.push_back(int32_t(v.size()) - 3 + k);
      }
      EXPECT_TRUE(render_.Mesh_Get(crown)->ImportGeometry(v, indices));
    }
    // The trees below have Kind 4, so the model must be entered under that number.
    world_.TreeModelRanges[4] = {1, 1};
    world_.TreeModelCount = 1;
    world_.TreeModels.push_back({crown, Box("Fir-0 trunk", {-0.3f, 0, -0.3f}, {0.3f, 2, 0.3f})});
    world_.TreeModelParts.push_back({ptFoliage, ptTrunk});
    // Steps of 7 modulo 12 and 5 modulo 13 scatter the trees without a random generator and
    // without two on one spot: (45, 90), (52, 95), (47, 100) and so on, within x 45..56 and z
    // 90..102.
    for (int32_t i = 0; i < 20; ++i) {
      // The count is raised before it is used as an index, so the first tree goes into slot 1.
      TMapTree& t = map_->MapTrees[size_t(++map_->MapTreeCount)];
      t.X = 45 + float((i * 7) % 12), t.Z = 90 + float((i * 5) % 13), t.Scale = 1, t.Kind = 4;
      // The cell number comes from X and Z, so it has to follow them, and it must be set before
      // Cells_BuildForest sorts the trees into cells.
      t.Block = Land_CellIndex16(*map_, t.X, t.Z);
    }
    Cells_BuildForest(forest_, {map_.get(), &world_, 1.0f, nullptr}, terrain.ForestCellsPerRow,
                      terrain.LandCellsPerRow, host_);
    context_.Forest = &forest_;

    folder_.Write("Landscape/Stone.DDS", SolidDds(0xB0B0B0));
    const int32_t tower = Box("Keep", {-3, 0, -3}, {3, 24, 3});
    render_.Mesh_Get(tower)->SetTexture(folder_.Engine("Landscape\\Stone.DDS"), 0, 0);
    render_.Mesh_Get(tower)->SetTexture(folder_.Engine("Landscape\\LandTextures_n.DDS"), 2, 0);
    BuildingModel(1, {tower, Box("Keep_Collision", {-3, 0, -3}, {3, 1, 3})});
    AddBuilding(1, tower_, "Keep");
    MapScene_AddLandscape(context_);

    // An army figure: a skinned red column.
    folder_.Write("Landscape/Red.DDS", SolidDds(0xC02020));
    // The column is 5 high, so the frame test can sample it at height 3, well clear of the ground.
    const int32_t body = Box("Knight", {-1, 0, -1}, {1, 5, 1}, true);
    render_.Mesh_Get(body)->SetTexture(folder_.Engine("Landscape\\Red.DDS"), 0, 0);
    army_ = Scene().Mesh_Add(body, "Army001");
    MapScene_SetShaders(context_, MapSceneName, army_, MK_ARMY, "", 1);
    Scene().MeshAt(army_)->World_Translate(army_at_.x, army_at_.y, army_at_.z);

    Load_RavOzavOptions(light_, NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data") + "\\");
    Light_SetTimeOfDay(light_, int64_t(15 * 60) * 10000);
    light_.LightChanged = true;
    // The lists are handed over by address, in the order plain, hill, water.
    for (auto* cells : {&land_.PlainCellSceneMeshes, &land_.HillCellSceneMeshes, &land_.WaterCellSceneMeshes})
      inputs_.Lists.Land.push_back(cells);
    inputs_.Map = map_.get();
    inputs_.Light = &light_;
  }

  // Projects a map point to a pixel of the view, using the matrices pipe_ holds now, so call it
  // after the camera has been updated. After the divide by w, -1..1 becomes 0..width, and y is
  // turned over because rows count downwards: x = 0, y = 1 gives column 128 of 256, row 0. The
  // result may lie outside the picture; callers check it.
  void Pixel(const TVec3& p, int32_t& x, int32_t& y) {
    const TMatrix4 eye = Matrix_Multiply(pipe_.MapCameraMatrix, pipe_.MapViewMatrix);
    const TVec4 c = Vec4_Transform({p.x, p.y, p.z, 1}, Matrix_Multiply(eye, pipe_.MapProjMatrix));
    x = int32_t((c.x / c.w * 0.5f + 0.5f) * float(pipe_.ViewWidth));
    y = int32_t((0.5f - c.y / c.w * 0.5f) * float(pipe_.ViewHeight));
  }
  // Returns three bytes a pixel, red first, row by row from the top, which is why callers index
  // with (y * w + x) * 3.
  std::vector<uint8_t> ReadBack(TVideoSurface* surface, int32_t w, int32_t h) {
    return Surface_ReadRgb(render_.Device, surface, w, h);
  }

  TLandCells land_;
  TForestCells forest_;
  TLightState light_;
  TMapFrameInputs inputs_;
  // The keep covers 67..73 on both axes. It and the figure stand clear of the default water strip
  // and of the grove, so each can be sampled without the other.
  const TVec3 tower_{70, 0, 70};
  const TVec3 army_at_{80, 0, 50};
  int32_t army_ = -1;
};

// Compares colour channels with one another instead of with exact values, so small changes in
// lighting do not break it. The second render checks that an unchanged camera and light report no
// update.
TEST_F(MapSceneFrame, ShadowsBuildingTreesAndAnArmyInOneFrame) {
  Scenery();
  pipe_.MapCameraPos = {64, 0, 64};
  pipe_.MapCameraDistance = 140;
  pipe_.MapCameraPitch = 1.1f;
  pipe_.MapCameraYaw = 0.3f;
  pipe_.MapCameraChanged = 1;
  EXPECT_TRUE(MapPipe_RenderFrame(pipe_, host_, inputs_));
  EXPECT_EQ(pipe_.MapCameraChanged, 0);
  EXPECT_EQ(pipe_.PickIndexStale, 1);
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();

  const int32_t w = render_.BackBuffer->Width(), h = render_.BackBuffer->Height();
  const std::vector<uint8_t> rgb = ReadBack(render_.BackBuffer, w, h);
  WritePng("landscape_render_map_scene_frame.png", w, h, rgb);
  // A failed EXPECT does not stop the test, so the pixel is clamped afterwards to keep the read
  // inside the buffer.
  auto at = [&](const TVec3& p) {
    int32_t x = 0, y = 0;
    Pixel(p, x, y);
    EXPECT_TRUE(x >= 0 && x < w && y >= 0 && y < h) << p.x << "," << p.z;
    x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
    return std::array<int32_t, 3>{rgb[size_t((y * w + x) * 3)], rgb[size_t((y * w + x) * 3 + 1)],
                                  rgb[size_t((y * w + x) * 3 + 2)]};
  };
  const TVec3 sun = Vec3_Normalize(light_.CurrentLight.LightPos);
  const auto lit = at({50, 0, 40});
  // Finds ground that the keep must shade. Going from the keep against the sun by 0.8 * 12 / sun.y
  // gives a point whose ray to the sun meets the keep's axis at height 9.6, well below the roof at
  // 24.
  const float reach = 12.0f / sun.y;
  const auto shaded = at({tower_.x - sun.x * reach * 0.8f, 0, tower_.z - sun.z * reach * 0.8f});
  const auto figure = at({army_at_.x, 3, army_at_.z});
  const auto water = at({10, 0, 64});
  EXPECT_GT(lit[1], lit[0] + 20) << "lit plain is green";
  EXPECT_LT(shaded[1] + 30, lit[1]) << "the keep's shadow darkens the plain";
  EXPECT_GT(figure[0], figure[1] + 30) << "the army figure is red";
  EXPECT_GT(water[2], water[0] + 20) << "water is blue";

  // A second frame without changes keeps the cascade and the culling.
  const TMatrix4 shadow = pipe_.ShadowMatrix;
  EXPECT_FALSE(MapPipe_RenderFrame(pipe_, host_, inputs_));
  EXPECT_EQ(std::memcmp(shadow.m, pipe_.ShadowMatrix.m, sizeof shadow.m), 0);
}

TEST_F(MapSceneFrame, MapImageFromStraightAbove) {
  // N = 384: the playable square 128..256, its left quarter water.
  Scenery(384, 160);
  // A picture the size of the view, so that the view's own depth buffer serves it whole.
  pipe_.MapImageSize = kView;
  pipe_.MapImageTarget = render_.Texture_Create(1, kView, kView, 1, D3DFMT_X8R8G8B8, D3DFMT_D24S8);
  // The sun's position is put back after each picture, so both pictures start from the same light.
  const TVec3 saved = light_.CurrentLight.LightPos;
  // A pixelSize of 0 fills the whole target; any other value draws a centred square of that side.
  auto picture = [&](int32_t pixelSize, const char* png) {
    MapPipe_RenderMapImage(pipe_, host_, inputs_, pixelSize);
    EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
    const std::vector<uint8_t> rgb =
        ReadBack(render_.Texture_Get(pipe_.MapImageTarget)->Surface, kView, kView);
    WritePng(png, kView, kView, rgb);
    light_.CurrentLight.LightPos = saved;
    return rgb;
  };
  auto rgbAt = [](const std::vector<uint8_t>& rgb, int32_t x, int32_t y) {
    const size_t i = size_t((y * kView + x) * 3);
    return std::array<int32_t, 3>{rgb[i], rgb[i + 1], rgb[i + 2]};
  };
  // Water is bluer than red, land greener.
  auto isWater = [](const std::array<int32_t, 3>& c) { return c[2] > c[0] + 10 && c[2] > c[1]; };
  auto isLand = [](const std::array<int32_t, 3>& c) { return c[1] > c[0] + 10 && c[1] > c[2]; };
  // Water reaches x = 160: a quarter into the square 128..256 drawn over the whole picture.
  const std::vector<uint8_t> whole = picture(0, "landscape_render_map_image.png");
  // Two pixels to a unit put the shore at pixel (160 - 128) * 2 = 64. Pixel 56 is x = 156, in the
  // water, and pixel 72 is x = 164, on land; the gap keeps the blended shoreline out of the test.
  EXPECT_TRUE(isWater(rgbAt(whole, 56, 128)));
  EXPECT_TRUE(isLand(rgbAt(whole, 72, 128)));
  EXPECT_TRUE(isLand(rgbAt(whole, 250, 5)));
  // Drawn into the centred 128 x 128: the same shore at 96 + a quarter of 128 = pixel 96.
  const std::vector<uint8_t> small = picture(128, "landscape_render_map_image_128.png");
  // At one pixel to a unit the square starts at (256 - 128) / 2 = 64, so the shore falls on 64 +
  // 32 = 96 and the samples lie six pixels to either side.
  EXPECT_TRUE(isWater(rgbAt(small, 90, 128)));
  EXPECT_TRUE(isLand(rgbAt(small, 102, 128)));

  // The projection of the table: the square's corners on the picture's edges.
  const TVec4 corner0 = Vec4_Transform({128, 0, 128, 1}, MapPipe_MapImageProjection(1, 512));
  // The playable square leaves a margin of 128 on every side: a map of 512 gives 128..384, one of
  // 384 gives 128..256. The low z edge maps to -1, the bottom of the picture.
  EXPECT_NEAR(corner0.x, -1, 1e-5);
  EXPECT_NEAR(corner0.y, -1, 1e-5);
  const TVec4 far = Vec4_Transform({384, 10, 384, 1}, MapPipe_MapImageProjection(1, 512));
  EXPECT_NEAR(far.x, 1, 1e-5);
  EXPECT_NEAR(far.z, 0.899f, 1e-5);
  // The passes are back on the back buffer with their filters.
  EXPECT_EQ(Scene().RenderPass_Find("MAIN")->Target, -1);
  EXPECT_EQ(Scene().RenderPass_Find("MAIN")->GroupFilter, 0x30C0);
}

// The map image shows the ground in the colours of the view: a patch of plain seen from straight
// above by a near camera (no fog reaches it) and the same patch in the image have one mean colour.
TEST_F(MapSceneFrame, MapImageHasTheColoursOfTheView) {
  Scenery(384, 160);
  pipe_.MapImageSize = kView;
  pipe_.MapImageTarget = render_.Texture_Create(1, kView, kView, 1, D3DFMT_X8R8G8B8, D3DFMT_D24S8);
  // The patch spans 194..206, well past the shore at 160, and the grove, keep and figure all lie
  // outside the playable square, so only plain is averaged.
  const TVec3 centre{200, 0, 200};
  // Mean colour of the plain round the centre, each map point at the pixel given.
  const auto mean = [&](const std::vector<uint8_t>& rgb, int32_t w, int32_t h, auto&& pixelOf) {
    std::array<double, 3> sum{};
    int32_t count = 0;
    // 25 steps each way give 625 samples. Those outside the picture are skipped, and the count
    // check below allows fewer than 125 to be lost.
    for (float dx = -6; dx <= 6; dx += 0.5f)
      for (float dz = -6; dz <= 6; dz += 0.5f) {
        int32_t x = 0, y = 0;
        pixelOf(TVec3{centre.x + dx, 0, centre.z + dz}, x, y);
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        for (int k = 0; k < 3; ++k) sum[size_t(k)] += rgb[size_t((y * w + x) * 3 + k)];
        ++count;
      }
    EXPECT_GT(count, 500);
    // The divisor is at least 1 because the count check above does not end the test when it fails.
    for (double& c : sum) c /= std::max(count, 1);
    return sum;
  };

  const TVec3 sun = light_.CurrentLight.LightPos;
  MapPipe_RenderMapImage(pipe_, host_, inputs_, 0);
  const std::vector<uint8_t> image = ReadBack(render_.Texture_Get(pipe_.MapImageTarget)->Surface, kView, kView);
  WritePng("landscape_render_map_image_colours.png", kView, kView, image);
  light_.CurrentLight.LightPos = sun;
  // The square 128 .. 256 over the whole picture, its top at z = 256.
  const auto imagePixel = [](const TVec3& p, int32_t& x, int32_t& y) {
    // Two pixels to a unit, with z turned over: the centre (200, 200) lands on pixel (144, 112).
    // Rounding down before the cast keeps a point just outside at -1, where mean skips it; a bare
    // cast would pull it to 0.
    x = int32_t(std::floor((p.x - 128) * kView / 128)), y = int32_t(std::floor((256 - p.z) * kView / 128));
  };
  const auto inImage = mean(image, kView, kView, imagePixel);

  pipe_.MapCameraPos = centre;
  pipe_.MapCameraDistance = 40;
  pipe_.MapCameraPitch = 1.55f, pipe_.MapCameraYaw = 0;  // nearly straight down: the view keeps an up side
  pipe_.MapCameraViewAngle = 0.8f;
  // The camera fields were written directly, so its matrices have to be worked out again before
  // anything is projected with them.
  MapPipe_UpdateCamera(pipe_);
  light_.LightChanged = true;
  MapPipe_RenderFrame(pipe_, host_, inputs_);
  const int32_t w = render_.BackBuffer->Width(), h = render_.BackBuffer->Height();
  const std::vector<uint8_t> frame = ReadBack(render_.BackBuffer, w, h);
  WritePng("landscape_render_map_view_colours.png", w, h, frame);
  const auto inView = mean(frame, w, h, [&](const TVec3& p, int32_t& x, int32_t& y) { Pixel(p, x, y); });

  for (int k = 0; k < 3; ++k) EXPECT_NEAR(inImage[size_t(k)], inView[size_t(k)], 8) << "channel " << k;
  // Two pictures lost in fog would also match each other, so the match alone is not enough.
  EXPECT_GT(inView[1], inView[2] + 10) << "the plain is green, not the fog's colour";
}

// Fits the same cascade twice, first for points in camera space and then for points in world
// space. Both routes must put a map point on the same spot of the shadow map. Only Start is
// called, so the height bounds are set here by hand.
TEST_F(MapSceneFrame, ShadowMatrixInWorldSpaceLeavesOutTheCamera) {
  Start(128, 128, 128);
  map_->MapLowestHeight = -1, map_->MapHighestHeight = 20;
  pipe_.MapCameraPos = {64, 0, 64};
  pipe_.MapCameraDistance = 120, pipe_.MapCameraPitch = 1.0f, pipe_.MapCameraYaw = 0.4f;
  const TVec3 sun{600000, 1500000, 400000};
  Shadow_SetupCascades(pipe_, nullptr, *map_, sun, 1, false);
  // Both matrices are copied now because the next call writes its result into the same
  // pipe_.ShadowMatrix.
  const TMatrix4 cameraSpace = pipe_.ShadowMatrix, camera = pipe_.MapCameraMatrix;
  const TShadowResults world = Shadow_SetupCascades(pipe_, nullptr, *map_, sun, 1, true);
  for (const TVec3 p : {TVec3{64, 0, 64}, TVec3{30, 5, 90}, TVec3{100, 0, 20}}) {
    const TVec4 a = Vec4_Transform({p.x, p.y, p.z, 1}, pipe_.ShadowMatrix);
    // The first matrix expects camera space, so the point goes through the camera matrix before
    // it.
    const TVec3 c = Vec3_Transform(p, camera);
    const TVec4 b = Vec4_Transform({c.x, c.y, c.z, 1}, cameraSpace);
    EXPECT_NEAR(a.x / a.w, b.x / b.w, 1e-3);
    EXPECT_NEAR(a.y / a.w, b.y / b.w, 1e-3);
  }
  // The ground under the camera lands inside the shadow map.
  const TVec4 middle = Vec4_Transform({64, 0, 64, 1}, pipe_.ShadowMatrix);
  // Inside the shadow map means 0..1 here, not the -1..1 of clip space.
  EXPECT_GT(middle.x / middle.w, 0);
  EXPECT_LT(middle.x / middle.w, 1);
  EXPECT_GT(world.ShadowFar, world.ShadowNear);
  EXPECT_GT(world.Cascad1XY.x, 0);
  EXPECT_EQ(world.Cascad1XY.z, 0.5f);
  // The light plane's normal is a unit vector.
  EXPECT_NEAR(
      world.LightP.x * world.LightP.x + world.LightP.y * world.LightP.y + world.LightP.z * world.LightP.z, 1,
      1e-4);
}

// Checks the fit against numbers that can be worked out by hand. The eye is at height 100 and the
// ground slab runs from 0 to 10, so the depths are 100 - 10 = 90 and 100 - 0 = 100. The outline
// has the four view corners at both heights, eight points.
TEST(ShadowFit, ALookDownFitsTheSlab) {
  // Straight down from 100 above the middle of a map of 128 with heights 0..10.
  TMatrix4 view, proj, camera = Matrix_Identity();
  // The up vector is z because the view runs along y; an up vector parallel to the view would
  // leave the matrix undefined.
  Matrix_LookAt({64, 100, 64}, {64, 0, 64}, {0, 0, 1}, view);
  Matrix_Perspective(0.5f, 1, 1, 2000, proj);
  TShadowFitRecord record;
  record.Corners = {TVec2{-1, -1}, TVec2{1, -1}, TVec2{1, 1}, TVec2{-1, 1}};
  Shadow_FitToMap(Matrix_Multiply(Matrix_Multiply(camera, view), proj), 1, record, 2000, 1, {128, 0, 10});
  EXPECT_NEAR(record.FitNear, 90, 0.5f);
  EXPECT_NEAR(record.FitFar, 100, 0.5f);
  EXPECT_EQ(record.OutlineCount, 8);
  // A square view straight down has its corners on the diagonals through the middle, so each
  // outline point is as far from 64 in x as in z.
  for (int32_t i = 0; i < record.OutlineCount; ++i)
    EXPECT_NEAR(std::fabs(record.Outline[size_t(i)].x - 64), std::fabs(record.Outline[size_t(i)].z - 64),
                1e-2);
}

}  // namespace

namespace {

using namespace maptest;

// Reads surface heights back from the copy of the height map: the highest thing at a point wins,
// so the keep gives its roof and water gives its surface at 0, not the bed below it.
TEST_F(MapSceneFrame, HeightMapHoldsTheNearestSurface) {
  Scenery();
  MapPipe_RenderHeightMap(pipe_, host_, 128);
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
  auto height = [&](int32_t x, int32_t z) {
    // Starts at -1, a height none of the checks accept, so a read that delivers nothing fails the
    // test.
    float value = -1;
    // Rows run against z: the keep at z = 70 is read from row 58.
    render_.Texture_GetPixel(pipe_.HeightMapCopy, x, 128 - z, &value);
    return value;
  };
  EXPECT_NEAR(height(int32_t(tower_.x), int32_t(tower_.z)), 24, 0.1f) << "the keep's roof";
  EXPECT_NEAR(height(100, 20), 0, 0.1f) << "the plain";
  EXPECT_NEAR(height(10, 60), 0, 0.1f) << "the water's surface";
  // The height pass must be off and the depth pass on again afterwards, or the next ordinary frame
  // would draw with the wrong set of passes.
  EXPECT_FALSE(Scene().PassEnabled[Scene().RenderPass_IndexOf("MAP_HEIGHT")]);
  EXPECT_TRUE(Scene().PassEnabled[Scene().RenderPass_IndexOf("1DEPTH")]);
}

}  // namespace
