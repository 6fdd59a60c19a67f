#pragma once
// The scenario loading screen and the thread behind it. Every way into a running game passes here:
// a new scenario from the scenario list, the next scenario of a campaign, a saved game (also the
// restart of a scenario). The thread reads the scenario or the save into the game session, starts
// the campaign, writes the restart copy of a new scenario and rebuilds the map screen's derived
// data; the screen hands over to the map once the thread is done and the renderer's queued objects
// are made. What the map screen and its panels rebuild comes in through the hooks below (empty:
// nothing).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TGUI_Window;
class TGUI_GraphicWindow;
struct TGameSession;
struct TUnit;
struct TMapStory;

// The ways into a game the thread takes.
enum class TStartMode : uint8_t { None, NewScenario, Transfer, SavedGame };

struct TScenarioStartHooks {
  // The campaign's next scenario file when the running one ended with a link to it; empty: none.
  std::function<std::string()> NextScenario;
  // Forgets the ended scenario and its link (after a transfer has started the next one).
  std::function<void()> ClearScenarioEnd;
  // The map scene's overlays, after the campaign has started.
  std::function<void()> AddOverlays;
  // The map camera at its start: the player's army looked at from its distance; no target building.
  std::function<void()> ResetCamera;
  // The map's current speed (kept in the restart copy); empty: 1.
  std::function<float()> MapSpeed;
  // After a successful start, in this order: the companions panel, the journal's quests, the map
  // image with its minimap markers (the camera kept), the map screen's GUI quad, name plates and
  // state, the camp's skill buttons; then the saved speed when above 0.
  std::function<void()> UpdateCompanions, ResetJournalQuests, RenderMapImage, BuildMapScreen,
      InitSkillButtons;
  std::function<void(float speed)> SetMapSpeed;
  // At the hand-over to the map: the player army's formation, the camp's army panel.
  std::function<void()> HandOver;
  // The window shown at the hand-over; nil: the loader's "Map".
  TGUI_Window* MapWindow = nullptr;
  // Where a refused start goes back to (nil: the loader's scenario list, main menu).
  TGUI_Window *ListWindow = nullptr, *MenuWindow = nullptr;
};
extern TScenarioStartHooks ScenarioStartHooks;

// The game a start works on; nil: GameSession().
extern TGameSession* ScenarioStart_Session;
// The campaign's seed of a new game (0 draws one).
extern int32_t ScenarioStart_Seed;
// What the last run of the thread did: its mode and whether it succeeded.
extern TStartMode ScenarioStart_LastMode;
extern bool ScenarioStart_Succeeded;
// Set when a save load was asked for over a running map (the map is then shown again on failure).
extern bool ScenarioStart_FromMap;

// Expected steps of a start: the size code's cells (388, 584, 820, 1412, 2200; 0 for any other
// code) plus 3 per army.
int32_t LoadProgress_Total(int32_t sizeCode, int32_t armies);
// The text, cut to its first 53 characters when longer, followed by the time in decimal.
std::string Text_UniqueName(std::string_view text, uint32_t timeMs);
std::string Text_UniqueName(std::string_view text);
// The next campaign scenario's file as the scenario data names it: only a plain file name (no
// folder separator, no "..", no drive) is taken; empty when refused.
bool Scenario_IsPlainFileName(std::string_view name);
// The scenarios folder of a data root: programFolder + "Scenarios\" for an empty root or "\", else
// programFolder + root + "Scenarios\".
std::string Scenario_FolderOfRoot(std::string_view programFolder, std::string_view root);
// The portrait picture of a named character: "NotModel.DDS" without a model, else the model's
// picture (with the equipment variant of a duke), "Empty.DDS" when that file is missing. folder
// is the portraits' folder; exists tells whether a file is there.
std::string Portrait_FileFor(const TUnit& character, const TUnit& type, const std::string& folder,
                             const std::function<bool(const std::string&)>& exists);

// The thread's whole work, without the thread: the mode chosen from the pending load, the ended
// campaign scenario and the chosen row; false when the scenario or save was refused.
bool Scenario_Start(TGameSession& session);
// The thread: Scenario_Start between the renderer's queued-creation switch, StartState 1 then 3.
void Scenario_StartThread();
// Joins a thread still running (shut-down, tests).
void Scenario_JoinThread();

// One emitter per sound of the scenario's map: position and its night and day loop slots.
struct TMapAmbienceEmitter {
  float X = 0, Y = 0, Z = 0;
  int32_t NightSound = -1, DaySound = -1;
};
void MapAmbience_Free();
void MapAmbience_Create();
const std::vector<TMapAmbienceEmitter>& MapAmbience();

TGUI_GraphicWindow* ScenarioLoading_CreateWindow();
void ScenarioLoading_BuildWindow(TGUI_GraphicWindow& window);
void ScenarioLoading_WindowProc(int32_t code, TGUI_Window* window);
TGUI_GraphicWindow* ScenarioLoading_Window();
// The transfer screen's work on its thread: a start, its progress copied into the transfer's.
struct TScenarioStartProgress;
void ScenarioStart_RunForTransfer(TScenarioStartProgress& progress);
// Shut-down: the thread joined, the four screens of a new game freed before the renderer goes.
void ScenarioStart_FreeScreens();
