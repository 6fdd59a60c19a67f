#pragma once
// The developer console drawn over every screen: the tilde key slides it down from the top, it
// shows the renderer's statistics, the widget under the pointer and a command panel with an input
// line, and runs typed commands that inspect or change the running game. Built once by the loader
// (Console_Create), drawn by every screen's active step after the screen itself (Console_Draw);
// screens skip their shortcut keys while Console_IsOpen. Its texts are its own, not Texts.ini.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TGUI_ConsoleHelper;
class TGUI_Edit;
class TGUI_Window;
struct TGameSession;

// Console_State: 0 not built, 1 hidden, 4 opening, 2 open, 3 closing.
enum : uint8_t {
  ConsoleNotBuilt = 0,
  ConsoleHidden = 1,
  ConsoleOpen = 2,
  ConsoleClosing = 3,
  ConsoleOpening = 4,
};
extern uint8_t Console_State;

constexpr int32_t Console_SlideTime = 200;  // ms
constexpr int32_t Console_ToggleKey = 192;  // the tilde key
constexpr int32_t Console_PanelWidth = 180, Console_PanelHeight = 150, Console_PanelMargin = 10;
constexpr int32_t Console_CommandX = 212, Console_CommandGap = 22, Console_CommandHeight = 127;
constexpr int32_t Console_InputHeight = 22, Console_InputGap = 11;

// A handler takes the argument text and its own index in Console_Commands.
using TConsoleHandler = std::function<void(const std::string& arguments, int32_t index)>;
struct TConsoleCommand {
  std::string Name;  // lower case, trimmed
  TConsoleHandler Handler;
};
extern std::vector<TConsoleCommand> Console_Commands;

// The three panels and the input line (null until built).
extern std::unique_ptr<TGUI_ConsoleHelper> Console_Statistics, Console_ObjectPanel, Console_Output;
extern std::unique_ptr<TGUI_Edit> Console_Input;
// The command panel's height: Console_CommandHeight, or half the screen after "expand".
extern int32_t Console_OutputHeight;

// The story-event values the console sets to start an event; the event window (Event_Current) and
// the map screen (Event_CheckDue) read them. A negative Event_Current starts that event without
// testing its conditions.
extern int32_t Event_Current;
extern bool Event_CheckDue;
// The map screen's top-bar refresh (Map_UpdateTopBar); empty until the map screen sets it.
extern std::function<void()> Console_UpdateTopBar;

// Loads the background and the two fonts from the interface folder, makes the panels, the input
// line and the version label, and registers the commands. A second call rebuilds it all.
void Console_Create();
// Frees what Console_Create made; the state becomes 0.
void Console_Free();
// Appends a command; a name registered twice runs both handlers.
void Console_AddCommand(std::string_view name, TConsoleHandler handler);
bool Console_IsOpen();
// The per-frame step of every screen: the toggle key, the slide, and the panels drawn on the top
// window's layer.
void Console_Draw();
// The input line's Enter: runs its text, empties it and keeps the focus on it.
void Console_OnEnter();
// Runs one typed line (narrow text of the current code page).
void Console_Execute(std::string_view text);
// True when a scenario is running and no loading, menu, transfer or credits screen is open;
// otherwise writes the "Error:" row.
bool Console_CheckScenario();
// The game the commands act on; null (the default) is GameSession(). Tests give their own.
void Console_UseSession(TGameSession* session);
// The campaign changes of the commands that change the game, window-free: the commands call them
// (after their own checks and rows) and so does the decision log's replay; each writes its log line.
// Gold added to the army, never below 0; false without such an army.
bool Console_AddGold(TGameSession& session, int32_t army, int32_t amount);
// Experience added to roster place `place` (0: every place up to the army's unit count) in steps
// of at most 50, the automatic level-ups after each; false for an amount below 1 or no such army.
bool Console_AddExperience(TGameSession& session, int32_t army, int32_t place, int32_t amount);
// Story variable 1..count (by its name's number; its value is kept at one less) set; false outside them.
bool Console_SetVariable(TGameSession& session, int32_t variable, int32_t value);
// The difficulty 1..4 set and every army's limits recomputed; false outside 1..4.
bool Console_SetDifficulty(TGameSession& session, int32_t level);
// The texts of a panel's row, its segments joined (for tests and the frame check).
std::string Console_RowText(const TGUI_ConsoleHelper& panel, int32_t row);
