#pragma once
// Runs the real GUI processor on the offscreen context: a game window, a renderer on it, the
// scene "2D" as the windows' layer, a hand-driven game clock, and a frame script that injects
// input through the platform layer after each frame step.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/GameClock.h"
#include "platform/Video/GameWindow.h"

class GuiFrameDriver : public ::testing::Test {
 protected:
  static inline uint32_t Now = 1000;

  void SetUp() override {
    Now = 1000;
    GameClock_SetTimeSource([] { return Now; });
    GameClock_Reset();
    Engine_ClearErrorText();
    GUI_ZoomX = GUI_ZoomY = 1;
    Folder = (std::filesystem::temp_directory_path() /
              ("tv_gui_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                 .string();
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    Processor = std::make_unique<TGUI_Processor>("Thornvale GUI test");
    Render = std::make_unique<T3D_Render>();
    Processor->Init(640, 480, true, Render.get());
    ASSERT_TRUE(Render->Init(Window_Handle(), 640, 480, false, 0, 0, 75));
    Layer = Render->Scene_Create("2D");
  }

  void TearDown() override {
    Processor.reset();
    GUI_Windows.clear();
    GUI_ResetTextHooks();
    Render.reset();
    Window_Shutdown();
    GameClock_SetTimeSource(nullptr);
    std::filesystem::remove_all(Folder);
  }

  // Runs the message loop from the first window. After frame step n (counted from 1) the script
  // gets n; the run ends when a window with no previous window is freed, or after maxFrames.
  void RunFrames(TGUI_Window* first, const std::function<void(int32_t)>& script, int32_t maxFrames = 60) {
    Frames = 0;
    Processor->OnBeforeFrame = [this] { Render->Scene_Get(Layer)->Overlay.Items.clear(); };
    Processor->OnAfterFrame = [this, script, maxFrames] {
      ++Frames;
      Now += 16;
      if (Frames >= maxFrames)
        Window_InjectClose();
      else
        script(Frames);
    };
    Processor->Run(first);
  }

  const T3D_Overlay& Overlay() { return Render->Scene_Get(Layer)->Overlay; }

  std::unique_ptr<T3D_Render> Render;
  std::unique_ptr<TGUI_Processor> Processor;
  int32_t Layer = -1;
  int32_t Frames = 0;
  std::string Folder;
};
