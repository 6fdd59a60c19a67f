#pragma once
// The map screen: the main loop of the running game. Each active frame runs the command queue,
// the overlay and the keys on the main thread, then draws the "MAP" scene on the main thread (the
// device is its) while the render worker Map_RenderThread runs the campaign step; after the
// hand-back the frame applies the step to the display.
#include <array>
#include <cstdint>
#include <functional>

#include "game/Map/MapState.h"

class TGUI_Window;
class TGUI_GraphicWindow;
struct TGameSession;

extern TGUI_GraphicWindow* Map_Window;

// Screens built elsewhere that the map opens or calls; empty: nothing happens.
struct TMapScreenLinks {
  std::function<void()> ShowBattleLoading;             // hide the map, show the battle loading screen
  std::function<void(int32_t building)> OpenBuilding;  // the building screen of the hero's building
  std::function<void()> ClearCurrentBuilding;          // the building screen forgets its building
  std::function<void()> CheckStoryEvents;              // the story-event check (starts an event)
  std::function<bool()> StoryBlocksStep;  // a story event is current without a battle, or the end
  std::function<void()> SetDayDial;       // the day dial's quad and angle
  std::function<void()> MinimapOnShow;    // the journal minimap placed into the scroll
  std::function<void()> TakeAmbience;     // MapAmbientEmitters from the scenario's sound map
  // Draws "MAP" on the main thread; empty: the scene of the renderer by that name, if any.
  std::function<void(bool pickingPasses)> RenderScene;
  std::function<void()> CopyPickingTargets;  // picking targets into their readable copies
  std::function<void()> ClearEventHold;
  // Both sides' battle records for the opponent (an army, or a building negated), the camera's
  // motions stopped.
  std::function<void(int32_t opponent)> PrepareBattle;
  std::function<void()> ShowAssault;                              // the assault prompt
  std::function<void(int32_t time)> AnimateObjects;               // the map's animated buildings and objects
  std::function<void(TGUI_GraphicWindow& window)> CreateWidgets;  // handlers, sprites, scroll
  std::function<void()> DrawCovered;                              // the overlay while a pop-up covers the map
  // Main thread, the worker idle, before the frame's commands: work of the start that needs the
  // device (the buildings' cells of the passability).
  std::function<void()> FinishStart;
};
extern TMapScreenLinks MapScreenLinks;

// The input's and the overlay's part of the frame; empty: nothing.
struct TMapFrameLinks {
  std::function<void()> DrawOverlay;
  std::function<void()> Keys;                  // shortcuts, F5, autosave, F8, F1
  std::function<void(bool pick)> Pointer;      // camera animation; picking and click when pick
  std::function<void()> BuildPath, ClearPath;  // the hero's drawn path
  std::function<void(bool suspend)> StopArmy;
  std::function<void()> UpdateLabels;     // time, date, top bar
  std::function<void()> FollowHero;       // trim the path, camera on the hero, clamped
  std::function<bool()> CameraAnimating;  // a turn or zoom animation runs
  std::function<void(uint32_t point)> RememberFreePoint;
  std::function<int32_t()> TargetBuilding;  // MapTargetBuilding
  // The hero's target army moved: true when it did (the new target point taken).
  std::function<bool(int32_t army)> RetargetHero;
  // The hero's march to the point with the army or building as target; true when he got a path.
  std::function<bool(const std::array<float, 3>& point, int32_t army, int32_t building)> StartMarch;
  std::function<void(bool on)> SetPause;
  std::function<void(float speed)> SetSpeed;
  std::function<void()> ResetInput;  // camera drag, motions, clamp, click
  std::function<void(int64_t gameClock)> ResetAutosave;
};
extern TMapFrameLinks MapFrameLinks;

// Fills the frame's links with the game's input and overlay (Map_CreateWindow calls it).
void Map_BindScreenParts();
// The hero's march follows his target army where it moved: true when it did (the new target point
// taken). The campaign's step calls it, in the game and in a replay of its decisions.
bool Map_RetargetHero(int32_t army);
// Loader thread: the window from "Map.ini" with its handlers, the sprites, the events and the
// render worker.
TGUI_GraphicWindow* Map_CreateWindow();
void Map_WindowProc(int32_t code, TGUI_Window* window);
// The worker's loop: waits for the frame event, runs the campaign step, signals done.
void Map_RenderThread();
// Starts the worker once (Map_CreateWindow does); tests start it on their own session.
void Map_StartWorker(TGameSession& session);
// Ends and joins the worker (program end, tests).
void Map_StopWorker();
// Frees the map window and its widgets (at shut-down, before the renderer goes).
void Map_FreeWindow();
bool Map_WorkerRunning();
// Ready for a new, loaded or transferred scenario: paused, speed 1, picking requested.
void Map_ResetState();
// Starts the battle against the first valid pending entry; true when a battle (or the assault
// prompt) started.
bool Map_BattleStart();
// Whether arriving at the building leads somewhere: kind 2 hostile with defenders, kind 1
// enterable march target.
bool Map_BuildingEntryCheck(int32_t building, int32_t& kind);

// The game the map runs: the bound session, else GameSession(). Tests bind their own (nil unbinds).
TGameSession& Map_Session();
void Map_BindSession(TGameSession* session);

// One active frame of the map (steps 1-16); Map_WindowProc runs it on GUI_WND_ACTIVE.
void Map_Frame();
// The game-time step of a frame of that length from the speed, the queue's march and free flow
// and a running wait (see MapCommands.h); may end the wait. Sets MapNormalStep.
int64_t Map_ComputeStep(int32_t frameTime, int32_t now);
// The campaign step of this frame on the session: clock, re-plans, every army's move and
// contact, ambient. Runs on the render worker during the overlap.
void Map_CampaignStep(TGameSession& session);
// The same step of the given game-time ticks (waiting: a game-time wait ran when it was computed);
// the decision log's replay runs this.
void Map_CampaignStepBy(TGameSession& session, int64_t step, bool waiting);
// rint(80 / speed x 10000).
int64_t Map_ClockDivisor(float speed);
