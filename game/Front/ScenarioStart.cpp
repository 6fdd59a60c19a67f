/*
 * Starts a game on a worker thread while a loading window draws its progress. Showing the window
 * resets StartState to 0; its first frame launches the thread and sets 1, the thread sets 3 when
 * it is finished, and the next frame joins it and sets 4. In state 4 the window waits until the
 * renderer's queue is empty, then goes on to the map or back to where the choice was made. The
 * worker chooses between a saved game, a campaign's next scenario and the chosen row, and leaves
 * its result in globals that the window reads after the join.
 */
#include "game/Front/ScenarioStart.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "campaign/CarryOver.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_Sound/Sound.h"
#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Front/ChoiceWindows.h"
#include "game/Front/MainMenu.h"
#include "game/Front/SelectHero.h"
#include "game/Front/SelectLevel.h"
#include "game/Front/SelectScenario.h"
#include "game/Front/Transfer.h"
#include "game/Saves/SaveGame.h"
#include "game/Saves/SaveLoadScreen.h"
#include "game/Shell/Console.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/Music.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "game/Widgets/Hints.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/RulesGraphics.h"
#include "gamedata/Global/TimeSource.h"
#include "gamedata/Global/Units.h"
#include "gamedata/Support/SupportRender.h"
#include "landscape/ScenarioHeader.h"
#include "landscape/Surface.h"

TScenarioStartHooks ScenarioStartHooks;
TGameSession* ScenarioStart_Session = nullptr;
int32_t ScenarioStart_Seed = 0;
TStartMode ScenarioStart_LastMode = TStartMode::None;
bool ScenarioStart_Succeeded = false;
bool ScenarioStart_FromMap = false;

namespace {

constexpr char StartRoutine[] = "Scenario_StartThread";
// What a single loading frame lets Deferred_Process spend, so a long queue is worked off over
// several frames and the bar keeps moving.
constexpr int32_t kDeferredBudget = 10'000'000;
constexpr int32_t kBarWidth = 230, kBarHeight = 15;

TGUI_GraphicWindow* LoadingWindow = nullptr;
// Must be joined before it is assigned again or destroyed: a std::thread that is still joinable
// ends the program in both cases.
std::thread StartThread;
// The slots in here are the emitters' own duplicates, so freeing them leaves the loops of
// MapAmbientLoops alone.
std::vector<TMapAmbienceEmitter> Ambience;
int32_t LoadingBackgroundSlot = 0;
// The file of the last refused start and the error lines its refusal added, for the message.
std::string RefusedFile, RefusedErrors;

T3D_Render* Render() { return SupportRender().Render.get(); }
// Every start and the ambience go through this, so setting ScenarioStart_Session redirects them
// all to another game.
TGameSession& Session() { return ScenarioStart_Session != nullptr ? *ScenarioStart_Session : GameSession(); }

// Each byte becomes one UTF-16 unit of the same value; multi-byte text is not decoded.
std::u16string Widen(std::string_view text) {
  std::u16string out;
  for (unsigned char c : text) out.push_back(char16_t(c));
  return out;
}

// Always returns false, so a caller can log the reason and fail in one return statement.
bool Refuse(std::string_view path, std::string_view reason) {
  Engine_AppendError(StartRoutine, path, reason);
  return false;
}

// A new scenario or the next one of a campaign: the header, the scenario, the campaign, the
// restart copy. A refused scenario changes nothing of the running game.
bool StartNew(TGameSession& session, const std::string& folder, const std::string& file, bool transfer) {
  TMapState& map = session.Map;
  const std::string path = folder + file;
  RefusedFile = path;
  if (!Map_ReadHeader(map, path)) return Refuse(path, "SCENARIO HEADER REFUSED");
  // Known from the header alone, so the bar has its full length before the long read begins.
  LoadProgressTotal = LoadProgress_Total(map.ScenarioListHeader.SizeCode, map.ScenarioListArmyCount);
  // The heroes' carry-over has to be taken here, while the old game's units still exist; it is put
  // onto the new units after GameSession_StartNew below.
  if (transfer) Hero_StoreCarryOver(session.Units);
  // The reader publishes the scenario only once the whole file is accepted; the old scene goes
  // just before that, since clearing it afterwards would empty the new map's tables.
  const TGameSceneHooks& scene = session.Scene;
  if (!Map_ReadScenario(map, path, GameSession_ReplacingRead(session))) return false;
  if (scene.BuildTerrain) scene.BuildTerrain();
  if (scene.AddLandscape) scene.AddLandscape();
  // The choices made on the hero screens apply to a fresh game alone. They go into the context
  // before GameSession_StartNew runs; in a transfer the context keeps what the running campaign
  // had.
  if (const int32_t kind = Hero_KindOfButton(ChosenHero); kind > 0 && !transfer)
    session.Context.HeroType = kind;
  if (!transfer) {
    session.Context.ChosenCoat = PlayerCoat;
    session.Context.PlayerPersonalization = PersonalizationOn;
  }
  GameSession_StartNew(session, ScenarioStart_Seed);
  if (transfer) Hero_ApplyCarryOver(session.Units);
  // Armies are added to the scene after the campaign has started and any carry-over is applied,
  // and the scene is sorted once they are in it.
  if (scene.AddArmies) scene.AddArmies();
  if (scene.SortScene) scene.SortScene();
  if (ScenarioStartHooks.AddOverlays) ScenarioStartHooks.AddOverlays();
  if (ScenarioStartHooks.ResetCamera) ScenarioStartHooks.ResetCamera();
  // A transfer leaves the folder as it is, so the following scenarios of a campaign are looked up
  // under the same data root as the first.
  if (!transfer) session.ScenarioDataFolder = ScenarioDataRoot_Of(folder, session.ProgramFolderPath());
  GameSaveKey = Text_UniqueName(PlayerName).substr(0, SaveGame_KeyLength);
  const float speed = ScenarioStartHooks.MapSpeed ? ScenarioStartHooks.MapSpeed() : 1.0f;
  // Written last, so the restart copy holds the finished starting state, with carry-over and map
  // speed included.
  SaveGame_Write(session, Widen(GameSaveKey), UserFolder + GameSaveKey + ".startscenario", HeroName, nullptr,
                 nullptr, speed);
  SavesSinceStart = 0;
  return true;
}

// A saved game (or a restart copy): the bar only when another scenario must be read.
bool StartSaved(TGameSession& session, float& speed) {
  // A pending load without a backslash is a bare file name in the user folder; one with a
  // backslash is taken as a whole path.
  const std::string path = SaveLoad_PendingLoad.find('\\') == std::string::npos
                               ? UserFolder + SaveLoad_PendingLoad
                               : SaveLoad_PendingLoad;
  RefusedFile = path;
  {
    TDatFile file;
    file.Init();
    TSaveGameData data;
    const bool read = FileFound(path) && file.Open(path) && SaveGame_ReadData(file, data);
    file.Done();
    if (read) {
      ScenarioDataRoot = data.ScenarioFolder;
      // When the save belongs to the scenario already loaded, LoadProgressTotal stays 0 and the
      // bar keeps the one-pixel width LoadingShow gave it.
      if (data.ScenarioBaseName() != session.Map.ScenarioBaseName) {
        const std::string scenario =
            SaveGame_ScenarioPath(session.ProgramFolderPath(), data.ScenarioFolder, data.ScenarioBaseName());
        if (Map_ReadHeader(session.Map, scenario))
          LoadProgressTotal =
              LoadProgress_Total(session.Map.ScenarioListHeader.SizeCode, session.Map.ScenarioListArmyCount);
      }
    }
  }
  return SaveGame_Read(session, path, speed, HeroName);
}

void LoadPortraits(TGameSession& session) {
  TRulesGraphics* graphics = RulesGraphics_Get();
  if (graphics == nullptr) return;
  TRulesTables& rules = session.Rules;
  const std::string folder = GameData().Folders.InterfaceFolder + "Common\\Icons\\Personages\\";
  graphics->Texture_SetDefaults(2, 2);
  // Named characters sit at negative indexes of the unit table, from -1 down to
  // -NamedCharacterCount.
  for (int32_t k = 1; k <= session.Map.NamedCharacterCount && k < MaxUnitTypes; ++k) {
    TUnit& character = rules.UnitTypeTable[-k];
    // The slots may still hold the previous game's sprites; they are freed before being
    // overwritten, or nothing would refer to them any more.
    if (T3D_Render* render = Render())
      for (int32_t slot : {character.PortraitLarge, character.PortraitMedium, character.PortraitSmall})
        if (slot > 0) render->Sprite_Free(slot);
    const int32_t type = character.TypeIndex;
    // A character whose type number is out of range stands in as its own type.
    const TUnit& base = type > 0 && type <= rules.UnitCount ? rules.UnitTypeTable[type] : character;
    const std::string picture = Mods_FindFile(Portrait_FileFor(
        character, base, folder, [](const std::string& file) { return FileFound(Mods_FindFile(file)); }));
    character.PortraitLarge = graphics->Sprite_Load(picture);
    graphics->Sprite_SetSize(character.PortraitLarge, 230, 190);
    // The medium and small portraits are clones of the large one with their own size and state, so
    // the picture file is loaded once per character.
    character.PortraitMedium = graphics->Sprite_Clone(character.PortraitLarge);
    graphics->Sprite_SetSize(character.PortraitMedium, 174, 146);
    graphics->Sprite_SetState(character.PortraitMedium, 0x300, 2);
    character.PortraitSmall = graphics->Sprite_Clone(character.PortraitLarge);
    graphics->Sprite_SetSize(character.PortraitSmall, 104, 88);
    graphics->Sprite_SetState(character.PortraitSmall, 0x300, 2);
  }
  // The defaults apply to the loader as a whole, so they are put back for whatever is loaded next.
  graphics->Texture_SetDefaults(0, 0);
}

void Rebuild(TGameSession& session, float speed) {
  const TScenarioStartHooks& hooks = ScenarioStartHooks;
  // The array fixes the order in which the hooks run, as the header promises; an empty hook is
  // skipped.
  for (const auto* hook : {&hooks.UpdateCompanions, &hooks.ResetJournalQuests, &hooks.RenderMapImage,
                           &hooks.BuildMapScreen, &hooks.InitSkillButtons})
    if (*hook) (*hook)();
  // Only a saved game brings a speed: Scenario_Start passes 0 for the other modes and the map
  // keeps its own.
  if (speed > 0 && hooks.SetMapSpeed) hooks.SetMapSpeed(speed);
  LoadPortraits(session);
}

void SetBar(TGUI_GraphicWindow& window, int32_t width) {
  if (window.Render == nullptr) return;
  if (T3D_Sprite* bar = window.Render->Sprite_Get(window.FindSprite("s_Bar")))
    bar->SetSize(-1, float(width), kBarHeight);
}

TGUI_Window* ShowWindow(TGUI_Window* window, std::string_view name) {
  if (window == nullptr) window = Screen_FindWindow(name);
  if (window != nullptr) window->SetState(GUI_WND_SHOW);
  return window;
}

// The thread has ended: on to the map, or back where a refused start came from.
void HandOver(TGUI_GraphicWindow& window) {
  CursorKind = 1;
  window.SetState(GUI_WND_HIDE);
  const TScenarioStartHooks& hooks = ScenarioStartHooks;
  // Both flags are read before they are cleared; clearing them on either outcome keeps this
  // start's origin from leaking into the next one.
  const bool fromMap = ScenarioStart_FromMap || SaveLoad_LoadFromMap;
  ScenarioStart_FromMap = SaveLoad_LoadFromMap = false;
  if (!ScenarioStart_Succeeded) {
    // Back where the choice was made, with a message naming the file that was refused.
    if (ScenarioStart_LastMode == TStartMode::SavedGame) {
      if (fromMap)
        ShowWindow(hooks.MapWindow, "Map");
      else
        ShowWindow(hooks.MenuWindow != nullptr ? hooks.MenuWindow : MainMenu_Window(), "MainMenu");
      SaveLoad_ShowRefused(RefusedFile, "SaveRefused", RefusedErrors);
    } else {
      ShowWindow(hooks.MenuWindow != nullptr ? hooks.MenuWindow : MainMenu_Window(), "MainMenu");
      const auto* list = dynamic_cast<TGUI_GraphicWindow*>(ShowWindow(hooks.ListWindow, "SelectScenario"));
      // By the list's Yes, clear of the tabs and the rows wherever the pointer rests.
      SaveLoad_ShowRefused(RefusedFile, "ScenarioRefused", RefusedErrors,
                           list != nullptr ? list->FindObject("b_Yes") : nullptr);
    }
    return;
  }
  Music_PlayRandom(0, 0);
  ShowWindow(hooks.MapWindow, "Map");
  MapSuspended = false;
  if (hooks.HandOver) hooks.HandOver();
}

void LoadingShow(TGUI_GraphicWindow& window) {
  // An earlier thread must have ended before the state and counters are reset, since it writes to
  // them too.
  Scenario_JoinThread();
  CursorKind = 2;
  StartState = 0;
  LoadProgressCount = 0;
  LoadProgressTotal = 0;
  if (MainMenuLinks.SetSaveLoadMode) MainMenuLinks.SetSaveLoadMode(0);
  LoadingBackgroundSlot = Window_RandomBackground(window, LoadingBackgroundSlot);
  Loading_ShowTip(window);
  SetBar(window, 1);
}

void LoadingFrame(TGUI_GraphicWindow& window) {
  // The worker may change the total at any moment, so it is read once; testing and dividing by
  // separate reads could divide by zero.
  const int32_t total = LoadProgressTotal;
  const int32_t width =
      total > 0 ? std::clamp(int32_t(int64_t(LoadProgressCount) * kBarWidth / total), 0, kBarWidth) : 0;
  if (width > 0) SetBar(window, width);
  Screen_DrawSprite(window.FindSprite("s_Background"), 0, 0, -1);
  if (BackgroundParticles.Active) {
    const T3D_Sprite* sprite =
        window.Render != nullptr ? window.Render->Sprite_Get(window.FindSprite("s_Background")) : nullptr;
    Particles_Process(BackgroundParticles, GuiScene, Clock_GetTime(false), GuiWidth / 2.0f, GuiHeight / 2.0f,
                      sprite != nullptr ? sprite->Width / 1280.0f : 1.0f, true);
  }
  window.Draw();
  Console_Draw();
  Choice_RenderScene(window);
  // The launch comes after the drawing, so the window has been drawn once before loading begins.
  // The old ambience goes first, while no thread is changing the map.
  if (StartState == 0) {
    MapAmbience_Free();
    // Set before the launch: written afterwards, it could overwrite the 3 of a thread that
    // finished quickly, and the window would wait for ever.
    StartState = 1;
    StartThread = std::thread(Scenario_StartThread);
  } else if (StartState == 3) {
    // After the join the worker's results can be read without a race, and the map is complete for
    // placing the ambience.
    Scenario_JoinThread();
    StartState = 4;
    if (ScenarioStart_Succeeded) MapAmbience_Create();
  }
  T3D_Render* render = window.Render;
  // Runs in every state, so objects queued by the worker are made while it is still loading. The
  // hand-over below needs the queue empty, or the map would open with objects still to be made.
  if (render != nullptr && !render->Deferred_IsEmpty()) render->Deferred_Process(kDeferredBudget);
  if (StartState == 4 && (render == nullptr || render->Deferred_IsEmpty())) HandOver(window);
}

}  // namespace

int32_t LoadProgress_Total(int32_t sizeCode, int32_t armies) {
  static constexpr int32_t cells[] = {388, 584, 820, 1412, 2200};
  // Size code 2 with 10 armies gives 820 + 30 = 850; a negative army count adds nothing.
  const int32_t base = sizeCode >= 0 && sizeCode <= 4 ? cells[sizeCode] : 0;
  return base + 3 * std::max(armies, 0);
}

std::string Text_UniqueName(std::string_view text, uint32_t timeMs) {
  // At most 53 characters plus the 10 digits a 32-bit time can have, so never longer than 63.
  return std::string(text.substr(0, std::min<size_t>(text.size(), 53))) + std::to_string(timeMs);
}

std::string Text_UniqueName(std::string_view text) { return Text_UniqueName(text, TimeSource(true)); }

bool Scenario_IsPlainFileName(std::string_view name) {
  // Two dots in a row are refused anywhere in the name, so "a..b.Zvl" fails as well.
  return !name.empty() && name.find_first_of("\\/:") == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

std::string Scenario_FolderOfRoot(std::string_view programFolder, std::string_view root) {
  if (root.empty() || root == "\\") return std::string(programFolder) + "Scenarios\\";
  // The root has to end in a backslash of its own: "Extra\" gives programFolder +
  // "Extra\Scenarios\".
  return std::string(programFolder) + std::string(root) + "Scenarios\\";
}

std::string Portrait_FileFor(const TUnit& character, const TUnit& type, const std::string& folder,
                             const std::function<bool(const std::string&)>& exists) {
  if (type.FileName.Length == 0) return folder + "NotModel.DDS";
  TUnit probe;
  // The picture's name is worked out from the character's own record with only the model name
  // taken from its type. The byte copy leaves the character unchanged and is valid only while
  // TUnit stays trivially copyable.
  std::memcpy(&probe, &character, sizeof probe);
  probe.FileName = type.FileName;
  const std::string picture = folder + ExtractBaseName(Unit_PortraitName(probe)) + ".DDS";
  return exists(picture) ? picture : folder + "Empty.DDS";
}

bool Scenario_Start(TGameSession& session) {
  TScenarioStartHooks& hooks = ScenarioStartHooks;
  float speed = 0;
  bool ok = false;
  const std::string next = hooks.NextScenario ? hooks.NextScenario() : std::string();
  // The error text before the start, kept so that only the lines this start adds reach the refusal
  // message.
  const std::string errors = Engine_ErrorText();
  RefusedFile.clear();
  // The order sets the priority: a pending load wins over a campaign link, and the chosen row
  // counts only when neither exists.
  if (!SaveLoad_PendingLoad.empty()) {
    ScenarioStart_LastMode = TStartMode::SavedGame;
    ok = StartSaved(session, speed);
  } else if (!next.empty()) {
    ScenarioStart_LastMode = TStartMode::Transfer;
    const std::string folder = Scenario_FolderOfRoot(session.ProgramFolderPath(), session.ScenarioDataFolder);
    // The name comes from the scenario's own data: it may name a file, never a path.
    RefusedFile = next;
    ok = Scenario_IsPlainFileName(next) ? StartNew(session, folder, next, true)
                                        : Refuse(next, "NEXT SCENARIO IS NO PLAIN FILE NAME");
  } else {
    ScenarioStart_LastMode = TStartMode::NewScenario;
    const TScenarioRow* row = SelectScenario_ChosenRow();
    ok = row != nullptr && !row->NotReady ? StartNew(session, row->Folder, row->FileName, false)
                                          : Refuse("", "NO SCENARIO CHOSEN");
  }
  if (ok) Rebuild(session, speed);
  if (!ok) {
    const std::string after = Engine_ErrorText();
    // If the text no longer begins with the earlier one, the new part can't be told apart and the
    // whole text is shown.
    RefusedErrors = after.starts_with(errors) ? after.substr(errors.size()) : after;
  }
  // A refused transfer is forgotten too: otherwise every later new game would try it again. A
  // started game forgets the end of the last one, which would hold its map's step.
  if ((ScenarioStart_LastMode == TStartMode::Transfer || ok) && hooks.ClearScenarioEnd) hooks.ClearScenarioEnd();
  return ok;
}

void Scenario_StartThread() {
  StartState = 1;
  SaveGame_Finish();
  T3D_Render* render = Render();
  // Between Begin and End the renderer queues new objects instead of making them on this thread;
  // LoadingFrame works the queue off.
  if (render != nullptr) render->Deferred_Begin();
  ScenarioStart_Succeeded = Scenario_Start(Session());
  if (render != nullptr) render->Deferred_End();
  // Cleared on success and failure alike, or the next start would take the saved-game branch
  // again.
  SaveLoad_PendingLoad.clear();
  // Has to be the last write: the window joins the thread and reads the results as soon as it sees
  // 3.
  StartState = 3;
}

void Scenario_JoinThread() {
  if (StartThread.joinable()) StartThread.join();
}

void MapAmbience_Free() {
  if (!MusicEnabled) return;
  for (TMapAmbienceEmitter& emitter : Ambience)
    for (int32_t* slot : {&emitter.NightSound, &emitter.DaySound}) {
      if (*slot > 0) Sound_Free(*slot);
      *slot = -1;
    }
  Ambience.clear();
}

// Appends to the list without emptying it, so MapAmbience_Free has to run first, as LoadingFrame
// does before each launch.
void MapAmbience_Create() {
  if (!MusicEnabled) return;
  const TMapState& map = Session().Map;
  const TMapAmbientLoops& loops = MapAmbientLoops;
  for (const TMapSound& sound : map.SoundMap) {
    TMapAmbienceEmitter emitter;
    // The map gives a sound only X and Z; the height comes from the landscape, which must
    // therefore be loaded.
    const TVec3 point = SetXYpointToLandscape(map, TVec3{float(sound.X), 0, float(sound.Z)}, true);
    emitter.X = point.x, emitter.Y = point.y, emitter.Z = point.z;
    // Night and day loops by the sound's kind; the lake's two kinds take two copies each.
    const std::array<std::pair<int32_t, int32_t>, 10> byKind = {{{0, 0},
                                                                 {loops.ForestNight, loops.ForestDay},
                                                                 {loops.LakeDay[0], loops.LakeDay[1]},
                                                                 {loops.LakeDay[2], loops.LakeDay[3]},
                                                                 {0, 0},
                                                                 {loops.PlainNight, loops.PlainDay},
                                                                 {loops.SwampNight, loops.SwampDay},
                                                                 {loops.Town[0], loops.Town[1]},
                                                                 {loops.HarborNight, loops.Harbor},
                                                                 {loops.MarketNight, loops.Market}}};
    // Kinds 0 and 4, and those from 10 up, get no loop. Their emitter is still stored with both
    // slots at -1, so the list keeps one entry per map sound.
    const auto [night, day] = sound.Kind < byKind.size() ? byKind[sound.Kind] : std::pair{0, 0};
    emitter.NightSound = night > 0 ? Sound_Duplicate(night) : -1;
    emitter.DaySound = day > 0 ? Sound_Duplicate(day) : -1;
    for (int32_t slot : {emitter.NightSound, emitter.DaySound})
      if (slot > 0) Sound_SetPosition3D(slot, emitter.X, emitter.Y, emitter.Z);
    Ambience.push_back(emitter);
  }
}

const std::vector<TMapAmbienceEmitter>& MapAmbience() { return Ambience; }

void ScenarioLoading_BuildWindow(TGUI_GraphicWindow& window) {
  window.WindowProc = ScenarioLoading_WindowProc;
  if (TextsIni != nullptr && TextsIni->SelectSection("Texts"))
    Window_SetLabelText(window, "c_Label", Text_Get(*TextsIni, "Loading_Label"));
  if (LoadingTips != nullptr) window.AddObject(LoadingTips, "Tips", 2);
  window.Layout();
  // A handler set earlier is kept. This one looks up LoadingWindow when it is called, not when it
  // is bound, and showing the window is what sets the load going.
  if (!MainMenuLinks.StartLoad)
    MainMenuLinks.StartLoad = [](const std::string& savePath) {
      SaveLoad_PendingLoad = savePath;
      if (TGUI_GraphicWindow* menu = MainMenu_Window()) menu->SetState(GUI_WND_HIDE);
      if (LoadingWindow) LoadingWindow->SetState(GUI_WND_SHOW);
    };
}

TGUI_GraphicWindow* ScenarioLoading_CreateWindow() {
  LoadingWindow = Choice_LoadWindow("ScenarioLoading", ScenarioLoading_WindowProc);
  if (LoadingWindow != nullptr) ScenarioLoading_BuildWindow(*LoadingWindow);
  return LoadingWindow;
}

TGUI_GraphicWindow* ScenarioLoading_Window() { return LoadingWindow; }

void ScenarioLoading_WindowProc(int32_t code, TGUI_Window* window) {
  Choice_WindowProc(code, window, LoadingShow, LoadingFrame, {});
}

void ScenarioStart_RunForTransfer(TScenarioStartProgress& progress) {
  // The transfer's bar follows the same counters as the loading screen's.
  std::atomic<bool> done{false};
  // Only the copying runs on this extra thread; the start itself runs on the caller's and blocks
  // it until finished. The lambda refers to locals, so it must be joined before the function
  // returns.
  std::thread watch([&] {
    while (!done) {
      progress.Expected = LoadProgressTotal.load();
      progress.Made = LoadProgressCount.load();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  LoadProgressCount = 0;
  LoadProgressTotal = 0;
  Scenario_StartThread();
  done = true;
  watch.join();
  // The last steps may fall within the watcher's 10 ms sleep, so the final counts are copied once
  // more after the join.
  progress.Expected = LoadProgressTotal.load();
  progress.Made = LoadProgressCount.load();
}

void ScenarioStart_FreeScreens() {
  // The worker reads the chosen row and the windows, so it must have ended before the screens are
  // freed.
  Scenario_JoinThread();
  // The tips list is a global object the window merely refers to; it is taken out so that the
  // window keeps no pointer to it.
  if (LoadingWindow != nullptr && LoadingTips != nullptr) LoadingWindow->RemoveObject(LoadingTips);
  LoadingWindow = nullptr;
  SelectHero_Free();
  SelectScenario_Free();
  SelectLevel_Free();
}
