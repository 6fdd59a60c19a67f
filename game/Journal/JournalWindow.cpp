/*
 * Puts the journal and the minimap on screen, turning the model into GUI widgets and sprites and
 * feeding clicks, scrolling and keys back into it. Journal_CreateWindow must run first, as it
 * fills the shared state J that nearly all the rest reads. Journal_Open then rebuilds the model
 * and queues the show message, after which Journal_WindowProc picks a tab, draws the active frames
 * and handles the hiding. Picking a tab makes the row widgets anew, and their measured heights go
 * back to the quest list, which places the rows. The minimap is one shared model drawn in two
 * places, inside this window and in the map's scroll, so it is placed again at each change between
 * them. Widgets are known to the window by raw pointer and must be taken out of it before J lets
 * them go.
 */
#include "game/Journal/JournalWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "campaign/EquipmentOps.h"
#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/CheckBox.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/ScrollBar.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Particles/Particles.h"
#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Front/OptionsScreen.h"
#include "game/Front/Tutorials.h"
#include "game/Journal/Journal.h"
#include "game/Journal/MiniMap.h"
#include "game/Map/MapInput.h"
#include "game/Map/MapMenu.h"
#include "game/Map/MapOverlay.h"
#include "game/Map/MapScene.h"
#include "game/Map/MapScreen.h"
#include "game/Map/MapState.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/Console.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "game/Widgets/Coats.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Support/Fonts.h"
#include "gamedata/Support/SupportRender.h"
#include "landscape/Render/MapPipe.h"
#include "platform/System/FileSystem.h"
#include "platform/Video/VirtualKeys.h"

// Key state kept between frames for Shortcuts_Process. Journal_Open clears it, so an opening
// starts without the state left by the last one.
bool JournalKeyHeld = false;
// ApplyMarkup may be left unset; MakeRowWidgets then shows the entry's text as it is.
TJournalHooks JournalHooks;

namespace {

// Alpha in the top byte, then red, green and blue. The values are written unsigned and cast
// because a set top bit does not fit a positive int32_t.
constexpr int32_t kBlack = int32_t(0xFF000000u), kRed = int32_t(0xFFFF0000u), kGreen = int32_t(0xFF007F00u),
                  kBlue = int32_t(0xFF0000FFu);
// The Y at which widgets of rows out of view are parked. MoveRowWidgets compares against this
// exact value, so it has to be passed on without an offset.
constexpr int32_t kHidden = QuestList_HiddenY;
// Side of the paper picture in texels, used for both directions when a row's paper is sized.
constexpr int32_t kPaperTexture = 512;

// The widgets of one row. The window holds raw pointers to them, so ForgetRowWidgets has to remove
// them before this struct is destroyed. Paper is a sprite slot and not an owner: it must be freed
// by hand.
struct TRowWidgets {
  std::unique_ptr<TGUI_Label> Title, Time;
  std::unique_ptr<TGUI_CheckBox> Track, Expand;
  std::unique_ptr<TGUI_Object> Area;
  int32_t Paper = -1;
};

// Everything that lives as long as the window, in one struct, so that Journal_Free can reset it
// with a single assignment. The unique_ptr objects are made here and added to the window; the
// plain widget pointers are looked up in it and may be null if the layout lacks them. A sprite
// slot of -1 means no sprite.
struct TJournalWindow {
  std::unique_ptr<TGUI_GraphicWindow> Own;
  // The window the drawing helpers use. It is kept apart from Own because MiniMap_Draw swaps it
  // for the map's window for the length of one drawing.
  TGUI_GraphicWindow* Window = nullptr;
  TGUI_Button *Close = nullptr, *Main = nullptr, *Other = nullptr, *Done = nullptr, *All = nullptr;
  TGUI_Button *Plus = nullptr, *Minus = nullptr;
  TGUI_ScrollBar* Bar = nullptr;
  // The same order as the tabs array in Journal_CreateWindow, but not that of the buttons in
  // SetTab, which begins with all.
  std::array<int32_t, 4> Captions{-1, -1, -1, -1};  // main, other, done, all
  std::array<int32_t, 4> CaptionX{}, CaptionY{};
  std::unique_ptr<TGUI_StringList> TitleList;
  std::unique_ptr<TGUI_Object> ListArea, MapArea;
  int32_t TopRoll = -1, BottomRoll = -1, Separator = -1, Paper = -1, DoneMark = -1, FailMark = -1;
  int32_t RollWidth = 0, SeparatorWidth = 0, RowWidth = 0;
  std::u16string TimePattern;
  std::vector<TRowWidgets> Rows;  // by row index, 0 unused
  // Indexed by row like Rows, but kept when the rows are made again. It grows to the largest row
  // index seen and is emptied by Journal_Free.
  std::vector<std::unique_ptr<TGUI_StringList>> TextLists;
  // The minimap's pictures.
  std::array<TGUI_CheckBox*, 4> Filters{};
  // Two texts for each filter box: index 2 * i while the filter is on, 2 * i + 1 while it is off.
  std::array<std::u16string, 8> FilterHints;
  int32_t FollowSprite = -1, HeroSprite = -1, QuestSprite = -1, QuestHalfW = 0, QuestHalfH = 0;
  int32_t IconTexture = -1, IconBackTexture = -1, MapBackTexture = -1;
  int32_t MapSprite = -1;  // the window's "s_Map" sprite slot
  int32_t TrapezoidSprite = -1;
  TParticles QuestMapEffect;
  // Lets MiniMap_Draw ask for the marker sprites every frame while they are made once;
  // FreeMarkerSprites clears it.
  bool MarkerSpritesMade = false;
};
TJournalWindow J;

T3D_Render* Render() { return SupportRender().Render.get(); }
TGameSession& Session() { return JournalSession != nullptr ? *JournalSession : GameSession(); }
int32_t Font(TCandaraFont font) { return SupportRender().Fonts.Candara[font]; }
std::string InterfaceFile(const std::string& name) {
  return Mods_FindFile(GameData().Folders.InterfaceFolder + name);
}
T3D_Sprite* SpriteOf(int32_t slot) { return Render() != nullptr ? Render()->Sprite_Get(slot) : nullptr; }
// Gives 0 while there is no window.
int32_t Variable(const char* name) { return J.Window != nullptr ? J.Window->GetVariable(name) : 0; }

// Gives an empty string if the texts are not loaded or the section is not found. It changes the
// section selected in the shared TextsIni, so code that relies on an earlier selection must select
// again.
std::u16string TextOf(const char* section, const char* key) {
  if (TextsIni == nullptr || !TextsIni->SelectSection(section)) return {};
  return Text_Get(*TextsIni, key);
}

void PlaySound(TInterfaceSound sound) { Options_PlayInterfaceSound(sound); }

// Draws on the layer of J.Window, which is why MiniMap_Draw swaps that pointer. A negative slot
// draws nothing, so callers may pass pictures that were not loaded, or -1 for no mark, without a
// test.
void DrawSprite(int32_t slot, int32_t x, int32_t y) {
  if (J.Window != nullptr && Render() != nullptr && slot >= 0)
    Render()->Scene_DrawSprite(J.Window->Layer, slot, x, y, -1);
}

// A text sprite in the font, black; its width.
int32_t TextSprite(const std::u16string& text, TCandaraFont font, int32_t& sprite) {
  T3D_Render* render = Render();
  T3D_Font* f = render != nullptr ? render->Font_Get(Font(font)) : nullptr;
  // Without a font the slot stays as it was and the width counts as 0.
  if (f == nullptr) return 0;
  // A live slot is used again, so building a text twice does not leave a second sprite behind.
  if (render->Sprite_Get(sprite) == nullptr) sprite = render->Sprite_Create(0, 0, 0);
  f->BuildTextW(text, sprite, uint32_t(kBlack), 0);
  const T3D_Sprite* s = render->Sprite_Get(sprite);
  return s != nullptr ? int32_t(std::lrint(s->Width)) : 0;
}

// With window set, the name is taken from the Windows folder: Journal\quest_done.DDS becomes
// Windows\Journal\quest_done.DDS. Without it the caller gives the whole path below the interface
// folder. Gives -1 when there is no window.
int32_t LoadPicture(const std::string& name, bool window) {
  const std::string folder = window ? "Windows\\" : "";
  return J.Window != nullptr ? J.Window->LoadImageSprite(InterfaceFile(folder + name), 1, -1) : -1;
}

// The map picture's own shader would stay bound for the sprites drawn after it on the same
// layer: every sprite over the minimap names the plain sprite shaders.
void PlainShaders(int32_t slot) {
  if (T3D_Sprite* s = SpriteOf(slot)) {
    const std::string& folder = GameData().Folders.SpriteShadersFolder;
    s->SetShader(folder + SpriteVertexShaderFile, "GUI", 1);
    s->SetShader(folder + SpritePixelShaderFile, "GUI", 0);
  }
}

// ---- The quest list's widgets ----

void ForgetRowWidgets() {
  // The objects leave the window while they still exist; clearing J.Rows first would leave it with
  // dangling pointers. The text lists stay in the window, since the next fill uses them again.
  for (TRowWidgets& row : J.Rows) {
    if (J.Window != nullptr)
      for (TGUI_Object* o : std::initializer_list<TGUI_Object*>{
               row.Title.get(), row.Time.get(), row.Track.get(), row.Expand.get(), row.Area.get()})
        if (o != nullptr) J.Window->RemoveObject(o);
    if (row.Paper >= 0 && Render() != nullptr) Render()->Sprite_Free(row.Paper);
  }
  J.Rows.clear();
}

// Set as the OnMove handler of the list area, the row widgets and the scroll bar, so the wheel
// works wherever the pointer is over the list. The model decides the new position and the bar is
// then set from it, which keeps the two equal.
void OnWheel(TGUI_Object*) {
  Journal_OnWheel(Journal(), GUI_MouseWheel);
  if (J.Bar != nullptr) J.Bar->Position = Journal().JournalQuestList.ScrollPosition;
}

// A disabled box looks like an enabled one, as both share a picture. The box takes its size from
// the checked picture, and keeps its own size if that one did not load.
void SetCheckPictures(TGUI_CheckBox& box, const std::string& off, const std::string& offClick,
                      const std::string& on, const std::string& onClick, bool window) {
  box.Unchecked = box.UncheckedDisabled = LoadPicture(off, window);
  box.UncheckedPressed = LoadPicture(offClick, window);
  box.Checked = box.CheckedDisabled = LoadPicture(on, window);
  box.CheckedPressed = LoadPicture(onClick, window);
  if (const T3D_Sprite* s = SpriteOf(box.Checked))
    box.Width = int32_t(s->Width), box.Height = int32_t(s->Height);
}

void OnExpand(TGUI_Object* object);
void OnTrack(TGUI_Object* object);

// The widgets of row r over its entry, added to the window.
void MakeRowWidgets(int32_t r) {
  TQuestList& list = Journal().JournalQuestList;
  QuestRow& row = list.Rows[size_t(r)];
  const TEventStructure& entry = list.EntryOf(r);
  TRowWidgets& w = J.Rows[size_t(r)];
  T3D_Render* render = Render();
  const std::string n = "[" + std::to_string(r) + "]";
  w.Area = std::make_unique<TGUI_Object>(render);
  w.Area->Width = 440, w.Area->Height = 35;
  w.Area->X = list.RowX + 36;
  // Shown is 0 on all the widgets of a row: DrawRow calls Draw on the ones it wants, inside the
  // list's clip.
  w.Area->Shown = 0;
  // A click on the strip over the title is handed to the expand box, so both act alike. The tag is
  // checked against the present row count before it is used as an index.
  w.Area->OnLeftUp = [](TGUI_Object* o) {
    TQuestList& l = Journal().JournalQuestList;
    // Lines open with their quest.
    if (o->Tag >= 1 && o->Tag <= l.Count && l.ParentOf(o->Tag) == 0 && J.Rows[size_t(o->Tag)].Expand)
      J.Rows[size_t(o->Tag)].Expand->MouseLeftUp();
  };
  w.Expand = std::make_unique<TGUI_CheckBox>(render);
  // The unchecked box carries the turn_on picture and the checked one turn_off: the picture tells
  // what a click will do, not the present state.
  SetCheckPictures(*w.Expand, "Windows\\Journal\\button_turn_on.DDS",
                   "Windows\\Journal\\button_turn_on_click.DDS", "Windows\\Journal\\button_turn_off.DDS",
                   "Windows\\Journal\\button_turn_off_click.DDS", false);
  w.Expand->IsChecked = entry.Expanded ? 1 : 0;
  w.Expand->X = list.RowX + J.RollWidth - 40;
  w.Expand->Shown = 0;
  w.Expand->OnLeftUp = OnExpand;
  w.Track = std::make_unique<TGUI_CheckBox>(render);
  SetCheckPictures(*w.Track, "Journal\\button_track_off.tga", "Journal\\button_track_off_click.tga",
                   "Journal\\button_track_on.tga", "Journal\\button_track_on_click.tga", true);
  w.Track->IsChecked = entry.Tracked ? 1 : 0;
  // Hidden until SyncRow copies TrackVisible from the row, which is done after the layout in
  // FillRows.
  w.Track->Visible = 0;
  w.Track->X = list.RowX + 7;
  w.Track->Shown = 0;
  w.Track->OnLeftUp = OnTrack;
  w.Title = std::make_unique<TGUI_Label>(render);
  w.Title->SetFont(Font(font19));
  w.Title->SetBlending(2);
  w.Title->SetColor(kBlack);
  w.Title->Align = 2;
  w.Title->X = list.RowX + J.RollWidth / 2 - 35;
  w.Title->Shown = 0;
  w.Title->Input = 0;
  std::u16string title = Text_CutAtHash(entry.Title);
  if (T3D_Font* font = render != nullptr ? render->Font_Get(Font(font19)) : nullptr) {
    int32_t width = 0, height = 0;
    // Shortened a character at a time until it fits the roll; one character is kept.
    while (title.size() > 1 && (font->TextWidth(title, width, true, -1000, height), width > J.RollWidth))
      title.pop_back();
  }
  // An empty title becomes one space. The text has to be set before the label's Height is read
  // below as the row's title height.
  w.Title->SetText(title.empty() ? u" " : title);
  // The text list of the row index, kept between fills.
  if (J.TextLists.size() < size_t(r) + 1) J.TextLists.resize(size_t(r) + 1);
  auto& text = J.TextLists[size_t(r)];
  // Made and added to the window once for a row index. Later fills find it here, clear it and give
  // it the new entry's text.
  if (!text) {
    text = std::make_unique<TGUI_StringList>(render, 50);
    text->X = list.RowX + 20;
    text->Width = J.RowWidth - 60;
    text->Input = 0;
    text->Shown = 0;
    J.Window->AddObject(text.get(), "slQuest" + n, 2);
  }
  text->Clear();
  std::u16string body = JournalHooks.ApplyMarkup ? JournalHooks.ApplyMarkup(entry.Text) : entry.Text;
  body = u"    " + body;
  // The indent alone is 4 characters, so a size below 5 means the entry had no text, and the row
  // gets a lone full stop after the indent. A text of one character gives 5 and is left alone.
  if (body.size() < 5) body += u".";
  text->AddText(body, Font(font15), Font(font15), 1, kBlack, -1000);
  // The height can be asked for only after the text is in; 10 pixels are added to it and become
  // part of the row's height.
  text->SetHeight(text->TextHeight() + 10);
  w.Time = std::make_unique<TGUI_Label>(render);
  w.Time->SetFont(Font(font15));
  w.Time->SetBlending(2);
  w.Time->SetColor(kBlue);
  w.Time->Align = 2;
  w.Time->X = list.RowX + J.RowWidth / 2;
  w.Time->Shown = 0;
  w.Time->Input = 0;
  // The age of the entry, in the unit of WrittenAt. With GameClock at 1250000 and WrittenAt at 65
  // this is 125 - 65 = 60, which goes to Text_FormatMinutes. An entry dated later than the clock
  // counts as 0.
  const double since = double(Session().State.GameClock / 10000) - double(row.WrittenAt);
  // The age takes the place of the %% in the pattern, and the words around it come from the text
  // file.
  w.Time->SetText(Text_ReplaceNoCase(J.TimePattern, u"%%", Text_FormatMinutes(std::max(0.0, since))));
  for (TGUI_Object* o : std::initializer_list<TGUI_Object*>{w.Area.get(), w.Expand.get(), w.Track.get(),
                                                            w.Title.get(), w.Time.get(), text.get()}) {
    // The tag is how OnExpand, OnTrack and the title strip find their row again, so it must stay
    // equal to the index in J.Rows and in the list's Rows.
    o->Tag = r;
    o->OnMove = OnWheel;
  }
  J.Window->AddObject(w.Title.get(), "TitleQuest" + n, 2);
  J.Window->AddObject(w.Time.get(), "lTimeQuest" + n, 2);
  J.Window->AddObject(w.Track.get(), "cbTrack" + n, 2);
  J.Window->AddObject(w.Expand.get(), "cbExpand" + n, 2);
  J.Window->AddObject(w.Area.get(), "objExpand" + n, 2);
  // Under the buttons, which keep their clicks.
  for (TGUI_Object* o : std::initializer_list<TGUI_Object*>{w.Track.get(), w.Expand.get(), w.Area.get()})
    J.Window->SendToBack(o);
  // Each row has a paper of its own, because SizePaperSprite gives it that row's height; sharing
  // J.Paper would leave one size for all.
  if (render != nullptr && J.Paper >= 0) w.Paper = Sprite_Clone(J.Paper);
  // The measured heights go back to the model. LayoutRow needs them, so it may run only after
  // these lines.
  row.TitleHeight = w.Title->Height;
  row.TextHeight = text->Height;
  row.ExpandChecked = w.Expand->IsChecked != 0;
}

// The list's model marks into the widgets and back.
void SyncRow(int32_t r) {
  const QuestRow& row = Journal().JournalQuestList.Rows[size_t(r)];
  TRowWidgets& w = J.Rows[size_t(r)];
  if (w.Track) {
    // Whether the box shows is a matter of the row, while the tick is stored in the entry. The
    // tick therefore outlasts the row widgets when another tab is chosen.
    w.Track->Visible = row.TrackVisible ? 1 : 0;
    w.Track->IsChecked = Journal().JournalQuestList.EntryOf(r).Tracked ? 1 : 0;
  }
}

// Makes the list anew for the current tab. The order matters: the old widgets go before the row
// count changes, the new ones are made so that their heights are known, then the rows are laid out
// and shaped, and last the track boxes take over what the layout decided.
void FillRows() {
  TGameSession& session = Session();
  TJournal& journal = Journal();
  ForgetRowWidgets();
  Journal_FillList(journal, session.Map, session.State);
  TQuestList& list = journal.JournalQuestList;
  // One more than the count, because rows are numbered from 1 and element 0 stays unused.
  J.Rows.resize(size_t(list.Count) + 1);
  for (int32_t r = 1; r <= list.Count; ++r) MakeRowWidgets(r);
  list.LayoutRow(-1);
  list.SetShapes();
  for (int32_t r = 1; r <= list.Count; ++r) SyncRow(r);
}

void SizePaperSprite(int32_t r) {
  const QuestRow& row = Journal().JournalQuestList.Rows[size_t(r)];
  if (T3D_Sprite* paper = SpriteOf(J.Rows[size_t(r)].Paper)) {
    // A paper height of 0 or less is raised to 1, so the quad keeps some area.
    const int32_t w = Journal().JournalQuestList.PaperWidth(), h = std::max(1, row.PaperHeight);
    paper->SetQuadUVSized(w, h, 0, 0, 0, kPaperTexture, kPaperTexture);
  }
}

// The model works out the heights first and the sprites then follow them; the other way round they
// would show the sizes of the last layout.
void SizeAllPapers() {
  TQuestList& list = Journal().JournalQuestList;
  list.SizeAllPapers();
  for (int32_t r = 1; r <= list.Count; ++r) SizePaperSprite(r);
}

// Moving the list filters and lays out the rows again, which can change the track boxes, so they
// are synced afterwards.
void ApplyScroll(bool exact) {
  Journal_ApplyScroll(Journal(), exact);
  TQuestList& list = Journal().JournalQuestList;
  for (int32_t r = 1; r <= list.Count; ++r) SyncRow(r);
}

// Runs after the box has taken its new state. It copies the state into the entry and, for a quest,
// works out its lines and the paper behind the whole group again.
void OnExpand(TGUI_Object* object) {
  TQuestList& list = Journal().JournalQuestList;
  const int32_t r = object->Tag;
  if (r < 1 || r > list.Count) return;
  auto* box = static_cast<TGUI_CheckBox*>(object);
  TEventStructure& entry = list.EntryOf(r);
  // Must come before the assignment below: entry.Expanded is still the old state here and the box
  // the new one. Open before and unchecked now is a collapse; other cases play the expand sound.
  PlaySound(entry.Expanded && box->IsChecked == 0 ? isWindowPCollapse : isWindowPExpand);
  entry.Expanded = box->IsChecked != 0;
  list.Rows[size_t(r)].ExpandChecked = entry.Expanded;
  // A line has no lines or paper of its own to bring up to date, so the work ends here for it.
  if (list.ParentOf(r) != 0) return;
  // Gathers the height of the group: a quest row of 120 with lines of 60 and 40 gives a paper of
  // 220.
  list.LayoutRow(r);
  int32_t h = list.Rows[size_t(r)].Height;
  const bool tracked = J.Rows[size_t(r)].Track && J.Rows[size_t(r)].Track->IsChecked != 0;
  for (int32_t j = 1; j <= list.Count; ++j) {
    // Parent holds an event number, not a row index, so it is compared with the event of row r.
    if (list.ParentOf(j) != list.Events[size_t(r)]) continue;
    TEventStructure& line = list.EntryOf(j);
    line.Tracked = tracked;
    list.LayoutRow(j);
    list.Rows[size_t(j)].TrackVisible = entry.Expanded && line.HasMarkers;
    // The tick is set before the layout and narrowed after it: a line stays tracked if the quest
    // is tracked and open and the line has markers. Closing a tracked quest thus takes the tick
    // off its lines.
    line.Tracked = tracked && list.Rows[size_t(j)].TrackVisible;
    h += list.Rows[size_t(j)].Height;
  }
  // The paper must have its new height before the rows are placed again below.
  list.Rows[size_t(r)].PaperHeight = h;
  SizePaperSprite(r);
  ApplyScroll(true);
  ApplyScroll(false);
}

// Ticking a quest passes the tick on to all its lines in the list; ticking a line changes that
// line alone. MiniMap_Draw reads the entries, so the markers follow at the next frame.
void OnTrack(TGUI_Object* object) {
  TQuestList& list = Journal().JournalQuestList;
  const int32_t r = object->Tag;
  if (r < 1 || r > list.Count) return;
  const bool tracked = static_cast<TGUI_CheckBox*>(object)->IsChecked != 0;
  list.EntryOf(r).Tracked = tracked;
  if (list.ParentOf(r) != 0) return;
  for (int32_t j = 1; j <= list.Count; ++j) {
    if (list.ParentOf(j) != list.Events[size_t(r)]) continue;
    list.EntryOf(j).Tracked = tracked;
    list.LayoutRow(j);
    SyncRow(j);
  }
}

// Moves the widgets together with the pictures, so clicks land where the row is seen. The track
// box and the title strip sit 1 and 3 pixels above the row's top, except that kHidden goes through
// unchanged.
void MoveRowWidgets(int32_t r, int32_t top, int32_t titleY, int32_t textY, int32_t timeY) {
  TRowWidgets& w = J.Rows[size_t(r)];
  if (w.Title) w.Title->Y = titleY;
  if (w.Expand) w.Expand->Y = titleY;
  if (w.Track) w.Track->Y = top == kHidden ? kHidden : top - 1;
  if (w.Area) w.Area->Y = top == kHidden ? kHidden : top - 3;
  if (size_t(r) < J.TextLists.size() && J.TextLists[size_t(r)]) J.TextLists[size_t(r)]->Y = textY;
  if (w.Time) w.Time->Y = timeY;
}

// Places the row's widgets for this frame and draws them with the roll around them. The order of
// the calls is the order of the layers: paper first, then text, rolls, marks and title.
void DrawRow(int32_t r) {
  TQuestList& list = Journal().JournalQuestList;
  const QuestRow& row = list.Rows[size_t(r)];
  TRowWidgets& w = J.Rows[size_t(r)];
  // A row out of view still has its widgets in the window. Parking them keeps them from taking
  // clicks at their old place.
  if (!row.Visible) {
    MoveRowWidgets(r, kHidden, kHidden, kHidden, kHidden);
    return;
  }
  const int32_t top = row.Top;
  // The text starts below the title by the fixed gap, and the time follows directly under the
  // text.
  const int32_t textY = top + row.TitleHeight + QuestList_TextGap;
  const int32_t timeY = textY + row.TextHeight;
  MoveRowWidgets(r, top, top + 1, textY, timeY);
  // Failed is tested first, so an entry with both flags (mark 3) is red and gets the failed mark.
  const int32_t colour = (row.Mark & JournalFlag_Failed) != 0 ? kRed
                         : (row.Mark & JournalFlag_Done) != 0 ? kGreen
                                                              : kBlack;
  const int32_t layer = J.Window->Layer;
  // A quest alone or the first row of a group. Such a row draws the title, the expand box and the
  // one paper that lies behind all the lines.
  const bool head = row.Shape == QuestShape_Single || row.Shape == QuestShape_Head;
  if (row.Open) {
    if (head) DrawSprite(w.Paper, list.RowX - 2, top + row.TitleHeight + 5);
    if (size_t(r) < J.TextLists.size() && J.TextLists[size_t(r)]) J.TextLists[size_t(r)]->Draw(layer);
    if (row.Shape == QuestShape_Single || row.Shape == QuestShape_Last) {
      // The roll's top edge is paper: the time is written on it.
      DrawSprite(J.BottomRoll, list.AreaX, timeY);
      if (w.Time) w.Time->Draw(layer);
    }
    // A rule between this line and the row above it, centred in the row width. The first row of a
    // group has none.
    if (row.Shape == QuestShape_Middle || row.Shape == QuestShape_Last)
      DrawSprite(J.Separator, list.RowX + (J.RowWidth - J.SeparatorWidth) / 2, textY - 30);
  }
  const int32_t parent = list.ParentOf(r);
  // For a plain entry this is -1, which DrawSprite ignores.
  const int32_t mark = colour == kRed ? J.FailMark : colour == kGreen ? J.DoneMark : -1;
  // A quest shows its roll and mark whether open or closed. A line shows its mark only while its
  // quest is open; the parent is an event number and so indexes JournalEntries directly.
  if (parent == 0) {
    DrawSprite(J.TopRoll, list.RowX - 8, top - 3);
    DrawSprite(mark, list.RowX + 8, top);
  } else if (Journal().JournalEntries[size_t(parent)].Expanded) {
    DrawSprite(mark, list.RowX + 8, top);
  }
  if (head) {
    if (w.Title) {
      w.Title->SetColor(colour);
      w.Title->Draw(layer);
    }
    if (w.Expand) w.Expand->Draw(layer);
  }
  if (w.Track && w.Track->Visible) w.Track->Draw(layer);
}

void DrawList() {
  TQuestList& list = Journal().JournalQuestList;
  T3D_Render* render = Render();
  if (render == nullptr || J.Window == nullptr) return;
  // Rows that are partly scrolled out are cut at the list's edges, the lower one 3 pixels short of
  // the area. The pop at the end must match this push, or the clip would stay on for what is drawn
  // next.
  render->Scene_PushClip(J.Window->Layer, list.AreaX, list.AreaY, list.AreaX + list.AreaWidth,
                         list.AreaY + list.AreaHeight - 3, false);
  // Laid out every frame, so a new scroll position shows without a call from the handler that
  // changed it.
  list.Layout();
  for (int32_t r = 1; r <= list.Count; ++r) DrawRow(r);
  render->Scene_PopClip(J.Window->Layer);
}

// ---- The minimap's pictures ----

void MakeMarkerSprites() {
  T3D_Render* render = Render();
  if (render == nullptr || J.MarkerSpritesMade) return;
  J.MarkerSpritesMade = true;
  for (TMiniMapMarker& marker : MiniMap().MiniMapMarkers) {
    if (marker.Kind == 0) continue;
    // An army gets a 22 pixel icon on a back of 34, another kind 32 on 48. DrawMarker works out
    // the same sizes for centring, so the two must be changed together.
    const int32_t size = marker.Kind == 1 ? 22 : 32, back = size + (marker.Kind == 1 ? 12 : 16);
    marker.Icon = render->Sprite_Create(size, size, 0);
    if (T3D_Sprite* icon = render->Sprite_Get(marker.Icon)) {
      icon->SetTexture(J.IconTexture, 0, 1);
      icon->SetState(0x300, 2);
    }
    marker.IconBack = render->Sprite_Create(back, back, 0);
    if (T3D_Sprite* s = render->Sprite_Get(marker.IconBack)) {
      s->SetTexture(J.IconBackTexture, 0, 1);
      s->SetState(0x300, 1);
    }
    const int32_t width = TextSprite(marker.Caption, font13, marker.CaptionSprite);
    // The plate is 52 pixels wider than the name and 19 high; DrawMarker counts on both numbers.
    marker.CaptionBack = render->Sprite_Create(width + 52, 19, 0);
    if (T3D_Sprite* s = render->Sprite_Get(marker.CaptionBack)) {
      s->SetTexture(J.IconBackTexture, 0, 1);
      s->SetState(0x300, 1);
    }
    for (int32_t slot : {marker.Icon, marker.IconBack, marker.CaptionSprite, marker.CaptionBack})
      PlainShaders(slot);
  }
}

// The slots are kept in the markers themselves, so this has to run before the markers are
// replaced. The slots go back to -1 even without a renderer, and clearing the flag lets the next
// MiniMap_Draw make new sprites.
void FreeMarkerSprites() {
  T3D_Render* render = Render();
  for (TMiniMapMarker& marker : MiniMap().MiniMapMarkers)
    for (int32_t* slot : {&marker.Icon, &marker.IconBack, &marker.CaptionSprite, &marker.CaptionBack}) {
      if (render != nullptr && *slot >= 0) render->Sprite_Free(*slot);
      *slot = -1;
    }
  J.MarkerSpritesMade = false;
}

// Shows a square part of a texture, side texels wide from (u, v), stretched over the given screen
// rectangle. With a texture of 1024, u = 256 and side = 512, the horizontal coordinates run from
// 0.25 to 0.75.
void ShowTexels(int32_t sprite, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v,
                int32_t side, int32_t texture) {
  if (T3D_Sprite* s = SpriteOf(sprite)) {
    s->SetSize(0, float(w), float(h));
    s->MoveTo(float(x), float(y));
    const float t = float(texture);
    s->SetQuadTexCoords(0, float(u) / t, float(v) / t, float(u + side) / t, float(v + side) / t);
  }
}

// The name plates drawn so far in this frame (left, top, right, bottom).
using TNamePlates = std::vector<std::array<int32_t, 4>>;

// A marker with its name plate, unless the plate would lie over one already drawn: the earlier
// name (buildings come first) stays readable and the later marker shows its icon alone.
void DrawMarker(const TMiniMapMarker& marker, bool names, TNamePlates& plates) {
  const int32_t size = marker.Kind == 1 ? 22 : 32, back = size + (marker.Kind == 1 ? 12 : 16);
  if (names && marker.CaptionSprite >= 0) {
    const T3D_Sprite* caption = SpriteOf(marker.CaptionSprite);
    const int32_t cw = caption != nullptr ? int32_t(caption->Width) : 0;
    const int32_t cy = marker.Y + size / 2;
    // The area kept free for the name, 20 pixels narrower at each end than the back picture, so
    // the ends of two plates may overlap. For a name 48 wide the back spans X - 50 to X + 50 and
    // this area X - 30 to X + 30.
    const std::array<int32_t, 4> plate{marker.X - (cw + 52) / 2 + 20, cy - 2, marker.X + (cw + 52) / 2 - 20,
                                       cy + 17};
    // The comparisons are strict: plates that only touch at an edge do not count as overlapping.
    const bool free = std::none_of(plates.begin(), plates.end(), [&](const std::array<int32_t, 4>& p) {
      return plate[0] < p[2] && p[0] < plate[2] && plate[1] < p[3] && p[1] < plate[3];
    });
    if (free) {
      plates.push_back(plate);
      DrawSprite(marker.CaptionBack, marker.X - (cw + 52) / 2, cy - 2);
      DrawSprite(marker.CaptionSprite, marker.X - cw / 2, cy);
    }
  }
  // Drawn after the plate, so the icon lies over the part of the name that starts at its middle.
  DrawSprite(marker.IconBack, marker.X - back / 2, marker.Y - back / 2);
  if (T3D_Sprite* icon = SpriteOf(marker.Icon)) {
    // Size of the icon sheet in texels; IconU and IconV are the icon's corner on it. An IconU of
    // 32 with a size of 32 gives 0.25 to 0.5 across.
    const float t = 128.0f, tv = 704.0f;
    icon->SetQuadTexCoords(0, marker.IconU / t, marker.IconV / tv, (marker.IconU + size) / t,
                           (marker.IconV + size) / tv);
  }
  DrawSprite(marker.Icon, marker.X - size / 2, marker.Y - size / 2);
}

void DrawCoat(int32_t coat, int32_t x, int32_t y, const char* owner, int32_t number) {
  // Coat 0 stands for none. The picture is set 8 pixels to the left of the marker's middle and 32
  // above it.
  if (coat != 0)
    DrawSprite(Coat_Sprite(Session().Rules.CoatSprites, coat, TCoatSize::Small, owner, number), x - 8, y - 32);
}

// Makes the list again from its top for another tab and disables the button of the tab now shown.
void SetTab(int32_t tab) {
  TJournal& journal = Journal();
  journal.JournalTab = tab;
  // In the order of the JournalTab constants, which start at 1: button i belongs to tab i + 1. A
  // new tab must keep this match.
  TGUI_Button* buttons[4] = {J.All, J.Main, J.Other, J.Done};
  for (int32_t i = 0; i < 4; ++i)
    if (buttons[i] != nullptr) {
      if (i + 1 == tab)
        buttons[i]->Disable();
      else
        buttons[i]->Enable();
    }
  // The bar and the model each hold the position, so both are reset; otherwise a short tab could
  // open scrolled to where a long one was left.
  if (J.Bar != nullptr) J.Bar->Position = 0.0f;
  journal.JournalQuestList.ScrollPosition = 0.0f;
  // Papers can be sized only once the rows and their heights exist, and the rows are placed last.
  FillRows();
  SizeAllPapers();
  ApplyScroll(true);
  if (J.Window != nullptr)
    for (TGUI_Button* b : {J.Close, J.Other, J.Main, J.Done, J.All})
      if (b != nullptr) J.Window->SendToBack(b);
}

void StartQuestEffect() {
  // Started 2000 clock units in the past, so the effect is already under way when it is first
  // drawn.
  if (J.QuestMapEffect.Active) Particles_Start(J.QuestMapEffect, Clock_GetTime(false) - 2000, 0, 0);
}

void BuildMiniMapWidgets(TGUI_GraphicWindow& window) {
  // The index of a box is its tag, its index in the minimap's Filters and half the index of its
  // first hint, so the order must fit all three.
  static constexpr const char* kBoxes[4] = {"cb_Castles", "cb_Armies", "cb_Coats", "cb_Tituls"};
  static constexpr const char* kHints[8] = {"JournalBuildingsOn", "JournalBuildingsOff", "JournalArmiesOn",
                                            "JournalArmiesOff",   "JournalCoatsOn",      "JournalCoatsOff",
                                            "JournalTitulsOn",    "JournalTitulsOff"};
  for (int32_t i = 0; i < 8; ++i) J.FilterHints[size_t(i)] = TextOf("Hints", kHints[i]);
  TMiniMap& m = MiniMap();
  for (int32_t i = 0; i < 4; ++i) {
    auto* box = dynamic_cast<TGUI_CheckBox*>(Window_FindWidget(window, kBoxes[i]));
    J.Filters[size_t(i)] = box;
    if (box == nullptr) continue;
    box->Tag = i;
    box->IsChecked = m.Filters[i] ? 1 : 0;
    // Turns the filter in the model and puts up the hint for the new state. Switching armies off
    // (tag 1) gives index 1 * 2 + 1 = 3, JournalArmiesOff.
    box->OnLeftUp = [](TGUI_Object* o) {
      bool& filter = MiniMap().Filters[o->Tag];
      filter = !filter;
      Hint_SetText(J.FilterHints[size_t(o->Tag * 2 + (filter ? 0 : 1))]);
    };
    box->OnEnter = [](TGUI_Object* o) {
      Hint_ShowText(J.FilterHints[size_t(o->Tag * 2 + (MiniMap().Filters[o->Tag] ? 0 : 1))], o);
    };
  }
  J.Plus = dynamic_cast<TGUI_Button*>(Window_FindWidget(window, "b_Plus"));
  J.Minus = dynamic_cast<TGUI_Button*>(Window_FindWidget(window, "b_Minus"));
  if (J.Plus != nullptr)
    J.Plus->OnLeftDown = [](TGUI_Object*) {
      // Zooming changes the model alone; the refresh carries it over to the sprites and the zoom
      // label. Dragging and the wheel below do the same, but only when the model reports a change.
      MiniMap_ZoomIn(MiniMap());
      MiniMap_Refresh();
    };
  if (J.Minus != nullptr)
    J.Minus->OnLeftDown = [](TGUI_Object*) {
      MiniMap_ZoomOut(MiniMap());
      MiniMap_Refresh();
    };
  // Catches the mouse over the minimap. It has no place yet: MiniMap_Refresh gives it the
  // minimap's rectangle and moves it along.
  J.MapArea = std::make_unique<TGUI_Object>(window.Render);
  J.MapArea->Shown = 0;
  J.MapArea->OnLeftDown = [](TGUI_Object*) { MiniMap_DragStart(MiniMap(), GUI_MouseX, GUI_MouseY); };
  J.MapArea->OnLeftUp = [](TGUI_Object*) { MiniMap_DragEnd(MiniMap()); };
  J.MapArea->OnDrag = [](TGUI_Object*) {
    if (MiniMap_Drag(MiniMap(), GUI_MouseX, GUI_MouseY)) MiniMap_Refresh();
  };
  J.MapArea->OnMove = [](TGUI_Object*) {
    // The pointer is stored before the wheel is handled, so the model has the current place when
    // it zooms.
    MiniMap().PointerX = GUI_MouseX, MiniMap().PointerY = GUI_MouseY;
    if (MiniMap_Wheel(MiniMap(), GUI_MouseWheel)) MiniMap_Refresh();
  };
  window.AddObject(J.MapArea.get(), "objMiniMap", 2);
  window.SendToBack(J.MapArea.get());
  J.MapSprite = window.FindSprite("s_Map");
  T3D_Render* render = window.Render;
  if (render == nullptr) return;
  J.HeroSprite = LoadPicture("Common\\Hero.DDS", false);
  J.QuestSprite = LoadPicture("Common\\Quest.DDS", false);
  if (const T3D_Sprite* q = SpriteOf(J.QuestSprite))
    J.QuestHalfW = int32_t(std::lrint(q->Width / 2)), J.QuestHalfH = int32_t(std::lrint(q->Height / 2));
  const std::string w = GameData().Folders.InterfaceFolder + "Windows\\Journal\\";
  J.IconTexture = render->Texture_Load(Mods_FindFile(w + "AllMapIcons.tga"));
  J.IconBackTexture = render->Texture_Load(Mods_FindFile(w + "Map_icon_bkg.tga"));
  J.MapBackTexture = render->Texture_Load(Mods_FindFile(w + "Map_bkg.dds"));
  J.FollowSprite = render->Sprite_Create(300, 300, 0);
  J.TrapezoidSprite = LoadPicture("Journal\\minimap_trapezoid.tga", true);
  if (T3D_Sprite* s = SpriteOf(J.TrapezoidSprite)) s->SetState(0x300, 2);
  for (int32_t slot : {J.HeroSprite, J.QuestSprite, J.TrapezoidSprite}) PlainShaders(slot);
  const std::string effect = InterfaceFile("Windows\\Journal\\2DEffects\\QuestMap.Psi");
  // The effect is optional: without the file nothing is loaded, and the other uses test Active
  // first.
  if (Platform_FileExists(effect)) {
    const std::string& shaders = GameData().Folders.SpriteShadersFolder;
    Particles_Load(effect, shaders + SpriteVertexShaderFile, shaders + SpritePixelShaderFile, "GUI",
                   J.QuestMapEffect);
    StartQuestEffect();
  }
  const std::string shader = GameData().Folders.InterfaceFolder + "Shaders\\Sprite_MiniMap_PS.bin";
  // Both map pictures, the scroll's and the page's, get the same shader and background. The
  // background goes in at index 1, leaving 0 for the map image that MiniMap_Refresh sets.
  for (int32_t slot : {J.FollowSprite, J.MapSprite}) {
    if (T3D_Sprite* s = SpriteOf(slot)) {
      s->SetTexture(J.MapBackTexture, 1, 0);
      s->SetShader(shader, "GUI", 0);
      s->SetState(0x300, 2);
      s->SetState(0xC00, 2);
    }
  }
}

int32_t MapSpriteSlot() { return J.MapSprite; }

// The map camera's view on the ground, for the trapezoid.
void TakeCameraView(TMiniMap& m) {
  const TMapPipe& pipe = GameMapPipe();
  const TCampaignState& state = Session().State;
  // The view is cut at the height of the hero's army, or at 0 while there are no armies.
  const float ground = state.ArmyTable.empty() ? 0.0f : state.ArmyTable[size_t(HeroArmy)].Position[1];
  const TMatrix4 viewProjection =
      Matrix_Multiply(Matrix_Multiply(pipe.MapCameraMatrix, pipe.MapViewMatrix), pipe.MapProjMatrix);
  m.ViewGround = MiniMap_GroundCorners(viewProjection, ground);
  m.ViewKnown = true;
}

// Trapezoid holds four corners as x, y pairs, corner i at 2 * i and 2 * i + 1. They are screen
// positions written straight into the vertices, so the sprite is later drawn with offset 0, 0.
void PlaceTrapezoid(const TMiniMap& m) {
  T3D_Sprite* s = SpriteOf(J.TrapezoidSprite);
  if (s == nullptr || s->Vertices.size() < 4) return;
  for (size_t i = 0; i < 4; ++i) {
    s->Vertices[i].X = float(m.Trapezoid[2 * i]);
    s->Vertices[i].Y = float(m.Trapezoid[2 * i + 1]);
  }
  // The vertices were changed directly, so the sprite has to be told.
  s->VerticesMoved();
}

}  // namespace

TGUI_GraphicWindow* Journal_CreateWindow() {
  // Clears what an earlier window left. It must come first, because it resets J, which the lines
  // below fill.
  Journal_Free();
  TGUI_GraphicWindow& window = MapPopup_LoadWindow("Journal", J.Own);
  J.Window = &window;
  window.WindowProc = Journal_WindowProc;
  Window_SetLabelText(window, "c_Title", TextOf("Texts", "TitleJournal"));
  J.TimePattern = TextOf("Texts", "GettingQuest");
  // Without a text for it, the row shows the age alone.
  if (J.TimePattern.empty()) J.TimePattern = u"%%";
  DayChar = TextOf("Texts", "DayChar");
  // Done before the positions of the buttons are read for the captions below.
  window.Layout();
  auto button = [&window](const char* name) {
    return dynamic_cast<TGUI_Button*>(Window_FindWidget(window, name));
  };
  J.Close = button("b_Close");
  J.Main = button("b_Main"), J.Other = button("b_Other"), J.Done = button("b_Done"), J.All = button("b_All");
  if (J.Close != nullptr) J.Close->OnLeftUp = [](TGUI_Object*) { Journal_OnClose(); };
  const std::pair<TGUI_Button*, void (*)()> tabs[] = {{J.Main, Journal_TabMain},
                                                      {J.Other, Journal_TabOther},
                                                      {J.Done, Journal_TabDone},
                                                      {J.All, Journal_TabAll}};
  static constexpr const char* kCaptions[4] = {"sJournalButtonMain", "sJournalButtonOther",
                                               "sJournalButtonDone", "sJournalButtonAll"};
  for (int32_t i = 0; i < 4; ++i) {
    TGUI_Button* b = tabs[i].first;
    if (b == nullptr) continue;
    b->OnLeftDown = [action = tabs[i].second](TGUI_Object*) { action(); };
    const int32_t width = TextSprite(TextOf("Texts", kCaptions[i]), font19, J.Captions[size_t(i)]);
    // Centres the caption, the last tab over a fixed width of 104 instead of its button's own. A
    // caption 60 wide then starts (104 - 60) / 2 = 22 pixels to the right of the button's edge.
    const int32_t span = i == 3 ? 104 : b->Width;
    J.CaptionX[size_t(i)] = b->X + int32_t(std::lrint((span - width) / 2.0));
    J.CaptionY[size_t(i)] = b->Y + 4;
  }
  J.DoneMark = LoadPicture("Journal\\quest_done.DDS", true);
  J.FailMark = LoadPicture("Journal\\quest_fail.DDS", true);
  TQuestList& list = Journal().JournalQuestList;
  list.AreaX = window.GetVariable("s_List.X"), list.AreaY = window.GetVariable("s_List.Y");
  list.AreaWidth = window.GetVariable("s_List.Width"), list.AreaHeight = window.GetVariable("s_List.Height");
  list.RowX = list.AreaX + 13;
  J.RowWidth = list.AreaWidth - 7;
  // Lies over the whole list area so that the wheel also works between the rows.
  J.ListArea = std::make_unique<TGUI_Object>(window.Render);
  J.ListArea->X = list.AreaX, J.ListArea->Y = list.AreaY;
  J.ListArea->Width = list.AreaWidth, J.ListArea->Height = list.AreaHeight;
  J.ListArea->Shown = 0;
  J.ListArea->OnMove = OnWheel;
  window.AddObject(J.ListArea.get(), "objJournalMouseMove", 2);
  window.SendToBack(J.ListArea.get());
  J.Bar = dynamic_cast<TGUI_ScrollBar*>(Window_FindWidget(window, "sb_Bar"));
  if (J.Bar != nullptr) {
    J.Bar->OnDrag = [](TGUI_Object*) {
      // Here the bar leads and the model follows, the reverse of OnWheel.
      Journal().JournalQuestList.ScrollPosition = J.Bar->Position;
      ApplyScroll(true);
    };
    J.Bar->OnMove = OnWheel;
  }
  // The first showing therefore goes through a click on the main button. Once main is the current
  // tab SetTab has disabled that button, and Journal_WindowProc chooses the tab directly.
  Journal().JournalTab = JournalTab_All;
  J.TopRoll = LoadPicture("Windows\\Common\\scroll_quest_up.DDS", false);
  if (T3D_Sprite* roll = SpriteOf(J.TopRoll)) {
    // Stretched to the row width with its height kept. The resulting width limits the titles and
    // places the expand boxes, so it must be known before rows are made.
    roll->SetSize(-1, float(J.RowWidth), roll->Height);
    J.RollWidth = int32_t(std::lrint(roll->Width));
  }
  J.BottomRoll = LoadPicture("Windows\\Common\\scroll_quest_dawn.DDS", false);
  if (T3D_Sprite* roll = SpriteOf(J.BottomRoll)) roll->SetSize(-1, float(J.RowWidth + 10), 64);
  J.Separator = LoadPicture("Windows\\Journal\\separator_quest_part.DDS", false);
  if (const T3D_Sprite* s = SpriteOf(J.Separator)) J.SeparatorWidth = int32_t(std::lrint(s->Width));
  J.Paper = LoadPicture("Windows\\Journal\\quest_texture_paper512.DDS", false);
  J.TitleList = std::make_unique<TGUI_StringList>(window.Render, 250);
  // 180 is half the width, which centres the title list on c_MapName.X: at 600 it spans 420 to
  // 780.
  J.TitleList->X = window.GetVariable("c_MapName.X") - 180;
  J.TitleList->Width = 360;
  J.TitleList->SetHeight(55);
  J.TitleList->Input = 0;
  window.AddObject(J.TitleList.get(), "slJournalTitle", 2);
  list.Init(Journal().JournalEntries);
  BuildMiniMapWidgets(window);
  return &window;
}

// Brings the model up to date, stops the map and asks for the window. The rows of the tab are made
// later, when the show message reaches Journal_WindowProc.
void Journal_Open() {
  JournalKeyHeld = false;
  TGameSession& session = Session();
  Journal_Rebuild(Journal(), session.Map, session.State);
  MapSuspended = true;
  MapClockStart = 0;
  SizeAllPapers();
  // With JournalSeenCount at 0 as well, Journal_HasNews turns false and the map's notice goes.
  Journal().JournalChangeCount = 0;
  if (J.TitleList) {
    J.TitleList->Clear();
    J.TitleList->AddText(Scenario_GetTitle(u""), Font(font21), Font(font21), 2, kBlack, -1000);
    // Keeps the title centred on its line: a text 29 high stays at c_MapName.Y, one 49 high moves
    // up by 10.
    J.TitleList->Y = Variable("c_MapName.Y") - (J.TitleList->TextHeight() - 29) / 2;
  }
  MapPopup_Queue(J.Window, GUI_WND_SHOW);
}

// The counterpart of Journal_Open: the hiding is only queued here, while the map is released at
// once.
void Journal_OnClose() {
  MapPopup_Queue(J.Window, GUI_WND_HIDE);
  MapSuspended = false;
}

void Journal_TabAll() { SetTab(JournalTab_All); }
void Journal_TabMain() { SetTab(JournalTab_Main); }
void Journal_TabOther() { SetTab(JournalTab_Other); }
void Journal_TabDone() { SetTab(JournalTab_Done); }

// Set on the window made by Journal_CreateWindow, which is a TGUI_GraphicWindow, so the cast below
// holds.
void Journal_WindowProc(int32_t code, TGUI_Window* window) {
  auto& w = *static_cast<TGUI_GraphicWindow*>(window);
  switch (code) {
    case GUI_WND_SHOW:
      CursorKind = 1;
      MapPipe_RenderBackdrop();
      MapPopup_SetBlur(true);
      // Every opening shows the main tab.
      if (Journal().JournalTab == JournalTab_Main || J.Main == nullptr)
        Journal_TabMain();
      else
        J.Main->MouseLeftDown();
      if (J.Close != nullptr) w.SendToBack(J.Close);
      BetaLog_GuiEvent("Journal_Window", code);
      Tutorials_ShowForEvent(-1, false);
      // Takes the minimap out of the map's scroll and into the page, no longer following the hero.
      // The refresh has to come after it, since it reads the new rectangle.
      MiniMap_Place(MiniMap(), Variable("s_Map.X"), Variable("s_Map.Y"), Variable("s_Map.Width"), false,
                    Variable("s_Map.Height"));
      MiniMap_Refresh();
      PlaySound(isWindowMAppear);
      StartQuestEffect();
      break;
    case GUI_WND_ACTIVE: {
      // The window comes first and the console last, so each lies over what was drawn before it.
      // The scene is rendered after all of them have added their sprites.
      w.Draw();
      for (int32_t i = 0; i < 4; ++i)
        if (i < 3 || (J.All != nullptr && J.All->Visible))
          DrawSprite(J.Captions[size_t(i)], J.CaptionX[size_t(i)], J.CaptionY[size_t(i)]);
      if (J.TitleList) J.TitleList->Draw(w.Layer);
      MiniMap_Draw(true);
      DrawList();
      Hints_DrawAll();
      Console_Draw();
      if (w.Render != nullptr)
        if (T3D_Scene* scene = w.Render->Scene_Get(GuiScene)) scene->Render(true);
      // The show message turned the blur on; it goes off once the scene has been rendered.
      MapPopup_SetBlur(false);
      // Keys belong to the console while it is open, so a typed letter such as J does not close
      // the journal.
      if (!Console_IsOpen()) {
        // The function key codes follow one another, so VK_F1 + 1 to VK_F1 + 3 are F2 to F4.
        const TShortcut keys[] = {
            {'M', J.Close, nullptr},       {'J', J.Close, nullptr},        {'Q', J.Close, nullptr},
            {VK_ESCAPE, J.Close, nullptr}, {VK_SPACE, J.Close, nullptr},   {VK_F1, J.Main, nullptr},
            {VK_F1 + 1, J.Other, nullptr}, {VK_F1 + 2, J.Done, nullptr},   {VK_F1 + 3, J.All, nullptr},
            {VK_ADD, J.Plus, nullptr},     {VK_SUBTRACT, J.Minus, nullptr}};
        Shortcuts_Process(keys, JournalKeyHeld);
      }
      break;
    }
    // Under another window just the base window is drawn; list, minimap and shortcuts wait until
    // it is active again.
    case GUI_WND_COVERED:
      w.Draw();
      break;
    case GUI_WND_HIDE:
      // Puts the minimap back into the map's scroll, 300 by 300 and following the hero, and
      // refreshes it there.
      MiniMap_Place(MiniMap(), MiniMapScroll_X() + 10, MiniMapScroll_Y() + 37, 300, true, 300);
      MiniMap_Refresh();
      BetaLog_GuiEvent("Journal_Window", code);
      PlaySound(isWindowMDisappear);
      break;
    default:
      break;
  }
}

void Journal_StartScenario() {
  TGameSession& session = Session();
  Journal_ResetQuests(Journal(), session.Map);
  Journal().JournalQuestList.Init(Journal().JournalEntries);
  // Must run before the markers are built again, since the old ones hold the sprite slots. New
  // sprites are made at the next drawing.
  FreeMarkerSprites();
  Journal_BuildMapMarkers(MiniMap(), session.Map, session.State);
  MiniMap_Place(MiniMap(), MiniMapScroll_X() + 10, MiniMapScroll_Y() + 37, 300, true, 300);
}

void Journal_BindMap() {
  MapInputHooks.OpenJournal = Journal_Open;
  // Each showing of the map puts the minimap back into its scroll, following the hero.
  MapScreenLinks.MinimapOnShow = [] {
    MiniMap_Place(MiniMap(), MiniMapScroll_X() + 10, MiniMapScroll_Y() + 37, 300, true, 300);
    MiniMap_Refresh();
  };
  MapOverlayHooks.QuestNoticeDue = [] { return Journal_HasNews(Journal()); };
  MapOverlayHooks.DrawMinimap = [] {
    // The map's scroll follows the hero every frame.
    if (MiniMap().MiniMapFollow) MiniMap_Refresh();
    MiniMap_Draw(false);
  };
}

// Carries the minimap model over to the sprites. The camera's view is taken first because the
// model is worked out with it, and the trapezoid and pictures are set from the result.
void MiniMap_Refresh() {
  TGameSession& session = Session();
  TMiniMap& m = MiniMap();
  TakeCameraView(m);
  MiniMap_RefreshModel(m, session.Map, session.State,
                       [&session](int32_t army) { return Army_VisibleToHero(session.Units, army); });
  PlaceTrapezoid(m);
  const int32_t mapTexture = GameMapPipe().MapImageTarget;
  // Two sprites show the same map image: one for the scroll, placed anew each time, and one that
  // belongs to the page, where only the visible part changes.
  if (m.MiniMapFollow) {
    ShowTexels(J.FollowSprite, m.X, m.Y, m.W, m.H, m.ViewX, m.ViewY, m.ViewSide, MapImageSize);
    if (T3D_Sprite* s = SpriteOf(J.FollowSprite); s != nullptr && mapTexture >= 0)
      s->SetTexture(mapTexture, 0, 1);
  } else {
    // Before the first map image the page keeps its own picture.
    if (T3D_Sprite* s = SpriteOf(MapSpriteSlot()); s != nullptr && mapTexture >= 0) {
      s->SetTexture(mapTexture, 0, 1);
      const float t = float(MapImageSize);
      s->SetQuadTexCoords(0, m.ViewX / t, m.ViewY / t, (m.ViewX + m.ViewSide) / t,
                          (m.ViewY + m.ViewSide) / t);
    }
    if (J.Window != nullptr) Window_SetLabelText(*J.Window, "c_Zoom", MiniMap_ZoomText(m.MiniMapZoom));
  }
  if (T3D_Sprite* hero = SpriteOf(J.HeroSprite)) {
    // The quad is set up afresh at 0, 0 before turning about its middle, so the angle counts from
    // the upright picture. Its place on the map is given when it is drawn.
    hero->SetQuad(255, 0, 32, 32, 0, 0, 1, 1);
    hero->MoveTo(0, 0);
    hero->Rotate(16, 16, m.HeroAngle);
  }
  if (J.MapArea) {
    J.MapArea->X = m.X, J.MapArea->Y = m.Y, J.MapArea->Width = m.W, J.MapArea->Height = m.H;
  }
}

void MiniMap_Draw(bool noBackground) {
  T3D_Render* render = Render();
  TGUI_GraphicWindow* window = J.Window;
  if (render == nullptr || window == nullptr) return;
  // The map's scroll draws on the top window's layer.
  TGUI_GraphicWindow* target = noBackground ? window : Map_Window;
  if (target == nullptr) return;
  const int32_t layer = target->Layer;
  // Makes DrawSprite use the layer of the target; target holds the journal's window meanwhile. The
  // swap at the end must be reached, so there may be no return between the two.
  std::swap(J.Window, target);
  TMiniMap& m = MiniMap();
  MakeMarkerSprites();
  render->Scene_PushClip(layer, m.X, m.Y, m.X + m.W, m.Y + m.H, false);
  if (!noBackground) DrawSprite(J.FollowSprite, 0, 0);
  const bool names = m.Filters[MiniMapFilter_Names];
  TNamePlates plates;
  // Buildings go first, so army icons lie over them, while the building names get their places
  // before those of the armies.
  for (uint8_t kind : {uint8_t(2), uint8_t(1)}) {
    if (!m.Filters[kind == 2 ? MiniMapFilter_Buildings : MiniMapFilter_Armies]) continue;
    for (const TMiniMapMarker& marker : m.MiniMapMarkers)
      if (marker.Kind == kind && marker.Visible) DrawMarker(marker, names, plates);
  }
  if (m.Filters[MiniMapFilter_Coats]) {
    const TCampaignState& state = Session().State;
    for (const TMiniMapMarker& marker : m.MiniMapMarkers) {
      if (!marker.Visible) continue;
      // A coat needs its own filter and that of its marker's kind, so no coat is left standing
      // without an icon.
      if (marker.Kind == 2 && m.Filters[MiniMapFilter_Buildings] &&
          size_t(marker.Source) < state.BuildingStateTable.size()) {
        const int32_t kind = Session().Map.MapBuildings[size_t(marker.Source)].BuildingType;
        if (kind != 13 && kind != 14 && kind != 15 && kind != 17)
          DrawCoat(state.BuildingStateTable[size_t(marker.Source)].CoatOfArms, marker.X, marker.Y, "building",
                   marker.Source);
      } else if (marker.Kind == 1 && m.Filters[MiniMapFilter_Armies] &&
                 size_t(marker.Source) < state.ArmyTable.size()) {
        DrawCoat(state.ArmyTable[size_t(marker.Source)].CoatOfArms, marker.X, marker.Y, "army", marker.Source);
      }
    }
  }
  for (const TEventStructure& entry : Journal().JournalEntries) {
    // Ticks reach the minimap here straight from the entries, whichever tab is shown in the list.
    if (!entry.Tracked) continue;
    for (const QuestMarker& q : entry.Markers) {
      if (q.Kind != 1 && q.Kind != 2 && q.Kind != 5) continue;
      const int32_t sx = MiniMap_ToScreenX(m, float(q.X)), sy = MiniMap_ToScreenY(m, float(q.Y));
      // A marker whose middle lies outside is left out whole, even if its picture would reach in.
      // A middle exactly on the edge still counts as inside.
      if (sx < m.X || sx > m.X + m.W || sy < m.Y || sy > m.Y + m.H) continue;
      // One loaded effect serves all the quest markers and is processed once at each place.
      if (J.QuestMapEffect.Active)
        Particles_Process(J.QuestMapEffect, layer, Clock_GetTime(false), float(sx), float(sy), 1.0f, false);
      DrawSprite(J.QuestSprite, sx - J.QuestHalfW, sy - J.QuestHalfH);
    }
  }
  if (m.HeroVisible) DrawSprite(J.HeroSprite, m.HeroX, m.HeroY);
  if (m.ViewKnown) DrawSprite(J.TrapezoidSprite, 0, 0);
  render->Scene_PopClip(layer);
  std::swap(J.Window, target);
}

// Can be called before a window was made, as the steps test what they use. The widgets leave the
// window first, and only then does the reset of J destroy them.
void Journal_Free() {
  if (J.QuestMapEffect.Active) Particles_Free(J.QuestMapEffect);
  FreeMarkerSprites();
  ForgetRowWidgets();
  if (J.Window != nullptr) {
    // These were left in the window by ForgetRowWidgets, so they are taken out here.
    for (auto& text : J.TextLists)
      if (text) J.Window->RemoveObject(text.get());
    for (TGUI_Object* o :
         std::initializer_list<TGUI_Object*>{J.TitleList.get(), J.ListArea.get(), J.MapArea.get()})
      if (o != nullptr) J.Window->RemoveObject(o);
  }
  // The caption sprites were created directly in the renderer by TextSprite, so resetting J would
  // lose their slots without freeing them.
  if (T3D_Render* render = Render())
    for (int32_t slot : J.Captions)
      if (slot >= 0) render->Sprite_Free(slot);
  J = TJournalWindow{};
  // The rows refer to widgets that are gone now, so the list is emptied as well.
  Journal().JournalQuestList.Clear();
}
