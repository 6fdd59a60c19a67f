#pragma once
// The front windows as the game makes them: the hint fixture's renderer with the "2D" scene and
// fonts, the interface folder of the program folder the build fills, a user folder of the test's
// own, and a window loaded from its layout file. A frame of the scene goes to build/test-frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_System/ErrorText.h"
#include "game/Front/FrontWindows.h"
#include "game/Shell/Console.h"
#include "game/Shell/PngWrite.h"
#include "gamedata/Global/GameData.h"
#include "tests/game_widgets/HintTestSupport.h"

constexpr int32_t kKeySpace = 0x20, kKeyEscape = 0x1B;

class FrontWindowFixture : public HintFixture {
 protected:
  void SetUp() override {
    HintFixture::SetUp();
    Start(1500, 1050, true);
    Shell_LoadTexts();
    GameData().Folders.InterfaceFolder =
        NativeToEnginePath(std::string(TV_PROGRAM_DIR) + "/Interface") + "\\";
    savedUser_ = UserFolder;
    UserFolder = NativeToEnginePath(user_.Path().string()) + "\\";
    for (TGUI_KeyState& key : GUI_Keys) key = {};
    Resumed = 0;
    Front_ResumeMap = [this] { ++Resumed; };
  }
  void TearDown() override {
    Front_ResumeMap = nullptr;
    for (TGUI_KeyState& key : GUI_Keys) key = {};
    UserFolder = savedUser_;
    TextsIni.reset();
    Processor->TopWindow = Window.get();
    Layout.reset();
    HintFixture::TearDown();
  }

  // The window from "<name>.ini" of the program folder's interface folder, as the loader reads it.
  TGUI_GraphicWindow& LoadLayout(const std::string& name) {
    Layout = std::make_unique<TGUI_GraphicWindow>(Render, name + "_Window");
    Layout->Layer = Layer;
    Layout->AddAlias("%%", "_Eng");
    Layout->LoadFromFile(GameData().Folders.InterfaceFolder + name + ".ini", "GUI",
                         GameData().Folders.InterfaceFolder + "Unknown.tga");
    Layout->Layout();
    Processor->TopWindow = Layout.get();
    return *Layout;
  }

  // A key held over one frame and let go over the next; the window's requests of both frames.
  std::vector<TGUI_StateRequest> PressKey(int32_t key, const std::function<void()>& frame) {
    Processor->Queue.clear();
    GUI_Keys[key] = {1, 0, 0};
    frame();
    EXPECT_TRUE(Processor->Queue.empty()) << "acted before the key was let go";
    GUI_Keys[key] = {0, 1, 0};
    frame();
    GUI_Keys[key] = {};
    return Processor->Queue;
  }

  // Space and Escape each close the window through its OK button, the map resumed once.
  void ExpectKeysClose(TGUI_GraphicWindow& window) {
    for (int32_t key : {kKeySpace, kKeyEscape}) {
      SCOPED_TRACE(key);
      Resumed = 0;
      const auto requests = PressKey(key, [&] { window.WindowProc(GUI_WND_ACTIVE, &window); });
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(requests[0].Window, &window);
      EXPECT_EQ(requests[0].Code, GUI_WND_HIDE);
      EXPECT_EQ(Resumed, 1);
    }
    ExpectConsoleTakesTheKeys([&] { window.WindowProc(GUI_WND_ACTIVE, &window); });
  }

  // The window draws the console (its toggle key opens it) and, while it is open, leaves Space
  // and Escape to it.
  void ExpectConsoleTakesTheKeys(const std::function<void()>& frame) {
    Console_Create();
    ASSERT_EQ(Console_State, ConsoleHidden);
    GUI_Keys[Console_ToggleKey].Released = 1;
    frame();
    GUI_Keys[Console_ToggleKey] = {};
    EXPECT_EQ(Console_State, ConsoleOpening) << "the console was not drawn";
    Console_State = ConsoleOpen;
    for (int32_t key : {kKeySpace, kKeyEscape, 0x28}) {
      SCOPED_TRACE(key);
      EXPECT_TRUE(PressKey(key, frame).empty());
    }
    Console_Free();
  }

  // Hiding the window gives a covered map window its "MAP" layer back; an open one keeps its own.
  void ExpectMapLayerRestored(TGUI_GraphicWindow& window) {
    const int32_t mapScene = Render->Scene_Create("MAP");
    TGUI_Window map(Render, "Map_Window"), other(Render, "Map_Window");
    map.State = GUI_WND_COVERED, map.Layer = Layer;
    other.State = GUI_WND_ACTIVE, other.Layer = Layer;
    GUI_Windows.push_back(&map);
    GUI_Windows.push_back(&other);
    window.WindowProc(GUI_WND_HIDE, &window);
    GUI_Windows.pop_back();
    GUI_Windows.pop_back();
    EXPECT_EQ(map.Layer, mapScene);
    EXPECT_EQ(other.Layer, Layer);
  }

  // The back buffer after the window's active frame, written to build/test-frames/<name>.png.
  void WriteFrame(const std::string& name) {
    WriteLitFrame(std::string(TV_BUILD_DIR) + "/test-frames", name);
  }

  std::unique_ptr<TGUI_GraphicWindow> Layout;
  int32_t Resumed = 0;
  TTestFolder user_{"tv_front_user"};
  std::string savedUser_;
};
