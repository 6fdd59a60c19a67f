#pragma once
// The tutorials: pictures with a title listed in "tutorials.ini", shown once each while a
// tutorial scenario is played (a story event or a screen asks for its page), and as a book with a
// contents list on request. The window is built in code.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TGUI_Window;
class TGUI_GraphicWindow;
class TGUI_Object;
class TGUI_Button;
class TGUI_Label;
class TGUI_StringList;
class TIniFile;
struct TGameSession;

struct TTutorialPage {
  int32_t Id = -1;      // story events name pages by it; a sequence shares id and window
  std::string Window;   // the screen window the page belongs to
  std::string Picture;  // the file in the tutorials folder (the base name when none was found)
  uint8_t Shown = 0;    // shown automatically once
  std::u16string Title;
};

struct TTutorialsScreen {
  std::vector<TTutorialPage> Pages;
  int32_t Count = 0;  // "TutorialsCount" as read
  int32_t Current = -1;
  bool Active = false, Book = false;
  int32_t PictureSprite = -1, Background = -1, Veil = -1;
  int32_t BackgroundWidth = 0, BackgroundHeight = 0;
  std::unique_ptr<TGUI_GraphicWindow> Window;
  std::unique_ptr<TGUI_Button> Close, Exit;
  std::unique_ptr<TGUI_Label> CloseLabel, SectionLabel;
  std::unique_ptr<TGUI_StringList> Contents;
  std::unique_ptr<TGUI_Object> Picture;
  std::vector<int32_t> GroupPages;  // the contents list's group key of each page
  bool KeyHeld = false;
};
extern TTutorialsScreen Tutorials;

// What the tutorials ask of the running game; each has a default over the game's own state.
struct TTutorialsHooks {
  std::function<bool()> TutorialScenario;                   // the scenario header's tutorial flag
  std::function<int32_t(int32_t event)> EventTutorial;      // a story event's tutorial id, -1 none
  std::function<bool(std::string_view window)> WindowOpen;  // active or covered
  std::function<std::string()> TopWindowName;
};
extern TTutorialsHooks TutorialsHooks;

// The picture file of a base name in folder (engine form, trailing backslash): the language's
// suffix, else "_eng", else none, each with ".DDS"; the base name when none exists.
std::string Tutorials_FindPicture(const std::string& folder, const std::string& base,
                                  std::string_view suffix);
// The page table of the ini's section "Hints" (13 pages when the count is missing or not positive).
void Tutorials_ReadTable(TIniFile& ini, const std::string& pictureFolder);

// Builds the window and reads "tutorials.ini" of the configuration folder (the mod's first).
TGUI_Window* Tutorials_CreateWindow();
void Tutorials_Init();
// The book at page 0 (the main menu's button, F1 on the map and in battle).
void Tutorials_Open();
// Event index >= 1: the page of the event's tutorial id; -1: the first unseen page of the top
// window. Only while the main menu is open or a tutorial scenario runs with "UseTutorial" on.
void Tutorials_ShowForEvent(int32_t event, bool book);
void Tutorials_Show(int32_t page, bool book);
void Tutorials_ShowPage(int32_t page, bool book);
// Next page of the same sequence outside the book, else the window closes.
void Tutorials_NextOrClose();
// "TutorialCompleted" = Yes and "UseTutorial" = No in the options, saved.
void Tutorials_MarkCompleted();
void Tutorials_ResetShown();
// The shown flags as a saved game keeps them, one byte a page, and back; filled into the session.
std::vector<uint8_t> Tutorials_ShownFlags();
void Tutorials_SetShownFlags(const std::vector<uint8_t>& flags);
void Tutorials_BindSession(TGameSession& session);
void Tutorials_WindowProc(int32_t code, TGUI_Window* window);
void Tutorials_Free();
