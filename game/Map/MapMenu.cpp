/*
 * Puts the game menu over the map: it loads the window from an interface file, ties each button to
 * an action, and draws it and answers its keys from a window procedure. MapMenu_CreateWindow has
 * to run first, since it fills the window and button pointers the rest relies on. The actions work
 * mainly by giving state codes to this and other windows through MapPopup_Queue, with MapMenuHooks
 * leading to the load and save screens and the menu music. MapSuspended is shared with the map:
 * opening the menu sets it, and of the actions here only MapMenu_Close clears it.
 */
#include "game/Map/MapMenu.h"

#include <memory>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Front/MainMenu.h"
#include "game/Front/OptionsScreen.h"
#include "game/Map/MapScene.h"
#include "game/Map/MapScreen.h"
#include "game/Saves/SaveGame.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/Console.h"
#include "game/Shell/Loading.h"
#include "game/Shell/Music.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/System/FileSystem.h"
#include "platform/Video/VirtualKeys.h"

TGUI_GraphicWindow* MapMenu_Window = nullptr;
TMapMenuHooks MapMenuHooks;

namespace {

// 10,000,000 ms is 10,000 s, about 2 hours 46 minutes.
constexpr int32_t kHoldMusicMs = 10'000'000;

// Carried from frame to frame by Shortcuts_Process; MapMenu_Open clears it so no key state is left
// from an earlier showing.
bool KeyHeld = false;
// Stays empty when MapPopup_LoadWindow finds an existing window, so MapMenu_Free destroys only a
// window built here.
std::unique_ptr<TGUI_GraphicWindow> OwnWindow;
// Both buttons belong to the window; null when the widget is missing or is not a button.
TGUI_Button* CloseButton = nullptr;
TGUI_Button* RestartButton = nullptr;

}  // namespace

// A null window is skipped, so callers need not check whether a screen exists.
void MapPopup_Queue(TGUI_Window* window, int32_t code) {
  if (window != nullptr) window->SetState(code);
}

void MapPopup_SetBlur(bool on) {
  T3D_Render* render = SupportRender().Render.get();
  if (T3D_Scene* scene = render != nullptr ? render->Scene_Get(GuiScene) : nullptr)
    scene->RenderPass_Enable("BLUR", on);
}

// The map window is built on the "2D" scene, which the map pipe lays over the map through its
// screen quad: drawn into the layer of "MAP" itself, its widgets would not be seen.
void MapPopup_MapLayerBack() {
  if (Map_Window != nullptr) Map_Window->Layer = GuiScene;
}

// A window already known by this name is returned and own is left alone; otherwise own receives
// the new one and must outlive the returned reference. The layer and the "%%" alias are set before
// the file is read, and Layout runs once the widgets are loaded.
TGUI_GraphicWindow& MapPopup_LoadWindow(const std::string& name, std::unique_ptr<TGUI_GraphicWindow>& own) {
  if (TGUI_GraphicWindow* made = Screen_FindWindow(name)) return *made;
  own = std::make_unique<TGUI_GraphicWindow>(SupportRender().Render.get(), name + "_Window");
  own->Layer = GuiScene;
  own->AddAlias("%%", LanguageSuffix);
  const TDataFolders& folders = GameData().Folders;
  own->LoadFromFile(Mods_FindFile(folders.InterfaceFolder + name + ".ini"), "GUI",
                    folders.InterfaceFolder + "Unknown.tga");
  own->Layout();
  return *own;
}

// Empty when there is no save key, so callers test for that before looking for the file.
std::string MapMenu_RestartFile() {
  return GameSaveKey.empty() ? std::string() : UserFolder + GameSaveKey + ".startscenario";
}

TGUI_GraphicWindow* MapMenu_CreateWindow() {
  TGUI_GraphicWindow& window = MapPopup_LoadWindow("MapMenu", OwnWindow);
  MapMenu_Window = &window;
  window.WindowProc = MapMenu_WindowProc;
  struct TEntry {
    const char* Button;
    const char* Label;
    const char* Key;
    void (*Action)();
  };
  static constexpr TEntry kEntries[] = {
      {"b_LoadGame", "c_LoadGame", "ButtonLoad", MapMenu_Load},
      {"b_SaveGame", "c_SaveGame", "ButtonSave", MapMenu_Save},
      {"b_RestartScenario", "c_RestartScenario", "ButtonRestartScenario", MapMenu_Restart},
      {"b_Options", "c_Options", "ButtonOptions", MapMenu_Options},
      {"b_ExitToMenu", "c_ExitToMenu", "ButtonExit", MapMenu_ExitToMenu},
      {"b_ExitToDesktop", "c_ExitToDesktop", "ButtonQuit", MapMenu_ExitToDesktop},
      {"b_Close", "c_Close", "Continue", MapMenu_Close}};
  if (TextsIni != nullptr) Window_SetLabelText(window, "c_Title", Text_Get(*TextsIni, "MapMenuTitle"));
  for (const TEntry& entry : kEntries) {
    if (TextsIni != nullptr) Window_SetLabelText(window, entry.Label, Text_Get(*TextsIni, entry.Key));
    // A button the interface file lacks is passed over and the other entries still work.
    if (auto* button = dynamic_cast<TGUI_Button*>(Window_FindWidget(window, entry.Button)))
      button->OnLeftUp = [action = entry.Action](TGUI_Object*) { action(); };
  }
  CloseButton = dynamic_cast<TGUI_Button*>(window.FindObject("b_Close"));
  RestartButton = dynamic_cast<TGUI_Button*>(window.FindObject("b_RestartScenario"));
  return &window;
}

void MapMenu_Free() {
  OwnWindow.reset();
  MapMenu_Window = nullptr;
  // These point into the window just destroyed and would dangle if kept.
  CloseButton = RestartButton = nullptr;
}

void MapMenu_Open() {
  KeyHeld = false;
  MapPopup_Queue(MapMenu_Window, GUI_WND_SHOW);
  MapSuspended = true;
  MapClockStart = 0;
  BetaLog_GuiEvent("MapMenu_Window", GUI_WND_SHOW);
}

void MapMenu_WindowProc(int32_t code, TGUI_Window* window) {
  switch (code) {
    case GUI_WND_ACTIVE: {
      window->Draw();
      Hints_DrawAll();
      Console_Draw();
      if (window->Render != nullptr)
        if (T3D_Scene* scene = window->Render->Scene_Get(GuiScene)) scene->Render(true);
      // GUI_WND_SHOW turns the blur on; it goes off only after the scene has been rendered, so the
      // first active frame still gets it.
      MapPopup_SetBlur(false);
      const TShortcut keys[] = {{VK_SPACE, CloseButton, nullptr}, {VK_ESCAPE, CloseButton, nullptr}};
      // Skipped while the console is open, so a space typed there does not close the menu.
      if (!Console_IsOpen()) Shortcuts_Process(keys, KeyHeld);
      break;
    }
    // Under another window the menu is still drawn, but takes no shortcut keys.
    case GUI_WND_COVERED:
      window->Draw();
      break;
    case GUI_WND_SHOW: {
      CursorKind = 1;
      const std::string restart = MapMenu_RestartFile();
      // Worked out again at each showing, because the scenario, the save key and the file can
      // change between two openings.
      if (RestartButton != nullptr)
        RestartButton->Input =
            !Scenario_GetTitle(u"").empty() && !restart.empty() && Platform_FileExists(restart);
      MapPipe_RenderBackdrop();
      MapPopup_SetBlur(true);
      Options_PlayInterfaceSound(isWindowMAppear);
      break;
    }
    case GUI_WND_HIDE:
      MapPopup_MapLayerBack();
      Options_PlayInterfaceSound(isWindowMDisappear);
      break;
    default:
      break;
  }
}

// The map stays suspended while the load screen takes over; without the hook the menu just hides.
void MapMenu_Load() {
  MapPopup_Queue(MapMenu_Window, GUI_WND_HIDE);
  if (MapMenuHooks.ShowLoad) MapMenuHooks.ShowLoad();
}

void MapMenu_Save() {
  MapPopup_Queue(MapMenu_Window, GUI_WND_HIDE);
  if (MapMenuHooks.ShowSave) MapMenuHooks.ShowSave();
}

void MapMenu_Restart() {
  const std::string restart = MapMenu_RestartFile();
  // The file is tested again here, as it may have gone since the button was enabled; the menu then
  // stays open.
  if (restart.empty() || !Platform_FileExists(restart)) return;
  // The restart copy must survive leaving the game now.
  if (SavesSinceStart == 0) SavesSinceStart = 1;
  // The hook gets the bare name without UserFolder: key "abc" passes "abc.startscenario".
  if (MapMenuHooks.StartLoad) MapMenuHooks.StartLoad(GameSaveKey + ".startscenario");
}

void MapMenu_Options() {
  MapPopup_Queue(MapMenu_Window, GUI_WND_HIDE);
  MapPopup_Queue(Options_Window, GUI_WND_SHOW);
}

void MapMenu_ExitToMenu() {
  StartScenario_DeleteFile();
  MapPopup_Queue(MapMenu_Window, GUI_WND_HIDE);
  MapPopup_Queue(Map_Window, GUI_WND_HIDE);
  MapSuspended = true;
  MapPopup_Queue(MainMenu_Window(), GUI_WND_SHOW);
  if (MusicEnabled && MapMenuHooks.MenuMusic) {
    MapMenuHooks.MenuMusic();
    // Set after the menu music starts, to push the next music change far ahead.
    NextMusicChange = Clock_GetTime(false) + kHoldMusicMs;
  }
}

void MapMenu_ExitToDesktop() {
  StartScenario_DeleteFile();
  MapPopup_Queue(MapMenu_Window, GUI_WND_HIDE);
  MapPopup_Queue(Map_Window, GUI_WND_HIDE);
  // Follows the hide code; MapMenu_ExitToMenu stops at hiding the map window.
  MapPopup_Queue(Map_Window, GUI_WND_FREE);
}

void MapMenu_Close() {
  MapPopup_Queue(MapMenu_Window, GUI_WND_HIDE);
  MapSuspended = false;
  BetaLog_GuiEvent("MapMenu_Window", GUI_WND_HIDE);
}
