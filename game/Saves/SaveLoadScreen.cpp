/*
 * Runs the save and load screen: it gives each listed save a row of widgets, places and draws the
 * rows, and turns clicks and keys into loading, saving or deleting. The lists call back through
 * SaveLoad_RowHooks to make and free a row's widgets. SaveLoad_SetMode picks the list, and
 * SaveLoad_LayoutRows must follow each change of mode, list or bar position, because it sets where
 * rows lie and which take clicks. SaveLoad_Confirm acts on SaveLoad_Selected, an index that holds
 * only until the list is sorted or loses a row. SaveLoad_WindowProc draws and reads input each
 * frame while the window is active.
 */
#include "game/Saves/SaveLoadScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Edit.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/ScrollBar.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_Sound/Sound.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/TextConvert.h"
#include "game/Saves/SaveGame.h"
#include "game/Saves/SaveLoad.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/Console.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Support/Fonts.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"
#include "platform/System/MessageBox.h"
#include "platform/Video/VirtualKeys.h"

namespace {

// Rows are 94 apart and 86 high, which leaves a gap of 8; the bare 8 in the scrolling sums is this
// gap, missing after the last row.
constexpr int32_t RowWidth = 802, RowHeight = 86, RowStep = 94, RowMargin = 16;
constexpr uint32_t RowTextColor = 0xFFF0E2BE;

TGUI_GraphicWindow* Window = nullptr;
// Looked up by name in the loaded window, so each may be null when the layout lacks it; the code
// tests them before use.
TGUI_Button *YesButton = nullptr, *NoButton = nullptr, *DeleteButton = nullptr;
TGUI_Button *PrivateTab = nullptr, *AutoTab = nullptr;
TGUI_ScrollBar* Bar = nullptr;
// The edit field, the icon and the row buttons are owned here, while the window and the list
// entries hold plain pointers to them.
std::unique_ptr<TGUI_Edit> NameEdit;
std::unique_ptr<TGUI_Button> DeleteIcon;
std::vector<std::unique_ptr<TGUI_Button>> RowButtons;
// The list's area as the window layout gives it, read by SaveLoad_SetMode; all zero until a mode
// has been set.
int32_t RegionX = 0, RegionY = 0, RegionWidth = 0, RegionHeight = 0;
// Shared by Return and Escape: while it is set, no new press is looked at, only the releases.
bool KeyHeld = false;

T3D_Render* Render() { return SupportRender().Render.get(); }
int32_t Font(TCandaraFont font) { return SupportRender().Fonts.Candara[font]; }

std::u16string Text(std::string_view key) {
  if (TextsIni == nullptr) return Narrow_ToWide(key);
  // The section is chosen on each call because the hint of the delete icon switches the same file
  // to "Hints".
  TextsIni->SelectSection("Texts");
  return Text_Get(*TextsIni, key);
}

void PlaySound(int32_t sound) {
  if (MusicEnabled) Sound_Play(InterfaceSounds[size_t(sound)], true, false);
}

// Modes 0, 1 and 3 all work on the player's own saves; only mode 2 shows the automatic ones.
TSavedGameArr& CurrentList() { return SaveLoad_Mode == 2 ? SaveLoad_AutoList : SaveLoad_ManualList; }
bool IsCurrent(const TSavedGameArr& list) { return &list == &CurrentList(); }

void Usable(TGUI_Button* button, bool usable) {
  if (button == nullptr) return;
  if (usable)
    button->Enable();
  else
    button->Disable();
}

void BuildText(int32_t& sprite, TCandaraFont font, const std::u16string& text) {
  T3D_Render* render = Render();
  if (render == nullptr) return;
  T3D_Font* f = render->Font_Get(Font(font));
  if (f == nullptr) return;
  // Sprite numbers start at -1, so the first call creates a sprite and stores its number in the
  // entry; a later call draws into the same one. Without a renderer or font the number stays as it
  // was.
  if (render->Sprite_Get(sprite) == nullptr) sprite = render->Sprite_Create(0, 0, 0);
  f->BuildTextW(text, sprite, RowTextColor, 0);
}

std::u16string DateLine(const TSavedGameEntry& e) {
  // A month outside 1 to 12 gives an empty name instead of reading past MonthNames. Hour 9, minute
  // 5, day 3, month 2, year 2024 gives "09:05 3 ", then MonthNames[1], then " 2024".
  const std::u16string month = e.Month >= 1 && e.Month <= 12 ? MonthNames[size_t(e.Month - 1)] : u"";
  return Narrow_ToWide(Int64ToStrZero(2, e.Hour) + ":" + Int64ToStrZero(2, e.Minute) + " " +
                       std::to_string(e.Day) + " ") +
         month + u" " + Narrow_ToWide(std::to_string(e.Year));
}

// The list and row a button belongs to (Tag holds the row, the list is searched).
bool RowOf(const TGUI_Object* button, TSavedGameArr*& list, int32_t& index) {
  // Tag alone cannot answer this: it does not say which list the row is in, and it is out of date
  // between a change of the list and the next layout. The button's address is unique across both
  // lists.
  for (TSavedGameArr* l : {&SaveLoad_ManualList, &SaveLoad_AutoList})
    for (size_t i = 0; i < l->size(); ++i)
      if ((*l)[i].Button == button) {
        list = l;
        index = int32_t(i);
        return true;
      }
  return false;
}

void MakeRowWidgets(TSavedGameEntry& entry, bool manual, int32_t index) {
  auto button = std::make_unique<TGUI_Button>(Render());
  TGUI_Button& b = *button;
  b.Tag = index;
  b.Width = RowWidth;
  b.Height = RowHeight;
  b.Normal = b.Hover = SharedSprites.SaveSlots[0];
  b.Pressed = b.DisabledLook = SharedSprites.SaveSlots[1];
  // A new row is neither drawn nor clickable until SaveLoad_LayoutRows has given it a place.
  b.Visible = 0;
  b.Input = 0;
  // The screen draws the rows itself, clipped to the list's band.
  b.Shown = 0;
  // The row is looked up at the time of the click, since its index may have changed since the
  // button was made; a row of the list not on show is ignored.
  b.OnLeftDown = [](TGUI_Object* sender) {
    TSavedGameArr* list = nullptr;
    int32_t row = -1;
    if (RowOf(sender, list, row) && IsCurrent(*list)) SaveLoad_SelectRow(row);
  };
  // One delete icon serves all rows: it moves to the row under the mouse and takes over its Tag,
  // the index it will delete. At 758 and 40 with a size of 36 it ends at 794 and 76, inside the
  // row's 802 by 86.
  b.OnEnter = [](TGUI_Object* sender) {
    if (DeleteIcon) {
      DeleteIcon->X = sender->X + 758;
      DeleteIcon->Y = sender->Y + 40;
      DeleteIcon->Tag = sender->Tag;
      DeleteIcon->Visible = DeleteIcon->Input = 1;
    }
  };
  entry.Button = &b;
  BuildText(entry.Sprites[0], font19, entry.DisplayName);
  BuildText(entry.Sprites[1], font15, entry.ScenarioName);
  // Without game minutes or a month the third sprite stays -1, and the drawing code then leaves
  // the date line out.
  if (entry.GameMinutes > 0 && entry.Month > 0) BuildText(entry.Sprites[2], font15, DateLine(entry));
  if (Window) Window->AddObject(&b, manual ? "SaveRow" : "AutoRow", 1);
  // The heap object does not move when RowButtons grows, so the pointers given to the entry and
  // the window stay valid.
  RowButtons.push_back(std::move(button));
}

void FreeRowWidgets(TSavedGameEntry& entry) {
  if (T3D_Render* render = Render())
    for (int32_t& sprite : entry.Sprites)
      if (sprite >= 0) render->Sprite_Free(sprite);
  if (entry.Button == nullptr) return;
  // The window must let go of the button before the next line destroys it, or it would keep a
  // pointer to freed memory.
  if (Window) Window->RemoveObject(entry.Button);
  std::erase_if(RowButtons, [&](const auto& b) { return b.get() == entry.Button; });
}

void SaveFailed(const TSavedGameEntry& entry) {
  if (TextsIni == nullptr) return;
  Hints_NotSavedNotice("SaveFailed", entry.FileName);
}

void ResumeMap() {
  MapPauseMode = false;
  MapSuspended = false;
  if (Window) Window->SetState(GUI_WND_HIDE);
}

void DeleteSelectedRow(int32_t index) {
  // The index may come from the delete icon and need not be the selected row. Later rows move down
  // by one, so the selection is dropped and the icon, whose Tag is now out of date, is hidden.
  SaveLoad_DeleteRow(CurrentList(), index);
  SaveLoad_Selected = -1;
  Usable(YesButton, false);
  Usable(DeleteButton, false);
  if (DeleteIcon) DeleteIcon->Visible = DeleteIcon->Input = 0;
  // With many rows the bar snaps to whole rows.
  const int32_t n = int32_t(CurrentList().size());
  // Example: 12 rows left and the bar at 0.3 give 0.3 * 4 = 1.2, rounded to 1, so the bar goes to
  // 0.25. The limit of 10 also keeps the divisor n - 8 above zero.
  if (Bar && n >= 10) Bar->SetPosition(float(std::nearbyint(Bar->Position * float(n - 8)) / float(n - 8)));
  SaveLoad_LayoutRows();
}

void PlaceholderSelected(TSavedGameEntry& row) {
  if (!NameEdit || row.Button == nullptr) return;
  // A row still called "New Save" offers the dated default name for editing, so the placeholder
  // text itself is not what the player starts from.
  NameEdit->Text = row.DisplayName == SaveLoad_PlaceholderName ? SaveLoad_DefaultName() : row.DisplayName;
  // The field is 60 narrower than the row, so an offset of 30 centres it; 14 is the height at
  // which the caption is drawn.
  NameEdit->X = row.Button->X + 30;
  NameEdit->Y = row.Button->Y + 14;
  NameEdit->Visible = NameEdit->Input = 1;
  // The field lies on its row, which takes the clicks: choosing the row gives it the keyboard as
  // a click on it would.
  NameEdit->MouseLeftUp();
}

void HideEdit() {
  if (!NameEdit) return;
  NameEdit->Visible = NameEdit->Input = 0;
  // Focus is taken away only if this field has it, so another edit that is being typed in keeps
  // its own.
  if (GUI_FocusedEdit == NameEdit.get()) GUI_FocusedEdit = nullptr;
}

std::u16string RunningScenario() {
  // Start state 3 is taken as a running game. In other states the name is empty, which lets
  // SaveLoad_FindLatestIn consider the saves of every scenario.
  return StartState.load() == 3 ? GameSession().Map.ScenarioTexts.Name : std::u16string();
}

}  // namespace

TGUI_GraphicWindow* SaveLoad_Window() { return Window; }

TGUI_GraphicWindow* SaveLoad_CreateWindow() {
  Window = Screen_LoadWindow("SaveLoad");
  Window->WindowProc = SaveLoad_WindowProc;
  Window->SetVariable("cCurrentUser.Visible", "0", true);
  Window->SetVariable("cbCurrentUser.Visible", "0", true);
  Window->Layout();
  const auto button = [](const char* name) {
    return dynamic_cast<TGUI_Button*>(Window_FindWidget(*Window, name));
  };
  YesButton = button("b_Yes");
  NoButton = button("b_No");
  DeleteButton = button("b_D");
  PrivateTab = button("b_Private");
  AutoTab = button("b_Auto");
  Bar = dynamic_cast<TGUI_ScrollBar*>(Window_FindWidget(*Window, "sb_Bar"));
  if (YesButton) YesButton->OnLeftUp = [](TGUI_Object*) { SaveLoad_Confirm(); };
  if (NoButton) NoButton->OnLeftUp = [](TGUI_Object*) { SaveLoad_Cancel(); };
  if (DeleteButton)
    DeleteButton->OnLeftUp = [](TGUI_Object*) {
      if (SaveLoad_Selected >= 0) DeleteSelectedRow(SaveLoad_Selected);
    };
  if (PrivateTab) PrivateTab->OnLeftUp = [](TGUI_Object*) { SaveLoad_SetMode(1); };
  if (AutoTab) AutoTab->OnLeftUp = [](TGUI_Object*) { SaveLoad_SetMode(2); };

  NameEdit = std::make_unique<TGUI_Edit>(Render());
  NameEdit->SetFont(Font(font19));
  NameEdit->SetColor(int32_t(RowTextColor));
  NameEdit->Width = RowWidth - 60;
  NameEdit->Height = 24;
  NameEdit->Visible = NameEdit->Input = 0;
  // Drawn by the screen over the rows, not by the window under them.
  NameEdit->Shown = 0;
  // A click on Save ends the typing: the typed name stays.
  NameEdit->RevertOnLeave = 0;
  // The window is given a plain pointer; NameEdit stays the owner.
  Window->AddObject(NameEdit.get(), "e_Name", 1);
  DeleteIcon = std::make_unique<TGUI_Button>(Render());
  if (DeleteButton) {
    DeleteIcon->Normal = DeleteButton->Normal;
    DeleteIcon->Hover = DeleteButton->Hover;
    DeleteIcon->Pressed = DeleteButton->Pressed;
  }
  DeleteIcon->Width = DeleteIcon->Height = 36;
  DeleteIcon->Visible = DeleteIcon->Input = 0;
  DeleteIcon->Shown = 0;  // drawn over its row, after the rows
  // Deletes the row the icon lies on, at the press of the button and without selecting that row
  // first.
  DeleteIcon->OnLeftDown = [](TGUI_Object* sender) { DeleteSelectedRow(sender->Tag); };
  DeleteIcon->OnEnter = [](TGUI_Object* sender) {
    if (TextsIni == nullptr) return;
    TextsIni->SelectSection("Hints");
    Hint_ShowText(Text_Get(*TextsIni, "SaveLoad_Delete_CurrentSave"), sender);
  };
  Window->AddObject(DeleteIcon.get(), "o_Delete", 1);

  Platform_CreateDirs(UserFolder);
  // The place and the hooks must be set before SaveLoad_ListFolder: it reads from this folder, and
  // each row it adds gets its widgets through Made. The restart copies come after it, since the
  // filled lists decide which copies are still needed.
  SaveLoad_Place.Folder = UserFolder;
  SaveLoad_Place.Base = Narrow_ToWide(PlayerName);
  SaveLoad_Place.Session = &GameSession();
  SaveLoad_Place.CorruptText = Text("FileCorrupt");
  SaveLoad_RowHooks.Made = MakeRowWidgets;
  SaveLoad_RowHooks.Freed = FreeRowWidgets;
  SaveLoad_RowHooks.SaveFailed = SaveFailed;
  SaveLoad_ListFolder();
  // Built once at start-up, before any game runs: a game left without a save, or whose saves are
  // all deleted, left its restart copy behind.
  SaveLoad_DeleteUnusedRestartCopies();
  return Window;
}

void SaveLoad_FreeWindow() {
  // Must come first: clearing the lists calls Freed for the rows, which still needs the hooks, the
  // window and RowButtons. The window object itself is not destroyed here, only forgotten.
  SaveLoad_Clear();
  SaveLoad_RowHooks = TSaveLoadRowHooks{};
  RowButtons.clear();
  NameEdit.reset();
  DeleteIcon.reset();
  Window = nullptr;
  YesButton = NoButton = DeleteButton = PrivateTab = AutoTab = nullptr;
  Bar = nullptr;
}

void SaveLoad_SetMode(int32_t mode) {
  if (Window == nullptr || mode < 1 || mode > 3) return;
  // Title and list area change only between loading and saving or on opening from closed.
  // Switching between the two load tabs (1 and 2) skips this, as both share one layout. The area
  // is read after Layout, which places it for the new Save.mode.
  if (mode != SaveLoad_Mode && (mode == 3 || SaveLoad_Mode == 3 || SaveLoad_Mode == 0)) {
    Window_SetLabelText(*Window, "c_Title", Text(mode == 3 ? "TitleSave" : "TitleLoad"));
    Window->SetVariableInt("Save.mode", mode == 3 ? 1 : 0, true);
    Window->Layout();
    RegionX = Window->GetVariable("rgn_Saves.X");
    RegionY = Window->GetVariable("rgn_Saves.Y");
    RegionWidth = Window->GetVariable("rgn_Saves.Width");
    RegionHeight = Window->GetVariable("rgn_Saves.Height");
  }
  SaveLoad_Mode = mode;
  // The tab of the list on show is disabled, which leaves the other one to switch to.
  Usable(PrivateTab, mode != 1);
  Usable(AutoTab, mode != 2);
  SaveLoad_Selected = -1;
  Usable(YesButton, false);
  Usable(DeleteButton, false);
  Window_SetLabelText(*Window, "c_Yes", Text(mode == 3 ? "ButtonSave" : "ButtonLoad"));
  Window_SetLabelText(*Window, "c_No", Text("shNo"));
  SaveLoad_LayoutRows();
}

void SaveLoad_LayoutRows() {
  // Rows are about to move and the field would not move with them, so every layout, scrolling
  // included, closes it.
  HideEdit();
  const float position = Bar ? Bar->Position : 0.0f;
  // Both lists are gone through, so that the rows of the hidden one lose their Visible and Input.
  for (TSavedGameArr* list : {&SaveLoad_ManualList, &SaveLoad_AutoList}) {
    const int32_t n = int32_t(list->size());
    const bool shown = SaveLoad_Mode != 0 && IsCurrent(*list);
    for (int32_t i = 0; i < n; ++i) {
      TSavedGameEntry& entry = (*list)[size_t(i)];
      if (entry.Button == nullptr) continue;
      TGUI_Button& b = *entry.Button;
      b.Tag = i;
      b.X = RegionX + (RegionWidth - RowWidth) / 2;
      // The lists are sorted oldest first, and this turns them round: with 3 rows, index 2 (the
      // newest) gets offset 0 and index 0 gets 188.
      b.Y = RegionY + RowMargin + (n - i - 1) * RowStep;
      // Position 1 brings the oldest row's lower edge exactly to the end of the band. With 10 rows
      // and a region height of 600 the shift is 940 + 32 - 600 - 8 = 364; the oldest row goes from
      // 16 + 846 = 862 to 498 and ends at 584, which is 600 - 16.
      if (n * RowStep > RegionHeight - 2 * RowMargin)
        b.Y -= int32_t(std::nearbyint(float(n * RowStep + 2 * RowMargin - RegionHeight - 8) * position));
      const int32_t top = RegionY + RowMargin, bottom = RegionY + RegionHeight - RowMargin;
      const bool inside = b.Y >= top && b.Y + RowHeight <= bottom;
      // A row cut by the edge of the band is still drawn, clipped, but takes no clicks; only a row
      // wholly inside does.
      b.Visible = shown && b.Y + RowHeight > top && b.Y < bottom;
      b.Input = shown && inside;
      if (i == SaveLoad_Selected && shown) b.Current = b.Pressed;
    }
  }
}

void SaveLoad_Scroll(int32_t direction) {
  const int32_t n = int32_t(CurrentList().size());
  if (Bar == nullptr || n * RowStep <= RegionHeight) return;
  const int32_t fit = (RegionHeight + 8) / RowStep;
  // One step moves the list by about one row. With a region height of 600, 608 / 94 gives 6 rows
  // that fit; 10 rows then need 4 steps of 0.25, each 91 of the 364 pixels. Direction 1 goes
  // towards older saves.
  const float step = n > fit ? 1.0f / float(n - fit) : 1.0f;
  Bar->SetPosition(std::clamp(Bar->Position + float(direction) * step, 0.0f, 1.0f));
  SaveLoad_LayoutRows();
}

void SaveLoad_SelectRow(int32_t index) {
  TSavedGameArr& list = CurrentList();
  if (index < 0 || size_t(index) >= list.size()) return;
  // Noted before the selection changes: it tells below whether the player leaves a name being
  // typed.
  const bool editOpen = NameEdit && NameEdit->Visible;
  for (TSavedGameEntry& entry : list)
    if (entry.Button) entry.Button->Current = entry.Button->Normal;
  SaveLoad_Selected = index;
  TSavedGameEntry& row = list[size_t(index)];
  if (row.Button) {
    // A button without mouse history draws its plain look: the selection gives it one.
    row.Button->Current = row.Button->Pressed;
    row.Button->FadeTime = 0;
    if (row.Button->LeaveTime == -1) row.Button->LeaveTime = Clock_GetTime(false);
  }
  if (SaveLoad_Mode == 3 && row.FileName == SaveLoad_PlaceholderFile())
    PlaceholderSelected(row);
  else if (editOpen) {
    // The typed name is dropped; choosing the placeholder again starts from its default name.
    NameEdit->Text = SaveLoad_PlaceholderName;
    HideEdit();
  }
  Usable(YesButton, true);
  Usable(DeleteButton, true);
}

void SaveLoad_Confirm() {
  TSavedGameArr& list = CurrentList();
  // The selection may be -1 or lie past the end of a list that has become shorter; then nothing
  // happens and the window stays open.
  if (SaveLoad_Selected < 0 || size_t(SaveLoad_Selected) >= list.size()) return;
  if (SaveLoad_Mode == 1 || SaveLoad_Mode == 2) {
    const TSavedGameEntry& row = list[size_t(SaveLoad_Selected)];
    if (row.UnitCount < 0) {
      // Damaged: nothing to load, but the player learns why. The list kept its error lines out of
      // the game's; the reason is read again for the message alone.
      const std::string errors = Engine_ErrorText();
      TSaveGameHead head{};
      std::string scenario;
      const std::string path = SaveLoad_Place.Folder + row.FileName;
      SaveGame_ReadInfo(path, SaveLoad_Place.Program, head, scenario);
      const std::string after = Engine_ErrorText();
      // Only what this read added is wanted: if the text still begins with the earlier errors,
      // they are cut off the front. An empty rest means the file itself was readable, so the
      // missing scenario is named as the reason.
      std::string reason = after.starts_with(errors) ? after.substr(errors.size()) : after;
      if (reason.empty())
        reason = "\n\rSaveGame_ReadInfo(" + path + ") -> THE SCENARIO OF THE SAVE IS MISSING!";
      Engine_ClearErrorText();
      // Puts the earlier errors back without the lines of this read. The two characters dropped
      // are the leading line break, which the reason text above also begins with.
      if (errors.size() > 2) Engine_AppendErrorLine(std::string_view(errors).substr(2));
      SaveLoad_ShowRefused(path, "SaveRefused", reason);
      return;
    }
    SaveLoad_StartLoad(row.FileName);
    // A loaded game starts with its count of saves at one instead of zero.
    SavesSinceStart = 1;
    ResumeMap();
    return;
  }
  if (SaveLoad_Mode != 3) return;
  const bool placeholder = list[size_t(SaveLoad_Selected)].FileName == SaveLoad_PlaceholderFile();
  // The text must be read before HideEdit, which clears the Visible tested here. If the field is
  // closed, the name is empty and the default name is used below.
  std::u16string name = NameEdit && NameEdit->Visible ? NameEdit->Text : std::u16string();
  HideEdit();
  if (placeholder) {
    SaveLoad_RemovePlaceholder();
    if (name.empty() || name == SaveLoad_PlaceholderName) name = SaveLoad_DefaultName();
    SaveLoad_CreateSave(name, true, -1);
  } else {
    // The file name is copied because removing the placeholder takes a row out of the list:
    // references and indexes may then point to another row. The row is found again by its file.
    const std::string file = list[size_t(SaveLoad_Selected)].FileName;
    SaveLoad_RemovePlaceholder();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].FileName == file) SaveLoad_SaveOver(int32_t(i));
  }
  ResumeMap();
}

void SaveLoad_Cancel() {
  // The placeholder was written to the folder when the screen opened, so leaving without saving
  // has to remove it.
  SaveLoad_RemovePlaceholder();
  SaveLoad_LayoutRows();
  Usable(PrivateTab, true);
  Usable(AutoTab, true);
  ResumeMap();
}

void SaveLoad_ShowSaveRows() {
  SaveLoad_LayoutRows();
  if (DeleteIcon) DeleteIcon->Visible = DeleteIcon->Input = 0;
}

void SaveLoad_OpenForSave() {
  if (Window == nullptr) return;
  Window->SetVariableInt("MainMenu.mode", 0, true);
  SaveLoad_SetMode(3);
  // The mode is set first so that the list area is known; the bar then goes to 0, the newest end,
  // where the new row appears.
  SaveLoad_MakePlaceholder();
  if (Bar) Bar->SetPosition(0);
  SaveLoad_ShowSaveRows();
  Window->SetState(GUI_WND_SHOW);
}

bool SaveLoad_LoadFromMap = false;

void SaveLoad_ShowRefused(std::string_view path, std::string_view textKey, std::string_view errors,
                          TGUI_Object* owner) {
  std::string text(path);
  text += "\n";
  text += Wide_ToNarrow(Text(textKey));
  // The error lines break with "\n\r"; without the carriage returns the message box and the log
  // get plain line ends.
  for (char c : errors)
    if (c != '\r') text += c;
  // The box may be a window of its own that leaves no trace; the log keeps the reason.
  std::fprintf(stderr, "[error] %s: %s\n", Engine_ProgramName.c_str(), text.c_str());
  std::fflush(stderr);
  Platform_MessageBox(Engine_ProgramName, text, true);
  // The box may not show (full screen, no display): the screen names the file too.
  Hints_AddNotice(Narrow_ToWide(ExtractName(std::string(path))) + u": " + Text(textKey), owner);
}

void SaveLoad_StartLoad(const std::string& fileName) {
  // Nothing is loaded here: the name is left for the loading window, which is shown last.
  SaveLoad_PendingLoad = fileName;
  TGUI_GraphicWindow* map = Screen_FindWindow("Map");
  // Must be worked out before the map is hidden below, because it depends on the map's state. An
  // active map is paused and stays; a covered one is hidden.
  SaveLoad_LoadFromMap = map != nullptr && (map->State == GUI_WND_ACTIVE || map->State == GUI_WND_COVERED);
  if (map != nullptr && map->State == GUI_WND_ACTIVE) {
    MapPauseMode = true;
    MapClickPending = false;
  }
  if (TGUI_GraphicWindow* menu = Screen_FindWindow("MainMenu"))
    if (menu->State == GUI_WND_ACTIVE || menu->State == GUI_WND_COVERED) menu->SetState(GUI_WND_HIDE);
  if (map != nullptr && map->State == GUI_WND_COVERED) map->SetState(GUI_WND_HIDE);
  if (TGUI_GraphicWindow* loading = Screen_FindWindow("ScenarioLoading")) loading->SetState(GUI_WND_SHOW);
}

void SaveLoad_SetMenuMode(int32_t mainMenuMode) {
  if (Window == nullptr) return;
  Window->SetVariableInt("MainMenu.mode", mainMenuMode, true);
  if (mainMenuMode == 1) SaveLoad_SetMode(1);
}

// Reduces a full path, such as SaveLoad_FindLatest returns, to the bare name, since
// SaveLoad_PendingLoad holds names relative to the user folder.
void SaveLoad_StartLoadPath(const std::string& path) { SaveLoad_StartLoad(ExtractName(path)); }

std::string SaveLoad_FindLatest() {
  if (SaveLoad_Listed) {
    const std::string name = SaveLoad_FindLatestIn(SaveLoad_ManualList, SaveLoad_AutoList, RunningScenario());
    return name.empty() ? name : UserFolder + name;
  }
  // Before the window lists them, the saves are read from the folder for this question alone.
  const TSaveLoadPlace place = SaveLoad_Place;
  SaveLoad_Place.Folder = UserFolder;
  SaveLoad_ListFolder();
  const std::string name = SaveLoad_FindLatestIn(SaveLoad_ManualList, SaveLoad_AutoList, RunningScenario());
  SaveLoad_Clear();
  SaveLoad_Place = place;
  return name.empty() ? name : UserFolder + name;
}

void SaveLoad_WindowProc(int32_t code, TGUI_Window* window) {
  auto& w = *static_cast<TGUI_GraphicWindow*>(window);
  switch (code) {
    case GUI_WND_ACTIVE: {
      // Comes before the rows are drawn, because a failed save can take a row out of the list or
      // bring a replaced one back.
      SaveLoad_Poll();
      w.Draw();
      const bool editing = NameEdit && NameEdit->Visible;
      // Rows partly outside the band are cut off here; the matching pop follows the rows and the
      // delete icon, so hints, console and name field are not clipped.
      if (Render() != nullptr)
        Render()->Scene_PushClip(w.Layer, RegionX, RegionY + RowMargin, RegionX + RegionWidth,
                                 RegionY + RegionHeight - RowMargin, true);
      for (size_t i = 0; i < CurrentList().size(); ++i) {
        const TSavedGameEntry& entry = CurrentList()[i];
        TGUI_Button* b = entry.Button;
        if (b == nullptr || !b->Visible) continue;
        b->Draw(w.Layer);
        const T3D_Sprite* name = Render() ? Render()->Sprite_Get(entry.Sprites[0]) : nullptr;
        // The row being named shows the field in place of its caption.
        if (name && !(editing && int32_t(i) == SaveLoad_Selected))
          Screen_DrawSprite(entry.Sprites[0], b->X + (RowWidth - int32_t(name->Width)) / 2, b->Y + 14, -1);
        Screen_DrawSprite(entry.Sprites[1], b->X + 40, b->Y + 45, -1);
        if (const T3D_Sprite* date = Render() ? Render()->Sprite_Get(entry.Sprites[2]) : nullptr)
          Screen_DrawSprite(entry.Sprites[2], b->X + RowWidth - 80 - int32_t(date->Width), b->Y + 45, -1);
      }
      if (DeleteIcon && DeleteIcon->Visible) DeleteIcon->Draw(w.Layer);
      if (Render() != nullptr) Render()->Scene_PopClip(w.Layer);
      Hints_DrawAll();
      Console_Draw();
      if (editing) NameEdit->Draw(w.Layer);
      if (Render() != nullptr)
        if (T3D_Scene* scene = Render()->Scene_Get(GuiScene)) scene->Render(true);
      // The wheel does nothing while the name field has the keyboard, since scrolling would close
      // it. A positive wheel value moves towards the newest saves.
      if (GUI_MouseWheel != 0 && !(NameEdit && NameEdit->Focused()))
        SaveLoad_Scroll(GUI_MouseWheel > 0 ? -1 : 1);
      if (!KeyHeld) {
        if (GUI_Keys[VK_RETURN].Held) Button_Press(YesButton, KeyHeld);
        if (GUI_Keys[VK_ESCAPE].Held) Button_Press(NoButton, KeyHeld);
      } else {
        if (GUI_Keys[VK_RETURN].Released) Button_Release(YesButton, KeyHeld);
        if (GUI_Keys[VK_ESCAPE].Released) Button_Release(NoButton, KeyHeld);
      }
      if (GUI_Keys[VK_UP].Released) SaveLoad_Scroll(-1);
      if (GUI_Keys[VK_DOWN].Released) SaveLoad_Scroll(1);
      break;
    }
    case GUI_WND_COVERED:
      w.Draw();
      break;
    case GUI_WND_SHOW:
      KeyHeld = false;
      // Sorting changes the indexes, so the selection is dropped after it, and the layout comes
      // last to give each row its new place and Tag.
      SaveLoad_SortLists();
      SaveLoad_Selected = -1;
      for (TSavedGameArr* list : {&SaveLoad_ManualList, &SaveLoad_AutoList})
        for (TSavedGameEntry& entry : *list)
          if (entry.Button) entry.Button->Current = entry.Button->Normal;
      Usable(YesButton, false);
      SaveLoad_LayoutRows();
      BetaLog_GuiEvent(w.Name, code);
      PlaySound(isWindowMAppear);
      break;
    case GUI_WND_HIDE: {
      TGUI_GraphicWindow* map = Screen_FindWindow("Map");
      // Mode 0 makes the next SaveLoad_SetMode set up title and list area afresh. While the map is
      // still covered the mode is kept.
      if (map == nullptr || map->State != GUI_WND_COVERED) SaveLoad_Mode = 0;
      HideEdit();
      BetaLog_GuiEvent(w.Name, code);
      PlaySound(isWindowMDisappear);
      break;
    }
    default:
      break;
  }
}
