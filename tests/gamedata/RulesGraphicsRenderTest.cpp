// The rules loaders with graphics on, through the renderer side on an offscreen device: item
// models in their named mesh slots and unit portraits in three sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "gamedata/Support/RulesGraphicsRender.h"
#include "tests/gamedata/GameDataTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Stands in for D3D_SleepProc, so a wait requested through it returns at once.
void NoSleep(int32_t) {}
// Stands in for D3D_HaltProc, so a halt requested through it lets the test run on and report.
void NoHalt() {}

// An 8 x 8 DXT1 picture of one level.
std::string Dds8x8() {
  // A DDS file starts with 128 bytes: the four-byte mark and a header of 124.
  std::string f(128, '\0');
  std::memcpy(f.data(), "DDS ", 4);
  auto put = [&](size_t at, int32_t v) { std::memcpy(&f[at], &v, 4); };
  // The header's own size, then height, width and the number of mip levels, at their fixed
  // offsets.
  put(4, 124), put(12, 8), put(16, 8), put(28, 1);
  std::memcpy(&f[84], "DXT1", 4);
  // DXT1 packs 4 x 4 pixels into 8 bytes, so 8 x 8 pixels need four blocks, or 32 bytes, and the
  // file has 160 in all.
  return f + std::string(32, '\x55');
}

class RulesGraphicsRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old procedures are saved before the first step that can fail, because TearDown also runs
    // after a failed SetUp and puts them back.
    savedSleep_ = D3D_SleepProc, savedHalt_ = D3D_HaltProc;
    D3D_SleepProc = NoSleep, D3D_HaltProc = NoHalt;
    Engine_ClearErrorText();
    // The renderer works on the test's own folder, so the shaders and the fallback picture are
    // copied there before the device is started.
    for (const char* name : {"Sprite_VS.glsl", "Sprite_PS.glsl"}) {
      folder_.MakeFolder("Interface/Shaders");
      fs::copy_file(fs::path(TV_SOURCE_DIR) / "data/Interface/Shaders" / name,
                    folder_.Native("Interface/Shaders/") / name);
    }
    fs::copy_file(fs::path(TV_PROGRAM_DIR) / "Interface/Unknown.tga",
                  folder_.Native("Interface/Unknown.tga"));
    support_.Data = &folder_.Data;
    ASSERT_TRUE(Support_InitRender(support_, nullptr, 64, 64, false));
    RulesGraphics_Set(&graphics_);
  }
  void TearDown() override {
    // The loaders are disconnected first, so none can reach the graphics object once the renderer
    // behind it is shut down.
    RulesGraphics_Set(nullptr);
    Support_Shutdown(support_);
    D3D_SleepProc = savedSleep_, D3D_HaltProc = savedHalt_;
    Engine_ClearErrorText();
  }

  TProgramFolder folder_{"RulesGraphics"};
  TSupportRender support_;
  // Built from support_, so it must be declared after it: members are created in order of
  // declaration and destroyed in reverse.
  TRulesGraphicsRender graphics_{support_};
  std::unique_ptr<TRulesTables> rules_ = std::make_unique<TRulesTables>();
  void (*savedSleep_)(int32_t) = nullptr;
  void (*savedHalt_)() = nullptr;
};

TEST_F(RulesGraphicsRenderTest, ItemModelsLoadIntoTheirNamedSlots) {
  T3D_Render& render = *support_.Render;
  const int32_t blade = render.Mesh_Create(MESH_GRID, "Blade", 1);
  T3D_VertexArray v(3);
  v[1].Position = {1, 0, 0}, v[2].Position = {0, 1, 0};
  // Four indices over three vertices. The count serves as a fingerprint of this mesh when it is
  // loaded again.
  ASSERT_TRUE(render.Mesh_Get(blade)->ImportGeometry(v, TIntArray{0, 1, 1, 2}));
  folder_.MakeFolder("Personages/Weapons");
  ASSERT_TRUE(Mesh_Save(render, folder_.Engine("Personages\\Weapons\\Axe.D3D"), TIntArray{blade}));
  // The second item names a model for which no file is written, to take the path of a missing
  // model.
  folder_.Write("Config\\Items.Ini",
                "[1]\r\nName=Axe\r\nFileName=Axe\r\n[2]\r\nName=Lost\r\nFileName=Lost\r\n");
  Load_Items(*rules_, folder_.Data, true);
  const T3D_Mesh* axe = render.Mesh_Get(rules_->ItemTable[1].MeshSlot);
  ASSERT_NE(axe, nullptr);
  // The mesh name is made of the item's index and its file name, and it must lead to the same mesh
  // as the slot stored in the item.
  EXPECT_EQ(render.Mesh_Find("IID[1] Axe"), axe);
  EXPECT_EQ(axe->IndexCount, 4);
  // A missing model leaves an empty mesh and one error line, and the game goes on.
  const T3D_Mesh* lost = render.Mesh_Get(rules_->ItemTable[2].MeshSlot);
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(lost->IndexCount, 0);
  EXPECT_NE(Engine_ErrorText().find("MODEL FILE NOT FOUND"), std::string::npos);
}

TEST_F(RulesGraphicsRenderTest, PortraitsComeInThreeSizes) {
  folder_.Write("Interface\\Common\\Icons\\Personages\\Knight01.DDS", Dds8x8());
  folder_.Write("Config\\Units.Ini", "[Knight]\r\nFileName=Knight01\r\n");
  Load_Units(*rules_, folder_.Data, true, false);
  const TUnit& knight = rules_->UnitTypeTable[1];
  struct Case {
    int32_t slot, width, height;
  };
  // The picture is 8 x 8, so none of these sizes can come from the file: the loader has to set
  // each one.
  for (const Case& c : {Case{knight.PortraitLarge, 230, 190}, Case{knight.PortraitMedium, 174, 146},
                        Case{knight.PortraitSmall, 104, 88}}) {
    const T3D_Sprite* sprite = support_.Render->Sprite_Get(c.slot);
    ASSERT_NE(sprite, nullptr);
    ASSERT_GE(sprite->Vertices.size(), 4u);
    // Vertices 0 and 2 are opposite corners, so their difference gives the width and the height of
    // the sprite.
    EXPECT_FLOAT_EQ(sprite->Vertices[2].X - sprite->Vertices[0].X, static_cast<float>(c.width));
    EXPECT_FLOAT_EQ(sprite->Vertices[2].Y - sprite->Vertices[0].Y, static_cast<float>(c.height));
  }
}

}  // namespace
