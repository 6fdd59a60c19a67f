#pragma once
// The game shell's frame hooks on the real GUI processor and an offscreen renderer: small windows
// built in code, each clearing the back buffer to its own colour and presenting while on top.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/ErrorText.h"
#include "game/Shell/FrameHooks.h"
#include "game/Shell/Replay.h"
#include "game/Shell/ScriptDriver.h"
#include "gamedata/Global/TimeSource.h"
#include "platform/Video/GameWindow.h"

class ShellFrameTest : public ::testing::Test {
 protected:
  static constexpr int32_t kWidth = 320, kHeight = 240;

  void SetUp() override {
    Engine_ClearErrorText();
    GUI_ZoomX = GUI_ZoomY = 1;
    Folder = std::filesystem::temp_directory_path() /
             ("tv_shell_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    Processor = std::make_unique<TGUI_Processor>("Thornvale shell test");
    Render = std::make_unique<T3D_Render>();
    Processor->Init(kWidth, kHeight, true, Render.get());
    ASSERT_TRUE(Render->Init(Window_Handle(), kWidth, kHeight, false, 0, 0, 75));
    Processor->Clock = [](bool refresh) { return static_cast<int32_t>(TimeSource(refresh)); };
  }

  void TearDown() override {
    Replay_Close();
    Script_Stop();
    Script_FindWindow = nullptr;
    Script_StateHash = nullptr;
    Processor.reset();
    GUI_Windows.clear();
    GUI_ResetTextHooks();
    Windows.clear();
    Render.reset();
    Window_Shutdown();
    TimeSource_Reset();
    std::filesystem::remove_all(Folder);
  }

  // A window that fills the back buffer with its colour (0xRRGGBB) while it is on top.
  TGUI_GraphicWindow* MakeWindow(const std::string& name, uint32_t colour) {
    auto window = std::make_unique<TGUI_GraphicWindow>(Render.get(), name);
    T3D_Render* render = Render.get();
    window->WindowProc = [render, colour](int32_t code, TGUI_Window*) {
      if (code != GUI_WND_ACTIVE) return;
      render->Device->SetRenderTarget(0, render->BackBuffer);
      render->Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | colour, 1, 0);
      render->Present(nullptr, nullptr);
    };
    Windows.push_back(std::move(window));
    return Windows.back().get();
  }

  template <class TWidget>
  TWidget* AddWidget(TGUI_GraphicWindow& window, const std::string& name, int32_t x, int32_t y, int32_t w,
                     int32_t h) {
    auto* widget = new TWidget(Render.get());
    widget->X = x, widget->Y = y, widget->Width = w, widget->Height = h;
    window.AddObject(widget, name, 2);
    return widget;
  }

  // Runs the message loop from the first window with the game's frame hooks; each frame (counted
  // from 1) then gets the callbacks. A run that does not end by itself is closed after maxFrames.
  void RunFrames(TGUI_Window* first, int32_t maxFrames, const std::function<void(int32_t)>& before = nullptr,
                 const std::function<void(int32_t)>& after = nullptr) {
    Frames = 0;
    Processor->OnBeforeFrame = [this, before] {
      ++Frames;
      Frame_BeforeGui();
      if (before) before(Frames);
    };
    Processor->OnAfterFrame = [this, after, maxFrames] {
      Frame_AfterGui();
      if (after) after(Frames);
      if (Frames == maxFrames) Window_InjectClose();
    };
    Processor->Run(first);
  }

  std::string Path(const std::string& name) const { return (Folder / name).string(); }

  std::unique_ptr<TGUI_Processor> Processor;
  std::unique_ptr<T3D_Render> Render;
  std::vector<std::unique_ptr<TGUI_GraphicWindow>> Windows;
  std::filesystem::path Folder;
  int32_t Frames = 0;
};
