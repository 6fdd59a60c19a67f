/*
 * Runs the menu opened over a battle: continue, options, load a game or leave for the main menu.
 * BattleMenu_CreateWindow comes first, as it stores the window and the close button the other
 * functions use. On show, the field is rendered into a backdrop target and blurred for one frame;
 * each active frame then draws the menu and reads the close keys. The entries act on other screens
 * through BattleMenuCalls.
 */
#include "game/Battle/BattleMenu.h"

#include "battle/Render/ArenaPipe.h"
#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_Sound/Sound.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Battle/BattleStep.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/Console.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Support/SupportRender.h"
#include "landscape/Render/MapPipe.h"
#include "platform/Video/VirtualKeys.h"

bool BattleMenuOpen = false;
// True between the press of a close key and its release.
bool BattleMenuCloseHeld = false;
TBattleMenuCalls BattleMenuCalls;

namespace {

TGUI_GraphicWindow* MenuWindow = nullptr;
TGUI_Button* CloseButton = nullptr;

void Call(const std::function<void()>& f) {
  if (f) f();
}

void SetWindowState(const char* name, int32_t state) {
  if (TGUI_GraphicWindow* w = Screen_FindWindow(name)) w->SetState(state);
}

void SetBlur(bool on) {
  if (T3D_Render* render = SupportRender().Render.get())
    if (T3D_Scene* scene = render->Scene_Get(GuiScene)) scene->RenderPass_Enable("BLUR", on);
}

// Both flags are cleared before the window gets its hide message, so no half-finished key stroke
// is left for the next opening.
void HideMenu() {
  BattleMenuOpen = false;
  BattleMenuCloseHeld = false;
  if (MenuWindow) MenuWindow->SetState(GUI_WND_HIDE);
}

void PlayUi(TInterfaceSound sound) {
  if (MusicEnabled) Sound_Play(InterfaceSounds[size_t(sound)], true, false);
}

}  // namespace

TGUI_GraphicWindow* BattleMenu_CreateWindow() {
  MenuWindow = Screen_LoadWindow("BattleMenu");
  if (MenuWindow == nullptr) return nullptr;
  MenuWindow->WindowProc = BattleMenu_WindowProc;
  // Each widget gets its own copy of the function pointer, as this table is gone when the function
  // returns. Widgets the window lacks are skipped.
  const std::pair<const char*, void (*)()> clicks[] = {{"b_LoadGame", BattleMenu_LoadGame},
                                                       {"b_Options", BattleMenu_Options},
                                                       {"b_ExitToMenu", BattleMenu_ExitToMenu},
                                                       {"b_Close", BattleMenu_Close}};
  for (const auto& [name, action] : clicks)
    if (TGUI_Object* w = Window_FindWidget(*MenuWindow, name))
      w->OnLeftUp = [action = action](TGUI_Object*) { action(); };
  // The restart entry keeps its label but has its click handler removed and its input set to 0.
  if (TGUI_Object* restart = Window_FindWidget(*MenuWindow, "b_Restart")) {
    restart->OnLeftUp = nullptr;
    restart->Input = 0;
  }
  // The cast gives null when the widget is missing or is not a button.
  CloseButton = dynamic_cast<TGUI_Button*>(Window_FindWidget(*MenuWindow, "b_Close"));
  if (TextsIni != nullptr && TextsIni->SelectSection("Texts")) {
    const std::pair<const char*, const char*> labels[] = {
        {"c_Title", "BattleMenuTitle"}, {"c_LoadGame", "ButtonLoad"},   {"c_Restart", "ButtonRestartBattle"},
        {"c_Options", "ButtonOptions"}, {"c_ExitToMenu", "ButtonExit"}, {"c_Close", "Continue"}};
    for (const auto& [label, key] : labels) Window_SetLabelText(*MenuWindow, label, Text_Get(*TextsIni, key));
  }
  // What the entries reach in the program; a test sets its own.
  if (!BattleMenuCalls.ShowMainMenu)
    BattleMenuCalls.ShowMainMenu = [] { SetWindowState("MainMenu", GUI_WND_SHOW); };
  if (!BattleMenuCalls.ShowLoadScreen)
    BattleMenuCalls.ShowLoadScreen = [] { SetWindowState("SaveLoad", GUI_WND_SHOW); };
  if (!BattleMenuCalls.ShowOptions)
    BattleMenuCalls.ShowOptions = [] { SetWindowState("Options", GUI_WND_SHOW); };
  // Leaving for the main menu before any save drops the scenario's restart copy.
  if (!BattleMenuCalls.DeleteStartScenario) BattleMenuCalls.DeleteStartScenario = StartScenario_DeleteFile;
  if (!BattleMenuCalls.HideBattle)
    BattleMenuCalls.HideBattle = [] {
      SetWindowState("Victory", GUI_WND_HIDE);
      SetWindowState("Battle", GUI_WND_HIDE);
    };
  return MenuWindow;
}

void BattleMenu_WindowProc(int32_t code, TGUI_Window* window) {
  auto& w = *static_cast<TGUI_GraphicWindow*>(window);
  switch (code) {
    case GUI_WND_SHOW:
      CursorKind = 1;
      // The backdrop has to be rendered before the blur is switched on, as the first active frame
      // blurs that picture.
      BattleMenu_RenderBackdrop();
      SetBlur(true);
      PlayUi(isWindowMAppear);
      break;
    case GUI_WND_ACTIVE: {
      w.Draw();
      Hints_DrawAll();
      Console_Draw();
      if (T3D_Render* render = SupportRender().Render.get())
        if (T3D_Scene* scene = render->Scene_Get(GuiScene)) scene->Render(true);
      // Blurred once: the target keeps the picture for the frames after.
      SetBlur(false);
      // While the console is open its typing must not close the menu, so the keys are not passed
      // on.
      if (!Console_IsOpen()) {
        BattleMenu_Frame(GUI_Keys[VK_SPACE].Held || GUI_Keys[VK_ESCAPE].Held,
                         GUI_Keys[VK_SPACE].Released || GUI_Keys[VK_ESCAPE].Released);
      }
      break;
    }
    case GUI_WND_COVERED:
      w.Draw();
      break;
    case GUI_WND_HIDE:
      PlayUi(isWindowMDisappear);
      break;
    default:
      break;
  }
}

// Renders the arena once into the map pipe's backdrop target and puts every changed pass setting
// back. Without a main pass or a target nothing is rendered, and the old backdrop stays.
void BattleMenu_RenderBackdrop() {
  TArena& arena = GameArena();
  T3D_Scene* scene = Arena_Scene(arena);
  T3D_RenderPass* main = scene != nullptr ? scene->RenderPass_Find("MAIN") : nullptr;
  const int32_t target = GameMapPipe().BackdropTarget;
  if (main == nullptr || target < 0) return;
  T3D_SceneMesh* quad = scene->MeshAt(SupportRender().ArenaGuiQuad);
  const bool gui = quad != nullptr && scene->RenderPass_Find("GUI") != nullptr;
  // Remembered so that the overlay can be restored whichever branch runs.
  const uint8_t overlay = main->Overlay;
  // Switching a pass on or off changes the pipeline, so it is recalculated after each change: once
  // before the render and once after.
  auto rebuild = [&] {
    if (T3D_RenderPass* pipe = scene->RenderPass_Find("PIPE")) pipe->Pipeline_Calculate();
  };
  // The field alone: the windows' picture stays out of what the blur shows behind the menu.
  if (gui) {
    scene->RenderPass_Enable("GUI", false);
    quad->Drawable = 0;
    rebuild();
  } else {
    // Without a separate GUI pass and its quad, turning off the main pass's overlay is what keeps
    // the windows out.
    main->SetOverlay(false);
  }
  Arena_SetPassTarget(arena, "MAIN", target);
  scene->Render(false);
  // Target -1 takes the main pass off the backdrop, so that later frames do not draw into it.
  Arena_SetPassTarget(arena, "MAIN", -1);
  main->SetOverlay(overlay != 0);
  if (gui) {
    scene->RenderPass_Enable("GUI", true);
    quad->Drawable = 1;
    rebuild();
  }
}

void BattleMenu_Show() {
  // Cleared on opening, so the menu waits for a fresh key press.
  BattleMenuCloseHeld = false;
  BattleMenuOpen = true;
  if (MenuWindow) MenuWindow->SetState(GUI_WND_SHOW);
  BetaLog_GuiEvent("BattleMenu_Window", GUI_WND_SHOW);
}

void BattleMenu_Frame(bool closeKeyDown, bool closeKeyReleased) {
  if (!BattleMenuOpen) return;
  // Closing needs the key pressed and released while the menu is on top: the stroke that opened
  // the menu was already down before it.
  // The button shows the key's press; its release runs the click, which closes the menu.
  if (BattleMenuCloseHeld) {
    // A held key does nothing more until it is released, however many frames that takes.
    if (!closeKeyReleased) return;
    Button_Release(CloseButton, BattleMenuCloseHeld);
    // The release may already have closed the menu through the button's click. The test avoids
    // closing and logging twice, and still closes when the click did not run.
    if (BattleMenuOpen) BattleMenu_Close();
  } else if (closeKeyDown) {
    Button_Press(CloseButton, BattleMenuCloseHeld);
    BattleMenuCloseHeld = true;
  }
}

// Ends the battle with Battle_Finish before its windows are hidden. The main menu is shown before
// the load screen, so the load screen opens over it.
void BattleMenu_LoadGame() {
  HideMenu();
  Battle_Finish(0);
  Call(BattleMenuCalls.HideBattle);
  Call(BattleMenuCalls.ShowMainMenu);
  Call(BattleMenuCalls.ShowLoadScreen);
}

// Only the menu is hidden; the battle is neither finished nor hidden.
void BattleMenu_Options() {
  HideMenu();
  Call(BattleMenuCalls.ShowOptions);
}

void BattleMenu_ExitToMenu() {
  Call(BattleMenuCalls.DeleteStartScenario);
  BattleMenuOpen = false;
  // The battle's outcome reaches the campaign before the battle is left.
  Battle_Finish(0);
  Call(BattleMenuCalls.HideBattle);
  Call(BattleMenuCalls.ShowMainMenu);
}

// Going on with the battle is the one entry that logs the menu's hiding, matching the event logged
// by BattleMenu_Show.
void BattleMenu_Close() {
  HideMenu();
  BetaLog_GuiEvent("BattleMenu_Window", GUI_WND_HIDE);
}
