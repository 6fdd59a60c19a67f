/*
 * Picks the arena scene for a battle, prepares both sides and loads the scene on a second thread
 * while the main thread keeps drawing a progress bar. Showing the window frees the old scene,
 * takes the byte baseline, calls BattleLoading_Prepare and reads the size estimates. Each active
 * frame then draws the bar and calls BattleLoading_Poll. BattleLoadState carries control between
 * the threads: 0 asks for a start, 1 is running, 3 is set by the thread when done, 4 means joined
 * and recorded. The battle window is shown only at state 4 with the creation queue empty.
 */
#include "game/Battle/BattleLoading.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <thread>

#include "battle/BattleSides.h"
#include "battle/Hits.h"
#include "battle/Render/ArenaObjects.h"
#include "campaign/CampaignClock.h"
#include "campaign/EquipmentOps.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Battle/BattleState.h"
#include "game/Saves/SaveGame.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/Console.h"
#include "game/Shell/DecisionLog.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/Music.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "game/Widgets/Hints.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/RulesNames.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/System/Clock.h"
#include "platform/System/FileSystem.h"

namespace {

// One row per terrain kind. The row index is the kind minus one, so rows must not be reordered.
struct TSceneOfKind {
  const char* Name;
  bool Siege;
};
// Kinds 1..15.
constexpr TSceneOfKind ScenesByKind[] = {
    {"Plain", false},  {"PlainTown", false}, {"PlainVillage", false}, {"PlainWild", false}, {"Castle", true},
    {"Tower", true},   {"Ruins", true},      {"PineForest", false},   {"Forest", false},    {"Swamp", false},
    {"Forest", false}, {"Lake", false},      {"Lake", false},         {"Lake", false},      {"Ruins", true},
};

// The cast to uint8_t matters: std::tolower is undefined for negative values, which a signed char
// above 127 would give.
std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(uint8_t(c)));
  return text;
}

// Written by the loading thread and read by the main thread once the state is 3.
std::atomic<int64_t> MeasuredBytes{0};
std::thread LoadThread;

}  // namespace

bool Arena_NameForKind(uint8_t kind, std::string& name, bool& siege) {
  // Kind 0 must be turned down before the lookup, as kind - 1 would index in front of the table.
  // On false, name and siege keep the caller's values.
  if (kind < 1 || kind > std::size(ScenesByKind)) return false;
  name = ScenesByKind[kind - 1].Name;
  siege = ScenesByKind[kind - 1].Siege;
  return true;
}

void Arena_ChooseScene(const TBattleTerrain& terrain) {
  ArenaIsSiege = false;
  std::string name;
  bool siege = false;
  if (Arena_NameForKind(terrain.SceneKind, name, siege)) {
    ArenaName = name;
    ArenaIsSiege = siege;
  } else if (ArenaName.empty()) {
    ArenaName = "Plain";
  }
}

std::string Arena_LightFileForTime(const std::string& folder, const std::string& name, int64_t time,
                                   const std::function<bool(const std::string&)>& exists) {
  // Time counts ten-thousandths of a minute, so 4,000,000 is minute 400, a "_Dawn". The remainder
  // of a negative time is negative and is moved into the day: -10,000 gives -1, then 1439.
  int64_t minute = (time / 10000) % 1440;
  if (minute < 0) minute += 1440;
  // Each bound belongs to the next part: minute 375 is already dawn. Night wraps midnight, taking
  // 1350 to 1439 and 0 to 149.
  const char* suffix = minute < 150    ? "_Night"
                       : minute < 375  ? "_Twilight"
                       : minute < 450  ? "_Dawn"
                       : minute < 1080 ? "_Day"
                       : minute < 1230 ? "_Sunset"
                       : minute < 1350 ? "_Nightfall"
                                       : "_Night";
  // Every name containing "Plain" shares one folder: "PlainTown" gives Plain\PlainTown, while
  // "Castle" gives Castle\Castle.
  const std::string base =
      name.find("Plain") != std::string::npos ? folder + "Plain\\" + name : folder + name + "\\" + name;
  const std::string lit = base + suffix + ".aes";
  const bool present = exists ? exists(lit) : Platform_FileExists(lit);
  // The fallback without a suffix is returned unchecked, so the caller may still get a file that
  // does not exist.
  return present ? lit : base + ".aes";
}

std::string Arena_TagText(const TBattleTerrain& terrain, const std::string& name) {
  std::string tags;
  // Bit i of the features selects word i of ArenaKindNames. Each word ends in a space, which keeps
  // the tags added below separate.
  for (size_t i = 0; i < ArenaKindNames.size(); ++i)
    if (terrain.SceneFeatures & (1u << i)) tags += std::string(ArenaKindNames[i]) + " ";
  // The searches ignore case and look inside words, so a feature word that merely contains
  // "island" or "collision" stops the default from being added.
  if (name == "Lake" && Lower(tags).find("island") == std::string::npos) tags += "island ";
  if (Lower(tags).find("collision") == std::string::npos) tags += "-collision";
  return tags;
}

const std::vector<TFieldCell>& BattleField_Cells() {
  static const std::vector<TFieldCell> cells = [] {
    std::vector<TFieldCell> list;
    // The first row drops by one for every two columns from the centre, and x / 2 rounds toward
    // zero. Column -3 has d = 1 and y 2 to 4, three cells; column 0 has d = 0 and y 1 to 6; column
    // 1 has d = 0 and y 1 to 5.
    for (int32_t x = -3; x <= 3; ++x) {
      const int32_t d = std::abs(x / 2);
      for (int32_t y = d + 1, row = 0; y <= d + 6 - std::abs(x); ++y, ++row) list.push_back({x, y, row});
    }
    return list;
  }();
  return cells;
}

std::string CellMarker_Name(const TFieldCell& cell) {
  // The row comes before the column, and it is the row counted within the column, not Y: the first
  // cell of column -3 is "HexCell[0][-3]".
  return "HexCell[" + std::to_string(cell.Row) + "][" + std::to_string(cell.X) + "]";
}

int32_t BattleLoading_BarWidth(int64_t progress, int64_t arenaEstimate, int64_t modelsEstimate) {
  const int64_t estimate = arenaEstimate + modelsEstimate;
  // With no estimate there is nothing to divide by, so the bar is full as soon as a byte is
  // loaded.
  if (progress <= 0 || estimate <= 0) return progress > 0 ? 254 : 0;
  // Half of the estimate gives 127 pixels. The clamp holds the bar at 254 when the scene turns out
  // larger than estimated.
  const double width = std::nearbyint(double(progress) * 254.0 / double(estimate));
  return int32_t(std::clamp(width, 0.0, 254.0));
}

int64_t BattleLoading_ModelsEstimate(const std::vector<int32_t>& modelTypes,
                                     const std::function<bool(int32_t)>& meshLoaded) {
  std::vector<int32_t> types = modelTypes;
  // std::unique removes only neighbouring duplicates, hence the sort. Types {3, 3, 5} with no mesh
  // loaded count twice 3,096,101, which is 6,192,202.
  std::sort(types.begin(), types.end());
  types.erase(std::unique(types.begin(), types.end()), types.end());
  int64_t total = 0;
  for (int32_t type : types) total += 2'796'640 + ((meshLoaded && meshLoaded(type)) ? 0 : 299'461);
  return total;
}

int32_t Arena_ReadEstimate(TIniFile& ini, const std::string& name) {
  int32_t value = 0;
  // A negative stored value counts as no estimate.
  if (ini.SelectSection("Arenas")) value = std::max(0, ini.ReadInteger(name, -1, 0));
  ini.SelectSection("Main");
  return value;
}

bool Arena_WriteEstimate(TIniFile& ini, const std::string& name, int64_t bytes) {
  ini.AddSection("Arenas");
  // The size is read back as an int32_t, so larger values are capped at INT32_MAX.
  ini.WriteInteger(name, std::clamp<int64_t>(bytes, 0, INT32_MAX));
  const bool saved = ini.Save();
  ini.AddSection("Main");
  return saved;
}

void BattleLoading_Thread(const TBattleLoadSteps& steps) {
  BattleLoadState = 1;
  // Loading must not start while a save is still being written, so the thread checks every 10 ms.
  // A written save is closed here only if the steps supply a closer.
  if (steps.SaveWriterState) {
    while (steps.SaveWriterState() == 1) Platform_SleepMs(10);
    if (steps.SaveWriterState() == 3 && steps.SaveWriterClose) steps.SaveWriterClose();
  }
  if (steps.Begin) steps.Begin();
  const std::string file =
      Arena_LightFileForTime(steps.ArenasFolder, ArenaName, steps.GameClock, steps.FileExists);
  if (steps.LoadScene) steps.LoadScene(file, Arena_TagText(ArenaKind, ArenaName));
  // Measured between loading and building, so the recorded size covers the scene alone. The
  // personages have their own estimate, and counting them here would put them into the bar twice.
  MeasuredBytes = steps.LoadedBytes ? steps.LoadedBytes() - LoadCounterStart : 0;
  if (steps.BuildScene) steps.BuildScene();
  if (steps.End) steps.End();
  // Set last: on seeing 3 the main thread joins and reads the measured size.
  BattleLoadState = 3;
}

int64_t BattleLoading_MeasuredBytes() { return MeasuredBytes; }

// Called once per frame. The creation queue is processed while the thread still runs, not only
// after it.
bool BattleLoading_Poll(const TBattleLoadSteps& steps, TIniFile* ini) {
  if (BattleLoadState == 0) {
    // Set before the thread starts, so that the next frame cannot start a second one. The lambda
    // holds its own copy of the steps.
    BattleLoadState = 1;
    LoadThread = std::thread([steps] { BattleLoading_Thread(steps); });
  } else if (BattleLoadState == 3) {
    // The join is required before the next battle: assigning to a std::thread that is still
    // joinable ends the program.
    if (LoadThread.joinable()) LoadThread.join();
    // The options file is the main thread's: the thread only measured.
    if (ini) Arena_WriteEstimate(*ini, ArenaName, MeasuredBytes);
    BattleLoadState = 4;
  }
  // A missing QueueEmpty counts as an empty queue, and ProcessQueue is then not called.
  const bool empty = !steps.QueueEmpty || steps.QueueEmpty();
  if (!empty && steps.ProcessQueue) steps.ProcessQueue();
  // The queue is asked again after processing, so the frame that empties it can already hand over.
  return BattleLoadState == 4 && (!steps.QueueEmpty || steps.QueueEmpty());
}

// Leaves the state alone. A later poll at state 3 finds nothing to join but still records the
// size.
void BattleLoading_Wait() {
  if (LoadThread.joinable()) LoadThread.join();
}

bool BattleLoading_Prepare(TGameSession& session, int32_t opponent) {
  TCampaignState& state = session.State;
  const int32_t player = HeroArmy;
  // All checks come before the first write, so a refused call changes neither the campaign nor the
  // battle model.
  if (opponent <= player || size_t(opponent) >= state.ArmyTable.size() || state.ArmyTable.empty() ||
      size_t(opponent) >= state.ArmyUnitsTable.size())
    return false;
  BattleOpponent = opponent;
  const TGameArmy& hero = state.ArmyTable[size_t(player)];
  ArenaKind = TBattleTerrain{0, 0};
  Battle_SampleTerrain(session.Map, hero.CellX, hero.CellY, ArenaKind);
  // Sets ArenaName, under which the size estimate is looked up afterwards.
  Arena_ChooseScene(ArenaKind);
  // The cells the armies stand in are put in order on the campaign itself.
  DecisionLog_Line("arrange", state.GameClock, player);
  Army_ArrangeFormation(state, player);
  DecisionLog_Line("arrange", state.GameClock, opponent);
  Army_ArrangeFormation(state, opponent);
  TBattleScreenModel& model = BattleModel();
  // The sides are prepared after both formations are arranged. Side 0 of the model is the player's
  // army, side 1 the opponent.
  Battle_PrepareSide(session.Campaign, session.Rules, player, false, model.Sides[0]);
  Battle_PrepareSide(session.Campaign, session.Rules, opponent, true, model.Sides[1]);
  BattleSideA = 1;
  BattleSideB = 2;
  model.Session = &session;
  model.UnitRules.emplace(session.Units.UnitRules());
  model.Rules = &session.Battles.BattleRules;
  // The hooks are made from the rules stored in the model, so the emplace above has to come first.
  model.Hooks = Battle_StandardHooks(*model.UnitRules);
  model.Siege = state.SiegeInfo;
  model.Assault = state.SiegeInfo.Attacker != SiegeInfo_NoAssault;
  model.Record = TBattleState{};
  TBattle battle = Battle_Current();
  // A copy: clearing the saves folder affects this run only, and the session's context keeps its
  // own.
  TBattleSimContext context = session.Battles.SimContext;
  context.SavesFolder.clear();
  Battle_Simulate(battle, model.Sides[0], model.Sides[1], ArenaKind.SceneKind,
                  DayPart_Shift(0, state.GameClock), 0, context);
  // What is left of the last battle's turns, decisions and waiting state is cleared, so the new
  // battle starts at its first step.
  BattleStepState = 0;
  CurrentTurn = TBattleTurn{};
  AwaitingSide = AwaitingUnit = 0;
  FastResolveRequested = false;
  AnimationsDoneLatch = 0;
  BattleDecisions.clear();
  BattleTurnsPlayed = BattleLastSide = BattleLastUnit = 0;
  return true;
}

namespace {
// Loading makes the arena group the default for new textures, so ArenaScene_ClearAll can flush
// them together without touching the map's.
constexpr int32_t MapTextureGroup = 32, ArenaTextureGroup = 64;
}  // namespace

std::function<void(int32_t opponent)> BattleScene_Build;
std::function<void()> ArenaScene_Clear = ArenaScene_ClearAll;
int32_t ArenaScene_Clears = 0;

void ArenaScene_ClearAll() {
  ++ArenaScene_Clears;
  TArena& arena = GameArena();
  T3D_Render* render = arena.Render;
  // Frees the meshes by index; the object list itself keeps its entries.
  for (size_t i = 0; i < arena.Info.Objects.size(); ++i) Arena_FreeObjectMesh(arena, int32_t(i));
  for (std::vector<TPersRenderAnimationData>* list : {&HeroModels, &EnemyModels}) {
    for (TPersRenderAnimationData& model : *list) {
      // Detached from the scene before the data is cleared. Without a renderer only the data is
      // dropped.
      if (render) Personage_DetachAll(render, ArenaSceneName, model, true);
      Personage_Clear(model);
    }
    list->clear();
  }
  for (std::vector<TUnitMarker>* list : {&HeroMarkers, &EnemyMarkers, &CellMarkers}) {
    for (TUnitMarker& marker : *list)
      for (int32_t& bar : marker.Bars) {
        // -1 marks a bar without a sprite, and resetting it prevents a second free.
        if (render && bar >= 0) render->Sprite_Free(bar);
        bar = -1;
      }
    list->clear();
  }
  DirectionArrow = -1;
  if (T3D_Scene* scene = Arena_Scene(arena)) scene->Mesh_Clear(0);
  if (render) render->Texture_FlushGroup(ArenaTextureGroup, true);
}

namespace {

constexpr int32_t DeferredBudget = 10'000'000;
// The bar and the thread's measurement both use this sum against LoadCounterStart, which keeps
// recorded sizes and progress comparable.
int64_t RendererBytes(T3D_Render& render) { return int64_t(render.MeshBytes.load()) + render.TextureBytes; }

void SetBar(TGUI_GraphicWindow& window, int32_t width) {
  if (window.Render == nullptr) return;
  if (T3D_Sprite* bar = window.Render->Sprite_Get(window.FindSprite("s_Bar")))
    bar->SetSize(-1, float(width), 14);
}

// Runs when the window is shown. Everything is freed and prepared here on the main thread; the
// loading thread starts with the first active frame, which finds state 0.
void BattleLoadingShow(TGUI_GraphicWindow& window) {
  T3D_Render& render = *window.Render;
  if (ArenaInUse) {
    if (ArenaScene_Clear) ArenaScene_Clear();
    ArenaInUse = false;
  }
  render.Texture_FlushGroup(MapTextureGroup, false);
  CursorKind = 2;
  BattleLoadState = 0;
  LoadProgress = 0;
  // Taken after the old arena and the map textures are flushed. An earlier baseline would include
  // the freed bytes and hold the progress back by that much.
  LoadCounterStart = RendererBytes(render);
  ArenaIsSiege = false;
  TGameSession& session = GameSession();
  BattleLoading_Prepare(session, BattleOpponent);
  if (MusicEnabled) Music_PlayRandom(mkBattle, 10'000'000);
  // Has to follow the preparation, which chooses ArenaName. Without an options file the estimate
  // is 0 and only the models count.
  ArenaLoadEstimate = OptionsIni ? Arena_ReadEstimate(*OptionsIni, ArenaName) : 0;
  std::vector<int32_t> types;
  const TBattleState& record = BattleModel().Record;
  // Empty slots and dead units are left out; repeated types are merged by the estimate.
  for (const TBattleArmy& side : record.Sides)
    for (const TUnit& u : side.Units)
      if (u.TypeIndex != 0 && u.Health > 0) types.push_back(u.TypeIndex);
  // No personage mesh stays loaded between battles yet: every type counts its mesh.
  ModelsLoadEstimate = int32_t(std::min<int64_t>(INT32_MAX, BattleLoading_ModelsEstimate(types, {})));
  BarSprite = window.FindSprite("s_Bar");
  SetBar(window, 1);
  BetaLog_Battle(HeroArmy, BattleOpponent, uint8_t(ArenaKind.SceneKind));
}

void BattleLoadingFrame(TGUI_GraphicWindow& window) {
  T3D_Render& render = *window.Render;
  LoadProgress = RendererBytes(render) - LoadCounterStart;
  const int32_t width = BattleLoading_BarWidth(LoadProgress, ArenaLoadEstimate, ModelsLoadEstimate);
  // A width of 0 is not applied, so the bar keeps the one pixel it was shown with.
  if (width > 0) SetBar(window, width);
  window.Draw();
  Hints_DrawAll();
  Console_Draw();
  if (T3D_Scene* scene = render.Scene_Get(window.Layer)) scene->Render(true);
  // Filled in the frame that starts the thread and kept for the following ones, which poll with
  // the same steps.
  static TBattleLoadSteps steps;
  if (BattleLoadState == 0) steps = BattleLoading_GameSteps();
  if (BattleLoading_Poll(steps, OptionsIni)) {
    CursorKind = 1;
    // This window is hidden before the battle window is shown.
    window.SetState(GUI_WND_HIDE);
    if (TGUI_GraphicWindow* battle = Screen_FindWindow("Battle")) battle->SetState(GUI_WND_SHOW);
  }
}

}  // namespace

// Called on the main thread just before the thread starts. The lambdas hold the bare renderer
// pointer, so the renderer must outlive the steps. FileExists stays empty, which makes the scene
// lookup use the file system.
TBattleLoadSteps BattleLoading_GameSteps() {
  TBattleLoadSteps steps;
  T3D_Render* render = SupportRender().Render.get();
  // The save's thread is closed by the frame hook on the main thread; this one only waits for it.
  steps.SaveWriterState = [] { return SaveGame_State.load(); };
  steps.Begin = [render] {
    render->Deferred_Begin();
    render->Texture_SetDefaults(1, ArenaTextureGroup);
  };
  steps.LoadScene = [](const std::string& file, const std::string& tags) {
    TArena& arena = GameArena();
    Arena_SetProjection(arena, 65, 0);
    Arena_LoadScene(arena, file);
    // The tags go on after the scene is loaded, since they apply to its objects.
    Arena_SetTags(arena, tags);
  };
  steps.BuildScene = [] {
    TArena& arena = GameArena();
    if (BattleScene_Build) BattleScene_Build(BattleOpponent);
    // The field's grid shows whatever the tags say.
    const int32_t hex = arena.Info.HexObject;
    // The index is checked on both sides, so a scene without a grid object is left as it is.
    if (hex >= 0 && size_t(hex) < arena.Info.Objects.size()) {
      arena.Info.Objects[size_t(hex)].Visible = true;
      Arena_SetupObject(arena, hex, ARENA_SETUP_MATERIAL);
    }
  };
  // Undoes Begin in reverse order: the texture defaults first, then the deferral.
  steps.End = [render] {
    render->Texture_SetDefaults(0, 0);
    render->Deferred_End();
  };
  steps.LoadedBytes = [render] { return RendererBytes(*render); };
  steps.ProcessQueue = [render] { render->Deferred_Process(DeferredBudget); };
  steps.QueueEmpty = [render] { return render->Deferred_IsEmpty(); };
  steps.ArenasFolder = GameData().Folders.ArenasFolder;
  // Copied by value, so the thread picks the time of day without reading the session.
  steps.GameClock = GameSession().State.GameClock;
  return steps;
}

namespace {

// The developer console's "battle N": a battle against army N from the map, as an encounter
// would start it.
void Command_Battle(const std::string& arguments, int32_t) {
  if (!Console_CheckScenario()) return;
  const TCampaignState& state = GameSession().State;
  int32_t army = 0;
  // std::stoi throws on text without a leading number and on overflow. Both become 0, which the
  // check below refuses; "3 x" is read as 3.
  try {
    army = std::stoi(arguments);
  } catch (const std::exception&) {
    army = 0;
  }
  TGUI_Window* map = GUI_Processor != nullptr ? GUI_Processor->TopWindow : nullptr;
  // The range tests stand before the table access they protect. The map must be the top window, as
  // it is the one hidden below.
  if (army <= HeroArmy || size_t(army) >= state.ArmyTable.size() ||
      state.ArmyTable[size_t(army)].Alive == 0 || map == nullptr || map->Name != "Map_Window") {
    std::fprintf(stderr, "battle: no army \"%s\" to fight from the map\n", arguments.c_str());
    return;
  }
  map->SetState(GUI_WND_HIDE);
  BattleLoading_Open(army);
}

}  // namespace

TGUI_GraphicWindow* BattleLoading_CreateWindow() {
  // A window that already exists is reused, so a second call does not load it again.
  TGUI_GraphicWindow* window = Screen_FindWindow("BattleLoading");
  if (window == nullptr) window = Screen_LoadWindow("BattleLoading");
  if (window == nullptr) return nullptr;
  window->WindowProc = BattleLoading_WindowProc;
  Console_AddCommand("battle", Command_Battle);
  if (TextsIni != nullptr && TextsIni->SelectSection("Texts"))
    Window_SetLabelText(*window, "c_Label", Text_Get(*TextsIni, "BattleLoading_Label"));
  return window;
}

void BattleLoading_Open(int32_t opponent) {
  // Stored before the window is shown, because the show handler prepares the battle from it.
  BattleOpponent = opponent;
  if (TGUI_GraphicWindow* window = Screen_FindWindow("BattleLoading")) window->SetState(GUI_WND_SHOW);
}

void BattleLoading_WindowProc(int32_t code, TGUI_Window* window) {
  auto& graphic = *static_cast<TGUI_GraphicWindow*>(window);
  if (graphic.Render == nullptr) return;
  if (code == GUI_WND_SHOW) BattleLoadingShow(graphic);
  if (code == GUI_WND_ACTIVE) BattleLoadingFrame(graphic);
  // A covered window is drawn but not polled, so a finished thread is joined only once the window
  // is active again.
  if (code == GUI_WND_COVERED) graphic.Draw();
}
