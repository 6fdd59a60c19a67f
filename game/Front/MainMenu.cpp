/*
 * Builds the main menu and the tutorial reminder from their description files, wires their buttons
 * and answers their window messages. A click goes from the widget's OnLeftUp to a function here,
 * which shows another screen by name or calls an entry of MainMenuLinks when one is installed. The
 * window procedures draw the frames, and the menu's also keeps FrontScreenShown and the background
 * texture in step with showing and hiding. Both windows and the reminder's text list are owned
 * here, so the pointers handed out stay valid only until a window is built again or
 * MainMenu_FreeWindows runs.
 */
#include "game/Front/MainMenu.h"

#include <algorithm>
#include <memory>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Particles/Particles.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_Sound/Sound.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Saves/SaveGame.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/Console.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "game/Widgets/Hints.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/System/FileSystem.h"
#include "platform/Video/GameWindow.h"
#include "platform/Video/VirtualKeys.h"

bool FrontScreenShown = false;
int32_t MainMenuBackground = 0;
TMainMenuLinks MainMenuLinks;
std::string MainMenu_LoadPath;

namespace {

// Both are null until their builders run and again after MainMenu_FreeWindows, so the handlers
// test them before changing their state.
std::unique_ptr<TGUI_GraphicWindow> MenuWindow, ReminderWindow;
std::unique_ptr<TGUI_StringList> ReminderText;  // a widget added in code: the window does not free it

T3D_Render* Render() { return SupportRender().Render.get(); }

// The window of another screen by its name, shown over (or instead of) the menu.
void ShowScreen(std::string_view name) {
  // A name with no window is passed over silently: the click then shows nothing.
  if (TGUI_GraphicWindow* window = Screen_FindWindow(name)) window->SetState(GUI_WND_SHOW);
}

// The value indexes InterfaceSounds without a range check, so pass only the table's own constants.
// MusicEnabled silences these sounds as well.
void PlayInterfaceSound(int32_t sound) {
  if (MusicEnabled) Sound_Play(InterfaceSounds[static_cast<size_t>(sound)], true, false);
}

// One name gives both the window and its file: "MainMenu" becomes the window "MainMenu_Window" and
// the file "MainMenu.ini". The layer, procedure and alias are set before the description is read,
// and Layout runs last so that callers can read finished positions.
std::unique_ptr<TGUI_GraphicWindow> LoadWindow(std::string_view name, bool languageAlias,
                                               TGUI_WindowProc proc) {
  auto window = std::make_unique<TGUI_GraphicWindow>(Render(), std::string(name) + "_Window");
  window->Layer = GuiScene;
  window->WindowProc = std::move(proc);
  if (languageAlias) window->AddAlias("%%", LanguageSuffix);
  const TDataFolders& folders = GameData().Folders;
  window->LoadFromFile(Mods_FindFile(folders.InterfaceFolder + std::string(name) + ".ini"), "GUI",
                       folders.InterfaceFolder + "Unknown.tga");
  window->Layout();
  return window;
}

// Each pair is a label's widget name and its text key. With no TextsIni the labels keep what the
// description gave them.
void SetLabels(TGUI_GraphicWindow& window,
               std::initializer_list<std::pair<const char*, const char*>> labels) {
  if (TextsIni == nullptr) return;
  for (const auto& [label, key] : labels) Window_SetLabelText(window, label, Text_Get(*TextsIni, key));
}

// A widget the layout lacks is skipped, so a description may leave a button out. The action takes
// no sender because each button gets its own function.
void OnClick(TGUI_GraphicWindow& window, std::string_view name, std::function<void()> action) {
  if (TGUI_Object* widget = Window_FindWidget(window, name))
    widget->OnLeftUp = [action = std::move(action)](TGUI_Object*) { action(); };
}

void DrawBackground(TGUI_GraphicWindow& window) {
  const int32_t background = window.FindSprite("s_Background");
  Screen_DrawSprite(background, 0, 0, -1);
  if (!BackgroundParticles.Active) return;
  const T3D_Sprite* sprite = Render() != nullptr ? Render()->Sprite_Get(background) : nullptr;
  // The particles are scaled with the picture, taking 1280 wide as 1: a sprite 1920 wide gives
  // 1.5, and a missing sprite gives 1.
  const float scale = sprite != nullptr ? sprite->Width / 1280.0f : 1.0f;
  Particles_Process(BackgroundParticles, GuiScene, Clock_GetTime(false), GuiWidth / 2.0f, GuiHeight / 2.0f,
                    scale, true);
}

// Comes last in an active frame, after the window, hints and console have been drawn. A covered
// window does not call it and leaves the scene to the window on top.
void RenderGuiScene() {
  if (Render() == nullptr) return;
  if (T3D_Scene* scene = Render()->Scene_Get(GuiScene)) scene->Render(true);
}

// The reminder's text is a paragraph that a one-line caption would run off the page with: it is
// shown word-wrapped over the page in the caption's font and colour, the caption hidden.
void WrapReminderText(TGUI_GraphicWindow& reminder) {
  auto* label = dynamic_cast<TGUI_Label*>(reminder.FindObject("c_Text"));
  const int32_t x = reminder.GetVariable("s_Page.x"), y = reminder.GetVariable("s_Page.y");
  const int32_t width = reminder.GetVariable("s_Page.width"), height = reminder.GetVariable("s_Page.height");
  // The list is inset 20 on each side, so a page 40 wide or less has no room for text. On any
  // early return the one-line caption stays visible.
  if (label == nullptr || Render() == nullptr || width <= 40 || height <= 0) return;
  ReminderText = std::make_unique<TGUI_StringList>(Render(), 16);
  TGUI_StringList& text = *ReminderText;
  text.Input = 0;
  text.Blending = label->Blending;
  text.X = x + 20;
  text.Width = width - 40;
  text.Y = y;
  text.SetHeight(height);
  text.Add_Item(label->Text, label->Font, -1, 2, true, label->Color, label->Spacing);
  // Centres the text vertically: a page 400 high with text 250 high gets a margin of 75. Text
  // taller than the page would give a negative margin, so it starts at the top instead. The height
  // is known only once the width is set and the text added.
  text.MarginY = std::max(0, (height - text.TextHeight()) / 2);
  reminder.AddObject(&text, "ReminderText", 2);
  label->Shown = 0;
}

// The latest save is looked up at each click, so one made since the menu was shown is found. With
// no save the click does nothing, and ContinueHint tells the player why.
void Continue() {
  const std::string save = SaveLoad_FindLatest();
  if (save.empty()) return;
  if (MainMenuLinks.StartLoad) {
    MainMenuLinks.StartLoad(save);
  } else {
    // The path is stored before the loading screen is shown, so it is already there when that
    // screen starts.
    MainMenu_LoadPath = save;
    if (MenuWindow) MenuWindow->SetState(GUI_WND_HIDE);
    ShowScreen("ScenarioLoading");
  }
  SavesSinceStart = 1;
}

// Fills the hint only when no save exists, the case in which Continue does nothing. It takes over
// the first entry of HintTable and clears its lines before adding the new one, so entering the
// button again does not pile up text.
void ContinueHint(TGUI_Object* button) {
  if (!SaveLoad_FindLatest().empty() || HintTable.empty() || TextsIni == nullptr) return;
  TextsIni->SelectSection("Hints");
  THint& hint = HintTable[0];
  hint.Setup(HintNotHovered, HintHovered, button, true, nullptr);
  hint.Clear();
  hint.AddLine();
  if (TGUI_StringList* list = hint.LineList())
    list->AddText(Text_Get(*TextsIni, "NotActiveGame"), ScreenFont, -1, 2, HintTextColor, -1000);
  hint.Layout(0);
}

// The reminder is skipped only when TutorialCompleted is true and UseTutorial is false. Both read
// as false when absent, so a fresh options file leads to the reminder. Answering No there sets
// UseTutorial alone, which does not skip it next time unless the tutorial was also completed.
void NewGame() {
  bool straight = false;
  if (OptionsIni != nullptr) {
    OptionsIni->SelectSection("Main");
    straight = OptionsIni->ReadBool("TutorialCompleted", -1, false) &&
               !OptionsIni->ReadBool("UseTutorial", -1, false);
  }
  if (straight)
    ShowScreen("SelectScenario");
  else
    TutorReminder_Show();
  if (MainMenuLinks.ResetTutorialsShown) MainMenuLinks.ResetTutorialsShown();
}

void LoadGame() {
  TGUI_GraphicWindow* saveLoad = Screen_FindWindow("SaveLoad");
  // The mode is given both to the window's variable and to the screen's own entry before the
  // window is shown, so that it opens for loading and not for saving.
  if (saveLoad != nullptr) saveLoad->SetVariableInt("MainMenu.mode", 1, true);
  if (MainMenuLinks.SetSaveLoadMode) MainMenuLinks.SetSaveLoadMode(1);
  if (saveLoad != nullptr) saveLoad->SetState(GUI_WND_SHOW);
}

void Credits() {
  if (MenuWindow) MenuWindow->SetState(GUI_WND_HIDE);
  // The credits are shown by the "ScenarioEnd" screen.
  ShowScreen("ScenarioEnd");
}

void Tutorials() {
  if (MainMenuLinks.OpenTutorials) MainMenuLinks.OpenTutorials();
}

// The loader owns nothing here and the window may lie over others: freeing it would neither be
// safe nor end the loop, so the menu hides and the program is asked to quit.
void Quit() {
  if (MenuWindow) MenuWindow->SetState(GUI_WND_HIDE);
  Window_PostQuitMessage(0);
}

void ReminderYes() {
  if (ReminderWindow) ReminderWindow->SetState(GUI_WND_HIDE);
  // Without a prologue to play the hero screen would offer no hero: the player chooses a scenario,
  // and the reminder stays on.
  const bool chosen = !MainMenuLinks.ChoosePrologue || MainMenuLinks.ChoosePrologue();
  // With no ChoosePrologue installed the prologue counts as chosen. Only an installed entry that
  // returns false sends the player to the scenario choice.
  ShowScreen(chosen ? "SelectHero" : "SelectScenario");
}

void ReminderNo() {
  if (ReminderWindow) ReminderWindow->SetState(GUI_WND_HIDE);
  if (OptionsIni != nullptr) {
    OptionsIni->SelectSection("Main");
    OptionsIni->WriteString("UseTutorial", "No");
  }
  ShowScreen("SelectScenario");
}

}  // namespace

int32_t TutorReminder_FindPrologue(const std::vector<std::string>& fileNames) {
  for (size_t row = 0; row < fileNames.size(); ++row)
    if (fileNames[row].find("Scenario01_Prologue") != std::string::npos) return static_cast<int32_t>(row);
  return -1;
}

int32_t TutorReminder_PrologueRow(const std::vector<std::string>& fileNames) {
  // An empty list also gives 0, so the caller must not take the result as proof that the row
  // exists.
  return std::max(0, TutorReminder_FindPrologue(fileNames));
}

TGUI_GraphicWindow* MainMenu_CreateWindow() {
  MenuWindow = LoadWindow("MainMenu", true, MainMenu_WindowProc);
  TGUI_GraphicWindow& menu = *MenuWindow;
  OnClick(menu, "Btn_ContinueGame", Continue);
  OnClick(menu, "Btn_NewGame", NewGame);
  OnClick(menu, "Btn_LoadGame", LoadGame);
  OnClick(menu, "Btn_Options", [] { ShowScreen("Options"); });
  OnClick(menu, "Btn_Credits", Credits);
  // The widget is named for the top scores but opens the tutorials, and its label below takes the
  // tutorials text to match.
  OnClick(menu, "Btn_TopScores", Tutorials);
  OnClick(menu, "Btn_Exit", Quit);
  if (TGUI_Object* continueButton = Window_FindWidget(menu, "Btn_ContinueGame"))
    continueButton->OnEnter = ContinueHint;
  if (TextsIni != nullptr) TextsIni->SelectSection("Texts");
  SetLabels(menu, {{"c_ContinueGame", "ButtonContinue"},
                   {"c_NewGame", "ButtonNew"},
                   {"c_LoadGame", "ButtonLoad"},
                   {"c_Options", "ButtonOptions"},
                   {"c_Credits", "ButtonCredits"},
                   {"c_TopScores", "ButtonTutorials"},
                   {"c_Exit", "ButtonQuit"}});
  return MenuWindow.get();
}

TGUI_GraphicWindow* TutorReminder_CreateWindow() {
  ReminderWindow = LoadWindow("TutorReminder", false, TutorReminder_WindowProc);
  TGUI_GraphicWindow& reminder = *ReminderWindow;
  SetLabels(reminder, {{"c_Title", "TutorReminder_Title"},
                       {"c_Text", "TutorReminder_Text"},
                       {"c_No", "EventNo"},
                       {"c_Yes", "EventYes"}});
  // Must follow SetLabels, because it copies the caption's text as it stands at this moment.
  WrapReminderText(reminder);
  OnClick(reminder, "b_Yes", ReminderYes);
  OnClick(reminder, "b_No", ReminderNo);
  return ReminderWindow.get();
}

TGUI_GraphicWindow* TutorReminder_Window() { return ReminderWindow.get(); }

void MainMenu_FreeWindows() {
  // The windows leave GUI_Windows before they are freed, so that the list never holds a pointer to
  // a destroyed window.
  for (const auto* window : {MenuWindow.get(), ReminderWindow.get()})
    GUI_Windows.erase(std::remove(GUI_Windows.begin(), GUI_Windows.end(), window), GUI_Windows.end());
  MenuWindow.reset();
  // The reminder goes before ReminderText because it still holds a plain pointer to that list.
  ReminderWindow.reset();
  ReminderText.reset();
}

void MainMenu_WindowProc(int32_t code, TGUI_Window* window) {
  // The cast holds because LoadWindow attaches this procedure to a TGUI_GraphicWindow.
  auto& menu = *static_cast<TGUI_GraphicWindow*>(window);
  switch (code) {
    case GUI_WND_SHOW:
      FrontScreenShown = true;
      // The previous slot is passed in and the new one kept, so that hiding knows which texture to
      // flush.
      MainMenuBackground = Window_RandomBackground(menu, MainMenuBackground);
      BetaLog_GuiEvent(menu.Name, code);
      break;
    case GUI_WND_ACTIVE:
      DrawBackground(menu);
      menu.Draw();
      Hints_DrawAll();
      Console_Draw();
      RenderGuiScene();
      // Escape is left alone while the console is open, so that closing or using the console does
      // not quit the game.
      if (!Console_IsOpen() && GUI_Keys[VK_ESCAPE].Held) Quit();
      break;
    case GUI_WND_COVERED:
      DrawBackground(menu);
      menu.Draw();
      break;
    case GUI_WND_HIDE:
      FrontScreenShown = false;
      BetaLog_GuiEvent(menu.Name, code);
      if (MainMenuBackground > 0 && Render() != nullptr) {
        Render()->Texture_Flush(MainMenuBackground, true);
        // The sprite must not keep drawing the freed slot.
        if (T3D_Sprite* sprite = Render()->Sprite_Get(menu.FindSprite("s_Background")))
          sprite->SetTexture(-1, 0, 0);
      }
      // Back to 0, meaning no picture, so a second hide does not flush the same slot again.
      MainMenuBackground = 0;
      break;
    default:
      break;
  }
}

void TutorReminder_WindowProc(int32_t code, TGUI_Window* window) {
  switch (code) {
    case GUI_WND_SHOW:
      CursorKind = 1;
      PlayInterfaceSound(isWindowMAppear);
      BetaLog_GuiEvent(window->Name, code);
      break;
    case GUI_WND_HIDE:
      PlayInterfaceSound(isWindowMDisappear);
      BetaLog_GuiEvent(window->Name, code);
      break;
    case GUI_WND_ACTIVE:
      window->Draw();
      Hints_DrawAll();
      Console_Draw();
      RenderGuiScene();
      break;
    case GUI_WND_COVERED:
      window->Draw();
      break;
    default:
      break;
  }
}

void TutorReminder_Show() {
  if (ReminderWindow) ReminderWindow->SetState(GUI_WND_SHOW);
}
