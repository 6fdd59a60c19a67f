// Picking through the GPU: codes of every item class come back exactly from the 5-6-5 targets,
// the ground position from the position target, nothing over the sky, and each picking pass is
// drawn once per camera or scene change.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Tv6_Render/Render.h"
#include "gamedata/Global/Colors.h"
#include "landscape/PickCodes.h"
#include "landscape/Render/Frame.h"
#include "landscape/Render/LandCells.h"
#include "landscape/Render/Picking.h"
#include "tests/landscape_render/MapSceneTestSupport.h"

namespace {

using namespace maptest;

class Picking : public TMapSceneFixture {
 protected:
  static constexpr int32_t kView = 128;
  static constexpr int32_t kSide = 64;

  void SetUp() override {
    Start(kView, kView, kSide, TMapProgram::Editor);
    Cells_BuildLand(land_, *map_, terrain_.LandCellsPerRow, host_);
    context_.Land = &land_;
  }

  // Looks straight down on the map's middle from high enough to see beyond its edges.
  void LookDown(float distance) {
    pipe_.MapCameraPos = {32, 0, 32};
    pipe_.MapCameraDistance = distance;
    pipe_.MapCameraPitch = 1.5707963f;
    pipe_.MapCameraYaw = 0;
    MapPipe_UpdateCamera(pipe_);
    // What a frame does after a camera move: both picking copies stale, the change taken.
    pipe_.PickXYZStale = pipe_.PickIndexStale = 1;
    pipe_.MapCameraChanged = 0;
    MapPipe_Invalidate(host_);
    Scene().RenderPass_Find("PIPE")->Pipeline_Calculate();
  }

  void Pixel(const TVec3& p, int32_t& x, int32_t& y) {
    const TMatrix4 eye = Matrix_Multiply(pipe_.MapCameraMatrix, pipe_.MapViewMatrix);
    const TVec4 c = Vec4_Transform({p.x, p.y, p.z, 1}, Matrix_Multiply(eye, pipe_.MapProjMatrix));
    x = int32_t((c.x / c.w * 0.5f + 0.5f) * float(pipe_.ViewWidth));
    y = int32_t((0.5f - c.y / c.w * 0.5f) * float(pipe_.ViewHeight));
  }
  int32_t ObjectAt(const TVec3& p) {
    int32_t x = 0, y = 0;
    Pixel(p, x, y);
    return Pick_Object(pipe_, host_, x, y, result_);
  }
  int32_t AddSceneMesh(int32_t slot, const std::string& name, int32_t kind, int32_t number) {
    const int32_t index = Scene().Mesh_Add(slot, name);
    MapScene_SetShaders(context_, MapSceneName, index, kind, "", number);
    return index;
  }

  TLandCells land_;
  TPickResult result_;
};

TEST_F(Picking, EveryItemClassComesBackWithItsCode) {
  BuildingModel(1, {Box("Tower", {-2, 0, -2}, {2, 4, 2}), Box("Tower_Enter", {-2, 0, 2}, {2, 0.2f, 4})});
  for (int32_t b = 1; b <= 12; ++b) AddBuilding(1, {8, 0, 8}, "Tower");
  map_->MapBuildings[12].X = 20, map_->MapBuildings[12].Z = 10;
  ObjectModel(2, {Box("Stone", {-2, 0, -2}, {2, 2, 2})});
  for (int32_t o = 1; o <= 7; ++o) AddObject(2, {48, 0, 12});
  MapScene_AddLandscape(context_);
  // Army 5: its body and a piece of equipment; event point 3.
  AddSceneMesh(Box("Body", {30, 0, 40}, {34, 3, 44}, true), "Army005", MK_ARMY, 5);
  AddSceneMesh(Box("Shield", {36, 0, 40}, {40, 3, 44}, true), "Army005-Shield", MK_ARMY, 5);
  AddSceneMesh(Box("Marker", {48, 0, 48}, {52, 3, 52}), "Event003", MK_POINT, 3);
  LookDown(160);

  struct Case {
    TVec3 At;
    int32_t Code;
  };
  const Case cases[] = {{{20, 4, 10}, 12},   {{48, 2, 12}, 3007}, {{32, 3, 42}, 6005}, {{38, 3, 42}, 6005},
                        {{50, 3, 50}, 9003}, {{20, 0.2f, 13}, 0},  // entrance: index map only
                        {{26, 0, 26}, 0}};
  for (const Case& c : cases) EXPECT_EQ(ObjectAt(c.At), c.Code) << c.At.x << "," << c.At.z;
  EXPECT_EQ(result_.Renders, 1) << "one picking render between changes";
  EXPECT_EQ(Pick_Object(pipe_, host_, 0, 0, result_), 0) << "the sky";
  EXPECT_EQ(result_.Renders, 1);

  // The index map holds the entrance of building 12 as 12 + 0x4000.
  MapPipe_RenderIndexMap(pipe_, host_, kSide, true);
  uint16_t code = 0;
  render_.Texture_GetPixel(pipe_.IndexMapCopy, 2 * 20, 2 * (kSide - 13), &code);
  EXPECT_EQ(code, 12 + 0x4000);
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
}

TEST_F(Picking, GroundPositionAndSky) {
  MapScene_AddLandscape(context_);
  LookDown(160);
  for (const TVec3 p : {TVec3{10.3f, 0, 20.6f}, TVec3{50, 0, 40}, TVec3{33.4f, 0, 5.2f}}) {
    int32_t x = 0, y = 0;
    Pixel(p, x, y);
    ASSERT_TRUE(Pick_Position(pipe_, host_, *map_, x, y, result_)) << p.x << "," << p.z;
    // A pixel covers about one grid unit here.
    EXPECT_NEAR(result_.PickedPosition.x, p.x, 1.1f);
    EXPECT_NEAR(result_.PickedPosition.z, p.z, 1.1f);
    EXPECT_EQ(result_.PickedVertexX, int32_t(std::nearbyint(result_.PickedPosition.x)));
    EXPECT_EQ(result_.PickedVertexZ, int32_t(std::nearbyint(result_.PickedPosition.z)));
  }
  EXPECT_EQ(result_.Renders, 1);
  EXPECT_FALSE(Pick_Position(pipe_, host_, *map_, 0, 0, result_)) << "beyond the map's edge";
  EXPECT_EQ(Pick_Object(pipe_, host_, 0, 0, result_), 0);
  // A camera move draws the position pass again, once.
  LookDown(150);
  int32_t x = 0, y = 0;
  Pixel({20, 0, 20}, x, y);
  EXPECT_TRUE(Pick_Position(pipe_, host_, *map_, x, y, result_));
  EXPECT_TRUE(Pick_Position(pipe_, host_, *map_, x + 3, y, result_));
  EXPECT_EQ(result_.Renders, 3);
}

// Any 16-bit pattern survives the 5-6-5 colour, the index target and the read-back.
TEST_F(Picking, CodesKeepEveryBitThroughTheIndexTarget) {
  const uint16_t codes[] = {1,     2999,  3001,  5999,  6001,   8999,   9001,   11999,
                            16385, 17883, 65535, 32768, 0x0821, 0xF7DE, 0x5555, 0xAAAA};
  const int32_t slot = Box("Tile", {0, 0, 0}, {6, 1, 6});
  for (int32_t i = 0; i < 16; ++i) {
    const int32_t index = AddSceneMesh(slot, "Tile" + std::to_string(i), MK_OBJECT, 1);
    T3D_SceneMesh* sm = Scene().MeshAt(index);
    const TVec3 colour = Color_FromRGB565(codes[i]);
    sm->Constants.SetVector4(0, 1, "_CpIndex", colour.x, colour.y, colour.z, 0, -1);
    sm->World_Translate(float(4 + 8 * (i % 4)), 0, float(4 + 8 * (i / 4)));
  }
  MapPipe_RenderIndexMap(pipe_, host_, kSide, true);
  for (int32_t i = 0; i < 16; ++i) {
    uint16_t code = 0;
    render_.Texture_GetPixel(pipe_.IndexMapCopy, 2 * (7 + 8 * (i % 4)), 2 * (kSide - (7 + 8 * (i / 4))),
                             &code);
    EXPECT_EQ(code, codes[i]) << i;
  }
}

}  // namespace
