#pragma once
// The developer console over a running game: the renderer on the offscreen context with the "2D"
// scene, the console built from the program folder's interface pictures and fonts, a GUI processor
// whose open top window draws itself and the console, a hand-driven clock, and a small scenario
// started in a game session of its own (the saved-game tests' world).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Tv6_GUI/ConsoleHelper.h"
#include "engine/Tv6_GUI/Edit.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "game/Shell/Console.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/TimeSource.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/System/CodePage.h"
#include "platform/Video/GameWindow.h"
#include "tests/game_saves/SaveWorld.h"

class ConsoleFixture : public ::testing::Test {
 protected:
  static inline uint32_t Now = 1000;
  static constexpr int32_t kFrameMs = 25;

  // The test program lies in build/tests/game_shell; the program folder is build/bin.
  static std::filesystem::path BuildFolder() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().parent_path();
  }

  void SetUp() override {
    Now = 1000;
    GameData_Init(GameData(), NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data"));
    GameData().Folders.InterfaceFolder =
        NativeToEnginePath((BuildFolder() / "bin" / "Interface").string()) + "\\";
    ASSERT_TRUE(Support_InitRender(nullptr, 1500, 1050, false));
    ScreenWidth = 1500, ScreenHeight = 1050;
    Shell_SetVirtualScreen(ScreenWidth, ScreenHeight);
    Render = SupportRender().Render.get();
    Loading_CreateScene2D();
    savedLanguage_ = LanguageCode;
    LanguageCode = "ENG";
    LoaderState = 4;
    Engine_ClearErrorText();

    World = std::make_unique<game_saves::TSaveWorld>("console");
    Scenario = game_saves::MakeScenario(4, 2);
    World->WriteScenario(*Scenario, "Console");
    World->StartNew("Console");
    Session = World->Session.get();
    // The clock the screens and the processor read.
    TimeSource = [](bool) { return Now; };

    Processor = std::make_unique<TGUI_Processor>("console test");
    Processor->Render = Render;
    Processor->Clock = [](bool) { return static_cast<int32_t>(Now); };
    Processor->Windowed = 0;  // the pointer comes from the messages the tests send
    GUI_Processor = Processor.get();
    Screen = OpenWindow("Screen_Window");

    Console_UseSession(Session);
    Console_Create();
    ASSERT_EQ(Console_State, ConsoleHidden);
    Event_Current = 0;
    Event_CheckDue = false;
  }

  void TearDown() override {
    Console_Free();
    Console_UseSession(nullptr);
    Console_UpdateTopBar = nullptr;
    for (auto& window : Windows) window->Close();
    Windows.clear();
    Widgets.clear();
    if (GUI_Processor == Processor.get()) GUI_Processor = nullptr;
    Processor.reset();
    for (TGUI_KeyState& key : GUI_Keys) key = TGUI_KeyState{};
    GUI_TypedText.clear();
    World.reset();
    Support_Shutdown(SupportRender());
    LanguageCode = savedLanguage_;
    LoaderState = 0;
    TimeSource_Reset();
    GameData_Init(GameData(), "");
  }

  // A window on the "2D" scene with one widget far below the console (the processor routes the
  // keyboard only to a top window with widgets), drawing itself and the console, opened on top.
  TGUI_Window* OpenWindow(const std::string& name) {
    Windows.push_back(std::make_unique<TGUI_Window>(Render, name));
    TGUI_Window* window = Windows.back().get();
    Widgets.push_back(std::make_unique<TGUI_Object>(Render));
    TGUI_Object& widget = *Widgets.back();
    widget.X = widget.Y = 600, widget.Width = widget.Height = 50;
    window->Objects.push_back(&widget);
    window->Layer = GuiScene;
    window->WindowProc = [](int32_t code, TGUI_Window* w) {
      w->Draw();
      if (code == GUI_WND_ACTIVE) Console_Draw();
    };
    window->Open();
    window->State = GUI_WND_ACTIVE;
    return window;
  }

  // One frame step of the processor, the clock moving on first.
  void Frame(int32_t elapsed = kFrameMs) {
    Now += uint32_t(elapsed);
    Render->Scene_Get(GuiScene)->Overlay.Items.clear();
    GUI_Frame();
  }
  void Key(int32_t key, bool down) { GUI_WndProc(nullptr, down ? WM_KEYDOWN : WM_KEYUP, uintptr_t(key), 0); }
  void Tap(int32_t key) {
    Key(key, true);
    Frame();
    Key(key, false);
    Frame();
  }
  void Click(int32_t x, int32_t y) {
    const intptr_t at = intptr_t(x) | (intptr_t(y) << 16);
    GUI_WndProc(nullptr, WM_MOUSEMOVE, 0, at);
    GUI_WndProc(nullptr, WM_LBUTTONDOWN, 0, at);
    Frame();
    GUI_WndProc(nullptr, WM_LBUTTONUP, 0, at);
    Frame();
  }
  void Type(const std::u16string& text) {
    for (char16_t c : text) GUI_WndProc(nullptr, WM_CHAR, uintptr_t(c), 0);
    Frame();
  }
  // The tilde key, then frames until the slide has ended.
  void OpenConsole() {
    Tap(Console_ToggleKey);
    for (int32_t i = 0; i < 12 && Console_State != ConsoleOpen; ++i) Frame();
    ASSERT_EQ(Console_State, ConsoleOpen);
  }

  // The command panel's rows as text, oldest first.
  std::vector<std::string> OutputRows() const {
    std::vector<std::string> rows;
    for (int32_t r = 0; r < static_cast<int32_t>(Console_Output->Rows.size()); ++r)
      rows.push_back(Console_RowText(*Console_Output, r));
    return rows;
  }
  std::string LastRow() const { return Console_RowText(*Console_Output, Console_Output->Row); }
  bool OutputHas(const std::string& text) const {
    for (const std::string& row : OutputRows())
      if (row.find(text) != std::string::npos) return true;
    return false;
  }

  T3D_Render* Render = nullptr;
  std::unique_ptr<TGUI_Processor> Processor;
  std::vector<std::unique_ptr<TGUI_Window>> Windows;
  std::vector<std::unique_ptr<TGUI_Object>> Widgets;
  TGUI_Window* Screen = nullptr;
  std::unique_ptr<game_saves::TSaveWorld> World;
  std::unique_ptr<TMapScenario> Scenario;
  TGameSession* Session = nullptr;

 private:
  std::string savedLanguage_;
};
