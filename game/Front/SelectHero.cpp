/*
 * Runs the screen where the player picks a hero, a name and a coat of arms for the scenario chosen
 * before it. SelectHero_BuildWindow must run first: it binds the widgets, records the hero
 * buttons' looks and adds the description list and the name field. Each show reads the scenario's
 * header, offers the heroes it allows and chooses the first of them, which fills in the name, the
 * description and the coat. The outcome stays in the globals ChosenHero, HeroName, HeroCoatChoice
 * and PlayerCoat; a typed name reaches HeroName when the window hides.
 */
#include "game/Front/SelectHero.h"

#include <algorithm>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Edit.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_Sound/Sound.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/TextConvert.h"
#include "game/Front/ChoiceWindows.h"
#include "game/Front/SelectLevel.h"
#include "game/Front/SelectScenario.h"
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
#include "gamedata/Global/MapTables.h"
#include "gamedata/Global/RulesTables.h"
#include "gamedata/Support/SupportRender.h"
#include "landscape/ScenarioHeader.h"
#include "platform/Video/VirtualKeys.h"

int32_t ChosenHero = 0;
std::u16string HeroName;
int32_t HeroCoatChoice = 1;
int32_t PlayerCoat = 0;
std::string ScenarioDataRoot = "\\";

// Rows follow the hero buttons and columns the choice; a cell is an index into the rules' coat
// sprites. Hero 2 at choice 4 reads row 1, column 3 and gets 71.
const std::array<std::array<int32_t, 6>, 3> HeroCoatTable = {{
    {11, 12, 13, 68, 69, 70},
    {14, 15, 16, 71, 72, 73},
    {17, 18, 19, 74, 75, 76},
}};

namespace {

constexpr std::array<const char*, 3> kButtons = {"Btn_Knight", "Btn_Baroness", "Btn_Mystic"};
constexpr std::array<const char*, 3> kNameKeys = {"HeroNameKnight", "HeroNameBaroness", "HeroNameMystic"};
// The digits are the kinds from Hero_KindOfButton, not the button numbers, so button 2 uses Hero6
// and button 3 uses Hero2.
constexpr std::array<const char*, 3> kDescriptionKeys = {"Hero1", "Hero6", "Hero2"};

// The looks a hero button had when the window was built, kept so that a button can be put back
// after it was the chosen one.
struct TButtonLooks {
  int32_t Normal = -1, Pressed = -1, Hover = -1;
};

TGUI_GraphicWindow* Window = nullptr;
// These two widgets are owned here while the window holds plain pointers to them, so
// SelectHero_Free takes them out of the window before destroying them.
std::unique_ptr<TGUI_StringList> Description;
std::unique_ptr<TGUI_Edit> NameField;
std::array<TGUI_Button*, 3> HeroButtons{};
std::array<TButtonLooks, 3> Looks{};
bool KeyHeld = false;

// Null until a window is built, and also when the widget is missing or is not a button.
TGUI_Button* WindowButton(std::string_view name) {
  return Window ? dynamic_cast<TGUI_Button*>(Window_FindWidget(*Window, name)) : nullptr;
}

// Undoes what SelectHero_Choose does to the chosen button: the recorded looks return and the
// button takes input again. The hero must be 1..3, since hero - 1 is the array index.
void RestoreLooks(int32_t hero) {
  TGUI_Button* button = HeroButtons[size_t(hero - 1)];
  if (button == nullptr) return;
  const TButtonLooks& looks = Looks[size_t(hero - 1)];
  button->Input = 1;
  button->Normal = looks.Normal, button->Pressed = looks.Pressed, button->Hover = looks.Hover;
  button->DisabledLook = -1;
}

// Runs when a hero button is pressed, before its release calls SelectHero_Choose. The button
// chosen so far gets its normal looks back and a mouse leave stamped with the current time, so
// that its leave fade counts from this moment.
void RestoreChosen(TGUI_Object*) {
  if (ChosenHero < 1 || ChosenHero > 3 || HeroButtons[size_t(ChosenHero - 1)] == nullptr) return;
  TGUI_Button* button = HeroButtons[size_t(ChosenHero - 1)];
  RestoreLooks(ChosenHero);
  button->LeaveTime = Clock_GetTime(true);
  button->MouseLeave();
}

// Gives the field the focus by playing a click on it, so the player can type right after choosing
// a hero or a coat.
void FocusName() {
  if (!NameField) return;
  NameField->MouseLeftUp();
  NameField->LeftUpTime = Clock_GetTime(false);
}

void OnShow(TGUI_GraphicWindow& window) {
  // Forgetting the last hero makes the SelectHero_Choose call below do its full work. With the old
  // number kept, the same hero would only move the focus, and name and description would not be
  // filled in again.
  ChosenHero = 0;
  KeyHeld = false;
  const TScenarioRow* row = SelectScenario_ChosenRow();
  TMapState& map = GameMap();
  // The offered heroes come from the header, so it is read on every show. Without a chosen row or
  // a readable file no hero is offered and ChosenHero stays 0.
  const bool read = row != nullptr && Map_ReadHeader(map, row->Folder + row->FileName);
  if (row != nullptr) ScenarioDataRoot = ScenarioDataRoot_Of(row->Folder, Engine_ProgramFolder);
  int32_t first = 0;
  for (int32_t hero = 1; hero <= 3; ++hero) {
    const bool offered = read && Hero_Offered(map.ScenarioListHeader, hero);
    if (TGUI_Button* button = HeroButtons[size_t(hero - 1)]) {
      button->Input = offered ? 1 : 0;
      button->Visible = offered ? 1 : 0;
    }
    // The lowest offered number wins: with heroes 2 and 3 offered, first becomes 2.
    if (offered && first == 0) first = hero;
  }
  if (first > 0) SelectHero_Choose(first);
  BetaLog_GuiEvent(window.Name, GUI_WND_SHOW);
  Choice_PlaySound(isWindowMAppear);
}

void OnActive(TGUI_GraphicWindow& window) {
  window.Draw();
  Hints_DrawAll();
  Console_Draw();
  Choice_RenderScene(window);
  // Keys belong to the console or the name field while one of them is in use. Without this return
  // a space typed into a name would also press b_Yes.
  if (Console_IsOpen() || (NameField && NameField->Focused())) return;
  const TShortcut shortcuts[] = {{VK_SPACE, WindowButton("b_Yes"), nullptr},
                                 {VK_ESCAPE, WindowButton("b_No"), nullptr}};
  Shortcuts_Process(shortcuts, KeyHeld);
}

// Goes back to the scenario list only when the options say the tutorial is completed. With no
// options or no Main section, completed stays false and this window is just hidden.
void OnNo() {
  if (Window) Window->SetState(GUI_WND_HIDE);
  bool completed = false;
  if (OptionsIni != nullptr && OptionsIni->SelectSection("Main"))
    completed = OptionsIni->ReadBool("TutorialCompleted", -1, false);
  if (completed)
    if (TGUI_GraphicWindow* list = SelectScenario_Window()) list->SetState(GUI_WND_SHOW);
}

}  // namespace

int32_t HeroCoat_Of(int32_t hero, int32_t choice) {
  if (hero < 1 || hero > 3 || choice < 1 || choice > 6) return 0;
  return HeroCoatTable[size_t(hero - 1)][size_t(choice - 1)];
}

// One step back in a zero-based count is choice - 2, and adding 6 keeps the remainder from going
// negative: 1 gives 5 % 6 + 1 = 6, and 4 gives 8 % 6 + 1 = 3.
int32_t HeroCoat_Prev(int32_t choice) { return (choice + 4) % 6 + 1; }
// A choice counted from 1 is already the zero-based place of the next one: 3 gives 3 + 1 = 4, and
// 6 gives 0 + 1 = 1.
int32_t HeroCoat_Next(int32_t choice) { return choice % 6 + 1; }

int32_t Hero_KindOfButton(int32_t hero) {
  switch (hero) {
    case 1:
      return 1;
    case 2:
      return 6;
    case 3:
      return 2;
    default:
      return 0;
  }
}

bool Hero_Offered(const TMapStory& header, int32_t hero) {
  const int32_t kind = Hero_KindOfButton(hero);
  // Kinds count from 1 and the flags from 0, so hero 2 is kind 6 and reads entry 5. Kind 0, for a
  // number outside 1..3, is turned down before it could index entry -1.
  return kind > 0 && header.HeroClassOffered[kind - 1] != 0;
}

std::string ScenarioDataRoot_Of(std::string_view folder, std::string_view programFolder) {
  std::string root(folder);
  // Letter case is ignored in the comparison only; the part that remains keeps its own spelling.
  if (!programFolder.empty() && LowerStr(root).starts_with(LowerStr(std::string(programFolder))))
    root.erase(0, programFolder.size());
  root.erase(root.size() - std::min<size_t>(root.size(), 10));
  root = root.substr(0, 64);
  return root.empty() ? "\\" : root;
}

void SelectHero_Choose(int32_t hero) {
  if (hero < 1 || hero > 3) return;
  if (hero == ChosenHero) {
    FocusName();
    return;
  }
  // The other buttons are restored first, so no more than one carries the chosen look.
  for (int32_t other = 1; other <= 3; ++other)
    if (other != hero) RestoreLooks(other);
  if (TGUI_Button* button = HeroButtons[size_t(hero - 1)]) {
    // The chosen button stops taking input and uses its hover look as the disabled one, which
    // keeps it highlighted while it is the choice.
    button->Input = 0;
    button->DisabledLook = Looks[size_t(hero - 1)].Hover;
  }
  ChosenHero = hero;
  if (TextsIni != nullptr && TextsIni->SelectSection("Texts")) {
    // Choosing another hero replaces a name typed so far with that hero's default name.
    HeroName = Text_Get(*TextsIni, kNameKeys[size_t(hero - 1)]);
    if (Description) {
      Description->Clear();
      Description->AddText(Text_Get(*TextsIni, kDescriptionKeys[size_t(hero - 1)]),
                           SupportRender().Fonts.Candara[font19], -1, 0, int32_t(0xFF000000u), -1000);
    }
  }
  if (NameField) NameField->Text = HeroName;
  SelectHero_ShowCoat();
}

void SelectHero_ShowCoat() {
  // Without a hero there is no coat row to take a coat from.
  if (ChosenHero < 1 || ChosenHero > 3) return;
  // HeroCoatChoice outlives a change of hero, so the same place in the new row applies: choice 2
  // is coat 12 for hero 1 and coat 15 for hero 2.
  PlayerCoat = HeroCoat_Of(ChosenHero, HeroCoatChoice);
  if (Window != nullptr && Window->Render != nullptr)
    if (T3D_Sprite* coat = Window->Render->Sprite_Get(Window->FindSprite("s_Coat"))) {
      const auto& coats = GameRules().CoatSprites;
      const T3D_Sprite* icon = PlayerCoat >= 0 && size_t(PlayerCoat) < coats.size()
                                   ? Window->Render->Sprite_Get(coats[size_t(PlayerCoat)].Main)
                                   : nullptr;
      // The s_Coat sprite borrows the texture slot of the coat's own sprite; -1 goes in when the
      // coat has no entry, no sprite or no texture.
      coat->SetTexture(icon != nullptr && !icon->Textures.empty() ? icon->Textures[0].Slot : -1, 0, 0);
    }
  FocusName();
}

void SelectHero_CoatPrev() {
  // Without a hero the arrows do nothing, so the kept choice cannot move unseen.
  if (ChosenHero == 0) return;
  HeroCoatChoice = HeroCoat_Prev(HeroCoatChoice);
  SelectHero_ShowCoat();
}

void SelectHero_CoatNext() {
  if (ChosenHero == 0) return;
  HeroCoatChoice = HeroCoat_Next(HeroCoatChoice);
  SelectHero_ShowCoat();
}

TGUI_Edit* SelectHero_NameField() { return NameField.get(); }

// The order matters here. Window is set first because WindowButton searches it, and Layout runs
// before positions are read from the first hero button and the name label.
void SelectHero_BuildWindow(TGUI_GraphicWindow& window) {
  Window = &window;
  window.WindowProc = SelectHero_WindowProc;
  if (TextsIni != nullptr && TextsIni->SelectSection("Texts"))
    for (const auto& [label, key] :
         {std::pair{"c_Title", "TitleSelectHero"}, std::pair{"c_KnightName", "HeroKnight"},
          std::pair{"c_BaronessName", "HeroBaroness"}, std::pair{"c_MysticName", "HeroMystic"},
          std::pair{"c_Hero", "HeroName"}, std::pair{"c_CoatName", "CoatName"}, std::pair{"c_Yes", "shYes"},
          std::pair{"c_No", "shNo"}})
      Window_SetLabelText(window, label, Text_Get(*TextsIni, key));
  window.Layout();
  // Yes opens the difficulty screen and leaves this window shown beneath it.
  if (TGUI_Object* yes = Window_FindWidget(window, "b_Yes"))
    yes->OnLeftUp = [](TGUI_Object*) { SelectLevel_Show(); };
  if (TGUI_Object* no = Window_FindWidget(window, "b_No")) no->OnLeftUp = [](TGUI_Object*) { OnNo(); };
  for (size_t i = 0; i < kButtons.size(); ++i) HeroButtons[i] = WindowButton(kButtons[i]);
  Description = std::make_unique<TGUI_StringList>(window.Render, 64);
  if (HeroButtons[0] != nullptr)
    Description->X = HeroButtons[0]->X + 200, Description->Y = HeroButtons[0]->Y + 380;
  Description->Width = 570;
  Description->SetHeight(200);
  Description->Input = 0;
  Description->Blending = 2;
  window.AddObject(Description.get(), "HeroDescription", 2);
  window.SendToBack(Description.get());
  if (TGUI_Object* left = Window_FindWidget(window, "b_ArrowLeft"))
    left->OnLeftUp = [](TGUI_Object*) { SelectHero_CoatPrev(); };
  if (TGUI_Object* right = Window_FindWidget(window, "b_ArrowRight"))
    right->OnLeftUp = [](TGUI_Object*) { SelectHero_CoatNext(); };
  for (size_t i = 0; i < HeroButtons.size(); ++i) {
    TGUI_Button* button = HeroButtons[i];
    if (button == nullptr) continue;
    // Tag carries the hero number 1..3 to the release handler, which the three buttons share and
    // which has only the sender to go by.
    button->Tag = int32_t(i + 1);
    button->OnLeftDown = RestoreChosen;
    button->OnLeftUp = [](TGUI_Object* sender) { SelectHero_Choose(sender->Tag); };
    // Recorded before any choice is made; RestoreLooks and the highlight of the chosen button both
    // draw on this copy.
    Looks[i] = {button->Normal, button->Pressed, button->Hover};
    button->EnterFade = button->LeaveFade = 200;
    button->ReleaseFade = button->PressFade = 150;
  }
  // The window's label serves as a template: the field takes over its font, color, height, place
  // and text, and the label is no longer shown. Moving left by 200, half the field's width of 400,
  // centers the field on the label's X.
  auto* label = dynamic_cast<TGUI_Label*>(window.FindObject("c_HeroName"));
  NameField = std::make_unique<TGUI_Edit>(window.Render);
  NameField->RevertOnLeave = 0;
  NameField->Width = 400;
  if (label != nullptr) {
    NameField->Font = label->GetFont();
    NameField->Color = label->Color;
    NameField->Blending = label->Blending;
    NameField->Height = label->Height;
    NameField->X = label->X - 200, NameField->Y = label->Y;
    NameField->Text = label->GetText();
    label->Shown = 0;
  }
  window.AddObject(NameField.get(), "HeroNameField", 2);
}

TGUI_GraphicWindow* SelectHero_CreateWindow() {
  TGUI_GraphicWindow* window = Choice_LoadWindow("SelectHero", SelectHero_WindowProc);
  if (window != nullptr) SelectHero_BuildWindow(*window);
  return window;
}

TGUI_GraphicWindow* SelectHero_Window() { return Window; }

void SelectHero_WindowProc(int32_t code, TGUI_Window* window) {
  Choice_WindowProc(code, window, OnShow, OnActive, [](TGUI_GraphicWindow& graphic) {
    // Typed text lives only in the field until this point, so whatever needs the player's name has
    // to come after the hide.
    if (NameField) HeroName = NameField->Text;
    BetaLog_GuiEvent(graphic.Name, GUI_WND_HIDE);
    Choice_PlaySound(isWindowMDisappear);
  });
}

void SelectHero_Free() {
  // Destroying the widgets while the window still lists them would leave it with dangling
  // pointers. The hero buttons are not owned here, so for them only the pointers are dropped.
  if (Window != nullptr) {
    if (Description) Window->RemoveObject(Description.get());
    if (NameField) Window->RemoveObject(NameField.get());
  }
  Description.reset();
  NameField.reset();
  HeroButtons = {};
  Window = nullptr;
}
