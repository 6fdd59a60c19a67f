/*
 * Lets the player set the difficulty and the personalization switch in a window over the hero
 * screen, just before a new game loads. SelectLevel_BuildWindow wires Back and Next;
 * SelectLevel_SetupControls, called later by the scenario screen's build, wires the level buttons
 * and the hints. Next hides the front screens and opens the window named ScenarioLoading. The
 * switch is filled from PersonalizationOn on show and read back into it on hide.
 */
#include "game/Front/SelectLevel.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/CheckBox.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Sound/Sound.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Front/ChoiceWindows.h"
#include "game/Front/MainMenu.h"
#include "game/Front/SelectHero.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/Console.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Support/SupportRender.h"

bool PersonalizationOn = false;

namespace {

TGUI_GraphicWindow* Window = nullptr;

// Looked up by name on each call, b_DL1 to b_DL4, so no button pointer has to be kept. Null before
// the window is built or when there is no such button.
TGUI_Button* LevelButton(int32_t level) {
  return Window ? dynamic_cast<TGUI_Button*>(Window->FindObject("b_DL" + std::to_string(level))) : nullptr;
}
TGUI_CheckBox* Switch() {
  return Window ? dynamic_cast<TGUI_CheckBox*>(Window->FindObject("cb_SUP")) : nullptr;
}

// Serves the level labels and the level buttons alike, as both carry the level in Tag. A Tag
// outside 1..4 or missing texts give no hint.
void LevelHint(TGUI_Object* control) {
  const int32_t level = control->Tag;
  if (level < 1 || level > 4 || TextsIni == nullptr || !TextsIni->SelectSection("Texts")) return;
  Hint_ShowText(Text_Get(*TextsIni, "Level" + std::to_string(level)), control);
}

void PersonalizationHint(TGUI_Object* control) {
  if (TextsIni == nullptr || !TextsIni->SelectSection("Hints")) return;
  Hint_ShowText(Text_Get(*TextsIni, "Personalization"), control);
}

void ShowWindowNamed(std::string_view name, int32_t code) {
  if (TGUI_GraphicWindow* window = Screen_FindWindow(name)) window->SetState(code);
}

}  // namespace

void SelectLevel_BuildWindow(TGUI_GraphicWindow& window) {
  Window = &window;
  window.WindowProc = SelectLevel_WindowProc;
  if (TextsIni != nullptr && TextsIni->SelectSection("Texts")) {
    Window_SetLabelText(window, "c_Back", Text_Get(*TextsIni, "shNo"));
    Window_SetLabelText(window, "c_Next", Text_Get(*TextsIni, "shYes"));
  }
  if (TGUI_Object* back = Window_FindWidget(window, "b_Back"))
    back->OnLeftUp = [](TGUI_Object*) {
      // The hero screen was left shown underneath, so hiding this window is enough to return to
      // it.
      if (Window) Window->SetState(GUI_WND_HIDE);
    };
  if (TGUI_Object* next = Window_FindWidget(window, "b_Next"))
    next->OnLeftUp = [](TGUI_Object*) {
      if (Window) Window->SetState(GUI_WND_HIDE);
      // More than tidying up: the hero window's hide step stores the typed name in HeroName, so
      // the hide is asked for before the loading screen opens.
      if (TGUI_GraphicWindow* hero = SelectHero_Window()) hero->SetState(GUI_WND_HIDE);
      if (TGUI_GraphicWindow* menu = MainMenu_Window()) menu->SetState(GUI_WND_HIDE);
      ShowWindowNamed("ScenarioLoading", GUI_WND_SHOW);
    };
}

TGUI_GraphicWindow* SelectLevel_CreateWindow() {
  TGUI_GraphicWindow* window = Choice_LoadWindow("SelectLevel", SelectLevel_WindowProc);
  if (window != nullptr) SelectLevel_BuildWindow(*window);
  return window;
}

TGUI_GraphicWindow* SelectLevel_Window() { return Window; }

void SelectLevel_Show() {
  if (Window) Window->SetState(GUI_WND_SHOW);
}

void SelectLevel_SetupControls() {
  // Without a built window nothing is wired and no difficulty is set here, so this window has to
  // be created before the scenario window, whose build makes the call.
  if (Window == nullptr) return;
  TGUI_GraphicWindow& window = *Window;
  const bool texts = TextsIni != nullptr && TextsIni->SelectSection("Texts");
  if (texts) Window_SetLabelText(window, "c_DifficultyLevel", Text_Get(*TextsIni, "DifficultyLevel"));
  for (int32_t level = 1; level <= 4; ++level) {
    const std::string n = std::to_string(level);
    if (TGUI_Object* label = window.FindObject("c_DL" + n)) {
      // The key with the trailing s is the label's own text and the one without it the hint:
      // Level2s stands at button 2, Level2 explains it.
      if (texts) Window_SetLabelText(window, "c_DL" + n, Text_Get(*TextsIni, "Level" + n + "s"));
      label->Tag = level;
      label->OnEnter = LevelHint;
    }
    if (TGUI_Object* button = window.FindObject("b_DL" + n)) {
      button->Tag = level;
      // The level is taken on the press, not on the release, which is why a played press is enough
      // for the default below.
      button->OnLeftDown = [](TGUI_Object* sender) { SelectLevel_Choose(sender->Tag); };
      button->OnEnter = LevelHint;
    }
  }
  if (TGUI_CheckBox* box = Switch()) {
    box->OnEnter = PersonalizationHint;
    if (texts) box->Caption = Text_Get(*TextsIni, "SelectPersonalization");
  }
  if (TGUI_Object* label = window.FindObject("c_SUP")) {
    if (texts) Window_SetLabelText(window, "c_SUP", Text_Get(*TextsIni, "SelectPersonalization"));
    label->OnEnter = PersonalizationHint;
  }
  // Playing a press on button 2 goes through its handler, so the held button and the game's
  // difficulty are set together. It comes last because the handler has to be in place.
  if (TGUI_Button* two = LevelButton(2)) two->MouseLeftDown();
}

// The chosen button is disabled, which holds it down; another one is enabled only if it was
// disabled. Choosing 3 after 2 disables 3, enables 2 and leaves 1 and 4 alone. The level must be
// 1..4 and normally comes from a button's Tag.
void SelectLevel_Choose(int32_t level) {
  for (int32_t n = 1; n <= 4; ++n)
    if (TGUI_Button* button = LevelButton(n)) {
      if (n == level)
        button->Disable();
      else if (button->Disabled)
        button->Enable();
    }
  Game_SetDifficulty(level);
}

// TScenarioList::Select calls this for each row it chooses, so the switch follows the scenario.
// Visible and Input change together, so a hidden switch takes no clicks.
void SelectLevel_ShowPersonalization(bool offered) {
  if (TGUI_CheckBox* box = Switch()) {
    box->Visible = offered ? 1 : 0;
    box->Input = offered ? 1 : 0;
    if (!offered) box->IsChecked = 0;
  }
  if (TGUI_Object* label = Window ? Window->FindObject("c_SUP") : nullptr) label->Visible = offered ? 1 : 0;
}

void SelectLevel_WindowProc(int32_t code, TGUI_Window* window) {
  Choice_WindowProc(
      code, window,
      [](TGUI_GraphicWindow&) {
        CursorKind = 1;
        // PersonalizationOn is the lasting value; the box shows it while the window is open and
        // hands it back on hide.
        if (TGUI_CheckBox* box = Switch()) box->IsChecked = PersonalizationOn ? 1 : 0;
        Choice_PlaySound(isWindowMAppear);
      },
      [](TGUI_GraphicWindow& graphic) {
        graphic.Draw();
        Hints_DrawAll();
        Console_Draw();
        Choice_RenderScene(graphic);
      },
      [](TGUI_GraphicWindow&) {
        if (TGUI_CheckBox* box = Switch()) PersonalizationOn = box->IsChecked != 0;
        Choice_PlaySound(isWindowMDisappear);
      });
}

void SelectLevel_Free() {}
