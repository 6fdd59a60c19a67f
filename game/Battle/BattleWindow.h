#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/Tv6_GUI/ConsoleHelper.h"

class TGUI_Button;
class TGUI_CheckBox;
class TGUI_GraphicWindow;
class TGUI_Label;
class TGUI_Object;
// The battle screen's flat parts joined to the battle step: the cards, the action bar, the
// initiative bar, the log and the menu answer the step's calls.
void BattleUi_Install();
// The log's names and texts from the battle's rules tables and "Texts.ini".
void BattleLog_UseRules();

// The battle window, built in code: the two corner buttons, the action bar's slots, the log's
// panel and the field object that takes the mouse (always the last object).
struct TBattleWindowParts {
  std::unique_ptr<TGUI_GraphicWindow> Window;
  std::array<std::unique_ptr<TGUI_Button>, 2> Corner;  // fast battle, menu
  std::array<std::unique_ptr<TGUI_Button>, 19> SlotButtons;
  std::array<std::unique_ptr<TGUI_Object>, 19> SlotPlain;
  std::unique_ptr<TGUI_Object> Field;
  std::unique_ptr<TGUI_Object> LogTop, LogPaper, LogBottom;
  std::unique_ptr<TGUI_Label> LogTitle;
  std::unique_ptr<TGUI_CheckBox> LogToggle;
  // The log's pages on the paper, one row each; the pages already written into it.
  std::unique_ptr<TGUI_ConsoleHelper> LogConsole;
  size_t LogRowsWritten = 0;
};
extern TBattleWindowParts BattleWindow;
TGUI_GraphicWindow* Battle_CreateWindow();
// Frees the battle window and its widgets (at shut-down, before the renderer goes).
void Battle_FreeWindow();
// The window's part of a battle frame: the action bar's slots put on their buttons (looks, place in
// the layout, which widget takes the pointer), the widgets drawn, an item slot's frame under it.
void BattleOverlay_Draw(TGUI_GraphicWindow& window);
// The sprite of a slot look (loaded or tinted once, kept for the window's life).
int32_t SlotLook_Sprite(const struct TSlotLook& look);

// Places the log's widgets on its base line and shows the paper while it is open.
void BattleLog_PlaceWidgets();
// The log's new pages written into its console, and the console drawn on the paper while it is
// open.
void BattleLog_Draw(TGUI_GraphicWindow& window);
// The action slot's hint on pointer entry and the pointer's move over the field; empty: nothing.
extern std::function<void(int32_t slot, TGUI_Object* owner)> BattleSlotHint;
extern std::function<void(int32_t x, int32_t y)> BattleFieldHover;
