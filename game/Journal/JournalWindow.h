#pragma once
// The journal window over the map: the quest list of the chosen tab on the left, the minimap with
// its filters and zoom on the right; and the minimap in the map's scroll, following the hero.
#include <cstdint>
#include <functional>
#include <string>

class TGUI_GraphicWindow;
class TGUI_Window;

// The key-held mark of the window's shortcut keys.
extern bool JournalKeyHeld;
// What the journal needs of screens built elsewhere; empty: the text as written.
struct TJournalHooks {
  // The hero's variants and name in an entry's text (no music or sound).
  std::function<std::u16string(const std::u16string& text)> ApplyMarkup;
};
extern TJournalHooks JournalHooks;

// Loader entry: the window from "Journal.ini" with its list and minimap widgets.
TGUI_GraphicWindow* Journal_CreateWindow();
void Journal_WindowProc(int32_t code, TGUI_Window* window);
// The map's journal button.
void Journal_Open();
void Journal_OnClose();
void Journal_TabAll();
void Journal_TabMain();
void Journal_TabOther();
void Journal_TabDone();
// Scenario start and load: the entries emptied, the minimap's markers made anew.
void Journal_StartScenario();
// The map's hooks: the journal button, the notice, the minimap in the scroll.
void Journal_BindMap();
// The game's minimap: its view and markers from the campaign, and its drawing.
void MiniMap_Refresh();
void MiniMap_Draw(bool noBackground);
// Program end: the window, its widgets and sprites.
void Journal_Free();
