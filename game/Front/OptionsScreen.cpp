/*
 * Runs the options window and moves the settings between OptionsIni, OptionState, the global
 * switches and the widgets. Options_CreateWindow finds or loads the window, binds its widgets and
 * fills them through Options_UpdateControls. Volumes, sizes and difficulty go into OptionState as
 * soon as they are changed, while the check boxes are read only on Apply. Apply collects the
 * controls, saves them and puts the switches into effect; Cancel loads OptionsIni over the edits.
 * OptionStateCopy holds the last loaded or applied state, which is what gets logged on hiding.
 */
#include "game/Front/OptionsScreen.h"

#include <array>
#include <memory>
#include <string>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/CheckBox.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/ScrollBar.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Sound/Sound.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/Console.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/Music.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/OptionsFile.h"
#include "gamedata/Support/Fonts.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/Video/VirtualKeys.h"

TOptionState OptionState = Options_StartingState();
// Copies OptionState during start-up, so it must stay defined after it.
TOptionState OptionStateCopy = OptionState;
TGUI_GraphicWindow* Options_Window = nullptr;
TGUI_StringList* Options_LevelText = nullptr;

namespace {

constexpr int32_t kMaxVolume = 1000;
constexpr int32_t kLevelListCapacity = 64;
constexpr std::array<int32_t, 3> kSizes = {1024, 2048, 4096};  // shadows and textures

// Pointers to widgets the window owns. An entry is null when the layout lacks the widget or has
// another type under its name, so every use tests it first. Boxes is indexed by option and filled
// only for rows that are switches.
struct TOptionsWidgets {
  std::array<TGUI_Button*, 3> Pages{}, Shadows{}, Textures{}, Sizes{};
  std::array<TGUI_Button*, 4> Levels{};
  std::array<TGUI_CheckBox*, OptionCount> Boxes{};
  TGUI_ScrollBar* Music = nullptr;
  TGUI_ScrollBar* Effects = nullptr;
  TGUI_Button* Yes = nullptr;
  TGUI_Button* No = nullptr;
};

TOptionsWidgets Widgets;
std::unique_ptr<TGUI_GraphicWindow> OwnWindow;  // when the loader made none
std::unique_ptr<TGUI_StringList> LevelList;     // a widget added in code: the window does not free it
std::array<std::u16string, 4> LevelTexts;
// The description is written as the option labels are.
struct TTextStyle {
  int32_t Font = -1, Color = 0, Spacing = -1000;
} LevelStyle;
bool KeyHeld = false;
// The running campaign's difficulty when the window was shown, and whether a difficulty button
// changed it since.
int32_t ShownCampaignDifficulty = 0;
bool DifficultyPressed = false;

std::string Numbered(std::string_view text, int32_t n) { return std::string(text) + std::to_string(n); }

template <class T>
T* Find(TGUI_GraphicWindow& window, const std::string& name) {
  return dynamic_cast<T*>(Window_FindWidget(window, name));
}

// The index of a size among 1024, 2048, 4096; -1 for any other.
int32_t SizeIndex(int32_t value) {
  // 2048 gives 1. A value such as 1000 gives -1, which makes ShowChoice leave every button of the
  // group unpressed.
  for (size_t i = 0; i < kSizes.size(); ++i)
    if (kSizes[i] == value) return static_cast<int32_t>(i);
  return -1;
}

// A choice button shows pressed while disabled: it keeps its pressed look and ignores presses.
void ShowPressed(TGUI_Button* button) {
  if (button == nullptr) return;
  button->Current = button->Pressed;
  // The fade is cleared too, so that the pressed look is not mixed with an earlier one.
  button->FadeFrom = -1;
  button->FadeTime = 0;
  button->Disable();
}

// Makes a row of buttons act as one choice: the chosen one is pressed and disabled, the others are
// enabled again. The index counts from 0, and one outside the row presses none. Buttons already
// enabled are not touched, so their current look is kept.
template <size_t N>
void ShowChoice(const std::array<TGUI_Button*, N>& buttons, int32_t chosen) {
  for (size_t i = 0; i < N; ++i) {
    if (static_cast<int32_t>(i) == chosen)
      ShowPressed(buttons[i]);
    else if (buttons[i] != nullptr && buttons[i]->Disabled)
      buttons[i]->Enable();
  }
}

void ApplyVolumes() { Sound_SetVolumes(OptionState.MusicVolume, OptionState.EffectsVolume); }

// The cascade switch is part of the running campaign's context too.
void SwitchesToCampaign() { GameSession().Context.CascadeBattle = OptionSwitches.CascadeBattle; }

// The description list over "s_LevelText", 4 pixels in from its left and 8 narrower, shown with it.
void PlaceLevelList(TGUI_GraphicWindow& window) {
  if (!LevelList) return;
  // With "s_LevelText" at X 100 and 300 wide, the list starts at 104 and is 292 wide.
  LevelList->X = window.GetVariable("s_LevelText.X") + 4;
  LevelList->Y = window.GetVariable("s_LevelText.Y");
  LevelList->Width = window.GetVariable("s_LevelText.Width") - 8;
  LevelList->SetHeight(window.GetVariable("s_LevelText.Height"));
  // Input follows visibility, so a list hidden with its page does not take the mouse. Any value
  // other than 1 hides it.
  LevelList->Visible = LevelList->Input = window.GetVariable("s_LevelText.Visible") == 1 ? 1 : 0;
}

// The difficulty's button pressed and its description in the list.
void ShowLevel(int32_t level) {
  // Levels count from 1 and buttons from 0, so level 3 presses button 2. A level outside 1 to 4
  // presses none and leaves the description empty.
  ShowChoice(Widgets.Levels, level - 1);
  if (!LevelList) return;
  LevelList->Clear();
  if (level >= 1 && level <= 4)
    LevelList->AddText(LevelTexts[static_cast<size_t>(level - 1)], LevelStyle.Font, -1, 1, LevelStyle.Color,
                       LevelStyle.Spacing);
}

void ChooseLevel(int32_t level) {
  ShowLevel(level);
  // Takes effect at once, before Apply. DifficultyPressed records that, so that Options_Cancel
  // knows to restore the campaign's value.
  Game_SetDifficulty(level);
  OptionState.Difficulty = Option_Difficulty(level);
  DifficultyPressed = true;
}

void ChoosePage(int32_t page) {
  ShowChoice(Widgets.Pages, page - 1);
  if (Options_Window == nullptr) return;
  Options_Window->SetVariable("Menu.Page", std::to_string(page), false);
  // Layout works out positions and visibility for the new page, and only then can the list be
  // placed: it was added in code and takes its place from the "s_LevelText" variables.
  Options_Window->Layout();
  PlaceLevelList(*Options_Window);
}

void ChooseShadows(int32_t index) {
  ShowChoice(Widgets.Shadows, index);
  // The index must be 0 to 2, as it is not checked; the button binding passes the tag less 1.
  OptionState.ShadowsResolution = kSizes[static_cast<size_t>(index)];
}

void ChooseTextures(int32_t index) {
  ShowChoice(Widgets.Textures, index);
  OptionState.TextureQuality = kSizes[static_cast<size_t>(index)];
}

// Both bars are read whichever one moved, and the result is heard at once, while the bar is still
// being dragged.
void VolumesChanged() {
  if (Widgets.Music != nullptr) OptionState.MusicVolume = Option_VolumeFromPosition(Widgets.Music->Position);
  if (Widgets.Effects != nullptr)
    OptionState.EffectsVolume = Option_VolumeFromPosition(Widgets.Effects->Position);
  ApplyVolumes();
}

void Hide() {
  if (Options_Window != nullptr) Options_Window->SetState(GUI_WND_HIDE);
  // Lets the map run on, whether the window was closed by Apply or Cancel.
  MapSuspended = false;
}

// The check boxes, the volume bars and the difficulty option into the state.
void ControlsToState() {
  for (size_t i = 0; i < Widgets.Boxes.size(); ++i)
    if (Widgets.Boxes[i] != nullptr) OptionState.Switches[i] = Widgets.Boxes[i]->IsChecked != 0;
  if (Widgets.Music != nullptr) OptionState.MusicVolume = Option_VolumeFromPosition(Widgets.Music->Position);
  if (Widgets.Effects != nullptr)
    OptionState.EffectsVolume = Option_VolumeFromPosition(Widgets.Effects->Position);
  // Taken from the global level and not from the buttons, so a level set elsewhere is saved too.
  OptionState.Difficulty = Option_Difficulty(DifficultyLevel);
}

void SetTexts(TGUI_GraphicWindow& window) {
  if (TextsIni == nullptr) return;
  TIniFile& texts = *TextsIni;
  auto label = [&](const std::string& name, std::string_view key) {
    Window_SetLabelText(window, name, Text_Get(texts, key));
  };
  for (int32_t n = 1; n <= 3; ++n) {
    label(Numbered("c_Page", n), Numbered("OptionsPage", n));
    label(Numbered("c_SQ", n), Numbered("ShadowsResolution", n));
    label(Numbered("c_IS", n), Numbered("InterfaceSize", n));
  }
  label("c_GameControl", "GameControl");
  label("c_MusicControl", "MusicControl");
  label("c_GraphicsControl", "GraphicsControl");
  // A row's name serves twice: as the label's name after "c_" and as the text key.
  for (const TOptionRow& row : OptionRows) label("c_" + std::string(row.Name), row.Name);
  // Each level has two texts: for level 2 the button's label takes the key "Level2s" and the
  // description takes "Level2".
  for (int32_t n = 1; n <= 4; ++n) {
    label(Numbered("c_DL", n), Numbered("Level", n) + "s");
    LevelTexts[static_cast<size_t>(n - 1)] = Text_Get(texts, Numbered("Level", n));
  }
  label("c_Yes", "shApply");
  label("c_No", "shNo");
}

// Finds the buttons prefix1 to prefixN and stores each one's number in its Tag, which the shared
// handler passes on. Numbers start at 1, so handlers that need an index subtract 1. A missing
// button is skipped without shifting the others.
template <size_t N>
void BindChoice(TGUI_GraphicWindow& window, std::string_view prefix, std::array<TGUI_Button*, N>& buttons,
                void (*choose)(int32_t)) {
  for (size_t i = 0; i < N; ++i) {
    buttons[i] = Find<TGUI_Button>(window, Numbered(prefix, static_cast<int32_t>(i) + 1));
    if (buttons[i] == nullptr) continue;
    buttons[i]->Tag = static_cast<int32_t>(i) + 1;
    buttons[i]->OnLeftUp = [choose](TGUI_Object* sender) { choose(sender->Tag); };
  }
}

void FindWidgets(TGUI_GraphicWindow& window) {
  // Clears every pointer first, so that none from an earlier window is left where the new layout
  // lacks a widget.
  Widgets = TOptionsWidgets{};
  BindChoice(window, "b_Page", Widgets.Pages, ChoosePage);
  BindChoice(window, "b_DL", Widgets.Levels, ChooseLevel);
  BindChoice(window, "b_SQ", Widgets.Shadows, [](int32_t n) { ChooseShadows(n - 1); });
  BindChoice(window, "b_TQ", Widgets.Textures, [](int32_t n) { ChooseTextures(n - 1); });
  // Interface size is no option: whichever is pressed, the largest stays chosen.
  BindChoice(window, "b_IS", Widgets.Sizes, [](int32_t) { ShowChoice(Widgets.Sizes, 2); });
  for (size_t i = 0; i < OptionRows.size(); ++i)
    if (OptionRows[i].Kind == okSwitch)
      Widgets.Boxes[i] = Find<TGUI_CheckBox>(window, "cb_" + std::string(OptionRows[i].Name));
  Widgets.Music = Find<TGUI_ScrollBar>(window, "sb_BarMusic");
  Widgets.Effects = Find<TGUI_ScrollBar>(window, "sb_BarEffects");
  for (TGUI_ScrollBar* bar : {Widgets.Music, Widgets.Effects}) {
    if (bar == nullptr) continue;
    // One handler serves the press, the drag and the release, so the volume follows the bar
    // throughout.
    bar->OnLeftDown = bar->OnDrag = bar->OnLeftUp = [](TGUI_Object*) { VolumesChanged(); };
  }
  Widgets.Yes = Find<TGUI_Button>(window, "b_Yes");
  Widgets.No = Find<TGUI_Button>(window, "b_No");
  if (Widgets.Yes != nullptr) Widgets.Yes->OnLeftUp = [](TGUI_Object*) { Options_Apply(); };
  if (Widgets.No != nullptr) Widgets.No->OnLeftUp = [](TGUI_Object*) { Options_Cancel(); };
}

// A window the loader made is used as it is and not owned here; only one loaded now goes into
// OwnWindow. No Layout is needed at this point, because ChoosePage runs it during creation.
TGUI_GraphicWindow& LoadWindow() {
  if (TGUI_GraphicWindow* made = Screen_FindWindow("Options")) return *made;
  OwnWindow = std::make_unique<TGUI_GraphicWindow>(SupportRender().Render.get(), "Options_Window");
  OwnWindow->Layer = GuiScene;
  OwnWindow->AddAlias("%%", LanguageSuffix);
  const TDataFolders& folders = GameData().Folders;
  OwnWindow->LoadFromFile(Mods_FindFile(folders.InterfaceFolder + "Options.ini"), "GUI",
                          folders.InterfaceFolder + "Unknown.tga");
  return *OwnWindow;
}

// Gives the covered map window back the layer of its own scene.
void MapLayerBack() {
  TGUI_GraphicWindow* map = Screen_FindWindow("Map");
  // Only an open, covered map window is changed. Its layer is a scene's index, so the scene is
  // searched for by name.
  if (map == nullptr || !map->IsOpen || map->State != GUI_WND_COVERED || map->Render == nullptr) return;
  for (int32_t i = 0; i < map->Render->SceneCount; ++i)
    if (const T3D_Scene* scene = map->Render->Scene_Get(i); scene != nullptr && scene->Name == "MAP") {
      map->Layer = i;
      return;
    }
}

}  // namespace

void Options_PlayInterfaceSound(int32_t sound) {
  if (!MusicEnabled || !OptionState.Switches[opInterfaceSound]) return;
  if (sound < 0 || sound >= InterfaceSoundCount) return;
  // Slot 0 means that no sound is loaded for this entry.
  if (const int32_t slot = InterfaceSounds[static_cast<size_t>(sound)]; slot != 0)
    Sound_Play(slot, true, false);
}

void Options_CreateWindow() {
  // Drops the earlier list and widget pointers first, so the function may be called again.
  Options_Free();
  TGUI_GraphicWindow& window = LoadWindow();
  Options_Window = &window;
  window.WindowProc = Options_WindowProc;
  // These starting values stand when there is no OptionsIni to read in Options_Load.
  OptionState = Options_StartingState();
  DifficultyLevel = OptionState.Difficulty;
  Options_SetSwitches(OptionState);
  // Also fills LevelTexts, which must be ready before Options_UpdateControls shows the
  // description.
  SetTexts(window);
  FindWidgets(window);
  LevelList = std::make_unique<TGUI_StringList>(window.Render, kLevelListCapacity);
  // Used only when the layout has no "c_HeroPath" label to take the style from.
  LevelStyle = TTextStyle{SupportRender().Fonts.Candara[font19], 0, -1000};
  if (const auto* label = dynamic_cast<const TGUI_Label*>(window.FindObject("c_HeroPath"))) {
    LevelStyle = TTextStyle{label->Font, label->Color, label->Spacing};
    LevelList->Blending = label->Blending;
  }
  Options_LevelText = LevelList.get();
  window.AddObject(LevelList.get(), "LevelText", 2);
  // The first page shows until another page button is pressed.
  ChoosePage(1);
  ShowChoice(Widgets.Sizes, 2);
  Options_UpdateControls();
}

void Options_Load() {
  if (OptionsIni != nullptr) Options_Read(*OptionsIni, OptionState);
  DifficultyLevel = OptionState.Difficulty;
  Options_SetSwitches(OptionState);
  // Copies from OptionSwitches, so it must follow Options_SetSwitches.
  SwitchesToCampaign();
  for (size_t i = 0; i < Widgets.Boxes.size(); ++i)
    if (Widgets.Boxes[i] != nullptr) Widgets.Boxes[i]->IsChecked = OptionState.Switches[i] ? 1 : 0;
  if (Widgets.Music != nullptr)
    Widgets.Music->SetPosition(static_cast<float>(OptionState.MusicVolume) / kMaxVolume);
  if (Widgets.Effects != nullptr)
    Widgets.Effects->SetPosition(static_cast<float>(OptionState.EffectsVolume) / kMaxVolume);
}

void Options_UpdateControls() {
  Options_Load();
  ShowLevel(OptionState.Difficulty);
  // Shown whichever page is up, so that the graphics page opens on the chosen sizes.
  ShowChoice(Widgets.Shadows, SizeIndex(OptionState.ShadowsResolution));
  ShowChoice(Widgets.Textures, SizeIndex(OptionState.TextureQuality));
  // From here on the copy is the accepted state, until the next load or Apply.
  OptionStateCopy = OptionState;
  ApplyVolumes();
}

void Options_Apply() {
  // Comes first because the check boxes reach OptionState only here; a save made before it would
  // miss them.
  ControlsToState();
  // The choices still take effect for this run; the player learns they were not kept.
  if (OptionsIni != nullptr && !Options_Save(*OptionsIni, OptionState))
    Hints_NotSavedNotice("OptionsSaveFailed", GameOptionsFileName);
  Options_SetSwitches(OptionState);
  SwitchesToCampaign();
  // Updated before Hide, since the hide message logs the difficulty and volumes from this copy.
  OptionStateCopy = OptionState;
  ApplyVolumes();
  Hide();
}

// If the window was shown at campaign difficulty 2 and the player pressed 4, Cancel puts 2 back. A
// shown value outside 1 to 4 is not put back. Options_UpdateControls then reloads OptionsIni over
// the other edits and resets the widgets and the volumes.
void Options_Cancel() {
  // The difficulty buttons changed the running campaign's difficulty at once: a cancel puts it back.
  if (DifficultyPressed && ShownCampaignDifficulty >= 1 && ShownCampaignDifficulty <= 4)
    GameSession().Context.Campaign_Difficulty = ShownCampaignDifficulty;
  DifficultyPressed = false;
  Options_UpdateControls();
  Hide();
}

void Options_WindowProc(int32_t code, TGUI_Window* window) {
  switch (code) {
    case GUI_WND_ACTIVE: {
      window->Draw();
      Hints_DrawAll();
      Console_Draw();
      if (window->Render != nullptr)
        if (T3D_Scene* scene = window->Render->Scene_Get(GuiScene)) scene->Render(true);
      const TShortcut keys[] = {{VK_SPACE, Widgets.Yes, nullptr}, {VK_ESCAPE, Widgets.No, nullptr}};
      // Space works the Apply button and Escape the Cancel button. Neither does while the console
      // is open, where the keys may be typed.
      if (!Console_IsOpen()) Shortcuts_Process(keys, KeyHeld);
      break;
    }
    case GUI_WND_COVERED:
      window->Draw();
      break;
    case GUI_WND_SHOW: {
      // Forgets a key state left from the last time the window was up.
      KeyHeld = false;
      // Taken at each show, so that Cancel returns to the difficulty of the campaign running now.
      ShownCampaignDifficulty = GameSession().Context.Campaign_Difficulty;
      DifficultyPressed = false;
      // The difficulty choice screen may have chosen another level since.
      if (Option_Difficulty(DifficultyLevel) != OptionState.Difficulty) {
        OptionState.Difficulty = Option_Difficulty(DifficultyLevel);
        ShowLevel(OptionState.Difficulty);
      }
      Options_PlayInterfaceSound(isWindowMAppear);
      BetaLog_GuiEvent(window->Name, GUI_WND_SHOW);
      break;
    }
    case GUI_WND_HIDE:
      MapLayerBack();
      Options_PlayInterfaceSound(isWindowMDisappear);
      BetaLog_GuiEvent(window->Name, GUI_WND_HIDE);
      BetaLog_Settings(OptionStateCopy.Difficulty, OptionStateCopy.MusicVolume,
                       OptionStateCopy.EffectsVolume);
      break;
    default:
      break;
  }
}

// Called before each creation as well, when there may be nothing to free yet. The loader's window
// is looked up by name again, because the stored pointer may have outlived it; the comparison does
// not touch the window itself.
void Options_Free() {
  // The loader's window, while it lives, must not keep the list.
  if (Options_Window != nullptr && Options_Window == Screen_FindWindow("Options"))
    Options_Window->RemoveObject(LevelList.get());
  // The window goes before LevelList because it holds a plain pointer to it.
  OwnWindow.reset();
  LevelList.reset();
  Options_LevelText = nullptr;
  Options_Window = nullptr;
  Widgets = TOptionsWidgets{};
}
