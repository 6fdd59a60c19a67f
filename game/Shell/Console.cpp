/*
 * Builds and draws the developers' console that slides over the game's GUI, and runs the commands
 * typed into it. Console_Create makes the panels, the input line and the command list;
 * Console_Draw, meant to be called per frame, handles the toggle key, the slide and the layout.
 * Confirmed input goes through Console_OnEnter to Console_Execute, which splits off the command
 * name and calls the matching handlers. Handlers write their answers to Console_Output and change
 * the game through functions such as Console_AddGold, which check their arguments and log the
 * change before making it. All of this shares the View record and the Console_ globals, so without
 * a successful Console_Create drawing and execution do nothing.
 */
#include "game/Shell/Console.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>

#include "campaign/Descriptions.h"
#include "campaign/EquipmentOps.h"
#include "campaign/Experience.h"
#include "campaign/Hiring.h"
#include "engine/Tv6_GUI/ConsoleHelper.h"
#include "engine/Tv6_GUI/Edit.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/TextConvert.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/System/CodePage.h"

// Moves from hidden through opening to open, and through closing back to hidden, inside
// Console_Draw; Console_Create and Console_Free set the two resting ends.
uint8_t Console_State = ConsoleNotBuilt;
std::vector<TConsoleCommand> Console_Commands;
std::unique_ptr<TGUI_ConsoleHelper> Console_Statistics, Console_ObjectPanel, Console_Output;
std::unique_ptr<TGUI_Edit> Console_Input;
// Changed by the expand and collapse commands and read afresh on each draw, so a new height shows
// at the next Console_Draw without rebuilding the panel.
int32_t Console_OutputHeight = Console_CommandHeight;
// The eventrun command stores an event's index negated here, which marks it as started by force,
// and raises Event_CheckDue along with it.
int32_t Event_Current = 0;
bool Event_CheckDue = false;
// Optional callback: setlevel calls it after a successful change and skips it while it is empty.
std::function<void()> Console_UpdateTopBar;

namespace {

// Colours of the panels' segments (RGB; the sprites keep their own alpha).
constexpr int32_t kNormal = 0xE8E8E8, kGrey = 0x7F7F7F, kRed = 0xFF0000, kGreen = 0x00FF00,
                  kYellow = 0xFFFF00;
constexpr uint8_t kPanelAlpha = 210, kLabelAlpha = 160;

// What the console keeps between frames besides its public globals. Render is borrowed from
// SupportRender, not owned; it is null whenever the console is not built, and Console_Free relies
// on that to know whether there are sprites to free.
struct TConsoleView {
  T3D_Render* Render = nullptr;
  std::unique_ptr<TGUI_Label> Version;
  // Backgrounds of the statistics, object and command panels, the input line and the version.
  std::array<int32_t, 5> Backgrounds{-1, -1, -1, -1, -1};
  // Clock time at which the current slide began; it has meaning only while the state is opening or
  // closing.
  int32_t SlideStart = 0;
  // Only compared with the current top window to notice a change, never dereferenced, so it does
  // no harm if that window has since gone.
  TGUI_Window* LastTop = nullptr;
  bool ObjectShown = false;  // the object panel's rows describe a widget
  TGameSession* Session = nullptr;
};
TConsoleView View;

// Commands act on the session given to Console_UseSession, or on the global one when none was
// given.
TGameSession& Session() { return View.Session != nullptr ? *View.Session : GameSession(); }

// The console's own texts are written in UTF-8 here and shown in the current code page.
std::string Narrow(std::string_view utf8) { return Wide_ToNarrow(Utf8_ToWide(utf8)); }

// ---- Writing to the command panel ---------------------------------------------------------------
void Row() { Console_Output->NewLine(); }
void Put(const std::string& text, int32_t color = kNormal) { Console_Output->Write(text, color); }
void PutBold(const std::string& text, int32_t color = kNormal) {
  Console_Output->WriteSegment(text, true, color);
}
// A new row: a grey label and its value.
void LabelRow(const std::string& label, const std::string& value = {}) {
  Row();
  Put(label, kGrey);
  if (!value.empty()) Put(value);
}
void Done() {
  Row();
  Put("Done.");
}

// Blank-separated words of the arguments.
std::vector<std::string> Words(std::string_view text) {
  // Anything up to and including the space character separates words, so tabs count too: " 500 \t
  // 2 " gives "500" and "2". The unsigned casts keep code page letters above 127 inside words; as
  // negative chars they would pass for blanks.
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    const size_t start = i;
    while (i < text.size() && static_cast<unsigned char>(text[i]) > ' ') ++i;
    // Trailing blanks bring the scan to the end with nothing collected, and that must not add an
    // empty word.
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// Word n as a decimal integer; missing or unreadable (or beyond 32 bits) gives the fallback.
int32_t Number(const std::vector<std::string>& words, size_t n, int32_t fallback = 0) {
  if (n >= words.size()) return fallback;
  const std::string& word = words[n];
  const char* first = word.data();
  // std::from_chars takes a minus sign but no plus sign, so a leading plus is stepped over here.
  if (!word.empty() && word[0] == '+') ++first;
  int32_t value = 0;
  const auto [end, error] = std::from_chars(first, word.data() + word.size(), value);
  // The number has to reach the word's last character, so "12a" is not taken for 12.
  return error == std::errc() && end == word.data() + word.size() ? value : 0;
}

// Callers add in 64 bits and narrow here, so a sum past the range stops at its end: 2147483640 +
// 50 gives 2147483647 instead of wrapping to a negative.
int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Keeps the part before the first '#', so "Guard#3" becomes "Guard"; a text without one comes back
// whole.
std::string CutAtHash(std::string text) {
  const size_t hash = text.find('#');
  if (hash != std::string::npos) text.resize(hash);
  return text;
}

// "PLAYER_ARMY", a scenario army's name, or a garrison's caption.
std::string ArmyName(int32_t army) {
  TGameSession& s = Session();
  if (army == HeroArmy) return "PLAYER_ARMY";
  // The cast also turns a negative army number into a huge index, which fails the size test and
  // falls through to the caption.
  if (army <= s.State.ArmyCount && static_cast<size_t>(army) < s.Map.ArmyTexts.size())
    return CutAtHash(s.Map.ArmyTexts[static_cast<size_t>(army)].Name);
  return Army_Caption(s.Campaign, army, TextLanguage);
}

// ---- Help texts ---------------------------------------------------------------------------------
struct TCommandHelp {
  const char* Name;
  const char* Description;  // UTF-8
  const char* Syntax;
};
// ShowHelp finds entries by exact name, so each Name has to equal the name passed to GameCommand.
// The descriptions go through Narrow before they are shown; the syntax texts are plain ASCII and
// are written as they stand.
constexpr TCommandHelp kHelp[] = {
    {"addgold", " добавить золота", " addgold amount [army]"},
    {"addexp", " добавить экспы", " addexp amount [army] [pers]"},
    {"addpers", " добавить перса", " addpers persindex [army]"},
    {"eventscan", " показать названия событий с номера до номера", " eventscan begin end"},
    {"eventinfo", " показать информацию по событию", " eventinfo [run/stop] number "},
    {"buildinfo", " показать информацию по зданию", " buildinfo number"},
    {"armyinfo", " показать информацию по армии", " armyinfo army"},
    {"armyheal", " вылечить указанную армию", " armyheal army"},
    {"eventrun", " запустить событие на выполнение", " eventrun UID"},
    {"eventapplyresult", " пометить событие как сработавшее", " eventapplyresult number"},
    {"varscan", " показать названия сценарных переменных с номера до номера", " varscan [begin] [end]"},
    {"varset", " установить значение заданной сценарной переменной", " varset number value"},
    {"setlevel", " установить значение уровня сложности", " setlevel value"},
};

// Writes the command's help and answers true when the arguments ask for it: "help" or "?" in
// them, or none at all unless emptyRuns.
bool ShowHelp(const char* name, const std::string& arguments, bool emptyRuns = false) {
  // The search is for a substring, so "help" or "?" anywhere in the arguments asks for help, even
  // after valid values.
  const bool asked = arguments.find("help") != std::string::npos || arguments.find('?') != std::string::npos;
  if (!asked && (emptyRuns || !arguments.empty())) return false;
  for (const TCommandHelp& help : kHelp) {
    if (std::string_view(help.Name) != name) continue;
    Row();
    PutBold("  Description:", kGrey);
    Put(Narrow(help.Description));
    Row();
    PutBold("  Syntax:", kGrey);
    Put(help.Syntax);
  }
  // True means that the request was dealt with, and it is returned even when the table has no
  // entry for the name; the caller must then not run the body.
  return true;
}

// A game command: its help when asked, else the body once the scenario check passed.
TConsoleHandler GameCommand(const char* name, std::function<void(const std::vector<std::string>&)> body,
                            bool emptyRuns = false) {
  // The name is captured as a bare pointer, so it has to outlive the handler; the string literals
  // used in RegisterCommands do. Help is tested before the scenario check, which lets it be read
  // when no scenario is running.
  return [name, body = std::move(body), emptyRuns](const std::string& arguments, int32_t) {
    if (ShowHelp(name, arguments, emptyRuns) || !Console_CheckScenario()) return;
    if (body) body(Words(arguments));
  };
}

// ---- Commands -------------------------------------------------------------------------------------
void Command_Clear(const std::string&, int32_t) {
  // Clearing comes first, so the echo that Console_Execute wrote for this very command goes too
  // and the confirmation is all that remains.
  Console_Output->Clear();
  Put("Console cleared.", kGrey);
}

void Command_Help(const std::string&, int32_t) {
  Row();
  PutBold("Wellcome to developers console!");
  Row();
  PutBold("Registered commands:");
  Row();
  for (size_t i = 0; i < Console_Commands.size(); ++i) {
    // Breaks the list before the sixteenth and the thirty-second name, so that long lists spread
    // over several rows.
    if (i == 15 || i == 31) Row();
    Put("  " + Console_Commands[i].Name);
  }
}

void Command_Info(const std::string&, int32_t) {
  const T3D_Render* render = View.Render;
  LabelRow("Information:");
  LabelRow("  Program:", " Thornvale v.1.102");
  LabelRow("  Build status:", " RELEASE_BUILD");
  LabelRow("  Screen dimensions:",
           " " + std::to_string(render != nullptr ? render->ScreenWidth : ScreenWidth) + " x " +
               std::to_string(render != nullptr ? render->ScreenHeight : ScreenHeight));
  LabelRow("  GUI virtual screen dimensions:",
           " " + std::to_string(GuiWidth) + " x " + std::to_string(GuiHeight));
  LabelRow("  Debug directives:");
  LabelRow("  Configuration directives:");
  for (const char* directive : {"  DDS_TEXTURES", "  ENABLE_SOUND", "  ENABLE_CONSOLE", "  TUTORIALS",
                                "  BETATEST", "  USE_XML_PARSER"}) {
    Row();
    Put(directive, kYellow);
  }
  LabelRow("  Other directives:");
}

// Words are the amount and then the army, the player's army when left out: "500" gives the hero
// army 500, "500 2" gives it to army 2. The row shows the gold after the change, which can differ
// from a plain sum because Console_AddGold limits the result.
void Command_AddGold(const std::vector<std::string>& words) {
  TGameSession& s = Session();
  const int32_t army = Number(words, 1, HeroArmy);
  // A true answer also proves that the army exists, which is why the record is used below without
  // a null test.
  if (!Console_AddGold(s, army, Number(words, 0))) return;
  Row();
  Put("  Army[" + ArmyName(army) + "].Gold", kGrey);
  Put(" = " + std::to_string(s.Units.Army(army)->Gold), kGreen);
}

void Command_AddExp(const std::vector<std::string>& words) {
  TGameSession& s = Session();
  const int32_t amount = Number(words, 0);
  const int32_t army = Number(words, 1, HeroArmy);
  const int32_t place = Number(words, 2);
  const TGameArmy* record = s.Units.Army(army);
  if (amount <= 0 || record == nullptr) return;
  // A row for each unit given experience (a place past the roster gives none).
  const int64_t first = place > 0 ? place : 1;
  const int64_t last = place > 0 ? place : std::min<int32_t>(record->UnitCount, RosterPlaces);
  for (int64_t p = first; p <= last; ++p) {
    const TUnit* unit = s.Units.Place(army, int32_t(p));
    if (unit == nullptr || unit->TypeIndex == 0) continue;
    Row();
    Put("  Army[" + ArmyName(army) + "].Pers[" + CutAtHash(unit->Name.Get()) + "].Exp", kGrey);
    Put(" +" + std::to_string(amount), kGreen);
  }
  // Experience is given after the rows are written, so they name the units as they stood before
  // any level-up.
  Console_AddExperience(s, army, place, amount);
  Done();
}

void Command_ArmyInfo(const std::vector<std::string>& words) {
  TGameSession& s = Session();
  const int32_t army = Number(words, 0);
  const TGameArmy* record = s.Units.Army(army);
  if (record == nullptr) return;
  Row();
  Put(ArmyName(army), kYellow);
  if (!record->Alive) Put(" inactive", kRed);
  // The winner is named only for a defeated army whose Victor refers to an army that exists.
  if (record->Victor >= 0 && s.Units.Army(record->Victor) != nullptr && record->Defeated)
    Put(", winner " + Army_Caption(s.Campaign, record->Victor, TextLanguage));
  // The stored count is capped at the roster's size, and places that are empty or have type 0 are
  // passed over; the number shown stays the real place, so gaps remain visible.
  const int32_t count = std::min<int32_t>(record->UnitCount, RosterPlaces);
  for (int32_t p = 1; p <= count; ++p) {
    const TUnit* unit = s.Units.Place(army, p);
    if (unit == nullptr || unit->TypeIndex == 0) continue;
    Row();
    Put("#" + std::to_string(p) + " " + CutAtHash(unit->Name.Get()));
    Put(" hit: ", kGrey);
    Put(std::to_string(unit->Health) + "/" + std::to_string(unit->FullHealth));
    // Health debt and unpaid upkeep appear only when above zero, in red, so a unit without either
    // has a short row.
    if (unit->HealthDebt > 0) Put("(" + std::to_string(unit->HealthDebt) + ")", kRed);
    if (unit->UnpaidUpkeep > 0) {
      Put(" debt:", kGrey);
      Put(std::to_string(unit->UnpaidUpkeep), kRed);
    }
    Put(" pos: ", kGrey);
    Put(std::to_string(unit->FormationColumn) + "." + std::to_string(unit->FormationRow));
  }
}

void Command_MapInfo(const std::string&, int32_t) {
  // This handler is registered without GameCommand, so it has to make the scenario check itself.
  if (!Console_CheckScenario()) return;
  TGameSession& s = Session();
  static constexpr const char* kSizes[] = {" 512x512", " 640x640", " 768x768", " 1024x1024", " 1280x1280"};
  const uint8_t size = s.Map.ScenarioHeader.SizeCode;
  LabelRow("Information about current scenario:");
  LabelRow("  Name:", " " + Wide_ToNarrow(s.Map.ScenarioTexts.Name));
  LabelRow("  File:", " " + s.Map.ScenarioBaseName);
  // A size code is an index into the table, so code 3 reads 1024x1024; a code past the table, such
  // as 7, is shown as the bare number.
  LabelRow("  Size:", size < std::size(kSizes) ? kSizes[size] : " " + std::to_string(size));
  LabelRow("  Difficulty:", " " + std::to_string(s.Context.Campaign_Difficulty));
  LabelRow("  Events:", " 1..." + std::to_string(s.Map.StoryEventCount));
  LabelRow("  Armies:", " 0..." + std::to_string(s.State.ArmyCount));
  LabelRow("  Buildings:", " 1..." + std::to_string(s.State.BuildingCount));
  LabelRow("  Unical named personages:", " -1..." + std::to_string(s.Map.NamedCharacterCount));
  LabelRow("  Event variables:", " 1..." + std::to_string(s.Map.EventVariableCount));
}

void Command_EventRun(const std::vector<std::string>& words) {
  TGameSession& s = Session();
  const int32_t uid = Number(words, 0);
  const int32_t count =
      std::min<int32_t>(s.Map.StoryEventCount, static_cast<int32_t>(s.Map.StoryEvents.size()) - 1);
  bool any = false;
  for (int32_t e = 1; e <= count; ++e) {
    // The argument is matched against the event's UID, not its index; the row written below shows
    // the index it was found at.
    if (s.Map.StoryEvents[static_cast<size_t>(e)].UID != uid) continue;
    // The event step starts a negative event without testing its conditions.
    Event_Current = -e;
    Event_CheckDue = true;
    const auto& texts = s.Map.StoryEventTexts;
    const std::u16string title =
        static_cast<size_t>(e) < texts.size() ? texts[static_cast<size_t>(e)].Title : u"";
    Row();
    Put("  Events[" + std::to_string(e) + "] \"" + Wide_ToNarrow(title) + "\"");
    Put(" activated", kGreen);
    any = true;
  }
  if (any) Done();
}

// The console numbers the variables 1..count by their names; the values are kept from 0, so the
// value of name v is value v - 1. Only those with both a name and a value are reachable.
int32_t VariableCount(const TGameSession& s) {
  // Name 0 is unused, so 11 names make 10 usable ones; with 8 values the reachable count is 8 even
  // if the map states 10. The test for zero stops the unsigned subtraction from wrapping on an
  // empty table.
  const size_t names = s.Map.EventVariableNames.size();
  const int64_t present =
      static_cast<int64_t>(std::min(names > 0 ? names - 1 : 0, s.Map.EventVariableValues.size()));
  return static_cast<int32_t>(std::clamp<int64_t>(s.Map.EventVariableCount, 0, present));
}

// Indexes both tables without a check, so the caller must pass a number from 1 to VariableCount.
void VariableRow(int32_t v, int32_t color) {
  const TGameSession& s = Session();
  Row();
  Put("  EventsVar[" + std::to_string(v) + "] \"" +
      Wide_ToNarrow(s.Map.EventVariableNames[static_cast<size_t>(v)]) + "\"");
  Put(" = " + std::to_string(s.Map.EventVariableValues[static_cast<size_t>(v - 1)]), color);
}

void Command_VarScan(const std::vector<std::string>& words) {
  const int32_t count = VariableCount(Session());
  // Both ends are optional and are cut to the valid range: with 20 variables, "5" lists 5 to 20
  // and "-3 4" lists 1 to 4. A begin past the end lists nothing.
  const int32_t begin = std::max(1, Number(words, 0, 1));
  const int32_t end = std::min(count, Number(words, 1, count));
  for (int32_t v = begin; v <= end; ++v) VariableRow(v, kYellow);
  Done();
}

void Command_VarSet(const std::vector<std::string>& words) {
  const int32_t v = Number(words, 0);
  // The row is read back from the table after the change, and only when the number was accepted,
  // which is what makes VariableRow's indexing valid.
  if (Console_SetVariable(Session(), v, Number(words, 1))) VariableRow(v, kGreen);
  Done();
}

void Command_SetLevel(const std::vector<std::string>& words) {
  TGameSession& s = Session();
  const int32_t level = Number(words, 0);
  if (Console_SetDifficulty(s, level)) {
    Row();
    Put("  DifficultLevel ", kGrey);
    Put(" = " + std::to_string(level), kGreen);
    if (Console_UpdateTopBar) Console_UpdateTopBar();
  }
  Done();
}

void Command_Expand(const std::string&, int32_t) {
  // The background, the slide and the input line's position are all worked out from this height,
  // so nothing else needs moving.
  Console_OutputHeight = GuiHeight / 2;
  Row();
  Put("Console expanded.");
}

void Command_Collapse(const std::string&, int32_t) {
  Console_OutputHeight = Console_CommandHeight;
  Row();
  Put("Console collapsed.");
}

// Registration order is the order in which help lists the names. The name is given twice for game
// commands: once for matching typed input and once for finding the help entry.
void RegisterCommands() {
  Console_AddCommand("clear", Command_Clear);
  Console_AddCommand("help", Command_Help);
  Console_AddCommand("info", Command_Info);
  Console_AddCommand("addgold", GameCommand("addgold", Command_AddGold));
  Console_AddCommand("addexp", GameCommand("addexp", Command_AddExp));
  Console_AddCommand("addpers", GameCommand("addpers", nullptr));
  Console_AddCommand("eventscan", GameCommand("eventscan", nullptr));
  Console_AddCommand("eventinfo", GameCommand("eventinfo", nullptr));
  Console_AddCommand("buildinfo", GameCommand("buildinfo", nullptr));
  Console_AddCommand("expand", Command_Expand);
  Console_AddCommand("collapse", Command_Collapse);
  Console_AddCommand("armyinfo", GameCommand("armyinfo", Command_ArmyInfo));
  Console_AddCommand("armyheal", GameCommand("armyheal", nullptr));
  Console_AddCommand("mapinfo", Command_MapInfo);
  Console_AddCommand("eventrun", GameCommand("eventrun", Command_EventRun));
  Console_AddCommand("eventapplyresult", GameCommand("eventapplyresult", nullptr));
  // The only command that runs with no arguments instead of showing its help, since both of its
  // bounds have defaults.
  Console_AddCommand("varscan", GameCommand("varscan", Command_VarScan, true));
  Console_AddCommand("varset", GameCommand("varset", Command_VarSet));
  Console_AddCommand("setlevel", GameCommand("setlevel", Command_SetLevel));
}

// ---- The input line -------------------------------------------------------------------------------
void FocusInput() {
  TGUI_Edit* input = Console_Input.get();
  if (input == nullptr) return;
  // Focus is taken by passing the edit a mouse release as if it had been clicked; an edit that
  // already has it is not clicked again.
  if (!input->Focused()) input->MouseLeftUp();
  input->LeftUpTime = Clock_GetTime(false);
}

// Does nothing without an input line or when it lacks the focus, so Console_Draw can call it on
// each frame of closing and Console_Free before anything was built.
void ReleaseInput() {
  TGUI_Edit* input = Console_Input.get();
  if (input != nullptr && input->Focused()) input->EditLeave();
}

// ---- Drawing --------------------------------------------------------------------------------------
void DrawBackground(int32_t index, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t alpha) {
  T3D_Sprite* sprite = View.Render->Sprite_Get(View.Backgrounds[static_cast<size_t>(index)]);
  if (sprite == nullptr) return;
  // The size is set on the sprite itself, which is why each of the five areas has a sprite of its
  // own.
  sprite->SetSize(-1, static_cast<float>(width), static_cast<float>(height));
  Screen_DrawSprite(View.Backgrounds[static_cast<size_t>(index)], x, y, alpha);
}

void PlacePanel(TGUI_ConsoleHelper& panel, int32_t x, int32_t y, int32_t width, int32_t height) {
  panel.X = x, panel.Y = y, panel.Width = width, panel.Height = height;
}

// Whole megabytes, rounded down: 1572864 bytes show as 1, and anything under 1048576 as 0.
std::string Megabytes(int64_t bytes) { return std::to_string(bytes / (1024 * 1024)); }

void FillStatistics() {
  TGUI_ConsoleHelper& panel = *Console_Statistics;
  const T3D_Render& render = *View.Render;
  const T3D_Scene* scene = View.Render->Scene_Get(-1);
  // The panel is refilled in place each frame rather than cleared. The first row is written
  // without NewLine, and each later one starts with it.
  panel.SetCursor(0, -1);
  const auto row = [&panel](bool first, const std::string& label, const std::string& value) {
    if (!first) panel.NewLine();
    panel.Write(label, kGrey);
    panel.Write(value, kNormal);
  };
  row(true, "Meshes =",
      " " + std::to_string(render.LiveMeshes) + " (" + Megabytes(render.MeshBytes.load()) + " Mb)");
  row(false, "Textures =",
      " " + std::to_string(render.LiveTextures) + " (" + Megabytes(render.TextureBytes) + " Mb)");
  // The scene may be absent; its counters then read 0, so the number of rows stays the same.
  row(false, "FPS =", " " + std::to_string(scene != nullptr ? scene->Fps : 0));
  row(false, "Passes =", " " + std::to_string(scene != nullptr ? scene->StatPasses : 0));
  row(false, "Shaders =", " " + std::to_string(scene != nullptr ? scene->StatShaderChanges : 0));
  row(false, "Textures =", " " + std::to_string(scene != nullptr ? scene->StatTextureChanges : 0));
  row(false, "DIPs =", " " + std::to_string(scene != nullptr ? scene->StatDrawCalls : 0));
  row(false, "Faces =", " " + std::to_string(scene != nullptr ? scene->StatPrimitives : 0));
}

void FillObjectPanel(const TGUI_Window& top) {
  TGUI_ConsoleHelper& panel = *Console_ObjectPanel;
  // Describes the widget under the pointer in the top window; a null object leaves just one row,
  // with -1 as its index.
  const TGUI_Object* object = top.GetObject(top.Hover);
  // Rows of the other shape would stay behind the refill.
  if ((object != nullptr) != View.ObjectShown) panel.Clear();
  View.ObjectShown = object != nullptr;
  panel.SetCursor(0, -1);
  panel.Write("Object =", kGrey);
  panel.Write(" " + std::to_string(object != nullptr ? top.Hover : -1), kNormal);
  if (object == nullptr) return;
  // Object names are asked of graphic windows only; in a window of another kind the name stays
  // empty.
  const auto* graphic = dynamic_cast<const TGUI_GraphicWindow*>(&top);
  const auto row = [&panel](const std::string& label, const std::string& value) {
    panel.NewLine();
    panel.Write(label, kGrey);
    panel.Write(value, kNormal);
  };
  const auto flag = [](bool on) { return std::string(on ? "True" : "False"); };
  row("Object.Name = ", graphic != nullptr ? graphic->GetObjectName(top.Hover) : std::string());
  row("Object.Enable = ", flag(object->Disabled == 0));
  row("Object.Visible = ", flag(object->Visible != 0));
  row("Object.Body = ", std::to_string(object->Sprite));
  panel.NewLine();
  for (const auto& [label, value] : {std::pair{"X=", object->X}, std::pair{",Y=", object->Y},
                                     std::pair{",sX=", object->Width}, std::pair{",sY=", object->Height}}) {
    panel.Write(label, kGrey);
    panel.Write(std::to_string(value), kNormal);
  }
}

}  // namespace

// ---- Interfaces -------------------------------------------------------------------------------------
namespace {

// Experience in steps of at most 50, the unit's automatic level-ups after each. A step that leaves
// the unit's experience and level as they were ends the steps: its experience is at the top of its
// range and it gains nothing more, however much is left.
void AddUnitExperience(TGameSession& s, int32_t army, int32_t place, int32_t amount) {
  TUnit* unit = s.Units.Place(army, place);
  if (unit == nullptr || unit->TypeIndex == 0) return;
  std::vector<int32_t> removed;
  for (int32_t left = amount; left > 0;) {
    // An amount of 120 is given as 50, 50 and 20, with level-ups handled after each part.
    const int32_t step = std::min(left, 50);
    left -= step;
    unit = s.Units.Place(army, place);
    if (unit == nullptr) return;
    const int32_t experience = unit->Experience, level = unit->ExperienceLevel;
    unit->Experience = ClampToInt32(int64_t(unit->Experience) + step);
    removed.clear();
    // A level-up hook, when installed, replaces the built-in function rather than adding to it.
    if (s.Hooks.Unit_LevelUp)
      s.Hooks.Unit_LevelUp(army, place, -1, removed);
    else
      Unit_LevelUp(s.Units, army, place, -1, removed);
    // The unit is looked up again instead of keeping the pointer across the level-up, so a place
    // that became empty ends the steps.
    unit = s.Units.Place(army, place);
    if (unit == nullptr || (unit->Experience == experience && unit->ExperienceLevel == level)) return;
  }
}

}  // namespace

// The amount may be negative, but gold stays between 0 and the 32-bit maximum: 100 with -300 added
// gives 0. An unknown army changes nothing, logs nothing and gives false.
bool Console_AddGold(TGameSession& session, int32_t army, int32_t amount) {
  TGameArmy* record = session.Units.Army(army);
  if (record == nullptr) return false;
  DecisionLog_Line("addgold", session.State.GameClock, army, amount);
  record->Gold = ClampToInt32(std::max<int64_t>(0, int64_t(record->Gold) + amount));
  return true;
}

// A place above zero gives the amount to that unit; zero or less gives the full amount to each
// unit of the roster, not a share of it. One log line covers the whole call. True means that the
// army and amount were accepted, even if the place turned out to be empty.
bool Console_AddExperience(TGameSession& session, int32_t army, int32_t place, int32_t amount) {
  const TGameArmy* record = session.Units.Army(army);
  if (amount <= 0 || record == nullptr) return false;
  DecisionLog_Line("addexp", session.State.GameClock, army, place, amount);
  if (place > 0) {
    AddUnitExperience(session, army, place, amount);
  } else {
    const int32_t count = std::min<int32_t>(record->UnitCount, RosterPlaces);
    for (int32_t p = 1; p <= count; ++p) AddUnitExperience(session, army, p, amount);
  }
  return true;
}

bool Console_SetVariable(TGameSession& session, int32_t variable, int32_t value) {
  // This range test guards the write below: variable 1 is stored in value 0, so a number of 0
  // would index before the table.
  if (variable < 1 || variable > VariableCount(session)) return false;
  DecisionLog_Line("varset", session.State.GameClock, variable, value);
  session.Map.EventVariableValues[static_cast<size_t>(variable - 1)] = value;
  return true;
}

// Accepts levels 1 to 4 and leaves everything as it was for others. The new level is stored before
// the limits of the armies are recalculated, army 0 included, and the loop is bounded by both the
// stated count and the real table size.
bool Console_SetDifficulty(TGameSession& session, int32_t level) {
  if (level < 1 || level > 4) return false;
  DecisionLog_Line("setlevel", session.State.GameClock, level);
  session.Context.Campaign_Difficulty = level;
  for (int32_t a = 0; a <= session.State.ArmyCount && static_cast<size_t>(a) < session.State.ArmyTable.size();
       ++a) {
    if (session.Hooks.Army_RecalcLimits)
      session.Hooks.Army_RecalcLimits(a, -1);
    else
      Army_RecalcLimits(session.Units, a, -1);
  }
  return true;
}

void Console_AddCommand(std::string_view name, TConsoleHandler handler) {
  // Names are stored trimmed and in lower case because Console_Execute compares them exactly with
  // lower-cased input. A repeated name is kept as a second entry, and both handlers run.
  Console_Commands.push_back(TConsoleCommand{LowerStr(TrimStr(name)), std::move(handler)});
}

bool Console_IsOpen() { return Console_State != ConsoleNotBuilt && Console_State != ConsoleHidden; }

// The pointer is kept, not the session, so it has to stay valid while in use; null returns the
// commands to the global session.
void Console_UseSession(TGameSession* session) { View.Session = session; }

// Joins a row's segments into plain text without their colours or weight. A row number outside the
// panel gives an empty string.
std::string Console_RowText(const TGUI_ConsoleHelper& panel, int32_t row) {
  std::string text;
  if (row < 0 || static_cast<size_t>(row) >= panel.Rows.size()) return text;
  for (const TGUI_ConsoleSegment& segment : panel.Rows[static_cast<size_t>(row)].Segments)
    text += segment.Text;
  return text;
}

// The input line gives up the focus while it still exists, and the sprites are freed while
// View.Render still points to their renderer. It can be called on a console that was never built,
// and Console_Create does so. The session choice is left in place.
void Console_Free() {
  ReleaseInput();
  Console_Statistics.reset();
  Console_ObjectPanel.reset();
  Console_Output.reset();
  Console_Input.reset();
  View.Version.reset();
  if (View.Render != nullptr)
    for (int32_t& sprite : View.Backgrounds) {
      View.Render->Sprite_Free(sprite);
      sprite = -1;
    }
  View.Render = nullptr;
  View.LastTop = nullptr;
  Console_Commands.clear();
  Console_State = ConsoleNotBuilt;
}

void Console_Create() {
  TGameSession* session = View.Session;
  Console_Free();
  View.Session = session;
  T3D_Render* render = SupportRender().Render.get();
  // Without a renderer the state stays ConsoleNotBuilt, so drawing returns at once and execution
  // finds no output panel.
  if (render == nullptr) return;
  View.Render = render;
  const std::string folder = GameData().Folders.InterfaceFolder + "Console\\";
  View.Backgrounds[0] = Sprite_Load(folder + "Bkg.tga", true);
  for (size_t i = 1; i < View.Backgrounds.size(); ++i)
    View.Backgrounds[i] = Sprite_Clone(View.Backgrounds[0]);
  const int32_t font = render->Font_Load(folder + "SanSerif_11px.ini");
  const int32_t bold = render->Font_Load(folder + "SanSerif_11px_Bold.ini");

  Console_Statistics = std::make_unique<TGUI_ConsoleHelper>(render, font, bold);
  Console_ObjectPanel = std::make_unique<TGUI_ConsoleHelper>(render, font, bold);
  Console_Output = std::make_unique<TGUI_ConsoleHelper>(render, font, bold);
  View.ObjectShown = false;
  Console_OutputHeight = Console_CommandHeight;

  Console_Input = std::make_unique<TGUI_Edit>(render);
  TGUI_Edit& input = *Console_Input;
  input.SetFont(font);
  // kNormal holds only the RGB part; the top byte is filled with FF here to make the text opaque.
  input.SetColor(static_cast<int32_t>(0xFF000000u | kNormal));
  input.Align = 1;
  input.Margin = 4;
  input.RevertOnLeave = 0;
  input.Visible = 0;
  input.OnConfirm = [](TGUI_Object*) { Console_OnEnter(); };

  View.Version = std::make_unique<TGUI_Label>(render);
  View.Version->SetFont(bold);
  View.Version->Align = 1;
  View.Version->SetText(Narrow_ToWide("v.1.102 #" + LowerStr(LanguageCode)));

  Console_State = ConsoleHidden;
  // The list is rebuilt from nothing, so commands added from elsewhere have to be added after
  // Console_Create, and again after each new call.
  Console_Commands.clear();
  RegisterCommands();
}

void Console_OnEnter() {
  if (Console_Input == nullptr) return;
  const std::string text = Wide_ToNarrow(Console_Input->Text);
  // The text is copied and the line emptied before the command runs, so the handler finds an empty
  // input line.
  Console_Input->Text.clear();
  Console_Input->SavedText.clear();
  Console_Execute(text);
  // Confirming can take the focus from the edit, so it is given back for the next command, but
  // only while the console is fully open. FocusInput copes with a handler that has removed the
  // input line.
  if (Console_State == ConsoleOpen) FocusInput();
}

void Console_Execute(std::string_view text) {
  if (Console_Output == nullptr) return;
  // The whole line is lower-cased, arguments included: " AddGold 500 2" becomes command "addgold"
  // with arguments "500 2". Only the first space splits it, so further words reach the handler
  // together.
  const std::string line = LowerStr(TrimStr(text));
  const size_t blank = line.find(' ');
  std::string command = blank == std::string::npos ? line : line.substr(0, blank);
  const std::string arguments = blank == std::string::npos ? std::string() : TrimStr(line.substr(blank + 1));
  // Aliases are replaced before the echo, so the output shows the full command name.
  if (command == "clr") command = "clear";
  if (command == "?") command = "help";
  Row();
  Put("console>", kGrey);
  Put(" " + command + " " + arguments);
  bool found = false;
  // A handler may register more commands: index, never iterate.
  for (size_t i = 0; i < Console_Commands.size(); ++i) {
    if (Console_Commands[i].Name != command) continue;
    found = true;
    // The handler is copied first: if it registers a command, the vector may reallocate and
    // destroy the stored function while it is running.
    const TConsoleHandler handler = Console_Commands[i].Handler;
    if (handler) handler(arguments, static_cast<int32_t>(i));
  }
  if (found) return;
  Row();
  PutBold("Unknown command:");
  Put(" " + command, kRed);
  Row();
  Put("  Use", kGrey);
  PutBold(" ?");
  Put(" or", kGrey);
  PutBold(" help");
  Put(" for detailed information about console commands.", kGrey);
}

bool Console_CheckScenario() {
  // Here open means that something stands in the way; one reason is enough to refuse the command.
  bool open = LoaderState < 4;
  const TGUI_Window* blocking[] = {Loading_Window,
                                   MainMenu_Window(),
                                   Screen_FindWindow("ScenarioLoading"),
                                   Screen_FindWindow("Transfer"),
                                   Screen_FindWindow("ScenarioEnd"),
                                   Screen_FindWindow("BattleLoading")};
  for (const TGUI_Window* window : blocking)
    if (window != nullptr && window->IsOpen &&
        (window->State == GUI_WND_ACTIVE || window->State == GUI_WND_COVERED))
      open = true;
  // Without a running scenario there are no tables to act on.
  if (Session().State.ArmyTable.empty()) open = true;
  if (!open) return true;
  // The check also works before the console is built; it then answers false without writing the
  // error.
  if (Console_Output != nullptr) {
    Row();
    PutBold("Error:");
    Put(Narrow(" нет доступа к активному игровому сценарию!"), kRed);
  }
  return false;
}

void Console_Draw() {
  if (Console_State == ConsoleNotBuilt || View.Render == nullptr || GUI_Processor == nullptr) return;
  TGUI_Window* top = GUI_Processor->TopWindow;
  TGUI_Edit& input = *Console_Input;
  // A window that opened took the keyboard hooks: the input line follows the top window.
  if (top != View.LastTop) {
    View.LastTop = top;
    if (Console_State == ConsoleOpen) FocusInput();
  }
  const int32_t now = Clock_GetTime(true);
  // The key acts only when the console is fully hidden or fully open; a release during a slide is
  // ignored, so a slide runs to its end.
  if (GUI_Keys[Console_ToggleKey].Released) {
    if (Console_State == ConsoleHidden) {
      Console_State = ConsoleOpening;
      View.SlideStart = now;
    } else if (Console_State == ConsoleOpen) {
      Console_State = ConsoleClosing;
      View.SlideStart = now;
    }
  }
  if (Console_State == ConsoleHidden) return;

  const int32_t elapsed = now - View.SlideStart;
  // Kept within the slide's length, so a late frame cannot push the panels past their resting
  // place.
  const int32_t t = std::clamp(elapsed, 0, Console_SlideTime);
  if (Console_State == ConsoleOpening && elapsed >= Console_SlideTime) {
    Console_State = ConsoleOpen;
    FocusInput();
  } else if (Console_State == ConsoleClosing) {
    ReleaseInput();
    if (elapsed >= Console_SlideTime) {
      // Unfinished text is thrown away at the end of the slide, so the next opening starts with an
      // empty line.
      input.Text.clear();
      input.SavedText.clear();
      input.Visible = 0;
      Console_State = ConsoleHidden;
      return;
    }
  }
  input.Visible = 1;
  // Each panel's top edge: sliding down from above while opening, back up while closing.
  const uint8_t state = Console_State;
  const auto edge = [t, state](int32_t height) {
    // Halfway through opening, a panel 200 high has its top at 100 - 200 = -100. Multiplying
    // before dividing matters, since t / Console_SlideTime alone is 0 in integers until the end.
    if (state == ConsoleOpening) return t * height / Console_SlideTime - height;
    if (state == ConsoleClosing) return -(t * height / Console_SlideTime);
    return 0;
  };
  // This exit stands after the state changes, so a slide still advances while there is no window
  // to take the layer from.
  if (top == nullptr) return;
  const int32_t layer = top->Layer;

  const int32_t objectX = GuiWidth - Console_PanelWidth - Console_PanelMargin;
  // The command panel takes the width left between its own start and the object panel, less the
  // gap.
  const int32_t commandWidth = objectX - Console_CommandX - Console_CommandGap;
  const int32_t statsTop = edge(Console_PanelHeight), commandTop = edge(Console_OutputHeight);
  // Follows the command panel's moving lower edge, so the input line slides with it and moves down
  // when the console is expanded.
  const int32_t inputY = commandTop + Console_OutputHeight + Console_InputGap;
  const int32_t pad = Console_PanelMargin;
  DrawBackground(0, Console_PanelMargin - pad, statsTop - pad, Console_PanelWidth + 2 * pad,
                 Console_PanelHeight + 2 * pad, kPanelAlpha);
  DrawBackground(1, objectX - pad, statsTop - pad, Console_PanelWidth + 2 * pad,
                 Console_PanelHeight + 2 * pad, kPanelAlpha);
  DrawBackground(2, Console_CommandX - pad, commandTop - pad, commandWidth + 2 * pad,
                 Console_OutputHeight + 2 * pad, kPanelAlpha);
  DrawBackground(3, Console_CommandX - pad, inputY - 2, commandWidth + 2 * pad, Console_InputHeight + 4,
                 kPanelAlpha);

  FillStatistics();
  PlacePanel(*Console_Statistics, Console_PanelMargin, statsTop, Console_PanelWidth, Console_PanelHeight);
  Console_Statistics->Draw(layer);
  PlacePanel(*Console_Output, Console_CommandX, commandTop, commandWidth, Console_OutputHeight);
  Console_Output->Draw(layer);
  // The position is set before the draw and the click test, so both use this frame's place.
  input.X = Console_CommandX, input.Y = inputY, input.Width = commandWidth;
  input.Height = Console_InputHeight;
  input.Draw(layer);
  // The input line belongs to no window: a click on it gives it the keyboard again.
  if (Console_State == ConsoleOpen && GUI_Keys[GUI_KEY_LEFT].Released && GUI_HitTest(&input)) FocusInput();

  FillObjectPanel(*top);
  PlacePanel(*Console_ObjectPanel, objectX, statsTop, Console_PanelWidth, Console_PanelHeight);
  Console_ObjectPanel->Draw(layer);

  TGUI_Label& version = *View.Version;
  const T3D_Sprite* text = View.Render->Sprite_Get(version.TextSprite);
  const int32_t width = text != nullptr ? GUI_Round(text->Width) : 0;
  const int32_t height = text != nullptr ? GUI_Round(text->Height) : 0;
  // Right-aligned from the width of the rendered text. With text 60 by 12, the label starts at
  // GuiWidth - 66 and its background at GuiWidth - 72, 72 wide and 20 high, which ends exactly at
  // the screen's right edge. A missing text sprite counts as size 0.
  version.X = GuiWidth - 6 - width, version.Y = 4;
  DrawBackground(4, version.X - 6, version.Y - 4, width + 12, height + 8, kLabelAlpha);
  version.Draw(layer);
}
