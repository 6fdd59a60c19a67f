/*
 * Shows the scenarios in two lists, main and user, of which one is visible at a time, and lets the
 * player unfold a row to read its description and choose it. The build measures the list area,
 * fills both lists and creates the widgets of each row; ShowList then switches between them.
 * Select, the wheel and the scroll bar all end in TScenarioList::Layout, which sets the positions
 * that Draw uses. UserListShown and ChosenScenarioRow together name the choice, which the hero
 * screen reads through SelectScenario_ChosenRow.
 */
#include "game/Front/SelectScenario.h"

#include <algorithm>
#include <cmath>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/CheckBox.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/ScrollBar.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_Sound/Sound.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Front/ChoiceWindows.h"
#include "game/Front/MainMenu.h"
#include "game/Front/SelectLevel.h"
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
#include "gamedata/Support/SupportRender.h"
#include "platform/Video/VirtualKeys.h"

TScenarioList MainScenarioList, UserScenarioList;
// Says which list ChosenScenarioRow counts in; the row number means nothing without it.
bool UserListShown = false;
int32_t ChosenScenarioRow = 0;
std::array<int32_t, 2> ScenarioRowCounts{};

namespace {

constexpr int32_t kRowsWidth = 500;
// The paper of an unfolded row spans the row picture's parchment, inside its rolled ends.
constexpr int32_t kPaperInset = 12, kPaperWidth = kRowsWidth - 2 * kPaperInset;
constexpr int32_t kTitleColor = int32_t(0xFF000000u), kKindColor = int32_t(0xFF412B15u);

TGUI_GraphicWindow* Window = nullptr;  // the built window (the loader's, or a test's)
std::unique_ptr<TGUI_Object> ScrollArea;
// Measured by SelectScenario_BuildLists from the window's s_List variables; until then
// VisibleHeight is the 820 given here.
int32_t ListX = 0, ListY = 0, ListWidth = 0, ListHeight = 0, VisibleHeight = 820;
int32_t Ornament = -1;
bool KeyHeld = false;

T3D_Render* Render() { return SupportRender().Render.get(); }
int32_t Font(TCandaraFont font) { return SupportRender().Fonts.Candara[font]; }

TGUI_ScrollBar* Bar() {
  return Window ? dynamic_cast<TGUI_ScrollBar*>(Window->FindObject("sb_Bar")) : nullptr;
}
TGUI_Button* WindowButton(std::string_view name) {
  return Window ? dynamic_cast<TGUI_Button*>(Window_FindWidget(*Window, name)) : nullptr;
}

// Shared by the list area, the rows and the scroll bar. The rows are laid out again only when the
// bar really moved.
void Wheel(TGUI_Object*) {
  if (ScenarioList_Wheel(GUI_MouseWheel)) SelectScenario_ShownList().Layout();
}

// Tag is the row's index within its own list, so the clicked background has to belong to the shown
// list. ShowList sees to that by taking the input from the hidden one.
void OnRowClick(TGUI_Object* row) { SelectScenario_ShownList().Select(row->Tag); }

std::string InterfacePicture(const std::string& name) {
  return Mods_FindFile(GameData().Folders.InterfaceFolder + name);
}

// The widgets of one row over its data, added to the window in the draw order of a row.
void AddRowWidgets(TScenarioList& list, int32_t index, TGUI_GraphicWindow& window) {
  // Rows must be added in order from 0: the pushes at the end append to parallel arrays, and one
  // index has to fit all of them and the row data.
  const TScenarioRow& row = list.Data.Rows[size_t(index)];
  T3D_Render* render = window.Render;
  auto title = std::make_unique<TGUI_Label>(render);
  title->SetFont(Font(font23));
  // Dark ink on the parchment: drawn by the glyphs' alpha, not added to the picture.
  title->SetBlending(2);
  title->SetColor(kTitleColor);
  title->SetText(row.Title);
  title->X = ListX + ListWidth / 2;
  // Shown is 0 for the widgets of a row so that the window's own drawing passes them over;
  // TScenarioList::Draw paints them inside the clip instead. Input 0 leaves the clicks to the
  // background.
  title->Input = 0, title->Shown = 0;
  auto kind = std::make_unique<TGUI_Label>(render);
  kind->SetFont(Font(font19));
  kind->SetBlending(2);
  kind->SetColor(kKindColor);
  if (TextsIni != nullptr && TextsIni->SelectSection("Texts"))
    kind->SetText(Text_Get(*TextsIni, row.KindTextKey));
  kind->X = title->X;
  kind->Tag = row.Kind;
  kind->Input = 0, kind->Shown = 0;
  auto description = std::make_unique<TGUI_StringList>(render, 256);
  // Starting 25 in and 440 wide, the text ends at 465 of the row's 500.
  description->X = ListX + 25;
  description->Width = 440;
  description->Tag = index;
  description->Input = 0, description->Visible = 0, description->Shown = 0;
  description->Blending = 2;
  description->AddText(row.Description, Font(font17), -1, 0, kTitleColor, -1000);
  // A spacing of 0 or less leaves the text list's own line spacing in force.
  if (row.DescriptionSpacing > 0) description->SetLineSpacing(-1, row.DescriptionSpacing);
  auto background = std::make_unique<TGUI_Object>(render);
  background->Sprite = Sprite_Load(InterfacePicture("Windows\\Journal\\BigScroll.DDS"), false);
  // The size has to come from the picture, because Layout stacks the rows by the background's
  // height.
  if (const T3D_Sprite* sprite = render != nullptr ? render->Sprite_Get(background->Sprite) : nullptr)
    background->Width = int32_t(sprite->Width), background->Height = int32_t(sprite->Height);
  background->X = ListX;
  background->Shown = 0;
  background->Tag = index;
  background->OnLeftUp = OnRowClick;
  background->OnMove = Wheel;
  window.AddObject(background.get(), "", 2);
  window.AddObject(description.get(), "", 2);
  window.AddObject(kind.get(), "", 2);
  window.AddObject(title.get(), "", 2);
  // From here on the list owns the widgets while the window keeps the plain pointers added above,
  // so TScenarioList::Clear has to remove them there first.
  list.Titles.push_back(std::move(title));
  list.Kinds.push_back(std::move(kind));
  list.Descriptions.push_back(std::move(description));
  list.Backgrounds.push_back(std::move(background));
  list.Papers.push_back(Sprite_Load(InterfacePicture("Windows\\Journal\\quest_texture_paper512.DDS"), false));
  list.Selected.push_back(0);
}

void ShowList(TScenarioList& shown, TScenarioList& hidden, bool user) {
  // Set before anything else, since SelectScenario_ShownList and SelectScenario_ChosenRow go by
  // this flag.
  UserListShown = user;
  // The descriptions are left out here because Layout makes only the unfolded one visible.
  for (int32_t i = 0; i < shown.Count(); ++i) {
    shown.Backgrounds[size_t(i)]->Visible = 1, shown.Backgrounds[size_t(i)]->Input = 1;
    for (TGUI_Object* widget : {static_cast<TGUI_Object*>(shown.Titles[size_t(i)].get()),
                                static_cast<TGUI_Object*>(shown.Kinds[size_t(i)].get())})
      widget->Visible = 1, widget->Input = 0;
  }
  // Both lists occupy the same place in the window, so the hidden one must lose its input too, or
  // its rows could catch clicks meant for the shown list. Its descriptions are switched off here
  // because the layout below covers the shown list only.
  for (int32_t i = 0; i < hidden.Count(); ++i)
    for (TGUI_Object* widget :
         {hidden.Backgrounds[size_t(i)].get(), static_cast<TGUI_Object*>(hidden.Titles[size_t(i)].get()),
          static_cast<TGUI_Object*>(hidden.Kinds[size_t(i)].get()),
          static_cast<TGUI_Object*>(hidden.Descriptions[size_t(i)].get())})
      widget->Visible = 0, widget->Input = 0;
  if (Window) {
    Window->SetVariableInt("Scroll.vis", VisibleHeight < shown.TotalHeight() ? 1 : 0, true);
    Window->Layout();
  }
  // The bar returns to the top before Select, whose layout reads its position.
  if (TGUI_ScrollBar* bar = Bar()) bar->SetPosition(0);
  if (shown.Count() > 0) shown.Select(0);
  shown.Layout();
}

// Disabling the pressed tab keeps it marked as the current one, and enabling the other makes it
// available again. The lists themselves change on the release.
void TabPress(TGUI_Object* sender) {
  TGUI_Button* main = WindowButton("b_Main");
  TGUI_Button* users = WindowButton("b_Users");
  for (TGUI_Button* tab : {main, users}) {
    if (tab == nullptr) continue;
    if (tab == sender)
      tab->Disable();
    else
      tab->Enable();
  }
}

// Explains a Yes that does nothing: the same NotReady flag makes SelectScenario_OnYes return
// early.
void YesHint(TGUI_Object* button) {
  const TScenarioRow* row = SelectScenario_ChosenRow();
  if (row == nullptr || !row->NotReady || TextsIni == nullptr || !TextsIni->SelectSection("Texts")) return;
  Hint_ShowText(Text_Get(*TextsIni, "ScenarioNotReady"), button);
}

void OnShow(TGUI_GraphicWindow& window) {
  KeyHeld = false;
  // The main tab, unless it has no rows and the user tab has: the screen opens on rows to choose
  // from (a world of user scenarios alone would show bare parchment until the tab was clicked).
  const bool user = MainScenarioList.Count() == 0 && UserScenarioList.Count() > 0;
  if (TGUI_Button* tab = WindowButton(user ? "b_Users" : "b_Main")) {
    // A full click is played on the tab so that TabPress and the release handler both run and the
    // marked tab agrees with the shown list. The direct calls below are for a window without that
    // tab.
    tab->MouseLeftDown();
    tab->MouseLeftUp();
  } else if (user) {
    SelectScenario_ShowUserList();
  } else {
    SelectScenario_ShowMainList();
  }
  FrontScreenShown = true;
  BetaLog_GuiEvent(window.Name, GUI_WND_SHOW);
  Choice_PlaySound(isWindowMAppear);
}

void OnActive(TGUI_GraphicWindow& window) {
  window.Draw();
  T3D_Render* render = window.Render;
  if (render != nullptr)
    render->Scene_PushClip(window.Layer, ListX, ListY - 5, ListX + kRowsWidth, ListY + VisibleHeight, false);
  SelectScenario_ShownList().Draw();
  // Popped before the hints and the console, which are not bound to the list area. Push and pop
  // depend on the same render check, so they stay paired.
  if (render != nullptr) render->Scene_PopClip(window.Layer);
  Hints_DrawAll();
  Console_Draw();
  Choice_RenderScene(window);
  // While the console is open, Space and Escape must not press Yes or No.
  if (Console_IsOpen()) return;
  const TShortcut shortcuts[] = {{VK_SPACE, WindowButton("b_Yes"), nullptr},
                                 {VK_ESCAPE, WindowButton("b_No"), nullptr}};
  Shortcuts_Process(shortcuts, KeyHeld);
}

}  // namespace

TScenarioUnfold ScenarioList_Unfold(int32_t rowBottom, int32_t textHeight) {
  // The paper starts under the row picture's lower edge; the text a little below that edge, the
  // roll a little below the text.
  constexpr int32_t kTuck = 6, kTextTop = 3, kRollGap = 6;
  // Layout gives an unfolded row its text height plus ScenarioUnfold_Extra. Both gaps and the roll
  // have to fit into that extra, or the roll would run into the next row; a change that breaks
  // this fails to compile.
  static_assert(kTextTop + kRollGap + ScenarioUnfold_RollHeight <= ScenarioUnfold_Extra);
  TScenarioUnfold unfold;
  // With the row's lower edge at 100 and a text 50 high, the text starts at 103, the roll at 103 +
  // 50 + 6 = 159 and the paper at 94.
  unfold.TextY = rowBottom + kTextTop;
  unfold.RollY = unfold.TextY + textHeight + kRollGap;
  unfold.PaperY = rowBottom - kTuck;
  // The paper ends at the middle of the roll, which is drawn over it and covers its lower edge.
  // The row's position cancels out, leaving the text height plus 15 plus half the roll.
  unfold.PaperHeight = unfold.RollY + ScenarioUnfold_RollHeight / 2 - unfold.PaperY;
  return unfold;
}

// Before the widgets exist only the data is exchanged. Afterwards the texts and papers move with
// their rows while the backgrounds stay, since they share one picture and their Tag already names
// the place. The description tags are set to the new places, and both rows end up folded.
void TScenarioList::SwapRows(int32_t a, int32_t b) {
  const size_t i = size_t(a), j = size_t(b);
  std::swap(Data.Rows[i], Data.Rows[j]);
  if (i < Titles.size() && j < Titles.size()) {
    std::swap(Titles[i], Titles[j]);
    std::swap(Kinds[i], Kinds[j]);
    std::swap(Descriptions[i], Descriptions[j]);
    std::swap(Papers[i], Papers[j]);
    Descriptions[i]->Tag = a, Descriptions[j]->Tag = b;
    Selected[i] = Selected[j] = 0;
  }
}

int32_t TScenarioList::TotalHeight() const {
  int32_t total = 0;
  for (size_t i = 0; i < Backgrounds.size(); ++i) {
    total += Backgrounds[i]->Height;
    if (Selected[i]) total += Descriptions[i]->TextHeight();
  }
  return total;
}

// Finds the top of the first row from the scroll bar and places each later row from the one above
// it. It must run again after any change of the bar or of the unfolded row, because Draw only uses
// the stored positions.
void TScenarioList::Layout() {
  const int32_t count = int32_t(Backgrounds.size());
  int64_t sum = 0;
  for (int32_t i = 0; i < count; ++i)
    sum += Backgrounds[size_t(i)]->Height +
           (Selected[size_t(i)] ? Descriptions[size_t(i)]->TextHeight() + ScenarioUnfold_Extra : 0);
  // Negative when all rows fit, which is why it is raised to 0 before it is used for scrolling.
  const int64_t overflow = sum - VisibleHeight;
  const TGUI_ScrollBar* bar = Bar();
  const float position = bar != nullptr ? bar->Position : 0;
  // Gives the text its full height, which Draw reads back as Height to place paper and roll, and
  // fits the paper to it. A row edge of 0 will do, as PaperHeight does not depend on it.
  const auto sizeDescription = [this](size_t row) {
    TGUI_StringList& text = *Descriptions[row];
    text.SetHeight(text.TextHeight());
    text.OnMove = Wheel;
    if (T3D_Render* render = text.Render)
      if (T3D_Sprite* paper = render->Sprite_Get(Papers[row]))
        paper->SetQuadUV(kPaperWidth, ScenarioList_Unfold(0, text.TextHeight()).PaperHeight, 0, 0, 0);
  };
  for (int32_t i = 0; i < count; ++i) {
    const size_t r = size_t(i);
    if (Titles[r]->GetText().empty()) continue;
    int32_t y = ListY;
    if (i == 0) {
      // The bar's position is the share of the overflow that is scrolled away. Ten folded rows of
      // 90 make 900; with 820 visible the overflow is 80, and position 0.5 lifts the first row by
      // 40.
      if (position > 0)
        y = ListY - int32_t(std::nearbyint(position * double(std::max<int64_t>(overflow, 0))));
    } else {
      const size_t p = r - 1;
      // Hanging each row on the title above it makes the whole list follow the first row. A folded
      // row of height 90 with its title at 200 puts the next title at 290; an unfolded one adds
      // its text and the extra.
      y = Titles[p]->Y + Backgrounds[p]->Height;
      if (Selected[p]) {
        y += Descriptions[p]->TextHeight() + ScenarioUnfold_Extra;
        sizeDescription(p);
      }
    }
    Titles[r]->Y = y;
    Kinds[r]->Y = y + 22;
    Backgrounds[r]->Y = y - 7;
    // TextHeight is used and not Height, because a row unfolded just now gets its Height only when
    // the next row is placed.
    Descriptions[r]->Y =
        ScenarioList_Unfold(Backgrounds[r]->Y + Backgrounds[r]->Height, Descriptions[r]->TextHeight()).TextY;
    Descriptions[r]->Visible = Selected[r];
    Descriptions[r]->Input = 0;
    const int32_t top = Backgrounds[r]->Y;
    // The clip cuts only the drawing, so rows scrolled out of view have to lose their input here.
    // With ListY 100 and ListHeight 838, a background takes clicks while its top lies from 71 to
    // 887.
    Backgrounds[r]->Input = ListY - 30 < top && top < ListY + ListHeight - 50 ? 1 : 0;
  }
  // The loop sizes a description while placing the row after it; the last row has none after it
  // and is sized here.
  if (count > 0 && Selected[size_t(count - 1)]) sizeDescription(size_t(count - 1));
}

void TScenarioList::Draw() {
  T3D_Render* render = Render();
  for (size_t i = 0; i < Backgrounds.size(); ++i) {
    if (!Backgrounds[i]->Visible) continue;
    if (Selected[i] && Descriptions[i]->Visible) {
      const TScenarioUnfold unfold =
          ScenarioList_Unfold(Backgrounds[i]->Y + Backgrounds[i]->Height, Descriptions[i]->Height);
      // Paper, text and roll are drawn before the row's own picture, which then covers the strip
      // of paper tucked under its lower edge.
      Screen_DrawSprite(Papers[i], ListX + kPaperInset, unfold.PaperY, -1);
      Descriptions[i]->Draw(Window ? Window->Layer : GuiScene);
      Screen_DrawSprite(Ornament, ListX, unfold.RollY, -1);
    }
    const int32_t layer = Window ? Window->Layer : GuiScene;
    if (render != nullptr && Backgrounds[i]->Sprite >= 0)
      render->Scene_DrawSprite(layer, Backgrounds[i]->Sprite, Backgrounds[i]->X, Backgrounds[i]->Y, -1);
    Titles[i]->Draw(layer);
    Kinds[i]->Draw(layer);
  }
}

// Unfolds one row and folds the others; a number outside the list changes nothing, and choosing
// the same row again leaves it unfolded. The choice is also passed on from here: the row number,
// the scenario title, the personalization switch of the difficulty screen and the map name label.
void TScenarioList::Select(int32_t row) {
  if (row < 0 || row >= Count()) return;
  for (size_t i = 0; i < Selected.size(); ++i) Selected[i] = int32_t(i) == row ? 1 : 0;
  ChosenScenarioRow = row;
  Layout();
  ChosenScenarioTitle = Data.Rows[size_t(row)].Title;
  SelectLevel_ShowPersonalization(Data.Rows[size_t(row)].Personalization);
  if (Window) Window_SetLabelText(*Window, "c_MapName", Scenario_GetTitle(u""));
  Choice_PlaySound(isWindowPExpand);
}

// The window holds plain pointers to these widgets, so they are removed from it before the closing
// assignment destroys them. That assignment empties the row data and the selection as well.
void TScenarioList::Clear() {
  if (Window)
    for (auto* widgets : {&Titles, &Kinds})
      for (auto& widget : *widgets) Window->RemoveObject(widget.get());
  if (Window) {
    for (auto& widget : Backgrounds) Window->RemoveObject(widget.get());
    for (auto& widget : Descriptions) Window->RemoveObject(widget.get());
  }
  *this = {};
}

TScenarioList& SelectScenario_ShownList() { return UserListShown ? UserScenarioList : MainScenarioList; }

// Null for an empty list or for a number beyond the list's end, so callers have to check. The
// pointer leads into the list's own rows and must not be kept across a clear or a refill.
const TScenarioRow* SelectScenario_ChosenRow() {
  const TScenarioList& list = SelectScenario_ShownList();
  if (ChosenScenarioRow < 0 || ChosenScenarioRow >= list.Count()) return nullptr;
  return &list.Data.Rows[size_t(ChosenScenarioRow)];
}

bool ScenarioList_Wheel(int32_t delta) {
  TScenarioList& list = SelectScenario_ShownList();
  TGUI_ScrollBar* bar = Bar();
  // The check for rows also protects the use of Backgrounds[0] below.
  if (bar == nullptr || list.Count() == 0 || delta == 0) return false;
  const float step =
      ScenarioList_WheelStep(list.TotalHeight(), ListHeight, VisibleHeight, list.Backgrounds[0]->Height);
  const float before = bar->Position;
  // Position runs from 0 at the top to 1 at the bottom, and a positive delta scrolls up. Going
  // down from 0.95 by a step of 0.1 stops at 1; a further turn changes nothing and returns false,
  // which spares the caller a layout.
  const float after = delta > 0 ? std::max(0.0f, before - step) : std::min(1.0f, before + step);
  if (after == before) return false;
  bar->SetPosition(after);
  return true;
}

void SelectScenario_BuildLists(TGUI_GraphicWindow& window) {
  // These values have to be set before the rows are added, as AddRowWidgets places the widgets by
  // them.
  ListX = window.GetVariable("s_List.X") + 1;
  ListY = window.GetVariable("s_List.Y") + 9;
  ListWidth = window.GetVariable("s_List.Width");
  ListHeight = window.GetVariable("s_List.Height");
  // 18 is twice the 9 by which ListY was moved down, so the same margin remains at the bottom: a
  // height of 838 leaves 820.
  VisibleHeight = ListHeight - 18;
  UserListShown = false;
  // Rows from an earlier call go first, widgets included, or the window would hold both sets.
  MainScenarioList.Clear();
  UserScenarioList.Clear();
  ScenarioList_Fill(GameMap(), Engine_ProgramFolder, GameData().CurrentModPath, MainScenarioList.Data,
                    UserScenarioList.Data);
  for (TScenarioList* list : {&MainScenarioList, &UserScenarioList})
    for (int32_t i = 0; i < list->Count(); ++i) AddRowWidgets(*list, i, window);
  ScenarioRowCounts = {MainScenarioList.Count(), UserScenarioList.Count()};
}

void SelectScenario_BuildWindow(TGUI_GraphicWindow& window) {
  Window = &window;
  window.WindowProc = SelectScenario_WindowProc;
  if (TextsIni != nullptr && TextsIni->SelectSection("Texts"))
    for (const auto& [label, key] :
         {std::pair{"c_Title", "TitleSelectScenario"}, std::pair{"c_Main", "ScenarioMain"},
          std::pair{"c_Users", "ScenarioUsers"}, std::pair{"c_Yes", "shYes"}})
      Window_SetLabelText(window, label, Text_Get(*TextsIni, key));
  window.SetVariableInt("tex.Width", kRowsWidth, true);
  window.SetVariableInt("tex.Height", VisibleHeight, true);
  // The window is laid out before SelectScenario_BuildLists reads the list's place and size from
  // its variables.
  window.Layout();
  SelectScenario_BuildLists(window);
  // Can be decided only now that the rows and their heights exist; the layout after it applies the
  // new value.
  window.SetVariableInt("Scroll.vis", VisibleHeight < MainScenarioList.TotalHeight() ? 1 : 0, true);
  window.Layout();
  Ornament = Sprite_Load(InterfacePicture("Windows\\Common\\scroll_quest_dawn.DDS"), false);
  // The roll closes the paper across the rows' width and fits, with the text, in the unfolded height.
  if (T3D_Sprite* roll = window.Render != nullptr ? window.Render->Sprite_Get(Ornament) : nullptr)
    roll->SetSize(-1, float(kRowsWidth), float(ScenarioUnfold_RollHeight));
  // An area that is not drawn, laid over the list so that the wheel also works where there is no
  // row.
  ScrollArea = std::make_unique<TGUI_Object>(window.Render);
  ScrollArea->X = ListX, ScrollArea->Y = ListY, ScrollArea->Width = ListWidth,
  ScrollArea->Height = ListHeight;
  ScrollArea->Shown = 0;
  ScrollArea->OnMove = Wheel;
  window.AddObject(ScrollArea.get(), "", 2);
  window.BringToFront(ScrollArea.get());
  if (TGUI_Object* yes = Window_FindWidget(window, "b_Yes")) {
    yes->OnLeftUp = [](TGUI_Object*) { SelectScenario_OnYes(); };
    yes->OnEnter = YesHint;
  }
  if (TGUI_Object* no = Window_FindWidget(window, "b_No"))
    no->OnLeftUp = [](TGUI_Object*) { SelectScenario_OnNo(); };
  if (TGUI_Object* bar = Window_FindWidget(window, "sb_Bar")) {
    bar->OnMove = Wheel;
    // Dragging moves only the bar; the rows follow through this layout.
    bar->OnDrag = [](TGUI_Object*) { SelectScenario_ShownList().Layout(); };
  }
  if (TGUI_Object* main = Window_FindWidget(window, "b_Main")) {
    main->OnLeftDown = TabPress;
    main->OnLeftUp = [](TGUI_Object*) { SelectScenario_ShowMainList(); };
  }
  if (TGUI_Object* users = Window_FindWidget(window, "b_Users")) {
    users->OnLeftDown = TabPress;
    users->OnLeftUp = [](TGUI_Object*) { SelectScenario_ShowUserList(); };
  }
  ChosenScenarioRow = 0;
  SelectLevel_SetupControls();
  // An already filled link is kept. The function returns false only when the main list is empty
  // and no user row is found as the prologue.
  if (!MainMenuLinks.ChoosePrologue)
    MainMenuLinks.ChoosePrologue = [] {
      auto fileNames = [](const TScenarioList& list) {
        std::vector<std::string> files;
        for (const TScenarioRow& row : list.Data.Rows) files.push_back(row.FileName);
        return files;
      };
      // The flag is set before Select so that the chosen row number and the list it counts in
      // agree.
      UserListShown = false;
      if (MainScenarioList.Count() > 0) {
        MainScenarioList.Select(TutorReminder_PrologueRow(fileNames(MainScenarioList)));
        return true;
      }
      // A mod or an install may ship its scenarios as user scenarios only.
      const int32_t row = TutorReminder_FindPrologue(fileNames(UserScenarioList));
      // The user list becomes the shown one only after a row was found, so a failed search leaves
      // the main list in place.
      if (row < 0) return false;
      UserListShown = true;
      UserScenarioList.Select(row);
      return true;
    };
}

TGUI_GraphicWindow* SelectScenario_CreateWindow() {
  TGUI_GraphicWindow* window = Choice_LoadWindow("SelectScenario", SelectScenario_WindowProc);
  if (window != nullptr) SelectScenario_BuildWindow(*window);
  return window;
}

TGUI_GraphicWindow* SelectScenario_Window() { return Window; }

void SelectScenario_WindowProc(int32_t code, TGUI_Window* window) {
  Choice_WindowProc(code, window, OnShow, OnActive, [](TGUI_GraphicWindow& graphic) {
    // Paired with OnShow, so the flag is true exactly between this window's show and hide steps.
    FrontScreenShown = false;
    BetaLog_GuiEvent(graphic.Name, GUI_WND_HIDE);
    Choice_PlaySound(isWindowMDisappear);
  });
}

void SelectScenario_ShowMainList() { ShowList(MainScenarioList, UserScenarioList, false); }

void SelectScenario_ShowUserList() {
  // With no user rows the present list stays, instead of giving way to an empty one.
  if (UserScenarioList.Count() == 0) return;
  ShowList(UserScenarioList, MainScenarioList, true);
}

void SelectScenario_OnYes() {
  // An empty list or a scenario not ready yet cannot be started.
  const TScenarioRow* row = SelectScenario_ChosenRow();
  if (row == nullptr || row->NotReady) return;
  Game_SetDifficulty(DifficultyLevel);
  // Hiding this window does not end the choice: the hero screen's show step asks
  // SelectScenario_ChosenRow for the scenario file.
  if (Window) Window->SetState(GUI_WND_HIDE);
  if (TGUI_GraphicWindow* hero = Screen_FindWindow("SelectHero")) hero->SetState(GUI_WND_SHOW);
}

void SelectScenario_OnNo() {
  if (Window) Window->SetState(GUI_WND_HIDE);
}

void SelectScenario_Free() {
  // Both lists and the scroll area have to be taken out of the window, so this must run while the
  // window still exists.
  MainScenarioList.Clear();
  UserScenarioList.Clear();
  if (Window && ScrollArea) Window->RemoveObject(ScrollArea.get());
  ScrollArea.reset();
}
