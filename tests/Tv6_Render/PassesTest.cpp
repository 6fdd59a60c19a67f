// Render passes: targets and their UV scale, settings resolved into pipeline entries (shaders,
// texture priorities, states, group filters, source passes), visibility ranges, regions, and the
// overlay drawn after a pass.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_Render/Texture.h"
#include "engine/Tv6_System/ErrorText.h"
#include "platform/System/FileSystem.h"

namespace {

// Offscreen renderer of 64 by 64 with one scene, "MAP", and one mesh. The tests add passes and
// placed copies of the mesh, run Pipeline_Calculate or Render, and then read the entries or the
// pixels.
class Passes : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine_ClearErrorText();
    ASSERT_TRUE(render_.Init(nullptr, 64, 64, false, 0, 0, D3DFMT_D24S8));
    scene_ = render_.Scene_Get(render_.Scene_Create("MAP"));
    mesh_ = render_.Mesh_Create(MESH_NORMALMAPPED, "Box", 1);
    T3D_VertexArray v(4);
    // Four points with x from 0 to 0.3, y from 0 to -0.3 and z at 0.5. Under an identity matrix
    // they lie well inside the view, so moving the matrix is enough to push them out.
    for (int i = 0; i < 4; ++i) v[size_t(i)].Position = {0.1f * float(i), -0.1f * float(i), 0.5f};
    TIntArray indices;
    for (int i = 0; i < 200; ++i) indices.push_back(i % 4);
    ASSERT_TRUE(render_.Mesh_Get(mesh_)->ImportGeometry(v, indices));
  }
  // With formats and sizes of 0 the pass gets no target of its own and its Target stays at -1.
  T3D_RenderPass* Pass(const std::string& name) {
    return scene_->Passes[scene_->RenderPass_Add(name, 0, 0, 0, 0)];
  }
  // Places the shared mesh with its own "Proj" matrix, the constant that the visibility test looks
  // up by name. The value is copied into the last constant, which is right only because Add has
  // just put it there.
  T3D_SceneMesh* Place(const TMatrix4& proj) {
    T3D_SceneMesh* sm = scene_->Mesh_Get(scene_->Mesh_Add(mesh_, "box"));
    sm->Constants.Add(1, 0, "Proj", nullptr, -1);
    std::copy(proj.m, proj.m + 16, sm->Constants.Constants.back().Value);
    return sm;
  }

  T3D_Render render_;
  T3D_Scene* scene_ = nullptr;
  int32_t mesh_ = -1;
};

TEST_F(Passes, TargetsAndTheirUvScale) {
  struct TCase {
    int32_t w, h, allocW, allocH;
    float sx, sy, tx, ty;
  };
  // 300 by 200 gets a square of 300, so the image fills 200 / 300 of the height: a y scale of
  // 0.667 and an offset of 0.333. 512 by 256 is kept as it is. A size of 0 takes the 64 by 64 of
  // the renderer.
  const TCase cases[] = {
      {512, 256, 512, 256, 1, 1, 0, 0},
      {300, 200, 300, 300, 1, 200.0f / 300, 0, 1 - 200.0f / 300},
      {0, 0, 64, 64, 1, 1, 0, 0},
  };
  int n = 0;
  for (const TCase& c : cases) {
    const std::string name = "P" + std::to_string(n++);
    T3D_RenderPass* p = scene_->Passes[scene_->RenderPass_Add(name, D3DFMT_A8R8G8B8, D3DFMT_D24S8, c.w, c.h)];
    const T3D_Texture* t = render_.Texture_Get(p->Target);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->AllocWidth, c.allocW) << name;
    EXPECT_EQ(t->AllocHeight, c.allocH) << name;
    EXPECT_EQ(t->Name, "MAP." + name);
    // The scale sits on the diagonal of the matrix and the offset in its fourth column.
    EXPECT_NEAR(p->UVScale(0, 0), c.sx, 1e-6) << name;
    EXPECT_NEAR(p->UVScale(1, 1), c.sy, 1e-6) << name;
    EXPECT_NEAR(p->UVScale(0, 3), c.tx, 1e-6) << name;
    EXPECT_NEAR(p->UVScale(1, 3), c.ty, 1e-6) << name;
  }
  // Drawing into another pass's target takes its size correction; unknown names change nothing.
  T3D_RenderPass* shared = Pass("SHARED");
  // P1 is the 300 by 200 case, so its correction is not the identity and NonSquare must come along
  // with the target.
  shared->SetTarget("P1");
  EXPECT_EQ(shared->Target, scene_->RenderPass_Find("P1")->Target);
  EXPECT_EQ(shared->NonSquare, 1);
  shared->SetTarget("None");
  EXPECT_EQ(shared->Target, scene_->RenderPass_Find("P1")->Target);
  shared->SetSource("None", COPY_SHADERS);
  EXPECT_EQ(shared->SourcePass, -1);
  shared->SetSource("P0", COPY_SHADERS);
  EXPECT_EQ(shared->SourcePass, 0);
  // Naming the pass itself, with no copy flags, drops the earlier source and puts the index back
  // to -1.
  shared->SetSource("SHARED", 0);
  EXPECT_EQ(shared->SourcePass, -1);
  EXPECT_EQ(Pass("BACK")->Target, -1);
}

TEST_F(Passes, EntriesResolveShadersTexturesAndStatesByPriority) {
  T3D_RenderPass* pass = Pass("MAIN");
  // Each setting holds a shader, a 1 for vertex or 0 for pixel, and the groups it applies to.
  pass->ShaderSettings = {{3, 1, 1}, {4, 0, 1}, {9, 1, 2}};  // group 2 does not meet the mesh's group 1
  // The first two settings compete for stage 0 at priority 2, and the later one wins. Its third
  // number, 1, asks for clamping. The last setting is for stage 1 and group 2 only.
  pass->TextureSettings = {{10, 0, 0, 2, 1}, {11, 0, 1, 2, 1}, {12, 1, 0, 2, 2}};
  pass->SetState(RS_ZWRITE, 0);
  T3D_SceneMesh* sm = Place(Matrix_Identity());
  // Skips the visibility test, so the entry is filled in without a region or a projection name
  // being set.
  sm->AlwaysVisible = 1;
  sm->Shaders.push_back({"MAIN", 6, 0});
  // A shader given for another pass must not show up in this one.
  sm->Shaders.push_back({"OTHER", 7, 1});
  sm->Textures.push_back({20, 0, 0, 1});
  sm->SetState(RS_CULL, 4);
  T3D_Mesh* mesh = render_.Mesh_Get(mesh_);
  // The mesh has its own value for both states. The instance's cull of 4 must beat this 8, and the
  // pass's z-write of 0 must beat the 1 below.
  RenderState_SetField(RS_CULL, 8, mesh->States);
  RenderState_SetField(RS_ZWRITE, 1, mesh->States);
  pass->Pipeline_Calculate();
  ASSERT_EQ(pass->EntryCount, 1);
  const T3D_RenderPass_PipelineEntry& e = pass->Entries[0];
  EXPECT_EQ(e.VertexShader, 3);
  EXPECT_EQ(e.PixelShader, 6);        // the instance's own shader for this pass wins
  EXPECT_EQ(e.Stages[0], -(11 + 1));  // the later pass setting, clamped; the instance's priority 1 loses
  EXPECT_EQ(e.Stages[1], 0);          // group 2 only
  EXPECT_EQ(e.States.Mask, RS_CULL | RS_ZWRITE);
  EXPECT_EQ(e.States.Value, 4);  // cull from the instance, z-write off from the pass

  // A mesh texture of priority 2 beats them all; one of priority 1 would not.
  mesh->Textures.push_back({30, 0, 0, 2});
  // Entries are kept between calls. Without this the next Pipeline_Calculate would go on with the
  // old stages.
  pass->Invalidate();
  pass->Pipeline_Calculate();
  // Stages hold the texture number plus one, so that 0 can mean none. Texture 30 is stored as 31,
  // and a clamped one has its sign turned.
  EXPECT_EQ(pass->Entries[0].Stages[0], 31);
  mesh->Textures[0].Priority = 1;
  pass->Invalidate();
  pass->Pipeline_Calculate();
  EXPECT_EQ(pass->Entries[0].Stages[0], -12);
}

TEST_F(Passes, GroupFilterAndSourcePassesTakeEffectAtRebuild) {
  T3D_RenderPass* first = Pass("FIRST");
  // Groups of -1 have every bit set, so the setting applies to any mesh that is in some group.
  first->ShaderSettings = {{5, 1, -1}};
  first->TextureSettings = {{40, 0, 0, 2, -1}};
  first->Set_RenderRegion(0, 0, 64, 64, "Proj");
  T3D_RenderPass* second = Pass("SECOND");
  // Visibility and shaders come from FIRST. Textures are not in the flags, so the pass keeps its
  // own.
  second->SetSource("FIRST", COPY_VISIBILITY | COPY_SHADERS);
  second->TextureSettings = {{41, 0, 0, 2, -1}};
  T3D_SceneMesh* near = Place(Matrix_Identity());
  // The points move to x from 5 to 5.3, far past the right edge at 1.
  T3D_SceneMesh* far = Place(Matrix_Translation(5, 0, 0));  // beyond the right edge
  near->Groups = 1, far->Groups = 1;
  // SECOND reads its source's entries, so FIRST has to be calculated before it.
  first->Pipeline_Calculate();
  ASSERT_EQ(first->EntryCount, 2);
  EXPECT_EQ(first->Entries[0].Visible, 1);
  // A mesh out of view keeps its entry in the pass that tested it and is only marked. The pass
  // that copies the visibility leaves it out.
  EXPECT_EQ(first->Entries[1].Visible, 0);
  second->Pipeline_Calculate();
  ASSERT_EQ(second->EntryCount, 1);  // only what the source saw
  EXPECT_EQ(second->Entries[0].VertexShader, 5);
  EXPECT_EQ(second->Entries[0].Stages[0], 42);  // textures of its own

  first->SetGroupFilter(1);
  first->Pipeline_Calculate();
  EXPECT_EQ(first->EntryCount, 2);  // the filter waits for a rebuild
  first->Invalidate();
  first->Pipeline_Calculate();
  // Both meshes are in group 1, and the filter for that group takes them out of the pass.
  EXPECT_EQ(first->EntryCount, 0);
}

TEST_F(Passes, ManyEntriesAreComputedOnTheWorkerPool) {
  T3D_RenderPass* pass = Pass("MAIN");
  pass->Set_RenderRegion(0, 0, 64, 64, "Proj");
  pass->ShaderSettings = {{8, 1, -1}};
  // Every third copy, starting with the first, is moved out of view: 14 of the 40 are hidden and
  // 26 remain.
  for (int i = 0; i < 40; ++i) Place(i % 3 == 0 ? Matrix_Translation(5, 0, 0) : Matrix_Identity());
  ASSERT_NE(render_.Workers, nullptr);
  pass->Pipeline_Calculate();
  ASSERT_EQ(pass->EntryCount, 40);
  for (int i = 0; i < 40; ++i) {
    const T3D_RenderPass_PipelineEntry& e = pass->Entries[size_t(i)];
    // The expected result is worked out from the instance number in the entry, so the test does
    // not depend on the order of the entries.
    EXPECT_EQ(e.Visible, e.Mesh % 3 == 0 ? 0 : 1) << i;
    if (e.Visible) {
      EXPECT_EQ(e.VertexShader, 8) << i;
    }
  }
}

TEST_F(Passes, VisibilityRangesMergeAndContainersStandForTheirContents) {
  T3D_Mesh* mesh = render_.Mesh_Get(mesh_);
  T3D_SceneMesh* sm = Place(Matrix_Identity());
  struct TCase {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> subMeshes;
    uint8_t always;
    TMatrix4 proj;
    std::vector<T3D_BoundRange> expected;
    uint8_t visible;
  };
  // State 1 marks a range to draw and 3 one that is not drawn. When 100-199 is merged into 0-99,
  // the first range grows to 200 and the second stays in the list with a count of 0. A container
  // that lies fully in view is drawn as one range, and its parts add none.
  const TCase cases[] = {
      {"adjacent ranges merge", {{0, 100}, {100, 100}}, 0, Matrix_Identity(), {{1, 0, 200}, {3, 100, 0}}, 1},
      {"always visible: one range each",
       {{0, 100}, {100, 100}},
       1,
       Matrix_Identity(),
       {{1, 0, 100}, {1, 100, 100}},
       1},
      {"container drawn whole", {{0, 200}, {0, 100}, {100, 100}}, 0, Matrix_Identity(), {{1, 0, 200}}, 1},
      {"outside", {{0, 200}}, 0, Matrix_Translation(5, 0, 0), {{3, 0, 200}}, 0},
      {"behind the far plane", {{0, 200}}, 0, Matrix_Translation(0, 0, 3), {{3, 0, 200}}, 0},
  };
  for (const TCase& c : cases) {
    // The import made a sub-mesh over all 200 indices, which would count as one more range if it
    // stayed.
    mesh->SubMeshes.clear();
    // The order matters: an earlier range becomes a container when a smaller one inside it is
    // added later.
    for (const auto& [first, count] : c.subMeshes) mesh->AddSubMesh(first, count);
    sm->AlwaysVisible = c.always;
    // Replaces the matrix that Place stored. It is still the last constant of this instance.
    std::copy(c.proj.m, c.proj.m + 16, sm->Constants.Constants.back().Value);
    // The region is given as fractions of the screen, so 0, 0, 1, 1 is the whole of it.
    sm->CalcVisibility("Proj", 0, 0, 1, 1);
    EXPECT_EQ(sm->Visible, c.visible) << c.what;
    ASSERT_EQ(sm->Ranges.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(sm->Ranges[i].State, c.expected[i].State) << c.what << i;
      EXPECT_EQ(sm->Ranges[i].First, c.expected[i].First) << c.what << i;
      EXPECT_EQ(sm->Ranges[i].Count, c.expected[i].Count) << c.what << i;
    }
  }
  // Without the named constant nothing is visible.
  sm->AlwaysVisible = 0;
  sm->CalcVisibility("Missing", 0, 0, 1, 1);
  EXPECT_EQ(sm->Visible, 0);
  EXPECT_TRUE(sm->Ranges.empty());
}

struct TBox {
  float Corners[8][3];
};

TEST(PassBoxes, ClassesOfBoxesAgainstARegion) {
  auto box = [](float x0, float y0, float x1, float y1) {
    // Boxes at depth 0.5 in clip space; screen x = (x + 1) / 2, screen y = (1 - y) / 2.
    TBox s{};
    // The depth runs from 0.4 to 0.6, between the near and far planes, so x and y alone decide the
    // class.
    const float lo[3] = {x0, y0, 0.4f}, hi[3] = {x1, y1, 0.6f};
    const int corner[8][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0},
                              {1, 0, 1}, {1, 1, 1}, {0, 0, 1}, {0, 1, 1}};
    for (int i = 0; i < 8; ++i)
      for (int k = 0; k < 3; ++k) s.Corners[i][k] = corner[i][k] ? hi[k] : lo[k];
    return s;
  };
  struct TCase {
    const char* what;
    TBox s;
    int32_t expected;
  };
  // 1 is fully inside, 2 is cut by the region's edge and 3 is outside. The region covers -0.5 to
  // 0.5 in clip space. "Around the region" and "wider band" have no corner inside it and still
  // must give 2. "Across the left edge" reaches from 0.1 to 0.3 on the screen, over the edge at
  // 0.25.
  const TCase cases[] = {
      {"inside", box(-0.2f, -0.2f, 0.2f, 0.2f), 1},
      {"across the left edge", box(-0.8f, -0.2f, -0.4f, 0.2f), 2},
      {"around the region", box(-1, -1, 1, 1), 2},
      {"wider band through it", box(-1, -0.1f, 1, 0.1f), 2},
      {"left of it", box(-0.95f, -0.2f, -0.8f, 0.2f), 3},
      {"beyond a corner", box(-0.95f, 0.8f, -0.8f, 0.95f), 3},
      {"across a corner", box(-0.9f, 0.3f, -0.3f, 0.9f), 2},
  };
  // The region: the middle half of the screen.
  for (const TCase& c : cases)
    EXPECT_EQ(Visibility_BoxClass(c.s.Corners, Matrix_Identity(), 0.25f, 0.25f, 0.75f, 0.75f), c.expected)
        << c.what;
}

TEST_F(Passes, RegionFractionsScissorAndTheEditorsLogLine) {
  // Static, so the log lambda can reach it without a capture. It outlives the test, so it is
  // cleared in case the test runs again in the same process.
  static std::vector<std::string> lines;
  lines.clear();
  Render_LogProc = [](const std::string& line) { lines.push_back(line); };
  T3D_RenderPass* pass =
      scene_->Passes[scene_->RenderPass_Add("CP_INDEX", D3DFMT_A8R8G8B8, D3DFMT_D24S8, 128, 128)];
  pass->Set_RenderRegion(16, 32, 64, 128, "Proj");
  // Reset before the first check, because a failed ASSERT leaves the function at once and the
  // procedure would stay set for later tests.
  Render_LogProc = nullptr;
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Scene(MAP).RenderPass_Add(CP_INDEX,128,128)");
  EXPECT_EQ(lines.back(), "Pass(CP_INDEX).Set_RenderRegion(16,32,64,128)");
  // Pixels over the target's size: 16 / 128 = 0.125, 32 / 128 = 0.25, 64 / 128 = 0.5 and 128 / 128
  // = 1.
  EXPECT_FLOAT_EQ(pass->RegionFractions[0], 0.125f);
  EXPECT_FLOAT_EQ(pass->RegionFractions[1], 0.25f);
  EXPECT_FLOAT_EQ(pass->RegionFractions[2], 0.5f);
  EXPECT_FLOAT_EQ(pass->RegionFractions[3], 1.0f);
  // Cleared by hand to show that Set_RenderRegion sets it again.
  pass->Rebuild = 0;
  pass->Set_RenderRegion(0, 0, 10, 10, "");
  // With no projection name the region is the whole target. The 10 pixels passed in would have
  // given about 0.08.
  EXPECT_FLOAT_EQ(pass->RegionFractions[2], 1.0f);
  EXPECT_EQ(pass->Rebuild, 1);
}

// A pass clears its whole region even when the pass before it cut the scissor to a smaller one.
TEST_F(Passes, ClearCoversTheRegionAfterASmallerPass) {
  T3D_RenderPass* small =
      scene_->Passes[scene_->RenderPass_Add("SMALL", D3DFMT_A8R8G8B8, D3DFMT_D24S8, 16, 16)];
  T3D_RenderPass* big =
      scene_->Passes[scene_->RenderPass_Add("BIG", D3DFMT_A8R8G8B8, D3DFMT_D24S8, 128, 128)];
  small->Set_RenderRegion(0, 0, 16, 16, "Proj");
  big->Set_RenderRegion(0, 0, 128, 128, "Proj");
  // Black for the small pass and red for the big one, so the red channel tells which clear reached
  // a pixel.
  small->SetClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f);
  big->SetClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF0000u, 1.0f);
  scene_->Render(false);
  TVideoDevice* device = render_.Device;
  const T3D_Texture* target = render_.Texture_Get(big->Target);
  ASSERT_NE(target, nullptr);
  TVideoSurface* copy = nullptr;
  // A render target can't be locked directly, so its pixels are copied to a surface in system
  // memory. The copy needs the same size and format.
  ASSERT_EQ(
      device->CreateOffscreenPlainSurface(128, 128, target->Surface->Format(), D3DPOOL_SYSTEMMEM, &copy),
      D3D_OK);
  ASSERT_EQ(device->GetRenderTargetData(target->Surface, copy), D3D_OK);
  TVideoLockedRect locked{};
  ASSERT_EQ(device->LockRect(copy, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Pixels are stored as blue, green, red, alpha, so red is the third byte. Rows are stepped by
  // the pitch, which may be larger than four bytes times the width.
  auto red = [&](int x, int y) { return static_cast<uint8_t*>(locked.bits)[y * locked.pitch + x * 4 + 2]; };
  // The first point lies inside 16 by 16 and the others outside it. With the small scissor still
  // in force only the first would be red.
  for (const auto& [x, y] : {std::pair{4, 4}, std::pair{100, 8}, std::pair{8, 100}, std::pair{120, 120}})
    EXPECT_EQ(red(x, y), 255) << x << "," << y;
  device->UnlockRect(copy);
  device->Release(copy);
}

TEST_F(Passes, OverlayIsDrawnAfterThePassAndEmptiedAfterTheFrame) {
  const std::string folder =
      (std::filesystem::temp_directory_path() / ("tv_passes_" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(folder);
  std::vector<uint8_t> tga(18, 0);
  // One 32-bit pixel. The last byte of the header says that there are 8 bits of alpha and that the
  // rows start at the top left.
  tga[2] = 2, tga[12] = 1, tga[14] = 1, tga[16] = 32, tga[17] = 0x28;
  tga.insert(tga.end(), {255, 255, 255, 255});
  Platform_WriteFileAtomic(folder + "/White.tga", tga.data(), tga.size());
  T3D_RenderPass* gui = Pass("GUI");
  gui->SetOverlay(true);
  const int32_t slot = render_.Sprite_Create(0, 0, 0);
  T3D_Sprite* sprite = render_.Sprite_Get(slot);
  sprite->LoadImage(folder + "/White.tga", 0);
  sprite->SetSize(0, 8, 8);
  sprite->SetState(RS_CULL, 0);  // the overlay applies each sprite's own states
  const std::string shaders = std::string(TV_SOURCE_DIR) + "/data/Interface/Shaders/";
  // The last argument tells the vertex shader, 1, from the pixel shader, 0. Both are given for the
  // pass named "GUI".
  sprite->SetShader(shaders + "Sprite_VS.bin", "GUI", 1);
  sprite->SetShader(shaders + "Sprite_PS.bin", "GUI", 0);
  // Only queues the sprite. It is drawn when the scene renders, at the end of the pass that has
  // the overlay switched on.
  render_.Scene_DrawSprite(scene_->Index, slot, 4, 4, -1);
  ASSERT_EQ(scene_->Overlay.Items.size(), 1u) << Engine_ErrorText();
  scene_->Render(false);
  // The queue lasts for one frame, so a sprite must be drawn again in each frame that should show
  // it.
  EXPECT_TRUE(scene_->Overlay.Items.empty());
  EXPECT_EQ(gui->StatDrawCalls, 0);  // no scene mesh in view, the overlay is not counted as the pass's

  TVideoDevice* device = render_.Device;
  TVideoSurface* copy = nullptr;
  ASSERT_EQ(
      device->CreateOffscreenPlainSurface(64, 64, render_.BackBuffer->Format(), D3DPOOL_SYSTEMMEM, &copy),
      D3D_OK);
  ASSERT_EQ(device->GetRenderTargetData(render_.BackBuffer, copy), D3D_OK);
  TVideoLockedRect locked{};
  ASSERT_EQ(device->LockRect(copy, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  auto red = [&](int x, int y) { return static_cast<uint8_t*>(locked.bits)[y * locked.pitch + x * 4 + 2]; };
  // The sprite covers 8 by 8 pixels from (4, 4). The first point lies inside it, and the second
  // shows that the rest stays black.
  EXPECT_EQ(red(6, 6), 255);
  EXPECT_EQ(red(20, 20), 0);
  device->UnlockRect(copy);
  device->Release(copy);
  render_.Sprite_Free(slot);
  std::filesystem::remove_all(folder);
}

}  // namespace
