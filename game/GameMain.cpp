// The game program: the launcher's handshake, one instance, the options and texts, the language,
// the renderer and the game window, the cursors and the start-up music, then the loading screen
// and the GUI's message loop; the shut-down after it.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "campaign/CampaignDriver.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Particles/Particles.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Sound/Sound.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Battle/BattleLoading.h"
#include "game/Battle/BattleMenu.h"
#include "game/Battle/BattleState.h"
#include "game/Battle/BattleWindow.h"
#include "game/Camp/CampScreen.h"
#include "game/Events/EventMapResults.h"
#include "game/Events/EventMarkup.h"
#include "game/Events/EventWindow.h"
#include "game/Events/Victory.h"
#include "game/Front/Achievements.h"
#include "game/Front/MainMenu.h"
#include "game/Front/OptionsScreen.h"
#include "game/Front/ScenarioStart.h"
#include "game/Front/SelectHero.h"
#include "game/Front/SelectLevel.h"
#include "game/Front/SelectScenario.h"
#include "game/Front/TopScores.h"
#include "game/Front/Transfer.h"
#include "game/Front/Tutorials.h"
#include "game/Journal/Journal.h"
#include "game/Journal/JournalWindow.h"
#include "game/Map/AssaultPrompt.h"
#include "game/Map/MapBinding.h"
#include "game/Map/MapInput.h"
#include "game/Map/MapMenu.h"
#include "game/Map/MapOverlay.h"
#include "game/Map/MapScene.h"
#include "game/Map/MapScreen.h"
#include "game/Map/MapState.h"
#include "game/Saves/SaveGame.h"
#include "game/Saves/SaveLoad.h"
#include "game/Saves/SaveLoadScreen.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/Console.h"
#include "game/Shell/DecisionLog.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/Music.h"
#include "game/Shell/Replay.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ScriptDriver.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Town/BuildingWindow.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/InfoPopups.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Support/RulesGraphicsRender.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/Handshake/StartHandshake.h"
#include "platform/System/FileSystem.h"
#include "platform/Video/GameWindow.h"

// Graphics drivers of hybrid machines look for these to pick the discrete adapter.
extern "C" {
__attribute__((visibility("default"), used)) int32_t NvOptimusEnablement = 0;
__attribute__((visibility("default"), used)) int32_t AmdPowerXpressRequestHighPerformance = 0;
}

namespace {

void StartMusic() {
  if (!MusicEnabled) return;
  Sound_Init(2, 44100, 16, true);
  int32_t first = 0, second = 0;
  Music_Load("01 The Thorn Vale.ogg", first, true, 1, false);
  Music_Load("28 The Raven.ogg", second, true, 1, false);
  ScenarioEnd.MenuMusic = first, ScenarioEnd.CreditsMusic = second;
  OptionsIni->SelectSection("Main");
  Sound_SetVolumes(OptionsIni->ReadInteger("Music_MusicVolume", -1, 0),
                   OptionsIni->ReadInteger("Music_VolumeEffects", -1, 0));
  CurrentMusicEntry = CurrentMusicSlot = 0;
  AmbientEntry = AmbientSlot = -1;
  Music_Crossfade(first);
  NextMusicChange = Clock_GetTime(true) + 10'000'000;
}

// The map screen's save keys, menu and pop-ups reach the save screen and the information pop-ups.
void BindMapToScreens() {
  MapInputHooks.ManualSaveTitles = [] {
    std::vector<std::u16string> titles;
    for (const TSavedGameEntry& entry : SaveLoad_ManualList) titles.push_back(entry.DisplayName);
    return titles;
  };
  MapInputHooks.StartLoad = [](int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(SaveLoad_ManualList.size())) return;
    ScenarioStart_FromMap = true;
    SaveLoad_StartLoad(SaveLoad_ManualList[index].FileName);
  };
  MapInputHooks.CreateSave = [](const std::u16string& title) { SaveLoad_CreateSave(title, true, -1); };
  MapInputHooks.AutoSave = SaveLoad_AutoSave;
  MapInputHooks.QuickSaveCounter = &QuickSaveCounter;
  MapInputHooks.SaveBaseName = [] { return SaveLoad_Place.Base; };
  MapInputHooks.ScenarioStarting = [] { return StartState.load() == 1 || StartState.load() == 3; };
  MapInputHooks.ShowArmyInfo = [](int32_t army, int32_t x, int32_t y) {
    if (InfoArmy) Info_ShowArmy(*InfoArmy, "2D", x, army, y);
  };
  MapInputHooks.ShowBuildingInfo = [](int32_t building, int32_t x, int32_t y) {
    if (InfoBuilding) Info_ShowBuilding(*InfoBuilding, "2D", x, building, y);
  };
  MapMenuHooks.ShowLoad = [] {
    SaveLoad_SetMode(1);
    if (TGUI_GraphicWindow* window = SaveLoad_Window()) window->SetState(GUI_WND_SHOW);
  };
  MapMenuHooks.ShowSave = SaveLoad_OpenForSave;
  MapMenuHooks.StartLoad = [](const std::string& file) {
    ScenarioStart_FromMap = true;
    SaveLoad_StartLoad(file);
  };
}

int RunGame(const std::vector<std::string>& args) {
  if (!StartHandshake_Check(Platform_NativePath(Engine_ProgramFolder))) return 0;
  TGUI_Processor processor("Thornvale");
  if (processor.AlreadyRunning()) return 0;

  Shell_OpenOptions();
  // A second game on the same user folder would overwrite this one's saves and telemetry.
  if (!Shell_LockUserFolder()) return 0;
  Shell_LoadTexts();
  Shell_ReadRenderSettings();
  OptionsIni->SelectSection("Main");
  Shell_SetLanguage(OptionsIni->ReadString("Global_Language"));
  Replay_Init(args);
  // A test run names a file for the decision log; the default game writes none.
  DecisionLog_OpenFromEnvironment();

  Render_SetAdapter(OptionsIni->ReadInteger("Render_Adapter", 1, 0));
  TSupportRender& support = SupportRender();
  support.Render = std::make_unique<T3D_Render>();
  T3D_Render& render = *support.Render;
  Shell_ReadScreenSize(render.DisplayWidth, render.DisplayHeight);
  if (ReplayMode == 2) Replay_FitScreen();

  processor.Init(ScreenWidth, ScreenHeight, true, &render);
  if (!Support_InitRender(Window_Handle(), ScreenWidth, ScreenHeight, false)) return 1;
  // The rules loaders make their portraits, icons and models in the shared renderer.
  static TRulesGraphicsRender rulesGraphics(support);
  RulesGraphics_Set(&rulesGraphics);
  Shell_SetVirtualScreen(ScreenWidth, ScreenHeight);
  GUI_SetVirtualScale(ScreenWidth, ScreenHeight);
  InventoryCellSize = 96;
  InventorySmallCellSize = 70;
  InventoryListHeight = 375;
  CursorKind = 2;
  OptionsIni->SelectSection("Main");
  SystemCursors = OptionsIni->ReadBool("Render_SystemCursor", -1, false);
  if (SystemCursors && Shell_LoadSystemCursors()) processor.ShowCursor(true);

  StartMusic();
  Particles_SetRender(&render);
  MissingSprite = Sprite_Load(GameData().Folders.InterfaceFolder + "Unknown.tga", false);

  // The screens above the shell: their windows, the hint table and the hints over the shell's own.
  Screen_RegisterBuilder("MainMenu", MainMenu_CreateWindow);
  Screen_RegisterBuilder("TutorReminder", TutorReminder_CreateWindow);
  Screen_RegisterBuilder("TopScores", TopScores_CreateWindow);
  Screen_RegisterBuilder("Transfer", Transfer_CreateWindow);
  Screen_RegisterBuilder("ScenarioEnd", ScenarioEnd_CreateWindow);
  Screen_RegisterBuilder("Achievements", Achievements_CreateWindow);
  Screen_RegisterBuilder("SaveLoad", SaveLoad_CreateWindow);
  MainMenuLinks.SetSaveLoadMode = SaveLoad_SetMenuMode;
  MainMenuLinks.StartLoad = SaveLoad_StartLoadPath;
  Screen_RegisterBuilder("SelectLevel", SelectLevel_CreateWindow);
  Screen_RegisterBuilder("SelectScenario", SelectScenario_CreateWindow);
  Screen_RegisterBuilder("SelectHero", SelectHero_CreateWindow);
  Screen_RegisterBuilder("ScenarioLoading", ScenarioLoading_CreateWindow);
  Screen_RegisterBuilder("Map", Map_CreateWindow);
  Screen_RegisterBuilder("MapMenu", MapMenu_CreateWindow);
  Screen_RegisterBuilder("Assault", Assault_CreateWindow);
  Screen_RegisterBuilder("Event", Event_CreateWindow);
  Screen_RegisterBuilder("Building", Building_CreateWindow);
  MapScreenLinks.OpenBuilding = Building_Open;
  BindMapToScreens();
  Screen_RegisterBuilder("Tent", Tent_CreateWindow);
  MapInputHooks.OpenCamp = Tent_Open;
  Screen_RegisterBuilder("BattleLoading", BattleLoading_CreateWindow);
  Screen_RegisterBuilder("Battle", Battle_CreateWindow);
  Screen_RegisterBuilder("BattleMenu", BattleMenu_CreateWindow);
  Screen_RegisterBuilder("Victory", Victory_CreateWindow);
  ScenarioStartHooks.ResetJournalQuests = Journal_StartScenario;
  EventMapResults_Bind();
  Screen_RegisterBuilder("Journal", Journal_CreateWindow);
  Journal_BindMap();
  // An answered or silent event updates the journal, whose texts take the story's markup.
  EventLinks.JournalUpdateEvent = [](int32_t event) { Journal_UpdateGameEvent(event); };
  JournalHooks.ApplyMarkup = [](const std::u16string& text) { return Event_ApplyMarkup(text, false); };
  BattleUi_Install();
  Console_UpdateTopBar = Map_UpdateTopBar;
  MapScreenLinks.PrepareBattle = [](int32_t opponent) { BattleOpponent = opponent; };
  MapScreenLinks.ShowBattleLoading = [] {
    if (Map_Window != nullptr) Map_Window->SetState(GUI_WND_HIDE);
    BattleLoading_Open(BattleOpponent);
  };
  BattleCalls.Map_Show = [] {
    if (Map_Window != nullptr) Map_Window->SetState(GUI_WND_SHOW);
  };
  BattleCalls.Army_UpdateOnMap = Map_RequestArmyUpdate;
  // The map's own showing lets its keys go and idles its armies; its scene is redrawn.
  BattleCalls.Map_Refresh = [] { MapSceneRefresh = true; };
  LoadingHooks.LoadOptions = Options_Load;
  LoadingHooks.UpdateOptionControls = Options_UpdateControls;
  LoadingHooks.CreateScreens = [] {
    Options_CreateWindow();
    Tutorials_CreateWindow();
    Tutorials_BindSession(GameSession());
    Info_CreatePersonageWindow();
    Info_CreateBuildingWindow();
    Info_CreateArmyWindow();
    Map_BindGame();
  };
  LoadingHooks.CreateHints = Hints_CreateTable;
  LoadingHooks.DrawHints = Hints_DrawAll;

  Loading_CreateWindow();
  // A scripted run logs the campaign's state with each window it reaches (0 before a scenario).
  Script_StateHash = []() -> uint64_t {
    const TGameSession& session = GameSession();
    if (session.State.ArmyTable.empty()) return 0;
    try {
      return SavedTables_Hash(session.Campaign);
    } catch (const std::exception&) {
      return 0;
    }
  };
  Script_FindWindow = [](std::string_view name) -> TGUI_Window* { return Screen_FindWindow(name); };
  processor.Run(Loading_Window);
  // A run can end (a script's failed wait, the window closed) while a thread still loads or saves
  // into the screens, the scenario tables and the renderer: each finishes before any of them goes.
  Loading_JoinThread();
  Scenario_JoinThread();
  Transfer_JoinThread();
  BattleLoading_Wait();
  SaveGame_Finish();

  if (ReplayMode == 1) Replay_WriteBlock(true);
  Replay_Close();
  BetaLog_Close();
  DecisionLog_Close();
  // The screens' sprites go before the renderer does.
  Hints_FreeTable();
  Map_StopWorker();
  MapInput_Free();
  MapOverlay_Free();
  MapMenu_Free();
  Journal_Free();
  Assault_Free();
  Event_Free();
  Building_FreeWindow();
  Tent_Free();
  Map_FreeWindow();
  Battle_FreeWindow();
  Victory_Free();
  SaveLoad_FreeWindow();
  MainMenu_FreeWindows();
  ScenarioStart_FreeScreens();
  Tutorials_Free();
  Options_Free();
  Info_FreeWindows();
  TopScores_Free();
  Transfer_Free();
  ScenarioEnd_Free();
  Achievements_Free();
  Loading_Free();
  RulesGraphics_Set(nullptr);
  Support_Shutdown(support);
  Window_Shutdown();
  // A scripted run reports a timed-out wait, a game that ended before its script did, or engine
  // errors through the exit code.
  return Script_Finish();
}

}  // namespace

int main(int argc, char** argv) {
  NvOptimusEnablement = 1;
  AmdPowerXpressRequestHighPerformance = 1;
  Engine_Startup();
  GameData_Startup();
  const int result = RunGame(std::vector<std::string>(argv + 1, argv + argc));
  GameData_Shutdown();
  Engine_Shutdown();
  return result;
}
