// The loading screen: the progress bar's width, and the "2D" scene that stretches the virtual
// screen to the back buffer whatever shape the GUI target had to be made in.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/Video/GameWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/OffscreenSprites.h"

namespace {

TEST(Loading, BarWidth) {
  struct Case {
    int64_t progress;
    int32_t size, width;
  } cases[] = {
      {0, 1000, 0},
      {-50, 1000, 0},
      {1, 1000, 0},
      {5, 1000, 1},
      {500, 1000, 115},
      {1000, 1000, 230},
      {5000, 1000, 230},
      {100, 0, 0},
      {100, -5, 0},
      // Halves go to the even neighbour.
      {1, 460, 0},
      {3, 460, 2},
      {5, 460, 2},
      {7, 460, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Loading_BarWidth(c.progress, c.size), c.width) << c.progress << "/" << c.size;
}

class LoadingScene : public ::testing::Test {
 protected:
  void SetUp() override {
    GameData_Init(GameData(), NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data"));
    std::vector<uint8_t> tga = SolidTga(8, 8);
    std::ofstream(folder_.File("White.tga"), std::ios::binary)
        .write(reinterpret_cast<const char*>(tga.data()), static_cast<std::streamsize>(tga.size()));
  }
  void TearDown() override {
    Support_Shutdown(SupportRender());
    GameData_Init(GameData(), "");
  }
  T3D_Render& Start(int32_t width, int32_t height) {
    TSupportRender& support = SupportRender();
    Support_Shutdown(support);
    EXPECT_TRUE(Support_InitRender(nullptr, width, height, false));
    ScreenWidth = width;
    ScreenHeight = height;
    Shell_SetVirtualScreen(width, height);
    Loading_CreateScene2D();
    return *support.Render;
  }
  TTestFolder folder_{"tv_loading_scene"};
};

// A sprite over the top left quarter of the virtual screen covers the top left quarter of the
// window, for screens whose GUI target is wider than tall, taller than wide, or unscaled.
TEST_F(LoadingScene, TheVirtualScreenFillsTheBackBuffer) {
  struct Case {
    int32_t width, height;
    float u, v;
  } cases[] = {
      {320, 256, 1.0f, 0.8f},     // 1500 x 1200 in a square of 1500
      {240, 400, 0.6f, 1.0f},     // 1500 x 2500 in a square of 2500
      {1600, 1200, 1.0f, 0.75f},  // unscaled, in a square of 1600
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    T3D_Render& render = Start(c.width, c.height);
    T3D_Scene* scene = render.Scene_Get(GuiScene);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->RenderPass_Find("BLUR"), nullptr);
    const T3D_RenderPass* main = scene->RenderPass_Find("MAIN");
    ASSERT_NE(main, nullptr);
    EXPECT_FLOAT_EQ(main->QuadVertices[2].U, c.u);
    EXPECT_FLOAT_EQ(main->QuadVertices[2].V, c.v);
    const T3D_Mesh* quad = render.Mesh_Get(SupportRender().GuiQuadMesh);
    ASSERT_NE(quad, nullptr);
    ASSERT_EQ(quad->VertexCount, 4);
    ASSERT_EQ(quad->IndexCount, 6);
    float uv[2];
    std::memcpy(uv, quad->VertexBlock.data() + 2 * quad->VertexSize + 16, sizeof(uv));
    EXPECT_FLOAT_EQ(uv[0], c.u);
    EXPECT_FLOAT_EQ(uv[1], c.v);

    const int32_t sprite = Sprite_Load(folder_.File("White.tga"), true);
    render.Sprite_Get(sprite)->SetSize(-1, static_cast<float>(GuiWidth / 2),
                                       static_cast<float>(GuiHeight / 2));
    render.Scene_DrawSprite(GuiScene, sprite, 0, 0, -1);
    scene->Render(false);
    int32_t width = 0;
    const std::vector<uint8_t> red = Surface_ReadRed(*render.Device, render.BackBuffer, width);
    ASSERT_FALSE(red.empty());
    auto lit = [&](int32_t x, int32_t y) { return red[size_t(y * width + x)] > 128; };
    const int32_t w = c.width, h = c.height;
    EXPECT_TRUE(lit(w / 4, h / 4));
    EXPECT_TRUE(lit(w / 2 - 3, h / 2 - 3));
    EXPECT_FALSE(lit(w / 2 + 3, h / 4));
    EXPECT_FALSE(lit(w / 4, h / 2 + 3));
    EXPECT_FALSE(lit(w - 2, h - 2));
  }
}

// The tip is read by its exact key in the current language; without one the frame is hidden.
TEST_F(LoadingScene, TipsFrameShownOnlyWithATip) {
  struct Case {
    const char* tips;
    uint8_t shown;
  } cases[] = {
      {"", 0},
      {"TipsCount=0\nTips1_Eng=Rest at night.\n", 0},
      {"TipsCount=1\nTips1_Eng=Rest at night.\n", 1},
      {"TipsCount=2\nTips1_Eng=Rest at night.\nTips2_Eng=Hire archers.\n", 1},
      {"TipsCount=1\nTips1Eng=Rest at night.\nTips1=Rest.\n", 0},
      {"TipsCount=-3\nTips1_Eng=Rest at night.\n", 0},
  };
  T3D_Render& render = Start(320, 256);
  std::ofstream(folder_.File("Loading.ini"), std::ios::binary)
      << "[Main]\nframe : sprite\nframe.file = White.tga\nframe.visible = 1\n";
  TGUI_GraphicWindow window(&render, "Loading_Window");
  window.Layer = GuiScene;
  window.LoadFromFile(folder_.File("Loading.ini"), "GUI", folder_.File("White.tga"));
  TGUI_StringList tips(&render, 16);
  LoadingTips = &tips;
  Shell_SetLanguage("eng");
  for (const Case& c : cases) {
    TextsIni = std::make_unique<TIniFile>();
    const std::string text = std::string("[Texts]\n[Tips]\n") + c.tips;
    TextsIni->LoadFromBuffer(text.data(), text.size());
    Loading_ShowTip(window);
    EXPECT_EQ(window.Sprites[0].Visible, c.shown) << c.tips;
  }
  LoadingTips = nullptr;
  TextsIni.reset();
}

// The main menu takes over once the loader has ended and the device objects it queued are made:
// not while the thread runs, and not before the queue has drained at its budget a frame.
TEST_F(LoadingScene, HandsOverAfterTheThreadAndTheQueue) {
  TIniFile options;
  options.Load(folder_.File("Options_Game.ini"));
  OptionsIni = &options;
  TGUI_Processor processor("Thornvale loading test");
  processor.Init(320, 256, true, nullptr);
  ASSERT_TRUE(Support_InitRender(Window_Handle(), 320, 256, false)) << Engine_ErrorText();
  T3D_Render& render = *SupportRender().Render;
  processor.Render = &render;
  ScreenWidth = 320;
  ScreenHeight = 256;
  Shell_SetVirtualScreen(320, 256);
  Loading_CreateScene2D();
  TGUI_GraphicWindow loading(&render, "Loading_Window");
  loading.Layer = GuiScene;
  loading.WindowProc = Loading_WindowProc;
  TGUI_GraphicWindow* menu = Screen_LoadWindow("MainMenu");
  ASSERT_EQ(MainMenu_Window(), menu);

  LoaderState = 1;  // as if the thread were running
  int32_t frames = 0, handOver = 0, queueEmpty = 0;
  processor.OnAfterFrame = [&] {
    ++frames;
    if (frames == 4) {
      // The thread ends with eight objects of 6 MB still queued: two are made a frame.
      for (int32_t i = 0; i < 8; ++i) render.Deferred_Queue(99, 6'000'000, nullptr);
      LoaderState = 3;
    }
    if (frames > 4 && queueEmpty == 0 && render.Deferred_IsEmpty()) queueEmpty = frames;
    if (handOver == 0 && processor.TopWindow == menu) handOver = frames;
    if (handOver != 0 || frames >= 40) Window_InjectClose();
  };
  processor.Run(&loading);

  EXPECT_EQ(queueEmpty, 8);
  EXPECT_GE(handOver, queueEmpty);
  EXPECT_LE(handOver, queueEmpty + 1);
  EXPECT_EQ(LoaderState, 4);
  EXPECT_EQ(CursorKind, 1);
  options.SelectSection("Main");
  EXPECT_TRUE(options.KeyExists("Loading_ProgressBarSize"));
  Loading_Free();
  GUI_Windows.clear();
  OptionsIni = nullptr;
  LoaderState = 0;
  Support_Shutdown(SupportRender());
  Window_Shutdown();
}

}  // namespace
