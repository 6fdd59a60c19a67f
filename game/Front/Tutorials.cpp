/*
 * Shows tutorial pages in one window, either as a book with a contents list or as a single page
 * that comes up by itself over the game. Tutorials_CreateWindow builds the widgets and reads the
 * page table; later requests pass through Tutorials_Open, Tutorials_Show or Tutorials_ShowForEvent
 * to Tutorials_ShowPage, which loads the picture, lays out the window and opens it if needed.
 * Tutorials_WindowProc then draws it and turns keys into page changes. The shared Tutorials state
 * ties this together: Book selects the layout and the keys, Current is the page, and a page's
 * Shown flag keeps it from coming up by itself twice.
 */
#include "game/Front/Tutorials.h"

#include <algorithm>
#include <array>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Front/MainMenu.h"
#include "game/Shell/Console.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Support/Fonts.h"
#include "gamedata/Support/SupportRender.h"

TTutorialsScreen Tutorials;
// Kept apart from Tutorials, so that Tutorials_Free, which resets that whole struct, leaves the
// hooks in place. A hook that is set replaces the game lookup of the same name below.
TTutorialsHooks TutorialsHooks;

namespace {

// The page count used when the table gives none or one below 1.
constexpr int32_t kDefaultPages = 13;
// A table beyond this is a damaged file, not a book.
constexpr int32_t kMostPages = 1000;
constexpr int32_t kKeySpace = 0x20, kKeyEscape = 0x1B, kKeyUp = 0x26, kKeyDown = 0x28, kKeyHome = 0x24,
                  kKeyEnd = 0x23;
constexpr int32_t kBlack = static_cast<int32_t>(0xFF000000u);
constexpr int32_t kCaption = static_cast<int32_t>(0xFFF0E2BEu);
constexpr int32_t kVeilAlpha = 204;
constexpr int32_t kListWidth = 260, kListHeight = 800, kListMargin = 5;
// A Y above the top edge of the screen, where widgets wait while they are not part of the layout.
constexpr int32_t kHidden = -200;

std::string PictureFolder() { return GameData().Folders.WindowsFolder + "Tutorials\\"; }
std::string CommonWindowsFolder() { return GameData().Folders.WindowsFolder + "common\\"; }

int32_t PageCount() { return static_cast<int32_t>(Tutorials.Pages.size()); }

bool TutorialScenario() {
  if (TutorialsHooks.TutorialScenario) return TutorialsHooks.TutorialScenario();
  return GameSession().Map.ScenarioHeader.Tutorial != 0;
}

// A story event names its tutorial page by its unique number; -1 for an event not in the scenario.
int32_t EventTutorial(int32_t event) {
  if (TutorialsHooks.EventTutorial) return TutorialsHooks.EventTutorial(event);
  const std::vector<TStoryEventStart>& events = GameSession().Map.StoryEvents;
  // Events count from 1 and index the vector directly, so entry 0 is never looked up: with 3
  // entries, events 1 and 2 are valid and 3 gives -1.
  if (event < 1 || size_t(event) >= events.size()) return -1;
  return events[size_t(event)].UID;
}

bool WindowOpen(std::string_view name) {
  if (TutorialsHooks.WindowOpen) return TutorialsHooks.WindowOpen(name);
  // The first window of that name decides. A covered window counts as open, so a page's own window
  // on top does not hide the menu or map beneath from this test.
  for (const TGUI_Window* window : GUI_Windows)
    if (window->Name == name) return window->State == GUI_WND_ACTIVE || window->State == GUI_WND_COVERED;
  return false;
}

std::string TopWindowName() {
  if (TutorialsHooks.TopWindowName) return TutorialsHooks.TopWindowName();
  // Empty when there is no processor or no window on top.
  return GUI_Processor && GUI_Processor->TopWindow ? GUI_Processor->TopWindow->Name : std::string();
}

bool UseTutorial() {
  // Without loaded options no tutorial is wanted.
  if (OptionsIni == nullptr) return false;
  OptionsIni->SelectSection("Main");
  return OptionsIni->ReadBool("UseTutorial", -1, false);
}

void SpriteSize(int32_t slot, int32_t& width, int32_t& height) {
  // Both stay 0 when the window, the renderer or the sprite is missing, so callers can lay out
  // without checks of their own.
  width = height = 0;
  if (!Tutorials.Window || Tutorials.Window->Render == nullptr) return;
  if (const T3D_Sprite* sprite = Tutorials.Window->Render->Sprite_Get(slot)) {
    width = int32_t(sprite->Width);
    height = int32_t(sprite->Height);
  }
}

std::unique_ptr<TGUI_Button> MakeButton(const std::string& base) {
  // Tutorials.Window must exist already, since it loads the sprites. The button starts off screen
  // until Tutorials_ShowPage places it. Its click runs Tutorials_NextOrClose, so in the book both
  // buttons close the window.
  TGUI_GraphicWindow& window = *Tutorials.Window;
  auto button = std::make_unique<TGUI_Button>(window.Render);
  const std::string folder = CommonWindowsFolder();
  button->Normal = window.LoadImageSprite(folder + base + "_inactive.DDS", 1, -1);
  button->Hover = window.LoadImageSprite(folder + base + "_active.DDS", 1, -1);
  button->Pressed = window.LoadImageSprite(folder + base + "_click.DDS", 1, -1);
  button->DisabledLook = window.LoadImageSprite(folder + base + "_inactive.DDS", 1, -1);
  button->Current = button->Normal;
  SpriteSize(button->Normal, button->Width, button->Height);
  button->X = 0, button->Y = kHidden;
  button->OnLeftUp = [](TGUI_Object*) { Tutorials_NextOrClose(); };
  return button;
}

std::unique_ptr<TGUI_Label> MakeLabel(std::string_view key, TCandaraFont font) {
  auto label = std::make_unique<TGUI_Label>(Tutorials.Window->Render);
  label->SetFont(SupportRender().Fonts.Candara[font]);
  label->SetColor(kBlack);
  // A label made in code blends its text additively, which leaves black text unseen: these
  // blend as a layout's captions do.
  label->SetBlending(2);
  label->Align = 2;
  label->Width = 160, label->Height = 40;
  label->Visible = 0;
  if (TextsIni) label->SetText(Text_Get(*TextsIni, key));
  return label;
}

// The page whose contents group the list highlights, -1 none.
int32_t PageOfGroup(int32_t key) {
  // The reverse of GroupPages, which holds the list key of page i at index i.
  const auto at = std::find(Tutorials.GroupPages.begin(), Tutorials.GroupPages.end(), key);
  return at == Tutorials.GroupPages.end() ? -1 : int32_t(at - Tutorials.GroupPages.begin());
}

void Highlight(int32_t page) {
  // Does nothing without a list or for a page outside the table, so callers may pass a page
  // unchecked.
  if (Tutorials.Contents && page >= 0 && page < int32_t(Tutorials.GroupPages.size()))
    Tutorials.Contents->SetHighlight(Tutorials.GroupPages[size_t(page)]);
}

void AddContentsLines(const TTutorialPage& page) {
  TGUI_StringList* list = Tutorials.Contents.get();
  if (list == nullptr) {
    // The placeholder keeps GroupPages at one entry a page even without a list.
    Tutorials.GroupPages.push_back(-1);
    return;
  }
  const auto& fonts = SupportRender().Fonts.Candara;
  // Three lines a page: a blank, the title, a blank. The key of the first is stored, and a click
  // on the list is traced back to the page by that key. A missing title becomes a space, so the
  // page still has its line.
  const int32_t key = list->Add_Item(u" ", fonts[font15], -1, 2, true, kBlack, -1000);
  list->Add_Item(page.Title.empty() ? u" " : page.Title, fonts[font21], -1, 2, false, kBlack, -1000);
  list->Add_Item(u" ", fonts[font15], -1, 2, false, kBlack, -1000);
  Tutorials.GroupPages.push_back(key);
}

void ShowWidgets(bool book) {
  // Visible and Input change together, so that a hidden widget takes no clicks. The picture is
  // left out because it is clickable in both layouts.
  for (TGUI_Object* object : std::initializer_list<TGUI_Object*>{
           Tutorials.Close.get(), Tutorials.Exit.get(), Tutorials.CloseLabel.get(),
           Tutorials.SectionLabel.get(), Tutorials.Contents.get()})
    if (object) object->Visible = object->Input = book ? 1 : 0;
}

// Marks the page shown when it came up by itself; the book leaves pages unseen.
void MarkShown() {
  if (!Tutorials.Book && Tutorials.Current >= 0 && Tutorials.Current < PageCount())
    Tutorials.Pages[size_t(Tutorials.Current)].Shown = 1;
}

}  // namespace

std::string Tutorials_FindPicture(const std::string& folder, const std::string& base,
                                  std::string_view suffix) {
  // Tried in order: with base "Page1" and suffix "_rus", first "Page1_rus.DDS", then
  // "Page1_eng.DDS", then "Page1.DDS". The name comes back without its folder; if no file is
  // found, the bare base is returned.
  for (const std::string& name : {base + std::string(suffix) + ".DDS", base + "_eng.DDS", base + ".DDS"})
    if (FileFound(folder + name)) return name;
  return base;
}

void Tutorials_ReadTable(TIniFile& ini, const std::string& pictureFolder) {
  ini.SelectSection("Hints");
  // Count keeps the number as read, while size is what is used: 0 or a missing key gives 13 pages,
  // 1500 gives 1000 and an error line.
  Tutorials.Count = ini.ReadInteger("TutorialsCount", -1, -1);
  int32_t size = Tutorials.Count > 0 ? Tutorials.Count : kDefaultPages;
  if (size > kMostPages) {
    Engine_AppendError("Tutorials_Init", "tutorials.ini",
                       "more pages than a book holds; the first 1000 are read");
    size = kMostPages;
  }
  // Pages, GroupPages and the contents list are emptied together, because they run in step: page
  // i, its key and its three lines.
  Tutorials.Pages.clear();
  Tutorials.GroupPages.clear();
  if (Tutorials.Contents) Tutorials.Contents->Clear();
  // Keys in the file count from 1 and pages from 0, so "Image1", "Line1", "Window1" and "UID1"
  // describe page 0.
  for (int32_t n = 1; n <= size; ++n) {
    const std::string number = std::to_string(n);
    TTutorialPage page;
    page.Picture = Tutorials_FindPicture(pictureFolder, ini.ReadString("Image" + number), LanguageSuffix);
    page.Title = Text_Get(ini, "Line" + number);
    page.Window = ini.ReadString("Window" + number);
    page.Id = ini.ReadInteger("UID" + number, -1, -1);
    AddContentsLines(page);
    Tutorials.Pages.push_back(std::move(page));
  }
  Tutorials.Current = -1;
}

void Tutorials_Init() {
  // Drops an earlier window and its widgets first, so that a second call starts from an empty
  // state.
  Tutorials_Free();
  T3D_Render* render = SupportRender().Render.get();
  const TDataFolders& folders = GameData().Folders;
  Tutorials.Window = std::make_unique<TGUI_GraphicWindow>(render, "Tutorials_Window");
  TGUI_GraphicWindow& window = *Tutorials.Window;
  window.Layer = GuiScene;
  window.WindowProc = Tutorials_WindowProc;
  // No layout: the description gives the sprites their shaders only.
  window.LoadFromBuffer(
      "[Tutorials]\r\nDefaultVertexShader = Shaders\\Sprite_VS.bin\r\n"
      "DefaultPixelShader = Shaders\\Sprite_PS.bin\r\nTutorials : window\r\n",
      folders.InterfaceFolder, "GUI", folders.InterfaceFolder + "Unknown.tga");

  // The window must stand in Tutorials.Window by now, because SpriteSize and the widget makers
  // reach it through there. The picture's size becomes the book's size.
  Tutorials.Background = window.LoadImageSprite(PictureFolder() + "Window_Tutor.DDS", 1, -1);
  SpriteSize(Tutorials.Background, Tutorials.BackgroundWidth, Tutorials.BackgroundHeight);
  window.Width = Tutorials.BackgroundWidth, window.Height = Tutorials.BackgroundHeight;
  window.Y = (GuiHeight - window.Height) / 2;

  Tutorials.Close = MakeButton("button_main_menu_01");
  window.AddObject(Tutorials.Close.get(), "b_Close", 2);
  Tutorials.CloseLabel = MakeLabel("ButtonClose", font21);
  // Black on the dark button would not show: the main menu's caption colour.
  Tutorials.CloseLabel->SetColor(kCaption);
  Tutorials.SectionLabel = MakeLabel("Tutorial_Section", font25);
  window.AddObject(Tutorials.CloseLabel.get(), "c_Close", 2);
  window.AddObject(Tutorials.SectionLabel.get(), "c_Section", 2);
  Tutorials.Exit = MakeButton("exit_button");
  window.AddObject(Tutorials.Exit.get(), "b_Exit", 2);

  // Three lines for each of at most 1000 pages, with three to spare.
  Tutorials.Contents = std::make_unique<TGUI_StringList>(render, 3 * kMostPages + 3);
  TGUI_StringList& list = *Tutorials.Contents;
  list.Width = kListWidth;
  list.SetHeight(kListHeight);
  list.MarginX = list.MarginY = kListMargin;
  list.HighlightOn = 1;
  list.HighlightSprite = window.LoadImageSprite(folders.InterfaceFolder + "Common\\marker.DDS", 1, -1);
  list.OnLeftUp = [](TGUI_Object*) {
    // Assumes that the list has already moved its highlight to the clicked group when this runs; a
    // key that belongs to no page is ignored.
    const int32_t page = PageOfGroup(Tutorials.Contents->HighlightKey);
    if (page >= 0) Tutorials_ShowPage(page, true);
  };
  window.AddObject(Tutorials.Contents.get(), "l_Contents", 2);

  Tutorials.Picture = std::make_unique<TGUI_Object>(render);
  // On a page that came up by itself a click moves on within its series; in the book it closes the
  // window.
  Tutorials.Picture->OnLeftUp = [](TGUI_Object*) { Tutorials_NextOrClose(); };
  window.AddObject(Tutorials.Picture.get(), "s_Picture", 2);

  Tutorials.Veil = window.LoadImageSprite(folders.InterfaceFolder + "Common\\Black.DDS", 1, -1);
  // Stretched once to the whole screen; the window procedure then draws it beneath the page.
  if (T3D_Sprite* veil = render ? render->Sprite_Get(Tutorials.Veil) : nullptr)
    veil->SetSize(-1, float(GuiWidth), float(GuiHeight));
  ShowWidgets(false);

  TIniFile ini;
  const std::string path = Config_GetPath("tutorials.ini", CONFIG_FIND);
  // Without the file the empty table is still read, which gives the default 13 pages.
  if (!path.empty()) ini.Load(path);
  Tutorials_ReadTable(ini, PictureFolder());
}

TGUI_Window* Tutorials_CreateWindow() {
  // The pointer returned is not the caller's to delete: Tutorials.Window owns the window, and
  // Tutorials_Free ends it.
  Tutorials_Init();
  // The main menu's tutorials button opens the book; its new game forgets the pages seen.
  if (!MainMenuLinks.OpenTutorials) MainMenuLinks.OpenTutorials = Tutorials_Open;
  if (!MainMenuLinks.ResetTutorialsShown) MainMenuLinks.ResetTutorialsShown = Tutorials_ResetShown;
  return Tutorials.Window.get();
}

void Tutorials_Open() {
  Tutorials.Book = true;
  Tutorials.Current = 0;
  // Goes to the page directly, because Tutorials_Show ignores a book page that is already current.
  Tutorials_ShowPage(0, true);
}

void Tutorials_Show(int32_t page, bool book) {
  Tutorials.Book = book;
  // A page may come up by itself only in a tutorial scenario, or while the main menu or the
  // scenario selection is open.
  if (!book && !TutorialScenario() && !WindowOpen("MainMenu_Window") && !WindowOpen("SelectScenario_Window"))
    return;
  if (book) {
    // Asking for the current page again, or for one outside the table, changes nothing.
    if (page != Tutorials.Current && page >= 0 && page < PageCount()) {
      Tutorials.Current = page;
      Tutorials_ShowPage(page, true);
    }
    return;
  }
  if (Tutorials.Active) {
    // An event's page while another shows: the first unseen page of the same id.
    if (page < 0 || page >= PageCount()) return;
    // With pages 4 and 5 sharing an id and 4 on screen, a request for 4 finds it seen and moves on
    // to 5. Once the whole series has been seen, the page on screen stays.
    const int32_t id = Tutorials.Pages[size_t(page)].Id;
    for (int32_t p = 0; p < PageCount(); ++p)
      if (Tutorials.Pages[size_t(p)].Id == id && !Tutorials.Pages[size_t(p)].Shown) {
        Tutorials.Current = p;
        Tutorials_ShowPage(p, false);
        return;
      }
    return;
  }
  Tutorials.Current = -1;
  // A negative page asks for the first unseen page that belongs to the window now on top; without
  // one nothing opens.
  if (page < 0) {
    const std::string top = TopWindowName();
    for (int32_t p = 0; p < PageCount() && page < 0; ++p)
      if (!Tutorials.Pages[size_t(p)].Shown && Tutorials.Pages[size_t(p)].Window == top) page = p;
    if (page < 0) return;
  }
  // A page seen before stays away until Tutorials_ResetShown or restored flags clear its mark.
  if (page >= PageCount() || Tutorials.Pages[size_t(page)].Shown) return;
  Tutorials.Current = page;
  // Set here as well as on opening, since Tutorials_ShowPage sends no show message when the window
  // is already on top.
  Tutorials.Active = true;
  Tutorials_ShowPage(page, false);
}

void Tutorials_ShowForEvent(int32_t event, bool book) {
  // Under the main menu event pages come regardless of the option; elsewhere both the option and a
  // tutorial scenario are needed.
  if (!WindowOpen("MainMenu_Window") && !(UseTutorial() && TutorialScenario())) return;
  // No event means that the top window chooses the page.
  if (event < 1) {
    Tutorials_Show(-1, book);
    return;
  }
  const int32_t id = EventTutorial(event);
  // The first page with the event's id opens the series; Tutorials_NextOrClose leads through the
  // rest. If no page has the id, nothing happens.
  for (int32_t p = 0; p < PageCount(); ++p)
    if (Tutorials.Pages[size_t(p)].Id == id) {
      Tutorials_Show(p, book);
      return;
    }
}

void Tutorials_ShowPage(int32_t page, bool book) {
  // Refused before anything changes, so a wrong page leaves the current one on screen.
  if (!Tutorials.Window || page < 0 || page >= PageCount()) return;
  TGUI_GraphicWindow& window = *Tutorials.Window;
  Tutorials.Book = book;
  Tutorials.Current = page;
  Tutorials.PictureSprite = window.LoadImageSprite(PictureFolder() + Tutorials.Pages[size_t(page)].Picture, 1,
                                                   Tutorials.PictureSprite);
  TGUI_Object& picture = *Tutorials.Picture;
  picture.Sprite = Tutorials.PictureSprite;
  SpriteSize(picture.Sprite, picture.Width, picture.Height);
  if (book) {
    // The book takes the background's size, and its widgets sit at fixed offsets from the window's
    // corner: on a 1920-pixel screen a background 1200 wide puts X at 360 and the picture at 672.
    window.Width = Tutorials.BackgroundWidth, window.Height = Tutorials.BackgroundHeight;
    window.X = (GuiWidth - window.Width) / 2, window.Y = (GuiHeight - window.Height) / 2;
    picture.X = window.X + 312, picture.Y = window.Y + 62;
    Tutorials.Close->X = window.X + 80, Tutorials.Close->Y = window.Y + 878;
    Tutorials.Exit->X = window.X + window.Width - 51, Tutorials.Exit->Y = window.Y + 32;
    Tutorials.CloseLabel->X = Tutorials.Close->X + Tutorials.Close->Width / 2;
    Tutorials.CloseLabel->Y = Tutorials.Close->Y + 7;
    Tutorials.SectionLabel->X = Tutorials.Close->X + 80, Tutorials.SectionLabel->Y = window.Y + 52;
    Tutorials.Contents->X = window.X + 35, Tutorials.Contents->Y = window.Y + 100;
    Highlight(page);
  } else {
    // Without the book the window shrinks to the picture, and the buttons and labels are parked
    // off screen.
    window.Width = picture.Width, window.Height = picture.Height;
    window.X = (GuiWidth - window.Width) / 2, window.Y = (GuiHeight - window.Height) / 2;
    picture.X = window.X, picture.Y = window.Y;
    for (TGUI_Object* object :
         std::initializer_list<TGUI_Object*>{Tutorials.Close.get(), Tutorials.Exit.get(),
                                             Tutorials.CloseLabel.get(), Tutorials.SectionLabel.get()})
      object->X = 0, object->Y = kHidden;
    // Book and Current are set above, as MarkShown reads both.
    MarkShown();
  }
  ShowWidgets(book);
  // Turning a page in a window already on top must not open it again. That is why the highlight
  // and the seen mark are also set above and not just by the show message.
  if (GUI_Processor == nullptr || GUI_Processor->TopWindow != &window) window.SetState(GUI_WND_SHOW);
}

void Tutorials_NextOrClose() {
  const int32_t current = Tutorials.Current;
  if (!Tutorials.Book && current >= 0 && current + 1 < PageCount()) {
    const TTutorialPage &page = Tutorials.Pages[size_t(current)],
                        &next = Tutorials.Pages[size_t(current + 1)];
    // Neighbours with the same id and window form a series: with ids 5, 5, 6 and one window, page
    // 0 leads to page 1, and page 1 closes. The book closes at once.
    if (next.Id == page.Id && next.Window == page.Window) {
      Tutorials_ShowPage(current + 1, false);
      return;
    }
  }
  if (Tutorials.Window) Tutorials.Window->SetState(GUI_WND_HIDE);
}

void Tutorials_MarkCompleted() {
  if (OptionsIni == nullptr) return;
  OptionsIni->AddSection("Main");
  OptionsIni->WriteBool("TutorialCompleted", true);
  // Turns UseTutorial off, so event pages no longer come up inside scenarios; Save writes both
  // values out.
  OptionsIni->WriteBool("UseTutorial", false);
  OptionsIni->Save();
}

void Tutorials_ResetShown() {
  // Makes the pages eligible to come up by themselves again.
  for (TTutorialPage& page : Tutorials.Pages) page.Shown = 0;
}

std::vector<uint8_t> Tutorials_ShownFlags() {
  // One byte a page in table order, the layout that Tutorials_SetShownFlags expects back.
  std::vector<uint8_t> flags;
  for (const TTutorialPage& page : Tutorials.Pages) flags.push_back(page.Shown);
  return flags;
}

void Tutorials_SetShownFlags(const std::vector<uint8_t>& flags) {
  // A save made with another table restores the pages both know.
  for (size_t i = 0; i < Tutorials.Pages.size(); ++i)
    Tutorials.Pages[i].Shown = i < flags.size() && flags[i] != 0;
}

void Tutorials_BindSession(TGameSession& session) {
  // Plain functions that work on the global state, so the session holds no pointer into the window
  // and the binding outlives a rebuild.
  session.TutorialFlags = Tutorials_ShownFlags;
  session.SetTutorialFlags = Tutorials_SetShownFlags;
}

void Tutorials_WindowProc(int32_t code, TGUI_Window* window) {
  switch (code) {
    case GUI_WND_SHOW:
      CursorKind = 1;
      // Over the map the blurred map is the backdrop and the window takes no background.
      window->Background = WindowOpen("Map_Window") ? -1 : Tutorials.Background;
      Tutorials.Active = true;
      // Needs Current, which Tutorials_ShowPage sets before it sends the show message.
      MarkShown();
      if (Tutorials.Book) Highlight(Tutorials.Current >= 0 ? Tutorials.Current : 0);
      break;
    case GUI_WND_ACTIVE:
    case GUI_WND_COVERED: {
      T3D_Render* render = window->Render;
      if (render != nullptr) {
        // The order makes the layers: veil, book background, the window's objects, then hints and
        // console, with the scene rendered last.
        render->Scene_DrawSprite(window->Layer, Tutorials.Veil, 0, 0, kVeilAlpha);
        if (Tutorials.Book && window->Background >= 0)
          render->Scene_DrawSprite(window->Layer, window->Background, window->X, window->Y, -1);
      }
      window->Draw();
      // A covered window still draws its page but renders no scene and reads no keys.
      if (code == GUI_WND_COVERED) break;
      Hints_DrawAll();
      Console_Draw();
      if (render != nullptr)
        if (T3D_Scene* scene = render->Scene_Get(window->Layer)) scene->Render(true);
      // Keys typed into the open console are not the book's.
      if (Console_IsOpen()) break;
      const std::array<std::pair<int32_t, int32_t>, 4> moves = {{{kKeyUp, Tutorials.Current - 1},
                                                                 {kKeyDown, Tutorials.Current + 1},
                                                                 {kKeyHome, 0},
                                                                 {kKeyEnd, PageCount() - 1}}};
      // Targets outside the table are skipped, so Up on the first page does nothing. The loop
      // stops after one move, because the other targets were worked out from the old Current.
      for (const auto& [key, page] : moves)
        if (GUI_Keys[key].Released && page >= 0 && page < PageCount()) {
          Tutorials_ShowPage(page, true);
          break;
        }
      if (Tutorials.Book) {
        const std::array<TShortcut, 2> keys = {TShortcut{kKeySpace, Tutorials.Close.get()},
                                               TShortcut{kKeyEscape, Tutorials.Close.get()}};
        // In the book both keys act through the close button, with KeyHeld carrying the key state
        // from frame to frame.
        Shortcuts_Process(keys, Tutorials.KeyHeld);
      } else if (GUI_Keys[kKeySpace].Released || GUI_Keys[kKeyEscape].Released) {
        // The close button is hidden under a page that came up by itself: the keys act alone.
        Tutorials_NextOrClose();
      }
      break;
    }
    case GUI_WND_HIDE:
      Tutorials.Active = false;
      // Must come before Current is cleared, since MarkShown finds the page through it.
      MarkShown();
      Tutorials.Current = -1;
      break;
    default:
      break;
  }
}

void Tutorials_Free() {
  if (Tutorials.Window) {
    // The window and GUI_Windows hold bare pointers, so the widgets leave the window and the
    // window leaves the global list before the reset below destroys them.
    for (TGUI_Object* object : std::initializer_list<TGUI_Object*>{
             Tutorials.Close.get(), Tutorials.Exit.get(), Tutorials.CloseLabel.get(),
             Tutorials.SectionLabel.get(), Tutorials.Contents.get(), Tutorials.Picture.get()})
      Tutorials.Window->RemoveObject(object);
    GUI_Windows.erase(std::remove(GUI_Windows.begin(), GUI_Windows.end(), Tutorials.Window.get()),
                      GUI_Windows.end());
  }
  // Destroys the window and widgets and clears the page table with its seen marks; flags that must
  // survive have to be saved first.
  Tutorials = TTutorialsScreen{};
}
