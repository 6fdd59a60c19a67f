#pragma once
// The game up to its main menu on the offscreen device: the loader's steps on this thread, a
// processor whose top window is the menu, and a clock that moves only when a frame says so. A
// frame is the menu drawn, rendered and presented.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "bench/game/OffscreenGame.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "game/Front/MainMenu.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Widgets/Hints.h"
#include "gamedata/Global/TimeSource.h"
#include "gamedata/Support/SupportRender.h"

namespace game_bench {

struct TMainMenuGame {
  static inline uint32_t Now = 1000;
  std::unique_ptr<TGUI_Processor> Processor;
  TGUI_Window* Menu = nullptr;
  bool Ready = false, Gone = false;

  explicit TMainMenuGame(const std::filesystem::path& scratch) {
    if (!OffscreenGame_Start(scratch)) return;
    TimeSource = [](bool) { return Now; };
    Screen_RegisterBuilder("MainMenu", MainMenu_CreateWindow);
    LoadingHooks.CreateHints = Hints_CreateTable;
    Processor = std::make_unique<TGUI_Processor>("menu bench");
    Processor->Render = SupportRender().Render.get();
    Processor->Clock = [](bool) { return static_cast<int32_t>(Now); };
    Processor->Windowed = 0;
    GUI_Processor = Processor.get();
    for (const TLoaderStep& step : LoaderSteps) step.Run();
    LoaderState = 4;
    Menu = Screen_FindWindow("MainMenu_Window");
    if (Menu == nullptr) return;
    Processor->TopWindow = Menu;
    Menu->Open();
    Menu->State = GUI_WND_ACTIVE;
    Ready = true;
  }

  // The screens go as the game's shut-down frees them, before the renderer and before main
  // returns: a window left to the program's static destruction unlinks itself from lists that
  // may be gone by then.
  // The owner's widgets go in beforeRenderer, after the screens and before the renderer.
  void Shutdown(const std::function<void()>& beforeRenderer = {}) {
    if (Gone) return;
    Gone = true;
    Hints_FreeTable();
    MainMenu_FreeWindows();
    Loading_Free();
    if (beforeRenderer) beforeRenderer();
    if (GUI_Processor == Processor.get()) GUI_Processor = nullptr;
    Processor.reset();
    Support_Shutdown(SupportRender());
  }
  virtual ~TMainMenuGame() { Shutdown(); }
  TMainMenuGame(const TMainMenuGame&) = delete;
  TMainMenuGame& operator=(const TMainMenuGame&) = delete;

  void Frame() {
    Now += 25;
    SupportRender().Render->Scene_Get(GuiScene)->Overlay.Items.clear();
    GUI_Frame();
    SupportRender().Render->Present(nullptr, nullptr);
  }
};

}  // namespace game_bench
