/*
 * Runs the map screen's frame and the campaign's time. Map_WindowProc calls Map_Frame while the
 * window is active; the frame handles commands, notices, events and input, then a worker thread
 * advances the campaign while the main thread draws. They meet through MapFrameEvent and
 * MapDoneEvent, and MapRenderBusy marks the overlap, in which figures are marked stale instead of
 * rebuilt. Afterwards the main thread puts MapStep and MapPathAction onto the display.
 * Map_CreateWindow binds the screen's links before it makes the widgets and starts the worker;
 * Map_StopWorker joins that thread again.
 */
#include "game/Map/MapScreen.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "campaign/ArmiesInBuildings.h"
#include "campaign/ArmyMovement.h"
#include "campaign/CampaignClock.h"
#include "campaign/CampaignDriver.h"
#include "campaign/Contacts.h"
#include "campaign/Encounters.h"
#include "campaign/PathGrid.h"
#include "campaign/Relations.h"
#include "campaign/StrategicPlan.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "game/Front/FrontWindows.h"
#include "game/Shell/DecisionLog.h"
#include "game/Front/PendingBattles.h"
#include "game/Map/AssaultPrompt.h"
#include "game/Map/MapCommands.h"
#include "game/Map/MapInput.h"
#include "game/Map/MapOverlay.h"
#include "game/Map/MapScene.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/InfoPopups.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Support/SupportRender.h"
#include "landscape/Light.h"
#include "landscape/Render/MapPipe.h"
#include "platform/System/CodePage.h"
#include "platform/System/MessageBox.h"

TGUI_GraphicWindow* Map_Window = nullptr;
TMapScreenLinks MapScreenLinks;
TMapFrameLinks MapFrameLinks;

namespace {

// The time constant of the campaign model's clock: game minutes x 10000 per 30000 units.
constexpr double ClockTimeConstant = 30000.0;
// While the worker has not answered, the frame looks this often whether it is still there.
constexpr uint32_t DoneWaitSliceMs = 50;

// Owns the window; Map_Window is a plain pointer to it and must be cleared before it is destroyed.
std::unique_ptr<TGUI_GraphicWindow> OwnWindow;
std::thread Worker;
// True from just before the thread starts until its loop ends. The drawing side reads it to decide
// whether a done event can still come.
std::atomic<bool> WorkerAlive{false};
std::atomic<bool> WorkerQuit{false};
// Guards WorkerError and WorkerErrorShown, which the worker and the main thread both touch.
std::mutex WorkerErrorLock;
std::string WorkerError;  // the failure of the last step, shown once by the main thread
bool WorkerErrorShown = false;

TGameSession& Game() { return Map_Session(); }

T3D_Render* Render() { return SupportRender().Render.get(); }

// Calls a link if it is bound and does nothing otherwise, so the frame also runs with parts of the
// screen left out.
template <typename F, typename... Args>
void Call(const F& hook, Args&&... args) {
  if (hook) hook(std::forward<Args>(args)...);
}

bool HeroHasPath(const TCampaignState& state) {
  const auto& trackers = state.Paths.ArmyTrackerTable;
  return !trackers.empty() && trackers[0].PathLength > 0;
}

// Buildings count from 1, and the text table may be shorter than the count, so both limits are
// checked before a name is read.
bool BuildingKnown(const TGameSession& game, int32_t b) {
  return b >= 1 && b <= game.State.BuildingCount && size_t(b) < game.Map.BuildingTexts.size();
}

bool ArmyKnown(const TGameSession& game, int32_t a) {
  return a >= 1 && a <= game.State.ArmyCount && size_t(a) < game.Map.ArmyTexts.size();
}

std::u16string BuildingName(const TGameSession& game, int32_t b) {
  return Narrow_ToWide(game.Map.BuildingTexts[size_t(b)].Name);
}

std::u16string ArmyName(const TGameSession& game, int32_t a) {
  return Narrow_ToWide(game.Map.ArmyTexts[size_t(a)].Name);
}

// One notice as a building notice at the owner; false when it names nothing on the map.
bool ShowNotice(const TGameSession& game, const TNotice& notice, TGUI_Object* owner) {
  // The meaning of the keys depends on the kind: for a taken building Key2 is the building, for an
  // attacked garrison it is the attacking army. Both indexes are checked before the names are
  // fetched.
  switch (notice.Kind) {
    case NoticeBuildingTaken:
      if (!BuildingKnown(game, notice.Key2) || !ArmyKnown(game, notice.Key1)) return false;
      Hints_BuildingNotice(BuildingName(game, notice.Key2), ArmyName(game, notice.Key1), -1, owner);
      return true;
    case NoticeBuildingTakenBy:
      if (!BuildingKnown(game, notice.Key2) || !BuildingKnown(game, notice.Value)) return false;
      Hints_BuildingNotice(BuildingName(game, notice.Key2), BuildingName(game, notice.Value), -1, owner);
      return true;
    case NoticeGarrisonAttacked:
      if (!BuildingKnown(game, notice.Key1) || !ArmyKnown(game, notice.Key2)) return false;
      Hints_BuildingNotice(BuildingName(game, notice.Key1), ArmyName(game, notice.Key2), 0, owner);
      return true;
    default:
      return false;
  }
}

// Step 3: the building notices of the last steps at the castles label, then the hints.
void ShowNotices() {
  // While something hides the map or holds the player's input, the notices stay in the list and
  // appear in a later frame.
  if (MapNoticesOff || !MapInputEnabled || MapFadeOn || MapBarsOn || MapPictureOn || MapWaitActive) return;
  TGameSession& game = Game();
  TGUI_Object* owner = Map_Window != nullptr ? Window_FindWidget(*Map_Window, "c_Castles") : nullptr;
  for (const TNotice& notice : game.Outcome.Notices)
    if (!ShowNotice(game, notice, owner))
      std::fprintf(stderr, "Map: notice of kind %d naming %d, %d, %d is not on the map, skipped\n",
                   notice.Kind, notice.Key1, notice.Key2, notice.Value);
  // Emptied after the loop, with the skipped notices too, so a bad one is reported once and not in
  // every frame.
  game.Outcome.Notices.clear();
  Hints_DrawAll();
}

// Step 7: story events, pending battles, the building the hero stands in, the keys.
void RunEventsAndKeys() {
  TGameSession& game = Game();
  if (Event_CheckDue) {
    // Cleared before the check, so that a request raised inside it survives for the next frame.
    Event_CheckDue = false;
    Call(MapScreenLinks.CheckStoryEvents);
    Call(MapScreenLinks.SetDayDial);
  }
  if (MapScreenLinks.StoryBlocksStep && MapScreenLinks.StoryBlocksStep()) return;
  if (BattleQueue_Any() && Map_BattleStart()) return;
  const TCampaignState& state = game.State;
  if (!state.ArmyTable.empty()) {
    const int32_t building = state.ArmyTable[0].Building;
    int32_t kind = 0;
    if (building > 0 && MapFrameLinks.TargetBuilding && building == MapFrameLinks.TargetBuilding() &&
        Map_BuildingEntryCheck(building, kind)) {
      // Kind 2, a hostile building with a garrison, opens nothing but still ends the routine
      // before the keys.
      if (kind == 1) Call(MapScreenLinks.OpenBuilding, building);
      return;
    }
  }
  if (MapInputEnabled) Call(MapFrameLinks.Keys);
}

void ReportWorkerError() {
  std::string text;
  {
    std::lock_guard<std::mutex> guard(WorkerErrorLock);
    if (WorkerError.empty() || WorkerErrorShown) return;
    WorkerErrorShown = true;
    // Copied so that the message box opens after the lock is released; a worker recording a
    // failure would otherwise wait for the player to close it.
    text = WorkerError;
  }
  if (Map_Window != nullptr)
    Platform_MessageBox("Main AI Error", text, true);
  else
    std::fprintf(stderr, "Main AI Error: %s\n", text.c_str());
}

// The worker's part of a frame: the campaign step, any failure kept for the main thread.
void WorkerStep() {
  try {
    Map_CampaignStep(Game());
  } catch (const std::exception& failure) {
    std::lock_guard<std::mutex> guard(WorkerErrorLock);
    if (WorkerError.empty()) WorkerError = failure.what();
  } catch (...) {
    std::lock_guard<std::mutex> guard(WorkerErrorLock);
    if (WorkerError.empty()) WorkerError = "unknown failure of the campaign step";
  }
}

// Steps 11-13: the worker steps the campaign while this thread draws "MAP"; the done event
// ends the overlap. Without a worker the step follows the drawing here.
void DrawBesideStep() {
  const bool picking = MapPickState.load() == 3;
  // Set before the worker is woken, so that figure updates asked for by the step are deferred from
  // its very start.
  MapRenderBusy = true;
  const bool worker = WorkerAlive.load();
  if (worker) MapFrameEvent.Set();
  if (MapScreenLinks.RenderScene) {
    MapScreenLinks.RenderScene(picking);
  } else if (T3D_Render* render = Render()) {
    if (T3D_Scene* scene = render->Scene_Find("MAP")) {
      // The two picking passes are switched on for this one frame; their targets are copied at the
      // next frame's start.
      if (picking) {
        scene->RenderPass_Enable("CP_XYZ", true);
        scene->RenderPass_Enable("CP_INDEX", true);
      }
      scene->Render(true);
      if (picking) {
        scene->RenderPass_Enable("CP_XYZ", false);
        scene->RenderPass_Enable("CP_INDEX", false);
      }
    }
  }
  // State 4 tells the next Map_Frame that fresh picking images wait to be copied.
  if (picking) MapPickState = 4;
  if (worker) {
    // Never wait on a worker that has ended: its done event would never come.
    while (!MapDoneEvent.Wait(DoneWaitSliceMs))
      if (!WorkerAlive.load()) break;
  } else if (MapStepAllowed) {
    // The busy flag is still set here, so a step without a worker defers its figure updates just
    // as a worker's step does.
    WorkerStep();
  } else {
    MapStep = 0;
  }
  // Dropped once the step is over, and before the error report, which may open a message box.
  MapRenderBusy = false;
  ReportWorkerError();
}

// Step 14: what the step produced, onto the display.
void ApplyStep() {
  TGameSession& game = Game();
  TCampaignState& state = game.State;
  // The step cannot touch the path markers itself; it leaves 1 to build them or 2 to clear them.
  // The action is reset at once, so each request is carried out a single time.
  if (MapPathAction == 1) Call(MapFrameLinks.BuildPath);
  if (MapPathAction == 2) Call(MapFrameLinks.ClearPath);
  MapPathAction = 0;
  if (Render() != nullptr) Light_SetTimeOfDay(GameLight(), state.GameClock);
  Call(MapFrameLinks.UpdateLabels);
  if (state.ContactArmy > 0) {
    Event_CheckDue = true;
    // The army the player was chasing has been met, so the march ends.
    if (state.ContactArmy == game.Context.PlayerTargetArmy) Call(MapFrameLinks.StopArmy, false);
  }
  if (state.ArmyTable.empty()) return;
  const TGameArmy& hero = state.ArmyTable[0];
  if (hero.Building > 0) return;
  const TMapState& map = game.Map;
  const int32_t x = hero.CellX, z = hero.CellY;
  // The cell indexes the vertex grid below, so one off the grid must stop here.
  if (x < 0 || z < 0 || x >= Map_GridSide || z >= Map_GridSide) return;
  if (map.MapVertices(x, z).MoveCost > 0) {
    // The cell is packed with z in the upper 16 bits and x in the lower: x = 5, z = 3 gives
    // 0x00030005. Map_ResetState packs it the same way.
    Call(MapFrameLinks.RememberFreePoint, (uint32_t(uint16_t(z)) << 16) | uint16_t(x));
    Call(MapScreenLinks.ClearCurrentBuilding);
  }
}

// Step 15: the camera follows a marching hero; game time runs or stops with the pause mode.
void FollowAndPickState() {
  const bool path = HeroHasPath(Game().State);
  const bool animating = MapFrameLinks.CameraAnimating && MapFrameLinks.CameraAnimating();
  if (path) {
    Call(MapFrameLinks.FollowHero);
    MapPickState = 1;
    // The moved mark is left set by a march, so the first frame without a path takes the pick
    // state from 1 through 2 to 3.
    MapCameraMoved = MapSceneRefresh = Event_CheckDue = true;
    MapClockStart = MapLastClock;
  } else {
    Call(MapFrameLinks.ClearPath);
    // A wait or free flow makes game time run even in pause mode.
    const bool flowing = MapWaitActive || MapFreeFlow;
    if (MapPauseMode && !flowing) {
      // 0 stops the clock: Map_CampaignStep then makes a step of 0.
      MapClockStart = 0;
    } else {
      MapClockStart = MapLastClock;
      Event_CheckDue = true;
    }
    if (MapCameraMoved) MapPickState = 2;
    if (MapCameraMoved || animating || !MapPauseMode || flowing) MapSceneRefresh = true;
    MapCameraMoved = false;
  }
  // With a still camera, 2 becomes 3 in the same call. The next frame draws the picking passes and
  // the one after copies them, so clicks work again two frames after the camera stops.
  if (!path && !animating && MapPickState.load() == 2) MapPickState = 3;
}

// Fade commands: the hero is not drawn under the black.
void SetHeroAlive(bool alive) {
  TCampaignState& state = Game().State;
  if (state.ArmyTable.empty()) return;
  // Logged before the change, with the clock at which a replay must repeat it.
  DecisionLog_Line("alive", state.GameClock, int32_t(alive));
  state.ArmyTable[0].Alive = alive ? 1 : 0;
  // Hiding needs no rebuild, since the model and animation loops skip an army that is not alive;
  // showing him again does.
  if (alive) Map_RequestArmyUpdate(HeroArmy);
}

// A scripted march's target point by its kind; false (with one error line) for a bad index.
bool ScriptedTarget(int32_t kind, int32_t index, std::array<float, 3>& point, int32_t& army,
                    int32_t& building) {
  TGameSession& game = Game();
  const TCampaignState& state = game.State;
  const TMapState& map = game.Map;
  army = building = 0;
  switch (kind) {
    case 1:
      if (index < 1 || index > state.BuildingCount || size_t(index) >= map.MapBuildings.size()) break;
      building = index;
      point = {float(map.MapBuildings[size_t(index)].X), 0.0f, float(map.MapBuildings[size_t(index)].Z)};
      return true;
    case 2:
      if (index < 1 || index > map.MapPointCount || size_t(index) >= map.MapPoints.size()) break;
      point = {float(map.MapPoints[size_t(index)].X), 0.0f, float(map.MapPoints[size_t(index)].Z)};
      return true;
    case 3:
      if (index < 1 || index > state.ArmyCount || size_t(index) >= state.ArmyTable.size()) break;
      army = index;
      point = {state.ArmyTable[size_t(index)].Position[0], 0.0f, state.ArmyTable[size_t(index)].Position[2]};
      return true;
    default:
      break;
  }
  std::fprintf(stderr, "Map: scripted march to target %d of kind %d is not on the map, skipped\n", index,
               kind);
  return false;
}

// Type 11's start: the old target forgotten and the new one taken; a building sent to is the march
// target, so that the hero's arrival opens it as a clicked one does. No march to the building the
// hero already stands in (the entry check opens it).
bool StartScriptedMarch(int32_t kind, int32_t index) {
  TGameSession& game = Game();
  Map_ForgetMarchTarget();
  std::array<float, 3> point{};
  int32_t army = 0, building = 0;
  if (!ScriptedTarget(kind, index, point, army, building)) return false;
  // Set even if the march below does not start: a hero already inside the building needs the
  // target for the entry check.
  game.Context.PlayerTargetArmy = army;
  MapTargetBuilding = building;
  if (building > 0 && !game.State.ArmyTable.empty() && game.State.ArmyTable[0].Building == building)
    return false;
  return MapFrameLinks.StartMarch && MapFrameLinks.StartMarch(point, army, building);
}

}  // namespace

TGameSession* MapBoundSession = nullptr;

// The bound session wins, and the program's own one is the fallback, so the routines here also
// work on a session handed to Map_StartWorker.
TGameSession& Map_Session() { return MapBoundSession != nullptr ? *MapBoundSession : GameSession(); }

void Map_BindSession(TGameSession* session) { MapBoundSession = session; }

// Speed 1 gives 800000 and speed 2 gives 400000; a smaller divisor makes a longer step. The speed
// must be above 0.
int64_t Map_ClockDivisor(float speed) { return std::llrint(80.0 / double(speed) * 10000.0); }

// Returns how far the clock goes in this frame, in game minutes times 10000. A wait is paced by
// real time from its start to its end; a scripted march or free flow uses the fixed rate of speed
// 1; otherwise the chosen speed counts. It may also end the wait and move the clock, so it must be
// called once per step.
int64_t Map_ComputeStep(int32_t frameTime, int32_t now) {
  TCampaignState& state = Game().State;
  MapNormalStep = true;
  if (MapWaitActive && !MapFreeFlow) {
    MapNormalStep = false;
    // A wait of one game minute is not spread over frames: it ends here with a token step.
    if (MapWaitLength == 10000) {
      MapWaitActive = false;
      MapSceneRefresh = true;
      return 10;
    }
    int64_t step;
    const int64_t elapsed = int64_t(now) - MapWaitStart;
    if (elapsed >= MapWaitDuration) {
      // The real time is used up, so the clock jumps to one game minute before the end and the
      // last minute is walked as a normal step.
      state.GameClock = MapWaitEnd - 10000;
      step = 10000;
    } else {
      const double left = 1.0 - double(elapsed) / double(MapWaitDuration);
      // Aims at the clock that fits the share of real time passed. With length 600000, duration
      // 2000, 100 elapsed and the clock at MapWaitEnd - 600000, left is 0.95 and the step 600000 -
      // 570000 = 30000, three game minutes.
      step = std::llrint(double(MapWaitEnd) - left * double(MapWaitLength) - double(state.GameClock));
      // The lower limit keeps the clock moving forward. The upper one matters to
      // Map_CampaignStepBy, which leaves out the armies' moves for a waiting step of 100000.
      step = std::clamp<int64_t>(step, 10, 100000);
    }
    if (state.GameClock + step >= MapWaitEnd) {
      // Cut so that the wait ends exactly on MapWaitEnd and not past it.
      step = MapWaitEnd - state.GameClock;
      MapWaitActive = false;
      MapSceneRefresh = true;
    }
    return step;
  }
  if (MapCommand_HeadIsMarch() || MapFreeFlow)
    return std::llrint(double(frameTime) / 80.0 / ClockTimeConstant * 1e8);
  const int64_t divisor = MapClockDivisor > 0 ? MapClockDivisor : 800000;
  return std::llrint(double(frameTime) / double(divisor) / ClockTimeConstant * 1e12);
}

void Map_CampaignStep(TGameSession& game) {
  if (MapClockStart <= 0) {
    MapStep = 0;
    return;
  }
  // Read before the step is computed, because Map_ComputeStep clears the flag in the wait's last
  // step.
  const bool waiting = MapWaitActive;
  MapStep = Map_ComputeStep(MapFrameTime, MapLastClock);
  Map_CampaignStepBy(game, MapStep, waiting);
}

// Carries out a step of given length, without the pacing by real time: the clock advances first,
// then armies are replanned, moved and checked for contacts. It usually runs on the worker, so
// results for the display are left in MapStep, MapPathAction and the pending battle fields.
void Map_CampaignStepBy(TGameSession& game, int64_t step, bool waiting) {
  TCampaignState& state = game.State;
  TStrategicAI& ai = game.Strategic;
  TCampaign& campaign = game.Campaign;
  // Stored again because a caller may come here directly, and the model and animation updates read
  // it after the step.
  MapStep = step;
  // The clock before the advance: a wait's end sets it when the step is computed.
  GameSession_LogMilliseconds(game);
  DecisionLog_Line("step", state.GameClock, step, int32_t(waiting));
  GameClock_Advance(campaign, MapStep);
  if (!waiting || MapStep < 100000) {
    // New plans can change the hero's route, so his path markers are rebuilt.
    if (state.PendingReplans > 0 && AI_ReplanArmies(ai)) MapPathAction = 1;
    for (int32_t a = 0; a <= state.ArmyCount && size_t(a) < state.ArmyTable.size(); ++a) {
      // A standing hero waits for the player's order: the path-less move would plan him like a
      // computer army.
      if (a == HeroArmy && !Army_HasPath(state, HeroArmy)) continue;
      // The contact check follows an actual move, so an army that stayed where it was does not
      // report the same contact again.
      if (!AI_Army_Active(ai, a) || !Army_Move(ai, a, MapStep)) continue;
      const int32_t code = Army_CheckContact(campaign, a);
      switch (code) {
        case ContactBattle:
        case ContactAssault:
        case 5:
        case ContactDefended:
          if (a == HeroArmy) {
            if (!state.ContactList.empty()) {
              // The hero is army 0 and moves first. Armies after him report through the same state
              // fields, so his contacts and siege data are copied out before they can be
              // overwritten.
              PendingBattleQueue = state.ContactList;
              PendingSiegeInfo = state.SiegeInfo;
              PendingAssault = code != ContactBattle;
            }
          } else if (std::find(state.ContactList.begin(), state.ContactList.end(), HeroArmy) !=
                     state.ContactList.end()) {
            BattleQueue_Add(a);
            PendingSiegeInfo = state.SiegeInfo;
          } else {
            AI_ResolveEncounter(ai.Units, game.Outcome, game.Driver.Fight, a);
          }
          break;
        case ContactUndefended:
          // The building met is the contact list's first entry; the army stands at its gate, not in it.
          if (!state.ContactList.empty() && state.ContactList.front() < 0)
            Building_ChangeOwner(ai.Units, game.Outcome.Notices, a, -state.ContactList.front(), 0);
          break;
        case ContactEnter:
          // The hero is not moved in here; his entry goes through Map_BuildingEntryCheck in the
          // frame.
          if (a != HeroArmy) AI_Army_MoveInBuilding(ai, a);
          break;
        default:
          break;
      }
      if (a != HeroArmy) continue;
      const int32_t target = game.Context.PlayerTargetArmy;
      if (target > 0 && size_t(target) < state.ArmyTable.size() && MapFrameLinks.RetargetHero) {
        // The chased army has moved, so the hero's path is planned anew. If no path is found,
        // action 2 has the old markers cleared.
        if (MapFrameLinks.RetargetHero(target)) MapPathAction = AI_Army_PlanPath(ai, HeroArmy) ? 1 : 2;
      }
    }
  }
  Map_SetAmbient(true);
  // Puts back the siege data of the waiting battle, which Map_BattleStart reads to decide on the
  // assault prompt.
  if (!PendingBattleQueue.empty()) state.SiegeInfo = PendingSiegeInfo;
}

void Map_Frame() {
  Call(MapScreenLinks.FinishStart);
  MapCommand_Run();
  Call(MapFrameLinks.DrawOverlay);
  ShowNotices();
  const bool timeRuns = MapCommand_TimeRuns();
  if (Map_Window != nullptr) Console_Draw();
  // The picking images drawn in the last frame are copied before the pointer part runs below,
  // which needs them for its clicks.
  if (MapPickState.load() == 4) {
    if (MapScreenLinks.CopyPickingTargets) {
      MapScreenLinks.CopyPickingTargets();
    } else if (T3D_Render* render = Render()) {
      const TMapPipe& pipe = GameMapPipe();
      if (pipe.PickXYZTarget >= 0) render->Texture_GetRenderTargetData(pipe.PickXYZTarget, pipe.PickXYZCopy);
      if (pipe.PickIndexTarget >= 0)
        render->Texture_GetRenderTargetData(pipe.PickIndexTarget, pipe.PickIndexCopy);
    }
    MapPickState = 0;
  }
  if (!MapSuspended && timeRuns) RunEventsAndKeys();
  // Asked again instead of reusing the test above, because an event, a battle or a key may just
  // have suspended the map. The worker reads the result, so it must be settled before the drawing
  // starts.
  MapStepAllowed = !MapSuspended && timeRuns;
  if (MapStepAllowed) {
    CursorKind = 1;
    Call(MapFrameLinks.Pointer, MapPickState.load() == 0);
  }
  // Taken before MapLastClock moves on. Both values feed Map_ComputeStep on the worker, so they
  // are set before it is woken.
  MapFrameTime = Clock_GetTime(true) - MapLastClock;
  MapLastClock = Clock_GetTime(false);
  if (!MapStepAllowed) MapStep = 0;
  DrawBesideStep();
  // MapClockStart is tested before FollowAndPickState changes it, so the display is updated for
  // the step that was really made.
  if (MapStepAllowed && MapClockStart > 0) ApplyStep();
  if (MapStepAllowed) FollowAndPickState();
  Call(MapScreenLinks.AnimateObjects, Clock_GetTime(false));
  // From here the worker is idle again, and the figures it marked stale can be rebuilt safely with
  // the device.
  MapArmies_UpdateModels(MapStep);
  Map_UpdateScene();
  MapArmies_Animate(MapStep);
}

// The worker's loop, which steps the campaign rather than drawing. Each frame event is answered by
// one done event, even when no step is allowed, or the main thread would go on waiting.
void Map_RenderThread() {
  while (!WorkerQuit.load()) {
    if (!MapFrameEvent.Wait()) break;
    // Map_StopWorker wakes the thread with the same event, so the quit flag is looked at before a
    // step is begun.
    if (WorkerQuit.load()) {
      MapDoneEvent.Set();
      break;
    }
    if (MapStepAllowed)
      WorkerStep();
    else
      MapStep = 0;
    MapDoneEvent.Set();
  }
  // Releases a main thread still waiting in DrawBesideStep, whichever way the loop ended.
  WorkerAlive = false;
}

void Map_StartWorker(TGameSession& session) {
  // The session is bound even if the worker already runs, so its next step works on the new one.
  Map_BindSession(&session);
  if (WorkerAlive.load()) return;
  WorkerQuit = false;
  MapFrameEvent.Reset();
  MapDoneEvent.Reset();
  // Set before the thread exists, so a frame drawn right after the start already hands its step
  // over.
  WorkerAlive = true;
  Worker = std::thread(Map_RenderThread);
}

void Map_FreeWindow() {
  Map_Window = nullptr;
  OwnWindow.reset();
}

void Map_StopWorker() {
  if (Worker.joinable()) {
    // The flag comes before the event: a worker woken first could miss it and go back to waiting,
    // and the join would never end.
    WorkerQuit = true;
    MapFrameEvent.Set();
    Worker.join();
  }
  WorkerAlive = false;
  MapFrameEvent.Reset();
  MapDoneEvent.Reset();
  // The next worker starts without an old failure, and its first one will be shown again.
  std::lock_guard<std::mutex> guard(WorkerErrorLock);
  WorkerError.clear();
  WorkerErrorShown = false;
}

bool Map_WorkerRunning() { return WorkerAlive.load(); }

// Prepares the screen for a new or loaded game: time stopped, speed 1, no battles or path action
// pending. It touches what the worker uses, so no step may be running.
void Map_ResetState() {
  TGameSession& game = Game();
  TCampaignState& state = game.State;
  Call(MapFrameLinks.ResetInput);
  // Asks for picking images in the first frame, so that the ground can be clicked without moving
  // the camera first.
  MapPickState = 3;
  MapClickPending = false;
  PendingBattleQueue.clear();
  if (!state.ArmyTable.empty()) {
    state.ArmyTable[0].Alive = 1;
    const TGameArmy& hero = state.ArmyTable[0];
    Call(MapFrameLinks.RememberFreePoint, (uint32_t(uint16_t(hero.CellY)) << 16) | uint16_t(hero.CellX));
  }
  Event_CheckDue = true;
  if (Render() != nullptr) Light_SetTimeOfDay(GameLight(), state.GameClock);
  MapArmies_Animate(0);
  MapSceneRefresh = true;
  Map_UpdateScene();
  // Game time stands until the player or a command starts it.
  MapClockStart = 0;
  MapStep = 0;
  MapPathAction = 0;
  if (MapFrameLinks.SetPause) {
    MapFrameLinks.SetPause(true);
  } else {
    MapPauseMode = true;
  }
  Call(MapFrameLinks.UpdateLabels);
  if (MapFrameLinks.SetSpeed) {
    MapFrameLinks.SetSpeed(1.0f);
  } else {
    MapSpeed = 1.0f;
    MapClockDivisor = Map_ClockDivisor(1.0f);
  }
  MapCommand_GameClock = [] { return Game().State.GameClock; };
  // Links bound earlier are kept; these three are defaults. They must be in place before
  // MapCommand_Reset.
  if (!MapCommandLinks.HeroHasPath) MapCommandLinks.HeroHasPath = [] { return HeroHasPath(Game().State); };
  if (!MapCommandLinks.SetHeroAlive) MapCommandLinks.SetHeroAlive = SetHeroAlive;
  if (!MapCommandLinks.StartMarch) MapCommandLinks.StartMarch = StartScriptedMarch;
  MapCommand_Reset();
  Call(MapFrameLinks.ResetAutosave, state.GameClock);
  PendingAssault = false;
  // A new, loaded or transferred game handed to the map: the replay's hash is compared here.
  if (DecisionLog_On() && !state.ArmyTable.empty())
    DecisionLog_Line("ready", state.GameClock, SavedTables_Hash(game.Campaign));
}

// Picks the first pending contact that can be fought and opens its screen; true means a battle
// begins and the frame's other events must wait. A queue of just -4 with an empty garrison gives
// the hero building 4 and returns false.
bool Map_BattleStart() {
  TGameSession& game = Game();
  TCampaignState& state = game.State;
  Call(MapScreenLinks.ClearEventHold);
  int32_t opponent = 0, freeBuilding = 0;
  for (int32_t& entry : PendingBattleQueue) {
    if (entry < 0) {
      const int32_t garrison = Target_Index(state, entry);
      if (size_t(garrison) >= state.ArmyTable.size()) {
        std::fprintf(stderr, "Map_BattleStart: pending building %d is not on the map, skipped\n", -entry);
        // Spent entries are only zeroed in the loop; the queue is compacted after it, as resizing
        // it here would break the iteration.
        entry = 0;
        continue;
      }
      // A defended building is fought by its garrison, an army of the combined numbering.
      if (state.ArmyTable[size_t(garrison)].UnitCount > 0) {
        opponent = garrison;
        break;
      }
      // Nobody defends the building, so it is remembered and the search for a real opponent goes
      // on.
      freeBuilding = -entry;
      entry = 0;
    } else if (entry > 0) {
      if (entry > state.ArmyCount || size_t(entry) >= state.ArmyTable.size()) {
        std::fprintf(stderr, "Map_BattleStart: pending army %d is not on the map, skipped\n", entry);
        entry = 0;
        continue;
      }
      opponent = entry;
      break;
    }
  }
  if (opponent == 0 && freeBuilding > 0)
    Building_ChangeOwner(game.Units, game.Outcome.Notices, HeroArmy, freeBuilding, 0);
  BattleQueue_Compact(state);
  if (opponent == 0) return false;
  Call(MapScreenLinks.PrepareBattle, opponent);
  // The march ends before the battle screen opens, so the hero does not walk on afterwards.
  Call(MapFrameLinks.StopArmy, true);
  MapCommand_EndMarch();
  if (state.SiegeInfo.Attacker == HeroArmy && state.SiegeInfo.SiegeValue != 0 && MapScreenLinks.ShowAssault)
    MapScreenLinks.ShowAssault();
  else
    Call(MapScreenLinks.ShowBattleLoading);
  return true;
}

// Decides what the building the hero stands in does. Kind 2 is a hostile one with a garrison, 1 is
// open and the march's target, and false means that nothing happens. A hostile building without
// defenders is treated like any other.
bool Map_BuildingEntryCheck(int32_t building, int32_t& kind) {
  kind = 0;
  if (building == 0) return false;
  TGameSession& game = Game();
  TCampaignState& state = game.State;
  if (building < 0 || building > state.BuildingCount || size_t(building) >= state.BuildingStateTable.size())
    return false;
  const TGameBuilding& record = state.BuildingStateTable[size_t(building)];
  if (record.OwnerArmy >= 0 && Relation_Get(state, HeroArmy, -building, 0) < 0) {
    const int32_t garrison = Target_Index(state, building);
    if (size_t(garrison) < state.ArmyTable.size()) {
      // The unit count is brought up to date before it is read, since the decision rests on it.
      Army_UpdateCounts(state, garrison);
      if (state.ArmyTable[size_t(garrison)].UnitCount > 0) {
        kind = 2;
        return true;
      }
    }
  }
  // Requiring the target keeps a building from opening merely because the hero is inside it.
  const bool target = MapFrameLinks.TargetBuilding && MapFrameLinks.TargetBuilding() == building;
  if (record.EntranceClosed == 0 && target) {
    kind = 1;
    return true;
  }
  return false;
}

// The input's and the overlay's parts of the game's frame.
bool Map_RetargetHero(int32_t army) {
  TGameSession& game = Game();
  const TGameArmy& target = game.State.ArmyTable[size_t(army)];
  if (target.Position[0] == MapTargetPosition[0] && target.Position[2] == MapTargetPosition[2]) return false;
  MapTargetPosition = {target.Position[0], 0.0f, target.Position[2]};
  game.Context.PlayerDestination = MapPoint_Pack(target.CellX, target.CellY);
  return true;
}

// Connects the frame's links to the input, overlay and path routines. It replaces what was bound
// before, so a caller with links of its own must set them afterwards.
void Map_BindScreenParts() {
  MapFrameLinks.DrawOverlay = [] { Map_DrawOverlay("MAP"); };
  MapFrameLinks.Keys = Map_HandleKeys;
  MapFrameLinks.Pointer = [](bool pick) {
    // The camera moves in every frame, but picking waits until the images match the view.
    Map_CameraStep();
    if (pick) Map_PickAndClick();
  };
  MapFrameLinks.BuildPath = [] { ArmyPath_Build(ArmyPath, HeroArmy, WayArrowMesh); };
  MapFrameLinks.ClearPath = [] { ArmyPath_Clear(ArmyPath); };
  MapFrameLinks.StopArmy = ArmyPath_StopArmy;
  MapFrameLinks.UpdateLabels = [] {
    Map_UpdateClock();
    Map_UpdateTopBar();
  };
  MapFrameLinks.FollowHero = [] {
    // The walked part of the path is trimmed first, then the camera is centred on the hero and
    // kept within its limits.
    ArmyPath_Trim(ArmyPath, HeroArmy);
    const TCampaignState& state = Game().State;
    if (state.ArmyTable.empty()) return;
    TMapPipe& pipe = GameMapPipe();
    const TGameArmy& hero = state.ArmyTable[0];
    pipe.MapCameraPos = {hero.Position[0], hero.Position[1], hero.Position[2]};
    Map_ClampCamera();
  };
  MapFrameLinks.CameraAnimating = Map_CameraAnimating;
  MapFrameLinks.RememberFreePoint = [](uint32_t point) { MapLastFreePoint = point; };
  MapFrameLinks.TargetBuilding = [] { return MapTargetBuilding; };
  MapFrameLinks.RetargetHero = Map_RetargetHero;
  MapFrameLinks.StartMarch = Map_StartMarch;
  MapFrameLinks.SetPause = Map_SetPause;
  MapFrameLinks.SetSpeed = Map_SetSpeed;
  MapFrameLinks.ResetInput = [] {
    MapInput_Reset();
    Map_ClampCamera();
    Map_ForgetClock();
  };
  MapFrameLinks.ResetAutosave = [](int64_t clock) { LastAutosaveTime = clock; };
  MapCommandLinks.SetPause = Map_SetPause;
  MapCommandLinks.SetButtonsTakeMouse = MapInput_ButtonsTakeMouse;
  MapScreenLinks.ShowAssault = Assault_Show;
  MapScreenLinks.SetDayDial = [] { Map_SetDayDial(); };
  MapSceneHooks.AddToPlate = [](int32_t building, int32_t army) {
    if (building < 1 || size_t(building) >= MapNamePlates.size()) return;
    std::vector<int32_t>& armies = MapNamePlates[size_t(building)].Armies;
    // An army is listed once per plate, however often its change of building is shown.
    if (std::find(armies.begin(), armies.end(), army) == armies.end()) armies.push_back(army);
  };
  MapScreenLinks.CreateWidgets = [](TGUI_GraphicWindow& window) {
    MapInput_Bind(window);
    MapOverlay_Create(window);
    MapInput_GroundLast();
  };
  MapScreenLinks.DrawCovered = [] {
    // Only the information pop-ups leave the map showing around them.
    const TGUI_Window* top = GUI_Processor != nullptr ? GUI_Processor->TopWindow : nullptr;
    if (top == nullptr) return;
    if ((InfoPersonage && top == InfoPersonage->Window.get()) ||
        (InfoBuilding && top == InfoBuilding->Window.get()))
      Map_DrawOverlay("MAP");
  };
  Front_ResumeMap = [] { MapSuspended = false; };
  // Game time restarts from the moment an information pop-up closes (stopped while paused).
  InfoPopups_MapResume = [] { MapClockStart = MapPauseMode ? 0 : Clock_GetTime(false); };
}

// Builds the window and starts the worker last, when the links, the widgets and the session's hook
// are ready for a step to use.
TGUI_GraphicWindow* Map_CreateWindow() {
  Map_BindScreenParts();
  OwnWindow = std::make_unique<TGUI_GraphicWindow>(Render(), "Map_Window");
  OwnWindow->Layer = GuiScene;
  OwnWindow->WindowProc = Map_WindowProc;
  OwnWindow->AddAlias("%%", LanguageSuffix);
  const TDataFolders& folders = GameData().Folders;
  OwnWindow->LoadFromFile(Mods_FindFile(folders.InterfaceFolder + "Map.ini"), "GUI",
                          folders.InterfaceFolder + "Unknown.tga");
  OwnWindow->Layout();
  Map_Window = OwnWindow.get();
  // The model may ask for a figure from the worker's step, so it gets the routine that can defer
  // instead of a direct rebuild.
  Game().Scene.UpdateArmy = Map_RequestArmyUpdate;
  Call(MapScreenLinks.CreateWidgets, *Map_Window);
  Map_StartWorker(Game());
  return Map_Window;
}

// The campaign advances from the active message alone: a covered map redraws its overlay at most,
// and a hidden one silences its loops.
void Map_WindowProc(int32_t code, TGUI_Window* /*window*/) {
  switch (code) {
    case GUI_WND_ACTIVE:
      // The overlay draws the window with the map's own sprites (Map_DrawOverlay).
      Map_Frame();
      break;
    case GUI_WND_SHOW:
      MapKeyHeld = false;
      Call(MapScreenLinks.MinimapOnShow);
      Call(MapScreenLinks.TakeAmbience);
      Map_SetAmbient(true);
      MapArmies_ShowNow();
      break;
    case GUI_WND_COVERED:
      Call(MapScreenLinks.DrawCovered);
      break;
    case GUI_WND_HIDE:
      Map_SetAmbient(false);
      break;
    default:
      break;
  }
}
